/*
 * Lets several plug-in instances save into one user file at the same time, first as threads and
 * then as separate processes, and checks that no preset is lost. saveShare writes through a
 * controller of its own, so the writers share none. SetUp puts another product's entry into the
 * file; savedNames checks it and returns the names to compare with expectedNames. The process test
 * starts its own executable again, filtered to PresetWriterChild, which gets its prefix and the
 * home folder through the environment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PresetTestSupport.h"

namespace
{
using qvrtest::Json;
using qvrtest::TestProcessor;

constexpr int kPresetsPerWriter = 25;
constexpr const char* kChildPrefixVariable = "QVR_PRESET_WRITER_PREFIX";

/** One plug-in instance of its own that saves its share of presets, named prefix + number. */
void saveShare (const juce::File& factoryFile, const std::string& prefix)
{
    TestProcessor processor;
    LMXPluginState state;
    auto controller = std::make_shared<LMXPresetController> (processor, state);
    controller->initPresetFiles (factoryFile);

    LMXPresetController::PlainValues values {};
    for (std::size_t i = 0; i < kNumParameters; ++i)
        values[i] = kParameterInfoTable[i].defaultValue;

    for (int i = 0; i < kPresetsPerWriter; ++i)
        controller->saveNewUserPreset (prefix + std::to_string (i), "", "", values);
}

std::vector<std::string> expectedNames (const std::vector<std::string>& prefixes)
{
    std::vector<std::string> names;
    for (const auto& prefix : prefixes)
        for (int i = 0; i < kPresetsPerWriter; ++i)
            names.push_back (prefix + std::to_string (i));
    // Sorted as text, so "a10" comes before "a2". savedNames sorts the same way, because the order
    // in which the writers get their turns is not fixed.
    std::sort (names.begin(), names.end());
    return names;
}

class PresetWriters : public qvrtest::PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        writeUser ({ { "ZZ99", { { "keep", true } } } });
    }

    /** The names in the user section, sorted, after checking that the other product's entry
        came through every rewrite. */
    std::vector<std::string> savedNames()
    {
        const auto document = readUser();
        EXPECT_EQ (document.at ("ZZ99"), (Json { { "keep", true } }));

        std::vector<std::string> names;
        for (const auto& preset : document.at ("FW3X").at ("sections").at (0).at ("presets"))
            names.push_back (preset.at ("name").get<std::string>());
        std::sort (names.begin(), names.end());
        return names;
    }
};

//==============================================================================
TEST_F (PresetWriters, TwoInstancesSavingAtOnceLoseNothing)
{
    std::mutex failuresMutex;
    std::vector<std::string> failures;

    auto writer = [&] (std::string prefix)
    {
        // An exception that left a thread's function would end the whole program, so it is kept as
        // text and reported after the joins.
        try
        {
            saveShare (factoryFile(), prefix);
        }
        catch (const std::exception& e)
        {
            std::lock_guard lock (failuresMutex);
            failures.push_back (prefix + ": " + e.what());
        }
    };

    std::thread first (writer, "a");
    std::thread second (writer, "b");
    first.join();
    second.join();

    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE (failures.empty()) << failures.front();
    EXPECT_EQ (savedNames(), expectedNames ({ "a", "b" }));
}

TEST_F (PresetWriters, TwoProcessesAndThisOneSavingAtOnceLoseNothing)
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const juce::StringArray arguments { executable, "--gtest_filter=PresetWriterChild.*" };

    // Each child inherits the environment as it is when it starts: the same home folder, and
    // its own prefix.
    juce::ChildProcess children[2];
    const char* prefixes[2] = { "p", "q" };
    for (int i = 0; i < 2; ++i)
    {
        ::setenv (kChildPrefixVariable, prefixes[i], 1);
        ASSERT_TRUE (children[i].start (arguments));
    }
    ::unsetenv (kChildPrefixVariable);

    saveShare (factoryFile(), "m");

    for (auto& child : children)
    {
        // Reads until the child's output ends, before the exit code is asked for. The PASSED line
        // is needed as well: a skipped child also exits with 0, but then no test counts as passed.
        const auto output = child.readAllProcessOutput();
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    }

    EXPECT_EQ (savedNames(), expectedNames ({ "m", "p", "q" }));
}

/** The writer that TwoProcessesAndThisOneSavingAtOnceLoseNothing starts in a child process;
    skipped when run on its own. */
TEST (PresetWriterChild, SavesItsShare)
{
    const char* prefix = std::getenv (kChildPrefixVariable);
    if (prefix == nullptr)
        GTEST_SKIP() << "runs only as the child of the two-process test";

    // This is a plain TEST because the fixture's SetUp would point HOME at a new folder and part
    // the child from its parent's files.
    const juce::File home (juce::String (std::getenv ("HOME")));
    saveShare (home.getChildFile ("Fenwa.vst3/Contents/Resources/LMPresets.json"), prefix);
}
} // namespace
