// One editor frame's worth of drawing into a 1244 x 692 surface (the editor's
// 622 x 346 units at scale 2): about 100 anti-aliased filled and stroked
// paths, two blurs, a gradient and layers. The frame time is compared with
// the 4.17 ms budget of a sketch element (a quarter of a 60 Hz frame).

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkSurface.h"
#include "platform/skia/effects/SkBlurMask.h"
#include "platform/skia/effects/SkDashPathEffect.h"
#include "platform/skia/effects/SkGradientShader.h"
#include "platform/skia/effects/SkImageFilters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The size is the 622 x 346 editor area doubled, so it goes with the scale(2, 2) calls and the
// literal 622 and 346 edges used for drawing below. Changing one without the others leaves part of
// the surface empty or draws past its edge.
constexpr int kWidth = 1244, kHeight = 692;
// Only reported as a counter next to the measured time; a slower frame does not fail the run.
constexpr double kBudgetMs = 4.17;

SkPaint aaPaint(SkColor color) {
    SkPaint p;
    p.setAntiAlias(true);
    p.setColor(color);
    return p;
}

// A label-like outline made of quadratic curves, like the drawing data's glyph shapes.
SkPath labelPath(float x, float y) {
    SkPath path;
    // Each letter is a closed contour 6 units wide on a 7 unit pitch, so a label spans 5 * 7 + 6 =
    // 41 units. All six share one path and are filled by a single drawPath.
    for (int letter = 0; letter < 6; ++letter) {
        const float lx = x + letter * 7;
        path.moveTo(lx, y + 10);
        path.quadTo(lx + 1, y, lx + 3, y);
        path.quadTo(lx + 6, y, lx + 6, y + 5);
        path.quadTo(lx + 6, y + 10, lx + 3, y + 10);
        path.close();
    }
    return path;
}

// Holds the shaders, filters and label paths, which are built once before timing starts. draw() is
// const and only reads them, so the measured time includes making paints but not making these
// effects.
struct Frame {
    std::vector<SkPath> labels;
    sk_sp<SkShader> gradient;
    sk_sp<SkMaskFilter> toolbarShadow;
    sk_sp<SkMaskFilter> controlShadow;
    sk_sp<SkImageFilter> buttonShadow;
    sk_sp<SkPathEffect> dash;

    Frame() {
        // Integer division gives six columns and five rows: i = 29 lands in column 5, row 4, at
        // (420, 280). Its label ends at y = 290, just above the gradient band.
        for (int i = 0; i < 30; ++i) labels.push_back(labelPath(20.0f + (i % 6) * 80, 40.0f + (i / 6) * 60));
        // These points are in the same coordinates as the band that draw() fills from y = 300 to
        // 346, so moving the band means moving them too.
        const SkPoint pts[2] = {{0, 300}, {0, 346}};
        const SkColor colors[2] = {0xFF2B3A4A, 0xFF101820};
        gradient = SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp);
        toolbarShadow = SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(5));
        controlShadow = SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(6));
        // With a zero offset the shadow forms an even halo around the buttons instead of falling
        // to one side.
        buttonShadow = SkImageFilters::DropShadow(0, 0, SkBlurMask::ConvertRadiusToSigma(1),
                                                  SkBlurMask::ConvertRadiusToSigma(1), 0x2B000000);
        // Three units on and 1.5 off repeat every 4.5 units, so the 60 unit reference line shows
        // 13 full periods and a last partial dash.
        const SkScalar intervals[] = {3, 1.5f};
        dash = SkDashPathEffect::Make(intervals, 2, 0);
    }

    void draw(SkCanvas* canvas) const {
        // The opaque clear wipes the previous iteration's picture, so each frame starts from the
        // same pixels.
        canvas->clear(0xFFF7F7F7);
        // Paired with the last restore. Without the pair the scale would multiply on the reused
        // canvas, 2 then 4 then 8, and later frames would draw mostly outside the surface.
        canvas->save();
        canvas->scale(2, 2);
        // Background gradient band and panel outlines.
        SkPaint band;
        band.setShader(gradient);
        canvas->drawRect(SkRect::MakeLTRB(0, 300, 622, 346), band);
        // Toolbar with a blurred shadow.
        SkPaint shadow = aaPaint(0xBF000000);
        shadow.setMaskFilter(toolbarShadow);
        // Drawn before the opaque toolbar, which covers y = 0 to 24, so only the blur that spreads
        // below the bar stays visible.
        canvas->drawRect(SkRect::MakeLTRB(2, 2, 620, 22), shadow);
        canvas->drawRect(SkRect::MakeLTRB(0, 0, 622, 24), aaPaint(0xFF22303C));
        // Thirty label outlines (filled paths).
        for (const SkPath& label : labels) canvas->drawPath(label, aaPaint(0xFF333333));
        // Twelve controls: filled knob, stroked track arc, value arc, tick.
        SkPaint track = aaPaint(0xFFBBBBBB);
        track.setStyle(SkPaint::kStroke_Style);
        track.setStrokeWidth(3);
        // Copied after the style and width are set, so the value arc and tick inherit the 3 unit
        // stroke.
        SkPaint value = track;
        value.setColor(0xFF2F80ED);
        value.setStrokeCap(SkPaint::kRound_Cap);
        SkPaint knobShadow = aaPaint(0x26000000);
        knobShadow.setMaskFilter(controlShadow);
        for (int i = 0; i < 12; ++i) {
            const float cx = 60.0f + (i % 6) * 80, cy = 90.0f + (i / 6) * 120;
            const SkRect oval = SkRect::MakeLTRB(cx - 22, cy - 22, cx + 22, cy + 22);
            // Limited to the first control, so a frame pays for this mask blur once.
            if (i == 0) canvas->drawCircle(cx, cy + 2, 16, knobShadow);
            canvas->drawArc(oval, 135, 270, false, track);
            // Sweeps grow from 40 degrees at i = 0 to 205 at i = 11, which stays inside the 270
            // degree track.
            canvas->drawArc(oval, 135, 40.0f + i * 15, false, value);
            canvas->drawCircle(cx, cy, 16, aaPaint(0xFFEEEEEE));
            canvas->drawCircle(cx, cy, 16, [] {
                SkPaint p = aaPaint(0x40000000);
                p.setStyle(SkPaint::kStroke_Style);
                // Half a unit is one device pixel at scale 2.
                p.setStrokeWidth(0.5f);
                return p;
            }());
            canvas->drawLine(cx, cy, cx + 10, cy - 10, value);
        }
        // A meter: dashed reference line and a grid in one drawPoints call.
        SkPaint grid = aaPaint(0x40FFFFFF);
        grid.setStyle(SkPaint::kStroke_Style);
        grid.setStrokeWidth(1.5f);
        grid.setPathEffect(dash);
        canvas->drawLine(440, 200, 500, 200, grid);
        std::vector<SkPoint> lines;
        // kLines_PointMode takes points in pairs, so each pass must push both ends of a line.
        // Eight passes give 16 points, with lines from y = 150 to 234.
        for (int k = 0; k < 8; ++k) {
            lines.push_back({440, 150.0f + k * 12});
            lines.push_back({500, 150.0f + k * 12});
        }
        // The paint is reused, so the dash has to come off before the solid grid lines are drawn.
        grid.setPathEffect(nullptr);
        grid.setStrokeWidth(1);
        canvas->drawPoints(SkCanvas::kLines_PointMode, lines.size(), lines.data(), grid);
        // Toolbar buttons: rounded rects inside a drop-shadow layer, and an inactive group at alpha 0.4.
        SkPaint layer;
        layer.setImageFilter(buttonShadow);
        // The layer makes the filter run once over all eight buttons together instead of once for
        // each.
        canvas->saveLayer(nullptr, &layer);
        for (int i = 0; i < 8; ++i) {
            canvas->drawRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(10.0f + i * 30, 4, 24, 16), 2, 2),
                              aaPaint(0xFF3A4A5A));
        }
        canvas->restore();
        // 102 / 255 is 0.4. The clip is set after the layer opens, so the restore that blends the
        // layer also removes it.
        canvas->saveLayerAlpha(nullptr, 102);
        canvas->clipRect(SkRect::MakeLTRB(440, 40, 502, 140), true);
        for (int i = 0; i < 6; ++i) canvas->drawCircle(471, 50.0f + i * 16, 6, aaPaint(0xFF2F80ED));
        canvas->restore();
        canvas->restore();
    }
};

// The surface draws straight into the caller's vector and does not own it. The vector must outlive
// the surface and must not be resized meanwhile, which is why callers declare it first.
sk_sp<SkSurface> makeSurface(std::vector<uint32_t>& memory) {
    memory.assign(size_t(kWidth) * kHeight, 0);
    return SkSurface::MakeRasterDirect(SkImageInfo::Make(kWidth, kHeight, kRGBA_8888_SkColorType, kPremul_SkAlphaType),
                                       memory.data(), size_t(kWidth) * 4);
}

void BM_EditorFrame(benchmark::State& state) {
    std::vector<uint32_t> memory;
    sk_sp<SkSurface> surface = makeSurface(memory);
    const Frame frame;
    for (auto _ : state) {
        frame.draw(surface->getCanvas());
        benchmark::DoNotOptimize(memory.data());
    }
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond);

// Times the frame's toolbar shadow alone. Nothing clears the surface between iterations, so the
// translucent shadow builds up over earlier ones.
void BM_BlurredToolbarShadow(benchmark::State& state) {
    std::vector<uint32_t> memory;
    sk_sp<SkSurface> surface = makeSurface(memory);
    SkCanvas* canvas = surface->getCanvas();
    // Set once outside the loop, so no save and restore is needed here.
    canvas->scale(2, 2);
    SkPaint shadow = aaPaint(0xBF000000);
    shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(5)));
    for (auto _ : state) {
        canvas->drawRect(SkRect::MakeLTRB(2, 2, 620, 22), shadow);
        benchmark::DoNotOptimize(memory.data());
    }
}
BENCHMARK(BM_BlurredToolbarShadow)->Unit(benchmark::kMicrosecond);

// Times a single label, where the full frame draws thirty. The path is built before the loop, so
// only filling it is measured.
void BM_FilledLabelPaths(benchmark::State& state) {
    std::vector<uint32_t> memory;
    sk_sp<SkSurface> surface = makeSurface(memory);
    SkCanvas* canvas = surface->getCanvas();
    canvas->scale(2, 2);
    const SkPath label = labelPath(20, 40);
    const SkPaint paint = aaPaint(0xFF333333);
    for (auto _ : state) {
        canvas->drawPath(label, paint);
        benchmark::DoNotOptimize(memory.data());
    }
}
BENCHMARK(BM_FilledLabelPaths)->Unit(benchmark::kMicrosecond);

}  // namespace
