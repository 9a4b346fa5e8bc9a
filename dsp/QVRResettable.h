#pragma once

#include <memory>
#include <vector>

class QVRResettable;

/** The list of resettable blocks of one engine (or of one block's inner members).

    Blocks add themselves when they are built and take themselves out when they are destroyed, so
    the list holds the live blocks in construction order; `resetAll` resets them in that order.
    The list changes only while blocks are built or destroyed (message or worker thread), never
    while a reset walks it.
*/
class QVRResetter
{
public:
    QVRResetter() = default;
    QVRResetter (const QVRResetter&) = delete;
    QVRResetter& operator= (const QVRResetter&) = delete;

    /** Appends a block. Construction thread; may allocate. */
    void add (QVRResettable* block);
    /** Removes the first entry equal to block; nothing when it is absent. Destruction thread. */
    void remove (QVRResettable* block);
    /** Calls reset() on every block in list order. Audio thread (or the thread that owns the
        engine while it is not processing); allocates nothing. */
    void resetAll();

    size_t size() const noexcept { return blocks.size(); }
    QVRResettable* operator[] (size_t i) const noexcept { return blocks[i]; }

private:
    std::vector<QVRResettable*> blocks;
};

//==============================================================================
/** Base of every stateful signal block: one reset call reaches a whole engine.

    A block registers in the resetter it is given (when there is one) and leaves it in its
    destructor, if that resetter still exists. A block that owns resettable members builds them
    with its own resetter (`getChildResetter`), so that the default `reset` reaches them.
    Blocks are neither copied nor moved: the resetter holds their address.
*/
class QVRResettable
{
public:
    /** Registers in resetter when it is not null. Construction thread. */
    explicit QVRResettable (const std::shared_ptr<QVRResetter>& resetter);
    virtual ~QVRResettable();

    QVRResettable (const QVRResettable&) = delete;
    QVRResettable& operator= (const QVRResettable&) = delete;

    /** Resets the block's own members in the order they were built. Overrides reset their own
        state and then call this. Audio thread; allocates nothing. */
    virtual void reset();

    /** The block's own resetter for its inner members, made on first call. Construction thread. */
    const std::shared_ptr<QVRResetter>& getChildResetter();

private:
    std::weak_ptr<QVRResetter> parent;
    std::shared_ptr<QVRResetter> children;
};
