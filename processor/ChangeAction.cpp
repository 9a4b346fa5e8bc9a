/*
 * Replays or reverts a parameter change by restoring a stored snapshot.
 */
#include "processor/ChangeAction.h"

// The weak pointer by itself does not keep the controller alive.
ChangeAction::ChangeAction (juce::AudioProcessor& processor, std::weak_ptr<LMXUndoablePresetState> presetController)
    : before (processor, presetController), after (processor, presetController)
{
}

bool ChangeAction::perform()
{
    after.restore();
    return true;
}

bool ChangeAction::undo()
{
    before.restore();
    return true;
}
