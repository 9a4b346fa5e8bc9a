/*
 * Makes a one-shot call out of a repeating timer.
 */
#include "gui/toolkit/LMXAsyncFunction.h"

namespace juce::LMXHelpers
{
AsyncFunction::AsyncFunction (std::function<void()> functionToCall, LMXClock& clock)
    : LMXTimer (clock), function (std::move (functionToCall))
{
}

AsyncFunction::~AsyncFunction() { stopTimer(); }

void AsyncFunction::timerCallback()
{
    // Stopping comes first so that the function can arm the timer again.
    stopTimer();
    if (function)
        function();
}
} // namespace juce::LMXHelpers
