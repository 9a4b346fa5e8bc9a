#pragma once

#include <cstdint>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/LMXUndoablePresetState.h"

/** Normalised values of some or all parameters, with the preset they belonged to.

    The two sides of an undo step and the A/B slots are snapshots. Restoring one sets the
    recorded values as if the host had set them (listeners and the host are told, no gesture
    is opened, so nothing new is recorded) and puts the preset selection back.

    Thread: message thread.
*/
class StateSnapshot
{
public:
    struct Entry
    {
        int32_t index = 0;
        float value = 0.0f;   // normalised
    };

    StateSnapshot (juce::AudioProcessor& processor, std::weak_ptr<LMXUndoablePresetState> presetController);

    /** Records all parameters in index order, the preset uuid and the preset's modified flag
        (true when there is no preset controller). */
    void capture (const juce::String& presetUuid);

    /** Sets every recorded value, then restores the preset selection: the recorded preset
        when there is a uuid, otherwise only its modified flag. */
    void restore() const;

    /** Appends one entry. */
    void addValue (int32_t index, float normalised) { values.add ({ index, normalised }); }

    /** The entry of an index, or null. */
    Entry* findEntry (int32_t index);
    bool hasEntry (int32_t index) const;

    /** Same indices with equal values, in the same order. */
    bool hasSameValues (const StateSnapshot& other) const;

    /** The preset controller's modified flag now, or true without a controller. */
    bool readPresetModified() const;

    const juce::Array<Entry>& getValues() const noexcept { return values; }
    const juce::String& getPresetUuid() const noexcept { return presetUuid; }
    bool getPresetModified() const noexcept { return presetModified; }
    void setPresetModified (bool modified) noexcept { presetModified = modified; }

private:
    juce::AudioProcessor* processor;
    juce::Array<Entry> values;
    juce::String presetUuid;
    bool presetModified = true;
    std::weak_ptr<LMXUndoablePresetState> presetController;
};
