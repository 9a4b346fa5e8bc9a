#pragma once

#include <cstdint>

/** The ids of the editor's task buttons and toolbar elements: the keys of the element table
    (`kToolbarElementLayout`) and what the editor's element handlers receive. The values are
    those of the table; 1 is not used. */
enum LMTaskButtonId : int32_t
{
    advancedControlsButton = 0,
    pluginOptionsButton = 2,
    currentSettingsButton = 3,
    undoButton = 4,
    redoButton = 5,
    previousPresetButton = 6,
    presetsButton = 7,
    nextPresetButton = 8,
    selectAButton = 9,
    copyABButton = 10,
    selectBButton = 11,
    preferencesButton = 12,
    diagnosticsButton = 13,
    manualButton = 14,
    languageButton = 15,
    settingsLinkButton = 16,
    zoomInButton = 17,
    zoomOutButton = 18,
    midiLearnButton = 19
};
