/*
 * Checks the editor's popup menus by building them and reading back what a user would see, without
 * opening a window. The helpers flatten one level of a PopupMenu into Entry records, and the tests
 * compare texts, ids, ticks and enabled states with literal tables. Item ids tie the menus
 * together: an action and its argument are packed into one int, so the id tests pin the numbers
 * that the later tests expect. Entries hold pointers into the menu they came from, so a test keeps
 * that menu in a variable for as long as it follows a submenu or runs an item's action. Preference
 * tests build their menu after setting the values, since a menu shows the state at the time it was
 * built.
 */
#include "editor/LMXEditorMenus.h"

#include <gtest/gtest.h>

#include <climits>

#include "gui/toolkit/LMXPopupMenu.h"
#include "platform/prefs/TempConfigFolder.h"
#include "processor/LMXAudioProcessor.h"
#include "processor/LMXMidiEvent.h"
#include "product/LMXParameterInfo.h"

namespace juce
{
namespace
{
using namespace LMXEditorMenus;

/** What a person sees of one menu entry. */
struct Entry
{
    String text;
    // Stays 0 for an entry without an id; ids that stand for an action start at 1.
    int id = 0;
    bool enabled = true;
    bool ticked = false;
    bool separator = false;
    bool header = false;
    // Null unless the entry opens a submenu. The menu owns it, so it goes away with the menu.
    const PopupMenu* subMenu = nullptr;
    // Kept so that a test can run the item's own action, as a click would, without showing the
    // menu.
    const PopupMenu::Item* item = nullptr;
};

/** The entries point into the menu: keep it alive while they are used. */
std::vector<Entry> entriesOf (const PopupMenu& menu)
{
    std::vector<Entry> entries;
    // Visits the top level alone; a test reaches the next level by calling entriesOf again on a
    // subMenu.
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        Entry e;
        e.text = item.text;
        e.id = item.itemID;
        e.enabled = item.isEnabled;
        e.ticked = item.isTicked;
        e.separator = item.isSeparator;
        // A header is told apart by the type of its custom component. For an ordinary item the
        // pointer is null, and dynamic_cast of null gives null, so the flag stays false.
        e.header = dynamic_cast<LMXPopupMenu::Header*> (item.customComponent.get()) != nullptr;
        e.subMenu = item.subMenu.get();
        // getItem() refers to the item stored in the menu, not to the iterator, so this address
        // outlives the loop.
        e.item = &item;
        entries.push_back (e);
    }
    return entries;
}

// Turns a menu into plain strings, so one comparison covers order, separators ("---") and headers
// ("[Presets]"). The strings are copies, which is why a temporary menu may be passed here but not
// to entriesOf when its pointers are used later.
std::vector<String> textsOf (const PopupMenu& menu)
{
    std::vector<String> texts;
    for (const auto& e : entriesOf (menu))
        texts.push_back (e.separator ? String ("---") : e.header ? "[" + e.text + "]" : e.text);
    return texts;
}

// Returns a reference into the given vector, so the vector must outlive the result. If two entries
// share a text, the first one wins.
const Entry& find (const std::vector<Entry>& entries, const String& text)
{
    for (const auto& e : entries)
        if (e.text == text)
            return e;
    ADD_FAILURE() << "no entry " << text;
    // The failure above does not end the test, so a missing text still needs something to refer
    // to. This blank entry has a null subMenu, which the callers' ASSERT_NE then catches before it
    // is dereferenced.
    static Entry none;
    return none;
}

//==============================================================================
// Item ids

TEST (MenuIds, EveryActionOfTheMenusHasItsId)
{
    struct Case
    {
        int32_t action, argument;
        int id;
    };
    // The ids number the pairs diagonal by diagonal: with s = action + argument, id = s * (s + 1)
    // / 2 + argument. For { 11, 1 }, s is 12, so 78 + 1 = 79; for { 23, 9 }, s is 32, so 528 + 9 =
    // 537. Neighbouring ids can belong to different actions: 153 is { 17, 0 } and 154 is { 16, 1
    // }.
    const Case cases[] = {
        { 1, 0, 1 },     { 2, 0, 3 },     { 3, 0, 6 },     { 4, 0, 10 },    { 5, 0, 15 },    { 6, 0, 21 },
        { 7, 0, 28 },    { 8, 0, 36 },    { 9, 0, 45 },    { 10, 0, 55 },   { 11, 0, 66 },   { 11, 1, 79 },
        { 12, 0, 78 },   { 12, 1, 92 },   { 13, 0, 91 },   { 14, 0, 105 },  { 15, 0, 120 },  { 16, 0, 136 },
        { 16, 1, 154 },  { 17, 0, 153 },  { 18, 0, 171 },  { 19, 0, 190 },  { 20, 0, 210 },  { 21, 0, 231 },
        { 22, 0, 253 },  { 24, 0, 300 },  { 25, 0, 325 },  { 25, 1, 352 },  { 25, 2, 380 },  { 26, 0, 351 },
        { 27, 0, 378 },  { 28, 0, 406 },  { 28, 1, 436 },  { 29, 0, 435 },
        // The languages: English, Spanish, Portuguese, French, Italian, Arabic, Korean, Japanese,
        // Chinese simplified and traditional.
        { 23, 0, 276 },  { 23, 6, 441 },  { 23, 3, 354 },  { 23, 4, 382 },  { 23, 5, 411 },  { 23, 7, 472 },
        { 23, 1, 301 },  { 23, 2, 327 },  { 23, 8, 504 },  { 23, 9, 537 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (menuId (c.action, c.argument), c.id) << c.action << ", " << c.argument;
        const auto decoded = decodeMenuId (c.id);
        // Fatal, because the next two lines dereference the optional.
        ASSERT_TRUE (decoded.has_value()) << c.id;
        EXPECT_EQ (decoded->action, c.action) << c.id;
        EXPECT_EQ (decoded->argument, c.argument) << c.id;
    }
}

TEST (MenuIds, DecodingIsExactForEveryId)
{
    // Every id lies on exactly one diagonal: its pair gives it back, for all ids a menu could
    // carry and far beyond, where a single-precision root could no longer tell neighbours apart.
    for (int id = 1; id <= (1 << 22); ++id)
    {
        const auto decoded = decodeMenuId (id);
        if (! decoded || decoded->action < 0 || decoded->argument < 0 || menuId (decoded->action, decoded->argument) != id)
        {
            // One report is enough: a wrong formula could otherwise fail for millions of ids.
            ADD_FAILURE() << "id " << id;
            break;
        }
    }
    // The top of the int range. 2147450880 is 65535 * 65536 / 2, the first id of diagonal 65535,
    // so it stands for { 65535, 0 }; the id below it ends the previous diagonal as { 0, 65534 }.
    // Here s * (s + 1) no longer fits in 32 bits before it is halved, so the arithmetic needs a
    // wider type.
    for (int id : { INT_MAX, INT_MAX - 1, 2147450880, 2147450879, 1073741824 })
    {
        const auto decoded = decodeMenuId (id);
        ASSERT_TRUE (decoded.has_value());
        EXPECT_GE (decoded->action, 0);
        EXPECT_GE (decoded->argument, 0);
        EXPECT_EQ (menuId (decoded->action, decoded->argument), id) << id;
    }

    // The formula would give 0 for { 0, 0 }, but JUCE reports 0 when a menu is dismissed without a
    // choice, so it must not decode to an action.
    EXPECT_FALSE (decodeMenuId (0).has_value());
    // Headers and the disabled custom window size carry -1, so that id must not lead to an action
    // either.
    EXPECT_FALSE (decodeMenuId (-1).has_value());
    EXPECT_FALSE (decodeMenuId (INT_MIN).has_value());
    // Ids whose action is 0 or beyond 29 decode, and callers ignore them.
    EXPECT_EQ (decodeMenuId (2), (MenuAction { 0, 1 }));
    // 30 * 31 / 2 = 465, the first id past the last action in the table above.
    EXPECT_EQ (decodeMenuId (465), (MenuAction { 30, 0 }));
}

TEST (MenuIds, WindowScaleActions)
{
    // Actions 18 to 22 are the five window sizes in percent. 17 and 23 are the neighbours on
    // either side, and 0 is the answer for an action that sets no size.
    const std::vector<std::pair<int32_t, int32_t>> cases = { { 18, 80 }, { 19, 100 }, { 20, 120 }, { 21, 140 },
                                                             { 22, 200 }, { 17, 0 },  { 23, 0 },   { 0, 0 } };
    for (const auto& [action, percent] : cases)
        EXPECT_EQ (windowScaleOfAction (action), percent) << action;
}

//==============================================================================
// Language

TEST (LanguageMenu, OffersTheLanguagesInOrderWithTheEffectiveOneTicked)
{
    const auto menu = buildLanguageMenu (LMXLanguage::Japanese);
    const auto entries = entriesOf (menu);
    // The order shown is not the order of the arguments: Spanish comes second with argument 6 (435
    // + 6 = 441), while Japanese has argument 2 (325 + 2 = 327). The French literal is split
    // because a hex escape takes in as many hex digits as follow, and the "a" of "ais" is one.
    const std::vector<std::pair<int, const char*>> expected = {
        { 276, "English" },
        { 441, "Espa\xc3\xb1ol" },
        { 354, "Portugu\xc3\xaas" },
        { 382, "Fran\xc3\xa7" "ais" },
        { 411, "Italiano" },
        { 472, "\xd8\xa7\xd9\x84\xd8\xb9\xd9\x8e\xd8\xb1\xd9\x8e\xd8\xa8\xd9\x90\xd9\x8a\xd9\x8e\xd9\x91\xd8\xa9" },
        { 301, "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4" },
        { 327, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e" },
        { 504, "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87" },
        { 537, "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87" },
    };
    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].id, expected[i].first);
        EXPECT_EQ (entries[i].text, String::fromUTF8 (expected[i].second));
        EXPECT_TRUE (entries[i].enabled);
        // 327 is Japanese, the language passed in, so exactly one entry may be ticked.
        EXPECT_EQ (entries[i].ticked, entries[i].id == 327);
    }

    // Languages the editor does not offer have names but never appear.
    EXPECT_EQ (nativeLanguageName (LMXLanguage::Asemic), "Asemic");
    EXPECT_EQ (nativeLanguageName (LMXLanguage::NoLanguage), "None");
    // A value with no known name gives an empty string rather than a failure.
    EXPECT_EQ (nativeLanguageName (static_cast<LMXLanguage::Language> (13)), "");
}

//==============================================================================
// Preferences

class PreferencesMenu : public TempConfigFolder
{
protected:
    void SetUp() override
    {
        TempConfigFolder::SetUp();
        // Created here and not as a plain member, because members are constructed before SetUp
        // runs, and the preferences must not exist until the base class has finished its own
        // setup.
        prefs = std::make_unique<LMXUserPrefs>();
    }
    std::unique_ptr<LMXUserPrefs> prefs;
};

TEST_F (PreferencesMenu, EntriesAreSortedByTheirTextsWhateverOrderTheyAreBuiltIn)
{
    // The arguments after the preferences are the GPU mode, whether the GPU is available, and
    // whether the system has an appearance setting. The last one picks between the "Dark Mode"
    // submenu and the single "Enable Dark Mode" switch, which sort to different places.
    EXPECT_EQ (textsOf (buildPreferencesMenu (*prefs, 1, true, true)),
               (std::vector<String> { "Advanced Pane", "Control Granularity", "Dark Mode", "Enable Hover Markers",
                                      "Enable Metering", "Enable Scroll Input", "Enable Tooltips", "GPU Acceleration",
                                      "Keyboard Focus", "Window Size" }));

    // Without a system appearance setting (Linux): one switch, which sorts among the others.
    EXPECT_FALSE (systemHasAppearanceSetting());
    EXPECT_EQ (textsOf (buildPreferencesMenu (*prefs, 1, true)),
               (std::vector<String> { "Advanced Pane", "Control Granularity", "Enable Dark Mode", "Enable Hover Markers",
                                      "Enable Metering", "Enable Scroll Input", "Enable Tooltips", "GPU Acceleration",
                                      "Keyboard Focus", "Window Size" }));
}

TEST_F (PreferencesMenu, NaturalOrderIgnoresCase)
{
    PopupMenu menu;
    // The ids are all equal, so the texts alone decide the order. Digits compare as numbers: "Item
    // 2" comes before "item 10", although a plain character comparison would put it after.
    for (const char* text : { "item 10", "Item 2", "beta", "Alpha", "item 1" })
        menu.addItem (1, text);
    sortEntriesByText (menu);
    EXPECT_EQ (textsOf (menu), (std::vector<String> { "Alpha", "beta", "item 1", "Item 2", "item 10" }));
}

TEST_F (PreferencesMenu, ChoiceSubmenusTickTheCurrentValue)
{
    // Dark mode is left alone on purpose: the table below expects "Auto" to be ticked, which is
    // the value of fresh preferences.
    prefs->alwaysOpenAdvPane.set (1);
    prefs->granularity.set (0);
    prefs->doubleClickKeyEntry.set (1);
    const auto menu = buildPreferencesMenu (*prefs, 1, true, true);
    const auto entries = entriesOf (menu);

    struct Case
    {
        const char* submenu;
        std::vector<std::tuple<int, const char*, bool>> items;
    };
    // In each submenu the argument packed into the id is the preference value it sets: 66 is { 11,
    // 0 } and 79 is { 11, 1 }. The choices are not sorted by text as the top level is: "Standard"
    // stays ahead of "Coarse".
    const Case cases[] = {
        { "Advanced Pane", { { 66, "Closed in New Instances", false }, { 79, "Open in New Instances", true } } },
        { "Control Granularity", { { 136, "Standard", true }, { 154, "Coarse", false } } },
        { "Keyboard Focus", { { 78, "Single-Click", false }, { 92, "Double-Click", true } } },
        { "Dark Mode", { { 325, "Off", false }, { 352, "On", false }, { 380, "Auto", true } } },
    };
    for (const auto& c : cases)
    {
        const auto& submenu = find (entries, c.submenu);
        ASSERT_NE (submenu.subMenu, nullptr) << c.submenu;
        const auto items = entriesOf (*submenu.subMenu);
        ASSERT_EQ (items.size(), c.items.size()) << c.submenu;
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].id, std::get<0> (c.items[i]));
            EXPECT_EQ (items[i].text, std::get<1> (c.items[i]));
            EXPECT_EQ (items[i].ticked, std::get<2> (c.items[i])) << items[i].text;
        }
    }
}

TEST_F (PreferencesMenu, SwitchesAndTheSingleDarkModeItem)
{
    prefs->metering.set (0);
    prefs->hoverMarkers.set (1);

    struct Case
    {
        int32_t darkMode;
        bool ticked;
        int id;
    };
    // "Auto" reads as off; choosing the item from off or "Auto" turns it on.
    for (const auto& c : { Case { 0, false, 352 }, Case { 1, true, 325 }, Case { 2, false, 352 } })
    {
        prefs->darkMode.set (c.darkMode);
        const auto menu = buildPreferencesMenu (*prefs, 1, true, false);
        const auto entries = entriesOf (menu);
        const auto& item = find (entries, "Enable Dark Mode");
        EXPECT_EQ (item.ticked, c.ticked) << c.darkMode;
        EXPECT_EQ (item.id, c.id) << c.darkMode;
        EXPECT_EQ (item.subMenu, nullptr);

        EXPECT_EQ (find (entries, "Enable Metering").id, 91);
        EXPECT_FALSE (find (entries, "Enable Metering").ticked);
        EXPECT_EQ (find (entries, "Enable Scroll Input").id, 105);
        // Never set in this test, so this also pins the default of scroll input as on.
        EXPECT_TRUE (find (entries, "Enable Scroll Input").ticked);
        EXPECT_EQ (find (entries, "Enable Tooltips").id, 120);
        EXPECT_EQ (find (entries, "Enable Hover Markers").id, 153);
        EXPECT_TRUE (find (entries, "Enable Hover Markers").ticked);
    }
}

TEST_F (PreferencesMenu, GpuItemsSayWhenTheChoiceWaitsForReopening)
{
    struct Case
    {
        int32_t preference, gpuMode;
        bool available;
        const char* enabledText;
        const char* reducedText;
    };
    // The preference is what the user chose and gpuMode is what is running. When they differ, the
    // chosen item gets the suffix: preference 0 with mode 1 marks "Reduced". In the last row they
    // agree, so there is no suffix, and the missing GPU shows only as a disabled "Enabled" item.
    const Case cases[] = {
        { 1, 1, true, "Enabled", "Reduced" },
        { 0, 1, true, "Enabled", "Reduced (Reopen to Update)" },
        { 1, 0, true, "Enabled (Reopen to Update)", "Reduced" },
        { 0, 0, false, "Enabled", "Reduced" },
    };
    for (const auto& c : cases)
    {
        prefs->gpuAcceleration.set (c.preference);
        const auto menu = buildPreferencesMenu (*prefs, c.gpuMode, c.available, false);
        const auto entries = entriesOf (menu);
        const auto& submenu = find (entries, "GPU Acceleration");
        ASSERT_NE (submenu.subMenu, nullptr);
        const auto items = entriesOf (*submenu.subMenu);
        ASSERT_EQ (items.size(), 2u);
        // 436 is { 28, 1 } and 406 is { 28, 0 }, so the argument is again the preference value.
        EXPECT_EQ (items[0].id, 436);
        EXPECT_EQ (items[0].text, c.enabledText);
        EXPECT_EQ (items[0].ticked, c.preference == 1);
        EXPECT_EQ (items[0].enabled, c.available);
        EXPECT_EQ (items[1].id, 406);
        EXPECT_EQ (items[1].text, c.reducedText);
        EXPECT_EQ (items[1].ticked, c.preference == 0);
    }
}

TEST_F (PreferencesMenu, WindowSizeStepsAndACustomSize)
{
    // Declared outside the lambda because the returned entries point into it. Each call replaces
    // the menu, so the pointers in entries from an earlier call are no longer valid.
    PopupMenu menu;
    const auto sizesFor = [&] (int32_t scale) {
        prefs->uiScale.set (scale);
        menu = buildPreferencesMenu (*prefs, 1, true, false);
        const auto entries = entriesOf (menu);
        const auto& submenu = find (entries, "Window Size");
        // Without a submenu the list is empty, and the size assertions below stop the test before
        // anything is indexed.
        return submenu.subMenu != nullptr ? entriesOf (*submenu.subMenu) : std::vector<Entry> {};
    };

    auto sizes = sizesFor (120);
    const std::vector<std::pair<int, const char*>> steps = { { 171, "Small (0.8x)" }, { 190, "Standard (1.0x)" },
                                                             { 210, "Large (1.2x)" }, { 231, "Extra Large (1.4x)" },
                                                             { 253, "XXL (2.0x)" } };
    ASSERT_EQ (sizes.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_EQ (sizes[i].id, steps[i].first);
        EXPECT_EQ (sizes[i].text, steps[i].second);
        // 210 is { 20, 0 }, the action for 120 percent, so only that step is ticked.
        EXPECT_EQ (sizes[i].ticked, steps[i].first == 210);
    }

    // 130 % is no step: the five unticked, a separator, and the current size shown, disabled.
    sizes = sizesFor (130);
    ASSERT_EQ (sizes.size(), 7u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FALSE (sizes[i].ticked);
    EXPECT_TRUE (sizes[5].separator);
    EXPECT_EQ (sizes[6].text, "Custom (1.3x)");
    // Shown for information only: -1 does not decode to an action.
    EXPECT_EQ (sizes[6].id, -1);
    EXPECT_FALSE (sizes[6].enabled);
    EXPECT_TRUE (sizes[6].ticked);
}

//==============================================================================
// MIDI learn

TEST (MidiLearnMenu, NoAssignmentsGiveAnEmptyMappedSubmenu)
{
    for (const bool armed : { false, true })
    {
        // The removal callback may be empty here, since there is no assignment whose item could
        // call it.
        const auto menu = buildMidiLearnMenu ({}, armed, {});
        const auto entries = entriesOf (menu);
        ASSERT_EQ (entries.size(), 3u);
        // The trailing space is part of the text. The entry stays enabled even though its submenu
        // has no items.
        EXPECT_EQ (entries[0].text, "Mapped (0) ");
        ASSERT_NE (entries[0].subMenu, nullptr);
        EXPECT_TRUE (entries[0].enabled);
        EXPECT_TRUE (entriesOf (*entries[0].subMenu).empty());
        EXPECT_TRUE (entries[1].separator);
        EXPECT_EQ (entries[2].text, String::fromUTF8 ("MIDI Learn\xe2\x80\xa6"));
        EXPECT_EQ (entries[2].id, 435);
        EXPECT_EQ (entries[2].ticked, armed);
    }
}

TEST (MidiLearnMenu, AssignmentsInMapOrderEachRemovingItself)
{
    LMXMidiMap map;
    // Inserted out of order on purpose, since the menu must follow the order of the map's keys.
    // The value is a parameter index: 2 is "Filter Freq" and 9 is "Output Gain".
    map[{ kMidiController, 74 }] = 2;
    map[{ kMidiNote, 61 }] = 0;
    map[{ kMidiPitchBend, -1 }] = 9;
    map[{ kMidiNote, 60 }] = 5;
    map[{ kMidiController, -3 }] = 1;
    map[{ kMidiOther, 0 }] = 3;
    // Notes 60 and 61 read "C4" and "Db4"; 200 is above the MIDI limit of 127, so its name is left
    // empty but the assignment is still listed and can be removed.
    map[{ kMidiNote, 200 }] = 4;

    std::vector<std::vector<MidiKey>> cleared;
    const auto menu = buildMidiLearnMenu (map, false, [&] (std::vector<MidiKey> keys) { cleared.push_back (keys); });
    const auto entries = entriesOf (menu);
    ASSERT_EQ (entries[0].text, "Mapped (7) ");
    const auto items = entriesOf (*entries[0].subMenu);

    const std::vector<String> expected = {
        "Pitch Bend: Output Gain",   "CC #-3: Filter Type",  "CC #74: Filter Freq", "Note C4: Filter Mix",
        "Note Db4: Master On/Off",   "Note : Filter Resonance", ": Filter Slope",     "Clear All",
    };
    ASSERT_EQ (items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (items[i].text, expected[i]);
        EXPECT_TRUE (items[i].enabled);
        // Assignments are ticked; the last item, "Clear All", is not.
        EXPECT_EQ (items[i].ticked, i + 1 < expected.size());
    }

    // Choosing an item runs its removal; "Clear All" removes every key in map order.
    items[2].item->action();
    items.back().item->action();
    ASSERT_EQ (cleared.size(), 2u);
    EXPECT_EQ (cleared[0], (std::vector<MidiKey> { { kMidiController, 74 } }));
    std::vector<MidiKey> all;
    for (const auto& [key, index] : map)
        all.push_back (key);
    EXPECT_EQ (cleared[1], all);
}

TEST (MidiLearnMenu, AssignmentsToNoParameterOfThisProductAreSkipped)
{
    // A host state can carry any index; the menu must open all the same.
    LMXMidiMap map;
    // 18 and -1 lie outside the product's parameter indices, and 9 is the one valid entry.
    map[{ kMidiController, 1 }] = 18;
    map[{ kMidiController, 2 }] = -1;
    map[{ kMidiController, 7 }] = 9;

    std::vector<MidiKey> cleared;
    PopupMenu menu;
    ASSERT_NO_THROW (menu = buildMidiLearnMenu (map, false, [&] (std::vector<MidiKey> keys) { cleared = keys; }));
    const auto entries = entriesOf (menu);
    EXPECT_EQ (entries[0].text, "Mapped (1) ");
    const auto items = entriesOf (*entries[0].subMenu);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "CC #7: Output Gain");
    EXPECT_EQ (items[1].text, "Clear All");
    items[1].item->action();
    // Only one assignment is listed, but "Clear All" hands over all three keys, so the skipped
    // ones do not stay behind in the map.
    EXPECT_EQ (cleared.size(), 3u);

    // Nothing but foreign entries: an empty list.
    LMXMidiMap foreign;
    foreign[{ kMidiController, 1 }] = 18;
    const auto foreignMenu = buildMidiLearnMenu (foreign, false, {});
    const auto alone = entriesOf (foreignMenu);
    EXPECT_EQ (alone[0].text, "Mapped (0) ");
    // Here even "Clear All" is absent: it appears only when at least one assignment is listed.
    EXPECT_TRUE (entriesOf (*alone[0].subMenu).empty());
}

TEST (MidiLearnMenu, TheProcessorNeverActsOnAnEntryForNoParameter)
{
    // What the state reader keeps, the audio road ignores: a message mapped to index 18 or -1
    // changes nothing.
    const auto parseMap = [] (const char* json) {
        LMXPluginState state;
        XmlElement element (LMXPluginState::kTagName);
        element.setAttribute (LMXPluginState::kMidiMapAttribute, json);
        state.replaceWith (element);
        return state.getMidiMap();
    };
    const auto map = parseMap ("[[[1,1],18],[[1,2],-1],[[1,7],9]]");
    // The reader does not filter indices, so the check has to happen where the map is used.
    ASSERT_EQ (map.size(), 3u);

    LMXAudioProcessor processor;
    ChangesBySample changes;
    for (const int controller : { 1, 2 })
    {
        MidiEvent event;
        event.type = kMidiController;
        event.number = controller;
        event.value = 0.5f;
        EXPECT_FALSE (processor.applyMidiMapping (event, changes, map)) << controller;
    }
    MidiEvent mapped;
    mapped.type = kMidiController;
    mapped.number = 7;
    mapped.value = 0.5f;
    // The control case: same kind of event and same map, but index 9 is a real parameter. It shows
    // that the refusals above come from the index and not from the event.
    EXPECT_TRUE (processor.applyMidiMapping (mapped, changes, map));
}

//==============================================================================
// The context menu

TEST (ContextMenu, OnAParameterItsSectionThenSettingsAndPresets)
{
    ContextMenuContent content;
    content.parameterSection = true;
    content.parameterHeader = "Filter Freq";
    content.lockOffered = true;
    content.lockTicked = true;
    content.presetName = "Init";
    const auto menu = buildContextMenu (std::move (content));

    EXPECT_EQ (textsOf (menu), (std::vector<String> { "[Filter Freq]", "Show in Plugin Manual",
                                                      "Reset to Factory Default Value", "Lock When Switching Presets",
                                                      "---", "[Plugin Settings]", "Copy as URL to Clipboard",
                                                      "Paste From Clipboard", "Reset All to Defaults", "Reset Meters",
                                                      "---", "[Presets]",
                                                      String::fromUTF8 ("Reset to \xe2\x80\x9cInit\xe2\x80\x9d Preset"),
                                                      String::fromUTF8 ("Update \xe2\x80\x9cInit\xe2\x80\x9d Preset"),
                                                      "Create New Preset" }));
    const auto entries = entriesOf (menu);
    // A header carries -1, so it cannot be taken for an action.
    EXPECT_EQ (entries[0].id, -1);
    EXPECT_EQ (entries[1].id, 45);
    EXPECT_EQ (entries[2].id, 36);
    // 300 is { 24, 0 }, the lock item, which is there because lockOffered is set.
    EXPECT_EQ (entries[3].id, 300);
    EXPECT_TRUE (entries[3].ticked);
    EXPECT_EQ (entries[6].id, 1);
    EXPECT_EQ (entries[7].id, 3);
    EXPECT_EQ (entries[8].id, 6);
    EXPECT_EQ (entries[9].id, 10);
    EXPECT_EQ (entries[12].id, 15);
    EXPECT_EQ (entries[13].id, 28);
    EXPECT_EQ (entries[14].id, 21);
}

TEST (ContextMenu, WithoutLockAndWithAPluralReset)
{
    ContextMenuContent content;
    content.parameterSection = true;
    content.parameterHeader = "Master On/Off";
    content.resetPlural = true;
    content.resetEnabled = false;
    const auto menu = buildContextMenu (std::move (content));
    const auto entries = entriesOf (menu);
    EXPECT_EQ (entries[2].text, "Reset to Factory Default Values");
    EXPECT_FALSE (entries[2].enabled);
    // With no lock offered the parameter section is one entry shorter, so its closing separator
    // moves up to index 3.
    EXPECT_TRUE (entries[3].separator);
    for (const auto& e : entries)
        EXPECT_NE (e.text, "Lock When Switching Presets");
}

TEST (ContextMenu, OnTheBackgroundTheGeneralSectionWithItsSubmenus)
{
    ContextMenuContent content;
    content.languageMenuTitle = "Language";
    content.languageMenu = buildLanguageMenu (LMXLanguage::English);
    content.midiLearnMenu = buildMidiLearnMenu ({}, false, {});
    const auto menu = buildContextMenu (std::move (content));

    // JUCE drops the leading separator: the menu starts with the "Plugin Settings" header.
    const auto texts = textsOf (menu);
    EXPECT_EQ (texts.front(), "[Plugin Settings]");
    // The last eight texts hold the whole general section and the manual link, so changes to the
    // settings and presets sections do not disturb this check.
    const std::vector<String> tail (texts.end() - 8, texts.end());
    EXPECT_EQ (tail, (std::vector<String> { "---", "[General]", "Language", "Preferences", "Diagnostics", "MIDI Learn",
                                            "---", "Read Fenwa Manual" }));
    const auto entries = entriesOf (menu);
    EXPECT_EQ (entries.back().id, 378);
    EXPECT_NE (find (entries, "Language").subMenu, nullptr);
    EXPECT_EQ (entriesOf (*find (entries, "Language").subMenu).size(), 10u);
    EXPECT_NE (find (entries, "MIDI Learn").subMenu, nullptr);

    ContextMenuContent withoutLanguages;
    withoutLanguages.offerLanguageMenu = false;
    for (const auto& text : textsOf (buildContextMenu (std::move (withoutLanguages))))
        EXPECT_NE (text, "Language");
}

TEST (ContextMenu, PresetItemsFollowTheModifiedAndFactoryStates)
{
    struct Case
    {
        bool modified, factory;
        bool resetEnabled, updateEnabled;
    };
    // Reset needs a modified preset; update also needs one that is not a factory preset, as those
    // cannot be overwritten. Creating a new preset is possible in all four states.
    const Case cases[] = {
        { true, true, true, false },
        { true, false, true, true },
        { false, false, false, false },
        { false, true, false, false },
    };
    for (const auto& c : cases)
    {
        ContextMenuContent content;
        content.presetName = "Lead";
        content.presetModified = c.modified;
        content.factoryPreset = c.factory;
        const auto menu = buildContextMenu (std::move (content));
        const auto entries = entriesOf (menu);
        // Looks entries up by id because the reset and update texts contain the preset name. It
        // returns a copy, so the result does not depend on the vector.
        const auto at = [&] (int id) {
            for (const auto& e : entries)
                if (e.id == id)
                    return e;
            return Entry {};
        };
        EXPECT_EQ (at (15).enabled, c.resetEnabled);
        EXPECT_EQ (at (28).enabled, c.updateEnabled);
        EXPECT_TRUE (at (21).enabled);
    }
}

TEST (ContextMenu, PasteIsOfferedOnlyForALinkOfThisProduct)
{
    // The address is compared without regard to case, but the parameter names after the question
    // mark are not: "FRQ" is refused where "frq" is accepted. A link without parameters counts
    // too, while the bare product name or another product's link does not.
    const std::pair<const char*, bool> cases[] = {
        { "https://www.example.com/products/fenwa/3.15.0?frq=1000", true },
        { "https://www.example.com/products/fenwa/3.15.0", true },
        { "HTTPS://WWW.EXAMPLE.COM/PRODUCTS/FENWA/3.15.0?frq=1000", true },
        { "fenwa", false },
        { "I love fenwa", false },
        { "https://www.example.com/products/fenwa/3.15.0?FRQ=1000", false },
        { "https://www.example.com/products/other/1.0?frq=1000", false },
        { "Fenwa", false },
        { "", false },
    };
    for (const auto& [text, offered] : cases)
        EXPECT_EQ (clipboardHoldsSettingsLink (text), offered) << text;

    for (const bool offered : { false, true })
    {
        ContextMenuContent content;
        // The menu takes the answer as a flag and does not read the clipboard itself, so both
        // states can be tested without touching it.
        content.pasteEnabled = offered;
        const auto menu = buildContextMenu (std::move (content));
        const auto entries = entriesOf (menu);
        EXPECT_EQ (find (entries, "Paste From Clipboard").enabled, offered);
    }
}
} // namespace
} // namespace juce
