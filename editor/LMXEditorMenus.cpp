/*
 * Builds the editor's popup menus from the values passed in and turns a chosen menu id back into
 * an action. An item's id packs an action and its argument into one integer, which `decodeMenuId`
 * takes apart again; the MIDI assignment entries run callbacks instead. `buildContextMenu`
 * assembles the top menu and receives its language, preferences, diagnostics and MIDI submenus
 * ready made. Labels, value names and ticks are read from the preferences during building, so a
 * menu shows the state of that moment.
 */
#include "editor/LMXEditorMenus.h"

#include <algorithm>
#include <cmath>

#include "editor/LMXSettingsLink.h"
#include "gui/toolkit/LMXPopupMenu.h"
#include "gui/toolkit/LMXTextHelpers.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRProductConstants.h"

namespace juce::LMXEditorMenus
{
namespace
{
    using Prefs = LMXUserPrefs::Prefs;

    String fromStd (const std::string& text) { return String::fromUTF8 (text.data(), static_cast<int> (text.size())); }

    String labelOf (const LMXUserPrefs& prefs, Prefs id)
    {
        const auto* pref = prefs.find (id);
        return pref != nullptr ? fromStd (pref->getLabel()) : String();
    }

    String valueNameOf (const LMXUserPrefs& prefs, Prefs id, int32_t value)
    {
        const auto* pref = prefs.find (id);
        return pref != nullptr ? fromStd (pref->getNameOfNumber (value)) : String();
    }

    // A preference that is not held reads as 0, so its submenu ticks the entry for value 0, while
    // its label and value names come out empty.
    int32_t valueOf (const LMXUserPrefs& prefs, Prefs id)
    {
        const auto* pref = prefs.find (id);
        return pref != nullptr ? pref->getNumber() : 0;
    }

    /** A two-valued preference's submenu: value 0 and value 1 with the current one ticked. */
    PopupMenu::Item choiceSubmenu (const LMXUserPrefs& prefs, Prefs id, Action action)
    {
        PopupMenu choices;
        const auto current = valueOf (prefs, id);
        for (int32_t value : { 0, 1 })
            choices.addItem (menuId (action, value), valueNameOf (prefs, id, value), true, current == value);

        // The parent item gets no id of its own; only the two choices inside carry one, and it
        // names the value to set rather than asking for a toggle.
        PopupMenu::Item item (labelOf (prefs, id));
        item.subMenu = std::make_unique<PopupMenu> (std::move (choices));
        return item;
    }

    PopupMenu::Item plainItem (int id, const String& text, bool enabled, bool ticked)
    {
        PopupMenu::Item item (text);
        item.itemID = id;
        item.isEnabled = enabled;
        item.isTicked = ticked;
        return item;
    }

    /** A parameter index of this product's table, from a stored (possibly foreign) integer. */
    bool isParameterIndex (int index) noexcept { return index >= 0 && index < static_cast<int> (kNumParameters); }
} // namespace

//==============================================================================
std::optional<MenuAction> decodeMenuId (int id) noexcept
{
    // JUCE reports 0 when a menu is dismissed without a choice, so 0 must not decode to an action.
    if (id <= 0)
        return std::nullopt;

    // The diagonal w is the largest with w (w + 1) / 2 <= id. The square root only gives a
    // first guess; the integer steps below make it exact for every id.
    const int64_t n = id;
    // The arithmetic is 64-bit because w reaches 65535 for the largest ids, and w (w + 1) is then
    // about 4.29 billion, more than a 32-bit int holds.
    auto w = static_cast<int64_t> ((std::sqrt (8.0 * static_cast<double> (n) + 1.0) - 1.0) * 0.5);
    while (w > 0 && w * (w + 1) / 2 > n)
        --w;
    while ((w + 1) * (w + 2) / 2 <= n)
        ++w;

    // The distance from the start of the diagonal is the argument, and the rest of w is the
    // action. Id 351 gives w = 26, since 26 * 27 / 2 = 351, so action 26 with argument 0; id 353
    // lies on the same diagonal and gives action 24 with argument 2.
    const int64_t argument = n - w * (w + 1) / 2;
    return MenuAction { static_cast<int32_t> (w - argument), static_cast<int32_t> (argument) };
}

// Returns 0 for an action that is not a window scale. The scale actions must stay consecutive and
// in the order of `kWindowScaleSteps`, because the offset from `windowScale80` is the table index
// here and `buildPreferencesMenu` forms its ids by the same rule.
int32_t windowScaleOfAction (int32_t action) noexcept
{
    if (action < windowScale80 || action > windowScale200)
        return 0;
    return kWindowScaleSteps[static_cast<size_t> (action - windowScale80)];
}

//==============================================================================
String nativeLanguageName (LMXLanguage::Language language)
{
    // The names are fixed texts, not translated ones, so an entry reads the same whatever language
    // the interface is in.
    switch (language)
    {
        case LMXLanguage::English:            return "English";
        case LMXLanguage::Korean:             return String::fromUTF8 ("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4");
        case LMXLanguage::Japanese:           return String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
        case LMXLanguage::Portuguese:         return String::fromUTF8 ("Portugu\xc3\xaas");
        // The literal is split because a hex escape takes in every hex digit that follows; joined
        // up, the "a" of "ais" would become part of the escape.
        case LMXLanguage::French:             return String::fromUTF8 ("Fran\xc3\xa7" "ais");
        case LMXLanguage::Italian:            return "Italiano";
        case LMXLanguage::Spanish:            return String::fromUTF8 ("Espa\xc3\xb1ol");
        case LMXLanguage::Arabic:
            return String::fromUTF8 ("\xd8\xa7\xd9\x84\xd8\xb9\xd9\x8e\xd8\xb1\xd9\x8e\xd8\xa8\xd9\x90\xd9\x8a\xd9\x8e\xd9\x91\xd8\xa9");
        case LMXLanguage::ChineseSimplified:  return String::fromUTF8 ("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87");
        case LMXLanguage::ChineseTraditional: return String::fromUTF8 ("\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87");
        case LMXLanguage::Asemic:             return "Asemic";
        case LMXLanguage::Hebrew:
            return String::fromUTF8 ("\xd7\xa2\xd6\xb4\xd7\x91\xd6\xb0\xd7\xa8\xd6\xb4\xd7\x99\xd7\xaa");
        case LMXLanguage::NoLanguage:         return "None";
        // A language added to `kAvailableLanguages` needs a case above, or its menu entry has no
        // text.
        default:                              return {};
    }
}

PopupMenu buildLanguageMenu (LMXLanguage::Language effectiveLanguage)
{
    PopupMenu menu;
    for (const auto language : kAvailableLanguages)
        menu.addItem (menuId (setLanguage, static_cast<int32_t> (language)), nativeLanguageName (language), true,
                      language == effectiveLanguage);
    return menu;
}

bool systemHasAppearanceSetting()
{
    // JUCE's value combines a bit for the system family with a version number, so `>=` compares
    // versions within one family. The bare family value carries no version and would compare as
    // the oldest, so it is accepted by a test of its own. Other systems give false.
    const auto os = SystemStats::getOperatingSystemType();
    if ((os & SystemStats::MacOSX) != 0)
        return os == SystemStats::MacOSX || os >= SystemStats::MacOSX_10_14;
    if ((os & SystemStats::Windows) != 0)
        return os == SystemStats::Windows || os >= SystemStats::Windows10;
    return false;
}

void sortEntriesByText (PopupMenu& menu)
{
    // The iterator does not descend into submenus by default, so only the top-level entries are
    // reordered, and each takes its submenu along unchanged.
    std::vector<PopupMenu::Item> entries;
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
        entries.push_back (it.getItem());

    // The natural comparison orders numbers inside the texts by value and, with `false`, ignores
    // case. Entries that compare equal keep the order in which they were added.
    std::stable_sort (entries.begin(), entries.end(), [] (const PopupMenu::Item& a, const PopupMenu::Item& b) {
        return a.text.compareNatural (b.text, false) < 0;
    });

    PopupMenu sorted;
    for (auto& entry : entries)
        sorted.addItem (std::move (entry));
    menu = std::move (sorted);
}

// The blocks below may add their entries in any order, since the finished menu is sorted by the
// text shown. The submenus are not sorted: their values stay in the order given here.
PopupMenu buildPreferencesMenu (const LMXUserPrefs& prefs, int32_t gpuMode, bool gpuAvailable, bool darkModeSubmenu,
                                int32_t largestWindowScale)
{
    PopupMenu menu;

    menu.addItem (choiceSubmenu (prefs, Prefs::AlwaysOpenAdvPane, setAdvancedPanePreference));
    menu.addItem (choiceSubmenu (prefs, Prefs::Granularity, setGranularity));
    menu.addItem (choiceSubmenu (prefs, Prefs::DoubleClickKeyEntry, setKeyboardFocusMode));

    const auto darkMode = valueOf (prefs, Prefs::DarkMode);
    // Value 2 is offered only in the submenu form; the single switch sets nothing but 0 or 1.
    if (darkModeSubmenu)
    {
        PopupMenu modes;
        for (int32_t value : { 0, 1, 2 })
            modes.addItem (menuId (setDarkMode, value), valueNameOf (prefs, Prefs::DarkMode, value), true, darkMode == value);
        PopupMenu::Item item (labelOf (prefs, Prefs::DarkMode));
        item.subMenu = std::make_unique<PopupMenu> (std::move (modes));
        menu.addItem (std::move (item));
    }
    else
    {
        // One switch: "Auto" reads as off, and choosing the item turns dark mode on.
        menu.addItem (plainItem (menuId (setDarkMode, darkMode == 1 ? 0 : 1), "Enable " + labelOf (prefs, Prefs::DarkMode),
                                 true, darkMode == 1));
    }

    // These ids carry no target value, unlike those of the choice submenus: the action itself
    // means a toggle. Any value other than 0 shows a tick.
    for (const auto& [id, action] : { std::pair { Prefs::Metering, toggleMetering }, { Prefs::Scrolling, toggleScrolling },
                                      { Prefs::Tooltips, toggleTooltips }, { Prefs::HoverMarkers, toggleHoverMarkers } })
        menu.addItem (plainItem (menuId (action), labelOf (prefs, id), true, valueOf (prefs, id) != 0));

    {
        const auto gpu = valueOf (prefs, Prefs::GPUAcceleration);
        // Only the preferred entry can get the note, and only while the mode in use differs from
        // it. With the preference at 1 and `gpuMode` 0, entry 1 gets the note and entry 0 stays
        // plain.
        const auto text = [&] (int32_t value) {
            auto name = valueNameOf (prefs, Prefs::GPUAcceleration, value);
            // The drawing path is chosen when the window opens.
            if (gpu == value && gpuMode != value)
                name << " (Reopen to Update)";
            return name;
        };
        PopupMenu modes;
        // Without a usable GPU this entry is greyed out but keeps its tick if it is the stored
        // choice; entry 0 can still be chosen.
        modes.addItem (menuId (setGpuAcceleration, 1), text (1), gpuAvailable, gpu == 1);
        modes.addItem (menuId (setGpuAcceleration, 0), text (0), true, gpu == 0);
        PopupMenu::Item item (labelOf (prefs, Prefs::GPUAcceleration));
        item.subMenu = std::make_unique<PopupMenu> (std::move (modes));
        menu.addItem (std::move (item));
    }

    {
        const auto scale = valueOf (prefs, Prefs::UIScale);
        PopupMenu sizes;
        bool ticked = false;
        // Steps above `largestWindowScale` are listed but greyed out. The stored step is ticked
        // even then, so it still counts as found.
        for (size_t i = 0; i < kWindowScaleSteps.size(); ++i)
        {
            const auto step = kWindowScaleSteps[i];
            ticked = ticked || step == scale;
            sizes.addItem (menuId (windowScale80 + static_cast<int32_t> (i)), valueNameOf (prefs, Prefs::UIScale, step),
                           step <= largestWindowScale, step == scale);
        }
        // A stored scale that is none of the steps gets a line of its own, ticked and disabled, so
        // the submenu still shows the current size.
        if (! ticked)
        {
            sizes.addSeparator();
            sizes.addItem (plainItem (kNoActionId, valueNameOf (prefs, Prefs::UIScale, scale), false, true));
        }
        PopupMenu::Item item (labelOf (prefs, Prefs::UIScale));
        item.subMenu = std::make_unique<PopupMenu> (std::move (sizes));
        menu.addItem (std::move (item));
    }

    sortEntriesByText (menu);
    return menu;
}

//==============================================================================
String midiSourceText (MidiMessageType type, int number)
{
    switch (type)
    {
        case kMidiPitchBend:  return "Pitch Bend";
        case kMidiController: return "CC #" + String (number);
        // The arguments ask for flats, with the octave, counting middle C as octave 4: note 60
        // reads "Note C4" and 61 "Note Db4".
        case kMidiNote:       return "Note " + MidiMessage::getMidiNoteName (number, false, true, 4);
        default: return {};
    }
}

PopupMenu buildMidiLearnMenu (const LMXMidiMap& map, bool midiLearnArmed,
                              const std::function<void (std::vector<MidiKey>)>& clearAssignments)
{
    PopupMenu assignments;
    int listed = 0;
    std::vector<MidiKey> everyKey;

    for (const auto& [key, index] : map)
    {
        // The key is collected before the index is checked, so "Clear All" also passes on the keys
        // of entries that the menu does not list.
        everyKey.push_back (key);

        // A host state may name a parameter this product does not have; the processor never
        // acts on such an entry, and the menu does not offer it.
        if (! isParameterIndex (index))
            continue;

        const auto& record = kParameterInfoTable.at (static_cast<size_t> (index));
        const auto text = midiSourceText (key.first, key.second) + ": " + String::fromUTF8 (record.name);
        // A plain copy is captured because a structured binding cannot be captured before C++20.
        // The callback holds the key itself, not a place in the list, so it still names the right
        // assignment if the map changes while the menu is open.
        const auto keyToClear = key;
        assignments.addItem (text, true, true, [clearAssignments, keyToClear] {
            if (clearAssignments)
                clearAssignments ({ keyToClear });
        });
        ++listed;
    }

    // The callback owns copies of the function and the keys, since it runs after this method has
    // returned. The keys are those present when the menu was built.
    if (listed > 0)
        assignments.addItem ("Clear All", true, false, [clearAssignments, everyKey] {
            if (clearAssignments)
                clearAssignments (everyKey);
        });

    // Enabled even when empty (JUCE's addSubMenu would grey out an empty list): it says how many
    // assignments there are, and that there are none.
    PopupMenu::Item mapped ("Mapped (" + String (listed) + ") ");
    mapped.subMenu = std::make_unique<PopupMenu> (std::move (assignments));
    mapped.isEnabled = true;

    PopupMenu menu;
    menu.addItem (std::move (mapped));
    menu.addSeparator();
    menu.addItem (menuId (toggleMidiLearn), String::fromUTF8 ("MIDI Learn\xe2\x80\xa6"), true, midiLearnArmed);
    return menu;
}

//==============================================================================
bool clipboardHoldsSettingsLink (const String& clipboardText)
{
    // The paste reads the text with the same parser, so the item is enabled exactly when
    // choosing it changes (or confirms) the settings.
    return LMXSettingsLink::parseSettingsURL (clipboardText).has_value();
}

// The content is taken by value because its submenus are moved into the result. A menu with a
// parameter section leaves out the General section, so the submenus are then not used.
PopupMenu buildContextMenu (ContextMenuContent content)
{
    PopupMenu menu;

    if (content.parameterSection)
    {
        LMXPopupMenu::addHeader (menu, content.parameterHeader);
        menu.addItem (menuId (showParameterInManual), "Show in Plugin Manual", true, false);
        menu.addItem (menuId (resetParameters),
                      String ("Reset to Factory Default Value") + (content.resetPlural ? "s" : ""), content.resetEnabled,
                      false);
        if (content.lockOffered)
            menu.addItem (menuId (toggleParameterLock), "Lock When Switching Presets", true, content.lockTicked);
    }

    // JUCE adds no separator to an empty menu, so without a parameter section the menu starts
    // directly with the header.
    menu.addSeparator();
    LMXPopupMenu::addHeader (menu, "Plugin Settings");
    menu.addItem (menuId (copySettingsLink), "Copy as URL to Clipboard");
    menu.addItem (menuId (pasteSettings), "Paste From Clipboard", content.pasteEnabled, false);
    menu.addItem (menuId (resetAllToDefaults), "Reset All to Defaults");
    menu.addItem (menuId (resetMeters), "Reset Meters");

    menu.addSeparator();
    LMXPopupMenu::addHeader (menu, "Presets");
    const auto name = LMXHelpers::quoted (content.presetName);
    // Both items need a modified preset, since otherwise there is nothing to go back from or to
    // store. A factory preset can be reset but not updated.
    menu.addItem (menuId (reloadPreset), "Reset to " + name + " Preset", content.presetModified, false);
    menu.addItem (menuId (updatePreset), "Update " + name + " Preset", content.presetModified && ! content.factoryPreset,
                  false);
    menu.addItem (menuId (createPreset), "Create New Preset");

    if (! content.parameterSection)
    {
        menu.addSeparator();
        LMXPopupMenu::addHeader (menu, "General");
        if (content.offerLanguageMenu)
            menu.addSubMenu (content.languageMenuTitle, std::move (content.languageMenu), true);
        menu.addSubMenu ("Preferences", std::move (content.preferencesMenu), true);
        menu.addSubMenu ("Diagnostics", std::move (content.diagnosticsMenu), true);
        menu.addSubMenu ("MIDI Learn", std::move (content.midiLearnMenu), true);
        menu.addSeparator();
        menu.addItem (menuId (openManual), "Read " + fromStd (kProductName) + " Manual");
    }

    return menu;
}
} // namespace juce::LMXEditorMenus
