#pragma once

// Curve arithmetic shared by rasterisation, measuring and path effects:
// conics become cubics (exact at the ends, within a few millionths of the
// radius in between), and any curve can be flattened into line segments.

#include "platform/skia/core/SkPoint.h"

#include <vector>

namespace skia_internal {

/** Appends cubic control triples (c1, c2, end) that follow the conic from p0. */
void ConicToCubics(SkPoint p0, SkPoint p1, SkPoint p2, SkScalar weight, std::vector<SkPoint>* cubics);

/** The cubic with the same shape as the quadratic (degree elevation). */
void QuadToCubic(SkPoint p0, SkPoint p1, SkPoint p2, SkPoint out[3]);

/** Appends points after p0 along the curve so that the chords stay within
    tolerance of it; the last appended point is the curve's end. */
void FlattenQuad(const SkPoint pts[3], SkScalar tolerance, std::vector<SkPoint>* out);
void FlattenCubic(const SkPoint pts[4], SkScalar tolerance, std::vector<SkPoint>* out);
void FlattenConic(const SkPoint pts[3], SkScalar weight, SkScalar tolerance, std::vector<SkPoint>* out);

}  // namespace skia_internal

#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkRect.h"

namespace skia_internal {

/** Flattened contours of a path (curves within tolerance), with whether each was closed. */
struct Polyline {
    std::vector<SkPoint> points;
    bool closed = false;
};
std::vector<Polyline> FlattenContours(const SkPath& path, SkScalar tolerance);

/** The part of a filled path inside window: each contour clipped as a polygon
    (Sutherland-Hodgman), which keeps every winding number inside the window. */
SkPath ClipFillToRect(const SkPath& path, const SkRect& window, SkScalar tolerance);
/** The parts of a path's outline inside window, as open polylines, for stroking. */
SkPath ClipStrokeToRect(const SkPath& path, const SkRect& window, SkScalar tolerance);

}  // namespace skia_internal
