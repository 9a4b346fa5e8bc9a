/*
 * Checks three channels that carry work or data between threads: a bounded ring of callables, a
 * buffer that hands over its newest record, and a queue that runs posted callables on JUCE's
 * message thread. The ring and buffer tests run on a single thread, so they pin down order,
 * capacity and lifetime rather than races. Ring callables append ids to a Consumer, whose list
 * then shows what ran and in which order. The queue tests need a live message loop, which their
 * fixture sets up and pumps until the expected calls arrive.
 */
#include "processor/LMXFunctionFIFO.h"
#include "processor/LMXTripleBuffer.h"
#include "processor/LockFreeAsyncUpdateQueue.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** The consumer the rings hand to their callables. */
struct Consumer
{
    std::vector<int> calls;
};

using Ring = LMXFunctionFIFO<Consumer>;

Ring::Function recordCall (int id)
{
    // The id is captured by value, so the callable stays valid after this function returns.
    return [id] (Consumer* c) { c->calls.push_back (id); };
}

//==============================================================================
TEST (LMXFunctionFIFO, HoldsNinetyNineCallablesAndDropsTheHundredth)
{
    Ring ring (false);
    Consumer consumer;

    for (int i = 0; i < 99; ++i)
        EXPECT_TRUE (ring.push (recordCall (i))) << i;
    // A full ring refuses the push and returns false; ids 0 to 98 stay queued, as the drain below
    // shows.
    EXPECT_FALSE (ring.push (recordCall (99)));

    ring.drain (&consumer);
    ASSERT_EQ (consumer.calls.size(), 99u);
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ (consumer.calls[static_cast<std::size_t> (i)], i);

    // After the drain, 99 more fit, and the indices wrap past the end of the slots.
    for (int i = 0; i < 99; ++i)
        EXPECT_TRUE (ring.push (recordCall (100 + i))) << i;
    EXPECT_FALSE (ring.push (recordCall (0)));

    consumer.calls.clear();
    ring.drain (&consumer);
    ASSERT_EQ (consumer.calls.size(), 99u);
    // The accepted ids run from 100 + 0 to 100 + 98, so the refused id 0 would show at the back if
    // it had got in.
    EXPECT_EQ (consumer.calls.front(), 100);
    EXPECT_EQ (consumer.calls.back(), 198);
}

TEST (LMXFunctionFIFO, DiscardSkipsWithoutCalling)
{
    Ring ring (false);
    Consumer consumer;
    ring.push (recordCall (1));
    ring.push (recordCall (2));

    ring.discard();
    ring.drain (&consumer);
    EXPECT_TRUE (consumer.calls.empty());

    ring.push (recordCall (3));
    ring.drain (&consumer);
    EXPECT_EQ (consumer.calls, std::vector<int> { 3 });
}

TEST (LMXFunctionFIFO, GatedRingAcceptsOnlyWhileItsConsumerIsOpen)
{
    Ring ring (true);
    Consumer consumer;

    EXPECT_FALSE (ring.push (recordCall (1)));   // before the editor's first tick
    ring.open();
    EXPECT_TRUE (ring.push (recordCall (2)));
    ring.close();                                // the editor is gone
    EXPECT_FALSE (ring.push (recordCall (3)));

    // Closing stops new pushes but keeps what was accepted before, so this drain still calls 2.
    ring.drain (&consumer);
    EXPECT_EQ (consumer.calls, std::vector<int> { 2 });
}

TEST (LMXFunctionFIFO, EachConsumerThatAttachesIsCountedOnce)
{
    // Every tick and every frame opens the ring again: only a closed ring's opening is a new
    // consumer (a new editor), however soon it follows the last one's close.
    Ring ring (true);
    EXPECT_EQ (ring.getAttachmentCount(), 0u);
    ring.open();
    ring.open();
    ring.open();
    EXPECT_EQ (ring.getAttachmentCount(), 1u);
    ring.close();
    EXPECT_EQ (ring.getAttachmentCount(), 1u);
    // Closing a closed ring changes nothing; the open after it counts as the second attachment.
    ring.close();
    ring.open();
    EXPECT_EQ (ring.getAttachmentCount(), 2u);
}

TEST (LMXFunctionFIFO, CalledCallablesLiveUntilTheProducerReusesTheirSlot)
{
    Ring ring (false);
    Consumer consumer;
    // The reference count tells whether the ring still holds the callable: 1 for this variable,
    // plus 1 for the captured copy.
    auto token = std::make_shared<int> (0);

    ring.push ([token] (Consumer*) {});
    ring.drain (&consumer);
    EXPECT_EQ (token.use_count(), 2);

    // The producer's next pushes fill the other slots first; the 100th push lands in the first slot again.
    for (int i = 0; i < Ring::kCapacity; ++i)
    {
        // Draining after each push keeps the ring from filling up, so no push is refused and the
        // slots are reused in turn.
        ring.push (recordCall (i));
        ring.drain (&consumer);
    }
    EXPECT_EQ (token.use_count(), 1);
}

TEST (LMXFunctionFIFO, DestroyingTheRingCallsNothing)
{
    auto token = std::make_shared<int> (0);
    bool called = false;
    {
        Ring ring (false);
        ring.push ([token, &called] (Consumer*) { called = true; });
    }
    EXPECT_FALSE (called);
    EXPECT_EQ (token.use_count(), 1);
}

//==============================================================================
struct Record
{
    int sequence = 0;
    double payload = 0.0;
};

TEST (LMXTripleBuffer, ReadsTheNewestRecordOnce)
{
    LMXTripleBuffer<Record> buffer;
    EXPECT_EQ (buffer.read(), nullptr);
    EXPECT_EQ (buffer.getLastRead(), nullptr);

    buffer.write ({ 1, 0.5 });
    const auto* first = buffer.read();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->sequence, 1);
    EXPECT_EQ (buffer.read(), nullptr);
    // getLastRead keeps giving the record already taken, even when read has nothing new.
    EXPECT_EQ (buffer.getLastRead(), first);

    buffer.write ({ 2, 0.0 });
    buffer.write ({ 3, 0.0 });
    buffer.write ({ 4, 0.0 });
    // Records 2 and 3 were replaced before anyone read them, so a single read goes straight to 4.
    const auto* newest = buffer.read();
    ASSERT_NE (newest, nullptr);
    EXPECT_EQ (newest->sequence, 4);
    EXPECT_EQ (buffer.read(), nullptr);
    EXPECT_EQ (buffer.getLastRead()->sequence, 4);
}

TEST (LMXTripleBuffer, ARecordTakenStaysUnchangedWhileTheWriterGoesOn)
{
    LMXTripleBuffer<Record> buffer;
    buffer.write ({ 1, 1.0 });
    // The test keeps the pointer, not a copy, so none of the eight writes below may land in that
    // record.
    const auto* taken = buffer.read();

    for (int i = 2; i < 10; ++i)
        buffer.write ({ i, static_cast<double> (i) });

    EXPECT_EQ (taken->sequence, 1);
    EXPECT_EQ (taken->payload, 1.0);
    EXPECT_EQ (buffer.read()->sequence, 9);
}

//==============================================================================
class LockFreeAsyncUpdateQueueTest : public ::testing::Test
{
protected:
    /** Runs the message loop until the condition holds or a deadline of seconds has passed
        (a loaded machine may take far longer than usual to deliver). */
    template <typename Condition>
    bool dispatchUntil (Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! condition() && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        // Evaluated once more, so a condition that came true during the last dispatch still counts
        // after the deadline.
        return condition();
    }

    // Makes the test's own thread the message thread, which is why the tests can pump the loop
    // themselves.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (LockFreeAsyncUpdateQueueTest, PostsRunOnTheMessageThreadOldestFirst)
{
    LockFreeAsyncUpdateQueue queue;
    std::vector<int> calls;
    bool onMessageThread = true;

    std::thread audio ([&]
    {
        for (int i = 0; i < 2; ++i)
            queue.post ([&calls, &onMessageThread, i] (LockFreeAsyncUpdateQueue*)
            {
                onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
                calls.push_back (i);
            });
    });
    // Joining before the loop runs means both posts are already queued, and the vector is touched
    // by the message thread alone.
    audio.join();

    EXPECT_TRUE (dispatchUntil ([&] { return calls.size() == 2; }));
    EXPECT_EQ (calls, (std::vector<int> { 0, 1 }));
    EXPECT_TRUE (onMessageThread);

    // A later post requests a new update.
    queue.post ([&calls] (LockFreeAsyncUpdateQueue*) { calls.push_back (2); });
    EXPECT_TRUE (dispatchUntil ([&] { return calls.size() == 3; }));
}

TEST_F (LockFreeAsyncUpdateQueueTest, CallablesStillQueuedAtDestructionAreNotCalled)
{
    bool called = false;
    {
        LockFreeAsyncUpdateQueue queue;
        queue.post ([&called] (LockFreeAsyncUpdateQueue*) { called = true; });
    }
    // Gives an update that outlived the queue time to arrive; the flag is declared outside the
    // block so that such a call would still write to a live variable.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (called);
}
} // namespace
