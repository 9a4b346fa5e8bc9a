#pragma once

// The font back-end behind SkTypeface: one FreeType face per typeface (for
// outlines and axes), one HarfBuzz face per face of a font file (its parsed
// tables, shared by the typeface's clones), and a process-wide cache of
// HarfBuzz fonts (for metrics, advances and shaping) that
// SkShaper::PurgeCaches empties. Fonts are cheap to make again from a face.
//
// Threads: FaceData is shared by every thread that uses the typeface. The
// FreeType face and the outline cache are guarded by the face's mutex; the
// HarfBuzz fonts are immutable once made, and the cache that holds them is
// guarded by its own mutex. A font taken from the cache stays valid while
// its shared_ptr is held, even across a purge.

#include "platform/skia/core/SkFontArguments.h"
#include "platform/skia/core/SkFontParameters.h"
#include "platform/skia/core/SkFontStyle.h"
#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkString.h"
#include "platform/skia/core/SkData.h"

#include <hb.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class SkTypeface;

namespace skia_internal {

struct GlyphOutline {
    SkPath path;   // in ems: 1 unit is the font size, y down, origin on the baseline
    SkRect bounds; // of path
};

/** HarfBuzz's face of one face of a font file: the parsed tables, their lookup
    accelerators and shape plans. It does not depend on the design position, so
    every clone of a typeface at the same face index shares it; it is kept while
    a typeface uses it (a cache purge drops fonts, not faces). Immutable. */
struct HbFace {
    explicit HbFace(hb_face_t* f) : face(f) {}
    ~HbFace() { hb_face_destroy(face); }
    HbFace(const HbFace&) = delete;
    HbFace& operator=(const HbFace&) = delete;
    hb_face_t* face;
};

struct FaceData {
    ~FaceData();

    sk_sp<SkData> bytes;
    int index = 0;
    std::vector<SkFontParameters::Variation::Axis> axes;
    std::vector<float> position;  // one value per axis, in axis order
    // Synthetic width: a horizontal scale of every glyph, advance, offset and
    // outline (1 = the font's own width). Set when a clone asks for a width
    // ('wdth') that the font has no axis for; see SkTypeface::makeClone.
    float widthScale = 1;

    int unitsPerEm = 1000;
    int glyphCount = 0;
    SkString familyName;
    SkFontStyle style;
    bool fixedPitch = false;
    SkRect bboxEm;  // the font's bounding box in ems (y down), synthetic width applied

    std::shared_ptr<HbFace> hbFace;  // shared with clones of the same face index

    std::mutex mutex;  // guards face and outlines
    void* face = nullptr;  // FT_Face
    std::unordered_map<SkGlyphID, GlyphOutline> outlines;
};

/** The synthetic width a requested 'wdth' gives, as a percentage of normal
    width: clamped to the range of the OpenType width classes (50 to 200). */
constexpr float kMinSyntheticWidth = 50;
constexpr float kMaxSyntheticWidth = 200;

/** Opens face index of bytes at a design position: base values (or the axis
    defaults when empty) overridden by requested. A 'wdth' request on a face
    without that axis sets the synthetic width (baseWidthScale otherwise).
    hbFace is the HarfBuzz face to share (a clone's), or null to make one.
    Null when FreeType fails. */
std::unique_ptr<FaceData> OpenFace(sk_sp<SkData> bytes, int index, const std::vector<float>& base,
                                   const SkFontArguments::VariationPosition& requested, float baseWidthScale = 1,
                                   std::shared_ptr<HbFace> hbFace = nullptr);

/** The glyph's outline (synthetic width applied), loaded once and cached. */
GlyphOutline GlyphOutlineFor(FaceData& face, SkGlyphID glyph);

/** An immutable HarfBuzz font for a typeface, scaled so that kHbUnitsPerEm units make one em. */
constexpr int kHbUnitsPerEm = 1 << 16;
struct HbFont {
    explicit HbFont(hb_font_t* f) : font(f) {}
    ~HbFont() { hb_font_destroy(font); }
    HbFont(const HbFont&) = delete;
    HbFont& operator=(const HbFont&) = delete;
    hb_font_t* font;
};
std::shared_ptr<HbFont> HarfBuzzFontFor(const SkTypeface& typeface);
void PurgeHarfBuzzFonts();

}  // namespace skia_internal
