/*
 * Splits UTF-8 text into font, direction, script and language runs, shapes it with HarfBuzz, wraps
 * it to a width and hands each line to a RunHandler. The short shape() makes the four iterators
 * and calls the long one, which shapes the stretches where all four agree, picks line ranges with
 * wrap() and cuts the shaped runs to those ranges in emitLine(). Shaping happens once, before
 * wrapping, so lines reuse its glyphs. Offsets and clusters are bytes into the whole text
 * throughout.
 */
#include "platform/skia/shaper/SkShaper.h"

#include "platform/skia/internal/FontFace.h"
#include "platform/skia/internal/Shaping.h"
#include "platform/skia/internal/UnicodeText.h"

#include <algorithm>
#include <locale>
#include <string>
#include <vector>

using skia_internal::ShapedGlyph;
using skia_internal::ShapedRun;

namespace {

// Iterators hold their runs precomputed; `index` is -1 before the first consume.
template <typename Base, typename Value>
class ListRunIterator : public Base {
public:
    struct Run {
        // Exclusive byte offset; a run starts where the one before it ends.
        size_t end;
        Value value;
    };
    /** empty is what current() gives before any run exists (empty text). */
    ListRunIterator(std::vector<Run> runs, Value empty) : fRuns(std::move(runs)), fEmpty(std::move(empty)) {}
    void consume() override {
        // Stays on the last run once there, and at -1 when there are no runs.
        if (fIndex + 1 < int(fRuns.size())) ++fIndex;
    }
    // The 0 before the first consume makes shape() advance every non-empty iterator at the start
    // of the text.
    size_t endOfCurrentRun() const override { return fIndex < 0 ? 0 : fRuns[size_t(fIndex)].end; }
    // True while standing on the last run, not after it: with one run it is false before the first
    // consume and true from then on.
    bool atEnd() const override { return fIndex + 1 >= int(fRuns.size()); }

protected:
    // The clamp to 0 lets callers read the first run's value before any consume, as
    // MakeFontMgrRunIterator does with the language.
    const Value& current() const { return fRuns.empty() ? fEmpty : fRuns[size_t(std::max(fIndex, 0))].value; }

private:
    std::vector<Run> fRuns;
    Value fEmpty;
    int fIndex = -1;
};

class FontRuns final : public ListRunIterator<SkShaper::FontRunIterator, SkFont> {
public:
    using ListRunIterator::ListRunIterator;
    const SkFont& currentFont() const override { return current(); }
};
class BidiRuns final : public ListRunIterator<SkShaper::BiDiRunIterator, uint8_t> {
public:
    using ListRunIterator::ListRunIterator;
    uint8_t currentLevel() const override { return current(); }
};
class ScriptRuns final : public ListRunIterator<SkShaper::ScriptRunIterator, SkFourByteTag> {
public:
    using ListRunIterator::ListRunIterator;
    SkFourByteTag currentScript() const override { return current(); }
};
class LanguageRuns final : public ListRunIterator<SkShaper::LanguageRunIterator, std::string> {
public:
    using ListRunIterator::ListRunIterator;
    // The pointer belongs to a string held by this iterator, so it must not outlive it.
    const char* currentLanguage() const override { return current().c_str(); }
};

/** The part of a shaped run whose clusters lie in [start, end). */
ShapedRun slice(const ShapedRun& run, size_t start, size_t end) {
    // A run wholly inside the range keeps its glyphs and advance as they are.
    if (start <= run.start && end >= run.end) return run;
    ShapedRun piece = run;
    piece.start = std::max(start, run.start);
    piece.end = std::min(end, run.end);
    piece.glyphs.clear();
    piece.advance = 0;
    for (const ShapedGlyph& g : run.glyphs) {
        // A glyph goes where its cluster's first byte lies, so a ligature is never divided between
        // two pieces. Filtering keeps the glyph order, and the advance is summed anew for the
        // glyphs kept.
        if (g.cluster >= piece.start && g.cluster < piece.end) {
            piece.glyphs.push_back(g);
            piece.advance += g.advance;
        }
    }
    return piece;
}

/** Width of the text in [start, end) over all runs. */
SkScalar widthOf(const std::vector<ShapedRun>& runs, size_t start, size_t end) {
    SkScalar w = 0;
    for (const ShapedRun& run : runs) {
        if (run.end <= start || run.start >= end) continue;
        for (const ShapedGlyph& g : run.glyphs) {
            // Selecting by cluster instead of glyph index works for right-to-left runs too, whose
            // glyphs are not in text order.
            if (g.cluster >= start && g.cluster < end) w += g.advance;
        }
    }
    return w;
}

class HarfBuzzShaper final : public SkShaper {
public:
    explicit HarfBuzzShaper(sk_sp<SkFontMgr> fallback) : SkShaper(std::move(fallback)) {}

    void shape(const char* utf8, size_t utf8Bytes, FontRunIterator& font, BiDiRunIterator& bidi,
               ScriptRunIterator& script, LanguageRunIterator& language, const Feature* features,
               size_t featuresSize, SkScalar width, RunHandler* handler) const override {
        if (!handler) return;
        std::vector<hb_feature_t> hbFeatures;
        for (size_t i = 0; features && i < featuresSize; ++i) {
            // Clamped before narrowing to unsigned: without it a 64-bit end such as 4294967296
            // would wrap to 0 instead of reaching to the end of the text.
            hbFeatures.push_back({features[i].tag, features[i].value,
                                  unsigned(std::min(features[i].start, size_t(HB_FEATURE_GLOBAL_END))),
                                  unsigned(std::min(features[i].end, size_t(HB_FEATURE_GLOBAL_END)))});
        }
        // Shape every stretch on which all four iterators agree, in logical order.
        std::vector<ShapedRun> runs;
        size_t start = 0;
        while (!font.atEnd() || !bidi.atEnd() || !script.atEnd() || !language.atEnd()) {
            for (RunIterator* it : std::initializer_list<RunIterator*>{&font, &bidi, &script, &language}) {
                // Moves on only those iterators whose run is used up. With fonts ending at 5 and
                // 10 and scripts at 3 and 10, the stretches are [0, 3), [3, 5) and [5, 10).
                if (!it->atEnd() && it->endOfCurrentRun() <= start) it->consume();
            }
            const size_t end = std::min({font.endOfCurrentRun(), bidi.endOfCurrentRun(), script.endOfCurrentRun(),
                                         language.endOfCurrentRun(), utf8Bytes});
            // Stops when an iterator has no run reaching past start, which would otherwise repeat
            // this step forever.
            if (end <= start) break;
            runs.push_back(skia_internal::ShapeRun(utf8, utf8Bytes, start, end, font.currentFont(),
                                                   bidi.currentLevel(), script.currentScript(),
                                                   language.currentLanguage(), hbFeatures));
            start = end;
        }
        // Empty text gives no lines, so the handler is not called at all.
        for (const auto& [lineStart, lineEnd] : wrap(utf8, utf8Bytes, runs, width)) {
            emitLine(runs, lineStart, lineEnd, handler);
        }
    }

private:
    // Greedy lines at the line-break opportunities, ending at hard breaks; a
    // word wider than the line gets a line of its own.
    static std::vector<std::pair<size_t, size_t>> wrap(const char* utf8, size_t length,
                                                       const std::vector<ShapedRun>& runs, SkScalar width) {
        std::vector<std::pair<size_t, size_t>> lines;
        if (length == 0) return lines;
        const SkScalar total = widthOf(runs, 0, length);
        const std::vector<skia_internal::BreakOpportunity> breaks = skia_internal::LineBreaks(utf8, length, "");
        // The last break is left out, so text whose only hard break is its final one can still
        // take the single-line path below.
        const bool anyHard = std::any_of(breaks.begin(), breaks.end() - 1, [](const auto& b) { return b.hard; });
        if (total <= width && !anyHard) return {{0, length}};
        size_t lineStart = 0, lastFit = 0;
        for (const auto& b : breaks) {
            // Closes the line at the last break that fitted once the text up to this one is too
            // wide. At 10 units a character and width 55, "aa bb cc" with breaks at 3, 6 and 8
            // measures 20, 50, then 80, giving lines [0, 6) and [6, 8). The lastFit test prevents
            // empty lines when the first word alone is too wide.
            if (widthOf(runs, lineStart, trimmedEnd(utf8, lineStart, b.offset)) > width && lastFit > lineStart) {
                lines.push_back({lineStart, lastFit});
                lineStart = lastFit;
            }
            // Set even when the text up to here is too wide, so an overlong word is closed off at
            // the next break.
            lastFit = b.offset;
            if (b.hard) {
                lines.push_back({lineStart, b.offset});
                lineStart = lastFit = b.offset;
            }
        }
        // Takes the rest when the last break was not a hard one.
        if (lineStart < length) lines.push_back({lineStart, length});
        return lines;
    }

    /** end moved back over trailing white space, which may hang past the width. */
    static size_t trimmedEnd(const char* utf8, size_t start, size_t end) {
        // Stops at start, so a line of nothing but white space measures 0.
        while (end > start && (utf8[end - 1] == ' ' || utf8[end - 1] == '\t' || utf8[end - 1] == '\n' ||
                               utf8[end - 1] == '\r')) {
            --end;
        }
        return end;
    }

    // Sends one line to the handler: pieces are cut in logical order, then reported in visual
    // order, left to right. The handler first sees every runInfo, then commitRunInfo, and only
    // then is asked for buffers, so it can size up the line before placing any glyph.
    static void emitLine(const std::vector<ShapedRun>& runs, size_t lineStart, size_t lineEnd, RunHandler* handler) {
        std::vector<ShapedRun> pieces;
        for (const ShapedRun& run : runs) {
            if (run.end <= lineStart || run.start >= lineEnd) continue;
            pieces.push_back(slice(run, lineStart, lineEnd));
        }
        std::vector<uint8_t> levels;
        for (const ShapedRun& p : pieces) levels.push_back(p.level);
        // Each entry is an index into pieces, so infos[i] describes pieces[order[i]]; the buffer
        // loop below relies on this pairing.
        const std::vector<int> order = skia_internal::VisualOrder(levels);
        std::vector<RunHandler::RunInfo> infos;
        infos.reserve(pieces.size());
        for (int index : order) {
            const ShapedRun& p = pieces[size_t(index)];
            infos.push_back({p.font, p.level, SkVector{p.advance, 0}, p.glyphs.size(),
                             RunHandler::Range(p.start, p.end - p.start)});
        }
        handler->beginLine();
        for (const auto& info : infos) handler->runInfo(info);
        handler->commitRunInfo();
        for (size_t i = 0; i < infos.size(); ++i) {
            const ShapedRun& p = pieces[size_t(order[i])];
            const RunHandler::Buffer buffer = handler->runBuffer(infos[i]);
            // Restarts at 0 for each run, so the handler has to move buffer.point along by the run
            // advances itself.
            SkScalar x = 0;
            for (size_t g = 0; g < p.glyphs.size(); ++g) {
                const ShapedGlyph& glyph = p.glyphs[g];
                if (buffer.glyphs) buffer.glyphs[g] = glyph.glyph;
                if (buffer.positions) {
                    SkPoint pos = buffer.point + SkVector{x, 0};
                    // Without an offsets array the glyph offset is folded into the position. A
                    // glyph at x 10 with offset (0, -3) is written as (10, -3), or as (10, 0) with
                    // the offset stored separately.
                    if (!buffer.offsets) pos += glyph.offset;
                    buffer.positions[g] = pos;
                }
                if (buffer.offsets) buffer.offsets[g] = glyph.offset;
                // Counts from the start of the whole text, not of the line or run.
                if (buffer.clusters) buffer.clusters[g] = glyph.cluster;
                x += glyph.advance;
            }
            handler->commitRunBuffer(infos[i]);
        }
        handler->commitLine();
    }
};

}  // namespace

std::unique_ptr<SkShaper> SkShaper::Make(sk_sp<SkFontMgr> fallback) {
    return std::unique_ptr<SkShaper>(new HarfBuzzShaper(std::move(fallback)));
}

void SkShaper::PurgeCaches() { skia_internal::PurgeHarfBuzzFonts(); }

std::unique_ptr<SkShaper::FontRunIterator> SkShaper::MakeFontMgrRunIterator(const char* utf8, size_t utf8Bytes,
                                                                            const SkFont& font,
                                                                            sk_sp<SkFontMgr> fallback) {
    return MakeFontMgrRunIterator(utf8, utf8Bytes, font, std::move(fallback), nullptr, SkFontStyle(), nullptr);
}

std::unique_ptr<SkShaper::FontRunIterator> SkShaper::MakeFontMgrRunIterator(
    const char* utf8, size_t utf8Bytes, const SkFont& font, sk_sp<SkFontMgr> fallback, const char* requestName,
    SkFontStyle requestStyle, const LanguageRunIterator* language) {
    if (!utf8 && utf8Bytes > 0) return nullptr;
    // Read once, here: the language current at this moment serves for the fallback of the whole
    // text.
    const std::string lang = language ? language->currentLanguage() : "";
    skia_internal::FallbackTypeface find;
    if (fallback) {
        const std::string name = requestName ? requestName : "";
        // Captures copies, so the search keeps its own reference to the font manager and its own
        // strings.
        find = [fallback, name, requestStyle, lang](SkUnichar c) {
            const char* bcp47[] = {lang.c_str()};
            return fallback->matchFamilyStyleCharacter(name.empty() ? nullptr : name.c_str(), requestStyle, bcp47,
                                                       lang.empty() ? 0 : 1, c);
        };
    }
    std::vector<FontRuns::Run> runs;
    for (const auto& run : skia_internal::ResolveFontRuns(utf8, 0, utf8Bytes, font.refTypefaceOrDefault(), find)) {
        // Copies the caller's font so that size and other settings carry over; only the typeface
        // differs between runs.
        SkFont runFont = font;
        runFont.setTypeface(run.typeface);
        runs.push_back({run.end, runFont});
    }
    return std::make_unique<FontRuns>(std::move(runs), font);
}

std::unique_ptr<SkShaper::BiDiRunIterator> SkShaper::MakeBiDiRunIterator(const char* utf8, size_t utf8Bytes,
                                                                         uint8_t bidiLevel) {
    if (!utf8 && utf8Bytes > 0) return nullptr;
    std::vector<skia_internal::LevelRun> levels;
    if (!skia_internal::BidiRuns(utf8, utf8Bytes, bidiLevel, &levels)) return nullptr;
    std::vector<BidiRuns::Run> runs;
    for (const auto& run : levels) runs.push_back({run.end, run.level});
    // Empty text has no runs, so the iterator reports the parity of the requested level: 3 gives
    // 1, right to left.
    return std::make_unique<BidiRuns>(std::move(runs), uint8_t(bidiLevel & 1));
}

std::unique_ptr<SkShaper::ScriptRunIterator> SkShaper::MakeScriptRunIterator(const char* utf8, size_t utf8Bytes,
                                                                             SkFourByteTag script) {
    if (!utf8 && utf8Bytes > 0) return nullptr;
    std::vector<ScriptRuns::Run> runs;
    for (const auto& run : skia_internal::ScriptRuns(utf8, utf8Bytes, script)) runs.push_back({run.end, run.script});
    // The caller's script also serves as the current value when the text is empty.
    return std::make_unique<ScriptRuns>(std::move(runs), script);
}

std::unique_ptr<SkShaper::LanguageRunIterator> SkShaper::MakeStdLanguageRunIterator(const char* utf8,
                                                                                    size_t utf8Bytes) {
    if (!utf8 && utf8Bytes > 0) return nullptr;
    std::vector<LanguageRuns::Run> runs;
    // A single run covers the whole text, named after the global C++ locale, which is "C" unless
    // the program has set another.
    if (utf8Bytes > 0) runs.push_back({utf8Bytes, std::locale().name()});
    return std::make_unique<LanguageRuns>(std::move(runs), std::locale().name());
}

void SkShaper::shape(const char* utf8, size_t utf8Bytes, const SkFont& font, bool leftToRight, SkScalar width,
                     RunHandler* handler) const {
    // The shaper's own fallback manager comes first, the system default only when it has none.
    auto fonts = MakeFontMgrRunIterator(utf8, utf8Bytes, font, fFallback ? fFallback : SkFontMgr::RefDefault());
    auto bidi = MakeBiDiRunIterator(utf8, utf8Bytes, leftToRight ? 0 : 1);
    auto scripts = MakeScriptRunIterator(utf8, utf8Bytes, SkSetFourByteTag('Z', 'y', 'y', 'y'));
    auto language = MakeStdLanguageRunIterator(utf8, utf8Bytes);
    // A factory returns null for null text with a non-zero length, or when the bidi analysis
    // fails; the handler then gets no calls.
    if (!fonts || !bidi || !scripts || !language) return;
    shape(utf8, utf8Bytes, *fonts, *bidi, *scripts, *language, nullptr, 0, width, handler);
}
