// The host's programs: the factory presets as a VST3 host lists them in its own preset menu, a
// program chosen there applied as a pick in the editor's preset list applies it, from whichever
// thread the host chooses it on, and a session that chose one reopening with it. Expected names
// and values come from the authored factory file and the parameter tables.

#include "FactoryPresetsFile.h"
#include "ProcessorTestSupport.h"
#include "presets/LMXPresetController.h"

#include <climits>
#include <thread>

using namespace plugin_test;
using Json = nlohmann::json;

namespace
{
using factory_presets_file::legalStoredValue;
using FactoryPreset = factory_presets_file::Preset;

const std::vector<FactoryPreset>& factoryPresets() { return factory_presets_file::presets(); }
int programOf (const juce::String& name) { return factory_presets_file::positionOf (name); }

std::array<float, kNumParameters> plainValuesOf (const juce::LMXAudioProcessor& processor)
{
    std::array<float, kNumParameters> values {};
    for (uint32_t i = 0; i < kNumParameters; ++i)
        values[i] = legaliseParameterValue (i, processor.parameters[i]->getPlainValue());
    return values;
}

juce::MemoryBlock stateOf (juce::LMXAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

/** The name of the current preset as the editor's preset bar shows it. */
juce::String currentPresetName (const juce::LMXAudioProcessor& processor)
{
    const auto& controller = *processor.presetController;
    const auto current = controller.getCurrentPreset();
    return current.isValid() ? controller.getPresets()[current.value].name : juce::String ("(none)");
}

/** Every parameter at the preset's value where it sets one, and at `before` elsewhere. */
void expectPresetApplied (const juce::LMXAudioProcessor& processor, const FactoryPreset& preset,
                          const std::array<float, kNumParameters>& before, const std::array<bool, kNumParameters>& locked = {})
{
    const auto now = plainValuesOf (processor);
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        const auto stored = preset.values.find (i);
        const auto expected = stored != preset.values.end() && ! locked[i] ? legalStoredValue (i, stored->second) : before[i];
        EXPECT_FLOAT_EQ (now[i], expected) << preset.name << ", " << kParameterInfoTable[i].name;
    }
    EXPECT_EQ (currentPresetName (processor), preset.name);
    EXPECT_EQ (processor.pluginState.getXml().getStringAttribute (LMXPluginState::kLastPresetAttribute), preset.uuid);
}

/** Runs one block on a thread of its own, as a host's audio thread does. */
void processOnAudioThread (juce::LMXAudioProcessor& processor, juce::MidiBuffer midi = {})
{
    std::thread audio ([&processor, &midi]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        processor.processBlock (buffer, midi);
    });
    audio.join();
}

/** Calls setCurrentProgram on a thread that is not the message thread. */
void chooseOffMessageThread (juce::LMXAudioProcessor& processor, int program)
{
    std::thread host ([&processor, program] { processor.setCurrentProgram (program); });
    host.join();
}

/** A prepared instance whose blocks carry a controller mapped to Postprocess Output Gain, which
    no factory preset sets: the host hears of the controller's change through the queue that
    hands the block's work to the message thread, in the order queued, so its gesture's end
    there tells that everything a block queued before it has run. */
struct Instance
{
    static constexpr uint32_t kMarker = kParamPostprocessOutputGain;

    Instance()
    {
        processor.prepareToPlay (48000.0, 256);
        const LMXMidiMap map { { { kMidiController, 21 }, static_cast<int> (kMarker) } };
        processor.pluginState.setMidiMap (map);
        processor.publishMidiMapToAudio (map);
        processor.addListener (&log);
    }

    ~Instance() { processor.removeListener (&log); }

    /** One block on an audio thread of its own, the marker's controller at a new value. */
    void runBlock()
    {
        juce::MidiBuffer midi;
        addController (midi, 0, 21, ++blocks % 128);
        processOnAudioThread (processor, midi);
    }

    /** A block, and the message thread until it has run what the block queued. */
    bool runBlockAndItsWork()
    {
        const auto endsBefore = markerGestureEnds();
        runBlock();
        return pumpMessagesUntil ([this, endsBefore] { return markerGestureEnds() > endsBefore; });
    }

    std::size_t markerGestureEnds() const
    {
        const auto events = log.eventsFor (static_cast<int> (kMarker));
        return static_cast<std::size_t> (std::count_if (events.begin(), events.end(), [] (const auto& e) { return e.kind == 'e'; }));
    }

    RecordingProcessor processor;
    ProcessorListenerLog log;
    int blocks = 0;
};

class HostProgramsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_GE (factoryPresets().size(), 3u) << QVR_FACTORY_PRESETS_SOURCE; }

    ScopedTemporaryHome home;
};
} // namespace

//==============================================================================
TEST_F (HostProgramsTest, TheProgramsAreTheFactoryPresetsInTheFilesOrderWhateverTheUsersFile)
{
    // A user file with presets of its own, one named as a factory preset, and a favourite of its
    // own: none of it reaches the list a host reads once, when it loads the plug-in.
    const Json user { { "FW3X", { { "favorite", "11111111-2222-3333-4444-555555555555" },
                                  { "sections", Json::array ({ { { "section", "Mine" },
                                                                 { "presets", Json::array ({ { { "name", "My Own" },
                                                                                               { "uuid", "11111111-2222-3333-4444-555555555555" },
                                                                                               { "values", { { "9", -6.0 } } } },
                                                                                             { { "name", factoryPresets()[1].name.toStdString() },
                                                                                               { "uuid", "66666666-2222-3333-4444-555555555555" },
                                                                                               { "values", { { "9", -3.0 } } } } }) } } }) } } } };

    for (const bool withUserFile : { false, true })
    {
        SCOPED_TRACE (withUserFile ? "with a user file" : "without a user file");
        if (withUserFile)
        {
            const auto file = home.userPresetsFile();
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (file.replaceWithText (user.dump()));
        }

        RecordingProcessor processor;
        const auto& presets = factoryPresets();
        ASSERT_EQ (processor.getNumPrograms(), static_cast<int> (presets.size()));
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            EXPECT_EQ (processor.getProgramName (i), presets[static_cast<std::size_t> (i)].name) << i;

        for (const int outside : { -1, processor.getNumPrograms(), INT_MAX, INT_MIN })
            EXPECT_EQ (processor.getProgramName (outside), "") << outside;

        // A new instance's current program is its current preset's: the factory default, or, with
        // the user's favourite current, the first program.
        EXPECT_EQ (processor.getCurrentProgram(), withUserFile ? 0 : programOf (currentPresetName (processor)));

        // Renaming is not offered, and the library read again for another layout keeps the list.
        processor.changeProgramName (2, "Renamed");
        ASSERT_TRUE (setLayout (processor, juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            EXPECT_EQ (processor.getProgramName (i), presets[static_cast<std::size_t> (i)].name) << i;
    }
}

TEST_F (HostProgramsTest, AProgramGivesTheValuesAndNameThatTheEditorsListGivesForItsPreset)
{
    // Every program, each on a new instance whose values all differ from the defaults, so that a
    // parameter the preset leaves alone shows it kept its value.
    const auto& presets = factoryPresets();
    for (std::size_t program = 0; program < presets.size(); ++program)
    {
        const auto& preset = presets[program];
        SCOPED_TRACE (preset.name);

        RecordingProcessor host, editor;
        for (auto* processor : { &host, &editor })
            for (uint32_t i = 0; i < kNumParameters; ++i)
                processor->parameters[i]->setValueNotifyingHost (0.05f + 0.05f * static_cast<float> (i));
        const auto before = plainValuesOf (host);

        host.setCurrentProgram (static_cast<int> (program));
        // The editor's frames have compared the values with the current preset by the time the
        // user picks one.
        editor.presetController->updateModifiedState ({}, {});
        ASSERT_TRUE (editor.presetController->selectPresetByUuid (preset.uuid.toStdString()));

        expectPresetApplied (host, preset, before);
        EXPECT_EQ (host.getCurrentProgram(), static_cast<int> (program));
        EXPECT_FALSE (host.presetController->isPresetModified());
        // What the host saves is what a pick in the editor's list leaves.
        EXPECT_EQ (stateOf (host), stateOf (editor));
    }
}

TEST_F (HostProgramsTest, AProgramKeepsLockedParametersAndUndoesAsOneStep)
{
    RecordingProcessor processor;
    const auto& telephone = factoryPresets()[static_cast<std::size_t> (programOf ("Telephone"))];
    const auto& hotDrive = factoryPresets()[static_cast<std::size_t> (programOf ("Hot Drive"))];
    ASSERT_TRUE (hotDrive.values.count (kParamLimSatColor) == 1 && hotDrive.values.count (kParamOutputGain) == 1);

    processor.setCurrentProgram (programOf ("Telephone"));
    const auto afterTelephone = plainValuesOf (processor);

    std::array<bool, kNumParameters> locked {};
    locked[kParamLimSatColor] = true;
    processor.pluginState.setParameterLockStates (locked);
    processor.setCurrentProgram (programOf ("Hot Drive"));
    expectPresetApplied (processor, hotDrive, afterTelephone, locked);
    EXPECT_EQ (processor.getCurrentProgram(), programOf ("Hot Drive"));

    // One step back is Telephone as it was, its program current again.
    processor.undoManager.undo();
    EXPECT_EQ (plainValuesOf (processor), afterTelephone);
    EXPECT_EQ (currentPresetName (processor), telephone.name);
    EXPECT_EQ (processor.getCurrentProgram(), programOf ("Telephone"));

    // The current program chosen again after a change applies its preset again, as a second
    // pick in the editor's list does.
    processor.pluginState.setParameterLockStates ({});
    processor.parameters[kParamOutputGain]->setValueNotifyingHost (0.1f);
    processor.setCurrentProgram (programOf ("Telephone"));
    EXPECT_EQ (plainValuesOf (processor), afterTelephone);
    EXPECT_FALSE (processor.presetController->isPresetModified());
}

TEST_F (HostProgramsTest, AnIndexThatNamesNoProgramChangesNothing)
{
    Instance instance;
    auto& processor = instance.processor;
    processor.setCurrentProgram (programOf ("Telephone"));
    ASSERT_TRUE (instance.runBlockAndItsWork());
    const auto values = plainValuesOf (processor);
    const auto pluginState = processor.pluginState.getXml().toString();

    for (const int outside : { -1, processor.getNumPrograms(), INT_MAX, INT_MIN })
    {
        SCOPED_TRACE (outside);
        processor.setCurrentProgram (outside);
        chooseOffMessageThread (processor, outside);
        ASSERT_TRUE (instance.runBlockAndItsWork());
        auto now = plainValuesOf (processor);
        now[Instance::kMarker] = values[Instance::kMarker];
        EXPECT_EQ (now, values);
        EXPECT_EQ (processor.pluginState.getXml().toString(), pluginState);
        EXPECT_EQ (processor.getCurrentProgram(), programOf ("Telephone"));
    }
}

TEST_F (HostProgramsTest, AProgramChosenOnAnotherThreadIsAppliedOnTheMessageThreadAfterTheNextBlock)
{
    // Ardour turns a MIDI program change into a program choice on its audio thread, and its GUI
    // thread is not JUCE's message thread while no editor is open. The preset library is touched
    // on the message thread only, where the newest choice is applied once.
    Instance instance;
    auto& processor = instance.processor;
    std::vector<std::pair<juce::String, bool>> presetChanges;
    processor.presetController->currentPresetNameChanged.connect ([&presetChanges] (const juce::String& name, bool)
    {
        presetChanges.emplace_back (name, juce::MessageManager::existsAndIsCurrentThread());
    });
    const auto before = plainValuesOf (processor);
    const auto state = stateOf (processor);

    chooseOffMessageThread (processor, programOf ("Telephone"));
    chooseOffMessageThread (processor, programOf ("Old Radio"));
    EXPECT_EQ (stateOf (processor), state) << "touched on the host's thread";
    EXPECT_TRUE (presetChanges.empty());

    ASSERT_TRUE (instance.runBlockAndItsWork());
    auto kept = before;
    kept[Instance::kMarker] = plainValuesOf (processor)[Instance::kMarker];
    expectPresetApplied (processor, factoryPresets()[static_cast<std::size_t> (programOf ("Old Radio"))], kept);
    EXPECT_EQ (processor.getCurrentProgram(), programOf ("Old Radio"));
    ASSERT_EQ (presetChanges.size(), 1u);
    EXPECT_EQ (presetChanges[0].first, "Old Radio");
    EXPECT_TRUE (presetChanges[0].second) << "applied off the message thread";

    // A choice on the message thread is newer than one still waiting for a block.
    chooseOffMessageThread (processor, programOf ("Riser"));
    processor.setCurrentProgram (programOf ("Wah Peak"));
    ASSERT_TRUE (instance.runBlockAndItsWork());
    EXPECT_EQ (currentPresetName (processor), "Wah Peak");
    EXPECT_EQ (processor.getCurrentProgram(), programOf ("Wah Peak"));
}

TEST_F (HostProgramsTest, ASessionThatChoseAProgramReopensWithItAndWithTheUsersChangesSinceThen)
{
    // The session: Telephone chosen from the host's menu, then perhaps one value changed by the
    // user. Its state carries the marker's controller assignment (see Instance).
    Instance session;
    session.processor.setCurrentProgram (programOf ("Telephone"));
    const auto& telephone = factoryPresets()[static_cast<std::size_t> (programOf ("Telephone"))];
    for (const bool changed : { false, true })
    {
        SCOPED_TRACE (changed ? "changed since the choice" : "as chosen");
        if (changed)
            session.processor.parameters[kParamOutputGain]->setValueNotifyingHost (0.2f);
        const auto saved = stateOf (session.processor);
        const auto savedValues = plainValuesOf (session.processor);

        // Ardour 7.3 reopens it by choosing the session's program on its session-loading thread
        // and then restoring the state; an audio block may come before the restore or after it.
        for (const bool blockFirst : { false, true })
        {
            SCOPED_TRACE (blockFirst ? "a block before the restore" : "the restore first");
            Instance reopened;
            chooseOffMessageThread (reopened.processor, programOf ("Telephone"));
            if (blockFirst)
                reopened.runBlock();
            reopened.processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            ASSERT_TRUE (reopened.runBlockAndItsWork());

            auto values = plainValuesOf (reopened.processor);
            values[Instance::kMarker] = savedValues[Instance::kMarker];
            EXPECT_EQ (values, savedValues);
            EXPECT_EQ (currentPresetName (reopened.processor), telephone.name);
            EXPECT_EQ (reopened.processor.presetController->isPresetModified(), changed);
            EXPECT_EQ (reopened.processor.getCurrentProgram(), programOf ("Telephone"));
        }
    }
}
