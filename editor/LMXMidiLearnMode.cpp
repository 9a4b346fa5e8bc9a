#include "editor/LMXMidiLearnMode.h"

#include <algorithm>
#include <limits>

#include "gui/controls/LMXControl.h"
#include "gui/sketches/LMXSketchPublic.h"
#include "gui/toolkit/LMXToolbar.h"
#include "processor/LMXAudioProcessor.h"
#include "product/QVRParameterSpec.h"

namespace juce
{

LMXMidiLearnMode::LMXMidiLearnMode (LMXAudioProcessor& p) : processor (p) {}

LMXMidiLearnMode::~LMXMidiLearnMode()
{
    // The root layer may already be gone; it owns the overlay, so only the processor is ours
    // to put right.
    if (armed)
    {
        processor.midiLearnArmed.exchange (false);
        processor.midiLearnTarget.exchange (-1);
    }
}

bool LMXMidiLearnMode::refusesFocusOnClick (const LMXControl& control, bool midiLearnArmed)
{
    return control.doubleClickEntryPref.load() == 1 || (midiLearnArmed && control.getParameterIndex() == kParamHQMode);
}

void LMXMidiLearnMode::toggle (const Targets& targets)
{
    armed = ! armed;
    processor.midiLearnArmed.exchange (armed);

    // The MIDI-learn button pulses for as long as the mode is armed: its flash repeats until
    // the stop request ends it.
    if (targets.bottomToolbar != nullptr && targets.bottomToolbar->hasButton (kMidiLearnButtonId))
    {
        auto& button = targets.bottomToolbar->getButton (kMidiLearnButtonId);
        auto& pulse = button.painter->animations[LMXTextButton::Painter::flash];
        if (armed)
        {
            pulse.stopRequested.store (false);
            pulse.repeats.store (std::numeric_limits<int32_t>::max());
            button.flash();
        }
        else
        {
            pulse.repeats.store (0);
            pulse.stopRequested.store (true);
        }
    }

    if (targets.controls != nullptr)
        for (const auto& control : *targets.controls)
        {
            if (control == nullptr)
                continue;
            control->midiLearnActive = armed;
            control->setMouseClickGrabsKeyboardFocus (! refusesFocusOnClick (*control, armed));
            control->updateMouseCursor();
        }

    if (targets.sketchHost != nullptr)
        targets.sketchHost->setMidiLearnActive (armed);

    if (armed && overlay == nullptr && targets.rootLayer != nullptr)
        addOverlay (*targets.rootLayer);
    else if (! armed && overlay != nullptr)
        removeOverlay (targets.rootLayer);
}

void LMXMidiLearnMode::addOverlay (LMXMetaComponent& rootLayer)
{
    overlay = std::make_shared<LMXMidiLearnOverlay>();
    overlay->setBounds (0, 0, rootLayer.getWidth(), rootLayer.getHeight());
    // Added last, so it lies above every other layer.
    rootLayer.addChild (overlay);
}

void LMXMidiLearnMode::removeOverlay (LMXMetaComponent* rootLayer)
{
    if (rootLayer != nullptr)
    {
        auto& children = rootLayer->children;
        children.erase (std::remove (children.begin(), children.end(), std::static_pointer_cast<LMXComponent> (overlay)),
                        children.end());
        rootLayer->removeChildComponent (overlay.get());
    }
    else if (auto* parent = overlay->getParentComponent())
    {
        parent->removeChildComponent (overlay.get());
    }
    overlay.reset();
}

void LMXMidiLearnMode::fitOverlay (const Component& rootLayer)
{
    if (overlay != nullptr)
        overlay->setBounds (0, 0, rootLayer.getWidth(), rootLayer.getHeight());
}

//==============================================================================
void clearMidiAssignments (LMXAudioProcessor& processor, const std::vector<LMXMidiMap::key_type>& assignments)
{
    auto map = processor.pluginState.getMidiMap();
    bool removed = false;
    for (const auto& key : assignments)
        removed = map.erase (key) > 0 || removed;

    if (! removed)
        return;

    processor.pluginState.setMidiMap (map);
    // The audio thread takes the new map whole at its next block: nothing is copied,
    // allocated or dropped there.
    processor.publishMidiMapToAudio (map);
    processor.midiMapChanged.emit();
}

} // namespace juce
