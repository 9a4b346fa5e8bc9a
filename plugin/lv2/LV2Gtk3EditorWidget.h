#pragma once

#include <functional>

#include <gtk/gtk.h>

/** The GTK 3 widget that holds the editor's X window in a GTK 3 host.

    The editor is made in an X window of this object's own, the holder, which exists from the
    start (unmapped, on the screen's root), so that the editor can be made before the host has
    placed the widget anywhere. Whenever GTK realizes the widget, the holder goes into the
    widget's own X window; whenever GTK unrealizes it (the host destroys its window, or moves
    the widget elsewhere), the holder goes back to the root before GTK destroys the widget's
    window. The holder, and the editor in it, stay alive through that until this object goes,
    so the X server never destroys the editor's window under it, and the widget can be placed
    again. No XEmbed: GTK's plug and socket take part in the host's keyboard focus and closing
    protocol, which the editor's own window does not need.

    Sizes, as GTK hosts have met them from X11 editors embedded by suil: the widget's natural
    size is the base size in the editor window's size hints, or the size the window had when it
    was set; its minimum size is the minimum size in the hints, or the last size the editor
    asked for. The editor's sizes are its window's pixels, GTK's are its units, of which GTK's
    scale factor (2 on a desktop at 200 %) makes as many pixels each way: the widget asks for
    the units that hold the editor's pixels. The holder takes the widget's allocation in the
    window's pixels; that area reaches the editor's window within its minimum and maximum size
    hints, centred in it. When GTK's scale factor changes while the widget is shown (a desktop
    set from 100 % to 200 % tells its programs through XSETTINGS), the holder and the editor's
    window take the widget window's new pixels at once, GTK is asked for the widget's size
    again, and the owner hears of the new factor.

    Keys that reach the widget (it takes GTK's keyboard focus, and a click on it outside the
    editor gives it) go to the editor's window.

    The host owns the place of the widget; this object holds a reference of its own, so the
    widget outlives it only where the host holds one too, and it does nothing more once this
    object has gone.

    Threads: the host's GTK thread. Every X request is made in a GDK error trap, so a window
    that another connection has destroyed never brings an X error to the host.
*/
class LV2Gtk3EditorWidget
{
public:
    LV2Gtk3EditorWidget();
    /** Destroys the holder with whatever is in it; lets the widget go. */
    ~LV2Gtk3EditorWidget();

    /** The widget for the host. */
    GtkWidget* getWidget() const noexcept { return widget; }

    /** The X window the editor is made in (the holder). */
    unsigned long getParentWindow() const noexcept { return holder; }

    /** The editor's X window, inside the holder; its size now is the initial size. */
    void setEditorWindow (unsigned long window);
    unsigned long getEditorWindow() const noexcept { return editorWindow; }

    /** The size the editor asks for (its ui:resize call), in its window's pixels. */
    void requestSize (int width, int height);

    /** GTK's scale factor for the widget: pixels of its window per unit of GTK's, each way. */
    int getScaleFactor() const noexcept;

    /** Called with GTK's new scale factor once the widget has taken it. */
    std::function<void (int)> onScaleFactorChanged;

    /** Whether the holder is in the widget's window now. */
    bool isEmbedded() const noexcept { return embedded; }

    /** Whether the host has destroyed the widget. */
    bool isWidgetDestroyed() const noexcept { return widgetDestroyed; }

    LV2Gtk3EditorWidget (const LV2Gtk3EditorWidget&) = delete;
    LV2Gtk3EditorWidget& operator= (const LV2Gtk3EditorWidget&) = delete;

private:
    struct Instance;
    friend struct Instance;

    struct Size
    {
        int width = 0;
        int height = 0;
    };

    struct Hints
    {
        bool valid = false;
        bool hasBase = false, hasMinimum = false, hasMaximum = false;
        Size base, minimum, maximum;
    };

    void preferredWidth (int& minimum, int& natural) const;
    void preferredHeight (int& minimum, int& natural) const;
    void realized();
    void unrealizing();
    void allocated (const GtkAllocation& allocation);
    void scaleFactorChanged();
    bool keyEvent (GdkEventKey& event);
    static gboolean queuedResize (gpointer self);

    /** The editor window's size hints, when it is still a child of the holder. */
    Hints readHints() const;

    GtkWidget* widget = nullptr;
    unsigned long holder = 0;
    unsigned long editorWindow = 0;
    Size initial;
    Size requested;
    guint resizeSource = 0;
    int scaleFactor = 1;
    bool embedded = false;
    bool widgetDestroyed = false;
};
