#include "plugin/lv2/LV2MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <pthread.h>
#include <utility>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace juce
{
// JUCE's run loop on Linux (juce_linux_Messaging.cpp), which JUCE's message loops and its
// plug-in message thread (juce_LinuxMessageThread.h) drive, declared as they declare it: that
// header also needs JUCE's X11 declarations.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
std::mutex instanceMutex;
std::weak_ptr<LV2MessageThread> instance;

/** Gives the pages of the heap's free chunks back to the system.

    An editor's render thread makes tens of megabytes of short-lived allocations as it starts
    (the driver compiles the shader programs, JUCE's and the editor's), all freed when its
    context closes. glibc leaves them in the arena that thread was given, resident. Hosts that
    make an instance with every view (effect dialogs) end JUCE, and with it the driver's
    threads, with the last instance; the next view's threads are new, and its render thread is
    handed another arena of the free ones, which it fills in turn: resident memory grew by the
    whole of it with every view, until every arena of the process held one view's worth. The
    allocations are the driver's and JUCE's, which arena serves a thread is the allocator's
    choice (its settings are the host's), and JUCE kept up between instances still saw other
    threads of the process take the render thread's arena now and then: so the memory is
    returned once freed. */
void returnFreedMemoryToSystem()
{
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}
} // namespace

std::shared_ptr<LV2MessageThread> LV2MessageThread::acquire()
{
    const std::lock_guard lock (instanceMutex);
    if (auto existing = instance.lock())
        return existing;

    // Taken apart under the same lock, so that a new user that comes while the last one leaves
    // waits for JUCE's shutdown before it initialises JUCE again.
    std::shared_ptr<LV2MessageThread> made (new LV2MessageThread(), [] (LV2MessageThread* thread)
                                            {
                                                const std::lock_guard deleting (instanceMutex);
                                                delete thread;
                                            });
    instance = made;
    return made;
}

LV2MessageThread::LV2MessageThread()
{
    {
        const Scope scope (*this);
        juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }
    dispatcher = std::thread ([this] { dispatchWhileNoEditor(); });
}

LV2MessageThread::~LV2MessageThread()
{
    bool wake = false;
    {
        const std::lock_guard state (stateMutex);
        stopping = true;
        wake = std::exchange (dispatcherAsleep, false);
    }
    stateChanged.notify_all();
    if (wake)
        wakeDispatcher();
    if (dispatcher.joinable())
        dispatcher.join();

    {
        // JUCE's singletons go on the message thread, which is this one now.
        const Scope scope (*this);
        juceInitialiser.reset();
    }
    returnFreedMemoryToSystem();
}

//==============================================================================
void LV2MessageThread::lock()
{
    if (holder.load() != std::this_thread::get_id())
    {
        bool wake = false;
        {
            // Counted and checked under one lock with the dispatcher's own check before it
            // sleeps: either it sees this thread waiting and does not sleep, or this thread
            // sees it asleep and wakes it.
            const std::lock_guard state (stateMutex);
            ++waiting;
            wake = std::exchange (dispatcherAsleep, false);
        }
        if (wake)
            wakeDispatcher();
        baton.lock();
        bool dispatcherMayRun = false;
        {
            const std::lock_guard state (stateMutex);
            dispatcherMayRun = --waiting == 0 && editors == 0;
        }
        // Only the dispatcher waits for this, and it runs only with no waiter and no editor:
        // with an editor open, every UI call would wake it for nothing.
        if (dispatcherMayRun)
            stateChanged.notify_all();
        holder.store (std::this_thread::get_id());
    }
    else
    {
        baton.lock();
    }
    ++holdCount;
}

void LV2MessageThread::unlock()
{
    if (--holdCount == 0)
        holder.store (std::thread::id {});
    baton.unlock();
}

bool LV2MessageThread::isHeldByThisThread() const noexcept
{
    return holder.load() == std::this_thread::get_id();
}

LV2MessageThread::Scope::Scope (LV2MessageThread& o) : owner (o)
{
    owner.lock();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

LV2MessageThread::Scope::~Scope()
{
    owner.unlock();
}

//==============================================================================
void LV2MessageThread::editorOpened()
{
    const std::lock_guard state (stateMutex);
    ++editors;
}

void LV2MessageThread::editorClosed()
{
    {
        const std::lock_guard state (stateMutex);
        --editors;
    }
    stateChanged.notify_all();
    // The editor's context and its render thread are gone by now.
    returnFreedMemoryToSystem();
}

void LV2MessageThread::dispatchWaitingMessages()
{
    // A message of our own, so that the dispatch never finds the queue empty: JUCE's loop
    // would sleep for a millisecond then, on the host's UI thread.
    juce::MessageManager::callAsync ([] {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

void LV2MessageThread::wakeDispatcher()
{
    // Any message ends JUCE's wait; an empty one is enough. Posting is safe from any thread, and
    // JUCE's queue exists while the dispatcher can sleep (JUCE shuts down after it ended).
    [[maybe_unused]] const bool posted = juce::MessageManager::callAsync ([] {});
    jassert (posted);
}

/*  How the plug-in's thread waits for work.

    It sleeps in JUCE's own wait, dispatchNextMessageOnSystemQueue (false), the call JUCE's
    run loop makes on Linux: a poll over every file JUCE's event loop watches (its message
    queue, which posts and due timers write to, and the X connection once an editor has used
    one), which returns once it has dispatched what arrived. The files JUCE watches, and any
    it starts to watch, are JUCE's to know: nothing of ours keeps a copy of that list.

    That call must never run on two threads at once, and it holds JUCE's event-loop lock while
    it sleeps: another thread dispatching beside it, or registering a file to watch, would race
    with it or wait for its poll to end (two seconds at most, then it polls again). So the
    dispatcher sleeps holding the baton, as JUCE's message thread, and whoever needs the baton
    wakes it with a message (lock(), the destructor); it gives the baton up as soon as the
    dispatch it woke for has ended. JUCE's own plug-in message thread, which asks with
    dispatchNextMessageOnSystemQueue (true) and sleeps a millisecond between empty asks (as
    runDispatchLoopUntil does), wakes a thousand times a second for nothing. */
void LV2MessageThread::dispatchWhileNoEditor()
{
    // A name of its own among the host's threads, for whoever looks at them.
    pthread_setname_np (pthread_self(), "Fenwa messages");

    for (;;)
    {
        {
            std::unique_lock state (stateMutex);
            stateChanged.wait (state, [this] { return stopping || (editors == 0 && waiting == 0); });
            if (stopping)
                return;
        }

        const Scope scope (*this);
        {
            // An editor opened (its UI thread dispatches now), a thread asked for the baton or
            // the thread is told to stop, between the wait and the baton.
            const std::lock_guard state (stateMutex);
            if (editors > 0 || waiting > 0 || stopping)
                continue;
            dispatcherAsleep = true;
        }
        try
        {
            juce::dispatchNextMessageOnSystemQueue (false);
        }
        catch (...)
        {
            // A message that failed is dropped; the host goes on.
        }
        const std::lock_guard state (stateMutex);
        dispatcherAsleep = false;
    }
}
