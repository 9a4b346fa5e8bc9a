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
    const SkPoint mid{SkScalar((p0.fX + 2 * w * p1.fX + p2.fX) * 0.5 * s),
                      SkScalar((p0.fY + 2 * w * p1.fY + p2.fY) * 0.5 * s)};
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
    if (std::fabs(w - 1.0) > 0.02) depth = 1;
    if (w < 0.5 || w > 2.0) depth = 2;
    if (w < 0.2 || w > 5.0) depth = 3;
    chopConic(p0, p1, p2, w, depth, cubics);
}

void FlattenQuad(const SkPoint p[3], SkScalar tolerance, std::vector<SkPoint>* out) {
    const double dd = std::hypot(p[0].fX - 2.0 * p[1].fX + p[2].fX, p[0].fY - 2.0 * p[1].fY + p[2].fY);
    const int n = segmentsFor(dd, 0.25, tolerance);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n, mt = 1 - t;
        out->push_back({SkScalar(mt * mt * p[0].fX + 2 * mt * t * p[1].fX + t * t * p[2].fX),
                        SkScalar(mt * mt * p[0].fY + 2 * mt * t * p[1].fY + t * t * p[2].fY)});
    }
    out->back() = p[2];
}

void FlattenCubic(const SkPoint p[4], SkScalar tolerance, std::vector<SkPoint>* out) {
    const double d1 = std::hypot(p[0].fX - 2.0 * p[1].fX + p[2].fX, p[0].fY - 2.0 * p[1].fY + p[2].fY);
    const double d2 = std::hypot(p[1].fX - 2.0 * p[2].fX + p[3].fX, p[1].fY - 2.0 * p[2].fY + p[3].fY);
    const int n = segmentsFor(std::max(d1, d2), 0.75, tolerance);
    for (int i = 1; i <= n; ++i) out->push_back(evalCubic(p, double(i) / n));
    out->back() = p[3];
}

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
