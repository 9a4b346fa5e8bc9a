// The plug-in's view opened and closed thirty times in one process by a lilv host of ours
// (qvr_lv2_view_cycles), as hosts with effect dialogs open it: with an instance made for every
// view and freed after it (Audacity's way), and on one instance kept for all of them. Resident
// memory grows by at most 1 MB a view once the first few have come and gone; it grew by the
// tens of megabytes that each view's OpenGL start-up makes and frees, with every view of its
// own instance.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace
{
struct Cycles
{
    int exitCode = -1;
    juce::String output;
    std::map<int, long> residentKb;   // by view
};

Cycles runViewCycles (const juce::StringArray& options)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qvr-lv2-views-home", "");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("LV2_PATH", (juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName() + ":/usr/lib/lv2").toRawUTF8(), 1);

    juce::StringArray command { QVR_LV2_VIEW_CYCLES };
    command.addArray (options);
    command.add (juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName());
    command.add (QVR_LV2_URI);
    const auto run = lv2_test::runProgram (command, 600000);
    home.deleteRecursively();
    Cycles cycles { run.exitCode, run.output, {} };

    for (const auto& line : juce::StringArray::fromLines (cycles.output))
        if (line.startsWith ("cycle="))
            cycles.residentKb[line.fromFirstOccurrenceOf ("cycle=", false, false).getIntValue()]
                = line.fromFirstOccurrenceOf ("rss_kb=", false, false).getLargeIntValue();
    return cycles;
}

struct ViewCase
{
    const char* name;
    juce::StringArray options;
};

class LV2ViewCycles : public ::testing::TestWithParam<ViewCase> {};

constexpr int kViews = 30;
// The first views settle what stays for the process (JUCE's, the driver's and the fonts'
// caches, the allocator's arenas); growth is measured from here on.
constexpr int kSettledAfter = 5;
constexpr long kMostGrowthPerViewKb = 1024;
} // namespace

TEST_P (LV2ViewCycles, ResidentMemoryGrowsByAtMostOneMegabyteAView)
{
#if QVR_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocators hold memory their own way";
#endif
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";
    auto options = GetParam().options;
    options.addArray ({ "--cycles", juce::String (kViews), "--shown", "0.25" });
    const auto cycles = runViewCycles (options);
    ASSERT_EQ (cycles.exitCode, 0) << cycles.output;
    ASSERT_EQ (cycles.residentKb.size(), static_cast<size_t> (kViews)) << cycles.output;

    const auto grown = cycles.residentKb.at (kViews) - cycles.residentKb.at (kSettledAfter);
    EXPECT_LE (grown, kMostGrowthPerViewKb * (kViews - kSettledAfter)) << cycles.output;
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, LV2ViewCycles,
    ::testing::Values (ViewCase { "AnInstanceWithEveryView", {} }, ViewCase { "OneInstanceForAllViews", { "--one-instance" } }),
    [] (const auto& info) { return std::string (info.param.name); });
