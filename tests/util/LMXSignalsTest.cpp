/*
 * Checks signals whose connections are tied to the lifetime of their receivers. Most tests connect
 * receivers that write to one log, emit, and compare the log, which shows both who was called and
 * in what order. The harder cases change the connection list from inside a running slot, by
 * connecting, disconnecting, destroying the receiver or emitting again. A disconnected entry is
 * expected to stay listed, detached, which lets tests look connections up by position, while the
 * last test limits how many such entries pile up.
 */
#include "util/LMXSignals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

/** A receiver that writes what it hears into a shared log. */
class Listener : public LMXSignals::Trackable
{
public:
    // Keeps a reference, so the log must be declared before its listeners and outlive them.
    Listener (Log& sharedLog, std::string listenerName) : log (sharedLog), name (std::move (listenerName)) {}

    void onNothing() { log.push_back (name); }
    void onInt (int value) { log.push_back (name + ":" + std::to_string (value)); }
    void onIntFloat (int value, float amount) { log.push_back (name + ":" + std::to_string (value) + "/" + std::to_string (int (amount * 10))); }
    void onIntFlag (int value, bool flag) { log.push_back (name + ":" + std::to_string (value) + (flag ? "+" : "-")); }
    void onConst() const { log.push_back (name + ":const"); }

    std::size_t numTracked() const { return trackedConnections().size(); }

    Log& log;
    std::string name;
};

/** A receiver whose slot runs an action given by the test. */
class Actor : public LMXSignals::Trackable
{
public:
    std::function<void()> action;
    int calls = 0;

    void act()
    {
        // Counted before the action runs, so that an action can tell its first call from later
        // ones. Nothing may follow action(), which can destroy this receiver.
        ++calls;
        if (action)
            action();
    }
};

using VoidSignal = LMXSignals::Signal<void()>;
using IntSignal = LMXSignals::Signal<void (int)>;

//==============================================================================
TEST (LMXSignals, EmittingWithoutConnectionsDoesNothing)
{
    VoidSignal signal;
    signal.emit();
    EXPECT_TRUE (signal.getConnections().empty());
}

TEST (LMXSignals, CallsSlotsInConnectionOrderWithLeadingArguments)
{
    Log log;
    Listener a (log, "a"), b (log, "b");
    LMXSignals::Signal<void (int, float)> signal;

    signal.connect (&a, &Listener::onIntFloat);
    signal.connect (&b, &Listener::onInt);     // drops the float
    signal.connect (&a, &Listener::onNothing); // drops both; a is connected twice
    signal.connect (&b, &Listener::onConst);
    // With placeholders the arguments are chosen by hand: the emitted int goes in and true is
    // fixed at connection, so the float has no place and the log shows b:7+.
    signal.connect (&b, &Listener::onIntFlag, std::placeholders::_1, true);

    signal.emit (7, 0.5f);

    EXPECT_EQ (log, (Log { "a:7/5", "b:7", "a", "b:const", "b:7+" }));
}

TEST (LMXSignals, EverySlotGetsItsOwnCopyOfByValueArguments)
{
    LMXSignals::Signal<void (std::string)> byValue;
    Log seen;
    // If the emission moved its argument into the first slot, or passed the same object to both,
    // the second would not see "original".
    byValue.connect ([&] (std::string text) { seen.push_back (text); text = "changed"; });
    byValue.connect ([&] (std::string text) { seen.push_back (text); });
    byValue.emit ("original");
    EXPECT_EQ (seen, (Log { "original", "original" }));

    LMXSignals::Signal<void (const std::string&)> byReference;
    const std::string emitted = "mine";
    // Compares addresses, so a copy made on the way would fail even with equal text.
    byReference.connect ([&] (const std::string& text) { EXPECT_EQ (&text, &emitted); });
    byReference.emit (emitted);
}

//==============================================================================
TEST (LMXSignals, SlotConnectedDuringEmissionRunsInTheSameEmissionAfterTheOthers)
{
    Log log;
    Listener late (log, "late");
    Actor first;
    Listener second (log, "second");
    VoidSignal signal;

    first.action = [&] {
        log.push_back ("first");
        // Connects on the first call only. The new entry goes to the end of the list, and the
        // running emission must find it there instead of working from a count or copy taken at the
        // start.
        if (first.calls == 1)
            signal.connect (&late, &Listener::onNothing);
    };
    signal.connect (&first, &Actor::act);
    signal.connect (&second, &Listener::onNothing);

    signal.emit();
    EXPECT_EQ (log, (Log { "first", "second", "late" }));
}

TEST (LMXSignals, DisconnectingALaterConnectionDuringEmissionSkipsOnlyThatOne)
{
    Log log;
    Actor first;
    Listener skipped (log, "skipped"), last (log, "last");
    VoidSignal signal;

    signal.connect (&first, &Actor::act);
    signal.connect (&skipped, &Listener::onNothing);
    signal.connect (&last, &Listener::onNothing);
    first.action = [&] { signal.getConnections()[1]->disconnect(); };

    signal.emit();
    EXPECT_EQ (log, (Log { "last" }));
    // The entry is still at position 1, so disconnecting does not shift the list under a running
    // emission.
    EXPECT_FALSE (signal.getConnections()[1]->isConnected());
}

// The cases below free what a running slot stands on; AddressSanitizer turns a
// use-after-free into a failure.
struct SelfRemovalCase
{
    const char* name;
    bool alsoDisconnectNext;   // the node right after the running one goes too
    bool connectNewOne;        // and a new slot joins before the emission ends
};

class LMXSignalsSelfRemoval : public ::testing::TestWithParam<SelfRemovalCase>
{
};

TEST_P (LMXSignalsSelfRemoval, SlotThatDisconnectsItselfFinishesAndTheEmissionGoesOn)
{
    const auto param = GetParam();
    Log log;
    auto alive = std::make_shared<int> (42);
    Listener next (log, "next"), last (log, "last"), added (log, "added");
    VoidSignal signal;

    // The callback captures state it still reads after disconnecting itself.
    signal.connect ([&, alive] {
        // Position 0 is the callback now running. If this freed it at once, the captured alive
        // would be gone before the push_back below reads it; the release has to wait until the
        // call has returned.
        signal.getConnections()[0]->disconnect();
        // Taking out the next entry too means the emission cannot rely on a successor it noted
        // before the call.
        if (param.alsoDisconnectNext)
            signal.getConnections()[1]->disconnect();
        if (param.connectNewOne)
            signal.connect (&added, &Listener::onNothing);
        log.push_back ("self:" + std::to_string (*alive));
    });
    signal.connect (&next, &Listener::onNothing);
    signal.connect (&last, &Listener::onNothing);

    signal.emit();

    Log expected { "self:42" };
    if (! param.alsoDisconnectNext)
        expected.push_back ("next");
    expected.push_back ("last");
    if (param.connectNewOne)
        expected.push_back ("added");
    EXPECT_EQ (log, expected);

    // The self-disconnected callback is gone for good, and so is its capture.
    log.clear();
    signal.emit();
    EXPECT_EQ (std::count (log.begin(), log.end(), "self:42"), 0);
    // Only the local pointer is left, so the stored callback and its capture were really
    // destroyed, not just switched off.
    EXPECT_EQ (alive.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, LMXSignalsSelfRemoval,
    ::testing::Values (SelfRemovalCase { "Alone", false, false },
                       SelfRemovalCase { "WithItsSuccessor", true, false },
                       SelfRemovalCase { "AndConnectsANewSlot", false, true },
                       SelfRemovalCase { "WithItsSuccessorAndConnectsANewSlot", true, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (LMXSignals, ReceiverDestroyedByItsOwnSlotDuringEmission)
{
    Log log;
    auto doomed = std::make_unique<Actor>();
    Listener after (log, "after");
    IntSignal signal;

    // Connected twice: the second connection must not be reached once the
    // receiver is gone.
    signal.connect (doomed.get(), &Actor::act);
    signal.connect (&after, &Listener::onInt);
    signal.connect (doomed.get(), &Actor::act);
    // Runs inside act(), so the receiver goes while its own member function is on the stack; its
    // destruction must detach both of its connections.
    doomed->action = [&] { doomed.reset(); };

    signal.emit (3);

    EXPECT_EQ (doomed, nullptr);
    EXPECT_EQ (log, (Log { "after:3" }));
    // Both entries of the destroyed receiver are detached but still listed, so the live connection
    // keeps position 1.
    EXPECT_FALSE (signal.getConnections()[0]->isConnected());
    EXPECT_FALSE (signal.getConnections()[2]->isConnected());
    EXPECT_TRUE (signal.getConnections()[1]->isConnected());

    signal.emit (4);
    EXPECT_EQ (log, (Log { "after:3", "after:4" }));
}

TEST (LMXSignals, NestedEmissionOfTheSameSignal)
{
    Log log;
    Actor outer;
    Listener listener (log, "l");
    IntSignal signal;

    signal.connect (&outer, &Actor::act);
    signal.connect (&listener, &Listener::onInt);
    outer.action = [&] {
        // emit (1) runs the action, which emits 2; outer's second call does nothing and the
        // listener logs l:2. Then outer disconnects itself and the first emission goes on to l:1.
        // Without this guard the emissions would nest without end.
        if (outer.calls == 1)
        {
            signal.emit (2);
            signal.getConnections()[0]->disconnect(); // drop itself while held twice
        }
    };

    signal.emit (1);
    EXPECT_EQ (log, (Log { "l:2", "l:1" }));
    EXPECT_EQ (outer.calls, 2);
}

//==============================================================================
TEST (LMXSignals, DestroyedReceiverIsNoLongerCalledAndStaysListedAsDetached)
{
    Log log;
    IntSignal signal;
    Listener stays (log, "stays");
    {
        Listener goes (log, "goes");
        signal.connect (&goes, &Listener::onInt);
        signal.connect (&stays, &Listener::onInt);
    }

    signal.emit (1);
    EXPECT_EQ (log, (Log { "stays:1" }));
    ASSERT_EQ (signal.getConnections().size(), 2u);
    EXPECT_FALSE (signal.getConnections()[0]->isConnected());
}

TEST (LMXSignals, ReceiverOutlivingItsSignal)
{
    Log log;
    // Held by pointer so that it can be destroyed after the signal, the reverse of the test
    // before.
    auto receiver = std::make_unique<Listener> (log, "r");
    {
        IntSignal signal;
        signal.connect (receiver.get(), &Listener::onInt);
        signal.connect (receiver.get(), &Listener::onNothing);
        signal.emit (5);
    }
    receiver.reset(); // must not touch the destroyed signal
    EXPECT_EQ (log, (Log { "r:5", "r" }));
}

TEST (LMXSignals, ConnectionHeldBeyondItsSignalIsDetached)
{
    Log log;
    Listener receiver (log, "r");
    std::shared_ptr<IntSignal::ConnectionType> kept;
    {
        IntSignal signal;
        signal.connect (&receiver, &Listener::onInt);
        // The shared pointer keeps the connection object alive but not the signal, whose
        // destruction has to detach it.
        kept = signal.getConnections()[0];
    }
    EXPECT_FALSE (kept->isConnected());
    kept->disconnect(); // must not reach into the destroyed signal
}

TEST (LMXSignals, DisconnectingTwiceIsDisconnectingOnce)
{
    Log log;
    Listener a (log, "a"), b (log, "b");
    IntSignal signal;
    signal.connect (&a, &Listener::onInt);
    signal.connect (&b, &Listener::onInt);

    signal.getConnections()[0]->disconnect();
    signal.getConnections()[0]->disconnect();
    signal.emit (9);
    EXPECT_EQ (log, (Log { "b:9" }));
}

//==============================================================================
TEST (LMXSignals, ListsStayBoundedWhileReceiversAndSignalsComeAndGo)
{
    Log log;
    IntSignal longLivedSignal;
    Listener longLivedReceiver (log, "r");
    constexpr int rounds = 1000;

    // Each round leaves one dead connection for each long-lived object: in one the receiver has
    // died, in the other the signal. Without pruning, both lists would reach 1000 entries.
    for (int i = 0; i < rounds; ++i)
    {
        Listener shortLived (log, "s");
        longLivedSignal.connect (&shortLived, &Listener::onInt);

        IntSignal shortLivedSignal;
        shortLivedSignal.connect (&longLivedReceiver, &Listener::onInt);
    }

    EXPECT_LE (longLivedSignal.getConnections().size(), 8u);
    EXPECT_LE (longLivedReceiver.numTracked(), 8u);

    // Pruning must keep the live connections and their order.
    Listener a (log, "a"), b (log, "b");
    // Connected after the rounds, so they may stand behind dead entries that the emission has to
    // pass over.
    longLivedSignal.connect (&a, &Listener::onInt);
    longLivedSignal.connect (&b, &Listener::onInt);
    log.clear();
    longLivedSignal.emit (1);
    EXPECT_EQ (log, (Log { "a:1", "b:1" }));
}
} // namespace
