#pragma once

#include <gtk/gtk.h>

/** The GTK 3 widget that holds the editor's X window in a GTK 3 host: a GtkSocket with a
    GtkPlug of this process embedded in it, whose X window is the editor's parent.

    The plug's X window exists from the start, so that the editor can be made in it before the
    host has placed the widget anywhere; the socket embeds the plug whenever it is realized, and
    GTK takes the plug out again (back to the screen's root, hidden) whenever the socket is
    unrealized: when the host destroys its window, or moves the widget elsewhere. The plug, and
    the editor in it, stay alive through that until this object goes, so the editor's window
    is never destroyed by the X server under it and the widget can be placed again.

    Sizes, as GTK hosts have met them from X11 editors embedded by suil: the widget's natural
    size is the base size in the editor window's size hints, or the size the window had when it
    was set; its minimum size is the minimum size in the hints, or the last size the editor
    asked for. An allocation reaches the editor's window within its minimum and maximum size
    hints, centred in the allocation.

    Keys that reach the widget go to the editor's window; keys that reach the plug's window
    from inside go up to the host's window.

    The host owns the place of the widget; this object holds a reference of its own, so the
    widget outlives it only where the host holds one too, and it does nothing more once this
    object has gone.

    Threads: the host's GTK thread. Every X request is made in a GDK error trap, so a window
    that another connection has destroyed never brings an X error to the host.
*/
class LV2Gtk3EditorSocket
{
public:
    LV2Gtk3EditorSocket();
    /** Takes the plug out of the socket and destroys it; lets the widget go. */
    ~LV2Gtk3EditorSocket();

    /** The widget for the host. */
    GtkWidget* getWidget() const noexcept { return socket; }

    /** The X window the editor is made in (the plug's). */
    unsigned long getParentWindow() const noexcept;

    /** The editor's X window, inside the parent window; its size now is the initial size. */
    void setEditorWindow (unsigned long window);
    unsigned long getEditorWindow() const noexcept { return editorWindow; }

    /** The size the editor asks for (its ui:resize call). */
    void requestSize (int width, int height);

    /** Whether the plug is embedded in the socket now. */
    bool isEmbedded() const noexcept;

    /** Whether the host has destroyed the widget. */
    bool isWidgetDestroyed() const noexcept { return widgetDestroyed; }

    LV2Gtk3EditorSocket (const LV2Gtk3EditorSocket&) = delete;
    LV2Gtk3EditorSocket& operator= (const LV2Gtk3EditorSocket&) = delete;

private:
    struct Instance;
    friend struct Instance;

    struct Size
    {
        int width = 0;
        int height = 0;
    };

    void preferredWidth (int& minimum, int& natural) const;
    void preferredHeight (int& minimum, int& natural) const;
    void realized();
    void allocated (const GtkAllocation& allocation);
    bool keyEvent (GdkEventKey& event);
    static gboolean queuedResize (gpointer self);

    struct Hints
    {
        bool valid = false;
        bool hasBase = false, hasMinimum = false, hasMaximum = false;
        Size base, minimum, maximum;
    };
    /** The editor window's size hints, when it is still a child of the plug's window. */
    Hints readHints() const;

    GtkWidget* socket = nullptr;
    GtkWidget* plug = nullptr;
    unsigned long editorWindow = 0;
    Size initial;
    Size requested;
    guint resizeSource = 0;
    bool widgetDestroyed = false;
};
