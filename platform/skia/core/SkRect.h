/*
 * Stores rectangles as four edges, so width, height and centre are worked out on each call and a
 * move must shift opposite edges together. Edges are kept as given; only sort and makeSorted swap
 * them, so a rectangle can be inverted, and it then counts as empty. That emptiness test steers
 * the combining operations: intersect refuses an empty result, join skips empty operands, and
 * containment of a rectangle needs both to be non-empty. Make turns integer rectangles into float
 * ones, while round and roundOut go the other way.
 */
#pragma once

// Axis-aligned rectangles: SkRect in float coordinates, SkIRect in integer
// pixels. A rectangle is empty when its right is not greater than its left
// or its bottom not greater than its top (NaN edges count as empty).

#include "platform/skia/core/SkPoint.h"
#include "platform/skia/core/SkSize.h"

#include <algorithm>
#include <cmath>

struct SkIRect {
    int32_t fLeft = 0;
    int32_t fTop = 0;
    int32_t fRight = 0;
    int32_t fBottom = 0;

    static constexpr SkIRect MakeEmpty() { return {0, 0, 0, 0}; }
    static constexpr SkIRect MakeWH(int32_t w, int32_t h) { return {0, 0, w, h}; }
    static constexpr SkIRect MakeSize(const SkISize& size) { return {0, 0, size.fWidth, size.fHeight}; }
    static constexpr SkIRect MakeLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
    // Turns a size into far edges: (2, 3, 10, 20) is stored as left 2, top 3, right 12, bottom 23.
    // The sums are plain int32 arithmetic, so x + w and y + h must fit in that range.
    static constexpr SkIRect MakeXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }

    constexpr int32_t left() const { return fLeft; }
    constexpr int32_t top() const { return fTop; }
    constexpr int32_t right() const { return fRight; }
    constexpr int32_t bottom() const { return fBottom; }
    constexpr int32_t x() const { return fLeft; }
    constexpr int32_t y() const { return fTop; }
    constexpr int32_t width() const { return fRight - fLeft; }
    constexpr int32_t height() const { return fBottom - fTop; }
    constexpr SkISize size() const { return {width(), height()}; }
    constexpr bool isEmpty() const { return fRight <= fLeft || fBottom <= fTop; }

    void setEmpty() { *this = MakeEmpty(); }
    void setLTRB(int32_t l, int32_t t, int32_t r, int32_t b) { *this = {l, t, r, b}; }
    void offset(int32_t dx, int32_t dy) { fLeft += dx; fTop += dy; fRight += dx; fBottom += dy; }
    SkIRect makeOffset(int32_t dx, int32_t dy) const { return {fLeft + dx, fTop + dy, fRight + dx, fBottom + dy}; }
    // Half-open test: the left and top edges are inside, the right and bottom edges are not.
    // Rectangles that share an edge therefore never both claim the same pixel.
    bool contains(int32_t x, int32_t y) const { return x >= fLeft && x < fRight && y >= fTop && y < fBottom; }
    /** Replaces this by its intersection with r when they overlap; returns whether they do. */
    bool intersect(const SkIRect& r) {
        // The overlap starts at the larger near edge and ends at the smaller far edge. {0, 0, 10,
        // 10} with {5, 5, 20, 20} gives {5, 5, 10, 10}; with {10, 0, 20, 10} it gives left 10 and
        // right 10, which is empty.
        const SkIRect result{std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
                             std::min(fBottom, r.fBottom)};
        // Leaves this rectangle untouched on failure, so callers must check the result before
        // treating it as clipped.
        if (result.isEmpty()) return false;
        *this = result;
        return true;
    }
    bool operator==(const SkIRect&) const = default;
};

struct SkRect {
    SkScalar fLeft = 0;
    SkScalar fTop = 0;
    SkScalar fRight = 0;
    SkScalar fBottom = 0;

    static constexpr SkRect MakeEmpty() { return {0, 0, 0, 0}; }
    static constexpr SkRect MakeWH(SkScalar w, SkScalar h) { return {0, 0, w, h}; }
    static constexpr SkRect MakeIWH(int w, int h) { return {0, 0, SkScalar(w), SkScalar(h)}; }
    static constexpr SkRect MakeSize(const SkSize& size) { return {0, 0, size.fWidth, size.fHeight}; }
    static constexpr SkRect MakeLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) { return {l, t, r, b}; }
    static constexpr SkRect MakeXYWH(SkScalar x, SkScalar y, SkScalar w, SkScalar h) { return {x, y, x + w, y + h}; }
    // A float holds every integer exactly only up to 2^24, so larger pixel coordinates may shift:
    // 16777217 becomes 16777216.
    static constexpr SkRect Make(const SkIRect& r) {
        return {SkScalar(r.fLeft), SkScalar(r.fTop), SkScalar(r.fRight), SkScalar(r.fBottom)};
    }
    static constexpr SkRect Make(const SkISize& s) { return {0, 0, SkScalar(s.fWidth), SkScalar(s.fHeight)}; }

    constexpr SkScalar left() const { return fLeft; }
    constexpr SkScalar top() const { return fTop; }
    constexpr SkScalar right() const { return fRight; }
    constexpr SkScalar bottom() const { return fBottom; }
    constexpr SkScalar x() const { return fLeft; }
    constexpr SkScalar y() const { return fTop; }
    constexpr SkScalar width() const { return fRight - fLeft; }
    constexpr SkScalar height() const { return fBottom - fTop; }
    constexpr SkScalar centerX() const { return 0.5f * (fLeft + fRight); }
    constexpr SkScalar centerY() const { return 0.5f * (fTop + fBottom); }
    constexpr SkPoint center() const { return {centerX(), centerY()}; }
    // Written as a negated "less than" because comparisons with NaN are false; the negation makes
    // a NaN edge count as empty. Rewriting it as fRight <= fLeft would lose that.
    constexpr bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }
    /** True when left <= right and top <= bottom (a zero-area rectangle may be sorted). */
    constexpr bool isSorted() const { return fLeft <= fRight && fTop <= fBottom; }
    bool isFinite() const {
        return std::isfinite(fLeft) && std::isfinite(fTop) && std::isfinite(fRight) && std::isfinite(fBottom);
    }

    void setEmpty() { *this = MakeEmpty(); }
    void setLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) { *this = {l, t, r, b}; }
    void setXYWH(SkScalar x, SkScalar y, SkScalar w, SkScalar h) { *this = MakeXYWH(x, y, w, h); }
    void setWH(SkScalar w, SkScalar h) { *this = MakeWH(w, h); }
    /** Sets to the bounds of count points; empty (and false) when count is 0 or a point is not finite. */
    bool setBoundsCheck(const SkPoint pts[], int count);
    // Drops the success flag; a point that is not finite shows up here only as an empty rectangle.
    void setBounds(const SkPoint pts[], int count) { setBoundsCheck(pts, count); }

    void offset(SkScalar dx, SkScalar dy) { fLeft += dx; fTop += dy; fRight += dx; fBottom += dy; }
    void offset(const SkVector& v) { offset(v.fX, v.fY); }
    SkRect makeOffset(SkScalar dx, SkScalar dy) const { return {fLeft + dx, fTop + dy, fRight + dx, fBottom + dy}; }
    SkRect makeOffset(const SkVector& v) const { return makeOffset(v.fX, v.fY); }
    // Moves both sides, so the width shrinks by twice dx. Nothing is clamped: insetting {0, 0, 10,
    // 10} by 6 gives {6, 6, 4, 4}, which is inverted and so empty.
    void inset(SkScalar dx, SkScalar dy) { fLeft += dx; fTop += dy; fRight -= dx; fBottom -= dy; }
    SkRect makeInset(SkScalar dx, SkScalar dy) const { return {fLeft + dx, fTop + dy, fRight - dx, fBottom - dy}; }
    void outset(SkScalar dx, SkScalar dy) { inset(-dx, -dy); }
    SkRect makeOutset(SkScalar dx, SkScalar dy) const { return makeInset(-dx, -dy); }

    /** Replaces this by its intersection with r when they overlap; returns whether they do. */
    bool intersect(const SkRect& r) {
        const SkRect result{std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
                            std::min(fBottom, r.fBottom)};
        if (result.isEmpty()) return false;
        *this = result;
        return true;
    }
    // Strict comparisons mean that rectangles which merely touch do not intersect. Agrees with
    // intersect for ordinary edges but changes nothing.
    bool intersects(const SkRect& r) const {
        return std::max(fLeft, r.fLeft) < std::min(fRight, r.fRight) &&
               std::max(fTop, r.fTop) < std::min(fBottom, r.fBottom);
    }
    /** Grows this to enclose r; an empty r changes nothing, an empty this becomes r. */
    void join(const SkRect& r) {
        if (r.isEmpty()) return;
        // Without this case an empty rectangle at the origin would drag the union to (0, 0):
        // joining {5, 5, 8, 8} must give {5, 5, 8, 8}, not {0, 0, 8, 8}.
        if (isEmpty()) {
            *this = r;
            return;
        }
        fLeft = std::min(fLeft, r.fLeft);
        fTop = std::min(fTop, r.fTop);
        fRight = std::max(fRight, r.fRight);
        fBottom = std::max(fBottom, r.fBottom);
    }
    // Same as join, so an empty argument is still ignored despite the name.
    void joinNonEmptyArg(const SkRect& r) { join(r); }
    bool contains(SkScalar x, SkScalar y) const { return x >= fLeft && x < fRight && y >= fTop && y < fBottom; }
    // Edges may coincide, so a non-empty rectangle contains itself. An empty r is never contained,
    // even when its position lies inside.
    bool contains(const SkRect& r) const {
        return !r.isEmpty() && !isEmpty() && fLeft <= r.fLeft && fTop <= r.fTop && fRight >= r.fRight &&
               fBottom >= r.fBottom;
    }
    // Fixes each axis separately: {10, 0, 4, 5} becomes {4, 0, 10, 5}. Zero-width or zero-height
    // rectangles stay empty.
    void sort() {
        if (fLeft > fRight) std::swap(fLeft, fRight);
        if (fTop > fBottom) std::swap(fTop, fBottom);
    }
    SkRect makeSorted() const {
        SkRect r = *this;
        r.sort();
        return r;
    }
    // Rounds each edge by itself, so the size can change: edges 0.4 and 1.6 are 1.2 apart but
    // become 0 and 2.
    SkIRect round() const {
        return {SkScalarRoundToInt(fLeft), SkScalarRoundToInt(fTop), SkScalarRoundToInt(fRight),
                SkScalarRoundToInt(fBottom)};
    }
    // Floors the near edges and ceils the far ones, so the result covers the whole source: 1.2 to
    // 2.1 becomes 1 to 3.
    SkIRect roundOut() const {
        return {SkScalarFloorToInt(fLeft), SkScalarFloorToInt(fTop), SkScalarCeilToInt(fRight),
                SkScalarCeilToInt(fBottom)};
    }
    void roundOut(SkIRect* dst) const { *dst = roundOut(); }
    bool operator==(const SkRect&) const = default;
};

inline bool SkRect::setBoundsCheck(const SkPoint pts[], int count) {
    if (count <= 0 || !pts) {
        setEmpty();
        return count <= 0;
    }
    // Seeds the bounds with the first point rather than zero, so the origin is not pulled in.
    SkScalar l = pts[0].fX, t = pts[0].fY, r = l, b = t;
    bool finite = pts[0].isFinite();
    for (int i = 1; i < count; ++i) {
        // Tracked separately because std::min and std::max, with the running bound as first
        // argument, silently skip a NaN point; the final edges would not reveal it.
        finite = finite && pts[i].isFinite();
        l = std::min(l, pts[i].fX);
        t = std::min(t, pts[i].fY);
        r = std::max(r, pts[i].fX);
        b = std::max(b, pts[i].fY);
    }
    if (!finite) {
        setEmpty();
        return false;
    }
    // Points (3, 4) and (1, 9) give {1, 4, 3, 9}. A single point or an axis-aligned line succeeds
    // too, yet its zero-area bounds report isEmpty.
    setLTRB(l, t, r, b);
    return true;
}
