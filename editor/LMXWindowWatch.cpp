// XCB only: kept apart from JUCE's headers, whose names collide with X11's macros.

#include "editor/LMXWindowWatch.h"

#include <cstdlib>
#include <string>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

struct LMXWindowWatch::Connection
{
    explicit Connection (const std::string& name) : displayName (name), xcb (xcb_connect (name.c_str(), nullptr)) {}
    ~Connection() { xcb_disconnect (xcb); }
    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    bool isOpen() const noexcept { return xcb_connection_has_error (xcb) == 0; }

    /** Selects the structure events of `window` on this connection (none for a mask of 0);
        false when the server refused, for a window that does not exist. */
    bool selectEvents (xcb_window_t window, uint32_t mask) noexcept
    {
        const auto cookie = xcb_change_window_attributes_checked (xcb, window, XCB_CW_EVENT_MASK, &mask);
        auto* error = xcb_request_check (xcb, cookie);
        std::free (error);
        return error == nullptr;
    }

    const std::string displayName;
    xcb_connection_t* const xcb;
};

LMXWindowWatch::LMXWindowWatch() = default;
LMXWindowWatch::~LMXWindowWatch() = default;

bool LMXWindowWatch::watch (void* displayHandle, unsigned long newWindow) noexcept
{
    auto* display = static_cast<Display*> (displayHandle);
    if (display == nullptr || newWindow == 0)
        return false;

    const std::lock_guard<std::mutex> held (lock);
    try
    {
        // Another window of the same server is watched on the same connection; the last one
        // no longer sends its events there (when it still exists).
        const std::string name = DisplayString (display);
        if (connection != nullptr && connection->isOpen() && connection->displayName == name)
        {
            if (window.load() != 0)
                connection->selectEvents (static_cast<xcb_window_t> (window.load()), XCB_EVENT_MASK_NO_EVENT);
            while (auto* event = xcb_poll_for_event (connection->xcb))
                std::free (event);
        }
        else
        {
            connection = std::make_unique<Connection> (name);
        }
    }
    catch (...)
    {
        connection.reset();
    }

    window.store (newWindow);
    gone.store (false);
    if (connection == nullptr || ! connection->isOpen())
    {
        connection.reset();
        return false;
    }

    // Selected before any notice can be missed: a window destroyed earlier refuses it.
    gone.store (! connection->selectEvents (static_cast<xcb_window_t> (newWindow), XCB_EVENT_MASK_STRUCTURE_NOTIFY));
    return true;
}

bool LMXWindowWatch::isGone() noexcept
{
    // A thread that finds another taking the events reads what that one finds.
    const std::unique_lock<std::mutex> held (lock, std::try_to_lock);
    if (! held.owns_lock() || gone.load() || connection == nullptr)
        return gone.load();

    const auto watched = static_cast<xcb_window_t> (window.load());
    while (auto* event = xcb_poll_for_event (connection->xcb))
    {
        if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
            && reinterpret_cast<const xcb_destroy_notify_event_t*> (event)->window == watched)
            gone.store (true);
        std::free (event);
    }
    return gone.load();
}
