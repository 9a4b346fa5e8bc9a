#pragma once

#include "gui/toolkit/LMXTextStyle.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkTextBlob.h"
#include "platform/skia/shaper/SkShaper.h"

#include <memory>
#include <string>

namespace juce
{
/** One line of text, shaped once and drawn many times: the glyphs as a text blob and the box
    they are aligned by, which is as wide as the advance and as tall as the cap height, standing
    on the baseline. Values, captions and labels are single lines; wrapped text is an
    `LMXParagraph`.

    Shaped on the message thread (or by a painter on the render thread) and never changed once
    handed to a painter: a new text or style is a new layout. Copies share the blob.
*/
class LMXTextLayout
{
public:
    /** No text, no blob, zero bounds; the default style (font 0, size 24, 0xFF111111, centred). */
    LMXTextLayout() = default;

    /** Draws the blob with the style's colours: first the outline (when the style's outline width
        is above 0), then the fill, both anti-aliased.

        With a box that is not empty, the layout is aligned in it and then moved by `offset`:
        horizontally by the style's justification (2 right, 1 centre, anything else left),
        vertically with its cap-height box centred. With an empty box (right <= left or
        bottom <= top) it is drawn where it was shaped, moved by `offset`.

        Returns the bounds where it was drawn. Render thread (or inside a JUCE paint call). */
    SkRect draw (SkCanvas* canvas, SkPoint offset, const SkRect& box) const;

    /** The text as shaped (UTF-8). */
    std::string text;
    /** The font it was shaped with (the style's). */
    SkFont font;
    /** The style it was shaped with: colours, justification, outline. */
    LMXTextStyle style;
    /** The glyph runs, relative to the shaping origin on the baseline; null when nothing was shaped. */
    sk_sp<SkTextBlob> blob;
    /** left = origin x, right = left + advance, bottom = origin y (the baseline),
        top = bottom - the largest cap height of the runs. */
    SkRect bounds = SkRect::MakeEmpty();
};

/** Shapes the text into the layout with the style, starting at `origin` (on the baseline).

    Font runs fall back to the system's fonts for characters the style's font lacks, bidirectional
    runs take their direction from the first strong character (left to right when none), scripts
    and the language of the C++ locale split the rest. Features: font id 5 gets 'ss01' (narrow
    tabular digits), every other id 'tnum' and 'kern'; 'ss01' and 'tnum' reach the first 100
    bytes of text, 'kern' the first 1000. All on one line.

    When the shaper cannot be set up it prints "no bidi", "no lang", "no script" or "no font" to
    standard output and leaves the layout without a blob, its bounds zero wide at the origin.

    Drops the shaper's font caches first (process-wide). Message thread, or a painter's thread. */
void shapeText (LMXTextLayout& layout, const std::string& text, const LMXTextStyle& style, SkPoint origin);

/** The four run iterators that split a text for shaping. */
struct LMXShapingIterators
{
    std::unique_ptr<SkShaper::BiDiRunIterator> bidi;
    std::unique_ptr<SkShaper::LanguageRunIterator> language;
    std::unique_ptr<SkShaper::ScriptRunIterator> script;
    std::unique_ptr<SkShaper::FontRunIterator> font;
};

/** The iterators shapeText uses for the text in the font (any of them null when the shaper's
    libraries cannot make it). */
LMXShapingIterators makeShapingIterators (const std::string& text, const SkFont& font);

/** shapeText with iterators made by the caller (over the same text): a missing one is reported
    and leaves the layout unshaped, as in shapeText. */
void shapeText (LMXTextLayout& layout, const std::string& text, const LMXTextStyle& style, SkPoint origin,
                LMXShapingIterators iterators);

/** Shapes and draws in one call: the text aligned horizontally in the rectangle by the style's
    justification (2 right, 1 centre, anything else left) and vertically with its baseline on the
    rectangle's bottom (verticalAlignment 2) or its cap-height box centred (any other value).
    A null text draws nothing. Render thread (or inside a JUCE paint call). */
void drawTextInRect (SkCanvas* canvas, const char* text, const LMXTextStyle& style, int verticalAlignment,
                     const SkRect& rect);

} // namespace juce
