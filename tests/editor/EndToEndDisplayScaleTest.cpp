// The editor on high-density screens, out of process: in the test host's VST3 window at the
// scale factor a host gives its plug-ins there, and in the Standalone on a desktop whose scale
// is fractional. The whole picture fills the window at the host's scale times the zoom, drawn
// at that resolution, and clicks land where things are drawn; zooms at a fractional desktop
// scale neither crash nor leave part of the window undrawn.

#include "e2e/ChildProcess.h"
#include "e2e/DrivenDisplayTest.h"
#include "e2e/EndToEndSupport.h"
#include "e2e/XDriver.h"

#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace
{
using editor_e2e::ChildProcess;
using editor_e2e::environmentFor;
using editor_e2e::paramValue;
using editor_e2e::ScreenRect;
using editor_e2e::showsAFrame;
using editor_e2e::storedScale;

using editor_e2e::kDeadline;

/** The editor's size in units at a zoom, as the editor asks for it with the pane closed: width
    floor(percent / 100 x 502), height floor(346 x width / 502). */
std::pair<int, int> unitsAtZoom (int percent)
{
    const int width = static_cast<int> (std::floor (static_cast<float> (percent) * 0.01f * 502.0f));
    const int height = static_cast<int> (std::floor (346.0f * (static_cast<float> (width) / 502.0f)));
    return { width, height };
}

class EndToEndDisplayScale : public editor_e2e::DrivenDisplayTest
{
protected:
    /** The drawn editor window of about that size in the top-level window (within a pixel each
        way, the rounding of a fractional scale), whose bottom-right corner shows the picture's
        right-hand strip and bottom toolbar: the whole picture, not a smaller one in its corner. */
    std::optional<ScreenRect> wholePictureIn (unsigned long window, int width, int height)
    {
        const auto area = x.findChildOfSize (window, width, height, 1);
        if (! area.has_value() || ! showsAFrame (x.grab (*area)))
            return std::nullopt;
        const ScreenRect corner { area->x + area->width - 80, area->y + area->height - 50, 78, 48 };
        return showsAFrame (x.grab (corner)) ? area : std::nullopt;
    }

    /** The process's whole picture at about that size, once it shows. */
    std::optional<ScreenRect> waitForWholePicture (int pid, int width, int height)
    {
        std::optional<ScreenRect> area;
        const bool found = editor_e2e::waitFor (
            [&] {
                const auto window = x.findTopLevel (pid);
                return window != 0 && (area = wholePictureIn (window, width, height)).has_value();
            },
            kDeadline);
        return found ? area : std::nullopt;
    }

    /** A point in units of the editor's picture (502 x 346 with the pane closed) on the screen,
        at `pixelsPerUnit`. */
    static std::pair<int, int> at (const ScreenRect& editor, double pixelsPerUnit, double ux, double uy)
    {
        return { editor.x + static_cast<int> (ux * pixelsPerUnit), editor.y + static_cast<int> (uy * pixelsPerUnit) };
    }

    /** The picture once its parts that do not move (all but the meters) have stopped changing,
        with the pointer away from it. */
    qvr_test::Pixels stillPicture (const ScreenRect& editor, const std::vector<ScreenRect>& stillParts)
    {
        x.moveTo (editor.x + editor.width + 40, editor.y + editor.height + 40);
        qvr_test::Pixels last = x.grab (editor);
        qvr_test::Pixels shot;
        editor_e2e::waitFor (
            [&] {
                shot = x.grab (editor);
                bool same = true;
                for (const auto& part : stillParts)
                    same = same && editor_e2e::meanDifference (shot, last, part) < 0.05;
                last = shot;
                return same;
            },
            kDeadline);
        return shot;
    }

};

/** The parts of the picture that do not move while the host plays, in units: the filter's
    controls, the master mix and the bottom toolbars, the right-hand strip's buttons. */
std::vector<ScreenRect> stillPartsAt (double pixelsPerUnit)
{
    const auto scaled = [pixelsPerUnit] (int ux, int uy, int uw, int uh) {
        return ScreenRect { static_cast<int> (ux * pixelsPerUnit), static_cast<int> (uy * pixelsPerUnit),
                            static_cast<int> (uw * pixelsPerUnit), static_cast<int> (uh * pixelsPerUnit) };
    };
    return { scaled (0, 0, 250, 290), scaled (0, 296, 440, 48), scaled (444, 200, 56, 140) };
}

TEST_F (EndToEndDisplayScale, TheVst3EditorFillsItsWindowAtTheHostsScaleFactor)
{
    // The editor at a zoom of 150 % in a host at scale 1: 753 x 519 pixels at 1.5 pixels per
    // unit, which is what a host's scale factor of 1.5 must show at a zoom of 100 %.
    const auto [referenceWidth, referenceHeight] = unitsAtZoom (150);
    ASSERT_EQ (referenceWidth, 753);
    qvr_test::Pixels reference;
    {
        const auto home = editor_e2e::makeHome ("display-scale-reference", 0, 150);
        ChildProcess host (QVR_EDITOR_HOST, { "vst3", QVR_VST3_BUNDLE }, environmentFor (home));
        ASSERT_TRUE (host.started());
        ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "ready"; }, kDeadline)) << host.transcript();
        const auto editor = waitForWholePicture (host.getPid(), referenceWidth, referenceHeight);
        ASSERT_TRUE (editor.has_value()) << "no drawn editor at 150 %\n" << x.describeWindows();
        reference = stillPicture (*editor, stillPartsAt (1.5));
        qvr_test::writeScreenshot ("e2e_display_scale_zoom150_scale1", reference);
        host.send ("quit");
        EXPECT_EQ (host.waitForExit (kDeadline), 0) << host.transcript();
    }

    const auto home = editor_e2e::makeHome ("display-scale-vst3");
    ChildProcess host (QVR_EDITOR_HOST, { "--scale", "1.5", "vst3", QVR_VST3_BUNDLE }, environmentFor (home));
    ASSERT_TRUE (host.started());
    ASSERT_TRUE (host.waitForLine ([] (const std::string& l) { return l == "ready"; }, kDeadline)) << host.transcript();

    // The whole picture in the 753 x 519 window, at the resolution of 1.5 pixels per unit: the
    // still parts as the zoom of 150 % draws them, not a 1.0x picture in the corner or stretched.
    auto editor = waitForWholePicture (host.getPid(), 753, 519);
    if (! editor.has_value())
        qvr_test::writeScreenshot ("e2e_display_scale_scale15_undrawn", x.grab ({ 0, 0, 800, 560 }));
    ASSERT_TRUE (editor.has_value()) << "the picture does not fill the window at the host's scale\n" << x.describeWindows();
    const auto scaled = stillPicture (*editor, stillPartsAt (1.5));
    qvr_test::writeScreenshot ("e2e_display_scale_zoom100_scale15", scaled);
    ASSERT_EQ (scaled.width, reference.width);
    ASSERT_EQ (scaled.height, reference.height);
    for (const auto& part : stillPartsAt (1.5))
        EXPECT_LT (editor_e2e::meanDifference (scaled, reference, part), 2.0)
            << "the part at " << part.x << "," << part.y << " differs from the zoom of 150 %";

    // Clicks and drags land where the controls are drawn: "HI" of "Filter Type" (the second of
    // three buttons in 0..250 x 0..36 units) sets it to 1 of 0..3, a drag along "Filter Freq"
    // changes it.
    const auto [hiX, hiY] = at (*editor, 1.5, 93, 18);
    x.click (hiX, hiY);
    EXPECT_TRUE (host.waitForLine (
        [] (const std::string& l) {
            const auto v = paramValue (l, "Filter_Type");
            return v.has_value() && std::abs (*v - 1.0 / 3.0) < 1e-4;
        },
        kDeadline))
        << host.transcript();
    const auto [dragFromX, dragY] = at (*editor, 1.5, 160, 70);
    const auto [dragToX, unusedY] = at (*editor, 1.5, 40, 70);
    x.drag (dragFromX, dragY, dragToX, dragY);
    EXPECT_TRUE (host.waitForLine ([] (const std::string& l) { return paramValue (l, "Filter_Freq").has_value(); }, kDeadline))
        << host.transcript();

    // The zoom button where it is drawn (412, 324, 24 x 22 units): 120 % at 1.5 pixels per
    // unit, 903 x 621.
    const auto [zoomX, zoomY] = at (*editor, 1.5, 424, 335);
    x.click (zoomX, zoomY);
    const auto [zoomedWidth, zoomedHeight] = unitsAtZoom (120);
    editor = waitForWholePicture (host.getPid(), static_cast<int> (zoomedWidth * 1.5), static_cast<int> (zoomedHeight * 1.5));
    ASSERT_TRUE (editor.has_value()) << "the zoom at the host's scale\n" << x.describeWindows();
    qvr_test::writeScreenshot ("e2e_display_scale_zoom120_scale15", x.grab (*editor));
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return storedScale (home) == 120; }, kDeadline)) << "the zoom was not kept";

    // The host's scale changes while the editor is open: 1.0, and 1.5 again.
    host.send ("scale 1.0");
    editor = waitForWholePicture (host.getPid(), zoomedWidth, zoomedHeight);
    ASSERT_TRUE (editor.has_value()) << "the host's scale back at 1.0\n" << x.describeWindows();
    qvr_test::writeScreenshot ("e2e_display_scale_zoom120_scale1", x.grab (*editor));
    host.send ("scale 1.5");
    editor = waitForWholePicture (host.getPid(), static_cast<int> (zoomedWidth * 1.5), static_cast<int> (zoomedHeight * 1.5));
    ASSERT_TRUE (editor.has_value()) << "the host's scale at 1.5 again\n" << x.describeWindows();

    host.send ("quit");
    EXPECT_EQ (host.waitForExit (kDeadline), 0) << host.transcript();
}

/** A desktop scale (in eighths, as the desktop's setting holds it) and the zooms to step
    through from a first one: each step a click on the zoom button where it is drawn. */
struct DesktopScaleCase
{
    const char* name;
    int eighths;
    int openedAt;
    std::vector<int> zooms;
};

void PrintTo (const DesktopScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndToEndDesktopScale : public EndToEndDisplayScale, public ::testing::WithParamInterface<DesktopScaleCase>
{
};

TEST_P (EndToEndDesktopScale, TheStandaloneZoomsThroughEveryStep)
{
    const auto& c = GetParam();

    // A whole-number scale is published as a desktop's settings daemon publishes it (XSETTINGS
    // on the X display), which JUCE reads from the server. A fractional one only the desktop's
    // database holds, for the screen's output, and JUCE reads it from there through `dconf`.
    const bool wholeNumber = c.eighths % 8 == 0;
    if (! wholeNumber && ! std::filesystem::exists ("/usr/bin/dconf"))
        GTEST_SKIP() << "the desktop scale is set through dconf, which is not installed";
    if (wholeNumber)
    {
        ASSERT_TRUE (x.publishWindowScalingFactor (c.eighths / 8)) << "the display's settings could not be published";
    }
    // JUCE reads the displays' scales once the screen has a work area.
    x.declareWorkArea();

    const double scale = c.eighths / 8.0;
    const auto sizeAt = [scale] (int percent) {
        const auto [w, h] = unitsAtZoom (percent);
        return std::make_pair (static_cast<int> (std::lround (w * scale)), static_cast<int> (std::lround (h * scale)));
    };
    int percent = c.openedAt;
    auto [width, height] = sizeAt (percent);

    // JUCE asks `dconf` once, as the Standalone starts, and gives it 200 ms; on a loaded machine
    // the answer can come later, and JUCE then takes a scale of 1 for the whole run. Such a start
    // shows the whole picture at its size without a desktop scale and says nothing about the
    // editor: the Standalone is ended and started again, from a fresh home, a few times. An
    // editor that comes up at that size at every start, or at any other wrong size, still fails.
    // XSETTINGS is read without waiting for anything, so a whole-number scale gets one start.
    const auto [unscaledWidth, unscaledHeight] = unitsAtZoom (percent);
    const int starts = wholeNumber ? 1 : 5;
    std::filesystem::path home;
    std::unique_ptr<ChildProcess> app;
    std::optional<ScreenRect> editor;
    int unscaledStarts = 0;
    for (int start = 0; start < starts && ! editor.has_value(); ++start)
    {
        app.reset();
        home = editor_e2e::makeHome (std::string ("desktop-scale-") + c.name, 0, c.openedAt);
        if (! wholeNumber)
        {
            const auto settings = home / "dconf-settings";
            std::filesystem::create_directories (settings);
            std::ofstream (settings / "scale") << "[com/ubuntu/user-interface]\nscale-factor={'screen': " << c.eighths << "}\n";
            std::filesystem::create_directories (home / ".config" / "dconf");
            const auto compile = "/usr/bin/dconf compile '" + (home / ".config" / "dconf" / "user").string() + "' '"
                                 + settings.string() + "'";
            ASSERT_EQ (std::system (compile.c_str()), 0) << compile;
        }

        // Opened in the top-left corner, as its last session left it.
        std::ofstream (home / ".config" / "Fenwa.settings") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                                                "  <VALUE name=\"windowX\" val=\"0\"/>\n"
                                                                "  <VALUE name=\"windowY\" val=\"0\"/>\n</PROPERTIES>\n";
        app = std::make_unique<ChildProcess> (QVR_STANDALONE, std::vector<std::string> {}, environmentFor (home));
        ASSERT_TRUE (app->started());

        bool unscaled = false;
        editor_e2e::waitFor (
            [&] {
                const auto window = x.findTopLevel (app->getPid());
                if (window == 0)
                    return false;
                editor = wholePictureIn (window, width, height);
                unscaled = ! editor.has_value() && wholePictureIn (window, unscaledWidth, unscaledHeight).has_value();
                return editor.has_value() || unscaled;
            },
            kDeadline);
        if (! unscaled)
            break;
        if (++unscaledStarts < starts)
            std::cout << "The Standalone came up without the desktop's scale; it is started again.\n";
    }
    ASSERT_TRUE (editor.has_value()) << "no whole picture at " << percent << " %"
                                     << (unscaledStarts > 0 ? ", the picture without the desktop's scale at "
                                                                  + std::to_string (unscaledStarts) + " of "
                                                                  + std::to_string (starts) + " starts"
                                                            : std::string())
                                     << (app->hasExited() ? ", the Standalone ended" : ", the Standalone still running") << "\n"
                                     << x.describeWindows() << app->transcript();

    for (const int next : c.zooms)
    {
        // The picture is 502 units wide at every zoom.
        const double pixelsPerUnit = static_cast<double> (editor->width) / 502.0;
        const auto [buttonX, buttonY] = at (*editor, pixelsPerUnit, next > percent ? 424 : 400, 335);
        x.click (buttonX, buttonY);
        percent = next;
        std::tie (width, height) = sizeAt (percent);
        editor = waitForWholePicture (app->getPid(), width, height);
        EXPECT_FALSE (app->hasExited()) << "the Standalone ended on the way to " << percent << " %\n" << app->transcript();
        ASSERT_TRUE (editor.has_value()) << "no whole picture at " << percent << " %\n" << x.describeWindows() << app->transcript();
        qvr_test::writeScreenshot ("e2e_desktop_scale_" + std::string (c.name) + "_" + std::to_string (percent), x.grab (*editor));
    }
    // The Standalone stores the zoom just after it asks for the window's size: it can show the
    // size before the file holds the zoom.
    EXPECT_TRUE (editor_e2e::waitFor ([&] { return storedScale (home) == percent; }, kDeadline))
        << percent << " % is not stored: " << storedScale (home);

    x.requestClose (x.findTopLevel (app->getPid()));
    EXPECT_EQ (app->waitForExit (kDeadline), 0) << app->transcript();
}

// At 1.25 the picture at 100 % is 627.5 x 432.5 pixels, at 1.5 the one at 80 % 601.5 wide and
// the one at 140 % 724.5 high: JUCE's viewport rounds them up, the window to nearest.
INSTANTIATE_TEST_SUITE_P (Editor, EndToEndDesktopScale,
                          ::testing::Values (DesktopScaleCase { "Scale125", 10, 120, { 100, 80, 100, 120, 140, 120 } },
                                             DesktopScaleCase { "Scale150", 12, 140, { 120, 100, 80, 100, 120, 140, 120 } },
                                             DesktopScaleCase { "Scale200", 16, 100, { 80, 100 } }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
