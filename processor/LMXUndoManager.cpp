/*
 * Keeps the undo steps in one vector split by currentIndex: steps below it are performed, steps
 * from it on are undone. Recording cuts off the undone tail and appends, while undo and redo run
 * one step's actions and then move the index by one. All three emit undoStateChanged before
 * changeMade, so listeners to the latter find the index already settled.
 */
#include "processor/LMXUndoManager.h"

#include <chrono>
#include <utility>

int64_t LMXUndoManager::wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (system_clock::now().time_since_epoch()).count();
}

LMXUndoManager::LMXUndoManager (Clock c) : clock (std::move (c))
{
    actionSets.reserve (1000);
}

LMXUndoManager::~LMXUndoManager()
{
    actionSets.clear();
    currentIndex = 0;
    newTransaction = true;
    undoStateChanged.emit (false, false);
}

bool LMXUndoManager::perform (std::unique_ptr<LMXUndoableAction> ownedAction, bool performNow)
{
    std::shared_ptr<LMXUndoableAction> action (std::move (ownedAction));

    if (performNow)
        action->perform();

    // With five steps and currentIndex at 3, this drops steps 3 and 4, which started from a state
    // that the new action has replaced.
    actionSets.erase (actionSets.begin() + static_cast<std::ptrdiff_t> (currentIndex), actionSets.end());

    if (actionSets.empty() || newTransaction)
    {
        auto step = std::make_shared<LMXActionSet>();
        step->createdMs = clock();
        actionSets.push_back (std::move (step));
    }

    newTransaction = false;
    actionSets.back()->actions.push_back (std::move (action));
    currentIndex = actionSets.size();

    emitState();
    changeMade.emit();
    return true;
}

bool LMXUndoManager::undo()
{
    if (actionSets.empty() || currentIndex == 0)
        return false;

    // Kept alive for the call, whatever the actions do to the history.
    const auto step = actionSets[currentIndex - 1];

    bool allUndone = true;
    bool anyUndone = false;
    for (auto it = step->actions.rbegin(); it != step->actions.rend(); ++it)
    {
        if (! (*it)->undo())
        {
            allUndone = false;
            break;
        }
        anyUndone = true;
    }

    // The index moves only after a complete step, so a refused step is still the one the next undo
    // starts on.
    if (allUndone)
        --currentIndex;

    newTransaction = true;
    emitState();
    // Actions reverted before a refusal stay reverted, so the change is announced even when the
    // index did not move.
    if (anyUndone)
        changeMade.emit();
    return true;
}

bool LMXUndoManager::redo()
{
    if (actionSets.empty() || currentIndex >= actionSets.size())
        return false;

    const auto step = actionSets[currentIndex];

    bool allPerformed = true;
    bool anyPerformed = false;
    for (const auto& action : step->actions)
    {
        if (! action->perform())
        {
            allPerformed = false;
            break;
        }
        anyPerformed = true;
    }

    if (allPerformed)
        ++currentIndex;

    newTransaction = true;
    emitState();
    if (anyPerformed)
        changeMade.emit();
    return true;
}

int64_t LMXUndoManager::getNewestPerformedStepTime() const noexcept
{
    // Without the check, index 0 would wrap around, since the type is unsigned.
    return currentIndex == 0 ? 0 : actionSets[currentIndex - 1]->createdMs;
}

void LMXUndoManager::emitState()
{
    undoStateChanged.emit (canUndo(), canRedo());
}
