// The end of the block: the level balance of drive, makeup, "Lim/Sat Auto Gain", "Output Gain"
// and "Master Mix"; "Master Mix" 0 as a plain delay; the pre-shaper's peaks on a full-scale sine;
// the host-rate clip stage of the oversampled engine; and the meter data the engine writes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EngineTestSupport.h"
#include "dsp/AtomicFIFODataStore.h"
#include "dsp/MeterMessaging.h"

using namespace engine_test;

namespace
{
struct BalanceCase
{
    const char* name;
    float onOff, threshold, autoGain, outputGain, masterMix;
    double expectedDb; ///< output level relative to the input
};

class OutputBalance : public ::testing::TestWithParam<BalanceCase> {};
} // namespace

TEST_P (OutputBalance, AQuietSineLeavesAtTheExpectedLevel)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    EngineRunner runner (rate, 512);
    runner.set (kParamFilterType, 3.0f);
    runner.set (kParamLimSatColor, 0.0f); // the colour's harmonics would add to the level
    runner.set (kParamLimSatOnOff, c.onOff);
    runner.set (kParamLimSatThreshold, c.threshold);
    runner.set (kParamLimSatAutoGain, c.autoGain);
    runner.set (kParamOutputGain, c.outputGain);
    runner.set (kParamMasterMix, c.masterMix);

    const size_t n = 9600;
    const auto out = runner.run (both (sine (1000.0, 0.01, rate, n)), { 512, 97 });
    EXPECT_NEAR (gainToDb (amplitudeAt (out[0], 1000.0, rate, 2400, n) / 0.01), c.expectedDb, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Settings, OutputBalance, ::testing::Values (
    // Drive +12 dB and makeup -12 dB cancel: "Output Gain" alone sets the level.
    BalanceCase { "ThresholdMinus12AutoOff", 1, -12, -20, 0, 100, 0.0 },
    // Auto Gain above the threshold adds the difference: -6 gives +6 dB, 0 gives +12 dB.
    BalanceCase { "AutoMinus6", 1, -12, -6, 0, 100, 6.0 },
    BalanceCase { "Auto0", 1, -12, 0, 0, 100, 12.0 },
    BalanceCase { "AutoMinus19.9AtMinus24", 1, -24, -19.9f, 0, 100, 4.1 },
    BalanceCase { "AutoBelowThreshold", 1, -6, -12, 0, 100, 0.0 },
    BalanceCase { "OutputGainPlus6", 1, -12, -20, 6, 100, 6.0 },
    // Limiter off: "Master Mix" / 100 x "Output Gain".
    BalanceCase { "LimiterOff", 0, -12, 0, -6, 100, -6.0 },
    BalanceCase { "LimiterOffMasterMix50", 0, -12, 0, -6, 50, -3.0 },
    // "Master Mix" scales drive, makeup and output gain alike.
    BalanceCase { "MasterMix50", 1, -12, -20, 6, 50, 3.0 }),
    [] (const auto& info)
    {
        std::string name = info.param.name;
        std::replace (name.begin(), name.end(), '.', '_');
        return name;
    });

TEST (EngineOutput, MasterMixZeroNeutralisesEverything)
{
    // Every other control at an extreme: the engine still only delays the signal, loud as it is.
    constexpr double rate = 44100.0;
    EngineRunner runner (rate, 256);
    runner.set (kParamMasterMix, 0.0f);
    runner.set (kParamFilterType, 2.0f);
    runner.set (kParamFilterFreq, 200.0f);
    runner.set (kParamFilterSlope, 96.0f);
    runner.set (kParamFilterResonance, 18.0f);
    runner.set (kParamLimSatThreshold, -36.0f);
    runner.set (kParamLimSatColor, 200.0f);
    runner.set (kParamOutputGain, 12.0f);
    runner.set (kParamLimSatAutoGain, 0.0f);

    const auto in = stereo (noise (2.0, 8000, 5), sine (60.0, 1.5, rate, 8000));
    const auto out = runner.run (in, { 256, 13 });

    EXPECT_EQ (runner.engine->getOutputGain().getTarget(), 0.0);
    EXPECT_EQ (runner.engine->getClipMix().getTarget(), 0.0);
    EXPECT_EQ (runner.engine->getLimiterOn().getTarget(), 0.0);
    EXPECT_EQ (runner.engine->getPreShaperAmount().getTarget(), 0.0);
    EXPECT_EQ (runner.engine->getHarmonicAmount().getTarget(), 0.0);

    const uint32_t latency = runner.engine->getLatencySamples();
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = latency; i < 8000; ++i)
            ASSERT_NEAR (out[ch][i], in[ch][i - latency], 2e-6) << "channel " << ch << ", sample " << i;
}

//==============================================================================
namespace
{
/** Registers a consumer for each of the engine's meter keys and collects what it delivers. */
struct MeterTap
{
    MeterTap (QVR0031DSP& engine, uint32_t slotFrames)
        : messaging (*engine.meterMessaging)
    {
        const uint32_t channels = std::max (engine.numInputs, engine.numOutputs);
        tapBlocks<float> ({ 3, 0 }, channels, slotFrames, input);
        tapBlocks<double> ({ 2, 0 }, channels, slotFrames, sideChain);
        tapBlocks<double> ({ 2, 1 }, channels, slotFrames, sideChainSecond);
        tapBlocks<float> ({ 3, 1 }, channels, slotFrames, output);
        messaging.registerConsumer ({ 1, 0 }, [this] (const MeterData& data)
        {
            gainReduction.push_back (dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (data).value);
        }, std::make_unique<AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>> (messaging.getQueueDepth()));
        messaging.setDisabled (false);
    }

    /** Every block: per channel, its numSamples frames. */
    using Blocks = std::vector<std::vector<std::vector<double>>>;

    template <typename T>
    void tapBlocks (MeterKey key, uint32_t channels, uint32_t frames, Blocks& blocks)
    {
        using Payload = SharedMeterTypes::QVRAudioBufferMeter<T>;
        messaging.registerConsumer (key, [&blocks] (const MeterData& data)
        {
            const auto& payload = dynamic_cast<const Payload&> (data);
            std::vector<std::vector<double>> block;
            for (uint32_t c = 0; c < payload.buffer->getNumChannels(); ++c)
                block.emplace_back (payload.buffer->getChannel (c), payload.buffer->getChannel (c) + payload.numSamples);
            blocks.push_back (std::move (block));
        }, std::make_unique<AtomicFIFODataStore<Payload>> (messaging.getQueueDepth(), channels, frames));
    }

    MeterMessaging& messaging;
    Blocks input, sideChain, sideChainSecond, output;
    std::vector<float> gainReduction;
};
} // namespace

TEST (EngineMeters, EachBlockWritesInputSideChainGainReductionAndOutput)
{
    constexpr double rate = 48000.0;
    EngineRunner runner (rate, 256);
    runner.set (kParamFilterType, 3.0f);
    runner.set (kParamLimSatColor, 0.0f);
    runner.set (kParamLimSatThreshold, -12.0f);
    MeterTap tap (*runner.engine, 256);

    const auto in = stereo (sine (440.0, 0.5, rate, 200), sine (440.0, 0.25, rate, 200));
    const auto out = runner.run (in, { 200 });
    tap.messaging.dispatchToConsumers();

    ASSERT_EQ (tap.input.size(), 1u);
    ASSERT_EQ (tap.sideChain.size(), 1u);
    ASSERT_EQ (tap.sideChainSecond.size(), 1u);
    ASSERT_EQ (tap.output.size(), 1u);
    ASSERT_EQ (tap.gainReduction.size(), 1u);

    for (size_t c = 0; c < 2; ++c)
    {
        ASSERT_EQ (tap.input[0][c].size(), 200u);
        ASSERT_EQ (tap.output[0][c].size(), 200u);
        for (size_t i = 0; i < 200; ++i)
        {
            EXPECT_EQ (tap.input[0][c][i], in[c][i]);
            EXPECT_EQ (tap.output[0][c][i], out[c][i]);
            // The detector chain's output (flat here) with the drive (+12 dB) divided out again.
            EXPECT_NEAR (tap.sideChain[0][c][i], in[c][i], 1e-12);
            EXPECT_EQ (tap.sideChainSecond[0][c][i], tap.sideChain[0][c][i]);
        }
    }
    EXPECT_EQ (tap.gainReduction[0], runner.engine->getStage1MinGainDb() + runner.engine->getStage2MinGainDb());
}

TEST (EngineMeters, TheSideChainMeterShowsThePreShapedFullScaleSine)
{
    // At the defaults (colour 100, limiter on, threshold 0) a full-scale sine is pre-shaped to
    // 1 + 0.125 (0.941394 - 1) = 0.99267 at its positive peak and -1 + 0.125 (1 - 0.886226) =
    // -0.98578 at its negative peak; with the filter Off the detector chain passes it unchanged.
    constexpr double rate = 48000.0;
    EngineRunner runner (rate, 480);
    runner.set (kParamFilterType, 3.0f);
    MeterTap tap (*runner.engine, 480);

    runner.run (both (sine (100.0, 1.0, rate, 960, kPi / 2.0)), { 480 }); // peaks at samples 0, 480 (+) and 240, 720 (-)
    EXPECT_DOUBLE_EQ (runner.engine->getPreShaperAmount().getValue(), 0.125);
    tap.messaging.dispatchToConsumers();
    ASSERT_EQ (tap.sideChain.size(), 2u);

    double highest = 0.0, lowest = 0.0;
    for (const auto& block : tap.sideChain)
        for (double v : block[0])
        {
            highest = std::max (highest, v);
            lowest = std::min (lowest, v);
        }
    EXPECT_NEAR (highest, 1.0 + 0.125 * (0.941394 - 1.0), 1e-9);
    EXPECT_NEAR (lowest, -1.0 + 0.125 * (1.0 - 0.886226), 1e-9);
    EXPECT_NEAR (highest, 0.99267, 5e-6);
    EXPECT_NEAR (lowest, -0.98578, 5e-6);
}

TEST (EngineMeters, BlocksLongerThanTheSlotAreCutToIt)
{
    // The oversampled engine's blocks are twice the host's; a consumer whose slots hold one host
    // block receives the first host-block's worth of frames and nothing is written past them.
    EngineRunner runner (48000.0, 128, 2, 2, 2);
    runner.makeTransparent();
    MeterTap tap (*runner.engine, 128);

    const auto in = both (noise (0.5, 256, 9));
    runner.run (in, { 256 }, false);
    tap.messaging.dispatchToConsumers();

    ASSERT_EQ (tap.input.size(), 1u);
    ASSERT_EQ (tap.input[0][0].size(), 128u);
    for (size_t i = 0; i < 128; ++i)
        EXPECT_EQ (tap.input[0][0][i], in[0][i]);
    ASSERT_EQ (tap.sideChain.size(), 1u);
    EXPECT_EQ (tap.sideChain[0][0].size(), 128u);
}

TEST (EngineMeters, UndrainedQueuesDropNewBlocksAndRaiseOverflowWithoutTouchingTheAudio)
{
    constexpr double rate = 48000.0;
    const auto in = both (noise (0.5, 64 * 60, 4));

    EngineRunner metered (rate, 64);
    MeterTap tap (*metered.engine, 64);
    const auto out = metered.run (in, { 64 });
    EXPECT_TRUE (tap.messaging.hasOverflowed());

    EngineRunner plain (rate, 64);
    EXPECT_EQ (plain.run (in, { 64 }), out);
}

//==============================================================================
TEST (EngineOutput, OnlyTheOversampledEngineClipsAgainAtTheHostRate)
{
    struct Case { uint32_t factor; float onOff, outputGain; double expected; };
    for (const Case& c : { Case { 0, 1, 0, 1.5 },                        // no host-rate clip stage
                           Case { 2, 1, 0, kClipLevel },                 // clipped at -0.01 dB
                           Case { 2, 0, 0, 1.5 },                        // limiter off: no clip
                           Case { 2, 1, 6, kClipLevel * dbToGain (6.0) } }) // the gain follows the clip
    {
        QVR0031DSP engine (hostConfig (48000.0, 64), c.factor);
        engine.reset();
        engine.setParameter (kParamLimSatOnOff, c.onOff);
        engine.setParameter (kParamOutputGain, c.outputGain);
        QVRChannelBuffer<float> buffer (2, 64);
        for (uint32_t ch = 0; ch < 2; ++ch)
            std::fill_n (buffer.getChannel (ch), 64, 1.5f);

        engine.beginBlock();
        engine.processAtHostRate (buffer, 64);
        engine.endBlock();
        for (uint32_t ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (buffer.getChannel (ch)[63], c.expected, 1e-6) << "factor " << c.factor << ", on " << c.onOff;
    }
}
