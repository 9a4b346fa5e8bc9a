/*
 * Turns the host's option array into typed values. read() maps the URIs it knows to the host's
 * numbers, walks the array up to its zero key and hands each entry outside a port's context to
 * readNumber(). That gives a double or nothing, and read() checks the range before it stores the
 * result. No state is kept between calls.
 */
#include "plugin/lv2/LV2HostOptions.h"

#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>

namespace
{
template <typename T>
T readUnaligned (const void* value) noexcept
{
    // Copied bytewise, since the host's pointer carries no promise of alignment for T and reading
    // through a cast pointer could be undefined behaviour.
    T v {};
    std::memcpy (&v, value, sizeof (T));
    return v;
}

std::optional<int64_t> positiveLength (std::optional<double> number) noexcept
{
    // The negated comparison also turns away NaN, which a plain "< 1.0" would let through. The
    // upper bound keeps the cast within int64_t, which ends near 9.22e18. So 0.5 gives nothing and
    // 512.7 gives 512.
    if (! number.has_value() || ! (*number >= 1.0) || *number > 9.0e18)
        return std::nullopt;
    return static_cast<int64_t> (*number);
}
} // namespace

std::optional<double> LV2HostOptions::readNumber (const LV2_Options_Option& option, const LV2_URID_Map& map) noexcept
{
    if (option.value == nullptr || map.map == nullptr)
        return std::nullopt;

    const auto type = option.type;
    const bool integer = type == map.map (map.handle, LV2_ATOM__Int) || type == map.map (map.handle, LV2_ATOM__Long);
    if (integer && option.size == sizeof (int32_t))
        return readUnaligned<int32_t> (option.value);
    // Exact up to 2^53; a larger integer is rounded to a double near it.
    if (integer && option.size == sizeof (int64_t))
        return static_cast<double> (readUnaligned<int64_t> (option.value));
    if (type == map.map (map.handle, LV2_ATOM__Float) && option.size == sizeof (float))
        return readUnaligned<float> (option.value);
    if (type == map.map (map.handle, LV2_ATOM__Double) && option.size == sizeof (double))
        return readUnaligned<double> (option.value);
    return std::nullopt;
}

LV2HostOptions LV2HostOptions::read (const LV2_Options_Option* options, const LV2_URID_Map& map) noexcept
{
    LV2HostOptions read;
    if (options == nullptr || map.map == nullptr)
        return read;

    const auto maxKey = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
    const auto nominalKey = map.map (map.handle, LV2_BUF_SIZE__nominalBlockLength);
    const auto minKey = map.map (map.handle, LV2_BUF_SIZE__minBlockLength);
    const auto rateKey = map.map (map.handle, LV2_PARAMETERS__sampleRate);
    const auto scaleKey = map.map (map.handle, LV2_UI__scaleFactor);

    for (const auto* option = options; option->key != 0; ++option)
    {
        // Options of a port are not the instance's; hosts differ in the context they give the
        // others (a resource's, or none at all), so those are all taken.
        if (option->context == LV2_OPTIONS_PORT)
            continue;
        const auto number = readNumber (*option, map);
        // Where a key repeats, the later entry counts: for a length, an unreadable later value
        // even clears a good earlier one, while the rate and the scale keep the last value
        // accepted.
        if (option->key == maxKey)
            read.maxBlockLength = positiveLength (number);
        else if (option->key == nominalKey)
            read.nominalBlockLength = positiveLength (number);
        else if (option->key == minKey)
            read.minBlockLength = positiveLength (number);
        else if (option->key == rateKey && number.has_value() && *number > 0.0)
            read.sampleRate = *number;
        else if (option->key == scaleKey && number.has_value() && *number > 0.0 && *number < 16.0)
            read.scaleFactor = static_cast<float> (*number);
    }
    return read;
}
