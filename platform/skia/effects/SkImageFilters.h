#pragma once

// Factories for image filters applied to layers.

#include "platform/skia/core/SkColor.h"
#include "platform/skia/core/SkImageFilter.h"

class SkImageFilters {
public:
    /** Draws a shadow under the layer: its silhouette (alpha) blurred by
        (sigmaX, sigmaY), tinted with color (whose alpha scales the shadow) and
        moved by (dx, dy), then the layer itself on top. Distances are in the
        local units of the canvas matrix at saveLayer. input, when given, is
        applied first. Null when a value is not finite or a sigma is negative. */
    static sk_sp<SkImageFilter> DropShadow(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY, SkColor color,
                                           sk_sp<SkImageFilter> input = nullptr);
};
