// The saturation of the product engine: the "Lim/Sat Color" control, in two parts scaled by one
// colour amount c = colour / 100 x limiter switch x master mix / 100.
//
// Derivation.
// - Pre-shaper, right after the drive: y = x + a (curve(x) - x) with a = c^2 / 8 and the static
//   asymmetric soft clipper kPreShaperCurve (slope 1 at 0, flattening at +1.119 and -1.228), so
//   full colour bends the peaks that the limiter is about to catch, unevenly above and below.
// - Harmonic path, after the audible filter: y = x + limiterOn h with
//   h = highpass6Hz (b curve(shelf200Hz+12dB (lowpass2kHz (x)))), b = c^2 / 2, and the mostly
//   even-order kHarmonicCurve (close to -0.0095 x^2 for large x). The low-pass and the shelf
//   weight the generated harmonics towards the lows; the 6 Hz high-pass removes the DC that an
//   even-order curve produces.
// Both curves are read with linear interpolation by the vector table lookup; inputs beyond their
// ranges take the end values.

#include "dsp/QVR0031DSP.h"
#include "dsp/QVR0031DSPRules.h"
#include "dsp/QVRSaturationCurves.h"
#include "product/QVRParameterSpec.h"

using namespace QVR0031DSPRules;

void QVR0031DSP::updateColourTargets()
{
    if (! (changed (kParamLimSatColor) || changed (kParamLimSatOnOff) || changed (kParamMasterMix)))
        return;

    // s = c / 2, so 0.5 s^2 = c^2 / 8 and 2 s^2 = c^2 / 2: 0.125 and 0.5 at the defaults.
    const double s = (double) value (kParamLimSatColor)
                   * ((double) value (kParamLimSatOnOff) * ((double) value (kParamMasterMix) * 0.01)) * 0.01 * 0.5;
    preShaperAmount.setTarget (0.5 * s * s, 0.25);
    harmonicAmount.setTarget (2.0 * s * s, 0.25);
}

void QVR0031DSP::applyPreShaper (uint32_t n)
{
    // Settled at 0 the blend leaves the signal as it is: the lookup would be wasted.
    if (settledAtZero (preShaperAmount))
        return;

    for (uint32_t j = 0; j < mainBuffer.getNumChannels(); ++j)
    {
        double* shaped = shaperBuffer.getChannel (j);
        vQVR_vTabi (mainBuffer.getChannel (j), kPreShaperCurveScale, kPreShaperCurveOffset,
                    kPreShaperCurve.data(), kPreShaperCurveLookupLength, shaped, n);
        blendInto (shaped, mainBuffer.getChannel (j), preShaperAmount, n);
    }
}

void QVR0031DSP::runHarmonicPath (uint32_t n)
{
    // The filters run every block, even while the path is faded out, so that their state is
    // current when the limiter switch fades it back in. Each filter stage runs for all channels
    // before the next (pairs of channels through one two-channel pass).
    const uint32_t channels = mainBuffer.getNumChannels();
    const auto filterAll = [this, channels, n] (QVRBiquadM<double>& filter)
    {
        uint32_t j = 0;
        for (; j + 1 < channels; j += 2)
            QVRBiquad<double>::processPair (filter[j], filter[j + 1], harmonicBuffer.getChannel (j),
                                            harmonicBuffer.getChannel (j + 1), n);
        if (j < channels)
            filter[j].process (harmonicBuffer.getChannel (j), n);
    };

    for (uint32_t j = 0; j < channels; ++j)
        std::copy_n (mainBuffer.getChannel (j), n, harmonicBuffer.getChannel (j));
    filterAll (harmonicLowPass);
    filterAll (harmonicShelf);
    for (uint32_t j = 0; j < channels; ++j)
    {
        double* h = harmonicBuffer.getChannel (j);
        vQVR_vTabi (h, kHarmonicCurveScale, kHarmonicCurveOffset, kHarmonicCurve.data(), kHarmonicCurveLookupLength, h, n);
        applyGain (harmonicAmount, h, n);
    }
    filterAll (harmonicHighPass);
    for (uint32_t j = 0; j < channels; ++j)
    {
        double* h = harmonicBuffer.getChannel (j);
        double* x = mainBuffer.getChannel (j);
        vQVR_vAdd (x, h, n);
        blendInto (h, x, limiterOn, n);
    }
}
