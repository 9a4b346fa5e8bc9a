#pragma once

#include <cstdint>
#include <vector>

#include "vector/QVRArray.h"

/** A block of samples for several channels in one aligned allocation.

    Every channel starts on a vector-alignment boundary: the distance between two channel starts
    (the stride) is the sample count rounded up to whole alignment units of the active vector
    back-end, so the vector kernels take their aligned path on every channel.

    A buffer can also be a non-owning view of some channels of another buffer (`makeView`), or a
    set of channel slots without storage that its owner points at memory it does not own
    (`setChannelPointers`, as the engine holder does with the host's output each block). Either
    must not outlive the memory it points into.

    Not thread-safe: one engine uses it on one thread at a time. Only the constructors, setSize
    and assignment allocate.
*/
template <typename T>
class QVRChannelBuffer
{
public:
    /** No channels, no storage. */
    QVRChannelBuffer() = default;

    /** numChannels channel slots pointing nowhere, without storage; for setChannelPointers. */
    explicit QVRChannelBuffer (uint32_t numChannels);

    /** numChannels zeroed channels of numSamples frames (setSize). Message or worker thread. */
    QVRChannelBuffer (uint32_t numChannels, uint32_t numSamples);

    /** A deep copy of an owning buffer, or a copy of a view's pointers. */
    QVRChannelBuffer (const QVRChannelBuffer& other);
    QVRChannelBuffer& operator= (const QVRChannelBuffer& other);

    //==============================================================================
    /** Reallocates for numSamples frames per channel; the new storage is zero. Throws
        std::out_of_range ("QVRArray::at() : index is out of range") when a channel start would
        lie outside the storage, which is the case for numSamples 0 with at least one channel, and
        std::bad_alloc when the allocation fails. Message or worker thread. */
    void setSize (uint32_t numSamples);

    /** Turns this buffer into a view of channels [first, end) of source: same stride, sample
        count 0, no storage of its own. Construction thread (it may size the pointer list). */
    void makeView (const QVRChannelBuffer& source, uint32_t first, uint32_t end);

    /** Points every channel slot at channelData[i] and sets the sample count, for a buffer built
        without storage. Per block, audio thread; allocates nothing. */
    void setChannelPointers (T* const* channelData, uint32_t numSamples);

    /** Copies numFrames frames per channel: channel to channel when the channel counts are equal,
        source channel 0 into every channel when the source has one channel, otherwise the first
        min(channel counts) channels (the others stay as they are). A source of the other
        precision is converted sample by sample. Audio thread; allocates nothing. */
    template <typename Source>
    void copyFrom (const QVRChannelBuffer<Source>& source, uint32_t numFrames);

    //==============================================================================
    uint32_t getNumChannels() const noexcept { return numChannels; }
    /** Frames per channel in use (0 for a view). */
    uint32_t getNumSamples() const noexcept { return samples; }
    /** Elements between the starts of two channels. */
    uint32_t getStride() const noexcept { return stride; }
    bool ownsStorage() const noexcept { return ! storage.empty(); }

    T* getChannel (uint32_t channel) noexcept { return channels[channel]; }
    const T* getChannel (uint32_t channel) const noexcept { return channels[channel]; }
    /** The list of channel starts, as the vector and converter routines take it. */
    T* const* getChannels() const noexcept { return channels.data(); }

private:
    void pointIntoStorage();

    uint32_t samples = 0;
    uint32_t stride = 0;
    uint32_t numChannels = 0;
    std::vector<T*> channels;
    QVRArray<T> storage;
};

extern template class QVRChannelBuffer<float>;
extern template class QVRChannelBuffer<double>;
