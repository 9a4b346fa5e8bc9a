#pragma once

#include <cstdint>
#include <memory>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRRingFIFO.h"
#include "vector/QVRArray.h"

/** A multichannel delay line with whole-sample delays, each read one contiguous copy.

    The signal goes into a mirrored ring in overwrite mode (QVRRingFIFO with keepFull) of
    capacity maxDelay + blockSize, which always holds the last capacity frames. A read with delay
    d returns the block that starts d samples before the start of the block last written: d = 0
    gives back exactly that block. After prepare and clear the line holds zeros.

    One thread at a time (the audio thread while processing, the holder's reset otherwise). Only
    prepare allocates.
*/
template <typename T>
class QVRDelay
{
public:
    QVRDelay() = default;
    virtual ~QVRDelay() = default;

    QVRDelay (const QVRDelay&) = delete;
    QVRDelay& operator= (const QVRDelay&) = delete;

    /** Sizes the line for numChannels channels, blocks of up to blockSize frames and delays of up
        to maxDelay samples, full of zeros (any earlier ring is freed). Returns true; throws
        std::bad_alloc. Message or worker thread. */
    bool prepare (uint32_t numChannels, uint32_t blockSize, uint32_t maxDelay);

    /** Back to zeros and position 0. Audio thread. */
    virtual void clear();
    /** Writes a full capacity of zeros through the ring. Audio thread. */
    virtual void prime();

    /** Writes numSamples frames of every channel (the buffer has at least the line's channels;
        numSamples <= blockSize). Per block, audio thread. */
    virtual void write (const QVRChannelBuffer<T>& buffer, uint32_t numSamples);
    /** The same for a one-channel line fed from one array. */
    virtual void write (const QVRArray<T>& channel, uint32_t numSamples);

    /** Every channel, delayed by delay samples (<= maxDelay), into the buffer's channels. */
    virtual void read (uint32_t delay, QVRChannelBuffer<T>& buffer, uint32_t numSamples);
    /** The same with delays[i] for channel i. */
    virtual void read (const uint32_t* delays, QVRChannelBuffer<T>& buffer, uint32_t numSamples);
    /** Channel 0 only, into an array. */
    virtual void readChannel (uint32_t delay, QVRArray<T>& destination, uint32_t numSamples);
    /** Channel 0 only, into raw memory. */
    virtual void readChannel (uint32_t delay, T* destination, uint32_t numSamples);

    /** destination[i] = source[trunc(i - delays[i] + offset)]: a per-sample delay read from any
        memory that holds enough history before source + offset (numSamples <= blockSize). */
    virtual void readModulated (const T* source, const T* delays, T* destination, uint32_t numSamples, T offset);

    /** Copies numSamples samples from source + available - delay: the block starting delay
        samples before the point `available` samples after source. */
    virtual void readRaw (const T* source, uint32_t available, uint32_t delay, T* destination, uint32_t numSamples);

    bool isPrepared() const noexcept { return prepared; }
    /** The ring (null before prepare). */
    QVRRingFIFO<T>* getRing() noexcept { return ring.get(); }
    /** True when no sample the line holds is larger than bound in magnitude (or a NaN), or it
        is not prepared. Audio thread. */
    bool holdsNothingAbove (T bound) const noexcept { return ring == nullptr || ring->holdsNothingAbove (bound); }

private:
    /** Frames from the read position to the start of the last written block (0 counts as the
        whole capacity): where readRaw counts its delay from. */
    uint32_t available() const noexcept;

    std::unique_ptr<QVRRingFIFO<T>> ring;
    QVRArray<T> scratch;
    bool prepared = false;
};

extern template class QVRDelay<float>;
