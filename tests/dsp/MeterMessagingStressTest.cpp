// Two threads on one registry, as the audio and render threads use it: the writer pushes blocks
// and values every "block"; the other thread drains, re-registers keys (replacing their queues
// while the writer may be inside them), releases and re-enables. Meant to run under
// ThreadSanitizer (and AddressSanitizer), where a race or a use of a freed queue is reported.

#include "dsp/MeterMessaging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
struct AudioParams
{
    int internalBlockSize = 64;
    int numInputs = 2;
    int numOutputs = 2;
};

/** Checks that every block it receives is whole: all samples of a block carry one stamp. */
struct BlockChecker
{
    uint32_t consume (const MeterData& data)
    {
        const auto& block = dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<float>&> (data);
        const uint32_t n = block.numSamples;
        if (n == 0)
            return 0;
        const float stamp = block.buffer->getChannel (0)[0];
        for (uint32_t c = 0; c < block.buffer->getNumChannels(); ++c)
            for (uint32_t i = 0; i < n; ++i)
                if (block.buffer->getChannel (c)[i] != stamp)
                    ++tornBlocks;
        // Each re-registration adds a consumer, so one entry may arrive several times in a row.
        if (stamp < lastStamp)
            ++outOfOrder;
        lastStamp = stamp;
        ++blocks;
        return n;
    }

    int blocks = 0;
    int tornBlocks = 0;
    int outOfOrder = 0;
    float lastStamp = -1.0f;
};

TEST (MeterMessagingStress, WriterAndConsumerSideRaceFree)
{
    constexpr int kWriterBlocks = 20000;
    constexpr int kConsumerRounds = 4000;

    MeterMessaging messaging (5);
    const AudioParams params;
    const int channels = 2;
    auto checker = std::make_shared<BlockChecker>();
    int valuesSeen = 0;
    MeterMessaging::registerBufferMeter (messaging, 0, &BlockChecker::consume, checker, channels, params);
    messaging.registerConsumer ({ 1, 0 }, [&valuesSeen] (const MeterData&) { ++valuesSeen; },
                                std::make_unique<AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>> (46));
    messaging.setDisabled (false);

    // The writer goes on past its blocks until the consumer has received both kinds of data:
    // the scheduler may run the whole writer while the consumer sleeps, or between a consumer's
    // re-registration and its next dispatch. The deadline only ends a test that is failing.
    std::atomic<bool> consumerHasSeenData { false };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    auto writerMustGoOn = [&] (int b)
    {
        return b < kWriterBlocks || (! consumerHasSeenData && std::chrono::steady_clock::now() < deadline);
    };

    std::atomic<bool> writerDone { false };
    std::thread writer ([&]
    {
        QVRChannelBuffer<float> block (2, 64);
        for (int b = 0; writerMustGoOn (b); ++b)
        {
            const float stamp = float (b);
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < 64; ++i)
                    block.getChannel (c)[i] = stamp;
            messaging.writeBuffer ({ 3, 0 }, block, 64);
            messaging.writeValue ({ 1, 0 }, -stamp);
            if (b % 64 == 0)
                std::this_thread::yield();
        }
        writerDone = true;
    });

    for (int round = 0; round < kConsumerRounds || ! writerDone; ++round)
    {
        messaging.dispatchToConsumers();
        if (checker->blocks > 0 && valuesSeen > 0)
            consumerHasSeenData = true;
        if (round % 7 == 0)
        {
            // Re-registration replaces the queue the writer may be filling right now.
            checker->lastStamp = -1.0f;
            MeterMessaging::registerBufferMeter (messaging, 0, &BlockChecker::consume, checker, channels, params);
        }
        if (round % 101 == 0)
        {
            messaging.release();
            checker->lastStamp = -1.0f;
            MeterMessaging::registerBufferMeter (messaging, 0, &BlockChecker::consume, checker, channels, params);
            messaging.registerConsumer ({ 1, 0 }, [&valuesSeen] (const MeterData&) { ++valuesSeen; },
                                        std::make_unique<AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>> (46));
            messaging.setDisabled (false);
        }
    }
    writer.join();
    messaging.dispatchToConsumers();

    EXPECT_EQ (checker->tornBlocks, 0);
    EXPECT_EQ (checker->outOfOrder, 0);
    EXPECT_GT (checker->blocks, 0);
    EXPECT_GT (valuesSeen, 0);
}
} // namespace
