#pragma once

#include <cstdint>

/** The window OpenGL draws the editor into, as the windowing system shows it between frames.

    A resize reaches the window before the next frame reaches it, and what the window shows in
    between is the windowing system's doing: an X window without a background of its own keeps
    undefined (black) pixels in the area a resize adds. Given the editor's background colour
    and told to keep its picture at the top-left corner, the window shows the old picture in
    its place and that colour in the new area until the frame of the new size arrives.

    An error of these requests (the window destroyed by its host meanwhile) comes back to the
    caller and never reaches the process's X error handler, which in a plug-in is the host's.

    Threads: the render thread, with the editor's context current (the window is the
    context's drawable).
*/
namespace LMXGLWindow
{
/** Gives the current drawable's window and the window that holds it (JUCE's window of the
    editor) the background colour (ARGB, alpha ignored) and top-left bit gravity. False when
    there is no current drawable or no X display. */
bool setBackground (uint32_t argb) noexcept;

/** Shows the current drawable's window (maps it), where the editor kept it hidden until a
    frame was whole (hideChildWindows); the buffer swap that ends the frame reaches it after
    this request. False when there is no current drawable. Render thread. */
bool showCurrentWindow() noexcept;

/** Gives `window` (JUCE's window of the editor, on `display`, JUCE's connection) the background
    colour (ARGB, alpha ignored) in the visual JUCE gives its windows that are not see-through
    (24-bit true colour), which the X server shows in it from its next map, where it would
    otherwise show what the screen showed there before. A request without a round trip, found
    in what the connection knows of its screen: the render thread of a context JUCE attached
    makes its context holding the display's lock and waiting for XCB, and this thread waits for
    nothing of that connection's. False when the screen has no such visual. Message thread. */
bool setWindowBackground (void* display, unsigned long window, uint32_t argb) noexcept;

/** Hides the windows that JUCE's OpenGL context made inside `window` (JUCE's window of the
    editor, on JUCE's connection `display`), after giving them the background colour, and waits
    until the server has done it; how many it hid. Through a connection of its own (JUCE's
    holds the windows, the server serves every connection), whose round trips never meet the
    render thread's on JUCE's, and whose errors (the window gone meanwhile) never reach the
    process's X error handler. Message thread. */
int hideChildWindows (void* display, unsigned long window, uint32_t argb) noexcept;

/** JUCE's X display, the one the current context's window was made on (the context itself may
    be made on the process's connection for OpenGL, QVRGLXConnection); null when there is none.
    Render thread, with the editor's context current. */
void* currentDisplay() noexcept;

/** The size the X server has for the current drawable's window now, in pixels; false when
    there is no current drawable or the server does not know it (the window is gone). One round
    trip. Render thread. */
bool currentWindowSize (int& width, int& height) noexcept;

/** The window of the current drawable (JUCE's OpenGL window inside the editor's); 0 when there
    is none. Render thread. */
unsigned long currentDrawable() noexcept;

/** Whether events wait in the display connection's queues, after reading what its socket holds.

    The render thread shares JUCE's X connection, and the requests made on it there (the buffer
    swap and the buffer's size, Mesa's and the editor's own, through Xlib or through XCB below
    it) read whatever events have arrived into the connection's queues: Xlib's, or XCB's, which
    Xlib empties into its own only when asked. JUCE's message loop reads them only when the
    connection's socket has something new, so an event taken in this way (a click, the pointer
    leaving) waited there until the next event arrived, which may be long after the user stopped
    moving. Message thread, not while it holds the display's lock. */
bool eventsWaiting (void* display) noexcept;

/** Whether a focus-in event of the window waits in the display connection's queues, after
    reading what its socket holds; nothing is taken out of them. JUCE gives the keyboard focus
    to a component of its own choice when it handles that event (LMXFocusKeeper). What the look
    read from the socket waits in the queues, unseen by JUCE's message loop, until it is handed
    to JUCE (see eventsWaiting). Message thread, not while it holds the display's lock. */
bool focusEventWaiting (void* display, unsigned long window) noexcept;

/** The connection's socket: the file JUCE's message loop watches for the display's events; -1
    without a display. */
int connectionNumber (void* display) noexcept;

/** Waits until the server has done everything asked of it on the display's connection so far
    (one round trip): the render thread's requests go on another connection (QVRGLXConnection),
    and the server keeps no order between two connections' requests. Message thread, not while
    it holds the display's lock. */
void waitForServer (void* display) noexcept;
} // namespace LMXGLWindow
