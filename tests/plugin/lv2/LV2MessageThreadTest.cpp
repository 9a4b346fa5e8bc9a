// The plug-in's message thread with no editor: it sleeps until there is work, and whatever waits
// for the message thread still gets it. Work for the message thread (a message posted from any
// thread, a timer, an update, MIDI learn's assignment) runs with nothing else called; a host's
// calls on its own threads (state, presets, instances made and freed, the last one too) return
// while the plug-in's thread sleeps; many threads asking for the baton at once all get it; and an
// editor opening and closing (its UI thread's part, as the LV2 UI plays it) hands the messages to
// its UI thread and back at once. Every wait has a deadline of seconds, and a call that never
// returns ends the program with its name.

#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "product/QVRParameterValues.h"

using namespace lv2_test;

namespace
{
::testing::Environment* const home = ::testing::AddGlobalTestEnvironment (new TemporaryHomeEnvironment);

constexpr auto kDeadline = std::chrono::seconds (20);

/** Waits, running nothing itself, until the condition holds or the deadline has passed. */
template <typename Condition>
bool becomes (Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

/** Makes the call on a thread of its own, as a host's other thread would, and waits for it. A
    call that does not return by the deadline ends the program: its thread cannot be joined. */
void callOnAnotherThread (const std::string& what, const std::function<void()>& call)
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    std::thread caller ([&call, done] { call(); done->store (true); });
    if (! becomes ([&] { return done->load(); }))
    {
        std::fprintf (stderr, "%s did not return within %lld s\n", what.c_str(), static_cast<long long> (kDeadline.count()));
        std::fflush (stderr);
        std::abort();
    }
    caller.join();
}

/** An instance, made on a thread of its own: the first call that needs the message thread. */
std::unique_ptr<Host> instantiate()
{
    std::unique_ptr<Host> host;
    callOnAnotherThread ("instantiate", [&] { host = std::make_unique<Host>(); });
    EXPECT_TRUE (host->isValid());
    return host;
}

/** Whether a callback ran, and on which thread. */
struct Ran
{
    void now()
    {
        on.store (std::this_thread::get_id());
        done.store (true);
    }

    std::atomic<bool> done { false };
    std::atomic<std::thread::id> on {};
};

/** Posts a message from a thread of its own. */
void postFromAnotherThread (Ran& ran)
{
    std::thread ([&ran] { ASSERT_TRUE (juce::MessageManager::callAsync ([&ran] { ran.now(); })); }).join();
}

/** A message posted from another thread has run: the plug-in's thread has just been at work,
    and is about to sleep again (or sleeps). */
void letThePluginsThreadDispatchOnce()
{
    Ran ran;
    postFromAnotherThread (ran);
    ASSERT_TRUE (becomes ([&] { return ran.done.load(); })) << "a message posted while idle never ran";
}

/** The id of the process's thread with this name, or -1. */
long threadNamed (const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::ifstream comm (task.path() / "comm");
        std::string line;
        if (std::getline (comm, line) && line == name)
            return std::stol (task.path().filename().string());
    }
    return -1;
}

/** How often the thread has gone to sleep of its own accord (a poll, a futex or a sleep that
    blocked): once for every wakeup. Being preempted on a loaded machine does not count. */
std::optional<long> voluntarySwitchesOf (long thread)
{
    std::ifstream status ("/proc/self/task/" + std::to_string (thread) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline (status, line);)
        if (line.starts_with (key))
            return std::stol (line.substr (key.size()));
    return std::nullopt;
}

class OneShotTimer : public juce::Timer
{
public:
    explicit OneShotTimer (Ran& r) : ran (r) {}
    void timerCallback() override
    {
        stopTimer();
        ran.now();
    }

private:
    Ran& ran;
};

class Update : public juce::AsyncUpdater
{
public:
    explicit Update (Ran& r) : ran (r) {}
    ~Update() override { cancelPendingUpdate(); }
    void handleAsyncUpdate() override { ran.now(); }

private:
    Ran& ran;
};

/** What the message thread does for a host's instance with no editor, started by the test. */
struct MessageThreadWork
{
    const char* name;
    /** Starts the work; what it made lives in `keep` until the case ends (on the message thread). */
    std::function<void (Host&, Ran&, std::shared_ptr<void>& keep)> start;
};

const std::vector<MessageThreadWork>& messageThreadWork()
{
    static const std::vector<MessageThreadWork> work {
        { "a message posted from another thread", [] (Host&, Ran& ran, std::shared_ptr<void>&) { postFromAnotherThread (ran); } },
        { "a timer started as the message thread",
          [] (Host& host, Ran& ran, std::shared_ptr<void>& keep)
          {
              onMessageThread (host, [&]
              {
                  auto timer = std::make_shared<OneShotTimer> (ran);
                  timer->startTimer (5);
                  keep = timer;
                  return 0;
              });
          } },
        { "an update triggered from another thread",
          [] (Host& host, Ran& ran, std::shared_ptr<void>& keep)
          {
              auto update = onMessageThread (host, [&] { return std::make_shared<Update> (ran); });
              keep = update;
              std::thread ([update] { update->triggerAsyncUpdate(); }).join();
          } },
        { "MIDI learn's assignment, stored as the message thread",
          [] (Host& host, Ran& ran, std::shared_ptr<void>&)
          {
              onMessageThread (host, [&]
              {
                  host.processor().midiMapChanged.connect ([&ran] { ran.now(); });
                  host.processor().midiLearnTarget.store (static_cast<int32_t> (kParamFilterFreq));
                  host.processor().midiLearnArmed.store (true);
                  return 0;
              });
              host.addMidi (10, { 0xB0, 74, 64 });
              host.run (256);
          } },
    };
    return work;
}
} // namespace

//==============================================================================
TEST (LV2MessageThreadIdle, WorkForTheMessageThreadRunsWithNothingElseCalled)
{
    for (const auto& work : messageThreadWork())
    {
        SCOPED_TRACE (work.name);
        Ran ran;
        std::shared_ptr<void> keep;
        const auto host = instantiate();
        host->run (256);
        letThePluginsThreadDispatchOnce();

        work.start (*host, ran, keep);
        EXPECT_TRUE (becomes ([&] { return ran.done.load(); })) << "never ran";
        EXPECT_NE (ran.on.load(), std::this_thread::get_id()) << "ran on the host's thread, not the plug-in's";

        onMessageThread (*host, [&] { keep.reset(); return 0; });
    }
}

TEST (LV2MessageThreadIdle, ThePluginsThreadDoesNotWakeWithNoEditorAndNoWork)
{
    // An instance with no editor and nothing for the message thread: the plug-in's thread sleeps
    // in JUCE's wait, which returns on its own once every 2 s. A thread that polls for messages
    // (JUCE's own plug-in message thread sleeps a millisecond between empty asks) wakes a
    // thousand times a second, which costs a host with many instances a core's percent each.
    const auto host = instantiate();
    host->run (256);
    letThePluginsThreadDispatchOnce();
    const long thread = threadNamed ("Fenwa messages");
    ASSERT_GT (thread, 0) << "no thread of the plug-in's among the process's";

    // What JUCE's start-up still hands the thread has passed once it stays asleep for 300 ms; a
    // thread that never does is counted after 5 s all the same.
    using Clock = std::chrono::steady_clock;
    const auto settleBy = Clock::now() + std::chrono::seconds (5);
    auto last = voluntarySwitchesOf (thread);
    ASSERT_TRUE (last.has_value());
    for (auto quietSince = Clock::now(); Clock::now() - quietSince < std::chrono::milliseconds (300) && Clock::now() < settleBy;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        if (const auto now = voluntarySwitchesOf (thread); now != last)
        {
            last = now;
            quietSince = Clock::now();
        }
    }

    // A count of wakeups over a span of time, which load lengthens but does not add to: JUCE's
    // wait ends once or twice in 2 s, and two more are allowed for whatever JUCE still does.
    constexpr auto window = std::chrono::seconds (2);
    const auto before = voluntarySwitchesOf (thread);
    std::this_thread::sleep_for (window);
    const auto after = voluntarySwitchesOf (thread);
    ASSERT_TRUE (before.has_value() && after.has_value()) << "the plug-in's thread ended";
    EXPECT_LE (*after - *before, 4) << "the plug-in's thread woke " << *after - *before << " times in " << window.count()
                                    << " s with no editor and no work";
}

TEST (LV2MessageThreadIdle, MidiLearnsAssignmentIsStoredWithNoEditor)
{
    // The user armed MIDI learn in the editor and closed it; a controller then comes.
    Ran ran;
    std::shared_ptr<void> keep;
    const auto host = instantiate();
    messageThreadWork().back().start (*host, ran, keep);
    ASSERT_TRUE (becomes ([&] { return ran.done.load(); }));
    const auto map = onMessageThread (*host, [&] { return host->processor().pluginState.getMidiMap(); });
    const auto found = map.find ({ MidiMessageType (1), 74 });
    ASSERT_NE (found, map.end());
    EXPECT_EQ (found->second, static_cast<int> (kParamFilterFreq));
}

TEST (LV2MessageThreadIdle, HostCallsOnTheirOwnThreadsReturnWhileThePluginsThreadSleeps)
{
    // Each call on a new thread, the plug-in's thread asleep or on its way there, again and again.
    const auto instance = instantiate();
    auto& host = *instance;
    host.run (256);
    const auto saved = host.save();
    const std::string tapeGlue = "1e265f13-aa76-4ac3-ba41-407602861f35";

    struct Call
    {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Call> calls {
        { "save", [&] { EXPECT_FALSE (host.save().properties.empty()); } },
        { "restore", [&] { EXPECT_EQ (host.restore (saved), LV2_STATE_SUCCESS); } },
        { "a factory preset's restore", [&] { EXPECT_EQ (host.restore (host.stringState (LV2Plugin::presetKey(), tapeGlue)), LV2_STATE_SUCCESS); } },
        { "deactivate and activate", [&] { host.reactivate(); } },
        { "a host's value in a run, then save", [&]
          {
              host.parameters[kParamOutputGain] = -7.0f;
              host.run (256);
              EXPECT_FALSE (host.save().properties.empty());
          } },
        { "another instance made and freed", [] { Host other; EXPECT_TRUE (other.isValid()); other.run (256); } },
    };
    for (int round = 0; round < 20; ++round)
        for (const auto& call : calls)
        {
            letThePluginsThreadDispatchOnce();
            callOnAnotherThread (call.name, call.make);
        }

    host.parameters[kParamOutputGain] = -2.0f;
    host.run (256);
    EXPECT_EQ (LV2ParameterPorts::legalOf (kParamOutputGain, host.processor().parameters[kParamOutputGain]->getPlainValue()), -2.0f);
}

TEST (LV2MessageThreadIdle, ManyThreadsAskingForTheBatonAtOnceAllGetItAndNoMessageIsLost)
{
    // Threads that take the baton, each posting a message as the message thread, while another
    // thread posts messages of its own: every thread gets the baton every time, and every message
    // runs, on the plug-in's thread once the others let go.
    const auto host = instantiate();
    auto& messageThread = *host->plugin().getMessageThread();
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::atomic<int> posted { 0 };
    std::atomic<int> ran { 0 };

    callOnAnotherThread ("the threads asking for the baton", [&]
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back ([&]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    const LV2MessageThread::Scope scope (messageThread);
                    EXPECT_TRUE (messageThread.isHeldByThisThread());
                    if (juce::MessageManager::callAsync ([&] { ++ran; }))
                        ++posted;
                }
            });
        threads.emplace_back ([&]
        {
            for (int round = 0; round < kRounds; ++round)
                if (juce::MessageManager::callAsync ([&] { ++ran; }))
                    ++posted;
        });
        for (auto& t : threads)
            t.join();
    });

    EXPECT_EQ (posted.load(), (kThreads + 1) * kRounds);
    EXPECT_TRUE (becomes ([&] { return ran.load() == posted.load(); })) << ran.load() << " of " << posted.load() << " messages ran";
}

TEST (LV2MessageThreadEditor, OpeningAndClosingTheEditorSwitchesWhoDispatchesAtOnce)
{
    // Two instances in one process; the test's thread is the host's UI thread, and plays the
    // editor's part as the LV2 UI does: it tells the message thread of the editor inside a scope,
    // and runs the waiting messages in its idle calls.
    const auto host = instantiate();
    const auto second = instantiate();
    auto& messageThread = *host->plugin().getMessageThread();
    ASSERT_EQ (&messageThread, second->plugin().getMessageThread().get()) << "one message thread per process";
    const auto uiThread = std::this_thread::get_id();
    const auto idleUntil = [&] (Ran& ran)
    {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (! ran.done.load() && std::chrono::steady_clock::now() < end)
        {
            const LV2MessageThread::Scope scope (messageThread);
            messageThread.dispatchWaitingMessages();
        }
        return ran.done.load();
    };

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        {
            const LV2MessageThread::Scope scope (messageThread);
            messageThread.editorOpened();
        }

        // The editor's UI thread runs every message and timer, the plug-in's thread none.
        Ran posted;
        postFromAnotherThread (posted);
        ASSERT_TRUE (idleUntil (posted));
        EXPECT_EQ (posted.on.load(), uiThread);
        Ran timed;
        OneShotTimer timer (timed);
        {
            const LV2MessageThread::Scope scope (messageThread);
            timer.startTimer (1);
        }
        ASSERT_TRUE (idleUntil (timed));
        EXPECT_EQ (timed.on.load(), uiThread);
        {
            const LV2MessageThread::Scope scope (messageThread);
            timer.stopTimer();
        }

        // Instances made and freed on other threads meanwhile, the second one freed for good in
        // the last round.
        callOnAnotherThread ("an instance made and freed beside the editor", [] { Host other; other.run (256); });
        if (round == 19)
            callOnAnotherThread ("an instance freed beside the editor", [&] { second->freeInstance(); });

        {
            const LV2MessageThread::Scope scope (messageThread);
            messageThread.editorClosed();
        }

        // At once the plug-in's thread again, with no idle calls.
        Ran afterClose;
        postFromAnotherThread (afterClose);
        ASSERT_TRUE (becomes ([&] { return afterClose.done.load(); })) << "a message after the editor closed never ran";
        EXPECT_NE (afterClose.on.load(), uiThread);
    }
}

TEST (LV2MessageThreadTeardown, TheLastInstanceFreedWhileIdleOnAnotherThreadEndsThePluginsThread)
{
    // Each round starts the plug-in's thread with the instance and ends it with it: asleep, it is
    // woken to end.
    for (int round = 0; round < 10; ++round)
    {
        std::unique_ptr<Host> host;
        callOnAnotherThread ("instantiate", [&] { host = std::make_unique<Host>(); host->run (256); });
        ASSERT_TRUE (host->isValid());
        letThePluginsThreadDispatchOnce();
        callOnAnotherThread ("cleanup of the last instance", [&] { host.reset(); });
    }
}
