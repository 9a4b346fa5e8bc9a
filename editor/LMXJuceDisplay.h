#pragma once

/** JUCE's connection to the X server, on which it makes the editor's windows: the one the
    editor's requests of its own and the hooks it sets on a display go through before any window
    of the editor's exists (later the editor takes it from its OpenGL context). */
namespace LMXJuceDisplay
{
/** JUCE's X display (an Xlib Display*), which its window system opens when it starts (this
    starts it where it has not yet); null without an X server. Message thread. */
void* get() noexcept;
} // namespace LMXJuceDisplay
