#include "editor/LMXUserPrefs.h"

#include <cmath>

#include "editor/LMXNumberFormat.h"
#include "product/QVRProductConstants.h"
#include "util/QVRPreferences.h"

namespace juce
{
namespace
{
    /** The store over the JSON preference files. */
    class FileStore final : public LMXUserPrefs::Store
    {
    public:
        std::optional<int32_t> readInt (const std::string& appId, const std::string& key) override
        {
            QVRPreferences::Entry entry (key, appId);
            const auto value = entry.readInt();
            return entry.ok ? std::optional<int32_t> (value) : std::nullopt;
        }

        std::optional<std::string> readString (const std::string& appId, const std::string& key) override
        {
            QVRPreferences::Entry entry (key, appId);
            auto value = entry.readString();
            return entry.ok ? std::optional<std::string> (std::move (value)) : std::nullopt;
        }

        void writeInt (const std::string& appId, const std::string& key, int32_t value) override
        {
            QVRPreferences::Entry (key, appId).writeInt (value);
        }

        void writeString (const std::string& appId, const std::string& key, const std::string& value) override
        {
            QVRPreferences::Entry (key, appId).writeString (value);
        }

        void synchronize (const std::string& appId) override { QVRPreferences::synchronize (appId); }
    };

    /** Integer preferences accept 0 to `largest`. The stored number is compared as unsigned, so
        a negative one is as foreign as a large one. */
    int32_t choice (int32_t stored, uint32_t largest, int32_t fallback) noexcept
    {
        return static_cast<uint32_t> (stored) > largest ? fallback : stored;
    }

    std::string suffixOf (LMXUserPrefs::PrefScope scope)
    {
        return scope == LMXUserPrefs::thisProduct ? kProductCode : std::string();
    }
} // namespace

LMXUserPrefs::Store& LMXUserPrefs::systemStore()
{
    static FileStore store;
    return store;
}

//==============================================================================
template <typename T, typename S>
S LMXUserPrefs::Pref<T, S>::readStored (const std::string& appId, bool& ok) const
{
    if constexpr (std::is_same_v<S, std::string>)
    {
        auto read = store->readString (appId, getKey());
        ok = read.has_value();
        return read ? std::move (*read) : std::string();
    }
    else
    {
        const auto read = store->readInt (appId, getKey());
        ok = read.has_value();
        return read ? *read : 0;
    }
}

template <typename T, typename S>
void LMXUserPrefs::Pref<T, S>::writeStored (const std::string& appId, const S& stored) const
{
    if constexpr (std::is_same_v<S, std::string>)
        store->writeString (appId, getKey(), stored);
    else
        store->writeInt (appId, getKey(), stored);
}

template <typename T, typename S>
void LMXUserPrefs::Pref<T, S>::init (PrefScope newScope, Prefs id, std::map<Prefs, PrefBase*>& registry, Store& storeToUse)
{
    store = &storeToUse;
    scope = newScope;
    const auto ownAppId = QVRPreferences::appId (suffixOf (scope));

    applyStored (ownAppId, true, id, ownAppId);

    registry[id] = this;
    store->synchronize (ownAppId);
}

template <typename T, typename S>
void LMXUserPrefs::Pref<T, S>::applyStored (const std::string& appId, bool first, Prefs id, const std::string& ownAppId)
{
    bool ok = false;
    const S stored = readStored (appId, ok);

    if (ok)
    {
        value = fromStored (stored);
        const S repaired = toStored (value);
        // A value that only stood for itself is left alone; a repaired one goes into the own
        // domain, even when it was read from the maker's.
        if (repaired != stored)
            writeStored (ownAppId, repaired);
        return;
    }

    if (first && id == Prefs::AlwaysOpenAdvPane && scope == thisProduct)
    {
        // The advanced pane is chosen per product, but a new product starts from the choice
        // the user made in the maker's other products.
        const auto makerAppId = QVRPreferences::appId ({});
        applyStored (makerAppId, false, id, ownAppId);
        store->synchronize (makerAppId);
        return;
    }

    value = getDefaultValue();
    writeStored (ownAppId, toStored (value));
}

template <typename T, typename S>
void LMXUserPrefs::Pref<T, S>::set (T newValue)
{
    value = newValue;
    if (store == nullptr)
        return;

    const auto appId = QVRPreferences::appId (suffixOf (scope));
    writeStored (appId, toStored (newValue));
    store->synchronize (appId);
}

template class LMXUserPrefs::Pref<int32_t, int32_t>;
template class LMXUserPrefs::Pref<LMXLanguage::Language, std::string>;

//==============================================================================
std::string LMXUserPrefs::AlwaysOpenAdvPanePref::getValueName (int32_t v) const
{
    return v == 0 ? "Closed in New Instances" : "Open in New Instances";
}

int32_t LMXUserPrefs::AlwaysOpenAdvPanePref::fromStored (const int32_t& stored) const
{
    return choice (stored, 1, getDefaultValue());
}

std::string LMXUserPrefs::DarkModePref::getValueName (int32_t v) const
{
    if (v == 0)
        return "Off";
    if (v == 2)
        return "Auto";
    return "On";
}

int32_t LMXUserPrefs::DarkModePref::fromStored (const int32_t& stored) const
{
    return choice (stored, 2, getDefaultValue());
}

int32_t LMXUserPrefs::SwitchPref::fromStored (const int32_t& stored) const
{
    return choice (stored, 1, getDefaultValue());
}

int32_t LMXUserPrefs::DoubleClickKeyEntryPref::fromStored (const int32_t& stored) const
{
    return choice (stored, 1, getDefaultValue());
}

int32_t LMXUserPrefs::GranularityPref::fromStored (const int32_t& stored) const
{
    return choice (stored, 1, getDefaultValue());
}

int32_t LMXUserPrefs::GPUAccelerationPref::fromStored (const int32_t& stored) const
{
    return choice (stored, 1, getDefaultValue());
}

std::string LMXUserPrefs::UIScalePref::getValueName (int32_t percent) const
{
    return windowScaleName (percent);
}

int32_t LMXUserPrefs::UIScalePref::fromStored (const int32_t& stored) const
{
    // The preferences file is the user's to edit: a size of 0, a negative one or an absurd one
    // would open a window of the minimum or maximum width with a scale no step leads back
    // from, so such a value is taken as the standard size and the file repaired.
    if (stored < kMinStoredWindowScale || stored > kMaxStoredWindowScale)
        return getDefaultValue();
    return stored;
}

LMXLanguage::Language LMXUserPrefs::LanguagePref::fromStored (const std::string& stored) const
{
    for (int32_t code = 0; code <= static_cast<int32_t> (LMXLanguage::NoLanguage); ++code)
    {
        const auto language = static_cast<LMXLanguage::Language> (code);
        if (stored == LMXLanguage::getLanguageName (language))
            return language;
    }
    return getDefaultValue();
}

//==============================================================================
std::string LMXUserPrefs::windowScaleName (int32_t percent)
{
    const char* name = "Custom";
    switch (percent)
    {
        case 80:  name = "Small"; break;
        case 100: name = "Standard"; break;
        case 120: name = "Large"; break;
        case 140: name = "Extra Large"; break;
        case 200: name = "XXL"; break;
        default:  break;
    }

    // The factor rounded half away from zero to tenths, in single precision as the stored
    // percentage and the window scale are: 115 % reads 1.2x and 125 % reads 1.3x.
    const float x = static_cast<float> (percent) / 100.0f / 0.1f;
    const float tenths = std::trunc (x + std::copysign (0.49999997f, x));
    const float factor = tenths * 0.1f;

    return std::string (name) + " (" + LMXNumberFormat::fixed (static_cast<double> (factor), 1) + "x)";
}

//==============================================================================
LMXUserPrefs::LMXUserPrefs (Store& store, bool gpuAvailable)
{
    gpuAcceleration.gpuAvailable = gpuAvailable;

    alwaysOpenAdvPane.init (thisProduct, Prefs::AlwaysOpenAdvPane, map, store);
    darkMode.init (allProducts, Prefs::DarkMode, map, store);
    doubleClickKeyEntry.init (allProducts, Prefs::DoubleClickKeyEntry, map, store);
    gpuAcceleration.init (allProducts, Prefs::GPUAcceleration, map, store);
    language.init (allProducts, Prefs::Language, map, store);
    metering.init (allProducts, Prefs::Metering, map, store);
    scrolling.init (allProducts, Prefs::Scrolling, map, store);
    tooltips.init (allProducts, Prefs::Tooltips, map, store);
    uiScale.init (thisProduct, Prefs::UIScale, map, store);
    hoverMarkers.init (allProducts, Prefs::HoverMarkers, map, store);
    granularity.init (allProducts, Prefs::Granularity, map, store);
}

LMXUserPrefs::PrefBase* LMXUserPrefs::find (Prefs id) const
{
    const auto found = map.find (id);
    return found != map.end() ? found->second : nullptr;
}

} // namespace juce
