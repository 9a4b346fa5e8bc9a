#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

/** Whole numbers read from stored JSON: the MIDI map of the plug-in state and the channel
    pairs of the preset files, which other programs (and older versions) may have written
    in any number form.

    Thread: any; it only looks at the value it is given.
*/
namespace QVRJsonNumbers
{
/** A JSON number as a 32-bit int: integers wrap modulo 2^32 like every integer conversion (so
    an index written unsigned reads back as the negative index it was), floating-point numbers
    are truncated toward zero. A floating-point number that does not fit (1e30, an infinity, a
    NaN) has no int value, since converting it would be undefined; it gives nothing, and so does
    every value that is not a number (booleans included). */
inline std::optional<int32_t> toTruncatedInt32 (const nlohmann::json& value)
{
    if (value.is_number_unsigned())
        return static_cast<int32_t> (value.get<uint64_t>());

    if (value.is_number_integer())
        return static_cast<int32_t> (value.get<int64_t>());

    if (value.is_number_float())
    {
        const auto truncated = std::trunc (value.get<double>());
        if (! (truncated >= static_cast<double> (std::numeric_limits<int32_t>::min())
               && truncated <= static_cast<double> (std::numeric_limits<int32_t>::max())))
            return std::nullopt;
        return static_cast<int32_t> (truncated);
    }

    return std::nullopt;
}
} // namespace QVRJsonNumbers
