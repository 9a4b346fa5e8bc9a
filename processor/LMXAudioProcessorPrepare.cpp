#include "processor/LMXAudioProcessor.h"

#include <algorithm>

#include "processor/LMXChannelLayouts.h"
#include "product/QVRProduct.h"

namespace juce
{
namespace
{
    constexpr uint32_t kHQModeIndex = QVRPublicDSP::hqModeIndex;

    /** The channel rule modes that hold a parameter at the rule's value. */
    bool holdsValue (int32_t mode) { return mode == 0 || mode == 2; }

    /** A rate an engine can be built for. A NaN, an infinity, 0 or a negative rate (a host
        that has not settled its device yet, a damaged session) builds filters whose output is
        not finite; below about 170 Hz the limiters' look-ahead windows shrink to nothing and
        the engine reads out of bounds; far above any audio rate its buffers outgrow the memory. */
    bool isUsableSampleRate (double sampleRate)
    {
        return sampleRate >= LMXAudioProcessor::kLowestSampleRate && sampleRate <= LMXAudioProcessor::kHighestSampleRate;
    }
}

//==============================================================================
std::shared_ptr<QVRPublicDSP> LMXAudioProcessor::createEngineHolder (const HostConfig& config, bool hq)
{
    return std::make_shared<QVRPublicDSP> (config, hq);
}

LMXAudioProcessor::HostConfig LMXAudioProcessor::makeHostConfig (double sampleRate, int maximumBlockSize) const
{
    HostConfig config;
    // A host that announces no block size still sends blocks: the engine is built for at
    // least one sample. Nor is it built for more than the processor's own block, whatever the
    // host announces: longer blocks run in pieces of it.
    config.maxBlockSize = std::min (static_cast<uint32_t> (jmax (1, maximumBlockSize)), kMaxInternalBlockSize);
    config.sampleRate = sampleRate;

    if (const auto* input = getBus (true, 0))
    {
        const auto set = input->getCurrentLayout();
        config.numInputs = static_cast<uint32_t> (input->getNumberOfChannels());
        config.inputLayout = LMXChannelLayouts::getLayoutForChannelSet (set);
        for (int channel = 0; channel < set.size(); ++channel)
            config.inputChannelCodes.push_back (LMXChannelLayouts::speakerCodeForChannelType (set.getTypeOfChannel (channel)));
    }

    if (const auto* output = getBus (false, 0))
    {
        config.numOutputs = static_cast<uint32_t> (output->getNumberOfChannels());
        config.outputLayout = LMXChannelLayouts::getLayoutForChannelSet (output->getCurrentLayout());
    }

    config.numSidechainInputs = 0;
    config.layoutReserved = -1;
    const auto type = static_cast<uint32_t> (wrapperType);
    config.wrapperType = type >= 1 && type <= 8 ? type : 0;
    return config;
}

void LMXAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (! engineSupported)
        return;

    if (! isUsableSampleRate (sampleRate))
    {
        dropEngine ("The host asked for a sample rate of " + String (sampleRate) + " Hz; the engine runs from "
                    + String (kLowestSampleRate) + " to " + String (kHighestSampleRate)
                    + " Hz, so audio passes through unprocessed.");
        return;
    }

    try
    {
        const auto config = makeHostConfig (sampleRate, maximumExpectedSamplesPerBlock);
        const auto hostMaximum = static_cast<uint32_t> (jmax (0, maximumExpectedSamplesPerBlock));
        const bool hostMaximumChanged = hostMaxBlockSize.exchange (hostMaximum) != hostMaximum;

        if (dsp != nullptr && dsp->getHostConfig() == config)
        {
            // Hosts prepare again and again with the same settings: keep the engines and the
            // holder's worker, and only start from silence. Another maximum above the
            // processor's own block leaves the engines as they are; only the diagnostics show it.
            dsp->reset();
            dsp->setNonRealtime (isNonRealtime());
            if (hostMaximumChanged)
                updateAudioParamsForUI (false);
            return;
        }

        prepareEngine (config);
        setEngineProblem ({});
    }
    catch (const std::exception& e)
    {
        dropEngine ("The engine could not be built (" + String (e.what()) + "); audio passes through unprocessed.");
    }
    catch (...)
    {
        dropEngine ("The engine could not be built; audio passes through unprocessed.");
    }
}

void LMXAudioProcessor::dropEngine (const String& why)
{
    {
        // Without an engine every block passes its input through untouched.
        const std::lock_guard lock (dspMutex);
        dsp.reset();
        inputBuffer.reset();
        outputBuffer.reset();
    }

    try
    {
        setEngineProblem (why);
        setLatencySamples (0);
        updateAudioParamsForUI (false);
    }
    catch (...)
    {
        // Only the report failed (out of memory); the engine is gone all the same.
    }
}

void LMXAudioProcessor::setEngineProblem (const String& why)
{
    const std::lock_guard lock (engineProblemMutex);
    engineProblem = why;
}

void LMXAudioProcessor::prepareEngine (const HostConfig& config)
{
    {
        const std::lock_guard lock (dspMutex);
        const bool hq = parameters[kHQModeIndex]->getNormalisedValue() == 1.0f;

        // The old holder (and its worker thread) goes here, before the lock is released.
        dsp.reset();
        inputBuffer.reset();
        outputBuffer.reset();
        dsp = createEngineHolder (config, hq);
    }

    updateAudioParamsForUI (false);

    // On a quality switch the latency is reported before the configuration is republished.
    dsp->engineChanged.connect (this, &LMXAudioProcessor::updateAudioParamsForUI, false);
    setLatencySamples (getLatencyToReport());
    dsp->latencyChanged.connect (this, &LMXAudioProcessor::updateLatency);
    dsp->latencyChanged.connect (this, &LMXAudioProcessor::updateAudioParamsForUI, false);

    dsp->setNonRealtime (isNonRealtime());

    const auto& holderConfig = dsp->getHostConfig();
    inputBuffer = std::make_unique<QVRChannelBuffer<float>> (holderConfig.numInputs, holderConfig.maxBlockSize);
    outputBuffer = std::make_unique<QVRChannelBuffer<float>> (holderConfig.numOutputs, holderConfig.maxBlockSize);

    applyChannelRules (holderConfig);
    runQueuedWorkForAudioThread();
}

void LMXAudioProcessor::applyChannelRules (const HostConfig& config)
{
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        auto& parameter = *parameters[i];
        const auto& record = kParameterInfoTable[i];

        if (! record.channelRules.empty())
        {
            const auto* rule = findChannelRule (record, config.inputLayout, config.outputLayout);

            if (rule != nullptr && holdsValue (rule->mode) && rule->forcedValue.isValid())
            {
                const auto normalised = normaliseParameterValue (i, rule->forcedValue.value);
                parameter.setValue (normalised);
                parameter.sendValueChangedMessageToListeners (normalised);
                parameter.setEnabled (false);
                parameter.setHidden (rule->mode == 2);
            }
            else if (rule == nullptr || ! holdsValue (rule->mode))
            {
                if (! parameter.isEnabled() || ! parameter.isFollowing())
                {
                    parameter.setEnabled (true);
                    const auto normalised = parameter.getDefaultValue();
                    parameter.setValue (normalised);
                    parameter.sendValueChangedMessageToListeners (normalised);
                }

                if (rule != nullptr)
                    parameter.setHidden (false);
            }
            // A holding rule without a value cannot say what to hold: the parameter stays as it is.
        }

        // Values that may be chosen only in some channel configurations.
        parameter.clearExcludedValues();
        for (const auto& [value, pairs] : record.auxMapB)
        {
            const LMXLayoutPair channels { static_cast<int32_t> (config.numInputs), static_cast<int32_t> (config.numOutputs) };
            if (std::find (pairs.begin(), pairs.end(), channels) == pairs.end())
                parameter.addExcludedValue (static_cast<float> (value));
        }
    }
}

void LMXAudioProcessor::runQueuedWorkForAudioThread()
{
    audioMidiMap.takeLatest();
    uiToAudioFIFO.drain (this);
    uiToAudioFIFO2.drain (this);
}

//==============================================================================
int32_t LMXAudioProcessor::getLatencyToReport() const
{
    if (dsp == nullptr)
        return 0;

    const bool standbyTakesOver = dsp->isSwapPending() && dsp->isUpcomingReady();
    return static_cast<int32_t> (standbyTakesOver ? dsp->getUpcomingLatency() : dsp->getActiveLatency());
}

void LMXAudioProcessor::updateLatency()
{
    if (dsp != nullptr)
        setLatencySamples (getLatencyToReport());
}

void LMXAudioProcessor::updateAudioParamsForUI (bool)
{
    AudioParamsForUI record;

    if (dsp != nullptr && dsp->getActive() != nullptr)
    {
        const auto& engine = *dsp->getActive();
        const auto& config = dsp->getHostConfig();
        record.internalBlockSize = engine.internalBlockSize;
        record.hostBlockSize = hostMaxBlockSize.load();
        record.internalSampleRate = engine.internalSampleRate;
        record.hostSampleRate = config.sampleRate;
        record.numInputs = config.numInputs;
        record.numOutputs = config.numOutputs;
        record.latencySamples = getLatencyToReport();
        record.inputLayout = config.inputLayout;
        record.outputLayout = config.outputLayout;
        record.meterMessaging = engine.meterMessaging;
    }

    timerAudioParams.write (record);
    renderAudioParams.write (record);
}

//==============================================================================
void LMXAudioProcessor::reset()
{
    try
    {
        if (dsp != nullptr)
        {
            collectEngineValues();

            // "Master On/Off" reaches the engine only from the audio road, which knows
            // whether the host bypasses the plug-in.
            dspValues[0].invalidate();
            momentaryDspValues[0].invalidate();

            sendEngineValues (*dsp);
            dsp->reset();
        }

        if (renderFIFO.isOpen())
        {
            renderFIFO.push ([] (LMXAudioProcessorEditor* editor)
            {
                if (editorCallbacks.resetSketch != nullptr)
                    editorCallbacks.resetSketch (editor);
            });
        }
    }
    catch (...)
    {
        // The engine keeps the state it had; the next block runs on.
    }
}

} // namespace juce
