// Unit symbols as glyphs of the symbol fonts, curly quotes, and how many pixels a component's
// unit covers on its display.

#include "gui/toolkit/LMXFonts.h"
#include "gui/toolkit/LMXTextHelpers.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace juce;

String glyph (juce_wchar c) { return String::charToString (c); }

TEST (LMXTextHelpersTest, UnitsBecomeTheirGlyphsInEachSet)
{
    struct Case
    {
        const char* unit;
        int set;
        String expected;
    };
    const Case cases[] = {
        { "dB/Oct", 1, glyph (0xEB00) }, { "kHz", 1, glyph (0xEB01) }, { "Hz", 1, glyph (0xEB02) },
        { "dB", 1, glyph (0xEB03) },     { "%", 1, glyph (0xEB04) },   { "s", 1, glyph (0xEB05) },
        { "ms", 1, glyph (0xEB06) },     { "dB/Oct", 2, glyph (0xEC00) }, { "kHz", 2, glyph (0xEC01) },
        { "ms", 2, glyph (0xEC06) },     { "kHz", 0, glyph (0xE801) }, { "dB", 0, glyph (0xE803) },
        { "ms", 3, glyph (0xE806) },     { "Hz", -1, glyph (0xE802) },
        // Sets 1 and 2 lack these: they come from the general set in every set.
        { "BPM", 1, glyph (0xE808) },    { "x", 2, glyph (0xE809) },   { "#", 7, glyph (0x266F) },
        { "b", 1, glyph (0x266D) },      { "b", 0, glyph (0x266D) },
        // Anything else comes back as it was: exact and case-sensitive.
        { "khz", 1, "khz" },             { "KHZ", 0, "KHZ" },          { "Hz ", 1, "Hz " },
        { "", 1, "" },                   { "dB/oct", 2, "dB/oct" },    { "Off", 0, "Off" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LMXHelpers::unitToGlyphs (c.unit, c.set), c.expected) << c.unit << " in set " << c.set;
    // U+E807 is not a unit glyph.
    for (int set : { 0, 1, 2 })
        for (const char* unit : { "dB/Oct", "kHz", "Hz", "dB", "%", "s", "ms", "BPM", "x", "#", "b" })
            EXPECT_NE (LMXHelpers::unitToGlyphs (unit, set), glyph (0xE807));
}

TEST (LMXTextHelpersTest, EveryUnitGlyphIsInBothSymbolFonts)
{
    // The glyphs are only useful when the fonts of the value texts (ids 3 to 5) and of the icon
    // buttons (id 6) draw them.
    for (const LMXFontId id : { 4, 6 })
    {
        const auto typeface = getFontTypeface (id);
        ASSERT_NE (typeface, nullptr);
        for (int set : { 0, 1, 2 })
            for (const char* unit : { "dB/Oct", "kHz", "Hz", "dB", "%", "s", "ms", "BPM", "x", "#", "b" })
            {
                const auto text = LMXHelpers::unitToGlyphs (unit, set);
                EXPECT_NE (typeface->unicharToGlyph ((SkUnichar) text[0]), 0) << id << " " << unit << " " << set;
            }
    }
}

TEST (LMXTextHelpersTest, QuotedWrapsInCurlyQuotes)
{
    EXPECT_EQ (LMXHelpers::quoted ("A"), String::fromUTF8 ("\xE2\x80\x9C" "A" "\xE2\x80\x9D"));
    EXPECT_EQ (LMXHelpers::quoted (""), String::fromUTF8 ("\xE2\x80\x9C\xE2\x80\x9D"));
    EXPECT_EQ (LMXHelpers::quoted (String::fromUTF8 ("Pr\xC3\xA9r\xC3\xA9glage")),
               String::fromUTF8 ("\xE2\x80\x9CPr\xC3\xA9r\xC3\xA9glage\xE2\x80\x9D"));
}

class LMXDisplayScaleTest : public qvr_test::JuceGuiTest
{
protected:
    void TearDown() override { Desktop::getInstance().setGlobalScaleFactor (1.0f); }
};

TEST_F (LMXDisplayScaleTest, PixelsPerUnitOfAComponentInAWindow)
{
    EXPECT_EQ (LMXHelpers::getDisplayScale (nullptr), 0.0f);
    Component alone;
    alone.setBounds (0, 0, 100, 40);
    EXPECT_EQ (LMXHelpers::getDisplayScale (&alone), 0.0f) << "no window";

    Component window;
    window.setBounds (20, 20, 300, 200);
    window.addToDesktop (0);
    Component child, scaledParent, scaledChild, empty;
    child.setBounds (10, 10, 100, 40);
    scaledParent.setBounds (0, 60, 200, 100);
    scaledParent.setTransform (AffineTransform::scale (2.0f));
    scaledChild.setBounds (0, 0, 50, 20);
    window.addAndMakeVisible (child);
    window.addAndMakeVisible (scaledParent);
    scaledParent.addAndMakeVisible (scaledChild);
    window.addAndMakeVisible (empty);
    ASSERT_NE (window.getPeer(), nullptr);

    const float display = (float) Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds())->scale;
    EXPECT_FLOAT_EQ (LMXHelpers::getDisplayScale (&child), display);
    EXPECT_FLOAT_EQ (LMXHelpers::getDisplayScale (&scaledChild), 2 * display) << "a parent's transform counts";
    EXPECT_EQ (LMXHelpers::getDisplayScale (&empty), 0.0f) << "no width";

    // A display of scale 2: JUCE's global scale doubles every display's.
    Desktop::getInstance().setGlobalScaleFactor (2.0f);
    const float doubled = (float) Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds())->scale;
    ASSERT_FLOAT_EQ (doubled, 2 * display);
    EXPECT_FLOAT_EQ (LMXHelpers::getDisplayScale (&child), doubled);

    // Widths that are not whole pixels round up.
    child.setTransform (AffineTransform::scale (1.003f));
    EXPECT_FLOAT_EQ (LMXHelpers::getDisplayScale (&child), std::ceil (100 * 1.003f * doubled) / 100);
    window.removeFromDesktop();
}

} // namespace
