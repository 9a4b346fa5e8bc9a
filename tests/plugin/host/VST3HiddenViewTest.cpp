// The VST3 build's view in a host that hides its window on close and keeps the view, as Ardour
// does, and serves the view's run loop itself (qvr_vst3_view_host, with a sine playing): every
// message of the plug-in's that reaches the host's GUI thread is a callback the host counts.
// While the window is hidden nothing of the plug-in's OpenGL runs (no frame: its threads never
// wake), and once the grace period has passed (its OpenGL threads end then) nothing of the
// plug-in calls the host at all: the frame timer's messages and those of the timer JUCE keeps for
// every window of its own on X11 (the editor takes its window down meanwhile) are gone, and JUCE's
// timer thread wakes only as it does with no timer. Shown again, the view draws at once. Closed,
// nothing of the plug-in calls the host any more and its OpenGL threads end; opened again, it draws
// as the first time.

#include "e2e/ChildProcess.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace
{
struct Counts
{
    long callbacks = -1;
    long glWakeups = -1;
    long timerWakeups = -1;
    int glThreads = -1;
};

class VST3HiddenView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qvr-vst3-view-home", "");
        ASSERT_TRUE (home.createDirectory().wasOk());
        const auto path = home.getFullPathName().toStdString();
        std::map<std::string, std::string> environment { { "HOME", path }, { "XDG_CONFIG_HOME", path + "/config" },
                                                         { "XDG_DATA_HOME", path + "/data" } };
        editor_e2e::keepGLDriverForLeakCheck (environment);
        host.emplace (QVR_VST3_VIEW_HOST, std::vector<std::string> { QVR_VST3_BUNDLE }, environment);
        ASSERT_TRUE (host->started());
        ASSERT_TRUE (waitForLineAfter (0, "ready")) << host->transcript();
    }

    void TearDown() override
    {
        if (host.has_value() && ! host->hasExited())
        {
            host->send ("quit");
            EXPECT_EQ (host->waitForExit (60.0), 0) << host->transcript();
        }
        host.reset();
        home.deleteRecursively();
    }

    /** Sends `command` and waits for the host's line that starts with `reply`, among the lines
        that came after the ones it had before the command was sent: a reply that comes before
        the wait begins is counted. */
    bool ask (const std::string& command, const std::string& reply, double seconds = 60.0)
    {
        const auto seen = host->lines().size();
        host->send (command);
        return waitForLineAfter (seen, reply, seconds);
    }

    /** Waits for a line that starts with `start` among the host's lines after the first `seen`. */
    bool waitForLineAfter (size_t seen, const std::string& start, double seconds = 60.0)
    {
        return host->waitForLine (
            [&, index = size_t { 0 }] (const std::string& line) mutable {
                return index++ >= seen && line.rfind (start, 0) == 0;
            },
            seconds);
    }

    /** The host's counts since the last count. */
    Counts count()
    {
        const auto seen = host->lines().size();
        host->send ("count");
        Counts counts;
        host->waitForLine (
            [&, index = size_t { 0 }] (const std::string& line) mutable {
                if (index++ < seen || line.rfind ("count ", 0) != 0)
                    return false;
                std::istringstream words (line);
                std::string word;
                words >> word >> word >> counts.callbacks >> word >> counts.glWakeups >> word >> counts.timerWakeups >> word
                    >> counts.glThreads;
                return true;
            },
            30.0);
        return counts;
    }

    /** The counts over a second of the host's loop running on its own: rates, counted over a
        window of time. */
    Counts countOverASecond()
    {
        count();
        std::this_thread::sleep_for (std::chrono::seconds (1));
        return count();
    }

    /** Counts until the OpenGL threads are down to `threads` (false when they were not within 20 s). */
    bool glThreadsDownTo (int threads)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (count().glThreads > threads)
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return true;
    }

    juce::File home;
    std::optional<editor_e2e::ChildProcess> host;
};

/** JUCE's timer thread with no timer to call waits 100 ms at a time: 10 wakeups a second, and one
    more where the count's own second ran a little long. */
constexpr long kMostIdleTimerWakeupsInASecond = 11;
} // namespace

TEST_F (VST3HiddenView, HiddenItRunsNoFrameAndNoTimerOfItsOwnShownItDrawsAndClosedItEndsItsThreads)
{
    const auto open = countOverASecond();
    ASSERT_GT (open.glWakeups, 0) << "no frame drawn while open: nothing to see stop";
    ASSERT_GT (open.glThreads, 0);

    ASSERT_TRUE (ask ("hide", "hidden")) << host->transcript();
    // Once the context goes, after the grace period, the OpenGL threads end with it: JUCE's render
    // thread, and Mesa's with the connection it was made on (the only editor's).
    EXPECT_TRUE (glThreadsDownTo (0)) << host->transcript();
    const auto hidden = countOverASecond();
    EXPECT_EQ (hidden.glWakeups, 0) << "the plug-in's OpenGL ran while its window was hidden";
    EXPECT_EQ (hidden.callbacks, 0) << "the plug-in called the host while its window was hidden (open: " << open.callbacks << " a second)";
    EXPECT_LE (hidden.timerWakeups, kMostIdleTimerWakeupsInASecond) << "JUCE's timers ran while the window was hidden";

    // The host moves a value meanwhile; shown again, the view draws at once.
    ASSERT_TRUE (ask ("set Filter_Freq 0.8", "set")) << host->transcript();
    ASSERT_TRUE (ask ("show", "shown", 20.0)) << "no picture once shown again\n" << host->transcript();
    const auto shown = countOverASecond();
    EXPECT_GT (shown.glWakeups, 0) << "no frame once shown again";

    ASSERT_TRUE (ask ("close", "closed")) << host->transcript();
    EXPECT_TRUE (glThreadsDownTo (0)) << "OpenGL threads left once the view was closed";
    const auto closed = countOverASecond();
    EXPECT_EQ (closed.callbacks, 0) << "the plug-in calls the host with its view closed";

    EXPECT_TRUE (ask ("open", "shown", 30.0)) << "no picture once opened again\n" << host->transcript();
}
