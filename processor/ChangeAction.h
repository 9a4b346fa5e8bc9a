#pragma once

#include <memory>

#include "processor/LMXUndoableAction.h"
#include "processor/StateSnapshot.h"

/** One recorded change of parameters: their values before and after, each with its preset
    selection. Undo restores `before`, redo restores `after`.

    Thread: message thread.
*/
class ChangeAction : public LMXUndoableAction
{
public:
    /** Both sides start empty, without a preset uuid. */
    ChangeAction (juce::AudioProcessor& processor, std::weak_ptr<LMXUndoablePresetState> presetController);

    bool perform() override;
    bool undo() override;

    StateSnapshot before;
    StateSnapshot after;
};
