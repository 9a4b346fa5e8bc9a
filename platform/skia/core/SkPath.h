#pragma once

// SkPath: geometry made of contours. Each contour starts with a move and
// continues with lines, quadratic, conic (rational quadratic with a weight)
// and cubic curves, optionally closed. The fill type says which points are
// inside when the path is filled.
//
// Copies share their point data until one of them changes (copy on write),
// so paths are cheap to copy and a const path may be read from several
// threads at once; a path that one thread changes must not be read by
// another at the same time.

#include "platform/skia/core/SkMatrix.h"
#include "platform/skia/core/SkRRect.h"

#include <memory>
#include <vector>


enum class SkPathFillType { kWinding, kEvenOdd, kInverseWinding, kInverseEvenOdd };
enum class SkPathDirection { kCW, kCCW };
enum class SkPathVerb : uint8_t { kMove, kLine, kQuad, kConic, kCubic, kClose };

inline bool SkPathFillType_IsInverse(SkPathFillType ft) {
    return ft == SkPathFillType::kInverseWinding || ft == SkPathFillType::kInverseEvenOdd;
}
inline bool SkPathFillType_IsEvenOdd(SkPathFillType ft) {
    return ft == SkPathFillType::kEvenOdd || ft == SkPathFillType::kInverseEvenOdd;
}

class SkPath {
public:
    enum AddPathMode {
        kAppend_AddPathMode,  // the added path's contours stay separate
        kExtend_AddPathMode,  // the added path's first contour continues the last open contour
    };

    SkPath();
    SkPath(const SkPath&) = default;
    SkPath(SkPath&&) noexcept = default;
    SkPath& operator=(const SkPath&) = default;
    SkPath& operator=(SkPath&&) noexcept = default;
    ~SkPath() = default;

    /** Builds a path from raw arrays: verbs are SkPathVerb codes (0 move, 1 line,
        2 quad, 3 conic, 4 cubic, 5 close) and each conic takes the next weight.
        The path is empty (with the given fill type) unless the first verb is a
        move, every code is known, and the verbs use exactly pointCount points and
        conicWeightCount weights. */
    static SkPath Make(const SkPoint points[], int pointCount, const uint8_t verbs[], int verbCount,
                       const SkScalar conicWeights[], int conicWeightCount, SkPathFillType fillType,
                       bool isVolatile = false);
    static SkPath Rect(const SkRect& rect, SkPathDirection dir = SkPathDirection::kCW, unsigned startIndex = 0);
    static SkPath Oval(const SkRect& oval, SkPathDirection dir = SkPathDirection::kCW);
    static SkPath Circle(SkScalar cx, SkScalar cy, SkScalar radius, SkPathDirection dir = SkPathDirection::kCW);
    static SkPath RRect(const SkRRect& rrect, SkPathDirection dir = SkPathDirection::kCW);
    static SkPath Polygon(const SkPoint pts[], int count, bool isClosed,
                          SkPathFillType fillType = SkPathFillType::kWinding, bool isVolatile = false);
    static SkPath Line(const SkPoint a, const SkPoint b);

    // ---- fill type and state
    SkPathFillType getFillType() const { return fFillType; }
    void setFillType(SkPathFillType ft) { fFillType = ft; }
    bool isInverseFillType() const { return SkPathFillType_IsInverse(fFillType); }
    void toggleInverseFillType();
    bool isVolatile() const { return fIsVolatile; }
    SkPath& setIsVolatile(bool isVolatile) { fIsVolatile = isVolatile; return *this; }

    /** True when the path has no verbs at all (a lone move is not empty). */
    bool isEmpty() const;
    /** True when every point is finite. */
    bool isFinite() const;
    bool isLastContourClosed() const;
    int countPoints() const;
    int countVerbs() const;
    /** The point at index, or (0, 0) when index is out of range. */
    SkPoint getPoint(int index) const;
    /** Copies up to max points; returns the total number of points. */
    int getPoints(SkPoint points[], int max) const;
    /** Copies up to max verb codes; returns the total number of verbs. */
    int getVerbs(uint8_t verbs[], int max) const;
    /** The last point; false (and (0, 0)) for a path without points. */
    bool getLastPt(SkPoint* lastPt) const;
    /** Bounds of all points (control points included); (0, 0, 0, 0) for no points. */
    const SkRect& getBounds() const;
    SkRect computeTightBounds() const { return getBounds(); }

    // ---- building
    SkPath& reset();
    /** Like reset; kept for callers that reuse a path every frame. */
    SkPath& rewind() { return reset(); }
    SkPath& moveTo(SkScalar x, SkScalar y);
    SkPath& moveTo(const SkPoint& p) { return moveTo(p.fX, p.fY); }
    SkPath& lineTo(SkScalar x, SkScalar y);
    SkPath& lineTo(const SkPoint& p) { return lineTo(p.fX, p.fY); }
    SkPath& quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2);
    SkPath& quadTo(const SkPoint& p1, const SkPoint& p2) { return quadTo(p1.fX, p1.fY, p2.fX, p2.fY); }
    /** A conic with weight w: 1 is a parabola (a quad), below 1 an ellipse arc,
        above 1 a hyperbola. A non-finite or non-positive weight gives a line to the end point. */
    SkPath& conicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar w);
    SkPath& conicTo(const SkPoint& p1, const SkPoint& p2, SkScalar w) {
        return conicTo(p1.fX, p1.fY, p2.fX, p2.fY, w);
    }
    SkPath& cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3);
    SkPath& cubicTo(const SkPoint& p1, const SkPoint& p2, const SkPoint& p3) {
        return cubicTo(p1.fX, p1.fY, p2.fX, p2.fY, p3.fX, p3.fY);
    }
    SkPath& close();

    /** Appends an arc of the ellipse inscribed in oval, from startAngle sweeping
        sweepAngle degrees (clockwise positive). It starts a new contour when
        forceMoveTo is set or the path is empty, else a line joins it. */
    SkPath& arcTo(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool forceMoveTo);
    /** Adds the arc as its own contour; a sweep of 360 degrees or more adds the whole oval. */
    SkPath& addArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle);
    /** Adds a closed rectangle starting at corner startIndex (0 top-left, then clockwise). */
    SkPath& addRect(const SkRect& rect, SkPathDirection dir = SkPathDirection::kCW, unsigned startIndex = 0);
    SkPath& addRect(SkScalar left, SkScalar top, SkScalar right, SkScalar bottom,
                    SkPathDirection dir = SkPathDirection::kCW) {
        return addRect(SkRect::MakeLTRB(left, top, right, bottom), dir);
    }
    /** Adds a closed ellipse made of four conics, starting at its right-most point. */
    SkPath& addOval(const SkRect& oval, SkPathDirection dir = SkPathDirection::kCW);
    /** Adds a circle; nothing for a radius that is not positive. */
    SkPath& addCircle(SkScalar x, SkScalar y, SkScalar radius, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addRRect(const SkRRect& rrect, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, SkPathDirection dir = SkPathDirection::kCW);
    /** Adds a polyline through count points, closed when close is set. */
    SkPath& addPoly(const SkPoint pts[], int count, bool close);
    SkPath& addPath(const SkPath& src, SkScalar dx, SkScalar dy, AddPathMode mode = kAppend_AddPathMode);
    SkPath& addPath(const SkPath& src, AddPathMode mode = kAppend_AddPathMode);
    SkPath& addPath(const SkPath& src, const SkMatrix& matrix, AddPathMode mode = kAppend_AddPathMode);

    // ---- transforming
    /** Maps every point by matrix into dst (this when dst is null). Conic
        weights are kept, which is exact for affine matrices. */
    void transform(const SkMatrix& matrix, SkPath* dst = nullptr) const;
    void transform(const SkMatrix& matrix, SkPath* dst, int) const { transform(matrix, dst); }
    SkPath makeTransform(const SkMatrix& matrix) const;
    void offset(SkScalar dx, SkScalar dy, SkPath* dst = nullptr) const;
    SkPath makeOffset(SkScalar dx, SkScalar dy) const;

    friend bool operator==(const SkPath& a, const SkPath& b);
    friend bool operator!=(const SkPath& a, const SkPath& b) { return !(a == b); }

private:
    friend class SkPathPriv;
    struct Data {
        std::vector<SkPoint> points;
        std::vector<uint8_t> verbs;
        std::vector<SkScalar> conicWeights;
        SkRect bounds = SkRect::MakeEmpty();
        // Index of the current contour's move point; negative (~index) after a
        // close, so that the next segment starts again from that point.
        int lastMoveToIndex = ~0;
    };

    static const std::shared_ptr<const Data>& EmptyData();
    Data& edit();
    void injectMoveToIfNeeded();
    void appendPoint(Data& d, SkPoint p);
    void recomputeBounds(Data& d);

    std::shared_ptr<const Data> fData;
    SkPathFillType fFillType = SkPathFillType::kWinding;
    bool fIsVolatile = false;
};
