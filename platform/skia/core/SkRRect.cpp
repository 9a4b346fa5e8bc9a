/*
 * Keeps a rectangle, four corner radii and a type that classifies them in step with each other.
 * Each setter starts from setRect(), which sorts the rectangle and clears the radii, and stops
 * there if the result is empty. Individual radii then go through setRectRadii(), which cleans
 * them, scales them to fit and has computeType() pick the type.
 */
#include "platform/skia/core/SkRRect.h"

#include <algorithm>
#include <cmath>

void SkRRect::setRect(const SkRect& rect) {
    fRect = rect.makeSorted();
    for (auto& r : fRadii) r = {0, 0};
    // A finite rectangle without area keeps its position, while a non-finite one is replaced by
    // the empty rectangle. Both get the empty type.
    if (!fRect.isFinite() || fRect.isEmpty()) {
        fRect = fRect.isFinite() ? fRect : SkRect::MakeEmpty();
        fType = kEmpty_Type;
        return;
    }
    fType = kRect_Type;
}

void SkRRect::setOval(const SkRect& oval) {
    setRect(oval);
    if (fType == kEmpty_Type) return;
    const SkVector r{fRect.width() / 2, fRect.height() / 2};
    for (auto& radius : fRadii) radius = r;
    fType = kOval_Type;
}

void SkRRect::setRectXY(const SkRect& rect, SkScalar xRad, SkScalar yRad) {
    setRect(rect);
    if (fType == kEmpty_Type) return;
    // Unusable radii leave the plain rectangle that setRect() has just set up.
    if (!std::isfinite(xRad) || !std::isfinite(yRad) || xRad <= 0 || yRad <= 0) return;
    const SkVector radii[4] = {{xRad, yRad}, {xRad, yRad}, {xRad, yRad}, {xRad, yRad}};
    setRectRadii(fRect, radii);
}

// The radii must not point into this object's own fRadii, because setRect() clears those before
// they are read.
void SkRRect::setRectRadii(const SkRect& rect, const SkVector radii[4]) {
    setRect(rect);
    if (fType == kEmpty_Type) return;
    for (int i = 0; i < 4; ++i) {
        SkVector r = radii[i];
        // A corner is round only if both its radii are positive; otherwise both become zero and it
        // is square.
        if (!std::isfinite(r.fX) || !std::isfinite(r.fY) || r.fX <= 0 || r.fY <= 0) r = {0, 0};
        fRadii[i] = r;
    }
    // Adjacent radii along each side must fit into that side: one common scale
    // keeps every corner's ellipse proportions.
    const double w = fRect.width(), h = fRect.height();
    double scale = 1.0;
    auto fit = [&scale](double side, double a, double b) {
        // For a side of 100 with radii 80 and 40 the scale is 100 / 120, which gives about 66.7
        // and 33.3. The smallest scale over the four sides wins.
        if (a + b > side) scale = std::min(scale, side / (a + b));
    };
    fit(w, fRadii[kUpperLeft_Corner].fX, fRadii[kUpperRight_Corner].fX);
    fit(w, fRadii[kLowerLeft_Corner].fX, fRadii[kLowerRight_Corner].fX);
    fit(h, fRadii[kUpperLeft_Corner].fY, fRadii[kLowerLeft_Corner].fY);
    fit(h, fRadii[kUpperRight_Corner].fY, fRadii[kLowerRight_Corner].fY);
    if (scale < 1.0) {
        for (auto& r : fRadii) {
            r.fX = SkScalar(r.fX * scale);
            r.fY = SkScalar(r.fY * scale);
        }
    }
    computeType();
}

void SkRRect::computeType() {
    if (fRect.isEmpty()) {
        fType = kEmpty_Type;
        return;
    }
    bool allZero = true, allSame = true;
    for (const auto& r : fRadii) {
        allZero = allZero && r.fX == 0 && r.fY == 0;
        allSame = allSame && r == fRadii[0];
    }
    // Must come before the allSame test, since four zero radii are also all the same.
    if (allZero) {
        fType = kRect_Type;
        return;
    }
    if (allSame) {
        // The small slack absorbs rounding from the scaling: at width 100 an x radius of about
        // 49.999 still counts as half.
        const bool oval = fRadii[0].fX >= fRect.width() / 2 - 1e-5f * fRect.width() &&
                          fRadii[0].fY >= fRect.height() / 2 - 1e-5f * fRect.height();
        fType = oval ? kOval_Type : kSimple_Type;
        return;
    }
    // Holds when each side has one inset: left and right corners agree in x per side, top and
    // bottom corners in y.
    const bool ninePatch = fRadii[kUpperLeft_Corner].fX == fRadii[kLowerLeft_Corner].fX &&
                           fRadii[kUpperRight_Corner].fX == fRadii[kLowerRight_Corner].fX &&
                           fRadii[kUpperLeft_Corner].fY == fRadii[kUpperRight_Corner].fY &&
                           fRadii[kLowerLeft_Corner].fY == fRadii[kLowerRight_Corner].fY;
    fType = ninePatch ? kNinePatch_Type : kComplex_Type;
}

// The result is computed in locals before dst is written, so dst may be this object.
void SkRRect::inset(SkScalar dx, SkScalar dy, SkRRect* dst) const {
    SkRect r = fRect.makeInset(dx, dy);
    if (!r.isFinite() || r.isEmpty()) {
        dst->setEmpty();
        if (r.isFinite()) {
            // Keep where the collapsed rectangle is, as an empty one.
            dst->fRect = SkRect::MakeLTRB(std::min(r.fLeft, r.fRight), std::min(r.fTop, r.fBottom),
                                          std::min(r.fLeft, r.fRight), std::min(r.fTop, r.fBottom));
        }
        return;
    }
    SkVector radii[4];
    for (int i = 0; i < 4; ++i) {
        radii[i] = fRadii[i];
        // Square corners stay square even when a negative dx grows the rectangle. A radius of 10
        // inset by 4 becomes 6, and inset by 12 it stops at 0.
        if (radii[i].fX != 0) radii[i].fX = std::max(0.0f, radii[i].fX - dx);
        if (radii[i].fY != 0) radii[i].fY = std::max(0.0f, radii[i].fY - dy);
    }
    dst->setRectRadii(r, radii);
}

bool SkRRect::operator==(const SkRRect& other) const {
    if (fType != other.fType || !(fRect == other.fRect)) return false;
    for (int i = 0; i < 4; ++i) {
        if (!(fRadii[i] == other.fRadii[i])) return false;
    }
    return true;
}
