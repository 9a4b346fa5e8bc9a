#include "dsp/QVRConvolver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <juce_core/juce_core.h>

#include "platform/accelerate/Accelerate.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
DSPSplitComplex platformSplit (QVRSplitComplex<float> pair) noexcept { return { pair.realp, pair.imagp }; }
DSPDoubleSplitComplex platformSplit (QVRSplitComplex<double> pair) noexcept { return { pair.realp, pair.imagp }; }

/** The platform's real forward transform of the N samples at `in`, left in data.work at twice
    the packed half spectrum (DC in realp[0], Nyquist in imagp[0]). */
void realForward (vQVR_FFT::FFTData<vQVR_FFT::Real, float>& data, const float* in)
{
    auto work = platformSplit (data.work);
    auto temp = platformSplit (data.temp);
    vDSP_ctoz (reinterpret_cast<const DSPComplex*> (in), 2, &work, 1, data.N / 2);
    vDSP_fft_zript (data.fftSetup, &work, 1, &temp, data.log2n, FFT_FORWARD);
}

void realForward (vQVR_FFT::FFTData<vQVR_FFT::Real, double>& data, const double* in)
{
    auto work = platformSplit (data.work);
    auto temp = platformSplit (data.temp);
    vDSP_ctozD (reinterpret_cast<const DSPDoubleComplex*> (in), 2, &work, 1, data.N / 2);
    vDSP_fft_zriptD (data.fftSetup, &work, 1, &temp, data.log2n, FFT_FORWARD);
}

/** The platform's real inverse transform of a packed half spectrum into the N samples at `out`:
    N times the signal. */
void realInverse (vQVR_FFT::FFTData<vQVR_FFT::Real, float>& data, QVRSplitComplex<float> spectrum, float* out)
{
    auto in = platformSplit (spectrum);
    auto work = platformSplit (data.work);
    auto temp = platformSplit (data.temp);
    vDSP_fft_zropt (data.fftSetup, &in, 1, &work, 1, &temp, data.log2n, FFT_INVERSE);
    vDSP_ztoc (&work, 1, reinterpret_cast<DSPComplex*> (out), 2, data.N / 2);
}

void realInverse (vQVR_FFT::FFTData<vQVR_FFT::Real, double>& data, QVRSplitComplex<double> spectrum, double* out)
{
    auto in = platformSplit (spectrum);
    auto work = platformSplit (data.work);
    auto temp = platformSplit (data.temp);
    vDSP_fft_zroptD (data.fftSetup, &in, 1, &work, 1, &temp, data.log2n, FFT_INVERSE);
    vDSP_ztocD (&work, 1, reinterpret_cast<DSPDoubleComplex*> (out), 2, data.N / 2);
}

/** y[i] = sum_t x[i + t] taps[t]: the decimating kernel of the vector library with step 1, which
    runs on the widest back-end the processor has. */
template <typename T>
void correlate (const T* x, const T* taps, T* y, uint32_t n, uint32_t p)
{
    vQVR_vDownsample (x, 1, taps, p, y, n);
}

/** Saturates the rounded crossover count into 32 bits. The formula's denominator passes through
    zero for P near 8 log2 B, where the quotient grows without bound (or is infinite in single
    precision); converting that to an integer would be undefined, and such short filters are
    always cheaper to convolve directly. A negative count means the same (it compares, unsigned,
    above every run length) and keeps its 32-bit pattern. */
uint32_t crossoverCount (double rounded)
{
    if (! (rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t> (static_cast<int32_t> (rounded));
}

uint32_t computeThreshold (uint32_t blockSize, uint32_t numTaps, double)
{
    constexpr double ln2AsFloat = 0.6931471824645996;
    const double lnB = std::log (static_cast<double> (blockSize));
    return crossoverCount (std::round (16.0 * (1.0 - 2.0 * blockSize) * lnB / (8.0 * lnB - ln2AsFloat * numTaps)));
}

uint32_t computeThreshold (uint32_t blockSize, uint32_t numTaps, float)
{
    constexpr float ln2 = 0.6931471824645996f;
    const float lnB = std::log (static_cast<float> (blockSize));
    const float count = 8.0f * (1.0f - 2.0f * static_cast<float> (blockSize)) * lnB * 1.33f
                        / (8.0f * lnB - ln2 * static_cast<float> (numTaps));
    return crossoverCount (std::round (count));
}
}

template <typename T>
QVRConvolver<T>::QVRConvolver (uint32_t maxTaps)
    : fftSize (std::bit_ceil (2 * maxTaps)), // the smallest power of two above 2P - 1
      blockSize (fftSize / 2),
      numTaps (maxTaps),
      forward (std::make_unique<vQVR_FFT::FFTData<vQVR_FFT::Real, T>> (fftSize)),
      inverse (std::make_unique<vQVR_FFT::FFTData<vQVR_FFT::Real, T>> (fftSize)),
      taps (blockSize, true),
      blockInput (fftSize, true),
      filterReal (fftSize, true),
      filterImag (fftSize, true),
      blockReal (fftSize, true),
      blockImag (fftSize, true),
      outputRing (2 * fftSize, true)
{
    jassert (maxTaps >= 1);
}

template <typename T>
QVRConvolver<T>::~QVRConvolver() = default;

template <typename T>
void QVRConvolver<T>::load (const T* newTaps, uint32_t count)
{
    jassert (count >= 1 && count <= blockSize);
    numTaps = count;
    std::copy (newTaps, newTaps + numTaps, taps.data());

    // The spectrum of the filter in its natural order (the taps arrive last sample first).
    blockInput.clear();
    std::reverse_copy (newTaps, newTaps + numTaps, blockInput.data());
    realForward (*forward, blockInput.data());
    vQVR_vsMul (forward->work.realp, T (0.5), filterReal.data(), blockSize);
    vQVR_vsMul (forward->work.imagp, T (0.5), filterImag.data(), blockSize);

    // Bin 0 packs two real values, DC and Nyquist; they are multiplied separately in runBlock,
    // and 1 + 0i lets the complex product pass them through untouched.
    filterDC = filterReal[0];
    filterNyquist = filterImag[0];
    filterReal[0] = 1;
    filterImag[0] = 0;
    blockInput.clear();

    pad = blockSize - numTaps;
    threshold = computeThreshold (blockSize, numTaps, T {});
}

template <typename T>
void QVRConvolver<T>::runBlock()
{
    tailIndex = writeIndex + blockSize;
    writeIndex = (writeIndex + fftSize) % (2 * fftSize);

    realForward (*forward, blockInput.data());
    vQVR_vsMul (forward->work.realp, T (0.5), blockReal.data(), blockSize);
    vQVR_vsMul (forward->work.imagp, T (0.5), blockImag.data(), blockSize);
    blockReal[0] *= filterDC;
    blockImag[0] *= filterNyquist;

    QVRSplitComplex<T> block { blockReal.data(), blockImag.data() };
    const QVRSplitComplex<T> filter { filterReal.data(), filterImag.data() };
    vQVR_zvMul (&block, &filter, blockSize);

    T* out = outputRing.data() + writeIndex;
    realInverse (*inverse, block, out);
    vQVR_vsMul (out, T (1) / T (fftSize), out, fftSize);
}

template <typename T>
void QVRConvolver<T>::process (const T* x, T* y, uint32_t n)
{
    if (n < threshold)
    {
        correlate (x, taps.data(), y, n, numTaps);
        return;
    }

    const uint32_t B = blockSize;
    const T* ring = outputRing.data();
    const uint32_t numBlocks = (n + B - 1 + B - 1) / B;

    // The input seen through pad leading zeros: block k holds padded samples [kB, kB + B), and
    // output i is padded-convolution sample i + B - 1.
    std::fill (blockInput.data(), blockInput.data() + pad, T (0));
    std::copy (x, x + numTaps, blockInput.data() + pad);
    runBlock();
    y[0] = ring[writeIndex + B - 1];

    for (uint32_t k = 1; k + 1 < numBlocks; ++k)
    {
        std::copy (x + k * B - pad, x + k * B - pad + B, blockInput.data());
        runBlock();
        vQVR_vAdd (ring + writeIndex, ring + tailIndex, y + (k - 1) * B + 1, B);
    }

    const uint32_t last = numBlocks - 1 < 2 ? 1 : numBlocks - 1;
    const int64_t remaining = int64_t (n) + B - 1 - int64_t (last) * B;
    if (remaining > 0)
    {
        const auto r = static_cast<uint32_t> (remaining);
        std::copy (x + last * B - pad, x + last * B - pad + r, blockInput.data());
        std::fill (blockInput.data() + r, blockInput.data() + B, T (0));
        runBlock();
        vQVR_vAdd (ring + writeIndex, ring + tailIndex, y + (last - 1) * B + 1, r);
    }
}

template class QVRConvolver<float>;
template class QVRConvolver<double>;
