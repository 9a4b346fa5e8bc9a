#pragma once

#include <juce_core/juce_core.h>

#include <exception>
#include <utility>

namespace juce
{
/** Runs the body of a JUCE callback (mouse, key and focus handlers, menu results) so that no
    exception reaches JUCE's event dispatch, where it would end the host's process. A throwing
    body (a failed allocation, or a signal receiver that throws) leaves the event half handled;
    that is the lesser harm. Returns false when the body threw. Message thread.
*/
template <typename Body>
bool runGuarded (Body&& body) noexcept
{
    try
    {
        std::forward<Body> (body)();
        return true;
    }
    catch (const std::exception& e)
    {
        juce::ignoreUnused (e);
        DBG ("widget callback threw: " << e.what());
    }
    catch (...)
    {
        DBG ("widget callback threw");
    }
    return false;
}
} // namespace juce
