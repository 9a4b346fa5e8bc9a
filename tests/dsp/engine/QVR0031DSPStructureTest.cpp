// The engine's structure: look-ahead and latency at every rate and factor (with the sanitizer
// that pads an oversampled latency to whole host samples), the input channel counts it serves,
// the channel mapping to the outputs, the null path (filter Off, limiter off: the input delayed
// by the reported latency, whatever the block sizes) and reset.

#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestSupport.h"
#include "dsp/QVRLatencySanitizer.h"

using namespace engine_test;

namespace
{
struct LatencyCase
{
    double hostRate;
    uint32_t factor;
    uint32_t lookAhead;  ///< rate x 128 / 44100, rounded half away from zero
    uint32_t latency;    ///< 2 x look-ahead, padded to a multiple of the factor
    uint32_t extraDelay; ///< the sanitizer's padding, 0 when there is none
};

class EngineLatency : public ::testing::TestWithParam<LatencyCase> {};
} // namespace

TEST_P (EngineLatency, IsTwoLookAheadsAtTheInternalRateInWholeHostSamples)
{
    const auto& c = GetParam();
    QVR0031DSP engine (hostConfig (c.hostRate, 256), c.factor);

    EXPECT_EQ (engine.getLookAheadSamples(), c.lookAhead);
    EXPECT_EQ (engine.getLatencySamples(), c.latency);
    EXPECT_EQ (engine.getLatencySamples() % std::max (c.factor, 1u), 0u);
    if (c.extraDelay == 0)
    {
        EXPECT_EQ (engine.latencySanitizer, nullptr);
    }
    else
    {
        ASSERT_NE (engine.latencySanitizer, nullptr);
        EXPECT_EQ (engine.latencySanitizer->extraDelay, c.extraDelay);
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndFactors, EngineLatency, ::testing::Values (
    LatencyCase { 44100.0, 0, 128, 256, 0 },
    LatencyCase { 48000.0, 0, 139, 278, 0 },
    LatencyCase { 88200.0, 0, 256, 512, 0 },
    LatencyCase { 96000.0, 0, 279, 558, 0 },
    LatencyCase { 44100.0, 2, 256, 512, 0 },   // the oversampled engine: 2L is always even
    LatencyCase { 48000.0, 2, 279, 558, 0 },
    // Three times the rate: 44100 x 3 gives L = 384 and 768 = 3 x 256, no padding; 48000 x 3
    // gives L = 418 and 836 = 3 x 278 + 2, padded by one sample to 837.
    LatencyCase { 44100.0, 3, 384, 768, 0 },
    LatencyCase { 48000.0, 3, 418, 837, 1 }));

TEST (EngineStructure, AttackTimesAreFortyAndThirtyThreePercentOfTheLookAhead)
{
    struct Case { double rate; uint32_t factor; double stage1Ms, stage2Ms; };
    for (const Case& c : { Case { 44100.0, 0, 1.161, 0.958 }, Case { 48000.0, 0, 1.158, 0.956 },
                           Case { 44100.0, 2, 1.161, 0.958 }, Case { 48000.0, 2, 1.163, 0.959 } })
    {
        QVR0031DSP engine (hostConfig (c.rate, 64), c.factor);
        EXPECT_NEAR (engine.getStage1AttackMs(), c.stage1Ms, 5e-4) << c.rate << " x" << c.factor;
        EXPECT_NEAR (engine.getStage2AttackMs(), c.stage2Ms, 5e-4) << c.rate << " x" << c.factor;
    }
}

TEST (EngineStructure, ServesOneOrTwoInputChannelsAndRejectsOtherCounts)
{
    // The limiter keeps one envelope per input channel and stage, for two channels: a layout
    // with more inputs is refused when the engine is built instead of overrunning them.
    EXPECT_NO_THROW (QVR0031DSP (hostConfig (48000.0, 64, 1, 1), 0));
    EXPECT_NO_THROW (QVR0031DSP (hostConfig (48000.0, 64, 1, 2), 0));
    EXPECT_NO_THROW (QVR0031DSP (hostConfig (48000.0, 64, 2, 2), 2));
    for (uint32_t inputs : { 0u, 3u, 8u })
        EXPECT_THROW (QVR0031DSP (hostConfig (48000.0, 64, inputs, 2), 0), std::invalid_argument) << inputs;
}

TEST (EngineStructure, AMonoEngineFillsEveryOutputChannel)
{
    EngineRunner runner (48000.0, 128, 1, 2);
    const auto in = noise (0.5, 2000, 7);
    const auto out = runner.run ({ in }, { 128, 77 });
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0], out[1]);
    EXPECT_GT (peak (out[0], 1000), 0.1);
}

//==============================================================================
struct NullCase
{
    double rate;
    uint32_t maxBlock;
    std::vector<uint32_t> blocks;
    uint32_t factor;
};

class EngineNullPath : public ::testing::TestWithParam<NullCase> {};

TEST_P (EngineNullPath, FilterOffAndLimiterOffGiveTheInputDelayedByTheLatency)
{
    const auto& c = GetParam();
    EngineRunner runner (c.rate, c.maxBlock, 2, 2, c.factor);
    runner.makeTransparent();

    const size_t length = 6000;
    const auto in = stereo (noise (0.9, length, 1), sine (997.0, 0.7, c.rate, length));
    // The host-rate stage belongs to an engine at the host rate; the oversampled engine's output
    // is checked at its internal rate.
    const auto out = runner.run (in, c.blocks, c.factor == 0);

    const uint32_t latency = runner.engine->getLatencySamples();
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ (out[ch][i], i < latency ? 0.0f : in[ch][i - latency]) << "channel " << ch << ", sample " << i;
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, EngineNullPath, ::testing::Values (
    NullCase { 44100.0, 512, { 512 }, 0 },
    NullCase { 48000.0, 512, { 512, 1, 300, 17 }, 0 },  // split and odd blocks
    NullCase { 96000.0, 64, { 64, 63, 1 }, 0 },         // blocks much shorter than the look-ahead
    NullCase { 48000.0, 256, { 512, 101 }, 2 }));       // the oversampled engine, twice the host block

TEST (EngineStructure, ResetForgetsTheLookAheadAndTheLimiterState)
{
    EngineRunner runner (48000.0, 256);
    runner.set (kParamLimSatThreshold, -24.0f);
    runner.run (both (sine (100.0, 1.0, 48000.0, 4800)), { 256 });
    ASSERT_LT (runner.engine->getLimiterEnvelope (0, 0), -1.0);

    runner.engine->reset();
    for (uint32_t stage = 0; stage < 2; ++stage)
        for (uint32_t channel = 0; channel < 2; ++channel)
            EXPECT_EQ (runner.engine->getLimiterEnvelope (stage, channel), 0.0);

    // Nothing of the loud signal is left in the look-ahead rings or the filters.
    const auto out = runner.run (both (std::vector<float> (2000, 0.0f)), { 256, 19 });
    EXPECT_EQ (peak (out[0]), 0.0);
    EXPECT_EQ (peak (out[1]), 0.0);
    EXPECT_EQ (runner.engine->getStage1MinGainDb() + runner.engine->getStage2MinGainDb(), 0.0f);
}

TEST (EngineStructure, AnEmptyBlockChangesNothing)
{
    // A host may deliver a block of no samples: the engine does nothing with it (its smoothers
    // render at least one sample) and the next blocks come out as if it had never been.
    const auto in = both (noise (0.8, 3000, 12));
    EngineRunner plain (48000.0, 64);
    const auto expected = plain.run (in, { 64 });

    EngineRunner interrupted (48000.0, 64);
    interrupted.engine->beginBlock();
    interrupted.engine->process (interrupted.input, interrupted.output, nullptr, 0, false);
    interrupted.engine->processAtHostRate (interrupted.output, 0);
    EXPECT_EQ (interrupted.run (in, { 64 }), expected);
}
