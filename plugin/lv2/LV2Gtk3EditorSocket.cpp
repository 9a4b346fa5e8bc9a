/*
 * Registers a GtkSocket subclass whose widget functions hand on to a C++ owner, and embeds a plug
 * of the same process in it to carry the editor's X window. The constructor realizes the plug, so
 * its window id can serve as a parent at once; setEditorWindow then names the window made inside
 * it, and realizing the socket embeds the plug. Size requests and allocations read the editor
 * window's hints anew from the X server, so they follow what the editor last set. The destructor
 * clears the widget's owner first, since the host may keep the widget longer.
 */
#include "plugin/lv2/LV2Gtk3EditorSocket.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>

namespace
{
// The function table of GtkSocket itself, set in classInit, through which the overrides reach the
// behaviour they replace.
GtkWidgetClass* socketClass = nullptr;
} // namespace

/** The GObject of the widget, and the functions of its class, which hand on to the owner. */
struct LV2Gtk3EditorSocket::Instance
{
    // Has to come first: GObject treats a pointer to the instance as a pointer to its parent type,
    // and the casts in this file rely on the same address.
    GtkSocket parent;
    /** Null once the C++ object has gone: the widget then behaves as a plain socket. */
    LV2Gtk3EditorSocket* owner;

    struct Class
    {
        GtkSocketClass parent;
    };

    // GObject fills a new instance with zeros, so the owner reads as null until the constructor
    // has set it.
    static LV2Gtk3EditorSocket* ownerOf (GtkWidget* widget) noexcept { return reinterpret_cast<Instance*> (widget)->owner; }

    static void preferredWidth (GtkWidget* widget, gint* minimum, gint* natural)
    {
        if (auto* owner = ownerOf (widget))
            owner->preferredWidth (*minimum, *natural);
        else
            socketClass->get_preferred_width (widget, minimum, natural);
    }

    static void preferredHeight (GtkWidget* widget, gint* minimum, gint* natural)
    {
        if (auto* owner = ownerOf (widget))
            owner->preferredHeight (*minimum, *natural);
        else
            socketClass->get_preferred_height (widget, minimum, natural);
    }

    static void realize (GtkWidget* widget)
    {
        // GtkSocket goes first, because realized() embeds the plug, and that needs the socket to
        // have its own window.
        socketClass->realize (widget);
        if (auto* owner = ownerOf (widget))
            owner->realized();
    }

    static void show (GtkWidget* widget)
    {
        socketClass->show (widget);
        if (auto* owner = ownerOf (widget))
            gtk_widget_show (owner->plug);
    }

    static void sizeAllocate (GtkWidget* widget, GtkAllocation* allocation)
    {
        socketClass->size_allocate (widget, allocation);
        // An allocation that comes before the socket is mapped stops at GtkSocket and does not
        // touch the editor's window.
        if (auto* owner = ownerOf (widget))
            if (gtk_widget_get_realized (widget) && gtk_widget_get_mapped (widget) && gtk_widget_get_visible (widget))
                owner->allocated (*allocation);
    }

    static gboolean keyEvent (GtkWidget* widget, GdkEventKey* event)
    {
        if (auto* owner = ownerOf (widget))
            return owner->keyEvent (*event) ? TRUE : FALSE;
        return FALSE;
    }

    static void classInit (gpointer klass, gpointer)
    {
        // The class starts as a copy of its parent's table, so the parent's functions must be
        // taken from the parent class, not from klass, once the entries below are replaced.
        socketClass = GTK_WIDGET_CLASS (g_type_class_peek_parent (klass));
        auto* widgetClass = GTK_WIDGET_CLASS (klass);
        widgetClass->realize = realize;
        widgetClass->show = show;
        widgetClass->get_preferred_width = preferredWidth;
        widgetClass->get_preferred_height = preferredHeight;
        widgetClass->size_allocate = sizeAllocate;
        // Press and release share one function; LV2Gtk3EditorSocket::keyEvent tells them apart by
        // the event's type.
        widgetClass->key_press_event = keyEvent;
        widgetClass->key_release_event = keyEvent;
    }

    static GType type()
    {
        static GType type = 0;
        static std::once_flag once;
        // GObject refuses a second registration under the same name, so it happens once for this
        // copy of the library.
        std::call_once (once, []
                        {
                            // A type lives as long as the process and its name is the process's.
                            // Another copy of this library (a second copy of the bundle) registers
                            // a type of its own, whose functions are its own.
                            static const int anchor = 0;
                            // The prefix takes 18 characters and a 64-bit address in the usual 0x
                            // form at most 18 more, so the name fits with its terminator.
                            char name[64];
                            std::snprintf (name, sizeof (name), "QvrLV2EditorSocket%p", static_cast<const void*> (&anchor));
                            // The C library decides how %p looks, and GObject accepts few
                            // punctuation marks in type names, so whatever is not an ASCII letter
                            // or digit becomes an underscore.
                            for (char* c = name; *c != '\0'; ++c)
                                if (! g_ascii_isalnum (*c))
                                    *c = '_';
                            const GTypeInfo info { sizeof (Class), nullptr, nullptr,
                                                   classInit, nullptr, nullptr,
                                                   sizeof (LV2Gtk3EditorSocket::Instance), 0, nullptr, nullptr };
                            type = g_type_register_static (GTK_TYPE_SOCKET, name, &info, static_cast<GTypeFlags> (0));
                        });
        return type;
    }
};

namespace
{
/** The plug stays while this object holds it: GTK would destroy it when the socket lets it go. */
gboolean keepPlug (GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

/** The socket is the host's: it stays when the plug leaves it. */
gboolean keepSocket (GtkSocket*, gpointer) { return TRUE; }

// Writes through a pointer to the owner's widgetDestroyed, so the handler must be disconnected
// before the owner goes.
void noteDestroyed (GtkWidget*, gpointer destroyed) { *static_cast<bool*> (destroyed) = true; }

/** X requests on GDK's connection, their errors kept from the host's error handler. */
class ErrorTrap
{
public:
    explicit ErrorTrap (GtkWidget* widget) : display (gtk_widget_get_display (widget))
    {
        gdk_x11_display_error_trap_push (display);
    }
    // Popping without asking for the error needs no round trip to the server: GDK still ignores
    // errors of these requests that arrive later.
    ~ErrorTrap() { gdk_x11_display_error_trap_pop_ignored (display); }

    Display* x() const { return GDK_DISPLAY_XDISPLAY (display); }

    ErrorTrap (const ErrorTrap&) = delete;
    ErrorTrap& operator= (const ErrorTrap&) = delete;

private:
    GdkDisplay* display;
};
} // namespace

LV2Gtk3EditorSocket::LV2Gtk3EditorSocket()
{
    // A new widget's reference is floating; sinking it makes it this object's own, apart from the
    // one a host container takes.
    socket = GTK_WIDGET (g_object_ref_sink (g_object_new (Instance::type(), nullptr)));
    reinterpret_cast<Instance*> (socket)->owner = this;
    gtk_widget_set_sensitive (socket, TRUE);
    // Without this the widget could not take GTK's keyboard focus, and keys would not reach it to
    // be sent on to the editor.
    gtk_widget_set_can_focus (socket, TRUE);
    g_signal_connect (socket, "plug-removed", G_CALLBACK (keepSocket), nullptr);
    g_signal_connect (socket, "destroy", G_CALLBACK (noteDestroyed), &widgetDestroyed);

    // An id of 0 makes a plug that belongs to no socket yet. The extra reference keeps the object
    // until the destructor lets it go.
    plug = GTK_WIDGET (g_object_ref (gtk_plug_new (0)));
    g_signal_connect (plug, "delete-event", G_CALLBACK (keepPlug), nullptr);
    // Realized now: its window is the editor's parent before the socket is anywhere.
    gtk_widget_realize (plug);
}

LV2Gtk3EditorSocket::~LV2Gtk3EditorSocket()
{
    // A pending idle call holds a bare pointer to this object and would run after it has gone.
    if (resizeSource != 0)
        g_source_remove (resizeSource);
    // Cleared before the plug is taken out, so that GTK calls made on the widget from here on no
    // longer come into an object being destroyed.
    reinterpret_cast<Instance*> (socket)->owner = nullptr;
    if (isEmbedded())
        gtk_container_remove (GTK_CONTAINER (socket), plug);
    g_signal_handlers_disconnect_by_func (plug, reinterpret_cast<gpointer> (keepPlug), nullptr);
    gtk_widget_destroy (plug);
    g_object_unref (plug);
    // The host may destroy the widget later, and the handler would then write into the freed
    // widgetDestroyed.
    g_signal_handlers_disconnect_by_func (socket, reinterpret_cast<gpointer> (noteDestroyed), &widgetDestroyed);
    g_object_unref (socket);
}

unsigned long LV2Gtk3EditorSocket::getParentWindow() const noexcept
{
    return gtk_plug_get_id (GTK_PLUG (plug));
}

bool LV2Gtk3EditorSocket::isEmbedded() const noexcept
{
    return gtk_plug_get_embedded (GTK_PLUG (plug)) != FALSE;
}

void LV2Gtk3EditorSocket::setEditorWindow (unsigned long window)
{
    editorWindow = window;
    const ErrorTrap trap (plug);
    // When the window cannot be queried, the initial size stays what it was, 0 by 0 at first.
    XWindowAttributes attributes {};
    if (window != 0 && XGetWindowAttributes (trap.x(), window, &attributes) != 0)
        initial = { attributes.width, attributes.height };
}

void LV2Gtk3EditorSocket::requestSize (int width, int height)
{
    // Serves as the minimum where the hints name none, and as the whole answer while there are no
    // valid hints. Queuing the resize makes GTK ask for the preferred sizes again.
    requested = { width, height };
    gtk_widget_queue_resize (socket);
}

LV2Gtk3EditorSocket::Hints LV2Gtk3EditorSocket::readHints() const
{
    Hints hints;
    if (editorWindow == 0)
        return hints;
    const ErrorTrap trap (plug);
    // Only the window the editor made in the plug: one its toolkit has moved away or that is
    // gone gives no hints.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (trap.x(), editorWindow, &root, &parent, &children, &count) == 0)
        return hints;
    // Only the parent is of interest, but Xlib allocates the list of children and leaves it to the
    // caller to free.
    if (children != nullptr)
        XFree (children);
    if (parent != getParentWindow())
        return hints;

    XSizeHints read {};
    long supplied = 0;
    // Valid means that the window is in its place, not that it has hints: a window without any
    // still counts, and callers then fall back on the initial and requested sizes.
    hints.valid = true;
    if (XGetWMNormalHints (trap.x(), editorWindow, &read, &supplied) == 0)
        return hints;
    // The flags tell which sizes the window really gave. The values are copied either way, so
    // callers have to look at the matching flag first.
    hints.hasBase = (read.flags & PBaseSize) != 0;
    hints.hasMinimum = (read.flags & PMinSize) != 0;
    hints.hasMaximum = (read.flags & PMaxSize) != 0;
    hints.base = { read.base_width, read.base_height };
    hints.minimum = { read.min_width, read.min_height };
    hints.maximum = { read.max_width, read.max_height };
    return hints;
}

void LV2Gtk3EditorSocket::preferredWidth (int& minimum, int& natural) const
{
    const auto hints = readHints();
    if (! hints.valid)
    {
        minimum = natural = requested.width;
        return;
    }
    natural = hints.hasBase ? hints.base.width : initial.width;
    minimum = hints.hasMinimum ? hints.minimum.width : requested.width;
    // GTK expects the natural size to be no smaller than the minimum: a base width of 800 with a
    // minimum of 900 gives 900 for both.
    natural = std::max (natural, minimum);
}

void LV2Gtk3EditorSocket::preferredHeight (int& minimum, int& natural) const
{
    const auto hints = readHints();
    if (! hints.valid)
    {
        minimum = natural = requested.height;
        return;
    }
    // Same order of choices as for the width. With no base or minimum hint, an initial height of
    // 600 and a requested one of 450 give a natural height of 600 and a minimum of 450.
    natural = hints.hasBase ? hints.base.height : initial.height;
    minimum = hints.hasMinimum ? hints.minimum.height : requested.height;
    natural = std::max (natural, minimum);
}

void LV2Gtk3EditorSocket::realized()
{
    // Runs at each realize, since unrealizing the socket takes the plug out; a plug that is still
    // embedded is not added twice.
    if (! isEmbedded())
        gtk_socket_add_id (GTK_SOCKET (socket), getParentWindow());
    // A hidden socket leaves the plug hidden too; the show override brings it up later.
    if (gtk_widget_get_visible (socket))
        gtk_widget_show (plug);
}

gboolean LV2Gtk3EditorSocket::queuedResize (gpointer data)
{
    auto& self = *static_cast<LV2Gtk3EditorSocket*> (data);
    // Cleared first, because returning G_SOURCE_REMOVE ends the source: the destructor must not
    // remove it again, and a later allocation may need to queue a new one.
    self.resizeSource = 0;
    gtk_widget_queue_resize (self.socket);
    return G_SOURCE_REMOVE;
}

// Fits the editor's window into the allocation and centres it. While the window is not in the
// plug, a single idle call queues another resize, whose allocation comes back here, so the attempt
// repeats until the hints are valid.
void LV2Gtk3EditorSocket::allocated (const GtkAllocation& allocation)
{
    const auto hints = readHints();
    if (! hints.valid)
    {
        // Not in the plug yet: the size is given again once the window has come.
        if (resizeSource == 0 && editorWindow != 0)
            resizeSource = g_idle_add (queuedResize, this);
        return;
    }

    int width = allocation.width, height = allocation.height;
    if (hints.hasMaximum)
    {
        width = std::min (width, hints.maximum.width);
        height = std::min (height, hints.maximum.height);
    }
    // Applied after the maximum, so the minimum wins where the two conflict. An allocation 500
    // wide with a minimum of 600 gives a window 600 wide.
    if (hints.hasMinimum)
    {
        width = std::max (width, hints.minimum.width);
        height = std::max (height, hints.minimum.height);
    }
    // X refuses a window without width or height, and a negative value would turn into a huge one
    // in the unsigned casts below.
    if (width <= 0 || height <= 0)
        return;

    const ErrorTrap trap (plug);
    XResizeWindow (trap.x(), editorWindow, static_cast<unsigned int> (width), static_cast<unsigned int> (height));
    Window root = 0;
    int x = 0, y = 0;
    unsigned int actualWidth = 0, actualHeight = 0, border = 0, depth = 0;
    // The reply comes after the server has handled the resize, so centring uses the size the
    // window really has.
    if (XGetGeometry (trap.x(), editorWindow, &root, &x, &y, &actualWidth, &actualHeight, &border, &depth) == 0)
        return;
    // A window 900 wide in an allocation of 1000 lands at x 50. One of 600 in an allocation of 500
    // lands at -50 and is cut equally on both sides.
    XMoveWindow (trap.x(), editorWindow, (allocation.width - static_cast<int> (actualWidth)) / 2,
                 (allocation.height - static_cast<int> (actualHeight)) / 2);
}

bool LV2Gtk3EditorSocket::keyEvent (GdkEventKey& event)
{
    // With no embedded plug or no editor there is nowhere to send the key, and GTK goes on looking
    // for a taker.
    if (! isEmbedded() || editorWindow == 0)
        return false;

    GdkWindow* const plugWindow = gtk_widget_get_window (plug);
    Window target = editorWindow;
    // The event's window gives the direction: a key on the plug's window came up from the editor,
    // and any other reached the widget from the host's side.
    const bool fromPlug = event.window == plugWindow;
    if (fromPlug)
    {
        // A key the editor passed up to its parent: the host's window gets it.
        GdkWindow* const hostWindow = gtk_widget_get_parent_window (socket);
        if (hostWindow == nullptr)
            return false;
        target = GDK_WINDOW_XID (hostWindow);
    }

    const ErrorTrap trap (plug);
    // Rebuilds the X event from GDK's, keeping the hardware keycode, modifier state and time, so
    // the receiver does its own key lookup.
    XKeyEvent key {};
    key.type = event.type == GDK_KEY_PRESS ? KeyPress : KeyRelease;
    key.display = trap.x();
    key.root = GDK_WINDOW_XID (gdk_screen_get_root_window (gtk_widget_get_screen (socket)));
    key.window = target;
    key.subwindow = None;
    key.time = event.time;
    key.state = event.state;
    key.keycode = event.hardware_keycode;
    key.same_screen = True;
    XEvent sent {};
    sent.xkey = key;
    // With an empty event mask the X server delivers to the client that created the target window,
    // whichever events that window selected.
    XSendEvent (trap.x(), target, False, NoEventMask, &sent);
    // A key sent down to the editor counts as taken, so GTK stops there. One going up does not,
    // and GTK carries on with its own handling.
    return ! fromPlug;
}
