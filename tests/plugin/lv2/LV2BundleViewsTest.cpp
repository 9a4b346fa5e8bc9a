// The built bundle's UI in a host of plain Xlib on the test's own X server, which runs no window
// manager: the host (qvr_lv2_lilv_view_host) keeps Xlib's default error handler, which ends it
// at the first X error that reaches it. It opens one view or several of an instance (each
// closing hands the editor back to the newest still open), cleans them up in any order and frees
// the instance before them, as hosts do; every run ends with status 0,
// no X error and no crash.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
class TemporaryHome
{
public:
    TemporaryHome()
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryHome() { folder.deleteRecursively(); }

private:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qvr-lv2-views-home", "");
};

lv2_test::ProgramRun runHost (const juce::StringArray& steps)
{
    // The plug-in's preferences and presets go to a home of the run's own.
    const TemporaryHome home;
    juce::StringArray command { QVR_LV2_LILV_VIEW_HOST };
    juce::StringArray rest { juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName(), QVR_LV2_URI };
    for (const auto& step : steps)
        (step.startsWith ("--") ? command : rest).add (step);
    command.addArray (rest);
    return lv2_test::runProgram (command);
}

/** What a host does with its views and the instance, in order (qvr_lv2_lilv_view_host's steps,
    and its options first). */
struct Scenario
{
    const char* name;
    std::vector<const char*> steps;

    friend void PrintTo (const Scenario& s, std::ostream* out) { *out << s.name; }
};

class LV2BundleViews : public ::testing::TestWithParam<Scenario>
{
};

TEST_P (LV2BundleViews, TheHostLivesThroughItWithXlibsDefaultErrorHandler)
{
    juce::StringArray steps;
    for (const auto* step : GetParam().steps)
        steps.add (step);
    const auto run = runHost (steps);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("x_errors=0")) << run.output;
    EXPECT_FALSE (run.output.contains ("refused")) << run.output;
    // The errors of JUCE's requests that name the window manager's atoms come only where the
    // server lacks them, as the test's own server does.
    EXPECT_TRUE (run.output.contains ("window_manager_atoms=0")) << "the X server has a window manager's atoms";
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, LV2BundleViews,
    ::testing::Values (Scenario { "OneView", { "open:1", "shown:1", "idle:30", "close:1" } },
                       // A host that reopens its view and makes the new one first.
                       Scenario { "SecondViewOlderCleanedUpFirst", { "open:1", "shown:1", "open:2", "shown:2", "close:1", "idle:10", "close:2" } },
                       // A host that opens a second view while the first is open.
                       Scenario { "SecondViewNewerCleanedUpFirst", { "open:1", "shown:1", "open:2", "shown:2", "close:2", "idle:10", "close:1" } },
                       // Three views: the editor goes back to the newest still open as each closes.
                       Scenario { "ThreeViewsNewestCleanedUpFirst",
                                  { "open:1", "shown:1", "open:2", "shown:2", "open:3", "shown:3", "close:3", "idle:10", "close:2", "idle:10", "close:1" } },
                       Scenario { "ThreeViewsMiddleCleanedUpFirst",
                                  { "open:1", "shown:1", "open:2", "shown:2", "open:3", "shown:3", "close:2", "idle:10", "close:3", "idle:10", "close:1" } },
                       Scenario { "EditorTakenBackThenInstanceFreed",
                                  { "open:1", "shown:1", "open:2", "shown:2", "close:2", "idle:10", "free", "idle:5", "close:1" } },
                       Scenario { "InstanceFreedBeforeItsView", { "open:1", "shown:1", "free", "idle:10", "close:1" } },
                       // A host that gives the plug-in and the UI a feature without a URI.
                       Scenario { "FeatureWithoutAURI", { "--feature-without-uri", "open:1", "shown:1", "idle:10", "close:1" } },
                       Scenario { "InstanceFreedBeforeTwoViews",
                                  { "open:1", "shown:1", "open:2", "shown:2", "free", "idle:10", "close:1", "idle:5", "close:2" } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
