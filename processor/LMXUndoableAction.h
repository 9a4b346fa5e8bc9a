#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/** One change that the undo history can revert and apply again. The change has already
    happened when it is recorded, so `perform` is used for redo.

    Thread: message thread.
*/
class LMXUndoableAction
{
public:
    virtual ~LMXUndoableAction() = default;

    /** Applies the change; false when it could not be applied. */
    virtual bool perform() = 0;

    /** Reverts the change; false when it could not be reverted. */
    virtual bool undo() = 0;
};

/** One undo step: the actions that are undone and redone together, and when it was opened. */
struct LMXActionSet
{
    /** In recording order. */
    std::vector<std::shared_ptr<LMXUndoableAction>> actions;
    /** Wall-clock time when the step was opened, in milliseconds. */
    int64_t createdMs = 0;
};
