#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

/** Hands one record of painter data from the message thread to the OpenGL render thread
    without locks: the writer edits a private working copy (`staging`) and publishes it; the
    reader takes the newest published record at the start of each paint and keeps using it
    until something newer is published.

    Three slots rotate: the writer owns one, the reader owns one, the third sits in the middle.
    Publishing copies `staging` into the writer's slot and swaps it into the middle; a read
    that finds a fresh middle swaps it out to the reader. The middle slot's index and its
    "fresh" mark live in one atomic word and change together in one exchange. (With the mark in
    a separate flag, a publish landing between the reader's test of the flag and its swap of
    the middle would leave the flag raised for a record the reader already took; the next read
    would swap again and hand the reader back its own older slot.)

    Neither side blocks or allocates in the hand-over; the writer pays one copy of T per
    publish, the reader never copies. Several publishes without a read overwrite each other, so
    the reader only ever sees the newest.

    Threads: exactly one writer thread (the message thread) and one reader thread (the render
    thread) per mover. T must be default-constructible and copy-assignable.

    `Probe` is called by the reader before each of its atomic steps; the default does nothing
    and takes no space. Tests hand in one that publishes right there, to check every point at
    which a publish can fall into a read.
*/
struct QVRDataMoverNoProbe
{
    void readerStep() noexcept {}
};

template <typename T, typename Probe = QVRDataMoverNoProbe>
class QVRDataMover
{
public:
    /** Publishes `staging` when it goes out of scope, also during unwinding, so the writer can
        edit through it and never forget to publish. Writer thread. */
    class ScopedPublish
    {
    public:
        ScopedPublish (T* stagingRecord, std::function<void()> publishFunction)
            : data (stagingRecord), publish (std::move (publishFunction))
        {
        }

        ScopedPublish (ScopedPublish&& other) noexcept
            : data (other.data), publish (std::exchange (other.publish, nullptr)),
              exceptionsAtStart (other.exceptionsAtStart)
        {
        }

        ScopedPublish (const ScopedPublish&) = delete;
        ScopedPublish& operator= (const ScopedPublish&) = delete;
        ScopedPublish& operator= (ScopedPublish&&) = delete;

        /** Publishes. A failing copy propagates, except while another exception unwinds the
            stack: then the reader keeps its previous record and the first exception goes on. */
        ~ScopedPublish() noexcept (false)
        {
            if (! publish)
                return;

            if (std::uncaught_exceptions() == exceptionsAtStart)
            {
                publish();
                return;
            }

            try
            {
                publish();
            }
            catch (...)
            {
            }
        }

        T* operator->() const noexcept { return data; }
        T& operator*() const noexcept { return *data; }

        /** The mover's staging record. */
        T* data;
        /** Bound to the mover's `publish`. */
        std::function<void()> publish;

    private:
        int exceptionsAtStart = std::uncaught_exceptions();
    };

    //==============================================================================
    /** Three default records, then one publish of the default `staging`, so the first read
        already has a record. */
    QVRDataMover() { publish(); }

    QVRDataMover (const QVRDataMover&) = delete;
    QVRDataMover& operator= (const QVRDataMover&) = delete;

    //==============================================================================
    /** Copies `staging` into the writer's slot and makes it the newest record. When T's copy
        assignment throws, nothing is exchanged and the reader keeps the previous record.
        Writer thread. */
    void publish()
    {
        slots[writeIndex] = staging;
        const auto previous = middle.exchange (static_cast<uint8_t> (writeIndex | kFresh), std::memory_order_acq_rel);
        writeIndex = previous & kIndexMask;
    }

    /** The staging record wrapped so that it is published when the scope ends. Writer thread. */
    ScopedPublish scopedPublish()
    {
        return ScopedPublish (&staging, [this] { publish(); });
    }

    /** The newest published record. The reference stays valid and the record unchanged until
        this reader's next read. One atomic load when nothing is new, one exchange when it takes
        a new record; never older than the record it returned before. Reader thread. */
    const T& read() noexcept (noexcept (std::declval<Probe&>().readerStep()))
    {
        probe.readerStep();
        if ((middle.load (std::memory_order_acquire) & kFresh) != 0)
        {
            probe.readerStep();
            const auto previous = middle.exchange (readIndex, std::memory_order_acq_rel);
            readIndex = previous & kIndexMask;
            current.store (&slots[readIndex], std::memory_order_release);
        }

        return slots[readIndex];
    }

    /** The record the reader took last (null before the first read). */
    const T* getCurrent() const noexcept { return current.load (std::memory_order_acquire); }

    //==============================================================================
    /** The writer's working copy; edited in place on the writer thread only, then published. */
    T staging {};

    [[no_unique_address]] Probe probe;

private:
    static constexpr uint8_t kIndexMask = 0x3;
    static constexpr uint8_t kFresh = 0x4;

    std::array<T, 3> slots {};
    uint8_t readIndex = 2;
    uint8_t writeIndex = 0;
    std::atomic<uint8_t> middle { 1 };
    std::atomic<const T*> current { nullptr };
};
