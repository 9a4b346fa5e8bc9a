#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "dsp/MeterData.h"

/** The queue interface of the meter registry's stores, as the render thread drains them. */
class DataStore
{
public:
    virtual ~DataStore() = default;

    /** True when no entry is queued. Reader. */
    virtual bool isEmpty() const = 0;
    /** The oldest queued entry; meaningful only when not empty. Reader. */
    virtual const MeterData& front() const = 0;
    /** Drops the oldest entry. Reader. */
    virtual void pop() = 0;
    /** The number of queued entries; may undercount while the writer is adding one. Reader. */
    virtual uint32_t available() const = 0;
};

//==============================================================================
/** A single-producer, single-consumer ring of payload slots that are all built up front.

    The writer (the engine on the audio thread) fills the slot at the write index in place and
    then publishes the advanced index; the reader (the render thread) reads the slot at the read
    index and then publishes its advanced index. Each side stores only its own index (release)
    and reads the other's (acquire), so a slot is never filled and read at the same time. The
    ring is full when advancing the write index would reach the read index: it holds at most
    capacity - 1 entries. Nothing allocates or locks after construction.
*/
template <typename T>
class AtomicFIFODataStore final : public DataStore
{
public:
    /** A ring of max(depth, 2) positions with one payload T(payloadArgs...) built for each.
        Render thread (registration); may throw what T's constructor throws. */
    template <typename... Args>
    explicit AtomicFIFODataStore (uint32_t depth, const Args&... payloadArgs)
        : capacity (std::max (depth, 2u))
    {
        slots.reserve (capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            slots.emplace_back (payloadArgs...);
    }

    AtomicFIFODataStore (const AtomicFIFODataStore&) = delete;
    AtomicFIFODataStore& operator= (const AtomicFIFODataStore&) = delete;

    //==============================================================================
    /** Writer: fill (T&) fills the slot at the write index, which is then published. False,
        with nothing written, when the ring is full. Audio thread; allocates nothing. */
    template <typename Fill>
    bool push (Fill&& fill)
    {
        const uint32_t w = writeIndex.load (std::memory_order_relaxed);
        const uint32_t next = w + 1 == capacity ? 0 : w + 1;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        fill (slots[w]);
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    //==============================================================================
    bool isEmpty() const override
    {
        return readIndex.load (std::memory_order_relaxed) == writeIndex.load (std::memory_order_acquire);
    }

    const MeterData& front() const override
    {
        return slots[readIndex.load (std::memory_order_relaxed)];
    }

    void pop() override
    {
        const uint32_t r = readIndex.load (std::memory_order_relaxed);
        readIndex.store (r + 1 == capacity ? 0 : r + 1, std::memory_order_release);
    }

    uint32_t available() const override
    {
        if (readIndex.load (std::memory_order_relaxed) == writeIndex.load (std::memory_order_acquire))
            return 0;

        // The writer may have advanced since the test above: read both again.
        const uint32_t r = readIndex.load (std::memory_order_relaxed);
        const uint32_t w = writeIndex.load (std::memory_order_acquire);
        return w >= r ? w - r : w + capacity - r;
    }

    uint32_t getCapacity() const noexcept { return capacity; }

private:
    const uint32_t capacity;
    std::atomic<uint32_t> readIndex { 0 };
    std::atomic<uint32_t> writeIndex { 0 };
    std::vector<T> slots;
};
