/*
 * Turns curves into cubics or chords, and clips flattened paths to a rectangle. Conics are split
 * into cubics, and quadratics and cubics are sampled at even parameter steps whose count comes
 * from the tolerance. FlattenContours runs these per path segment and builds one polyline per
 * contour, which both clip functions take as input. The curve functions append to the caller's
 * vector without the curve's start point, so consecutive pieces join without duplicates. No state
 * is kept between calls.
 */
#include "platform/skia/internal/PathGeometry.h"

#include <algorithm>
#include <cmath>

namespace skia_internal {

namespace {

SkPoint lerp(SkPoint a, SkPoint b, double t) {
    return {SkScalar(a.fX + (b.fX - a.fX) * t), SkScalar(a.fY + (b.fY - a.fY) * t)};
}

// One cubic for a conic whose weight is near 1: control points on the
// tangents at 4w / (3(1 + w)) of the way to the conic's control point. This
// is exact for w = 1 (degree elevation) and the familiar 0.5523 for a
// quarter circle.
void conicPieceToCubic(SkPoint p0, SkPoint p1, SkPoint p2, double w, std::vector<SkPoint>* cubics) {
    const double k = 4.0 * w / (3.0 * (1.0 + w));
    cubics->push_back(lerp(p0, p1, k));
    cubics->push_back(lerp(p2, p1, k));
    cubics->push_back(p2);
}

// Appends 2^depth cubics in order along the conic, three points each. A piece's start is left out
// because it is the previous piece's end, so the left half must be emitted before the right.
void chopConic(SkPoint p0, SkPoint p1, SkPoint p2, double w, int depth, std::vector<SkPoint>* cubics) {
    if (depth == 0) {
        conicPieceToCubic(p0, p1, p2, w, cubics);
        return;
    }
    // Halving in homogeneous coordinates is exact; both halves share the weight
    // sqrt((1 + w) / 2), which moves towards 1 with each split.
    const double s = 1.0 / (1.0 + w);
    const SkPoint left{SkScalar((p0.fX + w * p1.fX) * s), SkScalar((p0.fY + w * p1.fY) * s)};
    const SkPoint right{SkScalar((w * p1.fX + p2.fX) * s), SkScalar((w * p1.fY + p2.fY) * s)};
    // The conic's own point at t = 0.5. For the quarter circle (1,0), (1,1), (0,1) with w =
    // 0.7071, x = (1 + 1.4142 + 0) * 0.5 / 1.7071 = 0.7071, which lies on the circle.
    const SkPoint mid{SkScalar((p0.fX + 2 * w * p1.fX + p2.fX) * 0.5 * s),
                      SkScalar((p0.fY + 2 * w * p1.fY + p2.fY) * 0.5 * s)};
    // A weight of 0.7071 becomes 0.9239 here, close enough to 1 for a single cubic per half.
    const double halfWeight = std::sqrt((1.0 + w) / 2.0);
    chopConic(p0, left, mid, halfWeight, depth - 1, cubics);
    chopConic(mid, right, p2, halfWeight, depth - 1, cubics);
}

SkPoint evalCubic(const SkPoint p[4], double t) {
    const double mt = 1 - t;
    const double a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
    return {SkScalar(a * p[0].fX + b * p[1].fX + c * p[2].fX + d * p[3].fX),
            SkScalar(a * p[0].fY + b * p[1].fY + c * p[2].fY + d * p[3].fY)};
}

// Returns between 1 and 1000. The lower bound matters: a straight, evenly spaced curve has a
// second difference of 0 and would get no chords, yet the flatteners overwrite the last appended
// point. At the upper bound, chords may stray further than the tolerance. The floor under
// tolerance keeps the division from being by zero.
int segmentsFor(double secondDifference, double factor, SkScalar tolerance) {
    // Wang's bound: n >= sqrt(factor * |second difference| / tolerance) keeps
    // every chord within tolerance of the curve.
    const double n = std::ceil(std::sqrt(factor * secondDifference / std::max(tolerance, 1e-6f)));
    if (!std::isfinite(n)) return 1;
    return std::clamp(int(n), 1, 1000);
}

}  // namespace

void QuadToCubic(SkPoint p0, SkPoint p1, SkPoint p2, SkPoint out[3]) {
    out[0] = lerp(p0, p1, 2.0 / 3.0);
    out[1] = lerp(p2, p1, 2.0 / 3.0);
    out[2] = p2;
}

void ConicToCubics(SkPoint p0, SkPoint p1, SkPoint p2, SkScalar weight, std::vector<SkPoint>* cubics) {
    const double w = weight;
    // Quarter circles (w ~ 0.707) split once; wider arcs and hyperbolas more.
    int depth = 0;
    // Later tests override earlier ones, so their order matters. A weight of 1 gives one cubic,
    // 0.7071 gives depth 1 and two cubics, and 0.1 passes all three tests and ends at depth 3 with
    // eight.
    if (std::fabs(w - 1.0) > 0.02) depth = 1;
    if (w < 0.5 || w > 2.0) depth = 2;
    if (w < 0.2 || w > 5.0) depth = 3;
    chopConic(p0, p1, p2, w, depth, cubics);
}

void FlattenQuad(const SkPoint p[3], SkScalar tolerance, std::vector<SkPoint>* out) {
    const double dd = std::hypot(p[0].fX - 2.0 * p[1].fX + p[2].fX, p[0].fY - 2.0 * p[1].fY + p[2].fY);
    // The factor is n(n - 1) / 8 for degree n: 0.25 here and 0.75 for cubics. A second difference
    // of 100 with tolerance 0.25 gives sqrt(0.25 * 100 / 0.25) = 10 chords.
    const int n = segmentsFor(dd, 0.25, tolerance);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n, mt = 1 - t;
        out->push_back({SkScalar(mt * mt * p[0].fX + 2 * mt * t * p[1].fX + t * t * p[2].fX),
                        SkScalar(mt * mt * p[0].fY + 2 * mt * t * p[1].fY + t * t * p[2].fY)});
    }
    // Stores the given end point itself, so the next segment starts from identical coordinates.
    // This relies on at least one point having been appended; otherwise it would overwrite the
    // caller's start.
    out->back() = p[2];
}

void FlattenCubic(const SkPoint p[4], SkScalar tolerance, std::vector<SkPoint>* out) {
    const double d1 = std::hypot(p[0].fX - 2.0 * p[1].fX + p[2].fX, p[0].fY - 2.0 * p[1].fY + p[2].fY);
    const double d2 = std::hypot(p[1].fX - 2.0 * p[2].fX + p[3].fX, p[1].fY - 2.0 * p[2].fY + p[3].fY);
    // A cubic's second derivative blends linearly between these two differences, so the larger one
    // bounds it along the whole curve.
    const int n = segmentsFor(std::max(d1, d2), 0.75, tolerance);
    for (int i = 1; i <= n; ++i) out->push_back(evalCubic(p, double(i) / n));
    out->back() = p[3];
}

// The tolerance covers the chords against the intermediate cubics, not the small deviation of
// those cubics from the conic.
void FlattenConic(const SkPoint p[3], SkScalar weight, SkScalar tolerance, std::vector<SkPoint>* out) {
    std::vector<SkPoint> cubics;
    ConicToCubics(p[0], p[1], p[2], weight, &cubics);
    SkPoint start = p[0];
    for (size_t i = 0; i + 2 < cubics.size(); i += 3) {
        const SkPoint c[4] = {start, cubics[i], cubics[i + 1], cubics[i + 2]};
        FlattenCubic(c, tolerance, out);
        start = c[3];
    }
}

}  // namespace skia_internal

#include "platform/skia/internal/SkPathPriv.h"

namespace skia_internal {

std::vector<Polyline> FlattenContours(const SkPath& path, SkScalar tolerance) {
    std::vector<Polyline> contours;
    SkPathPriv::ForEachSegment(path, [&](SkPathVerb verb, const SkPoint* pts, SkScalar w) {
        // A segment that follows a close without a move opens a new contour at its own start
        // point. A second close in a row therefore yields a closed contour of one point, which
        // both clip functions drop. The emptiness test must come before back().
        if (verb == SkPathVerb::kMove || contours.empty() || contours.back().closed) {
            contours.push_back({});
            contours.back().points.push_back(pts[0]);
            if (verb == SkPathVerb::kMove) return;
        }
        std::vector<SkPoint>& out = contours.back().points;
        switch (verb) {
            case SkPathVerb::kMove: break;
            case SkPathVerb::kLine: out.push_back(pts[1]); break;
            case SkPathVerb::kQuad: FlattenQuad(pts, tolerance, &out); break;
            case SkPathVerb::kConic: FlattenConic(pts, w, tolerance, &out); break;
            case SkPathVerb::kCubic: FlattenCubic(pts, tolerance, &out); break;
            // Only the flag records the closing edge; the start point is not repeated. Code that
            // needs the edge has to add it.
            case SkPathVerb::kClose: contours.back().closed = true; break;
        }
    });
    return contours;
}

namespace {

// One Sutherland-Hodgman pass against the half-plane where inside(p) holds.
template <typename Inside, typename Cross>
std::vector<SkPoint> clipAgainst(const std::vector<SkPoint>& in, Inside inside, Cross cross) {
    std::vector<SkPoint> out;
    if (in.empty()) return out;
    // Starting from the last vertex makes the first edge the closing one, so open contours are
    // treated as closed too, as filling does.
    SkPoint prev = in.back();
    bool prevIn = inside(prev);
    for (const SkPoint& p : in) {
        const bool pIn = inside(p);
        // The crossing goes in before p to keep the vertices in order. Against x >= 0, the edge
        // (-1,0) to (1,2) yields (0,1) and then (1,2).
        if (pIn != prevIn) out.push_back(cross(prev, p));
        if (pIn) out.push_back(p);
        prev = p;
        prevIn = pIn;
    }
    return out;
}

// Called only when a and b lie on different sides of x, so the divisor is not zero. The result
// takes x itself rather than an interpolated value, so it lies exactly on the window's edge.
SkPoint atX(SkPoint a, SkPoint b, double x) {
    const double t = (x - a.fX) / (double(b.fX) - a.fX);
    return {SkScalar(x), SkScalar(a.fY + (double(b.fY) - a.fY) * t)};
}

SkPoint atY(SkPoint a, SkPoint b, double y) {
    const double t = (y - a.fY) / (double(b.fY) - a.fY);
    return {SkScalar(a.fX + (double(b.fX) - a.fX) * t), SkScalar(y)};
}

}  // namespace

SkPath ClipFillToRect(const SkPath& path, const SkRect& r, SkScalar tolerance) {
    SkPath out;
    out.setFillType(path.getFillType());
    for (Polyline& contour : FlattenContours(path, tolerance)) {
        std::vector<SkPoint> poly = std::move(contour.points);
        // Each pass works on the previous pass's output, so after the fourth the polygon satisfies
        // all four edges. A contour wholly outside one edge becomes empty and stays so.
        poly = clipAgainst(poly, [&](SkPoint p) { return p.fX >= r.fLeft; }, [&](SkPoint a, SkPoint b) { return atX(a, b, r.fLeft); });
        poly = clipAgainst(poly, [&](SkPoint p) { return p.fX <= r.fRight; }, [&](SkPoint a, SkPoint b) { return atX(a, b, r.fRight); });
        poly = clipAgainst(poly, [&](SkPoint p) { return p.fY >= r.fTop; }, [&](SkPoint a, SkPoint b) { return atY(a, b, r.fTop); });
        poly = clipAgainst(poly, [&](SkPoint p) { return p.fY <= r.fBottom; }, [&](SkPoint a, SkPoint b) { return atY(a, b, r.fBottom); });
        if (poly.size() >= 3) out.addPoly(poly.data(), int(poly.size()), true);
    }
    return out;
}

SkPath ClipStrokeToRect(const SkPath& path, const SkRect& r, SkScalar tolerance) {
    SkPath out;
    for (Polyline& contour : FlattenContours(path, tolerance)) {
        std::vector<SkPoint>& pts = contour.points;
        // The closing edge becomes an ordinary segment, because the output consists of open
        // polylines.
        if (contour.closed && pts.size() > 1) pts.push_back(pts.front());
        bool drawing = false;
        SkPoint last{};
        for (size_t i = 1; i < pts.size(); ++i) {
            // Liang-Barsky: the part of segment a-b inside the window.
            const double ax = pts[i - 1].fX, ay = pts[i - 1].fY, dx = double(pts[i].fX) - ax, dy = double(pts[i].fY) - ay;
            // The visible part runs from t0 to t1. In a 0..10 window, (-5,5) to (15,5) enters at
            // 5/20 = 0.25 and leaves at 15/20 = 0.75, giving (0,5) to (10,5).
            double t0 = 0, t1 = 1;
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {ax - r.fLeft, r.fRight - ax, ay - r.fTop, r.fBottom - ay};
            bool visible = true;
            for (int k = 0; k < 4 && visible; ++k) {
                // The segment is parallel to this edge: it has no crossing to divide for and is
                // either entirely on the inner side or invisible.
                if (p[k] == 0) {
                    visible = q[k] >= 0;
                } else {
                    const double t = q[k] / p[k];
                    if (p[k] < 0) t0 = std::max(t0, t); else t1 = std::min(t1, t);
                    visible = t0 <= t1;
                }
            }
            if (!visible) {
                drawing = false;
                continue;
            }
            const SkPoint a{SkScalar(ax + dx * t0), SkScalar(ay + dy * t0)};
            const SkPoint b{SkScalar(ax + dx * t1), SkScalar(ay + dy * t1)};
            // Continues the current polyline only when the previous segment reached its end inside
            // the window and this one starts there, so a stroke keeps its join at that vertex.
            if (!drawing || !(a == last)) out.moveTo(a);
            out.lineTo(b);
            last = b;
            drawing = t1 >= 1;
        }
    }
    return out;
}

}  // namespace skia_internal
