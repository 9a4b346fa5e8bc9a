#include "util/QVRSingleFunctionWorkThread.h"

QVRSingleFunctionWorkThread::QVRSingleFunctionWorkThread()
{
    // Started last, once the slot, the mutex and the flags exist.
    thread = std::make_unique<std::thread> ([this] { run(); });
}

QVRSingleFunctionWorkThread::~QVRSingleFunctionWorkThread()
{
    {
        std::lock_guard lock (mutex);
        quit = true;
    }
    condition.notify_all();
    thread->join();
}

void QVRSingleFunctionWorkThread::post (const std::function<void()>& job)
{
    {
        std::unique_lock lock (mutex);
        condition.wait (lock, [this] { return ! busy; });

        // Installed and flagged under the mutex: the worker can never see busy
        // set with the old job still in the slot.
        slot = job;
        busy = true;
    }

    // All waiters: the worker is the one that must see this post, but a waiter
    // for idle may be asleep on the same condition.
    condition.notify_all();
}

void QVRSingleFunctionWorkThread::waitUntilIdle()
{
    std::unique_lock lock (mutex);
    condition.wait (lock, [this] { return ! busy; });
}

void QVRSingleFunctionWorkThread::run()
{
    while (! quit)
    {
        {
            std::unique_lock lock (mutex);
            condition.wait (lock, [this] { return busy || quit; });

            if (! quit && slot)
            {
                try
                {
                    slot();
                }
                catch (...)
                {
                    // The worker has nobody to report to, and an escaping exception
                    // would end the process; a failed job simply ends. Clearing busy
                    // below keeps every poster and idle-waiter from hanging.
                }
            }

            busy = false;
        }

        condition.notify_all();
    }
}
