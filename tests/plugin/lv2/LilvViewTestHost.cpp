// qvr_lv2_lilv_view_host: a small LV2 host on Debian's lilv and plain Xlib (no JUCE, no toolkit)
// that opens the built plug-in's X11 UI in windows of its own, as a host embeds it, and cleans
// its views up and frees the instance in the order its command line gives. It keeps Xlib's
// default error handler, which ends the process (status 1) at the first X error that reaches it,
// unless asked to count them; a toolkit would have made the window manager's atoms, which it
// does not. With --feature-without-uri the plug-in and every view are given a feature whose URI
// is null before the others, as a careless host may.
//
// Usage: qvr_lv2_lilv_view_host [--count-errors] [--feature-without-uri] <folder holding Fenwa.lv2> <plug-in URI> <step>...
//   open:N    opens view N (1, 2, ...) in a host window of its own
//   shown:N   runs the instance and idles every view until view N's window shows a picture
//             (exit status 3 when it has not within 30 s)
//   idle:K    K rounds of a run of the instance and an idle call of every view
//   close:N   cleans view N up, then destroys its host window
//   free      deactivates and frees the instance
// Prints "window_manager_atoms=<0|1>" first (whether the server has WM_PROTOCOLS and WM_STATE),
// "view N: open" or "view N: refused" for each open, and "x_errors=<count>" at the end. Exit
// status 0 when every step ran.

#include "LilvHostURIDs.h"

#include <lilv/lilv.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using lilv_test_host::map;

int errorsSeen = 0;

int countError (Display*, XErrorEvent* error)
{
    ++errorsSeen;
    std::fprintf (stderr, "X error %d of request %d.%d on 0x%lx\n", error->error_code, error->request_code, error->minor_code,
                  error->resourceid);
    return 0;
}

void ignoreWrite (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

int acceptSize (LV2UI_Feature_Handle, int, int) { return 0; }

struct View
{
    Window window = 0;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
};

/** Whether any of a grid of the window's pixels is not black: the editor draws no black area
    that large, and an empty window is black. */
bool showsPicture (Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width), static_cast<unsigned> (attributes.height),
                               AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool lit = false;
    for (int y = 10; y < attributes.height && ! lit; y += 40)
        for (int x = 10; x < attributes.width && ! lit; x += 40)
            lit = (XGetPixel (image, x, y) & 0xffffff) != 0;
    XDestroyImage (image);
    return lit;
}

/** Mesa's driver, which the UI's OpenGL loaded, stays loaded until the process ends, so that the
    leak checker of a sanitized build can still name what it keeps at exit (tests/gui/lsan.supp). */
void keepGLDriverLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* found) {
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.find ("_dri.so") != std::string::npos)
                static_cast<std::vector<std::string>*> (found)->push_back (path);
            return 0;
        },
        &drivers);
    for (const auto& path : drivers)
        dlopen (path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

int usage()
{
    std::fprintf (stderr, "usage: qvr_lv2_lilv_view_host [--count-errors] [--feature-without-uri] <folder> <uri> open:N|shown:N|idle:K|close:N|free...\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    int first = 1;
    bool countErrors = false, featureWithoutURI = false;
    for (; first < argc && std::strncmp (argv[first], "--", 2) == 0; ++first)
    {
        if (std::strcmp (argv[first], "--count-errors") == 0)
            countErrors = true;
        else if (std::strcmp (argv[first], "--feature-without-uri") == 0)
            featureWithoutURI = true;
        else
            return usage();
    }
    if (argc - first < 2)
        return usage();
    const std::string folder = argv[first], pluginUri = argv[first + 1];

    // As hosts do before they open windows: Xlib for threads (the plug-in's render thread).
    XInitThreads();
    if (countErrors)
        XSetErrorHandler (countError);
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::fprintf (stderr, "no X display\n"), 1;
    std::printf ("window_manager_atoms=%d\n", XInternAtom (display, "WM_PROTOCOLS", True) != None || XInternAtom (display, "WM_STATE", True) != None);
    std::fflush (stdout);

    LilvWorld* world = lilv_world_new();
    const std::string bundlePath = folder + "/Fenwa.lv2/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, pluginUri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == nullptr)
        return std::fprintf (stderr, "no plug-in <%s> in %s\n", pluginUri.c_str(), bundlePath.c_str()), 1;

    LV2_URID_Map mapFeature { nullptr, map };
    LV2_Feature mapF { LV2_URID__map, &mapFeature };
    LV2_Feature withoutURI { nullptr, nullptr };
    const LV2_Feature* pluginFeatures[] = { featureWithoutURI ? &withoutURI : &mapF, &mapF, nullptr };
    LilvInstance* instance = lilv_plugin_instantiate (plugin, 48000.0, pluginFeatures);
    if (instance == nullptr)
        return std::fprintf (stderr, "the plug-in did not instantiate\n"), 1;

    // Control inputs at their defaults, the audio through buffers of one block of silence.
    constexpr uint32_t block = 256;
    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> controls (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, controls.data());
    LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
    std::vector<std::vector<float>> audio;
    audio.reserve (numPorts);
    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        if (lilv_port_is_a (plugin, port, controlClass))
        {
            if (controls[p] != controls[p])
                controls[p] = 0.0f;
            lilv_instance_connect_port (instance, p, &controls[p]);
        }
        else if (lilv_port_is_a (plugin, port, audioClass))
        {
            audio.emplace_back (block, 0.0f);
            lilv_instance_connect_port (instance, p, audio.back().data());
        }
        else
        {
            lilv_instance_connect_port (instance, p, nullptr);
        }
    }
    lilv_instance_activate (instance);

    // The plug-in's X11 UI, from its own binary, as a host without suil loads it.
    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    LilvNode* x11Class = lilv_new_uri (world, LV2_UI__X11UI);
    const LilvUI* x11 = nullptr;
    LILV_FOREACH (uis, i, uis)
        if (x11 == nullptr && lilv_ui_is_a (lilv_uis_get (uis, i), x11Class))
            x11 = lilv_uis_get (uis, i);
    if (x11 == nullptr)
        return std::fprintf (stderr, "no X11 UI\n"), 1;
    char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (x11)), nullptr);
    void* library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return std::fprintf (stderr, "%s\n", dlerror()), 1;
    const auto descriptorAt = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
    const LV2UI_Descriptor* descriptor = nullptr;
    for (uint32_t i = 0; descriptorAt != nullptr && (descriptor = descriptorAt (i)) != nullptr; ++i)
        if (std::strcmp (descriptor->URI, lilv_node_as_uri (lilv_ui_get_uri (x11))) == 0)
            break;
    if (descriptor == nullptr)
        return std::fprintf (stderr, "no UI descriptor\n"), 1;
    const auto* idle = descriptor->extension_data != nullptr
                           ? static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface))
                           : nullptr;

    // What a UI keeps of its features lives as long as the UI: the editor asks for sizes when it
    // takes the editor back from a view cleaned up after this one was opened.
    LV2UI_Resize resize { nullptr, acceptSize };
    std::map<int, View> views;
    const auto round = [&]
    {
        if (instance != nullptr)
            lilv_instance_run (instance, block);
        for (auto& [n, view] : views)
            if (idle != nullptr)
                idle->idle (view.ui);
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
    };
    const auto closeView = [&] (int n)
    {
        const auto found = views.find (n);
        if (found == views.end())
            return;
        descriptor->cleanup (found->second.ui);
        XDestroyWindow (display, found->second.window);
        XSync (display, False);
        views.erase (found);
    };

    int status = 0;
    for (int s = first + 2; s < argc && status == 0; ++s)
    {
        const std::string step = argv[s];
        const auto colon = step.find (':');
        const std::string verb = step.substr (0, colon);
        const int n = colon != std::string::npos ? std::atoi (step.c_str() + colon + 1) : 0;
        if (verb == "open")
        {
            View view;
            // Two a row, all on the test's screen (1280 x 1024), where its pixels can be read.
            view.window = XCreateSimpleWindow (display, DefaultRootWindow (display), ((n - 1) % 2) * 640, ((n - 1) / 2 % 2) * 420, 620,
                                               400, 0, 0, 0);
            XMapWindow (display, view.window);
            XSync (display, False);
            LV2_Feature instanceF { LV2_INSTANCE_ACCESS_URI, instance != nullptr ? lilv_instance_get_handle (instance) : nullptr };
            LV2_Feature parentF { LV2_UI__parent, reinterpret_cast<void*> (view.window) };
            LV2_Feature resizeF { LV2_UI__resize, &resize };
            const LV2_Feature* features[] = { featureWithoutURI ? &withoutURI : &mapF, &instanceF, &parentF, &resizeF, &mapF, nullptr };
            view.ui = descriptor->instantiate (descriptor, pluginUri.c_str(), binary, ignoreWrite, nullptr, &view.widget, features);
            std::printf ("view %d: %s\n", n, view.ui != nullptr ? "open" : "refused");
            if (view.ui != nullptr)
                views[n] = view;
            else
                XDestroyWindow (display, view.window);
        }
        else if (verb == "shown")
        {
            const auto found = views.find (n);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            while (found != views.end() && ! showsPicture (display, found->second.window) && std::chrono::steady_clock::now() < deadline)
                round();
            if (found == views.end() || ! showsPicture (display, found->second.window))
                status = 3;
            keepGLDriverLoaded();
        }
        else if (verb == "idle")
        {
            for (int i = 0; i < n; ++i)
                round();
        }
        else if (verb == "close")
        {
            closeView (n);
        }
        else if (verb == "free" && instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
            instance = nullptr;
        }
        else
        {
            status = usage();
        }
        std::fflush (stdout);
    }

    while (! views.empty())
        closeView (views.begin()->first);
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    XSync (display, False);
    std::printf ("x_errors=%d\n", errorsSeen);
    std::fflush (stdout);

    // The UI's library stays loaded, as hosts keep it: nothing of it runs any more.
    lilv_free (binary);
    lilv_uis_free (uis);
    for (auto* node : { x11Class, audioClass, controlClass, uri, bundle })
        lilv_node_free (node);
    lilv_world_free (world);
    XCloseDisplay (display);
    return status;
}
