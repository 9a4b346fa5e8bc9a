// What makes a host count its project unsaved: every change the user makes reaches the host as
// one report of a change of state that is not a parameter (LV2 hosts hear state:StateChanged,
// VST3 hosts get their dirty flag), made on the message thread; what the host sets itself
// reports nothing. Each case starts from a new instance, so one case's history cannot make
// another's.

#include "ProcessorTestSupport.h"
#include "presets/LMXPresetController.h"

#include <thread>

using namespace plugin_test;
using juce::LMXAudioParameter;
using juce::LMXAudioProcessor;

namespace
{
/** One instance with its listener, prepared as a host prepares it. */
struct Instance
{
    // The listener is added after the processor is prepared, so whatever preparing tells its
    // listeners never enters the log.
    Instance()
    {
        processor.prepareToPlay (48000.0, 256);
        processor.addListener (&log);
    }

    // Detaches the log while both members still exist: the body of a destructor runs before the
    // members go, and the processor outlives the log.
    ~Instance() { processor.removeListener (&log); }

    LMXAudioParameter& parameter (uint32_t index) { return *processor.parameters[index]; }

    /** An edit of a control as the editor's controls make it: a gesture of one source around
        the values of the edit, each stored and told to the listeners. */
    void edit (uint32_t index, int32_t source, std::initializer_list<float> values)
    {
        // The values are normalised. The source given to the begin must be given to the end as
        // well, since gestures of different sources can overlap on one parameter.
        auto& p = parameter (index);
        p.beginGesture (source);
        for (const auto v : values)
        {
            // Storing a value tells nobody by itself, so the message to the listeners follows it
            // with the same value.
            p.setValue (v);
            p.sendValueChangedMessageToListeners (v);
        }
        p.endGesture (source);
    }

    // Takes the MIDI by value because processBlock wants a buffer it may change. The block runs on
    // the calling thread, with silent audio in the size the constructor prepared for.
    void process (juce::MidiBuffer midi)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    /** Runs the message loop until the host has been told of the values that MIDI changed in
        the last block (the end of the programmatic gesture around them). Whatever the audio
        thread queued before that, a learned assignment included, has then been handled. */
    bool waitForMidiHandOver (int index)
    {
        // Looks through the whole log for an 'e' entry of this parameter. The log is not emptied
        // between steps, so a gesture that ended earlier on the same parameter would satisfy the
        // wait at once; the cases that use it make none beforehand. False means the wait gave up,
        // so callers assert on the result.
        return pumpMessagesUntil ([this, index] {
            const auto events = log.eventsFor (index);
            return std::any_of (events.begin(), events.end(), [] (const auto& e) { return e.kind == 'e'; });
        });
    }

    /** A preset of the library other than the current one. */
    uint32_t anotherPreset() const
    {
        // Takes the next index and wraps at the end: with 5 presets, 4 gives 0. The library must
        // not be empty, which run() checks first, and needs two presets for the result to differ
        // from the current one.
        const auto& controller = *processor.presetController;
        return (controller.getCurrentPreset().get() + 1) % static_cast<uint32_t> (controller.getPresets().size());
    }

    RecordingProcessor processor;
    // Declared after the processor and so destroyed before it, which is why the destructor has to
    // remove it as a listener.
    ProcessorListenerLog log;
};

// One row of a table for run(): a starting point, the step under test and the number of reports
// that step must cause.
struct Case
{
    const char* what;
    /** Brings the instance to where the case starts; what it reports is not counted. */
    std::function<void (Instance&)> prepare;
    // The step whose reports count. Anything it sets off on the message loop must have been
    // handled before it returns, because run() reads the counter straight afterwards.
    std::function<void (Instance&)> act;
    // An exact number: one report too many fails the case just as a missing one does.
    int reports;
};

class UserChangeReportTest : public ::testing::Test
{
protected:
    // Builds a new instance for each row, brings it to its start, zeroes the counter, acts and
    // compares. An empty library ends the whole run at once, since an ASSERT returns from this
    // function and no later row could pick a preset.
    void run (const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
        {
            // Names the row in the message of any failure below, including those raised inside the
            // row's own functions.
            SCOPED_TRACE (c.what);
            Instance instance;
            ASSERT_FALSE (instance.processor.presetController->getPresets().empty()) << "the factory presets are beside the test";
            if (c.prepare)
                c.prepare (instance);
            // Zeroed after prepare, so changes made there, such as the edit that a later undo
            // takes back, do not add to the count.
            instance.log.stateChanges = 0;

            c.act (instance);

            EXPECT_EQ (instance.log.stateChanges.load(), c.reports);
            // This flag is not cleared with the counter, so a report from the wrong thread during
            // prepare fails the case too.
            EXPECT_FALSE (instance.log.stateChangeOffMessageThread.load());
        }
    }

    // Belongs to the fixture, so it is in place before the first instance is built and stays until
    // the last one of the test is gone.
    ScopedTemporaryHome home;
};

constexpr auto kPointer = LMXAudioParameter::kPointerGesture;
constexpr auto kKeyboard = LMXAudioParameter::kKeyboardGesture;

//==============================================================================
TEST_F (UserChangeReportTest, EveryChangeOfTheUsersIsReportedOnce)
{
    run ({
        { "a drag over many values", nullptr,
          [] (Instance& i) { i.edit (kParamFilterFreq, kPointer, { 0.1f, 0.15f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.65f, 0.7f }); }, 1 },
        { "a typed value or a wheel step: a keyboard gesture", nullptr,
          [] (Instance& i) { i.edit (kParamOutputGain, kKeyboard, { 0.25f }); }, 1 },
        { "a double-click's reset to the default", [] (Instance& i) { i.parameter (kParamFilterResonance).setValueNotifyingHost (0.9f); },
          [] (Instance& i) {
              auto& p = i.parameter (kParamFilterResonance);
              // Ends the gesture when the function returns, which is before run() reads the
              // counter. The value was moved to 0.9 beforehand so that the reset has something to
              // change.
              const LMXAudioParameter::ScopedGesture gesture (p, kPointer);
              p.setValue (p.getDefaultValue());
              p.sendValueChangedMessageToListeners (p.getDefaultValue());
          }, 1 },
        { "a value set as the user's own (a menu's reset)", nullptr,
          [] (Instance& i) { i.parameter (kParamFilterMix).setValueFromUI (true, 0.3f); }, 1 },
        { "pointer and keyboard gestures overlapping", nullptr,
          [] (Instance& i) {
              auto& p = i.parameter (kParamMasterMix);
              p.beginGesture (kPointer);
              p.setValueNotifyingHost (0.2f);
              p.beginGesture (kKeyboard);
              p.setValueNotifyingHost (0.3f);
              // The pointer lets go while the keyboard's gesture is still open. The two overlap,
              // so both values belong to one change, complete only when the keyboard ends too.
              p.endGesture (kPointer);
              p.endGesture (kKeyboard);
          }, 1 },
        { "a graph dragged: two parameters in one gesture", nullptr,
          [] (Instance& i) {
              auto& freq = i.parameter (kParamFilterFreq);
              auto& resonance = i.parameter (kParamFilterResonance);
              freq.beginGesture (kPointer);
              resonance.beginGesture (kPointer);
              freq.setValueNotifyingHost (0.3f);
              resonance.setValueNotifyingHost (0.8f);
              // The first parameter's gesture ends while the second's is open. That overlap makes
              // one change of two parameters; gestures that follow one another without overlap
              // count separately, as in the next row.
              freq.endGesture (kPointer);
              resonance.endGesture (kPointer);
          }, 1 },
        { "two drags in quick succession, which undo as one step, are two changes", nullptr,
          [] (Instance& i) {
              i.edit (kParamFilterFreq, kPointer, { 0.3f });
              i.edit (kParamFilterFreq, kPointer, { 0.4f });
          }, 2 },
        { "a preset applied", nullptr,
          [] (Instance& i) { i.processor.presetController->selectPreset (i.anotherPreset(), true, true); }, 1 },
        { "a program the host chose: its preset applied", nullptr,
          [] (Instance& i) { i.processor.setCurrentProgram (static_cast<int> (i.anotherPreset()) % i.processor.getNumPrograms()); }, 1 },
        { "a program the host chose on its audio thread, applied after the next block", nullptr,
          [] (Instance& i) {
              // The next program, wrapping to 0 after the last. It has to differ from the current
              // one, because choosing the current program again unmodified reports nothing.
              const auto program = (i.processor.getCurrentProgram() + 1) % i.processor.getNumPrograms();
              // A second thread plays the host's audio thread. It is joined before this function
              // goes on, so what it captures by reference stays alive.
              std::thread audio ([&i, program] {
                  i.processor.setCurrentProgram (program);
                  juce::AudioBuffer<float> buffer (2, 256);
                  buffer.clear();
                  juce::MidiBuffer midi;
                  i.processor.processBlock (buffer, midi);
              });
              audio.join();
              // The program is applied on the message thread, so the loop has to run here or the
              // report would come too late to be counted. A failed ASSERT leaves only this
              // function; run() still compares the counter.
              ASSERT_TRUE (pumpMessagesUntil ([&i, program] { return i.processor.getCurrentProgram() == program; }));
          }, 1 },
        { "a settings link pasted: one whole-state change", nullptr,
          [] (Instance& i) {
              // Plain host values report nothing on their own, so the one report expected here
              // comes from the bracket around the two of them.
              i.processor.parameterManager.beginStateChange ("p");
              i.parameter (kParamFilterFreq).setValueNotifyingHost (0.2f);
              i.parameter (kParamOutputGain).setValueNotifyingHost (0.7f);
              i.processor.parameterManager.endStateChange ({});
          }, 1 },
        { "undo", [] (Instance& i) { i.edit (kParamFilterFreq, kPointer, { 0.3f }); },
          [] (Instance& i) { i.processor.undoManager.undo(); }, 1 },
        { "redo", [] (Instance& i) { i.edit (kParamFilterFreq, kPointer, { 0.3f }); i.processor.undoManager.undo(); },
          [] (Instance& i) { i.processor.undoManager.redo(); }, 1 },
        { "undo of a preset applied", [] (Instance& i) { i.processor.presetController->selectPreset (i.anotherPreset(), true, true); },
          [] (Instance& i) { i.processor.undoManager.undo(); }, 1 },
        { "an A/B switch", nullptr, [] (Instance& i) { i.processor.parameterManager.switchAB ("p", false); }, 1 },
        { "an A/B switch back to the stored slot", [] (Instance& i) {
              i.processor.parameterManager.switchAB ("p", false);
              // Makes the current values differ from the slot stored by the first switch, so that
              // switching back really changes something.
              i.parameter (kParamOutputGain).setValueNotifyingHost (0.9f);
          },
          [] (Instance& i) { i.processor.parameterManager.switchAB ("p", false); }, 1 },
        { "an A/B copy", nullptr, [] (Instance& i) { i.processor.parameterManager.switchAB ("p", true); }, 1 },
        { "a lock toggled", nullptr,
          [] (Instance& i) {
              // The call takes the locks of all parameters at once: every entry left false here is
              // an unlocked parameter.
              std::array<bool, kNumParameters> locks {};
              locks[kParamFilterFreq] = true;
              i.processor.pluginState.setParameterLockStates (locks);
          }, 1 },
        { "a MIDI assignment learned",
          [] (Instance& i) {
              // The target is set before learning is armed, so it is never armed with an older
              // target.
              i.processor.midiLearnTarget = kParamFilterResonance;
              i.processor.midiLearnArmed = true;
          },
          [] (Instance& i) {
              juce::MidiBuffer midi;
              addController (midi, 10, 74, 100);
              // This block both teaches the assignment and moves the parameter. Only the
              // assignment may report, as a mapped controller's move counts for nothing.
              i.process (midi);
              ASSERT_TRUE (i.waitForMidiHandOver (kParamFilterResonance));
              EXPECT_EQ (i.processor.pluginState.getMidiMap().count ({ kMidiController, 74 }), 1u);
          }, 1 },
        { "a MIDI assignment removed", [] (Instance& i) { i.processor.pluginState.setMidiMap ({ { { kMidiController, 74 }, 4 } }); },
          [] (Instance& i) { i.processor.pluginState.setMidiMap ({}); }, 1 },
        { "reset all: the default preset and every lock cleared, in one scope",
          [] (Instance& i) {
              // Leaves the default preset and sets a lock, so that both halves of the reset have
              // something to undo and could each report.
              i.processor.presetController->selectPreset (i.anotherPreset(), true, true);
              std::array<bool, kNumParameters> locks {};
              locks[kParamOutputGain] = true;
              i.processor.pluginState.setParameterLockStates (locks);
          },
          [] (Instance& i) {
              const LMXAudioProcessor::UserChangeScope change (i.processor);
              auto& controller = *i.processor.presetController;
              ASSERT_TRUE (controller.selectPreset (controller.getFavoriteIndex(), true, true));
              i.processor.pluginState.setParameterLockStates ({});
              // Read while the scope is still open. The one report is made when the scope is
              // destroyed on return, just before run() compares the counter.
              EXPECT_EQ (i.log.stateChanges.load(), 0) << "nothing before the scope ends";
          }, 1 },
        { "scopes inside scopes report once, when the outermost ends", nullptr,
          [] (Instance& i) {
              const LMXAudioProcessor::UserChangeScope outer (i.processor);
              {
                  const LMXAudioProcessor::UserChangeScope inner (i.processor);
                  i.edit (kParamFilterFreq, kPointer, { 0.3f });
              }
              // The inner scope has ended with a finished edit in it, yet nothing may be reported
              // while the outer one is open. The edit that follows joins the same report.
              EXPECT_EQ (i.log.stateChanges.load(), 0);
              i.edit (kParamFilterMix, kPointer, { 0.3f });
          }, 1 },
    });
}

//==============================================================================
TEST_F (UserChangeReportTest, WhatTheHostSetsAndWhatChangesNothingReportNothing)
{
    // A late report would slip past an expected count of 0, so the rows that hand work from the
    // audio side to the message thread run the loop before they return.
    run ({
        { "a host's value (setValueNotifyingHost)", nullptr,
          [] (Instance& i) { i.parameter (kParamFilterFreq).setValueNotifyingHost (0.3f); }, 0 },
        { "a host's value as JUCE's VST3 wrapper sets it from a host's control", nullptr,
          [] (Instance& i) {
              // The same two calls as in Instance::edit, but without a gesture around them; that
              // alone separates a host's value from a user's edit.
              auto& p = i.parameter (kParamOutputGain);
              p.setValue (0.8f);
              p.sendValueChangedMessageToListeners (0.8f);
          }, 0 },
        { "a host's automation on its audio thread, as JUCE's VST3 and LV2 wrappers set it", nullptr,
          [] (Instance& i) {
              // Shared with the connection, which lives as long as the instance.
              const auto delivered = std::make_shared<int> (0);
              i.processor.parameterManager.valueChanged.connect ([delivered] (int index, float) { *delivered += index == kParamFilterMix ? 1 : 0; });
              std::thread audio ([&i] {
                  juce::AudioBuffer<float> buffer (2, 256);
                  juce::MidiBuffer midi;
                  // Eight blocks with a new value before each, from 0.0 in steps of 0.1 up to 0.7,
                  // so the parameter keeps moving as under automation.
                  for (int block = 0; block < 8; ++block)
                  {
                      i.parameter (kParamFilterMix).setValueNotifyingHost (0.1f * static_cast<float> (block));
                      buffer.clear();
                      i.processor.processBlock (buffer, midi);
                  }
              });
              audio.join();
              // The values reach the parameter manager's listeners on the message thread.
              ASSERT_TRUE (pumpMessagesUntil ([delivered] { return *delivered > 0; }));
          }, 0 },
        { "a MIDI-mapped controller moving its parameter",
          [] (Instance& i) {
              // The map goes to the plugin state and, separately, to the audio side, which has to
              // know it before the block is processed. Changing the map is a reportable change
              // itself, so it is done before the counter is zeroed.
              const LMXMidiMap map { { { kMidiController, 21 }, kParamFilterFreq } };
              i.processor.pluginState.setMidiMap (map);
              i.processor.publishMidiMapToAudio (map);
          },
          [] (Instance& i) {
              juce::MidiBuffer midi;
              addController (midi, 0, 21, 30);
              i.process (midi);
              ASSERT_TRUE (i.waitForMidiHandOver (kParamFilterFreq));
          }, 0 },
        { "a gesture that ends where it began (a click without a move)", nullptr,
          [] (Instance& i) {
              // Read before the edit so that the gesture can return to it exactly. The value
              // passes through 0.9 on the way: what counts is where a gesture ends, not what it
              // touched.
              const auto value = i.parameter (kParamFilterFreq).getValue();
              i.edit (kParamFilterFreq, kPointer, { 0.9f, value });
          }, 0 },
        { "undo and redo with nothing to undo or redo", nullptr,
          [] (Instance& i) {
              i.processor.undoManager.undo();
              i.processor.undoManager.redo();
          }, 0 },
        { "the current preset applied again unmodified", nullptr,
          [] (Instance& i) {
              auto& controller = *i.processor.presetController;
              // Called with the same flags as the row that applies another preset and expects 1;
              // only the choice of preset differs.
              controller.selectPreset (controller.getCurrentPreset().get(), true, true);
          }, 0 },
        { "the current program chosen again unmodified", nullptr,
          [] (Instance& i) { i.processor.setCurrentProgram (i.processor.getCurrentProgram()); }, 0 },
        { "a program index that names no program", nullptr,
          [] (Instance& i) {
              // The nearest indices outside the valid range on either side: with 8 programs, -1
              // and 8.
              i.processor.setCurrentProgram (-1);
              i.processor.setCurrentProgram (i.processor.getNumPrograms());
          }, 0 },
        { "a preset marked current as the editor does when it opens", nullptr,
          [] (Instance& i) {
              // With both flags false the preset becomes current without being applied, unlike the
              // rows that pass true and expect a report.
              i.processor.presetController->selectPreset (i.anotherPreset(), false, false);
              i.processor.presetController->setPresetModified (true);
          }, 0 },
        { "the preset library read again", nullptr, [] (Instance& i) { i.processor.presetController->loadPresetLibrary(); }, 0 },
        { "every lock cleared where none was set", nullptr,
          [] (Instance& i) { i.processor.pluginState.setParameterLockStates ({}); }, 0 },
        { "a scope in which nothing changed", nullptr,
          [] (Instance& i) { const LMXAudioProcessor::UserChangeScope change (i.processor); }, 0 },
        { "prepare, reset and a state saved", nullptr,
          [] (Instance& i) {
              // Another rate and block size than the constructor used, so this is a real change of
              // configuration and not a repeat.
              i.processor.prepareToPlay (44100.0, 512);
              i.processor.reset();
              juce::MemoryBlock state;
              i.processor.getStateInformation (state);
          }, 0 },
        { "a state restored with other values, locks, MIDI map and preset", nullptr,
          [] (Instance& i) {
              juce::MemoryBlock state;
              {
                  // A second processor supplies the state, so none of the changes that build it
                  // touch the instance whose reports are counted. It is gone before the state is
                  // restored.
                  RecordingProcessor other;
                  other.presetController->selectPreset (i.anotherPreset(), true, true);
                  // Each parameter gets its own value, 0.05 times its index: index 4 gets 0.2.
                  // Index 0 and "HQ Mode" are left as they are.
                  for (uint32_t p = 1; p < kNumParameters; ++p)
                      if (p != kParamHQMode)
                          other.parameters[p]->setValueNotifyingHost (0.05f * static_cast<float> (p));
                  std::array<bool, kNumParameters> locks {};
                  locks[kParamFilterFreq] = locks[kParamOutputGain] = true;
                  other.pluginState.setParameterLockStates (locks);
                  other.pluginState.setMidiMap ({ { { kMidiController, 74 }, 4 } });
                  other.getStateInformation (state);
              }
              i.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
              // A state that was refused would report nothing either. The one MIDI assignment,
              // absent from a new instance, shows that the restore took place and the count of 0
              // means something.
              ASSERT_EQ (i.processor.pluginState.getMidiMap().size(), 1u) << "the state was taken";
          }, 0 },
    });
}
} // namespace
