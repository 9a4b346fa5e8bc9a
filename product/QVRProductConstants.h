#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gui/controls/LMXHUDControlLayout.h"
#include "gui/sketches/LMXSketchInfo.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/ToolbarElement.h"
#include "product/LMXLayoutRect.h"

/** The product's constants besides the parameter tables: names and codes, links and file
    paths, the layout of the editor's fixed areas, the sketch and toolbar tables, orders and
    language lists.

    Each is defined once for the whole plug-in and built when it is loaded, before any static
    of a file that includes this header; all are read-only afterwards, so any thread may read
    them without locking. None of their initialisers calls a vector operation or reads a static
    of another file.
*/

//==============================================================================
// Names, codes and version

/** The product's name, shown in the context menu, the diagnostics report and the preset dialogs. */
inline const std::string kProductName = "Fenwa";

/** The product's version; written as "InstantiationVersion" into the state of a new instance and
    carried by the settings link and the diagnostics report. */
inline const std::string kProductVersion = "3.15.0";

/** Whether this build has the editor's GPU drawing path (the meters drawn through the OpenGL
    context); the GPU-acceleration preference defaults to it and cannot be on without it. */
inline constexpr bool kGPUAvailable = true;

/** The product's top-level key in the preset files, and its four-character code. */
inline const std::string kPresetFileKey = "FW3X";

/** The product code: shown in the diagnostics report, and the suffix of the product's own
    preferences domain. */
inline const std::string kProductCode = "0031";

/** Alternate display names for narrow host displays, longest first, down to a single letter. */
inline const std::vector<std::string> kHostDisplayNames = { "Qvr Fenwa 3", "Fenwa 3", "Fnw 3", "FW 3", "FW3", "FW", "F" };

/** The identity of the default preset; also the last recorded preset while the state names none. */
inline const std::string kProductUUID = "9f63d42a-f996-4e3e-b774-864235f7b4f1";

/** The product's name constants together. */
struct QVRProductNames
{
    std::vector<std::string> hostDisplayNames;
    std::string productName;
    std::string presetFileKey;
    std::string productCode;
};

inline const QVRProductNames kProductNames { kHostDisplayNames, kProductName, kPresetFileKey, kProductCode };

//==============================================================================
// Links and files

/** The maker's web site and contact address, as the plug-in bundles name them to hosts (the LV2
    description's homepage and mailbox, the VST3 factory's URL and e-mail). The build reads both
    from here (plugin/CMakeLists.txt), so they are written once. */
inline const std::string kMakerWebsiteURL = "https://www.example.com";
inline const std::string kMakerEmail = "mailto:support@example.com";

/** The product's page on the maker's web site. A settings link begins with it, so it must contain
    an entry of kSettingsLinkMarkers. */
inline const std::string kProductPageURL = "https://www.example.com/products/fenwa";

/** The manual for this version; "#" and a parameter's identifier select the parameter's section. */
inline const std::string kManualURL = "https://www.example.com/products/fenwa/manual-3.15.html";

/** Text that marks clipboard content as a settings link of this product. */
inline const std::vector<std::string> kSettingsLinkMarkers = { "fenwa" };

/** The variable text fonts in the maker's shared folder. */
inline const std::string kTextVariableFontPath = "/Library/Application Support/Quaverly/.assets/.textv.1";
inline const std::string kText2VariableFontPath = "/Library/Application Support/Quaverly/.assets/.text2v.1";

/** The optional translation overlay of the drawing data. */
inline const std::string kI18nOverlayPath = "/Library/Application Support/Quaverly/v3.15.0/0031_i18n.gz";

//==============================================================================
// Channel layouts

/** The framework's channel-layout codes (-1 and 0 mono to 24 for 9.1.6) with their channel counts. */
inline constexpr std::array<std::pair<int32_t, int32_t>, 26> kLayoutChannelCounts { {
    { -1, -1 },
    { 0, 1 },    // mono
    { 1, 2 },    // stereo
    { 2, 3 },    // LCR
    { 3, 4 },    // LCRS
    { 4, 4 },    // quadraphonic
    { 5, 5 },    // 5.0
    { 6, 6 },    // 5.1
    { 7, 8 },    // 5.1.2
    { 8, 10 },   // 5.1.4
    { 9, 6 },    // 6.0
    { 10, 7 },   // 6.1
    { 11, 7 },   // 7.0
    { 12, 7 },   // 7.0 SDDS
    { 13, 9 },   // 7.0.2
    { 14, 11 },  // 7.0.4
    { 15, 13 },  // 7.0.6
    { 16, 8 },   // 7.1
    { 17, 8 },   // 7.1 SDDS
    { 18, 10 },  // 7.1.2
    { 19, 12 },  // 7.1.4
    { 20, 14 },  // 7.1.6
    { 21, 13 },  // 9.0.4
    { 22, 15 },  // 9.0.6
    { 23, 14 },  // 9.1.4
    { 24, 16 },  // 9.1.6
} };

/** Channel-layout code -> number of channels of that layout; read when the processor chooses its
    default bus layout. */
inline const std::map<int32_t, int32_t> kIntPairMap26 (kLayoutChannelCounts.begin(), kLayoutChannelCounts.end());

//==============================================================================
// Languages

/** The order in which a stored language name is matched against the languages. */
inline const std::vector<LMXLanguage::Language> kAllLanguages = {
    LMXLanguage::English, LMXLanguage::Spanish, LMXLanguage::Portuguese, LMXLanguage::French,
    LMXLanguage::Italian, LMXLanguage::Korean, LMXLanguage::Japanese, LMXLanguage::Arabic,
    LMXLanguage::Hebrew, LMXLanguage::ChineseSimplified, LMXLanguage::ChineseTraditional,
    LMXLanguage::Asemic, LMXLanguage::NoLanguage
};

/** The languages offered in the language menu, in menu order; the editor shows English for any other. */
inline const std::vector<LMXLanguage::Language> kAvailableLanguages = {
    LMXLanguage::English, LMXLanguage::Spanish, LMXLanguage::Portuguese, LMXLanguage::French,
    LMXLanguage::Italian, LMXLanguage::Arabic, LMXLanguage::Korean, LMXLanguage::Japanese,
    LMXLanguage::ChineseSimplified, LMXLanguage::ChineseTraditional
};

//==============================================================================
// Editor layout

/** The editor's fixed areas in its unscaled 622 by 346 space. */
struct QVREditorLayoutRects
{
    LMXLayoutRect mainArea;
    LMXLayoutRect advancedPane;
    /** A sketch whose area lies wholly inside this (edges included) is a sidebar sketch. */
    LMXLayoutRect sidebar;
    LMXLayoutRect mainAreaSecond;
    LMXLayoutRect upperToolbarStrip;
    LMXLayoutRect lowerToolbarStrip;
};

inline constexpr QVREditorLayoutRects kLayoutRects {
    { 0, 0, 440, 294 },     // main area
    { 502, 0, 120, 346 },   // advanced pane
    { 440, 0, 62, 346 },    // sidebar
    { 0, 0, 440, 294 },     // main area, second
    { 0, 294, 440, 30 },    // upper toolbar strip
    { 0, 324, 440, 22 },    // lower toolbar strip
};

/** The keyboard Tab order of the 18 parameter controls; focus wraps after the last. */
inline const std::vector<int32_t> kTabOrder = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11, 12, 14, 13, 15, 16, 17 };

/** The toolbar and task-button elements in the order they are built. */
inline constexpr std::array<ToolbarElement, 20> kToolbarElements { {
    // id  area                        size row
    { 3,  { 440, 0, 62, 62 },        62, 0 },
    { 2,  { 444, 306, 54, 38 },      46, 0 },
    { 1,  { 451, 264, 40, 40 },      26, 0 },
    { 0,  { 451, 224, 40, 40 },      26, 0 },
    { 4,  { 5, 294, 25, 30 },        13, 1 },
    { 5,  { 30, 294, 25, 30 },       13, 1 },
    { 6,  { 60, 294, 25, 30 },       15, 1 },
    { 7,  { 85, 294, 266, 30 },      13, 1 },
    { 8,  { 351, 294, 25, 30 },      15, 1 },
    { 9,  { 380, 297, 21, 24 },      15, 1 },
    { 10, { 401, 297, 14, 24 },      15, 1 },
    { 11, { 415, 297, 21, 24 },      15, 1 },
    { 12, { 86, 324, 19, 22 },       14, 2 },
    { 13, { 105, 324, 19, 22 },      14, 2 },
    { 14, { 124, 324, 19, 22 },      14, 2 },
    { 16, { 143, 324, 19, 22 },      14, 2 },
    { 15, { 162, 324, 19, 22 },      14, 2 },
    { 19, { 181, 324, 19, 22 },      14, 2 },
    { 18, { 388, 324, 24, 22 },      14, 2 },
    { 17, { 412, 324, 24, 22 },      14, 2 },
} };

std::map<int32_t, ToolbarElement> makeToolbarElementLayout();

/** Element id -> its place, for the toolbars, the task buttons and the editor's menu anchoring. */
inline const std::map<int32_t, ToolbarElement> kToolbarElementLayout = makeToolbarElementLayout();

/** The heads-up read-out: no area and no items in this product. */
inline const juce::LMXHUDControlLayout kHUDLayout {};

//==============================================================================
// Sketches

std::map<int32_t, LMXSketchInfo> makeSketchNames();

/** Sketch number -> the definition of that meter or graph area. */
inline const std::map<int32_t, LMXSketchInfo> kSketchNames = makeSketchNames();

/** The definition of a sketch; a number the table lacks throws std::out_of_range
    ("map::at:  key not found"). */
const LMXSketchInfo& getSketchInfo (int32_t number);

//==============================================================================
// Host meters

/** A meter that the processor publishes as a host meter parameter. */
struct QVRHostMeterParameter
{
    const char* name = nullptr;
    int32_t meterKind = 0;
};

/** Created only under the AAX wrapper; an Audio Unit host never sees it. */
inline const std::vector<QVRHostMeterParameter> kAAXMeterParameterList = { { "Gain Reduction", 2 } };
