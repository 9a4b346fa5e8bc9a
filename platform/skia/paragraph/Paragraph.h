#pragma once

// A laid-out paragraph: styled text shaped with HarfBuzz (with font
// fallback, bidirectional runs and script runs), wrapped at ICU's
// line-break opportunities to a width, aligned, and painted as glyph
// outlines. Positions in the query functions are UTF-16 code-unit offsets
// into the paragraph's text.
//
// Threads: build and lay out on one thread. Once laid out, a paragraph that
// nobody lays out again may be painted on one thread while another queries
// it (range boxes, positions, word boundaries).

#include "platform/skia/paragraph/DartTypes.h"
#include "platform/skia/paragraph/FontCollection.h"
#include "platform/skia/paragraph/ParagraphStyle.h"

#include <memory>
#include <string>
#include <vector>

class SkCanvas;

namespace skia {
namespace textlayout {

class Paragraph {
public:
    ~Paragraph();
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    /** Breaks the text into lines no wider than width (a word that is wider
        is cut between characters) and places them; call before the queries. */
    void layout(SkScalar width);
    /** Draws the laid-out text with its top-left corner at (x, y). */
    void paint(SkCanvas* canvas, SkScalar x, SkScalar y);

    SkScalar getMaxWidth() const;
    SkScalar getHeight() const;
    /** Width of the widest word (what the paragraph needs at least). */
    SkScalar getMinIntrinsicWidth() const;
    /** Width of the widest line if nothing wrapped. */
    SkScalar getMaxIntrinsicWidth() const;
    /** Baseline of the first line from the top. */
    SkScalar getAlphabeticBaseline() const;
    SkScalar getIdeographicBaseline() const;
    /** Width of the widest laid-out line, trailing white space excluded. */
    SkScalar getLongestLine() const;
    bool didExceedMaxLines() const;
    size_t lineNumber() const;

    /** Changes the alignment of the laid-out lines without laying out again. */
    void updateTextAlign(TextAlign textAlign);

    /** Boxes around the glyphs of the text in [start, end), line by line and,
        within a line, left to right. */
    std::vector<TextBox> getRectsForRange(unsigned start, unsigned end, RectHeightStyle rectHeightStyle,
                                          RectWidthStyle rectWidthStyle);
    /** The text position nearest to a point: the start of the character under
        it when the point lies in the character's leading half, else its end. */
    PositionWithAffinity getGlyphPositionAtCoordinate(SkScalar dx, SkScalar dy);
    /** The word (or run of spaces or punctuation) around offset: the last word
        boundary at or before it and the next one after it. */
    SkRange<size_t> getWordBoundary(unsigned offset);

    struct Impl;

private:
    friend class ParagraphBuilder;
    explicit Paragraph(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> fImpl;
};

}  // namespace textlayout
}  // namespace skia
