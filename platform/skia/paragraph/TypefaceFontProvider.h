#pragma once

// A font manager of typefaces registered by the program under family names
// (the editor's own fonts). Registering is meant for start-up; lookups are
// thread-safe and may overlap registration.

#include "platform/skia/core/SkFontMgr.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace skia {
namespace textlayout {

class TypefaceFontProvider : public SkFontMgr {
public:
    /** Registers under the typeface's own family name; returns the number of
        typefaces under that name (0 for a null typeface). */
    size_t registerTypeface(sk_sp<SkTypeface> typeface);
    /** Registers under alias. */
    size_t registerTypeface(sk_sp<SkTypeface> typeface, const SkString& alias);

protected:
    int onCountFamilies() const override;
    void onGetFamilyName(int index, SkString* familyName) const override;
    /** The registered face of that family (exact name, else ignoring case)
        closest to style; null for an unknown family. */
    sk_sp<SkTypeface> onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const override;
    /** Registered fonts are not used for fallback: null. */
    sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                  const char* bcp47[], int bcp47Count,
                                                  SkUnichar character) const override;

private:
    mutable std::mutex fMutex;
    std::vector<std::pair<std::string, std::vector<sk_sp<SkTypeface>>>> fFamilies;
};

}  // namespace textlayout
}  // namespace skia
