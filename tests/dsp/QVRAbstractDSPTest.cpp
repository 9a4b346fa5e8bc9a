/*
 * Drives a minimal engine derived from QVRAbstractDSP and reads the state the base class keeps:
 * block figures, parameter flags, playback, tempo, meters and latency. The engine's own audio
 * processing is an empty stub. Setters change the state, beginBlock refreshes the meter activity,
 * and endBlock clears the change flags. A new engine starts with its flags raised, so several
 * tests run one endBlock first to see only their own changes. Components register in the engine's
 * resetter through the configuration they are built with, and reset() reaches them there.
 */
#include "dsp/QVRAbstractDSP.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dsp/QVREasingFloat.h"
#include "dsp/QVRLatencySanitizer.h"

namespace
{
/** The smallest engine: counts onReset and registers two smoothers in its resetter. */
class ProbeEngine : public QVRAbstractDSP
{
public:
    // The base class is built first, so mainConfig and hostRateConfig exist when the smoothers are
    // made from them and register in the resetter. The trailing 1 and 5 give one meter value and
    // five meter types.
    ProbeEngine (const HostConfig& config, uint32_t factor)
        : QVRAbstractDSP (config, factor, kDSPParameterSpecTable.data(), (uint32_t) kNumParameters, 1, 5),
          first (mainConfig), second (hostRateConfig) {}

    void process (const QVRChannelBuffer<float>&, QVRChannelBuffer<float>&, const QVRChannelBuffer<float>*, uint32_t, bool) override {}
    void onReset() override { ++resets; }

    int resets = 0;
    QVREasingFloat<float> first;
    QVREasingFloat<float> second;
};

QVRAbstractDSP::HostConfig hostConfig (uint32_t inputs = 2, uint32_t outputs = 2)
{
    QVRAbstractDSP::HostConfig config;
    config.maxBlockSize = 512;
    config.sampleRate = 44100.0;
    config.numInputs = inputs;
    config.numOutputs = outputs;
    return config;
}

struct FactorCase
{
    const char* name;
    uint32_t factor;
    uint32_t internalBlock;
    double internalRate;
    // Kept apart from the figures, because a factor of 1 leaves block and rate unchanged but still
    // counts as oversampled.
    bool oversampled;
};

class EngineFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P (EngineFactor, DerivesInternalAndHostFigures)
{
    const auto& c = GetParam();
    ProbeEngine engine (hostConfig(), c.factor);
    EXPECT_EQ (engine.internalBlockSize, c.internalBlock);
    EXPECT_EQ (engine.internalSampleRate, c.internalRate);
    EXPECT_EQ (engine.hostBlockSize, 512u);
    EXPECT_EQ (engine.hostSampleRate, 44100.0);
    EXPECT_EQ (engine.isOversampled, c.oversampled);
    EXPECT_EQ (engine.mainConfig.blockSize, c.internalBlock);
    EXPECT_EQ (engine.mainConfig.sampleRate, c.internalRate);
    EXPECT_EQ (engine.hostRateConfig.blockSize, 512u);
    EXPECT_EQ (engine.hostRateConfig.sampleRate, 44100.0);
}

// Factor 0 keeps the host figures; factor 2 doubles both, 512 to 1024 and 44100 to 88200. The
// lambda turns each case's name into the test's suffix, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P (Factors, EngineFactor, ::testing::Values (
    FactorCase { "HostRate", 0, 512, 44100.0, false },
    FactorCase { "FactorOneCountsAsOversampled", 1, 512, 44100.0, true },
    FactorCase { "Doubled", 2, 1024, 88200.0, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVRAbstractDSP, BlockConfigurationsShareTheResetterWithTheirChannelCounts)
{
    ProbeEngine engine (hostConfig (1, 2), 0);
    EXPECT_EQ (engine.mainConfig.numChannels, 2u);
    EXPECT_EQ (engine.inputConfig.numChannels, 1u);
    EXPECT_EQ (engine.monoConfig.numChannels, 1u);
    EXPECT_EQ (engine.stereoConfig.numChannels, 2u);
    EXPECT_EQ (engine.hostRateConfig.numChannels, 2u);
    for (const auto* config : { &engine.mainConfig, &engine.inputConfig, &engine.monoConfig, &engine.stereoConfig, &engine.hostRateConfig })
        EXPECT_EQ (config->resetter, engine.resetter);
    // Both smoothers are counted, although one was built from mainConfig and the other from
    // hostRateConfig, as the two configurations point to one resetter.
    EXPECT_EQ (engine.resetter->size(), 2u);
    EXPECT_EQ (engine.meterValues, std::vector<float> { 0.0f });
    ASSERT_NE (engine.meterMessaging, nullptr);
    EXPECT_EQ (engine.meterMessaging->getNumMeterTypes(), 5u);
}

TEST (QVRAbstractDSP, NewEngineReportsEveryParameterChangedAtItsDefaultAndATempoChange)
{
    ProbeEngine engine (hostConfig(), 0);
    ASSERT_EQ (engine.parameters.size(), kNumParameters);
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        // A new engine flags each parameter as changed while value and previous are equal, so the
        // first block picks up the defaults without seeing a rise or a fall.
        EXPECT_TRUE (engine.parameters[i].changed);
        EXPECT_EQ (engine.parameters[i].value, kDSPParameterSpecTable[i].defaultValue);
        EXPECT_EQ (engine.parameters[i].previous, kDSPParameterSpecTable[i].defaultValue);
        EXPECT_FALSE (engine.parameters[i].rose || engine.parameters[i].fell);
    }
    EXPECT_TRUE (engine.tempoChanged);
    EXPECT_TRUE (engine.playing.changed);

    engine.beginBlock();
    engine.endBlock();
    for (const auto& state : engine.parameters)
        EXPECT_FALSE (state.changed);
    EXPECT_FALSE (engine.tempoChanged);
}

TEST (QVRAbstractDSP, ParameterFlagsAccumulateUntilTheEndOfTheBlock)
{
    ProbeEngine engine (hostConfig(), 0);
    engine.endBlock();

    engine.setParameter (kParamFilterFreq, 2000.0f); // the default: nothing
    EXPECT_FALSE (engine.parameters[kParamFilterFreq].changed);

    engine.setParameter (kParamFilterFreq, 3000.0f);
    // Going 2000, 3000, 2500 within one block sets both rose and fell. previous holds the value
    // before the last call, 3000, and not the one at the start of the block.
    engine.setParameter (kParamFilterFreq, 2500.0f);
    const auto& state = engine.parameters[kParamFilterFreq];
    EXPECT_TRUE (state.changed);
    EXPECT_TRUE (state.rose);
    EXPECT_TRUE (state.fell);
    EXPECT_EQ (state.previous, 3000.0f);
    EXPECT_EQ (state.value, 2500.0f);

    engine.endBlock();
    EXPECT_FALSE (state.changed || state.rose || state.fell);
    EXPECT_EQ (state.previous, 2500.0f);
}

TEST (QVRAbstractDSP, PlaybackStartInRealTimeCallsOnResetOnce)
{
    struct Case { bool nonRealtime; bool playing; int expectedResets; };
    for (const Case c : { Case { false, true, 1 }, Case { true, true, 0 }, Case { false, false, 0 } })
    {
        ProbeEngine engine (hostConfig(), 0);
        engine.beginBlock(); // the first block of a new engine: playing changed, but false
        engine.endBlock();
        ASSERT_EQ (engine.resets, 0);

        engine.setNonRealtime (c.nonRealtime);
        engine.setIsPlaying (c.playing);
        // The first of these two blocks sees playback start; in the second the start is past, so
        // the count must not go beyond 1.
        engine.beginBlock();
        engine.endBlock();
        engine.beginBlock();
        engine.endBlock();
        EXPECT_EQ (engine.resets, c.expectedResets) << "nonRealtime " << c.nonRealtime << " playing " << c.playing;
    }
}

TEST (QVRAbstractDSP, TempoChangeIsAssignedNotAccumulated)
{
    ProbeEngine engine (hostConfig(), 0);
    engine.endBlock();
    engine.setPpqAndBpm (1.0, 120.0);
    EXPECT_TRUE (engine.tempoChanged);
    // The position moves but the tempo stays at 120, so the flag drops to false with no endBlock
    // in between, unlike the parameter flags.
    engine.setPpqAndBpm (2.0, 120.0);
    EXPECT_FALSE (engine.tempoChanged);
    EXPECT_EQ (engine.ppq, 2.0);
}

TEST (QVRAbstractDSP, ResetWalksTheBlocksThenCallsOnReset)
{
    ProbeEngine engine (hostConfig(), 0);
    engine.reset();
    EXPECT_EQ (engine.resets, 1);
    // The smoothers were reset: their next target jumps.
    engine.first.setTarget (0.5f, 0.25f);
    engine.second.setTarget (0.5f, 0.25f);
    EXPECT_FALSE (engine.first.isEasing());
    EXPECT_FALSE (engine.second.isEasing());
}

TEST (QVRAbstractDSP, MetersActiveFollowsTheRegistry)
{
    ProbeEngine engine (hostConfig(), 0);
    engine.beginBlock();
    EXPECT_FALSE (engine.metersActive.value);
    engine.endBlock();

    // Registering is enough: the next beginBlock sets metersActive without a setDisabled (false)
    // call from here.
    engine.meterMessaging->registerConsumer ({ 1, 0 }, [] (const MeterData&) {},
        std::make_unique<AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>> (46));
    engine.beginBlock();
    EXPECT_TRUE (engine.metersActive.value);
    EXPECT_TRUE (engine.metersActive.rose);
}

TEST (QVRAbstractDSP, LatencyFirstSetWinsAndEngineWithoutChildrenReportsItsOwn)
{
    ProbeEngine engine (hostConfig(), 0);
    EXPECT_EQ (engine.getLatencySamples(), 0u);
    engine.setLatencySamples (278);
    // Ignored, because a latency has already been set; the engine keeps 278.
    engine.setLatencySamples (12);
    EXPECT_EQ (engine.getLatencySamples(), 278u);
}

TEST (QVRAbstractDSP, DoublePrecisionProcessIsNotImplemented)
{
    ProbeEngine engine (hostConfig(), 0);
    QVRChannelBuffer<double> in (2, 16), out (2, 16);
    try
    {
        engine.process64 (in, out, nullptr, 16, false);
        FAIL() << "expected std::runtime_error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "Unimplemented 64-bit process function!");
    }
}

TEST (QVRLatencySanitizer, DelaysByTheExtraSamplesAndClearsOnReset)
{
    ProbeEngine engine (hostConfig (1, 1), 3);
    // Built from mainConfig, so the delay line is tied to the engine's resetter and engine.reset()
    // below can clear it.
    engine.latencySanitizer = std::make_unique<QVRLatencySanitizer<float>> (engine.mainConfig, 3);
    auto& sanitizer = *engine.latencySanitizer;
    sanitizer.extraDelay = 2;

    QVRChannelBuffer<float> block (1, 4);
    for (uint32_t i = 0; i < 4; ++i)
        block.getChannel (0)[i] = float (i + 1);
    sanitizer.delayLine.write (block, 4);
    // A delay of 2 puts two zeros from the empty line in front of 1 and 2; the samples 3 and 4
    // remain in the line.
    sanitizer.delayLine.read (sanitizer.extraDelay, block, 4);
    EXPECT_EQ (std::vector<float> (block.getChannel (0), block.getChannel (0) + 4), (std::vector<float> { 0, 0, 1, 2 }));

    engine.reset(); // through the engine's resetter
    QVRChannelBuffer<float> silence (1, 4);
    sanitizer.delayLine.write (silence, 2);
    // Had the reset not cleared the line, two new samples read at a delay of 2 would return the
    // old 3 and 4.
    sanitizer.delayLine.read (2, block, 2);
    EXPECT_EQ (block.getChannel (0)[0], 0.0f);
    EXPECT_EQ (block.getChannel (0)[1], 0.0f);
}
} // namespace
