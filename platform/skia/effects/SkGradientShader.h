#pragma once

// Gradient shaders. A linear gradient runs between two points in the paint's
// local coordinates; colours are interpolated between stops, unpremultiplied.

#include "platform/skia/core/SkMatrix.h"
#include "platform/skia/core/SkColorSpace.h"
#include "platform/skia/core/SkShader.h"

class SkGradientShader {
public:
    enum Flags { kInterpolateColorsInPremul_Flag = 1 << 0 };

    /** pts: start and end; colors: count colours; pos: count ascending stops in
        0..1, or null for evenly spaced. Null when count < 1, a pointer is
        missing or a point is not finite. A single colour gives a solid shader.
        flags and localMatrix are accepted; a local matrix maps the points. */
    static sk_sp<SkShader> MakeLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[], int count,
                                      SkTileMode mode, uint32_t flags = 0, const SkMatrix* localMatrix = nullptr);
    static sk_sp<SkShader> MakeLinear(const SkPoint pts[2], const SkColor4f colors[], sk_sp<SkColorSpace> colorSpace,
                                      const SkScalar pos[], int count, SkTileMode mode, uint32_t flags = 0,
                                      const SkMatrix* localMatrix = nullptr);
};
