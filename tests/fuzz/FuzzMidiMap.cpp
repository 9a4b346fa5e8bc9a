// The MIDI map as a restored state carries it: any text in the attribute "MidiMap". Reading it
// must never fail; what was read must write back into a text that reads as the same map; and
// the audio thread must take and apply such a map for every message without harm.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "processor/LMXAudioProcessor.h"
#include "processor/LMXPluginState.h"
#include "util/QVRUtf8.h"

namespace
{
juce::LMXAudioProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    qvr_fuzz::privateHome();
    processor = new juce::LMXAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Attribute texts reach the plug-in state only as well-formed UTF-8 (the state reader
    // refuses anything else), so only such texts are attribute texts here.
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    if (! QVRUtf8::isValid (text))
        return 0;

    // As a restore brings it: a replaced element, whose map is read on first use.
    juce::XmlElement restored (LMXPluginState::kTagName);
    restored.setAttribute (LMXPluginState::kMidiMapAttribute, juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    LMXPluginState state;
    state.replaceWith (restored);
    const auto map = state.getMidiMap();

    // Written and read again, the map is the same.
    state.setMidiMap (map);
    juce::XmlElement again (state.getXml());
    LMXPluginState second;
    second.replaceWith (again);
    qvr_fuzz::require (second.getMidiMap() == map);

    // The audio thread: every key of the map, at both ends of the value range.
    ChangesBySample changes;
    for (const auto& [key, index] : map)
    {
        for (const float value : { 0.0f, 1.0f })
        {
            MidiEvent event;
            event.type = key.first;
            event.number = key.second;
            event.value = value;
            event.isNote = key.first == kMidiNote;
            event.isNoteOn = event.isNote && value > 0.0f;
            changes.clear();
            (void) processor->applyMidiMapping (event, changes, map);
        }
    }
    return 0;
}
