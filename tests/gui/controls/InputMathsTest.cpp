/*
 * Checks the arithmetic behind tap tempo and wheel input with plain numbers, without a control or
 * a window. Time stamps are passed in as milliseconds, so the tests need no clock and can sit
 * exactly on a limit. LMXTapState turns the gaps between taps into a smoothed interval in seconds,
 * which valueForInterval() converts to the record's unit. LMXWheelInput first decides whether an
 * event counts, then scales its deltas, and turns them into a distance either by summing smooth
 * events or directly for notched ones.
 */
#include "gui/controls/LMXTapState.h"
#include "gui/controls/LMXWheelInput.h"

#include <gtest/gtest.h>

#include <optional>

#include "product/LMXParameterInfo.h"

using juce::LMXTapState;
using juce::LMXWheelInput;
using juce::MouseWheelDetails;
using juce::Point;

namespace
{
    constexpr uint32_t kGlideTime = 14;
    constexpr int32_t kMouse = 2;
    constexpr int32_t kKeys = 1;

    // Glide Time's longest gap is 3 s, which the tests on runs rely on.
    LMXTapState glideTaps() { return LMXTapState (LMXTapState::maxIntervalFor (kParameterInfoTable.at (kGlideTime))); }

    MouseWheelDetails wheel (float dx, float dy, bool smooth = false, bool reversed = false, bool inertial = false)
    {
        MouseWheelDetails details;
        details.deltaX = dx;
        details.deltaY = dy;
        details.isSmooth = smooth;
        details.isReversed = reversed;
        details.isInertial = inertial;
        return details;
    }
}

//==============================================================================
TEST (TapTempo, LongestGapFromTheRecord)
{
    EXPECT_DOUBLE_EQ (LMXTapState::maxIntervalFor (kParameterInfoTable.at (kGlideTime)), 3.0);   // 1.2 x 2500 / 1000

    auto longGlide = kParameterInfoTable.at (kGlideTime);
    longGlide.maxValue = 10000.0f;
    // 1.2 x 10000 / 1000 would be 12 s; the result is capped at 5.
    EXPECT_DOUBLE_EQ (LMXTapState::maxIntervalFor (longGlide), 5.0);

    auto rate = kParameterInfoTable.at (2);   // hertz: scale / minimum
    rate.tapScale = 100.0f;
    EXPECT_DOUBLE_EQ (LMXTapState::maxIntervalFor (rate), 5.0);   // 1.2 x 100 / 20 = 6
    rate.tapScale = 40.0f;
    EXPECT_NEAR (LMXTapState::maxIntervalFor (rate), 2.4, 1.0e-12);

    EXPECT_DOUBLE_EQ (LMXTapState::maxIntervalFor (kParameterInfoTable.at (5)), 5.0);   // any other unit
}

TEST (TapTempo, IntervalsBecomeValuesInTheRecordsUnit)
{
    // Milliseconds: 0.5 s x 1000.
    EXPECT_EQ (LMXTapState::valueForInterval (kParameterInfoTable.at (kGlideTime), 0.5), 500.0f);

    auto rate = kParameterInfoTable.at (2);
    rate.tapScale = 60.0f;
    // For a rate the interval divides the scale: 60 / 0.5 = 120.
    EXPECT_EQ (LMXTapState::valueForInterval (rate, 0.5), 120.0f);

    // A unit that is neither a time nor a rate gives no value, so callers have to check for one.
    EXPECT_FALSE (LMXTapState::valueForInterval (kParameterInfoTable.at (5), 0.5).has_value());
}

TEST (TapTempo, SteadyTapsGiveTheirIntervalAndChangesAreSmoothed)
{
    auto taps = glideTaps();

    EXPECT_FALSE (taps.tap (kMouse, 10000).has_value());   // starts the run
    const auto second = taps.tap (kMouse, 10500);
    ASSERT_TRUE (second.has_value());
    EXPECT_DOUBLE_EQ (*second, 0.5);

    // f = exp (-ln (10/3) x 0.5 / 1.1): 0.6 pulled towards 0.5
    const auto third = taps.tap (kMouse, 11100);
    ASSERT_TRUE (third.has_value());
    EXPECT_NEAR (*third, 0.5421467390918583, 1.0e-12);

    // run 1.5 s: 0.4 pulled towards the smoothed 0.54215
    const auto fourth = taps.tap (kMouse, 11500);
    ASSERT_TRUE (fourth.has_value());
    EXPECT_NEAR (*fourth, 0.491992459467235, 1.0e-12);
}

TEST (TapTempo, SmoothingStopsTighteningAfterFourSeconds)
{
    auto taps = glideTaps();
    // Eleven taps at equal gaps leave the smoothed interval at 0.5, so what follows shows the
    // effect of the run's length alone.
    for (int64_t t = 0; t <= 5000; t += 500)
        taps.tap (kMouse, t);
    ASSERT_DOUBLE_EQ (taps.smoothedInterval, 0.5);

    // run 5.3 s, taken as 4: f = exp (-ln (10/3) x 0.5 / 4)
    const auto next = taps.tap (kMouse, 5300);
    ASSERT_TRUE (next.has_value());
    EXPECT_NEAR (*next, 0.47205613089829557, 1.0e-12);
}

TEST (TapTempo, LongGapsOtherSourcesAndFocusLossStartNewRuns)
{
    auto taps = glideTaps();
    taps.tap (kMouse, 0);
    ASSERT_TRUE (taps.tap (kMouse, 500).has_value());

    // 3.5 s is beyond the longest gap of 3 s: a new run, whose first interval is not smoothed
    EXPECT_FALSE (taps.tap (kMouse, 4000).has_value());
    const auto afterGap = taps.tap (kMouse, 4400);
    ASSERT_TRUE (afterGap.has_value());
    EXPECT_NEAR (*afterGap, 0.4, 1.0e-12);

    // the keyboard does not continue the mouse's run
    EXPECT_FALSE (taps.tap (kKeys, 4800).has_value());
    const auto keys = taps.tap (kKeys, 5100);
    ASSERT_TRUE (keys.has_value());
    EXPECT_NEAR (*keys, 0.3, 1.0e-12);

    // exactly 3 s still continues
    EXPECT_TRUE (taps.tap (kKeys, 8100).has_value());

    // The tap at 8600 comes 500 ms after the last one and would continue the run if it had not
    // been cleared.
    taps.clearRun();
    EXPECT_FALSE (taps.active);
    EXPECT_FALSE (taps.tap (kKeys, 8600).has_value());
    EXPECT_FALSE (taps.tap (kKeys, 8600).has_value());   // no time between: not an interval
}

//==============================================================================
TEST (WheelInput, PausesAndRepeatedTimeStamps)
{
    LMXWheelInput input;
    ASSERT_TRUE (input.admit (1000, false));
    // Set by hand, so the checks below can tell whether an event kept the sum or cleared it.
    input.sum = { 0.1f, 0.2f };

    EXPECT_FALSE (input.admit (1000, false));   // the same event twice
    EXPECT_FALSE (input.admit (1050, true));    // a press in progress
    // Refused events leave the time alone. Had the one at 1050 moved it, the gap to 1150 would be
    // 100 ms and not 150.
    EXPECT_EQ (input.lastWheelTime, 1000);

    EXPECT_TRUE (input.admit (1150, false));    // 150 ms: the same gesture
    EXPECT_EQ (input.sum, (Point<float> { 0.1f, 0.2f }));

    EXPECT_TRUE (input.admit (1301, false));    // 151 ms: a new one
    EXPECT_EQ (input.sum, (Point<float> {}));

    // A step needs more than 150 ms since the last one: 1451 is exactly 150 ms later, 1452 is 151.
    input.lastWheelStepTime = 1301;
    EXPECT_FALSE (input.stepDue (1451));
    EXPECT_TRUE (input.stepDue (1452));
}

TEST (WheelInput, DeltasFollowDirectionMomentumAndFineLevel)
{
    struct Case
    {
        MouseWheelDetails details;
        bool invert;
        int level;
        Point<float> expected;
    };

    // Reversal and inversion each flip y and cancel each other; x keeps its sign. Momentum halves
    // both components and level 0 quarters them, so together they leave an eighth: 0.1 / 8 =
    // 0.0125.
    const Case cases[] = {
        { wheel (0.1f, 0.2f), false, 1, { 0.1f, 0.2f } },
        { wheel (0.1f, 0.2f, false, true), false, 1, { 0.1f, -0.2f } },
        { wheel (0.1f, 0.2f, false, true), true, 1, { 0.1f, 0.2f } },
        { wheel (0.1f, 0.2f), true, 1, { 0.1f, -0.2f } },
        { wheel (0.1f, 0.2f, true, false, true), false, 1, { 0.05f, 0.1f } },
        { wheel (0.1f, 0.2f), false, 0, { 0.025f, 0.05f } },
        { wheel (0.1f, 0.2f, true, false, true), false, 0, { 0.0125f, 0.025f } },
    };

    for (const auto& c : cases)
    {
        const auto delta = LMXWheelInput::scaledDelta (c.details, c.invert, c.level);
        EXPECT_FLOAT_EQ (delta.x, c.expected.x);
        EXPECT_FLOAT_EQ (delta.y, c.expected.y);
    }
}

TEST (WheelInput, SlowTrackpadBuildsUpToTheThreshold)
{
    LMXWheelInput input;

    // 0.002 x 128 = 0.256 per event: the second passes 0.5
    EXPECT_FALSE (input.accumulateSmooth ({ 0.0f, 0.002f }, 0.5f).has_value());
    // The distance is the sum of both events, 2 x 0.256, so the first one is not lost.
    const auto distance = input.accumulateSmooth ({ 0.0f, 0.002f }, 0.5f);
    ASSERT_TRUE (distance.has_value());
    EXPECT_FLOAT_EQ (*distance, 0.512f);

    // The larger component wins, with its sign; a stepped control waits for 3.
    input.clearSum();
    const auto sideways = input.accumulateSmooth ({ -0.01f, 0.005f }, 0.5f);
    ASSERT_TRUE (sideways.has_value());
    EXPECT_FLOAT_EQ (*sideways, -1.28f);

    input.clearSum();
    // 0.02 x 128 = 2.56 stays below 3; with the next event it is 0.024 x 128 = 3.072. The
    // threshold is compared with the size, and the sign is kept.
    EXPECT_FALSE (input.accumulateSmooth ({ 0.0f, -0.02f }, 3.0f).has_value());
    const auto stepped = input.accumulateSmooth ({ 0.0f, -0.004f }, 3.0f);
    ASSERT_TRUE (stepped.has_value());
    EXPECT_FLOAT_EQ (*stepped, -3.072f);
}

TEST (WheelInput, NotchedDistanceIsTheVerticalOrTheNegatedHorizontal)
{
    // The factor is 25.6, and the component larger in size decides: -0.1 beats 0.05, and 0.2 beats
    // 0.1 but is negated to -5.12.
    EXPECT_FLOAT_EQ (LMXWheelInput::notchedDistance ({ 0.0f, 0.1f }), 2.56f);
    EXPECT_FLOAT_EQ (LMXWheelInput::notchedDistance ({ 0.05f, -0.1f }), -2.56f);
    EXPECT_FLOAT_EQ (LMXWheelInput::notchedDistance ({ 0.2f, 0.1f }), -5.12f);
    EXPECT_FLOAT_EQ (LMXWheelInput::notchedDistance ({ 0.1f, 0.1f }), 2.56f);   // equal: vertical
    EXPECT_EQ (LMXWheelInput::notchedDistance ({ 0.0f, 0.0f }), 0.0f);
}
