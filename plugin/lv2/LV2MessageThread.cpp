#include "plugin/lv2/LV2MessageThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
std::mutex instanceMutex;
std::weak_ptr<LV2MessageThread> instance;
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
    {
        const std::lock_guard state (stateMutex);
        stopping = true;
    }
    stateChanged.notify_all();
    if (dispatcher.joinable())
        dispatcher.join();

    // JUCE's singletons go on the message thread, which is this one now.
    const Scope scope (*this);
    juceInitialiser.reset();
}

//==============================================================================
void LV2MessageThread::lock()
{
    if (holder.load() != std::this_thread::get_id())
    {
        {
            const std::lock_guard state (stateMutex);
            ++waiting;
        }
        baton.lock();
        {
            const std::lock_guard state (stateMutex);
            --waiting;
        }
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
}

void LV2MessageThread::dispatchWaitingMessages()
{
    // A message of our own, so that the dispatch never finds the queue empty: JUCE's loop
    // would sleep for a millisecond then, on the host's UI thread.
    juce::MessageManager::callAsync ([] {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}

void LV2MessageThread::dispatchWhileNoEditor()
{
    for (;;)
    {
        {
            std::unique_lock state (stateMutex);
            stateChanged.wait (state, [this] { return stopping || (editors == 0 && waiting == 0); });
            if (stopping)
                return;
        }

        const Scope scope (*this);
        try
        {
            // Messages of the moment, or a millisecond's wait for them; then the baton is free
            // for any thread that asked meanwhile.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        catch (...)
        {
            // A message that failed is dropped; the host goes on.
        }
    }
}
