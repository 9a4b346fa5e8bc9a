#include "product/LMXParameterInfo.h"

#include <cstddef>
#include <initializer_list>

// The records are assembled from one constant array per concern (identity, behaviour, texts,
// geometry, styles) so that each array reads like one table of the product definition and a
// wrong number can be spotted by comparing rows. The range, the default, the steps and the
// short key come from the DSP records, which the value rules read too, so the two tables cannot
// disagree; that table is a compile-time constant, and nothing here reads any other static.

namespace
{
    struct IdentityRow
    {
        const char* name;
        const char* identifier;
        float valueCount;
        int32_t versionHint;
    };

    constexpr int32_t kVersion1_0_0 = (1 << 16);
    constexpr int32_t kVersion3_10_0 = (3 << 16) | (10 << 8);
    constexpr int32_t kVersion3_12_0 = (3 << 16) | (12 << 8);

    constexpr IdentityRow kIdentity[kNumParameters] = {
        // name                      identifier               count    version
        { "Master On/Off",           "MasterOnOff",           2,       kVersion1_0_0 },
        { "Filter Type",             "FilterType",            4,       kVersion1_0_0 },
        { "Filter Freq",             "FilterFreq",            19981,   kVersion1_0_0 },
        { "Filter Slope",            "FilterSlope",           901,     kVersion1_0_0 },
        { "Filter Resonance",        "FilterResonance",       181,     kVersion1_0_0 },
        { "Filter Mix",              "FilterMix",             101,     kVersion1_0_0 },
        { "Lim/Sat On/Off",          "LimSatOnOff",           2,       kVersion1_0_0 },
        { "Lim/Sat Threshold",       "LimSatThreshold",       361,     kVersion1_0_0 },
        { "Lim/Sat Color",           "LimSatColor",           201,     kVersion1_0_0 },
        { "Output Gain",             "OutputGain",            361,     kVersion1_0_0 },
        { "Master Mix",              "MasterMix",             101,     kVersion1_0_0 },
        { "Lim/Sat Auto Gain",       "LimSatAutoGain",        201,     kVersion1_0_0 },
        { "Lim/Sat Stereo Link",     "LimSatStereoLink",      2,       kVersion1_0_0 },
        { "HQ Mode",                 "HQMode",                2,       kVersion1_0_0 },
        { "Filter Glide Time",       "FilterGlideTime",       499,     kVersion1_0_0 },
        { "Reset Meters",            "ResetMeters",           2,       kVersion3_10_0 },
        { "Preprocess Input Gain",   "PreprocessInputGain",   601,     kVersion3_12_0 },
        { "Postprocess Output Gain", "PostprocessOutputGain", 601,     kVersion3_12_0 },
    };

    struct BehaviourRow
    {
        int32_t valueKind, momentary, skew, unitKind, controlKind, controlStyle, textVariant, group, focusOrder;
        uint8_t dragHorizontal;
        float tapScale;
        int32_t knobWidth, auxInt;
        uint8_t menuFlag;
    };

    constexpr BehaviourRow kBehaviour[kNumParameters] = {
        // kind mom skew unit ctrl style text group focus horiz tap    knob  auxInt menu
        { 1,   0,  0,   2,   1,   5,    0,   1,    10,   1,    0,     46,   -1,    0 },  // 0 Master On/Off
        { 1,   0,  0,   0,   7,   1,    0,   0,    0,    1,    0,     210,  -1,    0 },  // 1 Filter Type
        { 0,   0,  1,   5,   0,   0,    0,   0,    1,    1,    0,     43,   -1,    0 },  // 2 Filter Freq
        { 0,   0,  0,   11,  0,   0,    0,   0,    2,    1,    0,     39,   -1,    0 },  // 3 Filter Slope
        { 0,   0,  0,   4,   0,   0,    0,   0,    3,    1,    0,     39,   -1,    0 },  // 4 Filter Resonance
        { 0,   0,  0,   1,   0,   0,    0,   0,    4,    0,    0,     33,   -1,    0 },  // 5 Filter Mix
        { 1,   0,  0,   2,   7,   7,    0,   0,    5,    1,    0,     17,   -1,    0 },  // 6 Lim/Sat On/Off
        { 0,   0,  0,   4,   0,   0,    0,   0,    6,    0,    0,     44,   -1,    0 },  // 7 Lim/Sat Threshold
        { 0,   0,  0,   1,   0,   0,    0,   0,    7,    0,    0,     33,   -1,    0 },  // 8 Lim/Sat Color
        { 0,   0,  0,   4,   0,   0,    0,   0,    8,    0,    0,     44,   -1,    0 },  // 9 Output Gain
        { 0,   0,  0,   1,   0,   0,    0,   0,    9,    1,    0,     33,   -1,    0 },  // 10 Master Mix
        { 0,   0,  0,   4,   6,   1,    0,   2,    11,   1,    0,     52,   0,     1 },  // 11 Lim/Sat Auto Gain
        { 1,   0,  0,   0,   7,   1,    0,   2,    12,   1,    0,     92,   0,     0 },  // 12 Lim/Sat Stereo Link
        { 1,   0,  0,   0,   2,   0,    0,   2,    14,   1,    0,     30,   -1,    1 },  // 13 HQ Mode
        { 0,   0,  3,   8,   6,   1,    0,   2,    13,   1,    1000,  51,   0,     1 },  // 14 Filter Glide Time
        { 1,   1,  0,   2,   1,   0,    0,   2,    15,   1,    0,     26,   -1,    1 },  // 15 Reset Meters
        { 0,   0,  0,   4,   6,   9,    2,   5,    16,   0,    0,     38,   -1,    1 },  // 16 Preprocess Input Gain
        { 0,   0,  0,   4,   6,   9,    2,   5,    17,   0,    0,     38,   -1,    1 },  // 17 Postprocess Output Gain
    };

    struct TextRow
    {
        const char* unitText;
        const char* format;
    };

    constexpr TextRow kTexts[kNumParameters] = {
        { nullptr,  "%1.0f" },   // 0 Master On/Off
        { nullptr,  "%1.0f" },   // 1 Filter Type
        { "Hz",     "%1.0f" },   // 2 Filter Freq
        { "dB/Oct", "%0.1f" },   // 3 Filter Slope
        { "dB",     "%0.1f" },   // 4 Filter Resonance
        { "%",      "%1.0f" },   // 5 Filter Mix
        { nullptr,  "%1.0f" },   // 6 Lim/Sat On/Off
        { "dB",     "%0.1f" },   // 7 Lim/Sat Threshold
        { "%",      "%1.0f" },   // 8 Lim/Sat Color
        { "dB",     "%0.1f" },   // 9 Output Gain
        { "%",      "%1.0f" },   // 10 Master Mix
        { "dB",     "%0.1f" },   // 11 Lim/Sat Auto Gain
        { nullptr,  "%1.0f" },   // 12 Lim/Sat Stereo Link
        { nullptr,  "%1.0f" },   // 13 HQ Mode
        { "ms",     "%1.0f" },   // 14 Filter Glide Time
        { nullptr,  "%1.0f" },   // 15 Reset Meters
        { nullptr,  "+%0.1f" },  // 16 Preprocess Input Gain
        { nullptr,  "+%0.1f" },  // 17 Postprocess Output Gain
    };

    struct Rgb8
    {
        int red, green, blue;
    };

    struct GeometryRow
    {
        Rgb8 light, dark;
        LMXLayoutRect bounds, innerRect, hoverRect;
        float focusRingRadius;
    };

    constexpr GeometryRow kGeometry[kNumParameters] = {
        // light            dark               bounds                     innerRect               hoverRect                   ring
        { { 255, 255, 255 }, { 255, 255, 255 }, { 445, 161, 52, 52 },     { 3, 3, 46, 46 },      { 1.5f, 1.5f, 49, 49 },     23 },  // 0
        { { 0, 136, 150 },   { 114, 201, 214 }, { 0, 0, 250, 36 },        { 20, 4, 210, 28 },    { 1.5f, 2, 246.5f, 32 },    2 },   // 1
        { { 0, 136, 150 },   { 7, 130, 142 },   { 0, 36, 190, 68 },       { 25, 0, 140, 58 },    { 1.5f, 2, 186.5f, 64 },    4 },   // 2
        { { 0, 136, 150 },   { 7, 130, 142 },   { 0, 104, 190, 68 },      { 25, 0, 140, 58 },    { 1.5f, 2, 186.5f, 64 },    4 },   // 3
        { { 0, 136, 150 },   { 7, 130, 142 },   { 0, 172, 190, 68 },      { 25, 0, 140, 58 },    { 1.5f, 2, 186.5f, 64 },    4 },   // 4
        { { 0, 136, 150 },   { 7, 130, 142 },   { 190, 36, 60, 204 },     { 8, 18, 50, 153 },    { 2, 2, 56, 200 },          4 },   // 5
        { { 0, 136, 150 },   { 7, 130, 142 },   { 250, 0, 126, 36 },      { 107, 1, 17, 34 },    { 2, 2, 122, 32 },          6 },   // 6
        { { 0, 136, 150 },   { 7, 130, 142 },   { 250, 92, 63, 148 },     { 14, 18, 49, 97 },    { 2, 2, 59, 144 },          4 },   // 7
        { { 0, 136, 150 },   { 7, 130, 142 },   { 313, 92, 63, 148 },     { 2, 18, 61, 97 },     { 2, 2, 59, 144 },          4 },   // 8
        { { 46, 78, 78 },    { 0, 136, 150 },   { 376, 36, 64, 204 },     { 13, 18, 51, 168 },   { 2, 2, 60.5f, 200 },       4 },   // 9
        { { 0, 136, 150 },   { 7, 130, 142 },   { 0, 240, 440, 54 },      { 100, 0, 260, 54 },   { 1.5f, 2, 437, 50 },       4 },   // 10
        { { 0, 136, 150 },   { 114, 201, 214 }, { 502, 0, 120, 102 },     { 12, 26, 96, 26 },    { 1.5f, 2, 117, 98.5f },    4 },   // 11
        { { 0, 136, 150 },   { 114, 201, 214 }, { 502, 108, 120, 100 },   { 14, 24, 92, 28 },    { 1.5f, 2, 117, 96.5f },    2 },   // 12
        { { 255, 255, 255 }, { 255, 255, 255 }, { 506, 324, 30, 22 },     { 0, 2, 30, 18 },      { 0, 4, 30, 14 },           1 },   // 13
        { { 0, 136, 150 },   { 114, 201, 214 }, { 502, 216, 120, 102 },   { 12, 26, 96, 26 },    { 1.5f, 2, 117, 98.5f },    4 },   // 14
        { { 255, 255, 255 }, { 255, 255, 255 }, { 534, 324, 26, 22 },     { 0, 2, 26, 18 },      { 0, 4, 26, 14 },           1 },   // 15
        { { 255, 255, 255 }, { 255, 255, 255 }, { 284, 324, 42, 21 },     { 3, 3, 36, 15 },      { 1.5f, 1.5f, 39, 18 },     0 },   // 16
        { { 255, 255, 255 }, { 255, 255, 255 }, { 326, 324, 42, 21 },     { 3, 3, 36, 15 },      { 1.5f, 1.5f, 39, 18 },     0 },   // 17
    };

    struct TextStyleRow
    {
        int32_t fontId;
        float size;
    };

    constexpr TextStyleRow kTextStyles[kNumParameters] = {
        { 4, 18 },  // 0 Master On/Off
        { 0, 15 },  // 1 Filter Type
        { 4, 13 },  // 2 Filter Freq
        { 4, 13 },  // 3 Filter Slope
        { 4, 13 },  // 4 Filter Resonance
        { 4, 13 },  // 5 Filter Mix
        { 3, 14 },  // 6 Lim/Sat On/Off
        { 4, 13 },  // 7 Lim/Sat Threshold
        { 4, 13 },  // 8 Lim/Sat Color
        { 4, 13 },  // 9 Output Gain
        { 4, 13 },  // 10 Master Mix
        { 4, 18 },  // 11 Lim/Sat Auto Gain
        { 0, 15 },  // 12 Lim/Sat Stereo Link
        { 4, 18 },  // 13 HQ Mode
        { 4, 18 },  // 14 Filter Glide Time
        { 4, 18 },  // 15 Reset Meters
        { 5, 18 },  // 16 Preprocess Input Gain
        { 5, 18 },  // 17 Postprocess Output Gain
    };

    std::array<float, 3> toColour (Rgb8 rgb)
    {
        return { static_cast<float> (rgb.red) / 255.0f,
                 static_cast<float> (rgb.green) / 255.0f,
                 static_cast<float> (rgb.blue) / 255.0f };
    }

    LMXParameterInfo makeBaseRecord (std::size_t i)
    {
        const auto& spec = kDSPParameterSpecTable[i];
        const auto& id = kIdentity[i];
        const auto& behaviour = kBehaviour[i];
        const auto& geometry = kGeometry[i];

        LMXParameterInfo info;
        info.index = static_cast<int32_t> (i);
        info.focusOrder = behaviour.focusOrder;
        info.defaultValue = spec.defaultValue;
        info.minValue = spec.minValue;
        info.maxValue = spec.maxValue;
        info.dragHorizontal = behaviour.dragHorizontal;
        info.steps = { spec.normalStep, spec.fineStep, spec.coarseStep };
        info.name = id.name;
        info.identifier = id.identifier;
        info.lightColour = toColour (geometry.light);
        info.darkColour = toColour (geometry.dark);
        info.bounds = geometry.bounds;
        info.innerRect = geometry.innerRect;
        info.hoverRect = geometry.hoverRect;
        info.focusRingRadius = geometry.focusRingRadius;
        info.shortKeys = { spec.shortKey };
        info.unitKind = behaviour.unitKind;
        info.controlKind = behaviour.controlKind;
        info.controlStyle = behaviour.controlStyle;
        info.textVariant = behaviour.textVariant;
        info.valueTextStyles = { LMXValueTextStyle { kTextStyles[i].fontId, kTextStyles[i].size, { { "", 0.0f } } } };
        info.momentary = behaviour.momentary;
        info.valueKind = behaviour.valueKind;
        info.skew = behaviour.skew;
        info.group = behaviour.group;
        info.tapScale = behaviour.tapScale;
        info.finerBelowTen = spec.finerBelowTen;
        info.knobWidth = behaviour.knobWidth;
        info.unitText = kTexts[i].unitText;
        info.format = kTexts[i].format;
        info.valueCount = id.valueCount;
        info.auxInt = behaviour.auxInt;
        info.versionHint = id.versionHint;
        info.menuFlag = behaviour.menuFlag;
        return info;
    }

    /** Value names of an on/off switch, and its tooltips "<name>: Off" and "<name>: On". */
    void setSwitchTexts (LMXParameterInfo& info, const char* offTooltip, const char* onTooltip)
    {
        info.valueLabels = { "Off", "On" };
        info.longLabels = { offTooltip, onTooltip };
    }

    void addValueTextsAndRects (QVRConstTable<LMXParameterInfo, kNumParameters>& table)
    {
        auto& masterOnOff = table[0];
        setSwitchTexts (masterOnOff, "Master On/Off: Off", "Master On/Off: On");
        masterOnOff.valueRects = { { 448, 164, 46, 46 }, { 448, 164, 46, 46 } };

        auto& filterType = table[1];
        filterType.valueLabels = { "LO", "HI", "BP", "Off" };
        filterType.longLabels = { "Filter Type: LO", "Filter Type: HI", "Filter Type: BP", "Filter Type: Off" };
        filterType.valueRects = { { 24, 7, 41.5f, 22 }, { 71.5f, 7, 41.5f, 22 }, { 119, 7, 41.5f, 22 }, { 184.5f, 7, 41.5f, 22 } };
        filterType.excludedIntegers = { false, false, false, false };

        auto& limSatOnOff = table[6];
        setSwitchTexts (limSatOnOff, "Lim/Sat On/Off: Off", "Lim/Sat On/Off: On");
        limSatOnOff.valueRects = { { 357, 16.5f, 17, 17 }, { 357, 3.5f, 17, 17 } };

        auto& stereoLink = table[12];
        setSwitchTexts (stereoLink, "Lim/Sat Stereo Link: Off", "Lim/Sat Stereo Link: On");
        stereoLink.valueRects = { { 520, 135, 39, 22 }, { 565, 135, 39, 22 } };

        auto& hqMode = table[13];
        setSwitchTexts (hqMode, "HQ Mode: Off", "HQ Mode: On");
        hqMode.valueRects = { { 506, 326, 30, 18 }, { 506, 326, 30, 18 } };

        // A trigger, not a state: its tooltip is its name whatever the value.
        auto& resetMeters = table[15];
        resetMeters.valueLabels = { "Off", "On" };
        resetMeters.longLabels = { "Reset Meters" };
        resetMeters.valueRects = { { 534, 326, 26, 18 }, { 534, 326, 26, 18 } };

        table[11].specialValues = { { -20.0f, "Off" } };
        table[14].specialValues = { { 10.0f, "Min" } };
    }

    void addSnapValuesAndScaleMarks (QVRConstTable<LMXParameterInfo, kNumParameters>& table)
    {
        // Third-octave centre frequencies, with 31 rather than 31.5.
        table[2].snapValues = { 20, 25, 31, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800,
                                1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000 };

        // End points first, then the inner marks, as stored.
        table[2].scaleMarks = { { 20, 17, 33 }, { 20000, 157, 173 } };
        table[3].scaleMarks = { { 6, 17, 33 }, { 96, 157, 173 } };
        table[4].scaleMarks = { { 0, 17, 33 }, { 18, 157, 173 } };
        table[5].scaleMarks = { { 0, 163, 179 }, { 100, 10, 26 }, { 50, 86.5f, 102.5f }, { 25, 124.75f, 140.75f }, { 75, 48.25f, 64.25f } };
        table[7].scaleMarks = { { -36, 107, 123 }, { 0, 10, 26 }, { -24, 74.666664f, 90.666664f }, { -12, 42.333332f, 58.333332f } };
        table[8].scaleMarks = { { 0, 107, 123 }, { 200, 10, 26 }, { 100, 58.5f, 74.5f }, { 50, 82.75f, 98.75f }, { 150, 34.25f, 50.25f } };
        table[9].scaleMarks = { { -24, 178, 194 }, { 12, 10, 26 }, { 0, 66, 82 }, { -12, 122, 138 } };
        table[10].scaleMarks = { { 0, 92, 108 }, { 100, 352, 368 }, { 50, 222, 238 }, { 25, 157, 173 }, { 75, 287, 303 } };
    }

    void addLinks (QVRConstTable<LMXParameterInfo, kNumParameters>& table)
    {
        // Switching the effect off greys every other control and the meters it feeds.
        auto& masterOnOff = table[0];
        masterOnOff.inactiveWhen = { { 0.0f, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 } } };
        masterOnOff.inactiveTargets = { 2, 14, 5, 4, 3, 1, 13, 11, 8, 6, 12, 7, 10, 9, 17, 16, 15 };
        masterOnOff.sketchInactiveWhen = { { 0.0f, { 4, 1 } } };
        masterOnOff.sketchTargets = { 1, 4 };

        // Filter type "Off" greys the filter's own controls.
        auto& filterType = table[1];
        filterType.inactiveWhen = { { 3.0f, { 2, 3, 4, 5 } } };
        filterType.inactiveTargets = { 2, 5, 4, 3 };

        // The limiter/saturator switched off greys its threshold and colour.
        auto& limSatOnOff = table[6];
        limSatOnOff.inactiveWhen = { { 0.0f, { 7, 8 } } };
        limSatOnOff.inactiveTargets = { 8, 7 };
        limSatOnOff.sketchInactiveWhen = { { 0.0f, { 1 } } };
        limSatOnOff.sketchTargets = { 1 };

        // Stereo link only makes sense from a stereo input to a stereo output; everywhere else it is
        // held off and disabled.
        table[12].channelRules = {
            { LMXLayoutPair { -1, -1 }, LMXChannelRule { 0, QVRChecked<float> (0.0f, true) } },
            { LMXLayoutPair { 1, 1 },   LMXChannelRule { 1, QVRChecked<float> {} } },
        };
    }
}

QVRConstTable<LMXParameterInfo, kNumParameters> makeParameterInfoTable()
{
    QVRConstTable<LMXParameterInfo, kNumParameters> table;

    for (std::size_t i = 0; i < kNumParameters; ++i)
        table[i] = makeBaseRecord (i);

    addValueTextsAndRects (table);
    addSnapValuesAndScaleMarks (table);
    addLinks (table);
    return table;
}
