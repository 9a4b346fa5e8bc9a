// The engine holder's structure: which engines exist after construction, the standby that the
// first "HQ Mode" value discards, the latency figures of both modes, the stereo-link rule and
// configurations the converters cannot run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "HolderTestSupport.h"

using namespace holder_test;

namespace
{
// One host-rate engine and one oversampled engine. A holder that can run HQ builds both, whichever
// mode it starts in, so a later rebuild shows up as this count plus one.
constexpr int engineCountOfBothModes = 2;

TEST (QVRPublicDSPConstruction, WithoutHqTheHostRateEngineRunsAndAnOversampledStandbyIsReady)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig(), false, probeFactory (log));

    EXPECT_EQ (log->built.load(), engineCountOfBothModes);
    EXPECT_EQ (log->live.load(), engineCountOfBothModes);
    EXPECT_FALSE (holder.isHqActive());
    EXPECT_FALSE (holder.isHqWanted());
    EXPECT_FALSE (holder.isSwapPending());
    EXPECT_TRUE (holder.isUpcomingReady());
    // A factor of 0 marks the host-rate probe; the oversampled one carries hqOversamplingFactor,
    // so this tells which of the two engines is active.
    EXPECT_EQ (probe (holder).oversamplingFactor, 0u);
    // Both latencies are the active engine's until a switch.
    EXPECT_EQ (holder.getActiveLatency(), log->hostRateLatency);
    EXPECT_EQ (holder.getUpcomingLatency(), log->hostRateLatency);
}

TEST (QVRPublicDSPConstruction, TheModeInEffectDiscardsTheStandbyOnTheWorkerAndALaterSwitchBuildsAnother)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig(), false, probeFactory (log));
    // Forgets the threads noted during construction, so the thread checks below judge only the
    // work that setParameter sets off.
    log->clearThreads();

    // The worker is held inside the release, which it could otherwise finish before the
    // pending switch is looked at.
    log->closeReleaseGate();
    // The value equals the mode already in effect, so no engine changes places. It still counts as
    // a pending swap until the worker has destroyed the standby.
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    EXPECT_TRUE (holder.isSwapPending());
    EXPECT_FALSE (holder.isUpcomingReady());
    // Must come before the wait: the pending state ends only once the release is through, and the
    // closed gate holds that release back.
    log->openReleaseGate();
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));

    EXPECT_EQ (log->live.load(), 1);
    EXPECT_FALSE (log->anyEngineBuiltOrDestroyedOn (std::this_thread::get_id()));
    EXPECT_FALSE (holder.isHqActive());

    // Holding the same mode changes nothing more.
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    EXPECT_FALSE (holder.isSwapPending());

    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    EXPECT_TRUE (holder.isSwapPending());
    // No block is processed in this test, so the wait is for the new engine to be ready, not for
    // the swap to complete.
    ASSERT_TRUE (waitFor ([&] { return holder.isUpcomingReady(); }));
    // Two engines from construction plus the one built for this switch make three; the discarded
    // standby still counts as built.
    EXPECT_EQ (log->built.load(), engineCountOfBothModes + 1);
    EXPECT_FALSE (log->anyEngineBuiltOrDestroyedOn (std::this_thread::get_id()));
}

TEST (QVRPublicDSPConstruction, WithHqTheOversampledEngineIsActiveAtOnceWithoutAStandby)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (48000.0), true, probeFactory (log));

    EXPECT_TRUE (holder.isHqActive());
    EXPECT_TRUE (holder.isHqWanted());
    EXPECT_FALSE (holder.isSwapPending());
    EXPECT_FALSE (holder.isUpcomingReady());
    EXPECT_EQ (probe (holder).oversamplingFactor, QVRPublicDSP::hqOversamplingFactor);
    // The host-rate engine was built for the dry delay's length and released right here.
    EXPECT_EQ (log->built.load(), engineCountOfBothModes);
    EXPECT_EQ (log->live.load(), 1);
    {
        // The thread list is a plain container shared with the probes and needs the mutex, unlike
        // the counters read through load(). The inner scope drops the lock before the holder is
        // used again.
        std::lock_guard lock (log->mutex);
        ASSERT_EQ (log->destroyThreads.size(), 1u);
        EXPECT_EQ (log->destroyThreads[0], std::this_thread::get_id());
    }

    // 48 oversampled samples are 24 host samples, plus the converters' 84.
    const uint32_t expected = 48 / 2 + 84;
    EXPECT_EQ (holder.getActiveLatency(), expected);
    EXPECT_EQ (holder.getUpcomingLatency(), expected);
}

//==============================================================================
struct LatencyCase
{
    const char* name;
    double rate;
    double converterLatency;  ///< up latency / 2 + down latency, host samples
    uint32_t oversampledLatency;
};

class HolderLatency : public ::testing::TestWithParam<LatencyCase> {};

TEST_P (HolderLatency, ReportsHalfTheOversampledEnginesLatencyPlusTheConverters)
{
    const auto& c = GetParam();
    auto log = std::make_shared<ProbeLog>();
    // 30 is below every HQ figure in the table, so getMaxLatency must give the HQ value even for
    // the holder that starts at the host rate. Both latencies are set before the holders are
    // built, because the figures are expected straight after construction.
    log->hostRateLatency = 30;
    log->oversampledLatency = c.oversampledLatency;

    // Both holders write to the same log. That does no harm here, since the test reads latencies
    // and none of the build or release counters.
    QVRPublicDSP normal (makeConfig (c.rate), false, probeFactory (log));
    QVRPublicDSP hq (makeConfig (c.rate), true, probeFactory (log));

    EXPECT_EQ (normal.getConverterLatency(), c.converterLatency);
    EXPECT_EQ (hq.getConverterLatency(), c.converterLatency);
    EXPECT_EQ (normal.getActiveLatency(), 30u);

    // In double, truncated toward zero.
    const auto expectedHq = (uint32_t) (c.oversampledLatency / 2.0 + c.converterLatency);
    EXPECT_EQ (hq.getActiveLatency(), expectedHq);

    // The dry delay covers either mode, whichever mode the holder starts in.
    EXPECT_EQ (normal.getMaxLatency(), std::max (30u, expectedHq));
    EXPECT_EQ (hq.getMaxLatency(), std::max (30u, expectedHq));
}

// The HQ figures work out as 556 / 2 + 84 = 362, 512 / 2 + 130 = 386, 557 / 2 + 84 = 362.5 cut to
// 362, and 1116 / 2 + 66 = 624.
INSTANTIATE_TEST_SUITE_P (Rates, HolderLatency, ::testing::Values (
    LatencyCase { "At48kHz", 48000.0, 84.0, 556 },
    LatencyCase { "At44k1Hz", 44100.0, 130.0, 512 },
    LatencyCase { "OddEngineLatencyTruncates", 48000.0, 84.0, 557 },
    LatencyCase { "At96kHz", 96000.0, 66.0, 1116 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct StereoLinkCase
{
    const char* name;
    uint32_t inputs;
    uint32_t outputs;
    // The value expected in the engine after 1.0 has been pushed; 0.0 means the holder turned the
    // link down.
    float stored;
};

class HolderStereoLink : public ::testing::TestWithParam<StereoLinkCase> {};

TEST_P (HolderStereoLink, StoresTheLinkOnlyForStereoInAndOut)
{
    const auto& c = GetParam();
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (48000.0, 512, c.inputs, c.outputs), false, probeFactory (log));

    holder.setParameter (QVRPublicDSP::stereoLinkIndex, 1.0f);
    // Reads the engine's own parameter, since the rule is about what reaches the engine. Mono to
    // stereo must give 0 as well: two outputs alone are not enough for a link.
    EXPECT_EQ (holder.getActive()->parameters[QVRPublicDSP::stereoLinkIndex].value, c.stored);
}

INSTANTIATE_TEST_SUITE_P (Layouts, HolderStereoLink, ::testing::Values (
    StereoLinkCase { "MonoToMono", 1, 1, 0.0f },
    StereoLinkCase { "MonoToStereo", 1, 2, 0.0f },
    StereoLinkCase { "StereoToStereo", 2, 2, 1.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Configurations the converters cannot run: the holder builds without them instead of throwing
// out of the host's prepare, and stays at the host rate.

struct LowRateCase
{
    const char* name;
    double rate;
    // Stands for both availability and the active mode, because the holder is constructed with HQ
    // requested.
    bool hqAvailable;
};

class HolderRateBounds : public ::testing::TestWithParam<LowRateCase> {};

TEST_P (HolderRateBounds, BelowEightKilohertzThereAreNoConvertersAndNoHqMode)
{
    const auto& c = GetParam();
    auto log = std::make_shared<ProbeLog>();

    std::unique_ptr<QVRPublicDSP> holder;
    // The pointer is declared beforehand because the macro runs its statement in a scope of its
    // own, and the holder is needed after it.
    ASSERT_NO_THROW (holder = std::make_unique<QVRPublicDSP> (makeConfig (c.rate), true, probeFactory (log)));

    EXPECT_EQ (holder->isHqAvailable(), c.hqAvailable);
    EXPECT_EQ (holder->isHqActive(), c.hqAvailable);
    if (c.hqAvailable)
        return;

    // Without converters neither an oversampled engine nor a standby is made, so one build
    // replaces the usual two.
    EXPECT_EQ (log->built.load(), 1);
    EXPECT_EQ (holder->getConverterLatency(), 0.0);
    EXPECT_EQ (holder->getActiveLatency(), log->hostRateLatency);
    EXPECT_FALSE (holder->isUpcomingReady());

    // Asking for HQ starts nothing.
    holder->setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    EXPECT_FALSE (holder->isSwapPending());
    EXPECT_FALSE (holder->isHqWanted());

    // The host-rate path still runs: the probe delays by its latency.
    HostRunner runner (*holder);
    const Signal x = noise (2000, 3);
    const auto y = runner.run ({ x, x }, { 100 });
    // Starting at the latency skips the samples that come out before the delayed input, and keeps
    // the unsigned index i - latency from wrapping below zero.
    for (size_t i = log->hostRateLatency; i < x.size(); ++i)
        ASSERT_EQ (y[0][i], x[i - log->hostRateLatency]) << "sample " << i;
}

// The bound itself is allowed: 7999 Hz is refused and 8000 Hz gets HQ.
INSTANTIATE_TEST_SUITE_P (Rates, HolderRateBounds, ::testing::Values (
    LowRateCase { "At4kHz", 4000.0, false },
    LowRateCase { "JustBelow8kHz", 7999.0, false },
    LowRateCase { "At8kHz", 8000.0, true }),
    [] (const auto& info) { return std::string (info.param.name); });

// Every ordered comparison with NaN is false, so a plain "rate below the minimum" test would let
// it through. This case pins down that such a rate counts as unusable.
TEST (QVRPublicDSPConstruction, ARateThatIsNotANumberBuildsWithoutHq)
{
    auto log = std::make_shared<ProbeLog>();
    std::unique_ptr<QVRPublicDSP> holder;
    ASSERT_NO_THROW (holder = std::make_unique<QVRPublicDSP> (makeConfig (std::numeric_limits<double>::quiet_NaN()), true,
                                                              probeFactory (log)));
    EXPECT_FALSE (holder->isHqAvailable());
    EXPECT_FALSE (holder->isHqActive());
}

TEST (QVRPublicDSPConstruction, AMaximumBlockOfZeroIsTakenAsOneSample)
{
    auto log = std::make_shared<ProbeLog>();
    std::unique_ptr<QVRPublicDSP> holder;
    ASSERT_NO_THROW (holder = std::make_unique<QVRPublicDSP> (makeConfig (48000.0, 0), false, probeFactory (log)));
    EXPECT_EQ (holder->getHostConfig().maxBlockSize, 1u);
    // The engine has to be given the corrected size too, not the zero the host passed.
    EXPECT_EQ (holder->getActive()->hostConfig.maxBlockSize, 1u);

    HostRunner runner (*holder);
    const Signal x = noise (200, 4);
    // Blocks of one sample are the largest that the corrected maximum permits.
    const auto y = runner.run ({ x, x }, { 1 });
    for (size_t i = log->hostRateLatency; i < x.size(); ++i)
        ASSERT_EQ (y[1][i], x[i - log->hostRateLatency]) << "sample " << i;
}

TEST (QVRPublicDSPConstruction, KeepsTheRestOfTheConfigurationForTheReuseTest)
{
    auto config = makeConfig (44100.0, 256, 1, 2);
    config.inputLayout = 0;
    config.outputLayout = 1;
    config.inputChannelCodes = { 3 };
    config.wrapperType = 5;

    QVRPublicDSP holder (config, false, probeFactory (std::make_shared<ProbeLog>()));
    // The whole configuration must compare equal. Its block size of 256 is above zero, so the
    // one-sample minimum leaves it untouched.
    EXPECT_EQ (holder.getHostConfig(), config);
}

TEST (QVRPublicDSPConstruction, SetIsPlayingConsumesItsEdgesAndReachesTheActiveEngine)
{
    QVRPublicDSP holder (makeConfig(), false, probeFactory (std::make_shared<ProbeLog>()));
    holder.setIsPlaying (true);
    EXPECT_TRUE (holder.isPlaying());
    EXPECT_TRUE (holder.getActive()->playing.value);
    // The value and its edge are checked apart: rose shows that the change from stopped to playing
    // arrived, not just the new state.
    EXPECT_TRUE (holder.getActive()->playing.rose);
}

TEST (QVRPublicDSPConstruction, DestructionDuringABuildLetsTheBuildFinishAndReleasesEveryEngine)
{
    auto log = std::make_shared<ProbeLog>();
    // Declared outside the holder's scope so that it can be joined after destruction. Joining
    // inside would open the gate before the destructor starts, and the build would no longer
    // overlap it.
    std::thread opener;
    {
        QVRPublicDSP holder (makeConfig(), false, probeFactory (log));
        // Gets rid of the ready standby first, so that the switch to HQ below has to build an
        // engine.
        holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
        ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));

        log->closeGate();
        holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
        // The worker is inside the build, waiting at the gate, when destruction begins.
        ASSERT_TRUE (waitFor ([&] { return log->started.load() == engineCountOfBothModes + 1; }));

        opener = std::thread ([&] {
            // The pause leaves time for the scope to end and destruction to begin while the build
            // is still held.
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            log->openGate();
        });
    }
    opener.join();
    // Three finished builds show that the one under way was not abandoned, and zero live engines
    // that its result was released along with the active one. The log outlives the holder, so both
    // counts can still be read.
    EXPECT_EQ (log->built.load(), engineCountOfBothModes + 1);
    EXPECT_EQ (log->live.load(), 0);
}
} // namespace
