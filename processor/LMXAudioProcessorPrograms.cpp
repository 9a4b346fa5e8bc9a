#include "processor/LMXAudioProcessor.h"

#include <algorithm>

#include "presets/LMXPresetController.h"

namespace juce
{
//==============================================================================
int LMXAudioProcessor::getNumPrograms()
{
    // Hosts cope badly with no program at all.
    return jmax (1, static_cast<int> (hostPrograms.size()));
}

const String LMXAudioProcessor::getProgramName (int index)
{
    if (hostPrograms.empty())
        return index == 0 ? String ("None") : String();

    return isPositiveAndBelow (index, static_cast<int> (hostPrograms.size())) ? hostPrograms[static_cast<std::size_t> (index)].name
                                                                               : String();
}

int LMXAudioProcessor::getCurrentProgram()
{
    return currentProgram.load (std::memory_order_relaxed);
}

void LMXAudioProcessor::setCurrentProgram (int index)
{
    if (! isPositiveAndBelow (index, static_cast<int> (hostPrograms.size())))
        return;

    if (MessageManager::existsAndIsCurrentThread())
    {
        // A choice still on its way from another thread is older than this one.
        requestedProgram.store (-1);
        applyProgram (index);
        return;
    }

    // JUCE's VST3 wrapper calls here from whatever thread the host sets its program-change
    // parameter on: Ardour turns a MIDI program change into that call on its audio thread, and
    // without an open editor its GUI thread is not JUCE's message thread either. The preset
    // library is the message thread's alone, and reaching that thread from here could lock or
    // allocate, so the choice waits for the next block (see processBlockInternal).
    requestedProgram.store (index);
}

//==============================================================================
void LMXAudioProcessor::applyProgram (int index)
{
    try
    {
        // The factory preset itself, where the library lists it now (a reload moves it, and a
        // user preset may carry the same uuid).
        const auto& uuid = hostPrograms[static_cast<std::size_t> (index)].uuid;
        const auto& presets = presetController->getPresets();
        const auto found = std::find_if (presets.begin(), presets.end(), [&uuid] (const LMXPresetRecord& preset)
                                         { return preset.source == kFactoryPresetSource && preset.uuid == uuid; });
        if (found == presets.end())
            return;

        // As the LV2 binding applies a host's preset: without an open editor nothing has compared
        // the values with the current preset since they last moved, and the controller applies
        // the current preset again only when they differ.
        presetController->updateModifiedState ({}, {});
        presetController->selectPreset (static_cast<uint32_t> (found - presets.begin()), true, true);
    }
    catch (...)
    {
        // Nothing of a program choice leaves a host callback; what was set before stays.
    }
}

void LMXAudioProcessor::applyRequestedProgram()
{
    // Cleared before the choice is taken: a choice made after this is queued again.
    requestedProgramQueued.store (false);
    if (const auto index = requestedProgram.exchange (-1); index >= 0)
        applyProgram (index);
}

void LMXAudioProcessor::followCurrentPreset (const String& uuid)
{
    for (std::size_t i = 0; i < hostPrograms.size(); ++i)
    {
        if (hostPrograms[i].uuid == uuid)
        {
            currentProgram.store (static_cast<int> (i), std::memory_order_relaxed);
            return;
        }
    }
}

} // namespace juce
