// The plug-in's view opened and closed thirty times in one process by a lilv host of ours
// (qvr_lv2_view_cycles), as hosts with effect dialogs open it: with an instance made for every
// view and freed after it (Audacity's way), and on one instance kept for all of them. Resident
// memory grows by at most 1 MB a view once the first few have come and gone; it grew by the
// tens of megabytes that each view's OpenGL start-up makes and frees, with every view of its
// own instance.
//
// With the instances kept (MusE keeps an instance whose window it closes), one and four of them,
// each with a view open in every cycle: once a cycle's views are cleaned up, no thread of the
// plug-in's OpenGL is left (JUCE's render thread, Mesa's rasteriser and shader-cache threads,
// which stayed for as long as the instance), every view opened again shows its picture, and the
// memory the process holds comes back within 20 MB of what it held before the first view.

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
    /** Resident memory that is no file's, before the first view and after each cycle. */
    long anonymousKbBefore = -1;
    std::map<int, long> anonymousKb;
    /** The plug-in's OpenGL threads left after each cycle, once the host waited for them to end. */
    std::map<int, int> openGLThreads;
};

/** The number after `key=` in a line; -1 without one. */
long figure (const juce::String& line, const juce::String& key)
{
    const auto at = line.indexOf (key + "=");
    return at < 0 ? -1 : line.substring (at + key.length() + 1).getLargeIntValue();
}

Cycles runViewCycles (const juce::StringArray& options)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qvr-lv2-views-home", "");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("LV2_PATH", (juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName() + ":/usr/lib/lv2").toRawUTF8(), 1);

    juce::StringArray command;
#if defined(__SANITIZE_ADDRESS__)
    // Mesa unloads its driver with the plug-in's own display connection, and what the driver
    // keeps for a context then reaches the leak checker with no library to name it by.
    // Preloaded, the driver stays until the host ends and the suppressions can name it; the
    // sanitizer's runtime is linked into the host, so it need not come first in the list.
    const char* driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
    if (juce::File (driver).existsAsFile())
    {
        const auto options = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
        command.addArray ({ "env", juce::String ("LD_PRELOAD=") + driver,
                            "ASAN_OPTIONS=" + options + (options.isEmpty() ? "" : ":") + "verify_asan_link_order=0" });
    }
#endif
    command.add (QVR_LV2_VIEW_CYCLES);
    command.addArray (options);
    command.add (juce::File (QVR_LV2_BUNDLE).getParentDirectory().getFullPathName());
    command.add (QVR_LV2_URI);
    const auto run = lv2_test::runProgram (command, 600000);
    home.deleteRecursively();
    Cycles cycles;
    cycles.exitCode = run.exitCode;
    cycles.output = run.output;

    for (const auto& line : juce::StringArray::fromLines (cycles.output))
    {
        if (line.startsWith ("before "))
            cycles.anonymousKbBefore = figure (line, "anon_kb");
        if (! line.startsWith ("cycle="))
            continue;
        const auto cycle = static_cast<int> (figure (line, "cycle"));
        cycles.residentKb[cycle] = figure (line, "rss_kb");
        cycles.anonymousKb[cycle] = figure (line, "anon_kb");
        cycles.openGLThreads[cycle] = static_cast<int> (figure (line, "gl_threads"));
    }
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

/** Instances kept, each with a view in every cycle. */
class LV2ViewsOfKeptInstances : public ::testing::TestWithParam<int> {};

constexpr int kKeptCycles = 5;
constexpr long kMostKeptAfterClosingKb = 20 * 1024;

TEST_P (LV2ViewsOfKeptInstances, OpenGLThreadsEndWithTheViewsAndTheMemoryComesBack)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";
    // The host draws with OpenGL of its own first, as a host whose windows use it has: what Mesa
    // keeps for the rest of any process once OpenGL ran there (its compiler) is in the figures
    // before the first view.
    const auto cycles = runViewCycles ({ "--one-instance", "--instances", juce::String (GetParam()), "--host-gl", "--cycles",
                                         juce::String (kKeptCycles), "--shown", "0.25", "--deadline", "30" });
    ASSERT_EQ (cycles.exitCode, 0) << "a view did not show its picture:\n" << cycles.output;
    ASSERT_EQ (cycles.openGLThreads.size(), static_cast<size_t> (kKeptCycles)) << cycles.output;
    for (const auto& [cycle, threads] : cycles.openGLThreads)
        EXPECT_EQ (threads, 0) << "OpenGL threads left after cycle " << cycle << ":\n" << cycles.output;

#if ! QVR_SANITIZED
    // Memory that is no file's: the pages of libraries a view loaded first (which a host's own
    // windows load anyway) and those of Mesa's compiler that its shaders ran are the system's.
    ASSERT_GE (cycles.anonymousKbBefore, 0) << cycles.output;
    EXPECT_LE (cycles.anonymousKb.at (kKeptCycles) - cycles.anonymousKbBefore, kMostKeptAfterClosingKb) << cycles.output;
#endif
}

INSTANTIATE_TEST_SUITE_P (Hosts, LV2ViewsOfKeptInstances, ::testing::Values (1, 4),
                          [] (const auto& info) { return info.param == 1 ? std::string ("OneInstance") : std::string ("FourInstances"); });

INSTANTIATE_TEST_SUITE_P (
    Hosts, LV2ViewCycles,
    ::testing::Values (ViewCase { "AnInstanceWithEveryView", {} }, ViewCase { "OneInstanceForAllViews", { "--one-instance" } }),
    [] (const auto& info) { return std::string (info.param.name); });
