/*
 * Presents an opened font face through const queries. A new typeface takes ownership of the face
 * data OpenFace returns and draws a fresh id; name lookups go to the font manager instead.
 * makeClone never alters the face: it opens the same bytes again with other settings, or returns
 * this typeface when the request would change nothing. Style, name and axis queries read the face
 * data directly, while character lookup goes through a HarfBuzz font.
 */
#include "platform/skia/core/SkTypeface.h"

#include "platform/skia/core/SkFontMgr.h"
#include "platform/skia/internal/FontFace.h"

#include <hb-ot.h>

#include <algorithm>
#include <atomic>

namespace {

uint32_t nextUniqueID() {
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

SkTypeface::SkTypeface(std::unique_ptr<skia_internal::FaceData> face)
    : fFace(std::move(face)), fUniqueID(nextUniqueID()) {}

// Defined here because the header only forward-declares FaceData, and unique_ptr needs the
// complete type to delete it.
SkTypeface::~SkTypeface() = default;

sk_sp<SkTypeface> SkTypeface::MakeFromData(sk_sp<SkData> data, int index) {
    auto face = skia_internal::OpenFace(std::move(data), index, {}, {});
    if (!face) return nullptr;
    return sk_sp<SkTypeface>(new SkTypeface(std::move(face)));
}

sk_sp<SkTypeface> SkTypeface::MakeFromFile(const char path[], int index) {
    return MakeFromData(SkData::MakeFromFileName(path), index);
}

sk_sp<SkTypeface> SkTypeface::MakeDefault() {
    // The lookup runs once, under the language's thread-safe initialisation of local statics. Its
    // result is kept for the life of the process, even when it is null.
    static const sk_sp<SkTypeface> typeface = SkFontMgr::RefDefault()->legacyMakeTypeface(nullptr, SkFontStyle());
    return typeface;
}

sk_sp<SkTypeface> SkTypeface::MakeFromName(const char familyName[], SkFontStyle style) {
    return SkFontMgr::RefDefault()->legacyMakeTypeface(familyName, style);
}

sk_sp<SkTypeface> SkTypeface::makeClone(const SkFontArguments& arguments) const {
    const int index = arguments.getCollectionIndex();
    const auto requested = arguments.getVariationDesignPosition();
    bool asksForWidth = false;
    for (int c = 0; c < requested.coordinateCount && requested.coordinates; ++c) {
        // Width has to be spotted separately because it has an effect even on a font without axes,
        // where other tags do nothing.
        asksForWidth |= requested.coordinates[c].axis == SkSetFourByteTag('w', 'd', 't', 'h');
    }
    const bool sameFace = index == fFace->index;
    // On a font without axes, asking for 'wght' 700 returns this same typeface, while 'wdth' 75
    // goes on to open a new face. A font with axes is reopened for any named coordinate, even one
    // that equals the current value.
    if (sameFace && (requested.coordinateCount == 0 || (fFace->axes.empty() && !asksForWidth))) {
        return sk_ref_sp(this);
    }
    // The same face keeps its position and synthetic width; another face starts from its defaults.
    auto face = skia_internal::OpenFace(fFace->bytes, index, sameFace ? fFace->position : std::vector<float>(),
                                        requested, sameFace ? fFace->widthScale : 1,
                                        sameFace ? fFace->hbFace : nullptr);
    if (!face) return nullptr;
    return sk_sp<SkTypeface>(new SkTypeface(std::move(face)));
}

SkFontStyle SkTypeface::fontStyle() const { return fFace->style; }
bool SkTypeface::isFixedPitch() const { return fFace->fixedPitch; }
SkScalar SkTypeface::getSyntheticWidthScale() const { return fFace->widthScale; }
void SkTypeface::getFamilyName(SkString* name) const {
    if (name) *name = fFace->familyName;
}
int SkTypeface::countGlyphs() const { return fFace->glyphCount; }
int SkTypeface::getUnitsPerEm() const { return fFace->unitsPerEm; }

SkGlyphID SkTypeface::unicharToGlyph(SkUnichar unichar) const {
    SkGlyphID glyph;
    unicharsToGlyphs(&unichar, 1, &glyph);
    return glyph;
}

void SkTypeface::unicharsToGlyphs(const SkUnichar unichars[], int count, SkGlyphID glyphs[]) const {
    auto hb = skia_internal::HarfBuzzFontFor(*this);
    for (int i = 0; i < count; ++i) {
        hb_codepoint_t glyph = 0;
        // Negative code points are rejected before the cast would turn them into large unsigned
        // values. Glyph ids above 0xFFFF become 0, since narrowing them to SkGlyphID would name a
        // different glyph.
        if (unichars[i] < 0 || !hb_font_get_nominal_glyph(hb->font, hb_codepoint_t(unichars[i]), &glyph) ||
            glyph > 0xFFFF) {
            glyph = 0;
        }
        glyphs[i] = SkGlyphID(glyph);
    }
}

int SkTypeface::getVariationDesignPosition(SkFontArguments::VariationPosition::Coordinate coordinates[],
                                           int count) const {
    const int axes = int(fFace->axes.size());
    // A null array or a count of 0 writes nothing but still yields the axis count, so a caller can
    // size its array first. With 3 axes and a count of 2, two entries are written and 3 is
    // returned.
    for (int i = 0; coordinates && i < std::min(count, axes); ++i) {
        coordinates[i] = {fFace->axes[size_t(i)].tag, fFace->position[size_t(i)]};
    }
    return axes;
}

int SkTypeface::getVariationDesignParameters(SkFontParameters::Variation::Axis parameters[], int count) const {
    const int axes = int(fFace->axes.size());
    for (int i = 0; parameters && i < std::min(count, axes); ++i) parameters[i] = fFace->axes[size_t(i)];
    return axes;
}
