#pragma once

/** The X windows of the process's editors that a host may destroy under them, and what the
    rest of the process's X code must then leave alone.

    A plug-in's editor draws in windows inside one of its host's, and a host may destroy its
    window, and the editor's with it, before it closes the editor. JUCE's requests on those
    windows, and Mesa's, then fail, and Xlib hands each error to the process's error handler,
    which is the host's and may end the process (GTK 2's does, and so does Xlib's default one).
    The windows added here are taken out of that path on the display they are added with: an
    error saying that one of them does not exist (BadWindow, BadDrawable) is dropped before the
    handler sees it, and marks the window destroyed. Those are what the server answers the
    requests JUCE and Mesa make on a destroyed window with (core, shared-memory and present
    requests): it looks up the window a request names before anything else. Errors of any other
    kind (an extension's own codes, GLX's say), and errors on any other resource, reach the
    handler as before, also those naming a window known to be destroyed. The display's
    error handler itself is never replaced: the errors are taken through Xlib's per-display hook
    for converting them (XESetWireToError), installed for those two kinds, which runs before the
    handler is called.

    OpenGL is made current on a destroyed window no more either: JUCE's calls that would make a
    context current on one make it current without a window instead where GLX allows it (a
    context supporting OpenGL 3.0 or later), or leave the thread without a context, and a swap
    of its buffers is left out (see QVRGLXGuards.cpp). Otherwise Mesa sizes the window's buffers
    from the failed query of its size.

    Threads: any. The functions take a short lock of their own, never the display's, but for
    `add`, which takes the display's lock once and so must not be called by a thread holding it.
*/
namespace QVRLostWindows
{
/** `window` is one of ours on `display` (an Xlib Display*), and it exists: an error saying it
    does not exist is dropped, and marks it destroyed. The display's windows are forgotten when it
    is closed. */
void add (void* display, unsigned long window);

/** `window` is destroyed: an error saying it does not exist is dropped, and OpenGL is made
    current on it no more. A window that was not added is added. */
void markGone (void* display, unsigned long window);

/** `window` is no longer ours (its editor closed while it still exists): its errors reach the
    process's handler again. A window known to be destroyed stays so. */
void remove (void* display, unsigned long window);

/** Requests on `display` (an Xlib Display*) name the windows of `windowsOf` too (another
    connection of the process's draws into them): an error of one of them there is taken as on
    `windowsOf`, dropped when the window is known destroyed, and marking it destroyed when it says
    the window does not exist. Until either display is closed. */
void shareWindows (void* display, void* windowsOf);

/** Whether `window` is one of ours known to be destroyed. Never waits but for the short lock. */
bool isGone (void* display, unsigned long window) noexcept;
} // namespace QVRLostWindows
