/*
 * Describes the GTK 3 UI to the host and turns the host's C calls into calls on an
 * LV2Gtk3EditorUI. Instantiation finds the plug-in's library already loaded in the process, takes
 * the X11 UI descriptor from it and checks that the host's instance belongs to that same library
 * before it builds the UI. A Handle then owns the library reference and the UI together, and the
 * later callbacks cast the host's opaque pointer back to it. The library reference has to outlast
 * the UI, whose editor runs code inside that library.
 */
#include "plugin/lv2/LV2Gtk3Descriptors.h"

#include <cstring>
#include <memory>
#include <string>

#include <dlfcn.h>

#include <lv2/data-access/data-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include "plugin/lv2/LV2Features.h"
#include "plugin/lv2/LV2Gtk3EditorUI.h"
#include "plugin/lv2/LV2PortLayout.h"

namespace
{
/** The plug-in's library of the bundle, as the host loaded it: held while the UI lives. */
class PluginLibrary
{
public:
    explicit PluginLibrary (const char* bundlePath)
    {
        if (bundlePath == nullptr)
            return;
        std::string path = bundlePath;
        // A bundle path with or without its closing slash gives the same file. An empty path gets
        // none, since a lone slash would point at the file system's root.
        if (! path.empty() && path.back() != '/')
            path += '/';
        path += QVR_LV2_PLUGIN_BINARY;
        // Never loaded for the UI: without it loaded, there is no instance of it to edit.
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    }
    ~PluginLibrary()
    {
        // A successful dlopen adds a reference even with RTLD_NOLOAD, so this one dlclose balances
        // it and leaves the host's own reference alone.
        if (handle != nullptr)
            dlclose (handle);
    }

    /** The X11 UI it describes; null when the library is not loaded or has none. */
    const LV2UI_Descriptor* findEditor() const
    {
        const auto uiDescriptor = function<LV2UI_DescriptorFunction> ("lv2ui_descriptor");
        if (uiDescriptor == nullptr)
            return nullptr;
        // The index runs up until the library returns null, which is how LV2 marks the end of its
        // descriptors.
        for (uint32_t i = 0; const auto* d = uiDescriptor (i); ++i)
            if (d->URI != nullptr && std::strcmp (d->URI, LV2PortLayout::kEditorURI) == 0)
                return d;
        return nullptr;
    }

    /** Whether the host's instance is one of this library's: the extension data the host reaches
        through data-access is this library's. A host without data-access is taken at its word. */
    bool madeInstanceOf (const LV2_Feature* const* features) const
    {
        const auto* access = static_cast<const LV2_Extension_Data_Feature*> (findFeatureData (features, LV2_DATA_ACCESS_URI));
        if (access == nullptr || access->data_access == nullptr)
            return true;
        const auto descriptor = function<LV2_Descriptor_Function> ("lv2_descriptor");
        const auto* plugin = descriptor != nullptr ? descriptor (0) : nullptr;
        // Compares addresses, not contents: a second loaded copy of the library has its own state
        // interface object at another address, so its instances do not match.
        return plugin != nullptr && plugin->extension_data != nullptr
            && plugin->extension_data (LV2_STATE__interface) == access->data_access (LV2_STATE__interface);
    }

    PluginLibrary (const PluginLibrary&) = delete;
    PluginLibrary& operator= (const PluginLibrary&) = delete;

private:
    template <typename Function>
    Function function (const char* name) const
    {
        return handle != nullptr ? reinterpret_cast<Function> (dlsym (handle, name)) : nullptr;
    }

    void* handle = nullptr;
};

/** What the host holds as the UI's handle. */
struct Handle
{
    explicit Handle (const char* bundlePath) : library (bundlePath) {}

    // Declared before the UI, so it is destroyed after it: the editor's cleanup still runs while
    // the library is held.
    PluginLibrary library;
    std::unique_ptr<LV2Gtk3EditorUI> ui;
};

// Needs no null check on the UI, because instantiate gives the host a handle only once the UI
// exists.
LV2Gtk3EditorUI& uiOf (LV2UI_Handle handle) { return *static_cast<Handle*> (handle)->ui; }

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginURI, const char* bundlePath, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    try
    {
        // Owned here until the end, so each early return below, and an exception, lets the library
        // reference go again.
        auto handle = std::make_unique<Handle> (bundlePath);
        const auto* editor = handle->library.findEditor();
        if (editor == nullptr || ! handle->library.madeInstanceOf (features))
            return nullptr;
        handle->ui = LV2Gtk3EditorUI::instantiate (*editor, pluginURI, bundlePath, write, controller, widget, features);
        if (handle->ui == nullptr)
            return nullptr;
        // From here the host owns the handle and gives it back through cleanup.
        return handle.release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void cleanup (LV2UI_Handle handle)
{
    try { delete static_cast<Handle*> (handle); }
    catch (...) {}
}

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    try { uiOf (handle).portEvent (port, size, format, buffer); }
    catch (...) {}
}

int resize (LV2UI_Feature_Handle handle, int width, int height)
{
    // A result other than zero tells the host that the resize failed.
    try { return uiOf (handle).resize (width, height); }
    catch (...) { return 1; }
}

uint32_t getOptions (LV2_Handle handle, LV2_Options_Option* options)
{
    try { return uiOf (handle).getOptions (options); }
    catch (...) { return LV2_OPTIONS_ERR_UNKNOWN; }
}

uint32_t setOptions (LV2_Handle handle, const LV2_Options_Option* options)
{
    try { return uiOf (handle).setOptions (options); }
    catch (...) { return LV2_OPTIONS_ERR_UNKNOWN; }
}

const void* extensionData (const char* uri)
{
    // The interface's own handle stays null: the host passes the UI's handle as the first
    // argument, and resize casts that one.
    static const LV2UI_Resize resizeInterface { nullptr, resize };
    static const LV2_Options_Interface options { getOptions, setOptions };
    if (uri == nullptr)
        return nullptr;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resizeInterface;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &options;
    return nullptr;
}
} // namespace

namespace LV2Gtk3Descriptors
{
const LV2UI_Descriptor& editor()
{
    // Static, because the host keeps the returned pointer beyond this call.
    static const LV2UI_Descriptor descriptor { LV2PortLayout::kGtk3EditorURI, instantiate, cleanup, portEvent, extensionData };
    return descriptor;
}
} // namespace LV2Gtk3Descriptors
