// The audio thread against the holder's worker: "HQ Mode" toggled every few blocks while builds
// and releases run, resets between runs, another thread reading the published latency and flags
// as the processor may, and holders destroyed with a build in flight. Meant for ThreadSanitizer
// as much as for the plain build: every state that both threads touch must be ordered by the
// atomics.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>

#include "HolderTestSupport.h"

using namespace holder_test;

namespace
{
constexpr uint32_t blockSize = 256;

struct StressCase
{
    const char* name;
    bool product;
    int blocks;
};

class HolderStress : public ::testing::TestWithParam<StressCase> {};

TEST_P (HolderStress, TogglingHqWhileTheWorkerBuildsKeepsEveryEngineAccountedFor)
{
    const auto& c = GetParam();
    auto log = std::make_shared<ProbeLog>();
    auto holder = c.product ? std::make_unique<QVRPublicDSP> (makeConfig (48000.0, blockSize), false)
                            : std::make_unique<QVRPublicDSP> (makeConfig (48000.0, blockSize), false, probeFactory (log));
    int swaps = 0;
    holder->latencyChanged.connect ([&] { ++swaps; });

    std::atomic<bool> done { false };
    std::atomic<uint64_t> reads { 0 };
    std::thread reader ([&] {
        // What the processor's latency report may read from another thread.
        while (! done)
        {
            const uint32_t latency = holder->isSwapPending() && holder->isUpcomingReady() ? holder->getUpcomingLatency()
                                                                                          : holder->getActiveLatency();
            ASSERT_LE (latency, holder->getMaxLatency());
            reads += holder->isHqActive() ? 1 : 2;
        }
    });

    std::thread audio ([&] {
        std::mt19937 random (7);
        QVRChannelBuffer<float> in (2, blockSize), out (2, blockSize);
        const auto x = noise (blockSize, 3);
        for (uint32_t ch = 0; ch < 2; ++ch)
            std::copy (x.begin(), x.end(), in.getChannel (ch));

        float hq = 0.0f;
        for (int b = 0; b < c.blocks; ++b)
        {
            if (random() % 7 == 0)
                hq = 1.0f - hq;
            holder->setParameter (QVRPublicDSP::hqModeIndex, hq);
            holder->process (in, out, 1 + random() % blockSize, false);
            ASSERT_TRUE (std::isfinite (out.getChannel (0)[0]));

            // The processor's reset never overlaps processing; here it runs on the same thread.
            if (random() % 97 == 0)
                holder->reset();
        }
    });
    audio.join();
    done = true;
    reader.join();

    EXPECT_GT (swaps, 0);
    // A switch cut short by the end of processing completes in the reset that follows.
    holder->reset();
    ASSERT_TRUE (waitFor ([&] { return ! holder->isSwapPending(); }));
    if (! c.product)
    {
        EXPECT_EQ (log->live.load(), holder->isUpcomingReady() ? 2 : 1);
        EXPECT_EQ (holder->getActiveLatency(), holder->isHqActive() ? log->oversampledLatency / 2 + 84 : log->hostRateLatency);
    }
    holder.reset();
    EXPECT_EQ (log->live.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Engines, HolderStress, ::testing::Values (
    StressCase { "ProbeEngine", false, 20000 },
    StressCase { "ProductEngine", true, 3000 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (HolderStress, DestroyingHoldersWithBuildsInFlightReleasesEverything)
{
    auto log = std::make_shared<ProbeLog>();
    for (int round = 0; round < 50; ++round)
    {
        QVRPublicDSP holder (makeConfig (48000.0, blockSize), false, probeFactory (log));
        holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f); // release the standby...
        QVRChannelBuffer<float> in (2, blockSize), out (2, blockSize);
        holder.process (in, out, blockSize, false);
        holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f); // ...and maybe start a build
        holder.process (in, out, blockSize, false);
    }
    EXPECT_EQ (log->live.load(), 0);
}
} // namespace
