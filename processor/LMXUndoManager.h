#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "processor/LMXUndoableAction.h"
#include "util/LMXSignals.h"

/** The undo history of one processor: a list of steps with a position. Steps before the
    position can be undone, steps from it on can be redone.

    The parameter manager records every finished gesture and preset change here, after the
    change happened. Whether a recorded action joins the newest step or opens a new one is
    the recorder's choice through `requestNewTransaction`; after an undo or a redo the next
    action always opens a new step, and recording discards every step that was undone.
    There is no limit on the number of steps.

    Thread: message thread only; nothing is locked.
*/
class LMXUndoManager
{
public:
    /** Milliseconds of wall-clock time. */
    using Clock = std::function<int64_t()>;

    /** The wall clock: seconds * 1000 + microseconds / 1000 of the time of day. */
    static int64_t wallClockMs();

    /** An empty history. The clock stamps new steps; tests pass their own. */
    explicit LMXUndoManager (Clock clock = wallClockMs);

    /** Releases every step and emits undoStateChanged (false, false). */
    virtual ~LMXUndoManager();

    LMXUndoManager (const LMXUndoManager&) = delete;
    LMXUndoManager& operator= (const LMXUndoManager&) = delete;

    //==============================================================================
    /** Takes the action, performs it first when asked, discards the redo steps and appends
        it to the newest step or to a new one. Always returns true. An allocation failure
        destroys the action and propagates. */
    bool perform (std::unique_ptr<LMXUndoableAction> action, bool performNow);

    /** Undoes the step before the position, its actions last first. False when there is
        nothing to undo. When an action refuses, the step stops there and the position stays. */
    bool undo();

    /** Redoes the step at the position, its actions first first. False when there is nothing
        to redo. When an action refuses, the step stops there and the position stays. */
    bool redo();

    //==============================================================================
    /** The next recorded action opens a new step. */
    void requestNewTransaction() noexcept { newTransaction = true; }

    /** When the newest performed step was opened (the step just before the position), or 0
        when nothing is performed. */
    int64_t getNewestPerformedStepTime() const noexcept;

    /** The current time on this history's clock. */
    int64_t nowMs() const { return clock(); }

    bool canUndo() const noexcept { return currentIndex != 0; }
    bool canRedo() const noexcept { return currentIndex < actionSets.size(); }
    std::size_t getNumSteps() const noexcept { return actionSets.size(); }

    //==============================================================================
    /** (canUndo, canRedo), after every change of the history. */
    LMXSignals::Signal<void (bool, bool)> undoStateChanged;

    /** The state the history describes changed: an action was recorded (its change has just
        happened), or a step was undone or redone at least in part. Not emitted when there was
        nothing to undo or redo, when the step's first action refused, or on destruction. */
    LMXSignals::Signal<void()> changeMade;

private:
    void emitState();

    std::vector<std::shared_ptr<LMXActionSet>> actionSets;
    std::size_t currentIndex = 0;
    bool newTransaction = true;
    Clock clock;
};
