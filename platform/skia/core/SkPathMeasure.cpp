/*
 * Flattens a path into polylines with a running length at each point, then answers distance
 * queries on them. The work is done up front: build() walks the path's segments and stores the
 * contours whose length is positive and finite, so later queries never touch the path. A cursor,
 * fCurrent, picks the contour that the queries read, and nextContour() moves it forward. Position
 * and piece queries both turn a distance into a polyline segment and a fraction through locate().
 */
#include "platform/skia/core/SkPathMeasure.h"

#include "platform/skia/internal/PathGeometry.h"
#include "platform/skia/internal/SkPathPriv.h"

#include <algorithm>
#include <cmath>

namespace {
// Chords within this distance of the curve: a circle then measures within
// about 1e-4 of its circumference.
constexpr SkScalar kBaseTolerance = 0.0025f;
}

// A zero, negative, NaN or infinite resScale falls back to 1, since build() divides the tolerance
// by it.
SkPathMeasure::SkPathMeasure(const SkPath& path, bool forceClosed, SkScalar resScale)
    : fResScale(resScale > 0 && std::isfinite(resScale) ? resScale : 1) {
    build(path, forceClosed);
}

// Keeps the fResScale given at construction. A null path leaves no contours, so getLength()
// returns 0 and the other queries return false.
void SkPathMeasure::setPath(const SkPath* path, bool forceClosed) {
    fContours.clear();
    fCurrent = 0;
    if (path) build(*path, forceClosed);
}

void SkPathMeasure::build(const SkPath& path, bool forceClosed) {
    fContours.clear();
    fCurrent = 0;
    // A larger scale gives a finer polyline: resScale 4 allows chords 0.000625 units from the
    // curve.
    const SkScalar tolerance = kBaseTolerance / fResScale;
    Contour current;
    // Ends the contour being collected: closes it if asked, fills in its distances and stores it.
    // Fewer than two points, such as a lone move, are dropped.
    auto finish = [&](bool closed) {
        if (current.points.size() >= 2) {
            // The closing edge needs its own end point to be counted in the length, but a contour
            // that already returns to its start must not gain a zero-length edge.
            if ((closed || forceClosed) && !(current.points.back() == current.points.front())) {
                current.points.push_back(current.points.front());
            }
            current.closed = closed || forceClosed;
            current.distances.resize(current.points.size());
            // Summed in double so that rounding errors do not pile up over many short chords; only
            // the stored values are float.
            double total = 0;
            current.distances[0] = 0;
            for (size_t i = 1; i < current.points.size(); ++i) {
                total += SkPoint::Distance(current.points[i - 1], current.points[i]);
                current.distances[i] = SkScalar(total);
            }
            // Dropping contours without length lets the queries rely on at least two points and a
            // positive last distance.
            if (total > 0 && std::isfinite(total)) fContours.push_back(std::move(current));
        }
        current = Contour();
    };
    SkPathPriv::ForEachSegment(path, [&](SkPathVerb verb, const SkPoint* pts, SkScalar w) {
        switch (verb) {
            case SkPathVerb::kMove:
                finish(false);
                current.points.push_back(pts[0]);
                break;
            // Only the end point is added, because the segment's start is already the last point
            // collected.
            case SkPathVerb::kLine: current.points.push_back(pts[1]); break;
            case SkPathVerb::kQuad: skia_internal::FlattenQuad(pts, tolerance, &current.points); break;
            case SkPathVerb::kConic: skia_internal::FlattenConic(pts, w, tolerance, &current.points); break;
            case SkPathVerb::kCubic: skia_internal::FlattenCubic(pts, tolerance, &current.points); break;
            case SkPathVerb::kClose: {
                const SkPoint start = pts[1];
                // If no segment follows, this single point is discarded by the next finish().
                finish(true);
                // A segment after a close starts again at the contour's start.
                current.points.push_back(start);
                break;
            }
        }
    });
    // The last contour has no following move to end it, so it is stored here.
    finish(false);
}

SkScalar SkPathMeasure::getLength() {
    if (fCurrent >= fContours.size()) return 0;
    return fContours[fCurrent].distances.back();
}

bool SkPathMeasure::isClosed() { return fCurrent < fContours.size() && fContours[fCurrent].closed; }

bool SkPathMeasure::nextContour() {
    if (fCurrent >= fContours.size()) return false;
    // May step to one past the last contour, the state in which every query reports that there is
    // no contour.
    ++fCurrent;
    return fCurrent < fContours.size();
}

// Finds the last point whose distance is not above d. With distances 0, 3, 7 and d = 5 that is
// index 1, and the fraction is (5 - 3) / 4 = 0.5.
size_t SkPathMeasure::locate(const Contour& c, SkScalar d, SkScalar* fraction) const {
    auto it = std::upper_bound(c.distances.begin(), c.distances.end(), d);
    size_t i = it == c.distances.begin() ? 0 : size_t(it - c.distances.begin()) - 1;
    // At d equal to the full length the search lands on the last point, which starts no segment;
    // stepping back one gives the final segment with fraction 1.
    i = std::min(i, c.points.size() - 2);
    const SkScalar segLen = c.distances[i + 1] - c.distances[i];
    *fraction = segLen > 0 ? std::clamp((d - c.distances[i]) / segLen, 0.0f, 1.0f) : 0.0f;
    return i;
}

bool SkPathMeasure::getPosTan(SkScalar distance, SkPoint* position, SkVector* tangent) {
    if (fCurrent >= fContours.size() || !std::isfinite(distance)) return false;
    const Contour& c = fContours[fCurrent];
    const SkScalar d = std::clamp(distance, 0.0f, c.distances.back());
    SkScalar t;
    size_t i = locate(c, d, &t);
    // Skip zero-length pieces so the tangent is defined.
    while (i + 2 < c.points.size() && c.distances[i + 1] == c.distances[i]) ++i;
    const SkPoint a = c.points[i], b = c.points[i + 1];
    if (position) *position = {a.fX + (b.fX - a.fX) * t, a.fY + (b.fY - a.fY) * t};
    if (tangent) {
        SkVector v = b - a;
        v.normalize();
        *tangent = v;
    }
    return true;
}

bool SkPathMeasure::getSegment(SkScalar startD, SkScalar stopD, SkPath* dst, bool startWithMoveTo) {
    if (fCurrent >= fContours.size() || !dst) return false;
    const Contour& c = fContours[fCurrent];
    const SkScalar length = c.distances.back();
    startD = std::max(startD, 0.0f);
    stopD = std::min(stopD, length);
    // Written as a negated comparison so that a NaN distance is rejected too. Nothing has been
    // added to dst at this point.
    if (!(startD < stopD)) return false;
    SkScalar t0, t1;
    const size_t i0 = locate(c, startD, &t0);
    const size_t i1 = locate(c, stopD, &t1);
    auto at = [&c](size_t i, SkScalar t) {
        const SkPoint a = c.points[i], b = c.points[i + 1];
        return SkPoint{a.fX + (b.fX - a.fX) * t, a.fY + (b.fY - a.fY) * t};
    };
    const SkPoint start = at(i0, t0);
    if (startWithMoveTo) {
        dst->moveTo(start);
    } else {
        // Joins the piece to whatever dst already ends with, which lets a caller continue one
        // contour across several calls.
        dst->lineTo(start);
    }
    // Adds the polyline points strictly after the start up to the stop's segment. With distances
    // 0, 3, 7 and the range 1 to 5, i0 is 0 and i1 is 1, so point 1 is added between the two
    // interpolated ends.
    for (size_t i = i0 + 1; i <= i1; ++i) dst->lineTo(c.points[i]);
    dst->lineTo(at(i1, t1));
    return true;
}
