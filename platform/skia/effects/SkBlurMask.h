#pragma once

// Conversion between the blur radius used by design tools and the standard
// deviation (sigma) of the Gaussian that SkMaskFilter::MakeBlur takes.

#include "platform/skia/core/SkTypes.h"

class SkBlurMask {
public:
    /** sigma = radius / sqrt(3) + 0.5 for a positive radius, else 0. */
    static SkScalar ConvertRadiusToSigma(SkScalar radius) {
        return radius > 0 ? kBlurSigmaScale * radius + 0.5f : 0.0f;
    }
    /** The inverse of ConvertRadiusToSigma; 0 for sigmas of 0.5 and below. */
    static SkScalar ConvertSigmaToRadius(SkScalar sigma) {
        return sigma > 0.5f ? (sigma - 0.5f) / kBlurSigmaScale : 0.0f;
    }

private:
    static constexpr SkScalar kBlurSigmaScale = 0.57735f;  // 1 / sqrt(3)
};
