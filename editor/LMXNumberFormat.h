#pragma once

#include <charconv>
#include <string>
#include <system_error>

/** Numbers as the editor shows and writes them: always with a "." decimal point and no digit
    grouping, whatever locale the host process runs in (a host with a comma-decimal locale must
    not change a menu text, a report line or a stored value). Built on std::to_chars, which has
    no locale; printf-style formatting and std::to_string of a floating-point value are never
    used for that reason.

    Thread: any.
*/
namespace LMXNumberFormat
{
/** The value in fixed-point notation with exactly `decimals` digits after the point (none, and
    no point, for 0), rounded to nearest as printf's "%.*f" rounds in the C locale. */
inline std::string fixed (double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed,
                                       decimals < 0 ? 0 : decimals);
    if (result.ec != std::errc())
        return {};
    return std::string (buffer, result.ptr);
}

/** The value with at most `significantDigits` significant digits in the shorter of fixed and
    scientific notation, trailing zeros dropped: what a default std::ostream writes (6 digits)
    in the classic locale. 44.1 gives "44.1", 48 gives "48", 1e-05 gives "1e-05".

    (JUCE's String (double) writes through a stream that takes the process's global C++ locale,
    so a host that installs a comma locale would make it write "44,1".) */
inline std::string general (double value, int significantDigits = 6)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general,
                                       significantDigits < 1 ? 1 : significantDigits);
    if (result.ec != std::errc())
        return {};
    return std::string (buffer, result.ptr);
}
} // namespace LMXNumberFormat
