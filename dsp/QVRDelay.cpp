/*
 * Keeps recent audio in a ring and serves delayed blocks from it, each as one straight copy. After
 * a write, the read methods use available to find how far the newest block lies from the ring's
 * read position, and leave the copy to readRaw. prepare has to run before the first write or read.
 * readModulated stays outside this path: it reads the caller's memory and uses only scratch.
 */
#include "dsp/QVRDelay.h"

#include <algorithm>
#include <cstring>

#include <juce_core/juce_core.h>

#include "vector/QVRDispatch.h"

template <typename T>
bool QVRDelay<T>::prepare (uint32_t numChannels, uint32_t blockSize, uint32_t maxDelay)
{
    scratch = QVRArray<T> (blockSize, true);
    // The extra blockSize leaves maxDelay frames of history in front of the newest block. With
    // maxDelay 1000 and blocks of 64 the ring holds 1064 frames, so a full block can still start
    // 1000 frames back.
    ring = std::make_unique<QVRRingFIFO<T>> (numChannels, maxDelay + blockSize, true);
    prepared = true;
    return true;
}

template <typename T>
void QVRDelay<T>::clear()
{
    if (ring != nullptr)
        ring->reset();
}

template <typename T>
void QVRDelay<T>::prime()
{
    if (ring != nullptr)
        ring->writeConstant (ring->getCapacity(), T (0));
}

template <typename T>
void QVRDelay<T>::write (const QVRChannelBuffer<T>& buffer, uint32_t numSamples)
{
    jassert (ring != nullptr && buffer.getNumChannels() >= ring->getNumChannels());
    ring->write (buffer.getChannels(), 0, numSamples);
}

template <typename T>
void QVRDelay<T>::write (const QVRArray<T>& channel, uint32_t numSamples)
{
    jassert (ring != nullptr && ring->getNumChannels() == 1);
    T* const channels[] = { const_cast<T*> (channel.data()) };
    ring->write (channels, 0, numSamples);
}

template <typename T>
uint32_t QVRDelay<T>::available() const noexcept
{
    const uint32_t capacity = ring->getCapacity();
    // Adding capacity first keeps the unsigned difference from wrapping when the read position is
    // ahead. Capacity 1064, last write at 0 and read position 64 give 1000.
    const uint32_t distance = (ring->getLastWritePosition() + capacity - ring->getReadPosition()) % capacity;
    return distance == 0 ? capacity : distance;
}

template <typename T>
void QVRDelay<T>::read (uint32_t delay, QVRChannelBuffer<T>& buffer, uint32_t numSamples)
{
    // Buffer channels beyond the line's count are left as they were.
    const uint32_t channels = std::min (ring->getNumChannels(), buffer.getNumChannels());
    const uint32_t held = available();
    for (uint32_t ch = 0; ch < channels; ++ch)
        readRaw (ring->readWindow (ch), held, delay, buffer.getChannel (ch), numSamples);
}

template <typename T>
void QVRDelay<T>::read (const uint32_t* delays, QVRChannelBuffer<T>& buffer, uint32_t numSamples)
{
    const uint32_t channels = std::min (ring->getNumChannels(), buffer.getNumChannels());
    const uint32_t held = available();
    for (uint32_t ch = 0; ch < channels; ++ch)
        readRaw (ring->readWindow (ch), held, delays[ch], buffer.getChannel (ch), numSamples);
}

template <typename T>
void QVRDelay<T>::readChannel (uint32_t delay, QVRArray<T>& destination, uint32_t numSamples)
{
    readChannel (delay, destination.data(), numSamples);
}

template <typename T>
void QVRDelay<T>::readChannel (uint32_t delay, T* destination, uint32_t numSamples)
{
    readRaw (ring->readWindow (0), available(), delay, destination, numSamples);
}

template <typename T>
void QVRDelay<T>::readModulated (const T* source, const T* delays, T* destination, uint32_t numSamples, T offset)
{
    jassert (numSamples <= scratch.size());

    // Read positions i - delays[i] + offset, built as a ramp so that the indexing loop is plain.
    T* positions = scratch.data();
    for (uint32_t i = 0; i < numSamples; ++i)
        positions[i] = T (i);
    // With i = 10, a delay of 2.5 and offset 0 the position is 7.5, and the cast below reads
    // source[7]. It truncates toward zero, so -0.5 reads source[0] and -1.5 reads source[-1].
    vQVR_activeSIMD->vSub (positions, delays, positions, numSamples);
    vQVR_activeSIMD->vsAdd (positions, offset, positions, numSamples);

    for (uint32_t i = 0; i < numSamples; ++i)
        destination[i] = source[(std::ptrdiff_t) positions[i]];
}

template <typename T>
void QVRDelay<T>::readRaw (const T* source, uint32_t availableFrames, uint32_t delay, T* destination, uint32_t numSamples)
{
    jassert (delay <= availableFrames);
    // memcpy needs valid pointers even for zero bytes, so an empty block skips it. The two ranges
    // must not overlap.
    if (numSamples > 0)
        std::memcpy (destination, source + availableFrames - delay, numSamples * sizeof (T));
}

template class QVRDelay<float>;
