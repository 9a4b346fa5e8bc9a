#pragma once

#include <optional>

/** The window a plug-in host embeds the editor's window in, as the X server sees it.

    A host gives the editor's window a parent of its own and sizes that parent after the
    editor's size, or not: some hosts keep their window at the size it opened at, others at a
    minimum size, and say nothing of it to the plug-in. What the user sees of the editor is
    the part of its window inside that parent, so the editor compares the two sizes.

    LV2 hosts that embed the window through GTK take its natural size from the window's size
    hints (the base size) and otherwise keep the size it had when it was embedded, so they
    grow with the editor but never shrink back; the editor publishes its size there.

    Threads: the message thread, not while it holds the display's lock. `display` is JUCE's X
    connection (the one the editor's OpenGL context draws through); `window` the X window of the
    editor's peer. An error of these requests (a window its host destroyed meanwhile) comes back
    to the caller as no answer and never reaches the process's X error handler.
*/
namespace LMXHostWindow
{
struct Size
{
    int width = 0;
    int height = 0;

    bool operator== (const Size&) const = default;
};

/** The size of `window` in pixels; nothing when the server does not know it. */
std::optional<Size> sizeOf (void* display, unsigned long window) noexcept;

/** The size of the window that holds `window`, when that is a window of the host's and not
    the screen's root; nothing otherwise. */
std::optional<Size> containerSizeOf (void* display, unsigned long window) noexcept;

/** The window that holds `window` and its size. */
struct Container
{
    unsigned long window = 0;
    Size size;

    bool operator== (const Container&) const = default;
};

/** The window that holds `window`, when that is a window of the host's and not the screen's
    root, with its size; nothing otherwise. */
std::optional<Container> containerOf (void* display, unsigned long window) noexcept;

/** A point of the screen in pixels. */
struct Position
{
    int x = 0, y = 0;

    bool operator== (const Position&) const = default;
};

/** Where the top-left corner of `window` lies on the screen now (one round trip); nothing when
    the server does not know the window. A window inside a host's moves with the host's. */
std::optional<Position> screenPositionOf (void* display, unsigned long window) noexcept;

/** An area of the screen in pixels. */
struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** The size of the display's default screen in pixels, when that is not the server's first
    screen (a display named ":0.1"); nothing on the first screen, or without a display. JUCE
    describes the monitors of the first screen alone, wherever its windows are: it lists every
    screen's monitors at the same origin and gives the others no area. */
std::optional<Size> otherScreenSizeOf (void* display) noexcept;

/** The desktop's work area (the screen less its panels) as the window manager declares it on
    the root window of the display's default screen (_NET_WORKAREA); nothing when none is
    declared. */
std::optional<Area> workAreaOf (void* display) noexcept;

/** Adds `size` as the window's base size to the size hints JUCE keeps on it (its position
    and size), so that a host that asks the window for its natural size gets the editor's;
    hints that already hold it are left as they are. False when there is no display or window. */
bool publishNaturalSize (void* display, unsigned long window, Size size) noexcept;
} // namespace LMXHostWindow
