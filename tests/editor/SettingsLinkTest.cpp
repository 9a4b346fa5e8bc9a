// The settings link: writing the current values as a web address, and pasting one back as a
// single undo step that never lets a bad text reset or poison the parameters.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "editor/LMXEditorMenus.h"
#include "editor/LMXSettingsLink.h"
#include "product/QVRProductConstants.h"

#include "ActionsTestSupport.h"
#include "CommaLocale.h"

namespace
{
using LMXSettingsLink::formatSettingsURL;
using LMXSettingsLink::formatValue;
using LMXSettingsLink::PlainValues;

// The record defaults of the 18 parameters in index order.
constexpr PlainValues kDefaults { 1, 0, 2000, 18, 6, 100, 1, 0, 100, 0, 100, 0, 0, 0, 250, 0, 0, 0 };

// What formatSettingsURL gives when nothing is written after the address. The version is spelled
// out here and again in the modal switching test, so both have to follow when the formatter's
// version changes.
const juce::String kBase = juce::String (kProductPageURL) + "/3.15.0";

// Indices into PlainValues and the processor's parameters, in the same order as kDefaults. A new
// parameter has to take the same place in both lists.
enum : uint32_t
{
    kPower = 0, kType = 1, kFreq = 2, kSlope = 3, kRes = 4, kMix = 5, kLim = 6, kThr = 7,
    kColor = 8, kOut = 9, kMasterMix = 10, kAuto = 11, kLink = 12, kHQ = 13, kGlide = 14,
    kResetMeters = 15, kInTrim = 16, kOutTrim = 17
};

//==============================================================================
TEST (SettingsLinkFormat, ValuesInGeneralNotationWithSixSignificantDigits)
{
    // An exponent appears once the number needs more than six digits before the point or is
    // smaller than 0.0001: 123456 stays plain, 1234567 becomes 1.23457e+06, 0.0001 stays plain and
    // 0.00001 becomes 1e-05. Trailing zeros are dropped.
    const std::pair<float, const char*> cases[] = {
        { 2000.0f, "2000" },     { 18.5f, "18.5" },        { -6.5f, "-6.5" },   { 0.1f, "0.1" },
        { 1000.0f, "1000" },     { 1234.5678f, "1234.57" }, { 0.0f, "0" },      { -36.0f, "-36" },
        { 123456.0f, "123456" }, { 1234567.0f, "1.23457e+06" }, { 0.0001f, "0.0001" },
        { 0.00001f, "1e-05" },   { 19999.5f, "19999.5" },  { 2.5e-5f, "2.5e-05" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (formatValue (value), juce::String (text)) << value;
}

TEST (SettingsLinkFormat, AllDefaultsGiveTheBaseAlone)
{
    EXPECT_EQ (formatSettingsURL (kDefaults), kBase);
    EXPECT_FALSE (formatSettingsURL (kDefaults).containsChar ('?'));
}

TEST (SettingsLinkFormat, OnlyParametersAwayFromTheirDefaultInIndexOrder)
{
    struct Case
    {
        // Applied in the order listed, which the query must not depend on: the first two cases
        // hold the same changes in opposite order and expect the same text.
        std::vector<std::pair<uint32_t, float>> changes;
        const char* query;
    };
    // The comparison with the default is exact and comes before any rounding. 18.000001f is stored
    // as the next float above 18, about 18.0000019, so it is written, and six digits then turn it
    // back into 18.
    const Case cases[] = {
        { { { kFreq, 1000.0f }, { kRes, 3.0f } }, "?frq=1000&res=3" },
        { { { kRes, 3.0f }, { kFreq, 1000.0f } }, "?frq=1000&res=3" },
        // "Master On/Off" is never written, so the base stays bare.
        { { { kPower, 0.0f } }, "" },
        { { { kPower, 0.0f }, { kOutTrim, -6.5f } }, "?ppog=-6.5" },
        { { { kType, 3.0f }, { kThr, -12.5f }, { kHQ, 1.0f }, { kGlide, 1000.0f } }, "?typ=3&thr=-12.5&hq=1&gt=1000" },
        // A hair away from the default is written with six digits; the default itself is not.
        { { { kSlope, 18.000001f } }, "?slp=18" },
        { { { kFreq, 1234.5678f } }, "?frq=1234.57" },
        // A NaN is never equal to the default.
        { { { kMix, std::numeric_limits<float>::quiet_NaN() } }, "?mix=nan" },
    };
    for (const auto& c : cases)
    {
        auto values = kDefaults;
        for (const auto& [index, value] : c.changes)
            values[index] = value;
        EXPECT_EQ (formatSettingsURL (values), kBase + c.query) << c.query;
    }

    // Every key once, in index order, but the momentary "Reset Meters" (rstm), which a link
    // never carries: pasted, it would stay pressed.
    PlainValues far {};
    // Moves every value off its default, past the range for some (mix becomes 101), because the
    // formatter writes values without limiting them. That leaves 16 keys: the 18 parameters less
    // "Master On/Off" and "Reset Meters".
    for (uint32_t i = 0; i < kNumParameters; ++i)
        far[i] = kDefaults[i] + 1.0f;
    EXPECT_EQ (formatSettingsURL (far),
               kBase + "?typ=1&frq=2001&slp=19&res=7&mix=101&lim=2&thr=1&clr=101&out=1&mmx=101&auto=1&sl=1&hq=1"
                       "&gt=251&ppig=1&ppog=1");
    auto pressed = kDefaults;
    pressed[kResetMeters] = 1.0f;
    EXPECT_EQ (formatSettingsURL (pressed), kBase);
}

TEST (SettingsLinkFormat, TheProcessLocaleDoesNotChangeTheText)
{
    auto values = kDefaults;
    values[kRes] = 3.5f;
    // Large enough that a locale with digit grouping could put a separator into it, as well as a
    // comma in place of the point.
    values[kOutTrim] = -12345.5f;
    values[kThr] = -0.25f;

    // Stays in force to the end of the test, so the writing and the parsing below both run under
    // it.
    const test_support::ScopedCommaLocale comma;
    // Shows that the changed locale really reaches the C library; otherwise the checks below could
    // pass without testing anything there. Where no such C locale can be set, the test goes on
    // with the C++ locale alone and says so at the end.
    if (comma.cLocaleActive)
        ASSERT_EQ (test_support::ScopedCommaLocale::printfOneAndAHalf(), "1,5") << "the C library writes decimal commas now";
    EXPECT_EQ (formatSettingsURL (values), kBase + "?res=3.5&thr=-0.25&ppog=-12345.5");

    const auto parsed = LMXSettingsLink::parseSettingsURL (kBase + "?res=3.5&thr=-0.25");
    ASSERT_TRUE (parsed.has_value());
    // Parsed values are normalised, not plain: 3.5 on a scale of 0 to 18 is 3.5 / 18, and -0.25 on
    // a scale of -36 to 0 is 35.75 / 36.
    EXPECT_FLOAT_EQ (*parsed->normalised[kRes], 3.5f / 18.0f);
    EXPECT_FLOAT_EQ (*parsed->normalised[kThr], (-0.25f + 36.0f) / 36.0f);

    if (! comma.cLocaleActive)
        std::cout << "[ note ] no decimal-comma C locale could be made here; only the C++ locale was changed\n";
}

//==============================================================================
TEST (SettingsLinkParse, WhatATextNames)
{
    struct Case
    {
        const char* query;
        // Exactly the parameters the text must name. An index missing here must come back empty,
        // which is different from coming back as 0.
        std::vector<std::pair<uint32_t, float>> named;   // plain values
    };
    // In "?frq=1000&res=3/frq:300" the ampersand form gives 1000 and 3, the latter ending at the
    // slash, and the slash form then replaces 1000 with 300. "%20%2050" reads 0 because the
    // escapes are not decoded: the text starts with a percent sign, not a number.
    const Case cases[] = {
        { "?frq=1000&res=3", { { kFreq, 1000.0f }, { kRes, 3.0f } } },
        { "?frq:1000/res:3", { { kFreq, 1000.0f }, { kRes, 3.0f } } },
        // Each form reads only its own pieces.
        { "?frq=1000&res:3", { { kFreq, 1000.0f } } },
        // Keys are case-sensitive.
        { "?FRQ=1000&res=3", { { kRes, 3.0f } } },
        // The last piece of a key wins; the slash form comes after the ampersand form.
        { "?frq=1000&frq=500", { { kFreq, 500.0f } } },
        { "?frq=1000&res=3/frq:300", { { kFreq, 300.0f }, { kRes, 3.0f } } },
        // Text without a number reads 0; leading white space is skipped; the number ends at the
        // first character that cannot continue it.
        { "?mix=abc", { { kMix, 0.0f } } },
        { "?mix=%20%2050", { { kMix, 0.0f } } },
        { "?mix= 50&res=4.5dB", { { kMix, 50.0f }, { kRes, 4.5f } } },
        { "?mix", { { kMix, 0.0f } } },
        // A text after a second "?" is not read.
        { "?res=3?frq=1000", { { kRes, 3.0f } } },
        // Unknown keys are ignored.
        { "?foo=1&res=3&=5", { { kRes, 3.0f } } },
    };
    for (const auto& c : cases)
    {
        const auto parsed = LMXSettingsLink::parseSettingsURL (kBase + c.query);
        ASSERT_TRUE (parsed.has_value()) << c.query;

        std::array<std::optional<float>, kNumParameters> expected {};
        // Expected values go through the same normalising function as the parameters, so the table
        // can stay in plain units.
        for (const auto& [index, value] : c.named)
            expected[index] = normaliseParameterValue (index, value);

        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            // Checks the unnamed parameters as well, and stops the test on a mismatch so that the
            // values below are not read from an empty optional.
            ASSERT_EQ (parsed->normalised[i].has_value(), expected[i].has_value()) << c.query << " index " << i;
            if (expected[i].has_value())
            {
                EXPECT_FLOAT_EQ (*parsed->normalised[i], *expected[i]) << c.query << " index " << i;
            }
        }
    }
}

TEST (SettingsLinkParse, NamedValuesAreLimitedToTheRange)
{
    // Each value lies outside its range and lands on the nearer end: -50 and 5 on 0, 250 and 7 on
    // 1. The key "power" is accepted when read, although formatSettingsURL never writes it.
    const auto parsed = LMXSettingsLink::parseSettingsURL (kBase + "?thr=-50&mix=250&frq=5&power=7");
    ASSERT_TRUE (parsed.has_value());
    EXPECT_EQ (*parsed->normalised[kThr], 0.0f);
    EXPECT_EQ (*parsed->normalised[kMix], 1.0f);
    EXPECT_EQ (*parsed->normalised[kFreq], 0.0f);
    EXPECT_EQ (*parsed->normalised[kPower], 1.0f);
}

TEST (SettingsLinkParse, TextsThatAreNoUsableLinkOfThisProductNameNothing)
{
    // Three times the longest text read, in the shape of a link.
    juce::String padded = kBase + "?frq=1000";
    // Each piece of this text is usable, so its length is the only ground for refusing it.
    while (padded.getNumBytesAsUTF8() <= 3 * LMXSettingsLink::kMaxLinkBytes)
        padded << "&res=3";

    const juce::String refused[] = {
        "",
        "   ",
        "Hello, this is just a sentence with frq=1000 in it.",
        "I love fenwa",
        "fenwa",
        "?frq=1000&res=3",
        kBase + "?",
        kBase + "/",
        kBase + " is the link",
        juce::String (kProductPageURL),
        juce::String (kProductPageURL) + "/",
        juce::String (kProductPageURL) + "/3..15",
        juce::String (kProductPageURL) + "/.3",
        juce::String (kManualURL),
        padded,
        // The only key named is the momentary one's, which a link never sets.
        kBase + "?rstm=1",
        kBase + "?rstm:1",
        kBase + "?FRQ=1000",
        kBase + "?frq=nan",
        kBase + "?frq=NaN&res=-nan",
        kBase + "?frq=inf",
        kBase + "?res=-inf",
        kBase + "?frq=1e999",
        kBase + "?out=1e39",           // finite as a double, infinite as a float
        kBase + "?frq=0",               // no logarithm of 0
        kBase + "?frq=-5",              // nor of a negative frequency
        kBase + "?frq:nan/res:inf",
        "https://www.example.com/products/other/3.15.0?frq=1000&res=3",
        "https://www.example.com/products/fenwax/3.15.0?frq=1000",
        "mailto:someone@example.com?frq=1000",
    };
    // Refused means no result at all, unlike the bare base, which gives a result that names
    // nothing. That is why kBase alone is missing from this list while kBase with a lone "?" is in
    // it.
    for (const auto& text : refused)
        EXPECT_FALSE (LMXSettingsLink::parseSettingsURL (text).has_value()) << text;

    // Other versions of this product's links are read; so is a link with white space around it,
    // and one whose address is in upper case (keys stay case-sensitive).
    EXPECT_TRUE (LMXSettingsLink::parseSettingsURL (juce::String (kProductPageURL) + "/3.14.2?res=3").has_value());
    EXPECT_TRUE (LMXSettingsLink::parseSettingsURL ("  " + kBase + "?res=3\n").has_value());
    EXPECT_TRUE (LMXSettingsLink::parseSettingsURL (kBase.toUpperCase() + "?res=3").has_value());

    // Right at the limit a link is still read.
    juce::String longest = kBase + "?frq=1000";
    // An ampersand is one byte and adds only an empty piece, so the text can be grown to the exact
    // limit without changing what it names.
    while (longest.getNumBytesAsUTF8() < LMXSettingsLink::kMaxLinkBytes)
        longest << "&";
    ASSERT_EQ (longest.getNumBytesAsUTF8(), (size_t) LMXSettingsLink::kMaxLinkBytes);
    EXPECT_TRUE (LMXSettingsLink::parseSettingsURL (longest).has_value());
    EXPECT_FALSE (LMXSettingsLink::parseSettingsURL (longest + "&").has_value());
}

TEST (SettingsLinkParse, TheBaseAloneIsTheLinkOfTheDefaults)
{
    // What formatSettingsURL writes for settings all at their defaults, in the forms a
    // clipboard may carry it; each names no parameter, so every one returns to its default.
    const juce::String bases[] = {
        kBase,
        "  " + kBase + "\n",
        kBase.toUpperCase(),
        juce::String (kProductPageURL) + "/3.14.2",
        juce::String (kProductPageURL) + "/4",
    };
    for (const auto& text : bases)
    {
        const auto parsed = LMXSettingsLink::parseSettingsURL (text);
        // Both checks matter to the paste: a missing result leaves the parameters alone, while a
        // result that names nothing sends them all back to their defaults.
        ASSERT_TRUE (parsed.has_value()) << text;
        EXPECT_FALSE (parsed->namesAnyParameter()) << text;
    }
}

TEST (SettingsLinkParse, AMomentaryParameterIsNeverTaken)
{
    // Covers both forms, either position and the harmless-looking value 0, since the key is
    // dropped whatever its value is.
    for (const char* query : { "?rstm=1&res=3", "?res=3&rstm=1", "?rstm:1/res:3", "?rstm=0&res=3" })
    {
        const auto parsed = LMXSettingsLink::parseSettingsURL (kBase + query);
        ASSERT_TRUE (parsed.has_value()) << query;
        EXPECT_FALSE (parsed->normalised[kResetMeters].has_value()) << query;
        EXPECT_FLOAT_EQ (*parsed->normalised[kRes], 3.0f / 18.0f) << query;
    }
}

TEST (SettingsLinkParse, AnUnusablePieceLeavesTheOthers)
{
    // Three of the five pieces are unusable, in different ways: not a number, infinite, and too
    // large for a double. The threshold of -6 survives as 30 / 36, that is (-6 + 36) / 36.
    const auto parsed = LMXSettingsLink::parseSettingsURL (kBase + "?frq=nan&res=3&mix=inf&out=1e999&thr=-6");
    ASSERT_TRUE (parsed.has_value());
    EXPECT_FALSE (parsed->normalised[kFreq].has_value());
    EXPECT_FALSE (parsed->normalised[kMix].has_value());
    EXPECT_FALSE (parsed->normalised[kOut].has_value());
    EXPECT_FLOAT_EQ (*parsed->normalised[kRes], 3.0f / 18.0f);
    EXPECT_FLOAT_EQ (*parsed->normalised[kThr], 30.0f / 36.0f);

    // An unusable later piece keeps what an earlier one named.
    const auto kept = LMXSettingsLink::parseSettingsURL (kBase + "?frq=1000&frq=nan");
    ASSERT_TRUE (kept.has_value());
    EXPECT_FLOAT_EQ (*kept->normalised[kFreq], normaliseParameterValue (kFreq, 1000.0f));
}

//==============================================================================
class SettingsLinkPaste : public actions_test::ProcessorTest
{
protected:
    /** A state away from the defaults everywhere the test looks. */
    void setUserSettings()
    {
        // Off, so that a paste switching the effect back on can be seen.
        setPlain (kPower, 0.0f);
        setPlain (kFreq, 500.0f);
        setPlain (kRes, 10.0f);
        setPlain (kMix, 40.0f);
        setPlain (kThr, -6.0f);
        setPlain (kGlide, 800.0f);
    }

    // A snapshot for comparing before and after. Both sides pass through the same conversion to
    // plain values, which is why the tests can compare two snapshots exactly.
    PlainValues currentValues() const
    {
        PlainValues v {};
        for (uint32_t i = 0; i < kNumParameters; ++i)
            v[i] = plain (i);
        return v;
    }
};

TEST_F (SettingsLinkPaste, NamedValuesAreSetAndEveryOtherParameterReturnsToItsDefault)
{
    // Without this the parameters would already be at their defaults, and the reset of the unnamed
    // ones, such as the glide going from 800 to 250, would prove nothing.
    setUserSettings();
    ASSERT_TRUE (pasteSettingsURL (*processor, kBase + "?frq=1000&res=3&thr=-50&mix=abc"));

    auto expected = kDefaults;
    expected[kFreq] = 1000.0f;
    expected[kRes] = 3.0f;
    expected[kThr] = -36.0f;   // -50 lies below the range
    expected[kMix] = 0.0f;     // "abc" reads as 0
    // A tolerance is used because a plain value is normalised when set and converted back when
    // read, which can shift its last digits.
    for (uint32_t i = 0; i < kNumParameters; ++i)
        EXPECT_NEAR (plain (i), expected[i], 1.0e-3f) << "index " << i;

    EXPECT_EQ (plain (kPower), 1.0f) << "a link never names \"Master On/Off\", so pasting switches the effect on";
}

TEST_F (SettingsLinkPaste, BothQueryFormsGiveTheSameValues)
{
    ASSERT_TRUE (pasteSettingsURL (*processor, kBase + "?frq=1000&res=3"));
    const auto ampersand = currentValues();

    // Moves everything away again, so the second paste has to set the values itself and cannot
    // pass on what the first one left.
    setUserSettings();
    ASSERT_TRUE (pasteSettingsURL (*processor, kBase + "?frq:1000/res:3"));
    EXPECT_EQ (currentValues(), ampersand);

    // Mixed forms name only the ampersand piece here.
    ASSERT_TRUE (pasteSettingsURL (*processor, kBase + "?frq=1000&res:3"));
    EXPECT_NEAR (plain (kFreq), 1000.0f, 1.0e-3f);
    // Back at the default of 6 and not at 3, as "res:3" is no piece of the ampersand form.
    EXPECT_EQ (plain (kRes), 6.0f);
}

TEST_F (SettingsLinkPaste, ACopiedLinkPastesBackToTheSameValues)
{
    setPlain (kType, 2.0f);
    setPlain (kFreq, 1200.0f);
    setPlain (kSlope, 42.5f);
    setPlain (kThr, -7.5f);
    setPlain (kOutTrim, -3.5f);
    setPlain (kHQ, 1.0f);
    const auto before = currentValues();
    const auto link = makeSettingsURL (*processor);
    EXPECT_EQ (link, kBase + "?typ=2&frq=1200&slp=42.5&thr=-7.5&hq=1&ppog=-3.5");

    // Clears what the link should restore, so the equality below can only come from the paste. It
    // starts at 1 because "Master On/Off" is never in the link.
    for (uint32_t i = 1; i < kNumParameters; ++i)
        setPlain (i, kDefaults[i]);
    ASSERT_TRUE (pasteSettingsURL (*processor, link));
    EXPECT_EQ (currentValues(), before);
}

TEST_F (SettingsLinkPaste, TheWholePasteIsOneUndoStep)
{
    setUserSettings();
    const auto before = currentValues();
    const auto stepsBefore = processor->undoManager.getNumSteps();

    ASSERT_TRUE (pasteSettingsURL (*processor, kBase + "?frq=1000&res=3"));
    // One step although the paste also resets the parameters it does not name.
    EXPECT_EQ (processor->undoManager.getNumSteps(), stepsBefore + 1);
    const auto pasted = currentValues();

    ASSERT_TRUE (processor->undoManager.undo());
    // The snapshot includes the switched-off "Master On/Off", which the link did not name but the
    // paste turned on, so the step has to cover the unnamed parameters too.
    EXPECT_EQ (currentValues(), before) << "one undo brings back all 18 values";

    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_EQ (currentValues(), pasted);
}

TEST_F (SettingsLinkPaste, TextsThatAreNoUsableLinkChangeNothingAndRecordNothing)
{
    // The long entry repeats a usable piece 1000 times, 9000 bytes in all, so it can only be
    // refused for its length.
    const juce::String refused[] = {
        "",
        "Hello, this is just a sentence.",
        "I love fenwa",
        kBase + "?rstm=1",
        kBase + "?" + juce::String::repeatedString ("frq=1000&", 1000),
        kBase + "?frq=nan",
        kBase + "?frq=inf",
        kBase + "?frq=1e999",
        kBase + "?frq=0",
        kBase + "?frq=-5",
        "https://www.example.com/products/other/3.15.0?frq=1000&res=3",
    };

    setUserSettings();
    const auto before = currentValues();
    const auto stepsBefore = processor->undoManager.getNumSteps();
    const auto canUndoBefore = processor->undoManager.canUndo();

    for (const auto& text : refused)
    {
        EXPECT_FALSE (pasteSettingsURL (*processor, text)) << text;
        EXPECT_EQ (currentValues(), before) << text;
        // A refusal must not leave even an empty step behind, since the user would then have an
        // undo that does nothing.
        EXPECT_EQ (processor->undoManager.getNumSteps(), stepsBefore) << text;
        EXPECT_EQ (processor->undoManager.canUndo(), canUndoBefore) << text;
    }
}

TEST_F (SettingsLinkPaste, ACopyPastedIntoAnotherInstanceGivesItTheSameSettings)
{
    // Copy on A, paste on B, which starts away from the defaults: B ends with A's values of
    // parameters 1 to 17 as one undo step. "Master On/Off" is never in a link; B is on after.
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, float>> settings;   // A's changes from the defaults
    };
    const Case cases[] = {
        { "all defaults", {} },
        { "one value", { { kFreq, 1000.0f } } },
        { "filter", { { kType, 2.0f }, { kFreq, 150.0f }, { kSlope, 42.5f }, { kRes, 12.0f }, { kMix, 55.0f } } },
        { "limiter", { { kLim, 0.0f }, { kThr, -7.5f }, { kColor, 20.0f }, { kAuto, -20.0f }, { kLink, 1.0f } } },
        { "range ends", { { kFreq, 20000.0f }, { kSlope, 96.0f }, { kThr, -36.0f }, { kGlide, 10.0f }, { kInTrim, -30.0f }, { kOutTrim, 30.0f } } },
        { "odd values", { { kFreq, 1234.5678f }, { kOut, 0.3f }, { kMasterMix, 33.3f }, { kHQ, 1.0f }, { kGlide, 999.0f } } },
        { "defaults but off", { { kPower, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new instance for each case, so neither its values nor its undo steps carry over.
        auto b = std::make_unique<juce::LMXAudioProcessor>();
        // The fixture's setPlain works on its own processor, so B needs this counterpart, which
        // normalises the plain value before handing it to the parameter.
        const auto setOn = [] (juce::LMXAudioProcessor& p, uint32_t index, float value)
        { p.parameters[index]->setValueNotifyingHost (normaliseParameterValue (index, value)); };
        const auto valuesOf = [] (const juce::LMXAudioProcessor& p)
        {
            PlainValues v {};
            for (uint32_t i = 0; i < kNumParameters; ++i)
                v[i] = p.parameters[i]->getPlainValue();
            return v;
        };

        // A is shared by all the cases, so what the previous one set has to be cleared first.
        for (uint32_t i = 0; i < kNumParameters; ++i)
            setPlain (i, kDefaults[i]);
        for (const auto& [index, value] : c.settings)
            setPlain (index, value);
        // B away from the defaults everywhere a link can reach, and switched off.
        setOn (*b, kPower, 0.0f);
        setOn (*b, kType, 1.0f);
        setOn (*b, kFreq, 500.0f);
        setOn (*b, kRes, 10.0f);
        setOn (*b, kThr, -20.0f);
        setOn (*b, kGlide, 800.0f);
        setOn (*b, kOutTrim, 6.0f);

        const auto link = makeSettingsURL (*processor);
        // The empty check must come first, as front() may not be called on an empty vector. Both
        // cases that pass give the bare base: one has no changes, the other changes only "Master
        // On/Off".
        if (c.settings.empty() || c.settings.front().first == kPower)
        {
            EXPECT_EQ (link, kBase);
        }

        const auto stepsBefore = b->undoManager.getNumSteps();
        EXPECT_TRUE (juce::LMXEditorMenus::clipboardHoldsSettingsLink (link)) << "the paste item is offered";
        ASSERT_TRUE (pasteSettingsURL (*b, link)) << link;
        EXPECT_EQ (b->undoManager.getNumSteps(), stepsBefore + 1) << link;

        const auto a = currentValues();
        const auto pasted = valuesOf (*b);
        // Starts at 1 because A may be off while B always ends on. The comparison is exact, so
        // 1234.5678, which six digits shorten to 1234.57, passes only if A's parameter already
        // holds a value that the link's text can reproduce.
        for (uint32_t i = 1; i < kNumParameters; ++i)
            EXPECT_EQ (pasted[i], a[i]) << link << " index " << i;
        EXPECT_EQ (pasted[kPower], 1.0f);
        // Copying from B gives the same text again, so a link does not drift when it is passed
        // from one instance to the next.
        EXPECT_EQ (makeSettingsURL (*b), link);
        b.reset();
        // Runs what is still queued now that B is gone, before the next case creates another
        // instance.
        qvr_test::dispatchPendingMessages();
    }
}

TEST_F (SettingsLinkPaste, AMomentaryKeyInALinkNeverHoldsItsParameterPressed)
{
    // Keeps every value the parameter reports, not just the last. A press followed at once by a
    // release would end at 0 and go unnoticed by a check of the final value.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { values.push_back (v); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } recorder;

    auto* resetMeters = processor->parameters[kResetMeters];
    resetMeters->addListener (&recorder);
    ASSERT_TRUE (pasteSettingsURL (*processor, kBase + "?frq=1000&rstm=1"));
    EXPECT_EQ (resetMeters->getValue(), 0.0f);
    EXPECT_NEAR (plain (kFreq), 1000.0f, 1.0e-3f);
    // The copied link shows that the momentary key left no trace and that every other parameter is
    // at its default.
    EXPECT_EQ (makeSettingsURL (*processor), kBase + "?frq=1000");

    ASSERT_TRUE (pasteSettingsURL (*processor, kBase + "?rstm:1/res:3"));
    EXPECT_EQ (resetMeters->getValue(), 0.0f);
    resetMeters->removeListener (&recorder);
    for (const float value : recorder.values)
        EXPECT_EQ (value, 0.0f) << "a link pressed \"Reset Meters\"";
}

TEST_F (SettingsLinkPaste, NoNonFiniteValueReachesAParameter)
{
    setUserSettings();
    ASSERT_TRUE (pasteSettingsURL (*processor, kBase + "?frq=nan&res=3&out=inf&thr=1e999&mix=-nan"));
    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        // Looks at the plain and the normalised value separately, because a conversion that limits
        // its result could hide a bad value in the other.
        EXPECT_TRUE (std::isfinite (plain (i))) << "index " << i;
        EXPECT_TRUE (std::isfinite (processor->parameters[i]->getValue())) << "index " << i;
    }
    EXPECT_EQ (plain (kFreq), 2000.0f) << "an unusable piece counts as not named";
    EXPECT_EQ (plain (kRes), 3.0f);

    // The saved state carries finite values only.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The state is read back as XML from the saved bytes, so the check covers what a host would
    // store and not only the parameters in memory.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    // Attributes that hold no number read as 0 and pass, so the loop needs no list of which ones
    // are parameter values.
    for (int a = 0; a < xml->getNumAttributes(); ++a)
        EXPECT_TRUE (std::isfinite (xml->getAttributeValue (a).getDoubleValue())) << xml->getAttributeName (a);
}

} // namespace
