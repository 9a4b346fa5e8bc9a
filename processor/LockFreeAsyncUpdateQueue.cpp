#include "processor/LockFreeAsyncUpdateQueue.h"

#include <utility>

LockFreeAsyncUpdateQueue::LockFreeAsyncUpdateQueue() = default;

LockFreeAsyncUpdateQueue::~LockFreeAsyncUpdateQueue()
{
    // Let a request that is being made finish first, so that no update can be posted after
    // the cancellation below.
    worker.waitUntilIdle();
    cancelPendingUpdate();
}

void LockFreeAsyncUpdateQueue::post (Function&& function)
{
    fifo.push (std::move (function));

    // The exchange pairs with the one in handleAsyncUpdate: either this post sees the update
    // still pending, and that update's drain (which starts after its exchange) sees the
    // callable, or it requests a new update.
    if (updatePending.exchange (true, std::memory_order_acq_rel))
        return;

    // The job captures one pointer, which fits std::function's own storage: no allocation.
    worker.post ([this] { triggerAsyncUpdate(); });
}

void LockFreeAsyncUpdateQueue::handleAsyncUpdate()
{
    // Cleared before draining: a post that lands during the drain requests a new update,
    // which runs its callable if this drain misses it.
    updatePending.exchange (false, std::memory_order_acq_rel);
    fifo.drain (this);
}
