/*
 * Checks the arithmetic that moves parameter values in steps. Modifier keys choose a level, the
 * level and the current value choose a step size, and values are rounded onto multiples of that
 * step and limited to the parameter's range. Normalised values take the same route through their
 * plain value, with an extra snap to preferred values at the coarse level. The later tests build
 * on this grid for stepping up and down, wrapping, and searching for a discrete value that a
 * callback accepts. The tests share nothing but the parameter table, whose indices and ranges the
 * expected numbers rely on.
 */
#include "gui/controls/LMXValueSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

using juce::LMXValueSteps;
using juce::ModifierKeys;

namespace
{
    // These numbers are passed directly as the level argument, so they must match the numbering
    // LMXValueSteps uses.
    constexpr int fine = 0;
    constexpr int normal = 1;
    constexpr int coarse = 2;

    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

    // Both input and expected are plain values in the parameter's own unit, also where the call
    // under test works on normalised ones.
    struct PlainCase
    {
        uint32_t index;
        int level;
        float input;
        float expected;
    };

    // The step is written as a fraction so that tenths stay exact: 1 over 10 instead of a rounded
    // 0.1.
    struct StepCase
    {
        uint32_t index;
        int level;
        float value;
        int32_t numerator;
        int32_t denominator;
    };

    // Holds the size of the step towards the neighbour, not the neighbour's value.
    struct NeighbourCase
    {
        uint32_t index;
        bool up;
        float value;
        double expectedStep;
    };

    // Gives both directions from one starting value, because the steps up and down can differ at a
    // decade.
    struct NextCase
    {
        uint32_t index;
        int level;
        float from;
        float up;
        float down;
    };

    /** The plain value of a normalised one as the grid sees it. */
    float plainOf (uint32_t index, float normalised)
    {
        return LMXValueSteps::denormalise (index, normalised);
    }
}

//==============================================================================
TEST (ValueStepsNearest, HalvesAwayFromZeroAndJustBelowHalfDown)
{
    const std::pair<float, float> cases[] = {
        { 0.49999997f, 0.0f },   // a naive x + 0.5 makes this 1
        { -0.49999997f, 0.0f },
        { 0.5f, 1.0f },
        { -0.5f, -1.0f },
        { 2.5f, 3.0f },
        { -2.5f, -3.0f },
        { 1.4999999f, 1.0f },
        { 99.5f, 100.0f },
        { 0.0f, 0.0f },
    };

    // -0.0 and 0.0 compare equal here; the sign of zero has its own test further down.
    for (const auto& [x, expected] : cases)
        EXPECT_EQ (LMXValueSteps::nearest (x), expected) << x;
}

TEST (ValueStepsMapping, NormalisedDefaultsOfEveryParameter)
{
    // Listed by parameter index. Index 2 runs logarithmically over three decades from 20 to 20000,
    // so 0.6666667 stands for 20 * 1000^(2/3) = 2000.
    const float expected[] = { 1.0f, 0.0f, 0.6666667f, 0.13333334f, 0.33333334f, 1.0f, 1.0f, 1.0f, 0.5f,
                               0.6666667f, 1.0f, 1.0f, 0.0f, 0.0f, 0.09638554f, 0.0f, 0.5f, 0.5f };

    for (uint32_t index = 0; index < 18; ++index)
        EXPECT_NEAR (LMXValueSteps::normalisedDefault (index), expected[index], 2.0e-7f) << index;

    // An index just past the table gives 0 here instead of throwing, unlike quantiseNormalised.
    EXPECT_EQ (LMXValueSteps::normalisedDefault (18), 0.0f);
    // The tolerance grows with the value, because the relative error of the exponential mapping
    // matters here.
    EXPECT_NEAR (plainOf (2, 0.6666667f), 2000.0f, 2000.0f * 1.0e-6f);
    EXPECT_NEAR (plainOf (2, 0.0f), 20.0f, 1.0e-4f);
    EXPECT_NEAR (plainOf (2, 1.0f), 20000.0f, 20000.0f * 1.0e-6f);  // single-precision expf
}

//==============================================================================
TEST (ValueStepsGrid, StepOfEachLevelFollowsDecadesAndFinerBelowTen)
{
    // The value itself picks the decade, and a decade starts at its lower bound: 999 still takes
    // step 1 and 1000 already takes 10. For index 14 at the coarse level, 40 gives 50/10 = 5 and
    // 50 gives 50.
    const StepCase cases[] = {
        // "Filter Freq": 1 Hz below 1 kHz, 10 Hz from 1 kHz, 100 Hz from 10 kHz, at every level
        { 2, fine, 999, 1, 1 },     { 2, normal, 999, 1, 1 },     { 2, coarse, 999, 1, 1 },
        { 2, fine, 1000, 10, 1 },   { 2, normal, 1234, 10, 1 },   { 2, coarse, 9999, 10, 1 },
        { 2, fine, 10000, 100, 1 }, { 2, normal, 20000, 100, 1 }, { 2, coarse, 12500, 100, 1 },
        // "Filter Glide Time": the fine step stays 5 ms
        { 14, fine, 20, 5, 1 },     { 14, fine, 2000, 5, 1 },
        { 14, normal, 999, 25, 1 }, { 14, normal, 1000, 250, 1 },
        { 14, coarse, 40, 50, 10 }, { 14, coarse, 50, 50, 1 },    { 14, coarse, 999, 50, 1 }, { 14, coarse, 1000, 500, 1 },
        // "Master Mix": ten times finer below 10 at fine and normal, 1 at coarse
        { 10, fine, 9.9f, 1, 10 },  { 10, normal, 9.9f, 1, 10 },  { 10, coarse, 9.9f, 10, 10 },
        { 10, fine, 10, 1, 1 },     { 10, normal, 50, 1, 1 },     { 10, coarse, 50, 10, 1 },
        // Plain ratios
        { 3, fine, 18, 1, 10 },     { 3, normal, 18, 1, 1 },      { 3, coarse, 18, 6, 1 },
        { 8, normal, 100, 5, 1 },   { 8, coarse, 100, 25, 1 },
    };

    for (const auto& c : cases)
    {
        const auto step = LMXValueSteps::getStepRatio (c.index, c.level, c.value);
        // Only the quotient is compared, so a step of 50/10 would also pass as 5/1.
        EXPECT_EQ (step.toDouble(), static_cast<double> (c.numerator) / c.denominator)
            << "index " << c.index << " level " << c.level << " at " << c.value;
    }
}

TEST (ValueStepsGrid, QuantisePlainRoundsOntoTheLevelAndClampsToTheRange)
{
    // The step is taken at the input, then the input is rounded to a multiple of it. 1234.4 has
    // step 10, so 123.44 rounds to 123 and gives 1230; 999.5 still has step 1 and rounds up to
    // 1000. For 20 with step 6, 3.33 rounds to 3 and gives 18.
    const PlainCase cases[] = {
        { 10, normal, 9.95f, 10.0f },   // step 0.1 below 10
        { 10, normal, 10.4f, 10.0f },   // step 1 from 10
        { 10, fine, 9.94f, 9.9f },
        { 2, coarse, 1234, 1230 },      // before snapping
        { 2, fine, 1234.4f, 1230 },
        { 2, fine, 999.5f, 1000 },
        { 3, coarse, 20, 18 },
        { 3, fine, 18.04f, 18.0f },
        { 9, fine, -6.55f, -6.6f },     // halves away from zero on the negative side too
        { 2, fine, 5, 20 },             // below the range
        { 9, fine, 13, 12 },            // above the range
        { 14, coarse, 2480, 2500 },     // rounds past the maximum, clamped
        { 18, normal, 5, 0 },           // beyond the table: the range 0..0
    };

    // Allows a few units in the last place, since values such as 9.9 have no exact float.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (LMXValueSteps::quantisePlain (c.index, c.level, c.input), c.expected)
            << "index " << c.index << " level " << c.level << " of " << c.input;
}

TEST (ValueStepsGrid, HugeAndInfiniteValuesClampInsteadOfOverflowingTheGridIndex)
{
    // x * den / num far beyond int32: converting it unclamped is undefined and lands on the
    // wrong end of the range on x86.
    const PlainCase cases[] = {
        { 9, fine, 99999999999.0f, 12.0f },
        { 9, fine, -99999999999.0f, -24.0f },
        { 2, fine, 9999999000.0f, 20000.0f },
        { 2, coarse, 1.0e30f, 20000.0f },
        { 16, fine, 3.0e38f, 30.0f },
        { 14, normal, infinity, 2500.0f },
        { 14, normal, -infinity, 10.0f },
        { 7, fine, 2147483648.0f, 0.0f },
    };

    // Exact comparison is right here because the expected results are the ends of the ranges
    // themselves.
    for (const auto& c : cases)
        EXPECT_EQ (LMXValueSteps::quantisePlain (c.index, c.level, c.input), c.expected)
            << "index " << c.index << " of " << c.input;

    // NaN passes through unchanged instead of turning into an end of the range, so a caller has to
    // expect it. It never equals itself, hence isnan.
    EXPECT_TRUE (std::isnan (LMXValueSteps::quantisePlain (9, fine, notANumber)));
    EXPECT_EQ (LMXValueSteps::quantiseNormalised (9, fine, infinity), 1.0f);
    EXPECT_TRUE (std::isnan (LMXValueSteps::quantiseNormalised (2, coarse, notANumber)));
}

TEST (ValueStepsGrid, NegativeZeroComesOutPositive)
{
    // With step 0.1, -0.04 becomes -0.4 on the grid and rounds to negative zero, which could show
    // up as a minus sign in text.
    for (const float input : { -0.0f, -0.04f, 0.04f })
    {
        const auto q = LMXValueSteps::quantisePlain (9, fine, input);
        EXPECT_EQ (q, 0.0f) << input;
        // The comparison above cannot tell -0.0 from 0.0, so the sign bit is checked separately.
        EXPECT_FALSE (std::signbit (q)) << input;
    }

    // Just below the middle of the range, the value must land on the centre and come back as
    // exactly 0.5.
    const auto n = LMXValueSteps::quantiseNormalised (16, normal, 0.4999f);
    EXPECT_EQ (n, 0.5f);
    EXPECT_FALSE (std::signbit (LMXValueSteps::quantiseNormalised (7, coarse, 1.0f)));
}

TEST (ValueStepsGrid, CoarseFilterFreqSnapsToThePreferredValues)
{
    // Rounding onto the grid comes first and the snap to the nearest preferred value second. An
    // exact tie goes down: 900 is 100 away from both 800 and 1000 and becomes 800.
    const PlainCase cases[] = {
        { 2, coarse, 1234, 1250 },  // grid 1230, then 20 from 1250 and 230 from 1000
        { 2, coarse, 180, 160 },    // exactly between 160 and 200: the lower one
        { 2, coarse, 900, 800 },    // between 800 and 1000
        { 2, coarse, 21, 20 },
        { 2, coarse, 20000, 20000 },
        { 2, normal, 1234, 1230 },  // only the coarse level snaps
        { 3, coarse, 20, 18 },      // no snap list: the grid only
    };

    for (const auto& c : cases)
    {
        // The input goes from plain to normalised and the result back again, so the check needs a
        // tolerance relative to the value.
        const auto n = LMXValueSteps::quantiseNormalised (c.index, c.level, LMXValueSteps::normalise (c.index, c.input));
        EXPECT_NEAR (plainOf (c.index, n), c.expected, c.expected * 2.0e-6f) << c.input;
    }

    // There is no record to read for this index, and this call reports it by throwing, whereas
    // quantisePlain falls back to the range 0..0.
    EXPECT_THROW (LMXValueSteps::quantiseNormalised (18, normal, 0.5f), std::out_of_range);
}

//==============================================================================
TEST (ValueStepsNeighbours, TheFinerStepWhereTheFineStepChanges)
{
    // On a boundary the direction decides which decade counts. From 1000 the step up is 10, but
    // the step down is 1, because 999 is a valid value that a step of 10 would skip.
    const NeighbourCase cases[] = {
        { 2, false, 1000, 1.0 },     // down from 1 kHz: 999 exists
        { 2, true, 1000, 10.0 },
        { 2, true, 999, 1.0 },
        { 2, false, 10000, 10.0 },
        { 2, true, 9990, 10.0 },
        { 10, false, 10, 0.1 },      // "Master Mix" below 10 is ten times finer
        { 10, true, 9.9f, 0.1 },
        { 10, true, 10, 1.0 },
        { 14, true, 1000, 5.0 },     // the glide's fine step never changes
        { 3, true, 96, 0.1 },        // at the range end: the step found there
    };

    for (const auto& c : cases)
        EXPECT_NEAR (LMXValueSteps::stepNeighbours (c.index, c.up, c.value).toDouble(), c.expectedStep, 1.0e-12)
            << "index " << c.index << (c.up ? " up" : " down") << " from " << c.value;
}

TEST (ValueStepsNext, UpAndDownAtEachLevel)
{
    // Going down from a boundary uses the step of the decade below: index 14 at normal goes from
    // 1000 up by 250 but down by 25 to 975. From 50.4, between two grid points, the first move
    // only reaches the next one, so up gives 51 and not 51.4.
    const NextCase cases[] = {
        // index level from up down
        { 3, normal, 18, 19, 17 },
        { 3, coarse, 18, 24, 12 },
        { 3, fine, 18, 18.1f, 17.9f },
        { 10, fine, 10, 11, 9.9f },
        { 10, normal, 10, 11, 9.9f },
        { 10, normal, 9.9f, 10, 9.8f },
        { 2, fine, 1000, 1010, 999 },
        { 2, coarse, 1234, 1250, 1000 },    // the snap list
        { 2, coarse, 20000, 20000, 16000 },
        { 2, coarse, 20, 25, 20 },
        { 14, normal, 1000, 1250, 975 },
        { 14, coarse, 1000, 1500, 950 },
        { 9, normal, 12, 12, 11.5f },       // at the maximum, no wrap
        { 9, normal, -24, -23.5f, -24 },
        { 5, normal, 50.4f, 51, 50 },       // off the grid: first onto it
    };

    for (const auto& c : cases)
    {
        // The last argument turns wrapping off, so a value at an end of its range stays there.
        EXPECT_NEAR (LMXValueSteps::nextValueUp (c.index, c.level, c.from, false), c.up, 1.0e-4f)
            << "index " << c.index << " level " << c.level << " up from " << c.from;
        EXPECT_NEAR (LMXValueSteps::nextValueDown (c.index, c.level, c.from, false), c.down, 1.0e-4f)
            << "index " << c.index << " level " << c.level << " down from " << c.from;
    }
}

TEST (ValueStepsNext, WrappingGoesRoundTheRange)
{
    // Index 1 has the values 0..3. A step past either end comes out at the other one, and no extra
    // position lies between 3 and 0.
    EXPECT_EQ (LMXValueSteps::nextValueUp (1, normal, 3, true), 0.0f);
    EXPECT_EQ (LMXValueSteps::nextValueDown (1, normal, 0, true), 3.0f);
    EXPECT_EQ (LMXValueSteps::nextValueUp (1, normal, 3, false), 3.0f);
    // Away from the ends the wrap flag changes nothing.
    EXPECT_EQ (LMXValueSteps::nextValueUp (1, normal, 1, true), 2.0f);
}

//==============================================================================
TEST (ValueStepsLevel, ModifiersChooseTheLevelAndThePreferenceSwapsShift)
{
    struct Case
    {
        int modifiers;
        int standard;
        int withCoarsePreference;
    };

    // Shift and command together cancel out and give the same level as no key at all, and alt has
    // no effect. The preference exchanges normal and coarse, while fine stays reachable through
    // command alone.
    const Case cases[] = {
        { 0, normal, coarse },
        { ModifierKeys::shiftModifier, coarse, normal },
        { ModifierKeys::commandModifier, fine, fine },
        { ModifierKeys::altModifier, normal, coarse },
        { ModifierKeys::shiftModifier | ModifierKeys::commandModifier, normal, coarse },
        // mouse buttons do not count
        { ModifierKeys::leftButtonModifier | ModifierKeys::commandModifier, fine, fine },
        { ModifierKeys::rightButtonModifier | ModifierKeys::shiftModifier, coarse, normal },
        { ModifierKeys::middleButtonModifier, normal, coarse },
    };

    for (const auto& c : cases)
    {
        // The second argument is the user's preference for coarse steps.
        EXPECT_EQ (LMXValueSteps::stepLevel (c.modifiers, false), c.standard) << c.modifiers;
        EXPECT_EQ (LMXValueSteps::stepLevel (c.modifiers, true), c.withCoarsePreference) << c.modifiers;
    }
}

//==============================================================================
TEST (ValueStepsDiscreteSearch, SkipsRefusedValuesAndStopsAtTheEndWithoutWrap)
{
    // "Filter Type" 0..3 with 1 refused: up from 0 lands on 2.
    const auto refuseOne = [] (float v) { return v != 1.0f; };
    // The arguments after the start value are the direction (true is up) and whether to wrap. The
    // callback decides which candidates count.
    EXPECT_EQ (LMXValueSteps::findAcceptedStep (1, normal, 0, true, false, refuseOne), 2.0f);
    EXPECT_EQ (LMXValueSteps::findAcceptedStep (1, normal, 2, false, false, refuseOne), 0.0f);

    // Everything above refused and no wrap: no change.
    const auto refuseAbove = [] (float v) { return v <= 1.0f; };
    // The result is empty rather than the old value, so the caller can tell that nothing changed.
    EXPECT_FALSE (LMXValueSteps::findAcceptedStep (1, normal, 1, true, false, refuseAbove).has_value());
    // The search starts at the maximum, so without wrapping there is nothing left above it.
    EXPECT_FALSE (LMXValueSteps::findAcceptedStep (1, normal, 3, true, false, [] (float) { return false; }).has_value());

    // With wrap the search continues at the other end.
    EXPECT_EQ (LMXValueSteps::findAcceptedStep (1, normal, 2, true, true, [] (float v) { return v != 3.0f; }), 0.0f);
}

TEST (ValueStepsDiscreteSearch, WrappingSearchThatRefusesEverythingOffersEachValueOnce)
{
    // Without a bound this search never ends.
    for (const bool up : { true, false })
    {
        // Covers a start at both ends and one inside the range, since each reaches the wrap after
        // a different number of steps.
        for (const float from : { 0.0f, 1.0f, 3.0f })
        {
            // A fresh list for each start keeps the counts below separate.
            std::vector<float> offered;
            const auto result = LMXValueSteps::findAcceptedStep (1, normal, from, up, true, [&] (float v)
            {
                offered.push_back (v);
                return false;
            });

            EXPECT_FALSE (result.has_value());
            EXPECT_LE (offered.size(), 3u) << "from " << from;   // the three other values, once each
            // Without this lower bound, a search that gave up before offering anything would pass
            // as well.
            EXPECT_GE (offered.size(), 1u);
        }
    }

    // A two-value switch refusing its other value.
    std::vector<float> offered;
    // From 0 the search offers 1, wraps, and arrives back at its start, where it has to stop.
    EXPECT_FALSE (LMXValueSteps::findAcceptedStep (13, normal, 0, true, true, [&] (float v)
    {
        offered.push_back (v);
        return false;
    }).has_value());
    // Comparing the whole list proves that 1 was offered exactly once and that the starting value
    // 0 was not offered.
    EXPECT_EQ (offered, std::vector<float> { 1.0f });
}
