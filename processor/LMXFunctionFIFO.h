#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

/** A fixed ring of callables handed from one producing thread to one consuming thread.

    The audio thread and the editor send each other work this way (a new MIDI map, a
    transport update for the meters) without waiting for one another. Every slot holds a
    callable that receives the consumer; the consumer calls them oldest first when it drains.

    The ring has 100 slots and one of them always stays free to tell full from empty, so at
    most 99 callables wait at once; a push into a full ring is dropped. A gated ring (the
    editor's rings) also drops pushes while its consumer is not attached, so nothing piles
    up for an editor that does not exist.

    A slot keeps its callable after it was called: the producer destroys it when it fills
    the slot again, so memory made by the producer is released by the producer.

    Threads: `push` on the producer's thread; `drain`, `discard`, `open` and `close` on
    the consumer's. Neither side locks or allocates (beyond what moving the callable in does).
*/
template <typename Consumer>
class LMXFunctionFIFO
{
public:
    using Function = std::function<void (Consumer*)>;

    /** Number of slots; one fewer callables can wait at once. */
    static constexpr int32_t kCapacity = 100;

    /** Builds the 100 empty slots. A gated ring starts closed. */
    explicit LMXFunctionFIFO (bool isGated) : slots (static_cast<std::size_t> (kCapacity)), gated (isGated) {}

    LMXFunctionFIFO (const LMXFunctionFIFO&) = delete;
    LMXFunctionFIFO& operator= (const LMXFunctionFIFO&) = delete;

    //==============================================================================
    /** Queues the callable, or drops it when the ring is full or gated and closed.
        Returns whether it was queued. Producer thread. */
    bool push (Function&& function)
    {
        if (gated && ! consumerOpen.load (std::memory_order_acquire))
            return false;

        const auto write = writeIndex.load (std::memory_order_relaxed);
        const auto next = nextIndex (write);
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        // The callable this slot held before is destroyed here, on the producer's thread.
        slots[static_cast<std::size_t> (write)] = std::move (function);
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Calls every queued callable with the consumer, oldest first. Consumer thread. */
    void drain (Consumer* consumer)
    {
        auto read = readIndex.load (std::memory_order_relaxed);
        while (read != writeIndex.load (std::memory_order_acquire))
        {
            if (auto& function = slots[static_cast<std::size_t> (read)])
                function (consumer);

            read = nextIndex (read);
            readIndex.store (read, std::memory_order_release);
        }
    }

    /** Skips every queued callable without calling it. Consumer thread. */
    void discard()
    {
        readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
    }

    //==============================================================================
    /** Attaches the consumer: a gated ring accepts pushes from now on. Consumer thread. */
    void open()
    {
        // Counted before the ring opens: a producer that finds it open finds the new count too.
        if (! consumerOpen.load (std::memory_order_acquire))
            attachments.fetch_add (1, std::memory_order_acq_rel);
        consumerOpen.exchange (true, std::memory_order_acq_rel);
    }

    /** Detaches the consumer: a gated ring drops pushes from now on. Consumer thread. */
    void close() { consumerOpen.exchange (false, std::memory_order_acq_rel); }

    /** Whether the consumer is attached. Any thread. */
    bool isOpen() const noexcept { return consumerOpen.load (std::memory_order_acquire); }

    /** Whether callables wait to be drained. Any thread (a hint: the producer may push
        meanwhile). */
    bool hasPending() const noexcept
    {
        return readIndex.load (std::memory_order_acquire) != writeIndex.load (std::memory_order_acquire);
    }

    /** Whether pushes are refused while the consumer is detached. */
    bool isGated() const noexcept { return gated; }

    /** How many times a consumer attached to the ring (a closed ring opened). A producer that
        sends only what changed tells from it that a consumer is new and knows nothing yet,
        however soon after the last one it came. Any thread. */
    uint32_t getAttachmentCount() const noexcept { return attachments.load (std::memory_order_acquire); }

private:
    static constexpr int32_t nextIndex (int32_t index) noexcept { return index + 1 == kCapacity ? 0 : index + 1; }

    std::atomic<int32_t> readIndex { 0 };
    std::atomic<int32_t> writeIndex { 0 };
    std::vector<Function> slots;
    const bool gated;
    std::atomic<bool> consumerOpen { false };
    std::atomic<uint32_t> attachments { 0 };
};
