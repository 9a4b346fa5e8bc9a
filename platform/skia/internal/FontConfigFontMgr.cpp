// The default font manager: fontconfig finds the files, SkTypeface reads them.

#include "platform/skia/core/SkFontMgr.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// The two scales differ: OpenType 400 is 80 in fontconfig, and 700 is 200.
int fcWeight(int weight) { return FcWeightFromOpenType(weight); }

int fcWidth(int width) {
    static const int kWidths[] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                  FC_WIDTH_SEMICONDENSED, FC_WIDTH_NORMAL, FC_WIDTH_SEMIEXPANDED,
                                  FC_WIDTH_EXPANDED, FC_WIDTH_EXTRAEXPANDED, FC_WIDTH_ULTRAEXPANDED};
    // Widths run from 1 to 9 and others are pulled to the nearest end, which keeps the index
    // inside the table. Width 5 reads entry 4, the normal width.
    return kWidths[std::clamp(width, 1, 9) - 1];
}

int fcSlant(SkFontStyle::Slant slant) {
    switch (slant) {
        case SkFontStyle::kUpright_Slant: return FC_SLANT_ROMAN;
        case SkFontStyle::kItalic_Slant: return FC_SLANT_ITALIC;
        case SkFontStyle::kOblique_Slant: return FC_SLANT_OBLIQUE;
    }
    return FC_SLANT_ROMAN;
}

// Answers font queries from a fontconfig configuration of its own. The three lookup overrides
// differ only in the arguments they give to match, which does the search and takes typefaces from
// a cache. Public entry points take fMutex once, and the helpers ending in Locked rely on it being
// held; the mutex is not recursive, so a helper must not lock it again.
class FontConfigFontMgr final : public SkFontMgr {
public:
    // The configuration can be null when loading fails; the family list then stays empty and match
    // returns null.
    FontConfigFontMgr() : fConfig(FcInitLoadConfigAndFonts()) {}
    ~FontConfigFontMgr() override {
        if (fConfig) FcConfigDestroy(fConfig);
    }

protected:
    int onCountFamilies() const override {
        std::lock_guard<std::mutex> lock(fMutex);
        loadFamiliesLocked();
        return int(fFamilies.size());
    }
    void onGetFamilyName(int index, SkString* familyName) const override {
        std::lock_guard<std::mutex> lock(fMutex);
        loadFamiliesLocked();
        if (!familyName) return;
        if (index < 0 || size_t(index) >= fFamilies.size()) {
            familyName->reset();
            return;
        }
        *familyName = SkString(fFamilies[size_t(index)]);
    }

    sk_sp<SkTypeface> onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const override {
        // A named family has to be found, or the result is null; a null name accepts the default
        // choice.
        return match(familyName, style, nullptr, 0, -1, /*requireFamily=*/familyName != nullptr);
    }
    sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                  const char* bcp47[], int bcp47Count,
                                                  SkUnichar character) const override {
        // Negative values are turned away because match reads -1 as a search without a character.
        if (character < 0) return nullptr;
        return match(familyName, style, bcp47, bcp47Count, character, false);
    }
    sk_sp<SkTypeface> onLegacyMakeTypeface(const char familyName[], SkFontStyle style) const override {
        // The family is a wish only: when it is missing, the nearest usable font is returned.
        return match(familyName, style, nullptr, 0, -1, false);
    }

private:
    void loadFamiliesLocked() const {
        // The list is built on first use and kept, so fonts installed later do not appear. If the
        // scan finds nothing, the list stays empty and the next call scans again.
        if (!fFamilies.empty() || !fConfig) return;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* set = FcFontList(fConfig, pattern, objects);
        // The map drops repeated names, as a family has one entry for each of its fonts, and sorts
        // them, which gives the indexes of onGetFamilyName a steady order.
        std::map<std::string, int, std::less<>> unique;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
                unique.emplace(reinterpret_cast<const char*>(family), 0);
            }
        }
        for (const auto& entry : unique) fFamilies.push_back(entry.first);
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }

    /** One typeface per file and face index, shared by every lookup. */
    sk_sp<SkTypeface> typefaceForLocked(const char* file, int index) const {
        const auto key = std::make_pair(std::string(file), index);
        auto found = fTypefaces.find(key);
        if (found != fTypefaces.end()) return found->second;
        sk_sp<SkTypeface> typeface = SkTypeface::MakeFromFile(file, index);
        // A null result is stored as well, so a file that failed to load is not tried again. The
        // cache holds a reference, which keeps a typeface alive as long as the manager.
        fTypefaces.emplace(key, typeface);
        return typeface;
    }

    static bool familyMatches(FcPattern* font, const char* familyName) {
        // Generic names are fontconfig's aliases: whatever it picks is the family.
        for (const char* generic : {"sans-serif", "sans", "serif", "monospace", "system-ui"}) {
            if (strcasecmp(familyName, generic) == 0) return true;
        }
        FcChar8* family = nullptr;
        // A font may carry several family names, for example in different languages; a match with
        // any of them counts, ignoring ASCII case.
        for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
            if (family && strcasecmp(reinterpret_cast<const char*>(family), familyName) == 0) return true;
        }
        return false;
    }

    // Describes the wanted font as a pattern, lets fontconfig rank the installed fonts by
    // closeness, and takes the first that passes the checks. With requireFamily only the top
    // candidate is tried; otherwise the search goes down the list.
    sk_sp<SkTypeface> match(const char familyName[], const SkFontStyle& style, const char* bcp47[], int bcp47Count,
                            SkUnichar character, bool requireFamily) const {
        std::lock_guard<std::mutex> lock(fMutex);
        if (!fConfig) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(familyName && *familyName ? familyName : "sans-serif"));
        FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight(style.weight()));
        FcPatternAddInteger(pattern, FC_WIDTH, fcWidth(style.width()));
        FcPatternAddInteger(pattern, FC_SLANT, fcSlant(style.slant()));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcCharSet* charset = nullptr;
        if (character >= 0) {
            charset = FcCharSetCreate();
            FcCharSetAddChar(charset, FcChar32(character));
            FcPatternAddCharSet(pattern, FC_CHARSET, charset);
            // Languages are added from last to first, so the last one in the array comes first in
            // the pattern and weighs most. A null array or empty entries are skipped.
            for (int i = bcp47Count - 1; i >= 0 && bcp47; --i) {
                if (bcp47[i] && *bcp47[i]) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(bcp47[i]));
            }
        }
        // Both substitutions have to come before the sort: the first applies the configuration's
        // rules, such as aliases, and the second fills in properties the pattern still lacks.
        FcConfigSubstitute(fConfig, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);

        sk_sp<SkTypeface> result;
        FcResult status = FcResultNoMatch;
        // FcFalse keeps fonts whose characters are already covered by better ones, so the list
        // still holds them if an earlier candidate is refused.
        FcFontSet* sorted = FcFontSort(fConfig, pattern, FcFalse, nullptr, &status);
        for (int i = 0; sorted && i < sorted->nfont && !result; ++i) {
            // The prepared pattern is a new object owned here. The file string points into it, so
            // it has to be used before the destroy at the end of the pass.
            FcPattern* font = FcFontRenderPrepare(fConfig, pattern, sorted->fonts[i]);
            if (!font) continue;
            FcChar8* file = nullptr;
            int index = 0;
            FcBool scalable = FcTrue;
            FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
            bool usable = FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file && scalable;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            if (usable && requireFamily) usable = familyMatches(font, familyName);
            if (usable && character >= 0) {
                FcCharSet* has = nullptr;
                // The sort ranks by closeness and does not promise the character, so each
                // candidate's own character set is checked.
                usable = FcPatternGetCharSet(font, FC_CHARSET, 0, &has) == FcResultMatch && has &&
                         FcCharSetHasChar(has, FcChar32(character));
            }
            // The low 16 bits are the face within the file; fontconfig keeps a variable font's
            // named instance above them. Index 0x20001 becomes face 1, so instances of one face
            // share a cache entry.
            if (usable) result = typefaceForLocked(reinterpret_cast<const char*>(file), index & 0xFFFF);
            FcPatternDestroy(font);
            // Only the best match can carry the requested family.
            if (requireFamily) break;
        }
        if (sorted) FcFontSetDestroy(sorted);
        // The pattern holds its own reference to the set, so this releases only the one from
        // creation.
        if (charset) FcCharSetDestroy(charset);
        FcPatternDestroy(pattern);
        return result;
    }

    // fontconfig's configuration is not documented as safe for concurrent
    // queries, so one lock serialises them (and guards the caches below).
    mutable std::mutex fMutex;
    FcConfig* fConfig;
    mutable std::vector<std::string> fFamilies;
    // Keyed by file path and face index; changed only under fMutex, although the methods using it
    // are const.
    mutable std::map<std::pair<std::string, int>, sk_sp<SkTypeface>> fTypefaces;
};

// Finds no typeface for any family, style or character.
class EmptyFontMgr final : public SkFontMgr {
protected:
    sk_sp<SkTypeface> onMatchFamilyStyle(const char[], const SkFontStyle&) const override { return nullptr; }
    sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char[], const SkFontStyle&, const char*[], int,
                                                  SkUnichar) const override {
        return nullptr;
    }
};

}  // namespace

sk_sp<SkFontMgr> SkFontMgr::RefDefault() {
    // The static is set up once, even with several threads calling. Its first reference is never
    // released and sk_ref_sp adds one for the caller, so the count cannot fall to zero and the
    // destructor does not run.
    static SkFontMgr* const manager = new FontConfigFontMgr();  // lives for the process
    return sk_ref_sp(manager);
}

sk_sp<SkFontMgr> SkFontMgr::RefEmpty() {
    static SkFontMgr* const manager = new EmptyFontMgr();
    return sk_ref_sp(manager);
}
