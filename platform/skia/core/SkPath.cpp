/*
 * Holds path geometry as three streams, verbs, points and conic weights, in a Data block that
 * paths share until one of them changes. A segment call first adds a missing move through
 * injectMoveToIfNeeded, then gets a private block from edit, then appends its verb and points; the
 * shape, arc and polygon calls are composed from these. The block also carries bounds that grow
 * with each appended point and the start index of the latest contour. Make and transform write the
 * points directly and therefore recompute the bounds themselves. Fill type and volatility sit in
 * the path object, so changing them copies no geometry.
 */
#include "platform/skia/core/SkPath.h"

#include <algorithm>
#include <cmath>

namespace {

// A segment's start point is not counted, as it is already stored by an earlier verb; a cubic
// therefore takes 3 points, not 4. Make relies on -1 to reject unknown bytes, so verbs stored in a
// block have a count of 0 or more.
int pointsForVerb(uint8_t verb) {
    switch (SkPathVerb(verb)) {
        case SkPathVerb::kMove: return 1;
        case SkPathVerb::kLine: return 1;
        case SkPathVerb::kQuad: return 2;
        case SkPathVerb::kConic: return 2;
        case SkPathVerb::kCubic: return 3;
        case SkPathVerb::kClose: return 0;
    }
    return -1;
}

}  // namespace

// The empty data block is shared by every new path; edit() clones it on the
// first change, so it is never written.
const std::shared_ptr<const SkPath::Data>& SkPath::EmptyData() {
    // This static keeps a reference of its own, so a path using the block sees a use count of at
    // least 2 and edit has to clone it.
    static const std::shared_ptr<const Data> data = std::make_shared<Data>();
    return data;
}

SkPath::SkPath() : fData(EmptyData()) {}

SkPath::Data& SkPath::edit() {
    // Copy on write: clone when anyone else may see the data. use_count is
    // exact here because only this object can hand out a new reference.
    if (fData.use_count() != 1) fData = std::make_shared<Data>(*fData);
    // Casting away const is defined because the blocks are created by make_shared<Data> as
    // non-const objects; only the pointer type adds const.
    return const_cast<Data&>(*fData);
}

// The bounds cover all points, curve control points and lone moves included, so they can be larger
// than the curve. A quad (0, 0), (5, 10), (10, 0) has bounds 10 high though the curve peaks at 5.
// The emptiness test must come before the push, because the first point sets the bounds instead of
// widening them.
void SkPath::appendPoint(Data& d, SkPoint p) {
    if (d.points.empty()) {
        d.bounds = SkRect::MakeLTRB(p.fX, p.fY, p.fX, p.fY);
    } else {
        d.bounds.fLeft = std::min(d.bounds.fLeft, p.fX);
        d.bounds.fTop = std::min(d.bounds.fTop, p.fY);
        d.bounds.fRight = std::max(d.bounds.fRight, p.fX);
        d.bounds.fBottom = std::max(d.bounds.fBottom, p.fY);
    }
    d.points.push_back(p);
}

// Needed when points are replaced as a whole: appendPoint can only widen the bounds, never shrink
// them.
void SkPath::recomputeBounds(Data& d) {
    if (d.points.empty()) {
        d.bounds = SkRect::MakeEmpty();
        return;
    }
    SkRect b = SkRect::MakeLTRB(d.points[0].fX, d.points[0].fY, d.points[0].fX, d.points[0].fY);
    for (const SkPoint& p : d.points) {
        b.fLeft = std::min(b.fLeft, p.fX);
        b.fTop = std::min(b.fTop, p.fY);
        b.fRight = std::max(b.fRight, p.fX);
        b.fBottom = std::max(b.fBottom, p.fY);
    }
    d.bounds = b;
}

// Validates the arrays completely before storing anything. On bad input the result is an empty
// path that still has the requested fill type and volatility.
SkPath SkPath::Make(const SkPoint points[], int pointCount, const uint8_t verbs[], int verbCount,
                    const SkScalar conicWeights[], int conicWeightCount, SkPathFillType fillType,
                    bool isVolatile) {
    SkPath path;
    path.fFillType = fillType;
    path.fIsVolatile = isVolatile;
    if (verbCount <= 0) return path;
    if (!verbs || pointCount < 0 || conicWeightCount < 0) return path;
    // A leading move gives the first segment a stored start point and gives the start index below
    // something to refer to.
    if (verbs[0] != uint8_t(SkPathVerb::kMove)) return path;
    int needPoints = 0, needWeights = 0;
    for (int i = 0; i < verbCount; ++i) {
        const int n = pointsForVerb(verbs[i]);
        if (n < 0) return path;
        needPoints += n;
        if (verbs[i] == uint8_t(SkPathVerb::kConic)) ++needWeights;
    }
    // The counts must match exactly, with no surplus. Move, line, conic, close needs 1 + 1 + 2 + 0
    // = 4 points and 1 weight.
    if (needPoints != pointCount || needWeights != conicWeightCount) return path;
    if ((pointCount > 0 && !points) || (conicWeightCount > 0 && !conicWeights)) return path;

    Data& d = path.edit();
    d.verbs.assign(verbs, verbs + verbCount);
    d.points.assign(points, points + pointCount);
    // conicWeights may be null when the count is 0; adding 0 to a null pointer is valid and yields
    // an empty range.
    d.conicWeights.assign(conicWeights, conicWeights + conicWeightCount);
    path.recomputeBounds(d);
    // Track the last contour's start the same way the building calls do.
    int pointIndex = 0;
    // An open contour stores the index of its move point, and a closed one stores the bitwise
    // complement, which is negative. A contour starting at point 3 holds 3 while open and ~3 = -4
    // once closed, so the start can still be recovered. ~0 is -1.
    d.lastMoveToIndex = ~0;
    for (uint8_t v : d.verbs) {
        if (v == uint8_t(SkPathVerb::kMove)) d.lastMoveToIndex = pointIndex;
        // The sign test stops a second close in a row from flipping the index back to its open
        // form.
        if (v == uint8_t(SkPathVerb::kClose) && d.lastMoveToIndex >= 0) d.lastMoveToIndex = ~d.lastMoveToIndex;
        pointIndex += pointsForVerb(v);
    }
    return path;
}

SkPath SkPath::Rect(const SkRect& rect, SkPathDirection dir, unsigned startIndex) {
    return SkPath().addRect(rect, dir, startIndex);
}
SkPath SkPath::Oval(const SkRect& oval, SkPathDirection dir) { return SkPath().addOval(oval, dir); }
SkPath SkPath::Circle(SkScalar cx, SkScalar cy, SkScalar radius, SkPathDirection dir) {
    return SkPath().addCircle(cx, cy, radius, dir);
}
SkPath SkPath::RRect(const SkRRect& rrect, SkPathDirection dir) { return SkPath().addRRect(rrect, dir); }
SkPath SkPath::Polygon(const SkPoint pts[], int count, bool isClosed, SkPathFillType fillType, bool isVolatile) {
    SkPath path;
    path.addPoly(pts, count, isClosed);
    path.setFillType(fillType);
    path.setIsVolatile(isVolatile);
    return path;
}
SkPath SkPath::Line(const SkPoint a, const SkPoint b) { return SkPath().moveTo(a).lineTo(b); }

// Winding and even-odd each pair with their own inverse, so two calls restore the original type.
void SkPath::toggleInverseFillType() {
    switch (fFillType) {
        case SkPathFillType::kWinding: fFillType = SkPathFillType::kInverseWinding; break;
        case SkPathFillType::kEvenOdd: fFillType = SkPathFillType::kInverseEvenOdd; break;
        case SkPathFillType::kInverseWinding: fFillType = SkPathFillType::kWinding; break;
        case SkPathFillType::kInverseEvenOdd: fFillType = SkPathFillType::kEvenOdd; break;
    }
}

// Looks at verbs, so a path holding a single move and no segments is not empty.
bool SkPath::isEmpty() const { return fData->verbs.empty(); }

bool SkPath::isFinite() const {
    return std::all_of(fData->points.begin(), fData->points.end(), [](const SkPoint& p) { return p.isFinite(); }) &&
           std::all_of(fData->conicWeights.begin(), fData->conicWeights.end(),
                       [](SkScalar w) { return std::isfinite(w); });
}

// Only the last verb counts; a move added after a close makes this false again.
bool SkPath::isLastContourClosed() const {
    return !fData->verbs.empty() && fData->verbs.back() == uint8_t(SkPathVerb::kClose);
}

int SkPath::countPoints() const { return int(fData->points.size()); }
int SkPath::countVerbs() const { return int(fData->verbs.size()); }

// An index out of range yields the origin, the same value as a real point there, so callers who
// care must check countPoints.
SkPoint SkPath::getPoint(int index) const {
    if (index < 0 || index >= countPoints()) return {0, 0};
    return fData->points[size_t(index)];
}

// Returns the total, not the number copied, so a caller can pass null to learn the size and then
// call again. With 10 points and max 4 it copies 4 and returns 10. A negative max copies none.
int SkPath::getPoints(SkPoint points[], int max) const {
    const int n = std::min(std::max(max, 0), countPoints());
    if (points) std::copy_n(fData->points.begin(), n, points);
    return countPoints();
}

int SkPath::getVerbs(uint8_t verbs[], int max) const {
    const int n = std::min(std::max(max, 0), countVerbs());
    if (verbs) std::copy_n(fData->verbs.begin(), n, verbs);
    return countVerbs();
}

// Gives the last stored point. Close stores none, so a closed triangle (0, 0), (10, 0), (10, 10)
// reports (10, 10), not its start.
bool SkPath::getLastPt(SkPoint* lastPt) const {
    if (fData->points.empty()) {
        if (lastPt) *lastPt = {0, 0};
        return false;
    }
    if (lastPt) *lastPt = fData->points.back();
    return true;
}

// The reference points into the current data block; copy the rectangle if it must outlive a change
// to this path.
const SkRect& SkPath::getBounds() const { return fData->bounds; }

SkPath& SkPath::reset() {
    // Switching to the shared empty block leaves other paths that hold the old block untouched.
    fData = EmptyData();
    fFillType = SkPathFillType::kWinding;
    fIsVolatile = false;
    return *this;
}

void SkPath::injectMoveToIfNeeded() {
    const int lastMove = fData->lastMoveToIndex;
    if (lastMove >= 0) return;
    // After a close the next segment starts from the closed contour's start;
    // on an empty path it starts at the origin.
    SkPoint start{0, 0};
    // Undoes the complement stored by close: -4 gives ~(-4) = 3, the move point of the closed
    // contour.
    if (!fData->points.empty()) start = fData->points[size_t(~lastMove)];
    moveTo(start.fX, start.fY);
}

SkPath& SkPath::moveTo(SkScalar x, SkScalar y) {
    Data& d = edit();
    // Must be read before the point is appended, while the size still equals the new point's
    // index.
    d.lastMoveToIndex = int(d.points.size());
    d.verbs.push_back(uint8_t(SkPathVerb::kMove));
    appendPoint(d, {x, y});
    return *this;
}

// The missing move is added before edit is called, because moveTo calls edit itself and may
// replace the block, leaving an earlier reference dangling. The other segment calls keep the same
// order.
SkPath& SkPath::lineTo(SkScalar x, SkScalar y) {
    injectMoveToIfNeeded();
    Data& d = edit();
    d.verbs.push_back(uint8_t(SkPathVerb::kLine));
    appendPoint(d, {x, y});
    return *this;
}

SkPath& SkPath::quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2) {
    injectMoveToIfNeeded();
    Data& d = edit();
    d.verbs.push_back(uint8_t(SkPathVerb::kQuad));
    appendPoint(d, {x1, y1});
    appendPoint(d, {x2, y2});
    return *this;
}

SkPath& SkPath::conicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar w) {
    // The negated test also catches NaN. A weight that cannot be used drops the control point and
    // leaves a straight line to the end point.
    if (!(w > 0) || !std::isfinite(w)) return lineTo(x2, y2);
    // A conic of weight 1 is exactly a quadratic, so it is stored as one and adds no weight; the
    // stored verb can differ from the call made.
    if (w == 1) return quadTo(x1, y1, x2, y2);
    injectMoveToIfNeeded();
    Data& d = edit();
    d.verbs.push_back(uint8_t(SkPathVerb::kConic));
    // One weight is pushed for each conic verb, in order; addPath depends on this when it pairs
    // them up again.
    d.conicWeights.push_back(w);
    appendPoint(d, {x1, y1});
    appendPoint(d, {x2, y2});
    return *this;
}

SkPath& SkPath::cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3) {
    injectMoveToIfNeeded();
    Data& d = edit();
    d.verbs.push_back(uint8_t(SkPathVerb::kCubic));
    appendPoint(d, {x1, y1});
    appendPoint(d, {x2, y2});
    appendPoint(d, {x3, y3});
    return *this;
}

// Does nothing on an empty or just closed path, so no block is cloned and no close verb is
// doubled.
SkPath& SkPath::close() {
    if (fData->verbs.empty() || fData->verbs.back() == uint8_t(SkPathVerb::kClose)) return *this;
    Data& d = edit();
    d.verbs.push_back(uint8_t(SkPathVerb::kClose));
    // Marks the contour as closed while keeping its start, so that a following segment makes
    // injectMoveToIfNeeded add a move there.
    if (d.lastMoveToIndex >= 0) d.lastMoveToIndex = ~d.lastMoveToIndex;
    return *this;
}

// Angle 0 is the right end of the oval, and positive angles run towards positive y, clockwise on a
// y-down surface. Input that is not finite leaves the path unchanged.
SkPath& SkPath::arcTo(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool forceMoveTo) {
    const SkRect r = oval.makeSorted();
    if (!r.isFinite() || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return *this;
    const double cx = r.centerX(), cy = r.centerY(), rx = r.width() / 2.0, ry = r.height() / 2.0;
    const double sweep = std::clamp(double(sweepAngle), -360.0, 360.0);
    auto pointAt = [&](double degrees) {
        const double a = degrees * M_PI / 180.0;
        return SkPoint{SkScalar(cx + rx * std::cos(a)), SkScalar(cy + ry * std::sin(a))};
    };
    const SkPoint start = pointAt(startAngle);
    // On an empty path lineTo would first insert a move to the origin and draw a stray line from
    // there.
    if (forceMoveTo || fData->verbs.empty()) {
        moveTo(start);
    } else {
        lineTo(start);
    }
    // The start point has already been added, so a zero sweep still moves or draws a line to it.
    if (sweep == 0) return *this;
    // Each piece spans at most 90 degrees; a conic with weight cos(half angle)
    // through the tangent intersection is an exact elliptical arc.
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
    // A sweep of 100 degrees gives ceil(1.11) = 2 pieces of 50. The step keeps the sign of the
    // sweep, so a negative one runs the other way, and the 1e-9 stops rounding noise from adding a
    // piece.
    const double step = sweep / pieces;
    const double half = step / 2.0 * M_PI / 180.0;
    // Half a piece is at most about 45 degrees, so w stays near 0.707 or above and the division by
    // it below is well away from zero.
    const double w = std::cos(half);
    for (int i = 0; i < pieces; ++i) {
        const double a0 = double(startAngle) + step * i;
        const double mid = (a0 + step / 2.0) * M_PI / 180.0;
        // Dividing by w pushes the point out from the ellipse to where the end tangents meet. For
        // a circle of radius 10 at the origin and a piece from 0 to 90 degrees, this gives 10 *
        // 0.7071 / 0.7071 = 10 on both axes, the point (10, 10).
        const SkPoint control{SkScalar(cx + rx * std::cos(mid) / w), SkScalar(cy + ry * std::sin(mid) / w)};
        const SkPoint end = pointAt(a0 + step);
        conicTo(control, end, SkScalar(w));
    }
    return *this;
}

// A sweep of 360 degrees or more becomes a closed oval that starts at the right, whatever
// startAngle is. A shorter arc is left open as a new contour.
SkPath& SkPath::addArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle) {
    if (oval.isEmpty() || sweepAngle == 0) return *this;
    if (std::fabs(sweepAngle) >= 360.0f) {
        return addOval(oval, sweepAngle > 0 ? SkPathDirection::kCW : SkPathDirection::kCCW);
    }
    return arcTo(oval, startAngle, sweepAngle, true);
}

SkPath& SkPath::addRect(const SkRect& rect, SkPathDirection dir, unsigned startIndex) {
    const SkPoint corners[4] = {{rect.fLeft, rect.fTop}, {rect.fRight, rect.fTop}, {rect.fRight, rect.fBottom},
                                {rect.fLeft, rect.fBottom}};
    // Modulo 4, a step of 3 goes back by one: from corner 0 the order is 0, 3, 2, 1. The corners
    // are listed clockwise from the top left.
    const int step = dir == SkPathDirection::kCW ? 1 : 3;
    int index = int(startIndex % 4);
    moveTo(corners[index]);
    for (int i = 0; i < 3; ++i) {
        index = (index + step) % 4;
        lineTo(corners[index]);
    }
    // Only three lines are added; the close supplies the fourth side.
    return close();
}

SkPath& SkPath::addOval(const SkRect& oval, SkPathDirection dir) {
    const SkRect r = oval.makeSorted();
    const SkScalar cx = r.centerX(), cy = r.centerY();
    // Extreme points clockwise from the right, and the corners between them.
    const SkPoint ends[4] = {{r.fRight, cy}, {cx, r.fBottom}, {r.fLeft, cy}, {cx, r.fTop}};
    const SkPoint cornersCW[4] = {{r.fRight, r.fBottom}, {r.fLeft, r.fBottom}, {r.fLeft, r.fTop}, {r.fRight, r.fTop}};
    // Both directions start at the right end. The corners of the bounds are where the tangents at
    // neighbouring extreme points meet, so with weight cos 45 degrees each conic is an exact
    // quarter ellipse.
    moveTo(ends[0]);
    if (dir == SkPathDirection::kCW) {
        for (int i = 0; i < 4; ++i) conicTo(cornersCW[i], ends[(i + 1) % 4], SK_ScalarRoot2Over2);
    } else {
        // Walks the same tables backwards: i = 0 uses the top right corner and ends at the top,
        // and i = 3 uses the bottom right corner and ends back at the right.
        for (int i = 0; i < 4; ++i) conicTo(cornersCW[3 - i], ends[(4 - i - 1) % 4], SK_ScalarRoot2Over2);
    }
    return close();
}

SkPath& SkPath::addCircle(SkScalar x, SkScalar y, SkScalar radius, SkPathDirection dir) {
    // Also rejects NaN. A negative radius must stop here, since addOval sorts its rectangle and
    // would draw a circle of the positive radius.
    if (!(radius > 0)) return *this;
    return addOval(SkRect::MakeLTRB(x - radius, y - radius, x + radius, y + radius), dir);
}

// Plain rectangles and ovals go to their own calls, so the start point varies: top left for a
// rectangle, the right end for an oval, and a point on the top edge otherwise.
SkPath& SkPath::addRRect(const SkRRect& rrect, SkPathDirection dir) {
    if (rrect.isEmpty()) return *this;
    if (rrect.isRect()) return addRect(rrect.rect(), dir);
    if (rrect.isOval()) return addOval(rrect.rect(), dir);
    const SkRect& r = rrect.rect();
    const SkVector ul = rrect.radii(SkRRect::kUpperLeft_Corner), ur = rrect.radii(SkRRect::kUpperRight_Corner),
                   lr = rrect.radii(SkRRect::kLowerRight_Corner), ll = rrect.radii(SkRRect::kLowerLeft_Corner);
    // Clockwise outline as (corner point, start of corner, end of corner) triples.
    struct Corner { SkPoint corner, from, to; };
    const Corner cw[4] = {
        {{r.fRight, r.fTop}, {r.fRight - ur.fX, r.fTop}, {r.fRight, r.fTop + ur.fY}},
        {{r.fRight, r.fBottom}, {r.fRight, r.fBottom - lr.fY}, {r.fRight - lr.fX, r.fBottom}},
        {{r.fLeft, r.fBottom}, {r.fLeft + ll.fX, r.fBottom}, {r.fLeft, r.fBottom - ll.fY}},
        {{r.fLeft, r.fTop}, {r.fLeft, r.fTop + ul.fY}, {r.fLeft + ul.fX, r.fTop}},
    };
    if (dir == SkPathDirection::kCW) {
        // Starting where the top left corner ends makes the first line the top edge, and the last
        // conic arrives back at this point.
        moveTo(cw[3].to);
        for (const Corner& c : cw) {
            lineTo(c.from);
            // With both radii zero the two ends coincide at the corner itself, so the line already
            // reaches it and a conic would have no length.
            if (!(c.from == c.to)) conicTo(c.corner, c.to, SK_ScalarRoot2Over2);
        }
    } else {
        // The reverse walk enters each corner at its clockwise end and leaves at its clockwise
        // start, so from and to swap roles.
        moveTo(cw[0].from);
        for (int i = 3; i >= 0; --i) {
            lineTo(cw[i].to);
            if (!(cw[i].from == cw[i].to)) conicTo(cw[i].corner, cw[i].from, SK_ScalarRoot2Over2);
        }
    }
    return close();
}

SkPath& SkPath::addRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, SkPathDirection dir) {
    return addRRect(SkRRect::MakeRectXY(rect, rx, ry), dir);
}

// A single point leaves just a move, plus a close if one is asked for.
SkPath& SkPath::addPoly(const SkPoint pts[], int count, bool closeIt) {
    if (count <= 0 || !pts) return *this;
    moveTo(pts[0]);
    for (int i = 1; i < count; ++i) lineTo(pts[i]);
    if (closeIt) close();
    return *this;
}

SkPath& SkPath::addPath(const SkPath& src, SkScalar dx, SkScalar dy, AddPathMode mode) {
    return addPath(src, SkMatrix::Translate(dx, dy), mode);
}

SkPath& SkPath::addPath(const SkPath& src, AddPathMode mode) { return addPath(src, SkMatrix::I(), mode); }

SkPath& SkPath::addPath(const SkPath& srcPath, const SkMatrix& matrix, AddPathMode mode) {
    if (srcPath.isEmpty()) return *this;
    // Keep a reference: src may be this path.
    const std::shared_ptr<const Data> src = srcPath.fData;
    // Worked out before the loop, as the calls in it change the last verb. With an empty path or a
    // closed last contour there is nothing to extend, and the source is added as separate
    // contours.
    bool extend = mode == kExtend_AddPathMode && !fData->verbs.empty() &&
                  fData->verbs.back() != uint8_t(SkPathVerb::kClose);
    size_t pi = 0, wi = 0;
    SkPoint p[3];
    // When a path is added to itself, the extra reference held in src makes edit clone before the
    // first write, so the verbs and points read here stay fixed.
    for (uint8_t v : src->verbs) {
        const int n = pointsForVerb(v);
        for (int k = 0; k < n; ++k) p[k] = matrix.mapPoint(src->points[pi + size_t(k)]);
        pi += size_t(n);
        switch (SkPathVerb(v)) {
            case SkPathVerb::kMove:
                if (extend) {
                    // Only the first move becomes a line: a path ending at (10, 0), extended by
                    // one starting at (10, 10), gains a line between them. Later contours keep
                    // their moves.
                    lineTo(p[0]);
                    extend = false;
                } else {
                    moveTo(p[0]);
                }
                break;
            case SkPathVerb::kLine: lineTo(p[0]); break;
            case SkPathVerb::kQuad: quadTo(p[0], p[1]); break;
            // The weight cursor advances only on conics, in step with how conicTo stores weights.
            case SkPathVerb::kConic: conicTo(p[0], p[1], src->conicWeights[wi++]); break;
            case SkPathVerb::kCubic: cubicTo(p[0], p[1], p[2]); break;
            case SkPathVerb::kClose: close(); break;
        }
    }
    return *this;
}

void SkPath::transform(const SkMatrix& matrix, SkPath* dst) const {
    SkPath& out = dst ? *dst : const_cast<SkPath&>(*this);
    // Copying first lets the rest work in place. With an identity matrix this assignment is the
    // whole job, and a null dst changes this path itself.
    if (&out != this) out = *this;
    if (matrix.isIdentity() || out.fData->points.empty()) return;
    Data& d = out.edit();
    // Points are mapped one for one, so verbs, weights and the contour start index stay valid.
    matrix.mapPoints(d.points.data(), int(d.points.size()));
    // Taken from the mapped points, because mapping the old box would give looser bounds under a
    // rotation.
    out.recomputeBounds(d);
}

SkPath SkPath::makeTransform(const SkMatrix& matrix) const {
    SkPath out;
    transform(matrix, &out);
    return out;
}

void SkPath::offset(SkScalar dx, SkScalar dy, SkPath* dst) const { transform(SkMatrix::Translate(dx, dy), dst); }

SkPath SkPath::makeOffset(SkScalar dx, SkScalar dy) const { return makeTransform(SkMatrix::Translate(dx, dy)); }

// Two paths sharing a block skip the element comparison. Volatility is ignored, and the same
// outline built from another start point or in the other direction is unequal.
bool operator==(const SkPath& a, const SkPath& b) {
    return a.fFillType == b.fFillType && (a.fData == b.fData || (a.fData->verbs == b.fData->verbs &&
                                                                 a.fData->points == b.fData->points &&
                                                                 a.fData->conicWeights == b.fData->conicWeights));
}
