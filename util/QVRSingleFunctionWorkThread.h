#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

/** A background thread with a single job slot.

    An owner hands it one callable at a time; the worker runs it and waits for the
    next one. Handing over a job blocks only while the previous job has not yet
    finished, so jobs run one at a time, in the order they were handed over, and at
    most one job waits in the slot. The engine holder builds and releases engines
    on it, and the asynchronous-update queue uses one to trigger its message-thread
    update, so that the audio thread never does either itself. Posting is the only
    step in which the audio thread can block.

    The worker runs each job with its mutex held, so a post made while a job runs
    waits until that job has returned. After a job has run, the slot keeps it (and
    what it captured) until the next post replaces it or the worker is destroyed.

    Several threads may post and wait at the same time (the audio thread posting
    while the message thread waits for idle): every state change happens under the
    mutex and wakes all waiters, so none of them can miss its wake-up.

    A job must not post to or wait for its own worker (it runs under the mutex).
    A job that throws, or an empty one, ends like any other: the worker catches
    the exception and goes idle.
*/
class QVRSingleFunctionWorkThread
{
public:
    /** Starts the thread. Throws std::system_error when it cannot be started. */
    QVRSingleFunctionWorkThread();

    /** Stops and joins the thread: a job that is running finishes first, a job
        that was posted but has not started is dropped. Then the slot is released. */
    ~QVRSingleFunctionWorkThread();

    QVRSingleFunctionWorkThread (const QVRSingleFunctionWorkThread&) = delete;
    QVRSingleFunctionWorkThread& operator= (const QVRSingleFunctionWorkThread&) = delete;

    //==============================================================================
    /** Copies the job into the slot and returns once it is installed, not once it
        has run. Waits while a previous job is installed and not yet finished.
        Any thread, the audio thread included: with an idle worker it only locks,
        copies the job (allocating only when the callable does not fit the
        std::function's own storage) and wakes the worker. The job that the slot
        held before is destroyed here, on the calling thread. */
    void post (const std::function<void()>& job);

    /** Returns once no installed job is pending or running. Owners call it before
        they reset state that jobs touch and before they destroy the worker when
        the last job must have run. Any thread but the worker's own. */
    void waitUntilIdle();

private:
    void run();

    std::unique_ptr<std::thread> thread;
    std::function<void()> slot = [] {};
    std::mutex mutex;
    std::condition_variable condition;
    std::atomic<bool> quit { false };
    std::atomic<bool> busy { false };
};
