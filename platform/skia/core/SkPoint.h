/*
 * Provides small value types for coordinates, with integer fields in one and SkScalar fields in
 * the other. Both start at (0, 0), can be built from a braced pair and compare field by field. The
 * scalar type also carries the vector arithmetic, and SkVector is just another name for it, so the
 * compiler does not tell positions from directions.
 */
#pragma once

// Two-dimensional points and vectors in float and integer coordinates.

#include "platform/skia/core/SkTypes.h"

#include <cmath>

struct SkIPoint {
    int32_t fX = 0;
    int32_t fY = 0;

    static constexpr SkIPoint Make(int32_t x, int32_t y) { return {x, y}; }
    constexpr int32_t x() const { return fX; }
    constexpr int32_t y() const { return fY; }
    bool operator==(const SkIPoint&) const = default;
};

struct SkPoint {
    SkScalar fX = 0;
    SkScalar fY = 0;

    static constexpr SkPoint Make(SkScalar x, SkScalar y) { return {x, y}; }

    constexpr SkScalar x() const { return fX; }
    constexpr SkScalar y() const { return fY; }
    void set(SkScalar x, SkScalar y) { fX = x; fY = y; }
    void offset(SkScalar dx, SkScalar dy) { fX += dx; fY += dy; }
    bool isZero() const { return fX == 0 && fY == 0; }
    bool isFinite() const { return std::isfinite(fX) && std::isfinite(fY); }

    // hypot avoids the overflow or underflow that squaring very large or very small coordinates
    // could cause.
    SkScalar length() const { return std::hypot(fX, fY); }
    SkScalar distanceToOrigin() const { return length(); }
    /** Scales to unit length; returns false (and leaves zero) for a zero or non-finite vector. */
    bool normalize() {
        const SkScalar len = length();
        // The negated test also catches a NaN length. As an example of the normal case, (3, 4) has
        // length 5 and becomes (0.6, 0.8).
        if (!(len > 0) || !std::isfinite(len)) {
            fX = fY = 0;
            return false;
        }
        fX /= len;
        fY /= len;
        return true;
    }
    void scale(SkScalar s) { fX *= s; fY *= s; }
    void negate() { fX = -fX; fY = -fY; }

    static SkScalar Length(SkScalar x, SkScalar y) { return std::hypot(x, y); }
    static SkScalar Distance(const SkPoint& a, const SkPoint& b) { return std::hypot(a.fX - b.fX, a.fY - b.fY); }
    static SkScalar DotProduct(const SkPoint& a, const SkPoint& b) { return a.fX * b.fX + a.fY * b.fY; }
    // Positive when b lies on the +y side of a = (1, 0), zero for parallel vectors; swapping the
    // arguments flips the sign.
    static SkScalar CrossProduct(const SkPoint& a, const SkPoint& b) { return a.fX * b.fY - a.fY * b.fX; }

    SkPoint operator-() const { return {-fX, -fY}; }
    SkPoint& operator+=(const SkPoint& v) { fX += v.fX; fY += v.fY; return *this; }
    SkPoint& operator-=(const SkPoint& v) { fX -= v.fX; fY -= v.fY; return *this; }
    SkPoint operator*(SkScalar s) const { return {fX * s, fY * s}; }
    SkPoint& operator*=(SkScalar s) { fX *= s; fY *= s; return *this; }
    friend SkPoint operator+(const SkPoint& a, const SkPoint& b) { return {a.fX + b.fX, a.fY + b.fY}; }
    friend SkPoint operator-(const SkPoint& a, const SkPoint& b) { return {a.fX - b.fX, a.fY - b.fY}; }
    // Exact comparison without tolerance: 0 equals -0, and a point with a NaN coordinate is not
    // equal even to itself.
    bool operator==(const SkPoint&) const = default;
};

using SkVector = SkPoint;
