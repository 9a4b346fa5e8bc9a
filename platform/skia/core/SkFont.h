#pragma once

// SkFont: a typeface at a size, with how its glyphs are rasterised. A value
// type; copies share the typeface. A null typeface means the system default.
//
// Measuring maps characters to glyphs one by one through the character map
// (no shaping, kerning or fallback); SkShaper and the paragraph module shape.
// Fonts may be used from several threads at once.

#include "platform/skia/core/SkFontMetrics.h"
#include "platform/skia/core/SkFontTypes.h"
#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkRect.h"
#include "platform/skia/core/SkTypeface.h"

#include <vector>

class SkPaint;

class SkFont {
public:
    enum class Edging { kAlias, kAntiAlias, kSubpixelAntiAlias };

    SkFont() = default;
    explicit SkFont(sk_sp<SkTypeface> typeface, SkScalar size = 12);
    SkFont(sk_sp<SkTypeface> typeface, SkScalar size, SkScalar scaleX, SkScalar skewX);

    SkTypeface* getTypeface() const { return fTypeface.get(); }
    sk_sp<SkTypeface> refTypeface() const { return fTypeface; }
    /** The typeface, or the system default when none is set (null only without fonts). */
    SkTypeface* getTypefaceOrDefault() const;
    sk_sp<SkTypeface> refTypefaceOrDefault() const;
    void setTypeface(sk_sp<SkTypeface> typeface) { fTypeface = std::move(typeface); }
    SkScalar getSize() const { return fSize; }
    /** Negative or non-finite sizes are ignored. */
    void setSize(SkScalar size);
    SkScalar getScaleX() const { return fScaleX; }
    void setScaleX(SkScalar scaleX) { fScaleX = scaleX; }
    SkScalar getSkewX() const { return fSkewX; }
    void setSkewX(SkScalar skewX) { fSkewX = skewX; }
    Edging getEdging() const { return fEdging; }
    /** Text is always drawn with grayscale anti-aliasing (or none for kAlias). */
    void setEdging(Edging edging) { fEdging = edging; }
    SkFontHinting getHinting() const { return fHinting; }
    /** Outlines are never hinted; the setting is kept for callers that read it. */
    void setHinting(SkFontHinting hinting) { fHinting = hinting; }
    bool isSubpixel() const { return fSubpixel; }
    void setSubpixel(bool subpixel) { fSubpixel = subpixel; }
    bool isLinearMetrics() const { return fLinearMetrics; }
    void setLinearMetrics(bool linear) { fLinearMetrics = linear; }
    bool isEmbolden() const { return false; }

    /** Fills metrics (when not null); returns the recommended line spacing
        (descent - ascent + leading). */
    SkScalar getMetrics(SkFontMetrics* metrics) const;
    SkScalar getSpacing() const { return getMetrics(nullptr); }

    /** Writes up to maxGlyphCount glyphs; returns how many the text needs. Bad
        UTF-8 becomes U+FFFD. */
    int textToGlyphs(const void* text, size_t byteLength, SkTextEncoding encoding, SkGlyphID glyphs[],
                     int maxGlyphCount) const;
    SkGlyphID unicharToGlyph(SkUnichar unichar) const;
    int countText(const void* text, size_t byteLength, SkTextEncoding encoding) const {
        return textToGlyphs(text, byteLength, encoding, nullptr, 0);
    }
    /** Sum of the glyph advances; bounds (when not null) gets the union of the
        glyph outlines placed along the baseline. The paint's stroke widens the bounds. */
    SkScalar measureText(const void* text, size_t byteLength, SkTextEncoding encoding, SkRect* bounds = nullptr,
                         const SkPaint* paint = nullptr) const;
    void getWidths(const SkGlyphID glyphs[], int count, SkScalar widths[]) const;
    void getWidthsBounds(const SkGlyphID glyphs[], int count, SkScalar widths[], SkRect bounds[],
                         const SkPaint* paint) const;
    /** The glyph's outline at this size, origin on the baseline; false for a glyph without one. */
    bool getPath(SkGlyphID glyph, SkPath* path) const;

    bool operator==(const SkFont& other) const;
    bool operator!=(const SkFont& other) const { return !(*this == other); }

private:
    sk_sp<SkTypeface> fTypeface;
    SkScalar fSize = 12;
    SkScalar fScaleX = 1;
    SkScalar fSkewX = 0;
    Edging fEdging = Edging::kAntiAlias;
    SkFontHinting fHinting = SkFontHinting::kNormal;
    bool fSubpixel = false;
    bool fLinearMetrics = false;
};
