/*
 * Loads fonts for text tests and runs the shaper over a string, keeping everything it reports for
 * later assertions. Shape builds the run iterators, passes a recording handler to the shaper and
 * returns that handler by value, filled with lines of runs. The handler owns the buffers the
 * shaper writes into and moves a pen along each line, so recorded positions are relative to the
 * line's start.
 */
#pragma once

// Fonts and helpers for the text tests. The fonts are Debian's free fonts
// (scripts/setup.sh installs them); a test whose font is missing is skipped.

#include "platform/skia/core/SkFont.h"
#include "platform/skia/core/SkFontMgr.h"
#include "platform/skia/shaper/SkShaper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace skia_test {

constexpr const char* kInterPath = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";  // variable: wght, slnt
constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNotoPath = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

// Expands to two statements and declares the variable in the caller's scope, so use it directly in
// a test body, not under an unbraced if. The skip returns from the enclosing function.
#define QVR_REQUIRE_TYPEFACE(var, path)                                  \
    sk_sp<SkTypeface> var = SkTypeface::MakeFromFile(path);              \
    if (!var) GTEST_SKIP() << "font not installed: " << (path)

// The array of five is four characters plus the terminating zero, so a tag of any other length
// does not compile.
constexpr SkFourByteTag Tag(const char (&s)[5]) { return SkSetFourByteTag(s[0], s[1], s[2], s[3]); }

/** Records what a shaper hands out: lines of runs with glyphs, positions and clusters. */
class RecordingRunHandler : public SkShaper::RunHandler {
public:
    // One stretch of text with a single font and level. Begin and end are UTF-8 byte offsets, and
    // the three vectors run in parallel, one entry per glyph.
    struct Run {
        SkFont font;
        // An odd level means the run reads right to left.
        uint8_t level;
        SkScalar advance;
        size_t begin;
        size_t end;
        std::vector<SkGlyphID> glyphs;
        std::vector<SkPoint> positions;
        std::vector<uint32_t> clusters;
        std::string family() const {
            SkString name;
            if (font.getTypefaceOrDefault()) font.getTypefaceOrDefault()->getFamilyName(&name);
            return name.c_str();
        }
    };
    std::vector<std::vector<Run>> lines;
    int infosAnnounced = 0;

    void beginLine() override {
        // Must happen before any run arrives, because runBuffer appends to the last line. The pen
        // goes back to 0 for each new line.
        lines.emplace_back();
        fPen = {0, 0};
    }
    void runInfo(const RunInfo&) override { ++infosAnnounced; }
    void commitRunInfo() override {}
    Buffer runBuffer(const RunInfo& info) override {
        Run run{info.fFont, info.fBidiLevel, info.fAdvance.fX, info.utf8Range.begin(), info.utf8Range.end(), {}, {}, {}};
        run.glyphs.resize(info.glyphCount);
        run.positions.resize(info.glyphCount);
        run.clusters.resize(info.glyphCount);
        lines.back().push_back(std::move(run));
        // The pointers must come from the stored run, after the move and the resizing, since the
        // shaper writes glyphCount entries through them.
        Run& r = lines.back().back();
        return {r.glyphs.data(), r.positions.data(), nullptr, r.clusters.data(), fPen};
    }
    // Moves the pen only once the run is filled: after a run with advance 30, the next one starts
    // at 30.
    void commitRunBuffer(const RunInfo& info) override { fPen.fX += info.fAdvance.fX; }
    void commitLine() override {}

    // Adds up the runs of all lines, so for wrapped text this is the sum of the line widths, not
    // the widest.
    SkScalar totalAdvance() const {
        SkScalar sum = 0;
        for (const auto& line : lines) {
            for (const auto& run : line) sum += run.advance;
        }
        return sum;
    }

private:
    SkPoint fPen;
};

/** Shapes as the editor's text layouts do: all four iterators, default fallback. */
inline RecordingRunHandler Shape(const std::string& text, const SkFont& font,
                                 const std::vector<SkShaper::Feature>& features = {}, uint8_t bidiLevel = 0xFE,
                                 SkScalar width = 5000, sk_sp<SkFontMgr> fallback = SkFontMgr::RefDefault()) {
    RecordingRunHandler handler;
    auto shaper = SkShaper::Make();
    // Made before the font iterator, which is given a pointer to it.
    auto language = SkShaper::MakeStdLanguageRunIterator(text.data(), text.size());
    // The family and bold style are the request used when looking for a fallback font; text the
    // given font covers keeps that font.
    auto fonts = SkShaper::MakeFontMgrRunIterator(text.data(), text.size(), font, fallback, "Times",
                                                  SkFontStyle::Bold(), language.get());
    auto bidi = SkShaper::MakeBiDiRunIterator(text.data(), text.size(), bidiLevel);
    auto scripts = SkShaper::MakeScriptRunIterator(text.data(), text.size(), Tag("Zyyy"));
    EXPECT_TRUE(language && fonts && bidi && scripts);
    // EXPECT_TRUE does not stop the function, so this guard prevents dereferencing a null
    // iterator. The handler then comes back with no lines.
    if (language && fonts && bidi && scripts) {
        shaper->shape(text.data(), text.size(), *fonts, *bidi, *scripts, *language, features.data(), features.size(),
                      width, &handler);
    }
    return handler;
}

}  // namespace skia_test
