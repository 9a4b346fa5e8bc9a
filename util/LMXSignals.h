#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

/** The framework's signal/slot library.

    A signal keeps its callbacks in a ring (a circular doubly linked list with a
    sentinel head) and an emission calls them in connection order, synchronously,
    on the emitting thread. A connection usually binds a member function of a
    receiver that derives from `LMXSignals::Trackable`, so that destroying either
    side ends the connection: a destroyed signal drops its connections, and a
    destroyed receiver disconnects the connections it still has.

    Nothing here locks and nothing is atomic but the standard reference counts of
    the connection objects: a signal, its connections and its receivers belong to
    one thread at a time. An emission allocates nothing (copies of by-value
    arguments aside), so a signal with plain arguments may be emitted on the
    audio thread.

    A callback may, during an emission, connect new callbacks to the signal (they
    run in the same emission, after the others), disconnect any connection,
    including its own, or destroy its own receiver: the emission holds the node it
    is standing on, and a node dropped while held stays linked, with its callback
    intact, until the emission moves past it. Destroying a signal from inside its
    own emission is not supported.

    Signals are members of their owners and are never copied or moved, because
    their connections point at the signal's ring-head field.
*/

/** Stands for the N-th argument of a signal (N from 1) when a member function
    is bound to a receiver; registered as the N-th bind placeholder. */
template <int N>
struct ArgPlaceholder
{
};

namespace std
{
template <int N>
struct is_placeholder<::ArgPlaceholder<N>> : std::integral_constant<int, N>
{
};
} // namespace std

namespace LMXSignals
{
class Trackable;

template <typename Signature, typename Collector>
class Signal;

namespace Lib
{
    //==============================================================================
    /** One element of a signal's callback ring. The head node is a sentinel with an
        empty function and a count of 2 (the ring's hold and the signal's hold). */
    template <typename Signature>
    struct RingNode
    {
        RingNode* next = nullptr;
        RingNode* prev = nullptr;
        std::function<Signature> function;

        /** Number of holders: the ring while the node is linked, plus every
            emission currently standing on it. */
        std::int32_t count = 1;

        /** Set when the node's connection was dropped while an emission stood on
            it: the callback is not called again, and the last emission to leave
            the node unlinks and frees it. */
        bool dropped = false;

        /** Removes a node from the ring and frees it. The callback is destroyed
            after the ring is consistent again, because its captures may run code
            that walks or changes this very ring. */
        static void unlinkAndFree (RingNode* node)
        {
            if (node->next != nullptr)
                node->next->prev = node->prev;
            if (node->prev != nullptr)
                node->prev->next = node->next;

            auto callback = std::move (node->function);
            delete node;
        }

        /** Ends a linked node's connection: at once when only the ring holds it,
            otherwise when the emission standing on it moves on. */
        static void drop (RingNode* node)
        {
            node->dropped = true;
            if (node->count == 1)
                unlinkAndFree (node);
        }

        /** An emission leaving a node it held. */
        static void release (RingNode* node)
        {
            --node->count;
            if (node->count == 1 && node->dropped)
                unlinkAndFree (node);
        }
    };

    //==============================================================================
    /** The collector of every signal in the system: discards results and never
        ends an emission early. */
    template <typename Result>
    struct CollectorDefault;

    template <>
    struct CollectorDefault<void>
    {
        /** Whether the emission goes on after a slot returned. */
        bool collect() noexcept { return true; }
    };

    /** Invokes one slot on behalf of the collector. */
    template <typename Collector, typename Signature>
    struct CollectorInvocation;

    template <typename Collector, typename... Args>
    struct CollectorInvocation<Collector, void (Args...)>
    {
        /** Calls the slot; by-value arguments are copied into the call, so every
            slot receives its own copy. */
        static bool invoke (Collector& collector,
                            const std::function<void (Args...)>& slot,
                            std::add_lvalue_reference_t<Args>... args)
        {
            slot (args...);
            return collector.collect();
        }
    };

    //==============================================================================
    /** The callback ring of a signal and its emission. */
    template <typename Signature, typename Collector>
    class ProtoSignal;

    template <typename Collector, typename... Args>
    class ProtoSignal<void (Args...), Collector> : private CollectorInvocation<Collector, void (Args...)>
    {
    public:
        using Node = RingNode<void (Args...)>;

        ProtoSignal() = default;
        ProtoSignal (const ProtoSignal&) = delete;
        ProtoSignal& operator= (const ProtoSignal&) = delete;

        ~ProtoSignal()
        {
            if (ringHead == nullptr)
                return;

            while (ringHead->next != ringHead)
                Node::unlinkAndFree (ringHead->next);

            ringHead->count -= 2;
            delete ringHead;
        }

        /** Calls every connected callback in ring order with the given arguments,
            on the calling thread. Allocates nothing. */
        void emit (Args... args)
        {
            Node* const head = ringHead;
            if (head == nullptr)
                return;

            Collector collector;
            Node* node = head->next;

            while (node != head)
            {
                // Hold the node while its callback runs: the callback may drop its
                // own connection or destroy its own receiver.
                ++node->count;

                bool goOn = true;
                if (! node->dropped && node->function)
                    goOn = this->invoke (collector, node->function, args...);

                // A held node stays linked, so its successor is a live node.
                Node* const next = node->next;
                Node::release (node);

                if (! goOn)
                    break;

                node = next;
            }
        }

    protected:
        /** Links a node for the callback before the head, so ring order is
            connection order. Creates the ring on first use. */
        Node* linkCallback (std::function<void (Args...)> callback)
        {
            if (ringHead == nullptr)
            {
                auto* head = new Node;
                head->count = 2;
                head->next = head;
                head->prev = head;
                ringHead = head;
            }

            auto* node = new Node;
            node->function = std::move (callback);
            node->prev = ringHead->prev;
            node->next = ringHead;
            ringHead->prev->next = node;
            ringHead->prev = node;
            return node;
        }

        Node* ringHead = nullptr;
    };

    //==============================================================================
    /** The abstract base through which a receiver reaches its connections. */
    class ConnectionBase
    {
    public:
        virtual ~ConnectionBase() = default;

        /** Detaches the connection; safe to call any number of times. */
        virtual void disconnect() = 0;
    };

    /** One callback of one signal. Owned by the signal through a shared pointer;
        the receiver holds a weak pointer. Disconnecting it is final. */
    template <typename Signature, typename Collector>
    class Connection;

    template <typename Collector, typename... Args>
    class Connection<void (Args...), Collector> final : public ConnectionBase
    {
    public:
        using Node = RingNode<void (Args...)>;

        Connection (Node** signalRingHead, Node* callbackNode) noexcept
            : ringHeadSlot (signalRingHead), node (callbackNode)
        {
        }

        Connection (const Connection&) = delete;
        Connection& operator= (const Connection&) = delete;

        ~Connection() override { disconnect(); }

        /** Removes the callback from its signal's ring (destroying the callback,
            unless an emission is running it right now, in which case it goes
            when that emission moves on). */
        void disconnect() override
        {
            if (ringHeadSlot == nullptr)
                return;

            Node* const head = *ringHeadSlot;
            Node* const target = node;

            // Detach first: destroying the callback may run code that reaches
            // this connection again.
            ringHeadSlot = nullptr;
            node = nullptr;

            if (head == nullptr || head->next == nullptr || head->next == head)
                return;

            for (Node* n = head->next; n != head; n = n->next)
            {
                if (n == target)
                {
                    Node::drop (target);
                    return;
                }
            }
        }

        /** False once the connection was disconnected. */
        bool isConnected() const noexcept { return ringHeadSlot != nullptr; }

    private:
        Node** ringHeadSlot;
        Node* node;
    };
} // namespace Lib

//==============================================================================
/** Base class of every object whose member functions are connected to signals:
    its destructor disconnects the connections that are still alive. Not copyable,
    since a copy would share (and later cut) the original's connections. */
class Trackable
{
public:
    Trackable() = default;
    Trackable (const Trackable&) = delete;
    Trackable& operator= (const Trackable&) = delete;

    virtual ~Trackable()
    {
        auto list = std::move (connections);
        for (auto& weak : list)
            if (auto connection = weak.lock())
                connection->disconnect();
    }

protected:
    /** The receiver's connections, in connection order (expired ones are pruned
        whenever the list would otherwise grow). */
    const std::vector<std::weak_ptr<Lib::ConnectionBase>>& trackedConnections() const noexcept
    {
        return connections;
    }

private:
    template <typename, typename>
    friend class Signal;

    void track (std::weak_ptr<Lib::ConnectionBase> connection)
    {
        // A receiver that outlives many signals (the processor across engine
        // rebuilds) would otherwise collect dead entries without bound.
        if (connections.size() == connections.capacity())
            std::erase_if (connections, [] (const auto& weak) { return weak.expired(); });

        connections.push_back (std::move (connection));
    }

    std::vector<std::weak_ptr<Lib::ConnectionBase>> connections;
};

//==============================================================================
namespace Lib
{
    template <typename Method>
    struct MethodArity;

    template <typename R, typename C, typename... P>
    struct MethodArity<R (C::*) (P...)> : std::integral_constant<std::size_t, sizeof...(P)>
    {
    };

    template <typename R, typename C, typename... P>
    struct MethodArity<R (C::*) (P...) const> : std::integral_constant<std::size_t, sizeof...(P)>
    {
    };

    template <typename R, typename C, typename... P>
    struct MethodArity<R (C::*) (P...) noexcept> : std::integral_constant<std::size_t, sizeof...(P)>
    {
    };

    template <typename R, typename C, typename... P>
    struct MethodArity<R (C::*) (P...) const noexcept> : std::integral_constant<std::size_t, sizeof...(P)>
    {
    };
} // namespace Lib

/** A signal of one slot signature (every signature in the system returns void).
    Connect and emit on one thread; the signal must not move after its first
    connection. */
template <typename Signature, typename Collector = Lib::CollectorDefault<void>>
class Signal;

template <typename Collector, typename... Args>
class Signal<void (Args...), Collector> : public Lib::ProtoSignal<void (Args...), Collector>
{
public:
    using ConnectionType = Lib::Connection<void (Args...), Collector>;

    Signal() = default;
    Signal (const Signal&) = delete;
    Signal& operator= (const Signal&) = delete;

    /** Disconnects every connection, last first; receivers' weak references to
        them expire. */
    virtual ~Signal()
    {
        // Disconnect explicitly: someone else may still hold a connection, and it
        // must not keep pointing into this signal.
        while (! connections.empty())
        {
            connections.back()->disconnect();
            connections.pop_back();
        }
    }

    /** Binds a member function of the receiver; a method with k parameters gets
        the first k signal arguments, the rest are dropped. */
    template <typename Receiver, typename Method>
    void connect (Receiver* receiver, Method method)
    {
        static_assert (std::is_base_of_v<Trackable, Receiver>, "receivers derive from LMXSignals::Trackable");
        assert (receiver != nullptr);
        connectTracked (*receiver,
                        bindLeadingArguments (receiver, method,
                                              std::make_index_sequence<Lib::MethodArity<Method>::value>()));
    }

    /** Binds a member function of the receiver to the given values, as std::bind
        does; a value may be a std::placeholders entry standing for a signal
        argument. */
    template <typename Receiver, typename Method, typename First, typename... Rest>
    void connect (Receiver* receiver, Method method, First&& first, Rest&&... rest)
    {
        static_assert (std::is_base_of_v<Trackable, Receiver>, "receivers derive from LMXSignals::Trackable");
        assert (receiver != nullptr);
        connectTracked (*receiver,
                        std::bind (method, receiver, std::forward<First> (first), std::forward<Rest> (rest)...));
    }

    /** Connects a callable that no receiver tracks: it stays connected until it is
        disconnected through `getConnections` or the signal is destroyed. */
    template <typename Callable>
    void connect (Callable&& callable)
    {
        connectUntracked (std::function<void (Args...)> (std::forward<Callable> (callable)));
    }

    /** Every connection of this signal in connection order. Detached ones stay
        listed until the list next has to grow, when they are pruned. */
    const std::vector<std::shared_ptr<ConnectionType>>& getConnections() const noexcept { return connections; }

private:
    template <typename Receiver, typename Method, std::size_t... I>
    static auto bindLeadingArguments (Receiver* receiver, Method method, std::index_sequence<I...>)
    {
        return std::bind (method, receiver, ArgPlaceholder<int (I) + 1>()...);
    }

    template <typename Bound>
    void connectTracked (Trackable& receiver, Bound&& bound)
    {
        std::function<void (Args...)> callback (std::forward<Bound> (bound));
        reserveOneConnection();
        auto connection = makeConnection (std::move (callback));

        // The receiver's entry first: if that allocation fails, the new
        // connection dies here and unlinks its node again.
        receiver.track (connection);
        connections.push_back (std::move (connection));
    }

    void connectUntracked (std::function<void (Args...)> callback)
    {
        reserveOneConnection();
        connections.push_back (makeConnection (std::move (callback)));
    }

    /** Makes sure the next push_back cannot throw. Detached connections are
        pruned when the list is full, so signals whose receivers come and go (the
        controls of an editor opened many times) do not grow without bound. */
    void reserveOneConnection()
    {
        if (connections.size() < connections.capacity())
            return;

        std::erase_if (connections, [] (const auto& c) { return ! c->isConnected(); });
        if (connections.size() == connections.capacity())
            connections.reserve (std::max<std::size_t> (4, 2 * connections.capacity()));
    }

    /** Links a node for the callback and wraps it in a connection. */
    std::shared_ptr<ConnectionType> makeConnection (std::function<void (Args...)> callback)
    {
        auto* node = this->linkCallback (std::move (callback));

        std::unique_ptr<ConnectionType> owned;
        try
        {
            owned.reset (new ConnectionType (&this->ringHead, node));
        }
        catch (...)
        {
            Lib::RingNode<void (Args...)>::drop (node);
            throw;
        }

        // From here on the connection owns the node: if the shared pointer's
        // control block cannot be allocated, destroying it unlinks the node.
        return std::shared_ptr<ConnectionType> (std::move (owned));
    }

    std::vector<std::shared_ptr<ConnectionType>> connections;
};
} // namespace LMXSignals
