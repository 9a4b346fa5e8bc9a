/*
 * Pins the product's parameter tables: identities, ranges, steps, labels, units, tab order, scale
 * marks, geometry, inactivity links and channel rules. The tests compare the records with expected
 * values written out here, or with rules that tie fields to one another, such as the value count
 * that follows from the range and the fine step. The DSP table is held against the same records,
 * so the two descriptions of a parameter cannot drift apart. In the expected tables the position
 * of a row is the parameter index, so the rows must stay in that order.
 */
#include "product/QVRProduct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
    // Read by a static initialiser of this file: the tables must already be built by then.
    const float defaultFrequencyReadAtLoad = kParameterInfoTable[2].defaultValue;
    // Copied at load and compared later in a test. Reading the table inside the test would prove
    // nothing, since it would be complete by then however late it was built.
    const size_t snapCountReadAtLoad = kParameterInfoTable[2].snapValues.size();

    struct IdentityCase
    {
        const char* name;
        const char* identifier;
        const char* shortKey;
        // In the parameter's own units, not normalised: Filter Freq runs from 20 to 20000.
        float minValue, maxValue, defaultValue;
        // Packed by the test as major * 65536 + minor * 256 + patch, so 3.10.0 becomes 196608 +
        // 2560 = 199168.
        int major, minor, patch;
    };

    // The identity table of the product definition, with the version hints written as versions.
    const IdentityCase identityCases[kNumParameters] = {
        { "Master On/Off", "MasterOnOff", "power", 0, 1, 1, 1, 0, 0 },
        { "Filter Type", "FilterType", "typ", 0, 3, 0, 1, 0, 0 },
        { "Filter Freq", "FilterFreq", "frq", 20, 20000, 2000, 1, 0, 0 },
        { "Filter Slope", "FilterSlope", "slp", 6, 96, 18, 1, 0, 0 },
        { "Filter Resonance", "FilterResonance", "res", 0, 18, 6, 1, 0, 0 },
        { "Filter Mix", "FilterMix", "mix", 0, 100, 100, 1, 0, 0 },
        { "Lim/Sat On/Off", "LimSatOnOff", "lim", 0, 1, 1, 1, 0, 0 },
        { "Lim/Sat Threshold", "LimSatThreshold", "thr", -36, 0, 0, 1, 0, 0 },
        { "Lim/Sat Color", "LimSatColor", "clr", 0, 200, 100, 1, 0, 0 },
        { "Output Gain", "OutputGain", "out", -24, 12, 0, 1, 0, 0 },
        { "Master Mix", "MasterMix", "mmx", 0, 100, 100, 1, 0, 0 },
        { "Lim/Sat Auto Gain", "LimSatAutoGain", "auto", -20, 0, 0, 1, 0, 0 },
        { "Lim/Sat Stereo Link", "LimSatStereoLink", "sl", 0, 1, 0, 1, 0, 0 },
        { "HQ Mode", "HQMode", "hq", 0, 1, 0, 1, 0, 0 },
        { "Filter Glide Time", "FilterGlideTime", "gt", 10, 2500, 250, 1, 0, 0 },
        { "Reset Meters", "ResetMeters", "rstm", 0, 1, 0, 3, 10, 0 },
        { "Preprocess Input Gain", "PreprocessInputGain", "ppig", -30, 30, 0, 3, 12, 0 },
        { "Postprocess Output Gain", "PostprocessOutputGain", "ppog", -30, 30, 0, 3, 12, 0 },
    };

    // Turns C strings into std::string so that comparisons look at the characters and not at the
    // addresses. A null pointer becomes a visible marker, because building a std::string from null
    // is undefined.
    std::string text (const char* s) { return s == nullptr ? std::string ("<null>") : std::string (s); }
}

TEST (ParameterInfoTable, HasEighteenRecordsEachAtItsOwnIndex)
{
    // The number is written out so that a change of kNumParameters is noticed here. It is an
    // ASSERT because the loop below indexes both tables.
    ASSERT_EQ (kParameterInfoTable.size(), 18u);
    ASSERT_EQ (kDSPParameterSpecTable.size(), 18u);

    for (size_t i = 0; i < kNumParameters; ++i)
    {
        EXPECT_EQ (kParameterInfoTable[i].index, static_cast<int32_t> (i));
        EXPECT_EQ (kDSPParameterSpecTable[i].index, i);
    }
}

TEST (ParameterInfoTable, BoundsTestedAccessPastTheEndThrowsArrayAt)
{
    // The first index past the end and one far beyond it.
    for (const size_t index : { size_t { 18 }, size_t { 1000 } })
    {
        // Written as try and catch because the message is checked too, which EXPECT_THROW does not
        // do.
        try
        {
            (void) kParameterInfoTable.at (index);
            FAIL() << "no exception for index " << index;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "array::at");
        }

        EXPECT_THROW ((void) kDSPParameterSpecTable.at (index), std::out_of_range);
    }

    // 17 is the last valid index, so the bounds test must not reject it.
    EXPECT_EQ (kParameterInfoTable.at (17).index, 17);
}

TEST (ParameterInfoTable, IsBuiltBeforeTheStaticsOfFilesThatIncludeIt)
{
    EXPECT_EQ (defaultFrequencyReadAtLoad, 2000.0f);
    EXPECT_EQ (snapCountReadAtLoad, 31u);
}

TEST (ParameterInfoTable, IdentityRangesDefaultsAndVersionHints)
{
    for (size_t i = 0; i < kNumParameters; ++i)
    {
        SCOPED_TRACE (i);
        const auto& expected = identityCases[i];
        const auto& info = kParameterInfoTable[i];

        EXPECT_EQ (text (info.name), expected.name);
        EXPECT_EQ (text (info.identifier), expected.identifier);
        // Stops the test here if the list is empty, since the next line reads its first element.
        ASSERT_EQ (info.shortKeys.size(), 1u);
        EXPECT_EQ (text (info.shortKeys[0]), expected.shortKey);
        EXPECT_EQ (info.minValue, expected.minValue);
        EXPECT_EQ (info.maxValue, expected.maxValue);
        EXPECT_EQ (info.defaultValue, expected.defaultValue);
        EXPECT_EQ (info.versionHint, expected.major * 65536 + expected.minor * 256 + expected.patch);

        // The host knows a parameter by its decimal index, never by its spaceless name.
        EXPECT_EQ (std::to_string (info.index), std::to_string (i));
        EXPECT_NE (std::to_string (info.index), text (info.identifier));
    }

    // Literal numbers, so that a mistake in the packing formula above could not hide the same
    // mistake in the table.
    EXPECT_EQ (kParameterInfoTable[14].versionHint, 65536);
    EXPECT_EQ (kParameterInfoTable[15].versionHint, 199168);
    EXPECT_EQ (kParameterInfoTable[16].versionHint, 199680);
    EXPECT_EQ (kParameterInfoTable[17].versionHint, 199680);
}

TEST (ParameterInfoTable, ValueCountIsTheNumberOfFineStepsPlusOne)
{
    for (const auto& info : kParameterInfoTable)
    {
        SCOPED_TRACE (info.name);
        // Filter Slope goes from 6 to 96 in tenths: 90 / 0.1 = 900 steps and so 901 values, both
        // ends included. The rounding below removes the small error left by dividing by a step
        // such as 0.1, which has no exact binary form.
        const auto fine = info.baseStepForLevel (kStepLevelFine).toDouble();
        EXPECT_DOUBLE_EQ (info.valueCount, std::round ((info.maxValue - info.minValue) / fine) + 1.0);
        EXPECT_LE (info.minValue, info.defaultValue);
        EXPECT_LE (info.defaultValue, info.maxValue);
    }

    // Counts worked out by hand, independent of the step read from the table. Filter Glide Time,
    // index 14, has 2490 / 5 = 498 steps and so 499 values.
    const struct { size_t index; float count; } spotChecks[] = {
        { 0, 2 }, { 1, 4 }, { 2, 19981 }, { 3, 901 }, { 10, 101 }, { 14, 499 }, { 15, 2 }, { 16, 601 }, { 17, 601 },
    };
    for (const auto& check : spotChecks)
        EXPECT_EQ (kParameterInfoTable[check.index].valueCount, check.count) << check.index;
}

TEST (ParameterInfoTable, AgreesWithTheDSPParameterSpecs)
{
    for (size_t i = 0; i < kNumParameters; ++i)
    {
        SCOPED_TRACE (i);
        const auto& info = kParameterInfoTable[i];
        const auto& spec = kDSPParameterSpecTable[i];

        // The record stores the index signed and the DSP spec unsigned; the cast brings them to
        // one type.
        EXPECT_EQ (static_cast<uint32_t> (info.index), spec.index);
        EXPECT_EQ (info.minValue, spec.minValue);
        EXPECT_EQ (info.maxValue, spec.maxValue);
        EXPECT_EQ (info.defaultValue, spec.defaultValue);

        // The record keeps normal, fine, coarse; the DSP record keeps fine, coarse, normal.
        EXPECT_EQ (info.steps[0], spec.normalStep);
        EXPECT_EQ (info.steps[1], spec.fineStep);
        EXPECT_EQ (info.steps[2], spec.coarseStep);
        EXPECT_EQ (info.finerBelowTen, spec.finerBelowTen);
        EXPECT_EQ (text (info.shortKeys.at (0)), text (spec.shortKey));
        // The short key is held in three places, and all three must change together.
        EXPECT_EQ (text (kParameterShortKeys[i]), text (spec.shortKey));
        EXPECT_EQ (spec.rangeDivisor, -1.0f);

        // Only "Filter Freq" normalises logarithmically, which the value rules rely on.
        EXPECT_EQ (info.skew == kSkewLogarithmic, i == kParamFilterFreq);
    }
}

TEST (ParameterInfoTable, StepsOfEachLevel)
{
    // normal, fine, coarse as numerator/denominator, from the step table of the product definition.
    const struct { QVRStepRatio normal, fine, coarse; } expected[kNumParameters] = {
        { { 1, 1 }, { 1, 1 }, { 1, 1 } },   { { 1, 1 }, { 1, 1 }, { 1, 1 } },   { { 1, 1 }, { 1, 1 }, { 1, 1 } },
        { { 1, 1 }, { 1, 10 }, { 6, 1 } },  { { 1, 2 }, { 1, 10 }, { 3, 1 } },  { { 1, 1 }, { 1, 1 }, { 10, 1 } },
        { { 1, 1 }, { 1, 1 }, { 1, 1 } },   { { 1, 2 }, { 1, 10 }, { 3, 1 } },  { { 5, 1 }, { 1, 1 }, { 25, 1 } },
        { { 1, 2 }, { 1, 10 }, { 3, 1 } },  { { 1, 1 }, { 1, 1 }, { 10, 1 } },  { { 1, 1 }, { 1, 10 }, { 3, 1 } },
        { { 1, 1 }, { 1, 1 }, { 1, 1 } },   { { 1, 1 }, { 1, 1 }, { 1, 1 } },   { { 25, 1 }, { 5, 1 }, { 50, 1 } },
        { { 1, 1 }, { 1, 1 }, { 1, 1 } },   { { 1, 2 }, { 1, 10 }, { 3, 1 } },  { { 1, 2 }, { 1, 10 }, { 3, 1 } },
    };

    // The steps are whole-number ratios, so a tenth is { 1, 10 } and compares exactly. The fourth
    // entry, Filter Slope, reads 1 normal, 0.1 fine and 6 coarse.
    for (size_t i = 0; i < kNumParameters; ++i)
    {
        SCOPED_TRACE (i);
        // Asks by level name, while the comparison with the DSP specs reads steps[0] to steps[2]
        // by position. Together they tie the level constants to the order in the record.
        EXPECT_EQ (kParameterInfoTable[i].baseStepForLevel (kStepLevelNormal), expected[i].normal);
        EXPECT_EQ (kParameterInfoTable[i].baseStepForLevel (kStepLevelFine), expected[i].fine);
        EXPECT_EQ (kParameterInfoTable[i].baseStepForLevel (kStepLevelCoarse), expected[i].coarse);
    }

    // Collects the indexes of all specs whose chosen flag is not zero. Comparing whole sets finds
    // a flag that is missing as well as one set on the wrong parameter.
    const auto flagged = [] (auto flagOf)
    {
        std::set<uint32_t> indexes;
        for (const auto& spec : kDSPParameterSpecTable)
            if (flagOf (spec) != 0)
                indexes.insert (spec.index);
        return indexes;
    };

    using Set = std::set<uint32_t>;
    EXPECT_EQ (flagged ([] (const QVRParameterSpec& s) { return s.decadeSteps; }), Set { 2 });
    EXPECT_EQ (flagged ([] (const QVRParameterSpec& s) { return s.finerBelowOne; }), Set { 2 });
    EXPECT_EQ (flagged ([] (const QVRParameterSpec& s) { return s.decadeStepsAboveFine; }), Set { 14 });
    EXPECT_EQ (flagged ([] (const QVRParameterSpec& s) { return s.finerBelowOneAlt; }), Set { 14 });
    EXPECT_EQ (flagged ([] (const QVRParameterSpec& s) { return s.finerBelowTen; }), Set { 10 });
    EXPECT_EQ (flagged ([] (const QVRParameterSpec& s) { return s.powerOfTwoSteps; }), Set {});
}

TEST (ParameterInfoTable, DiscreteParametersNameAndPlaceEveryValue)
{
    for (const auto& info : kParameterInfoTable)
    {
        SCOPED_TRACE (info.name);
        // Both ends count, so the range 0 to 3 gives four values.
        const auto valueCount = static_cast<size_t> (info.maxValue - info.minValue) + 1;

        if (! info.isDiscrete())
        {
            // A continuous parameter has no labels or value rectangles at all, so code that reads
            // these lists has to ask isDiscrete first or check their size.
            EXPECT_TRUE (info.valueLabels.empty());
            EXPECT_TRUE (info.longLabels.empty());
            EXPECT_TRUE (info.valueRects.empty());
            continue;
        }

        EXPECT_EQ (info.valueLabels.size(), valueCount);
        EXPECT_EQ (info.valueRects.size(), valueCount);

        if (info.index == kParamResetMeters)
        {
            // A trigger shows its name as the tooltip whatever its value.
            ASSERT_EQ (info.longLabels.size(), 1u);
            EXPECT_EQ (text (info.longLabels[0]), "Reset Meters");
            continue;
        }

        // A long label is the parameter name, a colon and the value label, such as "Filter Type:
        // Off" for value 3. The size must match before the loop may index the list.
        ASSERT_EQ (info.longLabels.size(), valueCount);
        for (size_t k = 0; k < valueCount; ++k)
            EXPECT_EQ (text (info.longLabels[k]), text (info.name) + ": " + text (info.valueLabels[k]));
    }

    const auto& filterType = kParameterInfoTable[kParamFilterType];
    ASSERT_EQ (filterType.valueLabels.size(), 4u);
    EXPECT_EQ (text (filterType.valueLabels[3]), "Off");
    // One flag for each of the four values, none of them set. The other parameters have an empty
    // list instead, so an index into it is valid for Filter Type alone.
    EXPECT_EQ (filterType.excludedIntegers, (std::vector<bool> { false, false, false, false }));

    for (const auto& info : kParameterInfoTable)
        if (info.index != kParamFilterType)
        {
            EXPECT_TRUE (info.excludedIntegers.empty()) << info.name;
        }
}

TEST (ParameterInfoTable, UnitsAndFormats)
{
    const struct { const char* unit; const char* format; } expected[kNumParameters] = {
        { nullptr, "%1.0f" }, { nullptr, "%1.0f" }, { "Hz", "%1.0f" }, { "dB/Oct", "%0.1f" }, { "dB", "%0.1f" },
        { "%", "%1.0f" },     { nullptr, "%1.0f" }, { "dB", "%0.1f" }, { "%", "%1.0f" },      { "dB", "%0.1f" },
        { "%", "%1.0f" },     { "dB", "%0.1f" },    { nullptr, "%1.0f" }, { nullptr, "%1.0f" }, { "ms", "%1.0f" },
        { nullptr, "%1.0f" }, { nullptr, "+%0.1f" }, { nullptr, "+%0.1f" },
    };

    for (size_t i = 0; i < kNumParameters; ++i)
    {
        SCOPED_TRACE (i);
        const auto& info = kParameterInfoTable[i];
        // No unit is a null pointer, never an empty text.
        if (expected[i].unit == nullptr)
        {
            // Compares the pointer itself, because text() would replace null with its marker.
            EXPECT_EQ (info.unitText, nullptr);
        }
        else
        {
            EXPECT_EQ (text (info.unitText), expected[i].unit);
        }
        EXPECT_EQ (text (info.format), expected[i].format);
    }

    // Both special values sit at the bottom of their range: -20 is the minimum of Lim/Sat Auto
    // Gain and carries "Off", and 10 is the minimum of Filter Glide Time and carries "Min".
    const auto& autoGain = kParameterInfoTable[kParamLimSatAutoGain].specialValues;
    ASSERT_EQ (autoGain.size(), 1u);
    EXPECT_EQ (autoGain[0].value, -20.0f);
    EXPECT_EQ (text (autoGain[0].text), "Off");

    const auto& glide = kParameterInfoTable[kParamFilterGlideTime].specialValues;
    ASSERT_EQ (glide.size(), 1u);
    EXPECT_EQ (glide[0].value, 10.0f);
    EXPECT_EQ (text (glide[0].text), "Min");
}

TEST (ParameterInfoTable, FocusOrderFollowsTheTabOrder)
{
    // Tab order differs from index order: Master On/Off has index 0 but comes at position 10,
    // after Master Mix.
    const char* namesInTabOrder[] = {
        "Filter Type", "Filter Freq", "Filter Slope", "Filter Resonance", "Filter Mix", "Lim/Sat On/Off",
        "Lim/Sat Threshold", "Lim/Sat Color", "Output Gain", "Master Mix", "Master On/Off", "Lim/Sat Auto Gain",
        "Lim/Sat Stereo Link", "Filter Glide Time", "HQ Mode", "Reset Meters", "Preprocess Input Gain",
        "Postprocess Output Gain",
    };

    ASSERT_EQ (kTabOrder.size(), kNumParameters);
    for (size_t position = 0; position < kNumParameters; ++position)
    {
        // kTabOrder leads from position to index and focusOrder from index back to position, so
        // each must undo the other: kTabOrder[10] is 0, and record 0 has focusOrder 10. With at(),
        // a bad entry throws instead of reading outside the table.
        const auto& info = kParameterInfoTable.at (static_cast<size_t> (kTabOrder[position]));
        EXPECT_EQ (info.focusOrder, static_cast<int32_t> (position));
        EXPECT_EQ (text (info.name), namesInTabOrder[position]);
    }
}

TEST (ParameterInfoTable, ScaleMarksAreCentredOnTheirValuesAlongTheTrack)
{
    // A mark is a label 16 units long centred where its value sits on the inner rectangle: from the
    // left at the minimum for horizontal sliders, from the top at the maximum for vertical ones.
    constexpr float halfLabel = 8.0f;
    // Counts the records that were really checked; without it the test would pass if every list of
    // marks were empty.
    size_t slidersWithMarks = 0;

    for (const auto& info : kParameterInfoTable)
    {
        if (info.scaleMarks.empty())
            continue;

        SCOPED_TRACE (info.name);
        ++slidersWithMarks;

        for (const auto& mark : info.scaleMarks)
        {
            // Uses the same normalisation as the parameter values, so the marks of Filter Freq are
            // spaced logarithmically.
            const auto position = normaliseParameterValue (static_cast<uint32_t> (info.index), mark.value);
            // Vertical positions grow downwards, so the normalised value is turned round: the
            // maximum, 1, lands on the top edge and the minimum, 0, on the bottom edge.
            const auto centre = info.dragHorizontal != 0
                                  ? info.innerRect.x + position * info.innerRect.width
                                  : info.innerRect.y + (1.0f - position) * info.innerRect.height;
            EXPECT_NEAR (mark.start, centre - halfLabel, 1.0e-3f) << mark.value;
            EXPECT_NEAR (mark.end, centre + halfLabel, 1.0e-3f) << mark.value;
        }

        // Both end points come first.
        ASSERT_GE (info.scaleMarks.size(), 2u);
        // Which end comes first is left open, so the two are compared through min and max.
        EXPECT_EQ (std::min (info.scaleMarks[0].value, info.scaleMarks[1].value), info.minValue);
        EXPECT_EQ (std::max (info.scaleMarks[0].value, info.scaleMarks[1].value), info.maxValue);
    }

    EXPECT_EQ (slidersWithMarks, 8u);
    // Exact values here, where the loop allows a thousandth. The edges lie 8 on either side of a
    // centre at 82.666664.
    EXPECT_EQ (kParameterInfoTable[kParamLimSatThreshold].scaleMarks[2].start, 74.666664f);
    EXPECT_EQ (kParameterInfoTable[kParamLimSatThreshold].scaleMarks[2].end, 90.666664f);
}

TEST (ParameterInfoTable, OnlyFilterFreqSnapsToTheThirdOctaveSeries)
{
    const auto& snaps = kParameterInfoTable[kParamFilterFreq].snapValues;
    ASSERT_EQ (snaps.size(), 31u);
    EXPECT_TRUE (std::is_sorted (snaps.begin(), snaps.end()));
    EXPECT_EQ (snaps.front(), 20.0f);
    EXPECT_EQ (snaps.back(), 20000.0f);
    // The exact series value would be 31.5; the table holds 31, which the loop below has to allow
    // for.
    EXPECT_EQ (snaps[2], 31.0f);

    // Each decade holds the same ten steps of a third of an octave; only 31.5 is shortened to 31.
    for (size_t k = 0; k + 10 < snaps.size(); ++k)
    {
        // Puts the half back before multiplying: the 31 at index 2 must match 31.5 * 10 = 315 at
        // index 12, not 310. From there the series goes on regularly to 3150.
        const auto decadeBase = snaps[k] == 31.0f ? 31.5f : snaps[k];
        EXPECT_EQ (snaps[k + 10], decadeBase * 10.0f) << snaps[k];
    }

    for (const auto& info : kParameterInfoTable)
        if (info.index != kParamFilterFreq)
        {
            EXPECT_TRUE (info.snapValues.empty()) << info.name;
        }
}

TEST (ParameterInfoTable, GeometryLiesInTheLayoutSpace)
{
    const LMXLayoutRect editor { 0, 0, 622, 346 };
    // The pane is the right-hand strip of the editor: 502 + 120 = 622, over the full height.
    const LMXLayoutRect advancedPane { 502, 0, 120, 346 };

    for (const auto& info : kParameterInfoTable)
    {
        SCOPED_TRACE (info.name);
        EXPECT_TRUE (editor.contains (info.bounds));
        // The inner rectangle is relative to the parameter's own bounds, so it is tested against a
        // rectangle of the same size placed at the origin. For Filter Mix, 8 + 50 = 58 fits into
        // 60 and 18 + 153 = 171 into 204.
        EXPECT_TRUE (LMXLayoutRect::MakeXYWH (0, 0, info.bounds.width, info.bounds.height).contains (info.innerRect));

        // The advanced group lives in the pane, and only there.
        EXPECT_EQ (info.group == kGroupAdvanced, advancedPane.contains (info.bounds));

        for (const auto& colour : { info.lightColour, info.darkColour })
            for (const auto component : colour)
            {
                // Colours are stored as fractions of 255, so multiplying back must give a whole
                // number. A component typed as a rounded decimal, such as 0.53 instead of 136 /
                // 255, gives 135.15 and fails.
                const auto eightBit = component * 255.0f;
                EXPECT_NEAR (eightBit, std::round (eightBit), 1.0e-3f);
            }

        ASSERT_EQ (info.valueTextStyles.size(), 1u);
        EXPECT_EQ (info.valueTextStyles[0].languageOverrides, (std::map<std::string, float> { { "", 0.0f } }));
    }

    // Two parameters spelled out in full numbers, since the rules above would also hold for a
    // control that was moved or resized within its area.
    const auto& filterMix = kParameterInfoTable[kParamFilterMix];
    EXPECT_EQ (filterMix.bounds, (LMXLayoutRect { 190, 36, 60, 204 }));
    EXPECT_EQ (filterMix.innerRect, (LMXLayoutRect { 8, 18, 50, 153 }));
    EXPECT_EQ (filterMix.lightColour, (std::array<float, 3> { 0.0f, 136.0f / 255.0f, 150.0f / 255.0f }));
    EXPECT_EQ (filterMix.darkColour, (std::array<float, 3> { 7.0f / 255.0f, 130.0f / 255.0f, 142.0f / 255.0f }));
    EXPECT_EQ (kParameterInfoTable[kParamOutputGain].innerRect, (LMXLayoutRect { 13, 18, 51, 168 }));
}

TEST (ParameterInfoTable, InactivityLinks)
{
    // Flattens a map of links into the parameters it names and drops the values they depend on. A
    // multiset keeps repeats, so a parameter listed under two values shows up twice.
    const auto valuesOf = [] (const std::map<float, std::vector<int>>& links)
    {
        std::multiset<int> listed;
        for (const auto& [value, targets] : links)
            listed.insert (targets.begin(), targets.end());
        return listed;
    };

    for (const auto& info : kParameterInfoTable)
    {
        SCOPED_TRACE (info.name);
        // The target lists name every parameter of the maps, each once.
        const auto listed = valuesOf (info.inactiveWhen);
        // The order of the flat target list does not matter, so both sides are compared as
        // multisets.
        const std::multiset<int> targets (info.inactiveTargets.begin(), info.inactiveTargets.end());
        EXPECT_EQ (std::multiset<int> (listed.begin(), listed.end()), targets);
        // The set drops repeats, so the sizes agree only if each target occurs once.
        EXPECT_EQ (std::set<int> (targets.begin(), targets.end()).size(), targets.size());

        const auto sketchListed = valuesOf (info.sketchInactiveWhen);
        EXPECT_EQ (sketchListed, std::multiset<int> (info.sketchTargets.begin(), info.sketchTargets.end()));
        EXPECT_EQ (info.inactiveMode, 0);
    }

    // Indexes 1 to 17, which leaves out Master On/Off itself: a switch that made itself inactive
    // could not be turned on again.
    std::vector<int> everyOtherParameter;
    for (int i = 1; i < 18; ++i)
        everyOtherParameter.push_back (i);

    EXPECT_EQ (kParameterInfoTable[kParamMasterOnOff].inactiveWhen, (std::map<float, std::vector<int>> { { 0.0f, everyOtherParameter } }));
    EXPECT_EQ (kParameterInfoTable[kParamMasterOnOff].sketchTargets, (std::vector<int32_t> { 1, 4 }));
    // Value 3 is the type labelled "Off". It makes frequency, slope, resonance and mix inactive,
    // which are indexes 2 to 5.
    EXPECT_EQ (kParameterInfoTable[kParamFilterType].inactiveWhen, (std::map<float, std::vector<int>> { { 3.0f, { 2, 3, 4, 5 } } }));
    // The neighbouring value has no entry at all, so code that looks up a value must cope with
    // finding none.
    EXPECT_EQ (kParameterInfoTable[kParamFilterType].inactiveWhen.count (2.0f), 0u);
    // Switching Lim/Sat off makes its threshold, 7, and colour, 8, inactive. Lim/Sat Auto Gain and
    // Lim/Sat Stereo Link are not in the list.
    EXPECT_EQ (kParameterInfoTable[kParamLimSatOnOff].inactiveWhen, (std::map<float, std::vector<int>> { { 0.0f, { 7, 8 } } }));
    EXPECT_EQ (kParameterInfoTable[kParamLimSatOnOff].sketchInactiveWhen, (std::map<float, std::vector<int>> { { 0.0f, { 1 } } }));

    for (const auto& info : kParameterInfoTable)
        if (info.index != kParamMasterOnOff && info.index != kParamFilterType && info.index != kParamLimSatOnOff)
        {
            EXPECT_TRUE (info.inactiveWhen.empty() && info.sketchInactiveWhen.empty()) << info.name;
        }
}

TEST (ParameterInfoTable, StereoLinkNeedsStereoInAndOut)
{
    const auto& stereoLink = kParameterInfoTable[kParamLimSatStereoLink];

    // The layouts are given as codes, where 0 is mono and 1 is stereo. Of these pairs only stereo
    // to stereo leaves the parameter free; a single mono side is enough to force it.
    const struct { int32_t input, output, mode; bool forced; } cases[] = {
        { 1, 1, 1, false },   // stereo to stereo: enabled
        { 0, 0, 0, true },    // mono to mono: held at 0 and disabled
        { 1, 0, 0, true },    // stereo to mono
        { 0, 1, 0, true },    // mono to stereo
        { 6, 6, 0, true },    // 5.1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.input << " -> " << c.output);
        const auto* rule = findChannelRule (stereoLink, c.input, c.output);
        // An ASSERT, because the checks below read through the pointer.
        ASSERT_NE (rule, nullptr);
        EXPECT_EQ (rule->mode, c.mode);
        // The forced value may be absent. Reading an absent one throws, as the else branch checks,
        // so callers must ask isValid before get.
        EXPECT_EQ (rule->forcedValue.isValid(), c.forced);
        if (c.forced)
        {
            EXPECT_EQ (rule->forcedValue.get(), 0.0f);
        }
        else
        {
            EXPECT_THROW ((void) rule->forcedValue.get(), std::runtime_error);
        }
    }

    // A parameter without channel rules gives a null pointer even for mono to mono, the pair that
    // forces Lim/Sat Stereo Link, so callers have to test the result before using it.
    for (const auto& info : kParameterInfoTable)
        if (info.index != kParamLimSatStereoLink)
        {
            EXPECT_EQ (findChannelRule (info, 0, 0), nullptr) << info.name;
        }
}
