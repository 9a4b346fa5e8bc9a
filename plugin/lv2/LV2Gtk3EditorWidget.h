#pragma once

#include <deque>
#include <functional>
#include <vector>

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

    Keys: the editor has the keyboard as X11 editors do, with the X server's focus on its window
    (a click in it, or Tab into it); GTK's focus then goes to the widget, and a key the editor
    passes on is handled by GTK as a key of the widget's: it goes up to the host's window and
    its focus order from there. A key GTK gives the widget (GTK's focus on it, the X server's on
    the host's window) goes to the editor at once, with its keyboard group, and GTK hears
    whether it was handled. GTK's focus order moving into the widget moves the editor's focus to
    its first control (Tab) or last (Shift-Tab), and out of the widget, the X server's focus back
    to the host's window; the host's window having the keyboard again with GTK's focus on the
    widget (the user came back to it) gives it to the editor's window, as a click would.

    The widget is a stop of the host's focus order also where the host's own focus chain leaves
    it out: wxWidgets sets a chain on each of its containers of the windows that accept the
    focus from the keyboard, and Audacity's effect dialog says its panel holding a plug-in's own
    UI accepts none. While GTK moves the focus by the keyboard in the host's window, each such
    chain on the way to the widget holds the widget's branch in its place among the container's
    children (before the next of them the chain holds); the host's chain is as it was once the
    move is over. (wxWidgets moves the focus at Tab by asking GTK's order of the host's window,
    its "focus", as GTK's own Tab does.)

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

    /** The background colour (ARGB, alpha ignored) of the holder and of the widget's window:
        the editor's, which they show from their first map (before the editor's window is in
        them) and around the editor's window where the widget is larger. Black until set. */
    void setBackground (uint32_t argb);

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

    /** What the editor does with keys (LV2EditorKeyboard): `take` is given each key the widget
        receives (X11's type, key code, state with the group, time) and answers whether the
        editor took it; `enterFocus` moves the editor's focus to its first control (true) or
        last, as GTK's focus order enters the widget. */
    struct KeyHandlers
    {
        std::function<bool (int type, unsigned int keycode, unsigned int state, unsigned long time)> take;
        std::function<bool (bool forward)> enterFocus;
    };
    void setKeyHandlers (KeyHandlers handlers) { keyHandlers = std::move (handlers); }

    /** A key the editor passed on, from the X server: GTK handles it as a key of the widget's
        (from its window up), after this call has returned. */
    void passKeyToHost (int type, unsigned int keycode, unsigned int state, unsigned long time);

    /** The editor's window took the X server's focus: GTK's focus goes to the widget, soon. */
    void editorTookKeyboard();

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
    bool focusMoves (GtkDirectionType direction);
    void focusEntered();
    void focusLeft();
    /** The host's window the widget is in now: its moves of the focus are watched. */
    void watchTopLevel();
    void joinHostsFocusChains();
    void restoreHostsFocusChains();
    static gboolean queuedResize (gpointer self);
    static gboolean queuedFocus (gpointer self);
    static gboolean restoreWhenIdle (gpointer self);
    /** Whether the X server's focus is on the holder or a window inside it (the editor's). */
    bool holderHasXFocus() const;
    /** Whether the X server's focus is on the host's window that holds the widget, or inside it. */
    bool topLevelHasXFocus() const;
    bool xFocusIsInside (unsigned long ancestor) const;

    /** `window` (the holder, or the widget's own) takes the background colour. */
    void giveBackground (unsigned long window) const;

    /** The editor window's size hints, when it is still a child of the holder. */
    Hints readHints() const;

    GtkWidget* widget = nullptr;
    unsigned long holder = 0;
    unsigned long editorWindow = 0;
    Size initial;
    Size requested;
    guint resizeSource = 0;
    int scaleFactor = 1;
    uint32_t background = 0xFF000000u;
    bool embedded = false;
    bool widgetDestroyed = false;

    KeyHandlers keyHandlers;
    /** The keys passed back to GTK and not yet seen by the widget: they are the host's. */
    struct PassedKey
    {
        int type;
        unsigned int keycode;
        unsigned long time;
    };
    std::deque<PassedKey> passedKeys;
    guint focusSource = 0;

    /** The host's window whose moves of the focus (its "focus") are watched; null once GTK
        has finalised it. */
    GtkWidget* watchedTopLevel = nullptr;
    gulong moveStarts = 0, moveEnds = 0;
    guint restoreSource = 0;
    /** A container of the host's whose own focus chain left the widget out, and that chain,
        while a move of the focus sees the widget in it. */
    struct JoinedChain
    {
        GtkContainer* container;
        GList* hostChain;
        GList* joined;
    };
    std::vector<JoinedChain> joinedChains;
};
