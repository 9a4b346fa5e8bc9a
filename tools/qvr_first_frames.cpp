// qvr_first_frames: what the screen shows over a window from the moment it appears, as a user
// would see it: every change of the screen is grabbed (the DAMAGE extension reports each drawing,
// the root's structure events each window mapped or moved; a window mapped without a background
// draws nothing and leaves what was there), from before the window is mapped until <seconds>
// after. At the end the area is the largest window inside the one named (the embedded editor's,
// in a host's dialog), and each distinct picture of that area is written as a PNG with one line:
//
//   frame <n> at <ms> ms: <b> % background, <f> % final, <o> % other; the host's window around it <h> % changed
//
// <ms> counted from the window's map, "final" the pixels that match the area's last picture,
// "background" those of the colour given (the editor's), and the last figure the part of the
// named window outside the area that differs from the picture before the map (what the host has
// drawn of its own by then). The frame before the map is frame 0.
//
// Usage: qvr_first_frames <window name> <seconds> <output folder> [<background RRGGBB>] [<wait seconds>]
// Exit status 2 when no such window showed up within <wait seconds> (default 60), 1 for other
// failures.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <png.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

namespace
{
using Clock = std::chrono::steady_clock;

int ignoreErrors (Display*, XErrorEvent*) { return 0; }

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
        if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
            && data != nullptr && format == 8)
            title.assign (reinterpret_cast<const char*> (data), count);
        if (data != nullptr)
            XFree (data);
        if (! title.empty())
            return title;
    }
    return {};
}

std::vector<Window> childrenOf (Display* display, Window parent)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) != 0 && children != nullptr)
    {
        found.assign (children, children + count);
        XFree (children);
    }
    return found;
}

bool isViewable (Display* display, Window window)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

/** The first viewable window below `parent` named `name`, depth first; 0 for none. */
Window findWindow (Display* display, Window parent, const std::string& name)
{
    for (const auto child : childrenOf (display, parent))
    {
        if (isViewable (display, child) && titleOf (display, child) == name)
            return child;
        if (const auto found = findWindow (display, child, name))
            return found;
    }
    return 0;
}

struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** The largest viewable window inside `window` (the shallowest of equal ones), on the screen. */
Area largestInside (Display* display, Window window)
{
    Area best;
    long bestArea = 0;
    std::vector<Window> level = childrenOf (display, window);
    while (! level.empty())
    {
        std::vector<Window> next;
        for (const auto w : level)
        {
            XWindowAttributes a {};
            if (XGetWindowAttributes (display, w, &a) == 0 || a.map_state != IsViewable)
                continue;
            const long area = static_cast<long> (a.width) * a.height;
            if (a.c_class == InputOutput && area > bestArea)
            {
                Window child = 0;
                int x = 0, y = 0;
                XTranslateCoordinates (display, w, DefaultRootWindow (display), 0, 0, &x, &y, &child);
                best = { x, y, a.width, a.height };
                bestArea = area;
            }
            const auto below = childrenOf (display, w);
            next.insert (next.end(), below.begin(), below.end());
        }
        level = std::move (next);
    }
    return best;
}

struct Grab
{
    double ms = 0.0;
    std::vector<uint32_t> pixels;
};

bool writePng (const std::string& path, const uint32_t* pixels, int stride, Area area)
{
    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (file);
        return false;
    }
    png_init_io (png, file);
    png_set_IHDR (png, info, static_cast<png_uint_32> (area.width), static_cast<png_uint_32> (area.height), 8, PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    std::vector<png_byte> row (static_cast<size_t> (area.width) * 3);
    for (int y = 0; y < area.height; ++y)
    {
        for (int x = 0; x < area.width; ++x)
        {
            const auto p = pixels[static_cast<size_t> (area.y + y) * static_cast<size_t> (stride) + static_cast<size_t> (area.x + x)];
            row[static_cast<size_t> (x) * 3] = static_cast<png_byte> ((p >> 16) & 0xff);
            row[static_cast<size_t> (x) * 3 + 1] = static_cast<png_byte> ((p >> 8) & 0xff);
            row[static_cast<size_t> (x) * 3 + 2] = static_cast<png_byte> (p & 0xff);
        }
        png_write_row (png, row.data());
    }
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    std::fclose (file);
    return true;
}

bool near (uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs (static_cast<int> ((a >> shift) & 0xff) - static_cast<int> ((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <window name> <seconds> <output folder> [<background RRGGBB>] [<wait seconds>]\n", argv[0]);
        return 1;
    }
    const std::string name = argv[1];
    const double seconds = std::atof (argv[2]);
    const std::filesystem::path folder = argv[3];
    const bool haveBackground = argc > 4 && std::strlen (argv[4]) > 0;
    const uint32_t background = haveBackground ? static_cast<uint32_t> (std::strtoul (argv[4], nullptr, 16)) : 0u;
    const double waitSeconds = argc > 5 ? std::atof (argv[5]) : 60.0;
    std::filesystem::create_directories (folder);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler (ignoreErrors);
    int damageEvents = 0, damageErrors = 0;
    if (XDamageQueryExtension (display, &damageEvents, &damageErrors) == 0 || XShmQueryExtension (display) == 0)
    {
        std::fprintf (stderr, "the X server lacks DAMAGE or MIT-SHM\n");
        return 1;
    }
    const Window root = DefaultRootWindow (display);
    const int screen = DefaultScreen (display);
    const int width = DisplayWidth (display, screen), height = DisplayHeight (display, screen);

    XShmSegmentInfo segment {};
    XImage* image = XShmCreateImage (display, DefaultVisual (display, screen), static_cast<unsigned int> (DefaultDepth (display, screen)), ZPixmap,
                                     nullptr, &segment, static_cast<unsigned int> (width), static_cast<unsigned int> (height));
    if (image == nullptr || image->bits_per_pixel != 32)
    {
        std::fprintf (stderr, "no 32-bit image of the screen\n");
        return 1;
    }
    segment.shmid = shmget (IPC_PRIVATE, static_cast<size_t> (image->bytes_per_line) * static_cast<size_t> (height), IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*> (shmat (segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach (display, &segment);
    XSync (display, False);
    shmctl (segment.shmid, IPC_RMID, nullptr);
    const int stride = image->bytes_per_line / 4;

    // Every drawing on the screen (the root's damage covers its inferiors'), and every window
    // mapped, moved or resized among the root's children.
    const Damage damage = XDamageCreate (display, root, XDamageReportNonEmpty);
    XSelectInput (display, root, SubstructureNotifyMask);
    XSync (display, False);

    std::vector<Grab> grabs;
    Grab before;
    Window window = 0;
    Clock::time_point mapped {};
    const auto waitEnd = Clock::now() + std::chrono::duration<double> (waitSeconds);
    Clock::time_point end = Clock::time_point::max();
    Clock::time_point nextLook = Clock::now();
    while (Clock::now() < end)
    {
        bool structure = false;
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == damageEvents + XDamageNotify)
                XDamageSubtract (display, damage, None, None);
            else
                structure = true;
        }
        if (window == 0 && (structure || Clock::now() >= nextLook))
        {
            window = findWindow (display, root, name);
            nextLook = Clock::now() + std::chrono::milliseconds (20);
            if (window != 0)
            {
                mapped = Clock::now();
                end = mapped + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
                // What the screen showed before: the last grab.
                grabs.push_back (std::move (before));
                grabs.back().ms = -1.0;
            }
            else if (Clock::now() > waitEnd)
            {
                std::fprintf (stderr, "no window named \"%s\"\n", name.c_str());
                return 2;
            }
        }

        XShmGetImage (display, root, image, 0, 0, AllPlanes);
        const auto* pixels = reinterpret_cast<const uint32_t*> (image->data);
        auto& last = window == 0 ? before : grabs.back();
        if (last.pixels.empty() || std::memcmp (last.pixels.data(), pixels, last.pixels.size() * 4) != 0)
        {
            Grab grab;
            grab.ms = window == 0 ? -1.0 : std::chrono::duration<double, std::milli> (Clock::now() - mapped).count();
            grab.pixels.assign (pixels, pixels + static_cast<size_t> (stride) * static_cast<size_t> (height));
            if (window == 0)
                before = std::move (grab);
            else
                grabs.push_back (std::move (grab));
        }

        pollfd connection { ConnectionNumber (display), POLLIN, 0 };
        if (XPending (display) == 0)
            poll (&connection, 1, 2);
    }

    const auto area = largestInside (display, window);
    // The host's own window around the area, on the screen: what the host draws of its own.
    Area host;
    {
        XWindowAttributes a {};
        Window child = 0;
        XGetWindowAttributes (display, window, &a);
        XTranslateCoordinates (display, window, root, 0, 0, &host.x, &host.y, &child);
        host.width = a.width;
        host.height = a.height;
    }
    if (area.width <= 0 || area.height <= 0 || grabs.size() < 2)
    {
        std::fprintf (stderr, "no window inside \"%s\", or nothing grabbed\n", name.c_str());
        return 1;
    }
    std::printf ("area %d x %d at %d, %d; %zu pictures\n", area.width, area.height, area.x, area.y, grabs.size());

    const auto& final = grabs.back().pixels;
    const uint32_t* previous = nullptr;
    int written = 0;
    for (size_t i = 0; i < grabs.size(); ++i)
    {
        const auto& p = grabs[i].pixels;
        // Only pictures in which the area changed.
        bool changed = previous == nullptr;
        long backgroundCount = 0, finalCount = 0, hostChanged = 0, hostTotal = 0;
        const auto& before = grabs.front().pixels;
        for (int y = std::max (0, host.y); y < std::min (height, host.y + host.height); ++y)
            for (int x = std::max (0, host.x); x < std::min (width, host.x + host.width); ++x)
            {
                if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height)
                    continue;
                const auto index = static_cast<size_t> (y) * static_cast<size_t> (stride) + static_cast<size_t> (x);
                ++hostTotal;
                if ((p[index] & 0xFFFFFFu) != (before[index] & 0xFFFFFFu))
                    ++hostChanged;
            }
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
            {
                const auto index = static_cast<size_t> (y) * static_cast<size_t> (stride) + static_cast<size_t> (x);
                const auto pixel = p[index] & 0xFFFFFFu;
                if (previous != nullptr && (previous[index] & 0xFFFFFFu) != pixel)
                    changed = true;
                if (haveBackground && near (pixel, background, 2))
                    ++backgroundCount;
                else if (near (pixel, final[index] & 0xFFFFFFu, 8))
                    ++finalCount;
            }
        if (! changed)
            continue;
        previous = p.data();
        const double total = static_cast<double> (area.width) * area.height;
        char file[64];
        std::snprintf (file, sizeof (file), "frame-%03d.png", written);
        writePng ((folder / file).string(), p.data(), stride, area);
        std::printf ("frame %d at %.1f ms: %.1f %% background, %.1f %% final, %.1f %% other; the host's window around it %.1f %% changed\n",
                     written, grabs[i].ms, 100.0 * static_cast<double> (backgroundCount) / total,
                     100.0 * static_cast<double> (finalCount) / total,
                     100.0 * static_cast<double> (total - static_cast<double> (backgroundCount + finalCount)) / total,
                     hostTotal > 0 ? 100.0 * static_cast<double> (hostChanged) / static_cast<double> (hostTotal) : 0.0);
        ++written;
    }

    XDamageDestroy (display, damage);
    XShmDetach (display, &segment);
    // The segment is not Xlib's to free.
    image->data = nullptr;
    XDestroyImage (image);
    shmdt (segment.shmaddr);
    XCloseDisplay (display);
    return 0;
}
