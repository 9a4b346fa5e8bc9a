// The holder's block path: "Master On/Off" against the latency-aligned dry signal, the trims,
// "Reset Meters", the oversampled path's sample counts and latency sanitizer, denormals, the
// sidechain, and null tests through a pure-delay engine in both modes and any block split.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HolderTestSupport.h"

using namespace holder_test;

namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t onOffSamples = 2400;      // 50 ms at 48 kHz
constexpr double easeTolerance = 2e-6;       // float cubic against the double reference
constexpr double converterTolerance = 1e-5;  // pass-band ripple of the two converters, float rounding
constexpr unsigned flushBits = 0x8040;       // FTZ and DAZ

/** Tones spread over the converters' pass band (below 17 kHz), one set per channel. */
Channels passBandTones (size_t length)
{
    Channels x (2, Signal (length, 0.0f));
    for (size_t ch = 0; ch < 2; ++ch)
        for (int k = 1; k <= 12; ++k)
        {
            const auto t = tone (length, (1300.0 * k + 70.0 * (double) ch) / rate, 0.06, 0.7 * k);
            for (size_t i = 0; i < length; ++i)
                x[ch][i] += t[i];
        }
    return x;
}

//==============================================================================
struct ModeCase
{
    const char* name;
    bool hq;
    std::vector<uint32_t> blocks;
};

std::string modeName (const ::testing::TestParamInfo<ModeCase>& info)
{
    return info.param.name;
}

const auto modeCases = ::testing::Values (
    ModeCase { "HostRateWholeBlocks", false, { 512 } },
    ModeCase { "HostRateSplitBlocks", false, { 100, 333, 1, 512, 78 } },
    ModeCase { "HostRateOddBlocks", false, { 7 } },
    ModeCase { "HqWholeBlocks", true, { 512 } },
    ModeCase { "HqSplitBlocks", true, { 100, 333, 1, 512, 78 } },
    ModeCase { "HqOddBlocks", true, { 7 } });

class MasterOff : public ::testing::TestWithParam<ModeCase> {};

TEST_P (MasterOff, GivesTheInputDelayedByTheActiveLatencyWhateverTheEngineDoes)
{
    const auto& c = GetParam();
    auto log = std::make_shared<ProbeLog>();
    log->gain = -0.25f; // the processed signal is something else entirely
    QVRPublicDSP holder (makeConfig (rate, 512), c.hq, probeFactory (log));
    const uint32_t latency = holder.getActiveLatency();
    ASSERT_EQ (latency, c.hq ? log->oversampledLatency / 2 + 84 : log->hostRateLatency);

    // The first block after construction takes the change at once.
    holder.setParameter (QVRPublicDSP::masterOnOffIndex, 0.0f);
    HostRunner runner (holder);
    const Channels x { noise (6000, 11), noise (6000, 12) };
    int blocks = 0;
    const auto y = runner.run (x, c.blocks, [&] (size_t) { ++blocks; });

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < x[0].size(); ++i)
            ASSERT_EQ (y[ch][i], i < latency ? 0.0f : x[ch][i - latency]) << "channel " << ch << " sample " << i;
    EXPECT_EQ (probe (holder).processCalls, blocks) << "the engine runs every block";
}

INSTANTIATE_TEST_SUITE_P (Modes, MasterOff, modeCases, modeName);

//==============================================================================
// Null tests: through an engine that only delays, the output is the input delayed by the
// reported latency, exactly at the host rate and within the converters' ripple in HQ.

class LatencyNull : public ::testing::TestWithParam<ModeCase> {};

TEST_P (LatencyNull, OutputIsTheInputDelayedByTheReportedLatency)
{
    const auto& c = GetParam();
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), c.hq, probeFactory (log));
    const uint32_t latency = holder.getActiveLatency();

    HostRunner runner (holder);
    const auto x = passBandTones (9000);
    const auto y = runner.run (x, c.blocks);

    // Past the converters' start-up transient.
    const size_t settled = c.hq ? 2000 : 0;
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = std::max<size_t> (settled, latency); i < x[0].size(); ++i)
        {
            if (c.hq)
                ASSERT_NEAR (y[ch][i], x[ch][i - latency], converterTolerance) << "channel " << ch << " sample " << i;
            else
                ASSERT_EQ (y[ch][i], x[ch][i - latency]) << "channel " << ch << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Modes, LatencyNull, modeCases, modeName);

TEST (QVRPublicDSPBlockPath, TheLatencySanitizerDelayCompletesAnOddOversampledLatency)
{
    // 47 samples of the engine's own and 1 of the sanitizer: 48 at twice the rate, 24 + 84 at
    // the host rate. Without the sanitizer's sample the output would be half a sample early.
    auto log = std::make_shared<ProbeLog>();
    log->oversampledLatency = 47;
    log->sanitizerDelay = 1;
    QVRPublicDSP holder (makeConfig (rate, 512), true, probeFactory (log));
    const uint32_t latency = holder.getActiveLatency();
    ASSERT_EQ (latency, 24u + 84u);

    HostRunner runner (holder);
    const auto x = passBandTones (6000);
    const auto y = runner.run (x, { 512 });
    for (size_t i = 2000; i < x[0].size(); ++i)
        ASSERT_NEAR (y[0][i], x[0][i - latency], converterTolerance) << "sample " << i;
}

TEST (QVRPublicDSPBlockPath, TheOversampledEngineSeesTwiceTheSamplesAndItsHostRateStageTheBlock)
{
    for (const bool hq : { false, true })
    {
        QVRPublicDSP holder (makeConfig (rate, 512), hq, probeFactory (std::make_shared<ProbeLog>()));
        HostRunner runner (holder);
        for (const uint32_t n : { 512u, 7u, 1u })
        {
            runner.block ({ Signal (n, 0.1f) }, 0, n);
            EXPECT_EQ (probe (holder).lastNumSamples, hq ? 2 * n : n);
            EXPECT_EQ (probe (holder).lastHostRateSamples, n);
        }
    }
}

//==============================================================================
TEST (QVRPublicDSPBlockPath, SwitchingOffCrossfadesToTheDrySignalOver50msWhileTheTrimsReturnToZero)
{
    auto log = std::make_shared<ProbeLog>();
    log->gain = 0.0f; // the processed signal is silence: the output is the dry share
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    HostRunner runner (holder);

    const float level = 0.5f;
    const Channels dc { Signal (512, level) };
    holder.setParameter (QVRPublicDSP::inputGainIndex, 6.0f);
    for (int b = 0; b < 20; ++b)
        runner.block (dc, 0, 512);
    // 6 dB in for the engine (exp in float), silence out.
    ASSERT_NEAR (probe (holder).lastInputSample, level * std::pow (10.0, 6.0 / 20.0), 1e-5);
    ASSERT_EQ (runner.getOutput().getChannel (0)[511], 0.0f);

    std::vector<float> out;
    holder.setParameter (QVRPublicDSP::masterOnOffIndex, 0.0f);
    for (int b = 0; b < 8; ++b)
    {
        runner.block (dc, 0, 480);
        out.insert (out.end(), runner.getOutput().getChannel (0), runner.getOutput().getChannel (0) + 480);
    }

    // The mix is linear in the fader's position, which eases from 0 to 1 over 2400 samples.
    for (size_t k = 0; k < out.size(); ++k)
    {
        const double g = k + 1 >= onOffSamples ? 1.0 : ease (double (k + 1) / onOffSamples);
        ASSERT_NEAR (out[k], level * g, easeTolerance) << "sample " << k;
    }
    EXPECT_FALSE (holder.getBypassMixer().getFader().isFading());
    EXPECT_FALSE (holder.getBypassMixer().getFader().getCurrent());

    // Both trims head back to 0 dB: 6 dB take 6 / 240 s = 1200 samples, long since done.
    EXPECT_EQ (holder.getInputGain().getValue(), 1.0f);
    EXPECT_EQ (holder.getOutputGain().getValue(), 1.0f);
    EXPECT_EQ (probe (holder).lastInputSample, level);
}

//==============================================================================
struct TrimCase
{
    const char* name;
    uint32_t index;
    float fromDb;
    float toDb;
    uint32_t rampSamples; ///< max(12.5 ms, |change| / 240 dB per second) at 48 kHz
    std::vector<uint32_t> blocks;
};

class TrimRamp : public ::testing::TestWithParam<TrimCase> {};

TEST_P (TrimRamp, FollowsTheEaseInDecibelsOverItsLength)
{
    const auto& c = GetParam();
    auto log = std::make_shared<ProbeLog>();
    log->hostRateLatency = 0; // the engine passes its input through
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    HostRunner runner (holder);

    const float level = 0.25f;
    const Channels dc { Signal (24000, level) };
    holder.setParameter (c.index, c.fromDb);
    runner.run ({ Signal (12000, level) }, { 512 }); // settle at the start value

    holder.setParameter (c.index, c.toDb);
    const auto y = runner.run (dc, c.blocks);

    for (size_t k = 0; k < y[0].size(); ++k)
    {
        // A ramp one sample shorter or longer would be off by about 1e-4 of the change mid-way.
        const double p = k + 1 >= c.rampSamples ? 1.0 : double (k + 1) / c.rampSamples;
        const double db = c.fromDb + (c.toDb - c.fromDb) * ease (p);
        const double expected = level * std::pow (10.0, db / 20.0);
        ASSERT_NEAR (y[0][k], expected, 2e-6 * std::abs (expected) + 1e-7) << "sample " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Trims, TrimRamp, ::testing::Values (
    TrimCase { "Input24dBTakesATenthOfASecond", QVRPublicDSP::inputGainIndex, 0.0f, 24.0f, 4800, { 512 } },
    TrimCase { "Input24dBDownInOddBlocks", QVRPublicDSP::inputGainIndex, 24.0f, 0.0f, 4800, { 7 } },
    TrimCase { "Output24dBTakesATenthOfASecond", QVRPublicDSP::outputGainIndex, -12.0f, 12.0f, 4800, { 100, 333 } },
    TrimCase { "HalfADecibelTakesTheMinimum12point5ms", QVRPublicDSP::outputGainIndex, 0.0f, 0.5f, 600, { 512 } },
    TrimCase { "SixDecibelsTake25ms", QVRPublicDSP::inputGainIndex, 0.0f, -6.0f, 1200, { 64 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVRPublicDSPBlockPath, AfterResetTheTrimsAndTheOnOffSwitchTakeTheirNextValuesAtOnce)
{
    auto log = std::make_shared<ProbeLog>();
    log->hostRateLatency = 0;
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    HostRunner runner (holder);
    runner.run ({ Signal (2048, 0.1f) }, { 512 });

    holder.reset();
    holder.setParameter (QVRPublicDSP::inputGainIndex, 12.0f);
    holder.setParameter (QVRPublicDSP::outputGainIndex, -6.0f);
    const auto y = runner.run ({ Signal (512, 0.1f) }, { 512 });
    const double expected = 0.1 * std::pow (10.0, 6.0 / 20.0);
    EXPECT_NEAR (y[0][0], expected, 1e-6);
    EXPECT_NEAR (y[0][511], expected, 1e-6);

    holder.reset();
    holder.setParameter (QVRPublicDSP::masterOnOffIndex, 0.0f);
    log->gain = 0.0f;
    const auto dry = runner.run ({ Signal (512, 0.1f) }, { 512 });
    EXPECT_EQ (dry[0][0], 0.1f);
    EXPECT_EQ (dry[1][511], 0.1f);
}

//==============================================================================
TEST (QVRPublicDSPBlockPath, ResetMetersActsOnItsRisingEdgeOnly)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    HostRunner runner (holder);

    // Values pushed before each block, and the resetMeters calls counted after it.
    const std::vector<std::pair<std::vector<float>, int>> steps {
        { { 0.0f }, 0 },
        { { 1.0f }, 1 },
        { { 1.0f }, 1 },       // held: no new edge
        { { 0.0f }, 1 },
        { { 1.0f }, 2 },
        { { 0.0f }, 2 },
        { { 1.0f, 0.0f }, 3 }, // pressed and released between two blocks
        { { 0.0f }, 3 },
    };
    for (size_t s = 0; s < steps.size(); ++s)
    {
        for (const float v : steps[s].first)
            holder.setParameter (QVRPublicDSP::resetMetersIndex, v);
        runner.block ({ Signal (64, 0.0f) }, 0, 64);
        EXPECT_EQ (log->resetMetersCalls.load(), steps[s].second) << "step " << s;
    }
}

TEST (QVRPublicDSPBlockPath, DenormalsAreFlushedDuringTheBlockAndTheModeRestoredAfter)
{
    for (const bool hq : { false, true })
    {
        QVRPublicDSP holder (makeConfig (rate, 512), hq, probeFactory (std::make_shared<ProbeLog>()));
        HostRunner runner (holder);
        const unsigned saved = _mm_getcsr();
        _mm_setcsr (saved & ~flushBits);

        runner.block ({ Signal (64, 1e-40f) }, 0, 64);
        const unsigned during = probe (holder).csrDuringProcess;
        const unsigned after = _mm_getcsr();
        _mm_setcsr (saved);

        EXPECT_EQ (during & flushBits, flushBits);
        EXPECT_EQ (after & flushBits, 0u);
    }
}

TEST (QVRPublicDSPBlockPath, TheSidechainReachesTheEngineAtItsRate)
{
    for (const bool hq : { false, true })
    {
        auto log = std::make_shared<ProbeLog>();
        QVRPublicDSP holder (makeConfig (rate, 512, 2, 2, 1), hq, probeFactory (log));
        QVRChannelBuffer<float> in (3, 512), out (2, 512);
        for (uint32_t ch = 0; ch < 3; ++ch)
            std::fill_n (in.getChannel (ch), 512, ch == 2 ? 0.3f : 0.1f);

        // The flag asks for every host channel, sidechain included.
        for (int b = 0; b < 10; ++b)
            holder.process (in, out, 512, true);
        EXPECT_TRUE (probe (holder).sawSidechain);
        EXPECT_NEAR (probe (holder).lastSidechainSample, 0.3f, hq ? converterTolerance : 0.0);
        EXPECT_NEAR (probe (holder).lastInputSample, 0.1f, hq ? converterTolerance : 0.0);
    }
}

TEST (QVRPublicDSPBlockPath, AMonoInputFeedsBothDryChannels)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512, 1, 2), false, probeFactory (log));
    holder.setParameter (QVRPublicDSP::masterOnOffIndex, 0.0f);
    HostRunner runner (holder);
    const Signal x = noise (3000, 5);
    const auto y = runner.run ({ x }, { 256 });
    const uint32_t latency = holder.getActiveLatency();
    for (size_t i = latency; i < x.size(); ++i)
    {
        ASSERT_EQ (y[0][i], x[i - latency]);
        ASSERT_EQ (y[1][i], x[i - latency]);
    }
}

TEST (QVRPublicDSPBlockPath, ABlockOfZeroSamplesChangesNothing)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    HostRunner runner (holder);
    runner.block ({ Signal (1, 0.0f) }, 0, 0);
    EXPECT_EQ (probe (holder).processCalls, 0);
    EXPECT_FALSE (holder.hasProcessingStarted());
}
} // namespace
