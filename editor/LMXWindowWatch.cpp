// XCB only: kept apart from JUCE's headers, whose names collide with X11's macros.

#include "editor/LMXWindowWatch.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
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
    gone.store (false);
    inside.clear();
    if (connection == nullptr || ! connection->isOpen())
    {
        connection.reset();
        return true;
    }

    // Selected before any notice can be missed: a window destroyed earlier refuses it. The
    // windows inside it are asked for after the selection, so that one made meanwhile comes as
    // a notice.
    const auto watched = static_cast<xcb_window_t> (newWindow);
    const bool exists = connection->owned
                            ? connection->selectEvents (watched, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)
                            : connection->exists (watched);
    if (exists)
        inside = connection->childrenOf (watched);

    QVRLostWindows::add (display, newWindow);
    for (const auto child : inside)
        QVRLostWindows::add (display, child);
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

    const auto watched = static_cast<xcb_window_t> (window.load());
    if (! connection->owned)
    {
        if (! connection->exists (watched))
            markGone();
        return gone.load();
    }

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
        }
        std::free (event);
    }
    if (destroyed)
        markGone();
    return gone.load();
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
    for (const auto child : inside)
        QVRLostWindows::markGone (display, child);
    QVRLostWindows::markGone (display, window.load());
    gone.store (true);
}

void LMXWindowWatch::releaseWindows()
{
    if (window.load() == 0 || gone.load())
        return;
    for (const auto child : inside)
        QVRLostWindows::remove (display, child);
    QVRLostWindows::remove (display, window.load());
}
