// Canvas drawing measured in pixels: filled areas against their closed-form
// areas, hairline coverage, anti-aliased and aliased edges, clips, the
// save/restore stack, layers, blend modes and premultiplied byte orders.

#include "SkiaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using skia_test::fillPaint;
using skia_test::Raster;
using skia_test::strokePaint;

constexpr double kPi = M_PI;

TEST(SkCanvasCoverageTest, FilledShapesCoverTheirArea) {
    // Anti-aliased coverage adds up to the exact area; aliased drawing fills
    // the pixels whose centres lie inside the shape.
    struct Case {
        const char* name;
        std::function<void(SkCanvas*, const SkPaint&)> draw;
        double area;
        // Tells whether a point lies in the shape; the test asks it about pixel centres to predict
        // the aliased result.
        std::function<bool(double, double)> inside;
    };
    // The returned predicate captures centre and radius by value, because it is used after this
    // call has ended.
    auto inCircle = [](double cx, double cy, double r) {
        return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; };
    };
    // Angles run clockwise from the positive x axis, as y points down, so the quarter shapes lie
    // at the lower right of (32, 32). The segment is the wedge without its triangle: 314.16 - 200
    // = 114.16, bounded by the chord on which (x - 32) + (y - 32) = 20.
    const Case cases[] = {
        {"circle r 20", [](SkCanvas* c, const SkPaint& p) { c->drawCircle(32.3f, 31.7f, 20, p); }, kPi * 400,
         inCircle(32.3, 31.7, 20)},
        {"oval 40 x 20", [](SkCanvas* c, const SkPaint& p) { c->drawOval(SkRect::MakeXYWH(10.2f, 20.6f, 40, 20), p); },
         kPi * 20 * 10,
         [](double x, double y) { return std::pow((x - 30.2) / 20, 2) + std::pow((y - 30.6) / 10, 2) < 1; }},
        {"rounded rect 40 x 20 r 5",
         [](SkCanvas* c, const SkPaint& p) { c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(10, 10, 40, 20), 5, 5), p); },
         800 - (4 - kPi) * 25,
         [](double x, double y) {
             // dx and dy measure how far the point lies beyond the inner box of 15 to 45 by 15 to
             // 25, and are 0 within it. Near a corner they give the distance to the arc's centre:
             // (12, 12) has 9 + 9 = 18 and is inside, (11, 11) has 16 + 16 = 32 and is outside.
             const double dx = std::max({15 - x, x - 45, 0.0}), dy = std::max({15 - y, y - 25, 0.0});
             return x > 10 && x < 50 && y > 10 && y < 30 && dx * dx + dy * dy < 25;
         }},
        {"quarter wedge r 20",
         [](SkCanvas* c, const SkPaint& p) { c->drawArc(SkRect::MakeLTRB(12, 12, 52, 52), 0, 90, true, p); },
         kPi * 400 / 4, [](double x, double y) { return x > 32 && y > 32 && (x - 32) * (x - 32) + (y - 32) * (y - 32) < 400; }},
        {"quarter segment r 20",
         [](SkCanvas* c, const SkPaint& p) { c->drawArc(SkRect::MakeLTRB(12, 12, 52, 52), 0, 90, false, p); },
         kPi * 400 / 4 - 200,
         [](double x, double y) { return (x - 32) + (y - 32) > 20 && (x - 32) * (x - 32) + (y - 32) * (y - 32) < 400; }},
        {"rect at fractional position",
         [](SkCanvas* c, const SkPaint& p) { c->drawRect(SkRect::MakeLTRB(3.25f, 4.5f, 40.75f, 20.1f), p); },
         37.5 * 15.6, [](double x, double y) { return x >= 3.25 && x < 40.75 && y >= 4.5 && y < 20.1; }},
    };
    for (const Case& c : cases) {
        Raster aa(64, 64);
        c.draw(aa.canvas(), fillPaint(SK_ColorBLACK, true));
        // The tolerance grows with the area and has a floor for small shapes. For the circle, of
        // area 1256.6, it is about 5.5 pixels.
        EXPECT_NEAR(aa.alphaSum(), c.area, c.area * 0.004 + 0.5) << c.name << " anti-aliased";

        Raster hard(64, 64);
        c.draw(hard.canvas(), fillPaint(SK_ColorBLACK, false));
        EXPECT_TRUE(hard.onlyHardEdges()) << c.name;
        int centres = 0;
        for (int y = 0; y < 64; ++y) {
            // Pixel x, y has its centre at x + 0.5, y + 0.5.
            for (int x = 0; x < 64; ++x) centres += c.inside(x + 0.5, y + 0.5) ? 1 : 0;
        }
        // Centres that lie within a hair of the edge may go either way.
        EXPECT_NEAR(hard.alphaSum(), centres, centres * 0.01 + 2) << c.name << " aliased";
    }
}

TEST(SkCanvasCoverageTest, HairlineIsOnePixelWideWhateverTheMatrix) {
    // A horizontal hairline on a pixel boundary splits its coverage between
    // two rows; either way each column holds one pixel of coverage.
    Raster straight(64, 40);
    // Stroke width 0 asks for a hairline. This one runs from x = 8 to 56, hence 48 pixels; the
    // tolerance of 1 leaves room for the ends.
    straight.canvas()->drawLine(8, 20, 56, 20, strokePaint(SK_ColorBLACK, 0));
    EXPECT_NEAR(straight.alphaSum(), 48, 1.0);
    // Sums the single column x = 30 over the full height, so it does not matter how the coverage
    // is split between rows.
    EXPECT_NEAR(straight.alphaSum(30, 0, 31, 40), 1.0, 0.02);

    // Scaled by 3, a diagonal of device length 60 still gets about 60 pixels.
    Raster scaled(64, 64);
    scaled.canvas()->scale(3, 3);
    // The line spans 16 by 12 units, which makes its length 20, or 60 device pixels after scaling.
    scaled.canvas()->drawLine(2, 2, 18, 14, strokePaint(SK_ColorBLACK, 0));
    EXPECT_NEAR(scaled.alphaSum(), 60, 3);

    // A width-1 stroke, by contrast, is scaled with the canvas.
    Raster thick(64, 64);
    thick.canvas()->scale(3, 3);
    // The same line is now 3 device pixels wide: 60 x 3 = 180.
    thick.canvas()->drawLine(2, 2, 18, 14, strokePaint(SK_ColorBLACK, 1));
    EXPECT_NEAR(thick.alphaSum(), 180, 6);
}

TEST(SkCanvasCoverageTest, AntiAliasedEdgesBlendAliasedEdgesSnap) {
    Raster aa(40, 40);
    aa.canvas()->drawRect(SkRect::MakeLTRB(10.5f, 10, 30, 30), fillPaint(SK_ColorBLACK, true));
    // The edge at 10.5 covers half of pixel 10, which is 127.5 out of 255.
    EXPECT_NEAR(aa.alpha(10, 20), 128, 2);
    EXPECT_EQ(aa.alpha(11, 20), 255);
    EXPECT_EQ(aa.alpha(9, 20), 0);

    Raster hard(40, 40);
    hard.canvas()->drawRect(SkRect::MakeLTRB(10.5f, 10, 30, 30), fillPaint(SK_ColorBLACK, false));
    EXPECT_TRUE(hard.onlyHardEdges());
    // Pixel 10 has its centre exactly on the edge, so it is not checked by value; pixel 11 is the
    // first that must be filled.
    EXPECT_EQ(hard.alpha(11, 20), 255);
}

TEST(SkCanvasCoverageTest, StrokesJoinsAndDrawPoints) {
    // A width-4 square outline around (10,10)-(30,30) with miter joins covers
    // the 24 x 24 square minus the 16 x 16 hole.
    Raster outline(40, 40);
    // The stroke reaches 2 to either side of the outline, so it spans 8 to 32 outside and leaves
    // 12 to 28 open.
    outline.canvas()->drawRect(SkRect::MakeLTRB(10, 10, 30, 30), strokePaint(SK_ColorBLACK, 4));
    EXPECT_NEAR(outline.alphaSum(), 24 * 24 - 16 * 16, 1);

    // Lines mode: each pair is its own segment; nothing joins them.
    Raster lines(32, 32);
    const SkPoint pts[] = {{5, 5}, {25, 5}, {5, 15}, {25, 15}};
    lines.canvas()->drawPoints(SkCanvas::kLines_PointMode, 4, pts, strokePaint(SK_ColorBLACK, 2, false));
    EXPECT_EQ(lines.alpha(15, 4), 255);
    EXPECT_EQ(lines.alpha(15, 15), 255);
    // A line from the end of the first segment to the start of the second would pass through (15,
    // 10), and one joining the two left ends would cover (4, 10).
    EXPECT_EQ(lines.alpha(15, 10), 0);
    EXPECT_EQ(lines.alpha(4, 10), 0);
    // Two segments, 20 long and 2 wide, make 80 pixels; butt caps add nothing at the ends.
    EXPECT_NEAR(lines.alphaSum(), 2 * 20 * 2, 0.5);
}

TEST(SkCanvasClipTest, IntersectAndDifference) {
    struct Case {
        const char* name;
        std::function<void(SkCanvas*)> clip;
        // The points are pixel indices. A rectangle from 10 to 30 holds pixels 10 to 29, so (29,
        // 29) is inside and (30, 20) is the first one outside.
        std::vector<SkIPoint> painted;
        std::vector<SkIPoint> untouched;
    };
    const Case cases[] = {
        {"intersect rect", [](SkCanvas* c) { c->clipRect(SkRect::MakeLTRB(10, 10, 30, 30)); },
         {{10, 10}, {29, 29}}, {{9, 20}, {30, 20}, {5, 5}}},
        {"difference rect", [](SkCanvas* c) { c->clipRect(SkRect::MakeLTRB(10, 10, 30, 30), SkClipOp::kDifference); },
         {{9, 20}, {30, 20}, {5, 5}}, {{10, 10}, {29, 29}}},
        {"intersect then difference circle",
         [](SkCanvas* c) {
             c->clipRect(SkRect::MakeLTRB(10, 10, 50, 50));
             // The circle is cut out of the rectangle set before it. (25, 33) lies about 6 from
             // the centre and so in the hole, (12, 12) is in the rectangle but clear of the
             // circle, and (5, 30) misses the rectangle.
             c->clipPath(SkPath::Circle(30, 30, 10), SkClipOp::kDifference, true);
         },
         {{12, 12}, {45, 30}}, {{30, 30}, {25, 33}, {55, 55}, {5, 30}}},
        {"inverse-filled path keeps the outside",
         [](SkCanvas* c) {
             SkPath hole = SkPath::Rect(SkRect::MakeLTRB(20, 20, 40, 40));
             // With the fill inverted the path contains everything except the square, so
             // intersecting with it acts like a difference.
             hole.toggleInverseFillType();
             c->clipPath(hole);
         },
         {{10, 10}, {50, 30}}, {{30, 30}}},
        {"two intersections", [](SkCanvas* c) {
             c->clipRect(SkRect::MakeLTRB(0, 0, 30, 30));
             // Successive clips narrow the area: 0 to 30 and 20 to 60 share just 20 to 30. (10,
             // 10) is in the first alone and (40, 40) in the second alone.
             c->clipRRect(SkRRect::MakeRectXY(SkRect::MakeLTRB(20, 20, 60, 60), 2, 2));
         },
         {{25, 25}}, {{10, 10}, {40, 40}}},
    };
    for (const Case& c : cases) {
        Raster r(64, 64);
        c.clip(r.canvas());
        // drawPaint fills whatever the clip allows, so the pixels show the clip itself.
        r.canvas()->drawPaint(fillPaint(SK_ColorBLACK));
        for (SkIPoint p : c.painted) EXPECT_EQ(r.alpha(p.fX, p.fY), 255) << c.name << " at " << p.fX << "," << p.fY;
        for (SkIPoint p : c.untouched) EXPECT_EQ(r.alpha(p.fX, p.fY), 0) << c.name << " at " << p.fX << "," << p.fY;
    }
}

TEST(SkCanvasClipTest, AntiAliasedClipEdgesBlend) {
    for (bool aa : {true, false}) {
        Raster r(40, 40);
        r.canvas()->clipRect(SkRect::MakeLTRB(10.5f, 0, 40, 40), aa);
        r.canvas()->drawColor(SK_ColorBLACK);
        if (aa) {
            EXPECT_NEAR(r.alpha(10, 5), 128, 2);
        } else {
            // Pixel 10's centre lies on the clip edge, so either outcome is accepted as long as it
            // is not a partial one.
            EXPECT_TRUE(r.onlyHardEdges());
        }
        EXPECT_EQ(r.alpha(11, 5), 255);
        EXPECT_EQ(r.alpha(9, 5), 0);
    }
    // Difference clips blend their edges the same way.
    Raster r(40, 40);
    // Removing 0 to 10.5 leaves the right half of pixel 10, hence the same 128 as in the
    // intersecting case.
    r.canvas()->clipRect(SkRect::MakeLTRB(0, 0, 10.5f, 40), SkClipOp::kDifference, true);
    r.canvas()->drawColor(SK_ColorBLACK);
    EXPECT_NEAR(r.alpha(10, 5), 128, 2);
}

TEST(SkCanvasStateTest, SaveRestoreMatrixAndClip) {
    Raster r(40, 40);
    SkCanvas* canvas = r.canvas();
    EXPECT_EQ(canvas->getSaveCount(), 1);
    // save returns the count from before it, which is the value to hand to restoreToCount to undo
    // it.
    EXPECT_EQ(canvas->save(), 1);
    canvas->translate(10, 10);
    // The clip is given in local coordinates: 0 to 10 after the translation is 10 to 20 on the
    // device.
    canvas->clipRect(SkRect::MakeWH(10, 10));
    EXPECT_EQ(canvas->getLocalToDevice().asM33(), SkMatrix::Translate(10, 10));
    EXPECT_EQ(canvas->getDeviceClipBounds(), SkIRect::MakeLTRB(10, 10, 20, 20));
    // In device space this rectangle is 0 to 40 and covers the whole raster, so only the clip can
    // hold it back.
    canvas->drawRect(SkRect::MakeLTRB(-10, -10, 30, 30), fillPaint(SK_ColorBLUE));
    canvas->restore();

    EXPECT_EQ(canvas->getSaveCount(), 1);
    EXPECT_TRUE(canvas->getLocalToDevice().asM33().isIdentity());
    EXPECT_EQ(canvas->getDeviceClipBounds(), SkIRect::MakeWH(40, 40));
    canvas->drawRect(SkRect::MakeLTRB(0, 0, 5, 5), fillPaint(SK_ColorRED));
    EXPECT_EQ(r.at(2, 2).r, 255);       // at the origin: the translation is gone
    EXPECT_EQ(r.alpha(25, 25), 0);      // the clip held while it was set
    EXPECT_EQ(r.at(15, 15).b, 255);

    // A restore with nothing saved is ignored; restoreToCount stops at 1.
    canvas->restore();
    canvas->save();
    // A layer counts as a save too, so the count goes from 1 to 2, 3 and 4. Going back to 2 ends
    // the layer along with the innermost save.
    canvas->saveLayerAlpha(nullptr, 100);
    canvas->save();
    EXPECT_EQ(canvas->getSaveCount(), 4);
    canvas->restoreToCount(2);
    EXPECT_EQ(canvas->getSaveCount(), 2);
    canvas->restoreToCount(-5);
    EXPECT_EQ(canvas->getSaveCount(), 1);
}

TEST(SkCanvasStateTest, MatrixOperationsMoveDrawing) {
    Raster r(64, 64);
    SkCanvas* canvas = r.canvas();
    // With y pointing down, 90 degrees turns clockwise. The bar from x 36 to 56 and y 30 to 34
    // ends up at x 30 to 34 and y 36 to 56, so (46, 32), inside it before the turn, stays empty.
    canvas->rotate(90, 32, 32);
    canvas->drawRect(SkRect::MakeLTRB(36, 30, 56, 34), fillPaint(SK_ColorBLACK, false));
    // The bar to the right of the centre now hangs below it.
    EXPECT_EQ(r.alpha(32, 46), 255);
    EXPECT_EQ(r.alpha(46, 32), 0);

    canvas->resetMatrix();
    canvas->concat(SkMatrix::Scale(2, 2));
    // Scaled by 2, the unit square covers 2 to 4. Had the rotation survived resetMatrix, it would
    // have landed elsewhere.
    canvas->drawRect(SkRect::MakeLTRB(1, 1, 2, 2), fillPaint(SK_ColorBLACK, false));
    EXPECT_EQ(r.alpha(3, 3), 255);
    EXPECT_EQ(r.alpha(1, 1), 0);
}

TEST(SkCanvasStateTest, DegenerateInputDrawsNothing) {
    Raster r(32, 32);
    SkCanvas* canvas = r.canvas();
    canvas->save();
    // Scaling x by 0 flattens everything to no width. The save and restore keep this matrix away
    // from the calls below, which would otherwise draw nothing for the wrong reason.
    canvas->scale(0, 1);
    canvas->drawRect(SkRect::MakeWH(30, 30), fillPaint(SK_ColorBLACK));
    canvas->restore();
    canvas->drawCircle(10, 10, -3, fillPaint(SK_ColorBLACK));
    canvas->drawRect(SkRect::MakeLTRB(0, 0, NAN, 10), fillPaint(SK_ColorBLACK));
    canvas->drawPath(SkPath().moveTo(0, 0).lineTo(INFINITY, 5).lineTo(3, 9), fillPaint(SK_ColorBLACK));
    canvas->drawArc(SkRect::MakeWH(20, 20), 0, 0, true, fillPaint(SK_ColorBLACK));
    canvas->drawPoints(SkCanvas::kLines_PointMode, 0, nullptr, fillPaint(SK_ColorBLACK));
    // One exact sum covers all the calls above, so a single stray pixel from one of them fails
    // here.
    EXPECT_EQ(r.alphaSum(), 0);
    // Huge but finite geometry is clipped, not a crash.
    canvas->drawRect(SkRect::MakeLTRB(-1e30f, -1e30f, 1e30f, 1e30f), fillPaint(SK_ColorBLACK));
    EXPECT_EQ(r.alpha(16, 16), 255);
}

TEST(SkCanvasLayerTest, LayerAlphaAppliesToTheGroup) {
    // Two overlapping opaque squares in a half-transparent layer: the overlap
    // is no darker than the rest, unlike two half-transparent squares.
    Raster layered(40, 40);
    layered.canvas()->saveLayerAlpha(nullptr, 128);
    layered.canvas()->drawRect(SkRect::MakeLTRB(0, 0, 20, 20), fillPaint(SK_ColorBLACK));
    layered.canvas()->drawRect(SkRect::MakeLTRB(10, 10, 30, 30), fillPaint(SK_ColorBLACK));
    // The squares meet at full opacity inside the layer; the alpha of 128 is applied once, when
    // restore puts the layer onto the canvas.
    layered.canvas()->restore();
    EXPECT_NEAR(layered.alpha(5, 5), 128, 1);
    EXPECT_NEAR(layered.alpha(15, 15), 128, 1);

    Raster direct(40, 40);
    direct.canvas()->drawRect(SkRect::MakeLTRB(0, 0, 20, 20), fillPaint(0x80000000));
    direct.canvas()->drawRect(SkRect::MakeLTRB(10, 10, 30, 30), fillPaint(0x80000000));
    // The second square adds its 128 and lets 127/255 of the first show through: 128 + 63 = 191.
    EXPECT_NEAR(direct.alpha(15, 15), 128 + 128 * 127 / 255, 2);

    // Nested layers multiply; a layer paint's alpha does the same as saveLayerAlpha.
    Raster nested(40, 40);
    SkPaint half;
    half.setAlphaf(0.5f);
    nested.canvas()->saveLayer(nullptr, &half);
    nested.canvas()->saveLayerAlphaf(nullptr, 0.5f);
    nested.canvas()->drawColor(SK_ColorBLACK);
    nested.canvas()->restore();
    nested.canvas()->restore();
    // Two halves leave a quarter of 255, about 64. Both restores have to run before the colour
    // reaches the raster.
    EXPECT_NEAR(nested.alpha(20, 20), 64, 1);
}

TEST(SkCanvasBlendTest, SrcReplacesClearClearsSrcOverComposites) {
    struct Case {
        SkBlendMode mode;
        // Premultiplied values: full red at alpha 64 is stored as 64. For kSrcOver the blue keeps
        // 255 - 64 = 191 and the alpha returns to 64 + 191 = 255.
        skia_test::Pixel expected;
    };
    // Background opaque blue; the source is red at alpha 64.
    const Case cases[] = {
        {SkBlendMode::kSrc, {64, 0, 0, 64}},
        {SkBlendMode::kClear, {0, 0, 0, 0}},
        {SkBlendMode::kSrcOver, {64, 0, 255 - 64, 255}},
    };
    for (const Case& c : cases) {
        Raster r(16, 16);
        r.canvas()->drawColor(SK_ColorBLUE);
        SkPaint paint = fillPaint(SkColorSetARGB(64, 255, 0, 0));
        paint.setBlendMode(c.mode);
        r.canvas()->drawRect(SkRect::MakeLTRB(4, 4, 12, 12), paint);
        const skia_test::Pixel p = r.at(8, 8);
        EXPECT_NEAR(p.r, c.expected.r, 1) << int(c.mode);
        EXPECT_NEAR(p.g, c.expected.g, 1) << int(c.mode);
        EXPECT_NEAR(p.b, c.expected.b, 1) << int(c.mode);
        EXPECT_NEAR(p.a, c.expected.a, 1) << int(c.mode);
        // Modes that erase or replace must still act only where the shape has coverage.
        EXPECT_EQ(r.at(1, 1).b, 255) << "outside the shape stays " << int(c.mode);
    }
    // kSrc through a clip replaces only inside it.
    Raster r(16, 16);
    r.canvas()->drawColor(SK_ColorBLUE);
    r.canvas()->clipRect(SkRect::MakeLTRB(0, 0, 8, 16));
    // Under source-over a transparent colour would change nothing; kSrc writes its zeros over the
    // blue.
    r.canvas()->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    EXPECT_EQ(r.alpha(4, 4), 0);
    EXPECT_EQ(r.alpha(12, 4), 255);
}

class SkCanvasByteOrderTest : public ::testing::TestWithParam<SkColorType> {};

TEST_P(SkCanvasByteOrderTest, PremultipliedPixelsRoundTrip) {
    const SkColorType ct = GetParam();
    Raster r(8, 8, ct);
    r.canvas()->drawColor(SkColorSetARGB(128, 200, 100, 50));
    // Premultiplied: each channel times 128/255, in the colour type's byte order.
    const int red = 100, green = 50, blue = 25;
    const bool rgba = ct == kRGBA_8888_SkColorType;
    EXPECT_NEAR(r.byte(3, 3, 0), rgba ? red : blue, 1);
    EXPECT_NEAR(r.byte(3, 3, 1), green, 1);
    EXPECT_NEAR(r.byte(3, 3, 2), rgba ? blue : red, 1);
    EXPECT_EQ(r.byte(3, 3, 3), 128);

    // Reading back unpremultiplied in either order recovers the colour.
    for (SkColorType dstType : {kRGBA_8888_SkColorType, kBGRA_8888_SkColorType}) {
        uint8_t px[4];
        // Reads one pixel at (3, 3) with a row length of 4 bytes. Skia divides the alpha back out:
        // 100 x 255/128 is about 199. One step in a stored channel is about two steps here, hence
        // the wider tolerances.
        ASSERT_TRUE(r.surface()->readPixels(SkImageInfo::Make(1, 1, dstType, kUnpremul_SkAlphaType), px, 4, 3, 3));
        const bool dstRgba = dstType == kRGBA_8888_SkColorType;
        EXPECT_NEAR(px[dstRgba ? 0 : 2], 200, 2);
        EXPECT_NEAR(px[1], 100, 2);
        EXPECT_NEAR(px[dstRgba ? 2 : 0], 50, 3);
        EXPECT_EQ(px[3], 128);
    }
}

INSTANTIATE_TEST_SUITE_P(BothOrders, SkCanvasByteOrderTest,
                         ::testing::Values(kRGBA_8888_SkColorType, kBGRA_8888_SkColorType));

}  // namespace
