#pragma once

#include <cstdint>
#include <memory>

#include "vector/QVRArray.h"
#include "vector/QVRFFT.h"

/** FIR filtering of one run of samples, by direct convolution or FFT overlap-add, whichever is
    cheaper for the run's length.

    process(x, y, n) computes y[i] = sum over p < P of x[i + p] taps[p] for i < n from the
    n + P - 1 samples of x: the taps are given last-sample first, as the sample-rate converter
    stores its filter. Each call stands alone; only the loaded filter carries over.

    Overlap-add (Stockham, "High-speed convolution and correlation", 1966): the input, preceded by
    B - P zeros so that the first block ends on the first full window, is cut into blocks of
    B = N/2 samples; each block is transformed with an N-point real FFT, multiplied by the
    filter's spectrum, transformed back, and the tail [B, 2B) of each block's result is added to
    the head [0, B) of the next. Since B + P - 1 < N the circular products are linear
    convolutions.

    Direct convolution costs n P multiply-adds; overlap-add costs two N-point transforms per
    block of B outputs whatever P is, so it wins for long runs of long filters. The crossover
    count, fixed when the filter is loaded, is

        threshold = round(16 (1 - 2B) ln B / (8 ln B - P ln 2))

    (float: 8 x 1.33 in place of 16, computed in single precision);
    runs shorter than it are convolved directly.

    Construction and load allocate and plan the transforms (message or worker thread); process
    runs on the audio thread and allocates nothing. One thread at a time.
*/
template <typename T>
class QVRConvolver
{
public:
    /** Transforms and arrays for filters of up to numTaps taps (numTaps >= 1). Throws
        std::bad_alloc. */
    explicit QVRConvolver (uint32_t numTaps);
    ~QVRConvolver();

    QVRConvolver (const QVRConvolver&) = delete;
    QVRConvolver& operator= (const QVRConvolver&) = delete;

    /** Loads numTaps taps (at most the count given to the constructor), last sample first, and
        computes their spectrum and the direct/overlap-add threshold. Message or worker thread. */
    void load (const T* taps, uint32_t numTaps);

    /** y[i] = sum over p < P of x[i + p] taps[p] for i < n; x holds n + P - 1 samples and must not
        overlap y. Audio thread. */
    void process (const T* x, T* y, uint32_t n);

    //==============================================================================
    /** N, the transform length: the smallest power of two above 2P - 1. */
    uint32_t getFFTSize() const noexcept { return fftSize; }
    /** B = N / 2, the input samples per overlap-add block. */
    uint32_t getBlockSize() const noexcept { return blockSize; }
    uint32_t getNumTaps() const noexcept { return numTaps; }
    /** B - P, the zeros in front of the first block. */
    uint32_t getPad() const noexcept { return pad; }
    /** Output counts below this are convolved directly (compared as unsigned numbers). */
    uint32_t getThreshold() const noexcept { return threshold; }

private:
    /** Filters the B samples in blockInput into the next half of the output ring. */
    void runBlock();

    uint32_t fftSize;   ///< N
    uint32_t blockSize; ///< B
    uint32_t numTaps;   ///< P
    std::unique_ptr<vQVR_FFT::FFTData<vQVR_FFT::Real, T>> forward;
    std::unique_ptr<vQVR_FFT::FFTData<vQVR_FFT::Real, T>> inverse;
    QVRArray<T> taps;       ///< B elements, first P used
    QVRArray<T> blockInput; ///< N elements; only the first B are ever written
    QVRArray<T> filterReal, filterImag;
    T filterDC = 0;
    T filterNyquist = 0;
    QVRArray<T> blockReal, blockImag;
    uint32_t pad = 0;
    uint32_t threshold = 0;
    QVRArray<T> outputRing; ///< two block results of N samples
    uint32_t writeIndex = 0;
    uint32_t tailIndex = 0;
};

extern template class QVRConvolver<float>;
extern template class QVRConvolver<double>;
