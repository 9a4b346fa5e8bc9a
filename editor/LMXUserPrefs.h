#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "gui/toolkit/LMXLanguage.h"

namespace juce
{
/** The eleven user preferences of the editor: whether the advanced pane opens in new instances,
    dark mode, metering, keyboard-entry mode, scroll input, tooltips, window size, language,
    hover markers, control granularity and GPU drawing.

    Each editor builds one when it is constructed. Construction loads every preference from the
    preferences store and repairs what it finds there: a value that is missing, of another type
    or stands for no value of the preference is replaced by the default, and the default is
    written back, so a damaged or hand-edited file heals itself the first time an editor opens.
    Changes go through a preference's `set`, which stores the value and writes it at once.

    Nine preferences live in the maker's domain, shared by all of the maker's plug-ins; the
    advanced pane and the window size are per product. The advanced pane falls back, on its first
    load, to a value the user chose in another of the maker's products. There is no notification
    between editors: an open editor keeps what it loaded and set; another one sees a change when
    it is built again. Writes of different preferences by two editors (in one process or two)
    never lose each other: the store merges them when it synchronises.

    Menus and the diagnostics reach a preference by id through `map` and show its label and the
    names of its values.

    Threads: message thread only (loading and `set` touch the preference files). Not copyable:
    the map points into the object itself.
*/
class LMXUserPrefs
{
public:
    //==============================================================================
    /** Where a preference is stored. */
    enum PrefScope : int32_t
    {
        allProducts = 0,   ///< the maker's domain
        thisProduct = 1    ///< the maker's domain id, ".", and the product code
    };

    /** The id of a preference; the key of `map`. */
    enum class Prefs : int32_t
    {
        AlwaysOpenAdvPane = 0,
        DarkMode = 1,
        Metering = 2,
        DoubleClickKeyEntry = 3,
        Scrolling = 4,
        Tooltips = 5,
        UIScale = 6,
        Language = 7,
        HoverMarkers = 8,
        Granularity = 9,
        GPUAcceleration = 10
    };

    static constexpr int32_t kNumPrefs = 11;

    /** The window sizes (percent) that a stored window-size preference may hold. The toolbar and
        the menus only ever set the steps 80 to 200 %; a host that resized the window may leave
        the editor at other scales, but no width the window can have needs less than 20 % or more
        than 400 % of the unscaled editor. */
    static constexpr int32_t kMinStoredWindowScale = 20;
    static constexpr int32_t kMaxStoredWindowScale = 400;

    //==============================================================================
    /** The preferences store as the preferences read and write it: the maker's JSON preference
        files by default (`systemStore`); tests hand in one of their own. */
    class Store
    {
    public:
        virtual ~Store() = default;

        /** The 32-bit integer under the key; none when there is no value, it has another type, or
            it does not convert to a 32-bit integer without loss. */
        virtual std::optional<int32_t> readInt (const std::string& appId, const std::string& key) = 0;
        /** The string under the key; none when there is no value or it has another type. */
        virtual std::optional<std::string> readString (const std::string& appId, const std::string& key) = 0;
        /** Stores a value (pending until the domain is synchronised). Failures are not reported:
            the value in memory stays as loaded or set. */
        virtual void writeInt (const std::string& appId, const std::string& key, int32_t value) = 0;
        virtual void writeString (const std::string& appId, const std::string& key, const std::string& value) = 0;
        /** Writes this process's pending values into the domain and takes in other processes'. */
        virtual void synchronize (const std::string& appId) = 0;
    };

    /** The store over `QVRPreferences` (the JSON files under $XDG_CONFIG_HOME). */
    static Store& systemStore();

    //==============================================================================
    /** What menus and the diagnostics know of every preference. */
    class PrefBase
    {
    public:
        virtual ~PrefBase() = default;

        /** The key the preference is stored under ("DarkMode"). */
        virtual std::string getKey() const = 0;
        /** The label in menus and the diagnostics ("Dark Mode"). */
        virtual std::string getLabel() const = 0;
        /** The name of the current value. */
        virtual std::string getCurrentValueName() const = 0;
        /** The name of a value, given as its number (a language by its code number). */
        virtual std::string getNameOfNumber (int32_t number) const = 0;
        /** The current value as its number. */
        virtual int32_t getNumber() const = 0;
    };

    /** A preference with values of type T, stored as S (an int, or a string for the language). */
    template <typename T, typename S>
    class Pref : public PrefBase
    {
    public:
        /** The display name of a value. */
        virtual std::string getValueName (T value) const = 0;
        /** The value of a preference nobody chose. */
        virtual T getDefaultValue() const = 0;
        /** The value a stored form stands for; the default for a form that stands for none. */
        virtual T fromStored (const S& stored) const = 0;
        /** The stored form of a value. */
        virtual S toStored (T value) const = 0;

        std::string getCurrentValueName() const override { return getValueName (value); }
        std::string getNameOfNumber (int32_t number) const override { return getValueName (static_cast<T> (number)); }
        int32_t getNumber() const override { return static_cast<int32_t> (value); }

        /** Loads the preference from `store` (repairing the stored value) and registers it in
            `registry` under `id`; synchronises the preference's domain. Called once by the
            constructor of `LMXUserPrefs`. */
        void init (PrefScope scope, Prefs id, std::map<Prefs, PrefBase*>& registry, Store& store);

        /** Makes `newValue` current (unchecked) and writes it into the preference's domain, which
            is synchronised at once. */
        void set (T newValue);

        /** Makes `newValue` current (unchecked) for this object alone: the stored value stays as
            it is, for other editors and the next one, until `set` or `writeCurrent`. */
        void setUnstored (T newValue) { value = newValue; }

        /** Writes the current value into the preference's domain, synchronised at once. */
        void writeCurrent() { set (value); }

        /** Where the preference is stored; set by `init`. */
        PrefScope scope = allProducts;
        /** The current value; written only by `init`, `set` and `setUnstored`. */
        T value {};

    private:
        /** The load step: reads `appId`'s value; takes and, when the stored form differs from the
            value's, writes back into the own domain (`ownAppId`). `first` is the read of the own
            domain, the only one that may fall back on the maker's domain. */
        void applyStored (const std::string& appId, bool first, Prefs id, const std::string& ownAppId);
        S readStored (const std::string& appId, bool& ok) const;
        void writeStored (const std::string& appId, const S& stored) const;

        Store* store = nullptr;
    };

    //==============================================================================
    // The eleven preferences. Integer values are the stored numbers.

    class AlwaysOpenAdvPanePref final : public Pref<int32_t, int32_t>
    {
    public:
        std::string getKey() const override { return "AlwaysOpenAdvPane"; }
        std::string getLabel() const override { return "Advanced Pane"; }
        std::string getValueName (int32_t v) const override;
        int32_t getDefaultValue() const override { return 0; }
        int32_t fromStored (const int32_t& stored) const override;
        int32_t toStored (int32_t v) const override { return v; }
    };

    /** 0 off, 1 on, 2 follow the system's appearance. */
    class DarkModePref final : public Pref<int32_t, int32_t>
    {
    public:
        std::string getKey() const override { return "DarkMode"; }
        std::string getLabel() const override { return "Dark Mode"; }
        std::string getValueName (int32_t v) const override;
        int32_t getDefaultValue() const override { return 2; }
        int32_t fromStored (const int32_t& stored) const override;
        int32_t toStored (int32_t v) const override { return v; }
    };

    /** An on/off preference named "Disabled" (0) and "Enabled" (anything else). */
    class SwitchPref : public Pref<int32_t, int32_t>
    {
    public:
        std::string getValueName (int32_t v) const override { return v == 0 ? "Disabled" : "Enabled"; }
        int32_t getDefaultValue() const override { return 1; }
        int32_t fromStored (const int32_t& stored) const override;
        int32_t toStored (int32_t v) const override { return v; }
    };

    class MeteringPref final : public SwitchPref
    {
    public:
        std::string getKey() const override { return "Metering"; }
        std::string getLabel() const override { return "Enable Metering"; }
    };

    class ScrollingPref final : public SwitchPref
    {
    public:
        std::string getKey() const override { return "Scrolling"; }
        std::string getLabel() const override { return "Enable Scroll Input"; }
    };

    class TooltipsPref final : public SwitchPref
    {
    public:
        std::string getKey() const override { return "Tooltips"; }
        std::string getLabel() const override { return "Enable Tooltips"; }
    };

    class HoverMarkersPref final : public SwitchPref
    {
    public:
        std::string getKey() const override { return "HoverMarkers"; }
        std::string getLabel() const override { return "Enable Hover Markers"; }
    };

    /** 0 single-click, 1 double-click typed entry. */
    class DoubleClickKeyEntryPref final : public Pref<int32_t, int32_t>
    {
    public:
        std::string getKey() const override { return "DoubleClickKeyEntry"; }
        std::string getLabel() const override { return "Keyboard Focus"; }
        std::string getValueName (int32_t v) const override { return v == 1 ? "Double-Click" : "Single-Click"; }
        int32_t getDefaultValue() const override { return 0; }
        int32_t fromStored (const int32_t& stored) const override;
        int32_t toStored (int32_t v) const override { return v; }
    };

    /** 0 standard, 1 coarse. */
    class GranularityPref final : public Pref<int32_t, int32_t>
    {
    public:
        std::string getKey() const override { return "Granularity"; }
        std::string getLabel() const override { return "Control Granularity"; }
        std::string getValueName (int32_t v) const override { return v == 1 ? "Coarse" : "Standard"; }
        int32_t getDefaultValue() const override { return 0; }
        int32_t fromStored (const int32_t& stored) const override;
        int32_t toStored (int32_t v) const override { return v; }
    };

    /** 1 GPU drawing, 0 reduced. Takes effect when an editor is opened. */
    class GPUAccelerationPref final : public Pref<int32_t, int32_t>
    {
    public:
        std::string getKey() const override { return "GPUAcceleration"; }
        std::string getLabel() const override { return "GPU Acceleration"; }
        std::string getValueName (int32_t v) const override { return v == 1 ? "Enabled" : "Reduced"; }
        /** 1 in a build with the GPU drawing path, else 0. */
        int32_t getDefaultValue() const override { return gpuAvailable ? 1 : 0; }
        int32_t fromStored (const int32_t& stored) const override;
        int32_t toStored (int32_t v) const override { return v; }

        /** Whether this build can draw with the GPU; set before loading. */
        bool gpuAvailable = true;
    };

    /** The window size in percent of the unscaled editor. */
    class UIScalePref final : public Pref<int32_t, int32_t>
    {
    public:
        std::string getKey() const override { return "UIScale"; }
        std::string getLabel() const override { return "Window Size"; }
        /** "Small", "Standard", "Large", "Extra Large" or "XXL" for 80, 100, 120, 140 and 200,
            "Custom" for any other value, then " (", the factor with one decimal, "x)". */
        std::string getValueName (int32_t percent) const override;
        int32_t getDefaultValue() const override { return 100; }
        /** Any value from kMinStoredWindowScale to kMaxStoredWindowScale; 100 for others. */
        int32_t fromStored (const int32_t& stored) const override;
        int32_t toStored (int32_t v) const override { return v; }
    };

    /** The language the editor shows; None follows the host. Stored by name ("French"). */
    class LanguagePref final : public Pref<LMXLanguage::Language, std::string>
    {
    public:
        std::string getKey() const override { return "Language"; }
        std::string getLabel() const override { return getKey(); }
        std::string getValueName (LMXLanguage::Language v) const override { return LMXLanguage::getLanguageName (v); }
        LMXLanguage::Language getDefaultValue() const override { return LMXLanguage::NoLanguage; }
        /** The language whose name matches exactly (case included); None for any other text. */
        LMXLanguage::Language fromStored (const std::string& stored) const override;
        std::string toStored (LMXLanguage::Language v) const override { return LMXLanguage::getLanguageName (v); }
    };

    //==============================================================================
    /** Loads all eleven preferences from the store, repairing what needs it. `gpuAvailable`
        says whether the build has the GPU drawing path (the GPU preference's default). */
    explicit LMXUserPrefs (Store& store = systemStore(), bool gpuAvailable = true);

    LMXUserPrefs (const LMXUserPrefs&) = delete;
    LMXUserPrefs& operator= (const LMXUserPrefs&) = delete;

    /** The preference of an id, or null when the map has none. */
    PrefBase* find (Prefs id) const;

    /** The window-size value name for a percentage (also used for values no preference holds). */
    static std::string windowScaleName (int32_t percent);

    //==============================================================================
    AlwaysOpenAdvPanePref alwaysOpenAdvPane;
    DarkModePref darkMode;
    LanguagePref language;
    MeteringPref metering;
    DoubleClickKeyEntryPref doubleClickKeyEntry;
    GPUAccelerationPref gpuAcceleration;
    ScrollingPref scrolling;
    TooltipsPref tooltips;
    GranularityPref granularity;
    UIScalePref uiScale;
    HoverMarkersPref hoverMarkers;

    /** Id -> the member of that id; filled by the constructor, not changed afterwards. */
    std::map<Prefs, PrefBase*> map;
};

} // namespace juce
