#include "gui/toolkit/LMXColorPalette.h"

#include <algorithm>

namespace juce
{
LMXColorPalette::LMXColorPalette (const std::vector<Pair>& pairs)
{
    ids.reserve (pairs.size());
    for (const auto& pair : pairs)
        ids.push_back (pair.first);
    std::sort (ids.begin(), ids.end());

    colours = std::vector<std::atomic<uint32_t>> (ids.size());

    // Each pair lands on the first entry of its id, so the last pair of a repeated id wins; the
    // repeated entry behind it stays 0 and is never found by the lower-bound lookup.
    for (const auto& [id, argb] : pairs)
    {
        const auto position = std::lower_bound (ids.begin(), ids.end(), id) - ids.begin();
        colours[static_cast<size_t> (position)].store (argb);
    }
}

int64_t LMXColorPalette::indexOf (int32_t colourId) const noexcept
{
    const auto position = std::lower_bound (ids.begin(), ids.end(), colourId);
    if (position == ids.end() || *position != colourId)
        return -1;
    return position - ids.begin();
}

std::optional<uint32_t> LMXColorPalette::lookup (int32_t colourId) const noexcept
{
    const auto index = indexOf (colourId);
    if (index < 0)
        return std::nullopt;
    return colours[static_cast<size_t> (index)].load();
}

std::optional<uint32_t> LMXColorPalette::replace (int32_t colourId, uint32_t argb) noexcept
{
    const auto index = indexOf (colourId);
    if (index < 0)
        return std::nullopt;
    return colours[static_cast<size_t> (index)].exchange (argb);
}

std::vector<LMXColorPalette::Pair> LMXColorPalette::toPairs() const
{
    std::vector<Pair> pairs;
    pairs.reserve (ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        if (i == 0 || ids[i] != ids[i - 1]) // a repeated id's second entry is dead
            pairs.emplace_back (ids[i], colours[i].load());
    return pairs;
}
} // namespace juce
