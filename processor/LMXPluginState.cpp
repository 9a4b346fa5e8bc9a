#include "processor/LMXPluginState.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "product/QVRProductConstants.h"
#include "util/QVRJsonNumbers.h"

namespace
{
    /** The elements a stored map is read from: an array's elements, an object's member values
        in key order, no element for null, and any other value as the one element. */
    std::vector<const nlohmann::json*> mapElements (const nlohmann::json& root)
    {
        std::vector<const nlohmann::json*> elements;

        if (root.is_null())
            return elements;

        if (root.is_array() || root.is_object())
        {
            for (const auto& element : root)
                elements.push_back (&element);
            return elements;
        }

        elements.push_back (&root);
        return elements;
    }

    LMXMidiMap parseMidiMap (const juce::String& text)
    {
        LMXMidiMap map;
        if (text.isEmpty())
            return map;

        const auto root = nlohmann::json::parse (text.toStdString(), nullptr, false);
        if (root.is_discarded())
            return map;

        // Entries read before the first malformed element stay: a partly damaged map still
        // gives the user the assignments that survived.
        for (const auto* element : mapElements (root))
        {
            if (! element->is_array() || element->size() < 2)
                break;

            const auto& key = (*element)[0];
            if (! key.is_array() || key.size() < 2)
                break;

            const auto kind = QVRJsonNumbers::toTruncatedInt32 (key[0]);
            const auto number = QVRJsonNumbers::toTruncatedInt32 (key[1]);
            const auto index = QVRJsonNumbers::toTruncatedInt32 ((*element)[1]);
            if (! kind || ! number || ! index)
                break;

            map[{ static_cast<MidiMessageType> (*kind), *number }] = *index;
        }

        return map;
    }
}

//==============================================================================
LMXPluginState::LMXPluginState()
{
    xml.setAttribute (kLastPresetAttribute, juce::String());
    xml.setAttribute (kVersionAttribute, juce::String (kProductVersion));

    std::array<bool, kNumParameters> noLocks {};
    setParameterLockStates (noLocks);
}

LMXPluginState::~LMXPluginState() = default;

void LMXPluginState::setLastPresetRecorded (const juce::String& uuid)
{
    xml.setAttribute (kLastPresetAttribute, uuid);
}

void LMXPluginState::setParameterLockStates (const std::array<bool, kNumParameters>& locked)
{
    setAttributeAndTell (kLockStatesAttribute, lockStatesText (locked));
}

void LMXPluginState::correctParameterLockStates (const std::array<bool, kNumParameters>& accepted)
{
    xml.setAttribute (kLockStatesAttribute, lockStatesText (accepted));
}

juce::String LMXPluginState::lockStatesText (const std::array<bool, kNumParameters>& locked)
{
    // nlohmann's objects keep their keys sorted as text, which gives the stored order
    // "0", "1", "10" ... "17", "2" ... "9".
    auto locks = nlohmann::json::object();
    for (std::size_t i = 0; i < kNumParameters; ++i)
        locks[std::to_string (i)] = locked[i];

    return juce::String (locks.dump());
}

LMXMidiMap LMXPluginState::getMidiMap()
{
    if (! midiMapCache.isValid())
        midiMapCache.set (parseMidiMap (xml.getStringAttribute (kMidiMapAttribute)));

    return midiMapCache.value;
}

void LMXPluginState::setMidiMap (const LMXMidiMap& map)
{
    auto entries = nlohmann::json::array();
    for (const auto& [key, index] : map)
    {
        const auto kind = static_cast<int32_t> (key.first);
        const auto number = static_cast<int32_t> (key.second);
        entries.push_back (nlohmann::json::array ({ nlohmann::json::array ({ kind, number }),
                                                   static_cast<uint32_t> (index) }));
    }

    midiMapCache.set (map);
    setAttributeAndTell (kMidiMapAttribute, juce::String (entries.dump()));
}

void LMXPluginState::setAttributeAndTell (const char* name, const juce::String& text)
{
    // The same text written again (a lock already off cleared, an assignment learned anew)
    // changes nothing the host would save.
    if (xml.hasAttribute (name) && xml.getStringAttribute (name) == text)
        return;

    xml.setAttribute (name, text);
    edited.emit();
}

void LMXPluginState::replaceWith (const juce::XmlElement& restored)
{
    juce::XmlElement copy (restored);
    if (copy.getStringAttribute (kVersionAttribute).isEmpty())
        copy.setAttribute (kVersionAttribute, juce::String (kUnrecordedVersion));

    midiMapCache = {};
    xml = copy;
    stateReplaced.emit();
}
