#pragma once

// SkShader: a source of colours that varies over the drawing, set on a paint
// in place of its solid colour. Shaders are immutable and may be shared
// between threads. Concrete shaders come from factories (SkGradientShader).

#include "platform/skia/core/SkColor.h"
#include "platform/skia/core/SkMatrix.h"
#include "platform/skia/core/SkPoint.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkTileMode.h"

#include <vector>

class SkShader : public SkRefCnt {
public:
    /** What a linear gradient is made of, in the paint's local coordinates. */
    struct LinearGradientInfo {
        SkPoint points[2];
        std::vector<SkColor4f> colors;   // unpremultiplied
        std::vector<SkScalar> positions; // one per colour, ascending in 0..1
        SkTileMode tileMode = SkTileMode::kClamp;
        SkMatrix localMatrix;            // maps gradient space into local coordinates
    };

    /** Fills info and returns true when this shader is a linear gradient. */
    virtual bool asLinearGradient(LinearGradientInfo* info) const {
        (void)info;
        return false;
    }
    /** True when every colour the shader produces is opaque. */
    virtual bool isOpaque() const { return false; }
};
