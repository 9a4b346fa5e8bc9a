/*
 * Checks a meter registry and the ring queue behind it, here on a single thread. A test registers
 * a consumer together with a queue under a two-number key, switches the registry on with
 * setDisabled (false), writes, and calls dispatchToConsumers, which hands queued entries to the
 * consumers and empties the queue. Sinks and probes copy what they receive, so the expectations
 * run on the copies after the dispatch. The order matters: a write before registration or before
 * enabling is refused, and entries waiting in a replaced or released queue are lost.
 */
#include "dsp/MeterMessaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
using ValueStore = AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>;
using BlockStore = AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<float>>;

constexpr MeterKey kGainReduction { 1, 0 };

/** Collects the values delivered to it. */
struct ValueSink
{
    std::vector<float> received;
    MeterMessaging::Consumer consumer()
    {
        // The lambda keeps a pointer to this sink, so the sink must stay at its address while the
        // registry can still dispatch. The cast to a reference throws std::bad_cast on another
        // payload type instead of yielding null.
        return [this] (const MeterData& data) { received.push_back (dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (data).value); };
    }
};

/** A registry with a value queue of the product's depth at (1, 0), enabled for writing. */
struct LiveRegistry
{
    LiveRegistry()
    {
        // Runs after both members exist, so the sink's address is final when the consumer captures
        // it. The registry starts disabled, hence the explicit enabling below; without it
        // writeValue would return false.
        messaging.registerConsumer (kGainReduction, sink.consumer(), std::make_unique<ValueStore> (messaging.getQueueDepth()));
        messaging.setDisabled (false);
    }

    MeterMessaging messaging { 5 };
    ValueSink sink;
};

//==============================================================================
TEST (AtomicFIFODataStore, CapacityIsTheDepthButAtLeastTwoAndHoldsOneLessThanThat)
{
    // depth is what is asked for, capacity is what the ring then has: 1 and 0 both become 2, the
    // smallest ring that can hold an entry with one position left unused.
    struct Case { uint32_t depth; uint32_t capacity; };
    for (const Case c : { Case { 46, 46 }, Case { 3, 3 }, Case { 2, 2 }, Case { 1, 2 }, Case { 0, 2 } })
    {
        ValueStore store (c.depth);
        EXPECT_EQ (store.getCapacity(), c.capacity);
        uint32_t accepted = 0;
        // Pushes until the first refusal. Depth 46 takes 45 entries, and depth 0 takes one,
        // because one ring position stays empty.
        while (store.push ([&] (auto& p) { p.value = float (accepted); }))
            ++accepted;
        EXPECT_EQ (accepted, c.capacity - 1) << "depth " << c.depth;
        EXPECT_EQ (store.available(), c.capacity - 1);
    }
}

TEST (AtomicFIFODataStore, ShallowDepthBuildsAPayloadForEveryPosition)
{
    // Depth 1 still means two ring positions; both slots must exist (the second is written
    // after the first entry was read).
    AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<float>> store (1, 2u, 8u);
    for (int round = 0; round < 4; ++round)
    {
        ASSERT_TRUE (store.push ([&] (auto& p) { p.numSamples = 8; p.buffer->getChannel (1)[7] = float (round); }));
        ASSERT_FALSE (store.isEmpty());
        const auto& entry = dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<float>&> (store.front());
        EXPECT_EQ (entry.buffer->getChannel (1)[7], float (round));
        // A ring of two holds a single entry, so without this pop the push of the next round would
        // be refused.
        store.pop();
    }
}

TEST (AtomicFIFODataStore, AvailableCountsAcrossTheWrap)
{
    ValueStore store (8);
    // Six pushes fit, as a ring of 8 holds seven. The six pops that follow leave both indices at 6
    // and the queue empty.
    for (int i = 0; i < 6; ++i)
        store.push ([] (auto&) {});
    for (int i = 0; i < 6; ++i)
        store.pop();
    // Five more entries take the write index to 11, which wraps to 11 - 8 = 3; a plain write minus
    // read would give -3.
    for (int i = 0; i < 5; ++i)
        store.push ([] (auto&) {});
    // The write index wrapped to 3 while the read index is at 6: 3 + 8 - 6.
    EXPECT_EQ (store.available(), 5u);
}

//==============================================================================
TEST (MeterMessaging, StartsDisabledAndUnregisteredAndWritesNothing)
{
    MeterMessaging messaging (5);
    EXPECT_TRUE (messaging.isDisabled());
    EXPECT_FALSE (messaging.isRegistered());
    EXPECT_EQ (messaging.getQueueDepth(), 46u);
    EXPECT_FALSE (messaging.writeValue (kGainReduction, 1.0f));
}

TEST (MeterMessaging, WritesAreSkippedWhileDisabledOrForADisabledKey)
{
    LiveRegistry live;
    live.messaging.setDisabled (true);
    EXPECT_FALSE (live.messaging.writeValue (kGainReduction, 1.0f));
    live.messaging.setDisabled (false);

    EXPECT_FALSE (live.messaging.writeValue ({ 1, 1 }, 2.0f)) << "no queue, not enabled";
    EXPECT_FALSE (live.messaging.writeValue ({ 7, 0 }, 2.0f)) << "outside the registry";
    // The queue at this key holds single values. A block written to it is refused through the
    // return value, with no exception on the writer's side.
    EXPECT_FALSE (live.messaging.writeBuffer ({ 1, 0 }, QVRChannelBuffer<float> (1, 4), 4)) << "wrong payload type";

    live.messaging.dispatchToConsumers();
    EXPECT_TRUE (live.sink.received.empty());
}

TEST (MeterMessaging, DispatchDeliversInOrderAndPops)
{
    LiveRegistry live;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (live.messaging.writeValue (kGainReduction, -float (i)));
    live.messaging.dispatchToConsumers();
    EXPECT_EQ (live.sink.received, (std::vector<float> { 0, -1, -2, -3, -4 }));
    live.messaging.dispatchToConsumers();
    EXPECT_EQ (live.sink.received.size(), 5u);
}

TEST (MeterMessaging, The46thWriteWithoutDispatchIsDroppedAndOnlyTheNewestIsDeliveredAfterwards)
{
    LiveRegistry live;
    // 45 writes are exactly what the 46 positions hold. The overflow flag is still clear with a
    // full queue; it takes a refused write to set it.
    for (int i = 1; i <= 45; ++i)
        ASSERT_TRUE (live.messaging.writeValue (kGainReduction, float (i))) << "write " << i;
    EXPECT_FALSE (live.messaging.hasOverflowed());

    EXPECT_FALSE (live.messaging.writeValue (kGainReduction, 46.0f));
    EXPECT_TRUE (live.messaging.hasOverflowed());

    // After an overflow the dispatch skips the backlog 1 to 44 and delivers the newest stored
    // entry. That is 45, since 46 was refused and not stored, and the flag is cleared on the way.
    live.messaging.dispatchToConsumers();
    EXPECT_EQ (live.sink.received, std::vector<float> { 45.0f });
    EXPECT_FALSE (live.messaging.hasOverflowed());

    ASSERT_TRUE (live.messaging.writeValue (kGainReduction, 47.0f));
    ASSERT_TRUE (live.messaging.writeValue (kGainReduction, 48.0f));
    live.messaging.dispatchToConsumers();
    EXPECT_EQ (live.sink.received, (std::vector<float> { 45.0f, 47.0f, 48.0f }));
}

TEST (MeterMessaging, RegisteringAKeyTwiceReplacesItsQueueAndDeliversToBothConsumers)
{
    LiveRegistry live;
    ASSERT_TRUE (live.messaging.writeValue (kGainReduction, 1.0f));

    ValueSink second;
    // A second registration adds its consumer to the first but swaps the queue, so both sinks get
    // the 2 and neither gets the 1.
    live.messaging.registerConsumer (kGainReduction, second.consumer(), std::make_unique<ValueStore> (46));
    ASSERT_TRUE (live.messaging.writeValue (kGainReduction, 2.0f));
    live.messaging.dispatchToConsumers();

    EXPECT_EQ (live.sink.received, std::vector<float> { 2.0f }) << "the entry of the replaced queue is gone";
    EXPECT_EQ (second.received, std::vector<float> { 2.0f });
}

TEST (MeterMessaging, ReleaseDisablesEveryKeyAndDropsTheConsumers)
{
    LiveRegistry live;
    live.messaging.release();
    EXPECT_FALSE (live.messaging.isEnabled (kGainReduction));
    EXPECT_FALSE (live.messaging.isRegistered());
    EXPECT_TRUE (live.messaging.isDisabled());
    EXPECT_FALSE (live.messaging.writeValue (kGainReduction, 1.0f));

    // Enabling the registry does not enable a key: release() switched this one off, and it takes a
    // new registerConsumer call to bring it back.
    live.messaging.setDisabled (false);
    EXPECT_FALSE (live.messaging.writeValue (kGainReduction, 1.0f)) << "still unregistered, key disabled";
}

TEST (MeterMessaging, ReleaseFreesTheQueuesAndANewRegistrationWorksAsTheFirst)
{
    // An editor that closed leaves its meters' queues behind for as long as the engine lives.
    struct CountedStore final : DataStore
    {
        explicit CountedStore (int& alive) : count (alive) { ++count; }
        ~CountedStore() override { --count; }
        bool isEmpty() const override { return store.isEmpty(); }
        const MeterData& front() const override { return store.front(); }
        void pop() override { store.pop(); }
        uint32_t available() const override { return store.available(); }
        ValueStore store { 46 };
        int& count;
    };
    // Declared before live, so it is destroyed after the registry, and a store that lives until
    // the registry's destruction can still decrement it.
    int alive = 0;
    LiveRegistry live;
    live.messaging.registerConsumer ({ 2, 0 }, [] (const MeterData&) {}, std::make_unique<CountedStore> (alive));
    ASSERT_TRUE (live.messaging.writeValue (kGainReduction, 1.0f));
    ASSERT_EQ (alive, 1);

    // Frees the counted queue at once, and the value 1 waiting in the other queue goes with it. No
    // dispatch is needed because no writer is inside.
    live.messaging.release();
    EXPECT_EQ (alive, 0) << "the released queue is kept";
    EXPECT_FALSE (live.messaging.writeValue (kGainReduction, 2.0f));
    live.messaging.dispatchToConsumers();
    EXPECT_EQ (live.sink.received, std::vector<float> {}) << "a released consumer was called";

    ValueSink next;
    // The same key is usable again, with an empty queue: the new sink gets the 3 alone, and the
    // old sink stays empty because its consumer was dropped.
    live.messaging.registerConsumer (kGainReduction, next.consumer(), std::make_unique<ValueStore> (46));
    live.messaging.setDisabled (false);
    ASSERT_TRUE (live.messaging.writeValue (kGainReduction, 3.0f));
    live.messaging.dispatchToConsumers();
    EXPECT_EQ (next.received, std::vector<float> { 3.0f }) << "the value written before the release came back";
    EXPECT_EQ (live.sink.received, std::vector<float> {});
}

TEST (MeterMessaging, RegistrationOutsideTheKeySpaceThrows)
{
    MeterMessaging messaging (5);
    // With five types the first number runs from 0 to 4, so 5 is the first one outside. The second
    // number has its own limit, and 20 lies beyond it.
    EXPECT_THROW (messaging.registerConsumer ({ 5, 0 }, [] (const MeterData&) {}, std::make_unique<ValueStore> (46)), std::out_of_range);
    EXPECT_THROW (messaging.registerConsumer ({ 1, 20 }, [] (const MeterData&) {}, std::make_unique<ValueStore> (46)), std::out_of_range);
    EXPECT_FALSE (messaging.isRegistered());
}

TEST (MeterMessaging, AConsumerOfAnotherPayloadTypeThrowsBadCast)
{
    MeterMessaging messaging (5);
    messaging.registerConsumer (kGainReduction, [] (const MeterData& data) { (void) dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<float>&> (data); },
                                std::make_unique<ValueStore> (46));
    messaging.setDisabled (false);
    // The value fits its queue, so the write goes through. The mismatch lies between the queue and
    // its consumer and comes up only at the dispatch.
    messaging.writeValue (kGainReduction, 1.0f);
    EXPECT_THROW (messaging.dispatchToConsumers(), std::bad_cast);
    messaging.release(); // the mutex was released on the way out
}

//==============================================================================
/** The nine fields of the editor's audio configuration that registration reads. */
struct AudioParams
{
    // The tests fill this struct by position, so the order of the fields matters: { 64, 32, ... }
    // means an internal block of 64 and a host block of 32.
    int internalBlockSize;
    int hostBlockSize;
    double internalSampleRate;
    double hostSampleRate;
    int numInputs;
    int numOutputs;
    int latencySamples;
    int inputLayout;
    int outputLayout;
};

/** Stands in for the level meter: keeps the last block it was given. */
struct LevelMeterProbe
{
    // Handed to registerBufferMeter as a member function pointer. It copies the samples out,
    // because the slot behind data is reused by later writes.
    uint32_t consume (const MeterData& data)
    {
        const auto& block = dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<float>&> (data);
        channels = block.buffer->getNumChannels();
        samples = block.numSamples;
        last.assign (channels, {});
        for (uint32_t c = 0; c < channels; ++c)
            last[c].assign (block.buffer->getChannel (c), block.buffer->getChannel (c) + block.numSamples);
        return block.numSamples;
    }

    uint32_t channels = 0;
    uint32_t samples = 0;
    std::vector<std::vector<float>> last;
};

TEST (MeterMessaging, BufferMeterSlotsTakeEveryBlockWrittenWithoutOverrun)
{
    // Mono in, stereo out, at an engine block of 64: the input meter is registered with the
    // input channel count, but the output block under type 3 has two channels, and a
    // high-quality engine's input block is twice the host block.
    MeterMessaging messaging (5);
    const AudioParams params { 64, 32, 96000.0, 48000.0, 1, 2, 0, 0, 1 };
    auto input = std::make_shared<LevelMeterProbe>();
    auto output = std::make_shared<LevelMeterProbe>();
    const int inputChannels = params.numInputs;
    // Both meters ask for one channel, yet the output slot below delivers two, so the width of a
    // slot does not follow from this argument alone.
    MeterMessaging::registerBufferMeter (messaging, 0, &LevelMeterProbe::consume, input, inputChannels, params);
    MeterMessaging::registerBufferMeter (messaging, 1, &LevelMeterProbe::consume, output, inputChannels, params);
    messaging.setDisabled (false);

    QVRChannelBuffer<float> stereo (2, 128);
    for (uint32_t i = 0; i < 128; ++i)
    {
        stereo.getChannel (0)[i] = float (i);
        stereo.getChannel (1)[i] = -float (i);
    }
    ASSERT_TRUE (messaging.writeBuffer ({ 3, 1 }, stereo, 32));
    ASSERT_TRUE (messaging.writeBuffer ({ 3, 0 }, stereo, 128)); // longer than a slot
    messaging.dispatchToConsumers();

    EXPECT_EQ (output->channels, 2u);
    EXPECT_EQ (output->samples, 32u);
    EXPECT_EQ (output->last[1][31], -31.0f) << "the second output channel reaches the meter";
    // 128 frames are offered and 64, the internal block size, are kept; the write still returns
    // true. Frame 63 is thus the last one delivered.
    EXPECT_EQ (input->samples, 64u) << "clamped to the slot";
    EXPECT_EQ (input->last[0][63], 63.0f);
}

TEST (MeterMessaging, MonoBlockFillsEveryChannelOfAWiderSlot)
{
    MeterMessaging messaging (5);
    const AudioParams params { 16, 16, 48000.0, 48000.0, 1, 2, 0, 0, 1 };
    auto meter = std::make_shared<LevelMeterProbe>();
    MeterMessaging::registerBufferMeter (messaging, 0, &LevelMeterProbe::consume, meter, 1, params);
    messaging.setDisabled (false);

    QVRChannelBuffer<float> mono (1, 16);
    mono.getChannel (0)[5] = 0.5f;
    ASSERT_TRUE (messaging.writeBuffer ({ 3, 0 }, mono, 16));
    messaging.dispatchToConsumers();
    EXPECT_EQ (meter->last[0][5], 0.5f);
    EXPECT_EQ (meter->last[1][5], 0.5f);
}

/** What a block meter of T delivered: channels, frames and every value's bits. */
template <typename T>
struct BlockRecord
{
    uint32_t channels = 0;
    uint32_t samples = 0;
    std::vector<std::vector<T>> values;

    MeterMessaging::Consumer consumer()
    {
        // Copies the full length of the slot, getNumSamples(), rather than the numSamples frames
        // the write filled, so leftovers behind the block can be compared too.
        return [this] (const MeterData& data)
        {
            const auto& block = dynamic_cast<const SharedMeterTypes::QVRAudioBufferMeter<T>&> (data);
            channels = block.buffer->getNumChannels();
            samples = block.numSamples;
            values.assign (channels, {});
            for (uint32_t c = 0; c < channels; ++c)
                values[c].assign (block.buffer->getChannel (c), block.buffer->getChannel (c) + block.buffer->getNumSamples());
        };
    }
};

/** The payload one write delivers from a slot whose every buffer held a stale block of 7s. */
template <typename T, typename Write>
BlockRecord<T> deliveredAfterStaleBlocks (uint32_t slotChannels, uint32_t slotFrames, Write&& write)
{
    MeterMessaging messaging (5);
    BlockRecord<T> record;
    // Three positions and three stale writes put 7s into each payload buffer once. The measured
    // write is the fourth and lands in the first position again, on top of a stale block.
    constexpr uint32_t depth = 3;
    messaging.registerConsumer ({ 2, 0 }, record.consumer(),
                                std::make_unique<AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<T>>> (depth, slotChannels, slotFrames));
    messaging.setDisabled (false);
    QVRChannelBuffer<T> stale (slotChannels, slotFrames);
    for (uint32_t c = 0; c < slotChannels; ++c)
        std::fill_n (stale.getChannel (c), slotFrames, T (7));
    for (uint32_t i = 0; i < depth; ++i)
    {
        EXPECT_TRUE (messaging.writeBuffer ({ 2, 0 }, stale, slotFrames));
        // Needed in each round: three positions hold only two entries, so the third stale write
        // would be refused without it.
        messaging.dispatchToConsumers();
    }
    EXPECT_TRUE (write (messaging));
    // Must come before the return, as the consumer writes into the local record through a pointer.
    messaging.dispatchToConsumers();
    return record;
}

// Runs the same scenario twice, once with a block of zeros and once with the silent write, and
// compares the two payloads over the whole slot.
template <typename T>
void expectSilentWriteIsAWriteOfZeros (uint32_t blockChannels, uint32_t frames, uint32_t slotChannels, uint32_t slotFrames)
{
    SCOPED_TRACE (std::to_string (blockChannels) + " channels of " + std::to_string (frames) + " into " + std::to_string (slotChannels)
                  + " of " + std::to_string (slotFrames));
    const QVRChannelBuffer<T> zeros (blockChannels, frames);
    const auto written = deliveredAfterStaleBlocks<T> (slotChannels, slotFrames, [&] (MeterMessaging& m) { return m.writeBuffer ({ 2, 0 }, zeros, frames); });
    const auto silent = deliveredAfterStaleBlocks<T> (slotChannels, slotFrames, [&] (MeterMessaging& m)
                                                      { return m.writeSilentBuffer<T> ({ 2, 0 }, blockChannels, frames); });
    EXPECT_EQ (silent.channels, written.channels);
    EXPECT_EQ (silent.samples, written.samples);
    EXPECT_EQ (silent.samples, std::min (frames, slotFrames));
    ASSERT_EQ (silent.values.size(), written.values.size());
    for (size_t c = 0; c < written.values.size(); ++c)
        for (size_t i = 0; i < written.values[c].size(); ++i)
        {
            // Compares the sign as well, because -0.0 == 0.0 holds and the value check alone would
            // accept a negative zero.
            ASSERT_EQ (std::signbit (silent.values[c][i]), std::signbit (written.values[c][i])) << "channel " << c << " frame " << i;
            ASSERT_EQ (silent.values[c][i], written.values[c][i]) << "channel " << c << " frame " << i;
        }
}

TEST (MeterMessaging, ASilentWriteGivesWhatAWriteOfZerosGives)
{
    // A block of zeros leaves the frames and channels of a slot it does not reach as they were,
    // by the channel rule and the slot's capacity: the silent write the same. Mono into a wider
    // slot, equal counts, fewer and more channels than the slot, frames beyond its capacity.
    struct Case { uint32_t blockChannels, frames, slotChannels, slotFrames; };
    // In the case { 2, 24, 3, 32 } frames 24 to 31 keep their 7s after both kinds of write, and
    // numSamples is 24.
    for (const Case c : { Case { 1, 16, 2, 32 }, Case { 2, 32, 2, 32 }, Case { 2, 24, 3, 32 }, Case { 3, 32, 2, 32 }, Case { 2, 64, 2, 32 },
                          Case { 1, 1, 1, 8 } })
    {
        expectSilentWriteIsAWriteOfZeros<float> (c.blockChannels, c.frames, c.slotChannels, c.slotFrames);
        expectSilentWriteIsAWriteOfZeros<double> (c.blockChannels, c.frames, c.slotChannels, c.slotFrames);
    }
}

//==============================================================================
/** A payload that counts its live instances, to see when a queue's payloads are freed. */
struct CountedPayload : MeterData
{
    CountedPayload() { ++alive; }
    // Counts up like the default constructor, since a moved-from payload is still destroyed and
    // lowers the count. Without it, moving payloads would push alive below the true number.
    CountedPayload (CountedPayload&&) noexcept { ++alive; }
    ~CountedPayload() override { --alive; }
    int value = 0;
    static inline int alive = 0;
};

TEST (MeterMessaging, AQueueReplacedDuringAWriteLivesUntilTheWriterHasLeftIt)
{
    MeterMessaging messaging (5);
    const MeterKey key { 4, 3 };
    messaging.registerConsumer (key, [] (const MeterData&) {}, std::make_unique<AtomicFIFODataStore<CountedPayload>> (4));
    messaging.setDisabled (false);
    // One payload exists per ring position, including the one that stays empty: 4, not 3.
    ASSERT_EQ (CountedPayload::alive, 4);

    // The re-registration happens while the writer is filling a slot of the old queue, as when
    // the render thread re-registers during the audio thread's write.
    bool written = messaging.write<CountedPayload> (key, [&] (CountedPayload& slot)
    {
        messaging.registerConsumer (key, [] (const MeterData&) {}, std::make_unique<AtomicFIFODataStore<CountedPayload>> (4));
        EXPECT_EQ (CountedPayload::alive, 8) << "the old queue must survive while it is being written";
        slot.value = 1;
    });
    EXPECT_TRUE (written);
    // Leaving the write does not free the old queue: its four payloads stay until a call from the
    // consumer side.
    EXPECT_EQ (CountedPayload::alive, 8);

    // The next consumer-side pass finds no writer inside and frees it.
    messaging.dispatchToConsumers();
    EXPECT_EQ (CountedPayload::alive, 4);

    // Without a writer inside, a replaced queue goes at once.
    messaging.registerConsumer (key, [] (const MeterData&) {}, std::make_unique<AtomicFIFODataStore<CountedPayload>> (4));
    EXPECT_EQ (CountedPayload::alive, 4);
}
} // namespace
