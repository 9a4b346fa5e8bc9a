// Typefaces and fonts: loading, variable-font axes, metrics checked against
// the glyph outlines, measuring, glyph mapping and text blobs.

#include "SkiaTestSupport.h"
#include "TextTestSupport.h"

#include "platform/skia/core/SkTextBlob.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using skia_test::Tag;

TEST(SkTypefaceTest, LoadsFilesAndDataAndRefusesJunk) {
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    SkString family;
    dejavu->getFamilyName(&family);
    EXPECT_STREQ(family.c_str(), "DejaVu Sans");
    EXPECT_EQ(dejavu->getUnitsPerEm(), 2048);
    EXPECT_GT(dejavu->countGlyphs(), 1000);
    EXPECT_NE(dejavu->unicharToGlyph('A'), 0);
    EXPECT_EQ(dejavu->unicharToGlyph(0xE000), 0);  // private use: not in this font

    // The same bytes are loaded a second time from memory. The glyph mapping has to agree with the
    // file-loaded face, while uniqueID has to differ, so the ID stands for the loaded instance and
    // not for the font's content.
    std::ifstream file(skia_test::kDejaVuPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    sk_sp<SkTypeface> fromData = SkTypeface::MakeFromData(SkData::MakeWithCopy(bytes.data(), bytes.size()));
    ASSERT_TRUE(fromData);
    EXPECT_EQ(fromData->unicharToGlyph('A'), dejavu->unicharToGlyph('A'));
    EXPECT_NE(fromData->uniqueID(), dejavu->uniqueID());

    // sizeof counts the terminating zero, so 18 bytes are passed: too short and shapeless for any
    // font table.
    const char junk[] = "not a font at all";
    EXPECT_EQ(SkTypeface::MakeFromData(SkData::MakeWithCopy(junk, sizeof(junk))), nullptr);
    EXPECT_EQ(SkTypeface::MakeFromData(nullptr), nullptr);
    EXPECT_EQ(SkTypeface::MakeFromFile("/nonexistent/font.ttf"), nullptr);
    // On Linux a folder can be opened for reading and fails only at the read, so a successful open
    // is not enough to accept a path.
    EXPECT_EQ(SkTypeface::MakeFromFile("/usr/share/fonts"), nullptr);  // a folder
    EXPECT_EQ(SkData::MakeFromFileName("/usr/share/fonts"), nullptr);
    // The second argument is the face index within the file. Index 3 has to be refused, not mapped
    // back to face 0.
    EXPECT_EQ(SkTypeface::MakeFromFile(skia_test::kDejaVuPath, 3), nullptr);  // a single-face file
    EXPECT_TRUE(SkTypeface::MakeDefault());
}

// Clones are made from requested axis values and read back with getVariationDesignPosition. The
// results come in axis order, not request order, which is why index 0 is compared with the weight
// and index 1 with the slant throughout.
TEST(SkTypefaceTest, VariationCoordinatesByTagAreClampedAndKept) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    SkFontParameters::Variation::Axis axes[4];
    // The array has room for four axes, but the return value is the font's own count, 2.
    ASSERT_EQ(inter->getVariationDesignParameters(axes, 4), 2);
    EXPECT_EQ(axes[0].tag, Tag("wght"));
    EXPECT_EQ(axes[0].min, 100);
    EXPECT_EQ(axes[0].max, 900);

    struct Case {
        std::vector<SkFontArguments::VariationPosition::Coordinate> request;
        float weight;
        float slant;
    };
    // Each row gives the request and the weight and slant expected back. In the third row wght is
    // absent, so it falls to its default of 400. The wdth entry matches no axis, yet the clone
    // must still succeed and report two coordinates.
    const Case cases[] = {
        {{{Tag("wght"), 650}}, 650, 0},
        {{{Tag("wght"), 1200}}, 900, 0},                      // clamped to the axis
        {{{Tag("slnt"), -10}, {Tag("wdth"), 75}}, 400, -10},  // no wdth axis (a synthetic width), others default
        {{{Tag("wght"), 300}, {Tag("wght"), 700}}, 700, 0},   // the later value wins
    };
    for (const Case& c : cases) {
        // The position is a pointer and a count into c.request, which outlives the call. The count
        // is cast to int because narrowing from size_t is not allowed inside braces.
        sk_sp<SkTypeface> clone = inter->makeClone(
            SkFontArguments().setCollectionIndex(0).setVariationDesignPosition({c.request.data(), int(c.request.size())}));
        ASSERT_TRUE(clone);
        SkFontArguments::VariationPosition::Coordinate position[2];
        ASSERT_EQ(clone->getVariationDesignPosition(position, 2), 2);
        EXPECT_FLOAT_EQ(position[0].value, c.weight);
        EXPECT_FLOAT_EQ(position[1].value, c.slant);
        // The style reported by the clone has to follow the wght axis after clamping, so a request
        // for 1200 reads back as 900 here too.
        EXPECT_EQ(clone->fontStyle().weight(), int(c.weight));
    }
    // A clone keeps what it does not change.
    const SkFontArguments::VariationPosition::Coordinate bold[] = {{Tag("wght"), 800}};
    const SkFontArguments::VariationPosition::Coordinate slanted[] = {{Tag("slnt"), -5}};
    // The second clone is made from the first and names only slnt. Starting again from the font's
    // defaults would give weight 400 in place of 800.
    sk_sp<SkTypeface> both = inter->makeClone(SkFontArguments().setVariationDesignPosition({bold, 1}))
                                 ->makeClone(SkFontArguments().setVariationDesignPosition({slanted, 1}));
    SkFontArguments::VariationPosition::Coordinate position[2];
    both->getVariationDesignPosition(position, 2);
    EXPECT_FLOAT_EQ(position[0].value, 800);
    EXPECT_FLOAT_EQ(position[1].value, -5);
    EXPECT_EQ(inter->makeClone(SkFontArguments().setCollectionIndex(4)), nullptr);
}

TEST(SkTypefaceTest, BoldInstanceHasWiderOutlinesThanLight) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    // The coordinate array dies when the lambda returns while the clone lives on, so makeClone has
    // to take the values it needs during the call.
    auto instance = [&](float weight) {
        const SkFontArguments::VariationPosition::Coordinate c[] = {{Tag("wght"), weight}};
        return inter->makeClone(SkFontArguments().setVariationDesignPosition({c, 1}));
    };
    const SkFont light(instance(100), 100), bold(instance(900), 100);
    // The stem of an 'l' is a rectangle whose width is the stroke weight.
    SkPath lightL, boldL;
    ASSERT_TRUE(light.getPath(light.unicharToGlyph('l'), &lightL));
    ASSERT_TRUE(bold.getPath(bold.unicharToGlyph('l'), &boldL));
    // The factor of 2 asks for a clear change of stem width, so an axis value that is stored but
    // not applied to the outlines fails here.
    EXPECT_GT(boldL.getBounds().width(), 2 * lightL.getBounds().width());
    // And the word is wider, in advance and in ink.
    SkRect lightBounds, boldBounds;
    const SkScalar lightWidth = light.measureText("Hamburg", 7, SkTextEncoding::kUTF8, &lightBounds);
    const SkScalar boldWidth = bold.measureText("Hamburg", 7, SkTextEncoding::kUTF8, &boldBounds);
    EXPECT_GT(boldWidth, lightWidth);
    EXPECT_GT(boldBounds.width(), lightBounds.width());
}

// Font coordinates have y pointing down with the baseline at 0. The top of a letter is therefore
// negative, and is negated before it is compared with the positive cap height and x-height.
TEST(SkFontTest, MetricsMatchTheOutlines) {
    for (const char* path : {skia_test::kDejaVuPath, skia_test::kNotoPath, skia_test::kInterPath}) {
        QVR_REQUIRE_TYPEFACE(typeface, path);
        const SkFont font(typeface, 40);
        SkFontMetrics metrics;
        const SkScalar spacing = font.getMetrics(&metrics);
        // Cap height and x-height are the heights of flat-topped letters.
        SkPath h, x;
        font.getPath(font.unicharToGlyph('H'), &h);
        font.getPath(font.unicharToGlyph('x'), &x);
        EXPECT_NEAR(metrics.fCapHeight, -h.getBounds().fTop, 0.5) << path;
        EXPECT_NEAR(metrics.fXHeight, -x.getBounds().fTop, 0.5) << path;
        EXPECT_NEAR(h.getBounds().fBottom, 0, 1e-3) << path << ": sits on the baseline";
        // Both sides are negative: the ascent has to reach further above the baseline than the
        // capitals do.
        EXPECT_LT(metrics.fAscent, -metrics.fCapHeight) << path;
        EXPECT_GT(metrics.fDescent, 0) << path;
        // Subtracting the negative ascent adds its height. With a descent of 9, an ascent of -37
        // and no leading, the spacing is 9 + 37 = 46.
        EXPECT_FLOAT_EQ(spacing, metrics.fDescent - metrics.fAscent + metrics.fLeading) << path;
        // Metrics scale with the size.
        SkFontMetrics half;
        SkFont(typeface, 20).getMetrics(&half);
        EXPECT_NEAR(half.fCapHeight * 2, metrics.fCapHeight, 1e-3) << path;
    }
}

TEST(SkFontTest, MeasureTextSumsAdvancesAndBoundsTheInk) {
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const SkFont font(dejavu, 24);
    const char* text = "Wave";
    SkGlyphID glyphs[4];
    // The text is plain ASCII, so its four bytes give four glyphs and the buffers of four are
    // exactly filled.
    ASSERT_EQ(font.textToGlyphs(text, 4, SkTextEncoding::kUTF8, glyphs, 4), 4);
    SkScalar widths[4];
    font.getWidths(glyphs, 4, widths);
    SkRect bounds;
    const SkScalar advance = font.measureText(text, 4, SkTextEncoding::kUTF8, &bounds);
    EXPECT_NEAR(advance, widths[0] + widths[1] + widths[2] + widths[3], 1e-3);  // no kerning when measuring
    // The drawn ink lies inside the measured bounds.
    skia_test::Raster r(120, 40);
    SkPaint paint = skia_test::fillPaint(SK_ColorBLACK);
    r.canvas()->drawSimpleText(text, 4, SkTextEncoding::kUTF8, 10, 30, font, paint);
    // The starting values lie outside the 120 x 40 raster, so the first inked pixel replaces all
    // four.
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            if (r.alpha(x, y) == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // This has to stop the test on a blank raster: the untouched values 999 and -1 would satisfy
    // all four comparisons below.
    ASSERT_GE(maxX, 0) << "something was drawn";
    // The bounds are relative to the text origin, so the drawing position (10, 30) is added. One
    // pixel of slack is left on each side. For example, a right edge at 80.4 puts the last ink in
    // pixel 80, and the limit is ceil(80.4) = 81.
    EXPECT_GE(minX, int(std::floor(bounds.fLeft + 10)) - 1);
    EXPECT_LE(maxX, int(std::ceil(bounds.fRight + 10)));
    EXPECT_GE(minY, int(std::floor(bounds.fTop + 30)) - 1);
    EXPECT_LE(maxY, int(std::ceil(bounds.fBottom + 30)));

    // UTF-8 that is not well formed maps to the replacement character.
    const char broken[] = {'A', char(0xC3), 'B'};
    // 0xC3 opens a two-byte sequence, but 'B' is not a continuation byte. The bad byte counts as
    // one character by itself and 'B' is not swallowed, which makes three.
    EXPECT_EQ(font.countText(broken, 3, SkTextEncoding::kUTF8), 3);
    SkGlyphID mapped[3];
    font.textToGlyphs(broken, 3, SkTextEncoding::kUTF8, mapped, 3);
    EXPECT_EQ(mapped[1], font.unicharToGlyph(0xFFFD));
    EXPECT_EQ(font.measureText(nullptr, 0, SkTextEncoding::kUTF8), 0);
}

TEST(SkFontTest, OutlineStrokeAndFillDrawDifferently) {
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const SkFont font(dejavu, 40);
    sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromString("O", font);
    ASSERT_TRUE(blob);
    skia_test::Raster filled(60, 60), outlined(60, 60);
    filled.canvas()->drawTextBlob(blob, 10, 45, skia_test::fillPaint(SK_ColorBLACK));
    outlined.canvas()->drawTextBlob(blob, 10, 45, skia_test::strokePaint(SK_ColorBLACK, 1));
    // The counter of the O is empty in both; the outline covers less than the fill.
    SkRect bounds;
    font.measureText("O", 1, SkTextEncoding::kUTF8, &bounds);
    // The measured bounds are shifted by the drawing position (10, 45), and their centre falls in
    // the hole of the letter.
    const int cx = int(10 + bounds.centerX()), cy = int(45 + bounds.centerY());
    EXPECT_EQ(filled.alpha(cx, cy), 0);
    EXPECT_EQ(outlined.alpha(cx, cy), 0);
    EXPECT_GT(filled.alphaSum(), 0);
    EXPECT_LT(outlined.alphaSum(), filled.alphaSum());
}

TEST(SkFontTest, CachedGlyphsMatchFilledOutlines) {
    // Filled text is composed from glyph masks rasterised once per quarter
    // pixel; it must cover what filling the outlines covers.
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const SkFont font(dejavu, 17);
    const char* label = "Resonance 7%";
    // The starts 10 and 10.25 lie on quarter pixels, while 10.6 and 11.9 do not and need rounding.
    // Scale 2 repeats this with the glyphs at twice the device size.
    for (float x : {10.0f, 10.25f, 10.6f, 11.9f}) {
        for (float scale : {1.0f, 2.0f}) {
            skia_test::Raster text(400, 80), outline(400, 80);
            text.canvas()->scale(scale, scale);
            outline.canvas()->scale(scale, scale);
            text.canvas()->drawString(label, x, 25.3f, font, skia_test::fillPaint(SK_ColorBLACK));
            SkPath path;
            SkScalar pen = x;
            // The reference places each outline at the unrounded pen position. Taking one char at
            // a time as a code point works because the label is ASCII. The advance is added even
            // when a glyph has no path, so the glyphs after it stay in place.
            for (size_t i = 0; i < std::strlen(label); ++i) {
                const SkGlyphID glyph = font.unicharToGlyph(label[i]);
                SkPath glyphPath;
                if (font.getPath(glyph, &glyphPath)) path.addPath(glyphPath, pen, 25.3f);
                SkScalar advance;
                font.getWidths(&glyph, 1, &advance);
                pen += advance;
            }
            outline.canvas()->drawPath(path, skia_test::fillPaint(SK_ColorBLACK));
            // Total ink alone would not notice a misplaced glyph, so the sum of per-pixel
            // differences below checks position as well. Both are in units of fully covered
            // pixels.
            EXPECT_NEAR(text.alphaSum(), outline.alphaSum(), outline.alphaSum() * 0.01) << x << " x" << scale;
            double difference = 0;
            for (int yy = 0; yy < 80; ++yy) {
                for (int xx = 0; xx < 400; ++xx) difference += std::abs(text.alpha(xx, yy) - outline.alpha(xx, yy)) / 255.0;
            }
            // Positions are rounded to a quarter pixel: at most an eighth of a pixel of edge moves.
            EXPECT_LT(difference, outline.alphaSum() * 0.1) << x << " x" << scale;
        }
    }
}

TEST(SkTextBlobBuilderTest, RunsWithTextPositionsAndClusters) {
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const SkFont font(dejavu, 12);
    SkTextBlobBuilder builder;
    EXPECT_EQ(builder.make(), nullptr) << "no runs, no blob";
    // The run holds two glyphs and three bytes of text, so the counts differ on purpose and the
    // clusters have to link them.
    const auto& buffer = builder.allocRunTextPos(font, 2, 3);
    buffer.glyphs[0] = font.unicharToGlyph('a');
    buffer.glyphs[1] = font.unicharToGlyph('b');
    buffer.points()[0] = {0, 0};
    buffer.points()[1] = {7, 0};
    std::memcpy(buffer.utf8text, "a-b", 3);
    // A cluster is the byte offset in the text where a glyph's characters begin. In "a-b" the
    // first glyph starts at byte 0 and the second at byte 2; the hyphen has no glyph of its own.
    buffer.clusters[0] = 0;
    buffer.clusters[1] = 2;
    builder.allocRunTextPos(font, 0, 0);  // an empty run is dropped
    sk_sp<SkTextBlob> blob = builder.make();
    ASSERT_TRUE(blob);
    ASSERT_EQ(blob->runs().size(), 1u);
    const auto& run = *blob->runs()[0];
    EXPECT_EQ(run.positions[1], SkPoint::Make(7, 0));
    // The three bytes were copied without a terminator, so the string is built from the range.
    EXPECT_EQ(std::string(run.utf8.begin(), run.utf8.end()), "a-b");
    EXPECT_EQ(run.clusters[1], 2u);
    EXPECT_TRUE(blob->bounds().contains(SkRect::MakeLTRB(0, -5, 12, 1)));
    // The first make() took the finished run with it, so a second call is back in the state with
    // no runs and returns null.
    EXPECT_EQ(builder.make(), nullptr) << "the builder started over";
}

}  // namespace
