/*
 * Exercises the parameter manager between a test processor, an undo manager with a hand-set clock,
 * a fake preset controller and a log of emitted values. Parameter changes enter through gestures,
 * plain host writes, preset changes or A/B switches, and the tests check which of them become undo
 * steps and what undo and redo bring back. Values set on the message thread are reported at once,
 * while those from other threads are parked and need the message loop to run before they reach the
 * log. The threaded tests therefore pump the loop until the newest value has arrived, and the last
 * ones also check that the deliveries stop afterwards.
 */
#include "processor/LMXParameterManager.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestProcessor.h"

namespace
{
using juce::LMXAudioParameter;

/** Runs the message loop until the condition holds or a deadline of seconds has passed (a
    loaded machine may take far longer than usual to deliver). */
template <typename Condition>
bool dispatchUntil (Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! condition() && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    // Asked again after the loop, so the result reflects the last dispatch even if the deadline
    // has passed.
    return condition();
}

using qvrtest::TestProcessor;

/** Stands in for the preset controller: the current preset and its modified flag. */
class FakePresetState : public LMXUndoablePresetState
{
public:
    bool isPresetModified() const override { return modified; }
    // Logs only calls made through the interface; tests that assign the modified field directly
    // leave no entry.
    void setPresetModified (bool m) override
    {
        modified = m;
        log.push_back (std::string ("modified ") + (m ? "true" : "false"));
    }
    void restoreCurrentPreset (const juce::String& uuid, bool m) override
    {
        current = uuid;
        modified = m;
        log.push_back ("restore " + uuid.toStdString() + (m ? " modified" : " unmodified"));
    }

    bool modified = false;
    juce::String current;
    // Calls in order of arrival, so a test can tell a restored flag from a reselected preset.
    std::vector<std::string> log;
};

/** Records valueChanged emissions and whether each came on the message thread. */
class ValueLog : public LMXSignals::Trackable
{
public:
    // Runs on whichever thread emits the signal, so the check below sees the delivering thread.
    // The flag is never cleared, and one stray emission is enough to fail the test.
    void onValue (int index, float value)
    {
        values.emplace_back (index, value);
        if (! juce::MessageManager::existsAndIsCurrentThread())
            offMessageThread = true;
    }

    std::vector<std::pair<int, float>> values;
    bool offMessageThread = false;
};

// Members are built in the order declared and destroyed in reverse. JUCE therefore comes up first
// and goes down last, the manager is built after the processor and undo manager it is given, and
// the value log goes before the manager whose signal it is connected to.
class ParameterManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.setPresetController (presets);
        manager.valueChanged.connect (&valueLog, &ValueLog::onValue);
    }

    LMXAudioParameter& parameter (uint32_t index) { return processor.parameter (index); }

    /** One pointer gesture that moves a parameter to a normalised value. */
    void drag (uint32_t index, float normalised)
    {
        // The value is set between begin and end of the gesture; the same write without them is
        // host automation and records no undo step.
        auto& p = parameter (index);
        p.beginGesture (LMXAudioParameter::kPointerGesture);
        p.setValueNotifyingHost (normalised);
        p.endGesture (LMXAudioParameter::kPointerGesture);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TestProcessor processor;
    // The undo manager's clock in milliseconds. Time stands still until a test assigns a new
    // value, so gestures fall inside or outside the joining window by choice and not by the speed
    // of the machine.
    int64_t now = 1000;
    LMXUndoManager undoManager { [this] { return now; } };
    LMXParameterManager manager { processor, undoManager };
    // A test may reset this pointer to see the manager work without a preset controller.
    std::shared_ptr<FakePresetState> presets = std::make_shared<FakePresetState>();
    ValueLog valueLog;
};

//==============================================================================
TEST_F (ParameterManagerTest, GestureThatEndsWhereItStartedRecordsNothing)
{
    auto& mix = parameter (kParamFilterMix);
    mix.beginGesture (LMXAudioParameter::kPointerGesture);
    // The parameter starts at 1.0 (100 %), so the detour to 0.3 and back leaves the start and end
    // values equal.
    mix.setValueNotifyingHost (0.3f);
    mix.setValueNotifyingHost (1.0f);
    mix.endGesture (LMXAudioParameter::kPointerGesture);

    EXPECT_EQ (undoManager.getNumSteps(), 0u);
}

TEST_F (ParameterManagerTest, HostAutomationOnlyReportsTheValue)
{
    parameter (kParamFilterMix).setValueNotifyingHost (0.25f);

    EXPECT_EQ (undoManager.getNumSteps(), 0u);
    ASSERT_EQ (valueLog.values.size(), 1u);
    // The signal carries the normalised value, 0.25, and not the plain 25.
    EXPECT_EQ (valueLog.values[0], std::make_pair (static_cast<int> (kParamFilterMix), 0.25f));
}

TEST_F (ParameterManagerTest, GestureIsOneUndoStep)
{
    drag (kParamFilterMix, 0.25f);
    ASSERT_EQ (undoManager.getNumSteps(), 1u);

    undoManager.undo();
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 100.0f);
    undoManager.redo();
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 25.0f);
}

TEST_F (ParameterManagerTest, GesturesEndingWithinHalfASecondOfTheStepsOpeningJoinIt)
{
    drag (kParamFilterMix, 0.5f);        // opens a step at 1000
    now = 1300;
    drag (kParamFilterMix, 0.4f);        // 0.3 s after the opening: joins
    // Only 0.3 s after the second gesture: the window is measured from the step's opening at 1000
    // and is not extended by gestures that join.
    now = 1600;
    drag (kParamFilterMix, 0.3f);        // 0.6 s after the opening: a step of its own
    EXPECT_EQ (undoManager.getNumSteps(), 2u);

    undoManager.undo();
    // The first step ends at the value of the gesture that joined it, 40, and not at the 50 that
    // opened it.
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 40.0f);
    undoManager.undo();
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 100.0f);
}

TEST_F (ParameterManagerTest, GestureAfterUndoOrRedoOpensANewStep)
{
    drag (kParamFilterMix, 0.5f);
    now = 1100;
    undoManager.undo();
    undoManager.redo();

    // 0.2 s after the newest step's opening, but a redo always starts a new step.
    now = 1200;
    drag (kParamLimSatColor, 0.25f);
    EXPECT_EQ (undoManager.getNumSteps(), 2u);

    // Takes back the second gesture alone; the mix keeps the 50 that the redo restored.
    undoManager.undo();
    EXPECT_FLOAT_EQ (parameter (kParamLimSatColor).getPlainValue(), 100.0f);
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 50.0f);
}

TEST_F (ParameterManagerTest, OverlappingGesturesAreOneChangeRecordedWhenTheLastEnds)
{
    auto& a = parameter (kParamFilterMix);
    auto& b = parameter (kParamLimSatColor);

    a.beginGesture (0);
    b.beginGesture (0);
    a.setValueNotifyingHost (0.5f);
    b.setValueNotifyingHost (0.25f);
    // B's gesture is still open, so the change stays open and nothing is recorded yet.
    a.endGesture (0);
    EXPECT_EQ (undoManager.getNumSteps(), 0u);
    b.endGesture (0);
    ASSERT_EQ (undoManager.getNumSteps(), 1u);

    undoManager.undo();
    EXPECT_FLOAT_EQ (a.getPlainValue(), 100.0f);
    EXPECT_FLOAT_EQ (b.getPlainValue(), 100.0f);
}

TEST_F (ParameterManagerTest, NestedGesturesEndingInReverseOrderAreRecordedEvenUnchanged)
{
    // The entries are compared in order, and B's end comes before A's.
    auto& a = parameter (kParamFilterMix);
    auto& b = parameter (kParamLimSatColor);
    a.beginGesture (0);
    b.beginGesture (0);
    // The gestures begin as A, B but end as B, A. Compared position by position, the two lists
    // differ although no value moved, so a step is recorded, unlike for a single gesture that ends
    // where it started.
    b.endGesture (0);
    a.endGesture (0);
    EXPECT_EQ (undoManager.getNumSteps(), 1u);
}

TEST_F (ParameterManagerTest, GestureBegunAgainWhileTheChangeIsOpenStillCompletesIt)
{
    auto& a = parameter (kParamFilterMix);
    auto& b = parameter (kParamLimSatColor);

    a.beginGesture (0);
    b.beginGesture (0);
    a.setValueNotifyingHost (0.5f);
    a.endGesture (0);
    a.beginGesture (0);              // A again, while B keeps the change open
    a.setValueNotifyingHost (0.4f);
    b.setValueNotifyingHost (0.25f);
    b.endGesture (0);
    EXPECT_EQ (undoManager.getNumSteps(), 0u);   // A is still open
    a.endGesture (0);
    ASSERT_EQ (undoManager.getNumSteps(), 1u);

    // Later gestures are steps of their own, not swallowed by a change that never completes.
    now = 5000;
    drag (kParamOutputGain, 0.5f);
    EXPECT_EQ (undoManager.getNumSteps(), 2u);

    // The first undo takes back the output gain, the second the whole overlapping change.
    undoManager.undo();
    undoManager.undo();
    EXPECT_FLOAT_EQ (a.getPlainValue(), 100.0f);
    EXPECT_FLOAT_EQ (b.getPlainValue(), 100.0f);
    undoManager.redo();
    // Redo gives A's last value, 0.4, and not the 0.5 at which its first gesture ended.
    EXPECT_FLOAT_EQ (a.getPlainValue(), 40.0f);
    // A normalised 0.25 is 50 here but 25 for the mix: this parameter's plain range is twice as
    // wide, with its initial 100 in the middle.
    EXPECT_FLOAT_EQ (b.getPlainValue(), 50.0f);
}

TEST_F (ParameterManagerTest, CallbacksForUnknownIndicesAreIgnored)
{
    // Index 18 lies past the end of the parameter table and -1 before its start; both must be
    // turned away before they are used as a position. Index 3 is valid, but its gesture end has no
    // begin to match.
    manager.audioProcessorParameterChangeGestureBegin (&processor, 18);
    manager.audioProcessorParameterChangeGestureEnd (&processor, 18);
    manager.audioProcessorParameterChanged (&processor, 18, 0.5f);
    manager.audioProcessorParameterChanged (&processor, -1, 0.5f);
    manager.audioProcessorParameterChangeGestureEnd (&processor, 3);   // no open change

    EXPECT_EQ (undoManager.getNumSteps(), 0u);
    EXPECT_TRUE (valueLog.values.empty());
}

//==============================================================================
TEST_F (ParameterManagerTest, PresetChangeIsOneStepThatReselectsTheFormerPreset)
{
    presets->current = "factory-1";
    presets->modified = true;

    // The modified flag is read at this point, while it is still true, which is why the undo below
    // logs "restore factory-1 modified".
    manager.beginStateChange ("factory-1");
    // No gesture surrounds this write; it belongs to the undo step because a state change is open.
    parameter (kParamFilterMix).setValueNotifyingHost (0.5f);
    // Must be cleared before endStateChange, which takes the flag for the redo side of the step.
    presets->modified = false;
    manager.endStateChange ("factory-2");
    ASSERT_EQ (undoManager.getNumSteps(), 1u);

    undoManager.undo();
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 100.0f);
    EXPECT_EQ (presets->log.back(), "restore factory-1 modified");

    undoManager.redo();
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 50.0f);
    EXPECT_EQ (presets->log.back(), "restore factory-2 unmodified");
}

TEST_F (ParameterManagerTest, PresetChangeIsRecordedEvenWhenNothingChanged)
{
    manager.beginStateChange ("u");
    // Same preset and same values, yet a step is recorded, whereas an unchanged single gesture
    // leaves none.
    manager.endStateChange ("u");
    EXPECT_EQ (undoManager.getNumSteps(), 1u);

    // An end without a begin has no change to record.
    manager.endStateChange ("u");
    EXPECT_EQ (undoManager.getNumSteps(), 1u);
}

TEST_F (ParameterManagerTest, UndoingAGestureRestoresTheModifiedFlag)
{
    auto& mix = parameter (kParamFilterMix);
    mix.beginGesture (0);
    mix.setValueNotifyingHost (0.5f);
    presets->modified = true;          // the editor found the preset modified
    mix.endGesture (0);

    undoManager.undo();
    EXPECT_FALSE (presets->modified);
    // A gesture's undo sets only the flag, back to its value at the gesture's begin. No preset is
    // reselected, so no "restore" entry appears.
    EXPECT_EQ (presets->log, (std::vector<std::string> { "modified false" }));

    // Without a preset controller the values alone are restored.
    presets.reset();
    // The step was recorded with a controller present, but redo must cope with its absence.
    undoManager.redo();
    EXPECT_FLOAT_EQ (mix.getPlainValue(), 50.0f);
}

//==============================================================================
TEST_F (ParameterManagerTest, SwitchingABStoresTheSlotLeftAndRestoresTheOne)
{
    // The result is the slot now active, 0 for A and 1 for B. An empty slot has nothing to
    // restore, so the current values stay.
    EXPECT_EQ (manager.switchAB ("p", false), 1);      // to B: nothing stored under B yet
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 100.0f);

    parameter (kParamFilterMix).setValueNotifyingHost (0.25f);
    EXPECT_EQ (manager.switchAB ("p", false), 0);      // stores B, restores A
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 100.0f);

    EXPECT_EQ (manager.switchAB ("p", false), 1);      // stores A, restores B
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 25.0f);
    // A/B switches change parameter values without leaving undo steps.
    EXPECT_EQ (undoManager.getNumSteps(), 0u);
}

TEST_F (ParameterManagerTest, CopyingABGivesBothSlotsTheCurrentState)
{
    parameter (kParamFilterMix).setValueNotifyingHost (0.25f);
    // With true, the current 25 goes into both slots and the active slot still moves on to B. The
    // 75 set next therefore belongs to B alone.
    EXPECT_EQ (manager.switchAB ("p", true), 1);

    parameter (kParamFilterMix).setValueNotifyingHost (0.75f);
    EXPECT_EQ (manager.switchAB ("p", false), 0);      // stores B (75), restores A (25)
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 25.0f);
    EXPECT_EQ (manager.switchAB ("p", false), 1);
    EXPECT_FLOAT_EQ (parameter (kParamFilterMix).getPlainValue(), 75.0f);
}

//==============================================================================
TEST_F (ParameterManagerTest, EverySwitchAndCopyOfABIsReportedOnce)
{
    int reports = 0;
    manager.abSwitched.connect ([&reports] { ++reports; });

    manager.switchAB ("p", false);
    EXPECT_EQ (reports, 1) << "a switch to a slot that holds nothing yet";
    manager.switchAB ("p", true);
    EXPECT_EQ (reports, 2) << "a copy";
    manager.switchAB ("p", false);
    EXPECT_EQ (reports, 3) << "a switch that restores a slot";

    // The manager's other work is no A/B.
    drag (kParamFilterMix, 0.25f);
    // A preset change also replaces the whole state, but must not be reported as an A/B switch.
    manager.beginStateChange ("p");
    manager.endStateChange ("q");
    EXPECT_EQ (reports, 3);
}

TEST_F (ParameterManagerTest, ValuesFromAnotherThreadReachTheEditorOnTheMessageThread)
{
    constexpr int kChanges = 2000;
    auto& mix = parameter (kParamFilterMix);

    std::thread host ([&]
    {
        for (int i = 1; i <= kChanges; ++i)
            mix.setValueNotifyingHost (static_cast<float> (i % 100) / 100.0f);
        mix.setValueNotifyingHost (0.42f);
    });
    // The message loop has not run yet, so what the host thread set is still waiting when the
    // dispatching below begins.
    host.join();

    ASSERT_TRUE (dispatchUntil ([&] { return ! valueLog.values.empty() && valueLog.values.back().second == 0.42f; }));

    // Only the newest value has to arrive; how many of the earlier ones are reported is left open.
    ASSERT_FALSE (valueLog.values.empty());
    EXPECT_FALSE (valueLog.offMessageThread);
    EXPECT_EQ (valueLog.values.back(), std::make_pair (static_cast<int> (kParamFilterMix), 0.42f));
}

TEST_F (ParameterManagerTest, ValuesFromAnotherThreadWhileTheMessageThreadRuns)
{
    auto& mix = parameter (kParamFilterMix);
    // Atomic because the host thread sets it while the message thread polls it.
    std::atomic<bool> hostDone { false };

    std::thread host ([&]
    {
        for (int i = 0; i < 20000; ++i)
            mix.setValueNotifyingHost (static_cast<float> (i % 100) / 100.0f);
        mix.setValueNotifyingHost (0.42f);
        hostDone = true;
    });

    // The editor connects and disconnects while values arrive.
    while (! hostDone.load())
    {
        // Lives for one pass only, so a connection is made and dropped each time while the host
        // thread keeps setting values.
        ValueLog editorLog;
        manager.valueChanged.connect (&editorLog, &ValueLog::onValue);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        EXPECT_FALSE (editorLog.offMessageThread);
    }
    host.join();

    ASSERT_TRUE (dispatchUntil ([&] { return ! valueLog.values.empty() && valueLog.values.back().second == 0.42f; }));
    ASSERT_FALSE (valueLog.values.empty());
    EXPECT_FALSE (valueLog.offMessageThread);
    EXPECT_EQ (valueLog.values.back().second, 0.42f);
}
//==============================================================================
// Nothing runs for parked values while none arrive: the message thread delivers them while
// another thread keeps parking them, and stops once they stop.

TEST_F (ParameterManagerTest, NothingRunsForParkedValuesWhileNoneArrive)
{
    EXPECT_FALSE (manager.isDeliveringParkedValues()) << "after construction";

    // A value the message thread changes itself is delivered at once and starts nothing.
    parameter (kParamFilterMix).setValueNotifyingHost (0.25f);
    // One entry without any dispatching shows that the value was reported inside the call itself.
    ASSERT_EQ (valueLog.values.size(), 1u);
    EXPECT_FALSE (manager.isDeliveringParkedValues()) << "after a value of the message thread's";
}

TEST_F (ParameterManagerTest, EachValueFromAnotherThreadIsDeliveredAndTheDeliveriesStopAfterIt)
{
    // Again and again: a value parked after the deliveries stopped asks for them anew.
    auto& mix = parameter (kParamFilterMix);
    for (int round = 1; round <= 20; ++round)
    {
        // Each round has its own value, 0.01 up to 0.20, so the entry left by the round before
        // cannot satisfy the wait.
        const float value = static_cast<float> (round) / 100.0f;
        std::thread ([&] { mix.setValueNotifyingHost (value); }).join();

        ASSERT_TRUE (dispatchUntil ([&] { return ! valueLog.values.empty() && valueLog.values.back().second == value; }))
            << "round " << round << ": the value never arrived";
        // A separate wait, since the value can reach the log before the deliveries have stopped.
        ASSERT_TRUE (dispatchUntil ([&] { return ! manager.isDeliveringParkedValues(); }))
            << "round " << round << ": the deliveries went on after the last value";
    }
    EXPECT_FALSE (valueLog.offMessageThread);
}

TEST_F (ParameterManagerTest, ValuesParkedAsTheDeliveriesStopAreNeverLeftBehind)
{
    // Threads that park just as the deliveries stop (each waits until they have, then parks
    // at once), several at a time, while the message thread runs: every thread's newest value
    // arrives in the end, and the deliveries stop after it.
    constexpr std::array<uint32_t, 4> kParameters { kParamFilterMix, kParamFilterFreq, kParamOutputGain, kParamFilterResonance };
    constexpr int kRounds = 40;
    // Thread 1 in round 40 gives (37 + 440) % 100 + 1 = 78, and 78 / 128 = 0.609375. Dividing by
    // 128 is exact in a float, so values can be compared with ==. A thread's 40 values all differ,
    // because steps of 11 modulo 100 repeat only after 100 rounds, so an older value cannot pass
    // for the last one.
    const auto valueOf = [] (std::size_t thread, int round)
    { return static_cast<float> ((static_cast<int> (thread) * 37 + round * 11) % 100 + 1) / 128.0f; };

    std::atomic<int> running { static_cast<int> (kParameters.size()) };
    // Set by the first thread whose wait runs out; it ends the loops of all the threads, so the
    // test fails instead of hanging.
    std::atomic<bool> stuck { false };
    std::vector<std::thread> hosts;
    for (std::size_t t = 0; t < kParameters.size(); ++t)
        hosts.emplace_back ([&, t]
        {
            auto& p = parameter (kParameters[t]);
            for (int round = 1; round <= kRounds && ! stuck; ++round)
            {
                // Renewed every round, so the limit applies to a single wait and not to the whole
                // run.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
                while (manager.isDeliveringParkedValues() && ! stuck)
                    if (std::chrono::steady_clock::now() > deadline)
                        stuck = true;
                    else
                        std::this_thread::yield();
                // Comes straight after the deliveries were seen to stop, to hit the moment when a
                // parked value could go unnoticed.
                p.setValueNotifyingHost (valueOf (t, round));
            }
            --running;
        });

    // The loop has to run before the joins: the threads wait for deliveries that only this thread
    // makes, and joining first would hold them until their deadline.
    while (running.load() > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    for (auto& h : hosts)
        h.join();
    ASSERT_FALSE (stuck) << "the deliveries never stopped";

    // Searches from the back for the parameter's latest entry. The -1 for "none yet" lies outside
    // the normalised range, so it never equals an expected value.
    const auto newestOf = [&] (uint32_t index)
    {
        for (auto v = valueLog.values.rbegin(); v != valueLog.values.rend(); ++v)
            if (v->first == static_cast<int> (index))
                return v->second;
        return -1.0f;
    };
    // Holds only when all four last values are in the log and the deliveries have stopped.
    ASSERT_TRUE (dispatchUntil ([&]
    {
        for (std::size_t t = 0; t < kParameters.size(); ++t)
            if (newestOf (kParameters[t]) != valueOf (t, kRounds))
                return false;
        return ! manager.isDeliveringParkedValues();
    }));
    // Compares each parameter once more, so that a failure names the one whose value is wrong.
    for (std::size_t t = 0; t < kParameters.size(); ++t)
        EXPECT_EQ (newestOf (kParameters[t]), valueOf (t, kRounds)) << kParameterInfoTable[kParameters[t]].name;
    EXPECT_FALSE (valueLog.offMessageThread);
}
} // namespace
