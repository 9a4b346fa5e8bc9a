#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "dsp/AtomicFIFODataStore.h"
#include "dsp/MeterData.h"
#include "dsp/QVRChannelBuffer.h"

/** A meter's address: its type (which payload it carries) and an index among meters of that
    type. 64 bits, the type in the low half. */
struct MeterKey
{
    uint32_t type = 0;
    uint32_t index = 0;

    bool operator== (const MeterKey&) const = default;
};

template <>
struct std::hash<MeterKey>
{
    size_t operator() (const MeterKey& key) const noexcept { return key.type ^ key.index; }
};

//==============================================================================
/** The registry through which an engine hands meter data from the audio thread to the editor's
    render thread without locking on the audio thread.

    Every key (type 0 .. numMeterTypes - 1, index 0 .. 19) has a place for one single-producer,
    single-consumer queue (an AtomicFIFODataStore of pre-built payloads), an enable byte, and any
    number of consumers. The editor registers a queue and its consumer per meter, drains the
    queues once per frame (`dispatchToConsumers`) and releases the registry when its OpenGL
    context closes; the engine writes one payload per block per meter.

    Threads:
    - writer (`write`, `writeBuffer`, `writeSilentBuffer`, `writeValue`): the engine on the
      audio thread; never locks, waits or allocates. It writes only while the registry is
      registered and not disabled and the key is enabled; a full queue drops the payload and
      raises `overflow`.
    - consumer side (registration, dispatch, release, setDisabled): the render thread (release
      also from the message thread), under the registry's mutex.

    A registration that replaces a key's queue may race with a write into the old queue: the
    queue the writer uses is published through an atomic pointer, and the writer announces that
    it is inside a write in an atomic count. A replaced queue is freed only when that count is
    seen at zero after the new queue was published; otherwise it is kept aside and freed by a
    later registration, dispatch or release.
*/
class MeterMessaging
{
public:
    using Consumer = std::function<void (const MeterData&)>;

    /** Indices per meter type. */
    static constexpr uint32_t numIndices = 20;

    /** Every key of numMeterTypes types, without queues; disabled and unregistered. Built by the
        engine's constructor (message or worker thread). */
    explicit MeterMessaging (uint32_t numMeterTypes);
    /** Unregisters and disables, then frees the consumers and the queues. */
    ~MeterMessaging();

    MeterMessaging (const MeterMessaging&) = delete;
    MeterMessaging& operator= (const MeterMessaging&) = delete;

    //==============================================================================
    /** Writes one payload of type Payload for key: fill (Payload&) fills the queue's next slot in
        place. False when nothing was written (not registered, disabled, key not enabled, no
        queue of that payload type, or the queue full, which also sets `overflow`). Per block,
        audio thread; never locks, waits or allocates. */
    template <typename Payload, typename Fill>
    bool write (MeterKey key, Fill&& fill);

    /** Writes numSamples frames of block into the key's block queue (type 2 for double, 3 for
        float): the channel rule of QVRChannelBuffer::copyFrom, and never more frames than the
        slot's buffer holds. Per block, audio thread. */
    template <typename T>
    bool writeBuffer (MeterKey key, const QVRChannelBuffer<T>& block, uint32_t numSamples);

    /** Writes what writeBuffer writes for a block of numChannels channels and numSamples frames
        of +0, without such a block: the same frames and the same channels of the slot's buffer,
        set to +0. Per block, audio thread. */
    template <typename T>
    bool writeSilentBuffer (MeterKey key, uint32_t numChannels, uint32_t numSamples);

    /** Writes one value into the key's value queue (type 1). Per block, audio thread. */
    bool writeValue (MeterKey key, float value);

    //==============================================================================
    /** Registers consumer for key and makes store the key's queue (replacing any queue it had),
        enables the key and sets `registered`. Throws std::out_of_range for a key outside the
        registry and std::invalid_argument for a null store. Render thread. */
    void registerConsumer (MeterKey key, Consumer consumer, std::unique_ptr<DataStore> store);

    /** Registers an audio-block meter of floats at (3, index) whose consumer is the member
        function consume of target. Each of the queue's max(queue depth, 2) payloads holds a
        buffer of the engine's block size (audioParams.internalBlockSize) and enough channels for
        every block written under type 3: the larger of numChannels and the configuration's input
        and output channel counts. Render thread. */
    template <typename Target, typename Result, typename AudioParams>
    static void registerBufferMeter (MeterMessaging& messaging, uint32_t index,
                                     Result (Target::*consume) (const MeterData&),
                                     std::shared_ptr<Target> target,
                                     const int& numChannels, const AudioParams& audioParams);

    /** Delivers the entries queued in each queue when its turn comes to the key's consumers and
        pops them; after an overflow only each queue's newest entry is delivered, and the
        overflow flag is cleared. Nothing while unregistered. A consumer's exception propagates
        (the mutex is released). Once per frame, render thread. */
    void dispatchToConsumers();

    /** Disables every key, drops every consumer and every queue (a queue a writer may still be
        inside is freed by a later registration, dispatch or release), clears `registered` and
        sets `disabled`. Render or message thread. */
    void release();

    /** Sets or clears `disabled` (the editor clears it once its sketch has registered). */
    void setDisabled (bool shouldBeDisabled);

    //==============================================================================
    bool isRegistered() const noexcept { return registered.load(); }
    bool isDisabled() const noexcept { return disabled.load(); }
    bool hasOverflowed() const noexcept { return overflow.load(); }
    bool isEnabled (MeterKey key) const noexcept;
    uint32_t getQueueDepth() const noexcept { return queueDepth; }
    uint32_t getNumMeterTypes() const noexcept { return numMeterTypes; }

private:
    struct KeySlot
    {
        std::atomic<DataStore*> published { nullptr }; ///< the queue the writer uses
        std::atomic<uint8_t> enabled { 0 };
        std::unique_ptr<DataStore> owned;               ///< consumer side's owner of `published`
    };

    /** Counts the writer in for as long as it may touch a queue it loaded. */
    class WriterScope
    {
    public:
        explicit WriterScope (std::atomic<uint32_t>& c) : count (c) { count.fetch_add (1, std::memory_order_seq_cst); }
        ~WriterScope() { count.fetch_sub (1, std::memory_order_release); }
        WriterScope (const WriterScope&) = delete;
        WriterScope& operator= (const WriterScope&) = delete;

    private:
        std::atomic<uint32_t>& count;
    };

    KeySlot* findSlot (MeterKey key) const noexcept;
    /** Frees the set-aside queues when no writer is inside. Under the mutex. */
    void freeRetiredStores();

    uint32_t queueDepth = 46;
    uint32_t numMeterTypes;
    std::unique_ptr<KeySlot[]> slots;
    std::unordered_multimap<MeterKey, Consumer> consumers;
    std::vector<std::unique_ptr<DataStore>> retired;
    std::atomic<uint32_t> writersInside { 0 };
    std::atomic<bool> overflow { false };
    std::atomic<bool> registered { false };
    std::atomic<bool> disabled { true };
    std::mutex mutex;
};

//==============================================================================
template <typename Payload, typename Fill>
bool MeterMessaging::write (MeterKey key, Fill&& fill)
{
    if (! registered.load (std::memory_order_acquire) || disabled.load (std::memory_order_acquire))
        return false;

    KeySlot* slot = findSlot (key);
    if (slot == nullptr || slot->enabled.load (std::memory_order_acquire) == 0)
        return false;

    // From here until the scope ends the loaded queue may not be freed (see registerConsumer).
    WriterScope scope (writersInside);
    auto* store = dynamic_cast<AtomicFIFODataStore<Payload>*> (slot->published.load (std::memory_order_seq_cst));
    if (store == nullptr)
        return false;

    if (! store->push (std::forward<Fill> (fill)))
    {
        overflow.exchange (true);
        return false;
    }
    return true;
}

template <typename T>
bool MeterMessaging::writeBuffer (MeterKey key, const QVRChannelBuffer<T>& block, uint32_t numSamples)
{
    return write<SharedMeterTypes::QVRAudioBufferMeter<T>> (key, [&block, numSamples] (SharedMeterTypes::QVRAudioBufferMeter<T>& payload)
    {
        // A slot holds at most one engine block; never copy past it.
        const uint32_t frames = std::min (numSamples, payload.buffer->getNumSamples());
        payload.numSamples = frames;
        payload.buffer->copyFrom (block, frames);
    });
}

template <typename T>
bool MeterMessaging::writeSilentBuffer (MeterKey key, uint32_t numChannels, uint32_t numSamples)
{
    return write<SharedMeterTypes::QVRAudioBufferMeter<T>> (key, [numChannels, numSamples] (SharedMeterTypes::QVRAudioBufferMeter<T>& payload)
    {
        QVRChannelBuffer<T>& buffer = *payload.buffer;
        const uint32_t frames = std::min (numSamples, buffer.getNumSamples());
        payload.numSamples = frames;
        // The channels copyFrom fills from such a block: all of them from a single channel,
        // otherwise the channels both have.
        const uint32_t channels = numChannels == 1 ? buffer.getNumChannels() : std::min (numChannels, buffer.getNumChannels());
        for (uint32_t c = 0; c < channels; ++c)
            std::fill_n (buffer.getChannel (c), frames, T (0));
    });
}

inline bool MeterMessaging::writeValue (MeterKey key, float value)
{
    return write<SharedMeterTypes::DataPoint<float>> (key, [value] (SharedMeterTypes::DataPoint<float>& payload)
    {
        payload.value = value;
    });
}

template <typename Target, typename Result, typename AudioParams>
void MeterMessaging::registerBufferMeter (MeterMessaging& messaging, uint32_t index,
                                          Result (Target::*consume) (const MeterData&),
                                          std::shared_ptr<Target> target,
                                          const int& numChannels, const AudioParams& audioParams)
{
    // The queue's payloads are sized for every block written under type 3: the input block at
    // the engine's rate and the output block at the host rate, whichever has more channels.
    const uint32_t channels = (uint32_t) std::max ({ numChannels, (int) audioParams.numInputs, (int) audioParams.numOutputs, 0 });
    const uint32_t frames = (uint32_t) audioParams.internalBlockSize;

    Consumer consumer = [consume, target = std::move (target)] (const MeterData& data) { ((*target).*consume) (data); };
    auto store = std::make_unique<AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<float>>> (messaging.getQueueDepth(), channels, frames);
    messaging.registerConsumer ({ 3, index }, std::move (consumer), std::move (store));
}
