// The painters' frame-counted animation: progress per frame, end of a pass, repeats, stops,
// and the smoothing that leaves e^-5 of a distance after one duration.

#include "gui/toolkit/LMXPainterBase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Animation = juce::LMXPainterBase::Animation;

/** Starts from progress 0 (as an owner does after its first update). */
void startFromZero (Animation& a)
{
    a.skipNextStart = 0;
    a.start();
}

TEST (Animation, InitialState)
{
    Animation a;
    EXPECT_FALSE (a.running.load());
    EXPECT_EQ (a.progress.load(), 1.0f);
    EXPECT_EQ (a.durationMs.load(), 150.0f);
    EXPECT_NEAR (a.step.load(), 1.0f / 9.0f, 1e-7f);
    EXPECT_NEAR (a.residual.load(), 0.006737947f, 1e-8f);
    EXPECT_NEAR (a.coefficient.load(), std::pow (0.006737947f, 1.0f / 9.0f), 1e-6f);
    EXPECT_EQ (a.skipNextStart, 1);
    EXPECT_EQ (a.restartFromZero, 1);
}

TEST (Animation, ExpSeriesMatchesTheExponential)
{
    for (const float x : { -5.0f, -2.5f, -1.0f, -0.25f, 0.0f, 0.5f, 1.0f, 2.0f })
        EXPECT_NEAR (Animation::expSeries (x), std::exp (x), std::exp (x) * 4e-7f) << "x = " << x;
}

TEST (Animation, ReachesProgressOneAfterTheDurationsWholeFrames)
{
    // Frames at 60 per second: duration x 60 / 1000.
    const struct
    {
        float durationMs;
        int frames;
    } cases[] = { { 150.0f, 9 }, { 100.0f, 6 }, { 50.0f, 3 }, { 1000.0f, 60 }, { 250.0f, 15 }, { 125.0f, 8 } };

    for (const auto& c : cases)
    {
        Animation a;
        a.setDuration (c.durationMs);
        startFromZero (a);
        ASSERT_EQ (a.progress.load(), 0.0f);
        int frames = 0;
        while (a.progress.load() < 1.0f && frames < 1000)
        {
            a.advance();
            ++frames;
        }
        EXPECT_EQ (frames, c.frames) << c.durationMs << " ms";
        EXPECT_FALSE (a.finishedPending.load()) << "the end is marked by the next frame";
    }
}

TEST (Animation, EndOfPassKeepsRunningOnlyWhileRestartIsSet)
{
    Animation a;
    a.setDuration (50.0f);
    startFromZero (a);
    for (int i = 0; i < 3; ++i)
        a.advance();
    ASSERT_EQ (a.progress.load(), 1.0f);

    // The owner did not clear restart: one more frame of running.
    a.advance();
    EXPECT_TRUE (a.finishedPending.load());
    EXPECT_TRUE (a.running.load());
    EXPECT_FALSE (a.restart.load());
    a.finishedPending.store (false);
    a.advance();
    EXPECT_FALSE (a.running.load());
    EXPECT_TRUE (a.finishedPending.load());

    // An owner that clears restart every update ends it at the first frame after the pass.
    startFromZero (a);
    for (int i = 0; i < 3; ++i)
    {
        a.restart.store (false);
        a.advance();
    }
    a.restart.store (false);
    a.advance();
    EXPECT_FALSE (a.running.load());
}

TEST (Animation, StartJumpsToTheEndWhenSkippingOrNotRestartingFromZero)
{
    Animation skipping;
    skipping.start();
    EXPECT_TRUE (skipping.running.load());
    EXPECT_EQ (skipping.progress.load(), 1.0f);

    Animation noRestart;
    noRestart.skipNextStart = 0;
    noRestart.restartFromZero = 0;
    noRestart.start();
    EXPECT_EQ (noRestart.progress.load(), 1.0f);
}

TEST (Animation, RepeatsRunExtraPassesAndStopEndsAtOnce)
{
    Animation a;
    a.setDuration (50.0f); // 3 frames a pass
    a.repeats.store (2);
    startFromZero (a);
    a.restart.store (false);

    int frames = 0;
    while (a.running.load() && frames < 100)
    {
        a.advance();
        ++frames;
    }
    // Three passes of 3 frames, a frame at each pass end that starts the next (two), and
    // the final frame that ends it.
    EXPECT_EQ (frames, 3 * 3 + 2 + 1);
    EXPECT_EQ (a.counter, 0);

    startFromZero (a);
    a.restart.store (false);
    a.advance();
    a.stopRequested.store (true);
    a.advance();
    EXPECT_EQ (a.progress.load(), 1.0f);
    a.advance();
    EXPECT_FALSE (a.running.load());
    EXPECT_FALSE (a.stopRequested.load());
    EXPECT_TRUE (a.finishedPending.load());
}

TEST (Animation, SmoothingLeavesTheResidualAfterOneDuration)
{
    for (const float durationMs : { 150.0f, 100.0f, 500.0f })
    {
        Animation a;
        a.setDuration (durationMs);
        startFromZero (a);
        float value = 0.0f;
        const float target = 1.0f;
        while (a.progress.load() < 1.0f)
        {
            value = a.smooth (value, target);
            a.advance();
        }
        EXPECT_NEAR (target - value, std::exp (-5.0f), 2e-5f) << durationMs << " ms";
        EXPECT_EQ (a.smooth (value, target), target) << "at progress 1 it lands on the target";
    }

    Animation idle;
    EXPECT_EQ (idle.smooth (0.25f, 0.75f), 0.75f) << "not running: straight to the target";
}

TEST (Animation, DispatchFinishedEmitsOncePerEnd)
{
    Animation a;
    int emitted = 0;
    a.finished.connect ([&emitted] { ++emitted; });

    EXPECT_FALSE (a.dispatchFinished());
    a.finishedPending.store (true);
    EXPECT_TRUE (a.dispatchFinished());
    EXPECT_FALSE (a.dispatchFinished());
    EXPECT_EQ (emitted, 1);
}
} // namespace
