// Well-formed UTF-8: the boundaries of every sequence length, and the malformed forms a decoder
// must never be handed (the last of them from a damaged host state).

#include "util/QVRUtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Row
{
    const char* what;
    // A literal converts only up to its first zero byte, so a row with a zero inside must pass its
    // length, as "a\0b" does with 3.
    std::string bytes;
    bool valid;
};

TEST (QVRUtf8, AcceptsEveryWellFormedSequenceAndNothingElse)
{
    // The accepted rows sit on both sides of each length boundary and of the surrogate gap;
    // several rejected rows lie one step outside. F4 8F BF BF is the highest valid sequence, and
    // F4 90 80 80 is the next one up.
    const Row rows[] = {
        { "empty", "", true },
        { "ASCII with a zero byte", std::string ("a\0b", 3), true },
        { "U+0080", "\xC2\x80", true },
        { "U+07FF", "\xDF\xBF", true },
        { "U+0800", "\xE0\xA0\x80", true },
        { "U+D7FF", "\xED\x9F\xBF", true },
        { "U+E000", "\xEE\x80\x80", true },
        { "U+FFFF", "\xEF\xBF\xBF", true },
        { "U+10000", "\xF0\x90\x80\x80", true },
        { "U+10FFFF", "\xF4\x8F\xBF\xBF", true },
        { "text", "Pr\xC3\xA9set \xE2\x82\xAC \xF0\x9F\x8E\xB9", true },

        { "lone continuation byte", "\x80", false },
        { "overlong two bytes (C0)", "\xC0\xAF", false },
        { "overlong two bytes (C1)", "\xC1\xBF", false },
        { "overlong three bytes", "\xE0\x9F\xBF", false },
        { "overlong four bytes", "\xF0\x8F\xBF\xBF", false },
        { "surrogate U+D800", "\xED\xA0\x80", false },
        { "surrogate U+DFFF", "\xED\xBF\xBF", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false },
        { "F5 lead", "\xF5\x80\x80\x80", false },
        { "FF", "\xFF", false },
        { "truncated at the end", "ab\xE2\x82", false },
        { "truncated before ASCII", "\xE2\x82z", false },
        { "four-byte lead with a bad third byte", "\xF0\x90\x20\x80", false },
        { "damaged state text", std::string ("\x3c\x3f\xff\xff\xff\xff\xff\x08\xd3\xd3\xff\xff\x3f\x3e", 14), false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (QVRUtf8::isValid (row.bytes), row.valid) << row.what;
}

TEST (QVRUtf8, EveryCodePointEncodedByTheStandardRuleIsValid)
{
    // The encoder below is the textbook one; every scalar value must pass, every surrogate fail.
    auto encode = [] (char32_t c)
    {
        std::string s;
        auto put = [&s] (char32_t byte) { s.push_back (static_cast<char> (byte)); };
        if (c < 0x80)
        {
            put (c);
        }
        else if (c < 0x800)
        {
            // For U+00E9, 0xE9 >> 6 is 3, giving C3, and the low six bits are 0x29, giving A9.
            put (0xC0 | (c >> 6));
            put (0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // Surrogates also take this branch, since nothing here filters them: U+D800 becomes ED
            // A0 80, the same bytes the table above rejects.
            put (0xE0 | (c >> 12));
            put (0x80 | ((c >> 6) & 0x3F));
            put (0x80 | (c & 0x3F));
        }
        else
        {
            // For U+1F3B9 the top bits are 0, giving F0, then 1F, 0E and 39 give 9F 8E B9.
            put (0xF0 | (c >> 18));
            put (0x80 | ((c >> 12) & 0x3F));
            put (0x80 | ((c >> 6) & 0x3F));
            put (0x80 | (c & 0x3F));
        }
        return s;
    };

    // Covers all 1,114,112 values, surrogates included. The assertion stops at the first wrong
    // answer, so a broken validator does not print a message per code point.
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
    {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        ASSERT_EQ (QVRUtf8::isValid (encode (c)), ! surrogate) << std::hex << static_cast<unsigned> (c);
    }
}
} // namespace
