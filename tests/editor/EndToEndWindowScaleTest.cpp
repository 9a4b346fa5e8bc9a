// The window scale the way hosts run the editor, out of process: clicks on the bottom toolbar's
// zoom button ask the wrapper for the next window sizes up to 200 %, and the Standalone's
// window, the VST3 host's and the LV2 host's all take them; each size is drawn and the last one
// remembered.

#include "e2e/ChildProcess.h"
#include "e2e/DrivenDisplayTest.h"
#include "e2e/EndToEndSupport.h"
#include "e2e/XDriver.h"

#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
using editor_e2e::ChildProcess;
using editor_e2e::environmentFor;
using editor_e2e::showsAFrame;
using editor_e2e::ScreenRect;
using editor_e2e::storedScale;

using editor_e2e::kDeadline;

class EndToEndWindowScale : public editor_e2e::DrivenDisplayTest
{
protected:
    std::optional<ScreenRect> waitForEditor (int pid, int width, int height)
    {
        std::optional<ScreenRect> area;
        const bool found = editor_e2e::waitFor (
            [&] {
                const auto window = x.findTopLevel (pid);
                if (window == 0)
                    return false;
                area = x.findChildOfSize (window, width, height);
                return area.has_value() && showsAFrame (x.grab (*area));
            },
            kDeadline);
        return found ? area : std::nullopt;
    }

    /** Clicks the zoom-in button (element 17 at 412, 324, 24 x 22 units) three times and waits
        each time for the editor at the next step, drawn: 120 %, 140 % and 200 % of 502 x 346
        units (width floor(scale x 502), height floor(346 x width / 502)). The editor stores the
        zoom just after it asks for the window's size, so the window can show the last one
        before the file holds it. */
    void zoomInToTheLargestStep (int pid, const std::string& name)
    {
        struct Step
        {
            int percent, width, height;
        };
        const Step steps[] = { { 120, 602, 414 }, { 140, 702, 483 }, { 200, 1004, 692 } };

        auto editor = waitForEditor (pid, 502, 346);
        if (! editor.has_value())
            qvr_test::writeScreenshot ("e2e_window_scale_undrawn_" + name, x.grab ({ 0, 0, 640, 480 }));
        ASSERT_TRUE (editor.has_value()) << "no drawn editor\n" << x.describeWindows();

        for (const auto& step : steps)
        {
            const double unit = editor->width / 502.0;
            x.click (editor->x + static_cast<int> ((412 + 12) * unit), editor->y + static_cast<int> ((324 + 11) * unit));

            // Every picture the grown window shows until the new scale is drawn (the bottom-right
            // corner, beyond the old size, shows the toolbar strip and the right-hand column):
            // the area it gained is the editor's, or its background colour, never undrawn. Judged
            // once no window of the old size is left: a host may grow its own windows first, and
            // what they show meanwhile is the host's.
            std::optional<ScreenRect> larger;
            qvr_test::Pixels worst;
            double worstUndrawn = -1.0;
            const bool scaled = editor_e2e::waitFor (
                [&] {
                    const auto window = x.findTopLevel (pid);
                    larger = x.findChildOfSize (window, step.width, step.height);
                    if (! larger.has_value() || x.findChildOfSize (window, editor->width, editor->height).has_value())
                        return false;
                    const auto shot = x.grab (*larger);
                    if (const auto undrawn = undrawnBeyond (shot, editor->width, editor->height); undrawn > worstUndrawn)
                    {
                        worstUndrawn = undrawn;
                        worst = shot;

                    }
                    const ScreenRect corner { larger->x + larger->width - 80, larger->y + larger->height - 50, 78, 48 };
                    return showsAFrame (x.grab (corner));
                },
                kDeadline);
            ASSERT_TRUE (larger.has_value()) << "the window did not take " << step.percent << " %\n" << x.describeWindows();
            qvr_test::writeScreenshot ("e2e_window_scale_" + std::to_string (step.percent) + "_" + name, x.grab (*larger));
            qvr_test::writeScreenshot ("e2e_window_scale_between_" + std::to_string (step.percent) + "_" + name, worst);
            ASSERT_TRUE (scaled) << "the frame was not drawn at " << step.percent << " %\n" << x.describeWindows();
            EXPECT_LE (worstUndrawn, 0.01) << "a picture on the way to " << step.percent << " % left the gained area undrawn";
            editor = larger;
        }
    }

    /** The part (0 to 1) of a grab's area beyond the old size that shows no drawing: black, as
        a window nothing was drawn into, or the editor's grey clear. */
    static double undrawnBeyond (const qvr_test::Pixels& p, int oldWidth, int oldHeight)
    {
        int undrawn = 0, total = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = (y < oldHeight ? oldWidth : 0); x < p.width; ++x)
            {
                const auto c = p.at (x, y);
                const bool grey = std::abs (c.r - 51) <= 3 && std::abs (c.g - 51) <= 3 && std::abs (c.b - 51) <= 3;
                const bool black = c.r + c.g + c.b <= 6;
                undrawn += (grey || black) ? 1 : 0;
                ++total;
            }
        return total > 0 ? static_cast<double> (undrawn) / total : 0.0;
    }

};

TEST_F (EndToEndWindowScale, TheStandaloneWindowGrows)
{
    const auto home = editor_e2e::makeHome ("window-scale-standalone");

    // The Standalone opens its window in the middle of the screen, where at 200 % it would
    // reach below the screen's edge; it opens in the top-left corner when its last session
    // left it there. Moved there from outside once open, the window went back to the middle at
    // a later resize whenever the application resized it before it had seen the move.
    std::ofstream (home / ".config" / "Fenwa.settings") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                                            "  <VALUE name=\"windowX\" val=\"0\"/>\n"
                                                            "  <VALUE name=\"windowY\" val=\"0\"/>\n</PROPERTIES>\n";
    ChildProcess app (QVR_STANDALONE, {}, environmentFor (home));
    ASSERT_TRUE (app.started());

    ASSERT_TRUE (waitForEditor (app.getPid(), 502, 346).has_value()) << "no drawn editor\n" << x.describeWindows();
    const auto window = x.areaOf (x.findTopLevel (app.getPid()));
    ASSERT_TRUE (window.has_value() && window->x == 0 && window->y == 0) << x.describeWindows();
    zoomInToTheLargestStep (app.getPid(), "standalone");
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return storedScale (home) == 200; }, kDeadline))
        << "200 % is not stored: " << storedScale (home) << "\n" << app.transcript();

    x.requestClose (x.findTopLevel (app.getPid()));
    EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
}

TEST_F (EndToEndWindowScale, TheVst3HostsWindowGrows)
{
    const auto home = editor_e2e::makeHome ("window-scale-vst3");
    ChildProcess host (QVR_EDITOR_HOST, { "vst3", QVR_VST3_BUNDLE }, environmentFor (home));
    ASSERT_TRUE (host.started());
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "ready"; }, kDeadline)) << host.transcript();
    zoomInToTheLargestStep (host.getPid(), "vst3");
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return storedScale (home) == 200; }, kDeadline))
        << "200 % is not stored: " << storedScale (home) << "\n" << host.transcript();
    host.send ("quit");
    EXPECT_EQ (host.waitForExit (kDeadline), 0) << host.transcript();
}

TEST_F (EndToEndWindowScale, TheLv2HostsWindowGrows)
{
    const auto home = editor_e2e::makeHome ("window-scale-lv2");
    const auto bundleFolder = std::filesystem::path (QVR_LV2_BUNDLE).parent_path().string();
    ChildProcess host (QVR_EDITOR_HOST, { "lv2", bundleFolder, QVR_LV2_URI }, environmentFor (home));
    ASSERT_TRUE (host.started());
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "ready"; }, kDeadline)) << host.transcript();
    zoomInToTheLargestStep (host.getPid(), "lv2");
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return storedScale (home) == 200; }, kDeadline))
        << "200 % is not stored: " << storedScale (home) << "\n" << host.transcript();
    host.send ("quit");
    EXPECT_EQ (host.waitForExit (kDeadline), 0) << host.transcript();
}
/** The Standalone's window on a small screen, stored at a place where the window at the zoom
    that fits there (140 % for the stored 200 %) does not lie whole on the work area: it opens
    moved onto the work area, and what it stores as it closes is still the stored place, unless
    the user moved the window; the next start on a large screen opens it there at 200 %. The
    advanced pane opened there grows the window past the work area's right-hand edge: it is
    moved back onto it, and that place is not stored either. The small screen is a work area of
    900 x 600 declared on the test's screen of 1280 x 1024, which the editor fits its window to as
    to a screen of that size. */
struct PlaceCase
{
    const char* name;
    /** Where the user moves the window on the small screen, if anywhere. */
    std::optional<std::pair<int, int>> movedTo;
    /** The advanced pane is opened and closed again there. */
    bool openThePane = false;
};

void PrintTo (const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndToEndStandalonePlace : public EndToEndWindowScale, public ::testing::WithParamInterface<PlaceCase>
{
protected:
    /** The Standalone's top-level window once it lies at that place. */
    std::optional<ScreenRect> waitForWindowAt (int pid, const std::function<bool (const ScreenRect&)>& isThere)
    {
        std::optional<ScreenRect> window;
        const bool there = editor_e2e::waitFor (
            [&] {
                window = x.areaOf (x.findTopLevel (pid));
                return window.has_value() && isThere (*window);
            },
            kDeadline);
        return there ? window : std::nullopt;
    }
};

TEST_P (EndToEndStandalonePlace, TheStoredPlaceStaysTheUsersUntilTheUserMovesTheWindow)
{
    const auto& c = GetParam();
    const std::pair stored (260, 158);
    const auto home = editor_e2e::makeHome (std::string ("window-place-") + c.name, 0, 200);
    std::ofstream (home / ".config" / "Fenwa.settings") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                                            "  <VALUE name=\"windowX\" val=\"" << stored.first << "\"/>\n"
                                                            "  <VALUE name=\"windowY\" val=\"" << stored.second << "\"/>\n</PROPERTIES>\n";

    x.declareWorkArea ({ 0, 0, 900, 600 });
    {
        ChildProcess app (QVR_STANDALONE, {}, environmentFor (home));
        ASSERT_TRUE (app.started());
        ASSERT_TRUE (waitForEditor (app.getPid(), 702, 483).has_value()) << "no drawn editor at 140 %\n" << x.describeWindows() << app.transcript();

        // On the work area, as near its stored place as it fits: its right and bottom edges at
        // the work area's.
        const auto fitted = waitForWindowAt (app.getPid(), [&] (const ScreenRect& w) {
            return w.x == std::min (stored.first, 900 - w.width) && w.y == std::min (stored.second, 600 - w.height);
        });
        ASSERT_TRUE (fitted.has_value()) << "the window is not on the work area\n" << x.describeWindows();
        ASSERT_NE (std::pair (fitted->x, fitted->y), stored) << "the window fits at its stored place: the test shows nothing";
        qvr_test::writeScreenshot (std::string ("e2e_window_place_small_") + c.name, x.grab ({ 0, 0, 900, 600 }));

        if (c.movedTo.has_value())
        {
            x.moveWindow (x.findTopLevel (app.getPid()), c.movedTo->first, c.movedTo->second);
            ASSERT_TRUE (waitForWindowAt (app.getPid(), [&] (const ScreenRect& w) { return std::pair (w.x, w.y) == *c.movedTo; }))
                << "the window was not moved\n" << x.describeWindows();
        }
        if (c.openThePane)
        {
            // The advanced pane's task button, element 0 at 451, 224, 40 x 40 units. With it, 140 %
            // is 870 x 483: the window lies whole on the work area, as near where it was as it fits.
            const auto clickThePaneButton = [&] (int editorWidth) {
                const auto editor = x.findChildOfSize (x.findTopLevel (app.getPid()), editorWidth, 483);
                ASSERT_TRUE (editor.has_value()) << x.describeWindows();
                const double unit = editor->width / static_cast<double> (editorWidth == 702 ? 502 : 622);
                x.click (editor->x + static_cast<int> ((451 + 20) * unit), editor->y + static_cast<int> ((224 + 20) * unit));
            };
            const auto before = x.areaOf (x.findTopLevel (app.getPid()));
            ASSERT_TRUE (before.has_value());
            clickThePaneButton (702);
            ASSERT_TRUE (waitForEditor (app.getPid(), 870, 483).has_value()) << "the pane did not open\n" << x.describeWindows();
            const auto withPane = waitForWindowAt (app.getPid(), [&] (const ScreenRect& w) {
                return w.width > before->width && w.x == std::min (before->x, 900 - w.width) && w.y == before->y;
            });
            // The picture with the pane drawn (the pane's strip, 702 to 870 pixels, shows it).
            editor_e2e::waitFor (
                [&] {
                    const auto editor = x.findChildOfSize (x.findTopLevel (app.getPid()), 870, 483);
                    return editor.has_value() && showsAFrame (x.grab ({ editor->x + 706, editor->y + 10, 160, 460 }));
                },
                kDeadline);
            qvr_test::writeScreenshot (std::string ("e2e_window_place_pane_") + c.name, x.grab ({ 0, 0, 900, 600 }));
            ASSERT_TRUE (withPane.has_value()) << "the window with the pane is not on the work area\n" << x.describeWindows();
            ASSERT_LT (withPane->x, before->x) << "the window with the pane fits where it was: the test shows nothing";
            clickThePaneButton (870);
            ASSERT_TRUE (waitForEditor (app.getPid(), 702, 483).has_value()) << "the pane did not close\n" << x.describeWindows();
        }
        x.requestClose (x.findTopLevel (app.getPid()));
        ASSERT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
    }
    const auto expected = c.movedTo.value_or (stored);
    EXPECT_EQ (editor_e2e::storedWindowPlace (home), expected) << "the place stored on the small screen";

    // The whole screen: 200 % fits, at the place stored.
    x.declareWorkArea();
    ChildProcess app (QVR_STANDALONE, {}, environmentFor (home));
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (waitForEditor (app.getPid(), 1004, 692).has_value()) << "no drawn editor at 200 %\n" << x.describeWindows() << app.transcript();
    EXPECT_TRUE (waitForWindowAt (app.getPid(), [&] (const ScreenRect& w) { return std::pair (w.x, w.y) == expected; }))
        << "the window does not open at " << expected.first << ", " << expected.second << "\n" << x.describeWindows();
    x.requestClose (x.findTopLevel (app.getPid()));
    EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, EndToEndStandalonePlace,
                          ::testing::Values (PlaceCase { "LeftWhereItOpened", std::nullopt }, PlaceCase { "MovedByTheUser", std::pair (40, 20) },
                                             PlaceCase { "ThePaneOpenedAndClosed", std::nullopt, true },
                                             PlaceCase { "MovedByTheUserThenThePane", std::pair (40, 20), true }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** The Standalone on the second screen of an X server with two (a display named ":N.1"), whose
    window manager declares each screen's work area: the window fits the screen it is on, here
    1280 x 1024, where the stored 200 % fits, not the first screen's 640 x 480 (JUCE describes the
    first screen's monitors alone, wherever the window is), and opens at its stored place. */
TEST (EndToEndSecondScreen, TheStandaloneFitsTheScreenItIsOn)
{
    const std::string serverProgram = "/usr/bin/Xvfb";
    if (! std::filesystem::exists (serverProgram))
        GTEST_SKIP() << "no Xvfb";
    ChildProcess server (serverProgram, { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24", "-screen", "1", "1280x1024x24" }, {});
    ASSERT_TRUE (server.started());
    const std::regex number ("^[0-9]+$");
    ASSERT_TRUE (server.waitForLine ([&] (const std::string& line) { return std::regex_match (line, number); }, kDeadline)) << server.transcript();
    std::string name;
    for (const auto& line : server.lines())
        if (std::regex_match (line, number))
            name = ":" + line;
    // Asked to end, the server takes its lock file and socket with it.
    struct EndedPolitely
    {
        ChildProcess& process;
        ~EndedPolitely()
        {
            ::kill (process.getPid(), SIGTERM);
            process.waitForExit (kDeadline);
        }
    } endServer { server };

    // The first screen's area, declared on a connection that stays open (the server would
    // reset, and forget it, once its last client has gone); the second's through the driver.
    const std::unique_ptr<Display, decltype (&XCloseDisplay)> first (XOpenDisplay ((name + ".0").c_str()), &XCloseDisplay);
    ASSERT_NE (first, nullptr);
    const long firstArea[] = { 0, 0, 640, 480 };
    XChangeProperty (first.get(), DefaultRootWindow (first.get()), XInternAtom (first.get(), "_NET_WORKAREA", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (firstArea), 4);
    XSync (first.get(), False);

    const std::string screen = name + ".1";
    const char* before = std::getenv ("DISPLAY");
    const std::string displayBefore = before != nullptr ? before : "";
    ::setenv ("DISPLAY", screen.c_str(), 1);
    editor_e2e::XDriver x;
    if (displayBefore.empty())
        ::unsetenv ("DISPLAY");
    else
        ::setenv ("DISPLAY", displayBefore.c_str(), 1);
    ASSERT_TRUE (x.isOpen()) << "no connection to " << screen;
    x.declareWorkArea ({ 0, 0, 1280, 1000 });

    const auto home = editor_e2e::makeHome ("second-screen", 0, 200);
    std::ofstream (home / ".config" / "Fenwa.settings") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                                            "  <VALUE name=\"windowX\" val=\"100\"/>\n"
                                                            "  <VALUE name=\"windowY\" val=\"100\"/>\n</PROPERTIES>\n";
    auto environment = environmentFor (home);
    environment["DISPLAY"] = screen;
    ChildProcess app (QVR_STANDALONE, {}, environment);
    ASSERT_TRUE (app.started());

    // 200 %: 1004 x 692, drawn.
    std::optional<ScreenRect> editor;
    const bool drawn = editor_e2e::waitFor (
        [&] {
            editor = x.findChildOfSize (x.findTopLevel (app.getPid()), 1004, 692);
            return editor.has_value() && showsAFrame (x.grab (*editor));
        },
        kDeadline);
    qvr_test::writeScreenshot ("e2e_window_second_screen", x.grab ({ 0, 0, 1280, 1024 }));
    ASSERT_TRUE (drawn) << "no drawn editor at 200 % on the second screen\n" << x.describeWindows() << app.transcript();
    const auto window = x.areaOf (x.findTopLevel (app.getPid()));
    ASSERT_TRUE (window.has_value());
    EXPECT_EQ (std::pair (window->x, window->y), std::pair (100, 100)) << "the window is not at its stored place";
    EXPECT_EQ (storedScale (home), 200);
    x.requestClose (x.findTopLevel (app.getPid()));
    EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
}

/** The zoom buttons and the advanced pane in the test host's window at a host's fractional scale
    factor, through JUCE's own hosting: the VST3 editor's content scale, and the LV2 editor's
    ui:scaleFactor. The wrapper converts the editor's sizes into pixels and back, rounding each
    way; every zoom step is still taken in order and stored, and the pane opens and closes. */
struct HostScaleCase
{
    const char* name;
    const char* format;
    const char* scale;
};

void PrintTo (const HostScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndToEndZoomAtAHostScale : public EndToEndWindowScale, public ::testing::WithParamInterface<HostScaleCase>
{
protected:
    /** The editor's window for a picture of that many units (the pane's base width 622 or 502),
        at a zoom: whole units of the zoom's width, and of the height at that width's scale, in
        the smallest whole pixels that hold them at the host's scale; drawn, with the picture's
        bottom-right corner in it. */
    std::optional<ScreenRect> waitForZoom (int pid, int percent, int base, double scale)
    {
        const int units = percent * base / 100;
        const int width = static_cast<int> (std::ceil (units * scale - 1.0e-6));
        const int height = static_cast<int> (std::ceil (346 * units / base * scale - 1.0e-6));
        std::optional<ScreenRect> area;
        const bool found = editor_e2e::waitFor (
            [&] {
                area = x.findChildOfSize (x.findTopLevel (pid), width, height, 1);
                if (! area.has_value())
                    return false;
                const ScreenRect corner { area->x + area->width - 60, area->y + area->height - 40, 58, 38 };
                return showsAFrame (x.grab (corner));
            },
            kDeadline);
        return found ? area : std::nullopt;
    }
};

TEST_P (EndToEndZoomAtAHostScale, EveryStepIsStoredInOrderAndThePaneOpensAtEach)
{
    const auto& c = GetParam();
    const double scale = std::stod (c.scale);
    const auto home = editor_e2e::makeHome (std::string ("window-scale-host-") + c.name);
    std::vector<std::string> args { "--scale", c.scale, c.format };
    if (std::string (c.format) == "lv2")
    {
        args.push_back (std::filesystem::path (QVR_LV2_BUNDLE).parent_path().string());
        args.push_back (QVR_LV2_URI);
    }
    else
    {
        args.push_back (QVR_VST3_BUNDLE);
    }
    ChildProcess host (QVR_EDITOR_HOST, args, environmentFor (home));
    ASSERT_TRUE (host.started());
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "ready"; }, kDeadline)) << host.transcript();

    auto editor = waitForZoom (host.getPid(), 100, 502, scale);
    ASSERT_TRUE (editor.has_value()) << "no drawn editor\n" << x.describeWindows();

    // Down to the smallest step and up to 140 % (200 % at these scales is larger than the test's
    // screen), then back; at each step the pane opens and closes again.
    const std::pair<bool, int> steps[] = { { false, 80 }, { true, 100 }, { true, 120 }, { true, 140 }, { false, 120 }, { false, 100 } };
    const auto clickUnits = [&] (double ux, double uy) {
        const double unit = editor->width / 502.0;
        x.click (editor->x + static_cast<int> (ux * unit), editor->y + static_cast<int> (uy * unit));
    };
    for (const auto& [grow, percent] : steps)
    {
        // The zoom buttons: element 18 at 388, 324 and element 17 at 412, 324, each 24 x 22 units.
        clickUnits (grow ? 412 + 12 : 388 + 12, 324 + 11);
        editor = waitForZoom (host.getPid(), percent, 502, scale);
        ASSERT_TRUE (editor.has_value()) << "the window did not take " << percent << " %\n" << x.describeWindows();
        EXPECT_TRUE (editor_e2e::waitFor ([&] { return storedScale (home) == percent; }, kDeadline))
            << percent << " % is not stored: " << storedScale (home);

        // The advanced pane's task button, element 0 at 451, 224, 40 x 40 units; where the window
        // with the pane fits the test's screen, 1280 pixels wide.
        if ((percent * 622 / 100) * scale > 1280.0)
            continue;
        clickUnits (451 + 20, 224 + 20);
        const auto withPane = waitForZoom (host.getPid(), percent, 622, scale);
        if (! withPane.has_value())
            qvr_test::writeScreenshot (std::string ("e2e_window_scale_host_pane_") + c.name + "_" + std::to_string (percent),
                                       x.grab ({ 0, 0, 1280, 900 }));
        ASSERT_TRUE (withPane.has_value()) << "the pane did not open at " << percent << " %\n" << x.describeWindows();
        clickUnits (451 + 20, 224 + 20);
        editor = waitForZoom (host.getPid(), percent, 502, scale);
        ASSERT_TRUE (editor.has_value()) << "the pane did not close at " << percent << " %\n" << x.describeWindows();
        EXPECT_EQ (storedScale (home), percent);
    }
    qvr_test::writeScreenshot (std::string ("e2e_window_scale_host_") + c.name, x.grab (*editor));

    host.send ("quit");
    EXPECT_EQ (host.waitForExit (kDeadline), 0) << host.transcript();
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, EndToEndZoomAtAHostScale,
                          ::testing::Values (HostScaleCase { "Vst3At120", "vst3", "1.2" }, HostScaleCase { "Vst3At150", "vst3", "1.5" },
                                             HostScaleCase { "Lv2At120", "lv2", "1.2" }, HostScaleCase { "Lv2At150", "lv2", "1.5" }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
