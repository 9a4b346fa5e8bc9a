#pragma once

// A hand-drawn jitter: each contour is cut into pieces about segLength long
// whose joints are moved sideways by up to deviation, pseudo-randomly but
// the same way every time for the same seedAssist.

#include "platform/skia/core/SkPathEffect.h"

class SkDiscretePathEffect {
public:
    /** Null when segLength is not positive or either value is not finite. */
    static sk_sp<SkPathEffect> Make(SkScalar segLength, SkScalar deviation, uint32_t seedAssist = 0);
};
