/*
 * Turns a font id into a Skia typeface in two steps: the id picks a cache slot, and the slot is
 * filled once from embedded bytes, a shared font file or a clone of the first text font. The
 * paragraph collection is built from the same cached typefaces, so directly drawn text and
 * paragraphs use the same objects. The public functions resolve an id before it indexes an array;
 * the helpers in the unnamed namespace rely on that and check nothing themselves.
 */
#include "gui/toolkit/LMXFonts.h"

#include "gui/toolkit/LMXSharedFonts.h"
#include "gui/toolkit/LMXUserDataFolder.h"
#include "platform/skia/paragraph/TypefaceFontProvider.h"
#include "product/LMXFontFamilyNames.h"
#include "product/QVRProductConstants.h"

#include <BinaryData.h>
#include <LMXTextFontData.h>

#include <array>
#include <mutex>
#include <string_view>

namespace juce
{
namespace
{
    // Axis values for makeVariableTextTypeface. The table below is indexed by id, so its rows must
    // stay in id order.
    struct VariableSetting
    {
        float weight;
        float width;
        float slant;
    };

    /** The text font's settings of ids 0 to 13 (unused for the ids of other fonts). */
    constexpr std::array<VariableSetting, LMXFontIds::count> kVariableSettings { {
        { 600, 90, 0 },   // 0 LMXTextRegular
        { 500, 90, -10 }, // 1 LMXTextItalic
        { 800, 100, 0 },  // 2 LMXTextBold
        {},               // 3 LMXSymbols
        {},               // 4 LMXNumbers
        {},               // 5 LMXNumbersNarrow
        {},               // 6 LMXPluginSymbols
        { 800, 60, 0 },   // 7 LMXTextBoldNarrow
        { 800, 50, 0 },   // 8 LMXTextBoldNumbers
        { 500, 50, -10 }, // 9 LMXTextNarrowest
        { 550, 80, 0 },   // 10 LMXTextTableNumbers
        { 700, 50, 0 },   // 11 LMXSwissNumbers
        {},               // 12 LMXCustomEmbed
        {},               // 13 LMXTextVariable
    } };

    // Widens the int size and copies nothing: the array must outlive the view.
    std::string_view bytesOf (const char* data, int size) { return { data, size_t (size) }; }

    /** A shared text font, read (and installed when missing) once per process. */
    sk_sp<SkTypeface> sharedTextFont (const std::string& makerPath, std::string_view embeddedCopy)
    {
        // Nothing is cached here. Reading once comes from the callers: the static in
        // firstTextFont, and the once_flag of slot 13.
        return LMXSharedFonts::load (LMXUserDataFolder::sharedFile (makerPath), embeddedCopy).typeface;
    }

    const sk_sp<SkTypeface>& firstTextFont()
    {
        // A null result is kept as well, so a failed read is not tried again.
        static const sk_sp<SkTypeface> font = sharedTextFont (
            kTextVariableFontPath, bytesOf (LMXTextFontData::TextVariable_ttf, LMXTextFontData::TextVariable_ttfSize));
        return font;
    }

    // The id must already be resolved to 0..13, because the default case indexes the settings
    // table with it.
    sk_sp<SkTypeface> makeTypeface (LMXFontId id)
    {
        switch (id)
        {
            // Whichever of the three ids is asked for first fills the common slot, so all three
            // must give the same typeface.
            case LMXFontIds::symbols:
            case LMXFontIds::numbers:
            case LMXFontIds::numbersNarrow:
                return makeTypefaceFromData (BinaryData::QvrNumbersCompressed_ttf,
                                             size_t (BinaryData::QvrNumbersCompressed_ttfSize));
            case LMXFontIds::pluginSymbols:
                return makeTypefaceFromData (BinaryData::PluginSymbols_otf, size_t (BinaryData::PluginSymbols_otfSize));
            case LMXFontIds::customEmbed:
                return makeTypefaceFromData (BinaryData::CustomEmbedFont_ttf, size_t (BinaryData::CustomEmbedFont_ttfSize));
            case LMXFontIds::textVariable:
                return sharedTextFont (kText2VariableFontPath,
                                       bytesOf (LMXTextFontData::TextSecondary_ttf, LMXTextFontData::TextSecondary_ttfSize));
            // Ids 0 to 2 and 7 to 11 arrive here; id 7, for example, becomes a clone at weight
            // 800, width 60, slant 0.
            default:
            {
                const auto& setting = kVariableSettings[size_t (id)];
                return makeVariableTextTypeface (setting.weight, setting.width, setting.slant);
            }
        }
    }

    /** One typeface per slot, made on first request; ids 3 to 5 share the numbers font's slot. */
    struct TypefaceSlot
    {
        // The typeface is written inside call_once and read only after it returns, so reading
        // needs no lock.
        std::once_flag made;
        sk_sp<SkTypeface> typeface;
    };

    // Ids 3 and 5 give slot 4, other ids their own number; slots 3 and 5 are never filled.
    size_t slotOf (LMXFontId id)
    {
        return id == LMXFontIds::symbols || id == LMXFontIds::numbersNarrow ? size_t (LMXFontIds::numbers) : size_t (id);
    }
} // namespace

const SkString& getFontFamilyName (LMXFontId id) noexcept
{
    return kLMXFontFamilyNames[size_t (LMXFontIds::resolve (id))];
}

sk_sp<SkTypeface> makeTypefaceFromData (const void* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    return SkTypeface::MakeFromData (SkData::MakeWithCopy (bytes, size), 0);
}

sk_sp<SkTypeface> makeVariableTextTypeface (float weight, float width, float slant)
{
    // The file is read once; every setting is a clone that shares its bytes.
    const sk_sp<SkTypeface>& font = firstTextFont();
    if (font == nullptr)
        return nullptr;

    // The font arguments keep only a pointer to this array, so it must live until makeClone
    // returns, and the count of 3 must match its rows.
    const SkFontArguments::VariationPosition::Coordinate coordinates[] = {
        { SkSetFourByteTag ('w', 'g', 'h', 't'), weight },
        { SkSetFourByteTag ('w', 'd', 't', 'h'), width },
        { SkSetFourByteTag ('s', 'l', 'n', 't'), slant },
    };
    return font->makeClone (SkFontArguments().setCollectionIndex (0).setVariationDesignPosition ({ coordinates, 3 }));
}

sk_sp<SkTypeface> getFontTypeface (LMXFontId id)
{
    static std::array<TypefaceSlot, LMXFontIds::count> slots;
    auto& slot = slots[slotOf (LMXFontIds::resolve (id))];
    std::call_once (slot.made, [&slot, id] { slot.typeface = makeTypeface (LMXFontIds::resolve (id)); });
    return slot.typeface;
}

sk_sp<skia::textlayout::FontCollection> makeFontCollection()
{
    auto provider = sk_make_sp<skia::textlayout::TypefaceFontProvider>();
    // Ids 10 and 12 stay out: paragraphs in them take the system's font of that name.
    for (const LMXFontId id : { 0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 13, 11 })
        if (auto typeface = getFontTypeface (id))
            provider->registerTypeface (std::move (typeface), getFontFamilyName (id));

    auto collection = sk_make_sp<skia::textlayout::FontCollection>();
    collection->setDefaultFontManager (SkFontMgr::RefDefault());
    // Skia asks the asset manager before the default one, so a registered name wins over a system
    // font of the same name.
    collection->setAssetFontManager (std::move (provider));
    return collection;
}

sk_sp<skia::textlayout::FontCollection> getFontCollection()
{
    static const sk_sp<skia::textlayout::FontCollection> collection = makeFontCollection();
    return collection;
}

} // namespace juce
