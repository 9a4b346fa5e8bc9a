// qvr_lv2_gtk3_host: a GTK 3 host of the built bundle on Debian's lilv, choosing and opening the
// plug-in's UI as Audacity 3.2.4 does (no JUCE in this program, whose lilv would meet Debian's):
// of the plug-in's UIs in lilv's order it takes the first that suil calls supported in a GTK 3
// container (suil's own UI type, or an X11 UI that suil would wrap), loads its binary, and gives
// it the plug-in's instance and data access, a widget of its own as ui:parent and ui:resize; it
// places the UI's widget in a window and runs GTK's main loop, never calling an idle function.
// Like suil, it unloads the UI's binary with each UI.
//
// Usage: qvr_lv2_gtk3_host [--close window-first|ui-first] [--opens N] [--resize WxH[,WxH...]] [--feature-without-uri]
//                          [--keys [--chain-without-ui]] <folder holding Fenwa.lv2> <plug-in URI>
//
// For each of N openings (default 2) it waits up to 20 s for an X window of at least 502 x 346
// inside the host's window (the editor, whole), then closes the host's window and the UI in
// the order given (default: the window first, as jalv.gtk3 and Audacity do), and runs the
// plug-in once more. Prints "ui=<URI> type=<type URI> binary=<file name>", then per opening
// "opened=<0|1> editor=<W>x<H> asked=<W>x<H>", then "x_errors=<n> gtk_warnings=<n>": the X
// errors that reached the process's handler (but those of requests naming the atom None, which
// JUCE makes on a server without a window manager) and what GLib and GTK reported as warnings.
// Before the first opening it offers the UI data access that reaches another library's
// extension data (an instance the UI cannot edit) and prints "refused=<0|1>".
// With --resize, once the editor shows, the host's window is resized to each W x H (GTK's
// units) in turn, and it waits up to 20 s for the UI's widget to take it and the editor's window
// to lie whole and centred in the widget's with no black left in it, then prints "resized=<W>x<H>
// scale=<GTK's scale> widget=<W>x<H> editor=<W>x<H>+<X>+<Y> black=<n>/<grid points>
// settled=<0|1>", as the X server has the widget's window and the editor's window in it
// (pixels) and the screen shows the widget's area.
// With --feature-without-uri, the plug-in and the UI are given a feature whose URI is null
// among the others, as a careless host may.
// With --keys the window holds a button before the UI's widget and one after it, and at the
// first opening the host types as a user would (the X server's test extension) and prints
// "keys: unhandled=<0|1> menu_escape=<0|1> escape=<0|1> tab=<N> shift_tab=<N>": a key the
// editor does not take reaches the host's window from the widget (GTK's focus on the widget,
// the server's on the window); Escape with the editor's menu open (a right click in it) closes
// the menu and stays in the editor, and without it reaches the window; Tab from the first
// button takes N presses to reach the second one through the editor's controls, Shift-Tab N back;
// then "round: tab=<N> shift_tab=<N>": Tab from the second button takes N presses to come back to
// it, round the window's order (the first button, the editor's controls), and Shift-Tab from the
// first button N presses back to it. With --chain-without-ui the box holding the buttons and the
// UI's widget has a focus chain of its own without the widget, as wxWidgets sets one in
// Audacity's effect dialog (whose panel holding a plug-in's own UI accepts no keyboard focus).
// Exit status 0 when the UI chosen is a GTK 3 UI, it refused that instance, every opening
// showed the editor and asked for its size (and settled whole and centred at each size), no
// error or warning came, and with --keys each of those held and Tab and Shift-Tab took the same
// number of presses, at least three, and each one more round the window.

#include "LilvHostURIDs.h"

#include <lilv/lilv.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using lilv_test_host::map;
using lilv_test_host::unmap;

/** suil 0.10's answer for a host's container type and a UI's type: 1 native, 2 wrapped. */
unsigned suilSupported (const char* container, const char* ui)
{
    if (std::strcmp (container, ui) == 0)
        return 1;
    return std::strcmp (container, LV2_UI__Gtk3UI) == 0 && std::strcmp (ui, LV2_UI__X11UI) == 0 ? 2 : 0;
}

int xErrors = 0;
int gtkWarnings = 0;

int countXError (Display*, XErrorEvent* error)
{
    if (! (error->error_code == BadAtom && error->resourceid == None))
        ++xErrors;
    return 0;
}

GLogWriterOutput countWarnings (GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0)
    {
        ++gtkWarnings;
        for (gsize i = 0; i < count; ++i)
            if (std::strcmp (fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
                std::fprintf (stderr, "GTK: %s\n", static_cast<const char*> (fields[i].value));
    }
    return G_LOG_WRITER_HANDLED;
}

/** The largest viewable window inside `window`, as "W x H". */
std::pair<int, int> largestInside (Display* display, Window window)
{
    std::pair<int, int> largest { 0, 0 };
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return largest;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && attributes.width * attributes.height > largest.first * largest.second)
            largest = { attributes.width, attributes.height };
        const auto inner = largestInside (display, children[i]);
        if (inner.first * inner.second > largest.first * largest.second)
            largest = inner;
    }
    if (children != nullptr)
        XFree (children);
    return largest;
}

/** Where the UI's widget has its window, and the editor's window in it, as the X server has
    them, and how much of the widget's area the screen shows black. */
struct Placement
{
    int widgetWidth = 0, widgetHeight = 0;
    int editorX = 0, editorY = 0, editorWidth = 0, editorHeight = 0;
    int black = 0, points = 0;

    /** The editor's window whole in the widget's and centred in it (to a pixel) each way. */
    bool wholeAndCentred() const
    {
        const auto centred = [] (int offset, int extent, int outer) { return std::abs (2 * offset + extent - outer) <= 1; };
        return editorWidth > 0 && editorHeight > 0 && editorX >= 0 && editorY >= 0 && editorX + editorWidth <= widgetWidth
               && editorY + editorHeight <= widgetHeight && centred (editorX, editorWidth, widgetWidth)
               && centred (editorY, editorHeight, widgetHeight);
    }

    /** The screen shows the editor's colours over the whole widget. */
    bool nothingBlack() const { return points > 0 && black == 0; }
};

Placement placementIn (Display* display, Window widgetWindow)
{
    Placement placement;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, widgetWindow, &attributes) == 0)
        return placement;
    placement.widgetWidth = attributes.width;
    placement.widgetHeight = attributes.height;
    // A holder as large as the widget, and the editor's window in it, which may be as large too.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, widgetWindow, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes holder {};
            if (XGetWindowAttributes (display, children[i], &holder) == 0 || holder.map_state != IsViewable)
                continue;
            Window* inner = nullptr;
            unsigned int innerCount = 0;
            if (XQueryTree (display, children[i], &root, &parent, &inner, &innerCount) == 0)
                continue;
            for (unsigned int j = 0; j < innerCount; ++j)
            {
                XWindowAttributes editor {};
                if (XGetWindowAttributes (display, inner[j], &editor) != 0 && editor.map_state == IsViewable
                    && editor.width * editor.height > placement.editorWidth * placement.editorHeight)
                    placement = { placement.widgetWidth, placement.widgetHeight, holder.x + editor.x, holder.y + editor.y,
                                  editor.width, editor.height, 0, 0 };
            }
            if (inner != nullptr)
                XFree (inner);
        }
        if (children != nullptr)
            XFree (children);
    }

    // The screen over the widget: the holder's background is black, the editor draws none. An
    // area that is not all on the screen yet (the window on its way) is read another time.
    int x = 0, y = 0;
    Window child = 0;
    if (XTranslateCoordinates (display, widgetWindow, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0 || x < 0 || y < 0
        || x + placement.widgetWidth > DisplayWidth (display, DefaultScreen (display))
        || y + placement.widgetHeight > DisplayHeight (display, DefaultScreen (display)))
        return placement;
    gdk_x11_display_error_trap_push (gdk_display_get_default());
    XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, static_cast<unsigned> (placement.widgetWidth),
                               static_cast<unsigned> (placement.widgetHeight), AllPlanes, ZPixmap);
    gdk_x11_display_error_trap_pop_ignored (gdk_display_get_default());
    if (image == nullptr)
        return placement;
    for (int row = 4; row < placement.widgetHeight; row += 16)
        for (int column = 4; column < placement.widgetWidth; column += 16)
        {
            ++placement.points;
            if ((XGetPixel (image, column, row) & 0xffffff) == 0)
                ++placement.black;
        }
    XDestroyImage (image);
    return placement;
}

/** Runs GTK's main loop as a host's main loop runs it until `condition` holds (true) or 20 s
    have passed (false). The condition is looked at every few milliseconds when nothing GTK
    has due comes before it: GTK lays out and draws its windows from sources of a lower
    priority than its events and the UI's timer, and a condition that takes longer than that
    timer's interval (a read of the screen on a slow machine) looked at between single passes
    of the loop would find the timer due again at every pass, and GTK would never give its
    widgets the size its window took. */
template <typename Condition>
bool runUntil (Condition condition)
{
    struct Wait
    {
        Condition& condition;
        bool met;
    } wait { condition, false };
    const guint source = g_timeout_add_full (G_PRIORITY_LOW, 2, +[] (gpointer data) -> gboolean
                                             {
                                                 auto& w = *static_cast<Wait*> (data);
                                                 w.met = w.condition();
                                                 return w.met ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
                                             },
                                             &wait, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! wait.met && std::chrono::steady_clock::now() <= end)
        g_main_context_iteration (nullptr, TRUE);
    if (! wait.met)
        g_source_remove (source);
    return wait.met;
}

void runPending()
{
    while (g_main_context_iteration (nullptr, FALSE) != FALSE)
    {
    }
}

int usage()
{
    std::fprintf (stderr, "usage: qvr_lv2_gtk3_host [--close window-first|ui-first] [--opens N] [--resize WxH[,WxH...]] "
                          "[--feature-without-uri] [--keys [--chain-without-ui]] <folder> <uri>\n");
    return 2;
}

/** The largest viewable window inside `window` (the editor's, once it shows). */
Window largestWindowInside (Display* display, Window window)
{
    Window largest = 0;
    int largestArea = 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && attributes.width * attributes.height > largestArea)
        {
            largest = children[i];
            largestArea = attributes.width * attributes.height;
        }
    }
    if (children != nullptr)
        XFree (children);
    return largest;
}

/** Whether a menu of the editor's shows: a viewable window of the screen's own named "menu". */
bool menuShows (Display* display)
{
    bool shows = false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return false;
    for (unsigned int i = 0; i < count && ! shows; ++i)
    {
        XWindowAttributes attributes {};
        XTextProperty name {};
        // JUCE names its windows in UTF-8, which XFetchName does not read.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            shows = name.nitems == 4 && std::memcmp (name.value, "menu", 4) == 0;
        if (name.value != nullptr)
            XFree (name.value);
    }
    if (children != nullptr)
        XFree (children);
    return shows;
}

/** A user at the host's window, typing through the X server's test extension. */
struct KeysAtTheWindow
{
    Display* display;
    GtkWidget* window;
    GtkWidget* before;
    GtkWidget* after;
    GtkWidget* ui;
    /** The key presses that reached the window unhandled, by GTK's keyval. */
    std::vector<guint> unhandled;

    void tap (KeySym key, KeySym modifier = NoSymbol) const
    {
        if (modifier != NoSymbol)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, modifier), True, CurrentTime);
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), True, CurrentTime);
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), False, CurrentTime);
        if (modifier != NoSymbol)
            XTestFakeKeyEvent (display, XKeysymToKeycode (display, modifier), False, CurrentTime);
        XFlush (display);
    }

    size_t heard (guint keyval) const { return static_cast<size_t> (std::count (unhandled.begin(), unhandled.end(), keyval)); }

    /** The X server's focus on the host's window, the pointer on the first button. */
    void giveGtkTheKeyboard() const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, GDK_WINDOW_XID (gtk_widget_get_window (before)), DefaultRootWindow (display), 4, 4, &x, &y, &child);
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSetInputFocus (display, GDK_WINDOW_XID (gtk_widget_get_window (window)), RevertToParent, CurrentTime);
        XSync (display, False);
    }

    /** Tab (or Shift-Tab) until GTK's focus is on `target`: the presses it took, 0 if it never
        came. After each press F12, which nothing takes, reaches the window once the press has
        done all it does. */
    int tabTo (GtkWidget* target, bool back)
    {
        for (int presses = 1; presses <= 64; ++presses)
        {
            const auto marked = heard (GDK_KEY_F12);
            tap (XK_Tab, back ? XK_Shift_L : NoSymbol);
            tap (XK_F12);
            if (! runUntil ([&] { return heard (GDK_KEY_F12) > marked; }))
                return 0;
            if (gtk_widget_is_focus (target))
                return presses;
        }
        return 0;
    }

    /** The checks of --keys; true when each held. */
    bool check (Window editor)
    {
        gtk_widget_grab_focus (ui);
        giveGtkTheKeyboard();
        tap (XK_q);
        const bool unhandledKey = runUntil ([&] { return heard (GDK_KEY_q) > 0; });

        // A right click in the editor opens its menu, the pointer on it.
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, editor, DefaultRootWindow (display), 200, 150, &x, &y, &child);
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (display, 3, True, CurrentTime);
        XTestFakeButtonEvent (display, 3, False, CurrentTime);
        XFlush (display);
        bool menuEscape = runUntil ([&] { return menuShows (display); });
        if (menuEscape)
        {
            XTestFakeMotionEvent (display, -1, x + 20, y + 20, CurrentTime);
            tap (XK_Escape);
            menuEscape = runUntil ([&] { return ! menuShows (display); });
            const auto marked = heard (GDK_KEY_F12);
            tap (XK_F12);
            menuEscape = runUntil ([&] { return heard (GDK_KEY_F12) > marked; }) && menuEscape && heard (GDK_KEY_Escape) == 0;
        }
        // A control with the focus (GTK's focus entering the widget gave the editor's first
        // one) takes the first Escape and hands the focus back to the editor; the host hears
        // the next one.
        const auto marked = heard (GDK_KEY_F12);
        tap (XK_Escape);
        tap (XK_F12);
        bool escape = runUntil ([&] { return heard (GDK_KEY_F12) > marked; });
        if (escape && heard (GDK_KEY_Escape) == 0)
        {
            tap (XK_Escape);
            escape = runUntil ([&] { return heard (GDK_KEY_Escape) > 0; });
        }

        gtk_widget_grab_focus (before);
        giveGtkTheKeyboard();
        const int tab = tabTo (after, false);
        const int shiftTab = tabTo (before, true);
        std::printf ("keys: unhandled=%d menu_escape=%d escape=%d tab=%d shift_tab=%d\n", unhandledKey ? 1 : 0, menuEscape ? 1 : 0,
                     escape ? 1 : 0, tab, shiftTab);
        // Round the window's order from the host's widgets, which brings the focus back into the
        // editor both ways.
        gtk_widget_grab_focus (after);
        giveGtkTheKeyboard();
        const int roundTab = tabTo (after, false);
        gtk_widget_grab_focus (before);
        giveGtkTheKeyboard();
        const int roundShiftTab = tabTo (before, true);
        std::printf ("round: tab=%d shift_tab=%d\n", roundTab, roundShiftTab);
        return unhandledKey && menuEscape && escape && tab >= 3 && tab == shiftTab && roundTab == tab + 1 && roundShiftTab == shiftTab + 1;
    }
};
} // namespace

int main (int argc, char** argv)
{
    bool windowFirst = true;
    bool featureWithoutURI = false;
    bool keys = false;
    bool chainWithoutUI = false;
    int opens = 2;
    std::vector<std::pair<int, int>> resizes;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--close" && i + 1 < argc)
            windowFirst = std::string (argv[++i]) != "ui-first";
        else if (a == "--opens" && i + 1 < argc)
            opens = std::atoi (argv[++i]);
        else if (a == "--resize" && i + 1 < argc)
        {
            int width = 0, height = 0, taken = 0;
            for (const char* sizes = argv[++i]; std::sscanf (sizes, "%dx%d%n", &width, &height, &taken) == 2; sizes += taken)
            {
                resizes.emplace_back (width, height);
                if (sizes[taken] == ',')
                    ++taken;
            }
            if (resizes.empty())
                return usage();
        }
        else if (a == "--feature-without-uri")
            featureWithoutURI = true;
        else if (a == "--keys")
            keys = true;
        else if (a == "--chain-without-ui")
            chainWithoutUI = true;
        else
            rest.push_back (a);
    }
    if (rest.size() != 2 || opens < 1)
        return usage();

    // As jalv does before anything opens a display, for the plug-in's threads.
    XInitThreads();
    XSetErrorHandler (countXError);
    g_log_set_writer_func (countWarnings, nullptr, nullptr);
    if (! gtk_init_check (&argc, &argv))
        return std::fprintf (stderr, "no display\n"), 1;
    Display* const display = GDK_DISPLAY_XDISPLAY (gdk_display_get_default());

    LilvWorld* world = lilv_world_new();
    const std::string bundlePath = rest[0] + "/Fenwa.lv2/";
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundlePath.c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, rest[1].c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == nullptr)
        return std::fprintf (stderr, "no plug-in <%s> in %s\n", rest[1].c_str(), bundlePath.c_str()), 1;

    LV2_URID_Map mapFeature { nullptr, map };
    LV2_URID_Unmap unmapFeature { nullptr, unmap };
    LV2_Feature mapF { LV2_URID__map, &mapFeature }, unmapF { LV2_URID__unmap, &unmapFeature };
    LV2_Feature withoutURI { nullptr, nullptr };
    std::vector<const LV2_Feature*> pluginFeatures { &mapF, &unmapF, nullptr };
    if (featureWithoutURI)
        pluginFeatures.insert (pluginFeatures.begin(), &withoutURI);
    LilvInstance* instance = lilv_plugin_instantiate (plugin, 48000.0, pluginFeatures.data());
    if (instance == nullptr)
        return std::fprintf (stderr, "the plug-in did not instantiate\n"), 1;

    // Control ports at their defaults, audio through buffers of one block.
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
        if (std::isnan (controls[p]))
            controls[p] = 0.0f;
        if (lilv_port_is_a (plugin, port, controlClass))
            lilv_instance_connect_port (instance, p, &controls[p]);
        else if (lilv_port_is_a (plugin, port, audioClass))
            lilv_instance_connect_port (instance, p, audio.emplace_back (256, 0.0f).data());
        else
            lilv_instance_connect_port (instance, p, nullptr);
    }
    lilv_instance_activate (instance);
    lilv_instance_run (instance, 256);

    // The UI, as Audacity chooses it.
    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    LilvNode* container = lilv_new_uri (world, LV2_UI__Gtk3UI);
    const LilvUI* chosen = nullptr;
    const LilvNode* chosenType = nullptr;
    LILV_FOREACH (uis, i, uis)
    {
        const LilvUI* ui = lilv_uis_get (uis, i);
        if (lilv_ui_is_supported (ui, suilSupported, container, &chosenType))
        {
            chosen = ui;
            break;
        }
    }
    if (chosen == nullptr)
        return std::fprintf (stderr, "no UI that a GTK 3 host embeds\n"), 1;
    const std::string uiURI = lilv_node_as_uri (lilv_ui_get_uri (chosen));
    char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (chosen)), nullptr);
    char* uiBundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (chosen)), nullptr);
    const std::string type = lilv_node_as_uri (chosenType);
    std::printf ("ui=%s type=%s binary=%s\n", uiURI.c_str(), type.c_str(), std::strrchr (binary, '/') + 1);

    bool allOpened = type == LV2_UI__Gtk3UI;
    for (int opening = -1; opening < opens; ++opening)
    {
        const bool foreign = opening < 0;
        void* library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);
        const auto descriptorOf = library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;
        const LV2UI_Descriptor* descriptor = nullptr;
        for (uint32_t d = 0; descriptorOf != nullptr && (descriptor = descriptorOf (d)) != nullptr; ++d)
            if (uiURI == descriptor->URI)
                break;
        if (descriptor == nullptr)
            return std::fprintf (stderr, "no descriptor <%s> in %s\n", uiURI.c_str(), binary), 1;

        std::pair<int, int> asked { 0, 0 };
        LV2UI_Resize resize { &asked, [] (LV2UI_Feature_Handle h, int width, int height)
                              {
                                  *static_cast<std::pair<int, int>*> (h) = { width, height };
                                  return 0;
                              } };
        LV2_Extension_Data_Feature dataAccess { lilv_instance_get_descriptor (instance)->extension_data };
        if (foreign)
            dataAccess.data_access = [] (const char*) -> const void* { return &lilv_test_host::mappedURIs(); };
        GtkWidget* window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
        GtkWidget* box = gtk_box_new (GTK_ORIENTATION_VERTICAL, 0);
        gtk_container_add (GTK_CONTAINER (window), box);
        gtk_widget_realize (box);
        const LV2_Feature instanceF { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
        const LV2_Feature dataF { LV2_DATA_ACCESS_URI, &dataAccess };
        const LV2_Feature parentF { LV2_UI__parent, box };
        const LV2_Feature resizeF { LV2_UI__resize, &resize };
        const LV2_Feature idleF { LV2_UI__idleInterface, nullptr };
        const LV2_Feature noResizeF { LV2_UI__noUserResize, nullptr };
        std::vector<const LV2_Feature*> uiFeatures { &mapF, &unmapF, &instanceF, &dataF, &parentF, &resizeF, &idleF, &noResizeF, nullptr };
        if (featureWithoutURI)
            uiFeatures.insert (uiFeatures.begin(), &withoutURI);
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle handle = descriptor->instantiate (descriptor, rest[1].c_str(), uiBundle, [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                                       nullptr, &widget, uiFeatures.data());
        if (foreign)
        {
            std::printf ("refused=%d\n", handle == nullptr ? 1 : 0);
            allOpened = allOpened && handle == nullptr;
            if (handle != nullptr)
                descriptor->cleanup (handle);
            gtk_widget_destroy (window);
            runPending();
            dlclose (library);
            continue;
        }
        std::pair<int, int> editor { 0, 0 };
        bool opened = false;
        KeysAtTheWindow user { display, window, nullptr, nullptr, static_cast<GtkWidget*> (widget), {} };
        if (handle != nullptr && widget != nullptr)
        {
            if (keys)
            {
                // Without labels, whose text would start Pango's fontconfig thread beside the
                // editor's (a matter for the thread sanitizer's builds).
                user.before = gtk_button_new();
                user.after = gtk_button_new();
                gtk_box_pack_start (GTK_BOX (box), user.before, FALSE, FALSE, 0);
                g_signal_connect_after (window, "key-press-event", G_CALLBACK (+[] (GtkWidget*, GdkEventKey* event, gpointer self)
                                                                                {
                                                                                    static_cast<KeysAtTheWindow*> (self)->unhandled.push_back (event->keyval);
                                                                                    return FALSE;
                                                                                }),
                                        &user);
            }
            gtk_box_pack_start (GTK_BOX (box), static_cast<GtkWidget*> (widget), TRUE, TRUE, 0);
            if (keys)
                gtk_box_pack_start (GTK_BOX (box), user.after, FALSE, FALSE, 0);
            if (keys && chainWithoutUI)
            {
                GList* chain = g_list_append (g_list_append (nullptr, user.before), user.after);
                G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                gtk_container_set_focus_chain (GTK_CONTAINER (box), chain);
                G_GNUC_END_IGNORE_DEPRECATIONS
                g_list_free (chain);
            }
            gtk_widget_show_all (window);
            const Window hostWindow = GDK_WINDOW_XID (gtk_widget_get_window (window));
            opened = runUntil ([&]
                               {
                                   editor = largestInside (display, hostWindow);
                                   return editor.first >= 502 && editor.second >= 346;
                               });
        }
        std::printf ("opened=%d editor=%dx%d asked=%dx%d\n", opened ? 1 : 0, editor.first, editor.second, asked.first, asked.second);

        allOpened = allOpened && opened && asked == std::make_pair (502, 346);
        if (keys && opening == 0)
        {
            // The widget in its place: GTK allocates it after the editor's window is inside it.
            const bool placed = opened && runUntil ([&] {
                GtkAllocation allocation {};
                gtk_widget_get_allocation (static_cast<GtkWidget*> (widget), &allocation);
                return allocation.width >= 502 && allocation.height >= 346;
            });
            const bool typed = placed && user.check (largestWindowInside (display, largestWindowInside (display, GDK_WINDOW_XID (gtk_widget_get_window (static_cast<GtkWidget*> (widget))))));
            allOpened = allOpened && typed;
        }

        for (const auto& [resizeWidth, resizeHeight] : opened ? resizes : std::vector<std::pair<int, int>> {})
        {
            // The widget's window takes the new size, and the editor's lies whole and centred in
            // it, its picture over all of it, once it has settled (an editor that has just
            // opened holds its own size for a while).
            auto* uiWidget = static_cast<GtkWidget*> (widget);
            gtk_window_resize (GTK_WINDOW (window), resizeWidth, resizeHeight);
            Placement placement;
            const int scale = gtk_widget_get_scale_factor (uiWidget);
            const bool settled = runUntil ([&]
                                           {
                                               GtkAllocation allocation {};
                                               gtk_widget_get_allocation (uiWidget, &allocation);
                                               placement = placementIn (display, GDK_WINDOW_XID (gtk_widget_get_window (uiWidget)));
                                               return std::abs (allocation.width - resizeWidth) <= 16 && std::abs (allocation.height - resizeHeight) <= 16
                                                      && placement.widgetWidth == allocation.width * scale
                                                      && placement.widgetHeight == allocation.height * scale && placement.wholeAndCentred()
                                                      && placement.nothingBlack();
                                           });
            std::printf ("resized=%dx%d scale=%d widget=%dx%d editor=%dx%d+%d+%d black=%d/%d settled=%d\n", resizeWidth, resizeHeight, scale,
                         placement.widgetWidth, placement.widgetHeight, placement.editorWidth, placement.editorHeight, placement.editorX,
                         placement.editorY, placement.black, placement.points, settled ? 1 : 0);
            allOpened = allOpened && settled;
        }

        if (windowFirst)
        {
            gtk_widget_destroy (window);
            runPending();
        }
        if (handle != nullptr)
            descriptor->cleanup (handle);
        runPending();
        if (! windowFirst)
        {
            gtk_widget_destroy (window);
            runPending();
        }
        dlclose (library);
        lilv_instance_run (instance, 256);
    }

    runPending();
    XSync (display, False);
    runPending();
    std::printf ("x_errors=%d gtk_warnings=%d\n", xErrors, gtkWarnings);

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_uis_free (uis);
    lilv_free (binary);
    lilv_free (uiBundle);
    lilv_node_free (container);
    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (uri);
    lilv_node_free (bundle);
    lilv_world_free (world);
    return allOpened && xErrors == 0 && gtkWarnings == 0 ? 0 : 1;
}
