// The GTK 3 UI in a GTK 3 window of the test's own, the test being a GTK 3 host as Audacity and
// jalv.gtk3 are: it gives the UI a widget as ui:parent, places the UI's widget in its window,
// runs GTK's main loop and never calls an idle function, and closes the window and the UI in
// either order. The editor shows whole in the window, takes the host's port events, reaches
// the host through the write function and ui:touch, asks the host for its sizes both through
// ui:resize and the widget's size, takes a size the host imposes and the host's scale factor,
// and no order of closing brings an X error or a GTK warning to the host. Keys the editor does
// not take reach the host's window, whether GTK or the X server gave them to the editor, read
// on the layout in use; Escape closes the editor's menu; Tab goes round the host's widgets and
// the editor's controls both ways.

#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <lv2/instance-access/instance-access.h>

#include "editor/LMXAudioProcessorEditor.h"
#include "editor/LMXEditorFocusTraverser.h"
#include "editor/LMXGLWindow.h"
#include "editor/LMXJuceDisplay.h"
#include "plugin/lv2/LV2EditorUI.h"
#include "plugin/lv2/LV2Gtk3EditorUI.h"
#include "product/QVRParameterValues.h"
#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

// Xlib's names (KeyPress, Window) after JUCE's, which has names of its own like them.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ScreenRecorder.h"
#include "TestKeyboard.h"

// X's name of the event, where the tests name JUCE's class.
#undef KeyPress

using namespace lv2_test;

namespace
{
::testing::Environment* const home = ::testing::AddGlobalTestEnvironment (new TemporaryHomeEnvironment);

/** What GTK and GLib report as warnings or worse, as a host's terminal would show them. */
std::mutex reportedMutex;
std::vector<std::string> reported;

GLogWriterOutput recordWarnings (GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0)
        for (gsize i = 0; i < count; ++i)
            if (std::string (fields[i].key) == "MESSAGE" && fields[i].length < 0)
            {
                const std::lock_guard lock (reportedMutex);
                reported.emplace_back (static_cast<const char*> (fields[i].value));
            }
    return G_LOG_WRITER_HANDLED;
}

std::vector<std::string> takeReported()
{
    const std::lock_guard lock (reportedMutex);
    auto taken = std::move (reported);
    reported.clear();
    return taken;
}

bool haveGtk()
{
    static const bool initialised = []
    {
        // Xlib's thread support first (the test support's display), as the editor needs it.
        if (! qvr_test::hasDisplay())
            return false;
        g_log_set_writer_func (recordWarnings, nullptr, nullptr);
        return gtk_init_check (nullptr, nullptr) != FALSE;
    }();
    return initialised;
}

/** Runs GTK's main loop until the condition holds or 20 seconds have passed. */
bool runUntil (const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (g_main_context_iteration (nullptr, FALSE) == FALSE)
            std::this_thread::yield();
    }
    return true;
}

/** Runs what GTK's main loop has waiting now. */
void runPending()
{
    while (g_main_context_iteration (nullptr, FALSE) != FALSE)
    {
    }
}

/** A desktop's settings daemon on the test's display: Debian's xsettingsd, publishing through
    XSETTINGS the window scale and the fonts' resolution as GNOME on X11 publishes them at that
    scale. GTK takes its scale factor from there where GDK_SCALE is not set, also while it runs:
    a new scale is published as a desktop does when the user changes it (xsettingsd reads its
    file again on SIGHUP). */
class DesktopSettings
{
public:
    static constexpr const char* kDaemon = "/usr/bin/xsettingsd";

    static bool isInstalled() { return ::access (kDaemon, X_OK) == 0; }

    explicit DesktopSettings (int scale)
    {
        char folder[] = "/tmp/qvr-xsettings-XXXXXX";
        if (::mkdtemp (folder) == nullptr)
            return;
        file = std::filesystem::path (folder) / "xsettingsd.conf";
        write (scale);
        const std::string path = file.string();
        char* const arguments[] = { const_cast<char*> (kDaemon), const_cast<char*> ("-c"), const_cast<char*> (path.c_str()), nullptr };
        // What it says of its work is no matter of the test's.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (::posix_spawn (&pid, kDaemon, &quiet, nullptr, arguments, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&quiet);
    }

    ~DesktopSettings()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
        if (! file.empty())
            std::filesystem::remove_all (file.parent_path());
    }

    /** Whether the daemon is the display's settings manager (within 10 seconds). */
    bool isManager() const
    {
        auto* display = static_cast<Display*> (qvr_test::sharedDisplay());
        if (pid <= 0 || display == nullptr)
            return false;
        const auto selection = XInternAtom (display, ("_XSETTINGS_S" + std::to_string (DefaultScreen (display))).c_str(), False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (XGetSelectionOwner (display, selection) == None)
        {
            if (std::chrono::steady_clock::now() > end || ::waitpid (pid, nullptr, WNOHANG) == pid)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return true;
    }

    /** The desktop's scale changed: the daemon publishes the new settings. */
    bool publish (int scale)
    {
        write (scale);
        return pid > 0 && ::kill (pid, SIGHUP) == 0;
    }

    DesktopSettings (const DesktopSettings&) = delete;
    DesktopSettings& operator= (const DesktopSettings&) = delete;

private:
    void write (int scale) const
    {
        // GNOME's resolution for fonts is 96 dpi times the scale (in 1024ths), and 96 dpi
        // unscaled for the toolkits that scale their windows themselves.
        std::ofstream out (file);
        out << "Gdk/WindowScalingFactor " << scale << "\nGdk/UnscaledDPI " << 96 * 1024 << "\nXft/DPI " << 96 * 1024 * scale << "\n";
    }

    std::filesystem::path file;
    pid_t pid = -1;
};

/** Where QVR_TEST_DESKTOP_SCALE names a factor, the display has a desktop's settings at that
    scale from before GTK starts, as on a desktop at 200 %. */
class DesktopScaleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* scale = std::getenv ("QVR_TEST_DESKTOP_SCALE");
        if (scale == nullptr || ! qvr_test::hasDisplay())
            return;
        ASSERT_TRUE (DesktopSettings::isInstalled()) << DesktopSettings::kDaemon << " is not installed (scripts/setup.sh installs it)";
        settings = std::make_unique<DesktopSettings> (std::atoi (scale));
        ASSERT_TRUE (settings->isManager()) << "xsettingsd did not become the display's settings manager";
    }

    void TearDown() override { settings.reset(); }

private:
    std::unique_ptr<DesktopSettings> settings;
};

::testing::Environment* const desktopScale = ::testing::AddGlobalTestEnvironment (new DesktopScaleEnvironment);

struct WindowState
{
    bool exists = false;
    bool viewable = false;
    int width = 0, height = 0;
    unsigned long parent = 0;
};

/** The window as the X server sees it, asked on a connection of the test's own. */
WindowState stateOf (unsigned long window)
{
    auto* display = static_cast<Display*> (qvr_test::sharedDisplay());
    WindowState state;
    XWindowAttributes attributes {};
    const qvr_test::CountedXErrors ignored;
    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
        return state;
    state.exists = true;
    state.viewable = attributes.map_state == IsViewable;
    state.width = attributes.width;
    state.height = attributes.height;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        state.parent = parent;
        if (children != nullptr)
            XFree (children);
    }
    return state;
}

/** Whether `window` lies inside `ancestor` in the X server's tree. */
bool isInside (unsigned long window, unsigned long ancestor)
{
    for (auto w = window; w != 0; w = stateOf (w).parent)
        if (w == ancestor)
            return true;
    return false;
}

/** The screen's pixels over a window, as the user sees them. */
qvr_test::Pixels pixelsOver (unsigned long window)
{
    auto* display = static_cast<Display*> (qvr_test::sharedDisplay());
    qvr_test::Pixels pixels;
    const auto state = stateOf (window);
    Window child = 0;
    int x = 0, y = 0;
    if (! state.exists || XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
        return pixels;
    auto* image = XGetImage (display, DefaultRootWindow (display), x, y, static_cast<unsigned int> (state.width),
                             static_cast<unsigned int> (state.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.width = state.width;
    pixels.height = state.height;
    pixels.rgba.resize (static_cast<size_t> (state.width * state.height * 4));
    for (int row = 0; row < state.height; ++row)
        for (int column = 0; column < state.width; ++column)
        {
            const auto p = XGetPixel (image, column, row);
            auto* out = &pixels.rgba[static_cast<size_t> ((row * state.width + column) * 4)];
            out[0] = static_cast<uint8_t> ((p >> 16) & 0xff);
            out[1] = static_cast<uint8_t> ((p >> 8) & 0xff);
            out[2] = static_cast<uint8_t> (p & 0xff);
            out[3] = 255;
        }
    XDestroyImage (image);
    return pixels;
}

/** The X errors that reach the process's handler, which is the host's, while it lives: those
    of the host's own connection (GDK's, on which the UI makes its requests) and those of any
    other (the editor's JUCE connection). On a server without a window manager JUCE's requests
    that name the atom None (BadAtom) are the editor's own matter, handled where it opens its
    connection; they are counted apart. */
class HostXErrors
{
public:
    HostXErrors() : previous (XSetErrorHandler (&count))
    {
        onHostConnection = otherErrors = missingAtoms = 0;
    }
    ~HostXErrors() { XSetErrorHandler (previous); }

    /** Every error but JUCE's that name no atom. */
    int seen() const { return onHostConnection.load() + otherErrors.load(); }
    std::string last() const { return lastError; }

    HostXErrors (const HostXErrors&) = delete;
    HostXErrors& operator= (const HostXErrors&) = delete;

private:
    static int count (Display* display, XErrorEvent* error)
    {
        const bool host = display == GDK_DISPLAY_XDISPLAY (gdk_display_get_default());
        if (host)
            ++onHostConnection;
        else if (error->error_code == BadAtom && error->resourceid == None)
            ++missingAtoms;
        else
            ++otherErrors;
        lastError = std::string (host ? "host's connection: " : "editor's connection: ") + "error " + std::to_string (error->error_code)
                  + " of request " + std::to_string (error->request_code) + " on resource " + std::to_string (error->resourceid);
        return 0;
    }

    XErrorHandler previous;
    static inline std::atomic<int> onHostConnection { 0 }, otherErrors { 0 }, missingAtoms { 0 };
    static inline std::string lastError;
};

/** What the host heard from the UI, in order. */
struct Heard
{
    enum Kind { write, grab, release };
    Kind kind;
    uint32_t port;
    float value;
};

/** What the host offers the UI. */
struct GtkHostSettings
{
    /** ui:scaleFactor; 0 gives none. */
    float scaleFactor = 1.0f;
    /** ui:updateRate in Hz; 0 gives none. */
    float updateRate = 0.0f;
    bool hostResize = true;
};

/** A GTK 3 host of the plug-in's GTK 3 UI. */
class GtkHost
{
public:
    using Settings = GtkHostSettings;

    explicit GtkHost (Host& h, Settings s = {}) : host (h), settings (s) {}
    ~GtkHost()
    {
        cleanup();
        destroyWindow();
    }

    /** Instantiates the UI, as the host's window is not there yet. */
    bool open()
    {
        options.clear();
        if (settings.scaleFactor != 0.0f)
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, host.uris (LV2_UI__scaleFactor), sizeof (float), host.uris (LV2_ATOM__Float),
                                 &settings.scaleFactor });
        if (settings.updateRate != 0.0f)
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, host.uris (LV2_UI__updateRate), sizeof (float), host.uris (LV2_ATOM__Float),
                                 &settings.updateRate });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        resize = { this, [] (LV2UI_Feature_Handle h, int width, int height)
                   {
                       static_cast<GtkHost*> (h)->asked.emplace_back (width, height);
                       return 0;
                   } };
        touch = { this, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
                  { static_cast<GtkHost*> (h)->heard.push_back ({ grabbed ? Heard::grab : Heard::release, port, 0.0f }); } };
        // A GTK host's parent is a widget of its own, which the UI must not take for an X window.
        parentWidget = gtk_box_new (GTK_ORIENTATION_VERTICAL, 0);
        g_object_ref_sink (parentWidget);
        std::vector<LV2_Feature> store { { LV2_INSTANCE_ACCESS_URI, host.getHandle() },
                                         { LV2_UI__parent, parentWidget },
                                         { LV2_UI__touch, &touch },
                                         { LV2_UI__idleInterface, nullptr },
                                         { LV2_URID__map, &host.uris.map },
                                         { LV2_OPTIONS__options, options.data() } };
        if (settings.hostResize)
            store.push_back ({ LV2_UI__resize, &resize });
        std::vector<const LV2_Feature*> features;
        for (auto& f : store)
            features.push_back (&f);
        features.push_back (nullptr);

        LV2UI_Widget widget = nullptr;
        ui = LV2Gtk3EditorUI::instantiate (LV2Descriptors::editor(), LV2PortLayout::kPluginURI, "", &GtkHost::writeFunction, this,
                                           &widget, features.data());
        return ui != nullptr && widget == ui->getWidget();
    }

    /** The host's window with the UI's widget in it, shown. */
    void show()
    {
        window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
        g_signal_connect (window, "destroy", G_CALLBACK (+[] (GtkWidget*, gpointer self) { static_cast<GtkHost*> (self)->window = nullptr; }), this);
        gtk_container_add (GTK_CONTAINER (parentWidget), ui->getWidget());
        gtk_container_add (GTK_CONTAINER (window), parentWidget);
        gtk_widget_show_all (window);
    }

    /** The host's window with a button before the UI's widget and one after it, shown; what
        key presses reach the window unhandled (by the widget or GTK) is recorded. */
    void showBetweenButtons()
    {
        window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
        g_signal_connect (window, "destroy", G_CALLBACK (+[] (GtkWidget*, gpointer self) { static_cast<GtkHost*> (self)->window = nullptr; }), this);
        // Buttons without a label: text would start Pango's fontconfig thread, whose sharing
        // of fontconfig's data with this thread the thread sanitizer cannot follow.
        before = gtk_button_new();
        after = gtk_button_new();
        gtk_container_add (GTK_CONTAINER (parentWidget), before);
        gtk_container_add (GTK_CONTAINER (parentWidget), ui->getWidget());
        gtk_container_add (GTK_CONTAINER (parentWidget), after);
        gtk_container_add (GTK_CONTAINER (window), parentWidget);
        recordUnhandledKeys();
        gtk_widget_show_all (window);
    }

    /** The host's window with the UI's widget alone in it, as jalv.gtk3's: no widget of the
        host's own takes the focus. What key presses reach the window unhandled is recorded. */
    void showAlone()
    {
        show();
        recordUnhandledKeys();
    }

    /** The box holding the buttons and the UI's widget gets a focus chain of its own that leaves
        the widget out, as wxWidgets sets one on its containers of the windows that accept the
        focus from the keyboard (Audacity's effect dialog says its panel holding a plug-in's UI
        accepts none). */
    void leaveTheWidgetOutOfTheFocusChain()
    {
        GList* chain = g_list_append (g_list_append (nullptr, before), after);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_container_set_focus_chain (GTK_CONTAINER (parentWidget), chain);
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_list_free (chain);
    }

    /** The box's own focus chain; empty where it has none. */
    std::vector<GtkWidget*> focusChain() const
    {
        std::vector<GtkWidget*> widgets;
        GList* chain = nullptr;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const bool set = gtk_container_get_focus_chain (GTK_CONTAINER (parentWidget), &chain);
        G_GNUC_END_IGNORE_DEPRECATIONS
        for (GList* l = set ? chain : nullptr; l != nullptr; l = l->next)
            widgets.push_back (static_cast<GtkWidget*> (l->data));
        g_list_free (chain);
        return widgets;
    }

    /** Whether a press of the key `keyval` reached the host's window unhandled. */
    bool heardUnhandled (guint keyval) const
    {
        return std::any_of (unhandled.begin(), unhandled.end(), [&] (const HostKey& k) { return k.keyval == keyval; });
    }

    /** A key press that reached the host's window unhandled. */
    struct HostKey
    {
        guint keyval;
        guint16 keycode;
        bool sent;
    };

    /** The UI's widget moved into another window of the host's. */
    void moveToNewWindow()
    {
        auto* widget = ui->getWidget();
        g_object_ref (widget);
        gtk_container_remove (GTK_CONTAINER (parentWidget), widget);
        destroyWindow();
        window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
        g_signal_connect (window, "destroy", G_CALLBACK (+[] (GtkWidget*, gpointer self) { static_cast<GtkHost*> (self)->window = nullptr; }), this);
        gtk_container_add (GTK_CONTAINER (window), widget);
        g_object_unref (widget);
        gtk_widget_show_all (window);
    }

    void destroyWindow()
    {
        if (window != nullptr)
            gtk_widget_destroy (window);
        window = nullptr;
        if (parentWidget != nullptr)
            g_object_unref (parentWidget);
        parentWidget = nullptr;
        runPending();
    }

    void cleanup()
    {
        if (ui != nullptr)
            qvr_test::keepGLDriverLoaded();
        ui.reset();
        runPending();
    }

    juce::LMXAudioProcessorEditor* editor() const
    {
        auto* x11 = static_cast<LV2EditorUI*> (ui->getEditorHandle());
        return dynamic_cast<juce::LMXAudioProcessorEditor*> (x11->getEditor());
    }

    unsigned long editorWindow() const { return ui->getEditorWidget().getEditorWindow(); }
    /** The X window of the UI's widget, which the holder of the editor's window fills. */
    unsigned long widgetWindow() const
    {
        auto* window = gtk_widget_get_window (ui->getWidget());
        return window != nullptr ? GDK_WINDOW_XID (window) : 0;
    }
    void resizeWindow (int width, int height) { gtk_window_resize (GTK_WINDOW (window), width, height); }
    unsigned long hostWindow() const { return window != nullptr ? GDK_WINDOW_XID (gtk_widget_get_window (window)) : 0; }

    /** Whether the editor's window shows in the host's window at the size given. */
    bool showsEditorAt (int width, int height) const
    {
        const auto state = stateOf (editorWindow());
        return state.viewable && state.width == width && state.height == height && isInside (editorWindow(), hostWindow());
    }

    GtkRequisition widgetMinimum() const
    {
        GtkRequisition minimum {}, natural {};
        gtk_widget_get_preferred_size (ui->getWidget(), &minimum, &natural);
        return minimum;
    }

    std::vector<Heard> writesTo (uint32_t port) const
    {
        std::vector<Heard> found;
        for (const auto& h : heard)
            if (h.port == port)
                found.push_back (h);
        return found;
    }

    Host& host;
    Settings settings;
    std::unique_ptr<LV2Gtk3EditorUI> ui;
    GtkWidget* window = nullptr;
    GtkWidget* before = nullptr;
    GtkWidget* after = nullptr;
    std::vector<HostKey> unhandled;
    std::vector<Heard> heard;
    std::vector<std::pair<int, int>> asked;

private:
    static void writeFunction (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto& self = *static_cast<GtkHost*> (const_cast<void*> (controller));
        float value = 0.0f;
        if (size == sizeof (float) && protocol == 0)
            std::memcpy (&value, buffer, sizeof (float));
        self.heard.push_back ({ Heard::write, port, value });
        if (const auto p = LV2PortLayout::parameterOfPort (port))
            self.host.parameters[*p] = value;
    }

    void recordUnhandledKeys()
    {
        g_signal_connect_after (window, "key-press-event", G_CALLBACK (+[] (GtkWidget*, GdkEventKey* event, gpointer self)
                                                                        {
                                                                            static_cast<GtkHost*> (self)->unhandled.push_back (
                                                                                { event->keyval, event->hardware_keycode, event->send_event != 0 });
                                                                            return FALSE;
                                                                        }),
                                this);
    }

    std::vector<LV2_Options_Option> options;
    LV2UI_Resize resize {};
    LV2UI_Touch touch {};
    GtkWidget* parentWidget = nullptr;
};

uint32_t gainPort() { return LV2PortLayout::portOfParameter (kParamOutputGain); }
float plainOf (Host& host, uint32_t p) { return LV2ParameterPorts::legalOf (p, host.processor().parameters[p]->getPlainValue()); }

/** Light pixels of the editor's main area and dark ones of its right strip: its picture. */
bool looksLikeTheEditor (const qvr_test::Pixels& pixels, float scale)
{
    if (pixels.width == 0)
        return false;
    const auto at = [&] (float x, float y) { return pixels.at (static_cast<int> (x * scale), static_cast<int> (y * scale)); };
    const auto light = [] (qvr_test::Pixels::RGBA c) { return c.r > 170 && c.g > 170 && c.b > 170; };
    const auto dark = [] (qvr_test::Pixels::RGBA c) { return c.r < 120 && c.g < 160 && c.r + c.g + c.b > 30; };
    // Main area near both corners, the right strip top and bottom.
    return light (at (20, 60)) && light (at (420, 280)) && dark (at (495, 10)) && dark (at (495, 335));
}

class LV2Gtk3EditorUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! haveGtk())
            GTEST_SKIP() << "no X display";
        takeReported();
        host.run (256);
    }

    void TearDown() override
    {
        EXPECT_EQ (errors.seen(), 0) << errors.last();
        const auto warnings = takeReported();
        for (const auto& w : warnings)
            ADD_FAILURE() << "GTK or GLib reported: " << w;
    }

    HostXErrors errors;
    Host host;
};
} // namespace

TEST_F (LV2Gtk3EditorUITest, TheEditorShowsWholeInTheHostsWindow)
{
    GtkHost gtk (host);
    ASSERT_TRUE (gtk.open());
    // Before the host's window exists the editor is made and has asked for its size.
    ASSERT_FALSE (gtk.asked.empty());
    EXPECT_EQ (gtk.asked.back(), std::make_pair (502, 346));
    gtk.show();

    ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346); })) << stateOf (gtk.editorWindow()).width;
    EXPECT_TRUE (gtk.ui->getEditorWidget().isEmbedded());
    // The window is at least the editor's size, and the editor's window in it whole.
    const auto host_ = stateOf (gtk.hostWindow());
    EXPECT_GE (host_.width, 502);
    EXPECT_GE (host_.height, 346);
    EXPECT_EQ (gtk.widgetMinimum().width, 502);
    EXPECT_EQ (gtk.widgetMinimum().height, 346);

    // The editor's picture, drawn by its render thread while the host runs GTK's loop only.
    qvr_test::Pixels pixels;
    EXPECT_TRUE (runUntil ([&]
                           {
                               pixels = pixelsOver (gtk.editorWindow());
                               return looksLikeTheEditor (pixels, 1.0f);
                           }));
    qvr_test::writeScreenshot ("lv2-gtk3-editor-in-window", pixelsOver (gtk.hostWindow()));
}

TEST_F (LV2Gtk3EditorUITest, PortEventsReachTheEditorAndItsChangesReachTheHostWithoutAnIdleCall)
{
    GtkHost gtk (host);
    ASSERT_TRUE (gtk.open());
    gtk.show();
    ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346); }));
    gtk.heard.clear();

    // The host's value, set in the editor and never written back.
    host.parameters[kParamOutputGain] = -6.0f;
    const float gain = -6.0f;
    LV2Gtk3EditorUI& ui = *gtk.ui;
    ui.portEvent (gainPort(), sizeof (float), 0, &gain);
    EXPECT_EQ (plainOf (host, kParamOutputGain), -6.0f);

    // An editor gesture: touched writes in plain units.
    onMessageThread (host, [&]
    {
        auto* p = host.processor().parameters[kParamOutputGain];
        p->beginChangeGesture();
        p->setValueNotifyingHost (normaliseParameterValue (kParamOutputGain, 3.5f));
        p->endChangeGesture();
        return 0;
    });
    auto heard = gtk.writesTo (gainPort());
    ASSERT_GE (heard.size(), 3u);
    EXPECT_EQ (heard.front().kind, Heard::grab);
    EXPECT_EQ (heard.back().kind, Heard::release);
    EXPECT_EQ (heard[heard.size() - 2].value, 3.5f);

    // A state the host restores on a thread of its own: written by the editor's idle, which
    // only GTK's main loop calls here.
    SavedState saved;
    {
        Host other;
        other.parameters[kParamOutputGain] = 9.5f;
        other.run (256);
        saved = other.save();
    }
    host.run (256);
    gtk.heard.clear();
    std::thread ([&] { host.restore (saved); }).join();
    ASSERT_TRUE (runUntil ([&] { return ! gtk.writesTo (gainPort()).empty(); }));
    EXPECT_EQ (gtk.writesTo (gainPort()).back().value, 9.5f);
}

TEST_F (LV2Gtk3EditorUITest, TheEditorsSizeReachesTheHostAndAHostsSizeReachesTheEditor)
{
    GtkHost gtk (host);
    ASSERT_TRUE (gtk.open());
    gtk.show();
    ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346); }));

    // A zoom of 120 %: 602 = floor (1.2 x 502) units wide, floor (346 x 602 / 502) = 414 high,
    // asked of the host's ui:resize and as the widget's size, which the window grows to.
    gtk.asked.clear();
    ASSERT_TRUE (onMessageThread (host, [&] { return gtk.editor()->setWindowScale (120.0f); }));
    ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (602, 414); }));
    ASSERT_FALSE (gtk.asked.empty());
    EXPECT_EQ (gtk.asked.back(), std::make_pair (602, 414));
    EXPECT_EQ (gtk.widgetMinimum().width, 602);
    EXPECT_EQ (gtk.widgetMinimum().height, 414);
    EXPECT_TRUE (runUntil ([&] { return stateOf (gtk.hostWindow()).width >= 602 && stateOf (gtk.hostWindow()).height >= 414; }));

    // Back to 100 %: the widget asks for the smaller size again.
    ASSERT_TRUE (onMessageThread (host, [&] { return gtk.editor()->setWindowScale (100.0f); }));
    ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346); }));
    EXPECT_EQ (gtk.asked.back(), std::make_pair (502, 346));
    EXPECT_EQ (gtk.widgetMinimum().width, 502);
    EXPECT_EQ (gtk.widgetMinimum().height, 346);

    // A size the host imposes through the UI's resize reaches the editor's window.
    EXPECT_EQ (gtk.ui->resize (700, 500), 0);
    EXPECT_TRUE (runUntil ([&] { return stateOf (gtk.editorWindow()).width == 700 && stateOf (gtk.editorWindow()).height == 500; }));
}

TEST_F (LV2Gtk3EditorUITest, TheHostsScaleFactorReachesTheEditorWhenMadeAndLater)
{
    GtkHost gtk (host, { 2.0f, 0.0f, true });
    ASSERT_TRUE (gtk.open());
    ASSERT_FALSE (gtk.asked.empty());
    EXPECT_EQ (gtk.asked.back(), std::make_pair (1004, 692));
    gtk.show();
    ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (1004, 692); }));
    qvr_test::Pixels pixels;
    EXPECT_TRUE (runUntil ([&]
                           {
                               pixels = pixelsOver (gtk.editorWindow());
                               return looksLikeTheEditor (pixels, 2.0f);
                           }));
    qvr_test::writeScreenshot ("lv2-gtk3-editor-host-scale-2", pixels);

    // The host's options interface: a factor of 1.5 while open.
    float scale = 1.5f;
    const LV2_Options_Option options[] = { { LV2_OPTIONS_INSTANCE, 0, host.uris (LV2_UI__scaleFactor), sizeof (float),
                                             host.uris (LV2_ATOM__Float), &scale },
                                           { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    EXPECT_EQ (gtk.ui->setOptions (options), static_cast<uint32_t> (LV2_OPTIONS_SUCCESS));
    EXPECT_TRUE (runUntil ([&] { return gtk.showsEditorAt (753, 519); })) << stateOf (gtk.editorWindow()).width;
}

TEST_F (LV2Gtk3EditorUITest, TheEditorIsIdledAtTheHostsUpdateRateOrSixtyTimesASecond)
{
    // Milliseconds between idle calls: 1000 / rate, rounded; a rate that is no rate is none.
    const std::pair<float, unsigned int> cases[] = { { 0.0f, 16 }, { 30.0f, 33 }, { 60.0f, 17 }, { 144.0f, 7 },
                                                     { -5.0f, 16 }, { NAN, 16 }, { 1.0e9f, 16 } };
    for (const auto& [rate, interval] : cases)
    {
        GtkHost gtk (host, { 1.0f, rate, true });
        ASSERT_TRUE (gtk.open()) << rate;
        EXPECT_EQ (gtk.ui->getIdleInterval(), interval) << rate;
        gtk.cleanup();
    }
}

/** The orders in which a host ends the UI and its window. */
enum class Closing
{
    uiFirst,          ///< cleanup, then the window (jalv.qt-like hosts, Ardour)
    windowFirst,      ///< the window, then cleanup (jalv.gtk3, Audacity)
    neverShown,       ///< cleanup of a UI whose widget was never placed
    movedThenClosed,  ///< the widget moved into another window, then cleanup first
};

class LV2Gtk3EditorUIClosing : public LV2Gtk3EditorUITest, public ::testing::WithParamInterface<Closing>
{
};

TEST_P (LV2Gtk3EditorUIClosing, EveryOrderEndsCleanlyAndTheEditorOpensAgain)
{
    {
        GtkHost gtk (host);
        ASSERT_TRUE (gtk.open());
        const auto editorWindow = gtk.editorWindow();
        const auto parent = stateOf (editorWindow).parent;
        ASSERT_NE (parent, 0u);
        if (GetParam() != Closing::neverShown)
        {
            gtk.show();
            ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346); }));
        }
        if (GetParam() == Closing::movedThenClosed)
        {
            gtk.moveToNewWindow();
            ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346); }));
            EXPECT_TRUE (looksLikeTheEditor (pixelsOver (editorWindow), 1.0f) || runUntil ([&] { return looksLikeTheEditor (pixelsOver (editorWindow), 1.0f); }));
        }

        if (GetParam() == Closing::windowFirst)
        {
            gtk.destroyWindow();
            // The editor's window outlives the host's until the UI ends; its parent is the UI's.
            EXPECT_TRUE (stateOf (editorWindow).exists);
            EXPECT_EQ (stateOf (editorWindow).parent, parent);
            for (int i = 0; i < 5; ++i)
                runPending();
            gtk.cleanup();
        }
        else
        {
            gtk.cleanup();
            EXPECT_TRUE (runUntil ([&] { return ! stateOf (editorWindow).exists; }));
            // The host's window goes on, with the empty widget in it.
            runPending();
            gtk.destroyWindow();
        }
        EXPECT_TRUE (runUntil ([&] { return ! stateOf (editorWindow).exists && ! stateOf (parent).exists; }));
    }

    // The plug-in runs on, and a new UI on the same instance shows whole.
    host.run (256);
    GtkHost again (host);
    ASSERT_TRUE (again.open());
    again.show();
    EXPECT_TRUE (runUntil ([&] { return again.showsEditorAt (502, 346); }));
}

INSTANTIATE_TEST_SUITE_P (Orders, LV2Gtk3EditorUIClosing,
                          ::testing::Values (Closing::uiFirst, Closing::windowFirst, Closing::neverShown, Closing::movedThenClosed));

TEST_F (LV2Gtk3EditorUITest, TwoInstancesShowTheirEditorsSideBySide)
{
    Host second;
    second.run (256);
    GtkHost first (host), other (second);
    ASSERT_TRUE (first.open());
    ASSERT_TRUE (other.open());
    first.show();
    other.show();
    EXPECT_TRUE (runUntil ([&] { return first.showsEditorAt (502, 346) && other.showsEditorAt (502, 346); }));
    EXPECT_NE (first.editorWindow(), other.editorWindow());
    other.cleanup();
    other.destroyWindow();
    EXPECT_TRUE (runUntil ([&] { return first.showsEditorAt (502, 346); }));
}

namespace
{
/** A press or release of the left button at a place in the editor (units at 100 %), as JUCE's X
    event handling gives it to the editor's window: the process's button state first. */
void pointerButton (Host& host, juce::Component& editor, juce::Point<int> at, bool down)
{
    onMessageThread (host, [&]
    {
        auto& mods = juce::ModifierKeys::currentModifiers;
        mods = down ? mods.withFlags (juce::ModifierKeys::leftButtonModifier) : mods.withoutMouseButtons();
        if (auto* peer = editor.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        return 0;
    });
}
} // namespace

TEST_F (LV2Gtk3EditorUITest, TheNextEditorTakesClicksAfterOneClosedDuringADrag)
{
    // Audacity's dialog closed with the button held on the Frequency handle: the window goes
    // before any release reaches it.
    {
        GtkHost gtk (host);
        ASSERT_TRUE (gtk.open());
        gtk.show();
        ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346); }));
        pointerButton (host, *gtk.editor(), { 121, 71 }, true);
        gtk.cleanup();
    }
    EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());

    // The next dialog: a click on "HI" sets the filter type.
    GtkHost gtk (host);
    ASSERT_TRUE (gtk.open());
    gtk.show();
    ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346); }));
    ASSERT_EQ (plainOf (host, kParamFilterType), 0.0f);
    pointerButton (host, *gtk.editor(), { 92, 16 }, true);
    pointerButton (host, *gtk.editor(), { 92, 16 }, false);
    EXPECT_TRUE (runUntil ([&] { return plainOf (host, kParamFilterType) == 1.0f; })) << plainOf (host, kParamFilterType);
}

namespace
{
/** Where a window lies in another that holds it, in the X server's pixels. */
struct Placement
{
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Placement> placementIn (unsigned long window, unsigned long ancestor)
{
    auto* display = static_cast<Display*> (qvr_test::sharedDisplay());
    const qvr_test::CountedXErrors ignored;
    const auto state = stateOf (window);
    Window child = 0;
    int x = 0, y = 0;
    if (! state.exists || ! state.viewable || ! isInside (window, ancestor) || XTranslateCoordinates (display, window, ancestor, 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    return Placement { x, y, state.width, state.height };
}

/** The scale at which the editor fits its picture (502 x 346 units) into a window of its
    host's: the width's, unless the picture would then be taller than the window. */
float pictureScaleIn (int width, int height)
{
    const float byWidth = static_cast<float> (width) / 502.0f;
    return std::floor (346.0f * byWidth) <= static_cast<float> (height) ? byWidth : static_cast<float> (height) / 346.0f;
}

/** Grid points of the picture that are pure black, the holder's colour: the editor draws none. */
int blackPointsIn (const qvr_test::Pixels& pixels)
{
    int black = 0;
    for (int y = 4; y < pixels.height; y += 16)
        for (int x = 4; x < pixels.width; x += 16)
            if (const auto c = pixels.at (x, y); c.r == 0 && c.g == 0 && c.b == 0)
                ++black;
    return black;
}

/** A host's scale factor (0: none) and the size its window is given, in GTK's units. */
struct ResizedWindow
{
    float hostScale;
    int width, height;

    friend void PrintTo (const ResizedWindow& r, std::ostream* out)
    {
        *out << "host scale " << r.hostScale << ", window " << r.width << " x " << r.height;
    }
};

class LV2Gtk3EditorUIResized : public LV2Gtk3EditorUITest, public ::testing::WithParamInterface<ResizedWindow>
{
};
} // namespace

/** At GTK's scale factor (the process's: 1, or 2 under GDK_SCALE=2) the widget asks for the GTK
    units that hold the editor's pixels, and the editor's window fills the widget's window, in its
    pixels, when the host makes it larger: whole, centred, the editor's picture over all of it. */
TEST_P (LV2Gtk3EditorUIResized, TheEditorFillsTheWidgetWholeAndCentred)
{
    const auto [hostScale, width, height] = GetParam();
    GtkHost gtk (host, { hostScale, 0.0f, true });
    ASSERT_TRUE (gtk.open());
    gtk.show();
    const int gtkScale = gtk_widget_get_scale_factor (gtk.ui->getWidget());
    // The run's scale: GDK_SCALE's, else the desktop's settings', else none.
    const char* runScale = std::getenv ("GDK_SCALE") != nullptr ? std::getenv ("GDK_SCALE") : std::getenv ("QVR_TEST_DESKTOP_SCALE");
    EXPECT_EQ (gtkScale, runScale != nullptr ? std::atoi (runScale) : 1);
    // Without a factor of the host's, GTK's is the editor's.
    const float editorScale = hostScale != 0.0f ? hostScale : static_cast<float> (gtkScale);
    // The editor's window at its size, in pixels: each side the floor of the scaled size, as
    // at 1.5 (753 x 519).
    const int editorWidth = static_cast<int> (std::floor (502.0f * editorScale));
    const int editorHeight = static_cast<int> (std::floor (346.0f * editorScale));
    // Shown at that size, or the pixel more that whole units of GTK's hold.
    const auto shown = [&]
    {
        const auto state = stateOf (gtk.editorWindow());
        return state.viewable && isInside (gtk.editorWindow(), gtk.hostWindow()) && state.width >= editorWidth
               && state.width < editorWidth + gtkScale && state.height >= editorHeight && state.height < editorHeight + gtkScale;
    };
    ASSERT_TRUE (runUntil (shown)) << stateOf (gtk.editorWindow()).width << " x " << stateOf (gtk.editorWindow()).height;
    // The units that hold those pixels, asked of the host and as the widget's size.
    const int unitsWide = (editorWidth + gtkScale - 1) / gtkScale, unitsHigh = (editorHeight + gtkScale - 1) / gtkScale;
    EXPECT_EQ (gtk.asked.back(), std::make_pair (unitsWide, unitsHigh));
    EXPECT_EQ (gtk.widgetMinimum().width, unitsWide);
    EXPECT_EQ (gtk.widgetMinimum().height, unitsHigh);
    // The editor at rest first: one just opened holds its size while it watches its host's window.
    ASSERT_TRUE (runUntil ([&] { return ! onMessageThread (host, [&] { return gtk.editor()->isWatchingHostWindow(); }); }));

    // The widget takes all the window's height too, as a host's dialog gives it.
    gtk_widget_set_vexpand (gtk.ui->getWidget(), TRUE);
    gtk.resizeWindow (width, height);
    std::optional<Placement> editor;
    WindowState widget;
    const auto placed = [&]
    {
        widget = stateOf (gtk.widgetWindow());
        editor = placementIn (gtk.editorWindow(), gtk.widgetWindow());
        GtkAllocation allocation {};
        gtk_widget_get_allocation (gtk.ui->getWidget(), &allocation);
        return allocation.width == width && allocation.height == height && widget.width == width * gtkScale
               && widget.height == height * gtkScale && editor.has_value() && editor->width == widget.width && editor->height == widget.height;
    };
    ASSERT_TRUE (runUntil (placed)) << "widget " << widget.width << " x " << widget.height << ", editor "
                                     << (editor.has_value() ? std::to_string (editor->width) + " x " + std::to_string (editor->height) + " at "
                                                                  + std::to_string (editor->x) + ", " + std::to_string (editor->y)
                                                            : "not in it");
    EXPECT_EQ (editor->x, 0);
    EXPECT_EQ (editor->y, 0);

    // The picture fitted into the window, drawn over all of it: nothing of the holder shows.
    qvr_test::Pixels pixels;
    const float pictureScale = pictureScaleIn (widget.width, widget.height);
    EXPECT_TRUE (runUntil ([&]
                           {
                               pixels = pixelsOver (gtk.widgetWindow());
                               return pixels.width == widget.width && looksLikeTheEditor (pixels, pictureScale) && blackPointsIn (pixels) == 0;
                           }))
        << blackPointsIn (pixels) << " black points";
    qvr_test::writeScreenshot ("lv2-gtk3-editor-gtk-scale-" + std::to_string (gtkScale) + "-host-" + std::to_string (static_cast<int> (hostScale * 10))
                                   + "-" + std::to_string (width) + "x" + std::to_string (height),
                               pixels);
}

INSTANTIATE_TEST_SUITE_P (Sizes, LV2Gtk3EditorUIResized,
                          ::testing::Values (ResizedWindow { 0.0f, 800, 600 }, ResizedWindow { 1.0f, 800, 600 },
                                             ResizedWindow { 1.5f, 900, 620 }, ResizedWindow { 2.0f, 1100, 760 },
                                             ResizedWindow { 1.0f, 640, 360 }));

namespace
{
/** A host's scale factor (0: none), one it gives through its options interface once the editor
    shows (0: none), and whether its window keeps the widget's size, as jalv.gtk3's does, or is
    made larger (in GTK's units) before the desktop's scale changes. */
struct DesktopScaleChange
{
    const char* name;
    float hostScale;
    float hostScaleGivenLater;
    int windowWidth = 0, windowHeight = 0;
};

void PrintTo (const DesktopScaleChange& c, std::ostream* out) { *out << c.name; }

class LV2Gtk3EditorUIDesktopScale : public LV2Gtk3EditorUITest, public ::testing::WithParamInterface<DesktopScaleChange>
{
};

/** GDK's scale for the display's windows, as GTK took it from the desktop's settings. */
int gdkWindowScale()
{
    auto* display = gdk_display_get_default();
    auto* monitor = display != nullptr ? gdk_display_get_monitor (display, 0) : nullptr;
    return monitor != nullptr ? gdk_monitor_get_scale_factor (monitor) : 0;
}
} // namespace

/** The desktop's scale changes from 100 % to 200 % and back while the editor is open (a user's
    change in GNOME's settings, which reach GTK through XSETTINGS): the widget's window then has
    twice or half the pixels for the same GTK units. The editor's window fills the widget's
    window at each scale, whole, the picture over all of it; where the host gives no factor the
    editor takes GTK's new one and stays as large as the host's widgets, and a factor the host
    gives (when it opens the UI or later) stays the editor's. */
TEST_P (LV2Gtk3EditorUIDesktopScale, TheEditorFillsTheWidgetAtEachScaleOfTheDesktop)
{
    if (std::getenv ("GDK_SCALE") != nullptr || std::getenv ("QVR_TEST_DESKTOP_SCALE") != nullptr)
        GTEST_SKIP() << "the scale is the run's (GDK_SCALE, or the desktop's settings of the run)";
    if (! DesktopSettings::isInstalled())
        GTEST_SKIP() << DesktopSettings::kDaemon << " is not installed (scripts/setup.sh installs it)";
    const auto& c = GetParam();
    DesktopSettings desktop (1);
    ASSERT_TRUE (desktop.isManager());
    ASSERT_TRUE (runUntil ([] { return gdkWindowScale() == 1; }));

    GtkHost gtk (host, { c.hostScale, 0.0f, true });
    ASSERT_TRUE (gtk.open());
    gtk.show();
    const bool fixedWindow = c.windowWidth == 0;
    // A window that keeps the widget's size follows it, as jalv.gtk3's does.
    gtk_window_set_resizable (GTK_WINDOW (gtk.window), fixedWindow ? FALSE : TRUE);
    const auto scaleAtStart = c.hostScale != 0.0f ? c.hostScale : 1.0f;
    ASSERT_TRUE (runUntil ([&] { return stateOf (gtk.editorWindow()).viewable && stateOf (gtk.editorWindow()).width == static_cast<int> (std::floor (502.0f * scaleAtStart)); }))
        << stateOf (gtk.editorWindow()).width;
    ASSERT_TRUE (runUntil ([&] { return ! onMessageThread (host, [&] { return gtk.editor()->isWatchingHostWindow(); }); }));
    if (c.hostScaleGivenLater != 0.0f)
    {
        float scale = c.hostScaleGivenLater;
        const LV2_Options_Option options[] = { { LV2_OPTIONS_INSTANCE, 0, host.uris (LV2_UI__scaleFactor), sizeof (float), host.uris (LV2_ATOM__Float), &scale },
                                               { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        EXPECT_EQ (gtk.ui->setOptions (options), static_cast<uint32_t> (LV2_OPTIONS_SUCCESS));
    }
    if (! fixedWindow)
    {
        gtk_widget_set_vexpand (gtk.ui->getWidget(), TRUE);
        gtk.resizeWindow (c.windowWidth, c.windowHeight);
    }

    for (const int desktopScale : { 1, 2, 1 })
    {
        SCOPED_TRACE ("desktop at " + std::to_string (desktopScale * 100) + " %");
        ASSERT_TRUE (desktop.publish (desktopScale));
        ASSERT_TRUE (runUntil ([&] { return gtk_widget_get_scale_factor (gtk.ui->getWidget()) == desktopScale; }));

        // The editor's factor: the host's where it gave one, else GTK's; its window's pixels
        // at that factor, each side the floor of the scaled size.
        const float hostScale = c.hostScaleGivenLater != 0.0f ? c.hostScaleGivenLater : c.hostScale;
        const float editorScale = hostScale != 0.0f ? hostScale : static_cast<float> (desktopScale);
        const int editorWidth = static_cast<int> (std::floor (502.0f * editorScale));
        const int editorHeight = static_cast<int> (std::floor (346.0f * editorScale));
        // The widget's window: the whole units that hold those pixels, or the larger window's
        // units, in pixels.
        const auto pixelsOf = [&] (int pixels, int windowUnits)
        { return windowUnits != 0 ? windowUnits * desktopScale : (pixels + desktopScale - 1) / desktopScale * desktopScale; };
        const int widgetWidth = pixelsOf (editorWidth, c.windowWidth), widgetHeight = pixelsOf (editorHeight, c.windowHeight);

        std::optional<Placement> editor;
        WindowState widget;
        const auto placed = [&]
        {
            widget = stateOf (gtk.widgetWindow());
            editor = placementIn (gtk.editorWindow(), gtk.widgetWindow());
            return widget.width == widgetWidth && widget.height == widgetHeight && editor.has_value() && editor->x == 0 && editor->y == 0
                   && editor->width == widget.width && editor->height == widget.height;
        };
        EXPECT_TRUE (runUntil (placed)) << "widget " << widget.width << " x " << widget.height << " (" << widgetWidth << " x " << widgetHeight
                                        << " wanted), editor "
                                        << (editor.has_value() ? std::to_string (editor->width) + " x " + std::to_string (editor->height) + " at "
                                                                     + std::to_string (editor->x) + ", " + std::to_string (editor->y)
                                                               : "not in it");
        EXPECT_EQ (onMessageThread (host, [&] { return gtk.editor()->getHostScale(); }), editorScale);

        // The picture fitted into the window, over all of it: nothing of the holder or the
        // widget's own window shows.
        qvr_test::Pixels pixels;
        EXPECT_TRUE (runUntil ([&]
                               {
                                   pixels = pixelsOver (gtk.widgetWindow());
                                   return pixels.width == widgetWidth && pixels.height == widgetHeight
                                          && looksLikeTheEditor (pixels, pictureScaleIn (widgetWidth, widgetHeight)) && blackPointsIn (pixels) == 0;
                               }))
            << blackPointsIn (pixels) << " black points";
        qvr_test::writeScreenshot (std::string ("lv2-gtk3-editor-desktop-scale-") + c.name + "-" + std::to_string (desktopScale * 100), pixels);
    }
}

INSTANTIATE_TEST_SUITE_P (Changes, LV2Gtk3EditorUIDesktopScale,
                          ::testing::Values (DesktopScaleChange { "NoHostFactor", 0.0f, 0.0f },
                                             DesktopScaleChange { "HostFactor1_5", 1.5f, 0.0f },
                                             DesktopScaleChange { "HostFactorGivenLater", 0.0f, 1.0f },
                                             DesktopScaleChange { "LargerWindow", 0.0f, 0.0f, 600, 420 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The first frame, as a user sees the host's window open where a menu was: the editor's area
// shows the editor's background colour from the moment the window is mapped, and the first
// picture of the editor there is whole (the meters and graphs drawn) at its final size, at
// GTK's scale (the run's: 1, or 2 under GDK_SCALE=2).

namespace
{
struct FirstFrame
{
    const char* name;
    /** The editor's theme: 0 light, 1 dark. */
    int theme;
};

void PrintTo (const FirstFrame& f, std::ostream* out) { *out << f.name; }

class LV2Gtk3EditorUIFirstFrame : public LV2Gtk3EditorUITest, public ::testing::WithParamInterface<FirstFrame>
{
protected:
    /** The user's theme, which every editor opened afterwards takes (its preference). */
    void chooseTheme (int theme)
    {
        GtkHost gtk (host);
        ASSERT_TRUE (gtk.open());
        onMessageThread (host, [&]
                         {
                             gtk.editor()->setDarkMode (theme);
                             return 0;
                         });
    }
};

/** A colour no editor shows, for what a window shows when it shows nothing of its own. */
constexpr uint32_t kMenuColour = 0xFFFF00FFu;
} // namespace

TEST_P (LV2Gtk3EditorUIFirstFrame, TheAreaShowsTheBackgroundUntilTheEditorShowsWholeAtItsSize)
{
    const auto& c = GetParam();
    chooseTheme (c.theme);
    // The main area's background in the drawing data: 0xF7F7F7 in the light style, 0x1B1E1F in
    // the dark one.
    const uint32_t background = c.theme == 1 ? 0xFF1B1E1Fu : 0xFFF7F7F7u;

    const lv2_test::ScreenCover menu (kMenuColour);
    GtkHost gtk (host, { 0.0f, 0.0f, true });
    ASSERT_TRUE (gtk.open());
    // The holder of the editor's window fills the widget's window, whose area the user sees.
    lv2_test::ScreenRecorder recorder (gtk.ui->getEditorWidget().getParentWindow());
    ASSERT_TRUE (recorder.isRecording()) << "the server reports no drawing";
    gtk.show();

    // GTK's scale is the editor's; its window's pixels at that scale.
    const int gtkScale = gtk_widget_get_scale_factor (gtk.ui->getWidget());
    const float scale = static_cast<float> (gtkScale);
    const int width = static_cast<int> (std::floor (502.0f * scale)), height = static_cast<int> (std::floor (346.0f * scale));
    // Until the editor rests: its OpenGL window shown, its host's window no longer watched, and
    // the screen showing the editor whole.
    const auto rests = [&]
    {
        const bool settled = onMessageThread (host, [&] { return ! gtk.editor()->isOpenGLWindowHeld() && ! gtk.editor()->isWatchingHostWindow(); });
        const auto pictures = recorder.pictures();
        return settled && ! pictures.empty() && lv2_test::showsWholeEditor (pictures.back(), width, height, scale);
    };
    ASSERT_TRUE (runUntil (rests)) << [&]
    {
        const auto pictures = recorder.pictures();
        return "frames begun " + std::to_string (gtk.editor()->getBegunFrameCount()) + " drawn " + std::to_string (gtk.editor()->getRenderedFrameCount()) + " gl " + std::to_string (gtk.editor()->getGLState()) + ", held " + std::to_string (onMessageThread (host, [&] { return gtk.editor()->isOpenGLWindowHeld(); }))
               + ", watching " + std::to_string (onMessageThread (host, [&] { return gtk.editor()->isWatchingHostWindow(); })) + ", "
               + std::to_string (pictures.size()) + " pictures"
               + (pictures.empty() ? std::string()
                                   : ", the last " + std::to_string (pictures.back().width) + " x " + std::to_string (pictures.back().height) + ": "
                                         + qvr_test::writeScreenshot (std::string ("lv2-gtk3-first-frame-") + c.name + "-last", pictures.back()));
    }();
    recorder.stop();

    const auto pictures = recorder.pictures();
    ASSERT_FALSE (pictures.empty());
    EXPECT_TRUE (lv2_test::isAll (pictures.front(), background)) << "the first picture is not the background";
    size_t firstWhole = pictures.size();
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const bool whole = lv2_test::showsWholeEditor (pictures[i], width, height, scale);
        if (whole && firstWhole == pictures.size())
            firstWhole = i;
        if (! whole && ! lv2_test::isAll (pictures[i], background))
            ADD_FAILURE() << "picture " << i << " of " << pictures.size() << " (" << pictures[i].width << " x " << pictures[i].height
                          << ") is neither the background nor the editor whole at " << width << " x " << height << ": "
                          << qvr_test::writeScreenshot (std::string ("lv2-gtk3-first-frame-") + c.name + "-wrong-" + std::to_string (i), pictures[i]);
    }
    ASSERT_LT (firstWhole, pictures.size());
    qvr_test::writeScreenshot (std::string ("lv2-gtk3-first-frame-") + c.name + "-scale-" + std::to_string (gtkScale) + "-before", pictures.front());
    qvr_test::writeScreenshot (std::string ("lv2-gtk3-first-frame-") + c.name + "-scale-" + std::to_string (gtkScale) + "-first-whole",
                               pictures[firstWhole]);
    onMessageThread (host, [&]
                     {
                         gtk.editor()->setDarkMode (0);
                         return 0;
                     });
}

INSTANTIATE_TEST_SUITE_P (Themes, LV2Gtk3EditorUIFirstFrame,
                          ::testing::Values (FirstFrame { "Light", 0 }, FirstFrame { "Dark", 1 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Keys as a user's keyboard gives them (the X server's test extension): to the GTK window, which
// gives them to the widget GTK's focus is on, or to the editor's window once it has the X
// server's focus (a click in it). The window holds a button before the UI's widget and one
// after it.

namespace
{
/** Records what JUCE read the keys that reached the editor's window as. */
class ReadKeys final : public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        characters.push_back (key.getTextCharacter());
        return false;
    }
    std::vector<juce::juce_wchar> characters;
};

class LV2Gtk3EditorUIKeys : public LV2Gtk3EditorUITest
{
protected:
    void SetUp() override
    {
        LV2Gtk3EditorUITest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        keyboard.emplace (x());
        if (! keyboard->isAvailable())
            GTEST_SKIP() << "no XTEST";
        ASSERT_TRUE (gtk.open());
        showHostsWindow();
        ASSERT_TRUE (runUntil ([&] { return gtk.showsEditorAt (502, 346) && onMessageThread (host, [&] { return gtk.editor()->isShowing(); }); }));
        onMessageThread (host, [&] { window().addKeyListener (&read); return 0; });
    }

    /** The host's window: a button before the UI's widget and one after it. */
    virtual void showHostsWindow() { gtk.showBetweenButtons(); }

    void TearDown() override
    {
        if (gtk.ui != nullptr)
            onMessageThread (host, [&] { window().removeKeyListener (&read); return 0; });
        LV2Gtk3EditorUITest::TearDown();
    }

    static Display* x() { return GDK_DISPLAY_XDISPLAY (gdk_display_get_default()); }
    LV2EditorWindow& window() const { return *static_cast<LV2EditorUI*> (gtk.ui->getEditorHandle())->getWindow(); }

    /** Where a window's top-left corner is on the screen. */
    static std::pair<int, int> screenOf (unsigned long w)
    {
        int sx = 0, sy = 0;
        Window child = 0;
        XTranslateCoordinates (x(), w, DefaultRootWindow (x()), 0, 0, &sx, &sy, &child);
        return { sx, sy };
    }

    bool editorHasTheKeyboard()
    {
        return onMessageThread (host, [&] {
            auto* peer = gtk.editor()->getPeer();
            return peer != nullptr && peer->isFocused()
                   && ! LMXGLWindow::focusEventWaiting (LMXJuceDisplay::get(), reinterpret_cast<unsigned long> (peer->getNativeHandle()));
        });
    }

    /** A click on "HI" in the editor: the editor's window takes the X server's focus, and GTK's
        goes to the UI's widget. */
    void clickTheEditor()
    {
        const auto [ex, ey] = screenOf (gtk.editorWindow());
        keyboard->click (ex + 92, ey + 16);
        ASSERT_TRUE (runUntil ([&] { return editorHasTheKeyboard() && gtk_widget_is_focus (gtk.ui->getWidget()); }));
    }

    /** The X server's focus on the host's window, the pointer on its first button, outside the
        editor: the keys go to GTK. */
    void giveGtkTheKeyboard()
    {
        const auto [bx, by] = screenOf (GDK_WINDOW_XID (gtk_widget_get_window (gtk.before)));
        keyboard->movePointer (bx + 5, by + 5);
        XSetInputFocus (x(), gtk.hostWindow(), RevertToParent, CurrentTime);
        XSync (x(), False);
        ASSERT_TRUE (runUntil ([&] { return ! onMessageThread (host, [&] { return gtk.editor()->getPeer()->isFocused(); }); }));
    }

    /** The parameter whose control has the editor's focus; -1 for none. */
    int focusedControl()
    {
        return onMessageThread (host, [] {
            auto* control = dynamic_cast<juce::LMXControl*> (juce::Component::getCurrentlyFocusedComponent());
            return control != nullptr ? static_cast<int> (control->getParameterIndex()) : -1;
        });
    }

    bool menuOpen() { return onMessageThread (host, [&] { return gtk.editor()->isPopupMenuOpen(); }); }

    /** The parameters of the editor's Tab order, first to last, which in a host's window ends
        at its ends. */
    std::vector<int> editorOrder()
    {
        return onMessageThread (host, [&] {
            std::vector<int> indices;
            const auto traverser = gtk.editor()->createKeyboardFocusTraverser();
            auto& t = dynamic_cast<juce::LMXEditorFocusTraverser&> (*traverser);
            for (auto* c = t.getEndComponent (true); c != nullptr && indices.size() <= kNumParameters; c = t.getNextComponent (c))
                indices.push_back (static_cast<int> (dynamic_cast<juce::LMXControl&> (*c).getParameterIndex()));
            return indices;
        });
    }

    /** The screen over the editor's window as the user sees it. */
    static qvr_test::Pixels editorPicture (unsigned long editorWindow) { return pixelsOver (editorWindow); }

    /** The pixels of a parameter's control and the band the focus ring may take around it (8
        units on every side, the editor at a scale of 1) that differ from `unfocused`, a
        picture with no control focused. */
    int ringPixels (int parameter, const qvr_test::Pixels& now, const qvr_test::Pixels& unfocused)
    {
        const auto area = onMessageThread (host, [&] {
            auto* control = gtk.editor()->getControls()[static_cast<size_t> (parameter)].get();
            return window().getLocalArea (control, control->getLocalBounds());
        });
        int differing = 0;
        const auto outer = area.expanded (8);
        for (int y = std::max (0, outer.getY()); y < std::min (now.height, outer.getBottom()); ++y)
            for (int x = std::max (0, outer.getX()); x < std::min (now.width, outer.getRight()); ++x)
            {
                if (x >= unfocused.width || y >= unfocused.height)
                    continue;
                const auto a = now.at (x, y), b = unfocused.at (x, y);
                differing += std::abs (a.r - b.r) + std::abs (a.g - b.g) + std::abs (a.b - b.b) > 60 ? 1 : 0;
            }
        return differing;
    }

    /** Whether the parameter's control has the editor's focus, the editor the X server's, and
        the screen shows the focus ring around the control (against `unfocused`). */
    bool focusedWithRing (int parameter, const qvr_test::Pixels& unfocused, const std::string& shot = {})
    {
        qvr_test::Pixels now;
        const bool shows = runUntil ([&] {
            if (focusedControl() != parameter || ! editorHasTheKeyboard())
                return false;
            now = editorPicture (gtk.editorWindow());
            return ringPixels (parameter, now, unfocused) >= kRingPixels;
        });
        if (! shot.empty())
            qvr_test::writeScreenshot (shot, now);
        return shows;
    }

    /** A picture of the editor with no control focused, once it has drawn its first frames. */
    qvr_test::Pixels unfocusedPicture()
    {
        qvr_test::Pixels picture;
        EXPECT_TRUE (runUntil ([&] {
            picture = editorPicture (gtk.editorWindow());
            return focusedControl() < 0 && looksLikeTheEditor (picture, 1.0f);
        }));
        return picture;
    }

    /** Tab (or Shift-Tab) once; GTK's focus ends on the host's widget `to`, which has it. */
    bool tabToHostsWidget (GtkWidget* to, bool back)
    {
        keyboard->tap (XK_Tab, back ? std::initializer_list<KeySym> { XK_Shift_L } : std::initializer_list<KeySym> {});
        return runUntil ([&] { return gtk_widget_is_focus (to) && ! editorHasTheKeyboard(); });
    }

    /** Tab (or Shift-Tab) once; the editor's focus ends on the parameter's control. */
    bool tabToControl (int parameter, bool back)
    {
        keyboard->tap (XK_Tab, back ? std::initializer_list<KeySym> { XK_Shift_L } : std::initializer_list<KeySym> {});
        return runUntil ([&] { return focusedControl() == parameter && editorHasTheKeyboard(); });
    }

    /** The dashes of the ring round a control, the editor at a scale of 1: far fewer than a
        ring round the smallest control holds, more than antialiasing moves. */
    static constexpr int kRingPixels = 40;

    void openMenuWithThePointerOnIt()
    {
        const auto windows = onMessageThread (host, [] { return juce::Desktop::getInstance().getNumComponents(); });
        onMessageThread (host, [&] { gtk.editor()->showContextMenu ({ 200, 150 }, &gtk.editor()->getRootLayer()); return 0; });
        juce::Rectangle<int> menu;
        ASSERT_TRUE (runUntil ([&] {
            menu = onMessageThread (host, [&] {
                auto& desktop = juce::Desktop::getInstance();
                return desktop.getNumComponents() > windows ? desktop.getComponent (desktop.getNumComponents() - 1)->getScreenBounds()
                                                            : juce::Rectangle<int>();
            });
            return ! menu.isEmpty();
        })) << "the context menu did not open";
        keyboard->movePointer (menu.getCentreX(), menu.getCentreY());
    }

    GtkHost gtk { host };
    std::optional<TestKeyboard> keyboard;
    ReadKeys read;
    /** A key no part of the editor takes: once the host has it, it has had every key before it. */
    static constexpr KeySym kMarker = XK_F12;
};
} // namespace

TEST_F (LV2Gtk3EditorUIKeys, AKeyTheEditorDoesNotTakeReachesTheHostFromGtkAndFromTheEditorsWindow)
{
    // GTK gives the widget the key: the editor reads it, does not take it, and the widget's
    // handler says so.
    gtk_widget_grab_focus (gtk.ui->getWidget());
    giveGtkTheKeyboard();
    keyboard->tap (XK_q);
    ASSERT_TRUE (runUntil ([&] { return gtk.heardUnhandled (GDK_KEY_q); }));
    EXPECT_FALSE (gtk.unhandled.back().sent);
    ASSERT_FALSE (read.characters.empty());
    EXPECT_EQ (read.characters.back(), static_cast<juce::juce_wchar> ('q'));

    // The editor's window has the X server's focus: the key it does not take comes back as a
    // key of the widget's.
    gtk.unhandled.clear();
    clickTheEditor();
    keyboard->tap (XK_w);
    ASSERT_TRUE (runUntil ([&] { return gtk.heardUnhandled (GDK_KEY_w); }));
    EXPECT_TRUE (gtk.unhandled.back().sent);
    EXPECT_EQ (gtk.unhandled.back().keycode, keyboard->codeOf (XK_w));
}

TEST_F (LV2Gtk3EditorUIKeys, EscapeClosesTheEditorsMenuAndWithoutOneReachesTheHost)
{
    clickTheEditor();
    openMenuWithThePointerOnIt();
    ASSERT_TRUE (menuOpen());
    keyboard->tap (XK_Escape);
    EXPECT_TRUE (runUntil ([&] { return ! menuOpen(); })) << "the menu stayed open";
    keyboard->tap (kMarker);
    ASSERT_TRUE (runUntil ([&] { return gtk.heardUnhandled (GDK_KEY_F12); }));
    EXPECT_FALSE (gtk.heardUnhandled (GDK_KEY_Escape)) << "the menu's Escape reached the host";

    // The click gave its control the focus: the control takes the first Escape and hands the
    // focus back to the editor, and the host hears the next one.
    ASSERT_GE (focusedControl(), 0);
    gtk.unhandled.clear();
    keyboard->tap (XK_Escape);
    ASSERT_TRUE (runUntil ([&] { return focusedControl() < 0; })) << "the control kept the focus";
    keyboard->tap (kMarker);
    ASSERT_TRUE (runUntil ([&] { return gtk.heardUnhandled (GDK_KEY_F12); }));
    EXPECT_FALSE (gtk.heardUnhandled (GDK_KEY_Escape)) << "the control's Escape reached the host";
    keyboard->tap (XK_Escape);
    EXPECT_TRUE (runUntil ([&] { return gtk.heardUnhandled (GDK_KEY_Escape); }));

    // And from GTK.
    gtk.unhandled.clear();
    giveGtkTheKeyboard();
    keyboard->tap (XK_Escape);
    EXPECT_TRUE (runUntil ([&] { return gtk.heardUnhandled (GDK_KEY_Escape); }));
}

TEST_F (LV2Gtk3EditorUIKeys, TabGoesRoundTheHostsWidgetsAndTheEditorsControlsBothWays)
{
    // The editor's order, which in a host's window ends at its ends.
    const auto order = onMessageThread (host, [&] {
        std::vector<int> indices;
        const auto traverser = gtk.editor()->createKeyboardFocusTraverser();
        auto& t = dynamic_cast<juce::LMXEditorFocusTraverser&> (*traverser);
        for (auto* c = t.getEndComponent (true); c != nullptr && indices.size() <= kNumParameters; c = t.getNextComponent (c))
            indices.push_back (static_cast<int> (dynamic_cast<juce::LMXControl&> (*c).getParameterIndex()));
        return indices;
    });
    ASSERT_GE (order.size(), 2u);
    ASSERT_LE (order.size(), static_cast<size_t> (kNumParameters));

    gtk_widget_grab_focus (gtk.before);
    giveGtkTheKeyboard();
    for (const auto index : order)
    {
        keyboard->tap (XK_Tab);
        ASSERT_TRUE (runUntil ([&] { return focusedControl() == index; })) << "Tab to " << kParameterInfoTable[static_cast<size_t> (index)].name;
    }
    keyboard->tap (XK_Tab);
    ASSERT_TRUE (runUntil ([&] { return gtk_widget_is_focus (gtk.after) && ! editorHasTheKeyboard(); })) << "Tab out of the editor";

    for (auto index = order.rbegin(); index != order.rend(); ++index)
    {
        keyboard->tap (XK_Tab, { XK_Shift_L });
        ASSERT_TRUE (runUntil ([&] { return focusedControl() == *index; })) << "Shift-Tab to " << kParameterInfoTable[static_cast<size_t> (*index)].name;
    }
    keyboard->tap (XK_Tab, { XK_Shift_L });
    EXPECT_TRUE (runUntil ([&] { return gtk_widget_is_focus (gtk.before) && ! editorHasTheKeyboard(); })) << "Shift-Tab out of the editor";
}

namespace
{
/** How the host's own focus order is made: GTK's order of the box's children, or a chain of
    the host's that leaves the UI's widget out, as wxWidgets makes Audacity's. */
struct HostsOrder
{
    const char* name;
    bool leavesTheWidgetOut;
};

class LV2Gtk3EditorUIHostsOrder : public LV2Gtk3EditorUIKeys, public ::testing::WithParamInterface<HostsOrder>
{
};
} // namespace

TEST_P (LV2Gtk3EditorUIHostsOrder, TabAndShiftTabComeBackIntoTheEditorFromTheHostsWidgetsBothWays)
{
    const auto order = editorOrder();
    ASSERT_GE (order.size(), 2u);
    if (GetParam().leavesTheWidgetOut)
        gtk.leaveTheWidgetOutOfTheFocusChain();
    const auto hostsChain = gtk.focusChain();
    const std::string name = GetParam().name;

    gtk_widget_grab_focus (gtk.after);
    giveGtkTheKeyboard();
    const auto unfocused = unfocusedPicture();

    // From the host's last widget Tab goes round to its first, and on into the editor at the
    // first control of its order, whose ring shows; through the order and out to the host.
    ASSERT_TRUE (tabToHostsWidget (gtk.before, false));
    ASSERT_TRUE (tabToControl (order.front(), false)) << "Tab into the editor";
    EXPECT_TRUE (focusedWithRing (order.front(), unfocused, "lv2-gtk3-tab-into-editor-" + name));
    for (size_t i = 1; i < order.size(); ++i)
        ASSERT_TRUE (tabToControl (order[i], false)) << "Tab to " << kParameterInfoTable[static_cast<size_t> (order[i])].name;
    ASSERT_TRUE (tabToHostsWidget (gtk.after, false)) << "Tab out of the editor";

    // Shift-Tab from there comes back at the last control, with its ring; on back through the
    // order and out before it, round the host's widgets and in again at the last control.
    ASSERT_TRUE (tabToControl (order.back(), true)) << "Shift-Tab into the editor";
    EXPECT_TRUE (focusedWithRing (order.back(), unfocused, "lv2-gtk3-shift-tab-into-editor-" + name));
    for (auto index = order.rbegin() + 1; index != order.rend(); ++index)
        ASSERT_TRUE (tabToControl (*index, true)) << "Shift-Tab to " << kParameterInfoTable[static_cast<size_t> (*index)].name;
    ASSERT_TRUE (tabToHostsWidget (gtk.before, true)) << "Shift-Tab out of the editor";
    ASSERT_TRUE (tabToHostsWidget (gtk.after, true)) << "Shift-Tab round the host's widgets";
    ASSERT_TRUE (tabToControl (order.back(), true)) << "Shift-Tab into the editor again";

    EXPECT_TRUE (runUntil ([&] { return gtk.focusChain() == hostsChain; })) << "the host's own focus chain is as the host set it";
}

INSTANTIATE_TEST_SUITE_P (Orders, LV2Gtk3EditorUIHostsOrder,
                          ::testing::Values (HostsOrder { "GtksOwn", false }, HostsOrder { "AChainWithoutTheWidget", true }),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
/** The UI's widget alone in the host's window, as in jalv.gtk3: nothing of the host's takes the
    focus. */
class LV2Gtk3EditorUIAlone : public LV2Gtk3EditorUIKeys
{
protected:
    void showHostsWindow() override { gtk.showAlone(); }
};
} // namespace

TEST_F (LV2Gtk3EditorUIAlone, TabGoesOnRoundTheEditorsOrderWhereTheHostHasNoWidgetToTakeTheFocus)
{
    const auto order = editorOrder();
    ASSERT_GE (order.size(), 2u);
    // GTK's focus on the widget, the X server's on the host's window, the pointer away from
    // it: the editor takes the keyboard, and Tab enters its order.
    keyboard->movePointer (DisplayWidth (x(), DefaultScreen (x())) - 1, DisplayHeight (x(), DefaultScreen (x())) - 1);
    gtk_widget_grab_focus (gtk.ui->getWidget());
    XSetInputFocus (x(), gtk.hostWindow(), RevertToParent, CurrentTime);
    XSync (x(), False);
    ASSERT_TRUE (runUntil ([&] { return editorHasTheKeyboard(); }));
    const auto unfocused = unfocusedPicture();
    for (const auto index : order)
        ASSERT_TRUE (tabToControl (index, false)) << "Tab to " << kParameterInfoTable[static_cast<size_t> (index)].name;

    // Past the last control, and before the first, the focus goes on round the order.
    ASSERT_TRUE (tabToControl (order.front(), false)) << "Tab past the last control";
    EXPECT_TRUE (focusedWithRing (order.front(), unfocused, "lv2-gtk3-tab-round-alone"));
    ASSERT_TRUE (tabToControl (order.back(), true)) << "Shift-Tab before the first control";
    EXPECT_TRUE (focusedWithRing (order.back(), unfocused));
    EXPECT_TRUE (gtk_widget_is_focus (gtk.ui->getWidget()));
}

TEST_F (LV2Gtk3EditorUIKeys, AnEditorMadeAgainInTheOlderViewEndsItsOrderAtItsEndsToo)
{
    // A newer view of the instance takes the editor; once it has gone, this view makes the
    // editor again.
    {
        GtkHost newer { host };
        ASSERT_TRUE (newer.open());
        newer.show();
        ASSERT_TRUE (runUntil ([&] { return newer.showsEditorAt (502, 346); }));
        ASSERT_EQ (gtk.editor(), nullptr);
    }
    ASSERT_TRUE (runUntil ([&] { return gtk.editor() != nullptr && onMessageThread (host, [&] { return gtk.editor()->isShowing(); }); }));

    const auto order = editorOrder();
    ASSERT_GE (order.size(), 2u);
    gtk_widget_grab_focus (gtk.before);
    giveGtkTheKeyboard();
    for (const auto index : order)
        ASSERT_TRUE (tabToControl (index, false)) << "Tab to " << kParameterInfoTable[static_cast<size_t> (index)].name;
    EXPECT_TRUE (tabToHostsWidget (gtk.after, false)) << "Tab out of the editor, not round its order";
    EXPECT_TRUE (tabToControl (order.back(), true)) << "Shift-Tab into the editor";
}

TEST_F (LV2Gtk3EditorUIKeys, AKeyReadsAsOnTheLayoutInUse)
{
    SecondLayout layout (x());
    if (! layout.isAvailable())
        GTEST_SKIP() << "setxkbmap did not run";
    layout.lockGroup (1);

    // The key of the US "y" on the second layout is "z": from GTK the editor reads it so, with
    // the keyboard group GTK had of the server.
    gtk_widget_grab_focus (gtk.ui->getWidget());
    giveGtkTheKeyboard();
    keyboard->tap (XK_y);
    ASSERT_TRUE (runUntil ([&] { return gtk.heardUnhandled (GDK_KEY_z); }));
    ASSERT_FALSE (read.characters.empty());
    EXPECT_EQ (read.characters.back(), static_cast<juce::juce_wchar> ('z'));

    // From the editor's window GTK reads the key it passes on so too.
    gtk.unhandled.clear();
    clickTheEditor();
    keyboard->tap (XK_y);
    ASSERT_TRUE (runUntil ([&] { return ! gtk.unhandled.empty() && gtk.unhandled.back().sent; }));
    EXPECT_EQ (gtk.unhandled.back().keyval, static_cast<guint> (GDK_KEY_z));
    EXPECT_EQ (read.characters.back(), static_cast<juce::juce_wchar> ('z'));
}
