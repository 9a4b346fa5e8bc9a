/*
 * Turns text into glyph IDs, advances, bounds and outlines for a typeface at one size. Glyph data
 * arrives in em units, either from HarfBuzz positions or from the typeface's face data, and is
 * multiplied by fSize at the point of use. Text goes through textToGlyphs first; the resulting IDs
 * feed getWidthsBounds, and measureText runs both to place glyphs along a baseline. Each query
 * resolves the typeface anew through getTypefaceOrDefault and falls back to zeros or empty results
 * when there is none.
 */
#include "platform/skia/core/SkFont.h"

#include "platform/skia/core/SkPaint.h"
#include "platform/skia/internal/FontFace.h"
#include "platform/skia/internal/Utf.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>

namespace {

// HarfBuzz positions are integers in units of 1/kHbUnitsPerEm; the division is done in double so
// that precision is lost only once, in the final conversion to SkScalar.
SkScalar hbToEm(hb_position_t v) { return SkScalar(double(v) / skia_internal::kHbUnitsPerEm); }

}  // namespace

SkFont::SkFont(sk_sp<SkTypeface> typeface, SkScalar size) : fTypeface(std::move(typeface)) { setSize(size); }

SkFont::SkFont(sk_sp<SkTypeface> typeface, SkScalar size, SkScalar scaleX, SkScalar skewX)
    : fTypeface(std::move(typeface)), fScaleX(scaleX), fSkewX(skewX) {
    // Goes through setSize so that a rejected size leaves the default of 12 in place.
    setSize(size);
}

void SkFont::setSize(SkScalar size) {
    // NaN fails the first comparison and infinity the second test; zero is accepted. A rejected
    // value keeps the previous size.
    if (size >= 0 && std::isfinite(size)) fSize = size;
}

SkTypeface* SkFont::getTypefaceOrDefault() const {
    return fTypeface ? fTypeface.get() : SkTypeface::MakeDefault().get();
}

// Returns an owning reference, so the typeface lives at least as long as the caller holds the
// result.
sk_sp<SkTypeface> SkFont::refTypefaceOrDefault() const { return fTypeface ? fTypeface : SkTypeface::MakeDefault(); }

SkScalar SkFont::getMetrics(SkFontMetrics* metrics) const {
    // Starts from all zeros, so without a typeface the caller gets cleared metrics with no valid
    // flags, and a line spacing of 0.
    SkFontMetrics m;
    SkTypeface* typeface = getTypefaceOrDefault();
    if (typeface) {
        auto hb = skia_internal::HarfBuzzFontFor(*typeface);
        auto get = [&](hb_ot_metrics_tag_t tag) {
            hb_position_t v = 0;
            // The fallback variant synthesises a value when the font lacks one, which is why the
            // underline and strikeout flags below are set unconditionally.
            hb_ot_metrics_get_position_with_fallback(hb->font, tag, &v);
            return hbToEm(v) * fSize;
        };
        // HarfBuzz measures upwards from the baseline, while these metrics are y-down, so
        // positions change sign and heights and thicknesses do not. At size 10, an ascender of 0.8
        // em and a descender of -0.2 em give ascent -8 and descent 2, hence a spacing of 10 with
        // no line gap.
        m.fAscent = -get(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
        m.fDescent = -get(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
        m.fLeading = std::max(0.0f, get(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP));
        m.fCapHeight = get(HB_OT_METRICS_TAG_CAP_HEIGHT);
        m.fXHeight = get(HB_OT_METRICS_TAG_X_HEIGHT);
        m.fUnderlineThickness = get(HB_OT_METRICS_TAG_UNDERLINE_SIZE);
        m.fUnderlinePosition = -get(HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
        m.fStrikeoutThickness = get(HB_OT_METRICS_TAG_STRIKEOUT_SIZE);
        m.fStrikeoutPosition = -get(HB_OT_METRICS_TAG_STRIKEOUT_OFFSET);
        m.fFlags = SkFontMetrics::kUnderlineThicknessIsValid_Flag | SkFontMetrics::kUnderlinePositionIsValid_Flag |
                   SkFontMetrics::kStrikeoutThicknessIsValid_Flag | SkFontMetrics::kStrikeoutPositionIsValid_Flag;
        // The face's box is used without a sign change: its top already becomes fTop directly, and
        // only the scale to fSize is applied.
        const SkRect& box = typeface->faceData().bboxEm;
        m.fTop = box.fTop * fSize;
        m.fBottom = box.fBottom * fSize;
        m.fXMin = box.fLeft * fSize;
        m.fXMax = box.fRight * fSize;
        m.fMaxCharWidth = box.width() * fSize;
        // An estimate taken as half the widest extent, not a value read from the font.
        m.fAvgCharWidth = m.fMaxCharWidth / 2;
    }
    if (metrics) *metrics = m;
    return m.fDescent - m.fAscent + m.fLeading;
}

int SkFont::textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                         int maxGlyphCount) const {
    const std::vector<SkUnichar> chars = skia_internal::DecodeText(text, byteLength, int(encoding));
    // Without an output buffer the call only counts, which is what countText relies on.
    if (!glyphs || maxGlyphCount <= 0) return int(chars.size());
    const int n = std::min(int(chars.size()), maxGlyphCount);
    if (encoding == SkTextEncoding::kGlyphID) {
        // Glyph IDs come back from DecodeText as negative numbers, -1 minus the ID, so the same
        // formula undoes it: -6 becomes glyph 5. They bypass the character map.
        for (int i = 0; i < n; ++i) glyphs[i] = SkGlyphID(-1 - chars[size_t(i)]);
        return int(chars.size());
    }
    SkTypeface* typeface = getTypefaceOrDefault();
    if (!typeface) {
        std::fill(glyphs, glyphs + n, SkGlyphID(0));
    } else {
        typeface->unicharsToGlyphs(chars.data(), n, glyphs);
    }
    // Returns the full count even when the output was cut short: five characters with room for
    // three write three glyphs and return 5.
    return int(chars.size());
}

SkGlyphID SkFont::unicharToGlyph(SkUnichar unichar) const {
    SkTypeface* typeface = getTypefaceOrDefault();
    return typeface ? typeface->unicharToGlyph(unichar) : 0;
}

void SkFont::getWidthsBounds(const SkGlyphID glyphs[], int count, SkScalar widths[], SkRect bounds[],
                             const SkPaint* paint) const {
    SkTypeface* typeface = getTypefaceOrDefault();
    std::shared_ptr<skia_internal::HbFont> hb = typeface ? skia_internal::HarfBuzzFontFor(*typeface) : nullptr;
    // A stroke is centred on the outline, so half its width lies outside: a width of 4 grows the
    // bounds by 2 on each side.
    const SkScalar stroke = paint && paint->getStyle() != SkPaint::kFill_Style ? paint->getStrokeWidth() / 2 : 0;
    for (int i = 0; i < count; ++i) {
        if (widths) widths[i] = hb ? hbToEm(hb_font_get_glyph_h_advance(hb->font, glyphs[i])) * fSize : 0;
        if (bounds) {
            SkRect b = SkRect::MakeEmpty();
            if (typeface) {
                // Outlines are fetched only when bounds are requested, so a widths-only call skips
                // this work.
                const skia_internal::GlyphOutline outline =
                    skia_internal::GlyphOutlineFor(typeface->faceData(), glyphs[i]);
                b = SkRect::MakeLTRB(outline.bounds.fLeft * fSize, outline.bounds.fTop * fSize,
                                     outline.bounds.fRight * fSize, outline.bounds.fBottom * fSize);
                // A glyph without an outline, such as a space, must stay empty; outsetting it
                // would invent a box around the origin.
                if (!b.isEmpty()) b.outset(stroke, stroke);
            }
            bounds[i] = b;
        }
    }
}

void SkFont::getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[]) const {
    getWidthsBounds(glyphs, count, widths, nullptr, nullptr);
}

SkScalar SkFont::measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds,
                             const SkPaint* paint) const {
    const int count = countText(text, byteLength, encoding);
    std::vector<SkGlyphID> glyphs(static_cast<size_t>(count));
    textToGlyphs(text, byteLength, encoding, glyphs.data(), count);
    std::vector<SkScalar> widths(static_cast<size_t>(count));
    std::vector<SkRect> glyphBounds(bounds ? size_t(count) : 0);
    getWidthsBounds(glyphs.data(), count, widths.data(), bounds ? glyphBounds.data() : nullptr, paint);
    SkScalar advance = 0;
    SkRect total = SkRect::MakeEmpty();
    for (int i = 0; i < count; ++i) {
        // Bounds are placed before this glyph's own advance is added, since the glyph starts where
        // the previous ones end. With advances 6 and 5 the second glyph is shifted by 6 and the
        // result is 11.
        if (bounds) total.join(glyphBounds[size_t(i)].makeOffset(advance, 0));
        advance += widths[size_t(i)];
    }
    if (bounds) *bounds = total;
    return advance;
}

bool SkFont::getPath(SkGlyphID glyph, SkPath* path) const {
    SkTypeface* typeface = getTypefaceOrDefault();
    if (!typeface || !path) return false;
    const skia_internal::GlyphOutline outline = skia_internal::GlyphOutlineFor(typeface->faceData(), glyph);
    if (outline.path.isEmpty()) {
        // Clears whatever the caller's path held, so a blank glyph cannot leave an earlier outline
        // behind. The early return above leaves the path untouched.
        path->reset();
        return false;
    }
    outline.path.transform(SkMatrix::Scale(fSize, fSize), path);
    return true;
}

bool SkFont::operator==(const SkFont& other) const {
    // Typefaces are compared by pointer, so a font with no typeface differs from one that
    // explicitly holds the default, although both draw with the default face.
    return fTypeface == other.fTypeface && fSize == other.fSize && fScaleX == other.fScaleX &&
           fSkewX == other.fSkewX && fEdging == other.fEdging && fHinting == other.fHinting &&
           fSubpixel == other.fSubpixel && fLinearMetrics == other.fLinearMetrics;
}
