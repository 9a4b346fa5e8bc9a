/*
 * Shapes a line of UTF-8 text into a glyph blob with bounds and draws it aligned to a box.
 * shapeText() fills the layout, from run iterators made here or handed in by the caller; draw()
 * only places and paints the finished blob, so one layout can be drawn repeatedly.
 * drawTextInRect() does both and shapes again on each call. Bounds reach from the cap height down
 * to the baseline, so vertical centring follows the capitals and ignores descenders.
 */
#include "gui/toolkit/LMXTextLayout.h"

#include "gui/toolkit/LMXSkTextBlobBuilderRunHandler.h"

#include "platform/skia/core/SkFontMgr.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/shaper/SkShaper.h"

#include <cstdio>
#include <cstring>

namespace juce
{
namespace
{
    // The array type takes exactly four characters and the terminator; a tag of another length
    // does not compile.
    constexpr SkFourByteTag tagOf (const char (&name)[5])
    {
        return SkSetFourByteTag (name[0], name[1], name[2], name[3]);
    }

    /** Where the shaper could not be set up: one line on standard output per missing part. */
    void report (const char* message) { std::printf ("%s\n", message); }

    /** Horizontal move that puts bounds of width `width` at the box by the justification. */
    float alignX (int32_t justification, float boxLeft, float boxWidth, float boundsLeft, float width)
    {
        // For a box at 10 of width 100 and bounds at 0 of width 40, 2 moves by 70, 1 by 40 and any
        // other value by 10.
        switch (justification)
        {
            case 2: return (boxLeft - boundsLeft) + boxWidth - width;
            case 1: return (boxLeft - boundsLeft) + boxWidth / 2.0f - width / 2.0f;
            default: return boxLeft - boundsLeft;
        }
    }
} // namespace

// Returns the moved bounds even if nothing is drawn, so a null canvas serves for measuring. An
// empty box turns alignment off and leaves `offset` alone to place the text.
SkRect LMXTextLayout::draw (SkCanvas* canvas, SkPoint offset, const SkRect& box) const
{
    if (! box.isEmpty())
    {
        offset.fX += alignX (style.justification, box.fLeft, box.width(), bounds.fLeft, bounds.width());
        // Bounds from -10 to 0 in a box from 0 to 30 move by 15 + 10 - 5 = 20 and end up from 10
        // to 20.
        offset.fY += box.height() / 2.0f + (box.fTop - bounds.fTop) - bounds.height() / 2.0f;
    }

    // The baseline (the bounds' bottom) moved by the offset.
    const float x = bounds.fLeft + offset.fX;
    const float y = (bounds.fBottom - bounds.fTop) + (offset.fY + bounds.fTop);

    if (canvas != nullptr && blob != nullptr)
    {
        // Stroked before the fill, which covers the inner half of the stroke: an outline of 2
        // shows 1 unit outside the glyphs.
        if (style.outlineWidth > 0)
        {
            SkPaint outline;
            outline.setAntiAlias (true);
            outline.setColor (style.outlineColour);
            outline.setStyle (SkPaint::kStroke_Style);
            outline.setStrokeWidth (float (style.outlineWidth));
            canvas->drawTextBlob (blob, x, y, outline);
        }

        SkPaint fill;
        fill.setAntiAlias (true);
        fill.setColor (style.colour);
        fill.setStyle (SkPaint::kFill_Style);
        canvas->drawTextBlob (blob, x, y, fill);
    }
    return bounds.makeOffset (offset.fX, offset.fY);
}

// The iterators point into `text`, which must stay alive and unchanged until shaping is done.
// Shaping advances them, so each set serves once.
LMXShapingIterators makeShapingIterators (const std::string& text, const SkFont& font)
{
    LMXShapingIterators iterators;
    const char* utf8 = text.c_str();
    const size_t bytes = text.size();
    // Left to right unless the text's first strong character says otherwise.
    iterators.bidi = SkShaper::MakeBiDiRunIterator (utf8, bytes, 0xFE);
    iterators.language = SkShaper::MakeStdLanguageRunIterator (utf8, bytes);
    iterators.script = SkShaper::MakeScriptRunIterator (utf8, bytes, tagOf ("Zyyy"));
    // Takes a plain pointer to the language iterator, which therefore has to be made first and
    // live as long as this one. The family and style here are for characters that `font` lacks.
    iterators.font = SkShaper::MakeFontMgrRunIterator (
        utf8, bytes, font, SkFontMgr::RefDefault(), "Times",
        SkFontStyle (SkFontStyle::kBold_Weight, SkFontStyle::kNormal_Width, SkFontStyle::kUpright_Slant),
        iterators.language.get());
    return iterators;
}

void shapeText (LMXTextLayout& layout, const std::string& text, const LMXTextStyle& style, SkPoint origin)
{
    shapeText (layout, text, style, origin, makeShapingIterators (text, style.font));
}

void shapeText (LMXTextLayout& layout, const std::string& text, const LMXTextStyle& style, SkPoint origin,
                LMXShapingIterators iterators)
{
    // Everything is set before the early return below, so a failed setup leaves a null blob, which
    // draw() skips, and empty bounds at the origin.
    layout.text = text;
    layout.style = style;
    layout.font = style.font;
    layout.blob = nullptr;
    layout.bounds = SkRect::MakeLTRB (origin.fX, origin.fY, origin.fX, origin.fY);

    SkShaper::PurgeCaches();

    const char* utf8 = layout.text.c_str();
    const size_t bytes = layout.text.size();
    LMXSkTextBlobBuilderRunHandler handler (utf8);
    const auto shaper = SkShaper::Make();

    if (iterators.bidi == nullptr)
        report ("no bidi");
    if (iterators.language == nullptr)
        report ("no lang");
    if (iterators.script == nullptr)
        report ("no script");
    if (iterators.font == nullptr)
        report ("no font");
    if (shaper == nullptr || iterators.bidi == nullptr || iterators.language == nullptr || iterators.script == nullptr
        || iterators.font == nullptr)
        return;

    // The narrow numbers are the numbers font's 'ss01'; everything else wants tabular figures.
    std::vector<SkShaper::Feature> features;
    // The last two numbers of a feature are the range of bytes it covers: "tnum" applies up to
    // byte 100, "kern" up to byte 1000.
    if (style.fontId == LMXFontIds::numbersNarrow)
        features = { { tagOf ("ss01"), 1, 0, 100 } };
    else
        features = { { tagOf ("tnum"), 1, 0, 100 }, { tagOf ("kern"), 1, 0, 1000 } };

    // 5000 is the width at which the shaper would break the line.
    shaper->shape (utf8, bytes, *iterators.font, *iterators.bidi, *iterators.script, *iterators.language,
                   features.data(), features.size(), 5000.0f, &handler);

    layout.blob = handler.makeBlob();
    // With the origin at 0, a cap height of 10 and an end point at 42, the bounds are 0, -10, 42,
    // 0.
    layout.bounds = SkRect::MakeLTRB (origin.fX, origin.fY - handler.capHeight(), origin.fX + handler.endPoint().fX,
                                      origin.fY);
}

void drawTextInRect (SkCanvas* canvas, const char* text, const LMXTextStyle& style, int verticalAlignment,
                     const SkRect& rect)
{
    if (text == nullptr)
        return;

    LMXTextLayout layout;
    shapeText (layout, text, style, { 0, 0 });
    const auto& b = layout.bounds;

    float x = 0;
    // The position is worked out here because draw() can only centre vertically within a box; the
    // empty box passed to it below keeps it from aligning a second time.
    switch (style.justification)
    {
        case 2: x = rect.fRight - b.fRight; break;
        case 1: x = rect.fLeft + rect.width() / 2.0f - b.fLeft - b.width() / 2.0f; break;
        default: x = rect.fLeft - b.fLeft; break;
    }
    // 2 sets the baseline on the bottom edge, so descenders hang below the rectangle; any other
    // value centres the cap height.
    const float y = verticalAlignment == 2 ? rect.fBottom - b.fBottom
                                           : rect.height() / 2.0f + (rect.fTop - b.fTop) - b.height() / 2.0f;
    layout.draw (canvas, { x, y }, SkRect::MakeEmpty());
}

} // namespace juce
