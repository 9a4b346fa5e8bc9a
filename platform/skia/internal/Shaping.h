#pragma once

// HarfBuzz shaping of one run of text (one font, direction, script and
// language), and the choice of fonts for text that the first font cannot
// show. Shared by SkShaper and the paragraph module; callable from any thread.

#include "platform/skia/core/SkFont.h"

#include <hb.h>

#include <functional>
#include <vector>

namespace skia_internal {

struct ShapedGlyph {
    SkGlyphID glyph = 0;
    uint32_t cluster = 0;  // UTF-8 offset of the glyph's text in the whole text
    SkScalar advance = 0;
    SkVector offset;       // from the pen position, y down
};

struct ShapedRun {
    SkFont font;
    uint8_t level = 0;  // bidirectional level; odd is right-to-left
    size_t start = 0;   // UTF-8 range of the run in the whole text
    size_t end = 0;
    std::vector<ShapedGlyph> glyphs;  // in visual order
    SkScalar advance = 0;
};

/** Shapes utf8[start, end) of the whole text (so clusters and feature ranges
    are offsets in the whole text). features: tag, value and UTF-8 range. */
ShapedRun ShapeRun(const char* utf8, size_t length, size_t start, size_t end, const SkFont& font, uint8_t level,
                   SkFourByteTag script, const char* language, const std::vector<hb_feature_t>& features);

struct FontRun {
    size_t start;
    size_t end;
    sk_sp<SkTypeface> typeface;
};
/** A typeface that can show the character, or null. */
using FallbackTypeface = std::function<sk_sp<SkTypeface>(SkUnichar)>;
/** Splits utf8[start, end) into runs: the primary typeface where it has the
    characters, else the current fallback's or a new one's; marks, joiners,
    breaks and spaces stay with the character before them. */
std::vector<FontRun> ResolveFontRuns(const char* utf8, size_t start, size_t end, const sk_sp<SkTypeface>& primary,
                                     const FallbackTypeface& fallback);

}  // namespace skia_internal
