// Synthetic width: a typeface cloned with a 'wdth' its font has no axis for
// is scaled horizontally by wdth / 100, and every consumer sees the same
// narrower glyphs: measuring, outlines, metrics, shaping, glyph masks and
// paragraphs. Heights never change.

#include "SkiaTestSupport.h"
#include "TextTestSupport.h"

#include "platform/skia/paragraph/FontCollection.h"
#include "platform/skia/paragraph/ParagraphBuilder.h"
#include "platform/skia/paragraph/TypefaceFontProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using skia_test::Tag;

// Compares full-width typefaces with clones that carry a horizontal scale, expecting horizontal
// values to follow the ratio and vertical ones to stay put. withWidth makes the clones, advanceOf
// measures text without shaping it, and inkOf finds the extent of drawn pixels. The tests go from
// measuring and outlines through the rules for cloning to shaping, drawing and paragraph layout.
// Expected sizes mostly come from the full-width typeface at run time, so they do not depend on
// fixed numbers from the font files.
constexpr const char* kLabel = "Filter Frequency 2.00 kHz";
// Shaped advances are whole 1/65536 ems per glyph: a relative tolerance.
constexpr double kAdvanceTolerance = 5e-5;

// Takes the width in percent, so 60 asks for a scale of 0.6, and names no other axis. The position
// refers to the local array by pointer and count, so the clone has to be made before this function
// returns.
sk_sp<SkTypeface> withWidth(const sk_sp<SkTypeface>& typeface, float wdth) {
    const SkFontArguments::VariationPosition::Coordinate c[] = {{Tag("wdth"), wdth}};
    return typeface->makeClone(SkFontArguments().setVariationDesignPosition({c, 1}));
}

SkScalar advanceOf(const SkFont& font, const char* text) {
    return font.measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
}

/** Columns and rows that hold ink. */
struct Ink {
    // The bounds start inside out, so the first inked pixel sets all four. With no ink at all,
    // width() is -1048576, which a check for a positive width catches.
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    // Both ends are inclusive: ink in columns 3 to 7 is 5 wide.
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};
Ink inkOf(const skia_test::Raster& r) {
    Ink ink;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            // Only pixels at least about half covered count, so faint anti-aliased edges do not
            // widen the result. An edge can still move by a pixel with its position, hence the
            // tolerances of one or two pixels where widths are compared.
            if (r.alpha(x, y) < 128) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TEST(SyntheticWidthTest, MeasuringOutlinesAndMetricsScaleByTheWidth) {
    // A variable font without a width axis and a static font.
    for (const char* path : {skia_test::kInterPath, skia_test::kDejaVuPath}) {
        QVR_REQUIRE_TYPEFACE(full, path);
        const SkFont fullFont(full, 40);
        SkFontMetrics fullMetrics;
        fullFont.getMetrics(&fullMetrics);
        SkPath fullW;
        ASSERT_TRUE(fullFont.getPath(fullFont.unicharToGlyph('W'), &fullW));
        for (float wdth : {50.0f, 60.0f, 90.0f, 150.0f}) {
            SCOPED_TRACE(std::string(path) + " wdth " + std::to_string(wdth));
            const float ratio = wdth / 100;
            sk_sp<SkTypeface> narrow = withWidth(full, wdth);
            ASSERT_TRUE(narrow);
            // The clone needs its own ID, or anything cached by typeface ID would mix the glyphs
            // of the two widths.
            EXPECT_NE(narrow->uniqueID(), full->uniqueID());
            EXPECT_FLOAT_EQ(narrow->getSyntheticWidthScale(), ratio);
            const SkFont font(narrow, 40);

            const SkScalar expected = advanceOf(fullFont, kLabel) * ratio;
            // The tolerance grows with the text: an expected advance of 200 allows a difference of
            // 0.01.
            EXPECT_NEAR(advanceOf(font, kLabel), expected, expected * kAdvanceTolerance);
            SkPath w;
            ASSERT_TRUE(font.getPath(font.unicharToGlyph('W'), &w));
            // Outlines scale about the glyph origin at x = 0, so the gap left of the letter
            // shrinks by the same ratio as its right edge.
            EXPECT_NEAR(w.getBounds().fLeft, fullW.getBounds().fLeft * ratio, 1e-3);
            EXPECT_NEAR(w.getBounds().fRight, fullW.getBounds().fRight * ratio, 1e-3);
            EXPECT_FLOAT_EQ(w.getBounds().fTop, fullW.getBounds().fTop);
            EXPECT_FLOAT_EQ(w.getBounds().fBottom, fullW.getBounds().fBottom);

            SkFontMetrics metrics;
            font.getMetrics(&metrics);
            EXPECT_FLOAT_EQ(metrics.fAscent, fullMetrics.fAscent);
            EXPECT_FLOAT_EQ(metrics.fDescent, fullMetrics.fDescent);
            EXPECT_FLOAT_EQ(metrics.fCapHeight, fullMetrics.fCapHeight);
            // The font-wide horizontal bounds must scale too, or they would no longer describe the
            // narrowed glyphs.
            EXPECT_NEAR(metrics.fXMin, fullMetrics.fXMin * ratio, 1e-3);
            EXPECT_NEAR(metrics.fXMax, fullMetrics.fXMax * ratio, 1e-3);
        }
    }
}

TEST(SyntheticWidthTest, WidthIsAbsoluteClampedAndKeptByLaterClones) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    struct Case {
        float wdth;
        float scale;
        int widthClass;
    };
    // The scale is held between 0.5 and 2, so 10 and -5 both end at 0.5 and 1000 ends at 2. The
    // width class follows the clamped value, not the requested one.
    const Case cases[] = {
        {60, 0.6f, SkFontStyle::kExtraCondensed_Width},
        {75, 0.75f, SkFontStyle::kCondensed_Width},
        {100, 1, SkFontStyle::kNormal_Width},
        {10, 0.5f, SkFontStyle::kUltraCondensed_Width},  // below the smallest width class
        {-5, 0.5f, SkFontStyle::kUltraCondensed_Width},
        {1000, 2, SkFontStyle::kUltraExpanded_Width},
        {std::numeric_limits<float>::quiet_NaN(), 1, SkFontStyle::kNormal_Width},  // ignored
        {std::numeric_limits<float>::infinity(), 1, SkFontStyle::kNormal_Width},
    };
    for (const Case& c : cases) {
        sk_sp<SkTypeface> clone = withWidth(inter, c.wdth);
        ASSERT_TRUE(clone) << c.wdth;
        EXPECT_FLOAT_EQ(clone->getSyntheticWidthScale(), c.scale) << c.wdth;
        EXPECT_EQ(clone->fontStyle().width(), c.widthClass) << c.wdth;
    }

    // Weight and slant stay real axes beside the synthetic width, and a clone
    // that does not name the width keeps it.
    const SkFontArguments::VariationPosition::Coordinate boldNarrow[] = {
        {Tag("wght"), 800}, {Tag("wdth"), 60}, {Tag("slnt"), 0}};
    sk_sp<SkTypeface> bold = inter->makeClone(SkFontArguments().setVariationDesignPosition({boldNarrow, 3}));
    const SkFontArguments::VariationPosition::Coordinate slanted[] = {{Tag("slnt"), -10}};
    // Names only the slant, so the weight of 800 and the scale of 0.6 have to come from the
    // typeface being cloned.
    sk_sp<SkTypeface> italic = bold->makeClone(SkFontArguments().setVariationDesignPosition({slanted, 1}));
    SkFontArguments::VariationPosition::Coordinate position[2];
    // Just the two real axes are reported, weight and then slant. The synthetic width is no axis
    // of the font and is read through getSyntheticWidthScale instead.
    ASSERT_EQ(italic->getVariationDesignPosition(position, 2), 2);
    EXPECT_FLOAT_EQ(position[0].value, 800);
    EXPECT_FLOAT_EQ(position[1].value, -10);
    EXPECT_FLOAT_EQ(italic->getSyntheticWidthScale(), 0.6f);
    // A later width replaces the earlier one; it does not compound.
    EXPECT_FLOAT_EQ(withWidth(italic, 80)->getSyntheticWidthScale(), 0.8f);
    // Asking for 100 brings back full width; multiplying by the earlier 0.6 would leave it at 0.6.
    EXPECT_FLOAT_EQ(withWidth(italic, 100)->getSyntheticWidthScale(), 1.0f);
    // The reference never had a width: a count of 1 takes only the weight from boldNarrow, and the
    // slant is added by a second clone. Exact equality shows that no trace of the earlier scale is
    // left.
    EXPECT_EQ(SkFont(withWidth(italic, 100), 20).measureText("Mix", 3, SkTextEncoding::kUTF8),
              SkFont(inter->makeClone(SkFontArguments().setVariationDesignPosition({boldNarrow, 1}))
                         ->makeClone(SkFontArguments().setVariationDesignPosition({slanted, 1})),
                     20)
                  .measureText("Mix", 3, SkTextEncoding::kUTF8));

    // A static font with nothing to change gives itself back; a width makes a clone.
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const SkFontArguments::VariationPosition::Coordinate weightOnly[] = {{Tag("wght"), 700}};
    EXPECT_EQ(dejavu->makeClone(SkFontArguments().setVariationDesignPosition({weightOnly, 1})), dejavu);
    EXPECT_NE(withWidth(dejavu, 70), dejavu);
}

TEST(SyntheticWidthTest, ShapedAdvancesAndKerningScale) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    const SkFont full(inter, 14), narrow(withWidth(inter, 60), 14);
    // Kerned text ("AV", "Te"), so the scaled kerning counts too.
    const std::string text = "AVATAR Tempo 2.00 kHz";
    const auto wide = skia_test::Shape(text, full);
    const auto scaled = skia_test::Shape(text, narrow);
    ASSERT_EQ(wide.lines.size(), 1u);
    ASSERT_EQ(scaled.lines.size(), 1u);
    // Each glyph can add its own rounding, so the allowance is a share of the whole line's
    // advance.
    EXPECT_NEAR(scaled.totalAdvance(), wide.totalAdvance() * 0.6f, wide.totalAdvance() * kAdvanceTolerance);
    const auto& a = wide.lines[0][0];
    const auto& b = scaled.lines[0][0];
    // Positions are compared by index below, which only makes sense if both widths chose the same
    // glyphs. This covers the first run; the total above covers the line.
    ASSERT_EQ(a.glyphs, b.glyphs);
    for (size_t i = 0; i < a.positions.size(); ++i) {
        EXPECT_NEAR(b.positions[i].fX, a.positions[i].fX * 0.6f, wide.totalAdvance() * kAdvanceTolerance) << i;
        EXPECT_FLOAT_EQ(b.positions[i].fY, a.positions[i].fY) << i;
    }
}

TEST(SyntheticWidthTest, DrawnGlyphsAreNarrowerAndMatchTheirOutlines) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    const SkFont full(inter, 30), narrow(withWidth(inter, 50), 30);
    const char* text = "WHAM";
    // Drawn from glyph masks (filled, no rotation), once per typeface: the
    // masks of the two typefaces must not be shared.
    skia_test::Raster wide(300, 50), masked(300, 50), outlined(300, 50);
    wide.canvas()->drawString(text, 10, 35, full, skia_test::fillPaint(SK_ColorBLACK));
    masked.canvas()->drawString(text, 10, 35, narrow, skia_test::fillPaint(SK_ColorBLACK));
    const Ink wideInk = inkOf(wide), narrowInk = inkOf(masked);
    ASSERT_GT(wideInk.width(), 0);
    EXPECT_NEAR(narrowInk.width(), wideInk.width() * 0.5, 2);
    EXPECT_NEAR(narrowInk.height(), wideInk.height(), 1);
    // Ink shrinks towards the pen at x = 10, not towards the canvas edge: if the wide text starts
    // at 14, the narrow one should start near 12.
    EXPECT_NEAR(narrowInk.left, 10 + (wideInk.left - 10) * 0.5, 1);

    // The same glyphs filled as outlines cover the same pixels.
    SkPath path;
    SkScalar pen = 10;
    for (const char* c = text; *c; ++c) {
        const SkGlyphID glyph = narrow.unicharToGlyph(*c);
        SkPath glyphPath;
        // A glyph without an outline adds nothing to the path, but the pen still moves by its
        // advance, so later letters keep their places.
        if (narrow.getPath(glyph, &glyphPath)) path.addPath(glyphPath, pen, 35);
        SkScalar advance;
        narrow.getWidths(&glyph, 1, &advance);
        pen += advance;
    }
    outlined.canvas()->drawPath(path, skia_test::fillPaint(SK_ColorBLACK));
    // Total coverage is compared within one percent, since the two routes may round edge pixels
    // differently.
    EXPECT_NEAR(masked.alphaSum(), outlined.alphaSum(), outlined.alphaSum() * 0.01);

    // Stroked text goes the outline route; it is just as narrow.
    skia_test::Raster stroked(300, 50);
    stroked.canvas()->drawString(text, 10, 35, narrow, skia_test::strokePaint(SK_ColorBLACK, 1));
    // A stroke of width 1 adds half a pixel on each side, which the tolerance of 2 absorbs.
    EXPECT_NEAR(inkOf(stroked).width(), narrowInk.width(), 2);
}

TEST(SyntheticWidthTest, ParagraphsSetRegisteredNarrowTypefacesNarrower) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    using namespace skia::textlayout;
    auto provider = sk_make_sp<TypefaceFontProvider>();
    provider->registerTypeface(inter, SkString("Full"));
    provider->registerTypeface(withWidth(inter, 60), SkString("Narrow"));
    auto collection = sk_make_sp<FontCollection>();
    collection->setAssetFontManager(provider);
    collection->setDefaultFontManager(SkFontMgr::RefDefault());
    // Builds the same label in the given family and lays it out at 1000, wide enough for one line
    // at this size. The two results then differ only by the registered typeface.
    auto lineOf = [&](const char* family) {
        TextStyle style;
        style.setFontFamilies({SkString(family)});
        style.setFontSize(14);
        style.setColor(SK_ColorBLACK);
        auto builder = ParagraphBuilder::make(ParagraphStyle(), collection);
        builder->pushStyle(style);
        builder->addText(kLabel);
        auto paragraph = builder->Build();
        paragraph->layout(1000);
        return paragraph;
    };
    auto full = lineOf("Full");
    auto narrow = lineOf("Narrow");
    EXPECT_NEAR(narrow->getMaxIntrinsicWidth(), full->getMaxIntrinsicWidth() * 0.6f, 1e-2);
    EXPECT_NEAR(narrow->getLongestLine(), full->getLongestLine() * 0.6f, 1e-2);
    EXPECT_FLOAT_EQ(narrow->getHeight(), full->getHeight());

    // Wrapped at a width that holds the narrow text but not the full one.
    const SkScalar width = full->getLongestLine() * 0.8f;
    full->layout(width);
    narrow->layout(width);
    EXPECT_GT(full->lineNumber(), 1u);
    EXPECT_EQ(narrow->lineNumber(), 1u);

    skia_test::Raster wide(400, 40), scaled(400, 40);
    // The layouts above left the full text wrapped, so both are laid out wide again before
    // painting. Otherwise the ink width would be that of a broken line.
    full->layout(1000);
    narrow->layout(1000);
    full->paint(wide.canvas(), 5, 5);
    narrow->paint(scaled.canvas(), 5, 5);
    EXPECT_NEAR(inkOf(scaled).width(), inkOf(wide).width() * 0.6, 2);
}

}  // namespace
