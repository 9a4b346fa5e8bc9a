/*
 * Turns font bytes into a FreeType face for outlines and a HarfBuzz font for metrics and shaping.
 * OpenFace opens the bytes, settles the design position and synthetic width, and hands back a
 * FaceData that owns the face. GlyphOutlineFor then loads glyphs from that face on demand, while
 * HarfBuzzFontFor builds a scaled font from the same axes, position and width, so both libraries
 * describe the same shapes. Opening and closing faces takes the library mutex, loading outlines
 * the face's own, and the HarfBuzz font map a third.
 */
#include "platform/skia/internal/FontFace.h"

#include "platform/skia/core/SkTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <hb-ot.h>

#include <algorithm>
#include <cmath>

namespace skia_internal {

namespace {

// FreeType's library object must not be used by two threads at once when
// faces are created or destroyed; per-face work is guarded by FaceData::mutex.
std::mutex& libraryMutex() {
    // Never destroyed: typefaces held in other statics are released after it at exit.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

FT_Library library() {
    // Runs once; a failed start is kept as null, which OpenFace checks before it uses the library.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return FT_Library(nullptr);
        return l;
    }();
    return lib;
}

FT_Face asFace(void* face) { return static_cast<FT_Face>(face); }

constexpr SkFourByteTag kWdth = SkSetFourByteTag('w', 'd', 't', 'h');

/** Percent of normal width to the nine width classes. */
int widthClassOf(float percent) {
    // Picks the first entry not below percent: 80 finds 87.5 at index 3 and gives class 4, while
    // 250 runs off the end and is clamped from 10 to 9.
    static const float kPercents[] = {50, 62.5f, 75, 87.5f, 100, 112.5f, 125, 150, 200};
    const int width =
        int(std::lower_bound(std::begin(kPercents), std::end(kPercents), percent) - std::begin(kPercents)) + 1;
    return std::clamp(width, 1, 9);
}

SkFontStyle::Slant slantOf(FT_Face face, float slntAxis) {
    // A non-zero slant axis outranks the face's italic flag.
    if (slntAxis != 0) return SkFontStyle::kOblique_Slant;
    return (face->style_flags & FT_STYLE_FLAG_ITALIC) ? SkFontStyle::kItalic_Slant : SkFontStyle::kUpright_Slant;
}

struct OutlineBuilder {
    SkPath path;
    double scale;   // font units (26.6 at ppem = units per em) to ems
    double scaleX;  // scale times the synthetic width
    bool open = false;

    // FreeType's y points up and the path's points down, hence the minus. At 1000 units per em an
    // x of 32000 is 500 font units, or 0.5 em; a synthetic width of 0.5 makes it 0.25.
    SkPoint map(const FT_Vector* v) const { return {SkScalar(v->x * scaleX), SkScalar(-v->y * scale)}; }
};

int moveTo(const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    // FreeType reports no end of contour, so each new contour closes the one before it, and
    // GlyphOutlineFor closes the last.
    if (b->open) b->path.close();
    b->path.moveTo(b->map(to));
    b->open = true;
    // Zero lets FT_Outline_Decompose go on; another value would stop it.
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    b->path.lineTo(b->map(to));
    return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    b->path.quadTo(b->map(control), b->map(to));
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* b = static_cast<OutlineBuilder*>(user);
    b->path.cubicTo(b->map(c1), b->map(c2), b->map(to));
    return 0;
}

}  // namespace

FaceData::~FaceData() {
    // A memory face reads from bytes without copying them, so it must be closed before they go.
    // This body runs before the members are destroyed, which keeps that order.
    if (face) {
        std::lock_guard<std::mutex> lock(libraryMutex());
        FT_Done_Face(asFace(face));
    }
}

namespace {

std::shared_ptr<HbFace> makeHbFace(const sk_sp<SkData>& bytes, int index) {
    SkData* data = bytes.get();
    // This reference belongs to the blob, whose callback gives it back once HarfBuzz is done with
    // the data.
    data->ref();
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data->bytes()), unsigned(data->size()),
                                     HB_MEMORY_MODE_READONLY, data,
                                     [](void* user) { static_cast<SkData*>(user)->unref(); });
    hb_face_t* face = hb_face_create(blob, unsigned(index));
    // The face took its own reference to the blob, so this drops only the local one.
    hb_blob_destroy(blob);
    hb_face_make_immutable(face);
    return std::make_shared<HbFace>(face);
}

}  // namespace

// Works in an order that matters: font-wide values and OS/2 style first, then the axes, which may
// override weight and width, then the synthetic width, which applies only without a width axis.
// The style is put together last, from what those steps left.
std::unique_ptr<FaceData> OpenFace(sk_sp<SkData> bytes, int index, const std::vector<float>& base,
                                   const SkFontArguments::VariationPosition& requested, float baseWidthScale,
                                   std::shared_ptr<HbFace> hbFace) {
    if (!bytes || bytes->isEmpty() || index < 0 || !library()) return nullptr;
    auto data = std::make_unique<FaceData>();
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> lock(libraryMutex());
        if (FT_New_Memory_Face(library(), bytes->bytes(), FT_Long(bytes->size()), FT_Long(index), &face) != 0) {
            return nullptr;
        }
    }
    // From here the FaceData destructor closes the face, so the early return below does not leak
    // it. That destructor locks the library mutex, so the block holding the lock has to end first.
    data->face = face;
    data->bytes = std::move(bytes);
    data->index = index;
    if (!FT_IS_SCALABLE(face)) return nullptr;
    data->hbFace = hbFace ? std::move(hbFace) : makeHbFace(data->bytes, index);
    data->unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    data->glyphCount = int(face->num_glyphs);
    data->familyName = SkString(face->family_name ? face->family_name : "");
    data->fixedPitch = FT_IS_FIXED_WIDTH(face);
    const double em = data->unitsPerEm;
    // Flipping y swaps top and bottom: with 1000 units per em, yMax 900 and yMin -200 become a top
    // of -0.9 and a bottom of 0.2.
    data->bboxEm = SkRect::MakeLTRB(SkScalar(face->bbox.xMin / em), SkScalar(-face->bbox.yMax / em),
                                    SkScalar(face->bbox.xMax / em), SkScalar(-face->bbox.yMin / em));

    int weight = SkFontStyle::kNormal_Weight, width = SkFontStyle::kNormal_Width;
    // FreeType marks a missing OS/2 table with version 0xFFFF; the bold flag is then the only hint
    // of weight. Values outside the valid ranges leave the normal defaults in place.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) weight = os2->usWeightClass;
        if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) width = os2->usWidthClass;
    } else if (face->style_flags & FT_STYLE_FLAG_BOLD) {
        weight = SkFontStyle::kBold_Weight;
    }

    float slant = 0;
    FT_MM_Var* mm = nullptr;
    if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &mm) == 0 && mm) {
        for (FT_UInt i = 0; i < mm->num_axis; ++i) {
            const FT_Var_Axis& a = mm->axis[i];
            // FreeType gives axis limits in 16.16 fixed point, so 26214400 is 400.
            data->axes.push_back({SkFourByteTag(a.tag), float(a.minimum / 65536.0), float(a.def / 65536.0),
                                  float(a.maximum / 65536.0)});
        }
        FT_Done_MM_Var(library(), mm);
        // Start from the base position (or the defaults) and apply what was asked.
        for (size_t i = 0; i < data->axes.size(); ++i) {
            data->position.push_back(i < base.size() ? base[i] : data->axes[i].def);
        }
        for (int c = 0; c < requested.coordinateCount && requested.coordinates; ++c) {
            const auto& coordinate = requested.coordinates[c];
            for (size_t i = 0; i < data->axes.size(); ++i) {
                // Unknown axes and non-finite values are skipped. When a tag is requested twice,
                // the later value wins.
                if (data->axes[i].tag != coordinate.axis || !std::isfinite(coordinate.value)) continue;
                data->position[i] = std::clamp(coordinate.value, data->axes[i].min, data->axes[i].max);
            }
        }
        std::vector<FT_Fixed> fixed;
        // Back to 16.16 for FreeType: 1.5 becomes 98304.
        for (float v : data->position) fixed.push_back(FT_Fixed(std::lround(double(v) * 65536.0)));
        FT_Set_Var_Design_Coordinates(face, FT_UInt(fixed.size()), fixed.data());
        for (size_t i = 0; i < data->axes.size(); ++i) {
            const SkFourByteTag tag = data->axes[i].tag;
            // The chosen position overrides the static OS/2 values, so a clone at weight 650
            // reports 650.
            if (tag == SkSetFourByteTag('w', 'g', 'h', 't')) weight = int(std::lround(data->position[i]));
            if (tag == SkSetFourByteTag('s', 'l', 'n', 't')) slant = data->position[i];
            if (tag == kWdth) width = widthClassOf(data->position[i]);
        }
    }

    // A width the font has no axis for is made by scaling the glyphs horizontally.
    const bool hasWidthAxis = std::any_of(data->axes.begin(), data->axes.end(),
                                          [](const auto& axis) { return axis.tag == kWdth; });
    // A real width axis already shapes the glyphs; scaling on top of it would apply the width
    // twice.
    data->widthScale = hasWidthAxis ? 1 : baseWidthScale;
    for (int c = 0; !hasWidthAxis && c < requested.coordinateCount && requested.coordinates; ++c) {
        const auto& coordinate = requested.coordinates[c];
        if (coordinate.axis != kWdth || !std::isfinite(coordinate.value)) continue;
        // A request of 80 gives 0.8, and one of 30 is raised to 50 and gives 0.5.
        data->widthScale = std::clamp(coordinate.value, kMinSyntheticWidth, kMaxSyntheticWidth) / 100;
    }
    if (data->widthScale != 1) {
        // Reports the style the scaled glyphs have, not the font's own width. Only the x edges of
        // the box scale.
        width = widthClassOf(data->widthScale * 100);
        data->bboxEm.fLeft *= data->widthScale;
        data->bboxEm.fRight *= data->widthScale;
    }
    data->style = SkFontStyle(weight, width, slantOf(face, slant));
    // Outlines are loaded at one pixel per font unit, so they come out in
    // 26.6 font units with any variation applied.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(data->unitsPerEm) * 64, 72, 72);
    return data;
}

GlyphOutline GlyphOutlineFor(FaceData& data, SkGlyphID glyph) {
    // The lock covers the load as well as the map, because a face has a single glyph slot that
    // each load overwrites.
    std::lock_guard<std::mutex> lock(data.mutex);
    auto found = data.outlines.find(glyph);
    if (found != data.outlines.end()) return found->second;
    GlyphOutline outline;
    FT_Face face = asFace(data.face);
    // A glyph that is out of range, fails to load or is no outline keeps the empty GlyphOutline,
    // which is cached too, so the failure is not tried again.
    if (glyph < data.glyphCount &&
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        OutlineBuilder builder;
        builder.scale = 1.0 / (64.0 * data.unitsPerEm);
        builder.scaleX = builder.scale * double(data.widthScale);
        FT_Outline_Funcs funcs{};
        funcs.move_to = moveTo;
        funcs.line_to = lineTo;
        funcs.conic_to = conicTo;
        funcs.cubic_to = cubicTo;
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &builder);
        if (builder.open) builder.path.close();
        if (face->glyph->outline.flags & FT_OUTLINE_EVEN_ODD_FILL) builder.path.setFillType(SkPathFillType::kEvenOdd);
        outline.path = builder.path;
        outline.bounds = outline.path.getBounds();
    }
    data.outlines.emplace(glyph, outline);
    return outline;
}

// ---------------------------------------------------------------------------
// HarfBuzz fonts

namespace {

struct HbCache {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::shared_ptr<HbFont>> fonts;
};

HbCache& hbCache() {
    static HbCache* cache = new HbCache();  // outlives every static typeface
    return *cache;
}

// Reads only fields that OpenFace filled in, so it does not take the face's mutex.
std::shared_ptr<HbFont> makeHbFont(const SkTypeface& typeface) {
    FaceData& data = typeface.faceData();
    // The font takes its own reference to the HarfBuzz face and so stays valid in the cache after
    // the typeface has gone.
    hb_font_t* font = hb_font_create(data.hbFace->face);
    // The synthetic width scales advances, offsets and extents in x.
    hb_font_set_scale(font, int(std::lround(double(kHbUnitsPerEm) * double(data.widthScale))), kHbUnitsPerEm);
    if (!data.axes.empty()) {
        std::vector<hb_variation_t> variations;
        // Passes the full position, defaults included, so HarfBuzz measures the same instance that
        // FreeType draws.
        for (size_t i = 0; i < data.axes.size(); ++i) variations.push_back({data.axes[i].tag, data.position[i]});
        hb_font_set_variations(font, variations.data(), unsigned(variations.size()));
    }
    hb_font_make_immutable(font);
    return std::make_shared<HbFont>(font);
}

}  // namespace

std::shared_ptr<HbFont> HarfBuzzFontFor(const SkTypeface& typeface) {
    HbCache& cache = hbCache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto found = cache.fonts.find(typeface.uniqueID());
        if (found != cache.fonts.end()) return found->second;
    }
    // Made outside the lock; if two threads race, the first stored one wins.
    std::shared_ptr<HbFont> made = makeHbFont(typeface);
    std::lock_guard<std::mutex> lock(cache.mutex);
    // When another thread stored a font first, emplace keeps that one, and the one made here is
    // released on return.
    auto [it, inserted] = cache.fonts.emplace(typeface.uniqueID(), made);
    return it->second;
}

void PurgeHarfBuzzFonts() {
    HbCache& cache = hbCache();
    // Declared outside the locked block so that the fonts are destroyed after the mutex is
    // released, and other threads don't wait for it.
    std::unordered_map<uint32_t, std::shared_ptr<HbFont>> dropped;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        dropped.swap(cache.fonts);
    }
}

}  // namespace skia_internal
