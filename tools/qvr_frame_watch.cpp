// qvr_frame_watch: counts the updates an X window receives, to tell how many frames an editor
// drew without asking the editor. Every frame a GL window shows reaches the server as drawing
// into the window, which the DAMAGE extension reports; in "non-empty" mode the server sends
// one event when the window's damage goes from nothing to something, and the count starts
// again once the damage is taken away, so drawing that arrives in pieces counts once.
//
// Usage: qvr_frame_watch <window name> <seconds> [<wait seconds>]
// Waits up to <wait seconds> (default 30) for a mapped window of that name, then counts for
// <seconds> and prints "window 0x... updates <n> seconds <s>". Exit status 2 when no such
// window showed up, 1 for other failures.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace
{
/** The window's title: its _NET_WM_NAME, else its WM_NAME, whatever their text type (JUCE
    writes WM_NAME as UTF-8, which XFetchName does not read). */
std::string titleOf (Display* display, Window window)
{
    static const Atom names[] = { XInternAtom (display, "_NET_WM_NAME", False), XA_WM_NAME };
    for (const auto property : names)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && data != nullptr && format == 8)
            title.assign (reinterpret_cast<const char*> (data), count);
        if (data != nullptr)
            XFree (data);
        if (! title.empty())
            return title;
    }
    return {};
}

/** The first viewable window below `parent` whose name is `name`, depth first; 0 for none. */
Window findWindow (Display* display, Window parent, const std::string& name)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && titleOf (display, children[i]) == name)
            found = children[i];
        if (found == 0)
            found = findWindow (display, children[i], name);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

/** Ignores errors from windows that go away while the tree is walked. */
int ignoreErrors (Display*, XErrorEvent*) { return 0; }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <window name> <seconds> [<wait seconds>]\n", argv[0]);
        return 1;
    }
    const std::string name = argv[1];
    const double seconds = std::atof (argv[2]);
    const double waitSeconds = argc > 3 ? std::atof (argv[3]) : 30.0;

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler (ignoreErrors);

    int eventBase = 0, errorBase = 0;
    if (XDamageQueryExtension (display, &eventBase, &errorBase) == 0)
    {
        std::fprintf (stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    Window window = 0;
    for (const auto giveUp = Clock::now() + std::chrono::duration<double> (waitSeconds); window == 0 && Clock::now() < giveUp;)
    {
        window = findWindow (display, DefaultRootWindow (display), name);
        if (window == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    if (window == 0)
    {
        std::fprintf (stderr, "no window named \"%s\"\n", name.c_str());
        return 2;
    }

    // The server marks a viewable window's whole area damaged when the damage object is made,
    // which is no frame: that first report is taken away before the count starts.
    const Damage damage = XDamageCreate (display, window, XDamageReportNonEmpty);
    XSync (display, False);
    XDamageSubtract (display, damage, None, None);
    XSync (display, False);
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
    }

    long updates = 0;
    const auto end = Clock::now() + std::chrono::duration<double> (seconds);
    while (Clock::now() < end)
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == eventBase + XDamageNotify)
            {
                ++updates;
                XDamageSubtract (display, damage, None, None);
            }
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    XDamageDestroy (display, damage);
    XCloseDisplay (display);
    std::printf ("window 0x%lx updates %ld seconds %.1f\n", (unsigned long) window, updates, seconds);
    return 0;
}
