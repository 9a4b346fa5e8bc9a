/*
 * Collects styled text runs in a Skia paragraph builder, turns them into a paragraph laid out for
 * one width, and paints that inside a rectangle. The calls go reset, addText, layout, draw. The
 * validity of laidOutWidth ties them together: reset and addText clear it, layout sets it, and
 * draw needs it valid once there is a paragraph with text.
 */
#include "gui/toolkit/LMXParagraph.h"

#include "gui/toolkit/LMXFonts.h"

#include <juce_core/juce_core.h>

namespace juce
{
namespace
{
    skia::textlayout::TextAlign alignmentOf (int32_t justification)
    {
        switch (justification)
        {
            case 2: return skia::textlayout::TextAlign::kRight;
            case 1: return skia::textlayout::TextAlign::kCenter;
            default: return skia::textlayout::TextAlign::kLeft;
        }
    }
} // namespace

void LMXParagraph::reset (bool ellipsis)
{
    laidOutWidth.invalidate();
    justification = 1;
    empty = true;

    skia::textlayout::ParagraphStyle style;
    if (ellipsis)
        style.setEllipsis (u"\u2026");

    builder = skia::textlayout::ParagraphBuilder::make (style, getFontCollection());
    paragraph = nullptr;
}

void LMXParagraph::addText (const std::string& text, const LMXTextStyle& style)
{
    if (builder == nullptr)
        return;

    skia::textlayout::TextStyle textStyle;
    textStyle.setFontFamilies ({ getFontFamilyName (style.fontId) });
    textStyle.setColor (style.colour);
    textStyle.setFontSize (style.size);
    textStyle.addFontFeature (SkString ("tnum"), 1);
    justification = style.justification;

    builder->pushStyle (textStyle);
    builder->addText (text.data(), text.size());
    builder->pop();

    laidOutWidth.invalidate();
    empty = false;
}

void LMXParagraph::layout (float width)
{
    if (empty || builder == nullptr)
        return;
    // The stored value is read only once known valid, and the comparison is exact, so even a tiny
    // change of width builds again from the runs the builder holds.
    if (laidOutWidth.isValid() && laidOutWidth.value == width)
        return;

    laidOutWidth.set (width);
    paragraph = builder->Build();
    paragraph->updateTextAlign (alignmentOf (justification));
    paragraph->layout (width);
}

void LMXParagraph::draw (SkCanvas* canvas, int horizontalAlignment, int verticalAlignment, const SkRect& rect) const
{
    if (paragraph == nullptr || empty)
        return;

    const float width = laidOutWidth.get();
    const float height = paragraph->getHeight();

    // Places the block by its layout width, while justification aligns the lines inside it. For a
    // rectangle from 10 to 110 and a width of 60, x is 30 centred, 10 at the left and 50 at the
    // right.
    float x = rect.fLeft + rect.width() / 2.0f - width / 2.0f;
    if (horizontalAlignment == 0)
        x = rect.fLeft;
    else if (horizontalAlignment == 2)
        x = rect.fRight - width;

    float y = rect.fTop + rect.height() / 2.0f - height / 2.0f;
    if (verticalAlignment == 0)
        y = rect.fTop;
    else if (verticalAlignment == 2)
        y = rect.fBottom - height;

    paragraph->paint (canvas, x + drawingOffset.fX, y + drawingOffset.fY);
}

bool LMXParagraph::drawIfLaidOut (SkCanvas* canvas, int horizontalAlignment, int verticalAlignment,
                                  const SkRect& rect) const noexcept
{
    if (paragraph != nullptr && ! empty && ! laidOutWidth.isValid())
    {
        // A caller changed the text and forgot to lay it out again before handing it over.
        jassertfalse;
        return false;
    }

    // An exception leaving a noexcept function would end the program, so a failed draw becomes
    // false. With no paragraph or no text, draw returns early and the result is true.
    try
    {
        draw (canvas, horizontalAlignment, verticalAlignment, rect);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace juce
