#pragma once

#include <cstdint>
#include <memory>

#include "dsp/QVRChannelBuffer.h"

/** Base of the payloads that travel through the meter queues from the engine (audio thread) to
    the editor's meters (render thread). A consumer casts it to the payload type its key carries.
*/
class MeterData
{
public:
    virtual ~MeterData() = default;

protected:
    MeterData() = default;
    MeterData (const MeterData&) = default;
    MeterData (MeterData&&) = default;
    MeterData& operator= (const MeterData&) = default;
    MeterData& operator= (MeterData&&) = default;
};

namespace SharedMeterTypes
{
/** One value per entry: the engine's gain reduction of one block in dB (key type 1). */
template <typename T>
class DataPoint : public MeterData
{
public:
    T value = T (0);
};

/** One audio block per entry (key types 2 and 3).

    The buffer's channel count and capacity are fixed when the queue is registered, so the writer
    only copies into it; `numSamples` says how many frames of the last write are valid (0 until
    then).
*/
template <typename T>
class QVRAudioBufferMeter : public MeterData
{
public:
    /** A buffer of numChannels channels and capacity frames. Render thread (registration);
        throws std::bad_alloc, and std::out_of_range for a capacity of 0 with channels. */
    QVRAudioBufferMeter (uint32_t numChannels, uint32_t capacity)
        : buffer (std::make_unique<QVRChannelBuffer<T>> (numChannels, capacity)) {}

    QVRAudioBufferMeter (QVRAudioBufferMeter&&) = default;
    QVRAudioBufferMeter& operator= (QVRAudioBufferMeter&&) = default;

    std::unique_ptr<QVRChannelBuffer<T>> buffer;
    uint32_t numSamples = 0;
};
} // namespace SharedMeterTypes
