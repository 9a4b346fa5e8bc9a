#pragma once

// What a user sees of a window from the moment it is mapped: every picture the screen shows
// over it, grabbed as the X server reports drawing. Header only, for the LV2 UI tests' hosts.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

// JUCE's headers (in the test support's) before X11's, whose macros take JUCE's names.
#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <xcb/xcb.h>

namespace lv2_test
{
/** Records what the screen shows over a window while the window is viewable: a thread with a
    connection of its own grabs the screen's pixels over the window each time the server reports
    drawing anywhere on the screen (the root window's damage covers every window's) or a window
    changing, and keeps each picture that differs from the one before. A window mapped without a
    background of its own draws nothing: the screen then shows there what it showed before, and
    that is what the first picture holds. Drawing the grab does not catch (a picture shown for
    less time than a grab takes, a millisecond or two) is not recorded. */
class ScreenRecorder
{
public:
    /** Starts recording over `window`; isRecording() says whether the server can report drawing. */
    explicit ScreenRecorder (unsigned long window) : watched (window)
    {
        display = static_cast<Display*> (qvr_test::openDisplay());
        int errorBase = 0;
        if (display == nullptr || ! XDamageQueryExtension (display, &damageEvents, &errorBase))
            return;
        const auto root = DefaultRootWindow (display);
        damage = XDamageCreate (display, root, XDamageReportNonEmpty);
        XSelectInput (display, root, SubstructureNotifyMask);
        XSync (display, False);
        recorder = std::thread ([this] { record(); });
    }

    ~ScreenRecorder() { stop(); }

    ScreenRecorder (const ScreenRecorder&) = delete;
    ScreenRecorder& operator= (const ScreenRecorder&) = delete;

    bool isRecording() const noexcept { return damage != 0; }

    /** The pictures recorded so far, in the order the screen showed them. Any thread. */
    std::vector<qvr_test::Pixels> pictures() const
    {
        const std::lock_guard lock (mutex);
        return recorded;
    }

    /** Ends the recording; the pictures stay. */
    void stop()
    {
        stopping.store (true);
        if (recorder.joinable())
            recorder.join();
        if (display != nullptr)
        {
            if (damage != 0)
                XDamageDestroy (display, damage);
            XCloseDisplay (display);
        }
        display = nullptr;
        damage = 0;
    }

private:
    void record()
    {
        while (! stopping.load())
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                if (event.type == damageEvents + XDamageNotify)
                    XDamageSubtract (display, damage, None, None);
            }
            grab();
            // The next report, or a look now and then for what reports nothing (a window
            // mapped without a background).
            pollfd connection { ConnectionNumber (display), POLLIN, 0 };
            if (XPending (display) == 0)
                poll (&connection, 1, 5);
        }
    }

    void grab()
    {
        // Through XCB, whose errors come back with the replies: the window may be gone, and an
        // error must never reach the process's handler, which the tests count.
        auto* xcb = XGetXCBConnection (display);
        const auto screen = xcb_setup_roots_iterator (xcb_get_setup (xcb)).data;
        const auto window = static_cast<xcb_window_t> (watched);
        xcb_generic_error_t* error = nullptr;
        auto* attributes = xcb_get_window_attributes_reply (xcb, xcb_get_window_attributes (xcb, window), &error);
        std::free (error);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free (attributes);
        if (! viewable)
            return;
        error = nullptr;
        auto* geometry = xcb_get_geometry_reply (xcb, xcb_get_geometry (xcb, window), &error);
        std::free (error);
        error = nullptr;
        auto* place = xcb_translate_coordinates_reply (xcb, xcb_translate_coordinates (xcb, window, screen->root, 0, 0), &error);
        std::free (error);
        if (geometry == nullptr || place == nullptr)
        {
            std::free (geometry);
            std::free (place);
            return;
        }
        const int width = geometry->width, height = geometry->height, x = place->dst_x, y = place->dst_y;
        std::free (geometry);
        std::free (place);
        // Only what lies on the screen: the server refuses an image beyond it.
        if (x < 0 || y < 0 || x + width > screen->width_in_pixels || y + height > screen->height_in_pixels)
            return;
        error = nullptr;
        auto* image = xcb_get_image_reply (xcb,
                                           xcb_get_image (xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t> (x),
                                                          static_cast<int16_t> (y), static_cast<uint16_t> (width),
                                                          static_cast<uint16_t> (height), ~0u),
                                           &error);
        std::free (error);
        if (image == nullptr)
            return;
        qvr_test::Pixels picture;
        // 32 bits a pixel, blue in the lowest byte, as the test's Xvfb has its 24-bit screen.
        if (static_cast<size_t> (xcb_get_image_data_length (image)) == static_cast<size_t> (width) * static_cast<size_t> (height) * 4)
        {
            picture.width = width;
            picture.height = height;
            picture.rgba.resize (static_cast<size_t> (width) * static_cast<size_t> (height) * 4);
            const auto* data = xcb_get_image_data (image);
            for (size_t i = 0; i < picture.rgba.size(); i += 4)
            {
                picture.rgba[i] = data[i + 2];
                picture.rgba[i + 1] = data[i + 1];
                picture.rgba[i + 2] = data[i];
                picture.rgba[i + 3] = 255;
            }
        }
        std::free (image);
        if (picture.width == 0)
            return;

        const std::lock_guard lock (mutex);
        if (recorded.empty() || recorded.back().width != picture.width || recorded.back().height != picture.height
            || recorded.back().rgba != picture.rgba)
            recorded.push_back (std::move (picture));
    }

    const unsigned long watched;
    Display* display = nullptr;
    int damageEvents = 0;
    Damage damage = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex mutex;
    std::vector<qvr_test::Pixels> recorded;
    std::thread recorder;
};

//==============================================================================
/** A window over the whole screen in one colour, under every window mapped after it: what an
    open menu left on the screen for a window that shows nothing of its own (Audacity's dialog
    opens where its Effect menu was). */
class ScreenCover
{
public:
    explicit ScreenCover (uint32_t argb)
    {
        display = static_cast<Display*> (qvr_test::openDisplay());
        if (display == nullptr)
            return;
        const int screen = DefaultScreen (display);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = argb & 0xFFFFFFu;
        window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, static_cast<unsigned int> (DisplayWidth (display, screen)),
                                static_cast<unsigned int> (DisplayHeight (display, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~ScreenCover()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    ScreenCover (const ScreenCover&) = delete;
    ScreenCover& operator= (const ScreenCover&) = delete;

private:
    Display* display = nullptr;
    Window window = 0;
};

/** Whether every pixel of the picture is the colour (ARGB, alpha ignored), give or take
    `tolerance` in each channel. */
inline bool isAll (const qvr_test::Pixels& picture, uint32_t argb, int tolerance = 2)
{
    const int r = static_cast<int> ((argb >> 16) & 0xFFu), g = static_cast<int> ((argb >> 8) & 0xFFu), b = static_cast<int> (argb & 0xFFu);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (const auto c = picture.at (x, y); std::abs (c.r - r) > tolerance || std::abs (c.g - g) > tolerance || std::abs (c.b - b) > tolerance)
                return false;
    return picture.width > 0;
}

/** Whether the editor's filter graph (in the right strip, under the logo button: 446 to 496
    across, 58 to 115 down, in its units) holds its curve, white on dark teal: the meters and
    graphs are drawn, as they are from the second frame of an editor on. `scale`: pixels per
    unit. */
inline bool showsFilterGraph (const qvr_test::Pixels& picture, float scale)
{
    int light = 0;
    for (int y = static_cast<int> (58.0f * scale); y < static_cast<int> (115.0f * scale) && y < picture.height; ++y)
        for (int x = static_cast<int> (446.0f * scale); x < static_cast<int> (496.0f * scale) && x < picture.width; ++x)
            if (const auto c = picture.at (x, y); c.r > 200 && c.g > 200 && c.b > 200)
                ++light;
    return light >= static_cast<int> (10.0f * scale);
}

/** Whether the picture is the editor's whole at a size: as large as the editor's window at
    that scale (`scale` pixels a unit), the right strip's dark teal at its top and bottom where
    the picture at that scale has them (not the background beside a smaller picture), and the
    filter graph drawn. */
inline bool showsWholeEditor (const qvr_test::Pixels& picture, int width, int height, float scale)
{
    if (picture.width != width || picture.height != height)
        return false;
    const auto teal = [&] (float x, float y)
    {
        const auto c = picture.at (static_cast<int> (x * scale), static_cast<int> (y * scale));
        return c.r < 120 && c.g > c.r + 15;
    };
    return teal (495, 10) && teal (495, 335) && showsFilterGraph (picture, scale);
}
} // namespace lv2_test
