#pragma once

#include "gui/toolkit/LMXTextStyle.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/paragraph/ParagraphBuilder.h"
#include "util/QVRChecked.h"

#include <memory>
#include <string>

namespace juce
{
/** Wrapped or multi-line text (tooltips, text fields, text blocks, menus, toolbars): styled runs
    collected after a reset, built into a Skia paragraph and laid out at a width only when the
    width or the text changed, then aligned in a rectangle.

    Use: make it (with std::make_shared), reset, addText once or more, layout, then draw (or paint
    `paragraph` yourself). Text added after a layout needs another layout before drawing.

    Drawing a paragraph whose text changed since its last layout is a mistake in the caller, and
    `draw` throws std::runtime_error ("QVRChecked: value not valid") so tests catch it. Painters
    and JUCE paint callbacks must never let that escape: they call `drawIfLaidOut`, which skips
    such a paragraph (and asserts in debug builds) instead of throwing.

    Built on the message thread and handed to a painter through the atomic shared-pointer store;
    once handed over it is not changed again (users replace the whole object), so the render
    thread may draw it while the message thread builds the next one.
*/
class LMXParagraph
{
public:
    LMXParagraph() = default;

    /** Starts a new paragraph: drops the text and the layout, justification back to centre.
        With `ellipsis`, text that does not fit on one line ends in "…" (U+2026). */
    void reset (bool ellipsis);

    /** Appends one run in the style's font family (`getFontFamilyName`), size and colour, with
        tabular figures; the style's justification becomes the paragraph's. Does nothing before
        the first reset. */
    void addText (const std::string& text, const LMXTextStyle& style);

    /** Builds and lays out at the width, unless nothing changed since the last layout at that very
        width (a NaN width always lays out). Does nothing while the paragraph is empty. */
    void layout (float width);

    /** Paints the laid-out paragraph in the rectangle: horizontally 0 at its left edge, 2 at its
        right edge, any other value centred, using the laid-out width (not the longest line);
        vertically 0 at the top, 2 at the bottom, any other value centred; then moved by
        `drawingOffset`. Nothing when there is no paragraph or no text.
        Throws std::runtime_error when the text changed since the last layout. */
    void draw (SkCanvas* canvas, int horizontalAlignment, int verticalAlignment, const SkRect& rect) const;

    /** `draw` for painters and JUCE paint callbacks: a paragraph that is not laid out is skipped
        rather than thrown for. Returns false when it was skipped. Render or message thread. */
    bool drawIfLaidOut (SkCanvas* canvas, int horizontalAlignment, int verticalAlignment,
                        const SkRect& rect) const noexcept;

    /** True when the current text was laid out (drawing will not throw). */
    bool isLaidOut() const noexcept { return laidOutWidth.isValid(); }

    /** The built, laid-out paragraph; users paint it and read its metrics. */
    std::unique_ptr<skia::textlayout::Paragraph> paragraph;
    /** Collects the styled text until the next build. */
    std::unique_ptr<skia::textlayout::ParagraphBuilder> builder;
    /** The width of the last layout; valid while that layout is current. */
    QVRChecked<float> laidOutWidth { 0.0f, false };
    /** 0 left, 1 centre, 2 right; from the last added style. */
    int32_t justification = 1;
    /** No text was added since the last reset. */
    bool empty = true;
    /** Added to the aligned position when drawn in a rectangle. */
    SkPoint drawingOffset { 0, 0 };
};

} // namespace juce
