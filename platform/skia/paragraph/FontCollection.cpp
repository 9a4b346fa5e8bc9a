/*
 * Looks up typefaces by family name through a prioritised list of font managers and remembers the
 * answers. The setters replace a manager and drop the cache under the same lock, since cached
 * answers depend on which managers are installed. findTypefaces consults the cache, then the
 * managers, then the default family, and ends with the no-argument defaultFallback. The
 * per-character defaultFallback is a separate path that asks only the default manager and is not
 * cached here.
 */
#include "platform/skia/paragraph/FontCollection.h"

#include <string>

namespace skia {
namespace textlayout {

// The caller must hold fMutex. The returned references keep the managers alive after the lock is
// released, even if a setter replaces one meanwhile.
std::vector<sk_sp<SkFontMgr>> FontCollection::managersLocked() const {
    std::vector<sk_sp<SkFontMgr>> managers;
    for (const auto& m : {fDynamicFontManager, fAssetFontManager, fTestFontManager, fDefaultFontManager}) {
        if (m) managers.push_back(m);
    }
    return managers;
}

size_t FontCollection::getFontManagersCount() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return managersLocked().size();
}

void FontCollection::setAssetFontManager(sk_sp<SkFontMgr> fontManager) {
    std::lock_guard<std::mutex> lock(fMutex);
    fAssetFontManager = std::move(fontManager);
    fTypefaceCache.clear();
}

void FontCollection::setDynamicFontManager(sk_sp<SkFontMgr> fontManager) {
    std::lock_guard<std::mutex> lock(fMutex);
    fDynamicFontManager = std::move(fontManager);
    fTypefaceCache.clear();
}

void FontCollection::setTestFontManager(sk_sp<SkFontMgr> fontManager) {
    std::lock_guard<std::mutex> lock(fMutex);
    fTestFontManager = std::move(fontManager);
    fTypefaceCache.clear();
}

void FontCollection::setDefaultFontManager(sk_sp<SkFontMgr> fontManager) {
    std::lock_guard<std::mutex> lock(fMutex);
    fDefaultFontManager = std::move(fontManager);
    fTypefaceCache.clear();
}

void FontCollection::setDefaultFontManager(sk_sp<SkFontMgr> fontManager, const char defaultFamilyName[]) {
    std::lock_guard<std::mutex> lock(fMutex);
    fDefaultFontManager = std::move(fontManager);
    // A null name selects "sans-serif"; std::string cannot be assigned from a null pointer.
    fDefaultFamilyName = defaultFamilyName ? defaultFamilyName : "sans-serif";
    fTypefaceCache.clear();
}

sk_sp<SkFontMgr> FontCollection::getFallbackManager() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fDefaultFontManager;
}

std::vector<sk_sp<SkTypeface>> FontCollection::findTypefaces(const std::vector<SkString>& familyNames,
                                                             SkFontStyle fontStyle) {
    // Family order is part of the key because it decides the order of the result. Weight 400,
    // width 5, slant 0 and families A, B give "400/5/0|A|B".
    std::string key = std::to_string(fontStyle.weight()) + "/" + std::to_string(fontStyle.width()) + "/" +
                      std::to_string(int(fontStyle.slant()));
    for (const SkString& name : familyNames) key += "|" + name.str();
    std::vector<sk_sp<SkFontMgr>> managers;
    {
        // The lock covers only the cache lookup and the copy of the manager list. It must be
        // released before defaultFallback is called below, which takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(fMutex);
        auto found = fTypefaceCache.find(key);
        if (found != fTypefaceCache.end()) return found->second;
        managers = managersLocked();
    }
    std::vector<sk_sp<SkTypeface>> typefaces;
    for (const SkString& name : familyNames) {
        for (const auto& manager : managers) {
            if (sk_sp<SkTypeface> typeface = manager->matchFamilyStyle(name.c_str(), fontStyle)) {
                typefaces.push_back(std::move(typeface));
                // The first manager that has the family wins, so a family adds at most one
                // typeface; a family nobody has adds none.
                break;
            }
        }
    }
    if (typefaces.empty()) {
        sk_sp<SkTypeface> fallback;
        for (const auto& manager : managers) {
            fallback = manager->matchFamilyStyle(fDefaultFamilyName.c_str(), fontStyle);
            if (fallback) break;
        }
        // The last resort asks the default manager with a plain style, so the requested weight and
        // slant are not passed on here.
        if (!fallback) fallback = defaultFallback();
        if (fallback) typefaces.push_back(std::move(fallback));
    }
    std::lock_guard<std::mutex> lock(fMutex);
    // An empty result is cached too, and stays until a setter or clearCaches empties the cache.
    fTypefaceCache[key] = typefaces;
    return typefaces;
}

sk_sp<SkTypeface> FontCollection::defaultFallback(SkUnichar unicode, SkFontStyle fontStyle, const SkString& locale) {
    sk_sp<SkFontMgr> manager;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (!fFallbackEnabled) return nullptr;
        manager = fDefaultFontManager;
    }
    if (!manager) return nullptr;
    const char* bcp47[] = {locale.c_str()};
    // The locale guides which font is picked for characters shared between languages. An empty
    // locale is passed as a count of zero rather than as an empty tag.
    return manager->matchFamilyStyleCharacter(nullptr, fontStyle, bcp47, locale.isEmpty() ? 0 : 1, unicode);
}

// This ignores fFallbackEnabled, which governs only the lookup by character.
sk_sp<SkTypeface> FontCollection::defaultFallback() {
    sk_sp<SkFontMgr> manager;
    std::string family;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        manager = fDefaultFontManager;
        family = fDefaultFamilyName;
    }
    if (!manager) return nullptr;
    return manager->legacyMakeTypeface(family.c_str(), SkFontStyle());
}

void FontCollection::disableFontFallback() {
    std::lock_guard<std::mutex> lock(fMutex);
    fFallbackEnabled = false;
}

void FontCollection::enableFontFallback() {
    std::lock_guard<std::mutex> lock(fMutex);
    fFallbackEnabled = true;
}

bool FontCollection::fontFallbackEnabled() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fFallbackEnabled;
}

void FontCollection::clearCaches() {
    std::lock_guard<std::mutex> lock(fMutex);
    fTypefaceCache.clear();
}

}  // namespace textlayout
}  // namespace skia
