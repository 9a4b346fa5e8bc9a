// Colour tables and the per-component colour lookup: the component's own colours first, then
// the look-and-feel's palette, then transparent black.

#include "gui/toolkit/LMXColorPalette.h"
#include "gui/toolkit/LMXScaffold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using juce::LMXColorPalette;
using juce::LMXScaffold;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF808080;

TEST (ColorPalette, LookupTable)
{
    // The repeated id keeps its last colour; ids come out sorted.
    const LMXColorPalette palette ({ { 5, kRed }, { 5, kBlue }, { 7, kGreen }, { -3, kGrey } });

    const struct
    {
        // Besides the three ids held, this tries one between them (6), one above all (8) and one
        // below all (-4), the places where a search in a sorted table could go wrong.
        int32_t id;
        std::optional<uint32_t> expected;
    } cases[] = {
        { 5, kBlue }, { 7, kGreen }, { -3, kGrey }, { 6, std::nullopt }, { 8, std::nullopt }, { -4, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (palette.lookup (c.id), c.expected) << "id " << c.id;

    const std::vector<LMXColorPalette::Pair> pairs { { -3, kGrey }, { 5, kBlue }, { 7, kGreen } };
    EXPECT_EQ (palette.toPairs(), pairs) << "each id once, ascending";
}

// replace returns the colour it overwrote. For an id the table lacks it returns nullopt and adds
// nothing, which the second lookup of id 2 confirms.
TEST (ColorPalette, ReplaceChangesOnlyIdsTheTableHolds)
{
    LMXColorPalette palette ({ { 1, kRed } });
    EXPECT_EQ (palette.replace (1, kGreen), std::optional<uint32_t> (kRed));
    EXPECT_EQ (palette.lookup (1), std::optional<uint32_t> (kGreen));
    EXPECT_EQ (palette.replace (2, kGreen), std::nullopt);
    EXPECT_EQ (palette.lookup (2), std::nullopt);
}

// Ids 1 and 2 have a look-and-feel colour and id 3 has none, so each fallback step can be reached.
class ScaffoldColours : public ::testing::Test
{
protected:
    // Declared before the scaffold, which is given its address, so the palette is built first and
    // destroyed last.
    LMXColorPalette lookAndFeelColours { { { 1, kRed }, { 2, kGreen } } };
    LMXScaffold scaffold { juce::LMXLookAndFeelLink { nullptr, &lookAndFeelColours } };
};

TEST_F (ScaffoldColours, OwnColourFirstThenLookAndFeelThenTransparentBlack)
{
    EXPECT_EQ (scaffold.findColour (1), kRed);
    EXPECT_EQ (scaffold.findColour (3), 0u);

    scaffold.setColour (1, kBlue);
    EXPECT_EQ (scaffold.findColour (1), kBlue);
    EXPECT_EQ (scaffold.findColour (2), kGreen) << "other ids still fall back";
    EXPECT_EQ (scaffold.findColour (3), 0u);

    scaffold.setColour (3, kGrey);
    EXPECT_EQ (scaffold.findColour (3), kGrey);
    EXPECT_EQ (scaffold.findColour (1), kBlue) << "adding an id keeps the earlier ones";
}

TEST_F (ScaffoldColours, ChangingAnOwnColourReplacesItInPlaceAndMarksNothingDirty)
{
    // Cleared before the first setColour, so the check at the end covers adding the id as well as
    // changing it.
    scaffold.dirty.store (false);
    scaffold.setColour (1, kBlue);
    // Keeps the table itself, so the later checks can compare pointers: an equal pointer means
    // that no new table was built.
    const auto table = scaffold.paletteOverride.load();

    scaffold.setColour (1, kBlue);
    EXPECT_EQ (scaffold.paletteOverride.load(), table) << "the same colour changes nothing";

    scaffold.setColour (1, kGrey);
    EXPECT_EQ (scaffold.paletteOverride.load(), table) << "a known id is replaced in place";
    EXPECT_EQ (table->lookup (1), std::optional<uint32_t> (kGrey));
    EXPECT_FALSE (scaffold.dirty.load());
}

// The link holds no palette here, so the lookup has to cope with a null one and go straight to 0.
TEST (ScaffoldColoursWithoutLookAndFeel, UnknownIdsAreTransparentBlack)
{
    LMXScaffold scaffold { juce::LMXLookAndFeelLink {} };
    EXPECT_EQ (scaffold.findColour (1), 0u);
    scaffold.setColour (1, kRed);
    EXPECT_EQ (scaffold.findColour (1), kRed);
}

TEST_F (ScaffoldColours, PainterReadsWhileTheMessageThreadSetsColours)
{
    // Render-thread reads race with message-thread additions and in-place changes; every read
    // must be one of the colours ever stored for the id, never a torn or freed table.
    std::atomic<bool> done { false };
    std::atomic<int> wrong { 0 };
    std::thread painter ([&] {
        while (! done.load())
        {
            const uint32_t c = scaffold.findColour (1);
            // Red is the look-and-feel's colour, seen until the first own colour is stored; after
            // that the reads alternate between grey and blue.
            if (c != kRed && c != kBlue && c != kGrey)
                wrong.fetch_add (1);
            const uint32_t other = scaffold.findColour (100);
            // Id 100 is in neither table at first, so 0 is right until the loop's first round adds
            // it as green.
            if (other != 0 && other != kGreen)
                wrong.fetch_add (1);
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        // From the second round on this changes a known id in place, while the next line adds a
        // new id each round, from 100 to 2099. The painter thus meets both kinds of write.
        scaffold.setColour (1, (i % 2) != 0 ? kBlue : kGrey);
        scaffold.setColour (100 + i, kGreen);
    }
    done.store (true);
    painter.join();
    EXPECT_EQ (wrong.load(), 0);
    // The last id added, 100 + 1999: the additions before it and the concurrent reads lost nothing
    // at the end of the table.
    EXPECT_EQ (scaffold.findColour (2099), kGreen);
}
} // namespace
