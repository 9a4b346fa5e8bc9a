// The shared pointer handed between the message and render threads: readers get complete,
// live objects while a writer replaces them, and replaced objects die when their last reader
// lets go.

#include "gui/toolkit/LMXAtomicSharedPtr.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{
// Every word repeats the value, so a partly built or overwritten object shows up as a mismatch.
// The static count of live objects reveals leaked ones; it is atomic because either thread may
// drop the last reference.
struct Payload
{
    explicit Payload (int v) : value (v) { words.fill (v); ++alive; }
    ~Payload() { --alive; }
    bool intact() const
    {
        for (const int w : words)
            if (w != value)
                return false;
        return true;
    }
    int value;
    std::array<int, 16> words {};
    static inline std::atomic<int> alive { 0 };
};

TEST (AtomicSharedPtr, StoreLoadAndExchange)
{
    LMXAtomicSharedPtr<Payload> shared;
    EXPECT_EQ (shared.load(), nullptr);
    shared.store (std::make_shared<Payload> (1));
    const auto held = shared.load();
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->value, 1);

    const auto previous = shared.exchange (std::make_shared<Payload> (2));
    // The same pointer, not an equal copy: exchange hands back the object that was stored.
    EXPECT_EQ (previous, held);
    EXPECT_EQ (shared.load()->value, 2);
    EXPECT_EQ (held->value, 1) << "a reader's copy stays alive after the store";
}

TEST (AtomicSharedPtr, ReaderNeverSeesAFreedOrHalfBuiltObject)
{
    LMXAtomicSharedPtr<Payload> shared (std::make_shared<Payload> (0));
    std::atomic<bool> done { false };
    std::atomic<int> broken { 0 };
    std::thread reader ([&] {
        // The writer stores rising values, so reading one lower than the last means that the
        // reader was given an older object again.
        int last = 0;
        while (! done.load())
        {
            const auto p = shared.load();
            if (p == nullptr || ! p->intact() || p->value < last)
                broken.fetch_add (1);
            else
                last = p->value;
        }
    });
    for (int i = 1; i <= 20000; ++i)
        shared.store (std::make_shared<Payload> (i));
    done.store (true);
    reader.join();

    EXPECT_EQ (broken.load(), 0);
    // Joining the reader ended its last local reference, so what remains is object 20000, held by
    // the shared pointer itself. A higher count would mean that replaced objects were leaked.
    EXPECT_EQ (Payload::alive.load(), 1) << "only the current object is left";
}
} // namespace
