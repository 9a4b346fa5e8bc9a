// The fourteen font ids: where each typeface comes from and at which settings, the shared text
// fonts installed into the user's data folder on first use, the narrow ids really narrower (in
// single lines and in paragraphs), text styles and the paragraph font collection.

#include "gui/toolkit/LMXFonts.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "gui/toolkit/LMXUserDataFolder.h"
#include "product/QVRProductConstants.h"

#include "TemporaryFolder.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace
{
using namespace juce;
using text_test::axisValue;
using text_test::familyOf;
using text_test::tag;

// The fonts install themselves on first use: this program starts with an empty data folder of
// its own, before any test asks for a font.
class EmptyDataHome : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv ("XDG_DATA_HOME", folder.path().c_str(), 1); }
    static TemporaryFolder folder;
};
TemporaryFolder EmptyDataHome::folder;
[[maybe_unused]] auto* const emptyDataHome = ::testing::AddGlobalTestEnvironment (new EmptyDataHome);

constexpr const char* kLabel = "Filter Frequency 2.00 kHz";
// Shaped advances are whole 1/65536 ems per glyph: widths agree to this relative tolerance.
constexpr double kWidthTolerance = 1e-4;

LMXTextStyle styleOf (LMXFontId id, float size = 14, const std::vector<LMXTextStyle::Coordinate>& coordinates = {})
{
    return LMXTextStyle (id, 0xFF000000, 0, 0xFF000000, 0, size, coordinates);
}

TEST (LMXFontsTest, EachIdHasItsTypefaceAndSettings)
{
    struct Row
    {
        LMXFontId id;
        const char* family;
        float weight; // NaN: a font without axes
        float slant;
        float widthScale;
    };
    const Row rows[] = {
        { 0, "Inter", 600, 0, 0.9f },
        { 1, "Inter", 500, -10, 0.9f },
        { 2, "Inter", 800, 0, 1.0f },
        { 3, "Qvr Numbers Compressed", NAN, NAN, 1 },
        { 4, "Qvr Numbers Compressed", NAN, NAN, 1 },
        { 5, "Qvr Numbers Compressed", NAN, NAN, 1 },
        { 6, "Qvr Plugin Symbols", NAN, NAN, 1 },
        { 7, "Inter", 800, 0, 0.6f },
        { 8, "Inter", 800, 0, 0.5f },
        { 9, "Inter", 500, -10, 0.5f },
        { 10, "Inter", 550, 0, 0.8f },
        { 11, "Inter", 700, 0, 0.5f },
        { 13, "Noto Sans", NAN, NAN, 1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto typeface = getFontTypeface (row.id);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (familyOf (typeface), row.family);
        EXPECT_FLOAT_EQ (typeface->getSyntheticWidthScale(), row.widthScale);
        if (std::isnan (row.weight))
        {
            EXPECT_TRUE (std::isnan (axisValue (typeface, tag ("wght"))));
        }
        else
        {
            EXPECT_FLOAT_EQ (axisValue (typeface, tag ("wght")), row.weight);
            EXPECT_FLOAT_EQ (axisValue (typeface, tag ("slnt")), row.slant);
        }
        // Made once: every request returns the same object.
        EXPECT_EQ (getFontTypeface (row.id)->uniqueID(), typeface->uniqueID());
    }
    // The custom embedded font keeps its own weight axis at its default.
    const auto embed = getFontTypeface (12);
    EXPECT_EQ (familyOf (embed), "Qvr Custom Embed");
    EXPECT_FALSE (std::isnan (axisValue (embed, tag ("wght"))));

    // Ids 3 to 5 share one typeface; any id outside 0..13 is id 0.
    EXPECT_EQ (getFontTypeface (3), getFontTypeface (4));
    EXPECT_EQ (getFontTypeface (5), getFontTypeface (4));
    for (const LMXFontId outside : { -1, 14, 1000, INT_MIN, INT_MAX })
    {
        EXPECT_EQ (getFontTypeface (outside), getFontTypeface (0)) << outside;
        EXPECT_STREQ (getFontFamilyName (outside).c_str(), "LMXTextRegular") << outside;
    }
    EXPECT_STREQ (getFontFamilyName (5).c_str(), "LMXNumbersNarrow");
    EXPECT_STREQ (getFontFamilyName (13).c_str(), "LMXTextVariable");
}

TEST (LMXFontsTest, SharedTextFontsAreInstalledIntoTheDataFolderOnFirstUse)
{
    ASSERT_NE (getFontTypeface (0), nullptr);
    ASSERT_NE (getFontTypeface (13), nullptr);
    const auto first = LMXUserDataFolder::sharedFile (kTextVariableFontPath);
    const auto second = LMXUserDataFolder::sharedFile (kText2VariableFontPath);
    EXPECT_EQ (first, EmptyDataHome::folder.path() / "Quaverly" / ".assets" / ".textv.1");
    EXPECT_EQ (text_test::readBytes (first), text_test::readBytes (QVR_TEXT_FONT_FILE));
    EXPECT_EQ (text_test::readBytes (second), text_test::readBytes (QVR_TEXT2_FONT_FILE));
}

TEST (LMXFontsTest, NarrowIdsAreNarrowerByTheirWidthInRunsAndParagraphs)
{
    // Each narrow id against a sibling of the same weight and slant at another width. Before
    // widths were synthesised, ids 2, 7 and 8 measured the same.
    struct Pair
    {
        LMXFontId narrow;
        LMXTextStyle reference;
        float ratio;
    };
    const Pair pairs[] = {
        { 7, styleOf (2), 60.0f / 100.0f },
        { 8, styleOf (2), 50.0f / 100.0f },
        { 9, styleOf (1), 50.0f / 90.0f },
        { 11, styleOf (2, 14, { { tag ("wght"), 700 } }), 50.0f / 100.0f },
        { 0, styleOf (2, 14, { { tag ("wght"), 600 } }), 90.0f / 100.0f },
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.narrow);
        const auto style = styleOf (pair.narrow);
        const float expected = text_test::runWidth (kLabel, pair.reference) * pair.ratio;
        const float narrow = text_test::runWidth (kLabel, style);
        EXPECT_NEAR (narrow, expected, expected * kWidthTolerance);
        // A paragraph finds the same narrow typeface under the id's family name.
        EXPECT_NEAR (text_test::paragraphWidth (kLabel, style), narrow, narrow * kWidthTolerance);
    }
}

TEST (LMXFontsTest, AxesMoveAdvancesTheRightWay)
{
    const float regular = text_test::runWidth (kLabel, styleOf (0));
    EXPECT_GT (text_test::runWidth (kLabel, styleOf (0, 14, { { tag ("wght"), 900 } })), regular);
    EXPECT_LT (text_test::runWidth (kLabel, styleOf (0, 14, { { tag ("wght"), 300 } })), regular);
    // Widths are absolute: 54 against id 0's own 90 gives 0.6 of the width, and widths below
    // the narrowest width class (50) are taken as 50.
    const float narrower = text_test::runWidth (kLabel, styleOf (0, 14, { { tag ("wdth"), 54 } }));
    EXPECT_NEAR (narrower, regular * 0.6f, regular * kWidthTolerance);
    const float clamped = text_test::runWidth (kLabel, styleOf (0, 14, { { tag ("wdth"), 30 } }));
    EXPECT_NEAR (clamped, regular * 50 / 90, regular * kWidthTolerance);
    // The embedded numbers font has no axes: a width there is synthetic too.
    const float numbers = text_test::runWidth ("12.5", styleOf (4, 18));
    const float condensed = text_test::runWidth ("12.5", styleOf (4, 18, { { tag ("wdth"), 80 } }));
    EXPECT_NEAR (condensed, numbers * 0.8f, numbers * kWidthTolerance);
}

TEST (LMXFontsTest, TextStyleHoldsItsFieldsAndItsFont)
{
    const LMXTextStyle fallback;
    EXPECT_EQ (fallback.fontId, 0);
    EXPECT_EQ (fallback.colour, 0xFF111111u);
    EXPECT_EQ (fallback.justification, 1);
    EXPECT_EQ (fallback.outlineColour, 0xFF111111u);
    EXPECT_EQ (fallback.outlineWidth, 0);
    EXPECT_FLOAT_EQ (fallback.size, 24);
    EXPECT_EQ (fallback.font.getTypeface(), getFontTypeface (0).get());
    EXPECT_FLOAT_EQ (fallback.font.getSize(), 24);

    const LMXTextStyle style (10, 0xFF336699, 2, 0xFF000000, 3, 17.5f);
    EXPECT_EQ (style.fontId, 10);
    EXPECT_EQ (style.colour, 0xFF336699u);
    EXPECT_EQ (style.justification, 2);
    EXPECT_EQ (style.outlineWidth, 3);
    EXPECT_FLOAT_EQ (style.font.getSize(), 17.5f);
    EXPECT_EQ (style.font.getEdging(), SkFont::Edging::kSubpixelAntiAlias);
    EXPECT_EQ (style.font.getHinting(), SkFontHinting::kNone);
    EXPECT_TRUE (style.font.isSubpixel());
    // Shaped directly, id 10 is the text font at weight 550 and width 80.
    EXPECT_FLOAT_EQ (axisValue (style.font.refTypeface(), tag ("wght")), 550);
    EXPECT_FLOAT_EQ (style.font.getTypeface()->getSyntheticWidthScale(), 0.8f);

    // Copies share the typeface.
    const LMXTextStyle copy = style;
    EXPECT_EQ (copy.font.getTypeface(), style.font.getTypeface());

    // Coordinates make a clone; ones that change nothing on a font without axes do not.
    const auto bold = styleOf (0, 14, { { tag ("wght"), 700 } });
    EXPECT_NE (bold.font.getTypeface(), getFontTypeface (0).get());
    EXPECT_FLOAT_EQ (axisValue (bold.font.refTypeface(), tag ("wght")), 700);
    EXPECT_FLOAT_EQ (bold.font.getTypeface()->getSyntheticWidthScale(), 0.9f) << "id 0's width stays";
    EXPECT_EQ (styleOf (4, 14, { { 0, 0.0f } }).font.getTypeface(), getFontTypeface (4).get());
}

TEST (LMXFontsTest, UnreadableFontsGiveNoTypefaceAndNoMessage)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ (makeTypefaceFromData (nullptr, 0), nullptr);
    const char junk[] = "not a font";
    EXPECT_EQ (makeTypefaceFromData (junk, sizeof (junk)), nullptr);
    const auto numbers = text_test::readBytes (QVR_NUMBERS_FONT_FILE);
    EXPECT_EQ (familyOf (makeTypefaceFromData (numbers.data(), numbers.size())), "Qvr Numbers Compressed");

    // A style without a typeface draws in the system's default font.
    auto style = styleOf (4, 20);
    style.font.setTypeface (nullptr);
    LMXTextLayout layout;
    shapeText (layout, "Mix 50", style, { 0, 0 });
    EXPECT_NE (layout.blob, nullptr);
    EXPECT_GT (layout.bounds.width(), 0);
    EXPECT_EQ (::testing::internal::GetCapturedStdout(), "");
}

TEST (LMXFontsTest, TheCollectionKnowsTwelveFamilies)
{
    const auto collection = makeFontCollection();
    for (const LMXFontId id : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13 })
    {
        const auto found = collection->findTypefaces ({ getFontFamilyName (id) }, SkFontStyle());
        ASSERT_FALSE (found.empty()) << id;
        EXPECT_EQ (found.front()->uniqueID(), getFontTypeface (id)->uniqueID()) << id;
    }
    // Ids 10 and 12 are left to the system, which has no such families: paragraphs in them
    // get the system's default font.
    for (const LMXFontId id : { 10, 12 })
    {
        const auto found = collection->findTypefaces ({ getFontFamilyName (id) }, SkFontStyle());
        ASSERT_FALSE (found.empty()) << id;
        EXPECT_NE (found.front()->uniqueID(), getFontTypeface (id)->uniqueID()) << id;
    }
    EXPECT_EQ (getFontCollection(), getFontCollection()) << "one collection for every paragraph";
    // A paragraph in id 14 is set like one in id 0.
    EXPECT_FLOAT_EQ (text_test::paragraphWidth (kLabel, styleOf (14)), text_test::paragraphWidth (kLabel, styleOf (0)));
}

} // namespace
