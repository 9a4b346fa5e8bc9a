#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include <juce_core/juce_core.h>

#include "product/QVRParameterSpec.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

/** Kind of MIDI message that a MIDI map entry listens to. The channel plays no part. */
enum MidiMessageType : int32_t
{
    kMidiPitchBend = 0,    // number is always -1
    kMidiController = 1,   // number is the controller number
    kMidiNote = 2,         // note on, note off or polyphonic key pressure; number is the key
    kMidiOther = 3         // any other message; number 0; never learned
};

/** {kind, number} -> parameter index. Entries whose index lies outside 0..17 are kept but
    never drive a parameter. */
using LMXMidiMap = std::map<std::pair<MidiMessageType, int>, int>;

/** The framework's own part of the host state: one XML element "PluginState".

    Its attributes record the last selected preset ("LastPresetRecorded"), the version that
    created the instance ("InstantiationVersion"), the parameter locks
    ("ParameterLockStates", compact JSON), the MIDI map ("MidiMap", compact JSON) and the
    advanced pane ("AdvancedPaneOpen", "AdvancedPaneIsOpen"). The preset controller, the
    editor and the MIDI map write their attributes as they change, so a save always holds
    the current form; a restore replaces the element as a whole.

    A new state already holds the attributes of a new instance: no recorded preset, this
    version, and all 18 locks off.

    Thread: message thread only. The audio thread reaches the MIDI map through the rings.
*/
class LMXPluginState : public LMXSignals::Trackable
{
public:
    /** Tag of the element, also the child element's tag in the host document. */
    static constexpr const char* kTagName = "PluginState";
    /** Version written into a restored element that does not record one: the states of
        versions before this attribute existed. */
    static constexpr const char* kUnrecordedVersion = "3.6.4";

    /** The attributes, for the readers that take them from the element. */
    static constexpr const char* kLastPresetAttribute = "LastPresetRecorded";
    static constexpr const char* kVersionAttribute = "InstantiationVersion";
    static constexpr const char* kLockStatesAttribute = "ParameterLockStates";
    static constexpr const char* kMidiMapAttribute = "MidiMap";

    /** The element of a new instance. */
    LMXPluginState();
    ~LMXPluginState() override;

    //==============================================================================
    /** Records the uuid of the selected preset. */
    void setLastPresetRecorded (const juce::String& uuid);

    /** Writes the 18 lock flags, by parameter index, as a JSON object with keys "0".."17";
        emits `edited` when a flag changed. */
    void setParameterLockStates (const std::array<bool, kNumParameters>& locked);

    /** Writes the 18 lock flags as setParameterLockStates does, but emits nothing: for the
        editor's correction of a stored list that holds a lock its control refuses. That is no
        change of the user's, and the host's saved copy is not out of date for it: the same
        list restored is corrected the same way. */
    void correctParameterLockStates (const std::array<bool, kNumParameters>& accepted);

    /** The MIDI map, parsed from "MidiMap" on first use and cached until the state is
        replaced. Text that is not a map yields the entries read before the first element
        that is not one (possibly none); never throws on bad text. */
    LMXMidiMap getMidiMap();

    /** Writes the map as compact JSON into "MidiMap" and caches it; emits `edited` when the
        map changed. */
    void setMidiMap (const LMXMidiMap& map);

    //==============================================================================
    /** Replaces the element with a restored one, filling in a missing or empty
        "InstantiationVersion", drops the cached MIDI map and emits `stateReplaced`. */
    void replaceWith (const juce::XmlElement& restored);

    /** The element, for the host document and for readers of the other attributes. */
    const juce::XmlElement& getXml() const noexcept { return xml; }

    /** The element, for the writers of the attributes that have no setter here (the editor's
        advanced pane). Writing "MidiMap" here bypasses the cache: use setMidiMap. */
    juce::XmlElement& getXml() noexcept { return xml; }

    //==============================================================================
    /** Emitted by replaceWith after the element was replaced. */
    LMXSignals::Signal<void()> stateReplaced;

    /** The locks or the MIDI map now differ from what they were, so the host's saved copy of
        the state is out of date. The user changes them (a lock toggled, every lock cleared by
        a reset, an assignment learned or removed). Not emitted by replaceWith, by the
        correction of the locks (correctParameterLockStates), by the recording of the selected
        preset (a selection reaches the host through the undo history) or by writes through
        getXml. */
    LMXSignals::Signal<void()> edited;

private:
    /** The lock flags as "ParameterLockStates" holds them. */
    static juce::String lockStatesText (const std::array<bool, kNumParameters>& locked);

    /** Writes an attribute and emits `edited` when its text changed. */
    void setAttributeAndTell (const char* name, const juce::String& text);

    juce::XmlElement xml { kTagName };
    QVRChecked<LMXMidiMap> midiMapCache;

    JUCE_DECLARE_NON_COPYABLE (LMXPluginState)
};
