#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/** Checking that bytes from outside (a saved host state, a file) are well-formed UTF-8 before
    any text class decodes them: a decoder that trusts the lead byte of a truncated sequence
    reads past the end of its buffer.

    Thread: any; it only looks at the bytes it is given.
*/
namespace QVRUtf8
{
/** Whether the bytes are well-formed UTF-8: no stray continuation bytes, no truncated or
    overlong sequences, no surrogates, nothing above U+10FFFF. Zero bytes are allowed. */
inline bool isValid (std::string_view bytes) noexcept
{
    const auto n = bytes.size();
    std::size_t i = 0;

    while (i < n)
    {
        const auto lead = static_cast<std::uint8_t> (bytes[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;   // the range of the second byte

        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead == 0xE0)
            length = 3, low = 0xA0;             // no overlong three-byte forms
        else if (lead == 0xED)
            length = 3, high = 0x9F;            // no surrogates
        else if (lead >= 0xE1 && lead <= 0xEF)
            length = 3;
        else if (lead == 0xF0)
            length = 4, low = 0x90;             // no overlong four-byte forms
        else if (lead >= 0xF1 && lead <= 0xF3)
            length = 4;
        else if (lead == 0xF4)
            length = 4, high = 0x8F;            // nothing above U+10FFFF
        else
            return false;                       // a continuation byte, C0, C1 or F5..FF

        if (n - i < length)
            return false;

        const auto second = static_cast<std::uint8_t> (bytes[i + 1]);
        if (second < low || second > high)
            return false;

        for (std::size_t k = 2; k < length; ++k)
        {
            const auto next = static_cast<std::uint8_t> (bytes[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }

        i += length;
    }

    return true;
}
} // namespace QVRUtf8
