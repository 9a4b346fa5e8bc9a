#pragma once

#include <atomic>
#include <memory>
#include <mutex>

/** Tells when an X window has been destroyed, from the server's own notice of it.

    A host may destroy the window it embeds the editor's window in, and the editor's with it,
    before it closes the editor, and nothing in JUCE tells the editor: JUCE ignores the notice,
    and its OpenGL context goes on making itself current on the window, or fails to and draws no
    frame. The watch selects the window's structure events on an X connection of its own, so
    that the notice comes to it whoever reads JUCE's connection, without a request per look,
    and so that an error of its requests (a window gone before the watch began) comes back to it
    and never to the process's X error handler, which in a plug-in is the host's.

    Threads: `watch` on one thread (the editor's message thread); `isGone` on any thread, never
    waiting for another: the render thread asks before each frame, so that a frame that starts
    after the notice arrived draws nothing, whenever the message thread looks next.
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
    unsigned long getWindow() const noexcept { return window.load(); }

    /** Whether the window has been destroyed (or was gone when the watch began), from the
        events that have arrived by now; never waits for one, nor for another thread that is
        taking them. */
    bool isGone() noexcept;

private:
    struct Connection;
    /** Held while the connection is used: the events are taken by one thread at a time. */
    std::mutex lock;
    std::unique_ptr<Connection> connection;
    std::atomic<unsigned long> window { 0 };
    std::atomic<bool> gone { false };
};
