// Two-thread stress tests of the hand-over between threads. They check ordering and
// integrity, not speed; run them under ThreadSanitizer to check the memory ordering too.

#include "processor/LMXFunctionFIFO.h"
#include "processor/LMXTripleBuffer.h"
#include "processor/LockFreeAsyncUpdateQueue.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
struct Consumer
{
    // Filled by callables that run inside drain(), on the draining thread, so a plain vector needs
    // no lock.
    std::vector<int64_t> received;
};

TEST (MessageRingsStress, RingDeliversEveryAcceptedCallableOnceInOrder)
{
    constexpr int64_t kCount = 200000;
    // Built with false, the ring must deliver without open() ever being called.
    LMXFunctionFIFO<Consumer> ring (false);
    Consumer consumer;
    consumer.received.reserve (kCount);
    std::atomic<bool> producerDone { false };

    std::thread producer ([&]
    {
        // A refused push is tried again with the same number, so a full ring delays the producer
        // but must not cost an entry.
        for (int64_t i = 0; i < kCount; ++i)
            while (! ring.push ([i] (Consumer* c) { c->received.push_back (i); }))
                std::this_thread::yield();
        producerDone = true;
    });

    // Both conditions are needed: when producerDone turns true, the last callables may still be
    // waiting in the ring.
    while (! producerDone.load() || static_cast<int64_t> (consumer.received.size()) < kCount)
        ring.drain (&consumer);
    producer.join();

    ASSERT_EQ (static_cast<int64_t> (consumer.received.size()), kCount);
    // With the size already checked, each value matching its index rules out gaps, repeats and
    // swaps together.
    for (int64_t i = 0; i < kCount; ++i)
        ASSERT_EQ (consumer.received[static_cast<std::size_t> (i)], i);
}

TEST (MessageRingsStress, GatedRingOpenedAndClosedWhileTheProducerPushes)
{
    constexpr int64_t kCount = 100000;
    LMXFunctionFIFO<Consumer> ring (true);
    Consumer consumer;
    std::atomic<bool> producerDone { false };

    std::thread producer ([&]
    {
        // The result of push() is ignored on purpose, so a refused number simply leaves a gap.
        for (int64_t i = 0; i < kCount; ++i)
            ring.push ([i] (Consumer* c) { c->received.push_back (i); });
        producerDone = true;
    });

    // Even rounds open the gate and odd rounds close it, and each one drains, so draining also
    // happens just after a close.
    for (int round = 0; ! producerDone.load(); ++round)
    {
        if (round % 2 == 0)
            ring.open();
        else
            ring.close();
        ring.drain (&consumer);
    }
    producer.join();
    // Takes what was accepted after the loop's last drain; with the producer joined, nothing more
    // can arrive.
    ring.drain (&consumer);

    // How many numbers get through depends on timing, so only the order is checked: 3, 4, 9
    // passes, while 4, 4 or 9, 4 fails.
    for (std::size_t i = 1; i < consumer.received.size(); ++i)
        ASSERT_LT (consumer.received[i - 1], consumer.received[i]);
}

//==============================================================================
/** A record whose two halves must always belong to the same write. */
struct Stamped
{
    int64_t sequence = 0;
    int64_t check = 0;
    // Adds 64 bytes, so a record is far too large to be copied in one atomic step and a mixed copy
    // can show.
    std::array<double, 8> padding {};
};

TEST (MessageRingsStress, TripleBufferNeverHandsBackAnOlderOrTornRecord)
{
    constexpr int64_t kCount = 300000;
    LMXTripleBuffer<Stamped> buffer;
    std::atomic<bool> writerDone { false };

    std::thread writer ([&]
    {
        // Starts at 1 so that the first record is already greater than the reader's initial newest
        // of 0.
        for (int64_t i = 1; i <= kCount; ++i)
        {
            Stamped record;
            record.sequence = i;
            record.check = -i;
            record.padding.fill (static_cast<double> (i));
            buffer.write (record);
        }
        writerDone = true;
    });

    int64_t newest = 0;
    int64_t reads = 0;
    while (newest < kCount)
    {
        // The flag must be loaded before read(). Loaded afterwards, the writer could publish its
        // last record and set the flag between an empty read and the load, and the check below
        // would fail although nothing was lost.
        const bool done = writerDone.load();
        if (const auto* record = buffer.read())
        {
            ++reads;
            // Strictly greater, so the same record handed out twice fails too; skipped numbers are
            // fine, as the writer may overtake the reader.
            ASSERT_GT (record->sequence, newest) << "an older record came after a newer one";
            ASSERT_EQ (record->check, -record->sequence) << "a record mixed two writes";
            ASSERT_EQ (record->padding.back(), static_cast<double> (record->sequence));
            newest = record->sequence;
        }
        else if (done)
        {
            // Nothing new after the writer finished: the last record must already be ours.
            ASSERT_EQ (newest, kCount);
        }
    }
    writer.join();

    // With nothing new read() gives null, yet getLastRead() must still point to the final record.
    EXPECT_EQ (buffer.read(), nullptr);
    EXPECT_EQ (buffer.getLastRead()->sequence, kCount);
    EXPECT_GT (reads, 0);
}

//==============================================================================
TEST (MessageRingsStress, AsyncQueueRunsEveryPostOnTheMessageThreadInOrder)
{
    // Makes this thread the message thread; declared before the queue, so it is destroyed after
    // it.
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int kCount = 5000;
    constexpr int kMaxOutstanding = 50;   // keeps the ring from filling, so nothing is dropped

    LockFreeAsyncUpdateQueue queue;
    std::vector<int> received;
    std::atomic<int> executed { 0 };
    std::atomic<bool> offMessageThread { false };

    std::thread audio ([&]
    {
        for (int i = 0; i < kCount; ++i)
        {
            // With none executed, post 50 waits until the first callback has run, so at most 50
            // are ever outstanding.
            while (i - executed.load() >= kMaxOutstanding)
                std::this_thread::yield();

            queue.post ([i, &received, &executed, &offMessageThread] (LockFreeAsyncUpdateQueue*)
            {
                if (! juce::MessageManager::existsAndIsCurrentThread())
                    offMessageThread = true;
                received.push_back (i);
                // Counted after the push_back, so once executed reaches kCount the vector holds
                // every number.
                executed.fetch_add (1);
            });
        }
    });

    // This thread has to pump messages for the callbacks to run. The limit of 3000 turns of 5 ms
    // ends the wait after roughly 15 seconds.
    for (int spins = 0; executed.load() < kCount && spins < 3000; ++spins)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.join();

    ASSERT_EQ (received.size(), static_cast<std::size_t> (kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ (received[static_cast<std::size_t> (i)], i);
    EXPECT_FALSE (offMessageThread.load());
}
} // namespace
