// Offline rendering (the host's non-realtime mode): an "HQ Mode" switch must sound the same on
// every render, however long the worker takes to build or release an engine. The block path
// waits for the standby there, so the switch takes exactly its two fades.

#include <gtest/gtest.h>

#include "HolderTestSupport.h"

namespace
{
using namespace holder_test;

constexpr double rate = 48000.0;
constexpr uint32_t blockSize = 256;
constexpr size_t fadeSamples = 2400; // 50 ms at 48 kHz

/** Probe engines whose construction and destruction take the given time on whatever thread
    does them: a worker that is slow for reasons the render cannot see. */
QVRPublicDSP::EngineFactory slowFactory (std::shared_ptr<ProbeLog> log, std::chrono::milliseconds buildTime,
                                         std::chrono::milliseconds releaseTime)
{
    return [=] (const HostConfig& config, uint32_t factor) -> std::shared_ptr<QVRAbstractDSP>
    {
        std::this_thread::sleep_for (buildTime);
        return std::shared_ptr<QVRAbstractDSP> (new ProbeEngine (config, factor, log), [releaseTime] (QVRAbstractDSP* engine)
        {
            std::this_thread::sleep_for (releaseTime);
            delete engine;
        });
    };
}

struct Render
{
    Signal output;                 ///< channel 0
    std::vector<bool> hqAfterBlock;
    std::vector<float> fadeAfterBlock;
};

/** An offline render: "HQ Mode" goes on before block 4 and off again before block 60 (the
    value pushed every block, as the processor does). */
Render renderOffline (QVRPublicDSP::EngineFactory factory)
{
    QVRPublicDSP holder (makeConfig (rate, blockSize), false, std::move (factory));
    holder.getActive()->setNonRealtime (true);
    HostRunner runner (holder);
    const Channels input { tone (blockSize * 120, 0.01), tone (blockSize * 120, 0.013) };

    Render render;
    for (size_t b = 0; b < 120; ++b)
    {
        holder.setParameter (QVRPublicDSP::hqModeIndex, b >= 4 && b < 60 ? 1.0f : 0.0f);
        runner.block (input, b * blockSize, blockSize);
        const float* out = runner.getOutput().getChannel (0);
        render.output.insert (render.output.end(), out, out + blockSize);
        render.hqAfterBlock.push_back (holder.isHqActive());
        render.fadeAfterBlock.push_back (holder.getSwapFade().getValue());
    }
    return render;
}

TEST (QVRPublicDSPOffline, AnHqSwitchSoundsTheSameHoweverLongTheWorkerTakes)
{
    const auto quick = renderOffline (probeFactory (std::make_shared<ProbeLog>()));
    const auto slowBuild = renderOffline (slowFactory (std::make_shared<ProbeLog>(), std::chrono::milliseconds (60), {}));
    const auto slowRelease = renderOffline (slowFactory (std::make_shared<ProbeLog>(), {}, std::chrono::milliseconds (60)));

    // Both switches happened: high quality in the middle, the host rate again at the end.
    for (const auto* render : { &quick, &slowBuild, &slowRelease })
    {
        EXPECT_TRUE (render->hqAfterBlock[40]);
        EXPECT_FALSE (render->hqAfterBlock[119]);
        EXPECT_EQ (render->fadeAfterBlock[119], 1.0f);
    }

    EXPECT_EQ (slowBuild.output, quick.output);
    EXPECT_EQ (slowBuild.hqAfterBlock, quick.hqAfterBlock);
    EXPECT_EQ (slowRelease.output, quick.output);
    EXPECT_EQ (slowRelease.hqAfterBlock, quick.hqAfterBlock);
}

TEST (QVRPublicDSPOffline, EachSwitchTakesExactlyItsFadesAndNoSilentBlocksBetween)
{
    // Built slowly, so that a block path that did not wait would run silent blocks meanwhile.
    const auto render = renderOffline (slowFactory (std::make_shared<ProbeLog>(), std::chrono::milliseconds (60), {}));

    // Switching on before block 4: the fade-out's 2400 samples end inside block 4 + 9, and the
    // swap happens in the next block, the first that starts with the fade at exactly 0.
    const size_t fadeBlocks = (fadeSamples + blockSize - 1) / blockSize;
    for (const auto [changeBlock, hq] : { std::pair<size_t, bool> { 4, true }, std::pair<size_t, bool> { 60, false } })
    {
        const size_t swapBlock = changeBlock + fadeBlocks;
        EXPECT_EQ (render.fadeAfterBlock[swapBlock - 1], 0.0f) << changeBlock;
        EXPECT_EQ (render.hqAfterBlock[swapBlock - 1], ! hq) << changeBlock;
        EXPECT_EQ (render.hqAfterBlock[swapBlock], hq) << changeBlock;
        EXPECT_GT (render.fadeAfterBlock[swapBlock], 0.0f) << changeBlock << ": fading back in at once";
        EXPECT_EQ (render.fadeAfterBlock[swapBlock + fadeBlocks], 1.0f) << changeBlock;
    }
}

TEST (QVRPublicDSPOffline, AChangeWhileTheWorkerReleasesTheUnneededStandbyIsActedOn)
{
    // The first value of "HQ Mode" releases the standby built at construction; offline, a change
    // right after it must not depend on whether the worker has finished that release.
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, blockSize), false, slowFactory (log, {}, std::chrono::milliseconds (100)));
    holder.getActive()->setNonRealtime (true);
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);

    EXPECT_TRUE (holder.isHqWanted());
    EXPECT_TRUE (holder.isSwapPending());
}
} // namespace
