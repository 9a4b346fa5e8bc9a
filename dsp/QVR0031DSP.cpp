#include "dsp/QVR0031DSP.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <juce_core/juce_core.h>

#include "dsp/QVR0031DSPRules.h"
#include "dsp/QVRFilterDesign.h"
#include "dsp/QVRLatencySanitizer.h"
#include "product/QVRParameterSpec.h"

using namespace QVR0031DSPRules;

namespace
{
constexpr uint32_t kNumMeterValues = 1;
constexpr uint32_t kNumMeterTypes = 5;

/** The engine serves one or two input channels: the limiter keeps one envelope per channel and
    stage, and the accepted layouts have no more. Checked before any member is built. */
const QVRAbstractDSP::HostConfig& checkedConfig (const QVRAbstractDSP::HostConfig& config)
{
    if (config.numInputs < 1 || config.numInputs > 2)
        throw std::invalid_argument ("QVR0031DSP: the engine serves one or two input channels");
    return config;
}

/** L = rate x 128 / 44100 rounded half away from zero: about 2.9 ms at any rate (128 samples at
    44100 Hz, 139 at 48000 Hz, 256 at 88200 Hz, 279 at 96000 Hz). */
uint32_t lookAheadFor (double sampleRate)
{
    const double x = sampleRate * 128.0 / 44100.0;
    return (uint32_t) (x + std::copysign (0.49999999999999994, x));
}

/** A switch smoother: the full range 0 .. 1 in 0.15 s. */
void makeSwitch (QVREasingFloat<double>& smoother, double rate)
{
    smoother.range = 1.0;
    smoother.maxStep = 6.666666666666667 / rate;
}

/** A gain smoother in dB rendering linear gain, at most 80 dB per second. */
void makeDecibelGain (QVREasingFloat<double>& smoother, double rate)
{
    smoother.range = 12.0;
    smoother.maxStep = 80.0 / rate;
    smoother.addOperation (QVREasingFloat<double>::decibelsToGain);
}

/** Designs one fixed filter of the harmonic path and stages it on every channel. */
void designHarmonicFilter (QVRBiquadM<double>& filter, uint32_t type, double frequency, double gainDb, double q, double order)
{
    BiquadSection<double> sections[2];
    const uint32_t n = designBiquadCascade<double> (sections, type, false, filter.getSampleRate(), frequency, gainDb, q, order);
    filter.setDesign (sections, n);
}
} // namespace

//==============================================================================
QVR0031DSP::QVR0031DSP (const HostConfig& config, uint32_t factor)
    : QVRAbstractDSP (checkedConfig (config), factor, kDSPParameterSpecTable.data(), (uint32_t) kNumParameters,
                      kNumMeterValues, kNumMeterTypes),
      mainBuffer (inputConfig.numChannels, internalBlockSize),
      scratchBuffer (inputConfig.numChannels, internalBlockSize),
      detectorBuffer (inputConfig.numChannels, internalBlockSize),
      detectorHighPass (inputConfig, 8),
      detectorLowPass (inputConfig, 8),
      detectorPeak (inputConfig, 1),
      meterBuffer (inputConfig.numChannels, internalBlockSize),
      lowPassEnable (mainConfig),
      highPassEnable (mainConfig),
      audioHighPass (inputConfig, 8),
      audioLowPass (inputConfig, 8),
      audioPeak (inputConfig, 1),
      drive (mainConfig),
      lookAheadSamples (lookAheadFor (internalSampleRate)),
      dryRing (inputConfig.numChannels, internalBlockSize + lookAheadSamples, true),
      detectorRing (inputConfig.numChannels, internalBlockSize + lookAheadSamples, true),
      stage2Ring (inputConfig.numChannels, internalBlockSize + lookAheadSamples, true),
      limiterOn (mainConfig),
      linkReleaseBoost (mainConfig),
      peakWindow (internalBlockSize, lookAheadSamples),
      stage1Law (internalSampleRate, getStage1AttackMs()),
      stage2Law (internalSampleRate, getStage2AttackMs()),
      stagePeaks { StagePeaks (lookAheadSamples, internalBlockSize), StagePeaks (lookAheadSamples, internalBlockSize) },
      peakLogs (internalBlockSize, true),
      preShaperAmount (mainConfig),
      shaperBuffer (inputConfig.numChannels, internalBlockSize),
      harmonicAmount (mainConfig),
      harmonicBuffer (inputConfig.numChannels, internalBlockSize),
      harmonicLowPass (inputConfig, false),
      harmonicShelf (inputConfig, true),
      harmonicHighPass (inputConfig, false),
      clipMix (mainConfig),
      hostClipMix (hostRateConfig),
      outputGain (hostRateConfig)
{
    jassert (lookAheadSamples >= 1);

    // Latency: two look-ahead stages. An engine at f times the host rate must report a whole
    // number of host samples, so it pads its latency up to the next multiple of f with the
    // sanitizer's delay (which the holder runs on the engine's output).
    uint32_t latency = 2 * lookAheadSamples;
    if (factor > 1 && (latency + getLatencySamples()) % factor != 0)
    {
        latencySanitizer = std::make_unique<QVRLatencySanitizer<float>> (mainConfig, factor);
        latencySanitizer->extraDelay = factor - (latency + getLatencySamples()) % factor;
        latencySanitizer->reset();
        latency += latencySanitizer->extraDelay;
    }
    setLatencySamples (latency);

    // The detector chain is never heard: it may recompute its coefficients less often.
    const uint32_t f = std::max (factor, 1u);
    for (auto* cascade : { &detectorHighPass, &detectorLowPass, &detectorPeak })
        cascade->coefficientInterval = 4 * f - 1;
    for (auto* cascade : { &audioHighPass, &audioLowPass, &audioPeak })
        cascade->coefficientInterval = f - 1;

    const double rate = internalSampleRate;
    for (auto* smoother : { &lowPassEnable, &highPassEnable, &limiterOn, &preShaperAmount, &harmonicAmount, &clipMix })
        makeSwitch (*smoother, rate);
    makeSwitch (hostClipMix, hostSampleRate);
    makeDecibelGain (drive, rate);
    makeDecibelGain (outputGain, hostSampleRate);
    linkReleaseBoost.range = 100.0;
    linkReleaseBoost.maxStep = 1000.0 / rate; // 100 ms of extra release fades out over 100 ms

    // The harmonic path's fixed filters: a gentle low-pass, a +12 dB low shelf and a DC blocker.
    designHarmonicFilter (harmonicLowPass, kFilterButterworthLowPass, 2000.0, 0.0, 0.0, 1.0);
    designHarmonicFilter (harmonicShelf, kFilterLowShelf, 200.0, 12.0, 0.25, 0.0);
    designHarmonicFilter (harmonicHighPass, kFilterButterworthHighPass, 6.0, 0.0, 0.0, 1.0);
}

QVR0031DSP::~QVR0031DSP() = default;

//==============================================================================
void QVR0031DSP::process (const QVRChannelBuffer<float>& input, QVRChannelBuffer<float>& output,
                          const QVRChannelBuffer<float>*, uint32_t n, bool)
{
    jassert (n <= internalBlockSize);
    if (n == 0)
        return; // the smoothers render at least one sample: an empty block has nothing to do

    updateFilterType();
    updateDriveTarget();
    writeInputMeter (input, n);
    convertChannels (input, mainBuffer, n);

    lowPassEnable.advance (n);
    highPassEnable.advance (n);
    drive.advance (n);

    updateColourTargets();
    preShaperAmount.advance (n);
    harmonicAmount.advance (n);

    applyGain (drive, mainBuffer, n);
    applyPreShaper (n);

    copyChannels (mainBuffer, detectorBuffer, n);
    runFilterChain (Chain::detector, detectorBuffer, n);
    writeSideChainMeter (n);

    stage1MinGainDb = 0.0f;
    stage2MinGainDb = 0.0f;
    updateLimiterTargets (n);
    runLimiterStage1 (n);

    runFilterChain (Chain::audio, mainBuffer, n);
    runHarmonicPath (n);
    runLimiterStage2 (n);
    runClipStage (n);

    writeOutput (output, n);
    reportGainReduction();
}

void QVR0031DSP::reset()
{
    dryRing.reset();
    detectorRing.reset();
    stage2Ring.reset();
    limiterEnvelope.fill (0.0);
    for (auto& peaks : stagePeaks)
        peaks.primed = false;
    QVRAbstractDSP::reset();
}

bool QVR0031DSP::isSilentAtRest() const
{
    // Meters read or not: a block left out writes them what processing would have.
    if (! children.empty())
        return false;

    for (const auto* smoother : { &lowPassEnable, &highPassEnable, &drive, &limiterOn, &linkReleaseBoost, &preShaperAmount,
                                  &harmonicAmount, &clipMix, &hostClipMix, &outputGain })
        if (smoother->isEasing())
            return false;

    // A stage at work must have primed its running maxima for the link as it is, and they must
    // carry nothing but zeros; its envelopes may still be releasing. A stage at rest unprimed
    // them and zeroed its envelopes in its last block.
    const uint32_t channels = mainBuffer.getNumChannels();
    const bool limiting = limiterStageActive();
    for (uint32_t stage = 0; stage < 2; ++stage)
    {
        const StagePeaks& peaks = stagePeaks[stage];
        if (! limiting)
        {
            if (peaks.primed)
                return false;
            continue;
        }
        if (! peaks.primed || peaks.primedLinked != stereoLinkActive)
            return false;
        if (stereoLinkActive)
        {
            if (! peaks.linked.holdsNothingAbove (kRestRemnant))
                return false;
        }
        else
        {
            for (uint32_t j = 0; j < channels; ++j)
                if (! peaks.channel[j].holdsNothingAbove (kRestRemnant))
                    return false;
        }
    }

    // The peaks run every block; a high-pass or low-pass cascade runs unless its enable has
    // settled at 0 (its state then waits unused, as it would).
    if (! detectorPeak.isAtRest (kRestRemnant) || ! audioPeak.isAtRest (kRestRemnant))
        return false;
    const auto enabledAtRest = [] (const QVREasingFloat<double>& enable, const QVRBiquadS<double>& detector,
                                   const QVRBiquadS<double>& audio)
    {
        if (settledAtZero (enable))
            return true;
        return settledAtOne (enable) && detector.isAtRest (kRestRemnant) && audio.isAtRest (kRestRemnant);
    };
    if (! enabledAtRest (highPassEnable, detectorHighPass, audioHighPass)
        || ! enabledAtRest (lowPassEnable, detectorLowPass, audioLowPass))
        return false;

    if (! harmonicLowPass.isAtRest (kRestRemnant) || ! harmonicShelf.isAtRest (kRestRemnant)
        || ! harmonicHighPass.isAtRest (kRestRemnant))
        return false;

    if (latencySanitizer != nullptr && ! latencySanitizer->delayLine.holdsNothingAbove (float (kRestRemnant)))
        return false;

    return dryRing.holdsNothingAbove (kRestRemnant) && detectorRing.holdsNothingAbove (kRestRemnant)
           && stage2Ring.holdsNothingAbove (kRestRemnant);
}

void QVR0031DSP::advanceSilentBlock (uint32_t n, uint32_t hostSamples)
{
    writeSilentInputMeters (n);

    // What the limiter stages do with targets of 0 (no peak at all): each envelope takes the
    // law's steps, which leave one at 0 where it is, and the block's lowest gain is its reading.
    stage1MinGainDb = 0.0f;
    stage2MinGainDb = 0.0f;
    if (limiterStageActive())
    {
        const uint32_t channels = mainBuffer.getNumChannels();
        for (uint32_t stage = 0; stage < 2; ++stage)
        {
            const QVRLimiterGainLaw& law = stage == 0 ? stage1Law : stage2Law;
            float& stageMinGainDb = stage == 0 ? stage1MinGainDb : stage2MinGainDb;
            for (uint32_t j = 0; j < channels; ++j)
            {
                double& envelope = limiterEnvelope[2 * stage + j];
                if (envelope == 0.0)
                {
                    envelope = 0.0;
                    continue;
                }
                double e = envelope, lowest = 0.0;
                for (uint32_t i = 0; i < n; ++i)
                {
                    e = law.step (e, 0.0);
                    lowest = std::min (lowest, e);
                }
                envelope = e;
                if (lowest < (double) stageMinGainDb)
                    stageMinGainDb = (float) lowest;
            }
        }
    }
    reportGainReduction();
    writeSilentOutputMeter (hostSamples);
}

void QVR0031DSP::writeOutput (QVRChannelBuffer<float>& output, uint32_t n)
{
    convertChannels (mainBuffer, output, n);
}

//==============================================================================
double QVR0031DSP::getStage1AttackMs() const noexcept
{
    return lookAheadSamples / internalSampleRate * 1000.0 * 0.4;
}

double QVR0031DSP::getStage2AttackMs() const noexcept
{
    return lookAheadSamples / internalSampleRate * 1000.0 * 0.33;
}

QVRBiquadS<double>& QVR0031DSP::getCascade (Chain chain, uint32_t type) noexcept
{
    const bool detector = chain == Chain::detector;
    switch (type)
    {
        case kFilterButterworthLowPass:  return detector ? detectorLowPass : audioLowPass;
        case kFilterButterworthHighPass: return detector ? detectorHighPass : audioHighPass;
        default:                         return detector ? detectorPeak : audioPeak;
    }
}
