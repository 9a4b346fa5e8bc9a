// Two editors, each in a process of its own (two hosts, or a host that runs plug-ins apart),
// change their preferences at the same time through their menus and setters; every change of
// either is in the preferences afterwards.

#include "EditorTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>


extern char** environ;

namespace
{
using namespace juce;

constexpr const char* kRoleVariable = "QVR_EDITOR_PREFS_CHILD";
constexpr int kRounds = 20;

/** Runs in a child process started by the test below. */
TEST (EditorPreferencesChild, ChangesItsPreferences)
{
    const char* role = std::getenv (kRoleVariable);
    if (role == nullptr)
        GTEST_SKIP() << "run by EditorPreferencesTwoProcesses";
    ASSERT_TRUE (qvr_test::hasDisplay());
    qvr_test::ensureJuceGui();

    const std::filesystem::path folder = std::getenv ("XDG_CONFIG_HOME");
    qvr_test::ManualClock clock;
    {
        LMXAudioProcessor processor;
        LMXAudioProcessorEditor editor (processor, clock);
        std::ofstream (folder / (std::string (role) + ".ready")) << "1";

        // The other child may take a while to build its editor on a loaded machine; polling
        // gently leaves it the processor.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! std::filesystem::exists (folder / "go"))
        {
            ASSERT_LT (std::chrono::steady_clock::now(), deadline) << "no go from the test";
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        const auto choose = [&editor] (int id) { LMXAudioProcessorEditor::handleMenuResult (id, &editor, {}); };
        for (int round = 0; round < kRounds; ++round)
        {
            const bool odd = round % 2 == 1;
            // The switches flip once per round after the first: 19 times in all.
            const bool flip = round > 0;
            if (std::string (role) == "a")
            {
                editor.setDarkMode (odd ? 1 : 0);
                editor.setGranularity (odd ? 1 : 0);
                editor.setWindowScale (odd ? 140.0f : 120.0f);
                if (flip)
                    choose (91);   // metering
            }
            else
            {
                editor.setLanguage (odd ? LMXLanguage::French : LMXLanguage::Korean);
                editor.setDoubleClickKeyEntry (odd ? 1 : 0);
                choose (odd ? 79 : 66);   // advanced pane in new instances
                if (flip)
                {
                    choose (120);   // tooltips
                    choose (153);   // hover markers
                }
            }
        }
    }
    qvr_test::dispatchPendingMessages();
}

class EditorPreferencesTwoProcesses : public ::testing::Test
{
protected:
    pid_t spawnChild (const char* role)
    {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            environment.emplace_back (*e);
        environment.push_back (std::string (kRoleVariable) + "=" + role);
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        std::string self = std::filesystem::read_symlink ("/proc/self/exe").string();
        std::string filter = "--gtest_filter=EditorPreferencesChild.ChangesItsPreferences";
        std::vector<char*> argv { self.data(), filter.data(), nullptr };
        pid_t pid = -1;
        return ::posix_spawn (&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
    }

    /** Whether the child ended with status 0 within the deadline; one that has not by then is
        stopped, so that a hung child fails the test instead of holding it. */
    static bool exitedCleanly (pid_t pid, std::chrono::steady_clock::time_point deadline)
    {
        int status = 0;
        for (;;)
        {
            const pid_t ended = ::waitpid (pid, &status, WNOHANG);
            if (ended == pid)
                return WIFEXITED (status) && WEXITSTATUS (status) == 0;
            if (ended < 0)
                return false;
            if (std::chrono::steady_clock::now() >= deadline)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
                return false;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }
};

TEST_F (EditorPreferencesTwoProcesses, NeitherLosesTheOthersChanges)
{
    if (! qvr_test::hasDisplay())
        GTEST_SKIP() << "no display";

    // Both start from the same stored preferences, as two editors opened one after the other,
    // in the test program's own preferences folder (which the children inherit).
    editor_test::storePreferences (editor_test::testPreferences());
    const std::filesystem::path folder = std::getenv ("XDG_CONFIG_HOME");
    for (const char* signal : { "a.ready", "b.ready", "go" })
        std::filesystem::remove (folder / signal);

    const pid_t a = spawnChild ("a");
    const pid_t b = spawnChild ("b");
    ASSERT_GT (a, 0);
    ASSERT_GT (b, 0);

    // Both editors exist before either changes anything, so that the changes overlap.
    const auto readyBy = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    bool bothReady = false;
    while (! (bothReady = std::filesystem::exists (folder / "a.ready") && std::filesystem::exists (folder / "b.ready"))
           && std::chrono::steady_clock::now() < readyBy)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_TRUE (bothReady) << "the children did not both build their editors";
    std::ofstream (folder / "go") << "1";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    EXPECT_TRUE (exitedCleanly (a, deadline));
    EXPECT_TRUE (exitedCleanly (b, deadline));
    ASSERT_TRUE (bothReady);

    // The last round (19) of each, and the switches flipped 19 times from the stored values.
    LMXUserPrefs prefs;
    EXPECT_EQ (prefs.darkMode.value, 1);
    EXPECT_EQ (prefs.granularity.value, 1);
    EXPECT_EQ (prefs.uiScale.value, 140);
    EXPECT_EQ (prefs.metering.value, 0);
    EXPECT_EQ (prefs.language.value, LMXLanguage::French);
    EXPECT_EQ (prefs.doubleClickKeyEntry.value, 1);
    EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 1);
    EXPECT_EQ (prefs.tooltips.value, 0);
    EXPECT_EQ (prefs.hoverMarkers.value, 0);
    // Untouched by both.
    EXPECT_EQ (prefs.scrolling.value, 1);
    EXPECT_EQ (prefs.gpuAcceleration.value, 1);
}
} // namespace
