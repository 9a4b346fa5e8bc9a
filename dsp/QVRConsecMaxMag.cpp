#include "dsp/QVRConsecMaxMag.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "platform/accelerate/vDSP.h"

template <typename T>
QVRConsec<T>::QVRConsec (uint32_t maxCount)
    : results (maxCount, true)
{
}

//==============================================================================
template <typename T>
QVRConsecMaxMag<T>::QVRConsecMaxMag (uint32_t maxResults, uint32_t maxWindowLength)
    : QVRConsec<T> (maxResults),
      maxCount (maxResults),
      maxWindow (maxWindowLength),
      prefixMax (maxResults + maxWindowLength, true),
      suffixMax (maxResults + maxWindowLength, true)
{
}

template <typename T>
void QVRConsecMaxMag<T>::process (const T* input, uint32_t window, uint32_t count)
{
    jassert (window >= 1 && window <= maxWindow && count <= maxCount);
    if (count == 0 || window == 0)
        return;

    const uint32_t length = count + window - 1;
    T* prefix = prefixMax.data();
    T* suffix = suffixMax.data();

    for (uint32_t blockStart = 0; blockStart < length; blockStart += window)
    {
        const uint32_t blockEnd = std::min (blockStart + window, length);

        // prefix[k] = max (prefix[k - 1], |x[k]|) from the block's start
        T running = std::abs (input[blockStart]);
        prefix[blockStart] = running;
        for (uint32_t k = blockStart + 1; k < blockEnd; ++k)
        {
            running = std::max (running, std::abs (input[k]));
            prefix[k] = running;
        }

        // suffix[k] = max (suffix[k + 1], |x[k]|) from the block's end
        running = std::abs (input[blockEnd - 1]);
        suffix[blockEnd - 1] = running;
        for (uint32_t k = blockEnd - 1; k-- > blockStart;)
        {
            running = std::max (running, std::abs (input[k]));
            suffix[k] = running;
        }
    }

    // Both halves are magnitudes already, so the magnitude maximum is the plain maximum.
    vDSP_vmaxmgD (suffix, 1, prefix + (window - 1), 1, this->results.data(), 1, count);
}

template class QVRConsec<double>;
template class QVRConsecMaxMag<double>;
