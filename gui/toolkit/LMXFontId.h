#pragma once

#include "platform/skia/core/SkString.h"

#include <cstdint>

namespace juce
{
/** Which of the toolkit's fourteen fonts a text is set in. Every text style (`LMXTextStyle`)
    names one; parameter records store it as a plain int32, so it stays an integer type.

    | id | family name             | typeface                                         |
    |----|-------------------------|--------------------------------------------------|
    | 0  | LMXTextRegular          | text font, wght 600, wdth 90,  slnt 0            |
    | 1  | LMXTextItalic           | text font, wght 500, wdth 90,  slnt -10          |
    | 2  | LMXTextBold             | text font, wght 800, wdth 100, slnt 0            |
    | 3  | LMXSymbols              | embedded numbers font (icons)                    |
    | 4  | LMXNumbers              | embedded numbers font                            |
    | 5  | LMXNumbersNarrow        | embedded numbers font, shaped with 'ss01'        |
    | 6  | LMXPluginSymbols        | embedded plug-in symbols font                    |
    | 7  | LMXTextBoldNarrow       | text font, wght 800, wdth 60,  slnt 0            |
    | 8  | LMXTextBoldNumbers      | text font, wght 800, wdth 50,  slnt 0            |
    | 9  | LMXTextNarrowest        | text font, wght 500, wdth 50,  slnt -10          |
    | 10 | LMXTextTableNumbers     | text font, wght 550, wdth 80,  slnt 0 (*)        |
    | 11 | LMXSwissNumbers         | text font, wght 700, wdth 50,  slnt 0            |
    | 12 | LMXCustomEmbed          | embedded custom font (*)                         |
    | 13 | LMXTextVariable         | second text font, its default instance           |

    (*) not in the paragraph font collection: paragraphs in ids 10 and 12 are set in whatever
    the system offers for those family names. Ids 3 to 5 share one typeface. Any other id is
    treated as id 0. The text font has no width axis: its widths are synthetic (a horizontal
    scale of wdth / 100, see `SkTypeface::makeClone`).
*/
using LMXFontId = int32_t;

namespace LMXFontIds
{
    inline constexpr LMXFontId textRegular = 0;
    inline constexpr LMXFontId textItalic = 1;
    inline constexpr LMXFontId textBold = 2;
    inline constexpr LMXFontId symbols = 3;
    inline constexpr LMXFontId numbers = 4;
    inline constexpr LMXFontId numbersNarrow = 5;
    inline constexpr LMXFontId pluginSymbols = 6;
    inline constexpr LMXFontId textBoldNarrow = 7;
    inline constexpr LMXFontId textBoldNumbers = 8;
    inline constexpr LMXFontId textNarrowest = 9;
    inline constexpr LMXFontId textTableNumbers = 10;
    inline constexpr LMXFontId swissNumbers = 11;
    inline constexpr LMXFontId customEmbed = 12;
    inline constexpr LMXFontId textVariable = 13;

    /** Ids 0 to count - 1 have fonts of their own. */
    inline constexpr int32_t count = 14;

    /** The id a font id stands for: itself from 0 to 13, else 0. */
    constexpr LMXFontId resolve (LMXFontId id) noexcept { return id >= 0 && id < count ? id : textRegular; }
} // namespace LMXFontIds

/** The family name of the id (`kLMXFontFamilyNames`; id 0's for ids outside 0..13), under which
    the paragraph font collection knows its typeface. Any thread. */
const SkString& getFontFamilyName (LMXFontId id) noexcept;

} // namespace juce
