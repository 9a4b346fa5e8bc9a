#pragma once

#include <cstdint>

#include "vector/QVRArray.h"

/** A running statistic over consecutive windows of a signal: results[i] summarises the window of
    samples i .. i + w - 1. The limiter uses the running maximum magnitude (QVRConsecMaxMag) to
    find the loudest sample of its look-ahead window at every position.

    Audio thread for process; construction allocates (message or worker thread).
*/
template <typename T>
class QVRConsec
{
public:
    /** Room for maxCount results, zeroed. Throws std::bad_alloc. */
    explicit QVRConsec (uint32_t maxCount);
    virtual ~QVRConsec() = default;

    QVRConsec (const QVRConsec&) = delete;
    QVRConsec& operator= (const QVRConsec&) = delete;

    /** Computes results[0 .. count) over windows of `window` samples; reads count + window - 1
        input samples. Per block, audio thread; allocates nothing. */
    virtual void process (const T* input, uint32_t window, uint32_t count) = 0;

    const T* getResults() const noexcept { return results.data(); }
    T* getResults() noexcept { return results.data(); }

protected:
    QVRArray<T> results;
};

//==============================================================================
/** results[i] = max |input[k]| for k in i .. i + w - 1, at a constant cost per sample whatever w.

    Derivation: van Herk / Gil-Werman. Cut the input into blocks of w samples (the last one may be
    shorter). prefixMax[k] is the running maximum of |x| from the start of k's block up to k,
    suffixMax[k] the running maximum from k to the end of k's block. A window of w samples
    starting at i covers the tail of one block (from i) and the head of the next (up to
    i + w - 1), or exactly one block, so
        results[i] = max (suffixMax[i], prefixMax[i + w - 1]).
    That is three comparisons per sample.
*/
template <typename T>
class QVRConsecMaxMag : public QVRConsec<T>
{
public:
    /** For counts up to maxCount and windows up to maxWindow samples. Throws std::bad_alloc. */
    QVRConsecMaxMag (uint32_t maxCount, uint32_t maxWindow);

    /** window >= 1, window <= maxWindow, count <= maxCount. Per block, audio thread. */
    void process (const T* input, uint32_t window, uint32_t count) override;

private:
    uint32_t maxCount;
    uint32_t maxWindow;
    QVRArray<T> prefixMax;
    QVRArray<T> suffixMax;
};

extern template class QVRConsec<double>;
extern template class QVRConsecMaxMag<double>;
