// A specimen of the toolkit's text for a person to look at, in both themes at window scale 2:
// every font id with its family name, the value lines a control draws (number, space, unit
// glyph) in their boxes, and paragraphs wrapped and cut with an ellipsis. Written to
// <build>/test-output/text-specimen-{light,dark}.png. The checks make sure nothing is cut off.

#include "gui/toolkit/LMXFonts.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextHelpers.h"
#include "gui/toolkit/LMXTextLayout.h"
#include "gui/toolkit/LMXTextLine.h"

#include "support/Screenshot.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace juce;

// Colours are 0xAARRGGBB and opaque, so fills replace what lies below them. The name ends up in
// the trace and in the screenshot's file name, so two themes must not share one.
struct Theme
{
    const char* name;
    uint32_t background;
    uint32_t panel;
    uint32_t text;
    uint32_t secondary;
};

constexpr Theme kThemes[] = {
    { "light", 0xFFF3F1EE, 0xFFE4E1DC, 0xFF1C1C1E, 0xFF6B6B70 },
    { "dark", 0xFF1E1F22, 0xFF2C2D31, 0xFFE8E8EA, 0xFF9A9BA0 },
};

// Coordinates in the test are unscaled units on a 640 by 520 page. The canvas carries the scale,
// and the raster has 1280 by 1040 pixels.
constexpr float kScale = 2;
constexpr float kWidth = 640, kHeight = 520;

// Copies the raster into the tightly packed buffer the screenshot writer takes, four bytes a
// pixel, row after row. At a width of 1280 the pixel (3, 2) starts at byte (2 * 1280 + 3) * 4 =
// 10252.
qvr_test::Pixels pixelsOf (const skia_test::Raster& raster)
{
    qvr_test::Pixels pixels;
    pixels.width = raster.width();
    pixels.height = raster.height();
    pixels.rgba.resize (size_t (pixels.width) * size_t (pixels.height) * 4);
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            for (int i = 0; i < 4; ++i)
                pixels.rgba[(size_t (y) * size_t (pixels.width) + size_t (x)) * 4 + size_t (i)] = raster.byte (x, y, i);
    return pixels;
}

void fill (SkCanvas* canvas, const SkRect& rect, uint32_t colour)
{
    SkPaint paint;
    paint.setColor (colour);
    canvas->drawRect (rect, paint);
}

TEST (LMXTextSpecimenTest, EveryFontValueLinesAndParagraphsInBothThemes)
{
    const std::string sample = "Filter Frequency 2.00 kHz  0123456789 +-.%";
    for (const auto& theme : kThemes)
    {
        SCOPED_TRACE (theme.name);
        skia_test::Raster raster (int (kWidth * kScale), int (kHeight * kScale));
        SkCanvas* canvas = raster.canvas();
        canvas->scale (kScale, kScale);
        fill (canvas, SkRect::MakeWH (kWidth, kHeight), theme.background);

        // Every font id: its family name, then the sample in it.
        float y = 12;
        // Rows are 22 apart and 20 high. The loop runs over the id count, so a new font id adds a
        // row and pushes everything below it down; kHeight has to leave room for that.
        for (LMXFontId id = 0; id < LMXFontIds::count; ++id)
        {
            const LMXTextStyle label (2, theme.secondary, 0, 0, 0, 9);
            drawTextInRect (canvas, (std::to_string (id) + " " + getFontFamilyName (id).str()).c_str(), label, 1,
                            SkRect::MakeXYWH (12, y, 150, 20));
            std::string text = sample;
            // This row shows its glyphs first and the common sample after them, and the width
            // check below covers both together.
            if (id == LMXFontIds::symbols)
                text = "\xEE\x84\x84 \xEE\x84\x90 \xEE\x84\x91 \xEE\x84\x9C \xEE\x84\x9D \xEE\x88\xBA \xEE\x88\xBB "
                       "\xEE\xA4\x86 \xEE\xA4\x87 \xE2\x9C\x94  " + sample;
            // Here the sample is replaced, not extended: the row holds just these letters and
            // glyphs.
            if (id == LMXFontIds::pluginSymbols)
                text = "A D \xE2\x99\xAF \xE2\x99\xAD \xEE\xA0\x80 \xEE\xA0\x81 \xEE\xA0\x83 \xEE\xA0\x84 \xEE\xA0\x86";
            LMXTextLayout layout;
            shapeText (layout, text, LMXTextStyle (id, theme.text, 0, 0, 0, 14), { 0, 0 });
            // The row starts at 160, past the label's column, and is 640 - 172 = 468 wide. It ends
            // at 628, which leaves the same margin of 12 as on the left.
            const auto box = SkRect::MakeXYWH (160, y, kWidth - 172, 20);
            EXPECT_LE (layout.bounds.width(), box.width()) << id << ": the sample fits its row";
            layout.draw (canvas, { 0, 0 }, box);
            y += 22;
        }

        // Value lines as the controls draw them: number, a quarter-size space, the unit glyph in
        // the numbers font at 60 % alpha; centred, or right-aligned for the gain controls.
        struct Value
        {
            LMXFontId font;
            const char* number;
            const char* unit;
            int32_t alignment;
        };
        const Value values[] = {
            { 4, "2.00", "kHz", 0 }, { 4, "12.0", "dB/Oct", 0 }, { 4, "-6.0", "dB", 0 },
            { 5, "+3.5", "dB", 2 },  { 5, "-12.5", "dB", 2 },    { 4, "Min", "", 0 },
        };
        float x = 12;
        y += 8;
        for (const auto& value : values)
        {
            auto line = std::make_unique<LMXTextLine>();
            line->alignment = value.alignment;
            // Keeps the theme's red, green and blue and swaps the alpha for 0x99, which is 153 /
            // 255 or 60 %. The light text 0xFF1C1C1E becomes 0x991C1C1E.
            const uint32_t unitColour = (theme.text & 0x00FFFFFF) | 0x99000000;
            line->appendText (value.number, LMXTextStyle (value.font, theme.text, 1, 0xFF111111, 0, 17));
            // A value without a unit gets neither the space nor a second run, so "Min" is centred
            // by its own width and not pushed aside by an invisible space.
            if (*value.unit != 0)
            {
                line->appendText (" ", LMXTextStyle (value.font, theme.text, 1, 0xFF111111, 0, 17 * 0.25f));
                line->appendText (LMXHelpers::unitToGlyphs (value.unit, 0).toStdString(),
                                  LMXTextStyle (4, unitColour, 1, 0xFF111111, 0, 17));
            }
            // Must come after the last run is appended and before the draw: a line that isn't
            // ready draws nothing, and its box would stay empty without any check failing.
            line->ready = true;
            const auto box = SkRect::MakeXYWH (x, y, 92, 36);
            fill (canvas, box, theme.panel);
            // The inset of 8 on both sides leaves 92 - 16 = 76 units, which number, space and unit
            // must fit together.
            const auto textBox = box.makeInset (8, 0);
            EXPECT_LE (line->width, textBox.width()) << value.number;
            line->draw (canvas, textBox.fLeft, textBox.fTop, textBox.width(), textBox.height(), 1);
            // Boxes are 92 wide with a gap of 10. The sixth starts at 12 + 5 * 102 = 522 and ends
            // at 614, so a seventh would run off the page.
            x += 102;
        }

        // Paragraphs: one wrapped over lines, one cut with an ellipsis, aligned three ways.
        y += 48;
        const std::string tooltip = "Filter Glide Time: how long the filter frequency takes to reach a new "
                                    "value. Alt-click resets it to its default.";
        for (int32_t justification : { 0, 1, 2 })
        {
            // The justification also picks the column: 0, 1 and 2 start at 12, 220 and 428, and
            // the last box ends at 624.
            const auto box = SkRect::MakeXYWH (12 + float (justification) * 208, y, 196, 84);
            fill (canvas, box, theme.panel);
            LMXParagraph paragraph;
            paragraph.reset (false);
            paragraph.addText (tooltip, LMXTextStyle (0, theme.text, justification, 0, 0, 11));
            const auto textBox = box.makeInset (8, 6);
            // The height checked next exists only once the text is wrapped to a width, here 196 -
            // 16 = 180.
            paragraph.layout (textBox.width());
            EXPECT_LE (paragraph.paragraph->getHeight(), textBox.height()) << "the tooltip fits its box";
            EXPECT_TRUE (paragraph.drawIfLaidOut (canvas, justification, 1, textBox));
        }
        y += 92;
        LMXParagraph cut;
        cut.reset (true);
        cut.addText ("Preset: ", LMXTextStyle (2, theme.secondary, 0, 0, 0, 12));
        cut.addText ("Warm Bass Lift with Gentle Glue and Tape Crunch", LMXTextStyle (0, theme.text, 0, 0, 0, 12));
        const auto cutBox = SkRect::MakeXYWH (12, y, 260, 22);
        fill (canvas, cutBox, theme.panel);
        // The layout is 8 narrower than the box and drawn 4 to the right, so the text keeps a
        // margin of 4 at either end: 4 + 252 + 4 = 260.
        cut.layout (cutBox.width() - 8);
        EXPECT_EQ (cut.paragraph->lineNumber(), 1u);
        cut.drawingOffset = { 4, 0 };
        EXPECT_TRUE (cut.drawIfLaidOut (canvas, 0, 1, cutBox));

        // An empty result means that no picture was written.
        const auto written = qvr_test::writeScreenshot (std::string ("text-specimen-") + theme.name, pixelsOf (raster));
        EXPECT_FALSE (written.empty());
    }
}

} // namespace
