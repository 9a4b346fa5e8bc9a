// The limiter of the product engine: two look-ahead stages sharing one gain computer, with a
// ceiling of -0.1 dB. "Lim/Sat Threshold" does not move the ceiling: it drives the signal into
// it (`drive`, -threshold dB) and the output stage takes the drive back as makeup.
//
// Derivation. Each stage delays its signal by the look-ahead L and measures, for every output
// sample, the peak of the L samples it is about to release (a running maximum over the look-ahead
// window, QVRRunningMaxMag, carried from block to block so that small blocks do not rescan the
// window). The gain needed to bring that peak to the ceiling is the target T
// (dB, 0 when the peak is below the ceiling). The gain envelope e follows T through a one-pole
// smoother in the dB domain,
//     e[i] = c (e[i-1] - T[i]) + T[i],   c = exp(-1000 / (rate tau)),
// with a time constant tau that depends on the distance x = e - T: attacks (x > 0) take
// A x 0.85^x (faster the larger the excess), releases 500 ms x 0.85^-x, never below 125 ms
// (faster the deeper the envelope sits below its target). A is 40 % of the look-ahead time for
// stage 1 and 33 % for stage 2, so the envelope has settled within the look-ahead for the peaks
// that matter; the clip stage after stage 2 catches the rest. The step itself is
// QVRLimiterGainLaw: the coefficient read from tables of the exact law, since two exponentials
// and a division per sample on the envelope's critical path dominated the engine's cost.
//
// Stage 1 works on the signal before the audible filter but measures the detector chain's
// output, the level the filter will make of it; stage 2 works and measures after the filter and
// the harmonic path.

#include <algorithm>
#include <cmath>

#include "dsp/QVR0031DSP.h"
#include "dsp/QVR0031DSPRules.h"
#include "dsp/QVRLimiterGainLaw.h"
#include "platform/accelerate/vDSP.h"
#include "platform/accelerate/vForce.h"
#include "product/QVRParameterSpec.h"

using namespace QVR0031DSPRules;

namespace
{
constexpr double kCeilingDb = -0.1;
constexpr double kNepersToDecibels = 8.685889638065037;   // 20 / ln 10
constexpr double kDecibelsToNepers = 0.11512925464970228; // ln 10 / 20
/** The ceiling as a magnitude, 10^(-0.1 / 20): peaks above it need reduction. */
constexpr double kCeilingGain = 0.9885530946569389;

/** The target (dB) for a look-ahead peak: the gain that brings it to the ceiling, 0 when it is
    below. The comparison is made on the magnitudes, so a quiet signal costs no logarithms. */
inline double targetFor (double peak)
{
    return peak > kCeilingGain ? kCeilingDb - std::log (peak) * kNepersToDecibels : 0.0;
}
} // namespace

//==============================================================================
void QVR0031DSP::updateDriveTarget()
{
    if (! (changed (kParamLimSatOnOff) || changed (kParamLimSatThreshold) || changed (kParamMasterMix)))
        return;

    // The product is taken in single precision, as the parameters are stored.
    const float product = value (kParamLimSatOnOff) * value (kParamLimSatThreshold) * value (kParamMasterMix);
    drive.setTarget ((double) product * -0.01, 0.25);
}

void QVR0031DSP::updateLimiterTargets (uint32_t n)
{
    if (changed (kParamLimSatOnOff) || changed (kParamMasterMix))
        limiterOn.setTarget (value (kParamLimSatOnOff) * (value (kParamMasterMix) > 0.0f ? 1.0 : 0.0), 0.25);

    if (changed (kParamLimSatStereoLink))
    {
        // Switching the link changes the detection under a running envelope; a longer release
        // for the next 100 ms hides the jump.
        linkReleaseBoost.jumpTo (100.0);
        linkReleaseBoost.setTarget (0.0, 0.25);
        stereoLinkActive = numInputs > 1 && value (kParamLimSatStereoLink) != 0.0f;
    }

    limiterOn.advance (n);
    linkReleaseBoost.advance (n);
}

bool QVR0031DSP::limiterStageActive() const noexcept
{
    return limiterOn.isEasing() || drive.isEasing() || limiterOn.getValue() != 0.0 || drive.getValue() != 1.0;
}

const double* QVR0031DSP::lookAheadWindow (QVRRingFIFO<double>& ring, uint32_t channel) const noexcept
{
    // The last L + n frames written, oldest first: the L frames before this block's write and the
    // block itself, contiguous in the mirrored storage.
    const uint32_t capacity = ring.getCapacity();
    const uint32_t start = (ring.getLastWritePosition() + capacity - lookAheadSamples) % capacity;
    return ring.getChannelStorage (channel) + start;
}

bool QVR0031DSP::findTargets (QVRRingFIFO<double>& ring, StagePeaks& peaks, uint32_t n)
{
    // The running maxima carry over from block to block; they start over from the ring's
    // look-ahead history after a reset, an idle stretch or a change of the link.
    const uint32_t channels = ring.getNumChannels();
    const bool linked = stereoLinkActive;
    const double* history0 = lookAheadWindow (ring, 0);
    const double* history1 = channels > 1 ? lookAheadWindow (ring, 1) : nullptr;
    if (! peaks.primed || peaks.primedLinked != linked)
    {
        if (linked)
            peaks.linked.prime (history0, history1);
        else
            for (uint32_t j = 0; j < channels; ++j)
                peaks.channel[j].prime (j == 0 ? history0 : history1, nullptr);
        peaks.primed = true;
        peaks.primedLinked = linked;
    }

    // The peaks' levels in dB where they exceed the ceiling, 0 below: the logarithms of the
    // whole block at once (vectorised), the choice on the magnitudes. A block with no peak above
    // the ceiling (every quiet passage, and silence) has nothing but 0 targets, and the
    // logarithms would all be thrown away. Returns whether every target is 0.
    const auto toTargets = [this, n] (double* values)
    {
        double loudest = 0.0;
        vDSP_maxvD (values, 1, &loudest, n);
        if (quietShortcuts && ! (loudest > kCeilingGain))
        {
            std::fill_n (values, n, 0.0);
            return true;
        }
        double* logs = peakLogs.data();
        const int count = (int) n;
        vvlog (logs, values, &count);
        for (uint32_t i = 0; i < n; ++i)
            values[i] = values[i] > kCeilingGain ? kCeilingDb - logs[i] * kNepersToDecibels : 0.0;
        return false;
    };
    if (linked)
    {
        peaks.linked.process (history0 + lookAheadSamples, history1 + lookAheadSamples, n);
        const bool flat = toTargets (peaks.linked.getResults());
        peaks.targets[0] = peaks.targets[1] = peaks.linked.getResults();
        return flat;
    }
    bool flat = true;
    for (uint32_t j = 0; j < channels; ++j)
    {
        peaks.channel[j].process ((j == 0 ? history0 : history1) + lookAheadSamples, nullptr, n);
        flat = toTargets (peaks.channel[j].getResults()) && flat;
        peaks.targets[j] = peaks.channel[j].getResults();
    }
    return flat;
}

//==============================================================================
void QVR0031DSP::computeLimiterGain (const double* detector, double& envelope, double* gainsDb,
                                     uint32_t n, double attackMs)
{
    // The look-ahead peak of every output sample, then its target in place.
    peakWindow.process (detector, lookAheadSamples, n);
    double* targets = peakWindow.getResults();
    for (uint32_t i = 0; i < n; ++i)
        targets[i] = targetFor (targets[i]);

    const QVRLimiterGainLaw* law = attackMs == stage1Law.getAttackMs() ? &stage1Law
                                 : attackMs == stage2Law.getAttackMs() ? &stage2Law : nullptr;
    if (law != nullptr)
    {
        followTargets (*law, targets, envelope, gainsDb, n);
        return;
    }

    double e = envelope;
    const double* boostMs = linkReleaseBoost.isEasing() ? linkReleaseBoost.getValues() : nullptr;
    for (uint32_t i = 0; i < n; ++i)
        gainsDb[i] = e = QVRLimiterGainLaw::exactStep (internalSampleRate, attackMs, e, targets[i],
                                                       boostMs != nullptr ? boostMs[i] : 0.0);
    envelope = e;
}

void QVR0031DSP::followTargets (const QVRLimiterGainLaw& law, const double* targets, double& envelope,
                                double* gainsDb, uint32_t n) const noexcept
{
    double e = envelope;
    if (linkReleaseBoost.isEasing())
    {
        const double* boostMs = linkReleaseBoost.getValues();
        for (uint32_t i = 0; i < n; ++i)
            gainsDb[i] = e = law.stepWithExtraRelease (e, targets[i], boostMs[i]);
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
            gainsDb[i] = e = law.step (e, targets[i]);
    }
    envelope = e;
}

void QVR0031DSP::followTargets (const QVRLimiterGainLaw& law, const double* const* targets, double* envelopes,
                                double* const* gainsDb, uint32_t n) const noexcept
{
    // Two independent envelopes in one loop: each step waits for the one before it, so the
    // two chains fill each other's latency.
    double e0 = envelopes[0], e1 = envelopes[1];
    const double* t0 = targets[0];
    const double* t1 = targets[1];
    double* g0 = gainsDb[0];
    double* g1 = gainsDb[1];
    if (linkReleaseBoost.isEasing())
    {
        const double* boostMs = linkReleaseBoost.getValues();
        for (uint32_t i = 0; i < n; ++i)
        {
            g0[i] = e0 = law.stepWithExtraRelease (e0, t0[i], boostMs[i]);
            g1[i] = e1 = law.stepWithExtraRelease (e1, t1[i], boostMs[i]);
        }
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            g0[i] = e0 = law.step (e0, t0[i]);
            g1[i] = e1 = law.step (e1, t1[i]);
        }
    }
    envelopes[0] = e0;
    envelopes[1] = e1;
}

void QVR0031DSP::applyStageGains (uint32_t channel, float& stageMinGainDb, const double* delayed, uint32_t n)
{
    double* gains = scratchBuffer.getChannel (channel);
    double lowest = 0.0, highest = 0.0;
    vDSP_minvD (gains, 1, &lowest, n);
    vDSP_maxvD (gains, 1, &highest, n);
    if (lowest < (double) stageMinGainDb)
        stageMinGainDb = (float) lowest;

    // A block the stage leaves alone (gains of exactly 0 dB, a gain of exactly 1) is the delayed
    // block itself.
    if (quietShortcuts && lowest == 0.0 && highest == 0.0)
    {
        std::copy_n (delayed, n, gains);
        return;
    }

    // dB to linear gain, then the limited signal: the delayed block times its gains.
    const int count = (int) n;
    vQVR_vsMul (gains, kDecibelsToNepers, gains, n);
    vvexp (gains, gains, &count);
    vQVR_vMul (delayed, gains, n);
}

void QVR0031DSP::runLimiterStage1 (uint32_t n)
{
    dryRing.write (mainBuffer.getChannels(), 0, n);
    detectorRing.write (detectorBuffer.getChannels(), 0, n);
    runLimiterStage (dryRing, detectorRing, 0, stage1MinGainDb, stage1Law, n);
}

void QVR0031DSP::runLimiterStage2 (uint32_t n)
{
    stage2Ring.write (mainBuffer.getChannels(), 0, n);
    runLimiterStage (stage2Ring, stage2Ring, 1, stage2MinGainDb, stage2Law, n);
}

void QVR0031DSP::runLimiterStage (QVRRingFIFO<double>& signalRing, QVRRingFIFO<double>& detectionRing,
                                  uint32_t stage, float& stageMinGainDb, const QVRLimiterGainLaw& law, uint32_t n)
{
    const uint32_t channels = mainBuffer.getNumChannels();
    StagePeaks& peaks = stagePeaks[stage];
    double* envelopes = limiterEnvelope.data() + 2 * stage;

    if (! limiterStageActive())
    {
        for (uint32_t j = 0; j < channels; ++j)
        {
            std::copy_n (lookAheadWindow (signalRing, j), n, mainBuffer.getChannel (j));
            envelopes[j] = 0.0;
        }
        peaks.primed = false;
        return;
    }

    const bool flat = findTargets (detectionRing, peaks, n);
    double* gains[2] = { scratchBuffer.getChannel (0), channels > 1 ? scratchBuffer.getChannel (1) : nullptr };
    if (quietShortcuts && flat && envelopes[0] == 0.0 && (channels == 1 || envelopes[1] == 0.0))
    {
        // An envelope at its target stays there: every step of the law returns the target, 0.
        for (uint32_t j = 0; j < channels; ++j)
        {
            std::fill_n (gains[j], n, 0.0);
            envelopes[j] = 0.0;
        }
    }
    else if (channels == 1)
        followTargets (law, peaks.targets[0], envelopes[0], gains[0], n);
    else if (stereoLinkActive && envelopes[0] == envelopes[1])
    {
        // Linked channels whose envelopes agree receive the same gains.
        followTargets (law, peaks.targets[0], envelopes[0], gains[0], n);
        envelopes[1] = envelopes[0];
        std::copy_n (gains[0], n, gains[1]);
    }
    else
        followTargets (law, peaks.targets.data(), envelopes, gains, n);

    for (uint32_t j = 0; j < channels; ++j)
    {
        const double* delayed = lookAheadWindow (signalRing, j);
        double* out = mainBuffer.getChannel (j);
        applyStageGains (j, stageMinGainDb, delayed, n);
        if (settledAtOne (limiterOn))
        {
            std::copy_n (scratchBuffer.getChannel (j), n, out);
            continue;
        }

        // While the limiter fades out, its unlimited share leaves stage 2 without the drive.
        if (stage == 1)
            divideByGain (drive, delayed, out, n);
        else
            std::copy_n (delayed, n, out);
        blendInto (scratchBuffer.getChannel (j), out, limiterOn, n);
    }
}
