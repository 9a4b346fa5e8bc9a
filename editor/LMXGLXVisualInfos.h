#pragma once

#include <cstddef>

/** The X visual descriptions JUCE's OpenGL contexts ask for and never free.

    As it attaches a context to a window, JUCE asks GLX for the visual of the pixel format it
    chose (glXGetVisualFromFBConfig), reads it while it makes the context's window, and drops it:
    Xlib's allocation for every visual of the screen (640 bytes under Xvfb) stayed behind with
    every editor opened. The link sends GLX's function through a wrapper (see CMakeLists.txt)
    that keeps what it returns on JUCE's display, and the editor frees it as it closes. A caller
    on a connection of its own (a test's, a host's) gets its description to free as GLX says.

    Threads: the message thread. JUCE asks inside its attachment of a context, on the message
    thread, and reads the description there only; anything else on the message thread comes
    after that has returned.
*/
namespace LMXGLXVisualInfos
{
/** Frees every description JUCE has asked for and not yet been freed. */
void freeThoseJuceDropped() noexcept;

/** How many wait to be freed. */
std::size_t countHeld() noexcept;

/** How many JUCE has asked for since the process began. */
std::size_t countTaken() noexcept;
} // namespace LMXGLXVisualInfos
