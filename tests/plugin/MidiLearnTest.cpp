// MIDI decoding, the map's conversion of messages into parameter values, learning, and the
// hand-over of maps from the message thread to the audio thread.

#include <cmath>

#include "ProcessorTestSupport.h"
#include "processor/LMXMidiMapHandOver.h"

using namespace plugin_test;

namespace
{
// Parameter indices as they appear in map targets and in processor.parameters. Index 4, for
// example, is the 4 that ends the saved map text "[[[1,74],4]]" further down.
constexpr int kMasterOnOff = 0;
constexpr int kFilterFreq = 2;
constexpr int kFilterSlope = 3;
constexpr int kResonance = 4;
constexpr int kOutputGain = 9;
constexpr int kMasterMix = 10;
constexpr int kHQMode = 13;

//==============================================================================
TEST (MidiEventDecoding, EveryKindOfMessage)
{
    // One raw message and the event it must decode to. A number of -1 marks pitch bend, which has
    // no controller or key number.
    struct Case
    {
        std::vector<uint8_t> bytes;
        MidiMessageType type;
        int number;
        float value;
        bool isNote, isNoteOn;
    };
    // The upper half of the status byte selects the type and the channel in the lower half is
    // ignored, so 0xb3 and 0xb0 are both controllers. Data bytes are scaled by 127. Pitch bend
    // joins two 7-bit bytes, low one first: 0 + 64 * 128 = 8192, divided by 16383. A note-on with
    // velocity 0 counts as a note but not as a note-on, and key pressure shares the note type with
    // both flags false.
    const Case cases[] = {
        { { 0xb3, 74, 127 }, kMidiController, 74, 1.0f, false, false },
        { { 0xb0, 1, 0 }, kMidiController, 1, 0.0f, false, false },
        { { 0xe0, 0, 64 }, kMidiPitchBend, -1, 8192.0f / 16383.0f, false, false },
        { { 0xef, 127, 127 }, kMidiPitchBend, -1, 1.0f, false, false },
        { { 0x90, 60, 100 }, kMidiNote, 60, 100.0f / 127.0f, true, true },
        { { 0x9f, 61, 0 }, kMidiNote, 61, 0.0f, true, false },
        { { 0x80, 62, 64 }, kMidiNote, 62, 64.0f / 127.0f, true, false },
        { { 0xa5, 63, 32 }, kMidiNote, 63, 32.0f / 127.0f, false, false },
        { { 0xc0, 5 }, kMidiOther, 0, 0.0f, false, false },
        { { 0xd0, 90 }, kMidiOther, 0, 0.0f, false, false },
        { { 0xf8 }, kMidiOther, 0, 0.0f, false, false },
        { { 0xb0 }, kMidiController, 0, 0.0f, false, false },   // truncated: missing bytes read 0
    };

    for (const auto& c : cases)
    {
        // Offset 7 already lies inside the block of 64 samples, so it has to come back unchanged
        // for every kind of message.
        const auto event = MidiEvent::decode (c.bytes.data(), static_cast<int> (c.bytes.size()), 7, 64);
        // The cast to int makes the stream print the status byte as a hex number; a uint8_t would
        // come out as a character.
        EXPECT_EQ (event.type, c.type) << std::hex << int (c.bytes[0]);
        EXPECT_EQ (event.number, c.number) << std::hex << int (c.bytes[0]);
        EXPECT_FLOAT_EQ (event.value, c.value) << std::hex << int (c.bytes[0]);
        EXPECT_EQ (event.isNote, c.isNote) << std::hex << int (c.bytes[0]);
        EXPECT_EQ (event.isNoteOn, c.isNoteOn) << std::hex << int (c.bytes[0]);
        EXPECT_EQ (event.sampleOffset, 7);
    }

    // Pitch bend at its centre sits a little above one half.
    const uint8_t centre[] = { 0xe0, 0, 64 };
    // The two 7-bit halves give 16384 steps, an even count, so no step falls exactly on one half:
    // 8192 / 16383 is about 0.50003.
    EXPECT_GT (MidiEvent::decode (centre, 3, 0, 1).value, 0.5f);
}

TEST (MidiEventDecoding, OffsetsAreClampedIntoTheBlock)
{
    const uint8_t cc[] = { 0xb0, 7, 1 };
    EXPECT_EQ (MidiEvent::decode (cc, 3, -5, 64).sampleOffset, 0);
    // An offset equal to the block length is already one past the end, so 64 becomes 63, the last
    // sample.
    EXPECT_EQ (MidiEvent::decode (cc, 3, 64, 64).sampleOffset, 63);
    EXPECT_EQ (MidiEvent::decode (cc, 3, 1000, 64).sampleOffset, 63);
    // A block of no samples has no last sample. The result must be 0, not the -1 that block size
    // minus one would give.
    EXPECT_EQ (MidiEvent::decode (cc, 3, 3, 0).sampleOffset, 0);
}

//==============================================================================
class MidiMappingTest : public ::testing::Test
{
protected:
    // Decodes at offset 5 of a 64-sample block. The mapping test looks for that same 5 in the
    // queued change, which shows that the offset travels through the map.
    MidiEvent event (std::vector<uint8_t> bytes)
    {
        return MidiEvent::decode (bytes.data(), static_cast<int> (bytes.size()), 5, 64);
    }

    // Members are constructed in this order and destroyed in reverse, so the temporary home is in
    // place for the processor's whole lifetime. Keep it declared first.
    ScopedTemporaryHome home;
    juce::LMXAudioProcessor processor;
};

TEST_F (MidiMappingTest, TheMapTurnsMessagesIntoValuesOverTheWholeRange)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        // The key the map is given. It is written out separately from the bytes, so a decoder that
        // produced another type or number would find no entry.
        std::pair<MidiMessageType, int> key;
        int parameter;
        bool queued;
        float plain;   // expected plain value when queued
    };

    // Controllers, pitch bend and velocities are spread over the parameter's own range. Filter
    // Freq is logarithmic: value 64 gives 20 * 1000^(64/127), about 650 Hz before legalising.
    // Notes depend on the target: a note-off turns a switch off and sets Output Gain to 0, but
    // does nothing to Filter Freq or Filter Slope. Key pressure leaves a switch alone yet still
    // drives Resonance.
    const Case cases[] = {
        { "controller 64 on Filter Freq", { 0xb0, 21, 64 }, { kMidiController, 21 }, kFilterFreq, true,
          legaliseParameterValue (kFilterFreq, static_cast<float> (20.0 * std::pow (1000.0, 64.0 / 127.0))) },
        { "pitch bend centre on Master Mix", { 0xe0, 0, 64 }, { kMidiPitchBend, -1 }, kMasterMix, true,
          legaliseParameterValue (kMasterMix, 100.0f * 8192.0f / 16383.0f) },
        { "note-on on a switch", { 0x90, 60, 100 }, { kMidiNote, 60 }, kMasterOnOff, true, 1.0f },
        { "note-on with velocity 0 on a switch", { 0x90, 60, 0 }, { kMidiNote, 60 }, kMasterOnOff, true, 0.0f },
        { "note-off on a switch", { 0x80, 60, 90 }, { kMidiNote, 60 }, kMasterOnOff, true, 0.0f },
        { "key pressure on a switch", { 0xa0, 60, 90 }, { kMidiNote, 60 }, kMasterOnOff, false, 0.0f },
        { "note-off on Output Gain", { 0x80, 61, 40 }, { kMidiNote, 61 }, kOutputGain, true, 0.0f },
        { "note-off on Filter Freq", { 0x80, 62, 40 }, { kMidiNote, 62 }, kFilterFreq, false, 0.0f },
        { "note-off on Filter Slope", { 0x80, 63, 40 }, { kMidiNote, 63 }, kFilterSlope, false, 0.0f },
        { "note-on velocity on Resonance", { 0x90, 64, 127 }, { kMidiNote, 64 }, kResonance, true, 18.0f },
        { "key pressure on Resonance", { 0xa0, 64, 0 }, { kMidiNote, 64 }, kResonance, true, 0.0f },
        { "an index outside 0..17", { 0xb0, 22, 64 }, { kMidiController, 22 }, 18, false, 0.0f },
        { "a negative index", { 0xb0, 23, 64 }, { kMidiController, 23 }, -1, false, 0.0f },
        { "another channel, same controller", { 0xbf, 21, 127 }, { kMidiController, 21 }, kFilterFreq, true, 20000.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh map and an empty change list for each case, so that one entry and at most one
        // change are in play.
        LMXMidiMap map;
        map[c.key] = c.parameter;
        ChangesBySample changes;
        changes.clear();

        const bool queued = processor.applyMidiMapping (event (c.bytes), changes, map);
        EXPECT_EQ (queued, c.queued) << c.what;
        if (! c.queued)
        {
            // The return value and the list must agree: a message reported as not mapped may not
            // leave a change behind.
            EXPECT_TRUE (changes.isEmpty()) << c.what;
            continue;
        }

        // Has to be fatal, because the next line reads element 0. In a test body it ends the whole
        // test, not just this case.
        ASSERT_EQ (changes.getChanges().size(), 1u) << c.what;
        const auto& change = changes.getChanges()[0];
        EXPECT_EQ (change.sampleOffset, 5) << c.what;
        EXPECT_EQ (change.parameterIndex, c.parameter) << c.what;
        // Changes carry normalised values, so the expected plain value goes through the same
        // conversion before the comparison.
        EXPECT_FLOAT_EQ (change.normalised, normaliseParameterValue (static_cast<uint32_t> (c.parameter), c.plain)) << c.what;
    }

    ChangesBySample changes;
    EXPECT_FALSE (processor.applyMidiMapping (event ({ 0xb0, 99, 1 }), changes, {})) << "an empty map maps nothing";
}

//==============================================================================
class MidiLearnTest : public ::testing::Test
{
protected:
    // Prepares for the same 256-sample block that processWith sends, then counts each
    // midiMapChanged signal so that tests can check how often the map was replaced.
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 256);
        processor.midiMapChanged.connect ([this] { ++mapChanges; });
    }

    // Runs one silent stereo block through the processor on the test's own thread. The MIDI buffer
    // is taken by value because processBlock receives it as a modifiable reference; tests can
    // therefore send the same buffer twice.
    void processWith (juce::MidiBuffer midi)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    // Sets both things learning depends on. The target is not checked here, which lets a test arm
    // an index such as 99 that no parameter has.
    void arm (int target)
    {
        processor.midiLearnTarget = target;
        processor.midiLearnArmed = true;
    }

    /** Learns one more controller and waits until it reached the plug-in state. Assignments
        travel through one queue in order, so once this one has arrived, any assignment learned
        before it would have arrived too: a test can then see that none was. */
    void learnSentinel()
    {
        // Replaces whatever target the test had armed, and learning stays armed afterwards. The
        // sentinel therefore belongs after the blocks under test.
        arm (kMasterMix);
        juce::MidiBuffer midi;
        addController (midi, 0, kSentinelController, 64);
        processWith (midi);
        // The assignment reaches the plug-in state only once messages are pumped. A failed ASSERT
        // in a helper leaves only the helper, so the calling test still runs its own checks.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return processor.pluginState.getMidiMap().count ({ kMidiController, kSentinelController }) == 1; }));
    }

    // Must differ from every controller the tests of this fixture send or map. If it were already
    // mapped, it would not be learned and the wait would fail.
    static constexpr int kSentinelController = 119;

    ScopedTemporaryHome home;
    RecordingProcessor processor;
    int mapChanges = 0;
};

TEST_F (MidiLearnTest, TheNextUnmappedMessageIsAssignedToTheFocusedParameterAndMovesItAtOnce)
{
    arm (kResonance);
    juce::MidiBuffer midi;
    addController (midi, 40, 74, 127);
    processWith (midi);

    // Checked before any messages are pumped: the value moves within the block itself, without
    // waiting for the message thread. 127 / 127 of the range is 18.
    EXPECT_FLOAT_EQ (processor.parameters[kResonance]->getPlainValue(), 18.0f) << "the learned message already applies";

    ASSERT_TRUE (pumpMessagesUntil ([this] { return mapChanges == 1; }));
    const auto map = processor.pluginState.getMidiMap();
    ASSERT_EQ (map.size(), 1u);
    EXPECT_EQ (map.at ({ kMidiController, 74 }), kResonance);
    // The saved form is a list of entries, each holding the key as a [type, number] pair followed
    // by the parameter index.
    EXPECT_EQ (processor.pluginState.getXml().getStringAttribute ("MidiMap"), "[[[1,74],4]]");
    EXPECT_EQ (mapChanges, 1);

    // The audio thread now maps the controller itself, without learning.
    processor.midiLearnArmed = false;
    // With learning off, only the map on the audio side can bring Resonance from 18 back to 0.
    juce::MidiBuffer again;
    addController (again, 0, 74, 0);
    processWith (again);
    EXPECT_FLOAT_EQ (processor.parameters[kResonance]->getPlainValue(), 0.0f);
}

TEST_F (MidiLearnTest, OnlyTheLastLearnableMessageOfABlockIsLearned)
{
    // Of the two controllers, number 31 at sample 20 is the later one and wins. The program change
    // comes before both, so it does not take the candidate's place.
    arm (kOutputGain);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 9), 5);   // never learned
    addController (midi, 10, 30, 64);
    addController (midi, 20, 31, 64);
    processWith (midi);
    learnSentinel();

    const auto map = processor.pluginState.getMidiMap();
    // Controller 31 and the sentinel. A third entry would mean that controller 30 was learned as
    // well.
    ASSERT_EQ (map.size(), 2u);
    EXPECT_EQ (map.count ({ kMidiController, 31 }), 1u);
}

TEST_F (MidiLearnTest, HQModeAndProgramChangesAreNeverLearned)
{
    // HQ Mode is a real parameter index but is refused as a learning target, even for a controller
    // that could otherwise be learned.
    arm (kHQMode);
    juce::MidiBuffer midi;
    addController (midi, 10, 30, 127);
    processWith (midi);

    arm (kOutputGain);
    juce::MidiBuffer program;
    program.addEvent (juce::MidiMessage::programChange (1, 9), 0);
    processWith (program);

    // The last unmapped message is the candidate: a program change after a controller leaves
    // nothing to learn in that block.
    juce::MidiBuffer controllerThenProgram;
    addController (controllerThenProgram, 10, 30, 127);
    controllerThenProgram.addEvent (juce::MidiMessage::programChange (1, 9), 20);
    processWith (controllerThenProgram);

    // An index past the last parameter, 17, must be refused in the same way.
    arm (99);
    processWith (midi);
    learnSentinel();

    EXPECT_EQ (processor.pluginState.getMidiMap().size(), 1u) << "only the sentinel";
    EXPECT_EQ (mapChanges, 1);
    // A learned message applies at once, so a value still at 0 after a full-scale controller
    // confirms that HQ Mode was not even moved briefly.
    EXPECT_EQ (processor.parameters[kHQMode]->getPlainValue(), 0.0f);
}

TEST_F (MidiLearnTest, NothingIsLearnedWithoutBothArmedAndATarget)
{
    // The first block has a target but is not armed; the second is armed but has the target -1,
    // meaning none. The sentinel then sets both and is the only one learned.
    processor.midiLearnTarget = kOutputGain;
    juce::MidiBuffer midi;
    addController (midi, 10, 30, 127);
    processWith (midi);

    processor.midiLearnTarget = -1;
    processor.midiLearnArmed = true;
    processWith (midi);
    learnSentinel();

    EXPECT_EQ (processor.pluginState.getMidiMap().size(), 1u) << "only the sentinel";
}

TEST_F (MidiLearnTest, KeyPressureOnAKeyMappedToASwitchIsReassignedToTheTarget)
{
    LMXMidiMap map { { { kMidiNote, 60 }, kMasterOnOff } };
    // The map lives in two places: the plug-in state, which is saved, and the audio thread's own
    // copy. Both start out with the key on the switch.
    processor.pluginState.setMidiMap (map);
    processor.publishMidiMapToAudio (map);

    arm (kMasterMix);
    juce::MidiBuffer midi;
    // Key pressure queues nothing for a switch, so the message counts as unmapped although its key
    // is in the map. That makes it a candidate for learning.
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 127), 12);
    processWith (midi);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return mapChanges == 1; }));

    // A key holds one target, so learning replaces the switch instead of adding a second entry.
    EXPECT_EQ (processor.pluginState.getMidiMap().at ({ kMidiNote, 60 }), kMasterMix);
    EXPECT_FLOAT_EQ (processor.parameters[kMasterMix]->getPlainValue(), 100.0f);
    EXPECT_EQ (processor.parameters[kMasterOnOff]->getPlainValue(), 1.0f);
}

TEST_F (MidiLearnTest, LearningAddsKeysForTheSameTargetBlockByBlock)
{
    // Armed once for three blocks: learning does not disarm itself after an assignment. Each
    // controller gets its own block because a block yields at most one.
    arm (kFilterFreq);
    for (int controller : { 40, 41, 42 })
    {
        juce::MidiBuffer midi;
        addController (midi, 0, controller, 64);
        processWith (midi);
    }
    // Nothing is pumped between the blocks, so all three assignments have to wait in the queue and
    // none may overwrite another.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return processor.pluginState.getMidiMap().size() == 3; }));

    const auto map = processor.pluginState.getMidiMap();
    EXPECT_EQ (map.size(), 3u);
    for (int controller : { 40, 41, 42 })
        EXPECT_EQ (map.at ({ kMidiController, controller }), kFilterFreq);
}

TEST_F (MidiLearnTest, ARestoredStatesMapReachesTheAudioThread)
{
    juce::MemoryBlock state;
    {
        // The source instance is gone before the restore, so only the bytes in the memory block
        // can carry the map over.
        juce::LMXAudioProcessor source;
        source.pluginState.setMidiMap ({ { { kMidiController, 11 }, kOutputGain } });
        source.getStateInformation (state);
    }

    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // No messages are pumped first: restoring the state signals the change before the call
    // returns.
    EXPECT_EQ (mapChanges, 1);

    juce::MidiBuffer midi;
    addController (midi, 0, 11, 127);
    processWith (midi);
    // Learning was never armed here, so reaching 12, the top of the range, depends on the restored
    // map alone.
    EXPECT_FLOAT_EQ (processor.parameters[kOutputGain]->getPlainValue(), 12.0f);
}

//==============================================================================
TEST (MidiMapHandOver, TheAudioThreadTakesTheNewestMapAndTheOldOnesAreFreedOnPublishing)
{
    LMXMidiMapHandOver handOver;
    // Before the first publish there is already a valid, empty map to read, and takeLatest reports
    // that nothing new has arrived.
    EXPECT_TRUE (handOver.current().empty());
    EXPECT_FALSE (handOver.takeLatest());

    handOver.publish ({ { { kMidiController, 1 }, 1 } });
    // Published before the first map was taken, so the reader goes straight to this one and never
    // sees key 1.
    handOver.publish ({ { { kMidiController, 2 }, 2 } });
    EXPECT_TRUE (handOver.takeLatest());
    ASSERT_EQ (handOver.current().size(), 1u);
    EXPECT_EQ (handOver.current().count ({ kMidiController, 2 }), 1u) << "the latest map wins";
    // A map is handed over once. Asking again without a new publish returns false.
    EXPECT_FALSE (handOver.takeLatest());

    // Many maps in a row without a publish that collects what came back: the audio thread
    // keeps its map while every return slot is in use, and catches up afterwards.
    for (int i = 0; i < 10; ++i)
    {
        handOver.publish ({ { { kMidiController, 100 + i }, 3 } });
        handOver.takeLatest();
    }
    // Each round used its own key, 100 + i, so key 109 identifies the map of the last round, i =
    // 9.
    EXPECT_EQ (handOver.current().count ({ kMidiController, 109 }), 1u);
}

} // namespace
