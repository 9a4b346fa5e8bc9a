// The leading number of a text from outside: what it reads, where it stops, and that it agrees
// with the C library's correctly rounded strtod on every text both accept.

#include "util/QVRNumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace
{
// Expected where a number is too large for a double, as in 1e999, as well as for the spelled-out
// forms of infinity.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Row
{
    const char* text;
    bool isNumber;
    double expected;
};

TEST (QVRNumberText, ReadsTheLeadingNumberAndIgnoresWhatFollows)
{
    const Row rows[] = {
        { "0.5", true, 0.5 },
        { "  \t\n12.5 dB", true, 12.5 },
        { "+3.0", true, 3.0 },
        { "-3", true, -3.0 },
        { ".25", true, 0.25 },
        { "5.", true, 5.0 },
        { "1e3", true, 1000.0 },
        { "1E-2x", true, 0.01 },
        { "2e", true, 2.0 },                        // an exponent without digits is not part of it
        { "2e+", true, 2.0 },
        { "7.5.3", true, 7.5 },
        { "0x1p3", true, 0.0 },                     // hexadecimal is not read: the number is the 0
        { "0.1000000014901161", true, 0.1000000014901161 },
        { "-0", true, -0.0 },
        { "1e999", true, kInfinity },
        { "-1e999", true, -kInfinity },
        { "03.e133333402872086", true, kInfinity }, // the exponent overflowed an int in JUCE's reader
        { "0.000001e-999999999999999999999", true, 0.0 },
        { "123456789e-99999999999", true, 0.0 },
        { "0.00000000000000000000001e99999999999", true, kInfinity },
        { "inf", true, kInfinity },
        { "-INF", true, -kInfinity },
        { "", false, 0.0 },
        { "   ", false, 0.0 },
        { "Off", false, 0.0 },
        { ".", false, 0.0 },
        { "-", false, 0.0 },
        { "+.e5", false, 0.0 },
        { "e5", false, 0.0 },
        { "--1", false, 0.0 },
    };

    for (const auto& row : rows)
    {
        const auto number = QVRNumberText::readLeadingNumber (row.text);
        // The assertion ends the test on a mismatch, so the dereference further down cannot meet
        // an empty optional.
        ASSERT_EQ (number.has_value(), row.isNumber) << row.text;
        if (! row.isNumber)
            continue;
        EXPECT_EQ (*number, row.expected) << row.text;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is compared separately; otherwise
        // the row "-0" would pass even if its minus were lost.
        EXPECT_EQ (std::signbit (*number), std::signbit (row.expected)) << row.text;
    }

    // NaN is unequal even to itself and would fail the table's EXPECT_EQ, so it is checked here
    // with isnan.
    const auto notANumber = QVRNumberText::readLeadingNumber ("NaN");
    ASSERT_TRUE (notANumber.has_value());
    EXPECT_TRUE (std::isnan (*notANumber));
}

TEST (QVRNumberText, TheRestIsWhatFollowsTheNumber)
{
    struct RestRow
    {
        const char* text;
        const char* rest;
    };
    // Blanks before the number are skipped, while those behind it stay in the rest: "  2.00 kHz"
    // leaves " kHz" with its blank.
    const RestRow rows[] = {
        { "12.5 dB", " dB" },
        { "  2.00 kHz", " kHz" },
        { "2.500s", "s" },
        { "1e3 Hz", " Hz" },
        { "2e", "e" },          // the exponent without digits is left over
        { "2e+ms", "e+ms" },
        { "7.5.3", ".3" },
        { "-inf dB", " dB" },
        { "nan", "" },
        { "5.", "" },
    };

    for (const auto& row : rows)
    {
        const auto number = QVRNumberText::readLeadingNumberAndRest (row.text);
        ASSERT_TRUE (number.has_value()) << row.text;
        EXPECT_EQ (number->rest, std::string_view (row.rest)) << row.text;
    }

    EXPECT_FALSE (QVRNumberText::readLeadingNumberAndRest ("kHz").has_value());
}

TEST (QVRNumberText, NeverLooksPastTheEndOfTheView)
{
    // The view ends inside a longer buffer: the digits after it must not count.
    const std::string buffer = "12345";
    // The view holds "12" of "12345"; a reader that ran on to the buffer's terminator would return
    // 12345.
    EXPECT_EQ (QVRNumberText::readLeadingNumber (std::string_view (buffer.data(), 2)), 12.0);
    // The view holds "1e". Taking in the 5 behind it would give 100000, while an exponent without
    // digits leaves 1.
    EXPECT_EQ (QVRNumberText::readLeadingNumber (std::string_view ("1e5", 2)), 1.0);
    EXPECT_EQ (QVRNumberText::readLeadingNumber (std::string_view ("in", 2)), std::nullopt);
}

TEST (QVRNumberText, AgreesWithStrtodOnRandomDecimalTexts)
{
    // strtod takes its decimal point from the locale. Under one that uses a comma it would stop at
    // the '.' and give a wrong reference. The setting holds for the whole process and is not put
    // back.
    std::setlocale (LC_NUMERIC, "C");
    // The fixed seed makes a failing text come up again on the next run with the same standard
    // library.
    std::mt19937 random (20240611u);
    std::uniform_int_distribution<int> digitCount (1, 24);
    std::uniform_int_distribution<int> digit (0, 9);
    // Reaches past both ends of a double's range, roughly 1e308 and 5e-324, so overflow to
    // infinity and underflow to zero are compared too.
    std::uniform_int_distribution<int> exponent (-340, 340);
    // Draws 0 to 3: a test for == 0 holds one time in four (the minus sign), one for != 0 three
    // times in four (fraction, exponent).
    std::uniform_int_distribution<int> coin (0, 3);

    for (int n = 0; n < 20000; ++n)
    {
        std::string text;
        if (coin (random) == 0)
            text += '-';
        for (int i = digitCount (random); i > 0; --i)
            text += static_cast<char> ('0' + digit (random));
        if (coin (random) != 0)
        {
            text += '.';
            for (int i = digitCount (random); i > 0; --i)
                text += static_cast<char> ('0' + digit (random));
        }
        if (coin (random) != 0)
            text += "e" + std::to_string (exponent (random));

        const auto number = QVRNumberText::readLeadingNumber (text);
        ASSERT_TRUE (number.has_value()) << text;
        const double reference = std::strtod (text.c_str(), nullptr);
        // Compared without tolerance, since two correctly rounded readers must arrive at the same
        // double. Infinities compare equal; the sign of a zero is not checked here.
        EXPECT_EQ (*number, reference) << text;
    }
}
} // namespace
