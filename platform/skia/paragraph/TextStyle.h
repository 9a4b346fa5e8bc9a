#pragma once

// The style of a run of paragraph text: font families in order of
// preference, size, weight/width/slant, colour, OpenType features and locale.

#include "platform/skia/core/SkColor.h"
#include "platform/skia/core/SkFontStyle.h"
#include "platform/skia/core/SkString.h"

#include <vector>

namespace skia {
namespace textlayout {

struct FontFeature {
    FontFeature(SkString name, int value) : fName(std::move(name)), fValue(value) {}
    SkString fName;  // four characters, such as "tnum"
    int fValue;
    bool operator==(const FontFeature& other) const { return fName == other.fName && fValue == other.fValue; }
};

class TextStyle {
public:
    TextStyle() = default;

    SkColor getColor() const { return fColor; }
    void setColor(SkColor color) { fColor = color; }

    const std::vector<SkString>& getFontFamilies() const { return fFontFamilies; }
    void setFontFamilies(std::vector<SkString> families) { fFontFamilies = std::move(families); }

    SkScalar getFontSize() const { return fFontSize; }
    /** Sizes that are negative or not finite are ignored. */
    void setFontSize(SkScalar size) {
        if (size >= 0 && SkScalarIsFinite(size)) fFontSize = size;
    }

    SkFontStyle getFontStyle() const { return fFontStyle; }
    void setFontStyle(SkFontStyle style) { fFontStyle = style; }

    /** Adds a feature, or replaces the value of one already added under the same name. */
    void addFontFeature(const SkString& fontFeature, int value);
    const std::vector<FontFeature>& getFontFeatures() const { return fFontFeatures; }
    void resetFontFeatures() { fFontFeatures.clear(); }

    const SkString& getLocale() const { return fLocale; }
    void setLocale(const SkString& locale) { fLocale = locale; }

    bool equals(const TextStyle& other) const;

private:
    SkColor fColor = SK_ColorWHITE;
    std::vector<SkString> fFontFamilies = {SkString("sans-serif")};
    SkScalar fFontSize = 14;
    SkFontStyle fFontStyle;
    std::vector<FontFeature> fFontFeatures;
    SkString fLocale;
};

}  // namespace textlayout
}  // namespace skia
