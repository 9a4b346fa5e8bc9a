#include "dsp/QVRPublicDSP.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <juce_core/juce_core.h>

#include "dsp/QVR0031DSP.h"
#include "dsp/QVRLatencySanitizer.h"
#include "vector/QVRDispatch.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
using HostConfig = QVRAbstractDSP::HostConfig;

/** A host that announces blocks of 0 samples still gets buffers of one sample: every block of
    the holder and its engines needs at least one. */
HostConfig validated (HostConfig config)
{
    config.maxBlockSize = std::max (config.maxBlockSize, 1u);
    return config;
}

/** Whether the converters can run between rate and factor times rate: they take whole-hertz
    rates from 8 kHz up to 32 bits. Also false for a rate that is not a number. */
bool convertersAccept (double rate, uint32_t factor)
{
    return rate >= QVRPublicDSP::lowestHqSampleRate && rate * factor < 4294967296.0;
}

QVRBlockConfig smootherConfig (const HostConfig& config)
{
    return { config.maxBlockSize, config.sampleRate, nullptr, 1 };
}

/** Multiplies every channel of buffer by gain for n samples: by its per-sample values while it
    eases, by its value when that is not exactly 1, not at all otherwise. */
void applyGain (const QVREasingFloat<float>& gain, QVRChannelBuffer<float>& buffer, uint32_t n)
{
    if (gain.isEasing())
    {
        for (uint32_t ch = 0; ch < buffer.getNumChannels(); ++ch)
            vQVR_vMul (gain.getValues(), buffer.getChannel (ch), n);
    }
    else if (const float g = gain.getValue(); g != 1.0f)
    {
        for (uint32_t ch = 0; ch < buffer.getNumChannels(); ++ch)
            vQVR_vsMul (buffer.getChannel (ch), g, buffer.getChannel (ch), n);
    }
}

// Trims: 12 dB take the full-range time of 1/20 s, so any change lasts at least 12.5 ms (time
// factor 0.25) and a change of d dB lasts d / 240 s.
constexpr float trimRangeDb = 12.0f;
constexpr double trimDbPerSecond = 240.0;
// A full fade around a swap takes 1/20 s.
constexpr double swapFadesPerSecond = 20.0;
constexpr float onOffCrossfadeMs = 50.0f;
constexpr float targetTime = 0.25f;
} // namespace

//==============================================================================
QVRPublicDSP::QVRPublicDSP (const HostConfig& config, bool hq)
    : QVRPublicDSP (config, hq, [] (const HostConfig& engineConfig, uint32_t factor) -> std::shared_ptr<QVRAbstractDSP>
                    {
                        return std::make_shared<QVR0031DSP> (engineConfig, factor);
                    })
{
}

QVRPublicDSP::QVRPublicDSP (const HostConfig& config, bool hq, EngineFactory factory)
    : hostConfig (validated (config)),
      makeEngine (std::move (factory)),
      swapFade (smootherConfig (hostConfig)),
      oversampledInput (hostConfig.numInputs + hostConfig.numSidechainInputs, hqOversamplingFactor * hostConfig.maxBlockSize),
      oversampledOutput (hostConfig.numOutputs, hqOversamplingFactor * hostConfig.maxBlockSize),
      hostInput (hostConfig.numInputs + hostConfig.numSidechainInputs, hostConfig.maxBlockSize),
      hostOutput (hostConfig.numOutputs),
      maxLatency (buildEnginesAndConverters()),
      bypassMixer (hostConfig.numOutputs, hostConfig.maxBlockSize, hostConfig.sampleRate, maxLatency),
      inputGain (smootherConfig (hostConfig)),
      outputGain (smootherConfig (hostConfig))
{
    const uint32_t inputs = hostConfig.numInputs;
    const uint32_t allInputs = inputs + hostConfig.numSidechainInputs;
    oversampledMainInput.makeView (oversampledInput, 0, inputs);
    hostMainInput.makeView (hostInput, 0, inputs);
    if (hostConfig.numSidechainInputs > 0)
    {
        oversampledSidechainInput.makeView (oversampledInput, inputs, allInputs);
        hostSidechainInput.makeView (hostInput, inputs, allInputs);
    }

    swapFade.range = 1.0f;
    swapFade.maxStep = (float) (swapFadesPerSecond / hostConfig.sampleRate);
    swapFade.lowerLimit = 0.0f;
    swapFade.upperLimit = 1.0f;
    swapFade.jumpTo (1.0f);

    // With a standby the construction switch below completes at once; without converters there
    // is no high-quality mode to want.
    upcomingReady = upcoming != nullptr;
    hqActive = false;
    hqWanted = hq && hqAvailable;
    swapPending = hqActive.load() != hqWanted.load();

    initJob = [this] { initUpcomingDSP(); };
    cleanupJob = [this] { cleanupInactiveDSP(); };

    // Not posted: the host-rate engine that hq replaces is released right here, on the
    // constructing thread.
    swapInUpcomingDSP (false, false);

    upcomingLatency = activeLatency = reportedLatency (*active);

    bypassMixer.getFader().setCrossfadeTime (onOffCrossfadeMs);
    bypassMixer.getFader().jumpTo (true);

    for (auto* trim : { &inputGain, &outputGain })
    {
        trim->range = trimRangeDb;
        trim->maxStep = (float) (trimDbPerSecond / hostConfig.sampleRate);
        trim->addOperation (QVREasingFloat<float>::decibelsToGain);
        trim->jumpTo (0.0f);
    }
}

uint32_t QVRPublicDSP::buildEnginesAndConverters()
{
    active = makeEngine (hostConfig, 0);
    active->reset();
    upcoming = active;

    hqAvailable = convertersAccept (hostConfig.sampleRate, hqOversamplingFactor);
    if (! hqAvailable)
    {
        upcoming = nullptr;
        return reportedLatency (*active);
    }

    const double rate = hostConfig.sampleRate;
    const double oversampledRate = rate * hqOversamplingFactor;
    const uint32_t maxBlock = hostConfig.maxBlockSize;
    const uint32_t maxOversampledBlock = hqOversamplingFactor * maxBlock;
    constexpr uint32_t quality = 0;

    bool ready = upConverter.setup (&maxBlock, nullptr, hostConfig.numInputs, quality,
                                    QVRSRC<double>::linearPhase, rate, oversampledRate) == 0;
    if (hostConfig.numSidechainInputs > 0)
        ready = sidechainConverter.setup (&maxBlock, nullptr, hostConfig.numSidechainInputs, quality,
                                          QVRSRC<float>::linearPhase, rate, oversampledRate) == 0 && ready;
    converterLatency = upConverter.getLatency() / hqOversamplingFactor;

    ready = downConverter.setup (&maxOversampledBlock, nullptr, hostConfig.numOutputs, quality,
                                 QVRSRC<double>::linearPhase, oversampledRate, rate) == 0 && ready;
    converterLatency += downConverter.getLatency();

    hqAvailable = ready;
    if (! hqAvailable)
    {
        upcoming = nullptr;
        converterLatency = 0.0;
        return reportedLatency (*active);
    }

    upcoming = makeEngine (hostConfig, hqOversamplingFactor);
    upcoming->reset();

    // Both engines exist at once so that the dry delay covers either mode.
    return std::max (reportedLatency (*active), reportedLatency (*upcoming));
}

QVRPublicDSP::~QVRPublicDSP() = default;

uint32_t QVRPublicDSP::reportedLatency (const QVRAbstractDSP& engine) const
{
    if (! engine.isOversampled)
        return engine.getLatencySamples();

    return (uint32_t) ((double) engine.getLatencySamples() / (double) oversamplingFactor + converterLatency);
}

//==============================================================================
void QVRPublicDSP::setParameter (uint32_t index, float value)
{
    jassert (index < active->numParameters);

    if (index == stereoLinkIndex)
    {
        // Linked detection only means something for a stereo pair in and out.
        if (! (hostConfig.numInputs == 2 && hostConfig.numOutputs == 2))
            value = 0.0f;
        active->setParameter (index, value);
        return;
    }

    active->setParameter (index, value);
    if (index != hqModeIndex)
        return;

    // Offline, whether this change finds the worker still building or releasing an engine (and
    // so is dropped) must not depend on wall-clock time: the host waits for every block anyway,
    // so wait for the worker first and decide on the session alone.
    if (active->nonRealtime && swapPending)
        worker.waitUntilIdle();

    const bool wanted = hqAvailable && active->parameters[hqModeIndex].value == 1.0f;

    if (wanted != hqWanted && ! swapPending)
    {
        hqWanted = wanted;
        swapPending = true;

        if (upcomingReady)
        {
            if (processingStarted)
                fadeOutForSwap();
            else
                swapInUpcomingDSP (false, true);
        }
        else
        {
            // The standby is always built on the worker, even before the first block: this may be
            // the audio thread of the first block after a prepare or reset. The path fades out
            // and stays silent until the block path finds the standby ready.
            fadeOutForSwap();
            worker.post (initJob);
        }
    }
    else if (wanted == hqWanted && ! swapPending && upcomingReady)
    {
        // The standby made at construction is not needed.
        swapPending = true;
        upcomingReady = false;
        worker.post (cleanupJob);
    }
}

void QVRPublicDSP::setNonRealtime (bool isNonRealtime)
{
    // The swap copies the flag into the engine it takes, so the active engine holds it for both.
    active->setNonRealtime (isNonRealtime);
}

void QVRPublicDSP::setQuietShortcuts (bool enabled)
{
    // Copied into every engine swapped in, like the render mode.
    active->quietShortcuts = enabled;
    restVerified = false;
}

void QVRPublicDSP::setIsPlaying (bool isPlaying)
{
    playing.update (isPlaying);
    playing.clearEdges();
    active->setIsPlaying (isPlaying);
}

void QVRPublicDSP::fadeOutForSwap()
{
    swapFade.setTarget (0.0f, targetTime);
}

//==============================================================================
void QVRPublicDSP::initUpcomingDSP()
{
    const bool oversampled = hqWanted;
    std::shared_ptr<QVRAbstractDSP> engine;
    try
    {
        engine = makeEngine (hostConfig, oversampled ? hqOversamplingFactor : 0);
        engine->reset();
    }
    catch (...)
    {
        // Out of memory, or a configuration the engine refuses: the switch is abandoned and the
        // block path brings the running engine back instead of staying silent for good.
        upcomingFailed = true;
        return;
    }
    upcoming = engine;

    // The audio thread runs the host-rate engine while the oversampled one is built, so the
    // converters are idle here.
    if (oversampled)
    {
        upConverter.reset();
        downConverter.reset();
        sidechainConverter.reset();
    }

    upcomingLatency = reportedLatency (*engine);
    upcomingReady = true;
}

void QVRPublicDSP::cleanupInactiveDSP()
{
    upcoming = nullptr;
    inactive = nullptr;
    swapPending = false;
}

void QVRPublicDSP::swapInUpcomingDSP (bool onlyWhenSilent, bool postCleanup)
{
    if (! swapPending)
        return;
    if (upcomingFailed.exchange (false))
    {
        // Stay in the running mode; a later change of "HQ Mode" asks the worker again.
        hqWanted = hqActive.load();
        swapPending = false;
        if (processingStarted)
            swapFade.setTarget (1.0f, targetTime);
        else
            swapFade.jumpTo (1.0f);
        return;
    }
    if (onlyWhenSilent && swapFade.getValue() != 0.0f)
        return;
    if (! upcomingReady.exchange (false))
        return;

    hqActive = hqWanted.load();

    if (upcoming != active)
    {
        // Same length, so the vector copies in place without allocating.
        upcoming->parameters = active->parameters;
        upcoming->ppq = active->ppq;
        upcoming->bpm = active->bpm;
        upcoming->tempoChanged = active->tempoChanged;
        upcoming->playing = active->playing;
        upcoming->timeInSeconds = active->timeInSeconds;
        upcoming->frameRate = active->frameRate;
        upcoming->metersActive = active->metersActive;
        upcoming->nonRealtime = active->nonRealtime;
        upcoming->quietShortcuts = active->quietShortcuts;
    }
    for (auto& state : upcoming->parameters)
        state.changed = true;

    // The retired engine stays referenced until the worker (or, before processing, this thread)
    // drops it: assigning here never frees an engine.
    inactive = active;
    active = upcoming;
    restVerified = false;

    activeLatency = reportedLatency (*active);
    latencyChanged.emit();
    engineChanged.emit();

    if (processingStarted)
        swapFade.setTarget (1.0f, targetTime);
    else
        swapFade.jumpTo (1.0f);

    if (postCleanup)
    {
        worker.post (cleanupJob);
    }
    else
    {
        upcoming = nullptr;
        inactive = nullptr;
        swapPending = false;
    }
}

void QVRPublicDSP::reset()
{
    // A running build or release finishes first; it touches the engine references.
    worker.waitUntilIdle();

    processingStarted = false;
    restVerified = false;
    upConverter.reset();
    downConverter.reset();
    sidechainConverter.reset();

    swapInUpcomingDSP (false, true);

    bypassMixer.getFader().getPosition().reset();
    inputGain.reset();
    outputGain.reset();
    if (auto* dryDelay = bypassMixer.getDryDelay())
        dryDelay->clear();

    active->reset();
}

//==============================================================================
void QVRPublicDSP::process (const QVRChannelBuffer<float>& hostInputBuffer, QVRChannelBuffer<float>& hostOutputBuffer,
                            uint32_t numSamples, bool flag)
{
    jassert (numSamples <= hostConfig.maxBlockSize);
    jassert (hostOutputBuffer.getNumChannels() >= hostConfig.numOutputs);
    if (numSamples == 0)
        return;

    if (hostConfig.numSidechainInputs > 0 && ! flag)
    {
        const uint32_t channels = std::min (hostConfig.numInputs, hostInputBuffer.getNumChannels());
        for (uint32_t ch = 0; ch < channels; ++ch)
            std::copy_n (hostInputBuffer.getChannel (ch), numSamples, hostInput.getChannel (ch));
    }
    else
    {
        hostInput.copyFrom (hostInputBuffer, numSamples);
    }

    hostOutput.setChannelPointers (hostOutputBuffer.getChannels(), numSamples);
    processBlock (numSamples, flag);
}

void QVRPublicDSP::applyHolderParameters (QVRAbstractDSP& engine)
{
    const auto& master = engine.parameters[masterOnOffIndex];
    const auto& inputTrim = engine.parameters[inputGainIndex];
    const auto& outputTrim = engine.parameters[outputGainIndex];

    // Switching off also takes both trims back to 0 dB.
    if (master.changed)
    {
        bypassMixer.getFader().requestState (master.value != 0.0f);
        inputGain.setTarget (master.value * inputTrim.value, targetTime);
    }
    else if (inputTrim.changed)
    {
        inputGain.setTarget (master.value * inputTrim.value, targetTime);
    }

    if (outputTrim.changed || master.changed)
        outputGain.setTarget (outputTrim.value * master.value, targetTime);

    if (engine.parameters[resetMetersIndex].rose)
        engine.resetMeters();
}

void QVRPublicDSP::processBlock (uint32_t numSamples, bool flag)
{
    jassert (numSamples <= hostConfig.maxBlockSize);
    if (numSamples == 0)
        return;

    const vQVR_dazftzSentry flushDenormals;

    // Silence into a path at rest, with nothing changed: processing would write zeros and leave
    // everything that later blocks hear as it is.
    const bool silent = active->quietShortcuts && isInputSilent (numSamples);
    if (silent && restVerified && isUnchangedSinceLastBlock())
    {
        active->beginBlock();
        // The engine's own block is what the up-converter would have made of this one. An
        // editor's meters, open all along or come in just now, get what processing would give.
        const uint32_t engineSamples = hqActive ? upConverter.getDestLengthFor (numSamples) : numSamples;
        active->advanceSilentBlock (engineSamples, numSamples);
        for (uint32_t ch = 0; ch < hostConfig.numOutputs; ++ch)
            std::fill_n (hostOutput.getChannel (ch), numSamples, 0.0f);
        active->endBlock();
        return;
    }

    applyHolderParameters (*active);
    processingStarted = true;

    bypassMixer.captureDry (hostMainInput, numSamples);
    bypassMixer.getFader().step (numSamples);

    // Offline, silent blocks while the worker builds the standby would make each render of the
    // same session different: wait for it instead (waiting is allowed when not in real time),
    // so that the switch takes exactly its two fades.
    if (active->nonRealtime && swapPending && ! upcomingReady && swapFade.getValue() == 0.0f)
        worker.waitUntilIdle();

    swapInUpcomingDSP (true, true);

    active->beginBlock();
    swapFade.advance (numSamples);
    const bool fadeInEffect = swapFade.isEasing() || swapFade.getValue() != 1.0f;

    if (fadeInEffect)
        applyGain (swapFade, hostInput, numSamples);
    inputGain.advance (numSamples);
    applyGain (inputGain, hostMainInput, numSamples);

    const uint32_t produced = hqActive ? processOversampled (numSamples, flag) : processAtHostRate (numSamples, flag);

    outputGain.advance (numSamples);
    applyGain (outputGain, hostOutput, produced);
    bypassMixer.mixWithDry (hostOutput, numSamples, activeLatency);

    if (fadeInEffect)
        applyGain (swapFade, hostOutput, produced);

    // Every zero leaves as +0, whichever sign the arithmetic gave it (a -0 is the same sample):
    // the same bits whether a silent block at rest was processed or left out.
    for (uint32_t ch = 0; ch < hostConfig.numOutputs; ++ch)
        vQVR_vsAdd (hostOutput.getChannel (ch), 0.0f, hostOutput.getChannel (ch), produced);

    active->endBlock();

    // Looked at only after silence: a block of sound leaves state behind anyway.
    restVerified = silent && isPathAtRest();
}

bool QVRPublicDSP::isInputSilent (uint32_t n) const noexcept
{
    // Every bit: a -0 on the dry path would come out as -0.
    uint32_t bits = 0;
    for (uint32_t ch = 0; ch < hostInput.getNumChannels(); ++ch)
    {
        const float* x = hostInput.getChannel (ch);
        for (uint32_t i = 0; i < n; ++i)
            bits |= std::bit_cast<uint32_t> (x[i]);
    }
    return bits == 0;
}

bool QVRPublicDSP::isUnchangedSinceLastBlock() const noexcept
{
    if (swapPending || active->playing.changed)
        return false;
    return std::none_of (active->parameters.begin(), active->parameters.end(),
                         [] (const QVRAbstractDSP::ParameterState& state) { return state.changed || state.rose || state.fell; });
}

bool QVRPublicDSP::isPathAtRest() const noexcept
{
    if (swapPending || swapFade.isEasing() || swapFade.getValue() != 1.0f || inputGain.isEasing() || outputGain.isEasing())
        return false;

    const auto& fader = bypassMixer.getFader();
    if (fader.isFading() || fader.isChangeRequested())
        return false;

    // Both conversions are by exactly 2: what they hold is a window of zeros however far they
    // have run.
    constexpr double remnant = QVRAbstractDSP::kRestRemnant;
    if (hqActive && ! (upConverter.holdsNothingAbove (remnant) && downConverter.holdsNothingAbove (remnant)
                       && sidechainConverter.holdsNothingAbove (float (remnant)) && ! upConverter.isFractional()
                       && ! downConverter.isFractional()))
        return false;

    // The dry delay holds the host's input itself, floats: nothing but exact zeros.
    return active->isSilentAtRest() && (bypassMixer.getDryDelay() == nullptr || bypassMixer.getDryDelay()->holdsNothingAbove (0.0f));
}

uint32_t QVRPublicDSP::processAtHostRate (uint32_t n, bool flag)
{
    const auto* sidechain = hostConfig.numSidechainInputs > 0 ? &hostSidechainInput : nullptr;
    active->process (hostMainInput, hostOutput, sidechain, n, flag);
    active->processAtHostRate (hostOutput, n);
    return n;
}

uint32_t QVRPublicDSP::processOversampled (uint32_t n, bool flag)
{
    uint32_t m = 0;
    if (upConverter.getSetupSuccess() && n <= upConverter.getMaxSourceLength())
        upConverter.processSrc (hostMainInput, n, oversampledMainInput, &m);

    const bool hasSidechain = hostConfig.numSidechainInputs > 0;
    if (hasSidechain && sidechainConverter.getSetupSuccess() && n <= sidechainConverter.getMaxSourceLength())
    {
        uint32_t sidechainLength = 0;
        sidechainConverter.processSrc (hostSidechainInput, n, oversampledSidechainInput, &sidechainLength);
    }

    active->process (oversampledMainInput, oversampledOutput, hasSidechain ? &oversampledSidechainInput : nullptr, m, flag);

    if (auto* sanitizer = active->latencySanitizer.get())
    {
        sanitizer->delayLine.write (oversampledOutput, m);
        sanitizer->delayLine.read (sanitizer->extraDelay, oversampledOutput, m);
    }

    if (downConverter.getSetupSuccess() && m <= downConverter.getMaxSourceLength())
        downConverter.processSrc (oversampledOutput, m, hostOutput, &m);

    // Up by 2 then down by 2 returns exactly one output sample per input sample.
    jassert (m == n);
    active->processAtHostRate (hostOutput, m);
    return m;
}
