#pragma once

// Measures the contours of a path one at a time: length, position and
// tangent at a distance, and the piece between two distances. Curves are
// measured along a fine polyline (chords within 0.0025 / resScale units of
// the curve), which is what dashing and other path effects need.

#include "platform/skia/core/SkPath.h"

#include <vector>

class SkPathMeasure {
public:
    SkPathMeasure() = default;
    /** Starts at the first contour of path that has a length. With forceClosed,
        open contours are measured as if closed. resScale > 1 measures finer,
        for paths that will be drawn enlarged. */
    SkPathMeasure(const SkPath& path, bool forceClosed, SkScalar resScale = 1);

    void setPath(const SkPath* path, bool forceClosed);

    /** Length of the current contour; 0 when there is none. */
    SkScalar getLength();
    /** Position and unit tangent at distance along the current contour (clamped
        to 0..length); false when there is no current contour. */
    bool getPosTan(SkScalar distance, SkPoint* position, SkVector* tangent);
    /** Appends the part of the current contour between startD and stopD
        (clamped) to dst, starting with a move when startWithMoveTo is set.
        False when the range is empty. */
    bool getSegment(SkScalar startD, SkScalar stopD, SkPath* dst, bool startWithMoveTo);
    bool isClosed();
    /** Moves to the next contour that has a length; false when none is left. */
    bool nextContour();

private:
    struct Contour {
        std::vector<SkPoint> points;     // polyline, first point is the contour start
        std::vector<SkScalar> distances; // cumulative length at each point
        bool closed = false;
    };
    void build(const SkPath& path, bool forceClosed);
    /** Index of the polyline segment holding distance d, and the fraction along it. */
    size_t locate(const Contour& c, SkScalar d, SkScalar* fraction) const;

    std::vector<Contour> fContours;
    size_t fCurrent = 0;
    SkScalar fResScale = 1;
};
