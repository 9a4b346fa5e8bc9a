#pragma once

#include <cstdint>
#include <vector>

#include "vector/QVRArray.h"

/** A multichannel first-in-first-out ring whose storage is written twice (mirrored).

    Each channel holds 2L elements for a capacity of L frames, and every write lands both at its
    index i and at L + i. Any run of up to L frames starting at an index below L is therefore one
    contiguous span, so readers (look-ahead windows, delay reads, the converter's dot products)
    never wrap.

    With `keepFull` the ring starts full of zeros and every write first drops as many of the
    oldest frames as it writes: a delay line that always holds the last L frames.

    Not thread-safe: one engine uses it on the audio thread after construction. Only the
    constructor allocates.
*/
template <typename T>
class QVRRingFIFO
{
public:
    /** numChannels channels of capacity frames, zeroed; then reset. Throws std::bad_alloc.
        Message or worker thread. */
    QVRRingFIFO (uint32_t numChannels, uint32_t capacity, bool keepFull);

    QVRRingFIFO (const QVRRingFIFO&) = delete;
    QVRRingFIFO& operator= (const QVRRingFIFO&) = delete;

    /** Empty (or full of zeros with keepFull), every position 0. Audio thread. */
    void reset();

    /** Appends frames offset .. offset + n - 1 of source channel i to ring channel i, for every
        ring channel. A keepFull ring first drops min(fill, n) oldest frames. False, with nothing
        written, when n frames do not fit. Audio thread. */
    bool write (T* const* sourceChannels, uint32_t offset, uint32_t n);

    /** Appends n frames of value to every channel, with the rules of write. Audio thread. */
    bool writeConstant (uint32_t n, T value);

    /** Drops min(k, fill) of the oldest frames. Audio thread. */
    void consume (uint32_t k);

    /** The channel's storage at the read position: the held frames follow contiguously. */
    T* readWindow (uint32_t channel) noexcept { return channels[channel].data() + readPosition; }
    /** The start of the channel's 2L elements of storage. */
    T* getChannelStorage (uint32_t channel) noexcept { return channels[channel].data(); }

    uint32_t getNumChannels() const noexcept { return numChannels; }
    uint32_t getCapacity() const noexcept { return capacity; }
    uint32_t getFill() const noexcept { return fill; }
    uint32_t getFreeSpace() const noexcept { return capacity - fill; }
    uint32_t getReadPosition() const noexcept { return readPosition; }
    /** Where the most recent write started. */
    uint32_t getLastWritePosition() const noexcept { return lastWritePosition; }
    uint32_t getWritePosition() const noexcept { return writePosition; }
    bool keepsFull() const noexcept { return keepFull; }

    /** True when no held frame of any channel is larger than bound in magnitude (or a NaN).
        Audio thread. */
    bool holdsNothingAbove (T bound) const noexcept;

private:
    template <typename WriteRun>
    bool append (uint32_t n, WriteRun&& writeRun);

    uint32_t numChannels;
    uint32_t capacity;
    bool keepFull;
    uint32_t readPosition = 0;
    uint32_t lastWritePosition = 0;
    uint32_t writePosition = 0;
    uint32_t fill = 0;
    std::vector<QVRArray<T>> channels;
};

extern template class QVRRingFIFO<float>;
extern template class QVRRingFIFO<double>;
