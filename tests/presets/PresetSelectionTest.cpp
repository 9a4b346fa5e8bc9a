/*
 * Exercises the selection of presets: applying their values, the signals sent on the way, the
 * modified flag, restoring without applying, and undo. The fixture loads three factory presets and
 * applies the favourite, so each test starts from an unmodified preset 0. Tests then select,
 * change parameters or restore, and compare parameter values and the logged order of signals. The
 * plain fixture leaves the controller unconnected, so tests report parameter changes to it by
 * hand. PresetUndo adds the connections to the parameter manager and the plug-in state, which turn
 * a selection into one undo step.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "processor/LMXParameterManager.h"
#include "processor/LMXUndoManager.h"
#include "product/QVRProduct.h"

namespace
{
using qvrtest::Json;
using qvrtest::ListenerLog;
using qvrtest::makeProductFile;
using qvrtest::makeStoredPreset;
using qvrtest::makeStoredSection;
using qvrtest::SignalLog;

/** Two factory sections: "A" with "Bright" (the favourite) and "Dark", "B" with "Partial",
    which sets only the filter frequency. */
class PresetSelection : public qvrtest::PresetFixture
{
protected:
    void SetUp() override
    {
        PresetFixture::SetUp();
        // "Bright" and "Dark" differ in all four values they store, so a switch between them is
        // visible in each. "Partial" sets one value, for cases in which the others must stay.
        writeFactory (makeProductFile ({ makeStoredSection ("A", { makeStoredPreset ("Bright", "bright", { { "2", 8000 }, { "3", 12 }, { "5", 100 }, { "9", 0 } }),
                                                                  makeStoredPreset ("Dark", "dark", { { "2", 500 }, { "3", 48 }, { "5", 50 }, { "9", -6 } }) }),
                                         makeStoredSection ("B", { makeStoredPreset ("Partial", "partial", { { "2", 1000 } }) }) },
                                       "bright"));
        load();

        // Start from the favourite's values, so that nothing is modified.
        ASSERT_TRUE (controller->selectPreset (0, false, true));
    }

    // Locks exactly the given parameters. A full array is passed on, in which those not listed are
    // false.
    void lock (std::initializer_list<uint32_t> indices)
    {
        std::array<bool, kNumParameters> locks {};
        for (auto i : indices)
            locks[i] = true;
        state.setParameterLockStates (locks);
    }

    static float normalised (uint32_t index, float plain) { return normaliseParameterValue (index, plain); }
};

//==============================================================================
TEST_F (PresetSelection, ApplyingSetsWhatThePresetSetsAndTellsTheHostWithoutGestures)
{
    // The processor keeps a pointer to this local listener, so it has to be removed again before
    // the test ends.
    ListenerLog heard;
    processor.addListener (&heard);
    const auto glideBefore = parameterValue (kParamFilterGlideTime);

    ASSERT_TRUE (controller->selectPreset (1, false, true));

    EXPECT_FLOAT_EQ (processor.parameter (kParamFilterFreq).getPlainValue(), 500.0f);
    EXPECT_FLOAT_EQ (processor.parameter (kParamFilterSlope).getPlainValue(), 48.0f);
    EXPECT_FLOAT_EQ (processor.parameter (kParamFilterMix).getPlainValue(), 50.0f);
    EXPECT_FLOAT_EQ (processor.parameter (kParamOutputGain).getPlainValue(), -6.0f);
    EXPECT_EQ (parameterValue (kParamFilterGlideTime), glideBefore) << "a parameter the preset does not set keeps its value";

    // One value change for each of the four values "Dark" stores, and no gesture begin or end
    // around them. Hosts take gestures as a sign that the user is moving a control.
    EXPECT_EQ (heard.count ('v'), 4);
    EXPECT_EQ (heard.count ('b') + heard.count ('e'), 0);
    processor.removeListener (&heard);
}

TEST_F (PresetSelection, LockedParametersKeepTheirValues)
{
    // Two of the four stored parameters are locked. The slope, which is not, must still change
    // from 12 to 48, so a lock does not block the whole preset.
    lock ({ kParamFilterFreq, kParamOutputGain });
    const auto frequencyBefore = parameterValue (kParamFilterFreq);
    const auto gainBefore = parameterValue (kParamOutputGain);

    ASSERT_TRUE (controller->selectPreset (1, false, true));

    EXPECT_EQ (parameterValue (kParamFilterFreq), frequencyBefore);
    EXPECT_EQ (parameterValue (kParamOutputGain), gainBefore);
    EXPECT_FLOAT_EQ (processor.parameter (kParamFilterSlope).getPlainValue(), 48.0f);
}

struct LimitRow
{
    const char* what;
    Json values;
    uint32_t index;
    // The value the host must be told, compared exactly. The parameter itself is compared with a
    // small tolerance.
    float expectedNormalised;
};

TEST_F (PresetSelection, StoredValuesOutsideTheRangeAreLimitedWhenApplied)
{
    // Limiting happens on applying, as the loaded preset keeps values such as 1.2222222. For 40
    // kHz the expected number is the float just below 1, because the limited frequency does not
    // come out at exactly 1 after rounding. A frequency of 0 Hz counts as a value and is raised to
    // 20 Hz, unlike a negative one, which is left unset on loading.
    const std::vector<LimitRow> rows {
        { "output gain 20 dB (1.2222222) applies as 1", { { "9", 20 } }, kParamOutputGain, 1.0f },
        { "output gain -40 dB applies as 0", { { "9", -40 } }, kParamOutputGain, 0.0f },
        { "frequency 40 kHz applies as 20 kHz", { { "2", 40000 } }, kParamFilterFreq, 0.99999994f },
        { "frequency 0 Hz applies as 20 Hz", { { "2", 0 } }, kParamFilterFreq, 0.0f },
    };

    for (const auto& row : rows)
    {
        writeFactory (makeProductFile ({ makeStoredSection ("S", { makeStoredPreset ("Wild", "wild", row.values) }) }));
        auto& c = load();
        // The only preset is already current after the load, and selecting an unmodified current
        // preset does nothing. The flag makes the selection below apply the values.
        c.setPresetModified (true);
        ListenerLog heard;
        processor.addListener (&heard);

        ASSERT_TRUE (c.selectPreset (0, false, true)) << row.what;

        // One stored value gives one event. The test must stop if there is none, as the next check
        // reads the first event.
        ASSERT_EQ (heard.events.size(), 1u) << row.what;
        EXPECT_EQ (heard.events[0].value, row.expectedNormalised) << row.what << ": the host hears the limited value";
        EXPECT_NEAR (parameterValue (row.index), row.expectedNormalised, 1e-6f) << row.what;
        processor.removeListener (&heard);
    }
}

//==============================================================================
TEST_F (PresetSelection, NotifyingSelectionBracketsItsSignalsForOneUndoStep)
{
    SignalLog log (*controller);

    ASSERT_TRUE (controller->selectPreset (2, true, true));

    // "leaving" and "entered" enclose the signals for the flag, name, uuid and index, so whoever
    // listens to the pair sees the whole change as one. The section is opened before "leaving" and
    // thus stays outside the bracket.
    EXPECT_EQ (log.events, (std::vector<std::string> { "expanded:1", "leaving:bright", "modified:0", "name:Partial:1",
                                                        "uuid:partial", "index:2", "entered:partial" }));
    EXPECT_EQ (controller->getCurrentPreset().get(), 2u);
}

TEST_F (PresetSelection, SelectingTheCurrentPresetDoesNothingUnlessItWasModified)
{
    SignalLog log (*controller);
    ASSERT_EQ (controller->getCurrentPreset().get(), 0u);

    EXPECT_FALSE (controller->selectPreset (0, true, true));
    EXPECT_TRUE (log.events.empty());

    processor.parameter (kParamFilterSlope).setValueNotifyingHost (normalised (kParamFilterSlope, 30.0f));
    // Passes the change on by hand. The slope is now 30 against the stored 12, so the preset
    // becomes modified and may be selected again.
    controller->updateModifiedState (static_cast<int> (kParamFilterSlope), parameterValue (kParamFilterSlope));
    ASSERT_TRUE (controller->isPresetModified());
    log.clear();

    EXPECT_TRUE (controller->selectPreset (0, true, true));
    // The sequence is that of any other selection, with the same uuid left and entered. There is
    // no "expanded" event, because section "A" is already open.
    EXPECT_EQ (log.events, (std::vector<std::string> { "leaving:bright", "modified:0", "name:Bright:1", "uuid:bright",
                                                        "index:0", "entered:bright" }));
    EXPECT_FLOAT_EQ (processor.parameter (kParamFilterSlope).getPlainValue(), 12.0f);
    EXPECT_FALSE (controller->isPresetModified());
}

TEST_F (PresetSelection, IndexFromAStaleListSelectsNothing)
{
    SignalLog log (*controller);
#if JUCE_DEBUG
    // Leaves the test before the call below, which would stop on an assertion in a debug build.
    // The index 3 is the first one outside the list of three presets.
    GTEST_SKIP() << "asserts in debug builds";
#endif
    EXPECT_FALSE (controller->selectPreset (3, true, true));
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (controller->getCurrentPreset().get(), 0u);
}

TEST_F (PresetSelection, SelectingAnUnknownUuidReturnsFalseAndChangesNothing)
{
    SignalLog log (*controller);
    const auto frequencyBefore = parameterValue (kParamFilterFreq);

    // The uuid is resolved before anything is signalled, so a failed lookup leaves no "leaving"
    // without its "entered".
    EXPECT_FALSE (controller->selectPresetByUuid ("from-another-machine"));

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (controller->getCurrentPreset().get(), 0u);
    EXPECT_EQ (parameterValue (kParamFilterFreq), frequencyBefore);

    EXPECT_TRUE (controller->selectPresetByUuid ("dark"));
    EXPECT_EQ (controller->getCurrentPreset().get(), 1u);
    // Selection by uuid takes the notifying path, so it can form an undo step like a selection by
    // index.
    EXPECT_TRUE (log.contains ("leaving:bright"));
}

//==============================================================================
TEST_F (PresetSelection, ModifiedFollowsChangesOnTheParametersGrid)
{
    ASSERT_TRUE (controller->selectPreset (1, false, true));   // slope 48.0, fine step 0.1
    SignalLog log (*controller);
    auto& slope = processor.parameter (kParamFilterSlope);

    struct Step
    {
        const char* what;
        uint32_t index;
        float normalisedValue;
        bool expectModified;
    };

    // The steps build on each other, as each leaves its value in place for the next. Values are
    // compared after rounding to the parameter's step: 48.04 becomes 48.0 and equals the preset,
    // while 48.1 is the next step and differs. The master switch and a parameter the preset does
    // not set have no influence.
    const std::vector<Step> steps {
        { "a slope far below its step", kParamFilterSlope, normalised (kParamFilterSlope, 48.04f), false },
        { "the master switch", kParamMasterOnOff, 0.0f, false },
        { "a parameter the preset does not set", kParamFilterGlideTime, 1.0f, false },
        { "a slope moved by a whole step", kParamFilterSlope, normalised (kParamFilterSlope, 48.1f), true },
        { "back on the preset's value", kParamFilterSlope, normalised (kParamFilterSlope, 48.0f), false },
    };

    for (const auto& step : steps)
    {
        // The parameter is set before the controller is told, since the check also reads the
        // current values of the other parameters.
        processor.parameter (step.index).setValueNotifyingHost (step.normalisedValue);
        controller->updateModifiedState (static_cast<int> (step.index), step.normalisedValue);
        EXPECT_EQ (controller->isPresetModified(), step.expectModified) << step.what;
    }

    EXPECT_EQ (log.events, (std::vector<std::string> { "modified:1", "modified:0" })) << "emitted only on change";
    EXPECT_FLOAT_EQ (slope.getPlainValue(), 48.0f);
}

TEST_F (PresetSelection, ModifiedLooksAtEveryOtherParameterToo)
{
    ASSERT_TRUE (controller->selectPreset (1, false, true));
    // setValue() changes the gain without a report to the controller, so only a check of all
    // parameters can find the difference.
    processor.parameter (kParamOutputGain).setValue (normalised (kParamOutputGain, 3.0f));

    // The reported change matches the preset, but another parameter does not.
    controller->updateModifiedState (static_cast<int> (kParamFilterMix), parameterValue (kParamFilterMix));
    EXPECT_TRUE (controller->isPresetModified());

    processor.parameter (kParamOutputGain).setValue (normalised (kParamOutputGain, -6.0f));
    // Without a parameter and value to report, the current values alone are compared. The gain is
    // back at -6, so the flag is cleared.
    controller->updateModifiedState ({}, {});
    EXPECT_FALSE (controller->isPresetModified());
}

TEST (PresetQuantisation, PlainValuesComeOnTheParametersGrid)
{
    // Exact comparisons are meant here: the result must be the grid value itself and not one close
    // to it. Thus 1234 Hz gives 1230 and a glide time of 252 gives 250.
    EXPECT_EQ (LMXPresetController::toQuantisedPlainValue (kParamFilterSlope, normaliseParameterValue (kParamFilterSlope, 48.04f)).get(), 48.0f);
    EXPECT_EQ (LMXPresetController::toQuantisedPlainValue (kParamFilterFreq, normaliseParameterValue (kParamFilterFreq, 1234.0f)).get(), 1230.0f);
    EXPECT_EQ (LMXPresetController::toQuantisedPlainValue (kParamFilterGlideTime, (252.0f - 10.0f) / 2490.0f).get(), 250.0f);
    // The master switch gives 0 even when it is on, which keeps it out of the comparison with a
    // preset. An index with no parameter, 18 here, also gives 0.
    EXPECT_EQ (LMXPresetController::toQuantisedPlainValue (kParamMasterOnOff, 1.0f).get(), 0.0f);
    EXPECT_EQ (LMXPresetController::toQuantisedPlainValue (18, 0.5f).get(), 0.0f);
}

//==============================================================================
TEST_F (PresetSelection, RestoringSelectsWithoutApplyingAndSetsTheGivenFlag)
{
    SignalLog log (*controller);
    const auto frequencyBefore = parameterValue (kParamFilterFreq);

    controller->restoreCurrentPreset ("nobody", true);
    EXPECT_TRUE (log.events.empty());

    controller->restoreCurrentPreset ("dark", true);
    // The preset becomes current first, then the given flag is set and name and uuid are sent
    // again. There is no "leaving" or "entered", so restoring cannot open an undo step of its own.
    EXPECT_EQ (log.events, (std::vector<std::string> { "name:Dark:1", "uuid:dark", "index:1", "modified:1", "name:Dark:0", "uuid:dark" }));
    EXPECT_EQ (parameterValue (kParamFilterFreq), frequencyBefore);
    EXPECT_TRUE (controller->isPresetModified());

    // Current and not modified: only the restore's own signals.
    controller->restoreCurrentPreset ("dark", false);
    log.clear();
    controller->restoreCurrentPreset ("dark", false);
    // The flag is signalled although it was already false, unlike in updateModifiedState(), which
    // reports only a change.
    EXPECT_EQ (log.events, (std::vector<std::string> { "modified:0", "name:Dark:0", "uuid:dark" }));
}

TEST_F (PresetSelection, LastPresetFallsBackToTheDefaultPresetsUuid)
{
    // Nothing has been recorded yet: the fixture's own selection does not reach the state, as the
    // two are not connected in this class.
    EXPECT_EQ (controller->getLastPresetUuid(), juce::String (kProductUUID));
    EXPECT_EQ (controller->getLastPresetName(), "") << "no preset lacks a uuid";

    state.setLastPresetRecorded ("dark");
    EXPECT_EQ (controller->getLastPresetUuid(), "dark");
    EXPECT_EQ (controller->getLastPresetName(), "Dark");

    state.setLastPresetRecorded ("");
    writeFactory (makeProductFile ({ makeStoredSection ("S", { makeStoredPreset ("No Uuid", "") }) }));
    load();
    EXPECT_EQ (controller->getLastPresetName(), "No Uuid") << "an empty record matches a preset without uuid";
}

TEST_F (PresetSelection, NoteOfAnUnknownUuidThrows)
{
    EXPECT_EQ (controller->getPresetNote ("dark").get(), "");
    // The name lookup answers an unknown uuid with "None", but the note lookup throws, so callers
    // have to check the uuid or catch the exception.
    EXPECT_THROW (controller->getPresetNote ("nobody"), std::runtime_error);
}

//==============================================================================
/** The preset controller wired to the parameter manager and the plug-in state as the
    processor wires them. */
class PresetUndo : public PresetSelection
{
protected:
    void SetUp() override
    {
        // Runs before the connections are made, so that the fixture's initial selection leaves no
        // undo step and no recorded preset behind.
        PresetSelection::SetUp();
        manager.setPresetController (controller);
        // The two signals must be connected as a pair: "leaving" opens the state change and
        // "entered" closes it, and the parameter changes in between go into one step.
        controller->presetLeaving.connect (&manager, &LMXParameterManager::beginStateChange);
        controller->presetEntered.connect (&manager, &LMXParameterManager::endStateChange);
        controller->currentPresetUuidChanged.connect (&state, &LMXPluginState::setLastPresetRecorded);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // A clock that stands still, so the undo manager's times do not depend on how fast the test
    // runs. It is declared before the undo manager, whose function reads it.
    int64_t now = 1000;
    LMXUndoManager undoManager { [this] { return now; } };
    // Takes the undo manager and therefore has to be declared after it, since members are
    // initialised in the order of declaration.
    LMXParameterManager manager { processor, undoManager };
};

TEST_F (PresetUndo, SelectingIsOneUndoStepThatUndoesToThePreviousPreset)
{
    // Moves the slope away from the 12 that "Bright" stores. The undo must bring back this 30 and
    // not the preset's own value.
    processor.parameter (kParamFilterSlope).setValue (normalised (kParamFilterSlope, 30.0f));
    controller->updateModifiedState (static_cast<int> (kParamFilterSlope), parameterValue (kParamFilterSlope));
    ASSERT_TRUE (controller->isPresetModified());
    const auto slopeBefore = parameterValue (kParamFilterSlope);
    const auto frequencyBefore = parameterValue (kParamFilterFreq);

    ASSERT_TRUE (controller->selectPresetByUuid ("dark"));
    // "Dark" changes four parameters and the current preset, yet only one step may result.
    EXPECT_EQ (undoManager.getNumSteps(), 1u);
    EXPECT_EQ (state.getXml().getStringAttribute ("LastPresetRecorded"), "dark");

    ASSERT_TRUE (undoManager.undo());

    EXPECT_EQ (parameterValue (kParamFilterSlope), slopeBefore);
    EXPECT_EQ (parameterValue (kParamFilterFreq), frequencyBefore);
    EXPECT_EQ (controller->getCurrentPreset().get(), 0u);
    EXPECT_TRUE (controller->isPresetModified()) << "the former preset comes back with its former flag";
    // The undo also passes through to the recorded uuid. Otherwise the state would still name
    // "dark" while "Bright" is current.
    EXPECT_EQ (state.getXml().getStringAttribute ("LastPresetRecorded"), "bright");
}
} // namespace
