/*
 * Sizes the alignment delay line at construction and empties it on reset.
 */
#include "dsp/QVRLatencySanitizer.h"

#include <algorithm>

template <typename T>
QVRLatencySanitizer<T>::QVRLatencySanitizer (const QVRBlockConfig& config, uint32_t factor)
    : QVRResettable (config.resetter),
      blockSize (config.blockSize),
      sampleRate (config.sampleRate),
      numChannels (config.numChannels),
      oversamplingFactor (factor)
{
    // Factor 0 counts as 1, so the unsigned subtraction cannot wrap: 0 and 1 give 0, 2 gives 1.
    delayLine.prepare (numChannels, blockSize, std::max (factor, 1u) - 1);
}

template <typename T>
void QVRLatencySanitizer<T>::reset()
{
    delayLine.clear();
    QVRResettable::reset();
}

template class QVRLatencySanitizer<float>;
