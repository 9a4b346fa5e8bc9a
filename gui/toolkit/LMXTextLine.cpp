/*
 * Each piece of text is shaped where the previous one ended, so the runs share one coordinate
 * system with its baseline at y = 0. Placement is then a single matrix for the whole line, worked
 * out from the joined bounds. Drawing applies that matrix once and lets the runs draw where they
 * were shaped.
 */
#include "gui/toolkit/LMXTextLine.h"

#include "platform/skia/core/SkColor.h"

namespace juce
{
float LMXTextLine::appendText (const std::string text, const LMXTextStyle style)
{
    auto& run = runs.emplace_back();
    shapeText (run, text, style, { width, 0.0f });
    width += run.bounds.fRight - run.bounds.fLeft;
    return width;
}

SkRect LMXTextLine::bounds() const noexcept
{
    SkRect joined = SkRect::MakeEmpty();
    for (const auto& run : runs)
        joined.join (run.bounds);
    return joined;
}

SkMatrix LMXTextLine::placementMatrix (float x, float y, float w, float h, float scale) const
{
    const auto joined = bounds();
    const float left = joined.fLeft, top = joined.fTop, right = joined.fRight, bottom = joined.fBottom;
    const float lineWidth = right - left;

    float tx = 0;
    switch (alignment)
    {
        case 2: tx = x + w - (left + lineWidth) * scale; break;
        case 1: tx = x - left * scale; break;
        default: tx = x + w * 0.5f - (left + lineWidth * 0.5f) * scale; break;
    }
    // With top -10, bottom 0, y 0, h 30 and scale 1 this gives 15 + 5 = 20: the baseline lands on
    // 20 and the bounds span 10 to 20, around the middle at 15.
    const float ty = y + h * 0.5f - ((bottom - top) * 0.5f + top) * scale;

    return SkMatrix::MakeAll (scale, 0, tx, 0, scale, ty, 0, 0, 1);
}

void LMXTextLine::draw (SkCanvas* canvas, float x, float y, float w, float h, float scale) const
{
    // The acquire load also makes the runs written before the owner's releasing store visible
    // here.
    if (canvas == nullptr || ! ready.load (std::memory_order_acquire))
        return;

    const int saveCount = canvas->save();
    canvas->concat (placementMatrix (x, y, w, h, scale));

    if (opacity != 1.0f)
    {
        // The layer's alpha is the opacity in 8 bits, as a colour would carry it.
        const auto alpha = SkColorGetA (SkColor4f { 0, 0, 0, opacity }.toSkColor());
        canvas->saveLayerAlpha (nullptr, alpha);
    }

    for (const auto& run : runs)
        run.draw (canvas, { 0, 0 }, SkRect::MakeEmpty());

    // Returning to the saved count closes the opacity layer, if one was opened, as well as the
    // matrix.
    canvas->restoreToCount (saveCount);
}

} // namespace juce
