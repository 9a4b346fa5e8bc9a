#pragma once

#include <cstdint>

#include "gui/toolkit/LMXLanguage.h"

/** The user preferences an editor starts from, as plain values.

    The editor reads them once when it is built and passes them on to its components. This is
    the editor's read-only view of the preferences: a stored value that is missing, of another
    type or outside the accepted values reads as the preference's default. Repairing the store,
    writing changes and the preference menus belong to the editor's preference set
    (`LMXUserPrefs`); the only write here is the GPU fallback the editor's construction needs.

    Keys and domains: "AlwaysOpenAdvPane" and "UIScale" in the product's domain, the others in
    the maker-wide domain.

    Threads: message thread (reads touch the preference files).
*/
struct LMXEditorPreferences
{
    /** 1: the advanced pane opens in new instances. */
    int32_t alwaysOpenAdvPane = 0;
    /** 0 off, 1 on, 2 follow the system. */
    int32_t darkMode = 2;
    /** 0 off, 1 on. */
    int32_t metering = 1;
    /** 0 single-click, 1 double-click keyboard entry. */
    int32_t doubleClickKeyEntry = 0;
    int32_t scrolling = 1;
    int32_t tooltips = 1;
    /** Window size in percent. */
    int32_t uiScale = 100;
    LMXLanguage::Language language = LMXLanguage::NoLanguage;
    int32_t hoverMarkers = 1;
    /** 0 standard, 1 coarse. */
    int32_t granularity = 0;
    /** 1 GPU drawing, 0 reduced. */
    int32_t gpuAcceleration = 1;

    /** The eleven values from the preferences store, each falling back to its default. */
    static LMXEditorPreferences read();

    /** Stores the GPU-acceleration value (maker-wide domain) and synchronises the domain. */
    void storeGpuAcceleration (int32_t value);

    /** The stored name of a language ("English", ..., "None"); empty for other values. */
    static const char* languageName (LMXLanguage::Language language) noexcept;
};
