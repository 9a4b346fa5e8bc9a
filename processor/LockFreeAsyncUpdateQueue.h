#pragma once

#include <atomic>

#include <juce_events/juce_events.h>

#include "processor/LMXFunctionFIFO.h"
#include "util/QVRSingleFunctionWorkThread.h"

/** Carries work from the audio thread to the message thread.

    The audio thread queues callables into a ring of its own and makes sure that
    `handleAsyncUpdate` runs on the message thread to call them, oldest first. Asking JUCE
    for that update posts a message, which may lock and allocate, so the audio thread never
    does it itself: a worker thread makes the request on its behalf. The audio thread only
    hands the worker a job, and only for the first post after each update (later posts find
    the update already on its way), so the one wait this brings is the short moment while
    the worker makes its previous request.

    A full ring drops the new callable (the update is still requested). Callables still
    queued when the queue is destroyed are destroyed without being called.

    Threads: `post` on the audio thread (one producer at a time); `handleAsyncUpdate` and
    therefore every callable on the message thread; construction and destruction on the
    message thread.
*/
class LockFreeAsyncUpdateQueue : public juce::AsyncUpdater
{
public:
    using Function = LMXFunctionFIFO<LockFreeAsyncUpdateQueue>::Function;

    /** Starts the worker thread; nothing is queued or pending. */
    LockFreeAsyncUpdateQueue();

    /** Waits for a request the worker is making, cancels an update not yet delivered and stops
        the worker; queued callables are destroyed uncalled. */
    ~LockFreeAsyncUpdateQueue() override;

    //==============================================================================
    /** Queues the callable and makes sure an update will run it. Audio thread. */
    void post (Function&& function);

    /** Runs the queued callables. Message thread (called by JUCE). */
    void handleAsyncUpdate() override;

private:
    LMXFunctionFIFO<LockFreeAsyncUpdateQueue> fifo { false };
    QVRSingleFunctionWorkThread worker;
    std::atomic<bool> updatePending { false };

    JUCE_DECLARE_NON_COPYABLE (LockFreeAsyncUpdateQueue)
};
