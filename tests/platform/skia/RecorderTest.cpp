// The canvas recorder: what a painter asks of a canvas, logged with the
// canvas state in force, whether or not the drawing reaches the pixels.

#include "SkiaTestSupport.h"

#include "platform/skia/core/SkCanvasRecorder.h"
#include "platform/skia/core/SkFont.h"
#include "platform/skia/effects/SkDashPathEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = SkDrawCall::Kind;
using skia_test::fillPaint;
using skia_test::Raster;
using skia_test::strokePaint;

// Compares all four bytes of each pixel exactly, with no tolerance. The loops run over a's size,
// so b must be at least as large.
bool samePixels(const Raster& a, const Raster& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            for (int i = 0; i < 4; ++i) {
                if (a.byte(x, y, i) != b.byte(x, y, i)) return false;
            }
        }
    }
    return true;
}

// Works as a test for drawing because an untouched raster is fully transparent, so its alpha sum
// is zero.
bool anyPixelDrawn(const Raster& r) { return r.alphaSum() > 0; }

TEST(SkCanvasRecorderTest, EachDrawCallKeepsItsGeometryPaintAndMatrix) {
    // Every call is made under translate(10, 20) then scale(2, 3), so each
    // logged matrix must be that product, whatever the call.
    const SkMatrix expected = SkMatrix::Translate(10, 20) * SkMatrix::Scale(2, 3);
    const SkPaint red = fillPaint(SK_ColorRED);
    // Each row pairs a call with the kind it must be logged as, a check of the fields that kind
    // fills, and the bounds expected before the matrix is applied. The draw lambdas hold red by
    // reference, so it must outlive the table.
    struct Case {
        const char* name;
        std::function<void(SkCanvas*)> draw;
        Kind kind;
        std::function<void(const SkDrawCall&)> check;
        SkRect localBounds;
    };
    const Case cases[] = {
        {"rect", [&](SkCanvas* c) { c->drawRect(SkRect::MakeXYWH(1, 2, 3, 4), red); }, Kind::kDrawRect,
         [](const SkDrawCall& call) { EXPECT_EQ(call.rect, SkRect::MakeXYWH(1, 2, 3, 4)); },
         SkRect::MakeXYWH(1, 2, 3, 4)},
        {"oval", [&](SkCanvas* c) { c->drawOval(SkRect::MakeLTRB(0, 0, 8, 4), red); }, Kind::kDrawOval,
         [](const SkDrawCall& call) { EXPECT_EQ(call.rect, SkRect::MakeLTRB(0, 0, 8, 4)); },
         SkRect::MakeLTRB(0, 0, 8, 4)},
        {"rounded rect",
         [&](SkCanvas* c) { c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeWH(10, 6), 2, 2), red); }, Kind::kDrawRRect,
         [](const SkDrawCall& call) { EXPECT_EQ(call.rrect.rect(), SkRect::MakeWH(10, 6)); },
         SkRect::MakeWH(10, 6)},
        {"circle", [&](SkCanvas* c) { c->drawCircle(5, 6, 2, red); }, Kind::kDrawCircle,
         [](const SkDrawCall& call) {
             // Centre (5, 6) and radius 2 give the bounds 3 to 7 by 4 to 8 below.
             EXPECT_EQ(call.center, (SkPoint{5, 6}));
             EXPECT_EQ(call.radius, 2);
         },
         SkRect::MakeLTRB(3, 4, 7, 8)},
        {"arc", [&](SkCanvas* c) { c->drawArc(SkRect::MakeWH(10, 10), 30, 120, true, red); }, Kind::kDrawArc,
         [](const SkDrawCall& call) {
             // The bounds expected for an arc are those of its whole oval, although the sweep
             // covers just 120 degrees.
             EXPECT_EQ(call.startAngle, 30);
             EXPECT_EQ(call.sweepAngle, 120);
             EXPECT_TRUE(call.useCenter);
         },
         SkRect::MakeWH(10, 10)},
        {"line", [&](SkCanvas* c) { c->drawLine(1, 2, 7, 5, red); }, Kind::kDrawLine,
         [](const SkDrawCall& call) { EXPECT_EQ(call.points, (std::vector<SkPoint>{{1, 2}, {7, 5}})); },
         SkRect::MakeLTRB(1, 2, 7, 5)},
        {"path",
         [&](SkCanvas* c) { c->drawPath(SkPath().moveTo(0, 0).lineTo(4, 0).lineTo(4, 9).close(), red); },
         Kind::kDrawPath, [](const SkDrawCall& call) { EXPECT_EQ(call.path.countPoints(), 3); },
         SkRect::MakeLTRB(0, 0, 4, 9)},
        {"polygon points",
         [&](SkCanvas* c) {
             // This array is gone when the lambda returns, and the check runs later, so the log
             // has to hold its own copy of the points.
             const SkPoint pts[] = {{0, 0}, {2, 5}, {6, 1}};
             c->drawPoints(SkCanvas::kPolygon_PointMode, 3, pts, red);
         },
         Kind::kDrawPoints,
         [](const SkDrawCall& call) {
             EXPECT_EQ(call.pointMode, SkCanvas::kPolygon_PointMode);
             EXPECT_EQ(call.points.size(), 3u);
         },
         SkRect::MakeLTRB(0, 0, 6, 5)},
        {"paint", [&](SkCanvas* c) { c->drawPaint(red); }, Kind::kDrawPaint, [](const SkDrawCall&) {},
         SkRect::MakeEmpty()},
    };
    for (const Case& c : cases) {
        // Names the row in failures raised inside the check lambdas, which do not know which case
        // they belong to.
        SCOPED_TRACE(c.name);
        SkCanvasRecorder recorder(64, 64);
        SkCanvas* canvas = recorder.canvas();
        canvas->translate(10, 20);
        canvas->scale(2, 3);
        c.draw(canvas);
        // The translate and scale before the draw are not logged as calls; they appear through the
        // matrix stored with the draw.
        ASSERT_EQ(recorder.calls().size(), 1u);
        const SkDrawCall& call = recorder.calls()[0];
        EXPECT_EQ(call.kind, c.kind) << call.name();
        EXPECT_TRUE(call.isDraw());
        EXPECT_EQ(call.matrix, expected);
        EXPECT_TRUE(call.hasPaint);
        EXPECT_EQ(call.paint.getColor(), SK_ColorRED);
        c.check(call);
        EXPECT_EQ(call.localBounds(), c.localBounds);
        // For the rectangle, x maps to 2x + 10 and y to 3y + 20, so 1 to 4 by 2 to 6 becomes 12 to
        // 18 by 26 to 38.
        EXPECT_EQ(call.deviceBounds(), expected.mapRect(c.localBounds));
    }
}

TEST(SkCanvasRecorderTest, ThePaintIsCopiedWithItsEffects) {
    // A painter's paint may die right after the call: the log holds its own
    // copy, with the effect objects shared.
    SkCanvasRecorder recorder(32, 32);
    const SkScalar intervals[] = {3, 1};
    {
        // The inner scope destroys the paint before the log is read, so a log that kept just a
        // pointer to it would fail here.
        SkPaint paint = strokePaint(0x80112233, 2.5f);
        paint.setPathEffect(SkDashPathEffect::Make(intervals, 2, 0));
        recorder.canvas()->drawLine(0, 0, 10, 10, paint);
    }
    const SkPaint& logged = recorder.calls().at(0).paint;
    EXPECT_EQ(logged.getColor(), 0x80112233u);
    EXPECT_EQ(logged.getStyle(), SkPaint::kStroke_Style);
    EXPECT_EQ(logged.getStrokeWidth(), 2.5f);
    ASSERT_NE(logged.getPathEffect(), nullptr);
    // Passing null asks for the type of the effect alone, without its intervals.
    EXPECT_EQ(logged.getPathEffect()->asADash(nullptr), SkPathEffect::kDash_DashType);
}

TEST(SkCanvasRecorderTest, ConvenienceCallsAreLoggedInCanonicalForm) {
    SkCanvasRecorder recorder(32, 32);
    SkCanvas* canvas = recorder.canvas();
    const SkPaint paint = fillPaint(SK_ColorBLUE);
    canvas->drawPoint(3, 4, paint);
    canvas->drawRoundRect(SkRect::MakeWH(8, 8), 2, 2, paint);
    canvas->drawIRect(SkIRect::MakeXYWH(1, 1, 2, 2), paint);
    canvas->clear(SK_ColorGREEN);
    canvas->drawColor(SK_ColorWHITE);
    canvas->drawString("Mix", 4, 20, SkFont(nullptr, 12), paint);

    const std::vector<SkDrawCall>& calls = recorder.calls();
    ASSERT_EQ(calls.size(), 6u);
    // A single point is logged as a point list of length one, so a reader of the log has one kind
    // to handle for both.
    EXPECT_EQ(calls[0].kind, Kind::kDrawPoints);
    EXPECT_EQ(calls[0].pointMode, SkCanvas::kPoints_PointMode);
    EXPECT_EQ(calls[0].points, (std::vector<SkPoint>{{3, 4}}));
    EXPECT_EQ(calls[1].kind, Kind::kDrawRRect);
    EXPECT_EQ(calls[1].rrect.getSimpleRadii(), (SkVector{2, 2}));
    EXPECT_EQ(calls[2].kind, Kind::kDrawRect);
    EXPECT_EQ(calls[2].rect, SkRect::MakeXYWH(1, 1, 2, 2));
    EXPECT_EQ(calls[3].kind, Kind::kDrawColor);
    // clear and drawColor share a kind and are told apart by blend mode: kSrc replaces what is
    // there, while kSrcOver blends over it.
    EXPECT_EQ(calls[3].blendMode, SkBlendMode::kSrc);
    EXPECT_EQ(calls[3].color.toSkColor(), SK_ColorGREEN);
    EXPECT_EQ(calls[4].blendMode, SkBlendMode::kSrcOver);
    EXPECT_EQ(calls[5].kind, Kind::kDrawTextBlob);
    EXPECT_EQ(calls[5].text, "Mix");
    EXPECT_EQ(calls[5].origin, (SkPoint{4, 20}));
}

TEST(SkCanvasRecorderTest, SavesLayersRestoresAndClipsAreLoggedWithTheStateInForce) {
    SkCanvasRecorder recorder(100, 80);
    SkCanvas* canvas = recorder.canvas();
    canvas->save();                                                        // 0
    canvas->clipRect(SkRect::MakeLTRB(10, 10, 50, 40), SkClipOp::kIntersect, true);  // 1
    canvas->saveLayerAlpha(nullptr, 128);                                  // 2
    const SkRect hint = SkRect::MakeWH(5, 5);
    canvas->saveLayer(&hint, nullptr);                                     // 3
    canvas->drawRect(SkRect::MakeWH(100, 100), fillPaint(SK_ColorBLACK));  // 4
    // The count starts at 1, and the save and two layers raise it to 4. Going back to 1 is logged
    // as three separate restores, not as one call.
    canvas->restoreToCount(1);                                             // 5, 6, 7
    canvas->drawRect(SkRect::MakeWH(100, 100), fillPaint(SK_ColorBLACK));  // 8

    const std::vector<SkDrawCall>& calls = recorder.calls();
    const std::vector<Kind> kinds = {Kind::kSave,      Kind::kClipRect, Kind::kSaveLayer,
                                     Kind::kSaveLayer, Kind::kDrawRect, Kind::kRestore,
                                     Kind::kRestore,   Kind::kRestore,  Kind::kDrawRect};
    ASSERT_EQ(calls.size(), kinds.size());
    // Each entry is the count before its call takes effect: the first save is logged at 1, and the
    // three restores at 4, 3 and 2.
    const int saveCounts[] = {1, 2, 2, 3, 4, 4, 3, 2, 1};
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, kinds[i]) << calls[i].name();
        EXPECT_EQ(calls[i].saveCount, saveCounts[i]);
    }
    EXPECT_EQ(calls[1].clipOp, SkClipOp::kIntersect);
    EXPECT_TRUE(calls[1].antiAlias);
    EXPECT_EQ(calls[1].deviceClipBounds, SkIRect::MakeWH(100, 80));  // the clip before this one
    EXPECT_TRUE(calls[2].hasPaint);
    // The alpha given to saveLayerAlpha is carried by a paint, whereas the plain saveLayer with a
    // null paint logs none.
    EXPECT_EQ(calls[2].paint.getAlpha(), 128);
    EXPECT_FALSE(calls[2].hasBounds);
    EXPECT_FALSE(calls[3].hasPaint);
    ASSERT_TRUE(calls[3].hasBounds);
    EXPECT_EQ(calls[3].rect, hint);
    // The layer's bounds are a hint and do not narrow the clip: a 5 by 5 clip at the origin would
    // leave nothing of the 10 to 50 by 10 to 40 area.
    EXPECT_EQ(calls[4].deviceClipBounds, SkIRect::MakeLTRB(10, 10, 50, 40));
    EXPECT_EQ(calls[8].deviceClipBounds, SkIRect::MakeWH(100, 80));
    EXPECT_EQ(recorder.count(Kind::kRestore), 3);
    // draws() keeps the two rectangles and drops the saves, layers, clip and restores.
    EXPECT_EQ(recorder.draws().size(), 2u);
}

/** A small scene with a clip, a layer, a blur-free stroke and text-free shapes. */
void drawScene(SkCanvas* canvas) {
    canvas->drawColor(0xFFF0F0F0);
    // The save and the layer are both closed before the function returns, so the caller gets the
    // canvas back with its matrix, clip and save count unchanged. The last shape relies on this,
    // as it is drawn without the translation and clip.
    canvas->save();
    canvas->translate(4.5f, 3.25f);
    canvas->clipRect(SkRect::MakeLTRB(0, 0, 40, 30), true);
    canvas->saveLayerAlpha(nullptr, 100);
    canvas->drawCircle(20, 15, 12, fillPaint(0xFF3366CC));
    canvas->restore();
    canvas->drawLine(0, 0, 60, 40, strokePaint(0xFF000000, 1.5f));
    canvas->restore();
    canvas->drawRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(30, 20, 25, 15), 4, 4), fillPaint(0xC0CC3300));
}

TEST(SkCanvasRecorderTest, RecordAndDrawLeavesThePixelsAsWithoutARecorder) {
    Raster plain(64, 48), recorded(64, 48);
    drawScene(plain.canvas());
    {
        // The recorder attaches to a canvas that already exists and goes out of scope before the
        // pixels are compared, so attaching, recording and detaching are all covered by the
        // comparison.
        SkCanvasRecorder recorder(recorded.canvas());
        drawScene(recorded.canvas());
        // The four draws are the background colour, the circle, the line and the rounded
        // rectangle.
        EXPECT_EQ(recorder.draws().size(), 4u);
    }
    EXPECT_TRUE(anyPixelDrawn(plain));
    EXPECT_TRUE(samePixels(plain, recorded));
}

TEST(SkCanvasRecorderTest, RecordOnlyLeavesThePixelsAloneButKeepsTheCanvasState) {
    Raster raster(64, 48);
    SkCanvasRecorder recorder(raster.canvas(), SkCanvasRecorder::Mode::kRecordOnly);
    SkCanvas* canvas = raster.canvas();
    drawScene(canvas);
    EXPECT_FALSE(anyPixelDrawn(raster));
    // Saves, restores and matrix changes must still act on the canvas in this mode; skipping them
    // along with the drawing would break the painter's later calls.
    EXPECT_EQ(canvas->getSaveCount(), 1);
    EXPECT_EQ(canvas->getTotalMatrix(), SkMatrix());
    // The layer became a plain save: the circle inside it still sees the
    // translation and the clip of the enclosing save.
    const std::vector<SkDrawCall> draws = recorder.draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[1].kind, Kind::kDrawCircle);
    EXPECT_EQ(draws[1].matrix, SkMatrix::Translate(4.5f, 3.25f));
    // The clip of 40 by 30 moved by (4.5, 3.25) spans 4.5 to 44.5 by 3.25 to 33.25, and rounding
    // outwards gives 4, 3, 45, 34.
    EXPECT_EQ(draws[1].deviceClipBounds, SkIRect::MakeLTRB(4, 3, 45, 34));
    // One to start with, one for the save and one for the plain save standing in for the layer.
    EXPECT_EQ(draws[1].saveCount, 3);
}

TEST(SkCanvasRecorderTest, RecordersNestAndDetach) {
    Raster raster(32, 32);
    SkCanvas* canvas = raster.canvas();
    const SkPaint paint = fillPaint(SK_ColorBLACK);
    SkCanvasRecorder outer(canvas);
    canvas->drawRect(SkRect::MakeWH(1, 1), paint);
    {
        // While the inner recorder lives it receives the calls alone: the 2 by 2 rectangle does
        // not reach outer's log. Its destruction hands the canvas back to outer.
        SkCanvasRecorder inner(canvas, SkCanvasRecorder::Mode::kRecordOnly);
        canvas->drawRect(SkRect::MakeWH(2, 2), paint);
        EXPECT_EQ(inner.calls().size(), 1u);
    }
    canvas->drawRect(SkRect::MakeWH(3, 3), paint);
    ASSERT_EQ(outer.calls().size(), 2u);
    EXPECT_EQ(outer.calls()[1].rect, SkRect::MakeWH(3, 3));
    // Clearing empties the log but leaves the recorder attached, so the next rectangle is logged
    // as its first call.
    outer.clear();
    EXPECT_TRUE(outer.calls().empty());
    canvas->drawRect(SkRect::MakeWH(4, 4), paint);
    EXPECT_EQ(outer.calls().size(), 1u);
}

TEST(SkCanvasRecorderTest, DrawingOneSurfaceOntoAnotherIsLogged) {
    Raster source(20, 10), target(64, 64);
    // Drawn on the source's canvas before the recorder is attached to the target, so it is not
    // among the two calls counted below.
    source.canvas()->drawColor(SK_ColorRED);
    SkCanvasRecorder recorder(target.canvas());
    target.canvas()->scale(2, 2);
    SkPaint half;
    half.setAlphaf(0.5f);
    source.surface()->draw(target.canvas(), 3, 4, &half);
    source.surface()->draw(target.canvas(), 0, 0);
    ASSERT_EQ(recorder.calls().size(), 2u);
    const SkDrawCall& call = recorder.calls()[0];
    EXPECT_EQ(call.kind, Kind::kDrawSurface);
    // The logged rectangle is the position plus the source's size of 20 by 10, in units before the
    // scale. Doubling all four numbers gives the device bounds.
    EXPECT_EQ(call.rect, SkRect::MakeXYWH(3, 4, 20, 10));
    EXPECT_EQ(call.deviceBounds(), SkRect::MakeXYWH(6, 8, 40, 20));
    EXPECT_TRUE(call.hasPaint);
    // The second draw passed no paint, and the log keeps that apart from a default paint.
    EXPECT_FALSE(recorder.calls()[1].hasPaint);
    EXPECT_GT(target.alpha(10, 10), 0);  // drawn as well
}

}  // namespace
