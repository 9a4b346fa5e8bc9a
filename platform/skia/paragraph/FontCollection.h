#pragma once

// FontCollection: where paragraphs find their typefaces. Family names are
// looked up in the dynamic, asset, test and default font managers in that
// order; characters that none of a style's typefaces has are found through
// the default manager (font fallback), unless fallback is disabled.
//
// Thread-safe: paragraphs are built on the message thread and on the render
// thread at once.

#include "platform/skia/core/SkFontMgr.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace skia {
namespace textlayout {

class FontCollection : public SkRefCnt {
public:
    FontCollection() = default;

    size_t getFontManagersCount() const;
    void setAssetFontManager(sk_sp<SkFontMgr> fontManager);
    void setDynamicFontManager(sk_sp<SkFontMgr> fontManager);
    void setTestFontManager(sk_sp<SkFontMgr> fontManager);
    void setDefaultFontManager(sk_sp<SkFontMgr> fontManager);
    /** Also names the family used when no requested family exists. */
    void setDefaultFontManager(sk_sp<SkFontMgr> fontManager, const char defaultFamilyName[]);
    sk_sp<SkFontMgr> getFallbackManager() const;

    /** One typeface per family found, in the order asked; when none is found,
        the default family's typeface alone (empty only without any font). */
    std::vector<sk_sp<SkTypeface>> findTypefaces(const std::vector<SkString>& familyNames, SkFontStyle fontStyle);
    /** A typeface with a glyph for unicode, from the default manager; null when
        fallback is disabled or no font has it. */
    sk_sp<SkTypeface> defaultFallback(SkUnichar unicode, SkFontStyle fontStyle, const SkString& locale);
    /** The default family's typeface. */
    sk_sp<SkTypeface> defaultFallback();

    void disableFontFallback();
    void enableFontFallback();
    bool fontFallbackEnabled() const;
    void clearCaches();

private:
    std::vector<sk_sp<SkFontMgr>> managersLocked() const;

    mutable std::mutex fMutex;
    sk_sp<SkFontMgr> fDynamicFontManager;
    sk_sp<SkFontMgr> fAssetFontManager;
    sk_sp<SkFontMgr> fTestFontManager;
    sk_sp<SkFontMgr> fDefaultFontManager;
    std::string fDefaultFamilyName = "sans-serif";
    bool fFallbackEnabled = true;
    std::map<std::string, std::vector<sk_sp<SkTypeface>>> fTypefaceCache;
};

}  // namespace textlayout
}  // namespace skia
