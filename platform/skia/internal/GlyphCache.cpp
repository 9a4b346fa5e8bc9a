/*
 * Keeps rendered glyph coverage masks for reuse by typeface, glyph, size, subpixel offset and
 * antialiasing. GlyphMaskFor looks a mask up under the lock, has rasterise draw a missing one with
 * the lock released, then locks again to store it. Callers share masks through shared_ptr, so
 * clearing the map does not pull one from under them.
 */
#include "platform/skia/internal/GlyphCache.h"

#include "platform/skia/internal/CairoBridge.h"
#include "platform/skia/internal/FontFace.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace skia_internal {

namespace {

// The editor shows a few hundred distinct glyphs; when the cache fills up it
// starts over, which costs one frame of rasterising.
constexpr size_t kMaxEntries = 4096;

// Sizes compare exactly, so two that differ by a rounding step get separate entries. A new input
// that changes the pixels must be added here and to KeyHash.
struct Key {
    uint32_t typeface;
    SkGlyphID glyph;
    float sizeX;
    float sizeY;
    uint8_t subpixel;  // x in the low nibble, y in the high
    bool antiAlias;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t h = std::hash<uint32_t>()(k.typeface);
        auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        mix(k.glyph);
        mix(std::hash<float>()(k.sizeX));
        mix(std::hash<float>()(k.sizeY));
        mix(k.subpixel);
        mix(k.antiAlias);
        return h;
    }
};

struct Cache {
    std::mutex mutex;
    std::unordered_map<Key, std::shared_ptr<const GlyphMask>, KeyHash> masks;
};

Cache& cache() {
    static Cache* c = new Cache();  // outlives every static canvas
    return *c;
}

std::shared_ptr<const GlyphMask> rasterise(SkTypeface& typeface, SkGlyphID glyph, float sizeX, float sizeY,
                                           int subpixelX, int subpixelY, bool antiAlias) {
    auto result = std::make_shared<GlyphMask>();
    const GlyphOutline outline = GlyphOutlineFor(typeface.faceData(), glyph);
    // A blank glyph, such as a space, returns before a surface is made. It is cached like the
    // others.
    if (outline.path.isEmpty() || outline.bounds.isEmpty()) return result;
    const float fx = float(subpixelX) / kGlyphSubpixelSteps, fy = float(subpixelY) / kGlyphSubpixelSteps;
    const SkRect device = SkRect::MakeLTRB(outline.bounds.fLeft * sizeX + fx, outline.bounds.fTop * sizeY + fy,
                                           outline.bounds.fRight * sizeX + fx, outline.bounds.fBottom * sizeY + fy);
    // Leaves a one-pixel border around the rounded-out bounds. Edges at 1.6 and 9.6 give left 0
    // and width 11, as the right edge rounds to 10 and the border makes it 11.
    result->left = int(std::floor(device.fLeft)) - 1;
    result->top = int(std::floor(device.fTop)) - 1;
    result->width = int(std::ceil(device.fRight)) + 1 - result->left;
    result->height = int(std::ceil(device.fBottom)) + 1 - result->top;
    result->mask = cairo_image_surface_create(CAIRO_FORMAT_A8, result->width, result->height);
    cairo_t* cr = cairo_create(result->mask);
    // Points are scaled from ems to pixels first, then moved so that the mask's corner lands on 0,
    // 0. The subpixel offset is in pixels and must not be scaled.
    SkMatrix m = SkMatrix::Translate(fx - float(result->left), fy - float(result->top));
    m.preScale(sizeX, sizeY);
    SetCairoMatrix(cr, m);
    SetCairoPath(cr, outline.path);
    cairo_set_fill_rule(cr, ToCairoFillRule(outline.path.getFillType()));
    cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // An A8 surface stores alpha alone, so opaque paint leaves plain coverage.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Finishes pending drawing so that the mask's bytes can be read directly.
    cairo_surface_flush(result->mask);
    return result;
}

}  // namespace

GlyphMask::~GlyphMask() {
    if (mask) cairo_surface_destroy(mask);
}

std::shared_ptr<const GlyphMask> GlyphMaskFor(SkTypeface& typeface, SkGlyphID glyph, float sizeX, float sizeY,
                                              int subpixelX, int subpixelY, bool antiAlias) {
    // Both subpixel steps must fit in four bits: x 1 and y 2 pack to 33. Larger steps would run
    // into each other and mix up masks.
    const Key key{typeface.uniqueID(), glyph, sizeX, sizeY, uint8_t(subpixelX | (subpixelY << 4)), antiAlias};
    Cache& c = cache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        auto found = c.masks.find(key);
        if (found != c.masks.end()) return found->second;
    }
    std::shared_ptr<const GlyphMask> made = rasterise(typeface, glyph, sizeX, sizeY, subpixelX, subpixelY, antiAlias);
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.masks.size() >= kMaxEntries) c.masks.clear();
    // If another thread stored the same key meanwhile, its mask is returned and this one is
    // dropped.
    return c.masks.emplace(key, made).first->second;
}

}  // namespace skia_internal
