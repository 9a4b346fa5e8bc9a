// Offline rendering (the host's non-realtime mode): an "HQ Mode" switch must sound the same on
// every render, however long the worker takes to build or release an engine. The block path
// waits for the standby there, so the switch takes exactly its two fades. Hosts change the mode
// on a running holder, also in the middle of a switch: back in real time nothing waits, and
// offline from the middle of a switch on the rest of it is the same on every render.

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

/** Opens a log's gates after a deadline of seconds unless the test has finished first: a holder
    that waits for a held worker on the audio thread then fails its test instead of hanging it. */
class GateDeadline
{
public:
    explicit GateDeadline (std::shared_ptr<ProbeLog> gates) : log (std::move (gates))
    {
        thread = std::thread ([this]
        {
            std::unique_lock lock (mutex);
            if (! condition.wait_for (lock, std::chrono::seconds (10), [this] { return finished; }))
            {
                expired = true;
                log->openGate();
                log->openReleaseGate();
            }
        });
    }

    ~GateDeadline() { finish(); }

    /** Whether the deadline passed; stops the clock. */
    bool finish()
    {
        {
            std::lock_guard lock (mutex);
            finished = true;
        }
        condition.notify_all();
        if (thread.joinable())
            thread.join();
        return expired;
    }

private:
    std::shared_ptr<ProbeLog> log;
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    bool expired = false;
    std::thread thread;
};

TEST (QVRPublicDSPOffline, BackInRealTimeInTheMiddleOfASwitchNothingWaitsForTheWorker)
{
    // Offline the block path would wait at the silent fade for the standby, and a change of
    // "HQ Mode" for the release the worker is in; once the host is back in real time, the same
    // blocks and change run on at once while the worker is held, and the switch ends when it is
    // let go.
    auto log = std::make_shared<ProbeLog>();
    QVRPublicDSP holder (makeConfig (rate, blockSize), false, probeFactory (log));
    HostRunner runner (holder);
    const Channels input { tone (blockSize * 400, 0.01) };
    size_t position = 0;
    const auto block = [&]
    {
        runner.block (input, position, blockSize);
        position += blockSize;
    };

    holder.setNonRealtime (true);
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);   // releases the standby built at construction
    log->closeGate();
    holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);   // waits for that release, then starts a build
    ASSERT_TRUE (holder.isSwapPending());
    while (holder.getSwapFade().getValue() > 0.0f)
        block();   // a block that starts above 0 waits for nothing

    GateDeadline deadline (log);
    holder.setNonRealtime (false);
    EXPECT_FALSE (holder.isNonRealtime());
    for (int b = 0; b < 40; ++b)
    {
        block();
        for (uint32_t i = 0; i < blockSize; ++i)
            ASSERT_EQ (runner.getOutput().getChannel (0)[i], 0.0f) << "block " << b;
    }
    EXPECT_FALSE (holder.isHqActive());
    EXPECT_EQ (log->built.load(), 2) << "the build is still held";

    log->closeReleaseGate();
    log->openGate();
    ASSERT_TRUE (waitFor ([&] { return holder.isUpcomingReady(); }));
    block();
    ASSERT_TRUE (holder.isHqActive());
    // The worker now releases the host-rate engine and is held there; in real time a change
    // finds the switch under way and is not acted on, without waiting for the release.
    holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
    for (int b = 0; b < 4; ++b)
        block();
    EXPECT_TRUE (holder.isHqWanted());
    EXPECT_FALSE (deadline.finish()) << "a block or a change waited for the held worker";

    log->openReleaseGate();
    ASSERT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));
}

TEST (QVRPublicDSPOffline, OfflineFromTheMiddleOfASwitchTheRestIsTheSameHoweverLongTheBuildTakes)
{
    // A switch starts in real time and its fade-out reaches silence while the worker is held;
    // then the host renders offline. Whether the build was done by then, or ends 50 ms into the
    // first offline block, the render from there on is the same.
    const auto render = [] (bool buildDoneFirst)
    {
        auto log = std::make_shared<ProbeLog>();
        QVRPublicDSP holder (makeConfig (rate, blockSize), false, probeFactory (log));
        HostRunner runner (holder);
        const Channels input { tone (blockSize * 200, 0.01), tone (blockSize * 200, 0.013) };
        size_t position = 0;

        holder.setParameter (QVRPublicDSP::hqModeIndex, 0.0f);
        EXPECT_TRUE (waitFor ([&] { return ! holder.isSwapPending(); }));
        log->closeGate();
        holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
        for (int b = 0; b < 14; ++b, position += blockSize)   // past the fade's 2400 samples
            runner.block (input, position, blockSize);
        EXPECT_EQ (holder.getSwapFade().getValue(), 0.0f);

        std::thread opener;
        if (buildDoneFirst)
        {
            log->openGate();
            EXPECT_TRUE (waitFor ([&] { return holder.isUpcomingReady(); }));
        }
        else
        {
            opener = std::thread ([log]
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (50));   // a slow build
                log->openGate();
            });
        }

        holder.setNonRealtime (true);
        Signal output;
        for (int b = 0; b < 40; ++b, position += blockSize)
        {
            holder.setParameter (QVRPublicDSP::hqModeIndex, 1.0f);
            runner.block (input, position, blockSize);
            const float* out = runner.getOutput().getChannel (0);
            output.insert (output.end(), out, out + blockSize);
            if (b == 0)
                EXPECT_TRUE (holder.isHqActive()) << "the first offline block takes the standby";
        }
        if (opener.joinable())
            opener.join();
        return output;
    };

    const auto ready = render (true);
    EXPECT_EQ (render (false), ready);
    // The fade back in started with the first offline block and ended inside the render.
    EXPECT_GT (std::abs (ready.back()), 0.0f);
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
