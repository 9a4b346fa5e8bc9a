#pragma once

// Dashes: the path is cut into on and off lengths that repeat along each
// contour, starting phase units into the pattern at every contour start.

#include "platform/skia/core/SkPathEffect.h"

class SkDashPathEffect {
public:
    /** intervals alternate on and off lengths; count must be even and at least
        2, every interval non-negative and their sum positive. phase may be
        negative or beyond one period; it wraps. Null for bad intervals. */
    static sk_sp<SkPathEffect> Make(const SkScalar intervals[], int count, SkScalar phase);
};
