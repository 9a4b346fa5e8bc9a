/*
 * Pins how parameter values are normalised, stepped, rounded and clamped, mostly through tables of
 * cases that one loop per test runs. The step chosen for a value and a level sets the grid that
 * legal and quantised values are then expected to lie on, so a change to a step rule also moves
 * results in the later tests. Parameters are given by number. The expected numbers rest on the
 * spec table's ranges, steps and defaults, so editing a spec means working out the affected rows
 * again.
 */
#include "product/QVRProduct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    struct ValueCase
    {
        uint32_t index;
        float input;
        float expected;
    };

    struct StepCase
    {
        uint32_t index;
        int level;
        float value;
        double expectedStep;
    };

    struct LevelCase
    {
        uint32_t index;
        int level;
        float input;
        float expected;
    };

    constexpr float infinity = std::numeric_limits<float>::infinity();
}

//==============================================================================
TEST (ParameterNormalisation, LinearOverTheRangeAndLogarithmicForFilterFreq)
{
    const ValueCase cases[] = {
        { 2, 2000, 0.6666667f },      // ln (2000 / 20) / ln 1000
        { 2, 20, 0.0f },
        { 2, 20000, 1.0f },
        { 14, 250, 0.09638554f },     // (250 - 10) / 2490: the glide skew normalises linearly
        { 3, 18, 0.13333334f },
        { 4, 6, 0.33333334f },
        { 7, 0, 1.0f },
        { 8, 100, 0.5f },
        { 9, 0, 0.6666667f },
        { 1, 3, 1.0f },
        { 11, -20, 0.0f },
        { 16, 0, 0.5f },
        { 17, 30, 1.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (normaliseParameterValue (c.index, c.input), c.expected, 2.0e-7f) << c.index << " " << c.input;
        // The way back gets a relative tolerance, since an error grows with the value (about 0.2
        // at 20000), and a fixed part, without which an input of 0 would have no room at all.
        EXPECT_NEAR (denormaliseParameterValue (c.index, c.expected), c.input, std::fabs (c.input) * 1.0e-5f + 1.0e-5f)
            << c.index << " " << c.expected;
    }

    // The geometric middle of 20 Hz .. 20 kHz, which the grid then puts on whole hertz.
    EXPECT_NEAR (denormaliseParameterValue (2, 0.5f), 20.0f * std::sqrt (1000.0f), 1.0e-2f);
    EXPECT_EQ (legaliseParameterValue (2, denormaliseParameterValue (2, 0.5f)), 632.0f);
    // 20 * 1000^0.9 is about 10023.7, which lies past 10000 on the 100 Hz grid and so goes down to
    // 10000.
    EXPECT_EQ (legaliseParameterValue (2, denormaliseParameterValue (2, 0.9f)), 10000.0f);
}

TEST (ParameterNormalisation, EveryDefaultNormalisesInsideZeroToOne)
{
    for (const auto& spec : kDSPParameterSpecTable)
    {
        const auto normalised = normaliseParameterValue (spec.index, spec.defaultValue);
        EXPECT_GE (normalised, 0.0f) << spec.index;
        EXPECT_LE (normalised, 1.0f) << spec.index;
    }
}

TEST (ParameterNormalisation, IndexesPastTheTableGiveZero)
{
    // 18 is the first index past the last spec, 17, so it catches a bound that is off by one; 100
    // is far beyond.
    EXPECT_EQ (normaliseParameterValue (18, 5.0f), 0.0f);
    EXPECT_EQ (denormaliseParameterValue (18, 0.5f), 0.0f);
    EXPECT_EQ (legaliseParameterValue (100, 5.0f), 0.0f);
    EXPECT_EQ (quantiseToLevel (18, kStepLevelFine, 5.0f), 0.0f);
}

//==============================================================================
TEST (StepForLevel, DecadeBelowTenAndCoarseRefinements)
{
    // Several rows come in pairs around a threshold, such as 999 and 1000 or 9.9 and 10, because
    // the threshold itself belongs to the upper decade.
    const StepCase cases[] = {
        // "Filter Freq": 1 Hz below 1000, 10 Hz from 1000, 100 Hz from 10000, at every level.
        { 2, kStepLevelFine, 999, 1 },
        { 2, kStepLevelFine, 1000, 10 },
        { 2, kStepLevelFine, 9999, 10 },
        { 2, kStepLevelFine, 10000, 100 },
        { 2, kStepLevelNormal, 20, 1 },
        { 2, kStepLevelNormal, 12000, 100 },
        { 2, kStepLevelCoarse, 999, 1 },
        { 2, kStepLevelCoarse, 1125, 10 },
        // "Filter Glide Time": fine stays 5; normal 25 then 250; coarse 5 below 50, 50, then 500.
        { 14, kStepLevelFine, 10, 5 },
        { 14, kStepLevelFine, 2000, 5 },
        { 14, kStepLevelNormal, 999, 25 },
        { 14, kStepLevelNormal, 1000, 250 },
        { 14, kStepLevelCoarse, 49, 5 },
        { 14, kStepLevelCoarse, 50, 50 },
        { 14, kStepLevelCoarse, 999, 50 },
        { 14, kStepLevelCoarse, 1000, 500 },
        // "Master Mix": ten times finer below 10.
        { 10, kStepLevelFine, 9.9f, 0.1 },
        { 10, kStepLevelNormal, 5, 0.1 },
        { 10, kStepLevelCoarse, 5, 1 },
        { 10, kStepLevelFine, 10, 1 },
        { 10, kStepLevelNormal, 50, 1 },
        { 10, kStepLevelCoarse, 10, 10 },
        // Plain steps keep their ratios at any value.
        { 3, kStepLevelNormal, 18, 1 },
        { 3, kStepLevelFine, 18, 0.1 },
        { 3, kStepLevelCoarse, 18, 6 },
        { 4, kStepLevelNormal, 6, 0.5 },
        { 8, kStepLevelNormal, 100, 5 },
        { 8, kStepLevelCoarse, 100, 25 },
        { 7, kStepLevelFine, -0.5f, 0.1 },
    };

    // Reads the spec by its position, while other tests go through its index field, so the two
    // must agree for the entries used here.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (stepForLevel (kDSPParameterSpecTable[c.index], c.level, c.value).toDouble(), c.expectedStep)
            << "parameter " << c.index << " level " << c.level << " at " << c.value;
}

TEST (StepForLevel, RulesThatNoParameterOfThisProductUses)
{
    // A record with unit steps and a very fine fine step, to exercise the rules on their own.
    QVRParameterSpec spec;
    spec.minValue = 0.0f;
    spec.maxValue = 100.0f;
    spec.fineStep = { 1, 100 };
    spec.normalStep = { 1, 1 };
    spec.coarseStep = { 1, 1 };

    auto belowOne = spec;
    belowOne.finerBelowOne = 1;
    // At 0.5 the normal step of 1 is divided by ten; at 1.5 it is left alone, and the fine step
    // stays 0.01 even below 1.
    EXPECT_DOUBLE_EQ (stepForLevel (belowOne, kStepLevelNormal, 0.5f).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ (stepForLevel (belowOne, kStepLevelNormal, 1.5f).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ (stepForLevel (belowOne, kStepLevelFine, 0.5f).toDouble(), 0.01);

    // Never finer than the fine step.
    belowOne.fineStep = { 1, 5 };
    // Dividing by ten would give 0.1, finer than the fine step of 0.2, so the division is dropped
    // altogether: the result is 1, not 0.2.
    EXPECT_DOUBLE_EQ (stepForLevel (belowOne, kStepLevelNormal, 0.5f).toDouble(), 1.0);

    auto powers = spec;
    powers.powerOfTwoSteps = 1;
    // The exponent in these rows is the whole number nearest to log2 of the value: -1.74 gives
    // 2^-2 = 0.25, 2.32 gives 2^2 = 4 and 2.58 gives 2^3 = 8.
    EXPECT_DOUBLE_EQ (stepForLevel (powers, kStepLevelNormal, 0.3f).toDouble(), 0.25);   // log2 0.3 = -1.74
    EXPECT_DOUBLE_EQ (stepForLevel (powers, kStepLevelNormal, 5.0f).toDouble(), 4.0);    // log2 5 = 2.32
    EXPECT_DOUBLE_EQ (stepForLevel (powers, kStepLevelCoarse, 6.0f).toDouble(), 8.0);    // log2 6 = 2.58
    EXPECT_DOUBLE_EQ (stepForLevel (powers, kStepLevelFine, 6.0f).toDouble(), 0.01);
    EXPECT_DOUBLE_EQ (stepForLevel (powers, kStepLevelNormal, 0.0f).toDouble(), 1.0);
    // log2 of 1e30 is about 99.7, far too big an exponent for an integer ratio; the step stops at
    // 2^30, the largest power of two a signed 32-bit integer holds.
    EXPECT_DOUBLE_EQ (stepForLevel (powers, kStepLevelNormal, 1.0e30f).toDouble(), 1073741824.0);
}

TEST (StepForLevel, ValuesFarOutsideTheRangeDoNotOverflowTheStep)
{
    const auto& frequency = kDSPParameterSpecTable[kParamFilterFreq];
    for (const float v : { 1.0e12f, 1.0e30f, infinity })
    {
        const auto step = stepForLevel (frequency, kStepLevelFine, v);
        // The exact step is left open. What must hold is a positive whole number, which a decade
        // multiplied up without a limit would break by overflowing.
        EXPECT_GT (step.numerator, 0) << v;
        EXPECT_EQ (step.denominator, 1) << v;
    }

    // None of these lies in a decade: zero, negative values and NaN all fall back to the base step
    // of 1.
    for (const float v : { 0.0f, -5.0f, -infinity, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_EQ (stepForLevel (frequency, kStepLevelFine, v), (QVRStepRatio { 1, 1 })) << v;
}

//==============================================================================
TEST (LegalParameterValue, RoundsToTheFineGridAndClampsToTheRange)
{
    // The grid is chosen from the raw input, then the input is rounded: 999.6 lies below 1000 and
    // uses 1 Hz, giving 1000, while 12345 uses 100 Hz, giving 12300. Inputs outside the range end
    // on a bound, as 15 does on 20.
    const ValueCase cases[] = {
        { 2, 1234.4f, 1230 },
        { 2, 999.6f, 1000 },
        { 2, 15, 20 },
        { 2, 25000, 20000 },
        { 2, 12345, 12300 },
        { 2, 999.4f, 999 },
        { 10, 5.04f, 5.0f },
        { 10, 5.06f, 5.1f },
        { 10, 10.4f, 10 },
        { 10, 9.96f, 10.0f },
        { 14, 12, 10 },
        { 14, 13, 15 },
        { 14, 2498, 2500 },
        { 4, 6.25f, 6.3f },          // halves away from zero on the 0.1 grid
        { 7, -6.25f, -6.3f },
        { 3, 17.96f, 18.0f },
        { 1, 2.5f, 3 },
        { 1, 7, 3 },
        { 0, -1, 0 },
        { 11, -25, -20 },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (legaliseParameterValue (c.index, c.input), c.expected) << c.index << " " << c.input;
}

TEST (LegalParameterValue, ResultsRoundedToZeroArePositiveZero)
{
    // At the threshold's upper bound, and inside the output gain's range.
    for (const uint32_t index : { 7u, 9u, 16u })
    {
        const auto legal = legaliseParameterValue (index, -0.04f);
        EXPECT_EQ (legal, 0.0f) << index;
        // -0.0 == 0.0 is true, so the comparison above cannot see a leftover sign; rounding -0.04
        // with std::round, for one, would leave it.
        EXPECT_FALSE (std::signbit (legal)) << index;
    }
}

TEST (LegalParameterValue, BoundsAndDefaultsAreLegal)
{
    for (const auto& spec : kDSPParameterSpecTable)
    {
        // Exact equality makes the bounds and the default grid points: one that lay off its fine
        // grid would change the first time it was legalised.
        EXPECT_EQ (legalParameterValue (spec, spec.minValue), spec.minValue) << spec.index;
        EXPECT_EQ (legalParameterValue (spec, spec.maxValue), spec.maxValue) << spec.index;
        EXPECT_EQ (legalParameterValue (spec, spec.defaultValue), spec.defaultValue) << spec.index;
    }
}

TEST (LegalParameterValue, InputsThatAreNotNumbersOrHugeStayDefined)
{
    for (const auto& spec : kDSPParameterSpecTable)
    {
        SCOPED_TRACE (spec.index);
        // Ordered comparisons with NaN are false, so clamping against the bounds cannot be relied
        // on to catch it; the default takes its place.
        EXPECT_EQ (legalParameterValue (spec, std::numeric_limits<float>::quiet_NaN()), spec.defaultValue);
        EXPECT_EQ (legalParameterValue (spec, infinity), spec.maxValue);
        EXPECT_EQ (legalParameterValue (spec, -infinity), spec.minValue);
        EXPECT_EQ (legalParameterValue (spec, 1.0e30f), spec.maxValue);
        EXPECT_EQ (legalParameterValue (spec, -1.0e30f), spec.minValue);
    }
}

TEST (LegalParameterValue, RangeDivisorNarrowsTheRange)
{
    auto spec = kDSPParameterSpecTable[kParamOutputGain];
    spec.rangeDivisor = 2.0f;

    float low = 0, high = 0;
    getLegalRange (spec, low, high);
    // Both ends shrink, not just the upper one, and clamping follows them: -20 stops at -12 and 11
    // at 6.
    EXPECT_EQ (low, -12.0f);
    EXPECT_EQ (high, 6.0f);
    EXPECT_EQ (legalParameterValue (spec, -20.0f), -12.0f);
    EXPECT_EQ (legalParameterValue (spec, 11.0f), 6.0f);
}

//==============================================================================
TEST (QuantiseToLevel, CoarseFilterFreqSnapsToTheNearestListEntry)
{
    // At the coarse level parameter 2 snaps to a list. 1125 shows why the order counts: put on the
    // 10 Hz grid first it is 1130, which is 120 from 1250 and 130 from 1000, whereas the raw 1125
    // would tie and go to 1000. The other parameters here round to their step, as 1234 does to 2 *
    // 500 = 1000 for parameter 14.
    const LevelCase cases[] = {
        { 2, kStepLevelCoarse, 1100, 1000 },
        { 2, kStepLevelCoarse, 45, 40 },        // tie between 40 and 50: the lower wins
        { 2, kStepLevelCoarse, 1130, 1250 },
        { 2, kStepLevelCoarse, 1125, 1250 },    // first rounded to 1130 on the 10 Hz grid
        { 2, kStepLevelCoarse, 1234, 1250 },
        { 2, kStepLevelCoarse, 10, 20 },
        { 2, kStepLevelCoarse, 25000, 20000 },
        { 2, kStepLevelCoarse, 2000, 2000 },    // an exact entry is its own result
        { 2, kStepLevelFine, 1125, 1130 },      // no snapping below the coarse level
        { 2, kStepLevelNormal, 1234, 1230 },
        { 10, kStepLevelNormal, 9.95f, 10.0f },
        { 10, kStepLevelNormal, 10.4f, 10 },
        { 10, kStepLevelCoarse, 4.6f, 5 },
        { 3, kStepLevelCoarse, 20, 18 },
        { 14, kStepLevelCoarse, 1234, 1000 },
        { 14, kStepLevelCoarse, 33, 35 },
        { 8, kStepLevelNormal, 103, 105 },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (quantiseToLevel (c.index, c.level, c.input), c.expected)
            << "parameter " << c.index << " level " << c.level << " from " << c.input;
}

TEST (QuantiseToLevel, NeverReturnsNegativeZero)
{
    for (const int level : { 0, 1, 2 })
        for (const uint32_t index : { 7u, 9u, 16u, 17u })
        {
            const auto q = quantiseToLevel (index, level, -0.04f);
            EXPECT_EQ (q, 0.0f);
            EXPECT_FALSE (std::signbit (q)) << index << " level " << level;
        }
}

TEST (SnapToNearestValue, EndsTiesAndEmptyLists)
{
    // 28 is 3 away from both 25 and 31, while 28.1 is only 2.9 from 31, so just passing the
    // midpoint switches the result.
    const std::vector<float> list { 20, 25, 31, 40 };
    EXPECT_EQ (snapToNearestValue (list, 5), 20.0f);
    EXPECT_EQ (snapToNearestValue (list, 40), 40.0f);
    EXPECT_EQ (snapToNearestValue (list, 99), 40.0f);
    EXPECT_EQ (snapToNearestValue (list, 28), 25.0f);    // tie: the lower entry
    EXPECT_EQ (snapToNearestValue (list, 28.1f), 31.0f);
    EXPECT_EQ (snapToNearestValue ({}, 28.1f), 28.1f);
}
