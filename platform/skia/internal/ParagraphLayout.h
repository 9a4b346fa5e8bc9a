#pragma once

// The paragraph's text, its shaped form and its lines.
//
// Shaping does not depend on the width, so it is done once (on the first
// layout); each layout only breaks the shaped clusters into lines and places
// them. A cluster is the smallest piece of text that keeps its glyphs
// together (a character, or a ligature's characters).

#include "platform/skia/core/SkTextBlob.h"
#include "platform/skia/internal/Shaping.h"
#include "platform/skia/internal/Utf.h"
#include "platform/skia/paragraph/Paragraph.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace skia {
namespace textlayout {

struct Paragraph::Impl {
    struct StyleRange {
        size_t start;
        size_t end;
        TextStyle style;
    };
    struct Run {
        skia_internal::ShapedRun shaped;
        size_t style;                  // index into styles
        std::vector<SkScalar> glyphX;  // pen x of each glyph, from the run's visual left
        SkFontMetrics metrics;
    };
    struct Cluster {
        size_t start;  // UTF-8
        size_t end;
        size_t run;
        size_t glyphBegin;  // glyph range in the run, visual order
        size_t glyphEnd;
        SkScalar x;         // left edge within the run
        SkScalar advance;
        bool whitespace;
        bool hardBreak;
        bool breakAfter;      // a line may end after this cluster
        bool hardBreakAfter;  // a line must end after it
    };
    struct Piece {
        size_t run;
        size_t firstCluster;  // logical range of clusters
        size_t endCluster;
        SkScalar x;           // left edge on the line
        SkScalar width;
        SkScalar runX0;       // run-relative x of the piece's left edge
        bool ellipsis = false;
        sk_sp<SkTextBlob> blob;  // glyphs at paragraph coordinates
        SkColor color = SK_ColorBLACK;
        SkFontMetrics metrics;
        bool rtl = false;
    };
    struct Line {
        size_t firstCluster;
        size_t endCluster;
        size_t textStart;  // UTF-8
        size_t textEnd;
        SkScalar top = 0;
        SkScalar ascent = 0;   // positive
        SkScalar descent = 0;  // positive
        SkScalar width = 0;    // without trailing white space
        SkScalar left = 0;     // alignment offset
        std::vector<Piece> pieces;  // visual order
        std::optional<Run> ellipsis;  // shaped ellipsis ending the line, when the text was cut
        SkScalar baseline() const { return top + ascent; }
        SkScalar bottom() const { return top + ascent + descent; }
    };

    // Input
    std::string text;
    ParagraphStyle paragraphStyle;
    sk_sp<FontCollection> fontCollection;
    std::vector<StyleRange> styles;

    // Shaped once
    bool shaped = false;
    std::vector<Run> runs;
    std::vector<Cluster> clusters;  // logical order
    skia_internal::Utf16Text utf16;
    std::optional<std::vector<size_t>> words;  // UTF-16 word boundaries, on first use
    std::mutex wordsMutex;                     // queries may come from two threads
    SkFontMetrics defaultMetrics;
    SkScalar minIntrinsicWidth = 0;
    SkScalar maxIntrinsicWidth = 0;

    // Laid out
    SkScalar width = 0;
    std::vector<Line> lines;
    SkScalar height = 0;
    SkScalar longestLine = 0;
    bool exceededMaxLines = false;
    TextAlign align = TextAlign::kLeft;

    void shape();
    void layout(SkScalar width);
    void place();
    void alignLines();
    void buildBlobs();
    size_t greedyEnd(size_t first, SkScalar maxWidth) const;
    SkFont fontFor(const TextStyle& style, sk_sp<SkTypeface> typeface) const;
    std::optional<Run> shapeEllipsis(size_t styleIndex, size_t at) const;
};

}  // namespace textlayout
}  // namespace skia
