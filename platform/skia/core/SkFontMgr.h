#pragma once

// SkFontMgr: finds typefaces by family name, style and character. The
// default manager (RefDefault) asks fontconfig for the system's fonts;
// TypefaceFontProvider (paragraph module) holds typefaces registered by the
// program.
//
// Font managers are thread-safe.

#include "platform/skia/core/SkData.h"
#include "platform/skia/core/SkFontStyle.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkString.h"
#include "platform/skia/core/SkTypeface.h"

class SkFontMgr : public SkRefCnt {
public:
    /** The process's fontconfig manager. */
    static sk_sp<SkFontMgr> RefDefault();
    /** A manager that knows no fonts. */
    static sk_sp<SkFontMgr> RefEmpty();

    int countFamilies() const { return onCountFamilies(); }
    void getFamilyName(int index, SkString* familyName) const { onGetFamilyName(index, familyName); }

    /** The family's face closest to style; null when the family is unknown.
        A null name asks for the default family. */
    sk_sp<SkTypeface> matchFamilyStyle(const char familyName[], const SkFontStyle& style) const {
        return onMatchFamilyStyle(familyName, style);
    }
    /** A face that has a glyph for character, preferring the family, the style
        and the languages (BCP 47 tags, most preferred last); null when no font
        has the character. */
    sk_sp<SkTypeface> matchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                const char* bcp47[], int bcp47Count, SkUnichar character) const {
        return onMatchFamilyStyleCharacter(familyName, style, bcp47, bcp47Count, character);
    }
    sk_sp<SkTypeface> makeFromData(sk_sp<SkData> data, int ttcIndex = 0) const {
        return SkTypeface::MakeFromData(std::move(data), ttcIndex);
    }
    sk_sp<SkTypeface> makeFromFile(const char path[], int ttcIndex = 0) const {
        return SkTypeface::MakeFromFile(path, ttcIndex);
    }
    /** Like matchFamilyStyle, but falls back to the default family, so it
        returns a typeface whenever the system has any font. */
    sk_sp<SkTypeface> legacyMakeTypeface(const char familyName[], SkFontStyle style) const {
        return onLegacyMakeTypeface(familyName, style);
    }

protected:
    virtual int onCountFamilies() const { return 0; }
    virtual void onGetFamilyName(int index, SkString* familyName) const {
        (void)index;
        if (familyName) familyName->reset();
    }
    virtual sk_sp<SkTypeface> onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const = 0;
    virtual sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                          const char* bcp47[], int bcp47Count,
                                                          SkUnichar character) const = 0;
    virtual sk_sp<SkTypeface> onLegacyMakeTypeface(const char familyName[], SkFontStyle style) const {
        return onMatchFamilyStyle(familyName, style);
    }
};
