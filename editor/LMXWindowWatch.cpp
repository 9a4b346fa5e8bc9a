// XCB only: kept apart from JUCE's headers, whose names collide with X11's macros.

#include "editor/LMXWindowWatch.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include "platform/x11/QVRLostWindows.h"

namespace
{
/** A reply or error XCB allocated, freed with its owner and looked at only before. */
template <typename T>
using Owned = std::unique_ptr<T, decltype (&std::free)>;
} // namespace

struct LMXWindowWatch::Connection
{
    /** A connection of the watch's own to the display of that name; one that could not be made
        reports an error (isOpen is false). */
    explicit Connection (const std::string& name) : displayName (name), xcb (xcb_connect (name.c_str(), nullptr)), owned (true) {}

    /** The watched display's own connection, borrowed: requests only, never events, since an
        event mask selected on it would replace the one its owner selected. */
    explicit Connection (xcb_connection_t* borrowed) : xcb (borrowed), owned (false) {}

    ~Connection()
    {
        if (owned)
            xcb_disconnect (xcb);
    }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    bool isOpen() const noexcept { return xcb != nullptr && xcb_connection_has_error (xcb) == 0; }

    /** Selects the structure events of `window` and of the windows inside it on this connection
        (none for a mask of 0); false when the server refused, for a window that does not exist. */
    bool selectEvents (xcb_window_t window, uint32_t mask) noexcept
    {
        const auto cookie = xcb_change_window_attributes_checked (xcb, window, XCB_CW_EVENT_MASK, &mask);
        const Owned<xcb_generic_error_t> error (xcb_request_check (xcb, cookie), &std::free);
        return error == nullptr;
    }

    /** Whether the server knows the window (one round trip). */
    bool exists (xcb_window_t window) noexcept
    {
        xcb_generic_error_t* error = nullptr;
        const Owned<xcb_get_geometry_reply_t> geometry (xcb_get_geometry_reply (xcb, xcb_get_geometry (xcb, window), &error), &std::free);
        const Owned<xcb_generic_error_t> dropped (error, &std::free);
        return geometry != nullptr;
    }

    /** Stops the notices of `window` to this connection; nothing for one that is gone. */
    void deselect (xcb_window_t window) noexcept
    {
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_discard_reply (xcb, xcb_change_window_attributes_checked (xcb, window, XCB_CW_EVENT_MASK, &none).sequence);
    }

    /** Whether the window is mapped (one round trip); nothing for a window that is gone. */
    std::optional<bool> isMapped (xcb_window_t window) noexcept
    {
        xcb_generic_error_t* error = nullptr;
        const Owned<xcb_get_window_attributes_reply_t> attributes (
            xcb_get_window_attributes_reply (xcb, xcb_get_window_attributes (xcb, window), &error), &std::free);
        const Owned<xcb_generic_error_t> dropped (error, &std::free);
        if (attributes == nullptr)
            return std::nullopt;
        return attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }

    /** The window's parent, or nothing for one whose parent is the root, or that is gone (one
        round trip). */
    std::optional<xcb_window_t> parentBelowRoot (xcb_window_t window) noexcept
    {
        xcb_generic_error_t* error = nullptr;
        const Owned<xcb_query_tree_reply_t> tree (xcb_query_tree_reply (xcb, xcb_query_tree (xcb, window), &error), &std::free);
        const Owned<xcb_generic_error_t> dropped (error, &std::free);
        if (tree == nullptr || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            return std::nullopt;
        return tree->parent;
    }

    /** The windows inside `window` now (one round trip); none for a window that is gone. */
    std::vector<unsigned long> childrenOf (xcb_window_t window) noexcept
    {
        std::vector<unsigned long> children;
        xcb_generic_error_t* error = nullptr;
        auto* tree = xcb_query_tree_reply (xcb, xcb_query_tree (xcb, window), &error);
        std::free (error);
        if (tree == nullptr)
            return children;
        try
        {
            const auto* ids = xcb_query_tree_children (tree);
            children.assign (ids, ids + xcb_query_tree_children_length (tree));
        }
        catch (...)
        {
            children.clear();
        }
        std::free (tree);
        return children;
    }

    const std::string displayName;
    xcb_connection_t* const xcb;
    const bool owned;
};

LMXWindowWatch::LMXWindowWatch() = default;

LMXWindowWatch::~LMXWindowWatch()
{
    const std::lock_guard<std::mutex> held (lock);
    releaseWindows();
}

bool LMXWindowWatch::hasOwnConnection() const noexcept
{
    return connection != nullptr && connection->owned;
}

bool LMXWindowWatch::watch (void* displayHandle, unsigned long newWindow) noexcept
{
    return watchWindow (displayHandle, newWindow, true);
}

bool LMXWindowWatch::watchHostWindow (void* displayHandle, unsigned long hostWindow) noexcept
{
    return watchWindow (displayHandle, hostWindow, false);
}

bool LMXWindowWatch::watchWindow (void* displayHandle, unsigned long newWindow, bool ours) noexcept
{
    auto* xlib = static_cast<Display*> (displayHandle);
    if (xlib == nullptr || newWindow == 0)
        return false;

    const std::lock_guard<std::mutex> held (lock);
    releaseWindows();
    try
    {
        // Another window of the same server is watched on the same connection; the last one
        // no longer sends its events there (when it still exists).
        const std::string name = connectionName.empty() ? std::string (DisplayString (xlib)) : connectionName;
        if (hasOwnConnection() && connection->isOpen() && connection->displayName == name)
        {
            for (const auto& above : chain)
                connection->deselect (static_cast<xcb_window_t> (above.window));
            if (window.load() != 0)
                connection->selectEvents (static_cast<xcb_window_t> (window.load()), XCB_EVENT_MASK_NO_EVENT);
            while (auto* event = xcb_poll_for_event (connection->xcb))
                std::free (event);
        }
        else
        {
            connection = std::make_unique<Connection> (name);
            // The server's client limit, say: the window is looked at through the display's own
            // connection instead.
            if (! connection->isOpen())
                connection = std::make_unique<Connection> (XGetXCBConnection (xlib));
        }
    }
    catch (...)
    {
        connection.reset();
    }

    display = xlib;
    window.store (newWindow);
    watchedIsOurs = ours;
    gone.store (false);
    inside.clear();
    chain.clear();
    chainChanged = false;
    shown.store (true);
    if (connection == nullptr || ! connection->isOpen())
    {
        connection.reset();
        return true;
    }

    // Selected before any notice can be missed: a window destroyed earlier refuses it. The
    // windows inside it are asked for after the selection, so that one made meanwhile comes as
    // a notice.
    // A host's window is followed for whether it is shown and whether it goes; the windows inside
    // it are its own.
    const auto watched = static_cast<xcb_window_t> (newWindow);
    const uint32_t notices = ours ? XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const bool exists = connection->owned ? connection->selectEvents (watched, notices) : connection->exists (watched);
    if (exists && ours)
        inside = connection->childrenOf (watched);
    if (exists && connection->owned)
        followWindowsAbove();

    if (ours)
    {
        QVRLostWindows::add (display, newWindow);
        for (const auto child : inside)
            QVRLostWindows::add (display, child);
    }
    if (! exists)
        markGone();
    return true;
}

bool LMXWindowWatch::isGone() noexcept
{
    // A thread that finds another taking the events reads what that one finds.
    const std::unique_lock<std::mutex> held (lock, std::try_to_lock);
    if (! held.owns_lock() || gone.load() || connection == nullptr || noticesHeld.load())
        return gone.load();

    if (! connection->owned)
    {
        if (! connection->exists (static_cast<xcb_window_t> (window.load())))
            markGone();
        return gone.load();
    }

    takeEvents();
    return gone.load();
}

bool LMXWindowWatch::isShown() noexcept
{
    const std::unique_lock<std::mutex> held (lock, std::try_to_lock);
    if (held.owns_lock() && ! gone.load() && hasOwnConnection() && ! noticesHeld.load())
        takeEvents();
    return shown.load();
}

void LMXWindowWatch::followAncestors() noexcept
{
    const std::lock_guard<std::mutex> held (lock);
    if (! hasOwnConnection() || ! connection->isOpen() || window.load() == 0 || noticesHeld.load())
        return;
    if (gone.load())
    {
        // Nothing is followed any more: what still comes is dropped, and the windows that were
        // above send nothing more here.
        for (const auto& above : chain)
            connection->deselect (static_cast<xcb_window_t> (above.window));
        chain.clear();
        while (auto* event = xcb_poll_for_event (connection->xcb))
            std::free (event);
        return;
    }
    takeEvents();
    if (chainChanged && ! gone.load())
        followWindowsAbove();
}

int LMXWindowWatch::getConnectionFd() const noexcept
{
    return hasOwnConnection() && connection->isOpen() ? xcb_get_file_descriptor (connection->xcb) : -1;
}

void LMXWindowWatch::takeEvents()
{
    const auto watched = static_cast<xcb_window_t> (window.load());
    const auto inChain = [this] (xcb_window_t w) {
        return std::any_of (chain.begin(), chain.end(), [w] (const WindowAbove& above) { return above.window == w; });
    };
    bool destroyed = false;
    while (auto* event = xcb_poll_for_event (connection->xcb))
    {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY)
        {
            // A window made inside the watched one (JUCE's OpenGL window, made anew).
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*> (event);
            if (created->parent == watched)
            {
                try
                {
                    inside.push_back (created->window);
                }
                catch (...)
                {
                }
                QVRLostWindows::add (display, created->window);
            }
        }
        else if (type == XCB_DESTROY_NOTIFY)
        {
            const auto* destroyedWindow = reinterpret_cast<const xcb_destroy_notify_event_t*> (event);
            if (destroyedWindow->window == watched)
            {
                destroyed = true;
            }
            else if (const auto child = std::find (inside.begin(), inside.end(), destroyedWindow->window); child != inside.end())
            {
                // One destroyed on its own (JUCE replacing its OpenGL window): whatever still
                // comes of it is no error of anyone's.
                QVRLostWindows::markGone (display, *child);
                inside.erase (child);
            }
            else if (inChain (destroyedWindow->window))
            {
                chainChanged = true;
            }
        }
        else if (type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY)
        {
            // The notice of a window of the chain itself, not of one inside the watched window.
            const bool mapped = type == XCB_MAP_NOTIFY;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*> (event);
            const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*> (event);
            const auto about = mapped ? map->window : unmap->window;
            const auto to = mapped ? map->event : unmap->event;
            if (about == to)
                for (auto& above : chain)
                    if (above.window == about)
                        above.mapped = mapped;
        }
        else if (type == XCB_REPARENT_NOTIFY)
        {
            // A window of the chain in another window now: the windows above it are others.
            const auto* moved = reinterpret_cast<const xcb_reparent_notify_event_t*> (event);
            if (moved->event == moved->window && inChain (moved->window))
                chainChanged = true;
        }
        std::free (event);
    }
    if (destroyed)
        markGone();
    updateShown();
}

void LMXWindowWatch::followWindowsAbove()
{
    const auto watched = static_cast<xcb_window_t> (window.load());
    // The windows followed before send no more notices here (the watched one keeps its own).
    for (const auto& above : chain)
        if (above.window != watched)
            connection->deselect (static_cast<xcb_window_t> (above.window));
    chain.clear();
    chainChanged = false;

    // Each window's notices are selected before it is looked at: a change after the look comes
    // as a notice. A chain longer than any host's is cut where a cycle would go on.
    constexpr int kMostWindowsAbove = 64;
    auto current = watched;
    for (int depth = 0; depth < kMostWindowsAbove; ++depth)
    {
        if (current != watched && ! connection->selectEvents (current, XCB_EVENT_MASK_STRUCTURE_NOTIFY))
            break;
        const auto mapped = connection->isMapped (current);
        if (! mapped.has_value())
            break;
        try
        {
            chain.push_back ({ current, *mapped });
        }
        catch (...)
        {
            break;
        }
        const auto parent = connection->parentBelowRoot (current);
        if (! parent.has_value())
            break;
        current = *parent;
    }
    updateShown();
}

void LMXWindowWatch::updateShown()
{
    // Kept as it was while the chain is being followed anew.
    if (chainChanged)
        return;
    shown.store (std::all_of (chain.begin(), chain.end(), [] (const WindowAbove& above) { return above.mapped; }));
}

bool LMXWindowWatch::confirmGone() noexcept
{
    if (isGone())
        return true;
    const std::lock_guard<std::mutex> held (lock);
    if (gone.load() || connection == nullptr || window.load() == 0)
        return gone.load();
    if (! connection->exists (static_cast<xcb_window_t> (window.load())))
        markGone();
    return gone.load();
}

void LMXWindowWatch::markGone()
{
    // The windows inside go with it; the server destroys them first.
    if (watchedIsOurs)
    {
        for (const auto child : inside)
            QVRLostWindows::markGone (display, child);
        QVRLostWindows::markGone (display, window.load());
    }
    gone.store (true);
}

void LMXWindowWatch::releaseWindows()
{
    if (window.load() == 0 || gone.load() || ! watchedIsOurs)
        return;
    for (const auto child : inside)
        QVRLostWindows::remove (display, child);
    QVRLostWindows::remove (display, window.load());
}
