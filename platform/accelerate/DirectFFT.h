#pragma once

#include <cstdint>
#include <type_traits>

/** FFTW plans for the layouts the vector library's FFT wrappers hand over, so that FFTW reads and
    writes the callers' arrays itself where it can.

    The vDSP-style transforms (vDSP.h) take split-complex arrays wherever the data lie, which FFTW
    plans cannot be re-pointed at, so they copy through one interleaved work array. The wrappers
    know more: a real forward transform reads N contiguous real samples, which are N / 2
    interleaved complex points, and a real inverse writes N contiguous samples. DirectRealFFT
    plans the complex transforms of N / 2 points both ways once; executing them on the callers'
    arrays needs only the same alignment as at planning (otherwise the samples pass through an
    aligned buffer). One pass over the half-length spectrum (the even/odd split of a real DFT)
    writes the packed half spectrum (DC in re[0], the real Nyquist term in im[0]) with the
    wrapper's scale folded in, and the inverse's one pass reads it: the same work as the pass
    inside FFTW's real-to-complex plans, without a second pass to rearrange their interleaved
    half spectrum. DirectComplexFFT cannot re-point one FFTW plan at any split pair
    (a split plan needs the planned distance between the halves), so it plans the split or the
    interleaved transform of its own buffer, whichever FFTW estimates cheaper, and copies into and
    out of it (the scale folded into the copy out); a caller that always hands over arrays laid
    out alike prepares a plan for that layout once, and its transforms then read and write the
    callers' arrays directly.

    Construction plans (under the process-wide planner lock) and allocates: message thread or
    worker; it throws std::bad_alloc when FFTW cannot plan or allocate. The transforms allocate
    nothing and take no lock; one thread at a time per object.
*/
namespace qvr::accelerate
{
template <typename T>
class DirectRealFFT
{
public:
    /** n a power of two, 4 or more. */
    explicit DirectRealFFT (uint32_t n);
    ~DirectRealFFT();
    DirectRealFFT (const DirectRealFFT&) = delete;
    DirectRealFFT& operator= (const DirectRealFFT&) = delete;

    /** The packed half spectrum of input times scale. */
    void forward (const T* input, T* outReal, T* outImag, T scale) noexcept;
    /** N samples from the packed half spectrum times scale (the unscaled inverse DFT: N times
        the signal of a plain DFT). */
    void inverse (const T* inReal, const T* inImag, T* output, T scale) noexcept;

private:
    struct Plans;
    uint32_t n;
    Plans* plans;
};

template <typename T>
class DirectComplexFFT
{
public:
    /** n a power of two, 1 or more. */
    explicit DirectComplexFFT (uint32_t n);
    ~DirectComplexFFT();
    DirectComplexFFT (const DirectComplexFFT&) = delete;
    DirectComplexFFT& operator= (const DirectComplexFFT&) = delete;

    /** The DFT (inverse: with the positive exponent, unnormalised) of n split points, times
        scale. Inputs and outputs may be the same arrays. Arrays laid out as the ones prepare was
        given run through the plan made for them, with no copy; any others through the own
        buffer. */
    void transform (const T* inReal, const T* inImag, T* outReal, T* outImag, bool inverse, T scale) noexcept;

    /** Plans for the layout of these arrays (the distance from each real half to its imaginary
        half, their alignments, in place or not), so that transforms of arrays laid out alike run
        FFTW on the callers' arrays themselves, as a plan of the caller's own would. Returns
        false, keeping the copying path, where FFTW estimates the own buffer's plan at less than
        half the cost (long float transforms, which run much faster interleaved). The arrays'
        contents are neither read nor written (FFTW_ESTIMATE plans without running). Replaces an
        earlier preparation. Message thread or worker; throws std::bad_alloc when FFTW cannot
        plan. */
    bool prepare (const T* inReal, const T* inImag, T* outReal, T* outImag, bool inverse);

    /** transform without the scale, through the prepared plan only: false (and nothing done)
        when the arrays are not laid out as prepared. Lets the caller scale with its own
        kernels. */
    bool transformPrepared (const T* inReal, const T* inImag, T* outReal, T* outImag, bool inverse) noexcept;

private:
    struct Plans;
    uint32_t n;
    Plans* plans;
};

extern template class DirectRealFFT<float>;
extern template class DirectRealFFT<double>;
extern template class DirectComplexFFT<float>;
extern template class DirectComplexFFT<double>;
} // namespace qvr::accelerate
