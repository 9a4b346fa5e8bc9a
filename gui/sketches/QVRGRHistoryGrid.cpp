// Layer 0 of the gain-reduction history: border lines, the shadow below the 0 line, the level
// grid (ticks, lines, labels, the hatch above 0 dB) and the time grid, with the two highlight
// fades that tint them.
//
// Every level tick, line and label lies inside the graph: levels closer than 10 units to
// either edge are left out, and so are levels beyond the bottom edge (with the product's
// range of -24 to 0 dB and steps of 10 dB the loop reaches -30 dB, which would fall 14 units
// below the graph).

#include "gui/sketches/QVRGRHistory.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include <juce_graphics/juce_graphics.h>

#include "gui/toolkit/LMXPainterBase.h"
#include "gui/toolkit/LMXTextHelpers.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkFontMetrics.h"
#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRRect.h"
#include "platform/skia/effects/SkBlurMask.h"

namespace
{
/** Levels closer than this to an edge get no tick, line or label. */
constexpr float kEdgeMargin = 10.0f;

// Both colours are packed ARGB. A proportion of 0 gives `from` and 1 gives `to`, so a highlight
// value can be passed in as it is.
uint32_t interpolate (uint32_t from, uint32_t to, float proportion)
{
    return juce::Colour (from).interpolatedWith (juce::Colour (to), proportion).getARGB();
}

// Callers that need a float colour pass 0 here and set an SkColor4f on the result.
SkPaint strokePaint (uint32_t argb, float width)
{
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (width);
    paint.setColor ((SkColor) argb);
    return paint;
}

// Mirrors negative values so that halves move away from zero: -2.5 gives -3, where a plain floor
// (v + 0.5) would give -2.
double roundHalfAway (double v) { return v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5); }
} // namespace

//==============================================================================
QVRGRHistory::Fade::Fade()
{
    // Has to be set before setDuration, which derives the coefficient from it.
    endFactor = juce::LMXPainterBase::Animation::expSeries (-5.0f);
    setDuration (150.0f);
}

// Spreads the fade over a whole number of draws, at least one, so step never exceeds 1. At a
// frameRate of 60, 150 ms make 9 draws and step is 1/9; multiplying by the coefficient nine times
// leaves the fraction endFactor of the distance. Both results hold the frameRate of the moment of
// the call.
void QVRGRHistory::Fade::setDuration (float ms)
{
    durationMs = ms;
    const float frames = std::max (1.0f, std::round (frameRate * ms * 0.001f));
    step = 1.0f / frames;
    coefficient = std::pow (endFactor.load(), step);
}

// progress only counts time; the easing itself happens in drawGrid. A start at 1 makes drawGrid
// take the target at once, and stepFades still ends the fade in the usual way, so a jump sends the
// finished signal too.
void QVRGRHistory::Fade::start()
{
    running = true;
    restartPending = true;
    progress = (jumpNext || ! animate) ? 1.0f : 0.0f;
}

// A fade ends in the call after the one that brought its progress to 1, so one more frame is
// drawn, exactly at the target, before it stops.
void QVRGRHistory::stepFades()
{
    for (Fade* fade : { &levelFade, &timeFade })
    {
        if (! fade->running.load())
            continue;
        if (fade->progress.load() >= 1.0f)
        {
            // drawGrid has cleared restartPending earlier in the same draw, so it is set here only
            // if start() was called since; the fade then keeps running and that start is not lost.
            fade->running = fade->restartPending;
            fade->finishedPending = true;
        }
        else
        {
            fade->progress = std::min (fade->progress.load() + fade->step, 1.0f);
        }
    }
}

//==============================================================================
float QVRGRHistory::levelStep (float span, float height)
{
    // f is 1 for spans up to 40 dB and falls to 0.75 at 80 dB. r is the smallest whole step that
    // leaves at least 18 / f units between levels: 24 dB over 56 units gives 24 / 3.11 = 7.7, so r
    // is 8.
    const float f = std::clamp (1.0f - (span - 40.0f) / 160.0f, 0.75f, 1.0f);
    const float r = std::ceil (span / (f * height / 18.0f));
    // The lower limit covers a span of 0, where r is 0 and drawGrid would divide by it.
    if (r <= 3.0f)
        return std::max (r, 1.0f);

    // Picks the nearest member, on a log scale, of 3, 6, 12, ... and of 5, 10, 20, .... For r = 8
    // these are 6 and 10, both 2 away; the strict comparison gives ties to the 5 series, so the
    // step is 10. From a span of 40 dB on, only the 5 series is used.
    const double k3 = roundHalfAway (std::log2 (r / 3.0)), k5 = roundHalfAway (std::log2 (r / 5.0));
    const float c3 = (float) std::max (3.0 * std::pow (2.0, k3), 3.0);
    const float c5 = (float) std::max (5.0 * std::pow (2.0, k5), 5.0);
    return std::abs (c3 - r) < std::abs (c5 - r) && span < 40.0f ? c3 : c5;
}

// The classic locale keeps the decimal point a point and adds no digit grouping, whatever the
// user's locale. Trailing zeros are dropped: -10 and -2.5 print as they stand here.
std::string QVRGRHistory::formatNumber (double value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}

// Justification 0 is left, 2 is right and other values centre the text in the box. Returns the
// text's width, also for a null canvas; drawGrid ends a level line by it.
float QVRGRHistory::drawLabel (SkCanvas* canvas, const std::string& text, uint32_t argb, int justification,
                               const SkRect& box, float size)
{
    const juce::LMXTextStyle style (juce::LMXFontIds::numbers, argb, justification, 0xFF111111, 0, size);
    const float width = style.font.measureText (text.data(), text.size(), SkTextEncoding::kUTF8);

    SkFontMetrics metrics;
    style.font.getMetrics (&metrics);
    // Half the capital height below the centre of the box, so that digits and capitals sit in its
    // middle.
    const float baseline = box.centerY() + metrics.fCapHeight * 0.5f;
    const float x = justification == 0 ? box.left() : (justification == 2 ? box.right() - width : box.centerX() - width * 0.5f);

    if (canvas != nullptr)
    {
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor ((SkColor) argb);
        canvas->drawSimpleText (text.data(), text.size(), SkTextEncoding::kUTF8, x, baseline, style.font, paint);
    }
    return width;
}

//==============================================================================
void QVRGRHistory::drawGrid (SkCanvas* canvas)
{
    // With all three settings off the fades do not step either, and the shadow below the 0 line is
    // not drawn.
    const bool border = setting<bool> (kBorderLines), timeGrid = setting<bool> (kTimeGrid), levelGrid = setting<bool> (kLevelGrid);
    if (! border && ! timeGrid && ! levelGrid)
        return;

    // Signals the fades that ended in the previous draw. This comes before jumpNext is cleared, so
    // a start() called during the signal still sees it.
    for (Fade* fade : { &levelFade, &timeFade })
        if (fade->finishedPending)
        {
            fade->finishedPending = false;
            fade->finished.emit();
        }
    for (Fade* fade : { &levelFade, &timeFade })
    {
        fade->jumpNext = false;
        fade->restartPending = false;
    }

    // Without a canvas the fades keep their timing, but the two highlight values stay where they
    // were.
    if (canvas == nullptr)
    {
        stepFades();
        return;
    }

    const auto& definition = getDefinition();
    const float W = definition.area.width, H = definition.area.height;
    const auto& rgb = darkStyle ? definition.darkColour : definition.lightColour;
    const float scale = canvas->getTotalMatrix().getScaleX();
    // Rounds to whole device pixels so that thin lines stay sharp: at a scale of 1.5, 10.2 becomes
    // 15 / 1.5 = 10.
    const auto snap = [scale] (float v) { return scale > 0.0f ? std::round (v * scale) / scale : v; };

    // Colours of the style: the alpha a of the labels, the grid grey, and the graph's colour
    // darkened by a third of a.
    const float a = darkStyle ? 0.44f : 0.55f;
    const uint32_t gridColour = darkStyle ? 0xFF6B6B6Bu : 0xFF949494u;
    // The alpha becomes an opaque grey: 0.44 gives 112, so the dark style's labels are 0xFF707070.
    const uint32_t grey = (uint32_t) std::lround (a * 255.0f);
    const uint32_t labelColour = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    const auto byte = [] (float v) { return (uint32_t) std::lround (std::clamp (v, 0.0f, 1.0f) * 255.0f); };
    const uint32_t highlightAlpha = (uint32_t) std::lround (0.3f * a * 255.0f);
    // Integer blend towards black. In the dark style highlightAlpha is 34, and a channel of 255
    // becomes 255 * 221 >> 8 = 220.
    const auto darken = [highlightAlpha] (uint32_t c) { return (c * (255u - highlightAlpha)) >> 8; };
    const uint32_t highlightColour = 0xFF000000u | (darken (byte (rgb[0])) << 16) | (darken (byte (rgb[1])) << 8) | darken (byte (rgb[2]));

    // The depth is kept because the clip set at the 0 line is not popped in the loop;
    // restoreToCount at the end removes it with the rest.
    const int saveCount = canvas->save();
    SkPath labelClip;

    if (border)
    {
        SkPaint paint = strokePaint (0, 0.5f);
        paint.setColor (SkColor4f { rgb[0], rgb[1], rgb[2], 0.4f });
        canvas->drawLine (0.0f, H - 0.5f, W, H - 0.5f, paint);
        canvas->drawLine (0.0f, 0.5f, W, 0.5f, paint);
    }

    if (setting<bool> (kZeroLineShadow))
    {
        const float y0 = snap (yOf (0.0f));
        const SkRect area = SkRect::MakeLTRB (0.25f, y0 + 0.25f, W - 0.25f, H - 0.25f);
        SkPaint paint = strokePaint (0, 0.5f);
        paint.setColor (SkColor4f { 0.0f, 0.0f, 0.0f, 0.25f });
        paint.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (1.0f)));
        canvas->save();
        // Clipping to the very rectangle that is stroked leaves only the inner half of the blurred
        // outline, which reads as a shadow cast inwards.
        canvas->clipRect (area, SkClipOp::kIntersect, false);
        canvas->drawRect (area, paint);
        canvas->restore();
    }

    if (levelGrid)
    {
        const float target = levelHighlightOn ? 1.0f : 0.0f;
        // Each draw of a running fade multiplies the remaining distance by the coefficient. Once
        // progress is 1, or with no fade running, the highlight takes its target at once.
        levelHighlight = levelFade.running.load() && levelFade.progress.load() < 1.0f
                             ? target + levelFade.coefficient * (levelHighlight - target)
                             : target;
        const uint32_t levelLabelColour = interpolate (labelColour, highlightColour, levelHighlight);
        const uint32_t rightTickColour = interpolate (gridColour, highlightColour, levelHighlight);

        const float span = gridSpan;
        const float step = levelStep (span, H);
        // The paths are kept between draws and filled only while empty, so a change of size, span,
        // scale or labels needs them emptied first. The flags are read before the loop because the
        // first line added would already make isEmpty() false.
        const bool fillLeft = leftTicks.isEmpty(), fillRight = rightTicks.isEmpty();
        const bool fillMajor = majorLines.isEmpty(), fillHatch = zeroHatch.isEmpty();
        const bool labels = setting<bool> (kLevelLabels);

        // One level more than the rounded quotient, so that rounding down cannot lose the last
        // visible one; the margin test drops any surplus.
        const int count = (int) std::lround (span / step) + 1;
        for (int i = 0; i <= count; ++i)
        {
            const float level = i == 0 ? 0.0f : -((float) i * step);
            const float y = snap (yOf (level));
            // If level 0 itself is too close to an edge, its line, the hatch and the label clip
            // are skipped with it.
            if (y < kEdgeMargin || y > H - kEdgeMargin)
                continue;

            // With labels on, every second level gets a label and a line and the others get ticks:
            // for a step of 10, -10 is a tick and -20 a label. With labels off, all get ticks.
            const bool major = labels && i % 2 == 0;
            if (! major)
            {
                if (fillLeft)
                {
                    leftTicks.moveTo (0.0f, y);
                    leftTicks.lineTo (6.0f, y);
                }
                if (fillRight)
                {
                    rightTicks.moveTo (W - 6.0f, y);
                    rightTicks.lineTo (W, y);
                }
            }
            else if (level != 0.0f)
            {
                const std::string text = formatNumber (std::round (level * 2.0) / 2.0);
                const float width = drawLabel (canvas, text, levelLabelColour, 2, SkRect::MakeLTRB (W - 14.0f, y - 6.5f, W - 2.0f, y + 5.5f), 12.0f);
                // A level 10 to 15 units above the bottom keeps its label but gets no line. Other
                // lines stop 3 units before the text, whose right edge is at W - 2.
                if (std::abs (y - H) >= 15.0f && fillMajor)
                {
                    majorLines.moveTo (0.0f, y);
                    majorLines.lineTo (W - (width + 5.0f), y);
                }
            }
            else
            {
                const std::string unit = juce::LMXHelpers::unitToGlyphs ("dB", 0).toStdString();
                if (y - 7.5f > 2.0f)
                    drawLabel (canvas, unit, levelLabelColour, 1, SkRect::MakeLTRB (W - 15.0f, y - 7.5f, W - 3.0f, y + 1.5f), 15.0f);
                if (fillMajor)
                {
                    majorLines.moveTo (0.0f, y);
                    majorLines.lineTo (W, y);
                }
            }

            if (level == 0.0f)
            {
                labelClip.addRRect (SkRRect::MakeRectXY (SkRect::MakeLTRB (W - 14.0f, y - 6.0f, W - 4.0f, y + 4.5f), 5.0f, 5.0f));
                canvas->save();
                // Set after the unit has been drawn, which it would otherwise cut. It stays in
                // force for everything drawn later in this function.
                canvas->clipPath (labelClip, SkClipOp::kDifference, false);

                const float y0 = snap (yOf (0.0f));
                // Diagonals at 45 degrees, 4 units apart. Starting at -y0 makes the first one end
                // in the top left corner, so the left side is hatched too.
                if (fillHatch)
                    for (float x = -y0; x < W; x += 4.0f)
                    {
                        zeroHatch.moveTo (x, y0);
                        zeroHatch.lineTo (x + y0, 0.0f);
                    }
                const float k = darkStyle ? 1.0f : 0.0f;
                SkPaint hatch = strokePaint (0, 0.5f);
                hatch.setColor (SkColor4f { k, k, k, darkStyle ? 0.2f : 0.1f });
                hatch.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (0.075f)));
                canvas->drawPath (zeroHatch, hatch);
                SkPaint line = strokePaint (0, 0.5f);
                line.setColor (SkColor4f { k, k, k, darkStyle ? 0.24f : 0.12f });
                canvas->drawLine (0.0f, y0, W, y0, line);
            }
        }

        if (! majorLines.isEmpty())
        {
            // A quarter of the grid colour's alpha: 255 gives 64.
            const uint32_t alpha = std::min (255u, (uint32_t) std::lround ((float) (gridColour >> 24) * 0.25f));
            canvas->save();
            if (! labelClip.isEmpty())
                canvas->clipPath (labelClip, SkClipOp::kDifference, false);
            canvas->drawPath (majorLines, strokePaint ((gridColour & 0x00FFFFFFu) | (alpha << 24), 0.5f));
            canvas->restore();
        }
        canvas->drawPath (leftTicks, strokePaint (gridColour, 1.0f));
        canvas->drawPath (rightTicks, strokePaint (rightTickColour, 1.0f));
    }

    {
        // Kept up to date even with the time grid off, unlike levelHighlight, which moves only
        // while the level grid is drawn.
        const float target = timeHighlightOn ? 1.0f : 0.0f;
        timeHighlight = timeFade.running.load() && timeFade.progress.load() < 1.0f
                            ? target + timeFade.coefficient * (timeHighlight - target)
                            : target;
    }

    if (timeGrid)
    {
        const uint32_t timeLabelColour = interpolate (labelColour, highlightColour, timeHighlight);
        const uint32_t timeTickColour = interpolate (gridColour, highlightColour, timeHighlight);
        const float seconds = setting<float> (kDuration);
        const bool leftToRight = setting<ScrollDirection> (kScrollDirection) == ScrollDirection::LeftToRight;

        const double d = seconds / 10.0;
        double minor = 1.0, majorInterval = 2.0;
        if (d <= 1.0)
        {
            // The power of two nearest to a tenth of the duration: 5 s give d = 0.5, so a tick
            // every 0.5 s and a label every second.
            minor = std::pow (2.0, roundHalfAway (std::log2 (d)));
            majorInterval = 2.0 * minor;
        }
        else if (d >= 2.0)
        {
            // The first of 5, 10, 25, 50, 100, 250, ... above d.
            majorInterval = 0.0;
            // Starting from 0 guarantees one pass, and the inner test keeps the first value found.
            // For 30 s, d is 3 and the interval 5, with minor ticks still 1 s apart. A d of
            // exactly 5 moves on to 10.
            for (double decade = 1.0; majorInterval <= d; decade *= 10.0)
                for (const double m : { 5.0, 10.0, 25.0 })
                    if (majorInterval <= d)
                        majorInterval = m * decade;
        }

        const bool fillTime = timeTicks.isEmpty();
        const int last = (int) std::floor (seconds / minor);
        for (int j = 0; j <= last; ++j)
        {
            const double t = j * minor;
            // The two ends would fall on the graph's edges.
            if (t == 0.0 || t == (double) seconds)
                continue;
            const float along = (float) (W * t / seconds);
            const float x = snap (leftToRight ? along : W - along);
            const double ratio = t / majorInterval;
            if (ratio - std::floor (ratio) < 0.1)
            {
                const std::string text = formatNumber (t) + juce::LMXHelpers::unitToGlyphs ("s", 0).toStdString();
                drawLabel (canvas, text, timeLabelColour, 1, SkRect::MakeLTRB (x - 5.5f, H - 15.0f, x + 6.5f, H - 3.0f), 12.0f);
                if (fillTime)
                {
                    // Only 3 units long, as the label's box ends at H - 3; ticks without a label
                    // are 6 long.
                    timeTicks.moveTo (x, H);
                    timeTicks.lineTo (x, H - 3.0f);
                }
            }
            else if (fillTime)
            {
                timeTicks.moveTo (x, H - 6.0f);
                timeTicks.lineTo (x, H);
            }
        }
        canvas->drawPath (timeTicks, strokePaint (timeTickColour, 1.0f));
    }

    canvas->restoreToCount (saveCount);
    // Comes last, so that the draw after a start() still eases with progress 0 and the full number
    // of steps is made.
    stepFades();
}
