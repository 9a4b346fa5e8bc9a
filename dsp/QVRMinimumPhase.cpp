#include "dsp/QVRMinimumPhase.h"

#include <algorithm>
#include <bit>

#include "platform/accelerate/Accelerate.h"

namespace
{
// About -300 dB and +300 dB: the logarithm of an exact zero of the response stays finite.
constexpr double smallestMagnitude = 1.0000000000000013e-15;
constexpr double largestMagnitude = 999999999999998.9;

DSPDoubleSplitComplex split (QVRSplitComplex<double> pair) noexcept { return { pair.realp, pair.imagp }; }
}

QVRMinimumPhase::QVRMinimumPhase (uint32_t taps)
    : numTaps (taps),
      size (8 * std::bit_ceil (taps)),
      halfSize (size / 2),
      logReal (size, true),
      logImag (size, true),
      foldedReal (size, true),
      foldedImag (size, true),
      forward (std::make_unique<vQVR_FFT::FFTData<vQVR_FFT::Complex, double>> (size)),
      inverse (std::make_unique<vQVR_FFT::FFTData<vQVR_FFT::Complex, double>> (size)),
      realInverse (std::make_unique<vQVR_FFT::FFTData<vQVR_FFT::Real, double>> (size))
{
}

QVRMinimumPhase::~QVRMinimumPhase() = default;

void QVRMinimumPhase::transform (double* h)
{
    const int half = static_cast<int> (halfSize);
    const double fftSize = size;

    DSPDoubleSplitComplex logSpectrum { logReal.data(), logImag.data() };
    DSPDoubleSplitComplex folded { foldedReal.data(), foldedImag.data() };

    // H = DFT of h padded with zeros.
    foldedReal.clear();
    foldedImag.clear();
    std::copy (h, h + numTaps, foldedReal.data());
    auto forwardTemp = split (forward->temp);
    vDSP_fft_zoptD (forward->fftSetup, &folded, 1, &logSpectrum, 1, &forwardTemp, forward->log2n, FFT_FORWARD);

    // ln |H(k)| for k < F/2, then mirrored into an even, real spectrum (bin F/2 repeats F/2 - 1).
    vDSP_vdistD (logReal.data(), 1, logImag.data(), 1, logReal.data(), 1, halfSize);
    vDSP_vclipD (logReal.data(), 1, &smallestMagnitude, &largestMagnitude, logReal.data(), 1, halfSize);
    vvlog (logReal.data(), logReal.data(), &half);
    logReal[halfSize] = logReal[halfSize - 1];
    for (uint32_t k = 1; k < halfSize; ++k)
        logReal[size - k] = logReal[k];
    logImag.clear();

    // The real cepstrum; its imaginary part is only rounding residue and is carried along.
    auto inverseTemp = split (inverse->temp);
    vDSP_fft_zoptD (inverse->fftSetup, &logSpectrum, 1, &folded, 1, &inverseTemp, inverse->log2n, FFT_INVERSE);
    vDSP_vsdivD (foldedReal.data(), 1, &fftSize, foldedReal.data(), 1, size);
    vDSP_vsdivD (foldedImag.data(), 1, &fftSize, foldedImag.data(), 1, size);

    // Fold the anti-causal half of the cepstrum onto the causal half: the log spectrum of the
    // minimum-phase filter with the same magnitude.
    for (uint32_t n = 1; n < halfSize; ++n)
        foldedReal[n] *= 2.0;
    std::fill (foldedReal.data() + halfSize, foldedReal.data() + size, 0.0);

    // Y = exp(DFT(folded)) = e^R (cos P + i sin P), needed for bins 0 .. F/2.
    vDSP_fft_zoptD (forward->fftSetup, &folded, 1, &logSpectrum, 1, &forwardTemp, forward->log2n, FFT_FORWARD);
    const int bins = half + 1;
    double* magnitude = foldedReal.data();
    double* sine = foldedImag.data();
    vvexp (magnitude, logReal.data(), &bins);
    vvsincos (sine, logReal.data(), logImag.data(), &bins);
    for (uint32_t k = 0; k <= halfSize; ++k)
    {
        logReal[k] *= magnitude[k];
        logImag[k] = magnitude[k] * sine[k];
    }

    // Back to the time domain through the packed real inverse: DC in realp[0], the real part of
    // the Nyquist bin in imagp[0].
    logImag[0] = logReal[halfSize];
    DSPDoubleSplitComplex work { realInverse->work.realp, realInverse->work.imagp };
    auto realTemp = split (realInverse->temp);
    vDSP_fft_zroptD (realInverse->fftSetup, &logSpectrum, 1, &work, 1, &realTemp, realInverse->log2n, FFT_INVERSE);
    vDSP_ztocD (&work, 1, reinterpret_cast<DSPDoubleComplex*> (foldedReal.data()), 2, halfSize);
    vDSP_vsdivD (foldedReal.data(), 1, &fftSize, foldedReal.data(), 1, numTaps);

    std::copy (foldedReal.data(), foldedReal.data() + numTaps, h);
}
