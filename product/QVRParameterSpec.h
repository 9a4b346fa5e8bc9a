#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "product/QVRConstTable.h"
#include "product/QVRStepRatio.h"

/** The signal-processing side's record of one parameter.

    Code that has no use for the user-interface record (the engine, the
    legaliser on the audio thread, the step rules of the controls) reads the
    range, the default, the three step sizes and the flags that refine those
    steps from here. It owns no memory, so the whole table is a compile-time
    constant and needs no initialisation order at load.

    Note the order of the steps: fine, coarse, normal. The user-interface
    record keeps the same three ratios as normal, fine, coarse.
*/
struct QVRParameterSpec
{
    uint32_t index = 0;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    /** Default plain value; the engine's initial value. */
    float defaultValue = 0.0f;
    /** Step of the fine level; also the grid of legal values. */
    QVRStepRatio fineStep;
    QVRStepRatio coarseStep;
    QVRStepRatio normalStep;
    /** Steps grow tenfold per decade of the value. */
    uint8_t decadeSteps = 0;
    /** As `decadeSteps`, but the fine level keeps its fixed step. */
    uint8_t decadeStepsAboveFine = 0;
    /** Steps are ten times finer while the absolute value is below 10. */
    uint8_t finerBelowTen = 0;
    /** When above 0 the legal range becomes [max (min, min / d), min (max, max / d)]; -1 = none. */
    float rangeDivisor = -1.0f;
    const char* shortKey = nullptr;
    /** Normal and coarse steps are ten times finer while the absolute value is below 1. */
    uint8_t finerBelowOne = 0;
    /** A unit step becomes the power of two nearest the value. */
    uint8_t powerOfTwoSteps = 0;
    /** Same step effect as `finerBelowOne`. */
    uint8_t finerBelowOneAlt = 0;
};

/** Number of the product's parameters. */
inline constexpr std::size_t kNumParameters = 18;

/** The parameters' indexes: their position in both tables, and their identity in the host, the
    state, the preset files and the parameter locks (written there in decimal, "0" to "17"). */
enum QVRParameterIndex : uint32_t
{
    kParamMasterOnOff = 0,
    kParamFilterType = 1,
    kParamFilterFreq = 2,
    kParamFilterSlope = 3,
    kParamFilterResonance = 4,
    kParamFilterMix = 5,
    kParamLimSatOnOff = 6,
    kParamLimSatThreshold = 7,
    kParamLimSatColor = 8,
    kParamOutputGain = 9,
    kParamMasterMix = 10,
    kParamLimSatAutoGain = 11,
    kParamLimSatStereoLink = 12,
    kParamHQMode = 13,
    kParamFilterGlideTime = 14,
    kParamResetMeters = 15,
    kParamPreprocessInputGain = 16,
    kParamPostprocessOutputGain = 17
};

namespace QVRParameterSpecRows
{
    constexpr QVRParameterSpec row (uint32_t index, const char* shortKey, float minValue, float maxValue, float defaultValue,
                                    QVRStepRatio fine, QVRStepRatio coarse, QVRStepRatio normal)
    {
        QVRParameterSpec spec;
        spec.index = index;
        spec.shortKey = shortKey;
        spec.minValue = minValue;
        spec.maxValue = maxValue;
        spec.defaultValue = defaultValue;
        spec.fineStep = fine;
        spec.coarseStep = coarse;
        spec.normalStep = normal;
        return spec;
    }

    constexpr QVRParameterSpec withFlags (QVRParameterSpec spec, uint8_t decadeSteps, uint8_t decadeStepsAboveFine,
                                          uint8_t finerBelowTen, uint8_t finerBelowOne, uint8_t finerBelowOneAlt)
    {
        spec.decadeSteps = decadeSteps;
        spec.decadeStepsAboveFine = decadeStepsAboveFine;
        spec.finerBelowTen = finerBelowTen;
        spec.finerBelowOne = finerBelowOne;
        spec.finerBelowOneAlt = finerBelowOneAlt;
        return spec;
    }

    constexpr QVRConstTable<QVRParameterSpec, kNumParameters> makeTable()
    {
        //                   index key      min     max     default  fine      coarse    normal
        return { {
            row (0,  "power", 0.0f,   1.0f,     1.0f,    { 1, 1 },  { 1, 1 },  { 1, 1 }),
            row (1,  "typ",   0.0f,   3.0f,     0.0f,    { 1, 1 },  { 1, 1 },  { 1, 1 }),
            // decadeSteps, finerBelowOne (which never acts: the decade rule comes first)
            withFlags (row (2,  "frq",   20.0f,  20000.0f, 2000.0f, { 1, 1 },  { 1, 1 },  { 1, 1 }), 1, 0, 0, 1, 0),
            row (3,  "slp",   6.0f,   96.0f,    18.0f,   { 1, 10 }, { 6, 1 },  { 1, 1 }),
            row (4,  "res",   0.0f,   18.0f,    6.0f,    { 1, 10 }, { 3, 1 },  { 1, 2 }),
            row (5,  "mix",   0.0f,   100.0f,   100.0f,  { 1, 1 },  { 10, 1 }, { 1, 1 }),
            row (6,  "lim",   0.0f,   1.0f,     1.0f,    { 1, 1 },  { 1, 1 },  { 1, 1 }),
            row (7,  "thr",   -36.0f, 0.0f,     0.0f,    { 1, 10 }, { 3, 1 },  { 1, 2 }),
            row (8,  "clr",   0.0f,   200.0f,   100.0f,  { 1, 1 },  { 25, 1 }, { 5, 1 }),
            row (9,  "out",   -24.0f, 12.0f,    0.0f,    { 1, 10 }, { 3, 1 },  { 1, 2 }),
            // finerBelowTen
            withFlags (row (10, "mmx",   0.0f,   100.0f,   100.0f,  { 1, 1 },  { 10, 1 }, { 1, 1 }), 0, 0, 1, 0, 0),
            row (11, "auto",  -20.0f, 0.0f,     0.0f,    { 1, 10 }, { 3, 1 },  { 1, 1 }),
            row (12, "sl",    0.0f,   1.0f,     0.0f,    { 1, 1 },  { 1, 1 },  { 1, 1 }),
            row (13, "hq",    0.0f,   1.0f,     0.0f,    { 1, 1 },  { 1, 1 },  { 1, 1 }),
            // decadeStepsAboveFine, finerBelowOneAlt (which never acts either)
            withFlags (row (14, "gt",    10.0f,  2500.0f,  250.0f,  { 5, 1 },  { 50, 1 }, { 25, 1 }), 0, 1, 0, 0, 1),
            row (15, "rstm",  0.0f,   1.0f,     0.0f,    { 1, 1 },  { 1, 1 },  { 1, 1 }),
            row (16, "ppig",  -30.0f, 30.0f,    0.0f,    { 1, 10 }, { 3, 1 },  { 1, 2 }),
            row (17, "ppog",  -30.0f, 30.0f,    0.0f,    { 1, 10 }, { 3, 1 },  { 1, 2 }),
        } };
    }

    constexpr std::array<const char*, kNumParameters> makeShortKeys (const QVRConstTable<QVRParameterSpec, kNumParameters>& table)
    {
        std::array<const char*, kNumParameters> keys {};
        for (std::size_t i = 0; i < kNumParameters; ++i)
            keys[i] = table[i].shortKey;
        return keys;
    }
}

/** The 18 DSP parameter records in index order. A compile-time constant: safe to read from any
    thread and from any other static initialiser. The engine takes it by pointer with the count 18. */
inline constexpr QVRConstTable<QVRParameterSpec, kNumParameters> kDSPParameterSpecTable = QVRParameterSpecRows::makeTable();

/** The parameters' short keys in index order ("power" ... "ppog"): the names the settings link and
    the signal-processing side use. The same pointers as the `shortKey` column above. */
inline constexpr std::array<const char*, kNumParameters> kParameterShortKeys = QVRParameterSpecRows::makeShortKeys (kDSPParameterSpecTable);
