/*
 * Checks that the editor's preferences load, validate, repair and save themselves in the right one
 * of two domains, one shared by the maker and one per product. Constructing LMXUserPrefs already
 * loads each preference and may write defaults back, so tests prepare the store or the files first
 * and look at the results afterwards. Most of the logic is checked against an in-memory store that
 * logs its calls; later tests use real files in a temporary folder. The last pair runs this same
 * executable twice as child processes, which signal through files in that folder, to show that
 * concurrent changes to different preferences are all kept.
 */
#include "editor/LMXUserPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <variant>
#include <vector>

#include <unistd.h>

#include "CommaLocale.h"
#include "platform/prefs/TempConfigFolder.h"
#include "util/QVRPreferences.h"

// POSIX leaves it to the program to declare this variable; spawnChild copies the environment from
// it.
extern char** environ;

namespace juce
{
namespace
{
using Prefs = LMXUserPrefs::Prefs;

// The two domains the tests tell apart. The tables below hold pointers to these two strings, and
// one test compares such a pointer by address, so a row has to point at these objects and not at
// copies.
const std::string maker = QVRPreferences::appId ("");
const std::string product = QVRPreferences::appId ("0031");

/** A preferences store in memory that keeps the stored types apart (as the files do) and logs
    every read, write and synchronisation. */
class FakeStore final : public LMXUserPrefs::Store
{
public:
    using Value = std::variant<int32_t, std::string, bool>;

    // One logged write. The value keeps its variant type, so an expected integer 1 does not match
    // a written true or "1".
    struct Write
    {
        std::string appId, key;
        Value value;
    };

    // A value held under another type gives nothing, just like an absent key: true stored for
    // "Metering" is not read as 1.
    std::optional<int32_t> readInt (const std::string& appId, const std::string& key) override
    {
        // Logged before the lookup, so wasRead also answers true for a key that was asked for and
        // not found.
        reads.push_back (appId + "/" + key);
        const auto found = values.find ({ appId, key });
        if (found == values.end() || ! std::holds_alternative<int32_t> (found->second))
            return std::nullopt;
        return std::get<int32_t> (found->second);
    }

    // Strict about the type in the same way: an integer 4 stored for "Language" gives nothing
    // here.
    std::optional<std::string> readString (const std::string& appId, const std::string& key) override
    {
        reads.push_back (appId + "/" + key);
        const auto found = values.find ({ appId, key });
        if (found == values.end() || ! std::holds_alternative<std::string> (found->second))
            return std::nullopt;
        return std::get<std::string> (found->second);
    }

    // Both logs and stores, so that a second LMXUserPrefs built on the same store loads what the
    // first one wrote.
    void writeInt (const std::string& appId, const std::string& key, int32_t value) override
    {
        writes.push_back ({ appId, key, value });
        values[{ appId, key }] = value;
    }

    void writeString (const std::string& appId, const std::string& key, const std::string& value) override
    {
        writes.push_back ({ appId, key, value });
        values[{ appId, key }] = value;
    }

    // Memory has nothing to flush; only the domain is noted, for the tests that count
    // synchronisations.
    void synchronize (const std::string& appId) override { syncs.push_back (appId); }

    /** Writes of one key, in order. */
    std::vector<Value> writesOf (const std::string& appId, const std::string& key) const
    {
        // Comparing the whole list with an expected one also checks the number of writes: a
        // default written twice would fail.
        std::vector<Value> found;
        for (const auto& w : writes)
            if (w.appId == appId && w.key == key)
                found.push_back (w.value);
        return found;
    }

    // The text searched for has to be joined exactly as the two read methods join it.
    bool wasRead (const std::string& appId, const std::string& key) const
    {
        return std::find (reads.begin(), reads.end(), appId + "/" + key) != reads.end();
    }

    // Forgets the calls but keeps the values, so a test can drop what construction logged and then
    // watch a single set.
    void clearLog()
    {
        reads.clear();
        writes.clear();
        syncs.clear();
    }

    // Keyed by domain and key. Tests fill it directly, because going through writeInt or
    // writeString would leave an entry in the log that looks like a write by the preferences.
    std::map<std::pair<std::string, std::string>, Value> values;
    std::vector<std::string> reads;
    std::vector<Write> writes;
    std::vector<std::string> syncs;
};

//==============================================================================
struct PrefRow
{
    // What one preference is expected to be. The default is held in its stored form, which for the
    // language is a text, while the names are looked up by number.
    Prefs id;
    const char* key;
    const char* label;
    const std::string* domain;
    FakeStore::Value defaultStored;
    /** Value -> name, for the values the preference has. */
    std::vector<std::pair<int32_t, const char*>> names;
};

const std::vector<PrefRow>& prefRows()
{
    // Built once, on the first call. The language default is spelled out as std::string because a
    // bare literal can select the bool alternative of the variant in library versions that allow
    // that conversion.
    static const std::vector<PrefRow> rows = {
        { Prefs::AlwaysOpenAdvPane, "AlwaysOpenAdvPane", "Advanced Pane", &product, 0,
          { { 0, "Closed in New Instances" }, { 1, "Open in New Instances" } } },
        { Prefs::DarkMode, "DarkMode", "Dark Mode", &maker, 2, { { 0, "Off" }, { 1, "On" }, { 2, "Auto" } } },
        { Prefs::Metering, "Metering", "Enable Metering", &maker, 1, { { 0, "Disabled" }, { 1, "Enabled" } } },
        { Prefs::DoubleClickKeyEntry, "DoubleClickKeyEntry", "Keyboard Focus", &maker, 0,
          { { 0, "Single-Click" }, { 1, "Double-Click" } } },
        { Prefs::Scrolling, "Scrolling", "Enable Scroll Input", &maker, 1, { { 0, "Disabled" }, { 1, "Enabled" } } },
        { Prefs::Tooltips, "Tooltips", "Enable Tooltips", &maker, 1, { { 0, "Disabled" }, { 1, "Enabled" } } },
        { Prefs::UIScale, "UIScale", "Window Size", &product, 100,
          { { 80, "Small (0.8x)" }, { 100, "Standard (1.0x)" }, { 120, "Large (1.2x)" },
            { 140, "Extra Large (1.4x)" }, { 200, "XXL (2.0x)" } } },
        { Prefs::Language, "Language", "Language", &maker, std::string ("None"),
          { { 0, "English" }, { 4, "French" }, { 9, "ChineseTraditional" }, { 12, "None" } } },
        { Prefs::HoverMarkers, "HoverMarkers", "Enable Hover Markers", &maker, 1, { { 0, "Disabled" }, { 1, "Enabled" } } },
        { Prefs::Granularity, "Granularity", "Control Granularity", &maker, 0, { { 0, "Standard" }, { 1, "Coarse" } } },
        { Prefs::GPUAcceleration, "GPUAcceleration", "GPU Acceleration", &maker, 1, { { 0, "Reduced" }, { 1, "Enabled" } } },
    };
    return rows;
}

TEST (UserPrefs, EveryPreferenceHasItsKeyLabelDomainDefaultAndValueNames)
{
    FakeStore store;
    LMXUserPrefs prefs (store);

    // Has to grow together with prefRows: the loop below visits the rows, so this count is what
    // reveals a preference that has no row.
    ASSERT_EQ (prefs.map.size(), 11u);
    for (const auto& row : prefRows())
    {
        SCOPED_TRACE (row.key);
        auto* pref = prefs.find (row.id);
        ASSERT_NE (pref, nullptr);
        EXPECT_EQ (pref->getKey(), row.key);
        EXPECT_EQ (pref->getLabel(), row.label);

        // On an empty store the default is written into the preference's own domain, and only
        // there.
        EXPECT_EQ (store.writesOf (*row.domain, row.key), std::vector<FakeStore::Value> { row.defaultStored });
        // Picks the domain the row does not name, by address. A preference written there would be
        // shared too widely or not widely enough.
        const auto& other = row.domain == &maker ? product : maker;
        EXPECT_TRUE (store.writesOf (other, row.key).empty());

        // The language goes through the same numeric lookup as the others, with its enumerator as
        // the number: 4 gives "French".
        for (const auto& [value, name] : row.names)
            EXPECT_EQ (pref->getNameOfNumber (value), name) << value;
    }

    // The values loaded are the defaults.
    EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 0);
    EXPECT_EQ (prefs.darkMode.value, 2);
    EXPECT_EQ (prefs.metering.value, 1);
    EXPECT_EQ (prefs.doubleClickKeyEntry.value, 0);
    EXPECT_EQ (prefs.scrolling.value, 1);
    EXPECT_EQ (prefs.tooltips.value, 1);
    EXPECT_EQ (prefs.uiScale.value, 100);
    EXPECT_EQ (prefs.language.value, LMXLanguage::NoLanguage);
    EXPECT_EQ (prefs.hoverMarkers.value, 1);
    EXPECT_EQ (prefs.granularity.value, 0);
    EXPECT_EQ (prefs.gpuAcceleration.value, 1);
    EXPECT_EQ (prefs.gpuAcceleration.getCurrentValueName(), "Enabled");
}

// A number outside the list can still get a name, so a name does not prove that the value is
// valid. Dark mode 7 reads "On" although 2 is "Auto"; granularity 5 gets the name of 0, metering 5
// that of 1. Language 13 gets an empty text.
TEST (UserPrefs, NamesOfValuesOutsideTheListedOnes)
{
    FakeStore store;
    LMXUserPrefs prefs (store);
    EXPECT_EQ (prefs.darkMode.getValueName (7), "On");
    EXPECT_EQ (prefs.darkMode.getValueName (-1), "On");
    EXPECT_EQ (prefs.doubleClickKeyEntry.getValueName (2), "Single-Click");
    EXPECT_EQ (prefs.granularity.getValueName (5), "Standard");
    EXPECT_EQ (prefs.gpuAcceleration.getValueName (2), "Reduced");
    EXPECT_EQ (prefs.metering.getValueName (5), "Enabled");
    EXPECT_EQ (prefs.language.getValueName (static_cast<LMXLanguage::Language> (13)), "");
}

// The second constructor argument changes the default from 1 to 0, and that default is stored like
// any other. As 0 is a valid stored value, a later load from the same store keeps it.
TEST (UserPrefs, WithoutTheGpuPathTheGpuPreferenceDefaultsToReduced)
{
    FakeStore store;
    LMXUserPrefs prefs (store, false);
    EXPECT_EQ (prefs.gpuAcceleration.value, 0);
    EXPECT_EQ (store.writesOf (maker, "GPUAcceleration"), std::vector<FakeStore::Value> { 0 });
}

//==============================================================================
struct StoredCase
{
    // One stored value and what loading makes of it. The loaded number and the write are separate
    // because a value can load as the default with or without a repair: a stored 2 for dark mode
    // is the default already and is left alone.
    const char* key;
    const std::string* domain;
    FakeStore::Value stored;
    int32_t loaded;
    /** The value written back; none when nothing may be written. */
    std::optional<FakeStore::Value> written;
};

TEST (UserPrefs, StoredValuesAreTakenOrReplacedByTheDefaultWhichIsWrittenBack)
{
    // Seen as unsigned, -1 becomes 4294967295, so one upper bound rejects negative numbers too.
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit an int. For
    // the window size, the pairs 19 and 20, and 400 and 401, mark both ends of the accepted range.
    const std::vector<StoredCase> cases = {
        // Compared as unsigned with the largest value accepted: -1 is as foreign as 3.
        { "DarkMode", &maker, 3, 2, 2 },
        { "DarkMode", &maker, -1, 2, 2 },
        { "DarkMode", &maker, 2, 2, std::nullopt },
        { "DarkMode", &maker, 0, 0, std::nullopt },
        { "Metering", &maker, 5, 1, 1 },
        { "Metering", &maker, 0, 0, std::nullopt },
        { "Metering", &maker, true, 1, 1 },                 // another type counts as missing
        { "Tooltips", &maker, std::string ("1"), 1, 1 },
        { "Scrolling", &maker, -2147483647 - 1, 1, 1 },
        { "HoverMarkers", &maker, 2, 1, 1 },
        { "Granularity", &maker, 1, 1, std::nullopt },
        { "Granularity", &maker, 2, 0, 0 },
        { "DoubleClickKeyEntry", &maker, 1, 1, std::nullopt },
        { "DoubleClickKeyEntry", &maker, -1, 0, 0 },
        { "GPUAcceleration", &maker, 0, 0, std::nullopt },
        { "GPUAcceleration", &maker, 3, 1, 1 },
        { "AlwaysOpenAdvPane", &product, 1, 1, std::nullopt },
        { "AlwaysOpenAdvPane", &product, 2, 0, 0 },
        // The window size: any sane size stays; 0, a negative or an absurd one is taken as the
        // standard size and the file repaired.
        { "UIScale", &product, 37, 37, std::nullopt },
        { "UIScale", &product, 130, 130, std::nullopt },
        { "UIScale", &product, 20, 20, std::nullopt },
        { "UIScale", &product, 400, 400, std::nullopt },
        { "UIScale", &product, 19, 100, 100 },
        { "UIScale", &product, 401, 100, 100 },
        { "UIScale", &product, 0, 100, 100 },
        { "UIScale", &product, -150, 100, 100 },
        { "UIScale", &product, 2147483647, 100, 100 },
        { "UIScale", &product, std::string ("140"), 100, 100 },
    };

    for (const auto& c : cases)
    {
        FakeStore store;
        // Has to be in place before the preferences are constructed, since the constructor does
        // the loading.
        store.values[{ *c.domain, c.key }] = c.stored;
        LMXUserPrefs prefs (store);

        // The case knows only the key text, so the preference is searched for by it. The return
        // type is spelled out because the lambda returns both a pointer and nullptr, from which no
        // single type can be deduced.
        const auto* pref = [&]() -> LMXUserPrefs::PrefBase* {
            for (auto [id, p] : prefs.map)
                if (p->getKey() == c.key)
                    return p;
            return nullptr;
        }();
        ASSERT_NE (pref, nullptr);
        // Streaming shows true as 1, so the trace looks the same for an integer 1, a true and the
        // text "1".
        SCOPED_TRACE (std::string (c.key) + " stored as "
                      + std::visit ([] (auto v) { std::ostringstream s; s << v; return s.str(); }, c.stored));

        // getNumber reads the value through the common base, so one loop serves preferences of
        // different kinds.
        EXPECT_EQ (pref->getNumber(), c.loaded);
        const auto writes = store.writesOf (*c.domain, c.key);
        // A valid value must cause no write at all, not even of the same value; a rejected one is
        // replaced by exactly one write.
        if (c.written)
            EXPECT_EQ (writes, std::vector<FakeStore::Value> { *c.written });
        else
            EXPECT_TRUE (writes.empty());
    }
}

// Case and spaces count: "french" and "French " are foreign and replaced by "None". The number 4,
// although it is French, is of the wrong type and replaced as well. A stored "None" loads as the
// same language but is valid, so nothing is written.
TEST (UserPrefs, LanguageIsStoredByItsExactName)
{
    struct Case
    {
        FakeStore::Value stored;
        LMXLanguage::Language loaded;
        std::optional<std::string> written;
    };
    const std::vector<Case> cases = {
        { std::string ("French"), LMXLanguage::French, std::nullopt },
        { std::string ("ChineseTraditional"), LMXLanguage::ChineseTraditional, std::nullopt },
        { std::string ("None"), LMXLanguage::NoLanguage, std::nullopt },
        { std::string ("french"), LMXLanguage::NoLanguage, "None" },
        { std::string (""), LMXLanguage::NoLanguage, "None" },
        { std::string ("French "), LMXLanguage::NoLanguage, "None" },
        { 4, LMXLanguage::NoLanguage, "None" },
    };

    for (const auto& c : cases)
    {
        FakeStore store;
        store.values[{ maker, "Language" }] = c.stored;
        LMXUserPrefs prefs (store);
        EXPECT_EQ (prefs.language.value, c.loaded);
        const auto writes = store.writesOf (maker, "Language");
        if (c.written)
            EXPECT_EQ (writes, std::vector<FakeStore::Value> { *c.written });
        else
            EXPECT_TRUE (writes.empty());
    }
}

TEST (UserPrefs, AdvancedPaneFallsBackOnTheMakersDomainOnlyWhenTheProductHasNoValue)
{
    {
        // A valid maker-wide value becomes the value and nothing is written anywhere, so the
        // next load falls back again.
        FakeStore store;
        store.values[{ maker, "AlwaysOpenAdvPane" }] = 1;
        LMXUserPrefs prefs (store);
        EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 1);
        EXPECT_TRUE (store.writesOf (product, "AlwaysOpenAdvPane").empty());
        EXPECT_TRUE (store.writesOf (maker, "AlwaysOpenAdvPane").empty());
        // The maker's value is not copied into the product's domain. A copy would hide later
        // changes of the maker's value from this product.
        EXPECT_EQ (store.values.count ({ product, "AlwaysOpenAdvPane" }), 0u);
    }
    {
        // An invalid one gives the default, written into the product's domain.
        FakeStore store;
        store.values[{ maker, "AlwaysOpenAdvPane" }] = 7;
        LMXUserPrefs prefs (store);
        EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 0);
        EXPECT_EQ (store.writesOf (product, "AlwaysOpenAdvPane"), std::vector<FakeStore::Value> { 0 });
        EXPECT_TRUE (store.writesOf (maker, "AlwaysOpenAdvPane").empty());
    }
    {
        // None there either: the default, written into the product's domain.
        FakeStore store;
        LMXUserPrefs prefs (store);
        EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 0);
        EXPECT_EQ (store.writesOf (product, "AlwaysOpenAdvPane"), std::vector<FakeStore::Value> { 0 });
        // Shows that the maker's domain was really consulted before the default was chosen.
        EXPECT_TRUE (store.wasRead (maker, "AlwaysOpenAdvPane"));
    }
    {
        // A valid product value: the maker's domain is not read.
        FakeStore store;
        // The two values differ, so the result tells which domain it came from. The product's 0 is
        // a proper value and must not be taken for a missing one.
        store.values[{ product, "AlwaysOpenAdvPane" }] = 0;
        store.values[{ maker, "AlwaysOpenAdvPane" }] = 1;
        LMXUserPrefs prefs (store);
        EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 0);
        EXPECT_FALSE (store.wasRead (maker, "AlwaysOpenAdvPane"));
    }
    {
        // The window size is per product too but never falls back.
        FakeStore store;
        // 140 would be acceptable as a window size, so loading 100 can only mean that the maker's
        // value was passed over.
        store.values[{ maker, "UIScale" }] = 140;
        LMXUserPrefs prefs (store);
        EXPECT_EQ (prefs.uiScale.value, 100);
        EXPECT_FALSE (store.wasRead (maker, "UIScale"));
        EXPECT_EQ (store.writesOf (product, "UIScale"), std::vector<FakeStore::Value> { 100 });
    }
}

TEST (UserPrefs, EveryLoadAndEverySetSynchronisesItsDomain)
{
    {
        FakeStore store;
        // A value in the product's domain prevents the fallback and with it the extra
        // synchronisation: one for each of the 11 preferences, 2 in the product's domain and 9 in
        // the maker's. The other ten write their defaults here, which does not add to the count.
        store.values[{ product, "AlwaysOpenAdvPane" }] = 1;
        LMXUserPrefs prefs (store);
        EXPECT_EQ (store.syncs.size(), 11u);
        EXPECT_EQ (std::count (store.syncs.begin(), store.syncs.end(), product), 2);
        EXPECT_EQ (std::count (store.syncs.begin(), store.syncs.end(), maker), 9);
    }
    {
        // The fallback synchronises the maker's domain once more.
        FakeStore store;
        LMXUserPrefs prefs (store);
        EXPECT_EQ (store.syncs.size(), 12u);
        EXPECT_EQ (std::count (store.syncs.begin(), store.syncs.end(), maker), 10);
    }

    FakeStore store;
    LMXUserPrefs prefs (store);
    // Construction has logged its own writes and synchronisations; without clearing them, the
    // exact comparisons below would fail.
    store.clearLog();

    prefs.darkMode.set (1);
    EXPECT_EQ (prefs.darkMode.value, 1);
    EXPECT_EQ (store.writesOf (maker, "DarkMode"), std::vector<FakeStore::Value> { 1 });
    EXPECT_EQ (store.syncs, std::vector<std::string> { maker });

    store.clearLog();
    prefs.uiScale.set (140);
    EXPECT_EQ (store.writesOf (product, "UIScale"), std::vector<FakeStore::Value> { 140 });
    EXPECT_EQ (store.syncs, std::vector<std::string> { product });

    store.clearLog();
    prefs.language.set (LMXLanguage::French);
    EXPECT_EQ (store.writesOf (maker, "Language"), std::vector<FakeStore::Value> { std::string ("French") });
    EXPECT_EQ (store.syncs, std::vector<std::string> { maker });

    // set does not validate; the next load repairs.
    store.clearLog();
    prefs.darkMode.set (9);
    EXPECT_EQ (prefs.darkMode.value, 9);
    EXPECT_EQ (store.writesOf (maker, "DarkMode"), std::vector<FakeStore::Value> { 9 });
    // Loads from the same store, where 9 is above the largest accepted value 2, so the default 2
    // takes its place.
    LMXUserPrefs reloaded (store);
    EXPECT_EQ (reloaded.darkMode.value, 2);
}

//==============================================================================
TEST (UserPrefs, WindowSizeNamesRoundTheFactorHalfAwayFromZeroInSinglePrecision)
{
    // Sizes with a name of their own keep it; others show the factor with one decimal. For 125 the
    // factor 1.25 times 10 is 12.5, which rounds to 13 and gives 1.3x. For -37, -3.7 rounds to -4
    // and gives -0.4x. Double precision could shift the cases that lie close to a half, such as
    // 105.
    const std::vector<std::pair<int32_t, const char*>> cases = {
        { 80, "Small (0.8x)" },   { 100, "Standard (1.0x)" }, { 120, "Large (1.2x)" },
        { 140, "Extra Large (1.4x)" }, { 200, "XXL (2.0x)" },
        { 115, "Custom (1.2x)" }, { 125, "Custom (1.3x)" },  { 130, "Custom (1.3x)" },
        { 37, "Custom (0.4x)" },  { 0, "Custom (0.0x)" },    { 104, "Custom (1.0x)" },
        // 1.05f lies below 1.05 and 10.4999990f + 0.49999997f stays below 11: 1.0x.
        { 105, "Custom (1.0x)" }, { 95, "Custom (1.0x)" },   { -37, "Custom (-0.4x)" },
        { 400, "Custom (4.0x)" },
    };
    for (const auto& [percent, name] : cases)
        EXPECT_EQ (LMXUserPrefs::windowScaleName (percent), name) << percent;

    // The host's locale never reaches the text.
    test_support::ScopedCommaLocale comma;
    // Where the comma locale is active, printf has to show it, which proves that the two names
    // below are made under a decimal comma. Where it is not, they are still checked.
    if (comma.cLocaleActive)
    {
        EXPECT_EQ (test_support::ScopedCommaLocale::printfOneAndAHalf(), "1,5");
    }
    EXPECT_EQ (LMXUserPrefs::windowScaleName (125), "Custom (1.3x)");
    EXPECT_EQ (LMXUserPrefs::windowScaleName (80), "Small (0.8x)");
}

// Numbers outside 0 to 12 give empty texts, whereas 12 is a real entry with the name "None" and
// the code "none". The names are also what the language preference stores, so renaming one would
// make values already saved foreign, and they would be replaced by "None".
TEST (UserPrefs, LanguageNamesAndCodes)
{
    const std::vector<std::tuple<int32_t, const char*, const char*>> table = {
        { 0, "English", "en" },    { 1, "Korean", "ko" },   { 2, "Japanese", "ja" },
        { 3, "Portuguese", "pt" }, { 4, "French", "fr" },   { 5, "Italian", "it" },
        { 6, "Spanish", "es" },    { 7, "Arabic", "ar" },   { 8, "ChineseSimplified", "zh-Hans" },
        { 9, "ChineseTraditional", "zh-Hant" },             { 10, "Asemic", "zxx" },
        { 11, "Hebrew", "he" },    { 12, "None", "none" },  { 13, "", "" },
        { -1, "", "" },            { 1000, "", "" },
    };
    for (const auto& [code, name, tag] : table)
    {
        const auto language = static_cast<LMXLanguage::Language> (code);
        EXPECT_EQ (LMXLanguage::getLanguageName (language), name) << code;
        EXPECT_EQ (LMXLanguage::getLanguageCode (language), tag) << code;
    }
}

//==============================================================================
// The real preference files.

class UserPrefsFiles : public TempConfigFolder
{
};

TEST_F (UserPrefsFiles, AFreshMachineGetsEveryDefaultInItsDomainWithItsType)
{
    // Without a store argument the preferences work on the real files, and construction alone is
    // enough to create both.
    LMXUserPrefs prefs;
    const auto makerFile = readFile (maker);
    const auto productFile = readFile (product);

    EXPECT_EQ (productFile.at ("AlwaysOpenAdvPane"), 0);
    EXPECT_EQ (productFile.at ("UIScale"), 100);
    // Together with the 9 entries of the maker's file this accounts for all 11 preferences, so
    // none can have landed in both domains.
    EXPECT_EQ (productFile.size(), 2u);
    EXPECT_EQ (makerFile.at ("DarkMode"), 2);
    EXPECT_EQ (makerFile.at ("Language"), "None");
    // Checks the type by itself, as a comparison with 1 would also hold for 1.0.
    EXPECT_TRUE (makerFile.at ("Metering").is_number_integer());
    EXPECT_EQ (makerFile.size(), 9u);
}

TEST_F (UserPrefsFiles, ValuesOfTheWrongTypeAreRepairedWithTheRightType)
{
    // Four of these values have the wrong type. The two valid ones, "Tooltips" 0 and
    // "AlwaysOpenAdvPane" 1, differ from their defaults, so a load that replaced them would be
    // noticed. "Other" belongs to no preference and has to survive the rewriting of the file.
    replaceFile (maker, R"({ "Metering": true, "Language": 4, "DarkMode": 1.5, "Tooltips": 0, "Other": "kept" })");
    replaceFile (product, R"({ "UIScale": "big", "AlwaysOpenAdvPane": 1 })");

    LMXUserPrefs prefs;
    EXPECT_EQ (prefs.metering.value, 1);
    EXPECT_EQ (prefs.language.value, LMXLanguage::NoLanguage);
    EXPECT_EQ (prefs.darkMode.value, 2);
    EXPECT_EQ (prefs.tooltips.value, 0);
    EXPECT_EQ (prefs.uiScale.value, 100);
    EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 1);

    const auto makerFile = readFile (maker);
    // For this key the repair shows only in the type: true becomes the integer 1.
    EXPECT_TRUE (makerFile.at ("Metering").is_number_integer());
    EXPECT_EQ (makerFile.at ("Metering"), 1);
    EXPECT_EQ (makerFile.at ("Language"), "None");
    EXPECT_EQ (makerFile.at ("DarkMode"), 2);
    EXPECT_EQ (makerFile.at ("Tooltips"), 0);
    EXPECT_EQ (makerFile.at ("Other"), "kept");
    EXPECT_EQ (readFile (product).at ("UIScale"), 100);
}

TEST_F (UserPrefsFiles, ASetIsOnDiskAtOnceAndTheNextEditorLoadsIt)
{
    LMXUserPrefs first;
    first.darkMode.set (1);
    first.uiScale.set (140);
    first.language.set (LMXLanguage::Japanese);
    // Read while the first preferences are still alive, so the change cannot have waited for their
    // destruction.
    EXPECT_EQ (readFile (maker).at ("DarkMode"), 1);
    EXPECT_EQ (readFile (product).at ("UIScale"), 140);

    LMXUserPrefs second;
    EXPECT_EQ (second.darkMode.value, 1);
    EXPECT_EQ (second.uiScale.value, 140);
    EXPECT_EQ (second.language.value, LMXLanguage::Japanese);
}

//==============================================================================
// Two editors' preferences in two processes, each changing its own set of preferences at the
// same time, lose nothing of each other's.

constexpr const char* kChildRoleVariable = "QVR_USER_PREFS_CHILD";

/** Runs in a child process started by the test below: loads the preferences, says so, waits
    for the start signal and then sets its preferences one after another. */
TEST (UserPrefsChild, SetsItsPreferences)
{
    // In an ordinary run of the tests the variable is not set and this test skips itself;
    // spawnChild sets it to "a" or "b".
    const char* role = std::getenv (kChildRoleVariable);
    if (role == nullptr)
        GTEST_SKIP() << "run by TwoProcesses";

    // Comes from the environment copied by the parent, so both children and the parent meet in one
    // folder. It has to be set, since a path cannot be made from a null pointer.
    const std::filesystem::path folder = std::getenv ("XDG_CONFIG_HOME");
    LMXUserPrefs prefs;
    // Written only after loading, so the parent knows that this child holds the old values. The
    // temporary stream is closed at the end of the statement, which leaves the file complete.
    std::ofstream (folder / (std::string (role) + ".loaded")) << "1";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! std::filesystem::exists (folder / "go"))
    {
        // A failure here ends the test, and the child's exit status tells the parent. Without the
        // deadline a child whose parent had gone would spin for ever.
        ASSERT_LT (std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }

    for (int round = 0; round < 20; ++round)
    {
        // The two roles change disjoint sets of five preferences, and each set touches both
        // domains, so both files are written by two processes at once. Each child still holds the
        // other's values from before the start; a set that saved all of them would undo the
        // other's changes.
        if (std::string (role) == "a")
        {
            prefs.darkMode.set (round % 2);
            prefs.metering.set (round % 2);
            prefs.tooltips.set (round % 2);
            // Runs from 80 to 99, inside the accepted range, so the final load does not replace
            // it.
            prefs.uiScale.set (80 + round);
            prefs.doubleClickKeyEntry.set (round % 2);
        }
        else
        {
            prefs.language.set (round % 2 == 0 ? LMXLanguage::French : LMXLanguage::Korean);
            prefs.granularity.set (round % 2);
            prefs.scrolling.set (round % 2);
            prefs.hoverMarkers.set (round % 2);
            prefs.alwaysOpenAdvPane.set (round % 2);
        }
    }
}

class UserPrefsTwoProcesses : public TempConfigFolder
{
protected:
    // Starts this executable again in the given role and returns its process id, or -1 when that
    // fails. A child that was started has to be passed to exitedCleanly, which waits for it.
    pid_t spawnChild (const char* role)
    {
        // Limits the child to the one test. Without the filter it would run the whole program,
        // including the test that starts children.
        const std::string filter = "--gtest_filter=UserPrefsChild.SetsItsPreferences";
        const std::string roleVariable = std::string (kChildRoleVariable) + "=" + role;
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            environment.emplace_back (*e);
        environment.push_back (roleVariable);

        // Filled only once the environment is complete, because another push_back there could move
        // the strings and leave these pointers dangling.
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back (e.data());
        // posix_spawn finds the end of the list by this null pointer, as it does for argv.
        envp.push_back (nullptr);

        // On Linux this link names the running executable, so the child is the same program
        // wherever it was started from.
        std::string self = std::filesystem::read_symlink ("/proc/self/exe").string();
        std::vector<char*> argv { self.data(), const_cast<char*> (filter.c_str()), nullptr };
        pid_t pid = -1;
        // posix_spawn reports failure by returning an error number, so anything but 0 means that
        // there is no child.
        if (::posix_spawn (&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        return pid;
    }

    // Blocks until the child ends and collects its status, so it works once per process. A child
    // killed by a signal counts as a failure, as WIFEXITED is false then.
    static bool exitedCleanly (pid_t pid)
    {
        int status = 0;
        return ::waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
};

TEST_F (UserPrefsTwoProcesses, ChangesOfDifferentPreferencesAreAllKept)
{
    const pid_t a = spawnChild ("a");
    const pid_t b = spawnChild ("b");
    ASSERT_GT (a, 0);
    ASSERT_GT (b, 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // Waits until both have loaded, so that neither sees the other's changes at loading. The start
    // signal is given even after the deadline, which lets a child that is merely late carry on.
    while (! (std::filesystem::exists (folder / "a.loaded") && std::filesystem::exists (folder / "b.loaded"))
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    std::ofstream (folder / "go") << "1";

    // Waiting for both children also ensures that their last writes are done before the files are
    // loaded below. An exit status of 0 is not enough on its own, since a skipped test gives it
    // too; the values show that the changes were made.
    EXPECT_TRUE (exitedCleanly (a));
    EXPECT_TRUE (exitedCleanly (b));

    // Round 19 is the last of each: odd.
    LMXUserPrefs prefs;
    EXPECT_EQ (prefs.darkMode.value, 1);
    EXPECT_EQ (prefs.metering.value, 1);
    EXPECT_EQ (prefs.tooltips.value, 1);
    // 80 + 19, from the last round.
    EXPECT_EQ (prefs.uiScale.value, 99);
    EXPECT_EQ (prefs.doubleClickKeyEntry.value, 1);
    EXPECT_EQ (prefs.language.value, LMXLanguage::Korean);
    EXPECT_EQ (prefs.granularity.value, 1);
    EXPECT_EQ (prefs.scrolling.value, 1);
    EXPECT_EQ (prefs.hoverMarkers.value, 1);
    EXPECT_EQ (prefs.alwaysOpenAdvPane.value, 1);
}

} // namespace
} // namespace juce
