#pragma once

#include "gui/toolkit/LMXFocusRing.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPath.h"

namespace juce
{

/** How the focus ring layer draws one ring: the outline of each shape and the dash pattern
    that marches along it. Kept apart from the layer so the geometry can be checked without a
    component or a render thread. Render thread (and tests).
*/
namespace LMXFocusRingDrawing
{
    /** One period of dashes passes every this many painted frames. */
    constexpr int framesPerDashPeriod = 90;

    /** The outline of a ring in the owner's coordinates, before the record's transform:
        shape 0 the rectangle with its corner radius grown outward by the outset; 2 a right-hand
        bracket open on the left; 3 a line above and one (2 units lower) below; 1 and any other
        shape one line from the top-left to the bottom-right corner. */
    SkPath makePath (const LMXFocusRing::Data& ring);

    /** The dash pattern that fits a whole number of periods onto a path. */
    struct Dashes
    {
        /** False when the path is shorter than half a period: the ring is drawn solid. */
        bool dashed = false;
        float on = 0.0f;
        float off = 0.0f;
        float phase = 0.0f;
    };

    /** k = round (length / (dash + gap)) periods, each stretched by s = length / (k x period);
        the phase is dashPhase (in periods) of one stretched period. */
    Dashes fitDashes (float length, float dashLength, float gapLength, float dashPhase);

    /** The march of the dashes after one more painted frame: (dashPhase - 1/90) mod 1, which
        stays in (-1, 0]. */
    float advanceDashPhase (float dashPhase);

    /** Draws `ring` with its origin at the owner's top-left corner, which the layer places
        8 units inside its own top-left corner; advances `dashPhase` by one frame first.
        Draws nothing for a ring that is not visible. The canvas state is left as found. */
    void paint (SkCanvas& canvas, const LMXFocusRing::Data& ring, float& dashPhase);

    /** The layer is this much larger than the focused component on every side. */
    constexpr float layerMargin = 8.0f;
}

} // namespace juce
