#pragma once

// A 4x4 matrix, the form in which the canvas reports and accepts its full
// local-to-device transform. The drawing layer is two-dimensional, so only
// the 2D affine part (asM33) takes effect when drawing.

#include "platform/skia/core/SkMatrix.h"

class SkM44 {
public:
    SkM44() = default;
    /** Embeds a 3x3 matrix: x, y and w rows and columns; z passes through. */
    explicit SkM44(const SkMatrix& m) {
        set(0, 0, m[SkMatrix::kMScaleX]); set(0, 1, m[SkMatrix::kMSkewX]); set(0, 3, m[SkMatrix::kMTransX]);
        set(1, 0, m[SkMatrix::kMSkewY]); set(1, 1, m[SkMatrix::kMScaleY]); set(1, 3, m[SkMatrix::kMTransY]);
        set(3, 0, m[SkMatrix::kMPersp0]); set(3, 1, m[SkMatrix::kMPersp1]); set(3, 3, m[SkMatrix::kMPersp2]);
    }

    static SkM44 Translate(SkScalar x, SkScalar y) { return SkM44(SkMatrix::Translate(x, y)); }
    static SkM44 Scale(SkScalar x, SkScalar y) { return SkM44(SkMatrix::Scale(x, y)); }

    /** Element at row r, column c. */
    SkScalar rc(int r, int c) const { return fMat[c * 4 + r]; }
    void set(int r, int c, SkScalar value) { fMat[c * 4 + r] = value; }

    /** Drops the z row and column. */
    SkMatrix asM33() const {
        return SkMatrix::MakeAll(rc(0, 0), rc(0, 1), rc(0, 3), rc(1, 0), rc(1, 1), rc(1, 3), rc(3, 0), rc(3, 1),
                                 rc(3, 3));
    }

    bool operator==(const SkM44& other) const {
        for (int i = 0; i < 16; ++i) {
            if (fMat[i] != other.fMat[i]) return false;
        }
        return true;
    }

private:
    // Column-major, identity by default.
    SkScalar fMat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
