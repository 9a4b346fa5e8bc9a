#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** Tells when an X window has been destroyed, from the server's own notice of it, and keeps
    the window and the windows inside it out of the process's X code once it is.

    A host may destroy the window it embeds the editor's window in, and the editor's with it,
    before it closes the editor, and nothing in JUCE tells the editor: JUCE ignores the notice,
    and its OpenGL context goes on making itself current on the window. The watch selects the
    window's structure events on an X connection of its own, so that the notice comes to it
    whoever reads JUCE's connection, without a request per look, and so that an error of its
    requests (a window gone before the watch began) comes back to it and never to the process's
    X error handler, which in a plug-in is the host's.

    The watched window and the windows inside it (JUCE's OpenGL window) are registered with
    QVRLostWindows while watched: errors saying one of them does not exist never reach the
    process's handler, and once the watch knows they are destroyed, no error of a request on them
    does and OpenGL is made current on them no more. The watch ends their registration when it
    moves to another window or ends, for those that still exist.

    Where the server refuses the watch a connection of its own (its client limit), the watch asks
    the server whether the window exists, on the watched display's connection, each time it is
    asked.

    The watch also tells whether the window is shown: it and every window above it mapped. A host
    that hides its window (Ardour closing a VST3 editor's window keeps the view) unmaps a window
    above the editor's, which hears nothing of it; the watch follows the windows above the
    watched one up to the root on its connection, as they are mapped, unmapped and moved to
    other parents, from the server's notices. Its connection's socket tells when a notice has
    arrived (`getConnectionFd`), for a caller that does not look at every frame.

    Threads: `watch`, `confirmGone`, `followAncestors`, `getConnectionFd` and destruction on one
    thread (the editor's message thread); `isGone` and `isShown` on any thread, never waiting for
    another: the render thread asks before each frame, so that a frame that starts after the
    notice arrived draws nothing, whenever the message thread looks next. None of them while the
    calling thread holds the display's lock.
*/
class LMXWindowWatch
{
public:
    LMXWindowWatch();
    ~LMXWindowWatch();
    LMXWindowWatch (const LMXWindowWatch&) = delete;
    LMXWindowWatch& operator= (const LMXWindowWatch&) = delete;

    /** Watches `window` on the X server of `display` (an Xlib Display*, whose name the watch's
        own connection opens), in place of any window watched before. False when there is no
        display or window. One or two round trips. */
    bool watch (void* display, unsigned long window) noexcept;

    /** Watches a window of its host's in place of one of the process's (while the editor has
        no window of its own in it): whether it is shown and whether it goes, nothing more; it is
        not kept from the process's X code as the process's own windows are. */
    bool watchHostWindow (void* display, unsigned long hostWindow) noexcept;

    /** The window watched; 0 for none. */
    unsigned long getWindow() const noexcept { return window.load(); }

    /** Whether the window has been destroyed (or was gone when the watch began), from the
        events that have arrived by now; never waits for one, nor for another thread that is
        taking them. Without a connection of its own, one round trip on the display's. */
    bool isGone() noexcept;

    /** Whether the window has been destroyed, as the server answers now (one round trip): for
        a last look before the windows are let go, when the notice may still be on its way. */
    bool confirmGone() noexcept;

    /** Whether the window is shown: it and every window above it are mapped, from the notices
        that have arrived by now; never waits. True where the watch cannot know (no connection of
        its own, no window watched), and for a window that is gone. */
    bool isShown() noexcept;

    /** Takes the notices that have arrived, and where a window above the watched one moved to
        another parent (or went), follows the windows above it anew (round trips); once the
        watched window is gone, drops them. For the caller that heard of notices on the
        connection's socket: it has read what the socket held, but while notices are held. */
    void followAncestors() noexcept;

    /** Whether the notices are held (`holdNotices`). */
    bool areNoticesHeld() const noexcept { return noticesHeld.load(); }

    /** The socket of the watch's own connection, on which its notices arrive; -1 without one. */
    int getConnectionFd() const noexcept;

    /** While held, the server's notices are left where they are: `isGone` answers from what
        was heard before, as it does while a notice is still on its way to the watch (and,
        without a connection of its own, asks the server nothing). `confirmGone` asks the server
        as ever. A test holds them to see the loss found first elsewhere: by a frame that cannot
        ask for its window's size. Any thread. */
    void holdNotices (bool held) noexcept { noticesHeld.store (held); }

    /** Whether the watch hears of the window's destruction on a connection of its own. */
    bool hasOwnConnection() const noexcept;

    /** The X display the watch's own connection opens, in place of the watched display's name
        (the empty name). A name that cannot be opened leaves the watch without a connection of
        its own, as the server's client limit would. Before `watch`. */
    void setConnectionName (std::string name) { connectionName = std::move (name); }

private:
    struct Connection;

    bool watchWindow (void* display, unsigned long newWindow, bool ours) noexcept;

    /** Records the watched window gone, with every window inside it. Under `lock`. */
    void markGone();
    /** Takes every notice that has arrived. Under `lock`, with a connection of its own. */
    void takeEvents();
    /** Selects the notices of the windows above the watched one up to the root and reads whether
        each is mapped, in place of those followed before (round trips). Under `lock`, with a
        connection of its own. */
    void followWindowsAbove();
    /** The chain's windows all mapped. Under `lock`. */
    void updateShown();

    /** The watched window, then each window above it up to the one below the root, with whether
        it is mapped. Under `lock`. */
    struct WindowAbove
    {
        unsigned long window;
        bool mapped;
    };
    std::vector<WindowAbove> chain;
    /** A window of the chain moved to another parent or went: the chain is followed anew. */
    bool chainChanged = false;
    std::atomic<bool> shown { true };
    /** The watched window is one of the process's, not its host's. Under `lock`. */
    bool watchedIsOurs = true;
    /** The windows registered for the watched window that still exist are let go. Under `lock`. */
    void releaseWindows();

    /** Held while the connection is used: the events are taken by one thread at a time. */
    std::mutex lock;
    std::unique_ptr<Connection> connection;
    /** The watched display (an Xlib Display*) and the windows inside the watched one. */
    void* display = nullptr;
    std::vector<unsigned long> inside;
    std::string connectionName;
    std::atomic<unsigned long> window { 0 };
    std::atomic<bool> gone { false };
    std::atomic<bool> noticesHeld { false };
};
