#pragma once

// Rasterised glyphs, kept between frames: each glyph at a device size and a
// quarter-pixel position is filled into an 8-bit coverage mask once and
// reused, so drawing text costs a copy of coverage per glyph rather than a
// path fill. Shared by all threads; masks are immutable once made.

#include "platform/skia/core/SkTypeface.h"

#include <cairo.h>

#include <memory>

namespace skia_internal {

/** Subpixel steps per device pixel in x and y. */
constexpr int kGlyphSubpixelSteps = 4;
/** Glyphs larger than this many device pixels are drawn as paths. */
constexpr float kMaxCachedGlyphSize = 256;

struct GlyphMask {
    GlyphMask() = default;
    ~GlyphMask();
    GlyphMask(const GlyphMask&) = delete;
    GlyphMask& operator=(const GlyphMask&) = delete;

    cairo_surface_t* mask = nullptr;  // A8; null for a glyph without ink
    int left = 0;  // mask position relative to the glyph origin's whole pixel
    int top = 0;
    int width = 0;
    int height = 0;
};

/** The glyph scaled by (sizeX, sizeY) device pixels per em, its origin
    subpixelX / kGlyphSubpixelSteps (and subpixelY) past a whole pixel. */
std::shared_ptr<const GlyphMask> GlyphMaskFor(SkTypeface& typeface, SkGlyphID glyph, float sizeX, float sizeY,
                                              int subpixelX, int subpixelY, bool antiAlias);

}  // namespace skia_internal
