// Paths: building, validation of raw verb streams, appending, transforming
// and measuring, against lengths and coordinates worked out by hand.

#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkPathMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Raw verb bytes, both fed to SkPath::Make and compared with what getVerbs returns. The valid
// cases below show how many points each takes: one for a move or line, two for a quad or conic,
// three for a cubic and none for a close. A conic also takes one weight.
constexpr uint8_t kMove = 0, kLine = 1, kQuad = 2, kConic = 3, kCubic = 4, kClose = 5;

TEST(SkPathMakeTest, AcceptsOnlyConsistentVerbStreams) {
    // Each case uses a prefix of this array, as long as its pointCount. The largest, move, quad
    // and cubic, takes 1 + 2 + 3 = 6 points.
    const SkPoint pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {6, 6}};
    const SkScalar weight[] = {0.5f};
    struct Case {
        const char* name;
        std::vector<uint8_t> verbs;
        int pointCount;
        int weightCount;
        bool valid;
    };
    // The counts must match exactly: a surplus point or weight is refused just like a missing one.
    const Case cases[] = {
        {"triangle", {kMove, kLine, kLine, kClose}, 3, 0, true},
        {"quad and cubic", {kMove, kQuad, kCubic}, 6, 0, true},
        {"conic with its weight", {kMove, kConic}, 3, 1, true},
        {"two contours", {kMove, kLine, kClose, kMove, kLine}, 4, 0, true},
        {"line after close reuses the start", {kMove, kLine, kClose, kLine}, 3, 0, true},
        {"first verb not a move", {kLine, kLine}, 2, 0, false},
        {"too few points", {kMove, kLine, kLine}, 2, 0, false},
        {"too many points", {kMove, kLine}, 3, 0, false},
        {"unknown verb", {kMove, 6}, 1, 0, false},
        {"conic without weight", {kMove, kConic}, 3, 0, false},
        {"weight without conic", {kMove, kLine}, 2, 1, false},
    };
    for (const Case& c : cases) {
        const SkPath path = SkPath::Make(pts, c.pointCount, c.verbs.data(), int(c.verbs.size()), weight,
                                         c.weightCount, SkPathFillType::kEvenOdd);
        // A refused stream shows up as an empty path, not as an error. The fill type is kept even
        // then, and kEvenOdd is used because it differs from the default.
        EXPECT_EQ(path.isEmpty(), !c.valid) << c.name;
        EXPECT_EQ(path.getFillType(), SkPathFillType::kEvenOdd) << c.name;
        if (c.valid) {
            EXPECT_EQ(path.countVerbs(), int(c.verbs.size())) << c.name;
            EXPECT_EQ(path.countPoints(), c.pointCount) << c.name;
        }
    }
}

TEST(SkPathTest, ShapesHaveTheirBounds) {
    SkPath path;
    path.addCircle(50, 40, 10);
    EXPECT_EQ(path.getBounds(), SkRect::MakeLTRB(40, 30, 60, 50));
    // Bounds are the union of the shapes: the circle spans 40 to 60 by 30 to 50, and the square
    // stretches that to the origin.
    path.addRect(SkRect::MakeLTRB(0, 0, 5, 5));
    EXPECT_EQ(path.getBounds(), SkRect::MakeLTRB(0, 0, 60, 50));

    SkPath rrect;
    rrect.addRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(1, 2, 21, 12), 3, 3));
    EXPECT_EQ(rrect.getBounds(), SkRect::MakeLTRB(1, 2, 21, 12));
    EXPECT_TRUE(rrect.isLastContourClosed());

    // An arc's conic control points lie on the tangents, inside the oval's box.
    SkPath arc;
    // The oval is centred on (10, 10) with radius 10, so angle 0 starts the arc at (20, 10).
    arc.addArc(SkRect::MakeLTRB(0, 0, 20, 20), 0, 90);
    SkPoint end;
    ASSERT_TRUE(arc.getLastPt(&end));
    EXPECT_NEAR(end.fX, 10, 1e-4);  // 90 degrees clockwise from the right: the bottom
    EXPECT_NEAR(end.fY, 20, 1e-4);
    EXPECT_EQ(arc.getPoint(0), SkPoint::Make(20, 10));

    // A circle of radius zero and a polygon without points add no verbs at all.
    SkPath none;
    none.addCircle(0, 0, 0);
    none.addPoly(nullptr, 0, true);
    EXPECT_TRUE(none.isEmpty());
}

TEST(SkPathTest, SegmentAfterCloseStartsAtTheContourStart) {
    SkPath path;
    path.moveTo(1, 1).lineTo(5, 1).close().lineTo(1, 9);
    ASSERT_EQ(path.countVerbs(), 5);  // move, line, close, injected move, line
    uint8_t verbs[5];
    // The close stores no point, so the points are (1, 1), (5, 1), the injected (1, 1) and (1, 9),
    // which puts the injected one at index 2.
    path.getVerbs(verbs, 5);
    EXPECT_EQ(verbs[3], kMove);
    EXPECT_EQ(path.getPoint(2), SkPoint::Make(1, 1));
}

TEST(SkPathTest, AddPathAppendsOrExtends) {
    SkPath base;
    base.moveTo(0, 0).lineTo(10, 0);
    SkPath other;
    other.moveTo(20, 0).lineTo(30, 0);

    SkPath appended = base;
    appended.addPath(other, SkPath::kAppend_AddPathMode);
    EXPECT_EQ(appended.countVerbs(), 4);  // two contours

    SkPath extended = base;
    // The offset applies to the added points, so the start (20, 0) becomes (20, 5), and extending
    // joins it to the end of base by a line.
    extended.addPath(other, 0, 5, SkPath::kExtend_AddPathMode);
    ASSERT_EQ(extended.countVerbs(), 4);  // the move became a line
    uint8_t verbs[4];
    extended.getVerbs(verbs, 4);
    EXPECT_EQ(verbs[2], kLine);
    EXPECT_EQ(extended.getPoint(2), SkPoint::Make(20, 5));

    // Adding a path to itself doubles it.
    SkPath self = base;
    // Source and destination are the same object here, so the append must read the two original
    // verbs while the path grows.
    self.addPath(self);
    EXPECT_EQ(self.countVerbs(), 4);
    // The copy kept its own data.
    EXPECT_EQ(base.countVerbs(), 2);
}

TEST(SkPathTest, TransformAndOffset) {
    SkPath path;
    path.addRect(SkRect::MakeLTRB(0, 0, 10, 20));
    SkPath moved;
    path.offset(5, -5, &moved);
    EXPECT_EQ(moved.getBounds(), SkRect::MakeLTRB(5, -5, 15, 15));
    EXPECT_EQ(path.getBounds(), SkRect::MakeLTRB(0, 0, 10, 20));

    SkMatrix rotate;
    rotate.setRotate(90);
    // A quarter turn maps (x, y) to (-y, x), so the corner (10, 20) lands on (-20, 10). Without a
    // destination the path itself changes, unlike the offset above.
    path.transform(rotate);
    EXPECT_EQ(path.getBounds(), SkRect::MakeLTRB(-20, 0, 0, 10));
}

TEST(SkPathMeasureTest, LengthsOfLinesCirclesAndContours) {
    SkPath path;
    path.moveTo(0, 0).lineTo(30, 40);          // 50
    path.addCircle(100, 100, 10);              // 2 pi 10
    path.moveTo(5, 5);                         // a lone move has no length and is skipped
    path.moveTo(0, 0).lineTo(3, 0).lineTo(3, 4); // 7 open, 12 closed

    // A measure starts on the first contour, and nextContour steps through the rest in the order
    // they were added.
    SkPathMeasure open(path, false);
    EXPECT_NEAR(open.getLength(), 50, 1e-3);
    EXPECT_FALSE(open.isClosed());
    ASSERT_TRUE(open.nextContour());
    EXPECT_NEAR(open.getLength(), 2 * M_PI * 10, 0.01);
    EXPECT_TRUE(open.isClosed());
    ASSERT_TRUE(open.nextContour());
    EXPECT_NEAR(open.getLength(), 7, 1e-4);
    EXPECT_FALSE(open.nextContour());
    EXPECT_EQ(open.getLength(), 0);

    // Forcing the contour closed adds the side from (3, 4) back to the origin, of length 5, to 3 +
    // 4.
    SkPathMeasure closed(SkPath().moveTo(0, 0).lineTo(3, 0).lineTo(3, 4), true);
    EXPECT_NEAR(closed.getLength(), 12, 1e-4);
}

TEST(SkPathMeasureTest, PositionTangentAndSegment) {
    SkPathMeasure measure(SkPath().moveTo(0, 0).lineTo(10, 0).lineTo(10, 10), false);
    SkPoint pos;
    SkVector tan;
    // Distance 15 uses up the first side's 10 and goes 5 along the second, which points in
    // positive y.
    ASSERT_TRUE(measure.getPosTan(15, &pos, &tan));
    EXPECT_EQ(pos, SkPoint::Make(10, 5));
    EXPECT_EQ(tan, SkPoint::Make(0, 1));

    SkPath piece;
    // The piece takes 5 units from the first side and 2 from the second. The last argument makes
    // it begin with its own move.
    ASSERT_TRUE(measure.getSegment(5, 12, &piece, true));
    EXPECT_EQ(piece.getPoint(0), SkPoint::Make(5, 0));
    SkPoint last;
    piece.getLastPt(&last);
    EXPECT_EQ(last, SkPoint::Make(10, 2));
    EXPECT_NEAR(SkPathMeasure(piece, false).getLength(), 7, 1e-4);
    // An empty range yields no segment and reports false.
    EXPECT_FALSE(measure.getSegment(8, 8, &piece, true));
}

}  // namespace
