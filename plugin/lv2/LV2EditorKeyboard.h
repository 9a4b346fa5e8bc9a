#pragma once

#include <lv2/ui/ui.h>

/** How the plug-in's GTK 3 UI shares the keyboard with the X11 UI it embeds: an extension of the
    X11 UI (its extension_data) and a feature the GTK 3 UI gives it, both the plug-in's own. No
    host sees either; the X11 UI works without the feature as X11 UIs do in any host.

    A key reaches the editor in one of two ways. The X server sends it to the editor's window
    when that window has the keyboard focus (the editor takes it at a click in it, as X11 UIs
    do) or lies under the pointer in the focused window; a key no control took goes on to the
    host: to the window the host gave as ui:parent, as suil's wrappers and Qt hosts expect it
    from an X11 UI, or through the feature's passKey where the GTK 3 UI embeds the editor. Or the
    host's toolkit gives it to the widget the editor is embedded in (GTK's focus is on the
    widget while the X server's is on the host's window), and the widget asks the editor at
    once through the extension's takeKey, answering GTK whether it was handled.

    Keys are the X server's: the event type (KeyPress 2, KeyRelease 3), the key code, the state
    (modifiers, and the keyboard group in bits 13 and 14 as XKB puts it in core events) and the
    server's time.

    Threads: the host's UI thread, for every function of both. */

/** The X11 UI's extension: extension_data (QVR_LV2_UI__editorKeyboard) gives an
    LV2EditorKeyboard. */
#define QVR_LV2_UI__editorKeyboard QVR_LV2_PLUGIN_URI ":editorKeyboard"

struct LV2EditorKeyboard
{
    /** A key the embedding widget received, handed to the editor now. 1 when the editor took
        it, 0 when the embedder handles it as its own (the editor has nothing open that takes
        it, and no control took it). A release is taken when its press was. */
    int (*takeKey) (LV2UI_Handle ui, int type, unsigned int keycode, unsigned int state, unsigned long time);

    /** The embedder's focus order moves the keyboard focus into the editor: to the first
        control of the editor's order (`forward` 1, Tab) or the last (0, Shift-Tab). 1 when a
        control took it. */
    int (*enterFocus) (LV2UI_Handle ui, int forward);
};

/** The embedder's feature (data: an LV2EditorKeyboardHost) that the X11 UI takes in place of
    sending keys to its parent window. */
#define QVR_LV2_UI__keyboardHost QVR_LV2_PLUGIN_URI ":keyboardHost"

struct LV2EditorKeyboardHost
{
    void* handle;

    /** A key that the X server sent to the editor's window and that the editor did not take:
        the embedder handles it as a key of its widget's, after the call returns. */
    void (*passKey) (void* handle, int type, unsigned int keycode, unsigned int state, unsigned long time);

    /** The editor's window took the keyboard focus (a click in it): the embedder's own focus
        goes to the widget the editor is in, so that the keys the editor passes on and the
        embedder's focus order start from there. */
    void (*keyboardTaken) (void* handle);
};
