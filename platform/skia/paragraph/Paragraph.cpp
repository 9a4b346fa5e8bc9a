/*
 * Turns styled text into positioned glyph blobs and answers geometry questions about them. Shaping
 * happens once and yields runs, clusters in text order and intrinsic widths, none of which depend
 * on the layout width. Each layout then cuts the clusters into lines and goes through place,
 * alignLines and buildBlobs, each calling the next, so a change of alignment can start again at
 * alignLines. Painting and the box and position queries read the lines of the last layout.
 * Internal offsets are UTF-8 bytes; the public queries convert to and from UTF-16 through the maps
 * made while shaping.
 */
#include "platform/skia/paragraph/Paragraph.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/internal/ParagraphLayout.h"
#include "platform/skia/internal/UnicodeText.h"

#include <algorithm>
#include <cmath>

namespace skia {
namespace textlayout {

namespace {

using skia_internal::ShapedGlyph;
using skia_internal::ShapedRun;

// Widths within this of the limit still fit: advances are sums of floats.
constexpr SkScalar kWidthSlack = 1e-3f;

// Returns 0 for a name that is not exactly four bytes long, which featuresOf takes as "skip this
// feature".
SkFourByteTag featureTag(const SkString& name) {
    if (name.size() != 4) return 0;
    const char* n = name.c_str();
    return SkSetFourByteTag(n[0], n[1], n[2], n[3]);
}

std::vector<hb_feature_t> featuresOf(const TextStyle& style) {
    std::vector<hb_feature_t> features;
    for (const FontFeature& f : style.getFontFeatures()) {
        const SkFourByteTag tag = featureTag(f.fName);
        // Negative values are skipped because the cast to unsigned would turn -1 into 4294967295.
        if (tag == 0 || f.fValue < 0) continue;
        features.push_back({tag, uint32_t(f.fValue), HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    }
    return features;
}

// Pen position before each glyph, relative to the run's left edge: advances 5, 7, 4 give 0, 5, 12.
// Glyph offsets are left out and added only when blobs are built.
std::vector<SkScalar> glyphXs(const ShapedRun& run) {
    std::vector<SkScalar> xs;
    xs.reserve(run.glyphs.size());
    SkScalar x = 0;
    for (const ShapedGlyph& g : run.glyphs) {
        xs.push_back(x);
        x += g.advance;
    }
    return xs;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shaping (once)

SkFont Paragraph::Impl::fontFor(const TextStyle& style, sk_sp<SkTypeface> typeface) const {
    // Body text, the default metrics and the ellipsis all get their fonts here, so they are
    // measured with the same settings.
    SkFont font(std::move(typeface), style.getFontSize());
    font.setEdging(SkFont::Edging::kAntiAlias);
    // Without hinting, and with subpixel positions, advances are not rounded to whole pixels,
    // which suits the fractional positions computed below.
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
    return font;
}

// Splits the text into runs of one style, font, direction and script, shapes them, then derives
// clusters, break flags and intrinsic widths. The intrinsic widths and the run and cluster lists
// are only added to, so this must run once per paragraph; the shaped flag sees to that.
void Paragraph::Impl::shape() {
    shaped = true;
    utf16 = skia_internal::ToUtf16(text.data(), text.size());
    const TextStyle& defaultStyle = paragraphStyle.getTextStyle();
    {
        // These metrics and the offset maps are set before the return for empty text, because an
        // empty paragraph still has a line with a height.
        auto typefaces = fontCollection->findTypefaces(defaultStyle.getFontFamilies(), defaultStyle.getFontStyle());
        fontFor(defaultStyle, typefaces.empty() ? nullptr : typefaces.front()).getMetrics(&defaultMetrics);
    }
    if (text.empty()) return;
    const char* utf8 = text.data();
    const size_t length = text.size();

    const uint8_t baseLevel = paragraphStyle.getTextDirection() == TextDirection::kRtl ? 1 : 0;
    std::vector<skia_internal::LevelRun> levels;
    if (!skia_internal::BidiRuns(utf8, length, baseLevel, &levels) || levels.empty()) {
        // If the analysis fails, the whole text becomes one run at the paragraph's level. The loop
        // below indexes levels without checking, so the list must not be empty.
        levels = {{0, length, baseLevel}};
    }
    // Zyyy is the ISO 15924 code for Common, used when the text holds nothing but characters
    // shared by all scripts.
    const std::vector<skia_internal::ScriptRun> scripts =
        skia_internal::ScriptRuns(utf8, length, SkSetFourByteTag('Z', 'y', 'y', 'y'));

    // Both indices only move forward and are kept across styles, so styles and their font runs
    // must come in text order.
    size_t bidiIndex = 0, scriptIndex = 0;
    for (size_t si = 0; si < styles.size(); ++si) {
        const TextStyle& style = styles[si].style;
        const std::vector<sk_sp<SkTypeface>> typefaces =
            fontCollection->findTypefaces(style.getFontFamilies(), style.getFontStyle());
        const sk_sp<SkTypeface> primary = typefaces.empty() ? nullptr : typefaces.front();
        const SkString locale = style.getLocale();
        // Tries the style's remaining families before the font collection. The search starts at 1
        // because the first typeface is passed separately as primary.
        auto fallback = [&](SkUnichar c) -> sk_sp<SkTypeface> {
            for (size_t k = 1; k < typefaces.size(); ++k) {
                // Glyph 0 is the missing-glyph entry, so a non-zero result means the font covers
                // the character.
                if (typefaces[k]->unicharToGlyph(c) != 0) return typefaces[k];
            }
            return fontCollection->defaultFallback(c, style.getFontStyle(), locale);
        };
        const std::vector<hb_feature_t> features = featuresOf(style);
        for (const auto& fontRun :
             skia_internal::ResolveFontRuns(utf8, styles[si].start, styles[si].end, primary, fallback)) {
            const SkFont font = fontFor(style, fontRun.typeface);
            size_t cursor = fontRun.start;
            while (cursor < fontRun.end) {
                while (bidiIndex + 1 < levels.size() && levels[bidiIndex].end <= cursor) ++bidiIndex;
                while (scriptIndex + 1 < scripts.size() && scripts[scriptIndex].end <= cursor) ++scriptIndex;
                // A slice ends at the nearest boundary of the three. A font run 0 to 10, with a
                // level change at 6 and a script change at 8, is shaped as 0 to 6, 6 to 8 and 8 to
                // 10.
                const size_t end = std::min({fontRun.end, levels[bidiIndex].end, scripts[scriptIndex].end});
                Run run;
                run.shaped = skia_internal::ShapeRun(utf8, length, cursor, end, font, levels[bidiIndex].level,
                                                     scripts[scriptIndex].script, locale.c_str(), features);
                run.style = si;
                run.glyphX = glyphXs(run.shaped);
                font.getMetrics(&run.metrics);
                runs.push_back(std::move(run));
                cursor = end;
            }
        }
    }

    // Clusters: glyphs that share a cluster value, with the text up to the
    // next cluster in logical order.
    for (size_t r = 0; r < runs.size(); ++r) {
        const ShapedRun& s = runs[r].shaped;
        // Odd levels are right-to-left.
        const bool rtl = s.level & 1;
        std::vector<Cluster> runClusters;
        for (size_t g = 0; g < s.glyphs.size();) {
            size_t e = g + 1;
            while (e < s.glyphs.size() && s.glyphs[e].cluster == s.glyphs[g].cluster) ++e;
            // Value initialisation matters: advance is summed into, and the break and whitespace
            // flags are only ever set to true later.
            Cluster c{};
            c.start = s.glyphs[g].cluster;
            c.run = r;
            c.glyphBegin = g;
            c.glyphEnd = e;
            c.x = runs[r].glyphX[g];
            for (size_t k = g; k < e; ++k) c.advance += s.glyphs[k].advance;
            runClusters.push_back(c);
            g = e;
        }
        // Glyphs are stored left to right, so in a right-to-left run their text offsets descend.
        // Reversing gives text order, which the end offsets below rely on.
        if (rtl) std::reverse(runClusters.begin(), runClusters.end());
        // A run that produced no glyphs still gets one cluster of zero width, so its text stays
        // part of a line.
        if (runClusters.empty()) {
            Cluster c{};
            c.start = s.start;
            c.run = r;
            runClusters.push_back(c);
        }
        // The first cluster is stretched back to the run's start, so that no leading bytes are
        // left without a cluster.
        runClusters.front().start = s.start;
        for (size_t k = 0; k < runClusters.size(); ++k) {
            // Starts 0, 2 and 5 in a run ending at 9 become 0 to 2, 2 to 5 and 5 to 9.
            runClusters[k].end = k + 1 < runClusters.size() ? runClusters[k + 1].start : s.end;
        }
        for (Cluster& c : runClusters) {
            if (c.end <= c.start) continue;  // glyphs whose text was claimed by a neighbour
            clusters.push_back(c);
        }
    }
    // Lines are stored as index ranges into this list, so the index order must be the text order.
    std::stable_sort(clusters.begin(), clusters.end(), [](const Cluster& a, const Cluster& b) { return a.start < b.start; });

    const char* locale = styles.empty() ? "" : styles.front().style.getLocale().c_str();
    const std::vector<skia_internal::BreakOpportunity> breaks = skia_internal::LineBreaks(utf8, length, locale);
    size_t b = 0;
    for (Cluster& c : clusters) {
        bool allSpace = true;
        for (size_t i = c.start; i < c.end;) {
            // The cluster's end is passed as the length, so decoding cannot run on into the next
            // cluster.
            const SkUnichar ch = skia_internal::NextUtf8(utf8, c.end, &i);
            if (skia_internal::IsHardLineBreak(ch)) c.hardBreak = true;
            if (!skia_internal::IsWhitespace(ch)) allSpace = false;
        }
        // A line break counts as white space even when it shares its cluster with other
        // characters, so it may hang past the edge and is left out of the visible width.
        c.whitespace = allSpace || c.hardBreak;
        while (b < breaks.size() && breaks[b].offset < c.end) ++b;
        // Only a break exactly at the cluster's end counts. Opportunities inside a cluster, such
        // as in the middle of a ligature, were passed over above, since its glyphs cannot be
        // divided.
        if (b < breaks.size() && breaks[b].offset == c.end) {
            c.breakAfter = true;
            // The end of the text is always an opportunity but does not by itself force a line
            // end. The test below sets the flag there only if the text really ends in a break
            // character, which is what gives "a\n" a second line and "a" just one.
            c.hardBreakAfter = breaks[b].hard && c.end < length;
        }
        if (c.hardBreak && c.end == length) c.hardBreakAfter = true;
    }

    // Intrinsic widths: the widest word, and the widest line without wrapping.
    SkScalar word = 0, wordVisible = 0, line = 0, lineVisible = 0;
    // The running sums include white space, while the visible ones are updated only at other
    // clusters, so trailing spaces drop out. Advances 5, 5 and a space of 3 give a sum of 13 but a
    // visible width of 10.
    for (const Cluster& c : clusters) {
        word += c.advance;
        line += c.hardBreak ? 0 : c.advance;
        if (!c.whitespace) {
            wordVisible = word;
            lineVisible = line;
        }
        if (c.breakAfter) {
            minIntrinsicWidth = std::max(minIntrinsicWidth, wordVisible);
            word = wordVisible = 0;
        }
        if (c.hardBreakAfter) {
            maxIntrinsicWidth = std::max(maxIntrinsicWidth, lineVisible);
            line = lineVisible = 0;
        }
    }
    // The last word and line may end without a break flag, so they are counted here.
    minIntrinsicWidth = std::max(minIntrinsicWidth, wordVisible);
    maxIntrinsicWidth = std::max(maxIntrinsicWidth, lineVisible);
}

std::optional<Paragraph::Impl::Run> Paragraph::Impl::shapeEllipsis(size_t styleIndex, size_t at) const {
    (void)at;
    const SkString ellipsis = paragraphStyle.getEllipsis();
    // Without an ellipsis string or any style there is nothing to shape, and the caller then
    // treats the ellipsis as having no width.
    if (ellipsis.isEmpty() || styles.empty()) return std::nullopt;
    const TextStyle& style = styles[std::min(styleIndex, styles.size() - 1)].style;
    const std::vector<sk_sp<SkTypeface>> typefaces =
        fontCollection->findTypefaces(style.getFontFamilies(), style.getFontStyle());
    sk_sp<SkTypeface> typeface = typefaces.empty() ? nullptr : typefaces.front();
    size_t i = 0;
    const SkUnichar first = skia_internal::NextUtf8(ellipsis.c_str(), ellipsis.size(), &i);
    // The first character alone decides the typeface for the whole ellipsis. If no fallback is
    // found the original typeface stays, even if it lacks the glyph.
    if (!typeface || typeface->unicharToGlyph(first) == 0) {
        if (sk_sp<SkTypeface> fallback = fontCollection->defaultFallback(first, style.getFontStyle(), style.getLocale())) {
            typeface = fallback;
        }
    }
    Run run;
    // The ellipsis is shaped as a single run in the paragraph's direction, with no bidirectional
    // analysis of its own.
    const uint8_t level = paragraphStyle.getTextDirection() == TextDirection::kRtl ? 1 : 0;
    run.shaped = skia_internal::ShapeRun(ellipsis.c_str(), ellipsis.size(), 0, ellipsis.size(), fontFor(style, typeface),
                                         level, SkSetFourByteTag('Z', 'y', 'y', 'y'), style.getLocale().c_str(),
                                         featuresOf(style));
    run.style = std::min(styleIndex, styles.size() - 1);
    run.glyphX = glyphXs(run.shaped);
    run.shaped.font.getMetrics(&run.metrics);
    return run;
}

// ---------------------------------------------------------------------------
// Line breaking and placement (every layout)

size_t Paragraph::Impl::greedyEnd(size_t first, SkScalar maxWidth) const {
    // Returns the index after the line's last cluster. The j > first test accepts the first
    // cluster however wide it is, so each line takes at least one and the loop in layout moves on
    // even at width 0.
    SkScalar w = 0;
    std::optional<size_t> lastBreak;
    for (size_t j = first; j < clusters.size(); ++j) {
        const Cluster& c = clusters[j];
        // White space may hang past the edge; anything else must fit.
        if (!c.whitespace && j > first && w + c.advance > maxWidth + kWidthSlack) {
            // If cluster 6 does not fit and the last opportunity was after cluster 3, the line
            // ends at 4 and clusters 4 and 5 move down. With no opportunity, the word is split
            // before cluster 6.
            return lastBreak ? *lastBreak + 1 : j;
        }
        // White space still adds its width, so a visible cluster after it must fit beyond it.
        w += c.advance;
        if (c.hardBreakAfter) return j + 1;
        if (c.breakAfter) lastBreak = j;
    }
    return clusters.size();
}

void Paragraph::Impl::layout(SkScalar layoutWidth) {
    if (!shaped) shape();
    width = layoutWidth;
    lines.clear();
    exceededMaxLines = false;
    const size_t count = clusters.size();
    // An unbounded width has no edge to cut at, so no ellipsis is made; the line limit still
    // applies.
    const bool ellipsized = paragraphStyle.ellipsized() && std::isfinite(layoutWidth);
    size_t lineLimit = paragraphStyle.getMaxLines();
    if (lineLimit == 0) lineLimit = std::numeric_limits<size_t>::max();
    // An ellipsis without a line limit means one line.
    if (paragraphStyle.ellipsized() && paragraphStyle.unlimited_lines()) lineLimit = 1;

    size_t i = 0;
    while (i < count) {
        if (lines.size() >= lineLimit) {
            exceededMaxLines = true;
            break;
        }
        size_t end = greedyEnd(i, layoutWidth);
        Line line;
        line.firstCluster = i;
        // This is the last permitted line and text remains after it. Without an ellipsis the line
        // is kept as broken, and the check at the top of the loop ends the layout.
        if (lines.size() + 1 == lineLimit && end < count) {
            exceededMaxLines = true;
            if (ellipsized) {
                // The last allowed line keeps as many clusters as fit beside the ellipsis.
                size_t hardEnd = i;
                while (hardEnd < count && !clusters[hardEnd].hardBreakAfter) ++hardEnd;
                // The ellipsized line stops at its hard break, so text from the following line is
                // never pulled up into it.
                hardEnd = std::min(hardEnd + 1, count);
                // The cut is not known yet, so the ellipsis is shaped in the style of the line's
                // first cluster to learn its width.
                line.ellipsis = shapeEllipsis(clusters[i].run < runs.size() ? runs[clusters[i].run].style : 0, i);
                const SkScalar ellipsisWidth = line.ellipsis ? line.ellipsis->shaped.advance : 0;
                SkScalar w = 0;
                size_t k = i;
                // At width 100 with an ellipsis of 12 and clusters of 10, eight are kept, because
                // a ninth would need 102. If not even one fits, the line holds the ellipsis alone.
                while (k < hardEnd && w + clusters[k].advance + ellipsisWidth <= layoutWidth + kWidthSlack) {
                    w += clusters[k].advance;
                    ++k;
                }
                while (k > i && clusters[k - 1].whitespace) --k;
                // The glyphs and metrics stay as shaped; from here on the style index only
                // supplies the colour, which now matches the last cluster kept.
                if (line.ellipsis && k > i) line.ellipsis->style = runs[clusters[k - 1].run].style;
                end = k;
                line.endCluster = end;
                lines.push_back(std::move(line));
                break;
            }
        }
        line.endCluster = end;
        lines.push_back(std::move(line));
        i = end;
    }
    // Text ending in a line break has an empty last line.
    if (count > 0 && i == count && clusters.back().hardBreakAfter && lines.size() < lineLimit) {
        Line empty;
        empty.firstCluster = empty.endCluster = count;
        lines.push_back(std::move(empty));
    }
    // Empty text still gets one line, which gives the paragraph a height and a baseline.
    if (count == 0) {
        Line empty;
        empty.firstCluster = empty.endCluster = 0;
        lines.push_back(std::move(empty));
    }
    place();
}

// Works out the pieces, their visual order and the vertical position of each line. Positions
// within a line start at 0 here; alignLines adds the horizontal shift.
void Paragraph::Impl::place() {
    const uint8_t baseLevel = paragraphStyle.getTextDirection() == TextDirection::kRtl ? 1 : 0;
    SkScalar y = 0;
    longestLine = 0;
    for (Line& line : lines) {
        line.pieces.clear();
        // A line without clusters after the last break has its text range at the very end of the
        // text.
        line.textStart = line.firstCluster < clusters.size() ? clusters[line.firstCluster].start : text.size();
        line.textEnd = line.endCluster > line.firstCluster ? clusters[line.endCluster - 1].end : line.textStart;

        // Pieces: consecutive clusters of one run; line breaks are not shown.
        std::vector<Piece> logical;
        std::vector<uint8_t> levels;
        for (size_t c = line.firstCluster; c < line.endCluster; ++c) {
            if (clusters[c].hardBreak) continue;
            const size_t run = clusters[c].run;
            // Besides a change of run, a gap in the cluster indices starts a new piece. Such a gap
            // appears where a hard break was skipped.
            if (logical.empty() || logical.back().run != run || logical.back().ellipsis ||
                logical.back().endCluster != c) {
                Piece piece{};
                piece.run = run;
                piece.firstCluster = c;
                piece.endCluster = c;
                piece.runX0 = clusters[c].x;
                piece.metrics = runs[run].metrics;
                piece.color = styles[runs[run].style].style.getColor();
                piece.rtl = runs[run].shaped.level & 1;
                logical.push_back(piece);
                levels.push_back(runs[run].shaped.level);
            }
            Piece& piece = logical.back();
            piece.endCluster = c + 1;
            piece.width += clusters[c].advance;
            // runX0 is the leftmost cluster position of the piece within its run. In a
            // right-to-left run later clusters lie further left: clusters at 20 and 10 give 10,
            // which is then subtracted so the piece starts at its own x.
            piece.runX0 = std::min(piece.runX0, clusters[c].x);
        }
        if (line.ellipsis) {
            Piece piece{};
            piece.ellipsis = true;
            piece.width = line.ellipsis->shaped.advance;
            piece.metrics = line.ellipsis->metrics;
            piece.color = styles[line.ellipsis->style].style.getColor();
            piece.rtl = baseLevel & 1;
            logical.push_back(piece);
            // Being last in logical order at the paragraph's level, the ellipsis lands at the
            // right end of a left-to-right line and at the left end of a right-to-left one.
            levels.push_back(baseLevel);
        }
        SkScalar x = 0;
        // Pieces are laid side by side from left to right, so x must be assigned in visual order,
        // not logical order.
        for (int index : skia_internal::VisualOrder(levels)) {
            Piece piece = logical[size_t(index)];
            piece.x = x;
            x += piece.width;
            line.pieces.push_back(std::move(piece));
        }

        line.ascent = line.descent = 0;
        for (const Piece& piece : line.pieces) {
            // Skia's fAscent is negative above the baseline, hence the sign change. The tallest
            // piece sets the line's height.
            line.ascent = std::max(line.ascent, -piece.metrics.fAscent);
            line.descent = std::max(line.descent, piece.metrics.fDescent);
        }
        if (line.pieces.empty()) {
            // An empty line is as tall as its text style's font.
            SkFontMetrics metrics = defaultMetrics;
            if (!runs.empty()) {
                // The font comes from the cluster just before the line, usually the line break
                // that led to it, or from the first cluster if the line is the first.
                const size_t before = line.firstCluster > 0 ? clusters[std::min(line.firstCluster, clusters.size()) - 1].run : 0;
                metrics = runs[before].metrics;
            }
            line.ascent = -metrics.fAscent;
            line.descent = metrics.fDescent;
        }
        line.top = y;
        y += line.ascent + line.descent;
    }
    height = y;
    alignLines();
}

// Needs only the pieces made by place, so updateTextAlign can call it again without breaking lines
// anew.
void Paragraph::Impl::alignLines() {
    align = paragraphStyle.effective_align();
    longestLine = 0;
    // Visible extent of each line: white space at either end does not count.
    std::vector<std::pair<SkScalar, SkScalar>> extents;
    for (Line& line : lines) {
        // The reversed infinities mean "nothing visible yet". A line of white space only still has
        // left > right afterwards and is set to zero width below.
        SkScalar left = INFINITY, right = -INFINITY;
        for (const Piece& piece : line.pieces) {
            if (piece.ellipsis) {
                left = std::min(left, piece.x);
                right = std::max(right, piece.x + piece.width);
                continue;
            }
            for (size_t c = piece.firstCluster; c < piece.endCluster; ++c) {
                if (clusters[c].whitespace) continue;
                // Position within the line: the piece's x plus the cluster's distance from the
                // piece's leftmost cluster.
                const SkScalar cx = piece.x + clusters[c].x - piece.runX0;
                left = std::min(left, cx);
                right = std::max(right, cx + clusters[c].advance);
            }
        }
        if (!(left <= right)) left = right = 0;
        line.width = right - left;
        longestLine = std::max(longestLine, line.width);
        extents.push_back({left, right});
    }
    // An unbounded layout has no right edge, so the longest visible line takes its place.
    const SkScalar available = std::isfinite(width) ? width : longestLine;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto [left, right] = extents[i];
        // The shift applies to the visible extent. With 100 available and an extent of 5 to 45,
        // right alignment shifts by 55 and centring by 25, which puts the extent at 30 to 70; the
        // default shifts by -5.
        switch (align) {
            case TextAlign::kRight: lines[i].left = available - right; break;
            case TextAlign::kCenter: lines[i].left = (available - (left + right)) / 2; break;
            default: lines[i].left = -left; break;
        }
    }
    // Glyph positions inside the blobs include line.left, so they must be rebuilt after each
    // alignment.
    buildBlobs();
}

void Paragraph::Impl::buildBlobs() {
    for (Line& line : lines) {
        for (Piece& piece : line.pieces) {
            const Run* run = piece.ellipsis ? &*line.ellipsis : &runs[piece.run];
            size_t g0 = 0, g1 = run->shaped.glyphs.size();
            if (!piece.ellipsis) {
                // In a right-to-left piece the clusters walk the glyphs backwards, so the glyph
                // range is found by minimum and maximum rather than from the first and last
                // cluster.
                g0 = SIZE_MAX;
                g1 = 0;
                for (size_t c = piece.firstCluster; c < piece.endCluster; ++c) {
                    g0 = std::min(g0, clusters[c].glyphBegin);
                    g1 = std::max(g1, clusters[c].glyphEnd);
                }
            }
            piece.blob = nullptr;
            // A piece without glyphs keeps a null blob, which paint skips.
            if (g0 >= g1) continue;
            SkTextBlobBuilder builder;
            // The buffer belongs to the builder and must be filled before make is called.
            const auto& buffer = builder.allocRunPos(run->shaped.font, int(g1 - g0));
            for (size_t g = g0; g < g1; ++g) {
                const ShapedGlyph& glyph = run->shaped.glyphs[g];
                buffer.glyphs[g - g0] = glyph.glyph;
                // Subtracting runX0 matters when a run is split over lines: if its second part
                // starts at 30 in the run, that glyph must land at the piece's x, not 30 further
                // right.
                buffer.points()[g - g0] = {line.left + piece.x + run->glyphX[g] - piece.runX0 + glyph.offset.fX,
                                           line.baseline() + glyph.offset.fY};
            }
            piece.blob = builder.make();
        }
    }
}

// ---------------------------------------------------------------------------
// Paragraph

Paragraph::Paragraph(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}
Paragraph::~Paragraph() = default;

void Paragraph::layout(SkScalar width) {
    // NaN is treated as no limit, so getMaxWidth then reports infinity instead of NaN.
    if (std::isnan(width)) width = INFINITY;
    fImpl->layout(width);
}

void Paragraph::paint(SkCanvas* canvas, SkScalar x, SkScalar y) {
    if (!canvas) return;
    for (const auto& line : fImpl->lines) {
        for (const auto& piece : line.pieces) {
            if (!piece.blob) continue;
            SkPaint paint;
            paint.setAntiAlias(true);
            paint.setColor(piece.color);
            // Alignment and baselines are already in the glyph positions, so x and y are just the
            // paragraph's top left corner.
            canvas->drawTextBlob(piece.blob, x, y, paint);
        }
    }
}

SkScalar Paragraph::getMaxWidth() const { return fImpl->width; }
SkScalar Paragraph::getHeight() const { return fImpl->height; }
SkScalar Paragraph::getMinIntrinsicWidth() const { return fImpl->minIntrinsicWidth; }
SkScalar Paragraph::getMaxIntrinsicWidth() const { return fImpl->maxIntrinsicWidth; }
SkScalar Paragraph::getAlphabeticBaseline() const {
    // Zero until the first layout, after which there is at least a first line unless the line list
    // is empty.
    return fImpl->lines.empty() ? 0 : fImpl->lines.front().baseline();
}
SkScalar Paragraph::getIdeographicBaseline() const {
    // The bottom of the first line stands for the ideographic baseline; it is not read from the
    // font.
    return fImpl->lines.empty() ? 0 : fImpl->lines.front().bottom();
}
SkScalar Paragraph::getLongestLine() const { return fImpl->longestLine; }
bool Paragraph::didExceedMaxLines() const { return fImpl->exceededMaxLines; }
size_t Paragraph::lineNumber() const { return fImpl->lines.size(); }

void Paragraph::updateTextAlign(TextAlign textAlign) {
    fImpl->paragraphStyle.setTextAlign(textAlign);
    // Before the first layout the new alignment is only stored, and layout applies it later.
    if (!fImpl->lines.empty()) fImpl->alignLines();
}

std::vector<TextBox> Paragraph::getRectsForRange(unsigned start, unsigned end, RectHeightStyle rectHeightStyle,
                                                 RectWidthStyle rectWidthStyle) {
    std::vector<TextBox> boxes;
    const Impl& p = *fImpl;
    if (p.lines.empty() || start >= end) return boxes;
    const size_t units = p.utf16.text.size();
    // Offsets past the end are clamped to the text's length. Both halves of a surrogate pair map
    // to the same byte, so a range covering only the first half comes out empty at the check
    // below.
    const size_t s8 = p.utf16.utf16ToUtf8[std::min<size_t>(start, units)];
    const size_t e8 = p.utf16.utf16ToUtf8[std::min<size_t>(end, units)];
    if (s8 >= e8) return boxes;
    for (const auto& line : p.lines) {
        const size_t firstBox = boxes.size();
        for (const auto& piece : line.pieces) {
            if (piece.ellipsis) continue;
            // fAscent is negative, so adding it to the baseline moves up to the top of the font.
            const SkScalar top = rectHeightStyle == RectHeightStyle::kTight ? line.baseline() + piece.metrics.fAscent
                                                                            : line.top;
            const SkScalar bottom = rectHeightStyle == RectHeightStyle::kTight
                                        ? line.baseline() + piece.metrics.fDescent
                                        : line.bottom();
            // Clusters left to right: logical order, reversed for right-to-left runs.
            std::vector<size_t> order;
            for (size_t c = piece.firstCluster; c < piece.endCluster; ++c) order.push_back(c);
            if (piece.rtl) std::reverse(order.begin(), order.end());
            bool extending = false;
            for (size_t c : order) {
                const auto& cluster = p.clusters[c];
                // A cluster that overlaps the range at all is included whole, so selecting part of
                // a ligature gives the box of the entire ligature.
                if (cluster.end <= s8 || cluster.start >= e8) {
                    extending = false;
                    continue;
                }
                const SkScalar x0 = line.left + piece.x + cluster.x - piece.runX0;
                const SkScalar x1 = x0 + cluster.advance;
                if (extending) {
                    // Neighbouring clusters of a piece merge into one box. The flag starts afresh
                    // for each piece, so boxes never span a change of run or direction.
                    boxes.back().rect.fRight = x1;
                } else {
                    boxes.emplace_back(SkRect::MakeLTRB(x0, top, x1, bottom),
                                       piece.rtl ? TextDirection::kRtl : TextDirection::kLtr);
                    extending = true;
                }
            }
        }
        // Only the line's last box is widened, and max keeps a box that already hangs past the
        // layout width from shrinking. An unbounded width has nothing to reach for.
        if (rectWidthStyle == RectWidthStyle::kMax && boxes.size() > firstBox && std::isfinite(p.width)) {
            boxes.back().rect.fRight = std::max(boxes.back().rect.fRight, p.width);
        }
    }
    return boxes;
}

PositionWithAffinity Paragraph::getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy) {
    const Impl& p = *fImpl;
    if (p.lines.empty()) return {0, kDownstream};
    const auto* line = &p.lines.front();
    for (const auto& candidate : p.lines) {
        // Line tops increase, so the last match is the line under the point. A point above the
        // text takes the first line and one below it the last.
        if (candidate.top <= dy) line = &candidate;
    }
    auto toUtf16 = [&p](size_t offset) { return int32_t(p.utf16.utf8ToUtf16[std::min(offset, p.text.size())]); };
    struct Visual {
        SkScalar left, right;
        size_t start, end;
        bool rtl;
    };
    // The line's clusters from left to right, so that the search below can stop at the first one
    // ending beyond dx.
    std::vector<Visual> visual;
    for (const auto& piece : line->pieces) {
        if (piece.ellipsis) continue;
        std::vector<size_t> order;
        for (size_t c = piece.firstCluster; c < piece.endCluster; ++c) order.push_back(c);
        if (piece.rtl) std::reverse(order.begin(), order.end());
        for (size_t c : order) {
            const auto& cluster = p.clusters[c];
            const SkScalar left = line->left + piece.x + cluster.x - piece.runX0;
            visual.push_back({left, left + cluster.advance, cluster.start, cluster.end, piece.rtl});
        }
    }
    // A line with nothing but a hard break, or with no clusters, answers with its start.
    if (visual.empty()) return {toUtf16(line->textStart), kDownstream};
    if (dx < visual.front().left) {
        const Visual& v = visual.front();
        // Left of a right-to-left cluster is the end of its text, so the position follows it and
        // leans upstream.
        return v.rtl ? PositionWithAffinity(toUtf16(v.end), kUpstream) : PositionWithAffinity(toUtf16(v.start), kDownstream);
    }
    for (const Visual& v : visual) {
        if (dx >= v.right) continue;
        // In a left-to-right cluster from 10 to 20, 14 gives its start and 16 its end.
        // Right-to-left swaps the halves.
        const bool leadingHalf = v.rtl ? dx >= (v.left + v.right) / 2 : dx < (v.left + v.right) / 2;
        // The affinity ties the position to the cluster that was hit. That tells two lines apart
        // when one line's end offset is also the next one's start.
        return leadingHalf ? PositionWithAffinity(toUtf16(v.start), kDownstream)
                           : PositionWithAffinity(toUtf16(v.end), kUpstream);
    }
    // Right of everything: the end of a left-to-right cluster, but the start of a right-to-left
    // one.
    const Visual& v = visual.back();
    return v.rtl ? PositionWithAffinity(toUtf16(v.start), kDownstream) : PositionWithAffinity(toUtf16(v.end), kUpstream);
}

SkRange<size_t> Paragraph::getWordBoundary(unsigned offset) {
    Impl& p = *fImpl;
    // Held while the word list is filled on first use and while it is searched.
    std::lock_guard<std::mutex> lock(p.wordsMutex);
    // The UTF-16 text is made by shape, so a call before the first layout has to shape first.
    if (!p.shaped) p.shape();
    if (!p.words) {
        const char* locale = p.styles.empty() ? "" : p.styles.front().style.getLocale().c_str();
        p.words = skia_internal::WordBoundaries(p.utf16.text, locale);
    }
    size_t start = 0, end = 0;
    // Finds the boundaries around the offset. With 0, 5, 6 and 11, offset 7 gives 6 to 11 and
    // offset 5 gives 5 to 6; 11 or more gives the empty range at 11.
    for (size_t word : *p.words) {
        if (word <= offset) {
            start = end = word;
        } else {
            end = word;
            break;
        }
    }
    return {start, end};
}

}  // namespace textlayout
}  // namespace skia
