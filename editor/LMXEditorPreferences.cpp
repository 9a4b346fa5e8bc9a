/*
 * Turns the stored preferences into one plain struct and writes the GPU value back. read() passes
 * the switches and small choices through readChoice, which swaps an unusable value for the
 * caller's default, and checks the window size and language itself. Two domains are used, one for
 * the empty product code and one for kProductCode.
 */
#include "editor/LMXEditorPreferences.h"

#include <cstring>
#include <iterator>
#include <string>

#include "product/QVRProductConstants.h"
#include "util/QVRPreferences.h"

namespace
{
/** An integer preference that accepts 0 to `largest`: anything else (compared unsigned, so a
    negative value too) or a missing value reads as the default. */
int32_t readChoice (const std::string& appId, const char* key, uint32_t largest, int32_t fallback)
{
    QVRPreferences::Entry entry (key, appId);
    const auto stored = entry.readInt();
    if (! entry.ok || static_cast<uint32_t> (stored) > largest)
        return fallback;
    return stored;
}

// A name's position is its LMXLanguage::Language value in both directions: languageName() indexes
// the table and read() casts the matching index back, so the order must follow the enum.
const char* const kLanguageNames[] = { "English", "Korean", "Japanese", "Portuguese", "French", "Italian",
                                       "Spanish", "Arabic", "ChineseSimplified", "ChineseTraditional",
                                       "Asemic", "Hebrew", "None" };
} // namespace

const char* LMXEditorPreferences::languageName (LMXLanguage::Language language) noexcept
{
    const auto index = static_cast<int32_t> (language);
    if (index < 0 || index >= static_cast<int32_t> (std::size (kLanguageNames)))
        return "";
    return kLanguageNames[index];
}

LMXEditorPreferences LMXEditorPreferences::read()
{
    const auto maker = QVRPreferences::appId ("");
    const auto product = QVRPreferences::appId (kProductCode);

    LMXEditorPreferences p;
    // The fallback -1 lies outside the accepted 0 to 1, so it marks a product domain without a
    // usable value; only then is the maker-wide one asked. A product value of 0 thus wins over a
    // maker-wide 1.
    p.alwaysOpenAdvPane = readChoice (product, "AlwaysOpenAdvPane", 1, -1);
    if (p.alwaysOpenAdvPane < 0)
        p.alwaysOpenAdvPane = readChoice (maker, "AlwaysOpenAdvPane", 1, 0);

    p.darkMode = readChoice (maker, "DarkMode", 2, 2);
    p.metering = readChoice (maker, "Metering", 1, 1);
    p.doubleClickKeyEntry = readChoice (maker, "DoubleClickKeyEntry", 1, 0);
    p.scrolling = readChoice (maker, "Scrolling", 1, 1);
    p.tooltips = readChoice (maker, "Tooltips", 1, 1);
    p.hoverMarkers = readChoice (maker, "HoverMarkers", 1, 1);
    p.granularity = readChoice (maker, "Granularity", 1, 0);
    // kGPUAvailable sets only the default: a stored 1 is returned even where it is false.
    p.gpuAcceleration = readChoice (maker, "GPUAcceleration", 1, kGPUAvailable ? 1 : 0);

    // A window size the toolbar's steps could never reach (0, negative, absurdly large) comes
    // from a hand-edited file; the window limits would clamp it anyway, so read it as standard.
    {
        QVRPreferences::Entry entry ("UIScale", product);
        const auto stored = entry.readInt();
        // Not clamped to the nearest limit: 400 is kept, 401 reads as 100.
        p.uiScale = entry.ok && stored >= 20 && stored <= 400 ? stored : 100;
    }

    {
        QVRPreferences::Entry entry ("Language", maker);
        const auto stored = entry.readString();
        // Remains when the entry is missing or matches no name in the table.
        p.language = LMXLanguage::NoLanguage;
        if (entry.ok)
            for (int32_t i = 0; i < static_cast<int32_t> (std::size (kLanguageNames)); ++i)
                if (stored == kLanguageNames[i])
                    p.language = static_cast<LMXLanguage::Language> (i);
    }
    return p;
}

void LMXEditorPreferences::storeGpuAcceleration (int32_t value)
{
    // The value is not range-checked here; anything but 0 or 1 would read back as the default.
    gpuAcceleration = value;
    const auto maker = QVRPreferences::appId ("");
    QVRPreferences::Entry ("GPUAcceleration", maker).writeInt (value);
    QVRPreferences::synchronize (maker);
}
