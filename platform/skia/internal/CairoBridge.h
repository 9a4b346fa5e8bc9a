#pragma once

// Translation of the layer's paint, path and matrix values into Cairo calls.

#include "platform/skia/core/SkMatrix.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkPath.h"

#include <cairo.h>

namespace skia_internal {

cairo_operator_t ToCairoOperator(SkBlendMode mode);
void SetCairoMatrix(cairo_t* cr, const SkMatrix& matrix);
/** Replaces the current Cairo path by path (quads and conics become cubics),
    with its points mapped by map when it is not null. */
void SetCairoPath(cairo_t* cr, const SkPath& path, const SkMatrix* map = nullptr);
/** Sets the paint's colour or shader as source, in the current user space,
    scaled by extraAlpha; red and blue are exchanged when swapRB is set. */
void SetCairoSource(cairo_t* cr, const SkPaint& paint, bool swapRB, float extraAlpha = 1.0f);
void SetCairoStroke(cairo_t* cr, const SkPaint& paint);
cairo_fill_rule_t ToCairoFillRule(SkPathFillType fillType);

}  // namespace skia_internal
