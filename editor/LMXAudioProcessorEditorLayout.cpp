// The editor's controls and panels: one control per parameter record on the layer its group
// names, the preferences each control copies, and the panels around them.

#include "editor/LMXAudioProcessorEditor.h"

#include <map>

#include "gui/controls/LMXSlider.h"
#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRProductConstants.h"

namespace juce
{
namespace
{
/** Integer rectangle of a layout rectangle, each value truncated toward zero. */
Rectangle<int> truncated (const LMXLayoutRect& r)
{
    return { static_cast<int> (r.x), static_cast<int> (r.y), static_cast<int> (r.width), static_cast<int> (r.height) };
}
} // namespace

//==============================================================================
std::shared_ptr<LMXControl> LMXAudioProcessorEditor::makeControl (const LMXParameterInfo& record, LMXAudioParameter* parameter)
{
    const auto index = static_cast<uint32_t> (record.index);

    switch (record.controlKind)
    {
        case kControlSlider:
            return std::make_shared<LMXSlider> (parameter, index, 0, static_cast<uint32_t> (record.knobWidth));

        case kControlBlank:
        {
            LMXControl::Options options;
            options.entryKind = kEntryNone;
            options.holdGesture = 1;
            if (record.tapScale != 0.0f)
            {
                options.ignoreAutoRepeat = 1;
                options.tapAllowed = 1;
                options.clicksAreTaps = 1;
            }
            return std::make_shared<LMXBlankControl> (parameter, index, options);
        }

        case 1: case 2: case 3: case 13:   // indexed choice
        case kControlNumber:
        case 7: case 8:                    // toggle
        {
            // Until their classes are in, these parameters get the base control: it shows
            // their backgrounds and labels and takes the editor's values and states.
            LMXControl::Options options;
            return std::make_shared<LMXBlankControl> (parameter, index, options);
        }

        default:
            return nullptr;
    }
}

Component* LMXAudioProcessorEditor::layerForGroup (const LMXParameterInfo& record)
{
    switch (record.group)
    {
        case 0: return &mainLayer;
        case 1: return &sideLayer;
        case 2:
        case 3: return &advancedLayer;
        case 4: return extraLayers.at (static_cast<size_t> (record.auxGroup)).get();
        case 5: return &bottomLayer;
        default: return nullptr;
    }
}

//==============================================================================
void LMXAudioProcessorEditor::createControls()
{
    mainLayer.setBounds (truncated (kLayoutRects.mainArea));
    advancedLayer.setBounds (truncated (kLayoutRects.advancedPane));
    sideLayer.setBounds (truncated (kLayoutRects.sidebar));
    bottomLayer.setBounds (truncated (kLayoutRects.lowerToolbarStrip));
    rootLayer.setInterceptsMouseClicks (false, true);
    mainLayout.setBounds (0, 0, kBaseWidthPaneOpen, kBaseHeight);
    advancedLayout.setBounds (0, 0, kBaseWidthPaneOpen, kBaseHeight);

    // Focus order -> control; the first control of an order wins, a second one is built and
    // kept up to date but never placed.
    std::map<int32_t, std::shared_ptr<LMXControl>> byFocusOrder;

    for (const auto& record : kParameterInfoTable)
    {
        auto* parameter = processor->parameters.at (static_cast<size_t> (record.index));
        auto control = makeControl (record, parameter);
        if (control == nullptr)
            continue;

        if (record.controlKind != kControlBlank)
        {
            control->setBounds (truncated (record.bounds));
            control->menuStateChanged.connect (this, &LMXAudioProcessorEditor::storeBoolFlag);
            control->abActionRequested.connect (this, &LMXAudioProcessorEditor::handleCompareButton);
            byFocusOrder.emplace (record.focusOrder, control);
        }

        controls.push_back (std::move (control));
    }

    for (const auto& [order, control] : byFocusOrder)
    {
        auto* parent = layerForGroup (control->getInfo());
        if (parent == nullptr)
            continue;

        control->setTopLeftPosition (control->getX() - parent->getX(), control->getY() - parent->getY());
        if (auto* meta = dynamic_cast<LMXMetaComponent*> (parent))
            meta->addChild (control);
        else
            parent->addAndMakeVisible (*control);
    }

    const auto language = getEffectiveLanguage();
    const auto theme = getEffectiveTheme();
    for (const auto& control : controls)
    {
        const auto kind = control->getInfo().controlKind;
        const bool doubleClick = userPrefs.doubleClickKeyEntry.value == 1;
        control->doubleClickEntryPref.store (userPrefs.doubleClickKeyEntry.value);
        control->setMouseClickGrabsKeyboardFocus (! doubleClick
                                                  && ! (control->midiLearnActive && control->getParameterIndex() == 13));
        control->scrollEnabled.store ((kind == 0 || kind == 6 || kind == 13) && userPrefs.scrolling.value != 0);
        control->tooltipsEnabled.store (userPrefs.tooltips.value != 0);
        control->granularityCoarse.store (userPrefs.granularity.value == 1 ? 1 : 0);
        control->setLanguage ({ language, theme }, userPrefs.hoverMarkers.value != 0 ? 1 : 0);
    }

    advancedLayer.setVisible (false);
    rootLayer.addChildComponent (advancedLayer);
    rootLayer.addAndMakeVisible (mainLayer);
    rootLayer.addAndMakeVisible (sideLayer);
    rootLayer.addAndMakeVisible (bottomLayer);

    // Selecting the last recorded preset only marks it current: the host's values stand, and
    // the preset shows as modified where they differ from it.
    if (presetController != nullptr)
    {
        const auto uuid = presetController->getLastPresetUuid();
        const auto found = [&]() -> QVRChecked<uint32_t> {
            const auto& presets = presetController->getPresets();
            for (uint32_t i = 0; i < presets.size(); ++i)
                if (presets[i].uuid == uuid)
                    return QVRChecked<uint32_t> (i);
            return {};
        }();

        if (found.isValid())
        {
            presetController->selectPreset (found.get(), false, false);
            bool modified = false;
            for (uint32_t i = 1; i < kNumParameters; ++i)
                modified = presetController->parameterDiffersFromPreset (i, processor->parameters[i]->getValue()) || modified;
            presetController->setPresetModified (modified);
        }
    }

    rootLayer.addChild (focusRingParent);
    rootLayer.addChildComponent (*modalViewer);

    rootLayer.setVisible (true);
    addAndMakeVisible (rootLayer);
    modalViewer->dismissed.connect (this, &LMXAudioProcessorEditor::popModal);
}

void LMXAudioProcessorEditor::hudValueChanged (unsigned index, float normalised)
{
    const auto& list = processor->getParameters();
    if (index >= static_cast<unsigned> (list.size()))
        return;

    auto* parameter = list[static_cast<int> (index)];
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
}

} // namespace juce
