/*
 * Maps typed reads and writes onto the JSON values that QVRPreferenceFiles holds per application
 * id and key. Entry reads go through copyValue, which filters by type, and then narrow the JSON
 * value to an int or a string; writes go through setValue. Both leave their outcome in ok, so ok
 * describes only the latest call.
 */
#include "util/QVRPreferences.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace QVRPreferences
{
namespace
{
    /** The maker's reverse-domain id, the maker-wide preferences domain. */
    constexpr const char* makerId = "com.quaverly";

    /** Strings are read through a buffer of this size, terminator included. */
    constexpr std::size_t readBufferSize = 8192;

    struct IntConversion
    {
        std::int32_t value = 0;
        bool exact = false;
    };

    // Clamps numbers out of range and truncates fractions, with exact false whenever the result
    // differs from the number given: 2.7 gives 2 and false, 3.0 gives 3 and true.
    IntConversion toInt32 (const nlohmann::json& number)
    {
        constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
        constexpr auto highest = std::numeric_limits<std::int32_t>::max();

        // Unsigned goes first because is_number_integer is also true for unsigned numbers, and
        // reading a huge one as int64_t would turn it negative.
        if (number.is_number_unsigned())
        {
            const auto v = number.get<std::uint64_t>();
            if (v > std::uint64_t (highest))
                return { highest, false };
            return { std::int32_t (v), true };
        }

        if (number.is_number_integer())
        {
            const auto v = number.get<std::int64_t>();
            if (v > highest)
                return { highest, false };
            if (v < lowest)
                return { lowest, false };
            return { std::int32_t (v), true };
        }

        const auto v = number.get<double>();
        // A NaN would fail both range tests below and reach the integer cast, which is undefined
        // for it.
        if (std::isnan (v))
            return { 0, false };
        // The bounds lie one whole step outside the range: 2147483647.5 passes and truncates to
        // 2147483647, inexact.
        if (v >= double (highest) + 1.0)
            return { highest, false };
        if (v <= double (lowest) - 1.0)
            return { lowest, false };

        const auto truncated = std::trunc (v);
        return { std::int32_t (truncated), truncated == v };
    }
} // namespace

std::string appId (const std::string& suffix)
{
    if (suffix.empty())
        return makerId;
    return std::string (makerId) + "." + suffix;
}

void synchronize (const std::string& appId)
{
    QVRPreferenceFiles::appSynchronize (appId);
}

bool copyValue (const std::string& appId, const std::string& key,
                QVRPreferenceFiles::ValueType expectedType, nlohmann::json& value)
{
    auto stored = QVRPreferenceFiles::copyAppValue (appId, key);
    if (! stored || QVRPreferenceFiles::typeOf (*stored) != expectedType)
        return false;

    // Assigned only on success; for a missing or mistyped entry the caller's JSON stays as it was.
    value = std::move (*stored);
    return true;
}

bool setValue (const std::string& appId, const std::string& key, const nlohmann::json& value)
{
    return QVRPreferenceFiles::setAppValue (appId, key, value);
}

Entry::Entry (std::string preferenceKey, std::string applicationId)
    : key (std::move (preferenceKey)), appId (std::move (applicationId))
{
}

std::int32_t Entry::readInt()
{
    nlohmann::json value;
    ok = copyValue (appId, key, QVRPreferenceFiles::ValueType::number, value);
    if (! ok)
        return 0;

    const auto converted = toInt32 (value);
    ok = converted.exact;
    return converted.value;
}

std::string Entry::readString()
{
    nlohmann::json value;
    ok = copyValue (appId, key, QVRPreferenceFiles::ValueType::string, value);
    if (! ok)
        return {};

    const auto& text = value.get_ref<const std::string&>();

    // A text that does not fit the read buffer with its terminator is a failed
    // read, not an empty preference that happens to be valid.
    if (text.size() >= readBufferSize)
    {
        ok = false;
        return {};
    }

    // Cuts at the first zero byte, although the size test above also counts the bytes after it.
    return std::string (text.c_str(), std::strlen (text.c_str()));
}

Entry& Entry::writeInt (std::int32_t value)
{
    ok = setValue (appId, key, value);
    return *this;
}

Entry& Entry::writeString (const std::string& value)
{
    ok = setValue (appId, key, value);
    return *this;
}
} // namespace QVRPreferences
