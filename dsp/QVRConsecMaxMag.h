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

//==============================================================================
/** The same running maximum magnitude over a stream fed block by block, each sample looked at
    once: the state carries over between blocks, so a block of n samples costs n steps however
    long the window, where QVRConsecMaxMag rescans the w - 1 samples of history every block.

    After process (a, n), results[i] (i < n) is the largest magnitude of the w stream samples
    that end just before a[i]; that is QVRConsecMaxMag::process over the w + n - 1 samples
    before a[n - 1], window w, count n. With a second input b, each stream sample is
    max(|a[k]|, |b[k]|) (linked channels).

    Derivation: van Herk / Gil-Werman over the stream. Cut it into segments of w samples. The
    window ending at position p of the current segment is the tail of the previous segment after
    p and the current segment up to p, so its maximum is max(suffix[p + 1], prefix), with the
    suffix maxima of the previous segment (computed once when it completed, a backward pass of w
    steps) and the running prefix maximum of the current one. suffix[w] is 0, so the window that
    is exactly the current segment needs no special case.

    Construction allocates; prime, process and clear are audio thread and allocate nothing.
*/
template <typename T>
class QVRRunningMaxMag
{
public:
    /** Window w >= 1, blocks up to maxCount samples. Throws std::bad_alloc. */
    QVRRunningMaxMag (uint32_t window, uint32_t maxCount);

    QVRRunningMaxMag (const QVRRunningMaxMag&) = delete;
    QVRRunningMaxMag& operator= (const QVRRunningMaxMag&) = delete;

    /** Starts the stream over with the w samples of history a (and b, may be null). */
    void prime (const T* a, const T* b);

    /** Takes n (<= maxCount) more samples; results[0 .. n) as above. */
    void process (const T* a, const T* b, uint32_t n);

    const T* getResults() const noexcept { return results.data(); }
    T* getResults() noexcept { return results.data(); }
    uint32_t getWindow() const noexcept { return window; }

    /** True when nothing it carries of the stream is larger than bound (or a NaN): every later
        result is then at most bound or the maximum of the samples still to come, whatever the
        position in the segment. */
    bool holdsNothingAbove (T bound) const noexcept;

private:
    template <bool linked>
    void push (const T* a, const T* b, uint32_t n, T* out);

    uint32_t window;
    uint32_t maxCount;
    uint32_t position = 0;   ///< in the current segment
    T prefix = 0;            ///< running maximum of the current segment
    T latest = 0;            ///< the window maximum ending at the newest sample
    QVRArray<T> segment;     ///< magnitudes of the current segment
    QVRArray<T> suffix;      ///< suffix maxima of the previous segment, w + 1 entries
    QVRArray<T> results;
};

extern template class QVRConsec<double>;
extern template class QVRConsecMaxMag<double>;
extern template class QVRRunningMaxMag<double>;
