// One audio block: segments at the offsets of MIDI-mapped messages, the transport handed to the
// engine and the editor, bypass, the momentary "Reset Meters", the DSP load, blocks larger than
// prepared, long host blocks run in pieces of the processor's own block (and sounding like host
// blocks of that size), an engine that fails and the host notification of MIDI changes.

#include <chrono>
#include <cmath>
#include <thread>

#include "ProcessorTestSupport.h"

using namespace plugin_test;

namespace
{
// Drives a RecordingProcessor one block at a time and compares the calls its engine received
// (lengths, times, parameter values) with figures worked out by hand. The fixture's process()
// empties the call log before it runs a block, so what processBlock() returns describes the latest
// block alone. Blocks run on the test's own thread, and what they queue for an editor or the host
// shows once a test drains the ring or pumps the message loop. The final two tests run the plain
// LMXAudioProcessor instead and require whole renders to match sample for sample.
constexpr uint32_t kMasterOnOff = 0;
// These numbers index both processor->parameters and the parameters of a recorded call, so the
// value the host sees and the value the engine got are looked up the same way.
constexpr uint32_t kFilterFreq = 2;
constexpr uint32_t kOutputGain = 9;
constexpr uint32_t kResetMeters = 15;
// The next controller number has to stay unmapped: ABlockWithoutMappedMessagesIsOneSegment sends
// it as a message that must not cut the block.
constexpr int kFilterFreqController = 20;

// Gives each test a processor and a play head of its own. No prepareToPlay() happens here, since
// the tests choose their own rate and block size and one of them runs a block unprepared.
class AudioRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<RecordingProcessor>();
        processor->setPlayHead (&playHead);
        // Tests of the transport switch this on themselves; the others run with it off.
        playHead.reporting = false;
    }

    void TearDown() override
    {
        // The processor keeps a plain pointer to playHead, so it is detached before it is
        // destroyed.
        processor->setPlayHead (nullptr);
        processor.reset();
    }

    /** Maps a controller to a parameter as a restored state would, and lets the audio thread
        take the map. */
    void mapController (int controller, int parameterIndex)
    {
        // Starts from the map in use, so a second call adds a mapping instead of replacing the
        // earlier ones.
        auto map = processor->pluginState.getMidiMap();
        map[{ kMidiController, controller }] = parameterIndex;
        processor->pluginState.setMidiMap (map);
        // The map in the plug-in's state and the one the audio thread reads are set separately;
        // the blocks follow the map published here.
        processor->publishMidiMapToAudio (map);
    }

    // Runs one block in place: afterwards the buffer holds the output, which the tests that check
    // samples compare with a copy of the input.
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed = false)
    {
        // Clears the list of calls and nothing else. Counters in the log, such as
        // resetMetersCalls, go on from block to block, and the meter test relies on that.
        processor->log->calls.clear();
        if (bypassed)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);
    }

    // For tests that look at the engine's calls and not at the sound: the output is dropped. The
    // MIDI buffer is taken by value because process() needs one it may change, while callers pass
    // a constant, a temporary or nothing.
    std::vector<ProcessCall> processBlock (int samples, juce::MidiBuffer midi = {}, bool bypassed = false)
    {
        auto buffer = makeRampBuffer (2, samples);
        process (buffer, midi, bypassed);
        // Tests that want to see the oversampled engine's calls read log->calls directly.
        return processor->log->hostRateCalls();
    }

    // Declared ahead of the processor, so it is in place before SetUp() builds one and is
    // destroyed after it.
    ScopedTemporaryHome home;
    TestPlayHead playHead;
    std::unique_ptr<RecordingProcessor> processor;
};

/** Restores the editor callbacks a test installs. */
struct ScopedEditorCallbacks
{
    // The callbacks are static and shared by all processors, so one left installed would still be
    // called in later tests. The copy is taken here, so this object must be created before the
    // test assigns its own.
    ScopedEditorCallbacks() : saved (juce::LMXAudioProcessor::editorCallbacks) {}
    ~ScopedEditorCallbacks() { juce::LMXAudioProcessor::editorCallbacks = saved; }
    juce::LMXAudioProcessor::EditorCallbacks saved;
};

// Written by the callbacks the tests install, which capture nothing and so need globals. Values
// survive from test to test, hence the reset at the start of each test that uses them. The pairs
// hold the position in beats first, then the tempo.
int redraws = 0;
std::vector<std::pair<double, double>> tempos;
std::vector<std::pair<double, double>> positions;
} // namespace

// With no prepareToPlay() the audio must come back unchanged, yet work queued by the interface
// must not wait for a prepare.
TEST_F (AudioRoadTest, BeforePrepareABlockOnlyRunsTheQueuedWork)
{
    bool ran = false;
    // The callable writes to a local by reference, which holds because processBlock() runs it on
    // this thread before the test returns.
    processor->uiToAudioFIFO.push ([&ran] (juce::LMXAudioProcessor*) { ran = true; });

    auto buffer = makeRampBuffer (2, 64);
    const auto original = buffer;
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    EXPECT_TRUE (ran);
    // An unprepared block counts neither as active nor as bypassed, so no bypass state exists yet.
    EXPECT_FALSE (processor->getBypassState().isValid());
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i));
}

TEST_F (AudioRoadTest, MappedMessagesCutTheBlockIntoSegmentsWithTheirOwnTimes)
{
    // A playing transport's time moves on with each segment's offset; a stopped one stays
    // where the host put it, in every segment (and so does its position in beats).
    struct Case
    {
        // The arrays hold what is expected at the start of the three segments, at samples 0, 100
        // and 200.
        bool playing;
        double times[3];
        double ppqs[3];
    };
    // At 48 kHz, 100 samples are about 2.08 ms, and at 120 beats a minute 100/24000 of a beat. The
    // stopped case repeats the host's figures without adding anything.
    const Case cases[] = {
        { true, { 10.0, 10.0 + 100.0 / 48000.0, 10.0 + 200.0 / 48000.0 }, { 20.0, 20.0 + 100.0 / 24000.0, 20.0 + 200.0 / 24000.0 } },
        { false, { 10.0, 10.0, 10.0 }, { 20.0, 20.0, 20.0 } },
    };

    processor->prepareToPlay (48000.0, 512);
    mapController (kFilterFreqController, static_cast<int> (kFilterFreq));
    for (const auto& c : cases)
    {
        playHead.reporting = true;
        playHead.position.setIsPlaying (c.playing);
        playHead.position.setTimeInSeconds (10.0);
        playHead.position.setBpm (120.0);
        playHead.position.setPpqPosition (20.0);

        juce::MidiBuffer midi;
        // A message at sample 0 sets the value of the first segment and makes no empty segment in
        // front of it, so three messages give three segments and not four.
        addController (midi, 0, kFilterFreqController, 10);
        addController (midi, 100, kFilterFreqController, 64);
        addController (midi, 200, kFilterFreqController, 127);
        const auto calls = processBlock (512, midi);

        ASSERT_EQ (calls.size(), 3u);
        // Cuts at 0, 100 and 200 in a block of 512 leave 100, 100 and 512 - 200 = 312 samples.
        const uint32_t lengths[] = { 100, 100, 312 };
        const int values[] = { 10, 64, 127 };
        for (std::size_t s = 0; s < 3; ++s)
        {
            EXPECT_EQ (calls[s].numSamples, lengths[s]) << s;
            EXPECT_DOUBLE_EQ (calls[s].timeInSeconds, c.times[s]) << "playing " << c.playing << ", segment " << s;
            // 120 beats a minute are a beat every 24,000 samples.
            EXPECT_DOUBLE_EQ (calls[s].ppq, c.ppqs[s]) << "playing " << c.playing << ", segment " << s;
            // A controller value divided by 127 is the normalised value, which legalPlain() turns
            // into the plain value the engine should receive: 64 becomes 64/127, about 0.504.
            const auto expected = legalPlain (kFilterFreq, static_cast<float> (values[s]) / 127.0f);
            EXPECT_FLOAT_EQ (calls[s].parameters[kFilterFreq].value, expected) << s;
        }
        // The last message, 127, is the normalised 1.0 and so the top of the range. The parameter
        // itself has followed by the time the block returns, with no message loop run in between.
        EXPECT_FLOAT_EQ (processor->parameters[kFilterFreq]->getPlainValue(), 20000.0f);
    }
}

// Neither a controller missing from the map nor a program change may cut the block, so the engine
// gets all 480 samples in one call.
TEST_F (AudioRoadTest, ABlockWithoutMappedMessagesIsOneSegment)
{
    processor->prepareToPlay (48000.0, 512);
    mapController (kFilterFreqController, static_cast<int> (kFilterFreq));

    juce::MidiBuffer midi;
    addController (midi, 50, kFilterFreqController + 1, 64);   // not mapped
    midi.addEvent (juce::MidiMessage::programChange (1, 3), 60);
    const auto calls = processBlock (480, midi);

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].numSamples, 480u);
}

TEST_F (AudioRoadTest, MessagesAtOneOffsetApplyInOrderAndOnesPastTheEndAtTheLastSample)
{
    processor->prepareToPlay (48000.0, 512);
    mapController (kFilterFreqController, static_cast<int> (kFilterFreq));

    juce::MidiBuffer midi;
    addController (midi, 30, kFilterFreqController, 100);
    // Two messages at the same sample make one cut and no segment of length zero; the segment that
    // follows starts with the later value.
    addController (midi, 30, kFilterFreqController, 20);
    // Sample 900 lies past the end of a 64-sample block, so the message is moved to sample 63. The
    // cuts at 30 and 63 then give segments of 30, 33 and 1.
    addController (midi, 900, kFilterFreqController, 64);
    const auto calls = processBlock (64, midi);

    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0].numSamples, 30u);
    EXPECT_EQ (calls[1].numSamples, 33u);
    EXPECT_EQ (calls[2].numSamples, 1u);
    EXPECT_FLOAT_EQ (calls[1].parameters[kFilterFreq].value, legalPlain (kFilterFreq, 20.0f / 127.0f)) << "the later of the two";
    EXPECT_FLOAT_EQ (calls[2].parameters[kFilterFreq].value, legalPlain (kFilterFreq, 64.0f / 127.0f));
}

TEST_F (AudioRoadTest, AnEmptyBlockRunsNoSegmentButStillTellsTheHost)
{
    processor->prepareToPlay (48000.0, 512);
    mapController (kFilterFreqController, static_cast<int> (kFilterFreq));
    // A local object the processor points to, so it is taken off again at the end of the test,
    // before it goes out of scope.
    ProcessorListenerLog listener;
    processor->addListener (&listener);

    const auto before = processor->parameters[kFilterFreq]->getPlainValue();
    juce::MidiBuffer midi;
    // With no samples there is no segment to carry this message's value, so the parameter must
    // stay as it was even though the host is notified.
    addController (midi, 0, kFilterFreqController, 90);
    const auto calls = processBlock (0, midi);

    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (processor->parameters[kFilterFreq]->getPlainValue(), before) << "no segment applies the change";

    // The notices arrive through the message loop, so it is pumped until three are there. The
    // check for exactly three afterwards catches surplus ones that came along.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.eventsFor (static_cast<int> (kFilterFreq)).size() >= 3; }));
    const auto heard = listener.eventsFor (static_cast<int> (kFilterFreq));
    ASSERT_EQ (heard.size(), 3u);
    EXPECT_EQ (heard[0].kind, 'b');
    EXPECT_EQ (heard[1].kind, 'e');
    EXPECT_EQ (heard[2].kind, 'v');
    // The value notice comes last and carries the parameter's current value, here the unchanged
    // one.
    EXPECT_EQ (heard[2].value, processor->parameters[kFilterFreq]->getValue());
    processor->removeListener (&listener);
}

TEST_F (AudioRoadTest, AMappedChangeReachesTheHostAsOneGestureOnTheMessageThread)
{
    processor->prepareToPlay (48000.0, 256);
    mapController (kFilterFreqController, static_cast<int> (kFilterFreq));
    ProcessorListenerLog listener;
    processor->addListener (&listener);

    juce::MidiBuffer midi;
    // Two changes of one parameter in the same block are to reach the host as one group of three
    // events, with the value as the second message left it.
    addController (midi, 10, kFilterFreqController, 64);
    addController (midi, 20, kFilterFreqController, 65);
    processBlock (256, midi);
    // Checked before the message loop is pumped: a notice sent from inside processBlock() would
    // already be in the list.
    EXPECT_TRUE (listener.events.empty()) << "the audio thread tells no listener itself";

    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.eventsFor (static_cast<int> (kFilterFreq)).size() >= 3; }));
    const auto heard = listener.eventsFor (static_cast<int> (kFilterFreq));
    ASSERT_EQ (heard.size(), 3u);
    EXPECT_EQ (heard[2].value, processor->parameters[kFilterFreq]->getValue());
    EXPECT_EQ (processor->undoManager.canUndo(), false) << "MIDI changes make no undo step";
    processor->removeListener (&listener);
}

TEST_F (AudioRoadTest, HostBypassTellsTheEngineMasterOffWhileTheParameterStaysOn)
{
    processor->prepareToPlay (48000.0, 512);
    mapController (kFilterFreqController, static_cast<int> (kFilterFreq));
    ASSERT_EQ (processor->parameters[kMasterOnOff]->getPlainValue(), 1.0f);

    juce::MidiBuffer midi;
    // The mapped message cuts the bypassed block in two, which shows that the master is reported
    // as off in every segment and not just in the first.
    addController (midi, 128, kFilterFreqController, 64);
    const auto bypassed = processBlock (256, midi, true);
    ASSERT_EQ (bypassed.size(), 2u);
    for (const auto& call : bypassed)
        EXPECT_EQ (call.parameters[kMasterOnOff].value, 0.0f);
    // Bypass changes what the engine is told, not the parameter, so the host's own view of the
    // switch stays at 1.
    EXPECT_EQ (processor->parameters[kMasterOnOff]->getPlainValue(), 1.0f);
    EXPECT_EQ (processor->getBypassState().value, juce::LMXAudioProcessor::kBypassed);

    // An ordinary block straight afterwards brings the engine back to the parameter's value, with
    // nothing to reset in between.
    const auto active = processBlock (256);
    ASSERT_EQ (active.size(), 1u);
    EXPECT_EQ (active[0].parameters[kMasterOnOff].value, 1.0f);
    EXPECT_EQ (processor->getBypassState().value, juce::LMXAudioProcessor::kActive);
}

TEST_F (AudioRoadTest, ResetMetersPressedAndReleasedBetweenBlocksReachesTheEngineAsOneThenZero)
{
    processor->prepareToPlay (48000.0, 256);
    // Runs the starting values through one block first, so that the count of 0 is the baseline for
    // the press that follows.
    processBlock (256);
    ASSERT_EQ (processor->log->resetMetersCalls, 0);

    // Both changes fall between two blocks, so the value alone reads 0 before and after and would
    // hide the press.
    processor->parameters[kResetMeters]->setValue (1.0f);
    processor->parameters[kResetMeters]->setValue (0.0f);
    const auto calls = processBlock (256);

    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (processor->log->resetMetersCalls, 1) << "the engine saw the rising edge";
    // The value is already back at 0; the press survives in the two edge flags, which are both set
    // for this one call.
    EXPECT_EQ (calls[0].parameters[kResetMeters].value, 0.0f);
    EXPECT_TRUE (calls[0].parameters[kResetMeters].rose);
    EXPECT_TRUE (calls[0].parameters[kResetMeters].fell);

    processBlock (256);
    EXPECT_EQ (processor->log->resetMetersCalls, 1) << "nothing more while it stays at 0";
}

TEST_F (AudioRoadTest, TransportGoesToTheEngineOncePerBlockWithTimeAndPositionPerSegment)
{
    processor->prepareToPlay (48000.0, 512);
    mapController (kFilterFreqController, static_cast<int> (kFilterFreq));

    playHead.reporting = true;
    playHead.position.setIsPlaying (true);
    playHead.position.setBpm (120.0);
    // Eight beats at 120 a minute last 4 s, so the position and the time given here agree with
    // each other.
    playHead.position.setPpqPosition (8.0);
    playHead.position.setTimeInSeconds (4.0);
    playHead.position.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (25));

    juce::MidiBuffer midi;
    addController (midi, 240, kFilterFreqController, 64);
    const auto calls = processBlock (480, midi);

    ASSERT_EQ (calls.size(), 2u);
    EXPECT_TRUE (calls[0].playing);
    // 3 is the code for a base rate of 25, as the table in FrameRatesBecomeTheirCodes also has it.
    EXPECT_EQ (calls[0].frameRate, 3u);
    EXPECT_DOUBLE_EQ (calls[0].ppq, 8.0);
    EXPECT_DOUBLE_EQ (calls[0].bpm, 120.0);
    // 240 samples at 48 kHz are 5 ms, a hundredth of a beat at 120 beats per minute.
    EXPECT_DOUBLE_EQ (calls[1].timeInSeconds, 4.0 + 240.0 / 48000.0);
    EXPECT_DOUBLE_EQ (calls[1].ppq, 8.0 + (240.0 / 48000.0) * 120.0 / 60.0);
}

TEST_F (AudioRoadTest, FrameRatesBecomeTheirCodes)
{
    processor->prepareToPlay (48000.0, 64);
    playHead.reporting = true;

    struct Case
    {
        int base;
        bool pullDown, drop;
        uint32_t code;
    };
    // The two flags choose among the codes of one base rate: 30 gives 6 plain, 7 with drop, 4 with
    // pull-down and 5 with both. At 25 the drop flag changes nothing and the code stays 3. A base
    // of 23 has no code and falls back to 0.
    const Case cases[] = {
        { 24, false, false, 2 }, { 24, true, false, 1 }, { 25, false, true, 3 }, { 30, false, false, 6 },
        { 30, false, true, 7 }, { 30, true, false, 4 }, { 30, true, true, 5 }, { 48, false, false, 9 },
        { 48, true, false, 8 }, { 50, true, false, 10 }, { 60, false, false, 13 }, { 60, false, true, 14 },
        { 60, true, false, 11 }, { 60, true, true, 12 }, { 100, false, false, 15 }, { 120, false, false, 18 },
        { 120, false, true, 19 }, { 120, true, false, 16 }, { 120, true, true, 17 }, { 23, false, false, 0 },
    };

    // One prepared processor serves all rows, so a new frame rate must be picked up by the very
    // next block.
    for (const auto& c : cases)
    {
        playHead.position.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (c.base).withPullDown (c.pullDown).withDrop (c.drop));
        const auto calls = processBlock (64);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].frameRate, c.code) << c.base << (c.pullDown ? " pull-down" : "") << (c.drop ? " drop" : "");
    }
}

TEST_F (AudioRoadTest, ATempoWithoutAPositionReachesNeitherTheEngineNorTheEditor)
{
    ScopedEditorCallbacks restore;
    tempos.clear();
    juce::LMXAudioProcessor::editorCallbacks.hostTempo = [] (juce::LMXAudioProcessorEditor*, double ppq, double bpm) { tempos.emplace_back (ppq, bpm); };

    processor->prepareToPlay (48000.0, 64);
    // Opens the ring as an editor would, so that a tempo has somewhere to go and an empty list
    // really means that none was sent.
    processor->timerFIFO.open();
    playHead.reporting = true;
    playHead.position.setBpm (133.0);

    auto calls = processBlock (64);
    ASSERT_EQ (calls.size(), 1u);
    // The engine gets 0 and not 133, because a tempo is passed on together with a position or not
    // at all.
    EXPECT_EQ (calls[0].bpm, 0.0);
    // The callback installed above ignores its editor pointer, so the ring can be drained without
    // an editor.
    processor->timerFIFO.drain (nullptr);
    EXPECT_TRUE (tempos.empty());

    // The tempo set before is still in the play head; adding the position completes the pair, and
    // the next block delivers both.
    playHead.position.setPpqPosition (2.5);
    calls = processBlock (64);
    EXPECT_EQ (calls[0].bpm, 133.0);
    processor->timerFIFO.drain (nullptr);
    ASSERT_EQ (tempos.size(), 1u);
    EXPECT_EQ (tempos[0], std::make_pair (2.5, 133.0));
}

TEST_F (AudioRoadTest, TheTransportStartingAsksAnOpenEditorForOneFullRedraw)
{
    ScopedEditorCallbacks restore;
    redraws = 0;
    positions.clear();
    juce::LMXAudioProcessor::editorCallbacks.redrawSketch = [] (juce::LMXAudioProcessorEditor*) { ++redraws; };
    juce::LMXAudioProcessor::editorCallbacks.transportPosition = [] (juce::LMXAudioProcessorEditor*, double ppq, double bpm) { positions.emplace_back (ppq, bpm); };

    processor->prepareToPlay (48000.0, 64);
    playHead.reporting = true;
    playHead.position.setIsPlaying (false);
    // A stopped block comes first so that the next one is a change from stopped to playing. It
    // runs before the ring is opened and leaves nothing in it.
    processBlock (64);

    processor->renderFIFO.open();
    playHead.position.setIsPlaying (true);
    processBlock (64);
    processBlock (64);   // still playing: no second request
    processor->renderFIFO.drain (nullptr);
    EXPECT_EQ (redraws, 1);

    playHead.position.setIsPlaying (false);
    processBlock (64);
    processor->renderFIFO.drain (nullptr);
    EXPECT_EQ (redraws, 1) << "stopping queues a callable that does nothing";
    EXPECT_TRUE (positions.empty()) << "no tempo and position were reported";

    // The transport now starts while the ring is closed. Opening it again must not bring that
    // start back, so the count stays at 1.
    processor->renderFIFO.close();
    playHead.position.setIsPlaying (true);
    processBlock (64);
    processor->renderFIFO.open();
    processor->renderFIFO.drain (nullptr);
    EXPECT_EQ (redraws, 1) << "nothing is queued while no editor consumes the ring";
}

TEST_F (AudioRoadTest, AnOpenEditorsSketchHearsOfTheTransportOnlyWhenItChanges)
{
    // A stopped transport that the host reports in every block, as hosts do: each task queued
    // for the sketch asks the editor for a frame, and the same position again shows nothing new.
    ScopedEditorCallbacks restore;
    positions.clear();
    juce::LMXAudioProcessor::editorCallbacks.transportPosition = [] (juce::LMXAudioProcessorEditor*, double ppq, double bpm) { positions.emplace_back (ppq, bpm); };
    using Pair = std::pair<double, double>;

    processor->prepareToPlay (48000.0, 64);
    playHead.reporting = true;
    playHead.position.setIsPlaying (false);
    playHead.position.setBpm (120.0);
    playHead.position.setPpqPosition (4.0);
    // Drains once after all n blocks and not after each, so a task queued by every block would
    // show up as n entries.
    const auto blocks = [&] (int n) {
        for (int i = 0; i < n; ++i)
            processBlock (64);
        processor->renderFIFO.drain (nullptr);
    };

    processor->renderFIFO.open();
    blocks (10);
    EXPECT_EQ (positions, (std::vector<Pair> { { 4.0, 120.0 } })) << "the standing transport, once";

    struct Change
    {
        const char* what;
        double bpm, ppq;
    };
    // Each row is compared with the one before it: the first changes the tempo alone, the second
    // the position alone and the third both, so a check that watched just one of the two would
    // fail here.
    const Change changes[] = { { "a new tempo", 133.0, 4.0 }, { "a new position", 133.0, 6.5 }, { "both back", 120.0, 4.0 } };
    for (const auto& c : changes)
    {
        positions.clear();
        playHead.position.setBpm (c.bpm);
        playHead.position.setPpqPosition (c.ppq);
        blocks (5);
        EXPECT_EQ (positions, (std::vector<Pair> { { c.ppq, c.bpm } })) << c.what;
    }

    // Another editor, attached with no block between the last one's close and its opening,
    // knows nothing of the transport yet.
    positions.clear();
    // The transport is still at 4.0 and 120.0 and has been reported already. Reopening the ring
    // has to make the processor forget that, or a new editor would show nothing until the next
    // change.
    processor->renderFIFO.close();
    processor->renderFIFO.open();
    blocks (3);
    EXPECT_EQ (positions, (std::vector<Pair> { { 4.0, 120.0 } })) << "a new editor";

    // A task the full ring dropped is sent again with the next block.
    positions.clear();
    playHead.position.setBpm (90.0);
    int filler = 0;
    // Pushes empty callables until the ring refuses one, so that the next block's task finds no
    // room. The count shows that it takes one less than kCapacity.
    while (processor->renderFIFO.push ([] (juce::LMXAudioProcessorEditor*) {}))
        ++filler;
    ASSERT_EQ (filler, LMXFunctionFIFO<juce::LMXAudioProcessorEditor>::kCapacity - 1);
    processBlock (64);
    processor->renderFIFO.drain (nullptr);
    // The drain ran the fillers alone, as the block's task was refused. A refused task must not be
    // remembered as sent, or the new tempo would be lost.
    EXPECT_TRUE (positions.empty());
    // The first of these two blocks sends the position again and the second stays quiet, so one
    // entry is expected and not two.
    blocks (2);
    EXPECT_EQ (positions, (std::vector<Pair> { { 4.0, 90.0 } })) << "after a full ring";
    processor->renderFIFO.close();
}

TEST_F (AudioRoadTest, TheDSPLoadIsTheRunningMeanOfEachBlocksShareOfRealTime)
{
    using namespace std::chrono;
    juce::LMXAudioProcessor::CPUUsage usage;
    // The times are made up and passed in, so the percentages below come out the same however fast
    // the machine is.
    const auto t0 = juce::LMXAudioProcessor::CPUUsage::Clock::time_point {};

    usage.begin (t0);
    usage.end (t0 + milliseconds (2), 480, 48000.0);
    EXPECT_EQ (usage.load.load(), -1.0f) << "off until the diagnostics enable it";

    usage.enabled = true;
    // 2 ms for 480 samples at 48 kHz (10 ms of audio): 2 x 48000 / 480 x 0.1 = 20 %.
    usage.begin (t0);
    usage.end (t0 + milliseconds (2), 480, 48000.0);
    EXPECT_FLOAT_EQ (usage.load.load(), 20.0f);

    // 1 ms for the same block is 10 %: the mean of 20 and 10.
    usage.begin (t0);
    usage.end (t0 + milliseconds (1), 480, 48000.0);
    EXPECT_FLOAT_EQ (usage.load.load(), 15.0f);

    // The diagnostics ask for a restart: the next block's share stands alone.
    usage.load = -1.0f;
    usage.begin (t0);
    // Half a millisecond for 960 samples at 96 kHz, which last 10 ms, is 5 %. Had the earlier
    // blocks still counted, the mean of 20, 10 and 5 would be about 11.7.
    usage.end (t0 + microseconds (500), 960, 96000.0);
    EXPECT_FLOAT_EQ (usage.load.load(), 5.0f);

    processor->prepareToPlay (48000.0, 256);
    processor->dspUsage->enabled = true;
    processBlock (256);
    // A real block's load can't be predicted; it is enough that it has left the -1 that stands for
    // no measurement.
    EXPECT_GE (processor->dspUsage->load.load(), 0.0f);
}

TEST_F (AudioRoadTest, ABlockLargerThanPreparedRunsInPiecesOfThePreparedSize)
{
    processor->prepareToPlay (48000.0, 256);
    processor->log->gain = 0.5f;
    playHead.reporting = true;
    playHead.position.setIsPlaying (true);
    playHead.position.setTimeInSeconds (1.0);

    // 600 samples against a prepared size of 256 make pieces of 256, 256 and 88, the last starting
    // at sample 512.
    auto buffer = makeRampBuffer (2, 600);
    const auto original = buffer;
    juce::MidiBuffer midi;
    process (buffer, midi);

    const auto calls = processor->log->hostRateCalls();
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0].numSamples, 256u);
    EXPECT_EQ (calls[1].numSamples, 256u);
    EXPECT_EQ (calls[2].numSamples, 88u);
    EXPECT_DOUBLE_EQ (calls[2].timeInSeconds, 1.0 + 512.0 / 48000.0);

    // Checks both channels over the whole block, since a piece written to the wrong place or left
    // out would show as a sample that is not half its input.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 600; ++i)
            ASSERT_FLOAT_EQ (buffer.getSample (c, i), 0.5f * original.getSample (c, i)) << c << ", " << i;
}

TEST_F (AudioRoadTest, ALongHostBlockRunsInPiecesOnTheGridOfTheProcessorsBlockAndAtEachMappedChange)
{
    // A host of the processor's block size would cut at 2048, 4096, 6144, 8192 and at the two
    // changes; one host block of 10,000 samples is cut the same way, with the times following,
    // and not into pieces of the processor's size counted from each change.
    constexpr uint32_t block = juce::LMXAudioProcessor::kMaxInternalBlockSize;
    static_assert (block == 2048, "the cuts below are worked out for 2048");
    processor->prepareToPlay (48000.0, 65536);
    mapController (kFilterFreqController, static_cast<int> (kFilterFreq));
    playHead.reporting = true;
    playHead.position.setIsPlaying (true);
    playHead.position.setTimeInSeconds (2.0);

    juce::MidiBuffer midi;
    addController (midi, 3000, kFilterFreqController, 40);
    addController (midi, 5000, kFilterFreqController, 90);
    const auto calls = processBlock (10000, midi);

    // The multiples of 2048 and the two changes merged in order, with the end of the block last.
    // The pieces are 2048, 952, 1096, 904, 1144, 2048 and 1808 samples long, one fewer than the
    // entries here.
    const uint32_t starts[] = { 0, 2048, 3000, 4096, 5000, 6144, 8192, 10000 };
    ASSERT_EQ (calls.size(), std::size (starts) - 1);
    for (std::size_t p = 0; p + 1 < std::size (starts); ++p)
    {
        EXPECT_EQ (calls[p].numSamples, starts[p + 1] - starts[p]) << p;
        EXPECT_DOUBLE_EQ (calls[p].timeInSeconds, 2.0 + starts[p] / 48000.0) << p;
    }
    // The piece from 2048 to 3000 comes before the first change and keeps the old value.
    EXPECT_FLOAT_EQ (calls[1].parameters[kFilterFreq].value, calls[0].parameters[kFilterFreq].value);
    EXPECT_FLOAT_EQ (calls[2].parameters[kFilterFreq].value, legalPlain (kFilterFreq, 40.0f / 127.0f));
    // This piece starts at 4096 because of the grid and not because of a message, so it carries on
    // with the value set at 3000.
    EXPECT_FLOAT_EQ (calls[3].parameters[kFilterFreq].value, legalPlain (kFilterFreq, 40.0f / 127.0f));
    EXPECT_FLOAT_EQ (calls[4].parameters[kFilterFreq].value, legalPlain (kFilterFreq, 90.0f / 127.0f));
}

TEST_F (AudioRoadTest, AnOnOffSwitchInsideALongHostBlockTakesEffectWithinOneProcessorBlock)
{
    // The engine halves its input and has no latency, so the dry signal is the input itself:
    // the switch has taken effect at the first sample that is no longer half the input.
    constexpr int block = static_cast<int> (juce::LMXAudioProcessor::kMaxInternalBlockSize);
    // Used below to work out where the output must be fully dry.
    constexpr int fade = 2400;   // 50 ms at 48 kHz
    constexpr int masterController = 30;

    struct Case
    {
        const char* what;
        int hostBlock;
        // Both offsets count from the start of the whole signal, not of a host block.
        int offAt;    // asked for by a mapped controller; -1: not switched off
        int onAt;
    };
    const Case cases[] = {
        { "off inside one host block of 65,536", 65536, 40000, -1 },
        { "back on long after an earlier fade, inside one host block", 65536, 1000, 40000 },
        { "back on at the start of a host block of 40,000 after a fade ended inside the one before", 40000, 0, 40000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case, so that no fade or switch position carries over. It gets
        // no play head, which this test doesn't need.
        processor = std::make_unique<RecordingProcessor>();
        processor->log->gain = 0.5f;
        processor->prepareToPlay (48000.0, c.hostBlock);
        mapController (masterController, static_cast<int> (kMasterOnOff));

        constexpr int total = 65536 + 40000;
        const auto input = makeRampBuffer (2, total);
        std::vector<float> output;
        // Cuts the 105,536 samples into host blocks, the last one shorter: 65,536 and 40,000, or
        // 40,000 twice and then 25,536.
        for (int start = 0; start < total; start += c.hostBlock)
        {
            const int length = std::min (c.hostBlock, total - start);
            juce::AudioBuffer<float> buffer (2, length);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input, ch, start, length);
            juce::MidiBuffer midi;
            // Sends the message in the block that holds the offset, counted from that block's
            // start. An offset of -1 lies before every block and so sends nothing.
            if (c.offAt >= start && c.offAt < start + length)
                addController (midi, c.offAt - start, masterController, 0);
            if (c.onAt >= start && c.onAt < start + length)
                addController (midi, c.onAt - start, masterController, 127);
            process (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
        }

        // Finds the first sample at or after `from` that is not exactly `gain` times the input, or
        // returns `total` if there is none, which then fails the upper limits below.
        const auto firstChangeFrom = [&] (int from, float gain)
        {
            for (int i = from; i < total; ++i)
                if (output[static_cast<std::size_t> (i)] != gain * input.getSample (0, i))
                    return i;
            return total;
        };

        const int off = firstChangeFrom (0, 0.5f);
        ASSERT_GE (off, c.offAt);
        // The switch may wait for the processor's next block boundary but not for the end of the
        // host block: switched off at 40,000, the output has to change before 42,048.
        EXPECT_LT (off, c.offAt + block);
        if (c.onAt < 0)
            continue;

        // Dry once the fade is over, until switching back on.
        const int dryFrom = c.offAt + fade + block;
        // The fade starts less than one block after the switch and lasts 2400 samples, so from
        // offAt + 2400 + 2048 on the output is dry. For a switch at 1000 that is sample 5448, well
        // before the one at 40,000.
        ASSERT_LT (dryFrom, c.onAt);
        // Dry output equals the input, so the first sample that differs from it is where the fade
        // back to the engine begins.
        const int on = firstChangeFrom (dryFrom, 1.0f);
        EXPECT_GE (on, c.onAt);
        EXPECT_LT (on, c.onAt + block);
    }
}

TEST_F (AudioRoadTest, AnEngineThatFailsInABlockLetsThatBlockThroughDry)
{
    processor->prepareToPlay (48000.0, 128);
    processor->log->gain = 0.25f;
    processor->log->throwInProcess = true;

    auto buffer = makeRampBuffer (2, 128);
    const auto original = buffer;
    juce::MidiBuffer midi;
    // The failure must stay inside processBlock(), because a host has no use for an exception on
    // its audio thread.
    EXPECT_NO_THROW (processor->processBlock (buffer, midi));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

    processor->log->throwInProcess = false;
    // The buffer still holds the dry input from the failed block, so the original serves as the
    // reference again. The engine is back at work without a new prepareToPlay().
    processor->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 64), 0.25f * original.getSample (0, 64));
}

TEST_F (AudioRoadTest, MonoInStereoOutFillsBothOutputs)
{
    ASSERT_TRUE (setLayout (*processor, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()));
    processor->prepareToPlay (48000.0, 128);

    // The buffer has the two output channels while the input is mono, so only channel 0 is filled;
    // channel 1 starts at zero and has to be written by the processor.
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    for (int i = 0; i < 128; ++i)
        buffer.setSample (0, i, 0.001f * static_cast<float> (i));
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    for (int i = 0; i < 128; ++i)
    {
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), 0.001f * static_cast<float> (i));
        ASSERT_FLOAT_EQ (buffer.getSample (1, i), 0.001f * static_cast<float> (i));
    }
}

TEST_F (AudioRoadTest, ANoteOffSetsAGainToZeroDecibels)
{
    processor->prepareToPlay (48000.0, 128);
    auto map = processor->pluginState.getMidiMap();
    map[{ kMidiNote, 60 }] = static_cast<int> (kOutputGain);
    processor->publishMidiMapToAudio (map);
    // Moves the gain well away from 0 dB first, so that the result below can only come from the
    // note-off.
    processor->parameters[kOutputGain]->setValue (0.9f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, 60, 0.5f), 10);
    processBlock (128, midi);
    EXPECT_EQ (processor->parameters[kOutputGain]->getPlainValue(), 0.0f);
}

TEST_F (AudioRoadTest, SwitchingHQModeWhilePlayingReportsTheNewLatencyAndConfiguration)
{
    // Different latencies for the two rates, so that the reported figure shows which engine is in
    // use.
    processor->log->hostRateLatency = 10;
    processor->log->oversampledLatency = 40;
    processor->prepareToPlay (48000.0, 256);
    for (int i = 0; i < 3; ++i)
        processBlock (256);
    EXPECT_EQ (processor->getLatencySamples(), 10);
    // Reads what has been published so far before the switch is asked for, as the read at the end
    // is meant to find the configuration after it.
    processor->timerAudioParams.read();

    processor->parameters[13]->setValue (1.0f);
    const auto& holder = *processor->getEngineHolder();
    // Blocks go on until the worker has built the standby and released the old engine; how
    // many that takes depends on the machine's load, so the end is a deadline of seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Waits for both conditions, as the HQ engine can be active while the swap is still being
    // finished. The blocks have to keep running, because the fade and the swap take place in them.
    while (! (holder.isHqActive() && ! holder.isSwapPending()) && std::chrono::steady_clock::now() < deadline)
    {
        processBlock (256);
        std::this_thread::yield();
    }
    ASSERT_TRUE (holder.isHqActive());

    // 40 samples at twice the rate, plus the converters' 84 host samples at 48 kHz.
    EXPECT_EQ (processor->getLatencySamples(), 40 / 2 + 84);
    const auto* record = processor->timerAudioParams.read();
    ASSERT_NE (record, nullptr);
    // Twice the host's rate, and for the same reason a block of 2 x 256 = 512 samples.
    EXPECT_EQ (record->internalSampleRate, 96000.0);
    EXPECT_EQ (record->internalBlockSize, 512u);
    EXPECT_EQ (record->latencySamples, 40 / 2 + 84);
}

TEST_F (AudioRoadTest, TheEnginesFollowTheHostsRenderModeFromTheNextBlockOnWithoutAPrepare)
{
    // Hosts switch offline rendering on a prepared plug-in: LV2's free-wheeling port, VST3's
    // process mode of each block. Every piece of the next block runs offline, an engine swapped
    // in offline stays offline, and back in real time the next block is real time again.
    processor->prepareToPlay (48000.0, 256);
    EXPECT_FALSE (processBlock (256)[0].nonRealtime);

    processor->setNonRealtime (true);
    // 600 samples run as 256, 256 and 88, so the three calls show that the mode reaches each piece
    // and not just the first.
    auto calls = processBlock (600);
    ASSERT_EQ (calls.size(), 3u);
    for (const auto& call : calls)
        EXPECT_TRUE (call.nonRealtime);

    processor->parameters[13]->setValue (1.0f);
    const auto& holder = *processor->getEngineHolder();
    // Offline the switch waits for its engine, whatever the worker's speed: the fade-out's 2400
    // samples end in the tenth block, and the eleventh swaps.
    for (int b = 0; b < 11; ++b)
        processBlock (256);
    ASSERT_TRUE (holder.isHqActive());
    processor->log->calls.clear();
    processBlock (256);
    ASSERT_FALSE (processor->log->calls.empty());
    // Looks at the last raw call, to show that it is the swapped-in oversampled engine that runs,
    // and runs offline.
    EXPECT_TRUE (processor->log->calls.back().oversampled);
    EXPECT_TRUE (processor->log->calls.back().nonRealtime);

    processor->setNonRealtime (false);
    processor->log->calls.clear();
    processBlock (256);
    ASSERT_FALSE (processor->log->calls.empty());
    EXPECT_FALSE (processor->log->calls.back().nonRealtime);
    EXPECT_FALSE (holder.isNonRealtime());
}

TEST (OfflineRender, AnHQSwitchGivesTheSameOutputOnEveryRenderWithoutSilentBlocks)
{
    // The product's own engine, rendered offline three times with "HQ Mode" switched on during
    // the render: the standby engine is built on the worker while blocks rush past, and each
    // render used to fall silent for as long as that build happened to take.
    ScopedTemporaryHome home;
    constexpr int blockSize = 512;
    constexpr int blocks = 60;
    constexpr int switchBlock = 8;

    auto render = []
    {
        // Built anew for each render, so that the three start from the same state and any
        // difference comes from the timing of the switch.
        juce::LMXAudioProcessor processor;
        processor.setNonRealtime (true);
        processor.prepareToPlay (48000.0, blockSize);

        std::vector<float> output;
        for (int b = 0; b < blocks; ++b)
        {
            if (b == switchBlock)
                processor.parameters[13]->setValueNotifyingHost (1.0f);

            juce::AudioBuffer<float> buffer (2, blockSize);
            // The phase runs on from block to block, so the block edges add no jumps; the second
            // channel has twice the frequency of the first.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.5f * std::sin (0.02f * static_cast<float> ((b * blockSize + i) * (c + 1))));
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        // Without this, three renders in which the switch never happened would be equal too and
        // prove nothing.
        EXPECT_TRUE (processor.getEngineHolder()->isHqActive());
        return output;
    };

    const auto first = render();
    // Compares floats exactly: a swap just one sample earlier or later would already be a
    // difference.
    EXPECT_EQ (render(), first);
    EXPECT_EQ (render(), first);

    // Silent: only where the fades meet, never a whole block.
    int longestSilence = 0;
    // `run` counts zero samples in a row and starts over at the first that isn't zero, so silence
    // is also found when it crosses a block edge.
    for (int i = 0, run = 0; i < static_cast<int> (first.size()); ++i)
    {
        run = first[static_cast<std::size_t> (i)] == 0.0f ? run + 1 : 0;
        longestSilence = std::max (longestSilence, run);
    }
    EXPECT_LT (longestSilence, blockSize);
}

TEST (LongHostBlocks, SoundLikeHostBlocksOfTheProcessorsSizeWithMappedChangesAndSwitchesInside)
{
    // The product's engine, once in host blocks of 65,536 samples and once in blocks of the
    // processor's own size, with the same audio and the same mapped controller messages moving
    // "Filter Freq" and "Output Gain" and switching "Master On/Off" and "Lim/Sat On/Off" inside
    // the long blocks, while "HQ Mode" switches on (first long block) and off (second): the
    // output must be the same, sample for sample.
    ScopedTemporaryHome home;
    constexpr int block = static_cast<int> (juce::LMXAudioProcessor::kMaxInternalBlockSize);
    constexpr int longBlock = 65536;
    constexpr int warmUp = block;
    // 2048 + 2 x 65,536 = 133,120 samples: one short block to get going, then one long stretch for
    // each position of "HQ Mode".
    constexpr int total = warmUp + 2 * longBlock;

    struct Mapping
    {
        int controller;
        int parameter;
    };
    const Mapping mappings[] = { { 20, kParamFilterFreq }, { 21, kParamOutputGain }, { 30, kParamMasterOnOff }, { 31, kParamLimSatOnOff } };

    struct Message
    {
        int offset;   // in the long block
        int controller;
        int value;
    };
    // None of the offsets is a multiple of 2048, so all the changes fall inside a block of the
    // short render. At 20,000 two parameters change at the same sample.
    const Message messages[] = {
        { 700, 20, 30 },   { 5000, 30, 0 },     { 9000, 30, 127 },  { 12345, 31, 0 },  { 20000, 20, 100 },
        { 20000, 21, 90 }, { 30001, 31, 127 },  { 41000, 30, 0 },   { 43455, 30, 127 }, { 60000, 21, 64 },
    };

    juce::AudioBuffer<float> input (2, total);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            input.setSample (c, i, 0.7f * std::sin (0.031f * static_cast<float> (i * (c + 1))) + 0.3f * std::sin (0.0007f * static_cast<float> (i)));

    const auto render = [&] (int hostBlock)
    {
        juce::LMXAudioProcessor processor;
        processor.setNonRealtime (true);   // the switches of "HQ Mode" wait for their engine
        // The parameters take normalised values from a host, so plain ones are converted first.
        const auto setPlain = [&processor] (uint32_t index, float plain)
        { processor.parameters[index]->setValueNotifyingHost (normaliseParameterValue (index, plain)); };
        setPlain (kParamFilterType, 2.0f);
        setPlain (kParamFilterResonance, 12.0f);
        setPlain (kParamLimSatThreshold, -12.0f);
        processor.prepareToPlay (48000.0, hostBlock);
        // Even when prepared for 65,536 samples the engines are set up for 2048, which is what
        // lets the two renders run in the same pieces.
        EXPECT_EQ (processor.getEngineHolder()->getHostConfig().maxBlockSize, static_cast<uint32_t> (block));

        auto map = processor.pluginState.getMidiMap();
        for (const auto& m : mappings)
            map[{ kMidiController, m.controller }] = m.parameter;
        processor.pluginState.setMidiMap (map);
        processor.publishMidiMapToAudio (map);

        // Starts as a copy of the input and is processed in place, so the input stays intact for
        // the second render.
        juce::AudioBuffer<float> output (input);
        const auto run = [&] (int start, int length)
        {
            // Refers to a stretch of `output` without copying it, so processBlock() writes its
            // result straight into place.
            juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), 2, start, length);
            juce::MidiBuffer midi;
            // The same messages are played in both long stretches, and none in the warm-up. The
            // message at 5000 has offset 5000 in a long block; in short blocks it lands in the one
            // starting at 4096 of the stretch, at offset 904.
            const int roundStart = start < warmUp + longBlock ? warmUp : warmUp + longBlock;
            for (const auto& m : messages)
                if (const int at = roundStart + m.offset; start >= warmUp && at >= start && at < start + length)
                    addController (midi, at - start, m.controller, m.value);
            processor.processBlock (piece, midi);
        };

        // The same short block in both renders, so that the first switch meets an engine that is
        // already running, at the same sample.
        run (0, warmUp);
        for (const float hq : { 1.0f, 0.0f })
        {
            // Set between two blocks, at a sample where both renders have a block boundary. A
            // switch inside the long block could not be made at the same place in both.
            processor.parameters[kParamHQMode]->setValueNotifyingHost (hq);
            const int roundStart = hq == 1.0f ? warmUp : warmUp + longBlock;
            for (int start = roundStart; start < roundStart + longBlock; start += hostBlock)
                run (start, std::min (hostBlock, roundStart + longBlock - start));
            // The swap has to be complete by the end of its stretch, otherwise the two renders
            // would not be covering the switch at all.
            EXPECT_EQ (processor.getEngineHolder()->isHqActive(), hq == 1.0f);
        }
        return output;
    };

    const auto inLongBlocks = render (longBlock);
    const auto inShortBlocks = render (block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_EQ (inLongBlocks.getSample (c, i), inShortBlocks.getSample (c, i)) << "channel " << c << ", sample " << i;
}
