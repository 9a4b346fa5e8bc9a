#pragma once

#include <memory>

/** Tells when an X window has been destroyed, from the server's own notice of it.

    A host may destroy the window it embeds the editor's window in, and the editor's with it,
    before it closes the editor, and nothing in JUCE tells the editor: JUCE ignores the notice,
    and its OpenGL context goes on making itself current on the window, or fails to and draws no
    frame. The watch selects the window's structure events on an X connection of its own, so
    that the notice comes to it whoever reads JUCE's connection, without a request per look,
    and so that an error of its requests (a window gone before the watch began) comes back to it
    and never to the process's X error handler, which in a plug-in is the host's.

    Threads: one thread at a time (the editor's message thread).
*/
class LMXWindowWatch
{
public:
    LMXWindowWatch();
    ~LMXWindowWatch();
    LMXWindowWatch (const LMXWindowWatch&) = delete;
    LMXWindowWatch& operator= (const LMXWindowWatch&) = delete;

    /** Watches `window` on the X server of `display` (an Xlib Display*, whose name the watch's
        own connection opens), in place of any window watched before. False when no connection
        could be made; the window is then never reported gone. One round trip. */
    bool watch (void* display, unsigned long window) noexcept;

    /** The window watched; 0 for none. */
    unsigned long getWindow() const noexcept { return window; }

    /** Whether the window has been destroyed (or was gone when the watch began), from the
        events that have arrived by now; never waits for one. */
    bool isGone() noexcept;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    unsigned long window = 0;
    bool gone = false;
};
