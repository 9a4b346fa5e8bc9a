// Effects measured in pixels: gradient end colours and clamping, dash on/off
// lengths, jitter bounds, blur sigma read off an edge profile, and drop
// shadow offset and colour.

#include "SkiaTestSupport.h"

#include "platform/skia/core/SkPathMeasure.h"
#include "platform/skia/effects/SkBlurMask.h"
#include "platform/skia/effects/SkDashPathEffect.h"
#include "platform/skia/effects/SkDiscretePathEffect.h"
#include "platform/skia/effects/SkGradientShader.h"
#include "platform/skia/effects/SkImageFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using skia_test::fillPaint;
using skia_test::Raster;
using skia_test::strokePaint;

TEST(SkGradientShaderTest, EndColoursAndClamp) {
    const SkPoint pts[2] = {{10, 0}, {50, 0}};
    const SkColor colors[2] = {SK_ColorRED, SK_ColorBLUE};
    SkPaint paint;
    paint.setShader(SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp));
    ASSERT_NE(paint.getShader(), nullptr);

    Raster r(64, 4);
    r.canvas()->drawPaint(paint);
    // Before the start and after the end the end colours hold.
    EXPECT_EQ(r.at(2, 1).r, 255);
    EXPECT_EQ(r.at(2, 1).b, 0);
    EXPECT_EQ(r.at(60, 1).b, 255);
    EXPECT_EQ(r.at(60, 1).r, 0);
    // Pixel 30's centre is at t = (30.5 - 10) / 40.
    const double t = 20.5 / 40;
    EXPECT_NEAR(r.at(30, 1).r, 255 * (1 - t), 3);
    EXPECT_NEAR(r.at(30, 1).b, 255 * t, 3);
    EXPECT_EQ(r.at(30, 1).a, 255);

    // The gradient lives in local coordinates and the paint's alpha scales it.
    Raster moved(64, 4);
    moved.canvas()->translate(20, 0);
    paint.setAlphaf(0.5f);
    moved.canvas()->drawPaint(paint);
    EXPECT_NEAR(moved.at(25, 1).r, 128, 1);
    EXPECT_NEAR(moved.at(25, 1).a, 128, 1);

    EXPECT_EQ(SkGradientShader::MakeLinear(pts, colors, nullptr, 0, SkTileMode::kClamp), nullptr);
    const SkPoint bad[2] = {{0, 0}, {NAN, 1}};
    EXPECT_EQ(SkGradientShader::MakeLinear(bad, colors, nullptr, 2, SkTileMode::kClamp), nullptr);
}

/** Lengths of the alternating painted and empty runs along a pixel row, starting with painted. */
std::vector<int> runsAlongRow(const Raster& r, int y) {
    std::vector<int> runs;
    bool painted = true;
    int length = 0;
    for (int x = 0; x < r.width(); ++x) {
        const bool on = r.alpha(x, y) > 127;
        if (on == painted) {
            ++length;
        } else {
            runs.push_back(length);
            painted = on;
            length = 1;
        }
    }
    runs.push_back(length);
    return runs;
}

TEST(SkDashPathEffectTest, OnAndOffLengthsAlongALine) {
    struct Case {
        SkScalar phase;
        std::vector<int> runs;
    };
    const SkScalar intervals[] = {10, 5};
    const Case cases[] = {
        {0, {10, 5, 10, 5, 10, 5, 10, 5}},
        {3, {7, 5, 10, 5, 10, 5, 10, 5, 3}},
        {-2, {0, 2, 10, 5, 10, 5, 10, 5, 10, 3}},  // negative phase counts back into the off part
        {33, {7, 5, 10, 5, 10, 5, 10, 5, 3}},      // phase wraps every 15
    };
    for (const Case& c : cases) {
        Raster r(60, 20);
        SkPaint paint = strokePaint(SK_ColorBLACK, 2, false);
        paint.setPathEffect(SkDashPathEffect::Make(intervals, 2, c.phase));
        ASSERT_NE(paint.getPathEffect(), nullptr);
        r.canvas()->drawLine(0, 10, 60, 10, paint);
        EXPECT_EQ(runsAlongRow(r, 10), c.runs) << "phase " << c.phase;
    }
}

TEST(SkDashPathEffectTest, DashesFollowCurvesAndRejectBadIntervals) {
    // A circle of circumference 2 pi 20 dashed 10 on, 10 off: the dashes
    // together are half the circumference.
    const SkScalar intervals[] = {10, 10};
    sk_sp<SkPathEffect> dash = SkDashPathEffect::Make(intervals, 2, 0);
    SkPath dashed;
    ASSERT_TRUE(dash->filterPath(&dashed, SkPath::Circle(0, 0, 20)));
    SkPathMeasure measure(dashed, false);
    double total = 0;
    int count = 0;
    do {
        total += measure.getLength();
        ++count;
    } while (measure.nextContour());
    EXPECT_EQ(count, 7);  // 125.7 / 20 periods, the last dash cut short
    EXPECT_NEAR(total, 60 + (2 * M_PI * 20 - 120), 0.05);

    const SkScalar odd[] = {1, 2, 3};
    const SkScalar negative[] = {4, -1};
    const SkScalar zero[] = {0, 0};
    EXPECT_EQ(SkDashPathEffect::Make(odd, 3, 0), nullptr);
    EXPECT_EQ(SkDashPathEffect::Make(negative, 2, 0), nullptr);
    EXPECT_EQ(SkDashPathEffect::Make(zero, 2, 0), nullptr);
    EXPECT_EQ(SkDashPathEffect::Make(intervals, 2, NAN), nullptr);
}

TEST(SkDashPathEffectTest, DescribesItselfAsADash) {
    const SkScalar intervals[] = {4, 2, 1, 2};
    sk_sp<SkPathEffect> dash = SkDashPathEffect::Make(intervals, 4, 1.5f);
    SkPathEffect::DashInfo info;
    ASSERT_EQ(dash->asADash(&info), SkPathEffect::kDash_DashType);
    EXPECT_EQ(info.fCount, 4);
    EXPECT_EQ(info.fPhase, 1.5f);
    // Second call with room for the intervals, and a buffer guard after it.
    SkScalar room[5] = {0, 0, 0, 0, -7};
    info.fIntervals = room;
    dash->asADash(&info);
    EXPECT_EQ(std::vector<SkScalar>(room, room + 5), (std::vector<SkScalar>{4, 2, 1, 2, -7}));
    // A caller with less room gets no more than it asked for.
    SkScalar small[3] = {0, 0, -7};
    SkPathEffect::DashInfo shortInfo;
    shortInfo.fIntervals = small;
    shortInfo.fCount = 2;
    dash->asADash(&shortInfo);
    EXPECT_EQ(std::vector<SkScalar>(small, small + 3), (std::vector<SkScalar>{4, 2, -7}));

    EXPECT_EQ(SkDiscretePathEffect::Make(5, 2)->asADash(nullptr), SkPathEffect::kNone_DashType);
}

TEST(SkDiscretePathEffectTest, JitterStaysWithinTheDeviationAndRepeats) {
    const SkPath line = SkPath().moveTo(0, 50).lineTo(100, 50);
    sk_sp<SkPathEffect> shake = SkDiscretePathEffect::Make(5, 2, 7);
    SkPath a, b, c;
    ASSERT_TRUE(shake->filterPath(&a, line));
    shake->filterPath(&b, line);
    SkDiscretePathEffect::Make(5, 2, 8)->filterPath(&c, line);
    EXPECT_EQ(a.countPoints(), 21);  // 100 / 5 pieces
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    const SkRect bounds = a.getBounds();
    EXPECT_GE(bounds.fTop, 48);
    EXPECT_LE(bounds.fBottom, 52);
    EXPECT_GT(bounds.height(), 1);  // it does move the points

    EXPECT_EQ(SkDiscretePathEffect::Make(0, 2), nullptr);
    EXPECT_EQ(SkDiscretePathEffect::Make(5, INFINITY), nullptr);
}

/** 2 sigma measured as the distance between the 15.87 % and 84.13 % points of
    a blurred vertical edge (those of the normal distribution's CDF at -1 and +1 sigma). */
double measuredTwoSigma(const Raster& r, int y) {
    auto crossing = [&](double level) {
        for (int x = 0; x + 1 < r.width(); ++x) {
            const double a0 = r.alpha(x, y) / 255.0, a1 = r.alpha(x + 1, y) / 255.0;
            if (a0 >= level && a1 < level) return x + 0.5 + (a0 - level) / (a0 - a1);
        }
        return double(NAN);
    };
    return crossing(0.1587) - crossing(0.8413);
}

TEST(SkBlurMaskFilterTest, SigmaReadOffAnEdgeProfile) {
    struct Case {
        const char* name;
        float sigma;
        bool respectCTM;
        float scale;
        double deviceSigma;
    };
    const Case cases[] = {
        {"small sigma (kernel)", 1.2f, true, 1, 1.2},
        {"sigma 3 (three boxes)", 3, true, 1, 3},
        {"respects the matrix", 3, true, 2, 6},
        {"device sigma", 3, false, 2, 3},
    };
    for (const Case& c : cases) {
        Raster r(128, 16);
        r.canvas()->scale(c.scale, c.scale);
        SkPaint paint = fillPaint(SK_ColorBLACK);
        paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, c.sigma, c.respectCTM));
        // Everything left of device x = 64 is covered.
        r.canvas()->drawRect(SkRect::MakeLTRB(-200, -200, 64 / c.scale, 200), paint);
        EXPECT_NEAR(measuredTwoSigma(r, 8), 2 * c.deviceSigma, 0.1 * 2 * c.deviceSigma) << c.name;
        // Pixel 64's centre lies half a pixel outside the edge.
        const double outside = 0.5 * std::erfc(0.5 / (c.deviceSigma * std::sqrt(2.0)));
        EXPECT_NEAR(r.alpha(64, 8), 255 * outside, 4) << c.name << ": the edge stays put";
    }
}

TEST(SkBlurMaskFilterTest, BlurKeepsTheCoverageAndRadiusConversion) {
    Raster r(64, 64);
    SkPaint paint = fillPaint(SK_ColorBLACK);
    paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 2.5f));
    r.canvas()->drawCircle(32, 32, 10, paint);
    EXPECT_NEAR(r.alphaSum(), M_PI * 100, M_PI * 100 * 0.01);
    EXPECT_GE(r.alpha(32, 32), 250);
    EXPECT_GT(r.alpha(32, 44), 0);  // the blur reaches past the edge

    EXPECT_NEAR(SkBlurMask::ConvertRadiusToSigma(5), 5 / std::sqrt(3.0) + 0.5, 1e-4);
    EXPECT_EQ(SkBlurMask::ConvertRadiusToSigma(0), 0);
    EXPECT_EQ(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 0), nullptr);
    EXPECT_EQ(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, NAN), nullptr);
    EXPECT_EQ(SkMaskFilter::MakeBlur(kOuter_SkBlurStyle, 2), nullptr);
}

TEST(SkImageFiltersTest, DropShadowOffsetAndColour) {
    for (SkColorType ct : {kRGBA_8888_SkColorType, kBGRA_8888_SkColorType}) {
        Raster r(40, 40, ct);
        SkPaint layerPaint;
        layerPaint.setImageFilter(SkImageFilters::DropShadow(5, 7, 0, 0, SkColorSetARGB(0x2B, 255, 0, 0)));
        r.canvas()->saveLayer(nullptr, &layerPaint);
        r.canvas()->drawRect(SkRect::MakeLTRB(10, 10, 20, 20), fillPaint(SK_ColorBLACK, false));
        r.canvas()->restore();
        // The square itself, on top of its shadow.
        EXPECT_EQ(r.at(12, 12).a, 255);
        EXPECT_EQ(r.at(12, 12).r, 0);
        // The shadow: the square moved by (5, 7), red at alpha 0x2B, premultiplied.
        const skia_test::Pixel shadow = r.at(22, 24);
        EXPECT_NEAR(shadow.a, 0x2B, 1);
        EXPECT_NEAR(shadow.r, 0x2B, 1);
        EXPECT_EQ(shadow.g, 0);
        EXPECT_EQ(shadow.b, 0);
        EXPECT_EQ(r.alpha(26, 28), 0);
        EXPECT_EQ(r.alpha(14, 8), 0);
    }
}

TEST(SkImageFiltersTest, DropShadowFollowsTheMatrixAndBlurs) {
    Raster r(80, 80);
    r.canvas()->scale(2, 2);
    SkPaint layerPaint;
    layerPaint.setImageFilter(SkImageFilters::DropShadow(5, 0, 1, 1, SK_ColorBLACK));
    r.canvas()->saveLayer(nullptr, &layerPaint);
    r.canvas()->drawRect(SkRect::MakeLTRB(5, 5, 15, 15), fillPaint(SK_ColorRED, false));
    r.canvas()->restore();
    // Device offset 10, device sigma 2: the shadow's right edge is soft
    // around x = 40; pixel 40's centre lies half a pixel beyond it.
    EXPECT_NEAR(r.alpha(40, 20), 255 * 0.5 * std::erfc(0.25 / std::sqrt(2.0)), 8);
    EXPECT_GT(r.alpha(36, 20), 230);
    EXPECT_EQ(r.alpha(47, 20), 0);
    EXPECT_EQ(SkImageFilters::DropShadow(0, 0, -1, 1, SK_ColorBLACK), nullptr);
}

}  // namespace
