#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LMXUserPrefs.h"
#include "gui/toolkit/LMXLanguage.h"
#include "processor/LMXPluginState.h"

namespace juce
{
/** The editor's popup menus, built from plain values: the context menu, its Language,
    Preferences and MIDI Learn submenus, and the item ids that carry what a chosen item does.

    Every item that has an effect carries one id, the Cantor pair of an action number (1 to 29)
    and an argument; one result handler in the editor decodes it and runs the action. Headers and
    informative items have the id -1. The MIDI assignment items run their own callbacks.

    The menus are built afresh each time one opens, so they always show the stored values.

    Message thread (JUCE's popup menus live there); `menuId` and `decodeMenuId` on any thread.
*/
namespace LMXEditorMenus
{
    //==============================================================================
    // Item ids

    /** What an item does; its value is the action number in the item's id. */
    enum Action : int32_t
    {
        copySettingsLink = 1,
        pasteSettings = 2,
        resetAllToDefaults = 3,
        resetMeters = 4,
        reloadPreset = 5,
        createPreset = 6,
        updatePreset = 7,
        resetParameters = 8,
        showParameterInManual = 9,
        openProductPage = 10,
        setAdvancedPanePreference = 11,
        setKeyboardFocusMode = 12,
        toggleMetering = 13,
        toggleScrolling = 14,
        toggleTooltips = 15,
        setGranularity = 16,
        toggleHoverMarkers = 17,
        windowScale80 = 18,
        windowScale100 = 19,
        windowScale120 = 20,
        windowScale140 = 21,
        windowScale200 = 22,
        setLanguage = 23,
        toggleParameterLock = 24,
        setDarkMode = 25,
        diagnosticsReport = 26,
        openManual = 27,
        setGpuAcceleration = 28,
        toggleMidiLearn = 29
    };

    constexpr int32_t kFirstAction = 1;
    constexpr int32_t kLastAction = 29;

    /** The id of headers and of items that only inform. */
    constexpr int kNoActionId = -1;

    /** The window scales (percent) of actions 18 to 22, in that order. */
    constexpr std::array<int32_t, 5> kWindowScaleSteps { 80, 100, 120, 140, 200 };

    /** An action and its argument, as an item id carries them. */
    struct MenuAction
    {
        int32_t action = 0;
        int32_t argument = 0;

        bool operator== (const MenuAction& other) const noexcept
        {
            return action == other.action && argument == other.argument;
        }
    };

    /** The item id of an action and argument (both 0 or more): the Cantor pair
        (a + g)(a + g + 1) / 2 + g. */
    constexpr int menuId (int32_t action, int32_t argument = 0) noexcept
    {
        const int64_t sum = static_cast<int64_t> (action) + argument;
        return static_cast<int> (sum * (sum + 1) / 2 + argument);
    }

    /** The action and argument of an item id, computed in integers (a floating-point square root
        can land on the wrong diagonal and so run the wrong command). Nothing for an id of 0 or
        less: a dismissed menu, a header. The action may lie outside 1 to 29; callers ignore it. */
    std::optional<MenuAction> decodeMenuId (int id) noexcept;

    /** The window scale of actions 18 to 22, or 0 for any other action. */
    int32_t windowScaleOfAction (int32_t action) noexcept;

    //==============================================================================
    // Submenus

    /** The languages' own names ("English", "Español", "한국어", ...); empty for codes without one. */
    String nativeLanguageName (LMXLanguage::Language language);

    /** One item per offered language, in the offered order, the effective language ticked. */
    PopupMenu buildLanguageMenu (LMXLanguage::Language effectiveLanguage);

    /** Whether the system offers a dark mode that follows it (macOS 10.14 and later, Windows 10
        and later): then dark mode gets an Off/On/Auto submenu, otherwise the single item
        "Enable Dark Mode". Linux offers none. */
    bool systemHasAppearanceSetting();

    /** The preferences: a submenu per multi-valued preference and an item per switch, sorted by
        their texts. `gpuMode` is the GPU setting the open editor was built with; the ticked GPU
        item says " (Reopen to Update)" while it differs. Window sizes above
        `largestWindowScale` (percent; those whose window would not fit the screen) are shown
        but not offered. */
    PopupMenu buildPreferencesMenu (const LMXUserPrefs& prefs, int32_t gpuMode, bool gpuAvailable,
                                    bool darkModeSubmenu = systemHasAppearanceSetting(),
                                    int32_t largestWindowScale = kWindowScaleSteps.back());

    /** Rebuilds the menu with its entries (items and submenus alike, submenus not sorted inside)
        in JUCE's natural order of their texts, ignoring case. */
    void sortEntriesByText (PopupMenu& menu);

    /** A MIDI map key: (message type, number). */
    using MidiKey = std::pair<MidiMessageType, int>;

    /** What a MIDI assignment item names as its source: "Pitch Bend", "CC #74", "Note Db4" (flat
        names, middle C is C4; "Note " alone for a number outside 0 to 127); empty for any other
        type. */
    String midiSourceText (MidiMessageType type, int number);

    /** The MIDI Learn submenu: "Mapped (n) " with one ticked item per assignment ("CC #74: Filter
        Freq") that removes it, and "Clear All" when there are any; then "MIDI Learn…", ticked while
        learning. An assignment to no parameter of this product (a stored index outside 0 to 17)
        is not listed, but "Clear All" removes it with the others. */
    PopupMenu buildMidiLearnMenu (const LMXMidiMap& map, bool midiLearnArmed,
                                  const std::function<void (std::vector<MidiKey>)>& clearAssignments);

    //==============================================================================
    // The context menu

    /** What the context menu shows, found by the editor for one click. */
    struct ContextMenuContent
    {
        /** The parameter section: the parameter's name as header, manual link, reset, lock. */
        bool parameterSection = false;
        String parameterHeader;
        bool resetEnabled = true;
        /** The reset item speaks of several values (an area that stands for several). */
        bool resetPlural = false;
        bool lockOffered = false;
        bool lockTicked = false;

        /** The clipboard holds a settings link of this product. */
        bool pasteEnabled = false;

        /** The current preset's name and state. */
        String presetName;
        bool presetModified = false;
        bool factoryPreset = false;

        /** The general section and its submenus (only without a parameter section). */
        String languageMenuTitle;
        bool offerLanguageMenu = true;
        PopupMenu languageMenu;
        PopupMenu preferencesMenu;
        PopupMenu diagnosticsMenu;
        PopupMenu midiLearnMenu;
    };

    /** Whether a clipboard text may be offered for pasting: exactly the texts the paste
        applies (LMXSettingsLink::parseSettingsURL accepts them). */
    bool clipboardHoldsSettingsLink (const String& clipboardText);

    /** The context menu: the parameter section or the general section around the plug-in
        settings and preset actions. */
    PopupMenu buildContextMenu (ContextMenuContent content);
} // namespace LMXEditorMenus
} // namespace juce
