#pragma once

// The heap functions of a test program, counted on the thread that asks for it while it asks:
// the audio thread's tests count what their processing calls. Included by one source file of
// a program only, since it defines malloc and its kin.
//
// The sanitizers bring heap functions of their own, so under them nothing is counted
// (QVR_COUNTING_ALLOCATOR is 0) and the tests skip.

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QVR_COUNTING_ALLOCATOR 0
#else
#define QVR_COUNTING_ALLOCATOR 1
#endif

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<long> heapCalls { 0 };

[[maybe_unused]] void count()
{
    if (countingOnThisThread)
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if QVR_COUNTING_ALLOCATOR
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size)
{
    count();
    return __libc_malloc (size);
}

void* calloc (std::size_t count_, std::size_t size)
{
    count();
    return __libc_calloc (count_, size);
}

void* realloc (void* pointer, std::size_t size)
{
    count();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    if (pointer != nullptr)
        count();
    __libc_free (pointer);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** pointer, std::size_t alignment, std::size_t size)
{
    count();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *pointer = p;
    return 0;
}
}
#endif

namespace
{
/** Counts the heap calls its scope makes on this thread. */
class ScopedHeapCount
{
public:
    ScopedHeapCount()
    {
        heapCalls = 0;
        countingOnThisThread = true;
    }
    ~ScopedHeapCount() { countingOnThisThread = false; }
    long calls() const { return heapCalls.load(); }
};

} // namespace
