// Single lines: the features each font id is shaped with and how far they reach, the
// cap-height box, alignment in a box and in a rectangle, outlines, empty and mixed-script text,
// the shaper's failure messages, and shaping on two threads at once.

#include "gui/toolkit/LMXFonts.h"
#include "gui/toolkit/LMXTextLayout.h"

#include "TextTestSupport.h"

#include "platform/skia/core/SkCanvasRecorder.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace
{
using namespace juce;

LMXTextStyle styleOf (LMXFontId id, float size = 18, int32_t justification = 1, int32_t outlineWidth = 0)
{
    return LMXTextStyle (id, 0xFF000000, justification, 0xFFFF0000, outlineWidth, size);
}

LMXTextLayout shaped (const std::string& text, const LMXTextStyle& style, SkPoint origin = { 0, 0 })
{
    LMXTextLayout layout;
    shapeText (layout, text, style, origin);
    return layout;
}

float widthOf (const std::string& text, const LMXTextStyle& style) { return shaped (text, style).bounds.width(); }

std::vector<SkGlyphID> glyphsOf (const LMXTextLayout& layout)
{
    std::vector<SkGlyphID> glyphs;
    if (layout.blob != nullptr)
        for (const auto& run : layout.blob->runs())
            glyphs.insert (glyphs.end(), run->glyphs.begin(), run->glyphs.end());
    return glyphs;
}

/** The advance of one glyph of the layout's font, as the font itself measures it. */
float advanceOf (const SkFont& font, SkGlyphID glyph)
{
    float advance = 0;
    font.getWidths (&glyph, 1, &advance);
    return advance;
}

TEST (LMXTextLayoutTest, NumbersAreTabularAndTheNarrowNumbersNarrower)
{
    // 'tnum' (ids other than 5): every digit on one advance.
    const auto numbers = styleOf (4);
    EXPECT_FLOAT_EQ (widthOf ("1111", numbers), widthOf ("0000", numbers));
    // Without it (the font's own advances) a 1 is narrower than a 0: the feature did the work.
    EXPECT_LT (numbers.font.measureText ("1", 1, SkTextEncoding::kUTF8),
               numbers.font.measureText ("0", 1, SkTextEncoding::kUTF8));

    // 'ss01' alone for id 5: narrow digits, tabular too, with glyphs of their own.
    const auto narrow = styleOf (5);
    EXPECT_FLOAT_EQ (widthOf ("1111", narrow), widthOf ("0000", narrow));
    EXPECT_LT (widthOf ("0123456789", narrow), widthOf ("0123456789", numbers) * 0.9f);
    const auto narrowGlyphs = glyphsOf (shaped ("0123456789", narrow));
    const auto numberGlyphs = glyphsOf (shaped ("0123456789", numbers));
    ASSERT_EQ (narrowGlyphs.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NE (narrowGlyphs[i], numberGlyphs[i]) << i;
    // Signs and letters are the same glyphs in both.
    EXPECT_EQ (glyphsOf (shaped ("+-. Hz", narrow)), glyphsOf (shaped ("+-. Hz", numbers)));
}

TEST (LMXTextLayoutTest, FeaturesReachTheirFirstBytesOnly)
{
    // 'tnum' and 'ss01' cover bytes 0 to 99: digits at 96..99 are set with them, digits at
    // 100..103 in the font's own figures.
    for (const LMXFontId id : { 4, 5 })
    {
        const auto style = styleOf (id);
        const float inside = widthOf (std::string (96, ' ') + "1111", style) - widthOf (std::string (96, ' ') + "0000", style);
        const float outside =
            widthOf (std::string (100, ' ') + "1111", style) - widthOf (std::string (100, ' ') + "0000", style);
        EXPECT_NEAR (inside, 0, 1e-3) << id;
        EXPECT_LT (outside, -1) << id << ": proportional 1s are narrower than 0s";
    }

    // 'kern' covers bytes 0 to 999; past them the font's default, which kerns as well.
    const auto text = styleOf (2, 14);
    auto kerning = [&] (size_t at) {
        const std::string pad (at, ' ');
        const auto layout = shaped (pad + "AV", text);
        const auto glyphs = glyphsOf (layout);
        return layout.bounds.width() - widthOf (pad, text) - advanceOf (layout.font, glyphs[at])
               - advanceOf (layout.font, glyphs[at + 1]);
    };
    EXPECT_LT (kerning (0), -0.1f) << "A and V move together";
    EXPECT_LT (kerning (998), -0.1f);
    EXPECT_NEAR (kerning (1000), kerning (0), 1e-3);
}

TEST (LMXTextLayoutTest, BoundsAreTheCapHeightBoxOnTheBaseline)
{
    const auto style = styleOf (4, 30);
    const auto layout = shaped ("HH 1.0", style, { 12, 40 });
    SkFontMetrics metrics;
    style.font.getMetrics (&metrics);
    EXPECT_FLOAT_EQ (layout.bounds.fLeft, 12);
    EXPECT_FLOAT_EQ (layout.bounds.fBottom, 40);
    EXPECT_FLOAT_EQ (layout.bounds.fTop, 40 - metrics.fCapHeight);
    EXPECT_GT (layout.bounds.width(), 0);
    EXPECT_EQ (layout.text, "HH 1.0");
    EXPECT_EQ (layout.font, style.font);
    EXPECT_EQ (layout.style.fontId, 4);

    // Drawn where it was shaped, the capitals fill the box from top to baseline, and the ink
    // stays inside the advance.
    skia_test::Raster raster (200, 60);
    layout.draw (raster.canvas(), { 0, 0 }, SkRect::MakeEmpty());
    const auto ink = text_test::inkOf (raster);
    ASSERT_TRUE (ink.any());
    EXPECT_NEAR (ink.top, layout.bounds.fTop, 1);
    EXPECT_NEAR (ink.bottom + 1, layout.bounds.fBottom, 1);
    EXPECT_GE (ink.left, layout.bounds.fLeft - 1);
    EXPECT_LE (ink.right + 1, layout.bounds.fRight + 1);

    // With a run in a fallback font, the box is as tall as the tallest capitals of the runs.
    const auto symbols = styleOf (6, 30);
    const auto mixed = shaped (std::string ("A") + "\xC3\x89t\xC3\xA9", symbols); // "A" is the symbols font's
    ASSERT_NE (mixed.blob, nullptr);
    ASSERT_GE (mixed.blob->runs().size(), 2u);
    float tallest = 0;
    for (const auto& run : mixed.blob->runs())
    {
        SkFontMetrics m;
        run->font.getMetrics (&m);
        tallest = std::max (tallest, m.fCapHeight);
    }
    SkFontMetrics own;
    symbols.font.getMetrics (&own);
    EXPECT_GT (tallest, own.fCapHeight);
    EXPECT_FLOAT_EQ (mixed.bounds.height(), tallest);
}

TEST (LMXTextLayoutTest, EmptyTextHasNoBlobAndDrawsNothing)
{
    const auto layout = shaped ("", styleOf (4), { 7, 9 });
    EXPECT_EQ (layout.blob, nullptr);
    EXPECT_EQ (layout.bounds, SkRect::MakeLTRB (7, 9, 7, 9));
    SkCanvasRecorder recorder (100, 40);
    const auto drawn = layout.draw (recorder.canvas(), { 3, 4 }, SkRect::MakeEmpty());
    EXPECT_EQ (recorder.count (SkDrawCall::Kind::kDrawTextBlob), 0);
    EXPECT_EQ (drawn, SkRect::MakeLTRB (10, 13, 10, 13));

    const LMXTextLayout fresh;
    EXPECT_EQ (fresh.blob, nullptr);
    EXPECT_TRUE (fresh.text.empty());
    EXPECT_EQ (fresh.style.fontId, 0);
    EXPECT_EQ (fresh.style.justification, 1);
    EXPECT_FLOAT_EQ (fresh.style.size, 24);
}

TEST (LMXTextLayoutTest, DrawAlignsInABoxByJustificationAndCentresTheCapBox)
{
    const SkRect box = SkRect::MakeLTRB (0, 0, 100, 20);
    for (const SkPoint origin : { SkPoint { 0, 0 }, SkPoint { 33, -7 } })
    {
        for (int32_t justification : { 0, 1, 2, 5 })
        {
            const auto layout = shaped ("-12.5", styleOf (4, 14, justification), origin);
            const float w = layout.bounds.width(), h = layout.bounds.height();
            SkCanvasRecorder recorder (120, 30);
            const auto drawn = layout.draw (recorder.canvas(), { 0, 0 }, box);
            SCOPED_TRACE (justification);
            const float expectedLeft = justification == 2 ? 100 - w : justification == 1 ? 50 - w / 2 : 0;
            EXPECT_NEAR (drawn.fLeft, expectedLeft, 1e-4);
            EXPECT_NEAR (drawn.width(), w, 1e-4);
            EXPECT_NEAR (drawn.centerY(), 10, 1e-4);
            EXPECT_NEAR (drawn.height(), h, 1e-4);
            // The blob is drawn on the moved baseline, from the moved left edge.
            const auto draws = recorder.draws();
            ASSERT_EQ (draws.size(), 1u);
            EXPECT_NEAR (draws[0].origin.fX, drawn.fLeft, 1e-4);
            EXPECT_NEAR (draws[0].origin.fY, drawn.fBottom, 1e-4);

            // An offset moves the aligned text further.
            const auto moved = layout.draw (nullptr, { 5, -2 }, box);
            EXPECT_NEAR (moved.fLeft, drawn.fLeft + 5, 1e-4);
            EXPECT_NEAR (moved.fTop, drawn.fTop - 2, 1e-4);
        }
    }

    // A box without width, or without height, does not align.
    const auto layout = shaped ("-12.5", styleOf (4, 14, 2), { 10, 30 });
    for (const SkRect& empty : { SkRect::MakeLTRB (0, 0, 0, 20), SkRect::MakeLTRB (0, 0, 100, 0),
                                 SkRect::MakeLTRB (50, 0, 40, 20) })
        EXPECT_EQ (layout.draw (nullptr, { 1, 2 }, empty), layout.bounds.makeOffset (1, 2));
}

TEST (LMXTextLayoutTest, OutlineIsStrokedUnderTheFillOnlyWhenWide)
{
    for (int32_t width : { 0, -1, 2 })
    {
        const auto layout = shaped ("Off", styleOf (0, 20, 1, width));
        SkCanvasRecorder recorder (100, 40);
        layout.draw (recorder.canvas(), { 5, 25 }, SkRect::MakeEmpty());
        const auto draws = recorder.draws();
        SCOPED_TRACE (width);
        ASSERT_EQ (draws.size(), width > 0 ? 2u : 1u);
        const auto& fill = draws.back();
        EXPECT_EQ (fill.paint.getStyle(), SkPaint::kFill_Style);
        EXPECT_EQ (fill.paint.getColor(), 0xFF000000u);
        EXPECT_TRUE (fill.paint.isAntiAlias());
        if (width > 0)
        {
            const auto& outline = draws.front();
            EXPECT_EQ (outline.paint.getStyle(), SkPaint::kStroke_Style);
            EXPECT_FLOAT_EQ (outline.paint.getStrokeWidth(), 2);
            EXPECT_EQ (outline.paint.getColor(), 0xFFFF0000u);
            EXPECT_TRUE (outline.paint.isAntiAlias());
            EXPECT_EQ (outline.origin, fill.origin);
        }
    }
}

TEST (LMXTextLayoutTest, DrawTextInRectPlacesTheAdvanceBoxInTheRectangle)
{
    const SkRect rect = SkRect::MakeXYWH (10, 5, 120, 30);
    const std::string text = "Lim/Sat 3";
    for (int32_t justification : { 0, 1, 2 })
        for (int vertical : { 0, 1, 2 })
        {
            SCOPED_TRACE (std::to_string (justification) + " " + std::to_string (vertical));
            const auto style = styleOf (0, 16, justification);
            const auto layout = shaped (text, style);
            SkCanvasRecorder recorder (160, 50);
            drawTextInRect (recorder.canvas(), text.c_str(), style, vertical, rect);
            const auto draws = recorder.draws();
            ASSERT_EQ (draws.size(), 1u);
            // The drawing point is the baseline's left end.
            const float left = draws[0].origin.fX, baseline = draws[0].origin.fY;
            const float w = layout.bounds.width(), cap = layout.bounds.height();
            const float expectedLeft = justification == 2 ? rect.fRight - w : justification == 1 ? rect.centerX() - w / 2 : rect.fLeft;
            EXPECT_NEAR (left, expectedLeft, 1e-4);
            if (vertical == 2)
                EXPECT_NEAR (baseline, rect.fBottom, 1e-4);
            else
                EXPECT_NEAR (baseline - cap / 2, rect.centerY(), 1e-4) << "cap-height box centred";
        }

    // Ink agrees: a baseline on the bottom edge puts the capitals' feet on it.
    skia_test::Raster raster (160, 50);
    drawTextInRect (raster.canvas(), "HIH", styleOf (0, 20, 0), 2, rect);
    EXPECT_NEAR (text_test::inkOf (raster).bottom + 1, rect.fBottom, 1);
    drawTextInRect (raster.canvas(), nullptr, styleOf (0), 0, rect); // nothing, no crash
}

TEST (LMXTextLayoutTest, MixedScriptsShapeInTheirOwnFonts)
{
    // Latin, Arabic (right to left, joined) and Greek: the text font lacks Arabic, so the
    // system's fonts supply it; no character is left without a glyph.
    const std::string text = "Mix \xD9\x85\xD8\xB2\xD8\xAC \xCE\xB1\xCE\xB2 50%";
    const auto layout = shaped (text, styleOf (0, 16));
    ASSERT_NE (layout.blob, nullptr);
    ASSERT_GE (layout.blob->runs().size(), 3u);
    for (const auto glyph : glyphsOf (layout))
        EXPECT_NE (glyph, 0) << "no missing-glyph boxes";
    std::set<std::string> families;
    for (const auto& run : layout.blob->runs())
        families.insert (text_test::familyOf (run->font.refTypefaceOrDefault()));
    EXPECT_GE (families.size(), 2u);
    EXPECT_TRUE (families.count ("Inter"));
    // Each run keeps its own bytes, with clusters counted from them.
    for (const auto& run : layout.blob->runs())
        for (const auto cluster : run->clusters)
            EXPECT_LT (cluster, run->utf8.size());
    EXPECT_GT (layout.bounds.width(), 0);
}

TEST (LMXTextLayoutTest, AMissingIteratorIsReportedAndLeavesTheLayoutUnshaped)
{
    const auto style = styleOf (4);
    const std::string text = "12.5";
    struct Case
    {
        int missing; // 0 bidi, 1 language, 2 script, 3 font, 4 all
        const char* printed;
    };
    const Case cases[] = {
        { 0, "no bidi\n" },
        { 1, "no lang\n" },
        { 2, "no script\n" },
        { 3, "no font\n" },
        { 4, "no bidi\nno lang\nno script\nno font\n" },
    };
    for (const auto& c : cases)
    {
        auto iterators = makeShapingIterators (text, style.font);
        if (c.missing == 0 || c.missing == 4)
            iterators.bidi = nullptr;
        if (c.missing == 1 || c.missing == 4)
            iterators.language = nullptr;
        if (c.missing == 2 || c.missing == 4)
            iterators.script = nullptr;
        if (c.missing == 3 || c.missing == 4)
            iterators.font = nullptr;
        LMXTextLayout layout;
        ::testing::internal::CaptureStdout();
        shapeText (layout, text, style, { 4, 6 }, std::move (iterators));
        EXPECT_EQ (::testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ (layout.blob, nullptr);
        EXPECT_EQ (layout.bounds, SkRect::MakeLTRB (4, 6, 4, 6));
        EXPECT_EQ (layout.text, text);
        EXPECT_EQ (layout.style.fontId, 4);
    }

    // Shaping normally prints nothing.
    ::testing::internal::CaptureStdout();
    shaped (text, style);
    EXPECT_EQ (::testing::internal::GetCapturedStdout(), "");
}

TEST (LMXTextLayoutTest, TwoThreadsShapeAtOnce)
{
    // The message thread shapes value texts while painters shape their own labels; each
    // shaping drops the shaper's caches, which the other must survive.
    const float expected = widthOf ("Filter Freq 2.00 kHz", styleOf (7, 14));
    std::atomic<int> wrong { 0 };
    auto work = [&] (LMXFontId id) {
        for (int i = 0; i < 40; ++i)
        {
            if (std::abs (widthOf ("Filter Freq 2.00 kHz", styleOf (7, 14)) - expected) > 1e-3f)
                ++wrong;
            skia_test::Raster raster (120, 30);
            shaped ("-6.0", styleOf (id, 14)).draw (raster.canvas(), { 0, 20 }, SkRect::MakeEmpty());
        }
    };
    std::thread other (work, 5);
    work (4);
    other.join();
    EXPECT_EQ (wrong.load(), 0);
}

} // namespace
