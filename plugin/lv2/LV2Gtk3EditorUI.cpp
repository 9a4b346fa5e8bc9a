/*
 * Stands between a GTK host and the plug-in's X11 editor, acting as the host towards the editor
 * and as the UI towards the host. Opening it builds a feature list with its own parent window,
 * resize, idle and keyboard entries, instantiates the editor with it, fetches the editor's
 * interfaces and last starts the idle timer. After that, port events and options pass through,
 * while sizes are converted between GTK's units and the editor's pixels. Where the host names no
 * scale factor, GTK's is given to the editor and followed until the host sets one. The features
 * point at members of this object, which therefore have to stay in place as long as the editor
 * lives.
 */
#include "plugin/lv2/LV2Gtk3EditorUI.h"

#include <cmath>
#include <cstring>

#include <gdk/gdkx.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/LV2Features.h"
#include "plugin/lv2/LV2HostOptions.h"

namespace
{
// In milliseconds: about 62 calls a second.
constexpr unsigned int kDefaultIdleInterval = 16;

/** Milliseconds between idle calls at the host's ui:updateRate, where it gives one. */
unsigned int idleIntervalOf (const LV2_Feature* const* features) noexcept
{
    // Options are keyed by mapped numbers rather than URIs, so the update rate cannot be found
    // without the host's map.
    const auto* map = static_cast<const LV2_URID_Map*> (findFeatureData (features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*> (findFeatureData (features, LV2_OPTIONS__options));
    if (map == nullptr || map->map == nullptr || options == nullptr)
        return kDefaultIdleInterval;
    const auto key = map->map (map->handle, LV2_UI__updateRate);
    // A key of 0 ends the list, and options that describe a port are passed over. Rates outside 1
    // to 1000 are ignored, which keeps the interval between 1 and 1000 ms and never 0. A rate of
    // 60 gives 1000 / 60 = 16.67, rounded to 17 ms.
    for (const auto* option = options; option->key != 0; ++option)
        if (option->key == key && option->context != LV2_OPTIONS_PORT)
            if (const auto rate = LV2HostOptions::readNumber (*option, *map); rate.has_value() && *rate >= 1.0 && *rate <= 1000.0)
                return static_cast<unsigned int> (std::lround (1000.0 / *rate));
    return kDefaultIdleInterval;
}
} // namespace

std::unique_ptr<LV2Gtk3EditorUI> LV2Gtk3EditorUI::instantiate (const LV2UI_Descriptor& editor, const char* pluginURI,
                                                              const char* bundlePath, LV2UI_Write_Function write,
                                                              LV2UI_Controller controller, LV2UI_Widget* widget,
                                                              const LV2_Feature* const* features)
{
    // The editor is an X window: a GTK without an X display (Wayland) cannot hold it.
    GdkDisplay* const display = gdk_display_get_default();
    if (widget == nullptr || display == nullptr || ! GDK_IS_X11_DISPLAY (display))
        return nullptr;

    std::unique_ptr<LV2Gtk3EditorUI> ui (new LV2Gtk3EditorUI (editor, features));
    // On failure the unique_ptr destroys the half-opened UI, whose destructor copes with a missing
    // timer or editor, and the host's widget pointer stays untouched.
    if (! ui->open (pluginURI, bundlePath, write, controller, features))
        return nullptr;
    *widget = ui->getWidget();
    return ui;
}

LV2Gtk3EditorUI::LV2Gtk3EditorUI (const LV2UI_Descriptor& e, const LV2_Feature* const* features)
    : editor (e), hostResize (static_cast<const LV2UI_Resize*> (findFeatureData (features, LV2_UI__resize))),
      idleInterval (idleIntervalOf (features))
{
}

bool LV2Gtk3EditorUI::open (const char* pluginURI, const char* bundlePath, LV2UI_Write_Function write,
                            LV2UI_Controller controller, const LV2_Feature* const* features)
{
    // The host's features, but the four this UI provides for the editor in their place, and
    // the options where the host gives no scale factor.
    const bool scaleGiven = takeHostOptions (features);
    // Copies the entries, whose URI and data pointers still lead to the host's memory. With no
    // list from the host, the editor gets just the four features added below.
    if (features != nullptr)
        for (auto* const* f = features; *f != nullptr; ++f)
            if ((*f)->URI != nullptr && std::strcmp ((*f)->URI, LV2_UI__parent) != 0
                && std::strcmp ((*f)->URI, LV2_UI__resize) != 0 && std::strcmp ((*f)->URI, LV2_UI__idleInterface) != 0
                && std::strcmp ((*f)->URI, QVR_LV2_UI__keyboardHost) != 0
                && (scaleGiven || std::strcmp ((*f)->URI, LV2_OPTIONS__options) != 0))
                featuresForEditor.push_back (**f);
    // The feature holds the address of the vector's storage, so optionsForEditor must not grow
    // after this point.
    if (! scaleGiven)
        featuresForEditor.push_back ({ LV2_OPTIONS__options, optionsForEditor.data() });
    // Both tables carry this object as their handle, which the static callbacks cast back.
    resizeForEditor = { this, editorAsksForSize };
    keyboardForEditor = { this, editorPassesKey, editorTookKeyboard };
    // For ui:parent the data pointer is the X window id itself, not the address of one.
    featuresForEditor.push_back ({ LV2_UI__parent, reinterpret_cast<void*> (editorWidget.getParentWindow()) });
    featuresForEditor.push_back ({ LV2_UI__resize, &resizeForEditor });
    featuresForEditor.push_back ({ LV2_UI__idleInterface, nullptr });
    featuresForEditor.push_back ({ QVR_LV2_UI__keyboardHost, &keyboardForEditor });

    // Collected only once featuresForEditor is complete: another push_back could move its elements
    // and leave these pointers dangling.
    std::vector<const LV2_Feature*> pointers;
    for (const auto& feature : featuresForEditor)
        pointers.push_back (&feature);
    pointers.push_back (nullptr);

    LV2UI_Widget editorWindow = nullptr;
    // The editor may call the resize and keyboard functions during this call, before editorHandle
    // is set. They work then because they use the widget and not the handle.
    editorHandle = editor.instantiate (&editor, pluginURI, bundlePath, write, controller, &editorWindow, pointers.data());
    if (editorHandle == nullptr)
        return false;
    editorWidget.setEditorWindow (reinterpret_cast<unsigned long> (editorWindow));
    // Connected only when the factor is GTK's own; a factor from the host is not overridden by a
    // change on the desktop.
    if (! scaleGiven)
        editorWidget.onScaleFactorChanged = [this] (int scale) { followGtkScaleFactor (scale); };

    // Fetched once and kept. Each interface may be null, so its functions are checked before
    // anything is set up to call them.
    if (editor.extension_data != nullptr)
    {
        editorIdle = static_cast<const LV2UI_Idle_Interface*> (editor.extension_data (LV2_UI__idleInterface));
        editorKeyboard = static_cast<const LV2EditorKeyboard*> (editor.extension_data (QVR_LV2_UI__editorKeyboard));
        editorBackground = static_cast<const LV2EditorBackground*> (editor.extension_data (QVR_LV2_UI__editorBackground));
    }
    // Before GTK maps the holder: it shows the editor's colour from then on.
    followEditorBackground();
    if (editorKeyboard != nullptr && editorKeyboard->takeKey != nullptr && editorKeyboard->enterFocus != nullptr)
        editorWidget.setKeyHandlers ({ [this] (int type, unsigned int keycode, unsigned int state, unsigned long time)
                                       { return editorKeyboard->takeKey (editorHandle, type, keycode, state, time) != 0; },
                                       [this] (bool forward) { return editorKeyboard->enterFocus (editorHandle, forward ? 1 : 0) != 0; } });
    // Comes last because the timer's callback uses the idle interface and the editor's handle
    // without checking them.
    if (editorIdle != nullptr && editorIdle->idle != nullptr)
        idleSource = g_timeout_add (idleInterval, idle, this);
    return true;
}

// Returns true when the host's options can go to the editor as they are, and false when
// optionsForEditor has been filled to take their place.
bool LV2Gtk3EditorUI::takeHostOptions (const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (findFeatureData (features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*> (findFeatureData (features, LV2_OPTIONS__options));
    // Without a map no option can be named: the editor is at a factor of 1, as it would be.
    if (map == nullptr || map->map == nullptr || LV2HostOptions::read (options, *map).scaleFactor.has_value())
        return true;

    // GTK's scale factor is the host's where it tells the editor of none: the host's widgets
    // are that many pixels a unit, and the editor as large as they are.
    gtkScaleFactor = static_cast<float> (editorWidget.getScaleFactor());
    // Copies the host's entries rather than changing its list, so the editor still sees every
    // other option.
    for (const auto* option = options; option != nullptr && option->key != 0; ++option)
        optionsForEditor.push_back (*option);
    // Points at the member gtkScaleFactor, so a new value written there is what the same option
    // shows from then on.
    gtkScaleOption = { LV2_OPTIONS_INSTANCE, 0, map->map (map->handle, LV2_UI__scaleFactor), sizeof (float),
                       map->map (map->handle, LV2_ATOM__Float), &gtkScaleFactor };
    optionsForEditor.push_back (gtkScaleOption);
    // The zero key that ends the list for whoever walks it.
    optionsForEditor.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    return false;
}

void LV2Gtk3EditorUI::followGtkScaleFactor (int scale)
{
    // The desktop's scale changed under the host (XSETTINGS), and its widgets with it.
    gtkScaleFactor = static_cast<float> (scale);
    // A list of one option and its terminator; the option's pointer already leads to the value
    // just stored.
    const LV2_Options_Option options[] = { gtkScaleOption, { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    passOptionsToEditor (options);
}

LV2Gtk3EditorUI::~LV2Gtk3EditorUI()
{
    // The timer goes first, as a later tick would call into an editor that has been cleaned up.
    // The editor is cleaned up in this body, before the members go, so its parent window and the
    // features it was given still exist.
    if (idleSource != 0)
        g_source_remove (idleSource);
    if (editorHandle != nullptr && editor.cleanup != nullptr)
        editor.cleanup (editorHandle);
}

gboolean LV2Gtk3EditorUI::idle (gpointer data)
{
    auto& self = *static_cast<LV2Gtk3EditorUI*> (data);
    // The editor's result is not used: the timer runs until the destructor removes it.
    self.editorIdle->idle (self.editorHandle);
    // The editor's theme may have changed (its menu, the desktop's dark mode).
    self.followEditorBackground();
    return G_SOURCE_CONTINUE;
}

void LV2Gtk3EditorUI::followEditorBackground()
{
    if (editorBackground == nullptr || editorBackground->colour == nullptr)
        return;
    const auto colour = editorBackground->colour (editorHandle);
    // A colour of 0 leaves the holder as it is. The comparison spares GTK a new background at each
    // idle call, since this runs from the timer.
    if (colour == 0 || colour == holderColour)
        return;
    holderColour = colour;
    editorWidget.setBackground (colour);
}

void LV2Gtk3EditorUI::editorPassesKey (void* data, int type, unsigned int keycode, unsigned int state, unsigned long time)
{
    // Called from the editor's handling of its events: nothing goes back into it.
    try { static_cast<LV2Gtk3EditorUI*> (data)->editorWidget.passKeyToHost (type, keycode, state, time); }
    catch (...) {}
}

void LV2Gtk3EditorUI::editorTookKeyboard (void* data)
{
    try { static_cast<LV2Gtk3EditorUI*> (data)->editorWidget.editorTookKeyboard(); }
    catch (...) {}
}

int LV2Gtk3EditorUI::editorAsksForSize (LV2UI_Feature_Handle data, int width, int height)
{
    // Refused with a result other than zero, before the widget or the host hears of the size.
    if (width <= 0 || height <= 0)
        return 1;
    auto& self = *static_cast<LV2Gtk3EditorUI*> (data);
    self.editorWidget.requestSize (width, height);
    // The host sizes a widget of GTK's: in its units, as many as hold the editor's pixels.
    const auto scale = self.editorWidget.getScaleFactor();
    // Rounds up so that the units cover all the pixels: 1001 pixels at a scale of 2 ask for 501
    // units, which hold 1002, where plain division would give 500 and lose a pixel.
    if (self.hostResize != nullptr && self.hostResize->ui_resize != nullptr)
        return self.hostResize->ui_resize (self.hostResize->handle, (width + scale - 1) / scale, (height + scale - 1) / scale);
    // Without a host resize the request still counts as met, because the widget has already queued
    // its own resize.
    return 0;
}

void LV2Gtk3EditorUI::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (editor.port_event != nullptr)
        editor.port_event (editorHandle, port, size, format, buffer);
}

int LV2Gtk3EditorUI::resize (int width, int height)
{
    const auto* resize = editor.extension_data != nullptr
                             ? static_cast<const LV2UI_Resize*> (editor.extension_data (LV2_UI__resize))
                             : nullptr;
    // Covers an editor without a resize interface as well as an empty size; the host gets a
    // failure and the editor is not called.
    if (resize == nullptr || resize->ui_resize == nullptr || width <= 0 || height <= 0)
        return 1;
    // The host's size is in GTK's units, the editor's in its window's pixels.
    const auto scale = editorWidget.getScaleFactor();
    // At a scale of 2, a host size of 400 by 300 units becomes 800 by 600 pixels for the editor.
    return resize->ui_resize (editorHandle, width * scale, height * scale);
}

uint32_t LV2Gtk3EditorUI::getOptions (LV2_Options_Option* options)
{
    const auto* interface = editor.extension_data != nullptr
                                ? static_cast<const LV2_Options_Interface*> (editor.extension_data (LV2_OPTIONS__interface))
                                : nullptr;
    // An editor without an options interface gives the host an error code, and the host's options
    // are left unwritten.
    if (interface == nullptr || interface->get == nullptr)
        return LV2_OPTIONS_ERR_UNKNOWN;
    return interface->get (editorHandle, options);
}

uint32_t LV2Gtk3EditorUI::setOptions (const LV2_Options_Option* options)
{
    // A scale factor the host gives from now on is the editor's, whatever GTK's becomes.
    for (const auto* option = options; option != nullptr && option->key != 0 && gtkScaleOption.key != 0; ++option)
        if (option->key == gtkScaleOption.key && option->context != LV2_OPTIONS_PORT)
            editorWidget.onScaleFactorChanged = nullptr;
    // The whole list goes on, with or without a scale factor in it, and the host gets the editor's
    // own result.
    return passOptionsToEditor (options);
}

// Shared by the host's option changes and by followGtkScaleFactor, which drops the result, so an
// editor that cannot take options simply keeps its scale.
uint32_t LV2Gtk3EditorUI::passOptionsToEditor (const LV2_Options_Option* options)
{
    const auto* interface = editor.extension_data != nullptr
                                ? static_cast<const LV2_Options_Interface*> (editor.extension_data (LV2_OPTIONS__interface))
                                : nullptr;
    if (interface == nullptr || interface->set == nullptr)
        return LV2_OPTIONS_ERR_UNKNOWN;
    return interface->set (editorHandle, options);
}
