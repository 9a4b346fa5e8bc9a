#pragma once

#include <cstdint>

#include "dsp/QVRBlockConfig.h"
#include "dsp/QVRDelay.h"
#include "dsp/QVRResettable.h"

/** Delays an oversampled engine's output by a few samples so that its latency is a whole number
    of host samples.

    An engine running at f times the host rate reports its latency to the host in host samples,
    latency / f; when that division leaves a remainder, the engine adds `extraDelay` samples (what
    its latency lacks to the next multiple of f) at its internal rate through this delay line. The engine makes it in its
    constructor and sets `extraDelay`; the holder writes the engine's output into `delayLine` and
    reads it back `extraDelay` samples later. Reset clears the line.
*/
template <typename T>
class QVRLatencySanitizer : public QVRResettable
{
public:
    /** The line is sized for config's channels and block size and delays up to factor - 1
        samples. Throws std::bad_alloc. Message or worker thread. */
    QVRLatencySanitizer (const QVRBlockConfig& config, uint32_t oversamplingFactor);

    /** Clears the line, then the inner members. Audio thread. */
    void reset() override;

    uint32_t blockSize;
    double sampleRate;
    uint32_t numChannels;
    uint32_t oversamplingFactor;
    uint32_t extraDelay = 0;
    QVRDelay<T> delayLine;
};

extern template class QVRLatencySanitizer<float>;
