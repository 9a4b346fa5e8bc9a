// Deferred calls and timers on the injectable clock: restarts postpone, destruction cancels,
// exceptions stay inside; and one run on the real clock through JUCE's message loop.

#include "gui/toolkit/LMXAsyncFunction.h"

#include "support/GuiTestSupport.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
using juce::LMXHelpers::AsyncFunction;
using qvr_test::ManualClock;

// The first start is due at 300 ms; the restart at 200 ms moves that to 500. The clock then stops
// at 499, where nothing may have run yet, and at 500, where the single run is recorded.
TEST (AsyncFunction, RestartWithinTheDelayRunsOnceOneDelayAfterTheLastStart)
{
    // Declared before the call so that it is destroyed after it: the call is armed on this clock
    // and leaves its timer list on destruction.
    ManualClock clock;
    std::vector<double> runsAtMs;
    AsyncFunction call ([&] { runsAtMs.push_back (clock.nowMs()); }, clock);
    EXPECT_FALSE (call.isTimerRunning()) << "idle after construction";

    call.startTimer (300);
    clock.advanceMs (200);
    call.startTimer (300);
    clock.advanceMs (299);
    EXPECT_TRUE (runsAtMs.empty()) << "the first start's time has passed but the restart postponed it";
    clock.advanceMs (1);
    ASSERT_EQ (runsAtMs.size(), 1u);
    EXPECT_DOUBLE_EQ (runsAtMs[0], 500.0);
    EXPECT_FALSE (call.isTimerRunning()) << "one shot";

    // A timer that still repeated every 300 ms would add many runs in this stretch.
    clock.advanceMs (5000);
    EXPECT_EQ (runsAtMs.size(), 1u);

    call.startTimer (300);
    clock.advanceMs (300);
    EXPECT_EQ (runsAtMs.size(), 2u) << "the function stays stored for the next start";
}

TEST (AsyncFunction, DestroyedWhileArmedNeverRuns)
{
    ManualClock clock;
    int runs = 0;
    {
        // The scope ends at 100 ms with the call still armed and 200 ms to go, so the clock would
        // hold a dangling timer if the destructor did not disarm it.
        AsyncFunction call ([&] { ++runs; }, clock);
        call.startTimer (300);
        clock.advanceMs (100);
    }
    EXPECT_EQ (clock.armedTimers(), 0u);
    clock.advanceMs (1000);
    EXPECT_EQ (runs, 0);
}

TEST (AsyncFunction, WithoutAFunctionTheCallIsHarmless)
{
    ManualClock clock;
    AsyncFunction call (nullptr, clock);
    call.startTimer (10);
    clock.advanceMs (10);
    EXPECT_FALSE (call.isTimerRunning());
}

// Counts a tick before it can throw, so a failed callback is counted too. With stopAfter at -1 the
// timer never stops itself, as ticks is at least 1 when compared.
struct CountingTimer : LMXTimer
{
    using LMXTimer::LMXTimer;
    void timerCallback() override
    {
        ++ticks;
        if (throwNext)
        {
            // Cleared before the throw, so that just one tick fails and the following ones run
            // normally.
            throwNext = false;
            throw std::runtime_error ("callback failed");
        }
        if (ticks == stopAfter)
            stopTimer();
    }
    int ticks = 0;
    int stopAfter = -1;
    bool throwNext = false;
};

TEST (LMXTimer, RepeatsEveryIntervalUntilStoppedAndSurvivesAThrowingCallback)
{
    ManualClock clock;
    CountingTimer timer (clock);
    timer.startTimer (16);
    EXPECT_EQ (timer.getTimerInterval(), 16);

    // 83 ms hold five whole intervals, with ticks at 16, 32, 48, 64 and 80. The 3 ms left over
    // count towards the next tick, due at 96.
    clock.advanceMs (16 * 5 + 3);
    EXPECT_EQ (timer.ticks, 5);

    timer.throwNext = true;
    EXPECT_NO_THROW (clock.advanceMs (16));
    EXPECT_EQ (timer.ticks, 6);
    EXPECT_TRUE (timer.isTimerRunning()) << "a failed callback does not stop the timer";

    timer.stopAfter = 8;
    // Ticks 7 and 8 come at 112 and 128 ms; the rest of the second must pass without another.
    clock.advanceMs (1000);
    EXPECT_EQ (timer.ticks, 8) << "stopTimer inside the callback ends the repetition";
    EXPECT_FALSE (timer.isTimerRunning());

    timer.startTimer (0);
    EXPECT_FALSE (timer.isTimerRunning()) << "a zero interval stops";
}

TEST (LMXTimer, TimersFireInTimeOrder)
{
    ManualClock clock;
    std::vector<int> order;
    AsyncFunction late ([&] { order.push_back (2); }, clock);
    AsyncFunction early ([&] { order.push_back (1); }, clock);
    // Armed in the opposite order to the due times, so firing in arming order would give 2, 1.
    late.startTimer (50);
    early.startTimer (20);
    clock.advanceMs (100);
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
}

class AsyncFunctionOnTheRealClock : public qvr_test::JuceGuiTest
{
};

TEST_F (AsyncFunctionOnTheRealClock, RunsOnTheMessageThreadThroughJUCEsTimer)
{
    bool ranOnMessageThread = false;
    int runs = 0;
    AsyncFunction call ([&] {
        ++runs;
        ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    call.startTimer (5);
    // The function can run only while this wait keeps the message loop going; the 10 seconds are
    // just an upper limit for a slow machine.
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return runs > 0; }, 10.0));
    EXPECT_TRUE (ranOnMessageThread);
    EXPECT_EQ (runs, 1);
    EXPECT_FALSE (call.isTimerRunning());
}
} // namespace
