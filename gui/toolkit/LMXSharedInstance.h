#pragma once

#include <memory>
#include <type_traits>

#include <juce_gui_basics/juce_gui_basics.h>

/** Deletes an object on the message thread: at once when called there, otherwise by a message
    posted to it.

    JUCE requires look-and-feels and components to die on the message thread, but the editor's
    render nodes share their holders with the OpenGL render thread, which can end up dropping
    the last reference. Used as the deleter of such shared objects. When no message manager
    exists any more (process shutdown), nothing can run on the message thread and the object is
    deleted where it is.
*/
template <typename T>
struct LMXMessageThreadDeleter
{
    void operator() (T* object) const noexcept
    {
        if (object == nullptr)
            return;

        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        if (manager == nullptr || manager->isThisTheMessageThread())
        {
            delete object;
            return;
        }

        if (! juce::MessageManager::callAsync ([object] { delete object; }))
            delete object; // the message could not be posted: better here than a leak
    }
};

/** Hands back `ptr` (and with it the last owner's release) to the message thread when called on
    another thread; drops it at once on the message thread. Any thread. */
template <typename T>
void releaseOnMessageThread (std::shared_ptr<T>&& ptr) noexcept
{
    if (ptr.use_count() == 0)
        return;

    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
    {
        ptr.reset();
        return;
    }

    // The message owns a copy; ours goes now. Whichever reference is last, the object's
    // destructor then runs on the message thread (unless another thread still holds it).
    auto keep = std::move (ptr);
    if (! juce::MessageManager::callAsync ([keep]() mutable { keep.reset(); }))
        keep.reset();
}

//==============================================================================
/** How `LMXSharedInstance<T>` builds its object. The default builds with `new T` and deletes
    with `delete`, except for types that must die on the message thread: those that derive from
    `juce::LookAndFeel` or `juce::Component`, or that declare
    `static constexpr bool releaseOnMessageThread = true;`, get `LMXMessageThreadDeleter`.
    Specialise it for a type that needs another factory. */
template <typename T>
struct LMXSharedInstanceTraits
{
    static std::shared_ptr<T> create()
    {
        if constexpr (mustDieOnMessageThread())
            return std::shared_ptr<T> (new T(), LMXMessageThreadDeleter<T>());
        else
            return std::shared_ptr<T> (new T());
    }

    static constexpr bool mustDieOnMessageThread()
    {
        if constexpr (requires { T::releaseOnMessageThread; })
            if constexpr (T::releaseOnMessageThread)
                return true;
        return std::is_base_of_v<juce::LookAndFeel, T> || std::is_base_of_v<juce::Component, T>;
    }
};

//==============================================================================
/** The process-wide weak singleton of T: one static holder per T that remembers the object it
    last created only weakly. The object lives while some `std::shared_ptr` returned by `get`
    lives; after the last one is dropped, the next `get` builds a new one.

    Holders in the editor: the drawing data (`LMDrawingJSON`, `LMDrawingData`) and the
    look-and-feel (`LMXLookAndFeelWrapper`). A type hooks in by nothing more than being
    default-constructible where `get` is called; `LMXSharedInstanceTraits` chooses its deleter.
    A type whose last owner may be a render-thread object and that must die on the message
    thread declares `static constexpr bool releaseOnMessageThread = true;`.

    Threads: any. The holder's spin lock is held only while looking up or building the object
    (construction runs under it, so T's constructor must not call `get` for the same T).
*/
template <typename T>
class LMXSharedInstance
{
public:
    /** The live instance, or a new one. Construction exceptions propagate; the lock is left. */
    static std::shared_ptr<T> get()
    {
        auto& holder = instanceHolder();
        const juce::SpinLock::ScopedLockType lock (holder.lock);

        if (auto live = holder.weakCount.lock(); live != nullptr && holder.instance != nullptr)
            return live;

        auto created = LMXSharedInstanceTraits<T>::create();
        holder.instance = created.get();
        holder.weakCount = created;
        return created;
    }

    /** The live instance without building one: null when none lives. Any thread. */
    static std::shared_ptr<T> getIfAlive()
    {
        auto& holder = instanceHolder();
        const juce::SpinLock::ScopedLockType lock (holder.lock);
        return holder.weakCount.lock();
    }

private:
    struct Holder
    {
        juce::SpinLock lock;
        T* instance = nullptr;
        std::weak_ptr<T> weakCount;
    };

    static Holder& instanceHolder()
    {
        static Holder holder;
        return holder;
    }
};
