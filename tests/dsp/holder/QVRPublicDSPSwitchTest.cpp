// The "HQ Mode" switch: fade out over 50 ms, silence until the standby is ready, a swap only at
// exactly zero gain with one latency report, fade back in over 50 ms; switches before the first
// block, during a reset and while another switch runs; engines built and freed off the audio
// thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "HolderTestSupport.h"

using namespace holder_test;

namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t fadeSamples = 2400;      // 1/20 s at 48 kHz
constexpr float level = 0.5f;               // DC input level
constexpr double fadeTolerance = 2e-6;      // float cubic against the double reference
constexpr double converterTolerance = 1e-5; // pass-band ripple of the two converters, float rounding

/** What a switch test watches block by block. */
struct SwitchTrace
{
    std::vector<float> output;       ///< channel 0
    std::vector<size_t> blockStarts;
    std::vector<bool> hqAfterBlock;
    std::vector<float> fadeAfterBlock;
};

/** Counts the two signals and checks their order and the latency they publish. */
struct SignalWatch
{
    explicit SignalWatch (QVRPublicDSP& holder)
    {
        holder.latencyChanged.connect ([this, &holder] {
            ++latencyCalls;
            order.push_back ('l');
            latencyAtSignal = holder.getActiveLatency();
        });
        holder.engineChanged.connect ([this] {
            ++engineCalls;
            order.push_back ('e');
        });
    }

    int latencyCalls = 0;
    int engineCalls = 0;
    std::string order;
    uint32_t latencyAtSignal = 0;
};

/** Runs DC blocks of size n through the holder for `length` samples, recording the trace. */
void runBlocks (QVRPublicDSP& holder, HostRunner& runner, SwitchTrace& trace, size_t length, uint32_t n)
{
    const Channels dc { Signal (n, level) };
    for (size_t done = 0; done < length; done += n)
    {
        trace.blockStarts.push_back (trace.output.size());
        runner.block (dc, 0, n);
        const float* out = runner.getOutput().getChannel (0);
        trace.output.insert (trace.output.end(), out, out + n);
        trace.hqAfterBlock.push_back (holder.isHqActive());
        trace.fadeAfterBlock.push_back (holder.getSwapFade().getValue());
    }
}

/** The fade-out gain k samples after the fade began (1 before it). */
double fadeOutGain (long k)
{
    if (k < 0)
        return 1.0;
    if (k >= (long) fadeSamples - 1)
        return 0.0;
    return 1.0 - ease (double (k + 1) / fadeSamples);
}

double fadeInGain (long k)
{
    return 1.0 - fadeOutGain (k);
}

//==============================================================================
class SwitchWithStandby : public ::testing::TestWithParam<uint32_t> {};

TEST_P (SwitchWithStandby, FadesOutSwapsAtExactlyZeroAndFadesBackInWithOneLatencyReport)
{
    const uint32_t n = GetParam();
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    SignalWatch watch (holder);
    HostRunner runner (holder);

    // Settle at the host rate (no "HQ Mode" value yet, so the standby stays).
    SwitchTrace trace;
    runBlocks (holder, runner, trace, 4 * 512, n);
    ASSERT_TRUE (holder.isUpcomingReady());
    log->clearThreads();

    const size_t fadeStart = trace.output.size();
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    EXPECT_TRUE (holder.isSwapPending());
    EXPECT_FALSE (holder.isHqActive()) << "no swap before the path is silent";
    runBlocks (holder, runner, trace, 3 * fadeSamples + 2 * (size_t) rate / 10, n);

    // The swap happens in the first block that starts with the fade at exactly 0: the block
    // after the one holding the fade's last sample.
    size_t swapBlock = 0;
    while (! trace.hqAfterBlock[swapBlock])
        ++swapBlock;
    const size_t swapStart = trace.blockStarts[swapBlock];
    ASSERT_GE (swapStart, fadeStart + fadeSamples);
    EXPECT_LT (swapStart, fadeStart + fadeSamples + n);
    EXPECT_EQ (trace.fadeAfterBlock[swapBlock - 1], 0.0f);
    for (size_t b = 0; b + 1 < swapBlock; ++b)
        EXPECT_FALSE (trace.hqAfterBlock[b]);

    // Fading out through the host-rate engine (a 24-sample delay): the fade multiplies its
    // input and the final output.
    const auto delay = (long) log->hostRateLatency;
    for (size_t t = fadeStart; t < swapStart; ++t)
    {
        const long k = (long) (t - fadeStart);
        const double expected = level * fadeOutGain (k - delay) * fadeOutGain (k);
        ASSERT_NEAR (trace.output[t], expected, fadeTolerance) << "sample " << t;
    }
    for (size_t t = fadeStart + fadeSamples; t < swapStart; ++t)
        ASSERT_EQ (trace.output[t], 0.0f);

    // Fading in through the oversampled engine, delayed by the new latency (48 / 2 + 84).
    const uint32_t hqLatency = log->oversampledLatency / 2 + 84;
    EXPECT_EQ (holder.getActiveLatency(), hqLatency);
    for (size_t t = swapStart; t < trace.output.size(); ++t)
    {
        const long k = (long) (t - swapStart);
        const double expected = level * fadeInGain (k - (long) hqLatency) * fadeInGain (k);
        ASSERT_NEAR (trace.output[t], expected, converterTolerance) << "sample " << t;
    }
    EXPECT_EQ (holder.getSwapFade().getValue(), 1.0f);
    EXPECT_FALSE (holder.getSwapFade().isEasing());

    EXPECT_EQ (watch.latencyCalls, 1);
    EXPECT_EQ (watch.engineCalls, 1);
    EXPECT_EQ (watch.order, "le");
    EXPECT_EQ (watch.latencyAtSignal, hqLatency);

    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));
    EXPECT_EQ (log->live.load(), 1);
    EXPECT_FALSE (log->anyEngineBuiltOrDestroyedOn (std::this_thread::get_id()));
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, SwitchWithStandby, ::testing::Values (480u, 512u, 7u, 333u),
                          [] (const auto& info) { return "Blocks" + std::to_string (info.param); });

//==============================================================================
TEST (QVRPublicDSPSwitch, StaysSilentUntilTheWorkerHasBuiltTheStandby)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    SignalWatch watch (holder);
    HostRunner runner (holder);
    SwitchTrace trace;

    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    runBlocks (holder, runner, trace, 512, 512);
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));
    log->clearThreads();

    log->closeGate();
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    const size_t fadeStart = trace.output.size();
    runBlocks (holder, runner, trace, (size_t) rate, 512); // a whole second without a standby

    EXPECT_FALSE (holder.isHqActive());
    EXPECT_FALSE (holder.isUpcomingReady());
    for (size_t t = fadeStart + fadeSamples; t < trace.output.size(); ++t)
        ASSERT_EQ (trace.output[t], 0.0f) << "sample " << t;
    EXPECT_EQ (watch.latencyCalls, 0);

    log->openGate();
    ASSERT_TRUE (waitFor ([&] { return holder.isUpcomingReady(); }));
    const size_t swapStart = trace.output.size();
    runBlocks (holder, runner, trace, 512, 512);
    EXPECT_TRUE (holder.isHqActive());
    runBlocks (holder, runner, trace, (size_t) rate / 10, 512);

    EXPECT_EQ (watch.latencyCalls, 1);
    EXPECT_EQ (watch.engineCalls, 1);
    const uint32_t hqLatency = holder.getActiveLatency();
    for (size_t t = swapStart; t < trace.output.size(); ++t)
    {
        const long k = (long) (t - swapStart);
        ASSERT_NEAR (trace.output[t], level * fadeInGain (k - (long) hqLatency) * fadeInGain (k), converterTolerance);
    }

    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));
    EXPECT_EQ (log->live.load(), 1);
    EXPECT_FALSE (log->anyEngineBuiltOrDestroyedOn (std::this_thread::get_id()));
}

TEST (QVRPublicDSPSwitch, AStandbyThatCannotBeBuiltAbandonsTheSwitchAndBringsTheSoundBack)
{
    // The first two builds (the running engine and the construction-time standby) succeed; the
    // next one fails as an out-of-memory build on the worker would, until builds are allowed again.
    auto log = std::make_shared<ProbeLog>();
    auto builds = std::make_shared<std::atomic<int>> (0);
    auto failing = std::make_shared<std::atomic<bool>> (true);
    auto probeBuild = probeFactory (log);
    QVRPublicDSP::EngineFactory factory = [=] (const HostConfig& config, uint32_t factor) {
        if (builds->fetch_add (1) >= 2 && failing->load())
            throw std::bad_alloc();
        return probeBuild (config, factor);
    };
    QVRPublicDSP holder (makeConfig (rate, 512), false, factory);
    SignalWatch watch (holder);
    HostRunner runner (holder);
    SwitchTrace trace;

    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f); // drop the standby
    runBlocks (holder, runner, trace, 512, 512);
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));

    // The audio thread goes on running blocks while the worker tries and fails.
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    ASSERT_TRUE (waitFor ([&] {
        runBlocks (holder, runner, trace, 512, 512);
        return ! holder.isSwapPending();
    }));
    EXPECT_EQ (builds->load(), 3);
    runBlocks (holder, runner, trace, 4 * fadeSamples, 512);

    EXPECT_FALSE (holder.isSwapPending());
    EXPECT_FALSE (holder.isHqActive());
    EXPECT_FALSE (holder.isHqWanted());
    EXPECT_EQ (watch.latencyCalls, 0);
    EXPECT_FLOAT_EQ (holder.getSwapFade().getValue(), 1.0f);
    EXPECT_NEAR (trace.output.back(), level, fadeTolerance) << "the running engine is heard again";

    // The next request asks the worker again, and this time the switch completes.
    failing->store (false);
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    ASSERT_TRUE (waitFor ([&] {
        runBlocks (holder, runner, trace, 512, 512);
        return holder.isHqActive();
    }));
    EXPECT_EQ (watch.latencyCalls, 1);
}

TEST (QVRPublicDSPSwitch, AChangeWhileASwitchRunsIsNotQueued)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    HostRunner runner (holder);
    SwitchTrace trace;
    runBlocks (holder, runner, trace, 1024, 512);

    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    runBlocks (holder, runner, trace, 1024, 512);
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    EXPECT_TRUE (holder.isHqWanted());

    runBlocks (holder, runner, trace, 4 * fadeSamples, 512);
    EXPECT_TRUE (holder.isHqActive()) << "the switch in progress keeps its mode";
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));

    // The next value the processor pushes is acted on again.
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    EXPECT_TRUE (holder.isSwapPending());
    EXPECT_FALSE (holder.isHqWanted());
}

TEST (QVRPublicDSPSwitch, ResetDuringTheFadeCompletesTheSwapWithTheFadeAtOne)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    SignalWatch watch (holder);
    HostRunner runner (holder);
    SwitchTrace trace;
    runBlocks (holder, runner, trace, 1024, 512);

    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    runBlocks (holder, runner, trace, 1024, 512);
    ASSERT_GT (holder.getSwapFade().getValue(), 0.0f);
    ASSERT_FALSE (holder.isHqActive());

    holder.reset();
    EXPECT_TRUE (holder.isHqActive());
    EXPECT_EQ (holder.getSwapFade().getValue(), 1.0f);
    EXPECT_FALSE (holder.getSwapFade().isEasing());
    EXPECT_EQ (watch.latencyCalls, 1);
    EXPECT_FALSE (holder.hasProcessingStarted());

    // The next block runs the oversampled engine at full gain.
    runBlocks (holder, runner, trace, 512, 512);
    EXPECT_EQ (probe (holder).oversamplingFactor, QVRPublicDSP::hqOversamplingFactor);
    EXPECT_EQ (probe (holder).lastNumSamples, 1024u);
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));
    EXPECT_EQ (log->live.load(), 1);
}

TEST (QVRPublicDSPSwitch, ResetWhileTheStandbyIsBuiltWaitsForItAndSwaps)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    HostRunner runner (holder);
    SwitchTrace trace;
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    runBlocks (holder, runner, trace, 1024, 512);
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));

    log->closeGate();
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    ASSERT_TRUE (waitFor ([&] { return log->started.load() == 3; }));
    std::thread opener ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        log->openGate();
    });
    holder.reset();
    opener.join();

    EXPECT_TRUE (holder.isHqActive());
    EXPECT_EQ (holder.getSwapFade().getValue(), 1.0f);
}

//==============================================================================
// Before the first block after construction or reset a switch must not build or free an engine
// on the calling thread, which may be the audio thread of that first block.

TEST (QVRPublicDSPSwitch, AnHqChangeInTheFirstBlockAfterResetIsBuiltOnTheWorker)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    SignalWatch watch (holder);
    HostRunner runner (holder);
    SwitchTrace trace;
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    runBlocks (holder, runner, trace, 2048, 512);
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));

    holder.reset();
    log->clearThreads();
    const int builtBefore = log->built.load();

    // The first block after the reset, as the processor runs it: values, then the block.
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    // Blocks go on, as a host's would, until the worker has built the standby; how many that
    // takes depends on the machine's load, so the end is a deadline of seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! holder.isHqActive() && std::chrono::steady_clock::now() < deadline)
    {
        runBlocks (holder, runner, trace, 512, 512);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    EXPECT_TRUE (holder.isHqActive());
    EXPECT_EQ (watch.latencyCalls, 1);
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));

    EXPECT_EQ (log->built.load(), builtBefore + 1);
    EXPECT_FALSE (log->anyEngineBuiltOrDestroyedOn (std::this_thread::get_id()));
    EXPECT_EQ (log->live.load(), 1);
}

TEST (QVRPublicDSPSwitch, AnHqChangeBeforeTheFirstBlockTakesTheStandbyAtOnceAndFreesTheOldEngineOnTheWorker)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    SignalWatch watch (holder);
    log->clearThreads();

    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    EXPECT_TRUE (holder.isHqActive());
    EXPECT_EQ (holder.getSwapFade().getValue(), 1.0f);
    EXPECT_EQ (watch.latencyCalls, 1);
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));
    EXPECT_EQ (log->live.load(), 1);
    EXPECT_FALSE (log->anyEngineBuiltOrDestroyedOn (std::this_thread::get_id()));

    // And the first block runs at full level.
    HostRunner runner (holder);
    SwitchTrace trace;
    runBlocks (holder, runner, trace, 512, 512);
    EXPECT_EQ (probe (holder).lastNumSamples, 1024u);
}

TEST (QVRPublicDSPSwitch, TheSwappedInEngineTakesTheParametersAndTransportAllMarkedChanged)
{
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, 512), false, probeFactory (log));
    HostRunner runner (holder);
    SwitchTrace trace;
    runBlocks (holder, runner, trace, 512, 512); // clears the first block's flags

    auto& old = *holder.getActive();
    holder.setParameter (2, 1234.0f);
    holder.setParameter (9, -3.5f);
    holder.setIsPlaying (true);
    old.setPpqAndBpm (16.0, 96.0);
    old.setTimeInSeconds (7.25);
    old.setFrameRate (3);
    old.setNonRealtime (true);

    holder.reset(); // processing not started: the next switch is synchronous
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
    ASSERT_TRUE (holder.isHqActive());

    const auto& engine = *holder.getActive();
    ASSERT_NE (&engine, &old);
    EXPECT_EQ (engine.parameters[2].value, 1234.0f);
    EXPECT_EQ (engine.parameters[9].value, -3.5f);
    EXPECT_EQ (engine.parameters[QVRPublicDSP::hqModeIndex].value, 1.0f);
    for (const auto& state : engine.parameters)
        EXPECT_TRUE (state.changed);
    EXPECT_EQ (engine.ppq, 16.0);
    EXPECT_EQ (engine.bpm, 96.0);
    EXPECT_TRUE (engine.playing.value);
    EXPECT_EQ (engine.timeInSeconds, 7.25);
    EXPECT_EQ (engine.frameRate, 3u);
    EXPECT_TRUE (engine.nonRealtime);
}
} // namespace
