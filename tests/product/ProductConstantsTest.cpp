/*
 * Pins the product's constant tables: layout codes, sketches, toolbar and editor areas, names,
 * paths and languages. Many checks are about how tables agree rather than about single numbers: a
 * bound sketch must lie on its control, toolbar elements inside the area of their row, and
 * neighbouring areas must share edges. Two values are copied while the program is still loading,
 * to show that the tables can already be read by other static initialisers.
 */
#include "product/QVRProduct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
    // Read by a static initialiser of this file: the maps must already be built by then.
    const size_t sketchCountReadAtLoad = kSketchNames.size();
    // Statics of one source file are initialised in the order of their definitions, and the header
    // is included above. Constants defined in a separate source file would have no such order, and
    // this read could meet a map not yet built.
    const int32_t stereoChannelsReadAtLoad = kIntPairMap26.at (1);
}

TEST (ProductConstants, AreBuiltBeforeTheStaticsOfFilesThatIncludeThem)
{
    EXPECT_EQ (sketchCountReadAtLoad, 5u);
    EXPECT_EQ (stereoChannelsReadAtLoad, 2);
}

TEST (ProductConstants, ChannelCountsOfTheLayoutCodes)
{
    EXPECT_EQ (kIntPairMap26.size(), 26u);

    const struct { int32_t code, channels; } cases[] = {
        { -1, -1 }, { 0, 1 }, { 1, 2 }, { 2, 3 }, { 4, 4 }, { 6, 6 }, { 7, 8 }, { 8, 10 },
        { 12, 7 }, { 15, 13 }, { 19, 12 }, { 22, 15 }, { 24, 16 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kIntPairMap26.at (c.code), c.channels) << c.code;

    EXPECT_EQ (kIntPairMap26.count (-2), 0u);
    EXPECT_EQ (kIntPairMap26.count (25), 0u);
    // Together with the size of 26, a first key of -1 and a last key of 24 leave no gap, since the
    // keys of a map are distinct.
    EXPECT_EQ (kIntPairMap26.begin()->first, -1);
    EXPECT_EQ (kIntPairMap26.rbegin()->first, 24);
}

TEST (ProductConstants, SketchDefinitions)
{
    const struct
    {
        int32_t number;
        const char* displayName;
        const char* identifier;
        LMXLayoutRect area;
        int boundParameter;   // -1 = none
        // Read without a validity check below, so every sketch needs one, whether bound to a
        // parameter or not.
        int focusParameter;
        bool meter;
        bool inSidebar;
    } cases[] = {
        { 0, "Mix Indicator", "MixIndicator", { 190, 36, 60, 204 }, 5, 5, false, false },
        { 1, "GR History", "GRHistory", { 250, 36, 126, 56 }, -1, 6, true, false },
        { 2, "Sidechain Meter", "SidechainMeter", { 250, 92, 63, 148 }, 7, 7, true, false },
        { 3, "Output Level", "OutputLevel", { 376, 36, 64, 204 }, 9, 9, true, false },
        { 4, "Sidebar", "Sidebar", { 444, 54, 54, 64 }, -1, 0, false, true },
    };

    ASSERT_EQ (kSketchNames.size(), 5u);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        const auto& info = getSketchInfo (c.number);
        EXPECT_EQ (info.number, c.number);
        EXPECT_STREQ (info.displayName, c.displayName);
        EXPECT_STREQ (info.identifier, c.identifier);
        EXPECT_STREQ (info.manualAnchor, "");
        EXPECT_EQ (info.area, c.area);
        // Validity is compared first and the value read only where one is expected, as an unbound
        // sketch has no parameter to read.
        EXPECT_EQ (info.boundParameter.isValid(), c.boundParameter >= 0);
        if (c.boundParameter >= 0)
        {
            EXPECT_EQ (info.boundParameter.get(), c.boundParameter);
        }
        EXPECT_EQ (info.focusParameter.get(), c.focusParameter);
        EXPECT_EQ (info.isMeter != 0, c.meter);
        EXPECT_EQ (kLayoutRects.sidebar.contains (info.area), c.inSidebar);
        EXPECT_TRUE (info.linkedParameters.empty());
        EXPECT_EQ (info.lightColour, info.darkColour);
    }

    // The meters share the controls' colour: 0, 136, 150 in eight bits.
    EXPECT_EQ (getSketchInfo (2).lightColour, (std::array<float, 3> { 0.0f, 136.0f / 255.0f, 150.0f / 255.0f }));
    EXPECT_EQ (getSketchInfo (4).lightColour, (std::array<float, 3> { 1.0f, 1.0f, 1.0f }));

    // A sketch that lies over a control sits exactly on it.
    for (const auto& [number, info] : kSketchNames)
        if (info.boundParameter.isValid())
        {
            // Only sketches 0, 2 and 3 are bound, to parameters 5, 7 and 9. Moving one of these
            // controls therefore means moving its sketch with it.
            EXPECT_EQ (info.area, kParameterInfoTable.at (static_cast<size_t> (info.boundParameter.get())).bounds) << number;
        }
}

TEST (ProductConstants, MissingSketchNumberThrowsMapAt)
{
    for (const int32_t number : { -1, 5, 100 })
    {
        try
        {
            (void) getSketchInfo (number);
            FAIL() << "no exception for sketch " << number;
        }
        catch (const std::out_of_range& e)
        {
            // The text is compared whole, two spaces included, as libc++ words it; the map of
            // libstdc++ says only "map::at".
            EXPECT_STREQ (e.what(), "map::at:  key not found");
        }
    }
}

TEST (ProductConstants, SidebarTestCountsSharedEdgesAsInside)
{
    const auto& sidebar = kLayoutRects.sidebar;
    // The sidebar spans x 440 to 502 and y 0 to 346, so this is the sidebar itself, touching all
    // four edges.
    EXPECT_TRUE (sidebar.contains ({ 440, 0, 62, 346 }));
    EXPECT_FALSE (sidebar.contains ({ 439.5f, 0, 10, 10 }));
    // 495 + 8 = 503 passes the right edge by one, and 340 + 7 = 347 on the next line passes the
    // bottom by one.
    EXPECT_FALSE (sidebar.contains ({ 495, 0, 8, 10 }));
    EXPECT_FALSE (sidebar.contains ({ 450, 340, 10, 7 }));
}

TEST (ProductConstants, ToolbarElementsLieInTheirRows)
{
    ASSERT_EQ (kToolbarElementLayout.size(), 20u);

    const LMXLayoutRect rowAreas[] = { kLayoutRects.sidebar, kLayoutRects.upperToolbarStrip, kLayoutRects.lowerToolbarStrip };
    for (const auto& [id, element] : kToolbarElementLayout)
    {
        EXPECT_EQ (element.id, id);
        // Asserted rather than expected, because the row indexes the array of three areas below.
        ASSERT_GE (element.row, 0);
        ASSERT_LE (element.row, 2);
        EXPECT_TRUE (rowAreas[element.row].contains (element.area)) << id;
    }

    // The set puts the ids in order whatever container holds them; 20 entries with distinct ids
    // from 0 to 19 leave no gap.
    std::set<int32_t> ids;
    for (const auto& [id, element] : kToolbarElementLayout)
        ids.insert (id);
    EXPECT_EQ (*ids.begin(), 0);
    EXPECT_EQ (*ids.rbegin(), 19);

    const auto& presets = kToolbarElementLayout.at (7);
    EXPECT_EQ (presets.area, (LMXLayoutRect { 85, 294, 266, 30 }));
    EXPECT_EQ (presets.size, 13);
    EXPECT_EQ (kToolbarElementLayout.at (3).size, 62);
}

TEST (ProductConstants, EditorAreasTileTheLayoutSpace)
{
    EXPECT_EQ (kLayoutRects.mainArea, (LMXLayoutRect { 0, 0, 440, 294 }));
    EXPECT_EQ (kLayoutRects.mainAreaSecond, kLayoutRects.mainArea);
    // Neighbours must meet at the same coordinate, 440 and 502 across and 294 down: any difference
    // would be a gap or an overlap. Whole numbers of this size are exact as floats, so plain
    // equality is enough.
    EXPECT_EQ (kLayoutRects.mainArea.right(), kLayoutRects.sidebar.x);
    EXPECT_EQ (kLayoutRects.sidebar.right(), kLayoutRects.advancedPane.x);
    EXPECT_EQ (kLayoutRects.advancedPane.right(), 622.0f);
    EXPECT_EQ (kLayoutRects.mainArea.bottom(), kLayoutRects.upperToolbarStrip.y);
    EXPECT_EQ (kLayoutRects.upperToolbarStrip.bottom(), kLayoutRects.lowerToolbarStrip.y);
    EXPECT_EQ (kLayoutRects.lowerToolbarStrip.bottom(), 346.0f);
}

TEST (ProductConstants, NamesCodesAndVersion)
{
    EXPECT_EQ (kProductName, "Fenwa");
    EXPECT_EQ (kProductVersion, "3.15.0");
    EXPECT_EQ (kPresetFileKey, "FW3X");
    EXPECT_EQ (kProductCode, "0031");

    ASSERT_EQ (kHostDisplayNames.size(), 7u);
    EXPECT_EQ (kHostDisplayNames.front(), "Qvr Fenwa 3");
    // Starts at 1 to compare each name with the one before. Lengths may be equal but never grow,
    // so the first name that fits a length limit is also the longest that does.
    for (size_t i = 1; i < kHostDisplayNames.size(); ++i)
        EXPECT_LE (kHostDisplayNames[i].size(), kHostDisplayNames[i - 1].size()) << kHostDisplayNames[i];
    EXPECT_EQ (kHostDisplayNames.back(), std::string (1, 'F'));
    EXPECT_EQ (kHostDisplayNames[5], "FW");

    EXPECT_EQ (kProductNames.hostDisplayNames, kHostDisplayNames);
    EXPECT_EQ (kProductNames.presetFileKey, kPresetFileKey);

    // The overlay of this version and product.
    EXPECT_NE (kI18nOverlayPath.find ("v" + kProductVersion + "/" + kProductCode + "_"), std::string::npos);
    EXPECT_EQ (kTextVariableFontPath, "/Library/Application Support/Quaverly/.assets/.textv.1");
    EXPECT_EQ (kText2VariableFontPath, "/Library/Application Support/Quaverly/.assets/.text2v.1");
}

TEST (ProductConstants, UUIDIsLowerCaseHexGrouped8_4_4_4_12)
{
    ASSERT_EQ (kProductUUID.size(), 36u);
    for (size_t i = 0; i < kProductUUID.size(); ++i)
    {
        const char c = kProductUUID[i];
        // 32 digits and 4 hyphens make 36 characters; groups of 8, 4, 4 and 4 put the hyphens at
        // 8, 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            EXPECT_EQ (c, '-') << i;
        }
        else
        {
            // The casts are needed because these functions are undefined for negative values other
            // than EOF, which a plain char can have.
            EXPECT_TRUE (std::isxdigit (static_cast<unsigned char> (c)) && ! std::isupper (static_cast<unsigned char> (c))) << i;
        }
    }
}

TEST (ProductConstants, SettingsLinksOfThisProductAreRecognised)
{
    ASSERT_FALSE (kSettingsLinkMarkers.empty());
    // A settings link begins with the product page, so the page must carry a marker.
    const auto pageHasMarker = std::any_of (kSettingsLinkMarkers.begin(), kSettingsLinkMarkers.end(),
                                            [] (const std::string& marker) { return kProductPageURL.find (marker) != std::string::npos; });
    EXPECT_TRUE (pageHasMarker);
    EXPECT_EQ (kManualURL.find ('#'), std::string::npos);
}

TEST (ProductConstants, LanguageLists)
{
    ASSERT_EQ (kAllLanguages.size(), 13u);
    EXPECT_EQ (std::set<int32_t> (kAllLanguages.begin(), kAllLanguages.end()).size(), 13u);
    EXPECT_EQ (kAllLanguages.front(), LMXLanguage::English);
    EXPECT_EQ (kAllLanguages[1], LMXLanguage::Spanish);
    EXPECT_EQ (kAllLanguages[8], LMXLanguage::Hebrew);
    EXPECT_EQ (kAllLanguages.back(), LMXLanguage::NoLanguage);

    // Compared as a sequence, since the order matters as much as the members. The ten codes are 0
    // to 9, each once.
    const std::vector<int32_t> menuOrder { 0, 6, 3, 4, 5, 7, 1, 2, 8, 9 };
    EXPECT_EQ (std::vector<int32_t> (kAvailableLanguages.begin(), kAvailableLanguages.end()), menuOrder);
}

TEST (ProductConstants, SmallTables)
{
    // A set drops repeats, so kNumParameters distinct values are needed: a parameter listed twice
    // cannot make up for one left out.
    EXPECT_EQ (std::set<int32_t> (kTabOrder.begin(), kTabOrder.end()).size(), kNumParameters);

    EXPECT_EQ (kHUDLayout.bounds, LMXLayoutRect {});
    EXPECT_TRUE (kHUDLayout.items.empty());

    ASSERT_EQ (kAAXMeterParameterList.size(), 1u);
    EXPECT_STREQ (kAAXMeterParameterList[0].name, "Gain Reduction");
    EXPECT_EQ (kAAXMeterParameterList[0].meterKind, 2);

    ASSERT_EQ (kLMXFontFamilyNames.size(), 14u);
    EXPECT_STREQ (kLMXFontFamilyNames[0].c_str(), "LMXTextRegular");
    EXPECT_STREQ (kLMXFontFamilyNames[4].c_str(), "LMXNumbers");
    EXPECT_STREQ (kLMXFontFamilyNames[13].c_str(), "LMXTextVariable");
}
