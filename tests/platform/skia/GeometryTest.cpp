// Small geometry types: rectangles, rounded rectangles and matrices, checked
// against hand-computed coordinates.

#include "platform/skia/core/SkM44.h"
#include "platform/skia/core/SkMatrix.h"
#include "platform/skia/core/SkRRect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTol = 1e-4f;

TEST(SkRectTest, FactoriesJoinAndIntersect) {
    const SkRect r = SkRect::MakeXYWH(10, 20, 30, 40);
    EXPECT_EQ(r, SkRect::MakeLTRB(10, 20, 40, 60));
    EXPECT_FLOAT_EQ(r.centerX(), 25);

    SkRect joined = SkRect::MakeEmpty();
    joined.join(r);
    joined.join(SkRect::MakeLTRB(0, 0, 5, 5));
    joined.join(SkRect::MakeLTRB(100, 100, 100, 120));  // empty: ignored
    EXPECT_EQ(joined, SkRect::MakeLTRB(0, 0, 40, 60));

    SkRect a = SkRect::MakeLTRB(0, 0, 10, 10);
    EXPECT_TRUE(a.intersect(SkRect::MakeLTRB(5, 5, 20, 20)));
    EXPECT_EQ(a, SkRect::MakeLTRB(5, 5, 10, 10));
    EXPECT_FALSE(a.intersect(SkRect::MakeLTRB(10, 0, 20, 5)));  // touching edges do not overlap
    EXPECT_EQ(a, SkRect::MakeLTRB(5, 5, 10, 10));

    EXPECT_TRUE(SkRect::MakeLTRB(0, 0, NAN, 1).isEmpty());
    EXPECT_EQ(SkRect::MakeLTRB(0.2f, 0.5f, 3.5f, 4.6f).roundOut(), SkIRect::MakeLTRB(0, 0, 4, 5));
}

TEST(SkRRectTest, RadiiAreScaledToFit) {
    // Radii of 30 on a 40 x 100 rectangle overlap along the short side: both
    // radii shrink by 40 / 60 so the corners just meet.
    const SkRRect rr = SkRRect::MakeRectXY(SkRect::MakeWH(40, 100), 30, 30);
    EXPECT_NEAR(rr.getSimpleRadii().fX, 20, kTol);
    EXPECT_NEAR(rr.getSimpleRadii().fY, 20, kTol);
    EXPECT_EQ(rr.getType(), SkRRect::kSimple_Type);

    EXPECT_EQ(SkRRect::MakeRectXY(SkRect::MakeWH(40, 40), 20, 20).getType(), SkRRect::kOval_Type);
    EXPECT_EQ(SkRRect::MakeRectXY(SkRect::MakeWH(40, 40), 0, 5).getType(), SkRRect::kRect_Type);
    EXPECT_TRUE(SkRRect::MakeRectXY(SkRect::MakeWH(0, 40), 3, 3).isEmpty());
}

TEST(SkRRectTest, InsetMovesEdgesAndRadii) {
    const SkRRect rr = SkRRect::MakeRectXY(SkRect::MakeLTRB(10, 10, 50, 30), 4, 4);
    struct Case {
        float amount;
        SkRect rect;
        float radius;
    };
    const Case cases[] = {
        {1, SkRect::MakeLTRB(11, 11, 49, 29), 3},
        {-3, SkRect::MakeLTRB(7, 7, 53, 33), 7},  // growing also grows the radii
        {6, SkRect::MakeLTRB(16, 16, 44, 24), 0}, // radii stop at zero
    };
    for (const Case& c : cases) {
        SkRRect out;
        rr.inset(c.amount, c.amount, &out);
        EXPECT_EQ(out.rect(), c.rect) << c.amount;
        EXPECT_NEAR(out.getSimpleRadii().fX, c.radius, kTol) << c.amount;
    }
    // A square corner stays square when grown.
    SkRRect square = SkRRect::MakeRect(SkRect::MakeWH(10, 10));
    square.outset(2, 2);
    EXPECT_EQ(square.getType(), SkRRect::kRect_Type);
    // Insetting past the middle leaves an empty rounded rectangle.
    SkRRect gone;
    rr.inset(20, 20, &gone);
    EXPECT_TRUE(gone.isEmpty());
}

TEST(SkMatrixTest, RotateAboutAPoint) {
    SkMatrix m;
    m.setRotate(90, 10, 10);
    const SkPoint p = m.mapXY(20, 10);
    EXPECT_NEAR(p.fX, 10, kTol);  // clockwise on a y-down surface: right becomes down
    EXPECT_NEAR(p.fY, 20, kTol);
    EXPECT_EQ(m.mapXY(10, 10), SkPoint::Make(10, 10));
}

TEST(SkMatrixTest, PreAndPostConcatOrder) {
    SkMatrix pre = SkMatrix::Translate(10, 0);
    pre.preScale(2, 2);  // scale first, then translate
    EXPECT_EQ(pre.mapXY(1, 1), SkPoint::Make(12, 2));

    SkMatrix post = SkMatrix::Translate(10, 0);
    post.postScale(2, 2);  // translate first, then scale
    EXPECT_EQ(post.mapXY(1, 1), SkPoint::Make(22, 2));

    EXPECT_EQ(SkMatrix::Concat(SkMatrix::Translate(10, 0), SkMatrix::Scale(2, 2)), pre);
}

TEST(SkMatrixTest, InvertMapRectAndRadius) {
    SkMatrix m = SkMatrix::Translate(5, 7);
    m.preScale(2, 4);
    SkMatrix inv;
    ASSERT_TRUE(m.invert(&inv));
    const SkPoint back = inv.mapPoint(m.mapXY(3, -2));
    EXPECT_NEAR(back.fX, 3, kTol);
    EXPECT_NEAR(back.fY, -2, kTol);
    EXPECT_FALSE(SkMatrix::Scale(0, 1).invert(&inv));

    EXPECT_EQ(m.mapRect(SkRect::MakeLTRB(0, 0, 1, 1)), SkRect::MakeLTRB(5, 7, 7, 11));
    // Geometric mean of the two axis scales.
    EXPECT_NEAR(m.mapRadius(1), std::sqrt(8.0f), kTol);

    SkMatrix rotated;
    rotated.setRotate(45);
    EXPECT_FALSE(rotated.rectStaysRect());
    const SkRect diamond = rotated.mapRect(SkRect::MakeLTRB(-1, -1, 1, 1));
    EXPECT_NEAR(diamond.fRight, std::sqrt(2.0f), kTol);
}

TEST(SkM44Test, RoundTripsThroughThe3x3Form) {
    SkMatrix m = SkMatrix::Translate(3, 4);
    m.preRotate(30);
    m.preScale(2, 0.5f);
    EXPECT_EQ(SkM44(m).asM33(), m);
    EXPECT_EQ(SkM44(m).rc(0, 3), 3);
}

}  // namespace
