/*
 * Exercises an undo history that groups actions into steps and moves back and forth one step at a
 * time. LoggingAction writes each call into a shared log, which shows what ran and in which order,
 * while StateLog keeps the pairs sent by undoStateChanged. An action joins the newest step unless
 * a new transaction was requested or an undo came before it. The last tests count changeMade
 * emissions and look at what a manager still reports while it is destroyed.
 */
#include "processor/LMXUndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

/** An action that writes what it does into a shared log and may refuse. */
class LoggingAction : public LMXUndoableAction
{
public:
    // The flag affects undo alone; perform succeeds either way. The log is held by reference and
    // must outlive the action, which the manager owns.
    LoggingAction (Log& l, std::string n, bool refuseUndo = false) : log (l), name (std::move (n)), refusesUndo (refuseUndo) {}

    bool perform() override { log.push_back ("do " + name); return true; }
    bool undo() override
    {
        // Logged before the answer, so a refused attempt still shows up in the log.
        log.push_back ("undo " + name);
        return ! refusesUndo;
    }

private:
    Log& log;
    std::string name;
    bool refusesUndo;
};

/** Records every undoStateChanged emission. */
class StateLog : public LMXSignals::Trackable
{
public:
    void onState (bool canUndo, bool canRedo) { states.emplace_back (canUndo, canRedo); }
    std::vector<std::pair<bool, bool>> states;
};

class UndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { manager.undoStateChanged.connect (&stateLog, &StateLog::onState); }

    // Passes false to perform, so the action enters the history without running and leaves no "do"
    // line in the log.
    void record (const std::string& name, bool newStep = false)
    {
        if (newStep)
            manager.requestNewTransaction();
        manager.perform (std::make_unique<LoggingAction> (log, name), false);
    }

    // The log and stateLog stand before the manager because members are destroyed in reverse
    // order: the manager emits once more while it goes away, and stateLog must still exist then.
    Log log;
    StateLog stateLog;
    int64_t now = 1000;
    // The clock reads now through this at each call, so a test sets the time by assigning to now.
    LMXUndoManager manager { [this] { return now; } };
};

TEST_F (UndoManagerTest, FreshHistoryHasNothingToUndoOrRedo)
{
    EXPECT_FALSE (manager.undo());
    EXPECT_FALSE (manager.redo());
    // An undo or redo that finds nothing must stay silent as well as return false.
    EXPECT_TRUE (stateLog.states.empty());

    record ("a");
    EXPECT_EQ (manager.getNumSteps(), 1u);
    ASSERT_EQ (stateLog.states.size(), 1u);
    EXPECT_EQ (stateLog.states.back(), std::make_pair (true, false));
    EXPECT_TRUE (log.empty());   // recorded, not performed
}

TEST_F (UndoManagerTest, PerformNowAppliesTheAction)
{
    manager.perform (std::make_unique<LoggingAction> (log, "a"), true);
    EXPECT_EQ (log, (Log { "do a" }));
}

TEST_F (UndoManagerTest, ActionsOfOneStepUndoTogetherLastFirst)
{
    record ("a");
    record ("b");
    EXPECT_EQ (manager.getNumSteps(), 1u);

    EXPECT_TRUE (manager.undo());
    EXPECT_EQ (log, (Log { "undo b", "undo a" }));
    EXPECT_EQ (stateLog.states.back(), std::make_pair (false, true));

    EXPECT_TRUE (manager.redo());
    EXPECT_EQ (log, (Log { "undo b", "undo a", "do a", "do b" }));
    EXPECT_EQ (stateLog.states.back(), std::make_pair (true, false));
}

TEST_F (UndoManagerTest, NewActionDiscardsTheUndoneSteps)
{
    record ("a", true);
    record ("b", true);
    record ("c", true);
    ASSERT_EQ (manager.getNumSteps(), 3u);

    // After two undos only "a" is still performed. Recording "d" throws away "b" and "c", which
    // leaves the two steps "a" and "d".
    manager.undo();
    manager.undo();
    record ("d");   // no request: an undo already asked for a new step
    EXPECT_EQ (manager.getNumSteps(), 2u);
    EXPECT_FALSE (manager.redo());

    log.clear();
    manager.undo();
    EXPECT_EQ (log, (Log { "undo d" }));
}

TEST_F (UndoManagerTest, StepsRecordWhenTheyWereOpened)
{
    EXPECT_EQ (manager.getNewestPerformedStepTime(), 0);
    record ("a", true);
    now = 1700;
    record ("b");    // joins the step opened at 1000
    EXPECT_EQ (manager.getNewestPerformedStepTime(), 1000);
    record ("c", true);
    EXPECT_EQ (manager.getNewestPerformedStepTime(), 1700);

    // "c" can still be redone, but the newest performed step is again the one opened at 1000.
    manager.undo();
    EXPECT_EQ (manager.getNewestPerformedStepTime(), 1000);
}

TEST_F (UndoManagerTest, RefusingActionStopsItsStepAndKeepsThePosition)
{
    manager.perform (std::make_unique<LoggingAction> (log, "a"), false);
    manager.perform (std::make_unique<LoggingAction> (log, "b", true), false);
    manager.perform (std::make_unique<LoggingAction> (log, "c"), false);

    // The undo runs from "c" back to "b", stops there and never reaches "a". It still returns
    // true, and the position stays, so the step counts as performed.
    EXPECT_TRUE (manager.undo());
    EXPECT_EQ (log, (Log { "undo c", "undo b" }));
    EXPECT_TRUE (manager.canUndo());
    EXPECT_FALSE (manager.canRedo());
}

TEST_F (UndoManagerTest, ChangeMadeFollowsEveryChangeOfStateAndNothingElse)
{
    int changes = 0;
    manager.changeMade.connect ([&changes] { ++changes; });

    // Each step of the session, in order, with the emissions it must bring.
    const struct
    {
        const char* what;
        // All rows work on one manager, so each starts from the history the rows above it left.
        std::function<void()> step;
        int changes;
    } session[] = {
        { "undo of an empty history", [&] { manager.undo(); }, 0 },
        { "redo of an empty history", [&] { manager.redo(); }, 0 },
        { "an action recorded", [&] { record ("a", true); }, 1 },
        { "an action joining that step", [&] { record ("b"); }, 1 },
        { "an action performed now", [&] { manager.perform (std::make_unique<LoggingAction> (log, "c"), true); }, 1 },
        { "undo", [&] { manager.undo(); }, 1 },
        { "redo", [&] { manager.redo(); }, 1 },
        { "redo with nothing undone", [&] { manager.redo(); }, 0 },
        { "undo of a step whose last action refuses", [&] {
              record ("d", true);
              manager.perform (std::make_unique<LoggingAction> (log, "e", true), false);
              // The two recordings above emit as well; the reset leaves only what the undo emits.
              // "e" refuses first, so nothing was undone and the count stays 0.
              changes = 0;
              manager.undo();
          }, 0 },
        { "undo of a step that refuses after its last action was undone", [&] {
              record ("f", true);
              manager.perform (std::make_unique<LoggingAction> (log, "g", true), false);
              // "h" is undone before "g" refuses, so something did change and one emission is due
              // even though the step was not completed.
              record ("h");
              changes = 0;
              manager.undo();
          }, 1 },
    };

    for (const auto& s : session)
    {
        changes = 0;
        s.step();
        EXPECT_EQ (changes, s.changes) << s.what;
    }
}

TEST (LMXUndoManager, DestructionReportsAnEmptyHistory)
{
    // Declared outside the block so that it outlives the manager, whose destructor emits to it.
    StateLog stateLog;
    Log log;
    {
        LMXUndoManager manager;
        manager.undoStateChanged.connect (&stateLog, &StateLog::onState);
        manager.perform (std::make_unique<LoggingAction> (log, "a"), false);
    }
    // One emission comes from the recorded action, the other from the destructor.
    ASSERT_EQ (stateLog.states.size(), 2u);
    EXPECT_EQ (stateLog.states.back(), std::make_pair (false, false));
}

TEST (LMXUndoManager, DestructionIsNoChangeOfState)
{
    // The processor reports every change to the host; a history going away with its
    // processor is none.
    int changes = 0;
    Log log;
    {
        LMXUndoManager manager;
        manager.changeMade.connect ([&changes] { ++changes; });
        manager.perform (std::make_unique<LoggingAction> (log, "a"), false);
        // Drops the emission of the recorded action, so that only the destructor could raise the
        // count.
        changes = 0;
    }
    EXPECT_EQ (changes, 0);
}
} // namespace
