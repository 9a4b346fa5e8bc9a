#include "processor/LMXAudioProcessor.h"

#include "product/QVRProduct.h"

namespace juce
{
namespace
{
    /** "HQ Mode" switches engines; a stray controller must never be able to do that. */
    constexpr int32_t kNotLearnable = static_cast<int32_t> (QVRPublicDSP::hqModeIndex);

    bool isParameterIndex (int index) { return index >= 0 && index < static_cast<int> (kNumParameters); }

    /** A learned assignment in one word, so that the callable carrying it to the message
        thread fits std::function's own storage and queuing it allocates nothing. */
    uint32_t packAssignment (MidiMessageType type, int number, int target)
    {
        return (static_cast<uint32_t> (type) & 0xffu)
             | ((static_cast<uint32_t> (number) & 0xffffu) << 8)
             | ((static_cast<uint32_t> (target) & 0xffu) << 24);
    }

    void unpackAssignment (uint32_t packed, MidiMessageType& type, int& number, int& target)
    {
        type = static_cast<MidiMessageType> (packed & 0xffu);
        number = static_cast<int> (static_cast<int16_t> ((packed >> 8) & 0xffffu));
        target = static_cast<int> ((packed >> 24) & 0xffu);
    }
}

//==============================================================================
bool LMXAudioProcessor::applyMidiMapping (const MidiEvent& event, ChangesBySample& changes, const LMXMidiMap& map)
{
    const auto found = map.find (event.key());
    if (found == map.end() || ! isParameterIndex (found->second))
        return false;

    return queueMidiChange (event, found->second, changes);
}

bool LMXAudioProcessor::queueMidiChange (const MidiEvent& event, int parameterIndex, ChangesBySample& changes)
{
    const auto index = static_cast<uint32_t> (parameterIndex);
    auto& parameter = *parameters[index];
    float plain = 0.0f;

    if (event.type == kMidiNote && parameter.getNumSteps() == 2)
    {
        // A key switches a two-step parameter: on while held, off when released.
        if (! event.isNote)
            return false;
        plain = event.isNoteOn ? 1.0f : 0.0f;
    }
    else if (event.type == kMidiNote && event.isNote && ! event.isNoteOn)
    {
        plain = 0.0f;
    }
    else
    {
        // The message's 0..1 spans the whole range, through the parameter's own mapping
        // (logarithmic for "Filter Freq").
        plain = legaliseParameterValue (index, denormaliseParameterValue (index, event.value));
    }

    if (! parameter.isValueAllowed (plain))
        return false;

    changes.add (event.sampleOffset, normaliseParameterValue (index, plain), parameterIndex);
    return true;
}

void LMXAudioProcessor::learnMidiAssignment (const MidiEvent& event, int32_t target, ChangesBySample& changes)
{
    if (event.type == kMidiOther || target == kNotLearnable || ! isParameterIndex (target))
        return;

    // The new map is built on the message thread from the plug-in state's map and comes back
    // through the map hand-over; the audio thread never copies or grows a map itself.
    const auto packed = packAssignment (event.type, event.number, target);
    asyncQueue.post ([this, packed] (LockFreeAsyncUpdateQueue*)
    {
        MidiMessageType type;
        int number = 0, parameterIndex = 0;
        unpackAssignment (packed, type, number, parameterIndex);
        storeLearnedAssignment (type, number, parameterIndex);
    });

    // The message just learned already moves its parameter in this block.
    queueMidiChange (event, target, changes);
}

void LMXAudioProcessor::storeLearnedAssignment (MidiMessageType type, int number, int target)
{
    auto map = pluginState.getMidiMap();
    map[{ type, number }] = target;
    pluginState.setMidiMap (map);
    audioMidiMap.publish (map);
    midiMapChanged.emit();
}

//==============================================================================
void LMXAudioProcessor::midiMapUpdated()
{
    audioMidiMap.publish (pluginState.getMidiMap());
    midiMapChanged.emit();
}

void LMXAudioProcessor::publishMidiMapToAudio (const LMXMidiMap& map)
{
    audioMidiMap.publish (map);
}

void LMXAudioProcessor::notifyHostOfMidiChanges()
{
    for (auto* parameter : parameters)
    {
        if (! parameter->takeHostNotifyPending())
            continue;

        parameter->beginGesture (LMXAudioParameter::kProgrammaticGesture);
        parameter->endGesture (LMXAudioParameter::kProgrammaticGesture);
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
    }
}

} // namespace juce
