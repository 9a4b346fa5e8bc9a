/*
 * Keeps multichannel frames in a mirrored ring, with one set of positions shared by all channels.
 * Both writers go through append, which makes room, places each run twice and then moves the
 * positions. The read and write positions are equal both when the ring is empty and when it is
 * full, so fill tells the two apart.
 */
#include "dsp/QVRRingFIFO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <juce_core/juce_core.h>

template <typename T>
QVRRingFIFO<T>::QVRRingFIFO (uint32_t numChannelsToUse, uint32_t capacityFrames, bool keepRingFull)
    : numChannels (numChannelsToUse), capacity (capacityFrames), keepFull (keepRingFull)
{
    // This bound keeps 2 * capacity, and w + n in append, within 32 bits.
    jassert (capacity > 0 && capacity <= UINT32_MAX / 2);

    channels.reserve (numChannels);
    for (uint32_t i = 0; i < numChannels; ++i)
        channels.emplace_back (2 * capacity, true);

    reset();
}

template <typename T>
void QVRRingFIFO<T>::reset()
{
    readPosition = lastWritePosition = writePosition = fill = 0;
    // Without keepFull the old samples stay in storage, hidden by a fill of 0.
    if (keepFull)
    {
        for (auto& channel : channels)
            channel.clear();
        fill = capacity;
    }
}

template <typename T>
bool QVRRingFIFO<T>::holdsNothingAbove (T bound) const noexcept
{
    // The held frames run contiguously from the read position in the mirrored storage.
    return std::all_of (channels.begin(), channels.end(), [this, bound] (const QVRArray<T>& channel)
    {
        const T* held = channel.data() + readPosition;
        return std::all_of (held, held + fill, [bound] (T x) { return std::abs (x) <= bound; });
    });
}

template <typename T>
void QVRRingFIFO<T>::consume (uint32_t k)
{
    const uint32_t dropped = std::min (k, fill);
    readPosition = (uint32_t) (((uint64_t) readPosition + dropped) % capacity);
    fill -= dropped;
}

template <typename T>
template <typename WriteRun>
bool QVRRingFIFO<T>::append (uint32_t n, WriteRun&& writeRun)
{
    if (keepFull)
        consume (n);

    // Comparing the free space with n, rather than fill + n with the capacity, cannot overflow for
    // a huge n.
    if (capacity - fill < n)
        return false;

    // Each run of frames lands at w and again at L + w, so that element i equals element L + i.
    const uint32_t w = writePosition;
    for (uint32_t ch = 0; ch < numChannels; ++ch)
    {
        T* data = channels[ch].data();
        if (w + n < capacity)
        {
            writeRun (ch, 0, n, data + w);
            writeRun (ch, 0, n, data + capacity + w);
        }
        else
        {
            // The part from L on lands in the mirror half; the wrapped part goes to the front.
            writeRun (ch, 0, n, data + w);
            // With L = 8, w = 6 and n = 5, the first run fills 6 to 10, this one copies two frames
            // to 14 and 15, and the last puts the other three at 0 to 2.
            writeRun (ch, 0, capacity - w, data + capacity + w);
            writeRun (ch, capacity - w, w + n - capacity, data);
        }
    }

    lastWritePosition = w;
    // One subtraction is enough, since w is below L and n is at most L.
    writePosition = w + n >= capacity ? w + n - capacity : w + n;
    fill += n;
    return true;
}

template <typename T>
bool QVRRingFIFO<T>::write (T* const* sourceChannels, uint32_t offset, uint32_t n)
{
    return append (n, [sourceChannels, offset] (uint32_t ch, uint32_t from, uint32_t count, T* to)
    {
        // The wrapped run is empty when a write ends exactly at L.
        if (count > 0)
            std::memcpy (to, sourceChannels[ch] + offset + from, count * sizeof (T));
    });
}

template <typename T>
bool QVRRingFIFO<T>::writeConstant (uint32_t n, T value)
{
    return append (n, [value] (uint32_t, uint32_t, uint32_t count, T* to)
    {
        std::fill (to, to + count, value);
    });
}

template class QVRRingFIFO<float>;
template class QVRRingFIFO<double>;
