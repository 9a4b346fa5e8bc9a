// Xlib only: kept apart from JUCE's headers, whose names collide with X11's macros.

#include "editor/LMXHostWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace LMXHostWindow
{
namespace
{
/** Holds the display's lock for the length of a scope; JUCE and its render thread share it. */
struct DisplayLock
{
    explicit DisplayLock (Display* d) : display (d) { XLockDisplay (display); }
    ~DisplayLock() { XUnlockDisplay (display); }
    DisplayLock (const DisplayLock&) = delete;
    DisplayLock& operator= (const DisplayLock&) = delete;
    Display* display;
};

std::optional<Size> geometryOf (Display* display, Window window)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry (display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return std::nullopt;
    return Size { static_cast<int> (width), static_cast<int> (height) };
}

/** Errors of these requests (a window the host destroyed meanwhile) are answers, not faults.
    The handler is the process's: a host's toolkit may have one that ends the process. Every
    request below is a round trip, so its error arrives while this one is in place. */
struct QuietErrors
{
    QuietErrors() : previous (XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; })) {}
    ~QuietErrors() { XSetErrorHandler (previous); }
    QuietErrors (const QuietErrors&) = delete;
    QuietErrors& operator= (const QuietErrors&) = delete;
    XErrorHandler previous;
};
} // namespace

std::optional<Size> sizeOf (void* displayHandle, unsigned long window) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0)
        return std::nullopt;

    const DisplayLock lock (display);
    const QuietErrors quiet;
    return geometryOf (display, window);
}

std::optional<Size> containerSizeOf (void* displayHandle, unsigned long window) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0)
        return std::nullopt;

    const DisplayLock lock (display);
    const QuietErrors quiet;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    if (children != nullptr)
        XFree (children);
    if (parent == 0 || parent == root)
        return std::nullopt;
    return geometryOf (display, parent);
}

std::optional<Area> workAreaOf (void* displayHandle) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr)
        return std::nullopt;

    const DisplayLock lock (display);
    const Atom property = XInternAtom (display, "_NET_WORKAREA", True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The first desktop's area: four 32-bit values, which Xlib hands over as longs.
    if (XGetWindowProperty (display, DefaultRootWindow (display), property, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                            &after, &data)
            != Success
        || data == nullptr)
        return std::nullopt;
    std::optional<Area> area;
    if (type == XA_CARDINAL && format == 32 && count == 4)
    {
        const auto* values = reinterpret_cast<const long*> (data);
        if (values[2] > 0 && values[3] > 0)
            area = Area { static_cast<int> (values[0]), static_cast<int> (values[1]), static_cast<int> (values[2]), static_cast<int> (values[3]) };
    }
    XFree (data);
    return area;
}

bool publishNaturalSize (void* displayHandle, unsigned long window, Size size) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0 || size.width <= 0 || size.height <= 0)
        return false;

    const DisplayLock lock (display);
    const QuietErrors quiet;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return false;

    // JUCE writes the position and size on every move or resize, replacing the whole
    // property: the base size is added to what it wrote.
    long supplied = 0;
    if (XGetWMNormalHints (display, window, hints, &supplied) == 0)
        hints->flags = 0;

    // Written only when JUCE has written over it: every change is an event to the host and
    // to the window manager.
    if ((hints->flags & PBaseSize) != 0 && hints->base_width == size.width && hints->base_height == size.height)
    {
        XFree (hints);
        return true;
    }
    hints->flags |= PBaseSize;
    hints->base_width = size.width;
    hints->base_height = size.height;
    XSetWMNormalHints (display, window, hints);
    XFree (hints);
    // A round trip, so that an error comes back while the quiet handler is in place.
    XSync (display, False);
    return true;
}
} // namespace LMXHostWindow
