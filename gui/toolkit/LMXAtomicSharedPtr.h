#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

/** A `std::shared_ptr` that one thread can replace while another loads it: a reader always
    gets a complete object that stays alive while it holds its copy.

    The pointer is guarded by a spin lock held only while a reference count is taken or the
    pointer is swapped, never while an object is built or destroyed (the previous object of a
    store is released after the lock is left). This stands in for `std::atomic<std::shared_ptr>`,
    whose implementation in GCC 12's library leaves its lock with a relaxed store after reading
    the pointer: a race that ThreadSanitizer reports and the memory model allows to go wrong.

    Threads: any. Not copyable.
*/
template <typename T>
class LMXAtomicSharedPtr
{
public:
    LMXAtomicSharedPtr() noexcept = default;
    explicit LMXAtomicSharedPtr (std::shared_ptr<T> initial) noexcept : pointer (std::move (initial)) {}

    LMXAtomicSharedPtr (const LMXAtomicSharedPtr&) = delete;
    LMXAtomicSharedPtr& operator= (const LMXAtomicSharedPtr&) = delete;

    /** A copy of the current pointer. */
    std::shared_ptr<T> load() const noexcept
    {
        const Guard guard (busy);
        return pointer;
    }

    /** Replaces the pointer; the previous object is released outside the lock. */
    void store (std::shared_ptr<T> desired) noexcept { exchange (std::move (desired)); }

    /** Replaces the pointer and returns the previous one. */
    std::shared_ptr<T> exchange (std::shared_ptr<T> desired) noexcept
    {
        {
            const Guard guard (busy);
            pointer.swap (desired);
        }
        return desired;
    }

private:
    struct Guard
    {
        explicit Guard (std::atomic_flag& f) noexcept : flag (f)
        {
            while (flag.test_and_set (std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~Guard() { flag.clear (std::memory_order_release); }
        std::atomic_flag& flag;
    };

    mutable std::atomic_flag busy = ATOMIC_FLAG_INIT;
    std::shared_ptr<T> pointer;
};
