#pragma once

#include "gui/toolkit/LMXFontId.h"

#include "platform/skia/core/SkFont.h"

#include <cstdint>
#include <vector>

namespace juce
{
/** How a run of text looks: which font at which size, its colour, its justification in a box
    and an optional outline. Every shaping, paragraph and drawing call of the toolkit takes one.

    A plain value: copying shares the typeface by reference count. Built on the message thread
    and on the render thread (painters that shape their own text).
*/
class LMXTextStyle
{
public:
    using Coordinate = SkFontArguments::VariationPosition::Coordinate;

    /** Font 0 at size 24, colour and outline colour 0xFF111111, centred, no outline. */
    LMXTextStyle();

    /** The font is the id's typeface (`getFontTypeface`) at the size; when `coordinates` (axis tag
        and value, such as 'wght' 650) are given, a clone of it at those settings, where a width
        ('wdth') the font has no axis for becomes a horizontal scale. Glyphs are anti-aliased with
        subpixel positioning and without hinting.

        @param justification  0 left, 1 centre, 2 right
        @param outlineWidth   stroke width of the glyph outline; 0 or less draws none
    */
    LMXTextStyle (LMXFontId fontId, uint32_t colour, int32_t justification, uint32_t outlineColour,
                  int32_t outlineWidth, float size, const std::vector<Coordinate>& coordinates = {});

    /** Selects the typeface and, in paragraphs, the family name (ids outside 0..13 act as 0). */
    LMXFontId fontId = 0;
    /** The typeface (with its settings applied) at `size`. */
    SkFont font;
    /** The size in units; paragraphs read it from here. */
    float size = 24.0f;
    /** ARGB of the glyphs' fill. */
    uint32_t colour = 0xFF111111;
    /** 0 left, 1 centre, 2 right. */
    int32_t justification = 1;
    /** ARGB of the glyph outline. */
    uint32_t outlineColour = 0xFF111111;
    /** Stroke width of the outline; 0 or less draws no outline. */
    int32_t outlineWidth = 0;
};

} // namespace juce
