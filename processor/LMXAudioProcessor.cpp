#include "processor/LMXAudioProcessor.h"

#include <span>
#include <utility>

#include "dsp/QVR0031FilterResponse.h"
#include "presets/LMXPresetController.h"
#include "processor/LMXChannelLayouts.h"
#include "product/QVRProduct.h"
#include "vector/QVRDispatch.h"

namespace juce
{
namespace
{
    /** The default preset's plain value of a parameter, or the table's default where there is
        no default preset or it does not set the parameter. */
    float defaultPresetValue (const LMXPresetController& controller, uint32_t index)
    {
        const auto& presets = controller.getPresets();
        if (controller.getFavoriteIndex() < presets.size())
        {
            const auto& values = presets[controller.getFavoriteIndex()].values;
            if (index < values.size() && values[index].isValid())
                return denormaliseParameterValue (index, values[index].value);
        }

        return kParameterInfoTable[index].defaultValue;
    }

}

LMXAudioProcessor::EditorCallbacks LMXAudioProcessor::editorCallbacks {};
std::atomic<LMXAudioProcessor::EditorFactory> LMXAudioProcessor::editorFactory { nullptr };

AudioProcessorEditor* LMXAudioProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory (*this) : nullptr;
}

//==============================================================================
AudioProcessor::BusesProperties LMXAudioProcessor::makeBusesProperties()
{
    const auto [inputLayout, outputLayout] = LMXChannelLayouts::getDefaultLayout();
    return BusesProperties()
        .withInput ("Input", LMXChannelLayouts::getChannelSetForLayout (inputLayout), true)
        .withOutput ("Output", LMXChannelLayouts::getChannelSetForLayout (outputLayout), true);
}

LMXAudioProcessor::LMXAudioProcessor()
    : AudioProcessor (makeBusesProperties()),
      engineSupported (vQVR_hasBackend())
{
    // The preset controller comes before the parameters: the default preset gives every
    // parameter its starting value and its default.
    presetController = std::make_shared<LMXPresetController> (*this, pluginState);
    parameterManager.setPresetController (presetController);

    // Connected before the library loads, so that its choice of the current preset already
    // reaches "LastPresetRecorded".
    presetController->presetLeaving.connect (&parameterManager, &LMXParameterManager::beginStateChange);
    presetController->presetEntered.connect (&parameterManager, &LMXParameterManager::endStateChange);
    presetController->currentPresetUuidChanged.connect (&pluginState, &LMXPluginState::setLastPresetRecorded);
    presetController->favoriteChanged.connect (this, &LMXAudioProcessor::updateParameterDefaults);

    try
    {
        presetController->initPresetFiles();
    }
    catch (...)
    {
        // A library that cannot be read at all leaves the instance without presets; the
        // parameters then start at the table's defaults.
    }

    // The factory presets as the library read them, in the factory file's order, whatever the
    // user file holds: hosts take the program list once, when they load the plug-in.
    for (const auto& preset : presetController->getPresets())
        if (preset.source == kFactoryPresetSource)
            hostPrograms.push_back ({ preset.name.isNotEmpty() ? preset.name : String ("None"), preset.uuid });
    if (const auto current = presetController->getCurrentPreset(); current.isValid())
        followCurrentPreset (presetController->getPresets()[current.value].uuid);
    presetController->currentPresetUuidChanged.connect (this, &LMXAudioProcessor::followCurrentPreset);

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        const auto& spec = kDSPParameterSpecTable[i];
        const auto defaultValue = jlimit (spec.minValue, spec.maxValue, defaultPresetValue (*presetController, i));

        auto* parameter = new LMXAudioParameter (i, defaultValue);
        addParameter (parameter);
        parameters[i] = parameter;
        parameterUIs[i] = parameter;
    }

    LMXAudioParameter::setUpLinks (parameters, std::span<const LMXParameterInfo> (kParameterInfoTable.data(), kNumParameters));

    pluginState.stateReplaced.connect (this, &LMXAudioProcessor::midiMapUpdated);

    // Connected after the library loaded and the parameters were built: nothing of a new
    // instance's set-up is a change of the user's.
    undoManager.changeMade.connect (this, &LMXAudioProcessor::reportUserChange);
    parameterManager.abSwitched.connect (this, &LMXAudioProcessor::reportUserChange);
    pluginState.edited.connect (this, &LMXAudioProcessor::reportUserChange);
}

LMXAudioProcessor::~LMXAudioProcessor()
{
    // The engine holder goes first, so that its worker thread has stopped before anything
    // else of the instance is taken apart. Nothing else holds it: the parameters never keep a
    // reference to the holder.
    const std::lock_guard lock (dspMutex);
    dsp.reset();
}

//==============================================================================
const String LMXAudioProcessor::getName() const
{
    return String (kProductName);
}

StringArray LMXAudioProcessor::getAlternateDisplayNames() const
{
    StringArray names;
    for (const auto& name : kHostDisplayNames)
        names.add (String::fromUTF8 (name.c_str()));
    return names;
}

AudioProcessor::CurveData LMXAudioProcessor::getResponseCurve (CurveData::Type type) const
{
    CurveData curve;
    if (type != CurveData::Type::EQ)
        return curve;

    // A snapshot of this moment: the function owns its copies and may run later on any thread.
    std::array<float, kNumParameters> values {};
    for (size_t i = 0; i < kNumParameters; ++i)
        if (parameters[i] != nullptr)
            values[i] = parameters[i]->getLegalised (parameters[i]->getPlainValue());
    const auto rate = (float) getSampleRate();

    curve.curve = [values, rate] (float frequency)
    {
        // A host may ask at any number: the model has no answer at or below 0 Hz (a power of a
        // negative base), so such a frequency, and anything else that gives no number, reads
        // as 0 dB rather than a NaN the host would draw or pass on.
        if (! (frequency > 0.0f))
            return 0.0f;
        const auto db = computeFilterResponseDb (values.data(), frequency, rate);
        return std::isnan (db) ? 0.0f : jlimit (-144.0f, 144.0f, db);
    };
    curve.xRange = { 20.0f, 20000.0f };
    curve.yRange = { -18.0f, 18.0f };
    return curve;
}

bool LMXAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return LMXChannelLayouts::isBusesLayoutSupported (layouts);
}

String LMXAudioProcessor::getUnsupportedMessage() const
{
    if (! engineSupported)
        return String (vQVR_unsupportedMessage());

    const std::lock_guard lock (engineProblemMutex);
    return engineProblem;
}

//==============================================================================
void LMXAudioProcessor::reportUserChange()
{
    // Never the audio thread: JUCE's VST3 wrapper calls the host's component handler from
    // here on the message thread (the LV2 binding only raises a flag its next run reads).
    JUCE_ASSERT_MESSAGE_THREAD

    if (userChangeScopes > 0)
    {
        userChangeWaiting = true;
        return;
    }

    updateHostDisplay (ChangeDetails {}.withNonParameterStateChanged (true));
}

LMXAudioProcessor::UserChangeScope::~UserChangeScope()
{
    if (--processor.userChangeScopes > 0 || ! std::exchange (processor.userChangeWaiting, false))
        return;

    processor.reportUserChange();
}

//==============================================================================
void LMXAudioProcessor::updateParameterDefaults()
{
    for (uint32_t i = 0; i < kNumParameters; ++i)
        parameters[i]->setDefaultPlainValue (defaultPresetValue (*presetController, i));
}

} // namespace juce
