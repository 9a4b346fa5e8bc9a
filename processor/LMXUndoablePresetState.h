#pragma once

#include <juce_core/juce_core.h>

/** What undo steps and A/B snapshots need of the preset controller: which preset is current
    and whether the parameters still match it. The preset controller implements it; the
    parameter manager and its snapshots hold it weakly, so a restore after the controller
    is gone restores parameter values only.

    Thread: message thread.
*/
class LMXUndoablePresetState
{
public:
    virtual ~LMXUndoablePresetState() = default;

    /** Whether the parameters differ from the current preset. */
    virtual bool isPresetModified() const = 0;

    /** Stores the modified flag and tells its listeners (`modifiedChanged`). */
    virtual void setPresetModified (bool modified) = 0;

    /** Makes the preset with this uuid current again without applying its values, with the
        given modified flag. Nothing happens for a uuid that names no preset. */
    virtual void restoreCurrentPreset (const juce::String& uuid, bool modified) = 0;
};
