/*
 * Keeps the state shared by an engine and its children, and the block protocol around it. Setters
 * store values and raise flags, beginBlock acts on the flags, the derived engine's processing can
 * read them, and endBlock clears them for the next block. Transport setters, reset and both block
 * hooks recurse into the children, whereas setParameter changes this engine only.
 */
#include "dsp/QVRAbstractDSP.h"

#include <algorithm>
#include <stdexcept>

#include <juce_core/juce_core.h>

#include "dsp/QVRLatencySanitizer.h"

// An unchanged value returns early, so a host state repeated every block raises no edge. Several
// updates before clearEdges add up: false to true to false leaves value false with changed, rose
// and fell all set.
void QVRAbstractDSP::TrackedFlag::update (bool newValue) noexcept
{
    if (newValue == value)
        return;

    previous = value;
    value = newValue;
    rose = rose || (! previous && newValue);
    fell = fell || (previous && ! newValue);
    changed = true;
}

void QVRAbstractDSP::TrackedFlag::clearEdges() noexcept
{
    changed = rose = fell = false;
    previous = value;
}

//==============================================================================
QVRAbstractDSP::QVRAbstractDSP (const HostConfig& config, uint32_t factor,
                                const QVRParameterSpec* parameterSpecs, uint32_t numParams,
                                uint32_t numMeterValues, uint32_t numMeterTypes)
    : hostConfig (config),
      internalBlockSize (config.maxBlockSize * std::max (factor, 1u)),
      internalSampleRate (config.sampleRate * std::max (factor, 1u)),
      numInputs (config.numInputs),
      numOutputs (config.numOutputs),
      numSidechainInputs (config.numSidechainInputs),
      oversamplingFactor (factor),
      hostBlockSize (internalBlockSize / std::max (factor, 1u)),
      hostSampleRate (internalSampleRate / std::max (factor, 1u)),
      numParameters (numParams),
      parameters (numParams),
      resetter (std::make_shared<QVRResetter>()),
      mainConfig { internalBlockSize, internalSampleRate, resetter, std::max (numInputs, numOutputs) },
      inputConfig { internalBlockSize, internalSampleRate, resetter, numInputs },
      monoConfig { internalBlockSize, internalSampleRate, resetter, 1 },
      stereoConfig { internalBlockSize, internalSampleRate, resetter, 2 },
      hostRateConfig { hostBlockSize, hostSampleRate, resetter, std::max (numInputs, numOutputs) },
      meterValues (numMeterValues, 0.0f),
      meterMessaging (std::make_shared<MeterMessaging> (numMeterTypes)),
      isOversampled (factor != 0)
{
    // The loop below reads parameterSpecs for each parameter, so null is acceptable only when
    // there are none.
    jassert (parameterSpecs != nullptr || numParams == 0);

    // A new engine's first block sees every parameter as changed and recomputes everything.
    for (uint32_t i = 0; i < numParameters; ++i)
    {
        auto& state = parameters[i];
        // Equal values with only changed set mean that the first block sees a change but no
        // direction: rose and fell stay false.
        state.value = state.previous = parameterSpecs[i].defaultValue;
        state.changed = true;
    }

    // Set without an edge as well: value is still false, so beginBlock does not take this for a
    // start of playback.
    playing.changed = true;
    metersActive.changed = true;
}

// Defined here, where QVRLatencySanitizer is a complete type; the header only forward-declares it,
// and the unique_ptr member needs the full type to delete it.
QVRAbstractDSP::~QVRAbstractDSP() = default;

//==============================================================================
void QVRAbstractDSP::process64 (const QVRChannelBuffer<double>&, QVRChannelBuffer<double>&,
                                const QVRChannelBuffer<double>*, uint32_t, bool)
{
    throw std::runtime_error ("Unimplemented 64-bit process function!");
}

void QVRAbstractDSP::processAtHostRate (QVRChannelBuffer<float>&, uint32_t) {}

void QVRAbstractDSP::resetMeters() {}

void QVRAbstractDSP::onReset() {}

bool QVRAbstractDSP::isSilentAtRest() const { return false; }

void QVRAbstractDSP::advanceSilentBlock (uint32_t, uint32_t) {}

void QVRAbstractDSP::reset()
{
    // The registered blocks go first, so onReset in a derived engine finds them already reset and
    // can set up its own state on top. Each child has a resetter of its own, which is why the
    // children need their own call.
    resetter->resetAll();
    onReset();
    for (auto& child : children)
        child->reset();
}

uint32_t QVRAbstractDSP::getLatencySamples() const
{
    // The sum treats the children as running in series, and adds their sample counts without
    // converting between rates.
    uint32_t total = latencySamples;
    for (const auto& child : children)
        total += child->getLatencySamples();
    return total;
}

void QVRAbstractDSP::beginBlock()
{
    // Sampled once per block, so a meter registration that arrives during processing shows up as
    // an edge in the next block.
    metersActive.update (meterMessaging != nullptr && meterMessaging->isRegistered());

    // The transport setters must run before this. A stop and restart between two blocks still
    // counts as a start, since changed stays set and value ends true; a start followed by a stop
    // does not. Only onReset runs here, not reset, so the blocks in the resetter are not reset by
    // this call.
    if (playing.changed && playing.value && ! nonRealtime)
        onReset();

    for (auto& child : children)
        child->beginBlock();
}

// Must come after all work that reads the flags. A setter called from here on counts towards the
// next block.
void QVRAbstractDSP::endBlock()
{
    for (auto& state : parameters)
    {
        state.changed = state.rose = state.fell = false;
        state.previous = state.value;
    }

    playing.clearEdges();
    metersActive.clearEdges();
    tempoChanged = false;

    for (auto& child : children)
        child->endBlock();
}

//==============================================================================
void QVRAbstractDSP::setParameter (uint32_t index, float newValue)
{
    // jassert is compiled out of release builds, so the caller has to keep the index in range.
    jassert (index < numParameters);

    auto& state = parameters[index];
    const float old = state.value;
    if (newValue == old)
        return;

    // previous is the value before the latest change, not the one at the start of the block. Going
    // 0.2, 0.8, 0.5 within a block leaves previous at 0.8 with both rose and fell set, and changed
    // stays set even if the value returns to 0.2.
    state.previous = old;
    state.value = newValue;
    state.rose = state.rose || newValue > old;
    state.fell = state.fell || old > newValue;
    state.changed = true;
}

void QVRAbstractDSP::setPpqAndBpm (double newPpq, double newBpm)
{
    tempoChanged = newBpm != bpm;
    ppq = newPpq;
    bpm = newBpm;
    for (auto& child : children)
        child->setPpqAndBpm (newPpq, newBpm);
}

void QVRAbstractDSP::setIsPlaying (bool isPlaying)
{
    // Each child tracks its own edges, so its beginBlock decides on its own onReset.
    playing.update (isPlaying);
    for (auto& child : children)
        child->setIsPlaying (isPlaying);
}

void QVRAbstractDSP::setTimeInSeconds (double seconds)
{
    timeInSeconds = seconds;
    for (auto& child : children)
        child->setTimeInSeconds (seconds);
}

void QVRAbstractDSP::setNonRealtime (bool isNonRealtime)
{
    // While this is true, beginBlock skips the onReset at the start of playback.
    nonRealtime = isNonRealtime;
    for (auto& child : children)
        child->setNonRealtime (isNonRealtime);
}

void QVRAbstractDSP::setFrameRate (uint32_t frameRateCode)
{
    frameRate = frameRateCode;
    for (auto& child : children)
        child->setFrameRate (frameRateCode);
}

void QVRAbstractDSP::setLatencySamples (uint32_t samples)
{
    // A separate flag, rather than a test for non-zero, lets a latency of 0 count as set: after a
    // call with 0, a later 64 is ignored.
    if (latencySet)
        return;
    latencySamples = samples;
    latencySet = true;
}
