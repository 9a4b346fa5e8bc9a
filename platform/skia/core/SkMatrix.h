#pragma once

// A 3x3 matrix mapping points from local to device coordinates. Drawing uses
// the affine part (scale, skew, translate); a matrix with perspective can be
// stored and mapped but the canvas refuses to draw through it.
//
// "pre" operations apply the new transform before this one (in local space),
// "post" operations after it (in device space): m.preTranslate(dx, dy) is
// m * T(dx, dy). Angles are in degrees, positive clockwise on a y-down
// surface.

#include "platform/skia/core/SkRect.h"

class SkMatrix {
public:
    enum {
        kMScaleX = 0, kMSkewX = 1, kMTransX = 2,
        kMSkewY = 3, kMScaleY = 4, kMTransY = 5,
        kMPersp0 = 6, kMPersp1 = 7, kMPersp2 = 8,
    };
    enum TypeMask {
        kIdentity_Mask = 0, kTranslate_Mask = 1, kScale_Mask = 2, kAffine_Mask = 4, kPerspective_Mask = 8,
    };

    constexpr SkMatrix() : fMat{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

    static SkMatrix I() { return SkMatrix(); }
    static SkMatrix Translate(SkScalar dx, SkScalar dy) { SkMatrix m; m.setTranslate(dx, dy); return m; }
    static SkMatrix Translate(const SkVector& v) { return Translate(v.fX, v.fY); }
    static SkMatrix Scale(SkScalar sx, SkScalar sy) { SkMatrix m; m.setScale(sx, sy); return m; }
    static SkMatrix RotateDeg(SkScalar degrees) { SkMatrix m; m.setRotate(degrees); return m; }
    static SkMatrix RotateDeg(SkScalar degrees, SkPoint pivot) { SkMatrix m; m.setRotate(degrees, pivot.fX, pivot.fY); return m; }
    static SkMatrix MakeTrans(SkScalar dx, SkScalar dy) { return Translate(dx, dy); }
    static SkMatrix MakeScale(SkScalar sx, SkScalar sy) { return Scale(sx, sy); }
    static SkMatrix MakeAll(SkScalar scaleX, SkScalar skewX, SkScalar transX, SkScalar skewY, SkScalar scaleY,
                            SkScalar transY, SkScalar pers0, SkScalar pers1, SkScalar pers2) {
        SkMatrix m;
        m.setAll(scaleX, skewX, transX, skewY, scaleY, transY, pers0, pers1, pers2);
        return m;
    }
    /** a * b: maps through b first, then a. */
    static SkMatrix Concat(const SkMatrix& a, const SkMatrix& b) { SkMatrix m; m.setConcat(a, b); return m; }

    SkScalar get(int index) const { return fMat[index]; }
    SkScalar operator[](int index) const { return fMat[index]; }
    SkScalar getScaleX() const { return fMat[kMScaleX]; }
    SkScalar getScaleY() const { return fMat[kMScaleY]; }
    SkScalar getSkewX() const { return fMat[kMSkewX]; }
    SkScalar getSkewY() const { return fMat[kMSkewY]; }
    SkScalar getTranslateX() const { return fMat[kMTransX]; }
    SkScalar getTranslateY() const { return fMat[kMTransY]; }
    void get9(SkScalar buffer[9]) const { for (int i = 0; i < 9; ++i) buffer[i] = fMat[i]; }

    int getType() const;
    bool isIdentity() const { return getType() == kIdentity_Mask; }
    bool isTranslate() const { return (getType() & ~kTranslate_Mask) == 0; }
    bool hasPerspective() const { return (getType() & kPerspective_Mask) != 0; }
    /** True when axis-aligned rectangles map to axis-aligned rectangles. */
    bool rectStaysRect() const;
    bool isFinite() const;

    SkMatrix& set(int index, SkScalar value) { fMat[index] = value; return *this; }
    SkMatrix& setAll(SkScalar scaleX, SkScalar skewX, SkScalar transX, SkScalar skewY, SkScalar scaleY,
                     SkScalar transY, SkScalar pers0, SkScalar pers1, SkScalar pers2);
    SkMatrix& set9(const SkScalar buffer[9]) { for (int i = 0; i < 9; ++i) fMat[i] = buffer[i]; return *this; }
    SkMatrix& reset() { *this = SkMatrix(); return *this; }
    SkMatrix& setIdentity() { return reset(); }
    SkMatrix& setTranslate(SkScalar dx, SkScalar dy);
    SkMatrix& setScale(SkScalar sx, SkScalar sy);
    SkMatrix& setScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py);
    SkMatrix& setRotate(SkScalar degrees);
    SkMatrix& setRotate(SkScalar degrees, SkScalar px, SkScalar py);
    SkMatrix& setSinCos(SkScalar sinValue, SkScalar cosValue);
    SkMatrix& setSinCos(SkScalar sinValue, SkScalar cosValue, SkScalar px, SkScalar py);
    SkMatrix& setSkew(SkScalar kx, SkScalar ky);
    SkMatrix& setConcat(const SkMatrix& a, const SkMatrix& b);

    SkMatrix& preTranslate(SkScalar dx, SkScalar dy);
    SkMatrix& preScale(SkScalar sx, SkScalar sy);
    SkMatrix& preScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py);
    SkMatrix& preRotate(SkScalar degrees);
    SkMatrix& preRotate(SkScalar degrees, SkScalar px, SkScalar py);
    SkMatrix& preSkew(SkScalar kx, SkScalar ky);
    SkMatrix& preConcat(const SkMatrix& other);
    SkMatrix& postTranslate(SkScalar dx, SkScalar dy);
    SkMatrix& postScale(SkScalar sx, SkScalar sy);
    SkMatrix& postScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py);
    SkMatrix& postRotate(SkScalar degrees);
    SkMatrix& postRotate(SkScalar degrees, SkScalar px, SkScalar py);
    SkMatrix& postSkew(SkScalar kx, SkScalar ky);
    SkMatrix& postConcat(const SkMatrix& other);

    /** Writes the inverse into inverse (which may be this) and returns true, or
        returns false and leaves inverse unchanged when the matrix is singular. */
    [[nodiscard]] bool invert(SkMatrix* inverse) const;

    void mapPoints(SkPoint dst[], const SkPoint src[], int count) const;
    void mapPoints(SkPoint pts[], int count) const { mapPoints(pts, pts, count); }
    void mapXY(SkScalar x, SkScalar y, SkPoint* result) const;
    SkPoint mapXY(SkScalar x, SkScalar y) const { SkPoint p; mapXY(x, y, &p); return p; }
    SkPoint mapPoint(SkPoint p) const { return mapXY(p.fX, p.fY); }
    /** Maps a vector: the linear part only, no translation. */
    void mapVectors(SkVector dst[], const SkVector src[], int count) const;
    SkVector mapVector(SkScalar dx, SkScalar dy) const;
    /** Bounds of the four mapped corners; returns whether the result is exactly the mapped rectangle. */
    bool mapRect(SkRect* dst, const SkRect& src) const;
    bool mapRect(SkRect* rect) const { return mapRect(rect, *rect); }
    SkRect mapRect(const SkRect& src) const { SkRect r; mapRect(&r, src); return r; }
    /** A mean radius after mapping: the geometric mean of the lengths of the
        mapped vectors (radius, 0) and (0, radius). */
    SkScalar mapRadius(SkScalar radius) const;

    bool operator==(const SkMatrix& other) const;
    bool operator!=(const SkMatrix& other) const { return !(*this == other); }
    friend SkMatrix operator*(const SkMatrix& a, const SkMatrix& b) { return Concat(a, b); }

private:
    SkScalar fMat[9];
};
