#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "editor/LMXMidiLearnOverlay.h"
#include "processor/LMXPluginState.h"

class LMXSketchPublic;

namespace juce
{
class LMXAudioProcessor;
class LMXControl;
class LMXMetaComponent;
class LMXToolbar;

/** The editor's side of MIDI learn: arming and disarming it everywhere it shows, and the glowing
    overlay while it is armed.

    While armed, the processor assigns the next unmapped controller message to the parameter
    whose control has the keyboard focus; a click on a control only focuses it (so it becomes
    the learn target) and changes no value, except that "HQ Mode", which cannot be learned,
    takes no focus by a click. The bottom toolbar's MIDI-learn button pulses, the sketches drop
    their own value changes, and a pink frame glows around the editor.

    An editor closed while armed disarms the processor when it goes (this object's destructor):
    otherwise the next controller would bind to the last focused parameter with no editor
    showing that learning was on. A new editor always starts disarmed.

    Threads: message thread. The processor's armed flag and target are atomics the audio thread
    reads once per block.
*/
class LMXMidiLearnMode
{
public:
    /** What the mode shows itself in; any of them may be missing (null). */
    struct Targets
    {
        const std::vector<std::shared_ptr<LMXControl>>* controls = nullptr;
        LMXToolbar* bottomToolbar = nullptr;
        LMXSketchPublic* sketchHost = nullptr;
        LMXMetaComponent* rootLayer = nullptr;
    };

    /** The element of the bottom toolbar that pulses while armed. */
    static constexpr int32_t kMidiLearnButtonId = 19;

    /** Disarmed, without an overlay. Writes nothing to the processor. */
    explicit LMXMidiLearnMode (LMXAudioProcessor& processor);

    /** Disarms the processor (armed flag cleared, no target) when this mode armed it. */
    ~LMXMidiLearnMode();

    LMXMidiLearnMode (const LMXMidiLearnMode&) = delete;
    LMXMidiLearnMode& operator= (const LMXMidiLearnMode&) = delete;

    /** Flips the mode: the processor's flag, the toolbar button's pulse, every control's
        learn flag, focus-on-click rule and cursor, the sketch host's flag, and the overlay
        (created as the root layer's last child over its whole area, or removed from it). */
    void toggle (const Targets& targets);

    bool isArmed() const noexcept { return armed; }

    /** The overlay while armed; null while disarmed. */
    const std::shared_ptr<LMXMidiLearnOverlay>& getOverlay() const noexcept { return overlay; }

    /** Gives the overlay the root layer's whole area again (after a resize or a window-scale
        change). Nothing while disarmed. */
    void fitOverlay (const Component& rootLayer);

    /** Whether a click on the control must not take the keyboard focus: with double-click
        entry (a single click never focuses), or while armed for "HQ Mode". */
    static bool refusesFocusOnClick (const LMXControl& control, bool midiLearnArmed);

private:
    void addOverlay (LMXMetaComponent& rootLayer);
    void removeOverlay (LMXMetaComponent* rootLayer);

    LMXAudioProcessor& processor;
    bool armed = false;
    std::shared_ptr<LMXMidiLearnOverlay> overlay;
};

/** Removes assignments from the processor's MIDI map: the plug-in state keeps the map that
    remains, the audio thread receives it through the processor's map hand-over (built here,
    swapped in with one atomic exchange at its next block, never copied there), and
    `midiMapChanged` tells the editor. Keys the map does not hold are ignored; when none of
    them is held nothing changes. Message thread. */
void clearMidiAssignments (LMXAudioProcessor& processor, const std::vector<LMXMidiMap::key_type>& assignments);

} // namespace juce
