#pragma once

/** The X connection on which JUCE's OpenGL contexts are made while an editor needs them, opened
    for the first editor and closed once the last one has gone.

    Mesa's software rasteriser starts its threads with the first context made on a connection
    (one per core to rasterise, as many for compute shaders, one for its shader cache) and keeps
    them, with the memory of its screen, until that connection closes; a context destroyed
    leaves them waiting. JUCE makes its contexts on its own connection, which lives as long as
    JUCE does: in a host that keeps the plug-in's instance after its editor closed (MusE), 31
    threads and over 300 MB stayed behind until the instance went. So each editor holds a `User`
    from before its context is attached until after it is detached, and while one is held JUCE's
    GLX calls on its connection are made on this one instead (QVRGLXGuards.cpp and
    LMXGLXVisualInfos.cpp send them here): the pixel formats, the visual of the context's window,
    the context itself, making it current, the swap and its destruction. The connection closes
    when the last user has gone and no context made on it remains, and Mesa's threads end with
    it.

    The windows stay JUCE's. The server knows a window by its number, whichever client names
    it: a context made here draws into the window JUCE made for it on its own connection. The
    server keeps no order between two connections' requests, so what JUCE asked of it on its
    connection is seen done before a frame's requests here (a round trip on JUCE's connection as
    a context is made current on a window, when it sent anything since the last), and a frame
    sees the window at the size JUCE last gave it. Errors of requests here that name one of
    the editors' windows a host destroyed are kept from the process's handler as they are on
    JUCE's connection (QVRLostWindows: this connection shares JUCE's windows).

    Where the server refuses another connection (its client limit), everything stays on JUCE's,
    as before.

    Threads: `User`s are made and destroyed on the message thread, not while it holds JUCE's
    display lock; the other functions on any thread (the render thread makes its context current
    and swaps), each under a short lock of its own.
*/
namespace QVRGLXConnection
{
/** Holds the connection open for an editor. */
class User
{
public:
    /** Opens the connection on the first user, for JUCE's connection `juceDisplay` (an Xlib
        Display*); nothing for a null one. */
    explicit User (void* juceDisplay);

    /** The last user gone, and no context made on the connection left, the connection closes
        and the memory Mesa's threads freed goes back to the system. */
    ~User();

    User (const User&) = delete;
    User& operator= (const User&) = delete;

private:
    bool counted = false;
};

/** The display GLX state for `display` is to be made on (pixel formats, visuals, contexts):
    this connection while it is open and `display` is JUCE's, `display` itself otherwise. */
void* displayFor (void* display) noexcept;

/** The display a call about `context` is to be made on: this connection for a context made on
    it, `display` for any other. */
void* displayOfContext (void* context, void* display) noexcept;

/** A context was made on `madeOn`; one made on this connection keeps it open. */
void contextMade (void* context, void* madeOn) noexcept;

/** A context made on this connection was destroyed; the last one gone after the last user
    closes the connection. */
void contextDestroyed (void* context) noexcept;

/** The display `display` stands for: JUCE's for this connection, `display` itself for any
    other (the editor's X code asks JUCE's connection about its windows and events). */
void* standsFor (void* display) noexcept;

/** Whether the connection is open. */
bool isOpen() noexcept;
} // namespace QVRGLXConnection
