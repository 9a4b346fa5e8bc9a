#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace juce
{
/** A table of ARGB colours by colour id whose set of ids never changes after construction.

    The look-and-feel keeps one for its colour scheme, and every component's Scaffold can hold
    one more as its own override. Painters look colours up on the render thread every frame, so
    a lookup is a binary search over the sorted ids that takes no lock and allocates nothing.
    A colour may be replaced in place by an atomic store; readers see the old or the new value,
    never a mix. Adding an id means building a new palette.

    Threads: any thread may look up and replace colours. Not copyable (the colours are atomics);
    copy through `toPairs`.
*/
class LMXColorPalette
{
public:
    using Pair = std::pair<int32_t, uint32_t>;

    /** Builds the table from (id, ARGB) pairs in any order. An id given twice keeps the colour
        of its last pair. */
    explicit LMXColorPalette (const std::vector<Pair>& pairs);

    LMXColorPalette (const LMXColorPalette&) = delete;
    LMXColorPalette& operator= (const LMXColorPalette&) = delete;

    //==============================================================================
    /** The colour of the id, or nothing when the table does not hold it. Any thread. */
    std::optional<uint32_t> lookup (int32_t colourId) const noexcept;

    /** Replaces the colour of an id that the table holds with an atomic exchange and returns the
        previous colour; nothing (and no change) for an id it does not hold. Any thread. */
    std::optional<uint32_t> replace (int32_t colourId, uint32_t argb) noexcept;

    /** Every (id, colour) pair in ascending id order, each id once. */
    std::vector<Pair> toPairs() const;

    /** The ids, ascending. */
    const std::vector<int32_t>& getIds() const noexcept { return ids; }

private:
    /** Index of the id's entry, or -1. */
    int64_t indexOf (int32_t colourId) const noexcept;

    std::vector<int32_t> ids;
    std::vector<std::atomic<uint32_t>> colours;
};
} // namespace juce
