#pragma once

#include <cstdint>

#include "dsp/QVRFilterDesign.h"

/** The product filter's magnitude response as the editor's graph and the host's response
    curve show it.

    The model follows the engine's filter section: its slope is an analogue Butterworth
    magnitude of the order the engine runs (the slope in dB/octave over 6 at full mix, bent by
    the mix as the engine bends it), and its resonance is the engine's peaking section, designed
    by the same routine, at the cut-off. Every curve is evaluated at 48 kHz, whatever the host
    rate, so the picture does not change with the sample rate.

        m  = mix / 100 x master mix / 100
        F  = ((slope / 2 + 1)^m - 1) x 2 / 6        effective order
        n  = 2 max (F, 1)
        D  = 1 + (f / fc)^n (LO), 1 + (fc / f)^n (HI), their product (BP); at most 10^9.6
        G  = 1 / sqrt (D), blended towards 1 by 1 - F while F < 1
        peak: BP  gain (resonance + 3) m dB, Q 10^(((gain - 6) / 2 - 3) / 20)
              LO, HI  gain resonance x m dB, Q 2 / max (F, 2) + 1
        result = 20 log10 G + 20 log10 |peak (e^jw)|, w = 2 pi f / 48000

    Stateless; any thread; allocates nothing.
*/
namespace QVR0031FilterResponse
{
/** The rate every displayed curve is evaluated at. */
inline constexpr float kModelSampleRate = 48000.0f;

/** The highest slope attenuation's power ratio: the float nearest 10^9.6, so the slope part
    never falls below -96 dB. */
inline constexpr float kMaxPowerRatio = 3981071616.0f;

/** Filter type values of "Filter Type". */
inline constexpr int kLowPass = 0, kHighPass = 1, kBandPass = 2, kOff = 3;

/** The quantities of the model that do not depend on the frequency. */
struct Shape
{
    int type = kOff;
    float cutoff = 1000.0f;
    /** Effective order F. */
    float order = 0.0f;
    /** Exponent n of the power ratio. */
    float exponent = 2.0f;
    /** The peaking section at the cut-off. */
    BiquadSection<float> peak;
};

/** The shape for the plain values of parameters 0 to 11; type kOff (flat) for "Filter Type"
    Off or a value that is not a filter type. */
Shape makeShape (const float values[12]) noexcept;

/** The slope part at f Hz in dB (0 for Off). */
float slopeDb (const Shape& shape, float frequency) noexcept;

/** |H (e^jw)| of one section at w radians per sample. */
float peakMagnitudeAt (const BiquadSection<float>& section, float w) noexcept;
} // namespace QVR0031FilterResponse

/** The product filter's response in dB at a frequency, for the plain values of parameters 0
    to 11 in index order. The sample rate is not used: the model is fixed at 48 kHz. 0 for
    "Filter Type" Off. Any thread. */
float computeFilterResponseDb (const float values[12], float frequency, float sampleRate) noexcept;
