// X11 and GLX only: kept apart from JUCE's OpenGL headers, which declare the GL functions in a
// namespace of their own.

#include "editor/LMXGLWindow.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace LMXGLWindow
{
namespace
{
/** One 8-bit channel placed under a visual's mask (TrueColor and DirectColor visuals). */
unsigned long channelUnder (uint32_t value8, unsigned long mask) noexcept
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long maximum = mask >> shift;
    return ((static_cast<unsigned long> (value8) * maximum + 127u) / 255u) << shift;
}
} // namespace

bool setBackground (uint32_t argb) noexcept
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0)
        return false;

    XLockDisplay (display);
    XWindowAttributes attributes {};
    bool done = false;
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.visual != nullptr)
    {
        const auto* visual = attributes.visual;
        XSetWindowAttributes changes {};
        changes.background_pixel = channelUnder ((argb >> 16) & 0xFFu, visual->red_mask)
                                 | channelUnder ((argb >> 8) & 0xFFu, visual->green_mask)
                                 | channelUnder (argb & 0xFFu, visual->blue_mask);
        changes.bit_gravity = NorthWestGravity;
        XChangeWindowAttributes (display, window, CWBackPixel | CWBitGravity, &changes);

        // JUCE's window of the editor, which holds this one: a host may grow it before JUCE
        // grows this one, and its area beside the old picture shows meanwhile.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
        {
            if (children != nullptr)
                XFree (children);
            if (parent != 0 && parent != root)
                XChangeWindowAttributes (display, parent, CWBackPixel | CWBitGravity, &changes);
        }
        XFlush (display);
        done = true;
    }
    XUnlockDisplay (display);
    return done;
}
void* currentDisplay() noexcept { return glXGetCurrentDisplay(); }

bool currentWindowSize (int& width, int& height) noexcept
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0)
        return false;

    XLockDisplay (display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    const bool known = XGetGeometry (display, window, &root, &x, &y, &w, &h, &border, &depth) != 0;
    XUnlockDisplay (display);
    if (! known)
        return false;
    width = static_cast<int> (w);
    height = static_cast<int> (h);
    return true;
}

void wakeMessageLoopForWaitingEvents (void* displayHandle, unsigned long window) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0)
        return;

    XLockDisplay (display);
    if (XEventsQueued (display, QueuedAlready) > 0)
    {
        // Sent with no event mask, the event goes to the window's own client, this one. JUCE
        // acts on client messages of its own types only; a predefined atom is none of them.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XA_INTEGER;
        event.xclient.format = 32;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }
    XUnlockDisplay (display);
}
} // namespace LMXGLWindow
