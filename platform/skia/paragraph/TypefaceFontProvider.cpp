/*
 * Keeps typefaces in memory, grouped by family name, and answers font manager queries from them.
 * Registration appends to an existing family of exactly that name or adds a new one, so names in
 * fFamilies are unique. A lookup first settles on one family and then picks its face with the
 * smallest styleDistance. One mutex guards the list for both sides.
 */
#include "platform/skia/paragraph/TypefaceFontProvider.h"

#include <cstdlib>
#include <strings.h>

namespace skia {
namespace textlayout {

namespace {

/** Distance between two styles: slant first, then width, then weight. */
int styleDistance(const SkFontStyle& a, const SkFontStyle& b) {
    // One width step weighs as much as 1000 units of weight. For a wanted upright 700, an upright
    // 400 scores 300 and an italic 700 scores 100000, so the upright face wins.
    return (a.slant() != b.slant() ? 100000 : 0) + std::abs(a.width() - b.width()) * 1000 +
           std::abs(a.weight() - b.weight());
}

}  // namespace

size_t TypefaceFontProvider::registerTypeface(sk_sp<SkTypeface> typeface) {
    if (!typeface) return 0;
    SkString name;
    typeface->getFamilyName(&name);
    return registerTypeface(std::move(typeface), name);
}

size_t TypefaceFontProvider::registerTypeface(sk_sp<SkTypeface> typeface, const SkString& alias) {
    if (!typeface || alias.isEmpty()) return 0;
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto& [name, faces] : fFamilies) {
        if (name == alias.str()) {
            faces.push_back(std::move(typeface));
            return faces.size();
        }
    }
    fFamilies.push_back({alias.str(), {std::move(typeface)}});
    return 1;
}

int TypefaceFontProvider::onCountFamilies() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return int(fFamilies.size());
}

void TypefaceFontProvider::onGetFamilyName(int index, SkString* familyName) const {
    std::lock_guard<std::mutex> lock(fMutex);
    if (!familyName) return;
    if (index < 0 || size_t(index) >= fFamilies.size()) {
        familyName->reset();
        return;
    }
    *familyName = SkString(fFamilies[size_t(index)].first);
}

sk_sp<SkTypeface> TypefaceFontProvider::onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const {
    if (!familyName) return nullptr;
    std::lock_guard<std::mutex> lock(fMutex);
    const std::vector<sk_sp<SkTypeface>>* faces = nullptr;
    for (const auto& [name, list] : fFamilies) {
        if (name == familyName) faces = &list;
    }
    if (!faces) {
        for (const auto& [name, list] : fFamilies) {
            // Several families may differ only in case; the one added last wins, as the loop does
            // not stop at a match.
            if (strcasecmp(name.c_str(), familyName) == 0) faces = &list;
        }
    }
    if (!faces || faces->empty()) return nullptr;
    const sk_sp<SkTypeface>* best = &faces->front();
    for (const auto& face : *faces) {
        // The strict comparison keeps the face registered first when two are equally close.
        if (styleDistance(face->fontStyle(), style) < styleDistance((*best)->fontStyle(), style)) best = &face;
    }
    return *best;
}

sk_sp<SkTypeface> TypefaceFontProvider::onMatchFamilyStyleCharacter(const char[], const SkFontStyle&, const char*[],
                                                                    int, SkUnichar) const {
    return nullptr;
}

}  // namespace textlayout
}  // namespace skia
