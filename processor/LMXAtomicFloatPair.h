#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

/** Two floats that are always read and written together, in one lock-free 64-bit word.

    The parameters cache conversions as {input, result} pairs that the audio thread and the
    message thread share; a reader must never combine the input of one conversion with the
    result of another. The first float is the low half of the word.

    Threads: any; every operation is one atomic access.
*/
class LMXAtomicFloatPair
{
public:
    struct Pair
    {
        float first = 0.0f;
        float second = 0.0f;
    };

    LMXAtomicFloatPair() = default;
    explicit LMXAtomicFloatPair (Pair initial) : word (pack (initial)) {}

    Pair load() const noexcept { return unpack (word.load (std::memory_order_acquire)); }

    /** Stores the pair and returns the one it replaced. */
    Pair exchange (Pair pair) noexcept { return unpack (word.exchange (pack (pair), std::memory_order_acq_rel)); }

private:
    static uint64_t pack (Pair p) noexcept
    {
        return static_cast<uint64_t> (std::bit_cast<uint32_t> (p.first))
             | (static_cast<uint64_t> (std::bit_cast<uint32_t> (p.second)) << 32);
    }

    static Pair unpack (uint64_t w) noexcept
    {
        return { std::bit_cast<float> (static_cast<uint32_t> (w)), std::bit_cast<float> (static_cast<uint32_t> (w >> 32)) };
    }

    std::atomic<uint64_t> word { 0 };

    static_assert (std::atomic<uint64_t>::is_always_lock_free);
};
