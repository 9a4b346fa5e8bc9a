/*
 * Drives repeating timers from a replaceable clock. startTimer records the interval and asks the
 * clock to arm; the system clock then starts the JUCE timer inside the LMXTimer, whose callbacks
 * come back through tick to timerCallback. Other clocks reach the same tick through fire. The
 * interval doubles as the running flag, with 0 meaning stopped.
 */
#include "gui/toolkit/LMXClock.h"

#include <chrono>

//==============================================================================
/** Steady system time; JUCE's timer thread posts the ticks to the message thread. */
class LMXSystemClock final : public LMXClock
{
public:
    int64_t nowNs() const noexcept override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void armTimer (LMXTimer& timer, int intervalMs) override { timer.driver.startTimer (intervalMs); }

    void disarmTimer (LMXTimer& timer) noexcept override { timer.driver.stopTimer(); }
};

LMXClock& LMXClock::system() noexcept
{
    static LMXSystemClock clock;
    return clock;
}

void LMXClock::fire (LMXTimer& timer) noexcept { timer.tick(); }

//==============================================================================
LMXTimer::LMXTimer (LMXClock& clockToUse) noexcept : clock (clockToUse) {}

LMXTimer::~LMXTimer() { stopTimer(); }

void LMXTimer::startTimer (int intervalMs)
{
    if (intervalMs <= 0)
    {
        stopTimer();
        return;
    }

    interval = intervalMs;
    clock.armTimer (*this, intervalMs);
}

void LMXTimer::startTimerHz (int timesPerSecond)
{
    // Integer division rounds the interval down: 60 Hz gives 16 ms. At 2000 Hz it gives 0, which
    // startTimer would take as a stop, so jmax raises it to 1 ms.
    if (timesPerSecond <= 0)
        stopTimer();
    else
        startTimer (juce::jmax (1, 1000 / timesPerSecond));
}

void LMXTimer::stopTimer() noexcept
{
    // A derived destructor may have stopped the timer before the base one does; the clock is then
    // not asked twice.
    if (interval == 0)
        return;

    interval = 0;
    clock.disarmTimer (*this);
}

void LMXTimer::tick() noexcept
{
    try
    {
        timerCallback();
    }
    catch (const std::exception& e)
    {
        juce::ignoreUnused (e);
        DBG ("LMXTimer: timer callback threw: " << e.what());
    }
    catch (...)
    {
        DBG ("LMXTimer: timer callback threw");
    }
}

void LMXTimer::JuceDriver::timerCallback() { owner.tick(); }
