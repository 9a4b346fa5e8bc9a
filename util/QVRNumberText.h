#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

/** Reading a decimal number at the start of a text that came from outside: a typed value, an
    attribute of a saved host state.

    The number is read with std::from_chars, which is correctly rounded, never reads past the
    text and has no locale. The syntax is the one people type and XML and JSON writers produce:
    white space, an optional sign, digits with at most one decimal point (at least one digit in
    all), and an optional exponent ("e" or "E", an optional sign, digits). Whatever follows the
    number ("12.5 dB") is ignored. As in the texts JUCE writes and reads, "inf" and "nan" (in
    any letter case, after the sign) are an infinity and a NaN; hexadecimal forms are not
    numbers here.

    Thread: any; it only looks at the text it is given.
*/
namespace QVRNumberText
{
namespace detail
{
    inline bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    inline bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }
}

/** A leading number and the text after it, for readers that also look at what follows (a unit). */
struct LeadingNumber
{
    double value;
    std::string_view rest;
};

/** The number the text starts with (after white space) and the text after it, or nothing when
    the text does not start with one. A number beyond the range of double reads as an infinity
    of its sign, one too small for it as a zero of its sign; only "inf" and "nan" give other
    results that are not finite. */
inline std::optional<LeadingNumber> readLeadingNumberAndRest (std::string_view text) noexcept
{
    using detail::isDigit;
    const auto n = text.size();
    std::size_t i = 0;

    while (i < n && detail::isSpace (text[i]))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    if (n - i >= 3)
    {
        const auto lower = [&] (std::size_t k) { return static_cast<char> (text[i + k] | 0x20); };
        if (lower (0) == 'i' && lower (1) == 'n' && lower (2) == 'f')
            return LeadingNumber { negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity(),
                                   text.substr (i + 3) };
        if (lower (0) == 'n' && lower (1) == 'a' && lower (2) == 'n')
            return LeadingNumber { std::numeric_limits<double>::quiet_NaN(), text.substr (i + 3) };
    }

    const auto start = i;

    // The decimal position of the first digit that is not 0, relative to the decimal point
    // (1 for the units, 0 for the tenths, -1 for the hundredths ...), for telling an overflow
    // from an underflow below.
    std::int64_t leadingPosition = 0;
    bool nonZeroSeen = false;
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;

    while (i < n && isDigit (text[i]))
    {
        if (! nonZeroSeen && text[i] != '0')
        {
            nonZeroSeen = true;
            leadingPosition = 0;
        }
        if (nonZeroSeen)
            ++leadingPosition;
        ++integerDigits;
        ++i;
    }

    if (i < n && text[i] == '.')
    {
        ++i;
        while (i < n && isDigit (text[i]))
        {
            if (! nonZeroSeen && text[i] != '0')
            {
                nonZeroSeen = true;
                leadingPosition = -static_cast<std::int64_t> (fractionDigits);
            }
            ++fractionDigits;
            ++i;
        }
    }

    if (integerDigits + fractionDigits == 0)
        return std::nullopt;

    auto end = i;
    std::int64_t exponent = 0;

    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        auto j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            negativeExponent = text[j++] == '-';

        const auto digitsStart = j;
        while (j < n && isDigit (text[j]))
        {
            // Saturated: only the sign of the magnitude matters once the result is out of range.
            if (exponent < 1000000000)
                exponent = exponent * 10 + (text[j] - '0');
            ++j;
        }

        // "1e" and "1e+" are the number 1 followed by other text.
        if (j > digitsStart)
        {
            end = j;
            exponent = negativeExponent ? -exponent : exponent;
        }
        else
        {
            exponent = 0;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars (text.data() + start, text.data() + end, value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        // An out-of-range decimal lies either far above 1 or far below it.
        value = nonZeroSeen && leadingPosition + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    else if (result.ec != std::errc())
    {
        return std::nullopt;
    }

    return LeadingNumber { negative ? -value : value, text.substr (end) };
}

/** The number the text starts with, as readLeadingNumberAndRest reads it. */
inline std::optional<double> readLeadingNumber (std::string_view text) noexcept
{
    if (const auto number = readLeadingNumberAndRest (text))
        return number->value;
    return std::nullopt;
}
} // namespace QVRNumberText
