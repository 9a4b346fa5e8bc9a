#pragma once

// SkTypeface: one face of a font file, possibly at a position on its
// variable-font design axes, read with FreeType (outlines, axes, names) and
// HarfBuzz (metrics, advances, character map, shaping).
//
// Typefaces are immutable and thread-safe: the message and render threads
// may measure, shape and draw with the same typeface at once.

#include "platform/skia/core/SkData.h"
#include "platform/skia/core/SkFontArguments.h"
#include "platform/skia/core/SkFontParameters.h"
#include "platform/skia/core/SkFontStyle.h"
#include "platform/skia/core/SkRect.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkString.h"

#include <memory>

namespace skia_internal {
struct FaceData;
}

class SkPath;

class SkTypeface : public SkRefCnt {
public:
    /** Face index of the font in data (0 for single-face files); null when
        FreeType cannot read it. */
    static sk_sp<SkTypeface> MakeFromData(sk_sp<SkData> data, int index = 0);
    /** Reads the file into memory; null when it is missing or unreadable. */
    static sk_sp<SkTypeface> MakeFromFile(const char path[], int index = 0);
    /** The system's default typeface (fontconfig's "sans-serif"); null only on a
        system without fonts. */
    static sk_sp<SkTypeface> MakeDefault();
    /** The system typeface closest to the family and style (any family when none matches). */
    static sk_sp<SkTypeface> MakeFromName(const char familyName[], SkFontStyle style);

    ~SkTypeface() override;

    /** The same font file at another face index and/or design position. Axes not
        named keep their current values; values are clamped to each axis's range
        and unknown tags are ignored. Null when the face index does not exist.

        Width ('wdth') is the exception to ignoring: on a font without a width
        axis it gives a synthetic width, a horizontal scale of wdth / 100 (wdth
        clamped to 50..200) that measuring, shaping, outlines, glyph masks and
        paragraphs all honour. Like an axis value it is absolute (wdth 100 gives
        the font's own width again) and a clone that does not name it keeps it. */
    sk_sp<SkTypeface> makeClone(const SkFontArguments& arguments) const;

    SkFontStyle fontStyle() const;
    bool isBold() const { return fontStyle().weight() >= SkFontStyle::kSemiBold_Weight; }
    bool isItalic() const { return fontStyle().slant() != SkFontStyle::kUpright_Slant; }
    bool isFixedPitch() const;
    /** The horizontal scale of a synthetic width (see makeClone); 1 for the font's own width. */
    SkScalar getSyntheticWidthScale() const;
    void getFamilyName(SkString* name) const;
    /** Unique for the process's lifetime; clones get their own. */
    uint32_t uniqueID() const { return fUniqueID; }
    int countGlyphs() const;
    int getUnitsPerEm() const;
    /** Glyph of a code point through the font's character map; 0 when missing. */
    SkGlyphID unicharToGlyph(SkUnichar unichar) const;
    void unicharsToGlyphs(const SkUnichar unichars[], int count, SkGlyphID glyphs[]) const;
    /** Fills up to count coordinates of the current design position; returns the
        number of axes (0 for a font without variations). */
    int getVariationDesignPosition(SkFontArguments::VariationPosition::Coordinate coordinates[], int count) const;
    /** Fills up to count axis descriptions; returns the number of axes. */
    int getVariationDesignParameters(SkFontParameters::Variation::Axis parameters[], int count) const;

    /** The face's data for the layer's own font code. */
    skia_internal::FaceData& faceData() const { return *fFace; }

private:
    explicit SkTypeface(std::unique_ptr<skia_internal::FaceData> face);

    std::unique_ptr<skia_internal::FaceData> fFace;
    uint32_t fUniqueID;
};
