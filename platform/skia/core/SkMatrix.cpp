/*
 * Builds, combines, inverts and applies 3x3 matrices held row by row in fMat and acting on column
 * vectors (x, y, 1). The translate, scale, rotate and skew setters all end in setAll, which
 * overwrites the nine entries, while the pre and post operations pass the current matrix and a new
 * one to setConcat. Products, inverses and mapped points are worked out in double and narrowed to
 * SkScalar at the end. getType reads the entries afresh on each call, so no cached type has to be
 * refreshed after a change.
 */
#include "platform/skia/core/SkMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// Snap sin and cos of multiples of 90 degrees to exact values, so that a
// rotation by 90 degrees maps integer points to integer points.
SkScalar snapToZero(double value) {
    // In double, cos of 90 degrees comes out near 6e-17 rather than 0. Left in, it would make
    // rectStaysRect fail for a quarter turn, since that tests for exact zeros.
    return std::fabs(value) <= 1.0 / (1 << 16) ? 0.0f : SkScalar(value);
}

}  // namespace

// Entries are compared exactly, so a scale of 1.0001 counts as a scale. A quarter turn has zeros
// on the diagonal and reports both scale and affine.
int SkMatrix::getType() const {
    if (fMat[kMPersp0] != 0 || fMat[kMPersp1] != 0 || fMat[kMPersp2] != 1) {
        // Perspective sets every bit, so a test for a simpler type, such as isTranslate, fails
        // without checking perspective itself.
        return kTranslate_Mask | kScale_Mask | kAffine_Mask | kPerspective_Mask;
    }
    int mask = 0;
    if (fMat[kMTransX] != 0 || fMat[kMTransY] != 0) mask |= kTranslate_Mask;
    if (fMat[kMScaleX] != 1 || fMat[kMScaleY] != 1) mask |= kScale_Mask;
    if (fMat[kMSkewX] != 0 || fMat[kMSkewY] != 0) mask |= kAffine_Mask;
    return mask;
}

// A zero scale gives false because the rectangle collapses to a line or point. A 90 degree
// rotation has scales 0 and skews -1 and 1, which is the swapped case.
bool SkMatrix::rectStaysRect() const {
    if (hasPerspective()) return false;
    const bool axisAligned = fMat[kMSkewX] == 0 && fMat[kMSkewY] == 0 && fMat[kMScaleX] != 0 && fMat[kMScaleY] != 0;
    const bool swapped = fMat[kMScaleX] == 0 && fMat[kMScaleY] == 0 && fMat[kMSkewX] != 0 && fMat[kMSkewY] != 0;
    return axisAligned || swapped;
}

bool SkMatrix::isFinite() const {
    return std::all_of(fMat, fMat + 9, [](SkScalar v) { return std::isfinite(v); });
}

SkMatrix& SkMatrix::setAll(SkScalar scaleX, SkScalar skewX, SkScalar transX, SkScalar skewY, SkScalar scaleY,
                           SkScalar transY, SkScalar pers0, SkScalar pers1, SkScalar pers2) {
    fMat[kMScaleX] = scaleX; fMat[kMSkewX] = skewX; fMat[kMTransX] = transX;
    fMat[kMSkewY] = skewY; fMat[kMScaleY] = scaleY; fMat[kMTransY] = transY;
    fMat[kMPersp0] = pers0; fMat[kMPersp1] = pers1; fMat[kMPersp2] = pers2;
    return *this;
}

SkMatrix& SkMatrix::setTranslate(SkScalar dx, SkScalar dy) {
    return setAll(1, 0, dx, 0, 1, dy, 0, 0, 1);
}

SkMatrix& SkMatrix::setScale(SkScalar sx, SkScalar sy) {
    return setAll(sx, 0, 0, 0, sy, 0, 0, 0, 1);
}

// The translation is the pivot minus the scaled pivot, which keeps the pivot fixed. With sx = 2
// and px = 10 it is 10 - 20 = -10, and x = 10 maps to 20 - 10 = 10.
SkMatrix& SkMatrix::setScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py) {
    return setAll(sx, 0, px - sx * px, 0, sy, py - sy * py, 0, 0, 1);
}

// The pair is used as given; if s * s + c * c is not 1, the matrix scales as well as rotates.
SkMatrix& SkMatrix::setSinCos(SkScalar s, SkScalar c) {
    return setAll(c, -s, 0, s, c, 0, 0, 0, 1);
}

// With s = 1, c = 0 and pivot (10, 0) the translation is (10, -10), so the pivot maps back to (10,
// 0).
SkMatrix& SkMatrix::setSinCos(SkScalar s, SkScalar c, SkScalar px, SkScalar py) {
    const SkScalar oneMinusCos = 1 - c;
    return setAll(c, -s, s * py + oneMinusCos * px, s, c, -s * px + oneMinusCos * py, 0, 0, 1);
}

SkMatrix& SkMatrix::setRotate(SkScalar degrees) {
    const double radians = double(degrees) * M_PI / 180.0;
    return setSinCos(snapToZero(std::sin(radians)), snapToZero(std::cos(radians)));
}

SkMatrix& SkMatrix::setRotate(SkScalar degrees, SkScalar px, SkScalar py) {
    const double radians = double(degrees) * M_PI / 180.0;
    return setSinCos(snapToZero(std::sin(radians)), snapToZero(std::cos(radians)), px, py);
}

SkMatrix& SkMatrix::setSkew(SkScalar kx, SkScalar ky) {
    return setAll(1, kx, 0, ky, 1, 0, 0, 0, 1);
}

// The product is gathered in r first because a or b may be this matrix, as in each pre and post
// call; writing fMat directly would corrupt entries still to be read.
SkMatrix& SkMatrix::setConcat(const SkMatrix& a, const SkMatrix& b) {
    double r[9];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += double(a.fMat[row * 3 + k]) * double(b.fMat[k * 3 + col]);
            r[row * 3 + col] = sum;
        }
    }
    for (int i = 0; i < 9; ++i) fMat[i] = SkScalar(r[i]);
    return *this;
}

// Argument order is what separates pre from post: a scale by 2 followed by preTranslate(5, 0)
// sends x = 0 to 10, while postTranslate(5, 0) sends it to 5.
SkMatrix& SkMatrix::preTranslate(SkScalar dx, SkScalar dy) { return setConcat(*this, Translate(dx, dy)); }
SkMatrix& SkMatrix::preScale(SkScalar sx, SkScalar sy) { return setConcat(*this, Scale(sx, sy)); }
SkMatrix& SkMatrix::preScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py) {
    SkMatrix m;
    m.setScale(sx, sy, px, py);
    return setConcat(*this, m);
}
SkMatrix& SkMatrix::preRotate(SkScalar degrees) { return setConcat(*this, RotateDeg(degrees)); }
SkMatrix& SkMatrix::preRotate(SkScalar degrees, SkScalar px, SkScalar py) {
    SkMatrix m;
    m.setRotate(degrees, px, py);
    return setConcat(*this, m);
}
SkMatrix& SkMatrix::preSkew(SkScalar kx, SkScalar ky) {
    SkMatrix m;
    m.setSkew(kx, ky);
    return setConcat(*this, m);
}
SkMatrix& SkMatrix::preConcat(const SkMatrix& other) { return setConcat(*this, other); }
SkMatrix& SkMatrix::postTranslate(SkScalar dx, SkScalar dy) { return setConcat(Translate(dx, dy), *this); }
SkMatrix& SkMatrix::postScale(SkScalar sx, SkScalar sy) { return setConcat(Scale(sx, sy), *this); }
SkMatrix& SkMatrix::postScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py) {
    SkMatrix m;
    m.setScale(sx, sy, px, py);
    return setConcat(m, *this);
}
SkMatrix& SkMatrix::postRotate(SkScalar degrees) { return setConcat(RotateDeg(degrees), *this); }
SkMatrix& SkMatrix::postRotate(SkScalar degrees, SkScalar px, SkScalar py) {
    SkMatrix m;
    m.setRotate(degrees, px, py);
    return setConcat(m, *this);
}
SkMatrix& SkMatrix::postSkew(SkScalar kx, SkScalar ky) {
    SkMatrix m;
    m.setSkew(kx, ky);
    return setConcat(m, *this);
}
SkMatrix& SkMatrix::postConcat(const SkMatrix& other) { return setConcat(other, *this); }

// Divides the adjugate by the determinant. The first-row cofactors co0 to co2 give the determinant
// and are used again as the first column of the inverse.
bool SkMatrix::invert(SkMatrix* inverse) const {
    const double a = fMat[0], b = fMat[1], c = fMat[2];
    const double d = fMat[3], e = fMat[4], f = fMat[5];
    const double g = fMat[6], h = fMat[7], i = fMat[8];
    const double co0 = e * i - f * h, co1 = f * g - d * i, co2 = d * h - e * g;
    const double det = a * co0 + b * co1 + c * co2;
    // The limit is absolute: a uniform scale of 1e-16 has determinant 1e-32 and counts as
    // singular, while 1e-14 gives 1e-28 and passes.
    if (!std::isfinite(det) || std::fabs(det) < 1e-30) return false;
    const double inv = 1.0 / det;
    const double r[9] = {
        co0 * inv, (c * h - b * i) * inv, (b * f - c * e) * inv,
        co1 * inv, (a * i - c * g) * inv, (c * d - a * f) * inv,
        co2 * inv, (b * g - a * h) * inv, (a * e - b * d) * inv,
    };
    for (double v : r) {
        if (!std::isfinite(v)) return false;
    }
    if (inverse) {
        for (int k = 0; k < 9; ++k) inverse->fMat[k] = SkScalar(r[k]);
    }
    return true;
}

void SkMatrix::mapXY(SkScalar x, SkScalar y, SkPoint* result) const {
    double px = double(fMat[0]) * x + double(fMat[1]) * y + fMat[2];
    double py = double(fMat[3]) * x + double(fMat[4]) * y + fMat[5];
    if (hasPerspective()) {
        double w = double(fMat[6]) * x + double(fMat[7]) * y + fMat[8];
        // A w of 0 has no reciprocal and stays 0, so such a point maps to (0, 0) instead of
        // dividing by zero.
        if (w != 0) w = 1.0 / w;
        px *= w;
        py *= w;
    }
    result->set(SkScalar(px), SkScalar(py));
}

// dst may be src itself, since mapXY takes the coordinates by value and writes only entry i.
void SkMatrix::mapPoints(SkPoint dst[], const SkPoint src[], int count) const {
    for (int i = 0; i < count; ++i) mapXY(src[i].fX, src[i].fY, &dst[i]);
}

SkVector SkMatrix::mapVector(SkScalar dx, SkScalar dy) const {
    return {fMat[0] * dx + fMat[1] * dy, fMat[3] * dx + fMat[4] * dy};
}

void SkMatrix::mapVectors(SkVector dst[], const SkVector src[], int count) const {
    for (int i = 0; i < count; ++i) dst[i] = mapVector(src[i].fX, src[i].fY);
}

// The corners are copied out first, so dst may refer to src. A 10 by 10 square rotated by 45
// degrees gives a box about 14.14 wide and returns false.
bool SkMatrix::mapRect(SkRect* dst, const SkRect& src) const {
    SkPoint corners[4] = {{src.fLeft, src.fTop}, {src.fRight, src.fTop}, {src.fRight, src.fBottom},
                          {src.fLeft, src.fBottom}};
    mapPoints(corners, 4);
    dst->setBounds(corners, 4);
    dst->sort();
    return rectStaysRect();
}

// Scale(2, 8) with radius 1 gives lengths 2 and 8, so the result is sqrt(16) = 4.
SkScalar SkMatrix::mapRadius(SkScalar radius) const {
    const SkVector a = mapVector(radius, 0), b = mapVector(0, radius);
    return std::sqrt(a.length() * b.length());
}

// Comparison is exact, without tolerance, and a matrix holding a NaN is unequal even to itself.
bool SkMatrix::operator==(const SkMatrix& other) const {
    for (int i = 0; i < 9; ++i) {
        if (fMat[i] != other.fMat[i]) return false;
    }
    return true;
}
