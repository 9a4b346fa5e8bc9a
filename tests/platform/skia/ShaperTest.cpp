// The shaper: OpenType features, clusters mapped back to UTF-8, runs split by
// direction, script and font with visual order, fallback, wrapping, and
// concurrent shaping while the caches are purged.

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using skia_test::Shape;
using skia_test::Tag;

TEST(SkShaperTest, FeaturesChangeAdvances) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    const SkFont font(inter, 100);
    const SkShaper::Feature tnum{Tag("tnum"), 1, 0, 100};
    // Tabular figures all share one width; proportional ones do not.
    const SkScalar ones = Shape("1111", font).totalAdvance();
    const SkScalar zeros = Shape("0000", font).totalAdvance();
    const SkScalar onesTabular = Shape("1111", font, {tnum}).totalAdvance();
    const SkScalar zerosTabular = Shape("0000", font, {tnum}).totalAdvance();
    EXPECT_LT(ones, zeros - 10);
    EXPECT_NEAR(onesTabular, zerosTabular, 0.01);
    EXPECT_GT(onesTabular, ones);
    // A feature covers only its byte range: the first two digits tabular.
    const SkScalar half = Shape("1111", font, {{Tag("tnum"), 1, 0, 2}}).totalAdvance();
    EXPECT_NEAR(half, (ones + onesTabular) / 2, 0.01);

    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const SkFont sans(dejavu, 100);
    // Kerning pulls A and V together; it is on unless turned off, and measuring
    // (which does not shape) never kerns.
    const SkScalar kerned = Shape("AVAV", sans, {{Tag("kern"), 1, 0, 1000}}).totalAdvance();
    const SkScalar plain = Shape("AVAV", sans, {{Tag("kern"), 0, 0, 1000}}).totalAdvance();
    EXPECT_LT(kerned, plain - 5);
    EXPECT_NEAR(Shape("AVAV", sans).totalAdvance(), kerned, 0.01);
    EXPECT_NEAR(sans.measureText("AVAV", 4, SkTextEncoding::kUTF8), plain, 0.01);
}

TEST(SkShaperTest, ClustersAreUtf8OffsetsOfTheText) {
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    // 1, 2, 3 and 1 bytes: a, e-acute, euro sign, b.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC" "b";
    const auto handler = Shape(text, SkFont(dejavu, 20));
    ASSERT_EQ(handler.lines.size(), 1u);
    std::vector<uint32_t> clusters;
    for (const auto& run : handler.lines[0]) clusters.insert(clusters.end(), run.clusters.begin(), run.clusters.end());
    EXPECT_EQ(clusters, (std::vector<uint32_t>{0, 1, 3, 6}));
    EXPECT_EQ(handler.lines[0].front().begin, 0u);
    EXPECT_EQ(handler.lines[0].back().end, text.size());
    // Positions advance left to right from the pen.
    const auto& run = handler.lines[0][0];
    for (size_t i = 1; i < run.positions.size(); ++i) EXPECT_GT(run.positions[i].fX, run.positions[i - 1].fX);
    EXPECT_EQ(run.positions[0], SkPoint::Make(0, 0));
}

TEST(SkShaperTest, MixedDirectionsComeOutInVisualOrder) {
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom, four letters
    const std::string text = "abc " + hebrew;
    // In a right-to-left paragraph the Latin word sits at the right end.
    const auto rtl = Shape(text, SkFont(dejavu, 20), {}, 1);
    ASSERT_EQ(rtl.lines.size(), 1u);
    const auto& runs = rtl.lines[0];
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs.front().level % 2, 1) << "leftmost run is the Hebrew";
    EXPECT_EQ(runs.front().begin, 4u);
    EXPECT_EQ(runs.back().level % 2, 0) << "rightmost run is the Latin";
    EXPECT_EQ(runs.back().begin, 0u);
    EXPECT_GT(runs.back().positions.front().fX, runs.front().positions.back().fX);
    // Inside the right-to-left run the clusters run backwards.
    const auto& clusters = runs.front().clusters;
    EXPECT_TRUE(std::is_sorted(clusters.rbegin(), clusters.rend()));
    EXPECT_EQ(clusters.back(), 4u);
    EXPECT_EQ(rtl.infosAnnounced, int(runs.size()));

    // Left-to-right by default: Latin first.
    const auto ltr = Shape(text, SkFont(dejavu, 20));
    EXPECT_EQ(ltr.lines[0].front().begin, 0u);
    EXPECT_EQ(ltr.lines[0].front().level, 0);
}

TEST(SkShaperTest, ScriptRunsSplitLatinCyrillicArabic) {
    const std::string text = "Hello \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                             "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 42";
    auto it = SkShaper::MakeScriptRunIterator(text.data(), text.size(), Tag("Zyyy"));
    ASSERT_TRUE(it);
    std::vector<std::pair<size_t, SkFourByteTag>> runs;
    while (!it->atEnd()) {
        it->consume();
        runs.push_back({it->endOfCurrentRun(), it->currentScript()});
    }
    // Spaces and digits join the run before them.
    const std::vector<std::pair<size_t, SkFourByteTag>> expected = {
        {6, Tag("Latn")}, {19, Tag("Cyrl")}, {text.size(), Tag("Arab")}};
    EXPECT_EQ(runs, expected);

    auto common = SkShaper::MakeScriptRunIterator("12 34", 5, Tag("Zyyy"));
    common->consume();
    EXPECT_EQ(common->currentScript(), Tag("Zyyy"));
    EXPECT_TRUE(common->atEnd());
}

TEST(SkShaperTest, MissingCharactersFallBackToAnotherFont) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    const std::string text = "Ab \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D cd";  // Inter has no Hebrew
    ASSERT_EQ(inter->unicharToGlyph(0x05E9), 0);
    const auto handler = Shape(text, SkFont(inter, 20));
    bool sawFallback = false;
    for (const auto& run : handler.lines[0]) {
        for (SkGlyphID g : run.glyphs) EXPECT_NE(g, 0) << run.family();
        // The Hebrew word, right-to-left, in another font.
        if (run.family() != "Inter" && run.begin == 3 && run.end == 11 && run.level % 2 == 1) sawFallback = true;
    }
    EXPECT_TRUE(sawFallback);
    EXPECT_EQ(handler.lines[0].back().family(), "Inter") << "the font returns after the fallback";

    // With no fallback manager the letters stay in the font as missing glyphs.
    const auto none = Shape(text, SkFont(inter, 20), {}, 0xFE, 5000, SkFontMgr::RefEmpty());
    bool sawMissing = false;
    for (const auto& run : none.lines[0]) {
        for (SkGlyphID g : run.glyphs) sawMissing = sawMissing || g == 0;
    }
    EXPECT_TRUE(sawMissing);
}

TEST(SkShaperTest, WrapsAtWordsWithinTheWidth) {
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const SkFont font(dejavu, 20);
    const SkScalar word = font.measureText("alpha ", 6, SkTextEncoding::kUTF8);
    const auto handler = Shape("alpha alpha alpha", font, {}, 0xFE, word * 2 + 1);
    ASSERT_EQ(handler.lines.size(), 2u);
    EXPECT_EQ(handler.lines[1].front().begin, 12u);
    EXPECT_EQ(Shape("", font).lines.size(), 0u);
}

TEST(SkShaperTest, ShapingFromTwoThreadsWhilePurging) {
    QVR_REQUIRE_TYPEFACE(inter, skia_test::kInterPath);
    QVR_REQUIRE_TYPEFACE(dejavu, skia_test::kDejaVuPath);
    const SkScalar expected = Shape("Level -12.5 dB", SkFont(inter, 14)).totalAdvance();
    std::atomic<bool> failed{false};
    auto shapeMany = [&](sk_sp<SkTypeface> typeface, const char* text, SkScalar want) {
        for (int i = 0; i < 60; ++i) {
            SkShaper::PurgeCaches();
            const SkScalar got = Shape(text, SkFont(typeface, 14)).totalAdvance();
            if (want > 0 && std::fabs(got - want) > 1e-3f) failed = true;
        }
    };
    std::thread message(shapeMany, inter, "Level -12.5 dB", expected);
    std::thread render(shapeMany, dejavu, "Filter \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 440 Hz", 0.0f);
    message.join();
    render.join();
    EXPECT_FALSE(failed);
}

}  // namespace
