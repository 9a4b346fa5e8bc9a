/*
 * Keeps font features unique by name and compares styles field by field.
 */
#include "platform/skia/paragraph/TextStyle.h"

namespace skia {
namespace textlayout {

void TextStyle::addFontFeature(const SkString& fontFeature, int value) {
    for (FontFeature& feature : fFontFeatures) {
        if (feature.fName == fontFeature) {
            feature.fValue = value;
            return;
        }
    }
    // Reached only when no entry has this name.
    fFontFeatures.emplace_back(fontFeature, value);
}

// Order counts in families and features, so the same features added in another order compare
// unequal.
bool TextStyle::equals(const TextStyle& other) const {
    return fColor == other.fColor && fFontFamilies == other.fFontFamilies && fFontSize == other.fFontSize &&
           fFontStyle == other.fFontStyle && fFontFeatures == other.fFontFeatures && fLocale == other.fLocale;
}

}  // namespace textlayout
}  // namespace skia
