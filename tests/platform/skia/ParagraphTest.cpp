// Paragraphs: wrapping, ellipsis, alignment, range boxes, positions under a
// point, word boundaries, line limits, and building and painting from two
// threads at once.

#include "SkiaTestSupport.h"
#include "TextTestSupport.h"

#include "platform/skia/paragraph/FontCollection.h"
#include "platform/skia/paragraph/ParagraphBuilder.h"
#include "platform/skia/paragraph/TypefaceFontProvider.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace skia::textlayout;

/** A collection with DejaVu Sans registered as "Body" (and the system fonts behind it). */
class ParagraphFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fTypeface = SkTypeface::MakeFromFile(skia_test::kDejaVuPath);
        if (!fTypeface) GTEST_SKIP() << "font not installed: " << skia_test::kDejaVuPath;
        auto provider = sk_make_sp<TypefaceFontProvider>();
        provider->registerTypeface(fTypeface, SkString("Body"));
        fCollection = sk_make_sp<FontCollection>();
        fCollection->setAssetFontManager(provider);
        fCollection->setDefaultFontManager(SkFontMgr::RefDefault());
    }

    TextStyle style(SkScalar size = 20, bool kerning = false) const {
        TextStyle s;
        s.setFontFamilies({SkString("Body")});
        s.setFontSize(size);
        s.setColor(SK_ColorBLACK);
        // Without kerning, shaped advances are the font's own: an independent measure.
        if (!kerning) s.addFontFeature(SkString("kern"), 0);
        return s;
    }

    std::unique_ptr<Paragraph> make(const std::string& text, SkScalar width, ParagraphStyle paragraphStyle = {},
                                    SkScalar size = 20) const {
        auto builder = ParagraphBuilder::make(paragraphStyle, fCollection);
        builder->pushStyle(style(size));
        builder->addText(text.c_str());
        builder->pop();
        auto paragraph = builder->Build();
        paragraph->layout(width);
        return paragraph;
    }

    SkScalar measure(const char* text, SkScalar size = 20) const {
        return SkFont(fTypeface, size).measureText(text, std::strlen(text), SkTextEncoding::kUTF8);
    }
    SkFontMetrics metrics(SkScalar size = 20) const {
        SkFontMetrics m;
        SkFont(fTypeface, size).getMetrics(&m);
        return m;
    }

    sk_sp<SkTypeface> fTypeface;
    sk_sp<FontCollection> fCollection;
};

TEST_F(ParagraphFixture, WrapsAtWordBoundariesForAWidth) {
    const SkScalar width = measure("alpha beta") + measure("g") / 2;
    auto p = make("alpha beta gamma", width);
    ASSERT_EQ(p->lineNumber(), 2u);
    const SkFontMetrics m = metrics();
    EXPECT_NEAR(p->getHeight(), 2 * (m.fDescent - m.fAscent), 1e-3);
    EXPECT_NEAR(p->getLongestLine(), measure("alpha beta"), 1e-2) << "the trailing space does not count";
    EXPECT_NEAR(p->getAlphabeticBaseline(), -m.fAscent, 1e-3);
    // "gamma" starts the second line at the left edge.
    const auto boxes = p->getRectsForRange(11, 16, RectHeightStyle::kTight, RectWidthStyle::kTight);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].rect.fLeft, 0, 1e-3);
    EXPECT_NEAR(boxes[0].rect.width(), measure("gamma"), 1e-2);
    EXPECT_GT(boxes[0].rect.fTop, p->getAlphabeticBaseline());

    // Laying out again at a wider width puts everything on one line.
    p->layout(1000);
    EXPECT_EQ(p->lineNumber(), 1u);
    EXPECT_NEAR(p->getLongestLine(), measure("alpha beta gamma"), 1e-2);
    EXPECT_NEAR(p->getMaxIntrinsicWidth(), measure("alpha beta gamma"), 1e-2);
    EXPECT_NEAR(p->getMinIntrinsicWidth(), std::max({measure("alpha"), measure("beta"), measure("gamma")}), 1e-2);

    // A word wider than the line is cut between characters.
    auto narrow = make("abcdefgh", measure("abc") + 1);
    EXPECT_EQ(narrow->lineNumber(), 3u);
}

TEST_F(ParagraphFixture, HardBreaksAndLineLimits) {
    EXPECT_EQ(make("one\ntwo", 1000)->lineNumber(), 2u);
    EXPECT_EQ(make("one\n", 1000)->lineNumber(), 2u);
    ParagraphStyle bodyDefault;
    bodyDefault.setTextStyle(style(14));
    auto blank = make("", 1000, bodyDefault);
    EXPECT_EQ(blank->lineNumber(), 1u);
    EXPECT_NEAR(blank->getHeight(), metrics(14).fDescent - metrics(14).fAscent, 0.5)
        << "an empty paragraph is one line of the default style";

    ParagraphStyle limited;
    limited.setMaxLines(2);
    auto p = make("one two three four five six", measure("three") + 1, limited);
    EXPECT_EQ(p->lineNumber(), 2u);
    EXPECT_TRUE(p->didExceedMaxLines());
    EXPECT_FALSE(make("one two", 1000, limited)->didExceedMaxLines());
}

TEST_F(ParagraphFixture, EllipsisCutsALongLineToTheWidth) {
    ParagraphStyle ellipsized;
    ellipsized.setEllipsis(u"\u2026");
    EXPECT_EQ(ellipsized.getEllipsis(), SkString("\xE2\x80\xA6"));
    const SkScalar width = 150;
    auto p = make("A preset name that is far too long to fit", width, ellipsized);
    EXPECT_EQ(p->lineNumber(), 1u);
    EXPECT_TRUE(p->didExceedMaxLines());
    EXPECT_LE(p->getLongestLine(), width);
    // It is full: one more character would not have fitted beside the ellipsis.
    EXPECT_GT(p->getLongestLine(), width - measure("W ") - 1);
    // The visible text ends just before the ellipsis: its last box ends where the ellipsis begins.
    const auto boxes = p->getRectsForRange(0, 100, RectHeightStyle::kTight, RectWidthStyle::kTight);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NEAR(boxes.back().rect.fRight + measure("\xE2\x80\xA6"), p->getLongestLine(), 0.05);

    // Text that fits gets no ellipsis.
    auto fits = make("Short", width, ellipsized);
    EXPECT_FALSE(fits->didExceedMaxLines());
    EXPECT_NEAR(fits->getLongestLine(), measure("Short"), 1e-2);
}

TEST_F(ParagraphFixture, AlignmentPlacesLines) {
    const SkScalar width = 200, text = measure("Hi");
    struct Case {
        TextAlign align;
        SkScalar left;
    };
    const Case cases[] = {
        {TextAlign::kLeft, 0},
        {TextAlign::kCenter, (width - text) / 2},
        {TextAlign::kRight, width - text},
        {TextAlign::kStart, 0},
        {TextAlign::kEnd, width - text},
    };
    for (const Case& c : cases) {
        ParagraphStyle ps;
        ps.setTextAlign(c.align);
        auto p = make("Hi", width, ps);
        const auto boxes = p->getRectsForRange(0, 2, RectHeightStyle::kTight, RectWidthStyle::kTight);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].rect.fLeft, c.left, 1e-2) << int(c.align);
        EXPECT_NEAR(boxes[0].rect.fRight, c.left + text, 1e-2) << int(c.align);
    }
    // Changing the alignment of a laid-out paragraph moves its lines.
    auto p = make("Hi", width);
    p->updateTextAlign(TextAlign::kRight);
    EXPECT_NEAR(p->getRectsForRange(0, 1, RectHeightStyle::kTight, RectWidthStyle::kTight)[0].rect.fLeft, width - text,
                1e-2);
    // Trailing spaces do not count for alignment.
    ParagraphStyle right;
    right.setTextAlign(TextAlign::kRight);
    auto spaced = make("Hi   ", width, right);
    EXPECT_NEAR(spaced->getRectsForRange(0, 2, RectHeightStyle::kTight, RectWidthStyle::kTight)[0].rect.fRight, width,
                1e-2);
}

TEST_F(ParagraphFixture, RectsForRangeCoverExactlyTheGlyphs) {
    auto p = make("Hamburg", 1000);
    const SkFontMetrics m = metrics();
    const SkScalar baseline = p->getAlphabeticBaseline();
    const auto tight = p->getRectsForRange(2, 5, RectHeightStyle::kTight, RectWidthStyle::kTight);
    ASSERT_EQ(tight.size(), 1u);
    EXPECT_NEAR(tight[0].rect.fLeft, measure("Ha"), 1e-2);
    EXPECT_NEAR(tight[0].rect.fRight, measure("Hambu"), 1e-2);
    EXPECT_NEAR(tight[0].rect.fTop, baseline + m.fAscent, 1e-3);
    EXPECT_NEAR(tight[0].rect.fBottom, baseline + m.fDescent, 1e-3);
    EXPECT_EQ(tight[0].direction, TextDirection::kLtr);

    EXPECT_TRUE(p->getRectsForRange(3, 3, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    EXPECT_TRUE(p->getRectsForRange(5, 2, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());
    const auto clamped = p->getRectsForRange(4, 999, RectHeightStyle::kMax, RectWidthStyle::kTight);
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_NEAR(clamped[0].rect.fRight, measure("Hamburg"), 1e-2);
    EXPECT_NEAR(clamped[0].rect.fTop, 0, 1e-3);

    // Over two lines, one box per line.
    auto two = make("alpha beta", measure("alpha") + 1);
    EXPECT_EQ(two->getRectsForRange(3, 8, RectHeightStyle::kTight, RectWidthStyle::kTight).size(), 2u);
}

TEST_F(ParagraphFixture, PositionAtCoordinateAgreesWithRangeRects) {
    const std::string text = "Wave form";
    auto p = make(text, 1000);
    for (unsigned i = 0; i < text.size(); ++i) {
        const auto boxes = p->getRectsForRange(i, i + 1, RectHeightStyle::kTight, RectWidthStyle::kTight);
        ASSERT_EQ(boxes.size(), 1u) << i;
        const SkRect r = boxes[0].rect;
        const SkScalar y = r.centerY();
        const auto leading = p->getGlyphPositionAtCoordinate(r.fLeft + r.width() * 0.25f, y);
        const auto trailing = p->getGlyphPositionAtCoordinate(r.fLeft + r.width() * 0.75f, y);
        EXPECT_EQ(leading.position, int32_t(i));
        EXPECT_EQ(leading.affinity, kDownstream);
        EXPECT_EQ(trailing.position, int32_t(i + 1));
        EXPECT_EQ(trailing.affinity, kUpstream);
    }
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(-50, 5).position, 0);
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(5000, 5).position, int32_t(text.size()));
    // Below the last line: still the last line.
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(5000, 500).position, int32_t(text.size()));

    // Positions count UTF-16 code units: the euro sign is one unit but three bytes.
    auto euro = make("\xE2\x82\xAC" "5", 1000);
    const auto box = euro->getRectsForRange(1, 2, RectHeightStyle::kTight, RectWidthStyle::kTight);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_NEAR(box[0].rect.fLeft, measure("\xE2\x82\xAC"), 1e-2);
    EXPECT_EQ(euro->getGlyphPositionAtCoordinate(box[0].rect.fRight + 1, 5).position, 2);
}

TEST_F(ParagraphFixture, WordBoundaries) {
    struct Case {
        const char* text;
        unsigned offset;
        SkRange<size_t> word;
    };
    const Case cases[] = {
        {"hello world", 0, {0, 5}},
        {"hello world", 3, {0, 5}},
        {"hello world", 5, {5, 6}},   // the space is its own piece
        {"hello world", 6, {6, 11}},
        {"hello world", 11, {11, 11}},
        {"don't stop", 2, {0, 5}},    // the apostrophe stays inside the word
        {"-12.5 dB", 2, {1, 5}},      // a number is one word
        {"na\xC3\xAFve caf\xC3\xA9", 7, {6, 10}},  // UTF-16 offsets: every letter one unit
        {"", 0, {0, 0}},
    };
    for (const Case& c : cases) {
        auto p = make(c.text, 1000);
        EXPECT_EQ(p->getWordBoundary(c.offset), c.word) << c.text << " @" << c.offset;
    }
}

TEST_F(ParagraphFixture, MixedSizesAndPainting) {
    auto builder = ParagraphBuilder::make(ParagraphStyle(), fCollection);
    builder->pushStyle(style(10));
    builder->addText("small ");
    builder->pushStyle(style(30));
    builder->addText("BIG");
    builder->pop();
    builder->addText(" small");
    auto p = builder->Build();
    p->layout(1000);
    const SkFontMetrics big = metrics(30);
    EXPECT_NEAR(p->getAlphabeticBaseline(), -big.fAscent, 1e-3) << "the tallest run sets the line";
    EXPECT_NEAR(p->getLongestLine(), measure("small ", 10) + measure("BIG", 30) + measure(" small", 10), 0.05);
    // Building again after more text includes everything so far.
    builder->addText("!");
    auto again = builder->Build();
    again->layout(1000);
    EXPECT_GT(again->getLongestLine(), p->getLongestLine());

    skia_test::Raster r(300, 60);
    p->paint(r.canvas(), 5, 5);
    EXPECT_GT(r.alphaSum(), 50);
    EXPECT_EQ(r.alpha(299, 59), 0);
}

TEST_F(ParagraphFixture, BuildLayOutAndPaintOnTwoThreads) {
    // The message thread lays out paragraphs while the render thread shapes
    // and paints others with the same collection, purging shaper caches.
    auto work = [this](const char* text, int rounds) {
        skia_test::Raster r(200, 40);
        for (int i = 0; i < rounds; ++i) {
            SkShaper::PurgeCaches();
            ParagraphStyle ps;
            ps.setEllipsis(u"\u2026");
            auto p = make(text, 120, ps);
            p->getRectsForRange(0, 3, RectHeightStyle::kTight, RectWidthStyle::kTight);
            p->getWordBoundary(2);
            p->paint(r.canvas(), 0, 0);
        }
    };
    std::thread message(work, "Factory Default Preset \xD0\x9F\xD1\x80\xD0\xB8", 40);
    std::thread render(work, "DSP 12.5 % \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D GPU 3.1 ms", 40);
    message.join();
    render.join();
}

TEST_F(ParagraphFixture, OneParagraphPaintedWhileQueried) {
    // The text field's paragraph: painted on the render thread while the
    // message thread asks it for caret boxes, positions and words.
    auto p = make("Preset name with a caret", 1000);
    std::thread render([&] {
        skia_test::Raster r(300, 40);
        for (int i = 0; i < 50; ++i) p->paint(r.canvas(), 0, 0);
    });
    for (int i = 0; i < 50; ++i) {
        p->getRectsForRange(0, unsigned(i % 20 + 1), RectHeightStyle::kTight, RectWidthStyle::kTight);
        p->getGlyphPositionAtCoordinate(float(i), 5);
        p->getWordBoundary(unsigned(i % 24));
    }
    render.join();
}

}  // namespace
