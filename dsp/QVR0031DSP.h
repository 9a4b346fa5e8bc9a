#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/QVRAbstractDSP.h"
#include "dsp/QVRBiquadM.h"
#include "dsp/QVRBiquadS.h"
#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRConsecMaxMag.h"
#include "dsp/QVREasingFloat.h"
#include "dsp/QVRLimiterGainLaw.h"
#include "dsp/QVRRingFIFO.h"

/** The product's effect engine: the resonant filter and the limiter/saturator.

    The engine holder builds one at the host rate (oversampling factor 0) and one at twice the
    host rate (factor 2) and runs one of them: `process` at the engine's internal rate (after
    up-conversion in the oversampled engine), then `processAtHostRate` on the host-rate signal
    (after down-conversion). Everything inside is computed in double precision; inputs and
    outputs are float channel buffers.

    One block, in order: drive (the limiter's input gain, -threshold dB) and the pre-shaper; a
    copy of the signal through the detector filter chain, which limiter stage 1 measures and the
    side-chain meter shows; limiter stage 1 on the unfiltered signal; the audible filter chain;
    the harmonic path; limiter stage 2; a clip stage at -0.01 dB; then, at the host rate, the
    output gain with the makeup (+threshold dB) and "Lim/Sat Auto Gain", and in the oversampled
    engine a second clip stage. "Master Mix" scales the filter amount, the drive, the colour,
    the clip blends and the makeup rather than blending in a dry signal. Each limiter stage
    delays the signal by the look-ahead L = round(rate x 128 / 44100), so the engine's latency is
    2L (plus the sanitizer's few samples when the factor needs them).

    The engine serves one or two input channels (the limiter keeps one envelope per channel and
    stage); the outputs may be more (a mono engine fills every output channel).

    Threads: construction and destruction where the holder builds and releases engines (message
    or worker thread; they allocate). process, processAtHostRate and reset on the audio thread,
    never concurrently; they allocate nothing and take no lock.
*/
class QVR0031DSP : public QVRAbstractDSP
{
public:
    /** Parameter values as one filter chain uses them for its coefficient targets. */
    struct ChainSettings
    {
        double amount = 0.0;     ///< m: "Filter Mix" share (the audio chain also scaled by "Master Mix")
        double frequency = 0.0;  ///< Hz
        double order = 0.0;      ///< ((slope / 2 + 1)^m - 1) / 3; the detector chain stops at 4
        double peakGain = 0.0;   ///< dB
        double peakQ = 0.0;
    };

    /** Which of the two chains. The detector chain feeds limiter stage 1 and the side-chain
        meter; the audio chain is heard. */
    enum class Chain
    {
        detector,
        audio
    };

    //==============================================================================
    /** factor 0 runs at the host rate, 2 at twice the rate (any factor works). Throws
        std::invalid_argument ("QVR0031DSP: the engine serves one or two input channels") for any
        other input count, std::bad_alloc when an allocation fails. Message or worker thread. */
    QVR0031DSP (const HostConfig& hostConfig, uint32_t oversamplingFactor);
    ~QVR0031DSP() override;

    /** One block at the internal rate: numSamples <= internal block size. The input has the
        engine's input channels (or one channel, copied to all), the output any number; the
        sidechain and the flag are not used. Per block, audio thread. */
    void process (const QVRChannelBuffer<float>& input, QVRChannelBuffer<float>& output,
                  const QVRChannelBuffer<float>* sidechain, uint32_t numSamples, bool flag) override;

    /** The host-rate stage on buffer, in place (numSamples <= host block size): host-rate clip
        in the oversampled engine, output gain with makeup, output meter. Per block, audio thread. */
    void processAtHostRate (QVRChannelBuffer<float>& buffer, uint32_t numSamples) override;

    /** Refills the look-ahead rings with zeros, clears the limiter envelopes, then resets every
        registered block (smoothers jump to their next target, filters clear their state). Audio
        thread, or the thread that owns the engine before it runs. */
    void reset() override;

    /** At rest: every smoother has settled, and every filter that runs, both limiter stages
        (running maxima, look-ahead rings) and the sanitizer's line hold nothing above
        kRestRemnant. Both curves map 0 to 0, so a block of zeros then comes out as zeros and
        leaves all of it so; only a limiter envelope still on its way back to 0 dB moves, and
        the meters read zeros (advanceSilentBlock). */
    bool isSilentAtRest() const override;

    /** A silent block at rest: the limiter envelopes take numSamples steps (the internal rate's
        block) towards their target of 0 dB, and the block's gain reduction is read from them, as
        process would. Nothing of the host-rate stage moves. While meters are read, they get the
        blocks processing would have written, in its order: zeros in (numSamples frames), a
        side-chain of zeros, the gain reduction, zeros out (numHostSamples frames). */
    void advanceSilentBlock (uint32_t numSamples, uint32_t numHostSamples) override;

    //==============================================================================
    /** The look-ahead gain computer of one limiter stage and channel. detector holds L + n
        samples (the look-ahead window); envelope (dB) is read and updated; gainsDb receives n
        gains in dB (0 or below); attackMs is the stage's attack time (a stage's own time steps
        through its tabulated law, any other through the exact law). The stages themselves keep
        their look-ahead maxima from block to block instead of rescanning a window, with the same
        results. Per block, audio thread. */
    void computeLimiterGain (const double* detector, double& envelope, double* gainsDb,
                             uint32_t numSamples, double attackMs);

    /** The settings a chain's coefficient targets come from, for the given parameter states. */
    static ChainSettings computeChainSettings (const std::vector<ParameterState>& parameters, Chain chain);

    //==============================================================================
    /** L in samples at the internal rate. */
    uint32_t getLookAheadSamples() const noexcept { return lookAheadSamples; }
    /** Stage 1 and 2 attack times in ms: 40 % and 33 % of the look-ahead time. */
    double getStage1AttackMs() const noexcept;
    double getStage2AttackMs() const noexcept;
    bool isStereoLinkActive() const noexcept { return stereoLinkActive; }
    /** Envelope (dB) of stage 0 or 1, channel 0 or 1. */
    double getLimiterEnvelope (uint32_t stage, uint32_t channel) const noexcept { return limiterEnvelope[2 * stage + channel]; }
    /** The lowest gain (dB) of each stage in the last block, 0 when the stage did not reduce. */
    float getStage1MinGainDb() const noexcept { return stage1MinGainDb; }
    float getStage2MinGainDb() const noexcept { return stage2MinGainDb; }
    /** The smoothers, for their targets and values. */
    const QVREasingFloat<double>& getDrive() const noexcept { return drive; }
    const QVREasingFloat<double>& getLimiterOn() const noexcept { return limiterOn; }
    const QVREasingFloat<double>& getPreShaperAmount() const noexcept { return preShaperAmount; }
    const QVREasingFloat<double>& getHarmonicAmount() const noexcept { return harmonicAmount; }
    const QVREasingFloat<double>& getClipMix() const noexcept { return clipMix; }
    const QVREasingFloat<double>& getHostClipMix() const noexcept { return hostClipMix; }
    const QVREasingFloat<double>& getOutputGain() const noexcept { return outputGain; }
    const QVREasingFloat<double>& getLowPassEnable() const noexcept { return lowPassEnable; }
    const QVREasingFloat<double>& getHighPassEnable() const noexcept { return highPassEnable; }
    const QVREasingFloat<double>& getLinkReleaseBoost() const noexcept { return linkReleaseBoost; }
    /** A filter chain's cascade by design type (low-pass, high-pass or peaking), for its settings
        and glide smoothers. */
    QVRBiquadS<double>& getCascade (Chain chain, uint32_t type) noexcept;

private:
    // Block steps, in the order process runs them.
    void updateFilterType();
    void updateDriveTarget();
    void writeInputMeter (const QVRChannelBuffer<float>& input, uint32_t n);
    void updateColourTargets();
    void applyPreShaper (uint32_t n);
    void runFilterChain (Chain chain, QVRChannelBuffer<double>& buffer, uint32_t n);
    void writeSideChainMeter (uint32_t n);
    void updateLimiterTargets (uint32_t n);
    void runLimiterStage1 (uint32_t n);
    void runHarmonicPath (uint32_t n);
    void runLimiterStage2 (uint32_t n);
    void runClipStage (uint32_t n);
    void writeOutput (QVRChannelBuffer<float>& output, uint32_t n);
    void reportGainReduction();
    /** The meter blocks of a silent block at rest, written without processing it: the input and
        side-chain blocks of n samples at the internal rate, the output block of n host samples. */
    void writeSilentInputMeters (uint32_t n);
    void writeSilentOutputMeter (uint32_t n);

    // Helpers of the filter section and the limiter.
    void applyGlideTime (Chain chain);
    void setChainTargets (Chain chain);
    bool limiterStageActive() const noexcept;
    const double* lookAheadWindow (QVRRingFIFO<double>& ring, uint32_t channel) const noexcept;
    /** One stage's running look-ahead maxima over its detection signal, per channel and linked,
        carried from block to block; targets points at each channel's block of targets (dB). */
    struct StagePeaks
    {
        StagePeaks (uint32_t window, uint32_t maxCount)
            : channel { QVRRunningMaxMag<double> (window, maxCount), QVRRunningMaxMag<double> (window, maxCount) },
              linked (window, maxCount)
        {
        }

        QVRRunningMaxMag<double> channel[2];
        QVRRunningMaxMag<double> linked;
        std::array<double*, 2> targets {};
        bool primed = false;
        bool primedLinked = false;
    };
    /** The block's targets of every channel from detectionRing's newest block; true when every
        target is 0 (no look-ahead peak above the ceiling). */
    bool findTargets (QVRRingFIFO<double>& detectionRing, StagePeaks& peaks, uint32_t n);
    /** The envelope steps of one channel, or of two channels at once. */
    void followTargets (const QVRLimiterGainLaw& law, const double* targets, double& envelope,
                        double* gainsDb, uint32_t n) const noexcept;
    void followTargets (const QVRLimiterGainLaw& law, const double* const* targets, double* envelopes,
                        double* const* gainsDb, uint32_t n) const noexcept;
    /** scratchBuffer's gains (dB) of channel: the stage's lowest, then the delayed block times
        the linear gains, in scratchBuffer. */
    void applyStageGains (uint32_t channel, float& stageMinGainDb, const double* delayed, uint32_t n);
    /** One limiter stage (0 for stage 1, 1 for stage 2) on the block just written to signalRing,
        measured on detectionRing. */
    void runLimiterStage (QVRRingFIFO<double>& signalRing, QVRRingFIFO<double>& detectionRing,
                          uint32_t stage, float& stageMinGainDb, const QVRLimiterGainLaw& law, uint32_t n);

    float value (uint32_t index) const noexcept { return parameters[index].value; }
    bool changed (uint32_t index) const noexcept { return parameters[index].changed; }

    //==============================================================================
    QVRChannelBuffer<double> mainBuffer;
    QVRChannelBuffer<double> scratchBuffer;
    bool stereoLinkActive = false;
    QVRChannelBuffer<double> detectorBuffer;
    QVRBiquadS<double> detectorHighPass;
    QVRBiquadS<double> detectorLowPass;
    QVRBiquadS<double> detectorPeak;
    QVRChannelBuffer<double> meterBuffer;
    QVREasingFloat<double> lowPassEnable;
    QVREasingFloat<double> highPassEnable;
    QVRBiquadS<double> audioHighPass;
    QVRBiquadS<double> audioLowPass;
    QVRBiquadS<double> audioPeak;
    QVREasingFloat<double> drive;
    uint32_t lookAheadSamples;
    /** dB: stage 1 channel 0, stage 1 channel 1, stage 2 channel 0, stage 2 channel 1. */
    std::array<double, 4> limiterEnvelope {};
    QVRRingFIFO<double> dryRing;
    QVRRingFIFO<double> detectorRing;
    QVRRingFIFO<double> stage2Ring;
    QVREasingFloat<double> limiterOn;
    QVREasingFloat<double> linkReleaseBoost;
    QVRConsecMaxMag<double> peakWindow;
    /** The envelope step laws of the two stages (their attack times differ). */
    QVRLimiterGainLaw stage1Law;
    QVRLimiterGainLaw stage2Law;
    std::array<StagePeaks, 2> stagePeaks;
    QVRArray<double> peakLogs;
    QVREasingFloat<double> preShaperAmount;
    QVRChannelBuffer<double> shaperBuffer;
    QVREasingFloat<double> harmonicAmount;
    QVRChannelBuffer<double> harmonicBuffer;
    QVRBiquadM<double> harmonicLowPass;
    QVRBiquadM<double> harmonicShelf;
    QVRBiquadM<double> harmonicHighPass;
    QVREasingFloat<double> clipMix;
    QVREasingFloat<double> hostClipMix;
    QVREasingFloat<double> outputGain;
    float stage1MinGainDb = 0.0f;
    float stage2MinGainDb = 0.0f;
};
