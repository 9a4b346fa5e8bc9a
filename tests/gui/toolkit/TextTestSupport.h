#pragma once

// Helpers of the text tests: reading files, typeface names, ink on a raster, measured widths.

#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextLayout.h"

#include "platform/skia/SkiaTestSupport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace text_test
{
inline std::string readBytes (const std::string& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

inline std::string familyOf (const sk_sp<SkTypeface>& typeface)
{
    SkString name;
    if (typeface != nullptr)
        typeface->getFamilyName (&name);
    return name.c_str();
}

constexpr SkFourByteTag tag (const char (&s)[5]) { return SkSetFourByteTag (s[0], s[1], s[2], s[3]); }

/** The typeface's value on an axis; NaN when it has no such axis. */
inline float axisValue (const sk_sp<SkTypeface>& typeface, SkFourByteTag axis)
{
    SkFontArguments::VariationPosition::Coordinate position[8];
    const int count = typeface->getVariationDesignPosition (position, 8);
    for (int i = 0; i < std::min (count, 8); ++i)
        if (position[i].axis == axis)
            return position[i].value;
    return NAN;
}

/** Pixels that hold ink (alpha at least half). */
struct Ink
{
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    bool any() const { return right >= 0; }
    int width() const { return right - left + 1; }
};

inline Ink inkOf (const skia_test::Raster& r)
{
    Ink ink;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (r.alpha (x, y) >= 128)
            {
                ink.left = std::min (ink.left, x);
                ink.right = std::max (ink.right, x);
                ink.top = std::min (ink.top, y);
                ink.bottom = std::max (ink.bottom, y);
            }
    return ink;
}

/** The advance of the text shaped as one line in the style. */
inline float runWidth (const std::string& text, const juce::LMXTextStyle& style)
{
    juce::LMXTextLayout layout;
    juce::shapeText (layout, text, style, { 0, 0 });
    return layout.bounds.width();
}

/** The width of the text set as a paragraph in the style, nothing wrapped. */
inline float paragraphWidth (const std::string& text, const juce::LMXTextStyle& style)
{
    juce::LMXParagraph paragraph;
    paragraph.reset (false);
    paragraph.addText (text, style);
    paragraph.layout (10000);
    return paragraph.paragraph->getMaxIntrinsicWidth();
}

} // namespace text_test
