#pragma once

#include <algorithm>
#include <cstdint>

/** One second-order section of a cascade, H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2),
    written unnormalised: users divide b0, b1, b2, a1 and a2 by a0 before running it. A
    first-order section has b2 = a2 = 0 and a0 = 1. */
template <typename T>
struct BiquadSection
{
    T b0 = T (1), b1 = T (0), b2 = T (0);
    T a0 = T (1), a1 = T (0), a2 = T (0);
};

/** Loads maxSections sections into values (5 x maxSections elements) in the form the biquad
    kernels run: b0 b1 b2 a1 a2 of each section divided by its a0. The first numSections
    (numSections <= maxSections) come from design, the rest pass the signal through (1 0 0 0 0).
    Allocates nothing. */
inline void loadNormalisedSections (double* values, uint32_t maxSections,
                                    const BiquadSection<double>* design, uint32_t numSections)
{
    std::fill_n (values, 5 * maxSections, 0.0);
    for (uint32_t k = 0; k < maxSections; ++k)
        values[5 * k] = 1.0;

    for (uint32_t k = 0; k < numSections; ++k)
    {
        const auto& s = design[k];
        double* v = values + 5 * k;
        v[0] = s.b0 / s.a0;
        v[1] = s.b1 / s.a0;
        v[2] = s.b2 / s.a0;
        v[3] = s.a1 / s.a0;
        v[4] = s.a2 / s.a0;
    }
}

/** The filter types of designBiquadCascade. */
enum QVRFilterType : uint32_t
{
    kFilterButterworthLowPass = 0,   ///< order N, resonance boost by the gain
    kFilterButterworthHighPass = 1,
    kFilterLinkwitzRileyLowPass = 2, ///< two identical Butterworth cascades of order N / 2
    kFilterLinkwitzRileyHighPass = 3,
    kFilterLowShelf = 4,             ///< q is the shelf slope S
    kFilterHighShelf = 5,
    kFilterPeaking = 6,
    kFilterBandPass = 7,             ///< 0 dB peak, times the gain
    kFilterAllPass = 8,              ///< first order
    kFilterGain = 9,
    kFilterLowPass = 10,             ///< second order
    kFilterHighPass = 11,
    kFilterNotch = 12,
    kFilterNone = 13                 ///< and above: no sections
};

/** Writes the symmetric Kaiser window of n points (n >= 2; nothing for 0):
        w[i] = I0(beta sqrt(1 - (2i / (n - 1) - 1)^2)) / I0(beta)
    with I0 the modified Bessel function of the first kind and order zero, summed from its power
    series in extended precision. Stateless; any thread; allocates nothing. */
void kaiserWindow (double* window, uint32_t n, double beta);

/** Designs the second-order sections of one filter type (QVRFilterType) into out and returns
    how many it wrote. out must have room for the type and order (order / 2 rounded up for the
    Butterworth types, twice that of order / 2 for Linkwitz-Riley, 1 otherwise).

    Every design is a bilinear transform of an analogue prototype. The Butterworth cascades are
    prewarped at the cut-off, s = (1 - z^-1) / (1 + z^-1) / tan(pi fc / rate), with poles at
    angles (2i + N - 1) pi / 2N; a high-pass is the low-pass at the mirrored frequency
    rate / 2 - fc taken through z -> -z. A gain (dB) on the Butterworth types raises the
    resonance by dividing each second-order section's damping by (2^(gain / 3))^(1 / (N & ~1)).
    The shelf, peaking, band-pass, low-pass, high-pass and notch sections are the audio-equaliser
    cookbook's, prewarped at the centre frequency; the all-pass is a first-order bilinear
    transform without prewarping.

    gain is in dB; q is the quality factor of types 6, 7, 10, 11 and 12 and the shelf slope of
    types 4 and 5; order is used by types 0 to 3. Types 0 to 6 clamp the frequency to 0.495 x
    rate; the others use it as given. invert negates the first section's numerator (polarity).
    Stateless; any thread; allocates nothing. Float and double: the same algorithm in each
    precision. */
template <typename T>
uint32_t designBiquadCascade (BiquadSection<T>* out, uint32_t type, bool invert,
                              T sampleRate, T frequency, T gain, T q, T order);

extern template uint32_t designBiquadCascade<float> (BiquadSection<float>*, uint32_t, bool, float, float, float, float, float);
extern template uint32_t designBiquadCascade<double> (BiquadSection<double>*, uint32_t, bool, double, double, double, double, double);
