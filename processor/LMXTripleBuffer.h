#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** Hands the newest copy of a record from one writer to one reader without either waiting.

    Used where only the latest value matters, such as the engine configuration that the
    audio thread publishes for the editor. Three records rotate: the writer fills its own,
    the reader reads its own, and the third sits in the middle. A write swaps the writer's
    record into the middle; a read swaps the middle out to the reader.

    The middle record's index and its "fresh" mark live in one atomic word and change
    together with one exchange. Keeping the mark in a separate flag that is raised after the
    swap would let a reader take a record, then see the flag of that same write and take
    the middle again, getting back the older record it had just handed in.

    Threads: one writer thread and one reader thread at a time. `write` and `read` never
    lock or allocate; `write` copies the record (T's copy assignment must not allocate if
    the writer is the audio thread).
*/
template <typename T>
class LMXTripleBuffer
{
public:
    /** Three default records; nothing to read until the first write. */
    LMXTripleBuffer() = default;

    LMXTripleBuffer (const LMXTripleBuffer&) = delete;
    LMXTripleBuffer& operator= (const LMXTripleBuffer&) = delete;

    //==============================================================================
    /** Publishes a copy of the record. Writer thread. */
    void write (const T& record)
    {
        records[writeIndex] = record;
        const auto previousMiddle = middle.exchange (static_cast<uint8_t> (writeIndex | kFresh), std::memory_order_acq_rel);
        writeIndex = previousMiddle & kIndexMask;
    }

    /** The newest record when one was written since the last read, otherwise null. The
        record stays valid and unchanged until this reader's next read. Reader thread. */
    const T* read()
    {
        if ((middle.load (std::memory_order_acquire) & kFresh) == 0)
            return nullptr;

        const auto previousMiddle = middle.exchange (static_cast<uint8_t> (readIndex), std::memory_order_acq_rel);
        readIndex = previousMiddle & kIndexMask;

        auto* taken = &records[readIndex];
        lastRead.exchange (taken, std::memory_order_acq_rel);
        return taken;
    }

    /** The record the reader took last, or null before its first read; a new reader (a newly
        opened editor) starts from it when nothing new has arrived. Reader thread. */
    const T* getLastRead() const noexcept { return lastRead.load (std::memory_order_acquire); }

    /** Whether a record was written that the reader has not taken yet. Any thread (a hint:
        either side may move meanwhile). */
    bool hasUnread() const noexcept { return (middle.load (std::memory_order_acquire) & kFresh) != 0; }

private:
    static constexpr uint8_t kIndexMask = 0x3;
    static constexpr uint8_t kFresh = 0x4;

    std::array<T, 3> records {};
    uint8_t writeIndex = 0;
    std::atomic<uint8_t> middle { 1 };
    uint8_t readIndex = 2;
    std::atomic<T*> lastRead { nullptr };
};
