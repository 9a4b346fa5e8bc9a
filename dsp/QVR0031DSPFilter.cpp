// The filter section of the product engine: a resonance peak, a high-pass and a low-pass cascade,
// run twice per block: on a copy of the signal for limiter stage 1's detector (the detector
// chain, never heard), and on the signal itself after stage 1 (the audio chain).
//
// Derivation. Each cascade is a QVRBiquadS: Butterworth sections from the bilinear transform
// (designBiquadCascade), with order, frequency, gain and Q gliding through its smoothers. The
// slope control in dB/octave maps to the order n = slope / 6 at full mix; a partial mix m bends
// that on a multiplicative scale, n = ((slope / 2 + 1)^m - 1) / 3, so that m = 0 is flat and the
// order grows smoothly. The peak is a cookbook peaking section at the cut-off: outside BP it
// shapes the knee (gain m x resonance, Q = 2 / max(n, 2) + 1, wider for steeper slopes); in BP
// it becomes the band's resonance with G = m (resonance + 3) dB and Q = 10^((G - 12) / 40).

#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/QVR0031DSP.h"
#include "dsp/QVR0031DSPRules.h"
#include "dsp/QVRFilterDesign.h"
#include "product/QVRParameterSpec.h"

using namespace QVR0031DSPRules;

namespace
{
constexpr double kLn100 = 4.605170185988092;   // frequency glides: a factor of 100 takes the glide time
constexpr double kLn17 = 2.833213344056216;    // order glides: 0 to 16 in one second
constexpr double kGainQRange = 18.0;           // gain (dB) and Q glides: 18 units take the glide time
constexpr double kDecibelsToNepers = 0.11512925464970228; // ln 10 / 20
constexpr double kDetectorMaxOrder = 4.0;      // at most two sections in the detector chain
} // namespace

//==============================================================================
void QVR0031DSP::updateFilterType()
{
    if (! changed (kParamFilterType))
        return;

    // An audio cascade that has been idle starts again from a clean state, then fades in. The
    // detector cascades keep theirs: they are never heard.
    double lowPass = 0.0, highPass = 0.0;
    switch ((int) value (kParamFilterType))
    {
        case 0: lowPass = 1.0; break;
        case 1: highPass = 1.0; break;
        case 2: lowPass = highPass = 1.0; break;
        default: break;
    }

    if (lowPass == 1.0 && lowPassEnable.getValue() == 0.0)
        audioLowPass.reset();
    if (highPass == 1.0 && highPassEnable.getValue() == 0.0)
        audioHighPass.reset();

    lowPassEnable.setTarget (lowPass, 0.25);
    highPassEnable.setTarget (highPass, 0.25);
}

QVR0031DSP::ChainSettings QVR0031DSP::computeChainSettings (const std::vector<ParameterState>& parameters, Chain chain)
{
    const auto v = [&parameters] (uint32_t index) { return (double) parameters[index].value; };
    const float type = parameters[kParamFilterType].value;

    ChainSettings s;
    s.amount = chain == Chain::detector ? v (kParamFilterMix) * 0.01
                                        : v (kParamMasterMix) * (v (kParamFilterMix) * 0.01) * 0.01;
    s.frequency = v (kParamFilterFreq);

    // (slope / 2 + 1)^m, then n = (X - 1) * 2 / 6: the slope over 6 dB/octave at m = 1, 0 at m = 0.
    const double x = std::exp (std::log (v (kParamFilterSlope) * 0.5 + 1.0) * s.amount);
    s.order = (x - 1.0) * 2.0 / 6.0;
    if (chain == Chain::detector)
        s.order = std::min (s.order, kDetectorMaxOrder);

    if (type == 2.0f)
    {
        s.peakGain = s.amount * (v (kParamFilterResonance) + 3.0);
        s.peakQ = std::exp (((s.peakGain - 6.0) * 0.5 - 3.0) * kDecibelsToNepers); // 10^((G - 12) / 40)
    }
    else
    {
        s.peakQ = 2.0 / std::max (s.order, 2.0) + 1.0;
        s.peakGain = type == 3.0f ? 0.0 : s.amount * v (kParamFilterResonance);
    }
    return s;
}

void QVR0031DSP::applyGlideTime (Chain chain)
{
    // A frequency move by a factor of 100 (and a gain or Q move of 18) takes the glide time g;
    // any move at least g / 4 (the ramp time 0.25 the cascades use). g = 0 jumps.
    const double g = value (kParamFilterGlideTime);
    const double rate = internalSampleRate;
    const double perSample = g == 0.0 ? std::numeric_limits<double>::infinity() : 1000.0 / g / rate;

    const bool detector = chain == Chain::detector;
    for (auto* cascade : { detector ? &detectorPeak : &audioPeak, detector ? &detectorHighPass : &audioHighPass,
                           detector ? &detectorLowPass : &audioLowPass })
    {
        auto& frequency = cascade->getFrequencySmoother();
        frequency.range = kLn100;
        frequency.maxStep = kLn100 * perSample;
        for (auto* smoother : { &cascade->getGainSmoother(), &cascade->getQSmoother() })
        {
            smoother->range = kGainQRange;
            smoother->maxStep = kGainQRange * perSample;
        }
        auto& order = cascade->getOrderSmoother();
        order.range = kLn17;
        order.maxStep = kLn17 / rate;
    }
}

void QVR0031DSP::setChainTargets (Chain chain)
{
    const bool detector = chain == Chain::detector;
    const ChainSettings s = computeChainSettings (parameters, chain);

    const bool cascadesChanged = changed (kParamFilterSlope) || changed (kParamFilterFreq) || changed (kParamFilterMix)
                              || (! detector && changed (kParamMasterMix));
    if (cascadesChanged)
    {
        (detector ? detectorHighPass : audioHighPass).setParameters (kFilterButterworthHighPass, s.frequency, 0.0, 0.0, s.order);
        (detector ? detectorLowPass : audioLowPass).setParameters (kFilterButterworthLowPass, s.frequency, 0.0, 0.0, s.order);
    }
    (detector ? detectorPeak : audioPeak).setParameters (kFilterPeaking, s.frequency, s.peakGain, s.peakQ, 0.0);
}

void QVR0031DSP::runFilterChain (Chain chain, QVRChannelBuffer<double>& buffer, uint32_t n)
{
    const bool detector = chain == Chain::detector;

    if (changed (kParamFilterGlideTime))
        applyGlideTime (chain);

    const bool chainChanged = changed (kParamFilterSlope) || changed (kParamFilterFreq) || changed (kParamFilterResonance)
                           || changed (kParamFilterType) || changed (kParamFilterMix)
                           || (! detector && changed (kParamMasterMix));
    if (chainChanged)
        setChainTargets (chain);

    (detector ? detectorPeak : audioPeak).process (buffer, n);

    // A cascade whose enable has settled at 0 does not run and keeps its state; one settled at 1
    // runs in place, as the blend would only copy its output back.
    const auto runBlended = [&] (QVRBiquadS<double>& cascade, const QVREasingFloat<double>& enable)
    {
        if (settledAtZero (enable))
            return;
        if (settledAtOne (enable))
        {
            cascade.process (buffer, n);
            return;
        }
        copyChannels (buffer, scratchBuffer, n);
        cascade.process (scratchBuffer, n);
        for (uint32_t c = 0; c < buffer.getNumChannels(); ++c)
            blendInto (scratchBuffer.getChannel (c), buffer.getChannel (c), enable, n);
    };
    runBlended (detector ? detectorHighPass : audioHighPass, highPassEnable);
    runBlended (detector ? detectorLowPass : audioLowPass, lowPassEnable);
}
