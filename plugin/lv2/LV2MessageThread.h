#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <juce_events/juce_events.h>

/** JUCE's message thread for the plug-in's instances in a host process.

    The processor and the editor need JUCE's MessageManager and a message thread: state,
    presets, signals and asynchronous updates run there, and JUCE's components live there. LV2
    has no such thread: a host calls instantiate, the state functions and cleanup on its main
    thread or on another one, run on its audio thread, and every function of a UI on its UI
    thread. So the message thread is whoever holds a baton, one per process:

    - While no editor exists, a thread of the plug-in's dispatches JUCE's messages. Between them
      it sleeps, holding the baton, in JUCE's own wait for its events (a message posted, which
      is also how JUCE's timer thread calls a timer that is due, or any file JUCE's event loop
      watches): without work it does not wake. A thread that asks for the baton wakes it, and
      gets the baton as soon as what was being dispatched has run.
    - While an editor exists, that thread waits, and the host's UI thread is JUCE's message
      thread: it takes the baton for every UI call and dispatches the messages in the UI's idle
      call. The editor's windows, timers and menus run there, and the UI calls the host's
      write function there only.
    - Any other thread that needs the message thread (the host's thread restoring a state, or
      making or destroying an instance) takes the baton and runs as the message thread for that
      call, without waiting for a dispatch: a host whose UI thread is blocked, or does not call
      idle while the editor's window is hidden, never locks that call out.

    JUCE is initialised with the first user and shut down with the last (instances and UIs each
    hold one), so that a host may unload the library afterwards. Several instances share it.
    The memory an editor's OpenGL freed goes back to the system as the editor closes, and
    JUCE's as it shuts down: hosts that make an instance with every view would otherwise keep
    each view's worth resident (see LV2MessageThread.cpp).

    Threads: any, unless a function says otherwise.
*/
class LV2MessageThread
{
public:
    /** The process's message thread, started (and JUCE initialised) on the first call. */
    static std::shared_ptr<LV2MessageThread> acquire();

    /** Stops the plug-in's thread, shuts JUCE down and returns the freed memory to the system.
        Never inside a Scope: the last user lets its reference go after its own Scope ended. */
    ~LV2MessageThread();

    /** While one lives, the thread that made it is JUCE's message thread, and no other thread
        runs JUCE's messages. Nests on one thread. */
    class Scope
    {
    public:
        explicit Scope (LV2MessageThread& owner);
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        LV2MessageThread& owner;
    };

    /** An editor exists: the plug-in's own thread stops dispatching until the last one ends.
        Made and ended inside a Scope, on the host's UI thread; editorClosed comes once the
        editor is destroyed, and returns the memory it freed to the system. */
    void editorOpened();
    void editorClosed();

    /** Runs the JUCE messages that are waiting. Inside a Scope, on the UI thread (its idle). */
    void dispatchWaitingMessages();

    /** The thread that holds the baton, for checks. */
    bool isHeldByThisThread() const noexcept;

    LV2MessageThread (const LV2MessageThread&) = delete;
    LV2MessageThread& operator= (const LV2MessageThread&) = delete;

private:
    LV2MessageThread();

    void dispatchWhileNoEditor();
    void lock();
    void unlock();
    /** Ends the dispatcher's sleep in JUCE's wait, where it sleeps. */
    static void wakeDispatcher();

    std::recursive_mutex baton;
    std::atomic<std::thread::id> holder {};
    int holdCount = 0;

    std::mutex stateMutex;
    std::condition_variable stateChanged;
    int editors = 0;
    int waiting = 0;
    bool stopping = false;
    /** The dispatcher holds the baton and sleeps, or is about to, in JUCE's wait for events,
        and nobody has woken it yet. */
    bool dispatcherAsleep = false;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::thread dispatcher;
};
