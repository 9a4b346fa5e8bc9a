#include "processor/LMXAudioProcessor.h"

#include <span>

#include "presets/LMXPresetController.h"
#include "processor/LMXChannelLayouts.h"
#include "product/QVRProduct.h"
#include "vector/QVRDispatch.h"

namespace juce
{
namespace
{
    /** The plain value of a stored normalised preset value, by the parameter's range formula. */
    float plainFromPresetValue (uint32_t index, float normalised)
    {
        return denormaliseParameterValue (index, normalised);
    }

    /** The parameter's identifier for the host: its decimal index, except under LV2, whose
        manifest needs a name that does not start with a digit (JUCE would turn "0" to "9" all
        into the same "_", and "10" to "17" into "_0" to "_7"). */
    String hostIdentifierOf (uint32_t index, AudioProcessor::WrapperType wrapper)
    {
        return wrapper == AudioProcessor::wrapperType_LV2 ? "p" + String (index) : String (index);
    }
}

LMXAudioProcessor::EditorCallbacks LMXAudioProcessor::editorCallbacks {};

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

    QVRChecked<LMXPresetRecord> favourite;
    const auto& presets = presetController->getPresets();
    if (presetController->getFavoriteIndex() < presets.size())
        favourite = presets[presetController->getFavoriteIndex()];

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        auto defaultValue = kParameterInfoTable[i].defaultValue;
        if (favourite.isValid() && i < favourite.value.values.size() && favourite.value.values[i].isValid())
        {
            const auto& spec = kDSPParameterSpecTable[i];
            defaultValue = jlimit (spec.minValue, spec.maxValue, plainFromPresetValue (i, favourite.value.values[i].value));
        }

        auto* parameter = new LMXAudioParameter (i, defaultValue, hostIdentifierOf (i, wrapperType));
        addParameter (parameter);
        parameters[i] = parameter;
        parameterUIs[i] = parameter;
    }

    LMXAudioParameter::setUpLinks (parameters, std::span<const LMXParameterInfo> (kParameterInfoTable.data(), kNumParameters));

    pluginState.stateReplaced.connect (this, &LMXAudioProcessor::midiMapUpdated);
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

bool LMXAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return LMXChannelLayouts::isBusesLayoutSupported (layouts);
}

String LMXAudioProcessor::getUnsupportedMessage() const
{
    return engineSupported ? String() : String (vQVR_unsupportedMessage());
}

//==============================================================================
void LMXAudioProcessor::updateParameterDefaults()
{
    const auto& presets = presetController->getPresets();
    const bool haveFavourite = presetController->getFavoriteIndex() < presets.size();

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        auto defaultValue = kParameterInfoTable[i].defaultValue;
        if (haveFavourite)
        {
            const auto& values = presets[presetController->getFavoriteIndex()].values;
            if (i < values.size() && values[i].isValid())
                defaultValue = plainFromPresetValue (i, values[i].value);
        }

        parameters[i]->setDefaultPlainValue (defaultValue);
    }
}

} // namespace juce
