#pragma once

// Drives another program's window on the X display the way a user does: finds the window,
// moves the pointer and presses its buttons through the XTEST extension, and reads the
// screen back. For the end-to-end tests that open the editor in the Standalone and in a host.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/Screenshot.h"

namespace editor_e2e
{
/** A rectangle in root-window (screen) coordinates. */
struct ScreenRect
{
    int x = 0, y = 0, width = 0, height = 0;
    int centreX() const noexcept { return x + width / 2; }
    int centreY() const noexcept { return y + height / 2; }
};

class XDriver
{
public:
    /** Connects to $DISPLAY; `isOpen` says whether that worked and the server has XTEST. */
    XDriver();
    ~XDriver();

    XDriver (const XDriver&) = delete;
    XDriver& operator= (const XDriver&) = delete;

    bool isOpen() const noexcept;

    /** The largest mapped top-level window of the process (the _NET_WM_PID property JUCE
        sets); 0 when it has none. */
    unsigned long findTopLevel (int pid);

    /** A mapped top-level window of the process other than `except` (an open popup menu), in
        screen coordinates. */
    std::optional<ScreenRect> findOtherTopLevel (int pid, unsigned long except);

    /** A mapped descendant of the window of that size, to within `tolerance` pixels each way
        (the OpenGL window JUCE puts over the editor), in screen coordinates. */
    std::optional<ScreenRect> findChildOfSize (unsigned long window, int width, int height, int tolerance = 0);

    /** Declares the whole screen the work area on the root window, as a window manager does:
        JUCE reads the displays' scale factors from the desktop's settings only then. The
        property lasts while this connection keeps the server from resetting. */
    void declareWorkArea();

    /** Declares that area the work area: the editor fits its window to it as to a screen of
        that size. */
    void declareWorkArea (const ScreenRect& area);

    /** Publishes a whole-number desktop scale the way a desktop's settings daemon does: this
        connection owns the screen's XSETTINGS selection and holds "Gdk/WindowScalingFactor" on
        the owner's window, which JUCE reads from the server as it starts, before it asks the
        desktop's other settings through child processes. False when the selection could not
        be taken. It lasts while this connection is open. */
    bool publishWindowScalingFactor (int factor);

    /** The window's area on the screen. */
    std::optional<ScreenRect> areaOf (unsigned long window);

    /** The mapped windows under the root with their names, areas and children, for a failure
        message. */
    std::string describeWindows();

    /** Sends the window manager's close request, as a close button does. */
    void requestClose (unsigned long window);

    /** Gives the keyboard focus to the root window, as the user turning to another program
        does: every window of the display loses it. */
    void focusElsewhere();

    /** Moves a top-level window, as the user dragging its title bar would (the test server has
        no window manager, so the move is the window's own). */
    void moveWindow (unsigned long window, int x, int y);

    //==============================================================================
    /** Starts counting the updates of the window's pixels (drawing into it or into the windows
        inside it, as the server's DAMAGE extension reports it), in place of an earlier watch.
        False when the server has no DAMAGE extension. */
    bool watchUpdates (unsigned long window);

    /** The updates of the watched window since the watch began or the last call. Drawing that
        arrives before the previous update was taken counts with it, so call this often to
        count frames one by one; 0 without a watch. */
    int takeUpdates();

    //==============================================================================
    /** Pointer input, as a mouse gives it: each call is flushed to the server. */
    void moveTo (int x, int y);
    void press (int button = 1);
    void release (int button = 1);
    /** Press at the start, move in `steps` equal steps, release at the end. */
    void drag (int x0, int y0, int x1, int y1, int steps = 12);
    /** Press and release a button (1 left, 3 right) at a point. */
    void click (int x, int y, int button = 1);

    /** Key presses, as a keyboard gives them: each character of the text ('0'-'9', '-', '.')
        pressed and released, then Return when asked. */
    void type (const std::string& text, bool thenReturn);

    /** Key presses for ASCII letters, digits and spaces, with Shift for capitals. */
    void typeText (const std::string& text);

    /** One key by its X name ("Return", "Escape", "End", "Tab"). */
    void pressKey (const std::string& keyName);

    /** Waits until the server has handled everything sent so far. */
    void sync();

    //==============================================================================
    /** The screen's pixels in the area, top row first. */
    qvr_test::Pixels grab (const ScreenRect& area);

private:
    struct Impl;
    Impl* impl = nullptr;
};

/** Mean absolute difference of two equally sized pictures over an area (0 to 255). */
double meanDifference (const qvr_test::Pixels& a, const qvr_test::Pixels& b, const ScreenRect& areaInPictures);

/** Whether the condition holds before the deadline, polled every few milliseconds (the other
    processes need the processor meanwhile). */
bool waitFor (const std::function<bool()>& condition, double deadlineSeconds);
} // namespace editor_e2e
