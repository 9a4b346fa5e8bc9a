// XCB only: kept apart from JUCE's headers, whose names collide with X11's macros.
//
// The requests go through XCB on JUCE's connection, as requests whose errors come back with
// their replies: an error (a window the host destroyed meanwhile) is an answer, here, and never
// reaches the process's X error handler, which in a plug-in is the host's. None is made while
// this thread holds the display's lock (XLockDisplay): XCB may have to take the connection back
// from Xlib first, which waits for that lock.

#include "editor/LMXHostWindow.h"

#include <cstdlib>
#include <memory>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

namespace LMXHostWindow
{
namespace
{
/** A reply or error XCB allocated, freed with it. */
template <typename T>
using Owned = std::unique_ptr<T, decltype (&std::free)>;

template <typename T>
Owned<T> own (T* allocated) noexcept
{
    return Owned<T> (allocated, &std::free);
}

xcb_connection_t* connectionOf (void* display) noexcept
{
    return display != nullptr ? XGetXCBConnection (static_cast<Display*> (display)) : nullptr;
}

std::optional<Size> geometryOf (xcb_connection_t* xcb, xcb_window_t window) noexcept
{
    xcb_generic_error_t* error = nullptr;
    const auto geometry = own (xcb_get_geometry_reply (xcb, xcb_get_geometry (xcb, window), &error));
    const auto dropped = own (error);
    if (geometry == nullptr)
        return std::nullopt;
    return Size { geometry->width, geometry->height };
}
} // namespace

std::optional<Size> sizeOf (void* display, unsigned long window) noexcept
{
    auto* xcb = connectionOf (display);
    if (xcb == nullptr || window == 0)
        return std::nullopt;
    return geometryOf (xcb, static_cast<xcb_window_t> (window));
}

std::optional<Position> screenPositionOf (void* display, unsigned long window) noexcept
{
    auto* xcb = connectionOf (display);
    if (xcb == nullptr || window == 0)
        return std::nullopt;
    const auto root = static_cast<xcb_window_t> (DefaultRootWindow (static_cast<Display*> (display)));
    xcb_generic_error_t* error = nullptr;
    const auto translated = own (xcb_translate_coordinates_reply (
        xcb, xcb_translate_coordinates (xcb, static_cast<xcb_window_t> (window), root, 0, 0), &error));
    const auto dropped = own (error);
    if (translated == nullptr)
        return std::nullopt;
    return Position { translated->dst_x, translated->dst_y };
}

std::optional<Size> containerSizeOf (void* display, unsigned long window) noexcept
{
    if (const auto container = containerOf (display, window))
        return container->size;
    return std::nullopt;
}

std::optional<Container> containerOf (void* display, unsigned long window) noexcept
{
    auto* xcb = connectionOf (display);
    if (xcb == nullptr || window == 0)
        return std::nullopt;

    xcb_generic_error_t* error = nullptr;
    const auto tree = own (xcb_query_tree_reply (xcb, xcb_query_tree (xcb, static_cast<xcb_window_t> (window)), &error));
    const auto dropped = own (error);
    if (tree == nullptr || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
        return std::nullopt;
    const auto size = geometryOf (xcb, tree->parent);
    if (! size.has_value())
        return std::nullopt;
    return Container { tree->parent, *size };
}

std::optional<Size> otherScreenSizeOf (void* display) noexcept
{
    auto* xlib = static_cast<Display*> (display);
    if (xlib == nullptr || DefaultScreen (xlib) == 0)
        return std::nullopt;
    return Size { DisplayWidth (xlib, DefaultScreen (xlib)), DisplayHeight (xlib, DefaultScreen (xlib)) };
}

std::optional<Area> workAreaOf (void* display) noexcept
{
    auto* xcb = connectionOf (display);
    if (xcb == nullptr)
        return std::nullopt;

    static constexpr char name[] = "_NET_WORKAREA";
    xcb_generic_error_t* error = nullptr;
    const auto atom = own (xcb_intern_atom_reply (xcb, xcb_intern_atom (xcb, 1, sizeof (name) - 1, name), &error));
    const auto atomError = own (error);
    if (atom == nullptr || atom->atom == XCB_ATOM_NONE)
        return std::nullopt;

    // The first desktop's area: four 32-bit values, on the root of the display's default screen
    // (the one JUCE's windows are on: the second on a display named ":0.1"), not the server's
    // first.
    const auto root = static_cast<xcb_window_t> (DefaultRootWindow (static_cast<Display*> (display)));
    const auto property = own (xcb_get_property_reply (xcb, xcb_get_property (xcb, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4), &error));
    const auto propertyError = own (error);
    if (property == nullptr || property->type != XCB_ATOM_CARDINAL || property->format != 32 || xcb_get_property_value_length (property.get()) != 16)
        return std::nullopt;
    const auto* values = static_cast<const uint32_t*> (xcb_get_property_value (property.get()));
    const auto asInt = [] (uint32_t v) { return static_cast<int> (static_cast<int32_t> (v)); };
    if (asInt (values[2]) <= 0 || asInt (values[3]) <= 0)
        return std::nullopt;
    return Area { asInt (values[0]), asInt (values[1]), asInt (values[2]), asInt (values[3]) };
}

bool publishNaturalSize (void* display, unsigned long window, Size size) noexcept
{
    auto* xcb = connectionOf (display);
    if (xcb == nullptr || window == 0 || size.width <= 0 || size.height <= 0)
        return false;
    const auto target = static_cast<xcb_window_t> (window);

    // JUCE writes the position and size on every move or resize, replacing the whole
    // property: the base size is added to what it wrote.
    xcb_size_hints_t hints {};
    xcb_generic_error_t* error = nullptr;
    if (xcb_icccm_get_wm_normal_hints_reply (xcb, xcb_icccm_get_wm_normal_hints (xcb, target), &hints, &error) == 0)
        hints = {};
    std::free (error);

    // Written only when JUCE has written over it: every change is an event to the host and to
    // the window manager.
    if ((hints.flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE) != 0 && hints.base_width == size.width && hints.base_height == size.height)
        return true;
    xcb_icccm_size_hints_set_base_size (&hints, size.width, size.height);
    // Waited for (a round trip): the host reads the hints on a connection of its own as soon as
    // it hears of the editor's size, and the server must have them by then. The error of a
    // window gone meanwhile comes back here and is dropped.
    std::free (xcb_request_check (xcb, xcb_icccm_set_wm_normal_hints_checked (xcb, target, &hints)));
    return true;
}
} // namespace LMXHostWindow
