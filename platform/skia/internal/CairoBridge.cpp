/*
 * Turns matrices, paths and paints into state on a Cairo context, or into the matching Cairo
 * constant. The functions share nothing but the context they are given, and none of them draws:
 * the caller sets matrix, path and source, then fills or strokes. Order matters, because Cairo
 * applies the matrix in force at the time to path points as they are added and to a source as it
 * is set.
 */
#include "platform/skia/internal/CairoBridge.h"

#include "platform/skia/internal/PathGeometry.h"
#include "platform/skia/internal/SkPathPriv.h"

#include <vector>

namespace skia_internal {

cairo_operator_t ToCairoOperator(SkBlendMode mode) {
    switch (mode) {
        case SkBlendMode::kClear: return CAIRO_OPERATOR_CLEAR;
        case SkBlendMode::kSrc: return CAIRO_OPERATOR_SOURCE;
        case SkBlendMode::kDst: return CAIRO_OPERATOR_DEST;
        case SkBlendMode::kSrcOver: return CAIRO_OPERATOR_OVER;
        case SkBlendMode::kDstOver: return CAIRO_OPERATOR_DEST_OVER;
        case SkBlendMode::kSrcIn: return CAIRO_OPERATOR_IN;
        case SkBlendMode::kDstIn: return CAIRO_OPERATOR_DEST_IN;
        case SkBlendMode::kSrcOut: return CAIRO_OPERATOR_OUT;
        case SkBlendMode::kDstOut: return CAIRO_OPERATOR_DEST_OUT;
        case SkBlendMode::kSrcATop: return CAIRO_OPERATOR_ATOP;
        case SkBlendMode::kDstATop: return CAIRO_OPERATOR_DEST_ATOP;
        case SkBlendMode::kXor: return CAIRO_OPERATOR_XOR;
        case SkBlendMode::kPlus: return CAIRO_OPERATOR_ADD;
        case SkBlendMode::kModulate: return CAIRO_OPERATOR_MULTIPLY;
        case SkBlendMode::kScreen: return CAIRO_OPERATOR_SCREEN;
        case SkBlendMode::kOverlay: return CAIRO_OPERATOR_OVERLAY;
        case SkBlendMode::kDarken: return CAIRO_OPERATOR_DARKEN;
        case SkBlendMode::kLighten: return CAIRO_OPERATOR_LIGHTEN;
        case SkBlendMode::kColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case SkBlendMode::kColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case SkBlendMode::kHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case SkBlendMode::kSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case SkBlendMode::kDifference: return CAIRO_OPERATOR_DIFFERENCE;
        case SkBlendMode::kExclusion: return CAIRO_OPERATOR_EXCLUSION;
        case SkBlendMode::kMultiply: return CAIRO_OPERATOR_MULTIPLY;
        case SkBlendMode::kHue: return CAIRO_OPERATOR_HSL_HUE;
        case SkBlendMode::kSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case SkBlendMode::kColor: return CAIRO_OPERATOR_HSL_COLOR;
        case SkBlendMode::kLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    }
    // Reached only by a value outside the cases above, which is then drawn as plain source-over.
    return CAIRO_OPERATOR_OVER;
}

void SetCairoMatrix(cairo_t* cr, const SkMatrix& m) {
    cairo_matrix_t cm;
    // Cairo takes the matrix column by column, so the y skew comes second and the x skew third.
    // With an x skew of 0.5 the point (0, 10) lands 5 units to the right. The perspective terms
    // have no place in a Cairo matrix and are not passed on.
    cairo_matrix_init(&cm, m.getScaleX(), m.getSkewY(), m.getSkewX(), m.getScaleY(), m.getTranslateX(),
                      m.getTranslateY());
    cairo_set_matrix(cr, &cm);
}

void SetCairoPath(cairo_t* cr, const SkPath& path, const SkMatrix* map) {
    cairo_new_path(cr);
    // Mapping through map comes on top of the context's own matrix, so a caller that passes
    // device-mapping points needs an identity matrix on cr.
    auto pt = [map](SkPoint p) { return map ? map->mapPoint(p) : p; };
    std::vector<SkPoint> cubics;
    SkPathPriv::ForEachSegment(path, [&](SkPathVerb verb, const SkPoint* pts, SkScalar w) {
        switch (verb) {
            case SkPathVerb::kMove: {
                const SkPoint p = pt(pts[0]);
                cairo_move_to(cr, p.fX, p.fY);
                break;
            }
            case SkPathVerb::kLine: {
                // pts[0] is the point where the segment starts, which Cairo already holds as its
                // current point; only the later points are sent.
                const SkPoint p = pt(pts[1]);
                cairo_line_to(cr, p.fX, p.fY);
                break;
            }
            case SkPathVerb::kQuad: {
                SkPoint c[3];
                // The curve is converted in path units and its points mapped afterwards. A cubic's
                // shape follows its control points under an affine map, so the result is the same
                // curve.
                QuadToCubic(pts[0], pts[1], pts[2], c);
                for (SkPoint& p : c) p = pt(p);
                cairo_curve_to(cr, c[0].fX, c[0].fY, c[1].fX, c[1].fY, c[2].fX, c[2].fY);
                break;
            }
            case SkPathVerb::kConic: {
                cubics.clear();
                ConicToCubics(pts[0], pts[1], pts[2], w, &cubics);
                // Each cubic takes three entries, two controls and an end point, and starts where
                // the one before ended. The test on i + 2 keeps an incomplete group from being
                // read past the end.
                for (size_t i = 0; i + 2 < cubics.size(); i += 3) {
                    const SkPoint a = pt(cubics[i]), b = pt(cubics[i + 1]), c = pt(cubics[i + 2]);
                    cairo_curve_to(cr, a.fX, a.fY, b.fX, b.fY, c.fX, c.fY);
                }
                break;
            }
            case SkPathVerb::kCubic: {
                const SkPoint a = pt(pts[1]), b = pt(pts[2]), c = pt(pts[3]);
                cairo_curve_to(cr, a.fX, a.fY, b.fX, b.fY, c.fX, c.fY);
                break;
            }
            case SkPathVerb::kClose: cairo_close_path(cr); break;
        }
    });
}

void SetCairoSource(cairo_t* cr, const SkPaint& paint, bool swapRB, float extraAlpha) {
    const SkColor4f color = paint.getColor4f();
    // Only the paint's own alpha is clamped, so extraAlpha is expected in 0..1. A paint alpha of
    // 0.5 with an extraAlpha of 0.5 gives 0.25.
    const float alpha = std::clamp(color.fA, 0.0f, 1.0f) * extraAlpha;
    SkShader::LinearGradientInfo gradient;
    // A shader that is not a linear gradient, or one without stops, falls through to the plain
    // colour below. With a gradient the paint's red, green and blue are ignored and only its alpha
    // counts: a stop alpha of 0.8 under a paint alpha of 0.25 becomes 0.2.
    if (paint.getShader() && paint.getShader()->asLinearGradient(&gradient) && !gradient.colors.empty()) {
        cairo_pattern_t* pattern = cairo_pattern_create_linear(gradient.points[0].fX, gradient.points[0].fY,
                                                               gradient.points[1].fX, gradient.points[1].fY);
        for (size_t i = 0; i < gradient.colors.size(); ++i) {
            const SkColor4f& c = gradient.colors[i];
            const double r = std::clamp(swapRB ? c.fB : c.fR, 0.0f, 1.0f);
            const double b = std::clamp(swapRB ? c.fR : c.fB, 0.0f, 1.0f);
            cairo_pattern_add_color_stop_rgba(pattern, gradient.positions[i], r, std::clamp(c.fG, 0.0f, 1.0f), b,
                                              std::clamp(c.fA, 0.0f, 1.0f) * alpha);
        }
        SkMatrix inverse;
        // A Cairo pattern matrix leads from user space to pattern space, the opposite way to
        // localMatrix, hence the inverse. With a local scale of 2, user x 100 looks up the
        // gradient at 50. If the matrix has no inverse, the gradient is used without it.
        if (!gradient.localMatrix.isIdentity() && gradient.localMatrix.invert(&inverse)) {
            cairo_matrix_t cm;
            cairo_matrix_init(&cm, inverse.getScaleX(), inverse.getSkewY(), inverse.getSkewX(), inverse.getScaleY(),
                              inverse.getTranslateX(), inverse.getTranslateY());
            cairo_pattern_set_matrix(pattern, &cm);
        }
        switch (gradient.tileMode) {
            case SkTileMode::kClamp: cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD); break;
            case SkTileMode::kRepeat: cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT); break;
            case SkTileMode::kMirror: cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT); break;
            // Decal leaves everything beyond the end points transparent, where clamp goes on with
            // the end colours.
            case SkTileMode::kDecal: cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE); break;
        }
        cairo_set_source(cr, pattern);
        // The context took its own reference in cairo_set_source, so this drops only the one from
        // creation; without it each gradient draw would leak a pattern.
        cairo_pattern_destroy(pattern);
        return;
    }
    const double r = std::clamp(swapRB ? color.fB : color.fR, 0.0f, 1.0f);
    const double b = std::clamp(swapRB ? color.fR : color.fB, 0.0f, 1.0f);
    cairo_set_source_rgba(cr, r, std::clamp(color.fG, 0.0f, 1.0f), b, alpha);
}

void SetCairoStroke(cairo_t* cr, const SkPaint& paint) {
    switch (paint.getStrokeCap()) {
        case SkPaint::kButt_Cap: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
        case SkPaint::kRound_Cap: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
        case SkPaint::kSquare_Cap: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
    }
    switch (paint.getStrokeJoin()) {
        case SkPaint::kMiter_Join: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
        case SkPaint::kRound_Join: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
        case SkPaint::kBevel_Join: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    }
    // Cairo needs a positive limit; a miter limit below 1 always bevels.
    cairo_set_miter_limit(cr, std::max(1.0f, paint.getStrokeMiter()));
    // The width is in user units. Cairo applies the matrix in force when the stroke is made, not
    // the one in force here, so changing the matrix in between changes the drawn width.
    cairo_set_line_width(cr, paint.getStrokeWidth());
}

// Only the choice between even-odd and winding comes through. Cairo has no inverse rule, so a
// caller has to deal with inverse fills by itself.
cairo_fill_rule_t ToCairoFillRule(SkPathFillType fillType) {
    return SkPathFillType_IsEvenOdd(fillType) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

}  // namespace skia_internal
