#pragma once

#include "gui/toolkit/LMXTextLayout.h"

#include "platform/skia/core/SkMatrix.h"

#include <atomic>
#include <string>
#include <vector>

namespace juce
{
/** A line of shaped runs drawn as one: a control's value with its unit glyphs, or a text
    button's caption. Each run may have its own font, size and colour; the runs follow each other
    on one baseline, and the line is placed in a box as a whole.

    Its owner fills it on the message thread (clears `runs`, sets `width` to 0 and `alignment`,
    appends runs, then sets `ready`) and hands it to a painter, which only places and draws the
    prepared runs on the render thread. Once handed over, nothing but `opacity` changes.
*/
struct LMXTextLine
{
    /** False while the line is being filled; draw shows nothing until it is true. */
    std::atomic<bool> ready { false };
    /** Opacity of the whole line (1 draws without a layer). */
    float opacity = 1.0f;
    /** Sum of the advances of the runs appended so far. */
    float width = 0.0f;
    /** The runs in order. */
    std::vector<LMXTextLayout> runs;
    /** Placement in the box: 1 left, 2 right, any other value centred. */
    int32_t alignment = 0;

    /** Shapes the text as a new run starting where the line ends (x = width, on the baseline
        y = 0) and returns the new width. Message thread. */
    float appendText (const std::string text, const LMXTextStyle style);

    /** The joined bounds of the runs, from the line's start on its baseline; empty without runs.
        Any thread that may read the line. */
    SkRect bounds() const noexcept;

    /** Where the line goes in the box (x, y, w, h) at the scale: the runs' joined bounds aligned by
        `alignment` (1 at the box's left edge, 2 at its right edge, otherwise centred) and centred
        vertically, scaled by `scale` on both axes. A line without runs is placed as if its bounds
        were all zero. Render thread. */
    SkMatrix placementMatrix (float x, float y, float w, float h, float scale) const;

    /** Draws the line into the box (see placementMatrix), through a layer when `opacity` is not
        exactly 1. Nothing until the line is ready. Render thread. */
    void draw (SkCanvas* canvas, float x, float y, float w, float h, float scale) const;
};

} // namespace juce
