#include "plugin/lv2/LV2Gtk3EditorWidget.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace
{
GtkWidgetClass* parentClass = nullptr;

/** X requests on GDK's connection, their errors kept from the host's error handler. */
class ErrorTrap
{
public:
    ErrorTrap() : display (gdk_display_get_default()) { gdk_x11_display_error_trap_push (display); }
    ~ErrorTrap() { gdk_x11_display_error_trap_pop_ignored (display); }

    Display* x() const { return GDK_DISPLAY_XDISPLAY (display); }
    Window root() const { return DefaultRootWindow (x()); }

    ErrorTrap (const ErrorTrap&) = delete;
    ErrorTrap& operator= (const ErrorTrap&) = delete;

private:
    GdkDisplay* display;
};

void noteDestroyed (GtkWidget*, gpointer destroyed) { *static_cast<bool*> (destroyed) = true; }

/** The GTK units that hold `pixels` at GTK's scale: the widget asks for no less than the
    editor's window needs. */
int unitsHolding (int pixels, int scale) noexcept
{
    return pixels > 0 ? (pixels + scale - 1) / scale : pixels;
}
} // namespace

/** The GObject of the widget (a drawing area, which has an X window of its own), and the
    functions of its class, which hand on to the owner. */
struct LV2Gtk3EditorWidget::Instance
{
    GtkDrawingArea parent;
    /** Null once the C++ object has gone: the widget then behaves as an empty drawing area. */
    LV2Gtk3EditorWidget* owner;

    struct Class
    {
        GtkDrawingAreaClass parent;
    };

    static LV2Gtk3EditorWidget* ownerOf (GtkWidget* widget) noexcept { return reinterpret_cast<Instance*> (widget)->owner; }

    static void preferredWidth (GtkWidget* widget, gint* minimum, gint* natural)
    {
        if (auto* owner = ownerOf (widget))
            owner->preferredWidth (*minimum, *natural);
        else
            parentClass->get_preferred_width (widget, minimum, natural);
    }

    static void preferredHeight (GtkWidget* widget, gint* minimum, gint* natural)
    {
        if (auto* owner = ownerOf (widget))
            owner->preferredHeight (*minimum, *natural);
        else
            parentClass->get_preferred_height (widget, minimum, natural);
    }

    static void realize (GtkWidget* widget)
    {
        parentClass->realize (widget);
        if (auto* owner = ownerOf (widget))
            owner->realized();
    }

    static void unrealize (GtkWidget* widget)
    {
        // Before GTK destroys the widget's window, with the holder in it.
        if (auto* owner = ownerOf (widget))
            owner->unrealizing();
        parentClass->unrealize (widget);
    }

    static void scaleFactorNotified (GObject* widget, GParamSpec*, gpointer)
    {
        if (auto* owner = ownerOf (GTK_WIDGET (widget)))
            owner->scaleFactorChanged();
    }

    static void sizeAllocate (GtkWidget* widget, GtkAllocation* allocation)
    {
        parentClass->size_allocate (widget, allocation);
        if (auto* owner = ownerOf (widget))
            if (gtk_widget_get_realized (widget))
                owner->allocated (*allocation);
    }

    static gboolean keyEvent (GtkWidget* widget, GdkEventKey* event)
    {
        if (auto* owner = ownerOf (widget))
            return owner->keyEvent (*event) ? TRUE : FALSE;
        return FALSE;
    }

    static gboolean buttonPress (GtkWidget* widget, GdkEventButton*)
    {
        gtk_widget_grab_focus (widget);
        return FALSE;
    }

    static void classInit (gpointer klass, gpointer)
    {
        parentClass = GTK_WIDGET_CLASS (g_type_class_peek_parent (klass));
        auto* widgetClass = GTK_WIDGET_CLASS (klass);
        widgetClass->realize = realize;
        widgetClass->unrealize = unrealize;
        widgetClass->get_preferred_width = preferredWidth;
        widgetClass->get_preferred_height = preferredHeight;
        widgetClass->size_allocate = sizeAllocate;
        widgetClass->key_press_event = keyEvent;
        widgetClass->key_release_event = keyEvent;
        widgetClass->button_press_event = buttonPress;
    }

    static GType type()
    {
        static GType registered = 0;
        static std::once_flag once;
        std::call_once (once, []
                        {
                            // A type lives as long as the process and its name is the process's.
                            // Another copy of this library (a second copy of the bundle) registers
                            // a type of its own, whose functions are its own.
                            static const int anchor = 0;
                            char name[64];
                            std::snprintf (name, sizeof (name), "QvrLV2EditorWidget%p", static_cast<const void*> (&anchor));
                            for (char* c = name; *c != '\0'; ++c)
                                if (! g_ascii_isalnum (*c))
                                    *c = '_';
                            const GTypeInfo info { sizeof (Class), nullptr, nullptr, classInit, nullptr, nullptr,
                                                   sizeof (Instance), 0, nullptr, nullptr };
                            registered = g_type_register_static (GTK_TYPE_DRAWING_AREA, name, &info, static_cast<GTypeFlags> (0));
                        });
        return registered;
    }
};

LV2Gtk3EditorWidget::LV2Gtk3EditorWidget()
{
    widget = GTK_WIDGET (g_object_ref_sink (g_object_new (Instance::type(), nullptr)));
    reinterpret_cast<Instance*> (widget)->owner = this;
    gtk_widget_set_can_focus (widget, TRUE);
    gtk_widget_add_events (widget, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect (widget, "destroy", G_CALLBACK (noteDestroyed), &widgetDestroyed);
    g_signal_connect (widget, "notify::scale-factor", G_CALLBACK (Instance::scaleFactorNotified), nullptr);
    scaleFactor = getScaleFactor();

    const ErrorTrap trap;
    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel (trap.x(), DefaultScreen (trap.x()));
    holder = XCreateWindow (trap.x(), trap.root(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                            &attributes);
    XFlush (trap.x());
}

LV2Gtk3EditorWidget::~LV2Gtk3EditorWidget()
{
    if (resizeSource != 0)
        g_source_remove (resizeSource);
    reinterpret_cast<Instance*> (widget)->owner = nullptr;
    {
        const ErrorTrap trap;
        if (holder != 0)
            XDestroyWindow (trap.x(), holder);
        XFlush (trap.x());
    }
    g_signal_handlers_disconnect_by_func (widget, reinterpret_cast<gpointer> (noteDestroyed), &widgetDestroyed);
    g_object_unref (widget);
}

void LV2Gtk3EditorWidget::setEditorWindow (unsigned long window)
{
    editorWindow = window;
    const ErrorTrap trap;
    XWindowAttributes attributes {};
    if (window != 0 && XGetWindowAttributes (trap.x(), window, &attributes) != 0)
        initial = { attributes.width, attributes.height };
}

void LV2Gtk3EditorWidget::requestSize (int width, int height)
{
    requested = { width, height };
    gtk_widget_queue_resize (widget);
}

LV2Gtk3EditorWidget::Hints LV2Gtk3EditorWidget::readHints() const
{
    Hints hints;
    if (editorWindow == 0)
        return hints;
    const ErrorTrap trap;
    // Only the window the editor made in the holder: one its toolkit has moved away or that is
    // gone gives no hints.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (trap.x(), editorWindow, &root, &parent, &children, &count) == 0)
        return hints;
    if (children != nullptr)
        XFree (children);
    if (parent != holder)
        return hints;

    XSizeHints read {};
    long supplied = 0;
    hints.valid = true;
    if (XGetWMNormalHints (trap.x(), editorWindow, &read, &supplied) == 0)
        return hints;
    hints.hasBase = (read.flags & PBaseSize) != 0;
    hints.hasMinimum = (read.flags & PMinSize) != 0;
    hints.hasMaximum = (read.flags & PMaxSize) != 0;
    hints.base = { read.base_width, read.base_height };
    hints.minimum = { read.min_width, read.min_height };
    hints.maximum = { read.max_width, read.max_height };
    return hints;
}

int LV2Gtk3EditorWidget::getScaleFactor() const noexcept
{
    return std::max (1, gtk_widget_get_scale_factor (widget));
}

void LV2Gtk3EditorWidget::preferredWidth (int& minimum, int& natural) const
{
    // The editor's sizes are its window's pixels; GTK asks in its units.
    const auto hints = readHints();
    const auto scale = getScaleFactor();
    if (! hints.valid)
    {
        minimum = natural = unitsHolding (requested.width, scale);
        return;
    }
    natural = hints.hasBase ? hints.base.width : initial.width;
    minimum = hints.hasMinimum ? hints.minimum.width : requested.width;
    natural = unitsHolding (std::max (natural, minimum), scale);
    minimum = unitsHolding (minimum, scale);
}

void LV2Gtk3EditorWidget::preferredHeight (int& minimum, int& natural) const
{
    const auto hints = readHints();
    const auto scale = getScaleFactor();
    if (! hints.valid)
    {
        minimum = natural = unitsHolding (requested.height, scale);
        return;
    }
    natural = hints.hasBase ? hints.base.height : initial.height;
    minimum = hints.hasMinimum ? hints.minimum.height : requested.height;
    natural = unitsHolding (std::max (natural, minimum), scale);
    minimum = unitsHolding (minimum, scale);
}

void LV2Gtk3EditorWidget::realized()
{
    GdkWindow* const window = gtk_widget_get_window (widget);
    if (window == nullptr || ! gdk_window_ensure_native (window))
        return;
    GtkAllocation allocation {};
    gtk_widget_get_allocation (widget, &allocation);
    const auto scale = getScaleFactor();

    const ErrorTrap trap;
    XReparentWindow (trap.x(), holder, GDK_WINDOW_XID (window), 0, 0);
    XResizeWindow (trap.x(), holder, static_cast<unsigned int> (std::max (1, allocation.width * scale)),
                   static_cast<unsigned int> (std::max (1, allocation.height * scale)));
    XMapWindow (trap.x(), holder);
    XFlush (trap.x());
    embedded = true;
}

void LV2Gtk3EditorWidget::unrealizing()
{
    if (! embedded)
        return;
    const ErrorTrap trap;
    XUnmapWindow (trap.x(), holder);
    XReparentWindow (trap.x(), holder, trap.root(), 0, 0);
    XFlush (trap.x());
    embedded = false;
}

gboolean LV2Gtk3EditorWidget::queuedResize (gpointer data)
{
    auto& self = *static_cast<LV2Gtk3EditorWidget*> (data);
    self.resizeSource = 0;
    gtk_widget_queue_resize (self.widget);
    return G_SOURCE_REMOVE;
}

void LV2Gtk3EditorWidget::scaleFactorChanged()
{
    const auto scale = getScaleFactor();
    if (scale == scaleFactor)
        return;
    scaleFactor = scale;
    // GTK keeps the allocation's units, and the widget's window has as many pixels more or
    // fewer: the holder and the editor's window take them now, not at the next allocation,
    // which may never come (the units are the same).
    if (gtk_widget_get_realized (widget))
    {
        GtkAllocation allocation {};
        gtk_widget_get_allocation (widget, &allocation);
        allocated (allocation);
    }
    // The units that hold the editor's pixels are others now.
    gtk_widget_queue_resize (widget);
    if (onScaleFactorChanged != nullptr)
        onScaleFactorChanged (scale);
}

void LV2Gtk3EditorWidget::allocated (const GtkAllocation& allocation)
{
    if (! embedded)
        return;
    // The allocation is in GTK's units, the holder and the editor's window in the widget
    // window's pixels, which the size hints count in too.
    const auto scale = getScaleFactor();
    const int areaWidth = std::max (1, allocation.width * scale), areaHeight = std::max (1, allocation.height * scale);
    {
        // The holder fills the widget's window.
        const ErrorTrap trap;
        XResizeWindow (trap.x(), holder, static_cast<unsigned int> (areaWidth), static_cast<unsigned int> (areaHeight));
    }

    const auto hints = readHints();
    if (! hints.valid)
    {
        // Not in the holder yet: the size is given again once the window has come.
        if (resizeSource == 0 && editorWindow != 0)
            resizeSource = g_idle_add (queuedResize, this);
        return;
    }

    int width = areaWidth, height = areaHeight;
    if (hints.hasMaximum)
    {
        width = std::min (width, hints.maximum.width);
        height = std::min (height, hints.maximum.height);
    }
    if (hints.hasMinimum)
    {
        width = std::max (width, hints.minimum.width);
        height = std::max (height, hints.minimum.height);
    }
    if (width <= 0 || height <= 0)
        return;

    const ErrorTrap trap;
    XResizeWindow (trap.x(), editorWindow, static_cast<unsigned int> (width), static_cast<unsigned int> (height));
    Window root = 0;
    int x = 0, y = 0;
    unsigned int actualWidth = 0, actualHeight = 0, border = 0, depth = 0;
    if (XGetGeometry (trap.x(), editorWindow, &root, &x, &y, &actualWidth, &actualHeight, &border, &depth) == 0)
        return;
    XMoveWindow (trap.x(), editorWindow, (areaWidth - static_cast<int> (actualWidth)) / 2, (areaHeight - static_cast<int> (actualHeight)) / 2);
    XFlush (trap.x());
}

bool LV2Gtk3EditorWidget::keyEvent (GdkEventKey& event)
{
    if (! embedded || editorWindow == 0)
        return false;
    const ErrorTrap trap;
    XKeyEvent key {};
    key.type = event.type == GDK_KEY_PRESS ? KeyPress : KeyRelease;
    key.display = trap.x();
    key.root = trap.root();
    key.window = editorWindow;
    key.subwindow = None;
    key.time = event.time;
    key.state = event.state;
    key.keycode = event.hardware_keycode;
    key.same_screen = True;
    XEvent sent {};
    sent.xkey = key;
    XSendEvent (trap.x(), editorWindow, False, NoEventMask, &sent);
    XFlush (trap.x());
    return true;
}
