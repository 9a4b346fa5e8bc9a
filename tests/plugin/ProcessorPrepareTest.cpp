// Prepare and reset: when the engine holder is kept or rebuilt, the latency report, the channel
// rules of "Lim/Sat Stereo Link", reset's pushes, the configuration published to the editor and
// a prepare that fails.

#include <cmath>
#include <limits>
#include <malloc.h>

#include "ProcessorTestSupport.h"

using namespace plugin_test;

namespace
{
// Runs the processor through prepare, reset and processBlock, and checks what hosts, the editor
// and the engines see. Most tests use recording engines whose shared log supplies the latency and
// gain and counts resets, while a listener collects value and latency reports. Tests that depend
// on the product's engines build the plain processor instead. Engine latencies must be in the log
// before prepare, because an engine reads them in its constructor. The recurring question is
// whether a prepare keeps the engine holder, replaces it or leaves none, so tests compare holder
// pointers, build counts and weak references.
constexpr uint32_t kStereoLink = 12;
constexpr uint32_t kHQMode = 13;
constexpr uint32_t kResetMeters = 15;

// Gives each test its own home folder, listener and processor. The processor is built in SetUp,
// after the member `home` has redirected HOME.
class ProcessorPrepareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<RecordingProcessor>();
        // The two latencies differ so that the reported figure tells which engine is active: 32
        // for the host-rate engine, 64 / 2 + 84 = 116 for the oversampled one at 48 kHz.
        processor->log->hostRateLatency = 32;
        processor->log->oversampledLatency = 64;
        processor->addListener (&listener);
    }

    void TearDown() override
    {
        // This needs a live processor, so a test that destroys its own must put another in place
        // before it ends.
        processor->removeListener (&listener);
        processor.reset();
    }

    void processOneBlock (int samples = 64)
    {
        auto buffer = makeRampBuffer (2, samples);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    // Declared first, so it is destroyed last: HOME still points at the temporary folder while the
    // processor goes away.
    ScopedTemporaryHome home;
    ProcessorListenerLog listener;
    std::unique_ptr<RecordingProcessor> processor;
};

/** Restores the editor callbacks a test installs. */
struct ScopedEditorCallbacks
{
    ScopedEditorCallbacks() : saved (juce::LMXAudioProcessor::editorCallbacks) {}
    ~ScopedEditorCallbacks() { juce::LMXAudioProcessor::editorCallbacks = saved; }
    juce::LMXAudioProcessor::EditorCallbacks saved;
};

// At namespace scope so that a callback without captures can count in it. The test that uses it
// sets it to zero first.
int sketchResets = 0;
} // namespace

TEST_F (ProcessorPrepareTest, AnIdenticalPrepareOnlyResetsTheHolder)
{
    processor->prepareToPlay (48000.0, 512);
    // A raw pointer is kept for comparison, so the test takes no share in the holder's ownership.
    const auto* holder = processor->getEngineHolder().get();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (listener.latencyChanges, 1);
    EXPECT_EQ (processor->getLatencySamples(), 32);

    // Taken as a baseline, so the test does not depend on how many resets the first prepare
    // caused.
    const auto resetsBefore = processor->log->resets;
    bool drained = false;
    processor->uiToAudioFIFO.push ([&drained] (juce::LMXAudioProcessor*) { drained = true; });

    processor->prepareToPlay (48000.0, 512);

    EXPECT_EQ (processor->getEngineHolder().get(), holder);
    // A new holder could land at the address of a freed one, so the build count backs up the
    // pointer comparison.
    EXPECT_EQ (processor->holdersBuilt, 1);
    EXPECT_EQ (processor->log->resets, resetsBefore + 1);
    EXPECT_EQ (listener.latencyChanges, 1) << "no second latency report";
    EXPECT_FALSE (drained) << "the reuse path does not run the queued work";

    // The work queued before the second prepare was kept, not dropped: the next block runs it.
    processOneBlock();
    EXPECT_TRUE (drained);
}

TEST_F (ProcessorPrepareTest, AnotherRateOrBlockSizeBuildsANewHolder)
{
    struct Case
    {
        double rate;
        int block;
    };
    // The first case is the next double above 48000, so the rates must be compared exactly. A
    // tolerance would keep the old holder and fail here.
    const Case cases[] = { { std::nextafter (48000.0, 96000.0), 512 }, { 48000.0, 256 }, { 44100.0, 512 } };

    for (const auto& c : cases)
    {
        // Going back to the common setting may itself build a holder, so the count is read after
        // it. In the second pass this prepare builds the third holder and the case under test the
        // fourth.
        processor->prepareToPlay (48000.0, 512);
        const auto built = processor->holdersBuilt;
        processor->prepareToPlay (c.rate, c.block);
        EXPECT_EQ (processor->holdersBuilt, built + 1) << c.rate << " Hz, " << c.block;
        EXPECT_EQ (processor->getEngineHolder()->getHostConfig().sampleRate, c.rate);
        EXPECT_EQ (processor->getEngineHolder()->getHostConfig().maxBlockSize, static_cast<uint32_t> (c.block));
    }
}

TEST_F (ProcessorPrepareTest, StereoLinkIsHeldOffOutsideStereoToStereoAndComesBackAtItsDefault)
{
    auto& link = *processor->parameters[kStereoLink];
    link.setValue (1.0f);

    processor->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (link.isEnabled());
    EXPECT_FALSE (link.isHidden());
    EXPECT_EQ (link.getPlainValue(), 1.0f);

    ASSERT_TRUE (setLayout (*processor, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()));
    // Drops what was heard so far, so the single event expected below can only come from the
    // layout change's aftermath in prepare.
    listener.events.clear();
    processor->prepareToPlay (48000.0, 256);

    EXPECT_EQ (link.getPlainValue(), 0.0f);
    EXPECT_FALSE (link.isEnabled());
    EXPECT_FALSE (link.isHidden()) << "held off, but its control stays visible";
    const auto heard = listener.eventsFor (static_cast<int> (kStereoLink));
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard[0].kind, 'v');
    EXPECT_EQ (heard[0].value, 0.0f);

    // This attempt is lost, not stored for later: once the parameter is enabled again it stands at
    // its default, not at 1.
    link.setValue (1.0f);
    EXPECT_EQ (link.getPlainValue(), 0.0f) << "a held parameter ignores the host";

    ASSERT_TRUE (setLayout (*processor, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    listener.events.clear();
    processor->prepareToPlay (48000.0, 256);

    EXPECT_TRUE (link.isEnabled());
    EXPECT_EQ (link.getValue(), link.getDefaultValue());
    EXPECT_EQ (link.getPlainValue(), 0.0f);
    const auto reenabled = listener.eventsFor (static_cast<int> (kStereoLink));
    // The host gets a value report on re-enabling even though the plain value is 0 both before and
    // after.
    ASSERT_EQ (reenabled.size(), 1u);
    EXPECT_EQ (reenabled[0].value, link.getDefaultValue());
}

TEST_F (ProcessorPrepareTest, TheEnginesAreBuiltForTheHostsMaximumOrTheProcessorsBlockWhicheverIsSmaller)
{
    constexpr uint32_t ownBlock = juce::LMXAudioProcessor::kMaxInternalBlockSize;
    // The list straddles the processor's own block: that size and one sample more must both give
    // the same engine block.
    const int maxima[] = { 1, 300, static_cast<int> (ownBlock), static_cast<int> (ownBlock) + 1, 65536, 1048576 };

    for (const bool hq : { false, true })
    {
        for (const int maximum : maxima)
        {
            SCOPED_TRACE (testing::Message() << "host maximum " << maximum << (hq ? ", HQ" : ""));
            // A fresh processor per pass means no holder or latency is carried over. It also
            // brings a new log, so the latencies have to be set again.
            processor = std::make_unique<RecordingProcessor>();
            processor->log->hostRateLatency = 32;
            processor->log->oversampledLatency = 64;
            processor->parameters[kHQMode]->setValue (hq ? 1.0f : 0.0f);
            processor->prepareToPlay (48000.0, maximum);

            const auto expected = std::min (static_cast<uint32_t> (maximum), ownBlock);
            auto& holder = *processor->getEngineHolder();
            EXPECT_EQ (holder.getHostConfig().maxBlockSize, expected);
            EXPECT_EQ (holder.getHostInput().getNumSamples(), expected);
            // The oversampled engine handles two samples for each host sample: a maximum of 300
            // gives 300 at the host rate and 600 in HQ.
            EXPECT_EQ (processor->engine().internalBlockSize, hq ? 2 * expected : expected);
            EXPECT_EQ (processor->getLatencySamples(), hq ? 64 / 2 + 84 : 32);

            const auto* record = processor->timerAudioParams.read();
            ASSERT_NE (record, nullptr);
            EXPECT_EQ (record->hostBlockSize, static_cast<uint32_t> (maximum)) << "the diagnostics show the host's";
            EXPECT_EQ (record->internalBlockSize, processor->engine().internalBlockSize);
        }
    }
}

TEST_F (ProcessorPrepareTest, AnotherHostMaximumAboveTheProcessorsBlockKeepsTheHolderAndShowsTheNewMaximum)
{
    processor->prepareToPlay (48000.0, 4096);
    const auto* holder = processor->getEngineHolder().get();
    const auto resets = processor->log->resets;
    processor->timerAudioParams.read();

    // Both maxima are cut to the processor's block, so the engines' configuration is the same and
    // the holder can stay. The published record must still change, since it carries the host's
    // uncut figure.
    processor->prepareToPlay (48000.0, 1048576);
    EXPECT_EQ (processor->getEngineHolder().get(), holder);
    EXPECT_EQ (processor->holdersBuilt, 1);
    EXPECT_EQ (processor->log->resets, resets + 1);
    EXPECT_EQ (listener.latencyChanges, 1) << "the latency did not change";
    const auto* record = processor->timerAudioParams.read();
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->hostBlockSize, 1048576u);

    processor->prepareToPlay (48000.0, 1024);
    EXPECT_EQ (processor->holdersBuilt, 2) << "a maximum below the processor's block is the engines' block";
}

TEST (ProcessorMemory, TheHeapAPrepareTakesDoesNotGrowWithTheHostsMaximumBlock)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' heaps do not report what is in use";
#else
    // The product's engines, both qualities. What prepare adds to the heap in use: built for
    // the host's maximum, 2.8 kB per sample of it (2.8 GB at 1,048,576); now what a maximum of
    // the processor's block takes, whatever the host announces.
    ScopedTemporaryHome home;
    // Adds the arena bytes in use to the bytes in mapped blocks, because large allocations go to
    // the latter and would be missed. As doubles, two readings can be subtracted without wrapping
    // below zero.
    const auto heapInUse = []
    {
        const auto info = ::mallinfo2();
        return static_cast<double> (info.uordblks + info.hblkhd);
    };

    for (const bool hq : { false, true })
    {
        SCOPED_TRACE (hq ? "HQ" : "host rate");
        // Measures one prepare. The first reading comes after construction, so the processor
        // itself is not counted, and the processor is destroyed on return, so the next measurement
        // does not include its engines.
        const auto growth = [&] (int maximum)
        {
            juce::LMXAudioProcessor processor;
            processor.parameters[kHQMode]->setValueNotifyingHost (hq ? 1.0f : 0.0f);
            const auto before = heapInUse();
            processor.prepareToPlay (44100.0, maximum);
            const auto after = heapInUse();
            // The look-ahead at 44.1 kHz, and in HQ the converters' 130 samples beside it.
            EXPECT_EQ (processor.getLatencySamples(), hq ? 386 : 256) << maximum;
            return after - before;
        };

        constexpr double megabyte = 1024.0 * 1024.0;
        const auto at512 = growth (512);
        const auto atOwnBlock = growth (static_cast<int> (juce::LMXAudioProcessor::kMaxInternalBlockSize));
        const auto atLargest = growth (1048576);
        // Leaves room for the step from 512 samples up to the processor's own block. The next
        // check is tight because both of its maxima are cut to the same block.
        EXPECT_LT (atLargest - at512, 16.0 * megabyte);
        EXPECT_NEAR (atLargest, atOwnBlock, 0.25 * megabyte);
    }
#endif
}

TEST_F (ProcessorPrepareTest, PreparingWithHQModeOnRunsTheOversampledEngineAndReportsItsLatencyAtOnce)
{
    processor->parameters[kHQMode]->setValue (1.0f);
    processor->prepareToPlay (48000.0, 512);

    const auto& holder = *processor->getEngineHolder();
    EXPECT_TRUE (holder.isHqActive());
    EXPECT_TRUE (processor->engine().isOversampled);

    // 64 samples at twice the rate, plus the converters' 84 host samples at 48 kHz.
    EXPECT_EQ (processor->getLatencySamples(), 64 / 2 + 84);
    // One report means the host is not told the host-rate latency first and then corrected.
    EXPECT_EQ (listener.latencyChanges, 1);
}

TEST_F (ProcessorPrepareTest, HQModeSetBetweenItsStepsPreparesTheOversampledEngine)
{
    // A host's automation value that the switch rounds to on.
    processor->parameters[kHQMode]->setValue (0.7f);
    processor->prepareToPlay (48000.0, 512);

    EXPECT_TRUE (processor->getEngineHolder()->isHqActive());
    EXPECT_TRUE (processor->engine().isOversampled);
}

TEST_F (ProcessorPrepareTest, ResetPushesAPressedMomentaryParameterTwiceAndNeverMasterOnOff)
{
    processor->prepareToPlay (48000.0, 256);
    processOneBlock();
    auto& engine = processor->engine();
    ASSERT_EQ (engine.parameters[0].value, 1.0f);

    processor->parameters[0]->setValue (0.0f);
    // Pressed and released with no block in between, so the current value is back at 0. Pushing
    // only that value would lose the press; the engine must see 1 and then 0.
    processor->parameters[kResetMeters]->setValue (1.0f);
    processor->parameters[kResetMeters]->setValue (0.0f);
    processor->reset();

    const auto& resetMeters = engine.parameters[kResetMeters];
    EXPECT_EQ (resetMeters.value, 0.0f);
    EXPECT_TRUE (resetMeters.rose) << "1 reached the engine first";
    EXPECT_TRUE (resetMeters.fell) << "then 0";
    EXPECT_EQ (engine.parameters[0].value, 1.0f) << "reset never pushes Master On/Off";
}

TEST_F (ProcessorPrepareTest, ResetAsksAnOpenEditorToClearItsMetersEvenBeforePrepare)
{
    ScopedEditorCallbacks restore;
    sketchResets = 0;
    juce::LMXAudioProcessor::editorCallbacks.resetSketch = [] (juce::LMXAudioProcessorEditor*) { ++sketchResets; };

    processor->reset();
    // The ring was closed during the first reset. Opening it afterwards brings nothing back, so
    // the request was dropped rather than held for a later editor.
    processor->renderFIFO.open();
    processor->renderFIFO.drain (nullptr);
    EXPECT_EQ (sketchResets, 0) << "nothing is queued while no editor consumes the ring";

    processor->reset();
    processor->renderFIFO.drain (nullptr);
    EXPECT_EQ (sketchResets, 1);
    // No prepare has run, so reset has to work without an engine holder.
    EXPECT_EQ (processor->getEngineHolder(), nullptr);
}

TEST_F (ProcessorPrepareTest, TheEditorReadsTheEngineConfigurationWhateverTheArgument)
{
    EXPECT_EQ (processor->timerAudioParams.read(), nullptr) << "nothing before the first prepare";

    processor->prepareToPlay (44100.0, 300);
    const auto* record = processor->timerAudioParams.read();
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->hostBlockSize, 300u);
    EXPECT_EQ (record->internalBlockSize, 300u);
    EXPECT_EQ (record->hostSampleRate, 44100.0);
    EXPECT_EQ (record->internalSampleRate, 44100.0);
    EXPECT_EQ (record->numInputs, 2u);
    EXPECT_EQ (record->numOutputs, 2u);
    EXPECT_EQ (record->inputLayout, 1);
    EXPECT_EQ (record->outputLayout, 1);
    EXPECT_EQ (record->latencySamples, 32);
    // The record refers to the messaging object weakly, so it has to be locked before the
    // comparison.
    EXPECT_EQ (record->meterMessaging.lock(), processor->engine().meterMessaging);

    for (const bool argument : { true, false })
    {
        processor->updateAudioParamsForUI (argument);
        // Read through the other channel, `renderAudioParams`, which must carry the same
        // configuration for either argument.
        const auto* again = processor->renderAudioParams.read();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->hostBlockSize, 300u);
        EXPECT_EQ (again->latencySamples, 32);
        EXPECT_EQ (again->meterMessaging.lock(), processor->engine().meterMessaging);
    }
}

TEST_F (ProcessorPrepareTest, APrepareThatFailsLeavesNoEngineAndAudioPassesThrough)
{
    processor->prepareToPlay (48000.0, 128);
    processor->failToBuild = true;
    // The rate has to differ from the first prepare. With the same rate and block the holder would
    // be reused, nothing would be built and the failure would not occur.
    EXPECT_NO_THROW (processor->prepareToPlay (96000.0, 128));
    EXPECT_EQ (processor->getEngineHolder(), nullptr);

    auto buffer = makeRampBuffer (2, 128);
    const auto original = buffer;
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

    processor->failToBuild = false;
    processor->prepareToPlay (96000.0, 128);
    ASSERT_NE (processor->getEngineHolder(), nullptr);
    processor->log->gain = 0.5f;
    processor->processBlock (buffer, midi);
    // The buffer still holds the ramp, as the failed engine left it untouched. Sample 100 of
    // channel 1 is 2 * 0.01 * (100 % 97 + 1) = 0.08, so half gain gives 0.04.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 100), 0.5f * original.getSample (1, 100));
}

TEST_F (ProcessorPrepareTest, ASampleRateTheEngineCannotRunAtLeavesNoEngineAndSaysWhy)
{
    // The product's own engine: at these rates it produced output that was not finite, read out
    // of bounds (below about 170 Hz its look-ahead windows are empty) or ran out of memory.
    const double rates[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 0.0, -48000.0, 1e-300, 100.0,
        std::nextafter (juce::LMXAudioProcessor::kLowestSampleRate, 0.0),
        std::nextafter (juce::LMXAudioProcessor::kHighestSampleRate, 1e300), 1e12,
    };

    for (const double rate : rates)
    {
        // Each rate meets a processor that is already running, so the checks show that the old
        // engine is dropped and its latency withdrawn, not merely that none was built.
        juce::LMXAudioProcessor real;
        real.prepareToPlay (48000.0, 256);
        ASSERT_NE (real.getEngineHolder(), nullptr);
        ASSERT_GT (real.getLatencySamples(), 0);
        EXPECT_EQ (real.getUnsupportedMessage(), "");

        real.prepareToPlay (rate, 256);
        EXPECT_EQ (real.getEngineHolder(), nullptr) << rate;
        EXPECT_EQ (real.getLatencySamples(), 0) << rate << ": nothing delays the audio now";
        EXPECT_TRUE (real.getUnsupportedMessage().contains ("sample rate")) << rate << ": " << real.getUnsupportedMessage();

        for (int block = 0; block < 4; ++block)
        {
            auto buffer = makeRampBuffer (2, 256);
            const auto original = buffer;
            juce::MidiBuffer midi;
            real.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i)) << rate;
        }

        // The next usable prepare brings the engine back and the report goes.
        real.prepareToPlay (44100.0, 256);
        EXPECT_NE (real.getEngineHolder(), nullptr) << rate;
        EXPECT_EQ (real.getUnsupportedMessage(), "") << rate;
    }

    // The ends of the range themselves run, with finite output.
    for (const double rate : { juce::LMXAudioProcessor::kLowestSampleRate, juce::LMXAudioProcessor::kHighestSampleRate })
    {
        juce::LMXAudioProcessor real;
        real.prepareToPlay (rate, 256);
        ASSERT_NE (real.getEngineHolder(), nullptr) << rate;
        // Eight blocks, 2048 samples in all, so that state carried from one block to the next is
        // exercised too.
        for (int block = 0; block < 8; ++block)
        {
            auto buffer = makeRampBuffer (2, 256);
            juce::MidiBuffer midi;
            real.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << rate;
        }
    }
}

TEST_F (ProcessorPrepareTest, APrepareThatFailsSaysWhyAndReportsNoLatency)
{
    processor->prepareToPlay (48000.0, 128);
    ASSERT_EQ (processor->getLatencySamples(), 32);

    processor->failToBuild = true;
    // The changed rate forces a build, which throws. The latency must drop from 32 to 0, because
    // audio now passes through undelayed.
    processor->prepareToPlay (96000.0, 128);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_TRUE (processor->getUnsupportedMessage().contains ("could not be built")) << processor->getUnsupportedMessage();

    processor->failToBuild = false;
    processor->prepareToPlay (96000.0, 128);
    EXPECT_EQ (processor->getUnsupportedMessage(), "");
    EXPECT_EQ (processor->getLatencySamples(), 32);
}

TEST_F (ProcessorPrepareTest, TheProcessorAloneOwnsTheHolderSoItGoesWithTheNextPrepareOrTheProcessor)
{
    processor->prepareToPlay (48000.0, 256);
    // A weak reference watches the holder without keeping it alive. It expires as soon as the last
    // owner lets go, so any other owner would show up here.
    const std::weak_ptr<QVRPublicDSP> first = processor->getEngineHolder();
    ASSERT_FALSE (first.expired());

    processor->prepareToPlay (44100.0, 256);
    EXPECT_TRUE (first.expired()) << "no parameter keeps the old holder (and its worker) alive";

    const std::weak_ptr<QVRPublicDSP> second = processor->getEngineHolder();
    processor->removeListener (&listener);
    processor.reset();
    EXPECT_TRUE (second.expired());
    // TearDown calls the processor to remove the listener, so an empty pointer must not be left
    // behind.
    processor = std::make_unique<RecordingProcessor>();
    processor->addListener (&listener);
}
