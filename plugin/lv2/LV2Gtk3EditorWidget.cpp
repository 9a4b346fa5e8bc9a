#include "plugin/lv2/LV2Gtk3EditorWidget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
        // GTK's C code calls here: nothing may leave it but the answer.
        try
        {
            if (auto* owner = ownerOf (widget))
                return owner->keyEvent (*event) ? TRUE : FALSE;
        }
        catch (...)
        {
        }
        return FALSE;
    }

    static gboolean buttonPress (GtkWidget* widget, GdkEventButton*)
    {
        gtk_widget_grab_focus (widget);
        return FALSE;
    }

    static gboolean focus (GtkWidget* widget, GtkDirectionType direction)
    {
        if (auto* owner = ownerOf (widget))
            return owner->focusMoves (direction) ? TRUE : FALSE;
        return parentClass->focus (widget, direction);
    }

    static gboolean focusIn (GtkWidget* widget, GdkEventFocus* event)
    {
        const auto handled = parentClass->focus_in_event != nullptr ? parentClass->focus_in_event (widget, event) : FALSE;
        if (auto* owner = ownerOf (widget))
            owner->focusEntered();
        return handled;
    }

    static void hierarchyChanged (GtkWidget* widget, GtkWidget*, gpointer)
    {
        if (auto* owner = ownerOf (widget))
            owner->watchTopLevel();
    }

    /** GTK's focus order is asked to move the focus in the host's window (its "focus", which
        GTK's Tab and wxWidgets' navigation both emit), or has moved it; the handler after
        GTK's runs only where GTK found nothing to focus. */
    static gboolean windowFocusStarts (GtkWidget*, GtkDirectionType, gpointer self)
    {
        // GTK's C code calls here: nothing may leave it. The host's order goes on as it is.
        try { static_cast<LV2Gtk3EditorWidget*> (self)->joinHostsFocusChains(); }
        catch (...) {}
        return FALSE;
    }

    static gboolean windowFocusEnded (GtkWidget*, GtkDirectionType, gpointer self)
    {
        static_cast<LV2Gtk3EditorWidget*> (self)->restoreHostsFocusChains();
        return FALSE;
    }

    /** GTK's focus of the window moved to or from the widget; told also while the window is
        not the active one (the editor's window has the X server's focus), when no focus event
        comes. */
    static void focusChanged (GObject* object, GParamSpec*, gpointer)
    {
        auto* widget = GTK_WIDGET (object);
        if (auto* owner = ownerOf (widget))
            if (! gtk_widget_is_focus (widget))
                owner->focusLeft();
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
        widgetClass->focus = focus;
        widgetClass->focus_in_event = focusIn;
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
    g_signal_connect (widget, "notify::is-focus", G_CALLBACK (Instance::focusChanged), nullptr);
    g_signal_connect (widget, "hierarchy-changed", G_CALLBACK (Instance::hierarchyChanged), nullptr);

    const ErrorTrap trap;
    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel (trap.x(), DefaultScreen (trap.x()));
    holder = XCreateWindow (trap.x(), trap.root(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                            &attributes);
    // The editor makes its window in the holder on a connection of its own (JUCE's) at once:
    // the server has the holder by then, or it refuses the editor's window, which never exists.
    XSync (trap.x(), False);
}

LV2Gtk3EditorWidget::~LV2Gtk3EditorWidget()
{
    for (const auto source : { resizeSource, focusSource, restoreSource })
        if (source != 0)
            g_source_remove (source);
    reinterpret_cast<Instance*> (widget)->owner = nullptr;
    restoreHostsFocusChains();
    if (watchedTopLevel != nullptr)
    {
        g_signal_handler_disconnect (watchedTopLevel, moveStarts);
        g_signal_handler_disconnect (watchedTopLevel, moveEnds);
        g_object_remove_weak_pointer (G_OBJECT (watchedTopLevel), reinterpret_cast<gpointer*> (&watchedTopLevel));
    }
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

void LV2Gtk3EditorWidget::setBackground (uint32_t argb)
{
    background = argb;
    const ErrorTrap trap;
    giveBackground (holder);
    if (GdkWindow* const window = gtk_widget_get_window (widget); window != nullptr && gdk_window_has_native (window))
        giveBackground (GDK_WINDOW_XID (window));
    XFlush (trap.x());
}

void LV2Gtk3EditorWidget::giveBackground (unsigned long window) const
{
    const ErrorTrap trap;
    // The holder and GDK's windows have the screen's default visual.
    const auto* visual = DefaultVisual (trap.x(), DefaultScreen (trap.x()));
    const auto channel = [] (uint32_t value8, unsigned long mask)
    {
        if (mask == 0)
            return 0ul;
        int shift = 0;
        while (((mask >> shift) & 1ul) == 0)
            ++shift;
        return ((value8 * (mask >> shift) + 127ul) / 255ul) << shift;
    };
    XSetWindowBackground (trap.x(), window,
                          channel ((background >> 16) & 0xFFu, visual->red_mask) | channel ((background >> 8) & 0xFFu, visual->green_mask)
                              | channel (background & 0xFFu, visual->blue_mask));
    // What shows of it now takes the colour too (nothing while it is not mapped).
    XClearWindow (trap.x(), window);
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
    // GDK makes the widget's window black, and it shows until the holder fills it (GTK
    // allocates the widget after realizing it).
    giveBackground (GDK_WINDOW_XID (window));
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
    const int type = event.type == GDK_KEY_PRESS ? KeyPress : KeyRelease;
    // A key the editor passed back is the host's: GTK goes on with it from here.
    const auto passed = std::find_if (passedKeys.begin(), passedKeys.end(), [&] (const PassedKey& key)
                                      { return key.type == type && key.keycode == event.hardware_keycode && key.time == event.time; });
    if (passed != passedKeys.end())
    {
        passedKeys.erase (passedKeys.begin(), passed + 1);
        return false;
    }
    if (! embedded || editorWindow == 0 || keyHandlers.take == nullptr)
        return false;
    // The state as the X server gives it in a key event: the modifiers and buttons, and the
    // keyboard group (XKB's core state), by which the key reads as on the layout in use.
    const auto state = (static_cast<unsigned int> (event.state) & 0x1fffu) | ((static_cast<unsigned int> (event.group) & 3u) << 13);
    return keyHandlers.take (type, event.hardware_keycode, state, event.time);
}

void LV2Gtk3EditorWidget::passKeyToHost (int type, unsigned int keycode, unsigned int state, unsigned long time)
{
    GdkWindow* const window = gtk_widget_get_window (widget);
    if (window == nullptr || (type != KeyPress && type != KeyRelease))
        return;
    GdkDisplay* const display = gdk_window_get_display (window);
    GdkKeymap* const keymap = gdk_keymap_get_for_display (display);

    // The event GDK would have made of the X server's: the key read on the event's group.
    GdkEvent* const event = gdk_event_new (type == KeyPress ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    auto& key = event->key;
    key.window = GDK_WINDOW (g_object_ref (window));
    key.send_event = TRUE;
    key.time = static_cast<guint32> (time);
    auto modifiers = static_cast<GdkModifierType> (state & 0x1fffu);
    key.group = static_cast<guint8> ((state >> 13) & 3u);
    key.hardware_keycode = static_cast<guint16> (keycode);
    guint keyval = GDK_KEY_VoidSymbol;
    gdk_keymap_translate_keyboard_state (keymap, keycode, modifiers, key.group, &keyval, nullptr, nullptr, nullptr);
    gdk_keymap_add_virtual_modifiers (keymap, &modifiers);
    key.state = modifiers;
    key.keyval = keyval;
    key.is_modifier = gdk_x11_keymap_key_is_modifier (keymap, keycode) ? 1 : 0;
    char text[8] = {};
    if (const auto character = gdk_keyval_to_unicode (keyval); character != 0)
        g_unichar_to_utf8 (character, text);
    key.string = g_strdup (text);
    key.length = static_cast<gint> (std::strlen (text));
    if (GdkSeat* seat = gdk_display_get_default_seat (display))
        if (GdkDevice* keyboard = gdk_seat_get_keyboard (seat))
        {
            gdk_event_set_device (event, keyboard);
            gdk_event_set_source_device (event, keyboard);
        }

    // Those GTK never gave the widget (its focus was elsewhere) are forgotten in time.
    while (passedKeys.size() >= 32)
        passedKeys.pop_front();
    passedKeys.push_back ({ type, keycode, time });
    gdk_display_put_event (display, event);
    gdk_event_free (event);
}

void LV2Gtk3EditorWidget::editorTookKeyboard()
{
    if (focusSource == 0)
        focusSource = g_idle_add (queuedFocus, this);
}

gboolean LV2Gtk3EditorWidget::queuedFocus (gpointer data)
{
    auto& self = *static_cast<LV2Gtk3EditorWidget*> (data);
    self.focusSource = 0;
    if (gtk_widget_get_realized (self.widget) && ! gtk_widget_is_focus (self.widget))
        gtk_widget_grab_focus (self.widget);
    return G_SOURCE_REMOVE;
}

bool LV2Gtk3EditorWidget::focusMoves (GtkDirectionType direction)
{
    // Past the widget, as GTK's own widgets let the focus go on.
    if (gtk_widget_is_focus (widget))
        return false;
    gtk_widget_grab_focus (widget);
    // Only where the host's window has the keyboard: GTK also moves its focus to a first widget
    // as a window opens, perhaps behind another one, whose keyboard the editor must not take.
    if (keyHandlers.enterFocus != nullptr && topLevelHasXFocus())
        keyHandlers.enterFocus (direction != GTK_DIR_TAB_BACKWARD && direction != GTK_DIR_UP && direction != GTK_DIR_LEFT);
    return true;
}

void LV2Gtk3EditorWidget::watchTopLevel()
{
    GtkWidget* const topLevel = gtk_widget_get_toplevel (widget);
    GtkWidget* const window = topLevel != nullptr && gtk_widget_is_toplevel (topLevel) && GTK_IS_WINDOW (topLevel) ? topLevel : nullptr;
    if (window == watchedTopLevel)
        return;
    restoreHostsFocusChains();
    if (watchedTopLevel != nullptr)
    {
        g_signal_handler_disconnect (watchedTopLevel, moveStarts);
        g_signal_handler_disconnect (watchedTopLevel, moveEnds);
        g_object_remove_weak_pointer (G_OBJECT (watchedTopLevel), reinterpret_cast<gpointer*> (&watchedTopLevel));
    }
    watchedTopLevel = window;
    moveStarts = moveEnds = 0;
    if (window == nullptr)
        return;
    g_object_add_weak_pointer (G_OBJECT (window), reinterpret_cast<gpointer*> (&watchedTopLevel));
    moveStarts = g_signal_connect (window, "focus", G_CALLBACK (Instance::windowFocusStarts), this);
    moveEnds = g_signal_connect_after (window, "focus", G_CALLBACK (Instance::windowFocusEnded), this);
}

gboolean LV2Gtk3EditorWidget::restoreWhenIdle (gpointer data)
{
    auto& self = *static_cast<LV2Gtk3EditorWidget*> (data);
    self.restoreSource = 0;
    self.restoreHostsFocusChains();
    return G_SOURCE_REMOVE;
}

// A container's own focus chain is deprecated in GTK 3.24, but it is what hosts built on
// wxWidgets set, and what GTK's move of the focus follows.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void LV2Gtk3EditorWidget::joinHostsFocusChains()
{
    restoreHostsFocusChains();
    // Only a move by the keyboard: GTK also moves the focus to a first widget as a window
    // opens, where the host's own order stands.
    GdkEvent* const event = gtk_get_current_event();
    guint keyval = 0;
    const bool byTab = event != nullptr && gdk_event_get_event_type (event) == GDK_KEY_PRESS && gdk_event_get_keyval (event, &keyval)
                       && (keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab);
    if (event != nullptr)
        gdk_event_free (event);
    if (! byTab || ! gtk_widget_get_can_focus (widget) || ! gtk_widget_is_sensitive (widget) || ! gtk_widget_get_visible (widget))
        return;
    for (GtkWidget *child = widget, *parent = gtk_widget_get_parent (widget); parent != nullptr && child != watchedTopLevel;
         child = parent, parent = gtk_widget_get_parent (parent))
    {
        GList* hostChain = nullptr;
        if (! GTK_IS_CONTAINER (parent) || ! gtk_container_get_focus_chain (GTK_CONTAINER (parent), &hostChain))
            continue;
        if (g_list_find (hostChain, child) != nullptr)
        {
            g_list_free (hostChain);
            continue;
        }
        // The branch goes before the first widget of the chain that comes after it among the
        // container's children, as the host would have placed it.
        GList* const children = gtk_container_get_children (GTK_CONTAINER (parent));
        const auto place = g_list_index (children, child);
        GList* joined = g_list_copy (hostChain);
        GList* next = joined;
        while (next != nullptr && g_list_index (children, next->data) < place)
            next = next->next;
        joined = g_list_insert_before (joined, next, child);
        g_list_free (children);
        joinedChains.push_back ({ GTK_CONTAINER (g_object_ref (parent)), hostChain, joined });
        gtk_container_set_focus_chain (GTK_CONTAINER (parent), joined);
    }
    // GTK's handlers after its own do not run once it has moved the focus: the host's chains
    // come back before anything else of the main loop runs.
    if (! joinedChains.empty() && restoreSource == 0)
        restoreSource = g_idle_add_full (G_PRIORITY_HIGH, restoreWhenIdle, this, nullptr);
}

void LV2Gtk3EditorWidget::restoreHostsFocusChains()
{
    for (auto& chain : joinedChains)
    {
        // Only a chain still as it was joined: one the host set meanwhile is the host's.
        GList* now = nullptr;
        if (gtk_container_get_focus_chain (chain.container, &now))
        {
            bool same = g_list_length (now) == g_list_length (chain.joined);
            for (GList *a = now, *b = chain.joined; same && a != nullptr; a = a->next, b = b->next)
                same = a->data == b->data;
            if (same)
                gtk_container_set_focus_chain (chain.container, chain.hostChain);
            g_list_free (now);
        }
        g_list_free (chain.hostChain);
        g_list_free (chain.joined);
        g_object_unref (chain.container);
    }
    joinedChains.clear();
}

G_GNUC_END_IGNORE_DEPRECATIONS

void LV2Gtk3EditorWidget::focusEntered()
{
    // The host's window has the keyboard again (or the widget got GTK's focus in it): the
    // editor's window takes it, and JUCE gives it to the control that last had it.
    if (! embedded || editorWindow == 0 || holderHasXFocus() || ! topLevelHasXFocus())
        return;
    const ErrorTrap trap;
    XSetInputFocus (trap.x(), editorWindow, RevertToParent, CurrentTime);
    XFlush (trap.x());
}

void LV2Gtk3EditorWidget::focusLeft()
{
    // GTK's focus is on another of the host's widgets now: the editor's window gives the X
    // server's focus back to the host's window at once, so that the next key goes there. (Where
    // GTK wraps round to the widget, the editor takes it again as the focus enters.)
    if (gtk_widget_is_focus (widget) || ! holderHasXFocus())
        return;
    GtkWidget* const topLevel = gtk_widget_get_toplevel (widget);
    GdkWindow* const window = topLevel != nullptr && gtk_widget_is_toplevel (topLevel) ? gtk_widget_get_window (topLevel) : nullptr;
    if (window == nullptr)
        return;
    const ErrorTrap trap;
    XSetInputFocus (trap.x(), GDK_WINDOW_XID (window), RevertToParent, CurrentTime);
    // Before the editor's connection asks for the focus again.
    XSync (trap.x(), False);
}

bool LV2Gtk3EditorWidget::topLevelHasXFocus() const
{
    GtkWidget* const topLevel = gtk_widget_get_toplevel (widget);
    GdkWindow* const window = topLevel != nullptr && gtk_widget_is_toplevel (topLevel) ? gtk_widget_get_window (topLevel) : nullptr;
    return window != nullptr && xFocusIsInside (GDK_WINDOW_XID (window));
}

bool LV2Gtk3EditorWidget::holderHasXFocus() const
{
    return xFocusIsInside (holder);
}

bool LV2Gtk3EditorWidget::xFocusIsInside (unsigned long ancestor) const
{
    const ErrorTrap trap;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (trap.x(), &focused, &revert);
    for (int depth = 0; depth < 64 && focused != 0 && focused != PointerRoot; ++depth)
    {
        if (focused == ancestor)
            return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (trap.x(), focused, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        if (parent == root)
            return false;
        focused = parent;
    }
    return false;
}

