#pragma once

// Read access to a path's raw arrays for the layer's own geometry code
// (rasterisation, measuring, path effects). Not for product code.

#include "platform/skia/core/SkPath.h"

#include <vector>

class SkPathPriv {
public:
    static const std::vector<uint8_t>& Verbs(const SkPath& path) { return path.fData->verbs; }
    static const std::vector<SkPoint>& Points(const SkPath& path) { return path.fData->points; }
    static const std::vector<SkScalar>& ConicWeights(const SkPath& path) { return path.fData->conicWeights; }

    /** Calls visit(verb, pts, weight) for every verb. pts[0] is the segment's
        start point, followed by its own points; for kMove pts[0] is the new
        point, for kClose pts[0] is the current point and pts[1] the contour's
        start. weight is the conic weight (1 for other verbs). */
    template <typename Visitor>
    static void ForEachSegment(const SkPath& path, Visitor&& visit) {
        const auto& verbs = Verbs(path);
        const auto& pts = Points(path);
        const auto& weights = ConicWeights(path);
        size_t pi = 0, wi = 0;
        SkPoint current{0, 0}, contourStart{0, 0};
        SkPoint seg[4];
        for (uint8_t v : verbs) {
            switch (SkPathVerb(v)) {
                case SkPathVerb::kMove:
                    current = contourStart = pts[pi++];
                    seg[0] = current;
                    visit(SkPathVerb::kMove, seg, 1.0f);
                    break;
                case SkPathVerb::kLine:
                    seg[0] = current;
                    seg[1] = pts[pi++];
                    current = seg[1];
                    visit(SkPathVerb::kLine, seg, 1.0f);
                    break;
                case SkPathVerb::kQuad:
                    seg[0] = current;
                    seg[1] = pts[pi];
                    seg[2] = pts[pi + 1];
                    pi += 2;
                    current = seg[2];
                    visit(SkPathVerb::kQuad, seg, 1.0f);
                    break;
                case SkPathVerb::kConic:
                    seg[0] = current;
                    seg[1] = pts[pi];
                    seg[2] = pts[pi + 1];
                    pi += 2;
                    current = seg[2];
                    visit(SkPathVerb::kConic, seg, weights[wi++]);
                    break;
                case SkPathVerb::kCubic:
                    seg[0] = current;
                    seg[1] = pts[pi];
                    seg[2] = pts[pi + 1];
                    seg[3] = pts[pi + 2];
                    pi += 3;
                    current = seg[3];
                    visit(SkPathVerb::kCubic, seg, 1.0f);
                    break;
                case SkPathVerb::kClose:
                    seg[0] = current;
                    seg[1] = contourStart;
                    current = contourStart;
                    visit(SkPathVerb::kClose, seg, 1.0f);
                    break;
            }
        }
    }
};
