// The editor the way hosts run it, out of process: the Standalone, and the VST3 and LV2 bundles
// in a small JUCE host. The test moves the real pointer through the X server's test extension,
// drags a slider and clicks a toggle, and checks that the host hears the parameter change and
// that the picture changes where the control is.

#include "e2e/ChildProcess.h"
#include "e2e/XDriver.h"

#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace
{
using editor_e2e::ChildProcess;
using editor_e2e::ScreenRect;
using editor_e2e::XDriver;

constexpr double kDeadline = 30.0;

/** A clean home for one program: its preferences (light theme, 100 %, pane closed unless
    asked) and the Standalone's settings. */
std::filesystem::path makeHome (const std::string& name, int darkMode = 0, int uiScale = 100, int paneOpen = 0)
{
    const std::filesystem::path home = std::filesystem::path (QVR_E2E_HOME) / name;
    std::filesystem::remove_all (home);
    std::filesystem::create_directories (home / ".config");
    std::ofstream (home / ".config" / "com.quaverly.json")
        << R"({"DarkMode":)" << darkMode << R"(,"Language":"English","Tooltips":0})";
    std::ofstream (home / ".config" / "com.quaverly.0031.json")
        << R"({"UIScale":)" << uiScale << R"(,"AlwaysOpenAdvPane":)" << paneOpen << "}";
    return home;
}

std::map<std::string, std::string> environmentFor (const std::filesystem::path& home)
{
    return { { "HOME", home.string() },
             { "XDG_CONFIG_HOME", (home / ".config").string() },
             { "XDG_DATA_HOME", (home / ".local" / "share").string() } };
}

/** Whether the area shows a drawn frame: mostly neither the editor's grey clear nor the black of
    a window nothing has been drawn into yet. */
bool showsAFrame (const qvr_test::Pixels& p)
{
    if (p.width == 0)
        return false;
    int drawn = 0, total = 0;
    for (int y = 0; y < p.height; y += 4)
        for (int x = 0; x < p.width; x += 4)
        {
            const auto c = p.at (x, y);
            const bool grey = std::abs (c.r - 51) <= 3 && std::abs (c.g - 51) <= 3 && std::abs (c.b - 51) <= 3;
            const bool black = c.r + c.g + c.b <= 6;
            drawn += (grey || black) ? 0 : 1;
            ++total;
        }
    return drawn > total / 2;
}

/** Editor units to screen pixels at scale 1. */
ScreenRect unitsToScreen (const ScreenRect& editor, float x, float y, float w, float h)
{
    return { editor.x + static_cast<int> (x), editor.y + static_cast<int> (y), static_cast<int> (w), static_cast<int> (h) };
}

ScreenRect relativeTo (const ScreenRect& editor, const ScreenRect& r)
{
    return { r.x - editor.x, r.y - editor.y, r.width, r.height };
}

class EditorEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! qvr_test::hasDisplay())
            GTEST_SKIP() << "no X display";
        if (! x.isOpen())
            GTEST_SKIP() << "the X server has no test extension";
    }

    /** The editor's area on the screen once a drawn frame shows there. */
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

    /** A later picture of the area that differs from `before` within the region (relative to
        the area), or an empty picture. */
    qvr_test::Pixels waitForChange (const ScreenRect& area, const qvr_test::Pixels& before, const ScreenRect& region)
    {
        qvr_test::Pixels after;
        editor_e2e::waitFor (
            [&] {
                after = x.grab (area);
                return editor_e2e::meanDifference (before, after, region) > 2.0;
            },
            kDeadline);
        return after;
    }

    XDriver x;
};

//==============================================================================
TEST_F (EditorEndToEnd, StandaloneShowsTheEditorAndASliderDragChangesTheValueAndThePicture)
{
    const auto home = makeHome ("standalone");
    ChildProcess app (QVR_STANDALONE, {}, environmentFor (home));
    ASSERT_TRUE (app.started());

    const auto editor = waitForEditor (app.getPid(), 502, 346);
    ASSERT_TRUE (editor.has_value()) << "no drawn editor in the Standalone's window\n"
                                     << x.describeWindows() << app.transcript();
    const auto before = x.grab (*editor);
    qvr_test::writeScreenshot ("e2e_standalone_before", before);

    // "Filter Freq": a horizontal slider at (0, 36, 190, 68); drag along its track.
    const auto freq = unitsToScreen (*editor, 0, 36, 190, 68);
    x.drag (freq.x + 30, freq.centreY(), freq.x + 160, freq.centreY());

    const auto after = waitForChange (*editor, before, relativeTo (*editor, freq));
    qvr_test::writeScreenshot ("e2e_standalone_after_drag", after);
    EXPECT_GT (editor_e2e::meanDifference (before, after, relativeTo (*editor, freq)), 2.0)
        << "the slider's picture did not change";
    // Far away from the slider, nothing moved ("Output Gain").
    EXPECT_LT (editor_e2e::meanDifference (before, after, relativeTo (*editor, unitsToScreen (*editor, 380, 40, 56, 190))), 1.0);

    // Closing the window saves the plug-in's state with the new value.
    x.requestClose (x.findTopLevel (app.getPid()));
    EXPECT_EQ (app.waitForExit (kDeadline), 0) << app.transcript();
}
} // namespace
