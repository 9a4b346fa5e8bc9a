// The audio thread allocates nothing in steady processing: every heap call of this program goes
// through the counting functions of CountingHeap.h, and the count runs only on the thread that processes,
// only while it processes. Steady means a prepared instance with the product's engine, MIDI-mapped
// controller messages and a running transport in every block, and an editor consuming its rings.
//
// The sanitizers bring heap functions of their own, so under them this program checks nothing.

#include "ProcessorTestSupport.h"

#include "CountingHeap.h"

#include <thread>

using namespace plugin_test;

namespace
{
class AudioThreadAllocationTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
#if ! QVR_COUNTING_ALLOCATOR
        GTEST_SKIP() << "the sanitizers replace the heap functions";
#endif
        processor = std::make_unique<juce::LMXAudioProcessor>();
        processor->setPlayHead (&playHead);
        playHead.position.setIsPlaying (true);
        playHead.position.setBpm (120.0);
        playHead.position.setTimeInSeconds (0.0);
        playHead.position.setPpqPosition (0.0);
        playHead.position.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (25));

        processor->parameters[13]->setValue (GetParam() ? 1.0f : 0.0f);
        processor->prepareToPlay (48000.0, 512);
        ASSERT_NE (processor->getEngineHolder(), nullptr);

        LMXMidiMap map { { { kMidiController, 20 }, 2 }, { { kMidiController, 21 }, 9 }, { { kMidiNote, 60 }, 15 } };
        processor->pluginState.setMidiMap (map);
        processor->publishMidiMapToAudio (map);

        processor->timerFIFO.open();
        processor->renderFIFO.open();
        processor->dspUsage->enabled = true;
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->setPlayHead (nullptr);
        processor.reset();
    }

    /** One block with moving controllers, a note and the transport advancing; the heap calls
        it made on this thread. */
    long runBlock (int block)
    {
        const auto time = block * 512.0 / 48000.0;
        playHead.position.setTimeInSeconds (time);
        playHead.position.setPpqPosition (time * 2.0);

        midi.clear();
        addController (midi, 0, 20, block % 128);
        addController (midi, 200, 21, (block * 7) % 128);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 300);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 400);

        buffer.makeCopyOf (input, true);

        long calls = 0;
        {
            ScopedHeapCount counter;
            processor->processBlock (buffer, midi);
            calls = counter.calls();
        }

        // The editor's side and the message thread, outside the count.
        processor->timerFIFO.drain (nullptr);
        processor->renderFIFO.drain (nullptr);
        if (block % 8 == 0)
            pumpMessages (1);
        return calls;
    }

    ScopedTemporaryHome home;
    TestPlayHead playHead;
    std::unique_ptr<juce::LMXAudioProcessor> processor;
    const juce::AudioBuffer<float> input = makeRampBuffer (2, 512);
    juce::AudioBuffer<float> buffer = makeRampBuffer (2, 512);
    juce::MidiBuffer midi;
};
} // namespace

TEST_P (AudioThreadAllocationTest, SteadyProcessingMakesNoHeapCall)
{
    midi.ensureSize (4096);

    for (int block = 0; block < 40; ++block)
        runBlock (block);

    long total = 0;
    for (int block = 40; block < 240; ++block)
    {
        const auto calls = runBlock (block);
        EXPECT_EQ (calls, 0) << "block " << block;
        total += calls;
    }
    EXPECT_EQ (total, 0);
}

INSTANTIATE_TEST_SUITE_P (BothQualityModes, AudioThreadAllocationTest, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "HQ" : "HostRate"; });

TEST (CountingAllocator, SeesTheHeapCallsOfItsThread)
{
#if ! QVR_COUNTING_ALLOCATOR
    GTEST_SKIP() << "the sanitizers replace the heap functions";
#endif
    ScopedHeapCount counter;
    auto* p = new std::vector<int> (100);
    delete p;
    EXPECT_GE (counter.calls(), 4);
}

TEST (AudioThreadHostValues, AHostsValueToldOnTheAudioThreadMakesNoHeapCall)
{
#if ! QVR_COUNTING_ALLOCATOR
    GTEST_SKIP() << "the sanitizers replace the heap functions";
#endif
    // JUCE's VST3 wrapper sets the host's automation and tells the processor's listeners on the
    // audio thread. The first value after a pause asks the message thread, through a worker, to
    // deliver it; every round here is such a first value (the deliveries stop between rounds).
    ScopedTemporaryHome home;
    juce::LMXAudioProcessor processor;
    auto& mix = *processor.parameters[kParamFilterMix];
    for (int round = 1; round <= 20; ++round)
    {
        long calls = -1;
        std::thread audio ([&]
        {
            ScopedHeapCount counter;
            mix.setValueNotifyingHost (static_cast<float> (round) / 100.0f);
            mix.setValueNotifyingHost (static_cast<float> (round) / 50.0f);
            calls = counter.calls();
        });
        audio.join();
        EXPECT_EQ (calls, 0) << "round " << round;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! processor.parameterManager.isDeliveringParkedValues(); })) << "round " << round;
    }
}

TEST (AudioThreadHostPrograms, AProgramChosenOnTheAudioThreadMakesNoHeapCall)
{
#if ! QVR_COUNTING_ALLOCATOR
    GTEST_SKIP() << "the sanitizers replace the heap functions";
#endif
    // Ardour turns a MIDI program change into JUCE's setCurrentProgram on its audio thread, just
    // before the block: the choice and the block that hands it to the message thread. Every round
    // is a new hand-over.
    ScopedTemporaryHome home;
    juce::LMXAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int round = 1; round <= 20; ++round)
    {
        const auto program = round % processor.getNumPrograms();
        long calls = -1;
        std::thread audio ([&]
        {
            buffer.clear();
            ScopedHeapCount counter;
            processor.setCurrentProgram (program);
            processor.processBlock (buffer, midi);
            calls = counter.calls();
        });
        audio.join();
        EXPECT_EQ (calls, 0) << "round " << round;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.getCurrentProgram() == program; })) << "round " << round;
    }
}
