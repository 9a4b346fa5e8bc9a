#pragma once

#include <functional>

#include "gui/toolkit/LMXClock.h"

namespace juce::LMXHelpers
{
/** A deferred one-shot call on the message thread: `startTimer` (ms) arms it, and one delay
    after the last start the stored function runs once.

    Starting it again while armed postpones the call to the new delay, so a burst of starts
    (a toolbar re-arming its hover delay on every move) runs the function once, one delay after
    the last start. The function stays stored and runs again on the next start. Destroying an
    armed call never runs its function.

    Threads: message thread only.
*/
class AsyncFunction : public LMXTimer
{
public:
    /** Stores the function; the call is not armed. `clock` drives the delay (tests step it). */
    explicit AsyncFunction (std::function<void()> functionToCall, LMXClock& clock = LMXClock::system());

    /** Disarms the call without running it. */
    ~AsyncFunction() override;

    /** Stops the timer, then runs the function once (when it holds one). */
    void timerCallback() override;

    /** The function to run; may be replaced while not running. */
    std::function<void()> function;
};
} // namespace juce::LMXHelpers
