#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "product/QVRParameterSpec.h"

/** The parameter changes that MIDI-mapped messages ask for within one audio block, ordered by
    the sample offset at which they take effect.

    The audio road cuts its block into segments at these offsets and applies each offset's
    changes, in the order the messages arrived, right before its segment runs. Offset 0 always
    starts a segment, with or without changes.

    The list lives in the processor and is refilled every block, so it has a fixed capacity: no
    block ever allocates for it. A change beyond the capacity (more than kCapacity mapped
    messages in one block, far beyond what a MIDI cable carries) is dropped; the parameter
    then keeps the value of the last change that fitted.

    Thread: audio thread only.
*/
class ChangesBySample
{
public:
    /** One queued change. */
    struct Change
    {
        int32_t sampleOffset = 0;
        /** Normalised value 0..1. */
        float normalised = 0.0f;
        int32_t parameterIndex = 0;
    };

    static constexpr std::size_t kCapacity = 1024;

    /** Forgets every change of the previous block. */
    void clear() noexcept
    {
        count = 0;
        touched = 0;
    }

    /** Queues a change at its offset, after the changes already queued at the same offset.
        An index outside 0..17 is not queued. Returns false when the change was dropped. */
    bool add (int32_t sampleOffset, float normalised, int32_t parameterIndex) noexcept
    {
        if (parameterIndex < 0 || parameterIndex >= static_cast<int32_t> (kNumParameters) || count == kCapacity)
            return false;

        // Messages arrive in time order, so this is nearly always an append; a message out of
        // order moves in behind the last change at or before its offset.
        auto position = count;
        while (position > 0 && changes[position - 1].sampleOffset > sampleOffset)
        {
            changes[position] = changes[position - 1];
            --position;
        }

        changes[position] = { sampleOffset, normalised, parameterIndex };
        ++count;
        touched |= 1u << parameterIndex;
        return true;
    }

    /** The queued changes in offset order. */
    std::span<const Change> getChanges() const noexcept { return { changes.data(), count }; }

    bool isEmpty() const noexcept { return count == 0; }

    /** Bit i is set when parameter i has a queued change. */
    uint32_t getTouchedParameters() const noexcept { return touched; }

private:
    std::array<Change, kCapacity> changes {};
    std::size_t count = 0;
    uint32_t touched = 0;

    static_assert (kNumParameters <= 32, "the touched set is one 32-bit word");
};
