#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "dsp/QVRAbstractDSP.h"
#include "dsp/QVRBypassMixer.h"
#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVREasingFloat.h"
#include "dsp/QVRSRC.h"
#include "util/LMXSignals.h"
#include "util/QVRSingleFunctionWorkThread.h"

/** The engine holder: what the processor owns and drives, one per host configuration.

    It runs one effect engine at a time, either at the host rate or, in the high-quality mode, at
    twice the host rate between two sample-rate converters, and wraps it in the input and output
    trims and the "Master On/Off" crossfade against the dry signal delayed by the latency in
    effect. Both engines are built at construction, because the dry delay has to cover the
    latency of either mode; the one not in use stays as a ready standby until the first "HQ Mode"
    value tells the holder it is not needed.

    Switching "HQ Mode" fades the whole path (engine input and final output) to silence over
    50 ms, swaps the standby in on the audio thread in the first block that finds the fade at
    exactly 0, republishes the latency (`latencyChanged`, then `engineChanged`, on the thread
    that swapped) and fades back in over 50 ms. Engines are built and released on the holder's
    own worker thread: the audio thread only moves references, and the retired engine waits in
    `inactive` until the worker drops it. While the standby is being built the path stays
    silent; a change of "HQ Mode" that arrives while a switch is under way is not queued.

    While the holder renders offline (setNonRealtime, which the processor calls whenever the
    host's render mode changes), the block path instead waits for the worker: a block that finds
    the fade at 0 waits for the standby, and an "HQ Mode" change waits for a running build or
    release before it is judged. So a switch takes exactly its two fades and every render of the
    same session gives the same output, however long the worker takes. The mode may change in
    the middle of a switch: a build or release the worker is running goes on either way; back
    in real time the path waits for nothing (it stays silent until the standby is ready), and
    offline from then on the next wait above makes the rest of the switch the same on every
    render.

    Configurations the converters cannot run (below 8 kHz) get no converters, no oversampled
    engine and no high-quality mode; a maximum block size of 0 is taken as 1.

    Threads: construction, reset and destruction on the message thread (the processor's prepare
    and reset, never while it processes); process, processBlock, setParameter and setIsPlaying on
    the audio thread, which never allocates, locks or frees here, except that handing a job to the
    worker waits while the worker's previous job runs (and, offline only, the waits above). The
    read-outs are atomics that any thread may read.
*/
class QVRPublicDSP
{
public:
    using HostConfig = QVRAbstractDSP::HostConfig;

    /** Builds an engine for a configuration and an oversampling factor (0: host rate, 2: twice
        the host rate). Runs on the constructing thread and on the worker. */
    using EngineFactory = std::function<std::shared_ptr<QVRAbstractDSP> (const HostConfig&, uint32_t oversamplingFactor)>;

    /** Parameter indices the holder acts on itself. */
    static constexpr uint32_t masterOnOffIndex = 0;
    static constexpr uint32_t stereoLinkIndex = 12;
    static constexpr uint32_t hqModeIndex = 13;
    static constexpr uint32_t resetMetersIndex = 15;
    static constexpr uint32_t inputGainIndex = 16;
    static constexpr uint32_t outputGainIndex = 17;

    /** The factor of the high-quality mode. */
    static constexpr uint32_t hqOversamplingFactor = 2;
    /** The lowest host rate the converters accept (Hz). */
    static constexpr double lowestHqSampleRate = 8000.0;

    //==============================================================================
    /** Emitted after every engine swap, in this order, on the thread that swapped. The processor
        reports the latency on the first and republishes the engine configuration on both. */
    LMXSignals::Signal<void()> latencyChanged;
    LMXSignals::Signal<void()> engineChanged;

    //==============================================================================
    /** The product's holder: both engines are QVR0031DSP. See the constructor below. Message
        thread. */
    QVRPublicDSP (const HostConfig& config, bool hq);

    /** Builds both engines with makeEngine, the converters, buffers, trims and bypass mixer;
        with hq (and a rate the converters accept) the oversampled engine is active at once and
        the host-rate one is released here. Throws std::bad_alloc, and whatever makeEngine
        throws. Message thread. */
    QVRPublicDSP (const HostConfig& config, bool hq, EngineFactory makeEngine);

    /** Stops the worker first (a running job finishes, a waiting one is dropped), then releases
        everything. Message thread. */
    ~QVRPublicDSP();

    QVRPublicDSP (const QVRPublicDSP&) = delete;
    QVRPublicDSP& operator= (const QVRPublicDSP&) = delete;

    //==============================================================================
    /** One block segment: copies the host input (by the channel rule), points the output slots
        at the first numOutputs channels of hostOutputBuffer and runs processBlock, writing the
        result in place. numSamples <= the maximum block size; flag goes to the engine (the
        processor passes false). A block of 0 samples does nothing. Audio thread. */
    void process (const QVRChannelBuffer<float>& hostInputBuffer, QVRChannelBuffer<float>& hostOutputBuffer,
                  uint32_t numSamples, bool flag);

    /** The block itself, from getHostInput into the buffers getHostOutput points at: trims,
        pending swap, engine (between the converters in the high-quality mode), on/off crossfade
        and swap fade, with denormals flushed. Audio thread.

        A block of exact zeros (every bit) after a block that left the whole path at rest (the
        engine's isSilentAtRest, settled fades and trims, converters and dry delay holding zeros),
        with no parameter or transport change since, would come out as zeros and change nothing
        that later blocks hear: with the quiet shortcuts on it writes zeros and runs only the
        engine's block hooks (advanceSilentBlock, which also gives an editor's meters what
        processing would have). */
    void processBlock (uint32_t numSamples, bool flag);

    /** Hands a plain value to the active engine. "Lim/Sat Stereo Link" is forced to 0 unless the
        configuration is stereo in and stereo out; "HQ Mode" starts a switch (or discards the
        standby that is not needed). Audio thread, or the message thread while not processing. */
    void setParameter (uint32_t index, float value);

    /** The host transport's playing flag, for the holder (edges consumed at once) and the
        active engine. Audio thread. */
    void setIsPlaying (bool isPlaying);

    /** Offline (the host renders faster or slower than real time and waits for every block)
        or real time, for the engine in use and every engine swapped in after it. Audio thread
        at the start of a block (the processor's), or the message thread while not processing. */
    void setNonRealtime (bool isNonRealtime);
    /** Whether the holder renders offline. Audio thread, or the message thread while not
        processing. */
    bool isNonRealtime() const noexcept { return active->nonRealtime; }

    /** Leaves out work whose result is known without doing it (on by default): a limiter stage
        with nothing to limit, and whole blocks of silence once the path has come to rest (see
        processBlock). The output is the same either way, sample for sample; tests turn it off
        to compare. For the engine in use and every engine swapped in after it. Audio thread at
        the start of a block, or the message thread while not processing. */
    void setQuietShortcuts (bool enabled);
    bool hasQuietShortcuts() const noexcept { return active->quietShortcuts; }
    /** The last block found the whole path at rest: the next block of silence, with nothing
        changed, is left out. Audio thread. */
    bool isRestingInSilence() const noexcept { return restVerified; }

    /** Waits until the worker is idle, completes a pending switch whose standby is ready (the
        fade jumps back to 1), resets the converters and the active engine (every glide and fade
        under way ends at its target), clears the dry delay and makes the next on/off change and
        trim targets take effect without a ramp. Message
        thread, never while processing; or the audio thread at the start of an offline render,
        between two blocks (the waits are then the offline ones). */
    void reset();

    //==============================================================================
    /** The configuration the holder was built for (a maximum block size of 0 reads as 1). */
    const HostConfig& getHostConfig() const noexcept { return hostConfig; }

    /** The engine in use: its settings, meter registry and transport setters. Audio thread
        while processing; the message thread otherwise. */
    const std::shared_ptr<QVRAbstractDSP>& getActive() const noexcept { return active; }

    /** Latency of the active engine and of the standby, in host samples. Any thread. */
    uint32_t getActiveLatency() const noexcept { return activeLatency.load(); }
    uint32_t getUpcomingLatency() const noexcept { return upcomingLatency.load(); }

    /** A switch (or the release of an unneeded standby) is under way. Any thread. */
    bool isSwapPending() const noexcept { return swapPending.load(); }
    /** A standby engine is built and not yet taken. Any thread. */
    bool isUpcomingReady() const noexcept { return upcomingReady.load(); }
    /** The active engine is the oversampled one. Any thread. */
    bool isHqActive() const noexcept { return hqActive.load(); }
    /** The quality mode last asked for. Any thread. */
    bool isHqWanted() const noexcept { return hqWanted.load(); }

    /** Whether this configuration has converters and so a high-quality mode. */
    bool isHqAvailable() const noexcept { return hqAvailable; }
    /** Up-converter latency / factor + down-converter latency, in host samples; 0 without
        converters. */
    double getConverterLatency() const noexcept { return converterLatency; }
    /** The longest latency of either mode: what the dry delay covers. */
    uint32_t getMaxLatency() const noexcept { return maxLatency; }

    /** The playing flag the last setIsPlaying stored. Audio thread. */
    bool isPlaying() const noexcept { return playing.value; }
    /** A block has run since construction or the last reset. Audio thread. */
    bool hasProcessingStarted() const noexcept { return processingStarted; }

    /** The block's input (main channels, then sidechain channels) for callers of processBlock. */
    QVRChannelBuffer<float>& getHostInput() noexcept { return hostInput; }
    /** Channel slots without storage: point them at the output (setChannelPointers) before
        calling processBlock directly. */
    QVRChannelBuffer<float>& getHostOutput() noexcept { return hostOutput; }

    /** The fade around a swap, the trims (dB, rendered as gain) and the on/off mixer, for
        inspection on the audio thread. */
    const QVREasingFloat<float>& getSwapFade() const noexcept { return swapFade; }
    const QVREasingFloat<float>& getInputGain() const noexcept { return inputGain; }
    const QVREasingFloat<float>& getOutputGain() const noexcept { return outputGain; }
    QVRBypassMixer& getBypassMixer() noexcept { return bypassMixer; }

private:
    /** Builds both engines (whatever the mode asked for: the dry delay must cover either) and
        sets up the converters; returns the longest reported latency. */
    uint32_t buildEnginesAndConverters();
    /** An engine's latency in host samples, converters included for an oversampled engine. */
    uint32_t reportedLatency (const QVRAbstractDSP& engine) const;
    /** Takes the trims, the on/off switch and "Reset Meters" from the engine's change flags. */
    void applyHolderParameters (QVRAbstractDSP& engine);
    void fadeOutForSwap();
    void swapInUpcomingDSP (bool onlyWhenSilent, bool postCleanup);
    /** Worker jobs. */
    void initUpcomingDSP();
    void cleanupInactiveDSP();
    /** The engine's part of a block, from the trimmed input to the host-rate output, directly
        or between the converters; returns the host-rate frames written to the output. */
    uint32_t processAtHostRate (uint32_t numSamples, bool flag);
    uint32_t processOversampled (uint32_t numSamples, bool flag);
    /** Every bit of the block's input (main and sidechain channels) is 0. */
    bool isInputSilent (uint32_t numSamples) const noexcept;
    /** Nothing the next block hands the engine differs from the last block's: no swap, no
        parameter or playing change. */
    bool isUnchangedSinceLastBlock() const noexcept;
    /** The whole path holds zeros and has settled (see processBlock). */
    bool isPathAtRest() const noexcept;

    HostConfig hostConfig;
    EngineFactory makeEngine;
    uint32_t oversamplingFactor = hqOversamplingFactor;
    bool hqAvailable = false;
    QVRAbstractDSP::TrackedFlag playing;
    bool processingStarted = false;
    std::atomic<uint32_t> upcomingLatency { 0 };
    std::atomic<uint32_t> activeLatency { 0 };
    double converterLatency = 0.0;

    // The worker writes `upcoming` and `inactive` only while a swap is pending and the standby
    // is not ready; the audio thread takes the standby only after exchanging upcomingReady.
    std::shared_ptr<QVRAbstractDSP> upcoming;
    std::shared_ptr<QVRAbstractDSP> active;
    std::shared_ptr<QVRAbstractDSP> inactive;

    QVREasingFloat<float> swapFade;

    QVRSRC<double> upConverter;
    QVRSRC<double> downConverter;
    QVRSRC<float> sidechainConverter;

    QVRChannelBuffer<float> oversampledInput;
    QVRChannelBuffer<float> oversampledOutput;
    QVRChannelBuffer<float> hostInput;
    QVRChannelBuffer<float> hostOutput;
    QVRChannelBuffer<float> hostMainInput;
    QVRChannelBuffer<float> hostSidechainInput;
    QVRChannelBuffer<float> oversampledMainInput;
    QVRChannelBuffer<float> oversampledSidechainInput;

    uint32_t maxLatency;
    QVRBypassMixer bypassMixer;
    QVREasingFloat<float> inputGain;
    QVREasingFloat<float> outputGain;

    std::atomic<bool> swapPending { false };
    std::atomic<bool> upcomingReady { false };
    std::atomic<bool> upcomingFailed { false }; // the worker could not build the standby
    std::atomic<bool> hqActive { false };
    std::atomic<bool> hqWanted { false };
    bool restVerified = false;

    // Built once so that posting copies a callable held in the function's own storage.
    std::function<void()> initJob;
    std::function<void()> cleanupJob;

    // Last, so that it stops before anything its jobs touch is destroyed.
    QVRSingleFunctionWorkThread worker;
};
