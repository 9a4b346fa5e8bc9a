/*
 * Lays several channels out in one allocation and reaches them through a list of start pointers.
 * setSize fixes the stride and zeroes the storage, then pointIntoStorage derives the pointers from
 * it; makeView and setChannelPointers fill the same list with addresses owned elsewhere. Whether
 * storage is empty tells the two kinds apart, and assignment depends on that. The list holds one
 * entry per channel, which copyFrom relies on because it indexes without checks.
 */
#include "dsp/QVRChannelBuffer.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include <juce_core/juce_core.h>

#include "vector/QVRDispatch.h"

template <typename T>
QVRChannelBuffer<T>::QVRChannelBuffer (uint32_t numChannelsToUse)
    : numChannels (numChannelsToUse), channels (numChannelsToUse, nullptr)
{
}

template <typename T>
QVRChannelBuffer<T>::QVRChannelBuffer (uint32_t numChannelsToUse, uint32_t numSamples)
    : numChannels (numChannelsToUse), channels (numChannelsToUse, nullptr)
{
    setSize (numSamples);
}

template <typename T>
QVRChannelBuffer<T>::QVRChannelBuffer (const QVRChannelBuffer& other)
{
    *this = other;
}

template <typename T>
QVRChannelBuffer<T>& QVRChannelBuffer<T>::operator= (const QVRChannelBuffer& other)
{
    if (this == &other)
        return *this;

    storage = other.storage;
    samples = other.samples;
    stride = other.stride;
    numChannels = other.numChannels;

    // An owner's pointers must be rebuilt from its own storage, or they would still address the
    // other buffer's memory. A view has none, so it shares the addresses.
    if (other.ownsStorage())
    {
        channels.resize (numChannels);
        pointIntoStorage();
    }
    else
    {
        channels = other.channels;
    }
    return *this;
}

//==============================================================================
template <typename T>
void QVRChannelBuffer<T>::setSize (uint32_t numSamples)
{
    // Both stay 0 if the allocation below throws.
    samples = 0;
    stride = 0;

    // Elements per alignment unit: lcm (alignment, sizeof T) / sizeof T.
    const uint32_t alignment = vQVR_alignment();
    // With 32-byte alignment and 8-byte doubles a unit is 4 elements, so 10 frames round up to a
    // stride of 12.
    const uint32_t unit = std::lcm (alignment, (uint32_t) sizeof (T)) / (uint32_t) sizeof (T);
    const uint32_t rounded = (numSamples + unit - 1) - ((numSamples + unit - 1) % unit);

    // Multiplied in 64 bits so that the product cannot wrap before the limit is checked.
    const uint64_t elements = (uint64_t) numChannels * rounded;
    if (elements > UINT32_MAX)
        throw std::bad_alloc();

    // Going from 10 to 12 frames with units of 4 needs the same element count, so the memory is
    // kept and only cleared.
    if (storage.size() != (uint32_t) elements)
        storage.allocateArray ((uint32_t) elements); // releases the old storage; throws std::bad_alloc
    storage.clear();

    stride = rounded;
    samples = numSamples;
    pointIntoStorage();
}

template <typename T>
void QVRChannelBuffer<T>::pointIntoStorage()
{
    for (uint32_t i = 0; i < numChannels; ++i)
    {
        const uint64_t offset = (uint64_t) i * stride;
        // With no channels the loop never runs, so an empty buffer passes; one channel of 0 frames
        // fails here, as offset 0 is not below size 0.
        if (offset >= storage.size())
            throw std::out_of_range ("QVRArray::at() : index is out of range");
        channels[i] = storage.data() + offset;
    }
}

template <typename T>
void QVRChannelBuffer<T>::makeView (const QVRChannelBuffer& source, uint32_t first, uint32_t end)
{
    jassert (first <= end && end <= source.numChannels);

    storage.freeArray();
    numChannels = end - first;
    // The addresses are taken as they are now. A later setSize on the source does not update this
    // list.
    channels.assign (source.channels.begin() + first, source.channels.begin() + end);
    stride = source.stride;
    samples = 0;
}

template <typename T>
void QVRChannelBuffer<T>::setChannelPointers (T* const* channelData, uint32_t numSamples)
{
    jassert (! ownsStorage());

    // Reads exactly numChannels entries and leaves the list's length alone, so nothing is
    // allocated.
    std::copy (channelData, channelData + numChannels, channels.begin());
    samples = numSamples;
}

template <typename T>
template <typename Source>
void QVRChannelBuffer<T>::copyFrom (const QVRChannelBuffer<Source>& source, uint32_t numFrames)
{
    auto copyChannel = [numFrames] (const Source* from, T* to)
    {
        if constexpr (std::is_same_v<Source, T>)
        {
            // memmove tolerates overlapping channels, and the frame check keeps null slots away
            // from it when there is nothing to copy.
            if (from != to && numFrames > 0)
                std::memmove (to, from, numFrames * sizeof (T));
        }
        else
        {
            std::copy (from, from + numFrames, to);
        }
    };

    const uint32_t sourceChannels = source.getNumChannels();
    if (sourceChannels == 1)
    {
        for (uint32_t i = 0; i < numChannels; ++i)
            copyChannel (source.getChannel (0), channels[i]);
        return;
    }

    // Four source channels into two copies the first two; two into four leaves the last two
    // untouched.
    const uint32_t common = std::min (sourceChannels, numChannels);
    for (uint32_t i = 0; i < common; ++i)
        copyChannel (source.getChannel (i), channels[i]);
}

template class QVRChannelBuffer<float>;
template class QVRChannelBuffer<double>;
// Instantiating the class does not instantiate its member templates, so each pair of sample types
// is listed for other source files to link against.
template void QVRChannelBuffer<float>::copyFrom (const QVRChannelBuffer<float>&, uint32_t);
template void QVRChannelBuffer<float>::copyFrom (const QVRChannelBuffer<double>&, uint32_t);
template void QVRChannelBuffer<double>::copyFrom (const QVRChannelBuffer<double>&, uint32_t);
template void QVRChannelBuffer<double>::copyFrom (const QVRChannelBuffer<float>&, uint32_t);
