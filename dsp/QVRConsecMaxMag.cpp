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

//==============================================================================
template <typename T>
QVRRunningMaxMag<T>::QVRRunningMaxMag (uint32_t windowLength, uint32_t maxResults)
    : window (windowLength),
      maxCount (maxResults),
      segment (windowLength, true),
      suffix (windowLength + 1, true),
      results (maxResults + 1, true)
{
    jassert (window >= 1);
}

template <typename T>
template <bool linked>
void QVRRunningMaxMag<T>::push (const T* a, const T* b, uint32_t n, T* out)
{
    T* seg = segment.data();
    T* suf = suffix.data();
    uint32_t i = 0;
    while (i < n)
    {
        // A run up to the end of the current segment needs no bookkeeping inside.
        const uint32_t run = std::min (window - position, n - i);
        T p = prefix;
        for (uint32_t r = 0; r < run; ++r, ++i)
        {
            T m = std::abs (a[i]);
            if constexpr (linked)
                m = std::max (m, std::abs (b[i]));
            seg[position + r] = m;
            p = std::max (p, m);
            out[i] = std::max (suf[position + r + 1], p);
        }
        prefix = p;
        position += run;

        if (position == window)
        {
            // The segment is complete: its suffix maxima serve the windows of the next one.
            T s = seg[window - 1];
            suf[window - 1] = s;
            for (uint32_t k = window - 1; k-- > 0;)
            {
                s = std::max (s, seg[k]);
                suf[k] = s;
            }
            position = 0;
            prefix = 0;
        }
    }
}

template <typename T>
void QVRRunningMaxMag<T>::prime (const T* a, const T* b)
{
    position = 0;
    prefix = 0;
    std::fill_n (suffix.data(), window + 1, T (0));
    // The window's samples alone, from a fresh segment: afterwards the newest window is
    // exactly them.
    T* scratch = results.data();
    for (uint32_t done = 0; done < window;)
    {
        const uint32_t chunk = std::min (window - done, maxCount + 1);
        if (b != nullptr)
            push<true> (a + done, b + done, chunk, scratch);
        else
            push<false> (a + done, nullptr, chunk, scratch);
        latest = scratch[chunk - 1];
        done += chunk;
    }
}

template <typename T>
void QVRRunningMaxMag<T>::process (const T* a, const T* b, uint32_t n)
{
    jassert (n <= maxCount);
    if (n == 0)
        return;

    // results[i] ends before a[i]: the first is the window that ended the previous block, the
    // window ending at a[n - 1] is kept for the next block.
    T* out = results.data();
    out[0] = latest;
    if (b != nullptr)
        push<true> (a, b, n, out + 1);
    else
        push<false> (a, nullptr, n, out + 1);
    latest = out[n];
}

template <typename T>
bool QVRRunningMaxMag<T>::holdsNothingAbove (T bound) const noexcept
{
    // Magnitudes all of them, so a plain comparison (a NaN fails it).
    const auto small = [bound] (T x) { return x <= bound; };
    return small (prefix) && small (latest) && std::all_of (segment.data(), segment.data() + window, small)
           && std::all_of (suffix.data(), suffix.data() + window + 1, small);
}

template class QVRConsec<double>;
template class QVRConsecMaxMag<double>;
template class QVRRunningMaxMag<double>;
