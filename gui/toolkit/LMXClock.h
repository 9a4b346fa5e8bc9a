#pragma once

#include <cstdint>

#include <juce_events/juce_events.h>

class LMXTimer;

/** The editor's source of time and of message-thread timers.

    Everything in the editor that waits for time to pass (deferred calls, blink and flash
    timers, the editor's frame timer, the repaint throttle) takes its clock from here instead
    of asking JUCE or the system directly, so that a test can hand in a clock it steps by hand
    and check timing without ever waiting for real time.

    The real clock, `LMXClock::system()`, reads the steady system clock and drives timers with
    JUCE's message-thread timers. A test clock keeps its own list of armed timers and fires
    them, in time order, when the test advances it.

    Threads: `nowNs` may be called from any thread; timers are armed, disarmed and fired on the
    message thread only.
*/
class LMXClock
{
public:
    virtual ~LMXClock() = default;

    //==============================================================================
    /** Monotonic time in nanoseconds from an arbitrary origin. Any thread. */
    virtual int64_t nowNs() const noexcept = 0;

    /** The same time in milliseconds. Any thread. */
    double nowMs() const noexcept { return static_cast<double> (nowNs()) * 1.0e-6; }

    //==============================================================================
    /** Arms the timer to call back every intervalMs (> 0) from now on, replacing an earlier
        arming. Called by `LMXTimer::startTimer`; message thread. */
    virtual void armTimer (LMXTimer& timer, int intervalMs) = 0;

    /** Disarms the timer: no callback follows until it is armed again. Called by
        `LMXTimer::stopTimer` and the timer's destructor; message thread. */
    virtual void disarmTimer (LMXTimer& timer) noexcept = 0;

    //==============================================================================
    /** The real clock: steady system time, JUCE's message-thread timers. Lives for the whole
        process. */
    static LMXClock& system() noexcept;

protected:
    /** Runs the timer's callback as its clock's tick. For clock implementations. */
    static void fire (LMXTimer& timer) noexcept;
};

//==============================================================================
/** A repeating message-thread timer with JUCE's `juce::Timer` interface, driven by an
    `LMXClock`.

    Semantics follow JUCE's timer: `startTimer` (re)arms the timer with a new interval counted
    from now, so restarting a running timer postpones its next callback; `stopTimer` inside
    `timerCallback` ends the repetition. An exception thrown by `timerCallback` is caught at
    this boundary and dropped (JUCE's message loop must never see one).

    Threads: message thread only. Not copyable.
*/
class LMXTimer
{
public:
    /** A stopped timer on the given clock (the real clock by default). */
    explicit LMXTimer (LMXClock& clockToUse = LMXClock::system()) noexcept;

    /** Stops the timer; no callback runs after the destructor began. */
    virtual ~LMXTimer();

    LMXTimer (const LMXTimer&) = delete;
    LMXTimer& operator= (const LMXTimer&) = delete;

    //==============================================================================
    /** Called every interval while the timer runs. */
    virtual void timerCallback() = 0;

    /** Arms the timer with an interval in ms counted from now; 0 or less stops it. */
    void startTimer (int intervalMs);

    /** Arms the timer at a rate in Hz (interval 1000 / hz ms); 0 or less stops it. */
    void startTimerHz (int timesPerSecond);

    /** Stops the timer; safe when it is not running. */
    void stopTimer() noexcept;

    bool isTimerRunning() const noexcept { return interval > 0; }

    /** The current interval in ms, 0 when stopped. */
    int getTimerInterval() const noexcept { return interval; }

    /** The clock that drives this timer. */
    LMXClock& getClock() const noexcept { return clock; }

private:
    friend class LMXClock;
    friend class LMXSystemClock;

    /** The JUCE timer that carries the real clock's ticks; idle under other clocks. */
    struct JuceDriver final : juce::Timer
    {
        explicit JuceDriver (LMXTimer& o) : owner (o) {}
        void timerCallback() override;
        LMXTimer& owner;
    };

    void tick() noexcept;

    LMXClock& clock;
    int interval = 0;
    JuceDriver driver { *this };
};
