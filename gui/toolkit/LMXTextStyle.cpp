/*
 * Turns a font id, a size and optional variation settings into a configured SkFont once, so that
 * code taking the style need not look up the typeface again.
 */
#include "gui/toolkit/LMXTextStyle.h"

#include "gui/toolkit/LMXFonts.h"

namespace juce
{
LMXTextStyle::LMXTextStyle() : LMXTextStyle (LMXFontIds::textRegular, 0xFF111111, 1, 0xFF111111, 0, 24.0f) {}

LMXTextStyle::LMXTextStyle (LMXFontId fontIdToUse, uint32_t colourToUse, int32_t justificationToUse,
                            uint32_t outlineColourToUse, int32_t outlineWidthToUse, float sizeToUse,
                            const std::vector<Coordinate>& coordinates)
    : fontId (fontIdToUse),
      size (sizeToUse),
      colour (colourToUse),
      justification (justificationToUse),
      outlineColour (outlineColourToUse),
      outlineWidth (outlineWidthToUse)
{
    auto typeface = getFontTypeface (fontId);
    // The typeface is cloned only when there are settings to apply; otherwise the style keeps the
    // one getFontTypeface returned. Skia gets a pointer to the coordinates, so they must stay
    // alive during makeClone.
    if (typeface != nullptr && ! coordinates.empty())
        typeface = typeface->makeClone (SkFontArguments().setCollectionIndex (0).setVariationDesignPosition (
            { coordinates.data(), int (coordinates.size()) }));

    font = SkFont (std::move (typeface), size);
    font.setEdging (SkFont::Edging::kSubpixelAntiAlias);
    font.setHinting (SkFontHinting::kNone);
    font.setSubpixel (true);
}

} // namespace juce
