// The limiter of the product engine: two look-ahead stages sharing one gain computer, with a
// ceiling of -0.1 dB. "Lim/Sat Threshold" does not move the ceiling: it drives the signal into
// it (`drive`, -threshold dB) and the output stage takes the drive back as makeup.
//
// Derivation. Each stage delays its signal by the look-ahead L and measures, for every output
// sample, the peak of the L samples it is about to release (a running maximum over the look-ahead
// window, QVRConsecMaxMag). The gain needed to bring that peak to the ceiling is the target T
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

void QVR0031DSP::linkDetection (QVRRingFIFO<double>& ring, uint32_t n)
{
    const uint32_t length = lookAheadSamples + n;
    double* link = linkBuffer.getChannel (0);
    std::copy_n (lookAheadWindow (ring, 0), length, link);
    for (uint32_t c = 1; c < ring.getNumChannels(); ++c)
        vDSP_vmaxmgD (link, 1, lookAheadWindow (ring, c), 1, link, 1, length);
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
    double e = envelope;
    if (law == nullptr)
    {
        const double* boostMs = linkReleaseBoost.isEasing() ? linkReleaseBoost.getValues() : nullptr;
        for (uint32_t i = 0; i < n; ++i)
            gainsDb[i] = e = QVRLimiterGainLaw::exactStep (internalSampleRate, attackMs, e, targets[i],
                                                           boostMs != nullptr ? boostMs[i] : 0.0);
    }
    else if (linkReleaseBoost.isEasing())
    {
        const double* boostMs = linkReleaseBoost.getValues();
        for (uint32_t i = 0; i < n; ++i)
            gainsDb[i] = e = law->stepWithExtraRelease (e, targets[i], boostMs[i]);
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
            gainsDb[i] = e = law->step (e, targets[i]);
    }
    envelope = e;
}

void QVR0031DSP::limitChannel (const double* detector, double& envelope, float& stageMinGainDb,
                               const double* delayed, uint32_t channel, uint32_t n, double attackMs)
{
    double* gains = scratchBuffer.getChannel (channel);
    computeLimiterGain (detector, envelope, gains, n, attackMs);

    double lowest = 0.0;
    vDSP_minvD (gains, 1, &lowest, n);
    if (lowest < (double) stageMinGainDb)
        stageMinGainDb = (float) lowest;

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
    runLimiterStage (dryRing, detectorRing, 0, stage1MinGainDb, getStage1AttackMs(), n);
}

void QVR0031DSP::runLimiterStage2 (uint32_t n)
{
    stage2Ring.write (mainBuffer.getChannels(), 0, n);
    runLimiterStage (stage2Ring, stage2Ring, 1, stage2MinGainDb, getStage2AttackMs(), n);
}

void QVR0031DSP::runLimiterStage (QVRRingFIFO<double>& signalRing, QVRRingFIFO<double>& detectionRing,
                                  uint32_t stage, float& stageMinGainDb, double attackMs, uint32_t n)
{
    if (stereoLinkActive)
        linkDetection (detectionRing, n);

    const bool active = limiterStageActive();
    for (uint32_t j = 0; j < mainBuffer.getNumChannels(); ++j)
    {
        const double* delayed = lookAheadWindow (signalRing, j);
        double* out = mainBuffer.getChannel (j);
        double& envelope = limiterEnvelope[2 * stage + j];
        if (! active)
        {
            std::copy_n (delayed, n, out);
            envelope = 0.0;
            continue;
        }

        const double* detector = stereoLinkActive ? linkBuffer.getChannel (0) : lookAheadWindow (detectionRing, j);
        limitChannel (detector, envelope, stageMinGainDb, delayed, j, n, attackMs);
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
