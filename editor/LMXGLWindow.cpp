// X11, XCB and GLX only: kept apart from JUCE's OpenGL headers, which declare the GL functions in
// a namespace of their own.
//
// The requests here go through XCB on JUCE's connection, as checked requests: an error (a window
// its host destroyed meanwhile) comes back to the caller, or is dropped, and never reaches the
// process's X error handler, which in a plug-in is the host's and may end the process. None is
// made while this thread holds the display's lock (XLockDisplay): XCB may have to take the
// connection back from Xlib first, which waits for that lock, held by the thread that waits.

#include "editor/LMXGLWindow.h"

#include <cstdlib>
#include <optional>

#include <GL/glx.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include "platform/x11/QVRGLXConnection.h"

namespace LMXGLWindow
{
namespace
{
/** One 8-bit channel placed under a visual's mask (TrueColor and DirectColor visuals). */
uint32_t channelUnder (uint32_t value8, uint32_t mask) noexcept
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const uint32_t maximum = mask >> shift;
    return ((value8 * maximum + 127u) / 255u) << shift;
}

const xcb_visualtype_t* findVisual (xcb_connection_t* xcb, xcb_visualid_t id) noexcept
{
    for (auto screens = xcb_setup_roots_iterator (xcb_get_setup (xcb)); screens.rem > 0; xcb_screen_next (&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator (screens.data); depths.rem > 0; xcb_depth_next (&depths))
            for (auto visuals = xcb_depth_visuals_iterator (depths.data); visuals.rem > 0; xcb_visualtype_next (&visuals))
                if (visuals.data->visual_id == id)
                    return visuals.data;
    return nullptr;
}

/** A request whose error, if any, nobody needs: dropped where it arrives, without a round trip. */
void ignoreErrorOf (xcb_connection_t* xcb, xcb_void_cookie_t cookie) noexcept
{
    xcb_discard_reply (xcb, cookie.sequence);
}

/** The reply of a request, with its error (freed) turned into nothing. The error is taken
    through its pointer's address: it is read here, after the call that sets it has returned. */
template <typename Reply>
std::optional<Reply> replyOrNothing (Reply* reply, xcb_generic_error_t** error) noexcept
{
    std::free (*error);
    *error = nullptr;
    if (reply == nullptr)
        return std::nullopt;
    const Reply copy = *reply;
    std::free (reply);
    return copy;
}
} // namespace

bool setBackground (uint32_t argb) noexcept
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0)
        return false;
    auto* xcb = XGetXCBConnection (display);
    const auto drawable = static_cast<xcb_window_t> (window);

    const auto attributesCookie = xcb_get_window_attributes (xcb, drawable);
    const auto treeCookie = xcb_query_tree (xcb, drawable);
    xcb_generic_error_t* error = nullptr;
    const auto attributes = replyOrNothing (xcb_get_window_attributes_reply (xcb, attributesCookie, &error), &error);
    const auto tree = replyOrNothing (xcb_query_tree_reply (xcb, treeCookie, &error), &error);
    const auto* visual = attributes.has_value() ? findVisual (xcb, attributes->visual) : nullptr;
    if (visual == nullptr)
        return false;

    // In the order of their bits: the background pixel, then the bit gravity.
    const uint32_t values[] = { channelUnder ((argb >> 16) & 0xFFu, visual->red_mask)
                                    | channelUnder ((argb >> 8) & 0xFFu, visual->green_mask)
                                    | channelUnder (argb & 0xFFu, visual->blue_mask),
                                XCB_GRAVITY_NORTH_WEST };
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY;
    ignoreErrorOf (xcb, xcb_change_window_attributes_checked (xcb, drawable, mask, values));

    // JUCE's window of the editor, which holds this one: a host may grow it before JUCE grows
    // this one, and its area beside the old picture shows meanwhile.
    if (tree.has_value() && tree->parent != XCB_WINDOW_NONE && tree->parent != tree->root)
        ignoreErrorOf (xcb, xcb_change_window_attributes_checked (xcb, tree->parent, mask, values));
    xcb_flush (xcb);
    return true;
}

bool showCurrentWindow() noexcept
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0)
        return false;
    auto* xcb = XGetXCBConnection (display);
    ignoreErrorOf (xcb, xcb_map_window_checked (xcb, static_cast<xcb_window_t> (window)));
    xcb_flush (xcb);
    return true;
}

bool setWindowBackground (void* displayHandle, unsigned long window, uint32_t argb) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0)
        return false;
    // The visual JUCE gives its windows that are not see-through, found in what the connection
    // knows of its screen: no round trip.
    XVisualInfo visual {};
    if (XMatchVisualInfo (display, DefaultScreen (display), 24, TrueColor, &visual) == 0)
        return false;
    XSetWindowAttributes values {};
    values.background_pixel = channelUnder ((argb >> 16) & 0xFFu, static_cast<uint32_t> (visual.red_mask))
                              | channelUnder ((argb >> 8) & 0xFFu, static_cast<uint32_t> (visual.green_mask))
                              | channelUnder (argb & 0xFFu, static_cast<uint32_t> (visual.blue_mask));
    values.bit_gravity = NorthWestGravity;
    XLockDisplay (display);
    XChangeWindowAttributes (display, window, CWBackPixel | CWBitGravity, &values);
    XFlush (display);
    XUnlockDisplay (display);
    return true;
}

int hideChildWindows (void* displayHandle, unsigned long window, uint32_t argb) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0)
        return 0;
    // A connection of its own: its round trips never meet the render thread's on JUCE's.
    auto* xcb = xcb_connect (DisplayString (display), nullptr);
    if (xcb_connection_has_error (xcb) != 0)
    {
        xcb_disconnect (xcb);
        return 0;
    }
    int hidden = 0;
    xcb_generic_error_t* error = nullptr;
    auto* tree = xcb_query_tree_reply (xcb, xcb_query_tree (xcb, static_cast<xcb_window_t> (window)), &error);
    std::free (error);
    if (tree != nullptr)
    {
        const auto* children = xcb_query_tree_children (tree);
        for (int i = 0; i < xcb_query_tree_children_length (tree); ++i)
        {
            error = nullptr;
            const auto attributes = replyOrNothing (xcb_get_window_attributes_reply (xcb, xcb_get_window_attributes (xcb, children[i]), &error), &error);
            // The OpenGL window draws; JUCE's other children of its window take input only.
            if (! attributes.has_value() || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                continue;
            if (const auto* visual = findVisual (xcb, attributes->visual))
            {
                // In the order of their bits: the background pixel, then the bit gravity.
                const uint32_t values[] = { channelUnder ((argb >> 16) & 0xFFu, visual->red_mask)
                                                | channelUnder ((argb >> 8) & 0xFFu, visual->green_mask)
                                                | channelUnder (argb & 0xFFu, visual->blue_mask),
                                            XCB_GRAVITY_NORTH_WEST };
                ignoreErrorOf (xcb, xcb_change_window_attributes_checked (xcb, children[i], XCB_CW_BACK_PIXEL | XCB_CW_BIT_GRAVITY, values));
            }
            ignoreErrorOf (xcb, xcb_unmap_window_checked (xcb, children[i]));
            ++hidden;
        }
        std::free (tree);
    }
    // Done by the server before the render thread, on JUCE's connection, may show it again.
    error = nullptr;
    std::free (xcb_get_input_focus_reply (xcb, xcb_get_input_focus (xcb), &error));
    std::free (error);
    xcb_disconnect (xcb);
    return hidden;
}

void* currentDisplay() noexcept
{
    // The context is made on a connection of the process's own while an editor is open; the
    // windows and their events are JUCE's.
    return QVRGLXConnection::standsFor (glXGetCurrentDisplay());
}

bool currentWindowSize (int& width, int& height) noexcept
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0)
        return false;

    auto* xcb = XGetXCBConnection (display);
    xcb_generic_error_t* error = nullptr;
    const auto geometry = replyOrNothing (xcb_get_geometry_reply (xcb, xcb_get_geometry (xcb, static_cast<xcb_drawable_t> (window)), &error), &error);
    if (! geometry.has_value())
        return false;
    width = geometry->width;
    height = geometry->height;
    return true;
}

unsigned long currentDrawable() noexcept
{
    return glXGetCurrentDrawable();
}

bool eventsWaiting (void* displayHandle) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr)
        return false;
    // After reading: what XCB holds, and what the socket holds, is moved into Xlib's queue and
    // counted, without waiting for anything to arrive.
    return XEventsQueued (display, QueuedAfterReading) > 0;
}

bool focusEventWaiting (void* displayHandle, unsigned long window) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || window == 0)
        return false;

    struct Search
    {
        unsigned long window;
        bool found;
    } search { window, false };
    // Xlib offers every queued event to the predicate, then reads what the socket holds and
    // offers that too; an event the predicate refuses stays in the queue.
    XEvent unused;
    XCheckIfEvent (
        display, &unused,
        [] (Display*, XEvent* event, XPointer argument) -> Bool {
            auto& s = *reinterpret_cast<Search*> (argument);
            if (event->type == FocusIn && event->xfocus.window == s.window)
                s.found = true;
            return False;
        },
        reinterpret_cast<XPointer> (&search));
    return search.found;
}

int connectionNumber (void* displayHandle) noexcept
{
    return displayHandle != nullptr ? XConnectionNumber (static_cast<Display*> (displayHandle)) : -1;
}

void waitForServer (void* displayHandle) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr)
        return;
    // Through XCB, which takes the connection back from Xlib first, and so sends what Xlib holds
    // before its own request; the events that come meanwhile stay in XCB's queue, as the
    // render thread's requests left them before (see eventsWaiting).
    auto* xcb = XGetXCBConnection (display);
    xcb_generic_error_t* error = nullptr;
    std::free (xcb_get_input_focus_reply (xcb, xcb_get_input_focus (xcb), &error));
    std::free (error);
}
} // namespace LMXGLWindow
