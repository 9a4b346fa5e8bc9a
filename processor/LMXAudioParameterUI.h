#pragma once

#include <atomic>

namespace juce
{

/** What the editor reads of a parameter: its normalised value, and whether it changed
    since the editor last looked (with the value before the change, so that a control can
    animate from there).

    Threads: the editor's timer on the message thread reads; the parameter's setters raise
    `changedForUI` on whichever thread stores a value.
*/
class LMXAudioParameterUI
{
public:
    virtual ~LMXAudioParameterUI() = default;

    /** When the value changed since the last call: true, with the new and the previous
        normalised value. Otherwise false, and both outputs are left untouched. */
    virtual bool consumeChange (float& normalised, float& previousNormalised) = 0;

    /** The current normalised value. */
    virtual float getNormalisedValue() = 0;

protected:
    std::atomic<bool> changedForUI { false };
};

} // namespace juce
