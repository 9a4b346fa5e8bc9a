/*
 * Plays the user for programs under test on an X server: finds their windows by process id, sends
 * them pointer and key input through the XTest extension, and reads back what they drew. All
 * requests share the one connection held in Impl, so they reach the server in the order they are
 * made. Input calls only send their events, and what a program does in reply comes later, so a
 * caller pairs them with waitFor on a window, a picture or an update count. Lookups poll the
 * server afresh on each call and keep no window list. watchUpdates has to succeed before
 * takeUpdates counts anything.
 */
#include "XDriver.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

namespace editor_e2e
{
// The state behind one driver: the connection, which the destructor closes, and what was learned
// from the server through it.
struct XDriver::Impl
{
    Display* display = nullptr;
    Window root = 0;
    bool hasXTest = false;
    // The running watch on one window, or 0 while nothing is watched.
    Damage damage = 0;
    // The server hands out extension event numbers at run time, so a damage event is recognised by
    // this base plus XDamageNotify.
    int damageEventBase = 0;
};

namespace
{
// Direct children only, in stacking order from bottom to top. The list Xlib allocates is copied
// and freed here; a window that is gone, or has no children, gives an empty vector.
std::vector<Window> childrenOf (Display* display, Window window)
{
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree (display, window, &rootReturn, &parentReturn, &children, &count) != 0 && children != nullptr)
    {
        result.assign (children, children + count);
        XFree (children);
    }
    return result;
}

// Tries the UTF-8 title first and falls back to the older WM_NAME property when that is missing,
// empty or of another type. An untitled window gives an empty string.
std::string nameOf (Display* display, Window window)
{
    // JUCE names its windows through the UTF-8 property only.
    const Atom netName = XInternAtom (display, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom (display, "UTF8_STRING", True);
    if (netName != None && utf8 != None)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        // The length is counted in four-byte units, so up to 4096 bytes of title are read.
        if (XGetWindowProperty (display, window, netName, 0, 1024, False, utf8, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr)
        {
            std::string result (reinterpret_cast<const char*> (data), items);
            XFree (data);
            if (! result.empty())
                return result;
        }
    }

    char* name = nullptr;
    std::string result;
    if (XFetchName (display, window, &name) != 0 && name != nullptr)
    {
        result = name;
        XFree (name);
    }
    return result;
}

// Reads the process id the program itself put on its window; 0 means the window carries none.
int pidOf (Display* display, Window window)
{
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;

    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    int pid = 0;
    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success
        && data != nullptr)
    {
        // Xlib returns items of format 32 as longs, eight bytes each on 64-bit Linux, so the value
        // is read as an unsigned long and not as a 32-bit integer.
        if (items == 1 && format == 32)
            pid = static_cast<int> (*reinterpret_cast<unsigned long*> (data));
        XFree (data);
    }
    return pid;
}

// Xlib's default handler ends the process on a protocol error. With this one a failed request
// shows only in its return value, which is why the queries here test theirs.
int errorsIgnored (Display*, XErrorEvent*) { return 0; }
} // namespace

XDriver::XDriver() : impl (new Impl)
{
    // A window can vanish between a query and the next request: its errors are not ours.
    XSetErrorHandler (&errorsIgnored);
    impl->display = XOpenDisplay (nullptr);
    if (impl->display == nullptr)
        return;

    impl->root = DefaultRootWindow (impl->display);

    // A window manager would have made these atoms long before any application starts. JUCE
    // only looks them up, so on a bare server without them its windows would ignore the close
    // request and carry no UTF-8 title. This connection stays open, and the atoms with it.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID" })
        XInternAtom (impl->display, name, False);
    XSync (impl->display, False);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    impl->hasXTest = XTestQueryExtension (impl->display, &eventBase, &errorBase, &major, &minor) != 0;
}

// The watch goes before the connection it belongs to, and Impl last, since both steps read it.
XDriver::~XDriver()
{
    if (impl->display != nullptr && impl->damage != 0)
        XDamageDestroy (impl->display, impl->damage);
    if (impl->display != nullptr)
        XCloseDisplay (impl->display);
    delete impl;
}

// To be checked before driving anything: most methods hand the display to Xlib without testing it,
// and input needs XTest as well.
bool XDriver::isOpen() const noexcept { return impl->display != nullptr && impl->hasXTest; }

// Takes the largest visible window of the process, so that a small popup is not mistaken for the
// main one: 800x600 (480000) wins over a 200x300 menu (60000). Only direct children of the root
// are looked at, so a window that a window manager has put inside a frame is not found. Returns 0
// when there is none yet, which suits polling.
unsigned long XDriver::findTopLevel (int pid)
{
    unsigned long best = 0;
    long bestArea = 0;
    for (const auto window : childrenOf (impl->display, impl->root))
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (impl->display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (pidOf (impl->display, window) != pid)
            continue;
        const long area = static_cast<long> (attributes.width) * attributes.height;
        if (area > bestArea)
        {
            best = window;
            bestArea = area;
        }
    }
    return best;
}

// Finds a second window of the process, such as a menu or dialog, by leaving out the one already
// known. Windows one pixel wide or high are passed over, as they show nothing a user could use.
// With several candidates the lowest in the stacking order is returned.
std::optional<ScreenRect> XDriver::findOtherTopLevel (int pid, unsigned long except)
{
    for (const auto window : childrenOf (impl->display, impl->root))
    {
        XWindowAttributes attributes {};
        if (window == except || XGetWindowAttributes (impl->display, window, &attributes) == 0
            || attributes.map_state != IsViewable || attributes.width <= 1 || attributes.height <= 1)
            continue;
        if (pidOf (impl->display, window) == pid)
            return areaOf (window);
    }
    return {};
}

// The position in the attributes is relative to the parent, so the window's own origin is
// translated to the root to get screen coordinates, the ones moveTo and grab work in. Empty when
// the window has vanished.
std::optional<ScreenRect> XDriver::areaOf (unsigned long window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (impl->display, window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    if (XTranslateCoordinates (impl->display, window, impl->root, 0, 0, &x, &y, &child) == 0)
        return {};
    return ScreenRect { x, y, attributes.width, attributes.height };
}

// Walks the tree below the window, which is itself never a match, and returns the first visible
// descendant of about that size. With width 800 and tolerance 2, widths from 798 to 802 pass. A
// hidden window is dropped with everything below it, since nothing inside it can be visible
// either.
std::optional<ScreenRect> XDriver::findChildOfSize (unsigned long window, int width, int height, int tolerance)
{
    std::vector<Window> pending { window };
    while (! pending.empty())
    {
        const auto current = pending.back();
        pending.pop_back();
        for (const auto child : childrenOf (impl->display, current))
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (impl->display, child, &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (std::abs (attributes.width - width) <= tolerance && std::abs (attributes.height - height) <= tolerance)
                return areaOf (child);
            pending.push_back (child);
        }
    }
    return {};
}

void XDriver::declareWorkArea()
{
    declareWorkArea ({ 0, 0, DisplayWidth (impl->display, DefaultScreen (impl->display)), DisplayHeight (impl->display, DefaultScreen (impl->display)) });
}

// Publishes the usable part of the screen on the root window, as a window manager would, for
// programs that read it from there.
void XDriver::declareWorkArea (const ScreenRect& workArea)
{
    // Property data of format 32 is passed to Xlib as an array of longs, whatever the size of a
    // long.
    const long area[] = { workArea.x, workArea.y, workArea.width, workArea.height };
    XChangeProperty (impl->display, impl->root, XInternAtom (impl->display, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (area), 4);
    XSync (impl->display, False);
}

// Acts as the desktop's settings manager with this single setting. The owner window belongs to
// this connection, so the setting lasts only as long as the driver. A further call creates a new
// owner that takes the selection over. Returns whether the selection really ended up with that
// owner.
bool XDriver::publishWindowScalingFactor (int factor)
{
    if (impl->display == nullptr)
        return false;

    // The settings as XSETTINGS lays them out: the byte order of the numbers that follow, the
    // serial of this set and the number of settings; then for each its type (0, a whole
    // number), the length of its name, the name padded to four bytes, the serial it last
    // changed at, and its value.
    const std::string name = "Gdk/WindowScalingFactor";
    std::vector<unsigned char> settings;
    const auto append = [&settings] (const void* bytes, size_t size) {
        const auto* first = static_cast<const unsigned char*> (bytes);
        settings.insert (settings.end(), first, first + size);
    };
    const auto card32 = [&append] (uint32_t value) { append (&value, sizeof (value)); };
    settings.push_back (std::endian::native == std::endian::big ? MSBFirst : LSBFirst);
    settings.insert (settings.end(), 3, 0);
    card32 (0);
    card32 (1);
    settings.push_back (0);
    settings.push_back (0);
    const auto nameLength = static_cast<uint16_t> (name.size());
    append (&nameLength, sizeof (nameLength));
    append (name.data(), name.size());
    // Rounds up to a multiple of four: 12 bytes of header, 4 of type and length and 23 of name
    // make 39, padded to 40. Serial and value then bring the whole to 48.
    settings.resize ((settings.size() + 3) & ~static_cast<size_t> (3), 0);
    card32 (0);
    const auto value = static_cast<int32_t> (factor);
    append (&value, sizeof (value));

    // The settings are on the owner's window before it owns the selection: whoever finds the
    // owner finds them too.
    const Window owner = XCreateSimpleWindow (impl->display, impl->root, 0, 0, 1, 1, 0, 0, 0);
    const Atom settingsAtom = XInternAtom (impl->display, "_XSETTINGS_SETTINGS", False);
    XChangeProperty (impl->display, owner, settingsAtom, settingsAtom, 8, PropModeReplace, settings.data(),
                     static_cast<int> (settings.size()));
    const auto selectionName = "_XSETTINGS_S" + std::to_string (DefaultScreen (impl->display));
    const Atom selection = XInternAtom (impl->display, selectionName.c_str(), False);
    XSetSelectionOwner (impl->display, selection, owner, CurrentTime);
    XSync (impl->display, False);
    return XGetSelectionOwner (impl->display, selection) == owner;
}

// Lists the visible window tree, two spaces of indent per level, to show what was on the screen
// when a test fails.
std::string XDriver::describeWindows()
{
    std::string text;
    std::function<void (Window, int)> walk = [&] (Window window, int depth) {
        for (const auto child : childrenOf (impl->display, window))
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (impl->display, child, &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            // The window may vanish after its attributes were read; it is then listed with a zero
            // area.
            const auto area = areaOf (child).value_or (ScreenRect {});
            text += std::string (static_cast<size_t> (depth * 2), ' ') + "\"" + nameOf (impl->display, child) + "\" pid "
                  + std::to_string (pidOf (impl->display, child)) + " at " + std::to_string (area.x) + "," + std::to_string (area.y)
                  + " " + std::to_string (area.width) + "x" + std::to_string (area.height) + "\n";
            walk (child, depth + 1);
        }
    };
    walk (impl->root, 0);
    return text;
}

// Sends the message a window manager sends when the close button is clicked, so the program runs
// its own closing code and may take its time or refuse. Returns at once; waiting for the end is up
// to the caller.
void XDriver::requestClose (unsigned long window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (impl->display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (impl->display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (impl->display, window, False, NoEventMask, &event);
    XFlush (impl->display);
}

// Gives the keyboard focus to the root window, so the window that had it sees a focus loss.
void XDriver::focusElsewhere()
{
    XSetInputFocus (impl->display, impl->root, RevertToPointerRoot, CurrentTime);
    XSync (impl->display, False);
}

void XDriver::moveWindow (unsigned long window, int x, int y)
{
    XMoveWindow (impl->display, window, x, y);
    XFlush (impl->display);
}

//==============================================================================
void XDriver::moveTo (int x, int y)
{
    // Coordinates are those of the screen, not of a window. The server handles XTest events like
    // those of a real device, so they go to whatever window lies under the pointer.
    XTestFakeMotionEvent (impl->display, DefaultScreen (impl->display), x, y, CurrentTime);
    XFlush (impl->display);
}

void XDriver::press (int button)
{
    XTestFakeButtonEvent (impl->display, static_cast<unsigned int> (button), True, CurrentTime);
    XFlush (impl->display);
}

void XDriver::release (int button)
{
    XTestFakeButtonEvent (impl->display, static_cast<unsigned int> (button), False, CurrentTime);
    XFlush (impl->display);
}

// Starts counting drawings into the window, replacing an earlier watch, as there is one at a time.
// False when there is no display or the server lacks the damage extension.
bool XDriver::watchUpdates (unsigned long window)
{
    if (impl->display == nullptr)
        return false;
    int errorBase = 0;
    if (XDamageQueryExtension (impl->display, &impl->damageEventBase, &errorBase) == 0)
        return false;
    if (impl->damage != 0)
        XDamageDestroy (impl->display, impl->damage);

    // The server reports the whole window damaged when the watch begins, which is no drawing:
    // that report is taken away before counting starts.
    impl->damage = XDamageCreate (impl->display, window, XDamageReportNonEmpty);
    XSync (impl->display, False);
    XDamageSubtract (impl->display, impl->damage, None, None);
    XSync (impl->display, False);
    takeUpdates();
    return true;
}

// Number of damage reports since the last call, or since the watch began. Drawings that arrive
// before a report is cleared merge into it, so the count can be lower than the number of drawings.
// Other events in the queue are thrown away.
int XDriver::takeUpdates()
{
    if (impl->display == nullptr || impl->damage == 0)
        return 0;
    int updates = 0;
    XSync (impl->display, False);
    while (XPending (impl->display) > 0)
    {
        XEvent event;
        XNextEvent (impl->display, &event);
        if (event.type == impl->damageEventBase + XDamageNotify)
        {
            ++updates;
            // A new report comes only when the damage goes from empty to non-empty, so without
            // emptying it here the first report would also be the last.
            XDamageSubtract (impl->display, impl->damage, None, None);
            XSync (impl->display, False);
        }
    }
    return updates;
}

void XDriver::drag (int x0, int y0, int x1, int y1, int steps)
{
    moveTo (x0, y0);
    sync();
    press();
    sync();
    for (int i = 1; i <= steps; ++i)
    {
        // Runs from 1/steps to exactly 1, so the last move lands on the end point before the
        // release: from x 100 to 200 in 4 steps gives 125, 150, 175 and 200.
        const double t = static_cast<double> (i) / steps;
        moveTo (static_cast<int> (std::lround (x0 + (x1 - x0) * t)), static_cast<int> (std::lround (y0 + (y1 - y0) * t)));
        sync();
        // The application reads events in its own time; give it the chance to see each step
        // as a separate move, as a hand would.
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
    }
    release();
    sync();
}

void XDriver::click (int x, int y, int button)
{
    moveTo (x, y);
    sync();
    press (button);
    sync();
    release (button);
    sync();
}

namespace
{
// Presses a physical key, so the character that results depends on the keyboard layout and on
// shift. A symbol the layout has no key for is skipped. The events go to the window that has the
// focus.
void pressAndRelease (Display* display, KeySym symbol, bool shifted)
{
    const auto code = XKeysymToKeycode (display, symbol);
    if (code == 0)
        return;
    const auto shift = XKeysymToKeycode (display, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent (display, shift, True, CurrentTime);
    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent (display, shift, False, CurrentTime);
    XSync (display, False);
}
} // namespace

// Types letters, digits and spaces; other characters are skipped without notice. A capital is the
// key of its small letter with shift held: 'Q' is 16 after 'A', so XK_a + 16, shifted.
void XDriver::typeText (const std::string& text)
{
    for (const char c : text)
    {
        if (c >= 'a' && c <= 'z')
            pressAndRelease (impl->display, XK_a + static_cast<KeySym> (c - 'a'), false);
        else if (c >= 'A' && c <= 'Z')
            pressAndRelease (impl->display, XK_a + static_cast<KeySym> (c - 'A'), true);
        else if (c >= '0' && c <= '9')
            pressAndRelease (impl->display, XK_0 + static_cast<KeySym> (c - '0'), false);
        else if (c == ' ')
            pressAndRelease (impl->display, XK_space, false);
    }
}

// Takes X keysym names such as "Escape" or "Left"; an unknown name presses nothing.
void XDriver::pressKey (const std::string& keyName)
{
    const auto symbol = XStringToKeysym (keyName.c_str());
    if (symbol != NoSymbol)
        pressAndRelease (impl->display, symbol, false);
}

// For number fields: only digits, minus and point are typed, so "-12.5 dB" arrives as "-12.5".
// Return is pressed afterwards if asked for, even when the text was empty.
void XDriver::type (const std::string& text, bool thenReturn)
{
    const auto key = [this] (KeySym symbol) {
        const auto code = XKeysymToKeycode (impl->display, symbol);
        if (code == 0)
            return;
        XTestFakeKeyEvent (impl->display, code, True, CurrentTime);
        XTestFakeKeyEvent (impl->display, code, False, CurrentTime);
        XSync (impl->display, False);
    };

    for (const char c : text)
    {
        if (c >= '0' && c <= '9')
            key (XK_0 + static_cast<KeySym> (c - '0'));
        else if (c == '-')
            key (XK_minus);
        else if (c == '.')
            key (XK_period);
    }
    if (thenReturn)
        key (XK_Return);
}

// Waits until the server has processed all requests sent so far, which does not mean that the
// program under test has handled its events.
void XDriver::sync() { XSync (impl->display, False); }

//==============================================================================
qvr_test::Pixels XDriver::grab (const ScreenRect& area)
{
    qvr_test::Pixels pixels;
    // Reads from the root, so the picture is what the screen shows there, including other windows
    // lying on top. An area reaching beyond the screen makes the request fail.
    XImage* image = XGetImage (impl->display, impl->root, area.x, area.y, static_cast<unsigned int> (area.width),
                               static_cast<unsigned int> (area.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;

    pixels.width = area.width;
    pixels.height = area.height;
    pixels.rgba.resize (static_cast<size_t> (area.width) * static_cast<size_t> (area.height) * 4);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
        {
            // The shifts below fit a 24-bit layout with red in the top byte: 0xF7A010 becomes 247,
            // 160, 16. Alpha is set to opaque, as the screen has none.
            const auto value = XGetPixel (image, x, y);
            auto* p = &pixels.rgba[(static_cast<size_t> (y) * static_cast<size_t> (area.width) + static_cast<size_t> (x)) * 4];
            p[0] = static_cast<uint8_t> ((value & image->red_mask) >> 16);
            p[1] = static_cast<uint8_t> ((value & image->green_mask) >> 8);
            p[2] = static_cast<uint8_t> (value & image->blue_mask);
            p[3] = 255;
        }
    XDestroyImage (image);
    return pixels;
}

// Mean absolute difference per colour channel inside r, from 0 for equal to 255. Two pixels of
// which one differs by 30 in red alone give 30 / (3 * 2) = 5. Pictures of different size, or an
// empty r, count as entirely different. r is not clipped, so it has to lie within both pictures.
double meanDifference (const qvr_test::Pixels& a, const qvr_test::Pixels& b, const ScreenRect& r)
{
    if (a.width != b.width || a.height != b.height || r.width <= 0 || r.height <= 0)
        return 255.0;

    double sum = 0.0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
        {
            const auto p = a.at (x, y);
            const auto q = b.at (x, y);
            sum += std::abs (p.r - q.r) + std::abs (p.g - q.g) + std::abs (p.b - q.b);
        }
    return sum / (3.0 * r.width * r.height);
}

// Polls about every 5 ms and checks at least once, even with a deadline of 0. The deadline is
// looked at only between checks, so a condition that blocks can overrun it.
bool waitFor (const std::function<bool()>& condition, double deadlineSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double> (deadlineSeconds);
    for (;;)
    {
        if (condition())
            return true;
        // One last check, for a condition that came true after the check above, as when this
        // thread was held up past the deadline.
        if (Clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace editor_e2e
