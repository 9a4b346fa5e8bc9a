/*
 * Checks how text typed into a control becomes a parameter value. The tests follow a text through
 * three stages: whether it may stand in the entry at all, what number a finished text reads as,
 * and which discrete choice typed digits pick. Parsing yields a plain value that is not yet on the
 * parameter's grid; the quantiser in LMXValueSteps limits it afterwards. Expectations rest on
 * records from the shared parameter table, and tests that need a different record change a local
 * copy.
 */
#include "gui/controls/LMXTypedEntry.h"
#include "gui/controls/LMXValueSteps.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "product/LMXParameterInfo.h"

using juce::LMXTypedEntry;
using juce::LMXValueSteps;
using juce::String;

namespace
{
    // Positions in kParameterInfoTable. The expected numbers below depend on the ranges of these
    // records, so reordering the table breaks the tests.
    constexpr uint32_t kFilterType = 1;
    constexpr uint32_t kFilterFreq = 2;
    constexpr uint32_t kGlideTime = 14;

    // Returns a reference into the table, and at() throws past its end. Callers that edit a record
    // must take it by value with auto, as the hertz test does.
    const LMXParameterInfo& record (uint32_t index) { return kParameterInfoTable.at (index); }

    // An empty expected value means the text must be refused. A tolerance of 0 demands the exact
    // float.
    struct ParseCase
    {
        const char* text;
        std::optional<float> expected;
        float tolerance;
    };

    void expectParses (const ParseCase& c, const LMXParameterInfo& info, bool tempoRelative, std::optional<double> tempo)
    {
        const auto parsed = LMXTypedEntry::parseValue (c.text, info, tempoRelative, tempo);
        // A failed ASSERT leaves only this helper, so the caller's loop goes on with its next
        // case. It also guards the dereference of parsed below.
        ASSERT_EQ (parsed.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (c.expected)
        {
            EXPECT_NEAR (*parsed, *c.expected, c.tolerance) << '"' << c.text << '"';
        }
    }
}

//==============================================================================
TEST (TypedEntryPatterns, EachKindAcceptsItsOwnTexts)
{
    struct Case
    {
        int32_t kind;
        bool tempoRelative;
        const char* text;
        bool accepted;
    };

    // Acceptance is judged while the user is still typing, so a lone "-" passes here although
    // parseValue gives no value for it. The same text can differ by mode: "1/4" is refused for
    // kind 1 until tempoRelative is set.
    const Case cases[] = {
        { 1, false, "12.5", true },   { 1, false, "12.5.", false }, { 1, false, "-", true },
        { 1, false, "1.5k", true },   { 1, false, "12K", true },    { 1, false, "1/4", false },
        { 1, false, "1 ", false },    { 1, false, " ", false },     { 1, false, "--1", false },
        { 1, true, "1/4T", true },    { 1, true, "1/8t", true },    { 1, true, "3/16", true },
        { 1, true, "1/4D", true },    { 1, true, "1/4TT", false },  { 1, true, "1/4/2", false },
        { 3, false, "Bb3", true },    { 3, false, "f#4", true },    { 3, false, "a-1", true },
        { 3, false, "H", false },     { 3, false, "12k", true },    { 3, false, "Bbb", false },
        { 4, false, "3/4", true },    { 4, false, "-1", false },    { 4, false, "1.5", false },
        { 0, false, "1", false },     { 2, false, "1", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LMXTypedEntry::acceptsText (c.kind, c.tempoRelative, c.text), c.accepted)
            << "kind " << c.kind << (c.tempoRelative ? " tempo " : " ") << '"' << c.text << '"';
}

//==============================================================================
TEST (TypedEntryParse, NoteNamesAndThousandsOnFilterFreq)
{
    // Notes follow equal temperament with a4 as note 69 at 440 Hz: Bb3 is note 58, so 440 *
    // 2^(-11/12) = 233.08. A missing or ignored octave counts as 4, which is why "G11" gives the
    // frequency of g4. A note outside the valid numbers is refused, not clamped.
    const ParseCase cases[] = {
        { "a4", 440.0f, 1.0e-3f },
        { "a", 440.0f, 1.0e-3f },
        { "c", 261.6256f, 1.0e-3f },      // middle c
        { "Bb3", 233.0819f, 1.0e-3f },
        { "bb3", 246.9417f, 1.0e-3f },    // the first "b" is the letter: b3, no flat
        { "f#4", 369.9944f, 1.0e-3f },
        { "G11", 391.9954f, 1.0e-3f },    // octave 11 is ignored
        { "B#10", std::nullopt, 0 },      // note 144
        { "Cb-1", std::nullopt, 0 },      // note -1
        { "c-1", 8.175799f, 1.0e-4f },    // note 0
        { "a99999999999", 440.0f, 1.0e-3f },  // an octave too long to read: ignored
        { "1.5k", 1500.0f, 0 },
        { "12k", 12000.0f, 0 },
        { "12.5K", 12500.0f, 0 },
        { "999", 999.0f, 0 },
        { "-", std::nullopt, 0 },
        { "", std::nullopt, 0 },
        { " ", std::nullopt, 0 },
    };

    for (const auto& c : cases)
        expectParses (c, record (kFilterFreq), false, std::nullopt);
}

TEST (TypedEntryParse, NoteLengthsFollowTheHostTempo)
{
    // At 120 beats per minute a quarter lasts 60000 / 120 = 500 ms. T takes two thirds of the
    // length (333.33) and D one and a half times (750). Plain numbers and thousands keep their
    // meaning in this mode.
    const ParseCase atTempo[] = {
        { "1/4", 500.0f, 1.0e-3f },
        { "1/8", 250.0f, 1.0e-3f },
        { "1/4T", 333.3333f, 1.0e-3f },
        { "1/4t", 333.3333f, 1.0e-3f },
        { "1/4D", 750.0f, 1.0e-3f },
        { "3/16", 375.0f, 1.0e-3f },
        { "1.5k", 1500.0f, 0 },
        { "200", 200.0f, 0 },
        { "1/0", std::nullopt, 0 },       // no length
        { "0/0", std::nullopt, 0 },
        { "1/", std::nullopt, 0 },
    };
    for (const auto& c : atTempo)
        expectParses (c, record (kGlideTime), true, 120.0);

    // Without a tempo (or at tempo 0) a fraction is a plain ratio, clamped later by the setter.
    expectParses ({ "1/4", 0.25f, 1.0e-7f }, record (kGlideTime), true, std::nullopt);
    // Tempo 0 has to be treated like a missing tempo, since the length of a beat would divide by
    // it.
    expectParses ({ "1/4", 0.25f, 1.0e-7f }, record (kGlideTime), true, 0.0);
    expectParses ({ "3/0", std::nullopt, 0 }, record (kGlideTime), true, std::nullopt);

    // A hertz record that is not logarithmic takes the inverse of the length.
    auto hertz = record (kFilterFreq);
    // This changes the local copy only; the table keeps its logarithmic record for the other
    // tests.
    hertz.skew = kSkewLinear;
    // A quarter at 120 lasts 0.5 s, and 1 / 0.5 is 2 Hz.
    expectParses ({ "1/4", 2.0f, 1.0e-6f }, hertz, true, 120.0);
    // A length of zero has no finite inverse, so the text is refused.
    expectParses ({ "0/4", std::nullopt, 0 }, hertz, true, 120.0);
}

TEST (TypedEntryParse, HugeTextsComeOutFiniteAndTheSetterClampsThem)
{
    const char* huge[] = { "99999999999", "9999999k", "1e999", "99999999999999999999999999999999999999999999999" };

    for (const auto* text : huge)
    {
        const auto parsed = LMXTypedEntry::parseValue (text, record (kGlideTime), true, 120.0);
        ASSERT_TRUE (parsed.has_value()) << text;
        EXPECT_TRUE (std::isfinite (*parsed)) << text;
        // The parser promises only a finite number; the range limit of 2500 comes from the
        // quantiser.
        EXPECT_EQ (LMXValueSteps::quantisePlain (kGlideTime, 0, *parsed), 2500.0f) << text;
    }

    // 10^400 reads as infinity: the maximum, not an overflow.
    const auto endless = String::repeatedString ("9", 400);
    const auto parsed = LMXTypedEntry::parseValue (endless, record (kFilterFreq), false, std::nullopt);
    ASSERT_TRUE (parsed.has_value());
    EXPECT_EQ (*parsed, 20000.0f);

    // The sign survives the overflow, so minus infinity ends at the minimum of record 9.
    const auto negative = LMXTypedEntry::parseValue ("-" + endless, record (9), false, std::nullopt);
    ASSERT_TRUE (negative.has_value());
    EXPECT_EQ (*negative, -24.0f);

    // Words that standard number readers take as values must not get through, nor a division by
    // zero.
    for (const char* text : { "nan", "inf", "1/0" })
        EXPECT_FALSE (LMXTypedEntry::parseValue (text, record (9), false, std::nullopt).has_value()) << text;
}

TEST (TypedEntryParse, TheRecordsOwnPatternsComeFirst)
{
    auto info = record (kFilterFreq);
    // The position of the matching pattern is the value: "hi" and "high" share the second pattern
    // and give 1, "1000" matches the third and gives 2. A text that matches none, such as "a4",
    // goes on to the note and number readings.
    info.entryPatterns = { std::regex ("lo"), std::regex ("hi|high"), std::regex ("1000") };

    expectParses ({ "hi", 1.0f, 0 }, info, false, std::nullopt);
    expectParses ({ "high", 1.0f, 0 }, info, false, std::nullopt);
    expectParses ({ "1000", 2.0f, 0 }, info, false, std::nullopt);   // before the number reading
    expectParses ({ "a4", 440.0f, 1.0e-3f }, info, false, std::nullopt);
}

//==============================================================================
TEST (TypedEntryChoice, DigitsPickChoicesFromOne)
{
    struct Case
    {
        const char* text;
        float expected;
    };

    const auto all = [] (float) { return true; };
    // Typed digits count from one and values from zero, so "3" gives 2. Results are limited to
    // 0..3: "0" stays at 0 and "9" becomes 3.
    const Case cases[] = { { "3", 2 }, { "0", 0 }, { "1", 0 }, { "4", 3 }, { "9", 3 }, { "99999999999", 3 } };

    for (const auto& c : cases)
    {
        const auto value = LMXTypedEntry::resolveChoice (c.text, kFilterType, record (kFilterType), all);
        ASSERT_TRUE (value.has_value()) << c.text;
        EXPECT_EQ (*value, c.expected) << c.text;
    }
}

TEST (TypedEntryChoice, RefusedChoicesGoToTheNearestAllowedOne)
{
    const auto& info = record (kFilterType);

    // Both neighbours one away: the upper one.
    EXPECT_EQ (LMXTypedEntry::resolveChoice ("3", kFilterType, info, [] (float v) { return v != 2.0f; }), 3.0f);
    // Value 2 is refused and so is 3 above it, which leaves 1 as the nearest.
    EXPECT_EQ (LMXTypedEntry::resolveChoice ("3", kFilterType, info, [] (float v) { return v < 2.0f; }), 1.0f);
    EXPECT_EQ (LMXTypedEntry::resolveChoice ("1", kFilterType, info, [] (float v) { return v == 3.0f; }), 3.0f);
    // With nothing allowed the result is empty, so the caller can tell this from choice 0.
    EXPECT_FALSE (LMXTypedEntry::resolveChoice ("2", kFilterType, info, [] (float) { return false; }).has_value());
}

TEST (TypedEntryChoice, MoreDigitsOnlyWhereTenOrMoreChoicesExist)
{
    EXPECT_FALSE (LMXTypedEntry::choiceMayContinue (record (kFilterType)));   // four flags, all clear
    EXPECT_FALSE (LMXTypedEntry::choiceMayContinue (record (13)));            // 0..1, no flags
    EXPECT_TRUE (LMXTypedEntry::choiceMayContinue (record (kFilterFreq)));    // maximum 20000

    auto tenChoices = record (kFilterType);
    // A false flag marks an offered choice, so ten clear flags make ten choices and a second digit
    // becomes useful.
    tenChoices.excludedIntegers.assign (10, false);
    EXPECT_TRUE (LMXTypedEntry::choiceMayContinue (tenChoices));

    tenChoices.excludedIntegers[9] = true;   // the tenth is not offered: nine choices
    EXPECT_FALSE (LMXTypedEntry::choiceMayContinue (tenChoices));
}
