/*
 * Copies normalised parameter values out of a processor and writes them back later, together with
 * the preset selection. The preset controller is held weakly and locked at each use, so a snapshot
 * may outlive it, whereas the processor is a plain pointer and must outlive the snapshot.
 */
#include "processor/StateSnapshot.h"

#include <algorithm>

#include "product/QVRParameterSpec.h"

StateSnapshot::StateSnapshot (juce::AudioProcessor& p, std::weak_ptr<LMXUndoablePresetState> controller)
    : processor (&p), presetController (std::move (controller))
{
}

void StateSnapshot::capture (const juce::String& uuid)
{
    // Entries are appended without clearing, so capture expects a snapshot that holds none yet.
    const auto& parameters = processor->getParameters();
    for (int i = 0; i < static_cast<int> (kNumParameters) && i < parameters.size(); ++i)
        addValue (i, parameters[i]->getValue());

    presetUuid = uuid;
    presetModified = readPresetModified();
}

void StateSnapshot::restore() const
{
    const auto& parameters = processor->getParameters();
    for (const auto& entry : values)
    {
        // A JUCE array returns null for an index out of range, so such an entry is skipped.
        if (auto* parameter = parameters[entry.index])
        {
            parameter->setValue (entry.value);
            parameter->sendValueChangedMessageToListeners (entry.value);
        }
    }

    // The preset comes after the values, so the recorded flag overrides whatever listeners made of
    // it during the loop.
    const auto controller = presetController.lock();
    if (controller == nullptr)
        return;

    if (presetUuid.isNotEmpty())
        controller->restoreCurrentPreset (presetUuid, presetModified);
    else if (controller->isPresetModified() != presetModified)
        controller->setPresetModified (presetModified);
}

// The pointer goes into the array's storage, so a later addValue may invalidate it.
StateSnapshot::Entry* StateSnapshot::findEntry (int32_t index)
{
    for (auto& entry : values)
        if (entry.index == index)
            return &entry;
    return nullptr;
}

bool StateSnapshot::hasEntry (int32_t index) const
{
    return std::any_of (values.begin(), values.end(), [index] (const Entry& e) { return e.index == index; });
}

bool StateSnapshot::hasSameValues (const StateSnapshot& other) const
{
    if (values.size() != other.values.size())
        return false;

    // Compared position by position and exactly: indices 0, 1 against 1, 0 count as different.
    for (int i = 0; i < values.size(); ++i)
        if (values.getReference (i).index != other.values.getReference (i).index
            || values.getReference (i).value != other.values.getReference (i).value)
            return false;

    return true;
}

bool StateSnapshot::readPresetModified() const
{
    const auto controller = presetController.lock();
    return controller == nullptr || controller->isPresetModified();
}
