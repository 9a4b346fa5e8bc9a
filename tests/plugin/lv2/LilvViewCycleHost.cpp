// qvr_lv2_view_cycles: a small LV2 host on Debian's lilv (no JUCE here, whose bundled lilv would
// meet Debian's) that opens the plug-in's X11 UI again and again in one process, the way hosts
// with effect dialogs do, and prints the process's resident memory and the threads of the
// plug-in's OpenGL after every view.
//
// Usage: qvr_lv2_view_cycles [options] <folder holding Fenwa.lv2> <plug-in URI>
//   --cycles N        views opened and closed (default 30)
//   --shown S         seconds a view stays open once its picture is on the screen (default 1)
//   --instances N     instances of the plug-in, each with a view of its own open at the same
//                     time in every cycle (default 1)
//   --one-instance    the instances are made once and kept for all the views (MusE keeps an
//                     instance whose window it closes); otherwise they come with their views,
//                     made before them and freed after them
//   --host-gl         the host draws with OpenGL of its own once before the plug-in comes, as
//                     hosts whose own windows use it have: what Mesa keeps for the rest of the
//                     process once any OpenGL ran there (its LLVM) is then in the first figures
//   --deadline S      longest wait for a view's picture, and for the plug-in's OpenGL threads to
//                     end after its views were closed (default 60)
//   --malloc-info F   writes the allocator's report of its arenas (malloc_info) to the file F
//                     after every view, one report after another
//
// Every view is embedded in a window of the host's, shown, driven through the UI's idle calls
// at the pace of a 60 Hz event loop (the instances run a block at every turn, as the host's
// audio would) and closed once its picture has been on the screen for the time given. Before
// the first view, once the instances kept are made, one line:
//   before rss_kb=<resident memory> anon_kb=<of it, not of files> gl_threads=<count>
// and after each cycle's views are closed (and their instances freed) and the OpenGL threads
// have ended (or the deadline passed) one line:
//   cycle=<n> rss_kb=<resident memory> anon_kb=<of it, not of files> heap_used_kb=<allocated> heap_free_kb=<free in the heap>
//     gl_threads=<count> threads_ended_ms=<wait> picture_ms=<longest wait for a view's picture>
// The OpenGL threads are JUCE's render thread ("OpenGL Renderer", a name the threads Mesa starts
// from it inherit), Mesa's rasteriser threads ("llvmpipe-<n>") and its shader cache's ("...:disk$<n>").
// Exit status 0 when every view showed its picture, 1 otherwise (the lines say which).

#include "LilvHostURIDs.h"
#include "support/ProcessThreads.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <malloc.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using lilv_test_host::map;
using lilv_test_host::unmap;

/** The threads of the process that run the plug-in's OpenGL. */
int openGLThreads() { return qvr_test::threadsNamed (qvr_test::isOpenGLThread).threads; }

/** One frame drawn with a context of the host's own, on a connection of its own, all of it gone
    afterwards. */
bool drawWithHostsOwnOpenGL()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True, None };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count);
    bool drawn = false;
    if (configs != nullptr && count > 0)
    {
        XVisualInfo* visual = glXGetVisualFromFBConfig (display, configs[0]);
        XSetWindowAttributes swa {};
        swa.colormap = XCreateColormap (display, DefaultRootWindow (display), visual->visual, AllocNone);
        const Window window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 64, 64, 0, visual->depth, InputOutput,
                                             visual->visual, CWColormap, &swa);
        XMapWindow (display, window);
        if (GLXContext context = glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True))
        {
            glXMakeCurrent (display, window, context);
            glClear (GL_COLOR_BUFFER_BIT);
            glXSwapBuffers (display, window);
            glFinish();
            glXMakeCurrent (display, None, nullptr);
            glXDestroyContext (display, context);
            drawn = true;
        }
        XDestroyWindow (display, window);
        XFreeColormap (display, swa.colormap);
        XFree (visual);
    }
    if (configs != nullptr)
        XFree (configs);
    XCloseDisplay (display);
    return drawn;
}

/** A figure of /proc/self/status in kB (VmRSS: resident memory; RssAnon: the part of it that
    is not pages of files, libraries' among them). */
long statusKb (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind (field + ":", 0) == 0)
            return std::stol (line.substr (field.size() + 1));
    return -1;
}

long residentKb() { return statusKb ("VmRSS"); }
long anonymousKb() { return statusKb ("RssAnon"); }

int usage()
{
    std::fprintf (stderr, "usage: qvr_lv2_view_cycles [--cycles N] [--shown S] [--instances N] [--one-instance] [--host-gl] [--deadline S] "
                  "[--malloc-info F] <folder> <uri>\n");
    return 2;
}

/** One instance of the plug-in with every port connected, as a host keeps it while it plays. */
class Instance
{
public:
    Instance (LilvWorld* world, const LilvPlugin* p, const LV2_Feature* const* features) : plugin (p)
    {
        instance = lilv_plugin_instantiate (plugin, 48000.0, features);
        if (instance == nullptr)
            return;
        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
        LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
        controls.assign (numPorts, 0.0f);
        audio.assign (numPorts, std::vector<float> (kBlock, 0.0f));
        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            if (lilv_port_is_a (plugin, port, controlClass))
            {
                controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (plugin, port, audioClass))
            {
                lilv_instance_connect_port (instance, i, audio[i].data());
            }
            else
            {
                lilv_instance_connect_port (instance, i, nullptr);
            }
        }
        lilv_node_free (audioClass);
        lilv_node_free (controlClass);
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    bool valid() const { return instance != nullptr; }
    void* handle() const { return lilv_instance_get_handle (instance); }
    void run() { lilv_instance_run (instance, kBlock); }

    /** The UI's write function: a control's value goes to its port. */
    static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto& self = *static_cast<Instance*> (controller);
        if (format == 0 && size == sizeof (float) && port < self.controls.size())
            std::memcpy (&self.controls[port], buffer, sizeof (float));
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

private:
    static constexpr uint32_t kBlock = 512;
    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
};

/** The host's window, as a dialog holding the plug-in's view. */
struct HostWindow
{
    /** The `place`th window is beside the ones before it, so that none covers another's picture. */
    HostWindow (Display* d, int place) : display (d)
    {
        // A background no picture of the editor's has, so that its picture shows when it came.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), (place % 2) * static_cast<int> (kWidth),
                                      (place / 2) * static_cast<int> (kHeight), kWidth, kHeight, 0, 0, kBackground);
        XSelectInput (display, window, StructureNotifyMask);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    static int resize (LV2UI_Feature_Handle handle, int width, int height)
    {
        auto& self = *static_cast<HostWindow*> (handle);
        if (width > 0 && height > 0)
            XResizeWindow (self.display, self.window, static_cast<unsigned> (width), static_cast<unsigned> (height));
        return 0;
    }

    /** Whether the window shows a picture: a grid of samples of its centre holds several colours
        and hardly any of the host's background. */
    bool showsPicture() const
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width < 64 || attributes.height < 64)
            return false;
        const int w = attributes.width / 2, h = attributes.height / 2;
        XImage* image = XGetImage (display, window, w / 2, h / 2, static_cast<unsigned> (w), static_cast<unsigned> (h), AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        std::set<unsigned long> colours;
        int background = 0, samples = 0;
        for (int y = 0; y < h; y += 4)
            for (int x = 0; x < w; x += 4)
            {
                const auto pixel = XGetPixel (image, x, y) & 0xffffff;
                colours.insert (pixel);
                background += pixel == kBackground ? 1 : 0;
                ++samples;
            }
        XDestroyImage (image);
        return colours.size() >= 8 && background * 10 < samples;
    }

    static constexpr unsigned kWidth = 640, kHeight = 400;
    static constexpr unsigned long kBackground = 0xff00ff;
    Display* display;
    Window window = 0;
};

int errorHandler (Display*, XErrorEvent*) { return 0; }
} // namespace

int main (int argc, char** argv)
{
    int cycles = 30, instances = 1;
    double shownSeconds = 1.0, deadlineSeconds = 60.0;
    bool oneInstance = false, hostGL = false;
    std::string mallocInfoFile;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const auto next = [&] { return i + 1 < argc ? std::string (argv[++i]) : std::string ("0"); };
        if (a == "--cycles") cycles = std::stoi (next());
        else if (a == "--shown") shownSeconds = std::stod (next());
        else if (a == "--deadline") deadlineSeconds = std::stod (next());
        else if (a == "--one-instance") oneInstance = true;
        else if (a == "--instances") instances = std::stoi (next());
        else if (a == "--host-gl") hostGL = true;
        else if (a == "--malloc-info") mallocInfoFile = next();
        else rest.push_back (a);
    }
    if (rest.size() != 2 || cycles < 1 || instances < 1)
        return usage();

    // As GUI hosts do before they open windows.
    XInitThreads();
    XSetErrorHandler (errorHandler);
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::fprintf (stderr, "no X display\n"), 1;
    if (hostGL && ! drawWithHostsOwnOpenGL())
        return std::fprintf (stderr, "the host's own OpenGL did not draw\n"), 1;

    LilvWorld* world = lilv_world_new();
    const std::string bundlePath = rest[0] + "/Fenwa.lv2/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, rest[1].c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == nullptr)
        return std::fprintf (stderr, "no plug-in <%s> in %s\n", rest[1].c_str(), bundlePath.c_str()), 1;

    // The plug-in's X11 UI and its binary.
    LilvNode* x11Class = lilv_new_uri (world, LV2_UI__X11UI);
    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    const LilvUI* ui = nullptr;
    LILV_FOREACH (uis, it, uis)
        if (lilv_ui_is_a (lilv_uis_get (uis, it), x11Class))
            ui = lilv_uis_get (uis, it);
    if (ui == nullptr)
        return std::fprintf (stderr, "no X11 UI\n"), 1;
    char* uiBinary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
    char* uiBundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
    // Opened and closed with every view, as suil opens a UI's library.
    const auto openDescriptor = [&] (void*& library) -> const LV2UI_Descriptor*
    {
        library = dlopen (uiBinary, RTLD_NOW | RTLD_LOCAL);
        const auto descriptorOf = library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;
        const LV2UI_Descriptor* found = nullptr;
        for (uint32_t i = 0; descriptorOf != nullptr && (found = descriptorOf (i)) != nullptr; ++i)
            if (std::strcmp (found->URI, lilv_node_as_uri (lilv_ui_get_uri (ui))) == 0)
                break;
        return found;
    };

    LV2_URID_Map mapFeature { nullptr, map };
    LV2_URID_Unmap unmapFeature { nullptr, unmap };
    const int32_t maxBlock = 4096;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, map (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (nullptr, LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapF { LV2_URID__map, &mapFeature }, unmapF { LV2_URID__unmap, &unmapFeature };
    LV2_Feature optionsF { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    LV2_Feature boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* pluginFeatures[] = { &mapF, &unmapF, &optionsF, &boundedF, nullptr };

    using Clock = std::chrono::steady_clock;
    const auto seconds = [] (double s) { return std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (s)); };
    const auto makeInstances = [&] {
        std::vector<std::unique_ptr<Instance>> made;
        for (int i = 0; i < instances; ++i)
            made.push_back (std::make_unique<Instance> (world, plugin, pluginFeatures));
        return made;
    };
    std::vector<std::unique_ptr<Instance>> kept;
    if (oneInstance)
        kept = makeInstances();
    std::printf ("before rss_kb=%ld anon_kb=%ld gl_threads=%d\n", residentKb(), anonymousKb(), openGLThreads());
    std::fflush (stdout);

    FILE* mallocInfo = mallocInfoFile.empty() ? nullptr : std::fopen (mallocInfoFile.c_str(), "w");
    bool allShown = true;
    for (int cycle = 1; cycle <= cycles; ++cycle)
    {
        auto made = oneInstance ? std::vector<std::unique_ptr<Instance>>() : makeInstances();
        auto& playing = oneInstance ? kept : made;
        for (const auto& instance : playing)
            if (! instance->valid())
                return std::fprintf (stderr, "the plug-in did not instantiate\n"), 1;

        struct View
        {
            Instance* instance = nullptr;
            void* library = nullptr;
            const LV2UI_Descriptor* descriptor = nullptr;
            std::unique_ptr<HostWindow> host;
            std::unique_ptr<LV2UI_Resize> resize;
            LV2UI_Handle handle = nullptr;
            const LV2UI_Idle_Interface* idle = nullptr;
            Clock::time_point shownSince = Clock::time_point::max();
        };
        std::vector<View> views;
        const auto opened = Clock::now();
        for (const auto& instance : playing)
        {
            View view;
            view.instance = instance.get();
            view.descriptor = openDescriptor (view.library);
            if (view.descriptor == nullptr)
                return std::fprintf (stderr, "no UI descriptor in %s\n", uiBinary), 1;
            view.host = std::make_unique<HostWindow> (display, static_cast<int> (views.size()));
            view.resize = std::make_unique<LV2UI_Resize> (LV2UI_Resize { view.host.get(), HostWindow::resize });
            LV2_Feature parentF { LV2_UI__parent, reinterpret_cast<void*> (view.host->window) };
            LV2_Feature instanceF { LV2_INSTANCE_ACCESS_URI, instance->handle() };
            LV2_Feature resizeF { LV2_UI__resize, view.resize.get() };
            const LV2_Feature* uiFeatures[] = { &mapF, &unmapF, &optionsF, &parentF, &instanceF, &resizeF, nullptr };
            LV2UI_Widget widget = nullptr;
            view.handle = view.descriptor->instantiate (view.descriptor, rest[1].c_str(), uiBundle, Instance::write, instance.get(),
                                                        &widget, uiFeatures);
            if (view.handle == nullptr)
                return std::fprintf (stderr, "the UI did not instantiate\n"), 1;
            view.idle = static_cast<const LV2UI_Idle_Interface*> (view.descriptor->extension_data (LV2_UI__idleInterface));
            views.push_back (std::move (view));
        }

        int turn = 0;
        double pictureMs = 0.0;
        while (Clock::now() < opened + seconds (deadlineSeconds))
        {
            // One turn of the host's event loop: its own events, the plug-in's audio, the views'
            // idle calls, then a wait for the next event or the next 60th of a second.
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
            bool allDone = true, closedByUI = false;
            for (auto& view : views)
            {
                view.instance->run();
                if (view.idle != nullptr && view.idle->idle (view.handle) != 0)
                    closedByUI = true;
                if (view.shownSince == Clock::time_point::max() && turn % 6 == 0 && view.host->showsPicture())
                {
                    view.shownSince = Clock::now();
                    pictureMs = std::max (pictureMs, std::chrono::duration<double, std::milli> (view.shownSince - opened).count());
                }
                allDone = allDone && view.shownSince != Clock::time_point::max() && Clock::now() >= view.shownSince + seconds (shownSeconds);
            }
            ++turn;
            if (allDone || closedByUI)
                break;
            pollfd watch { ConnectionNumber (display), POLLIN, 0 };
            poll (&watch, 1, 16);
        }
        bool shown = true;
        for (auto& view : views)
        {
            shown = shown && view.shownSince != Clock::time_point::max();
            view.descriptor->cleanup (view.handle);
            view.host.reset();
        }
        for (auto& view : views)
            dlclose (view.library);
        views.clear();
        made.clear();
        allShown = allShown && shown;

        // What the plug-in's OpenGL started ends once its views are gone.
        const auto closed = Clock::now();
        int glThreads = openGLThreads();
        while (glThreads != 0 && Clock::now() < closed + seconds (deadlineSeconds))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            glThreads = openGLThreads();
        }
        const double endedMs = std::chrono::duration<double, std::milli> (Clock::now() - closed).count();

        const auto heap = mallinfo2();
        std::printf ("cycle=%d rss_kb=%ld anon_kb=%ld heap_used_kb=%zu heap_free_kb=%zu gl_threads=%d threads_ended_ms=%.0f picture_ms=%.0f%s\n",
                     cycle, residentKb(), anonymousKb(), heap.uordblks / 1024, heap.fordblks / 1024, glThreads, endedMs, pictureMs,
                     shown ? "" : " (no picture)");
        std::fflush (stdout);
        if (mallocInfo != nullptr)
            malloc_info (0, mallocInfo);
    }
    if (mallocInfo != nullptr)
        std::fclose (mallocInfo);
    kept.clear();

    lilv_free (uiBinary);
    lilv_free (uiBundle);
    lilv_uis_free (uis);
    for (auto* node : { x11Class, uri, bundle })
        lilv_node_free (node);
    lilv_world_free (world);
    XCloseDisplay (display);
    return allShown ? 0 : 1;
}
