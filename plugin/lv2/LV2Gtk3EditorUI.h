#pragma once

#include <memory>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include "plugin/lv2/LV2EditorBackground.h"
#include "plugin/lv2/LV2EditorKeyboard.h"
#include "plugin/lv2/LV2Gtk3EditorWidget.h"

/** The plug-in's LV2 UI for GTK 3 hosts (ui:Gtk3UI): the plug-in's own X11 UI, embedded in a
    GTK 3 widget (LV2Gtk3EditorWidget) that the host places as it places widgets of its own.

    Hosts built on GTK 3 embed a UI of their toolkit without any suil module; this UI makes
    such hosts show the editor where an X11 UI would need suil's X11-in-GTK module (Debian's
    Audacity has none it can find). It adds nothing of the editor's own: the X11 UI of the
    plug-in's library, already loaded in the process with the plug-in's instance, does the
    work, with the host's features passed through (instance access, touch, options with the
    host's scale factor, the write function) and these in place of the host's:

    - ui:parent: the X window the widget holds the editor in, whatever the host gave (a GTK
      host gives a widget of its own);
    - ui:resize: the editor's requests set the widget's size and go on to the host's ui:resize
      where it has one, in GTK's units; a size the host imposes (this UI's resize, in GTK's
      units) goes on to the editor in its window's pixels;
    - options: where the host gives no ui:scaleFactor, GTK's scale factor is the editor's, so
      that on a desktop at 200 % the editor is as large as the host's own widgets, and stays
      so when the desktop's scale changes while it is open (until the host gives a factor);
    - ui:idleInterface: this UI calls the editor's idle from the GTK main loop, at the host's
      ui:updateRate or 60 times a second, so the editor runs whether or not the host calls an
      idle function (Audacity calls one only when its own events leave it idle).

    and the plug-in's own feature for the keyboard (LV2EditorKeyboard.h): the keys the editor
    passes on become GTK's keys of the widget, which the host's window and focus order handle,
    and the keys GTK gives the widget go to the editor, which says whether it took them.

    The host's port events and options go to the editor as they come.

    Threads: every function on the host's GTK thread, which is the UI thread.
*/
class LV2Gtk3EditorUI
{
public:
    /** The UI, with the editor made from `editor` (the plug-in's X11 UI descriptor); null when
        that editor cannot be made (no instance access, no X display under GTK). */
    static std::unique_ptr<LV2Gtk3EditorUI> instantiate (const LV2UI_Descriptor& editor, const char* pluginURI,
                                                         const char* bundlePath, LV2UI_Write_Function write,
                                                         LV2UI_Controller controller, LV2UI_Widget* widget,
                                                         const LV2_Feature* const* features);
    /** Ends the editor, then takes its window's parent away. */
    ~LV2Gtk3EditorUI();

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    /** The host imposes a size. */
    int resize (int width, int height);
    uint32_t getOptions (LV2_Options_Option* options);
    uint32_t setOptions (const LV2_Options_Option* options);

    GtkWidget* getWidget() const noexcept { return editorWidget.getWidget(); }
    const LV2Gtk3EditorWidget& getEditorWidget() const noexcept { return editorWidget; }
    /** The editor's own UI handle (for tests). */
    LV2UI_Handle getEditorHandle() const noexcept { return editorHandle; }
    /** Milliseconds between two idle calls of the editor. */
    unsigned int getIdleInterval() const noexcept { return idleInterval; }

    LV2Gtk3EditorUI (const LV2Gtk3EditorUI&) = delete;
    LV2Gtk3EditorUI& operator= (const LV2Gtk3EditorUI&) = delete;

private:
    LV2Gtk3EditorUI (const LV2UI_Descriptor& editor, const LV2_Feature* const* features);

    bool open (const char* pluginURI, const char* bundlePath, LV2UI_Write_Function write, LV2UI_Controller controller,
               const LV2_Feature* const* features);
    /** Whether the host's options give the editor a scale factor; where they give none (and
        the host has a URID map), they are copied with GTK's into optionsForEditor. */
    bool takeHostOptions (const LV2_Feature* const* features);
    /** GTK's new scale factor becomes the editor's, where the host has given none. */
    void followGtkScaleFactor (int scale);
    uint32_t passOptionsToEditor (const LV2_Options_Option* options);
    static int editorAsksForSize (LV2UI_Feature_Handle self, int width, int height);
    static gboolean idle (gpointer self);
    /** The holder takes the editor's background colour when it is another. */
    void followEditorBackground();
    static void editorPassesKey (void* self, int type, unsigned int keycode, unsigned int state, unsigned long time);
    static void editorTookKeyboard (void* self);

    const LV2UI_Descriptor& editor;
    const LV2UI_Resize* hostResize = nullptr;
    LV2Gtk3EditorWidget editorWidget;
    LV2UI_Resize resizeForEditor {};
    LV2EditorKeyboardHost keyboardForEditor {};
    std::vector<LV2_Feature> featuresForEditor;
    std::vector<LV2_Options_Option> optionsForEditor;
    float gtkScaleFactor = 1.0f;
    /** The ui:scaleFactor option that gives the editor GTK's factor (no key: the host's own). */
    LV2_Options_Option gtkScaleOption {};
    LV2UI_Handle editorHandle = nullptr;
    const LV2UI_Idle_Interface* editorIdle = nullptr;
    const LV2EditorKeyboard* editorKeyboard = nullptr;
    const LV2EditorBackground* editorBackground = nullptr;
    /** The editor's background colour the holder was given last (0: none yet). */
    uint32_t holderColour = 0;
    unsigned int idleInterval = 16;
    guint idleSource = 0;
};
