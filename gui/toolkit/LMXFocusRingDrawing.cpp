/*
 * Turns a ring record into a stroked, dashed outline. Painting advances the caller's phase, builds
 * the path, measures it, fits the dashes to that length and strokes the result under the record's
 * transform. The only state kept between frames is the phase, which the caller owns.
 */
#include "gui/toolkit/LMXFocusRingDrawing.h"

#include <cmath>

#include "platform/skia/core/SkPathMeasure.h"
#include "platform/skia/core/SkRRect.h"
#include "platform/skia/effects/SkDashPathEffect.h"

namespace juce::LMXFocusRingDrawing
{

SkPath makePath (const LMXFocusRing::Data& ring)
{
    const auto x = ring.x, y = ring.y, w = ring.width, h = ring.height;
    const auto r = ring.cornerRadius, g = ring.outset;
    SkPath path;

    switch (ring.shape)
    {
        case LMXFocusRing::Data::roundedRectangle:
        {
            auto rrect = SkRRect::MakeRectXY (SkRect::MakeLTRB (x, y, x + w, y + h), r, r);
            // A negative inset grows the rectangle and every radius by the outset.
            rrect.inset (-g, -g);
            path.addRRect (rrect);
            break;
        }
        case LMXFocusRing::Data::rightBracket:
            path.moveTo (x, y - g);
            // Here the corner radius is used as given, not grown by the outset as for the rounded
            // rectangle.
            path.lineTo (x + w + g - r, y - g);
            // A quarter circle would need a conic weight of about 0.707; 0.5 gives a slightly
            // flatter corner.
            path.conicTo (x + w + g, y - g, x + w + g, y - g + r, 0.5f);
            path.lineTo (x + w + g, y + h + g - r);
            path.conicTo (x + w + g, y + h + g, x + w + g - r, y + h + g, 0.5f);
            path.lineTo (x, y + h + g);
            break;
        case LMXFocusRing::Data::topAndBottomLines:
            path.moveTo (x, y - g);
            path.lineTo (x + w + g, y - g);
            // The extra 2 balances the one-unit lift from `placeOn`. A frame from 11 to 31 has y =
            // 10, so with outset 3 the lines lie at 7 and 35, each 4 units away.
            path.moveTo (x + w + g, y + h + g + 2.0f);
            path.lineTo (x, y + h + g + 2.0f);
            break;
        default:
            path.moveTo (x, y);
            path.lineTo (x + w, y + h);
            break;
    }
    return path;
}

Dashes fitDashes (float length, float dashLength, float gapLength, float dashPhase)
{
    const auto period = dashLength + gapLength;
    // The negated comparison also rejects a NaN period.
    if (! (period > 0.0f) || ! std::isfinite (length))
        return {};

    // std::round takes halves away from zero.
    const auto periods = std::round (length / period);
    if (periods == 0.0f)
        return {};

    // For length 100 with dash 4 and gap 3, 14.29 rounds to 14 periods, so both lengths stretch by
    // 100 / 98 to about 4.08 and 3.06.
    const auto stretch = length / (periods * period);
    Dashes dashes;
    dashes.dashed = true;
    dashes.on = dashLength * stretch;
    dashes.off = gapLength * stretch;
    dashes.phase = (dashes.on + dashes.off) * dashPhase;
    return dashes;
}

float advanceDashPhase (float dashPhase)
{
    // A falling phase moves the dashes forward along the path; `fmod` keeps the sign of its first
    // argument, so the phase never turns positive.
    return std::fmod (dashPhase - 1.0f / static_cast<float> (framesPerDashPeriod), 1.0f);
}

void paint (SkCanvas& canvas, const LMXFocusRing::Data& ring, float& dashPhase)
{
    if (! ring.visible)
        return;

    const auto saveCount = canvas.save();
    canvas.translate (layerMargin, layerMargin);

    // Comes after the visibility test, so a hidden ring keeps its phase.
    dashPhase = advanceDashPhase (dashPhase);

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setColor4f ({ ring.colour[0], ring.colour[1], ring.colour[2], 0.65f * ring.colour[3] });
    paint.setStrokeWidth (ring.strokeWidth);

    const auto path = makePath (ring);
    // The measure reports the first contour only. That suffices for the two-line shape, whose
    // lines are both w + g long.
    SkPathMeasure measure (path, false);
    const auto dashes = fitDashes (measure.getLength(), ring.dashLength, ring.gapLength, dashPhase);
    if (dashes.dashed)
    {
        const SkScalar intervals[] = { dashes.on, dashes.off };
        paint.setPathEffect (SkDashPathEffect::Make (intervals, 2, dashes.phase));
    }

    const auto& t = ring.transform;
    // Applied after the dashes are fitted in untransformed units, so a scaling transform also
    // scales the dashes and stroke width.
    canvas.concat (SkMatrix::MakeAll (t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12, 0, 0, 1));
    canvas.drawPath (path, paint);
    canvas.restoreToCount (saveCount);
}

} // namespace juce::LMXFocusRingDrawing
