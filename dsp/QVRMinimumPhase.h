#pragma once

#include <cstdint>
#include <memory>

#include "vector/QVRArray.h"
#include "vector/QVRFFT.h"

/** Turns a linear-phase FIR filter into the minimum-phase filter of the same magnitude, by the
    real cepstrum (homomorphic) method (Oppenheim and Schafer, "Discrete-Time Signal Processing",
    section 13.8; the folding of the cepstrum is their "causal part" window):

        c = IDFT(ln |DFT(h)|)                       the real cepstrum
        c'[0] = c[0],  c'[n] = 2 c[n] (0 < n < F/2),  c'[n] = 0 (n >= F/2)
        h_min = IDFT(exp(DFT(c')))                  first N samples

    The transforms are F = 8 x 2^ceil(log2 N) points long: the cepstrum of a filter with deep
    stop-band zeros decays slowly, and the long transform keeps its time aliasing well below the
    stop band. Magnitudes are held between about -300 and +300 dB so the logarithm stays finite
    at exact zeros of the response.

    Exists only while a minimum-phase converter filter is designed (message or worker thread);
    construction allocates and plans the transforms.
*/
class QVRMinimumPhase
{
public:
    /** Transforms and work arrays for filters of numTaps taps (numTaps >= 1). */
    explicit QVRMinimumPhase (uint32_t numTaps);
    ~QVRMinimumPhase();

    QVRMinimumPhase (const QVRMinimumPhase&) = delete;
    QVRMinimumPhase& operator= (const QVRMinimumPhase&) = delete;

    /** Replaces the numTaps taps of h with their minimum-phase version. */
    void transform (double* h);

    /** F, the transform length. */
    uint32_t getSize() const noexcept { return size; }

private:
    uint32_t numTaps;
    uint32_t size;     ///< F
    uint32_t halfSize; ///< F / 2
    QVRArray<double> logReal, logImag;
    QVRArray<double> foldedReal, foldedImag;
    std::unique_ptr<vQVR_FFT::FFTData<vQVR_FFT::Complex, double>> forward, inverse;
    std::unique_ptr<vQVR_FFT::FFTData<vQVR_FFT::Real, double>> realInverse;
};
