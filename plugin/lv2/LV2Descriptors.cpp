/*
 * Gives an LV2 host the C function tables through which it drives the plug-in and its X11 editor.
 * The host finds a descriptor by its URI and has it create an object. It then passes that object
 * back as an opaque handle, which the callbacks cast and forward to the matching member function.
 * Optional interfaces are looked up by URI through the two extension-data functions. Where a
 * callback catches an exception, it turns it into a result the C interface can carry, since the
 * host's C frames cannot handle one.
 */
#include "plugin/lv2/LV2Descriptors.h"

#include <cstring>

#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include "plugin/lv2/LV2EditorBackground.h"
#include "plugin/lv2/LV2EditorKeyboard.h"
#include "plugin/lv2/LV2EditorUI.h"
#include "plugin/lv2/LV2Plugin.h"

namespace
{
// The cast is unchecked: the handle must be the very pointer that instantiatePlugin returned, and
// not yet cleaned up.
LV2Plugin* pluginOf (LV2_Handle handle) { return static_cast<LV2Plugin*> (handle); }
LV2EditorUI* editorOf (LV2UI_Handle handle) { return static_cast<LV2EditorUI*> (handle); }

//==============================================================================
LV2_Handle instantiatePlugin (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    try
    {
        // Ownership passes to the host here and comes back in cleanupPlugin. A null handle, from
        // an empty result or from the catch below, tells the host that instantiation failed.
        return LV2Plugin::instantiate (rate, features).release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void connectPort (LV2_Handle handle, uint32_t port, void* data) { pluginOf (handle)->connect (port, data); }

void activatePlugin (LV2_Handle handle)
{
    // LV2 gives this call no return value, so a failure ends here unreported.
    try { pluginOf (handle)->activate(); }
    catch (...) {}
}

void runPlugin (LV2_Handle handle, uint32_t frames) { pluginOf (handle)->run (frames); }

void deactivatePlugin (LV2_Handle handle)
{
    try { pluginOf (handle)->deactivate(); }
    catch (...) {}
}

void cleanupPlugin (LV2_Handle handle)
{
    try
    {
        // The message thread goes with its last user, after the instance has gone in it.
        const auto messageThread = pluginOf (handle)->getMessageThread();
        // The local above is a copy, so it outlives this delete and is destroyed only at the end
        // of the try block.
        delete pluginOf (handle);
    }
    catch (...) {}
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
{
    try { return pluginOf (handle)->save (store, state); }
    catch (...) { return LV2_STATE_ERR_UNKNOWN; }
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
{
    try { return pluginOf (handle)->restore (retrieve, state); }
    catch (...) { return LV2_STATE_ERR_UNKNOWN; }
}

const void* pluginExtensionData (const char* uri)
{
    // Static because the host keeps the returned pointer after this call. The order is fixed by
    // LV2: save, then restore.
    static const LV2_State_Interface state { saveState, restoreState };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    return nullptr;
}

//==============================================================================
LV2UI_Handle instantiateEditor (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                                LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    try
    {
        return LV2EditorUI::instantiate (write, controller, widget, features).release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void cleanupEditor (LV2UI_Handle handle)
{
    try { delete editorOf (handle); }
    catch (...) {}
}

void editorPortEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    try { editorOf (handle)->portEvent (port, size, format, buffer); }
    catch (...) {}
}

int editorIdle (LV2UI_Handle handle)
{
    // Non-zero tells the host that the editor has closed, so an exception answers 0 and idle calls
    // go on.
    try { return editorOf (handle)->idle(); }
    catch (...) { return 0; }
}

int editorResize (LV2UI_Feature_Handle handle, int width, int height)
{
    // Here 0 means success, so an exception answers 1.
    try { return editorOf (handle)->resize (width, height); }
    catch (...) { return 1; }
}

uint32_t editorGetOptions (LV2_Handle handle, LV2_Options_Option* options)
{
    // Although typed LV2_Handle, the handle is the editor's, because the table is handed out by
    // the editor's extension data.
    try { return editorOf (handle)->getOptions (options); }
    catch (...) { return LV2_OPTIONS_ERR_UNKNOWN; }
}

uint32_t editorSetOptions (LV2_Handle handle, const LV2_Options_Option* options)
{
    try { return editorOf (handle)->setOptions (options); }
    catch (...) { return LV2_OPTIONS_ERR_UNKNOWN; }
}

int editorTakeKey (LV2UI_Handle handle, int type, unsigned int keycode, unsigned int state, unsigned long time)
{
    try { return editorOf (handle)->takeKey (type, keycode, state, time) ? 1 : 0; }
    catch (...) { return 0; }
}

int editorEnterFocus (LV2UI_Handle handle, int forward)
{
    try { return editorOf (handle)->enterFocus (forward != 0) ? 1 : 0; }
    catch (...) { return 0; }
}

uint32_t editorBackgroundColour (LV2UI_Handle handle)
{
    try { return editorOf (handle)->getBackgroundColour(); }
    catch (...) { return 0; }
}

const void* editorExtensionData (const char* uri)
{
    static const LV2EditorBackground background { editorBackgroundColour };
    if (std::strcmp (uri, QVR_LV2_UI__editorBackground) == 0)
        return &background;
    static const LV2UI_Idle_Interface idle { editorIdle };
    // The handle field is null because the host passes the editor's own handle to editorResize,
    // which casts it.
    static const LV2UI_Resize resize { nullptr, editorResize };
    static const LV2_Options_Interface options { editorGetOptions, editorSetOptions };
    static const LV2EditorKeyboard keyboard { editorTakeKey, editorEnterFocus };
    if (std::strcmp (uri, QVR_LV2_UI__editorKeyboard) == 0)
        return &keyboard;
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &options;
    return nullptr;
}
} // namespace

namespace LV2Descriptors
{
const LV2_Descriptor& plugin()
{
    // The members are positional. Activate, deactivate and cleanup share one signature, so
    // swapping them would still compile. The URI must equal the one the manifest gives for this
    // binary.
    static const LV2_Descriptor descriptor { LV2PortLayout::kPluginURI, instantiatePlugin, connectPort, activatePlugin,
                                             runPlugin, deactivatePlugin, cleanupPlugin, pluginExtensionData };
    return descriptor;
}

const LV2UI_Descriptor& editor()
{
    static const LV2UI_Descriptor descriptor { LV2PortLayout::kEditorURI, instantiateEditor, cleanupEditor, editorPortEvent,
                                               editorExtensionData };
    return descriptor;
}
} // namespace LV2Descriptors
