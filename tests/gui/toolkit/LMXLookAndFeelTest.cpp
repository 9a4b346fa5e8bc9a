/*
 * Checks the look-and-feel's colours, menu drawing, tooltips and lifetime against expected values
 * written out here. Two colour tables feed the palette tests, and most other expected numbers are
 * literals or come from a paragraph the test lays out itself, so the code under test is not
 * compared with itself. Menu items are drawn into a recording canvas and judged by their draw
 * calls; tooltips are painted into a JUCE image and judged by pixels. The last tests use the
 * shared holder, where the order matters: release, join the thread, then let the message loop run.
 * They rely on nothing else having run that loop in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "product/LMXParameterInfo.h"

#include "support/GuiTestSupport.h"

namespace juce
{
namespace
{

// Adds nothing to the base fixture; it gives these tests a suite of their own and a base for the
// menu drawing fixture further down.
class LookAndFeelTest : public qvr_test::JuceGuiTest
{
};

//==============================================================================
// Colours

struct ColourRow
{
    // Used only in failure messages; the rows are compared by id and colour.
    const char* name;
    int32_t id;
    // ARGB with alpha in the top byte: 0xD9000000 is black at alpha 217 of 255.
    uint32_t light, dark;
};

// The shared colours: the same in both schemes.
const ColourRow baseColours[] = {
    { "dropIndicator", 0x03000001, 0xFF26C6D6, 0xFF26C6D6 },
    { "modalBackdrop", 0x03000002, 0xFF124E54, 0xFF124E54 },
    { "modalGlyph", 0x03000003, 0xF2FFFFFF, 0xF2FFFFFF },
    { "modalFieldText", 0x03000004, 0xBFFFFFFF, 0xBFFFFFFF },
    { "ToggleButton::tick", ToggleButton::tickColourId, 0xFFFFFFFF, 0xFFFFFFFF },
    { "TextEditor::outline", TextEditor::outlineColourId, 0xFF51D1DE, 0xFF51D1DE },
    { "TextEditor::focusedOutline", TextEditor::focusedOutlineColourId, 0xFFFFFFFF, 0xFFFFFFFF },
    { "TextEditor::text", TextEditor::textColourId, 0xFFFFFFFF, 0xFFFFFFFF },
    { "TextEditor::highlight", TextEditor::highlightColourId, 0x6642A1C7, 0x6642A1C7 },
};

// The scheme colours, in the scheme list's order.
const ColourRow schemeColours[] = {
    { "mainText", 0x03000005, 0xD9000000, 0xD9FFFFFF },
    { "shade", 0x03000006, 0xFFF2F2F2, 0xFF0D0D0D },
    { "controlOverlay", 0x0300000B, 0xFFF7F7F7, 0xFF1A1A1A },
    { "selection", 0x03000007, 0x8C99F6FF, 0x8C33ECFF },
    { "panel", 0x03000008, 0xFFF2F2F2, 0xFF393939 },
    { "toolbar", 0x03000009, 0xFFF2F2F2, 0xFF2A2A2A },
    { "PopupMenu::text", PopupMenu::textColourId, 0xD9000000, 0xD9FFFFFF },
    { "PopupMenu::highlightedText", PopupMenu::highlightedTextColourId, 0xD9000000, 0xD9FFFFFF },
    { "PopupMenu::highlightedBackground", PopupMenu::highlightedBackgroundColourId, 0x4C3388FF, 0xA6408FFF },
    { "PopupMenu::background", PopupMenu::backgroundColourId, 0xFFF2F2F2, 0xFF2A2A2A },
    { "TooltipWindow::background", TooltipWindow::backgroundColourId, 0xFFF2F2F2, 0xFF383838 },
    { "TooltipWindow::text", TooltipWindow::textColourId, 0xD9000000, 0xD9FFFFFF },
    { "ScrollBar::track", ScrollBar::trackColourId, 0x26000000, 0x26FFFFFF },
    { "ScrollBar::thumb", ScrollBar::thumbColourId, 0xFF737373, 0xFFA6A6A6 },
};

// Reads each colour through both the palette and JUCE's own table. A scheme change that updated
// only one of them would leave JUCE's widgets and the custom drawing in different themes, and this
// catches it.
void expectColours (const LMXLookAndFeel& lf, bool dark, const char* when)
{
    const auto check = [&] (const auto& rows)
    {
        for (const auto& row : rows)
        {
            const auto expected = dark ? row.dark : row.light;
            EXPECT_EQ (lf.getPaletteColour (row.id), expected) << row.name << " in the palette " << when;
            EXPECT_EQ (lf.findColour (row.id).getARGB(), expected) << row.name << " in JUCE's table " << when;
        }
    };
    // The shared rows hold the same value in both columns, so passing them through the same check
    // also proves that a scheme change leaves them alone.
    check (baseColours);
    check (schemeColours);
}

TEST_F (LookAndFeelTest, LightColoursAtFirstDarkForSchemeOneLightForAnyOther)
{
    LMXLookAndFeel lf;
    // 9 shared colours plus 14 scheme colours make 23; a row added to either table has to be
    // matched in this count and in the one at the end of the test.
    EXPECT_EQ (lf.getPalette().getIds().size(), 23u);
    // A fresh instance reports scheme 2, which is light because only scheme 1 is dark.
    EXPECT_EQ (lf.getColourScheme(), 2);
    expectColours (lf, false, "after construction");

    lf.setColourScheme (1);
    EXPECT_EQ (lf.getColourScheme(), 1);
    expectColours (lf, true, "after scheme 1");

    lf.setColourScheme (0);
    expectColours (lf, false, "after scheme 0");
    // Going back to dark first means the light check that follows cannot pass on colours left over
    // from scheme 0. The same is done before scheme 7.
    lf.setColourScheme (1);
    lf.setColourScheme (2);
    expectColours (lf, false, "after scheme 2");
    lf.setColourScheme (1);
    lf.setColourScheme (7);
    expectColours (lf, false, "after scheme 7");
    // Five further scheme changes have been made by now, so this shows that they overwrite entries
    // and do not append new ones.
    EXPECT_EQ (lf.getPalette().getIds().size(), 23u) << "the palette's ids never change";
}

TEST_F (LookAndFeelTest, ColourListsInTableOrder)
{
    std::vector<LMXColorPalette::Pair> base, light, dark;
    // The last argument picks the list: false for the shared colours, true for the scheme's. The
    // shared list is built with scheme 1 yet compared with the light column below, which works
    // because its two columns are equal.
    LMXLookAndFeel::buildColourList (base, 1, false);
    LMXLookAndFeel::buildColourList (light, 0, true);
    LMXLookAndFeel::buildColourList (dark, 1, true);

    // Must stop the test on a mismatch: the loop runs to the built list's size and uses the same
    // index in the fixed table, so a longer list would read past the table's end.
    ASSERT_EQ (base.size(), std::size (baseColours));
    for (size_t i = 0; i < base.size(); ++i)
        EXPECT_EQ (base[i], LMXColorPalette::Pair (baseColours[i].id, baseColours[i].light)) << baseColours[i].name;

    // Both sizes are checked because the loop below is bounded by the light list but indexes the
    // dark list and the table too.
    ASSERT_EQ (light.size(), std::size (schemeColours));
    ASSERT_EQ (dark.size(), std::size (schemeColours));
    for (size_t i = 0; i < light.size(); ++i)
    {
        EXPECT_EQ (light[i], LMXColorPalette::Pair (schemeColours[i].id, schemeColours[i].light)) << schemeColours[i].name;
        EXPECT_EQ (dark[i], LMXColorPalette::Pair (schemeColours[i].id, schemeColours[i].dark)) << schemeColours[i].name;
    }
}

//==============================================================================
// Control colours

TEST_F (LookAndFeelTest, ControlComponentsAreClampedThenRounded)
{
    // Worked values: 0.5 gives 127.5 and rounds up to 128, 0.001 gives 0.255 and falls to 0, 0.003
    // gives 0.765 and rises to 1. Truncation would fail on the 0.5, 0.003 and 0.999 rows, and a
    // missing clamp would show on -0.2 and 1.3.
    struct Case { float value; uint8 expected; };
    const Case cases[] = {
        { -0.2f, 0 }, { 0.0f, 0 }, { 1.3f, 255 }, { 1.0f, 255 }, { 0.5f, 128 },
        { 0.2f, 51 }, { 0.001f, 0 }, { 0.003f, 1 }, { 0.999f, 255 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LMXLookAndFeel::componentToByte (c.value), c.expected) << c.value;
}

// Recomputes the byte separately from componentToByte, so that an error there is not repeated in
// the expected value.
uint8 expectedByte (float v)
{
    // Clamp, then round to nearest (JUCE's rounding; no record sits on a half).
    return static_cast<uint8> (v <= 0 ? 0 : v >= 1 ? 255 : std::nearbyint (v * 255.0f));
}

TEST_F (LookAndFeelTest, ControlColourFollowsTheScheme)
{
    LMXLookAndFeel lf;
    // The order goes light, dark, light, so the control colours have to follow a change in both
    // directions.
    for (int scheme : { 2, 1, 0 })
    {
        lf.setColourScheme (scheme);
        for (int32_t i = 0; i < 18; ++i)
        {
            // The parameter id is the index into the table; valid ids run from 0 to 17.
            const auto& record = kParameterInfoTable.at (static_cast<size_t> (i));
            const auto& rgb = scheme == 1 ? record.darkColour : record.lightColour;
            const auto c = lf.getControlColour (i);
            EXPECT_EQ (c.getAlpha(), 255) << i;
            EXPECT_EQ (c.getRed(), expectedByte (rgb[0])) << "parameter " << i << " scheme " << scheme;
            EXPECT_EQ (c.getGreen(), expectedByte (rgb[1])) << "parameter " << i << " scheme " << scheme;
            EXPECT_EQ (c.getBlue(), expectedByte (rgb[2])) << "parameter " << i << " scheme " << scheme;
        }
    }

    // The loop above would also pass if every record held the same colour for both themes. This
    // count shows that the scheme makes a visible difference for at least one parameter.
    int differing = 0;
    for (int32_t i = 0; i < 18; ++i)
    {
        lf.setColourScheme (0);
        const auto light = lf.getControlColour (i);
        lf.setColourScheme (1);
        // The comparison yields a bool, which adds 1 for each parameter whose two colours differ.
        differing += light != lf.getControlColour (i);
    }
    EXPECT_GT (differing, 0) << "the themes give different colours";
}

TEST_F (LookAndFeelTest, ControlColourOfANonParameterThrows)
{
    LMXLookAndFeel lf;
    // One past the last id and one below the first; 17 is the highest that must still work.
    EXPECT_THROW (lf.getControlColour (18), std::out_of_range);
    EXPECT_THROW (lf.getControlColour (-1), std::out_of_range);
    EXPECT_NO_THROW (lf.getControlColour (17));
}

//==============================================================================
// Layout caches

LMXTextStyle menuStyle (uint32_t colour, int32_t justification = 0, uint32_t outline = 0xFF111111)
{
    // Font 0 and size 14 are fixed, so two styles made here differ only in colour, justification
    // or outline.
    return LMXTextStyle (0, colour, justification, outline, 0, 14.0f);
}

TEST_F (LookAndFeelTest, LayoutCacheEvictsFirstInFirstOutNotLeastRecentlyUsed)
{
    // The same capacity as the look-and-feel's own menu cache, which a later test checks.
    LMXLookAndFeel::LayoutCache cache (20);
    const auto style = menuStyle (0xFF000000);
    // Fills the cache to exactly its capacity with items 0 to 19, so the next new text must push
    // one out.
    for (int i = 0; i < 20; ++i)
        LMXLookAndFeel::getCachedTextLayout (cache, "item " + std::to_string (i), style);
    EXPECT_EQ (cache.size(), 20u);

    // A hit does not refresh the entry.
    auto& first = LMXLookAndFeel::getCachedTextLayout (cache, "item 0", style);
    // Equal addresses prove a hit: the stored paragraph is returned and no second one is laid out.
    auto& again = LMXLookAndFeel::getCachedTextLayout (cache, "item 0", style);
    EXPECT_EQ (&first, &again);
    EXPECT_EQ (cache.size(), 20u);

    // The 21st text. Under a least-recently-used rule item 0 would survive, having just been read
    // twice, and item 1 would go instead.
    LMXLookAndFeel::getCachedTextLayout (cache, "item 20", style);
    EXPECT_EQ (cache.size(), 20u);
    EXPECT_FALSE (cache.contains ("item 0", style)) << "the oldest goes, though it was just used";
    EXPECT_TRUE (cache.contains ("item 1", style));
    EXPECT_TRUE (cache.contains ("item 20", style));

    // Item 0 now enters as a new entry behind item 20, and item 1, the oldest left, makes room for
    // it.
    LMXLookAndFeel::getCachedTextLayout (cache, "item 0", style);
    EXPECT_FALSE (cache.contains ("item 1", style));
}

TEST_F (LookAndFeelTest, LayoutKeysTellColourAndJustificationButNotOutlineApart)
{
    LMXLookAndFeel::LayoutCache cache (20);
    // Six entries are made in a cache of 20, so nothing is evicted while the addresses of earlier
    // results are being compared.
    auto& normal = LMXLookAndFeel::getCachedTextLayout (cache, "Undo", menuStyle (0xD9000000));
    auto& highlighted = LMXLookAndFeel::getCachedTextLayout (cache, "Undo", menuStyle (0xD9FFFFFF));
    EXPECT_NE (&normal, &highlighted);
    EXPECT_EQ (cache.size(), 2u);

    // Only the outline differs from the first call, so the paragraph laid out with the first
    // outline comes back. Callers that need two outlines for the same text cannot get both from
    // one cache.
    auto& outlined = LMXLookAndFeel::getCachedTextLayout (cache, "Undo", menuStyle (0xD9000000, 0, 0xFFFF0000));
    EXPECT_EQ (&outlined, &normal) << "the outline takes no part in the key";

    // Each of these four calls changes one thing against the first entry: justification, font,
    // size, then a trailing space in the text. With the two colours above that makes 2 + 4 = 6
    // entries.
    LMXLookAndFeel::getCachedTextLayout (cache, "Undo", menuStyle (0xD9000000, 2));
    LMXLookAndFeel::getCachedTextLayout (cache, "Undo", LMXTextStyle (2, 0xD9000000, 0, 0xFF111111, 0, 14.0f));
    LMXLookAndFeel::getCachedTextLayout (cache, "Undo", LMXTextStyle (0, 0xD9000000, 0, 0xFF111111, 0, 15.0f));
    LMXLookAndFeel::getCachedTextLayout (cache, "Undo ", menuStyle (0xD9000000));
    EXPECT_EQ (cache.size(), 6u) << "justification, font, size and text each make a key";
}

TEST_F (LookAndFeelTest, CachedTextIsLaidOutAtThreeHundredUnits)
{
    LMXLookAndFeel::LayoutCache cache (2);
    // One unbroken run with no spaces, far wider than 300 units at size 14, so wrapping has to
    // break inside the word.
    const std::string longText (120, 'W');
    auto& paragraph = LMXLookAndFeel::getCachedTextLayout (cache, longText, menuStyle (0xFF000000));
    ASSERT_TRUE (paragraph.isLaidOut());
    EXPECT_EQ (paragraph.laidOutWidth.get(), 300.0f);
    ASSERT_NE (paragraph.paragraph, nullptr);
    EXPECT_LE (paragraph.paragraph->getLongestLine(), 300.0f);
    EXPECT_GT (paragraph.paragraph->lineNumber(), 1u) << "wraps at 300";
}

//==============================================================================
// Menu item sizes

/** The text's size as the menus lay it out, measured on a paragraph of our own. */
std::pair<int, int> measured (const std::string& text, int32_t font)
{
    // Uses the menus' font size and layout width, since a different width could wrap the text
    // elsewhere and change both numbers. The results are cut to whole units, not rounded, and come
    // back as width, then height.
    LMXParagraph p;
    p.reset (false);
    p.addText (text, LMXTextStyle (font, 0xD9000000, 0, 0xFF111111, 0, 14.0f));
    p.layout (300.0f);
    return { static_cast<int> (p.paragraph->getLongestLine()), static_cast<int> (p.paragraph->getHeight()) };
}

TEST_F (LookAndFeelTest, PopupItemSizes)
{
    LMXLookAndFeel lf;
    const PopupMenu::Options options;
    int w = 0, h = 0;

    // The second argument marks a separator, for which the text is ignored and a fixed size comes
    // back. The 17 is JUCE's standard item height, and none of the heights expected here follow
    // it.
    lf.getIdealPopupMenuItemSizeWithOptions ("Anything at all", true, 17, w, h, options);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 8);

    const auto [undoW, undoH] = measured ("Undo", 0);
    // If the text measured as zero, the width checks below would reduce to the fixed extras and
    // prove little.
    ASSERT_GT (undoW, 0);
    lf.getIdealPopupMenuItemSizeWithOptions ("Undo", false, 17, w, h, options);
    EXPECT_EQ (w, undoW + 34);
    EXPECT_EQ (h, undoH + 4);

    // The minimum width acts as an addend and not as a lower limit: the result is the text's width
    // + 74, even where the text alone is wider than 40.
    lf.getIdealPopupMenuItemSizeWithOptions ("Undo", false, 17, w, h, options.withMinimumWidth (40));
    EXPECT_EQ (w, undoW + 34 + 40) << "without an icon the options' minimum width is added";

    const auto [prefW, prefH] = measured ("Preferences", 0);
    // This text has an icon, so the 30 takes the place of the 40: the width is the text's + 64,
    // not + 104.
    lf.getIdealPopupMenuItemSizeWithOptions ("Preferences", false, 17, w, h, options.withMinimumWidth (40));
    EXPECT_EQ (w, prefW + 34 + 30) << "an icon adds 30 instead";
    EXPECT_EQ (h, prefH + 4);

    const auto [headW, headH] = measured ("Language", 2);
    // Headers are measured in font 2 and get 7 units of extra height where items get 4. The text
    // is one that has an icon as a plain item, so the bare + 34 shows that being a header is what
    // drops it.
    lf.getPopupItemSize ("Language", false, -1, w, h, options, true);
    EXPECT_EQ (w, headW + 34) << "a header gets no icon";
    EXPECT_EQ (h, headH + 7);
}

TEST_F (LookAndFeelTest, MenuItemIcons)
{
    // The rows pin down how strict the match is. Case counts, and one extra letter or a trailing
    // space loses the icon, but "Copy as URL" also matches with more text after it. Renaming a
    // menu entry can therefore silently remove its icon.
    struct Case { const char* text; bool header; const char* glyph; };
    const Case cases[] = {
        { "Language", false, "\uE11C" },
        { "Language", true, "" },
        { "MIDI Learn", false, "\uE120" },
        { "Diagnostics", false, "\uE11E" },
        { "Preferences", false, "\uE104" },
        { "Reset Meters", false, "\uE11F" },
        { "Fenwa Manual", false, "\uE11B" },
        { "Manual", false, "\uE11B" },
        { "Manuals", false, "" },
        { "Copy as URL", false, "\uE11D" },
        { "Copy as URL to the clipboard", false, "\uE11D" },
        { "Copy as UR", false, "" },
        { "copy as url", false, "" },
        { "Language ", false, "" },
        { "", false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LMXLookAndFeel::getMenuItemIcon (c.text, c.header), c.glyph) << "\"" << c.text << "\"";
}

TEST_F (LookAndFeelTest, TextButtonFontIsSevenTenthsOfTheHeight)
{
    LMXLookAndFeel lf;
    TextButton button;
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 20).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 30).getHeight(), 21.0f);
}

//==============================================================================
// Menu item drawing (structure)

class PopupItemDrawing : public LookAndFeelTest
{
protected:
    // Returns the recorded calls in drawing order, which the tests use: a highlight comes first
    // and the item's text last. The canvas reaches to the area's right and bottom edges, so an
    // area that does not start at the origin still fits.
    std::vector<SkDrawCall> draw (const PopupMenu::Item& item, bool highlighted, bool header = false,
                                  Rectangle<int> area = { 0, 0, 200, 24 })
    {
        SkCanvasRecorder recorder (area.getRight(), area.getBottom());
        lf.drawPopupItem (*recorder.canvas(), area, highlighted, item, PopupMenu::Options(), header);
        return recorder.draws();
    }

    // The id is set to a non-zero value because an id of 0 changes the submenu arrow rule tested
    // below.
    static PopupMenu::Item item (const char* text, bool enabled = true)
    {
        PopupMenu::Item i (text);
        i.itemID = 5;
        i.isEnabled = enabled;
        return i;
    }

    // The result points into the vector passed in, so it is valid only while that vector lives; it
    // is null when no text call matches.
    static const SkDrawCall* blobWithText (const std::vector<SkDrawCall>& calls, const std::string& text)
    {
        for (const auto& c : calls)
            if (c.kind == SkDrawCall::Kind::kDrawTextBlob && c.text == text)
                return &c;
        return nullptr;
    }

    static int count (const std::vector<SkDrawCall>& calls, SkDrawCall::Kind kind)
    {
        return static_cast<int> (std::count_if (calls.begin(), calls.end(), [kind] (const auto& c) { return c.kind == kind; }));
    }

    // One instance per test, since gtest builds a new fixture each time. It starts light, and a
    // scheme set in a test stays for that test's later draws.
    LMXLookAndFeel lf;
};

TEST_F (PopupItemDrawing, SeparatorIsOneFaintLineInsetTen)
{
    PopupMenu::Item separator;
    separator.isSeparator = true;

    for (int scheme : { 0, 1 })
    {
        lf.setColourScheme (scheme);
        // The line should run from x = 10 to 120 - 10 = 110.
        const auto calls = draw (separator, false, false, { 0, 0, 120, 8 });
        ASSERT_EQ (calls.size(), 1u);
        const auto& line = calls[0];
        EXPECT_EQ (line.kind, SkDrawCall::Kind::kDrawLine);
        ASSERT_EQ (line.points.size(), 2u);
        EXPECT_TRUE (line.points[0] == SkPoint::Make (10, 5));
        EXPECT_TRUE (line.points[1] == SkPoint::Make (110, 5));
        EXPECT_FLOAT_EQ (line.paint.getStrokeWidth(), 1.0f);
        EXPECT_TRUE (line.paint.isAntiAlias());
        // Black in the light scheme and white in the dark one, both at alpha 38 of 255.
        EXPECT_EQ (line.paint.getColor(), scheme == 1 ? 0x26FFFFFFu : 0x26000000u);
    }
}

TEST_F (PopupItemDrawing, TextColoursAndHighlight)
{
    const auto plain = draw (item ("Undo"), false);
    EXPECT_EQ (count (plain, SkDrawCall::Kind::kDrawRect), 0);
    const auto* text = blobWithText (plain, "");
    ASSERT_FALSE (plain.empty());
    // Stops here if the last call is not the text, because the colour check below reads that call
    // as the text.
    ASSERT_EQ (plain.back().kind, SkDrawCall::Kind::kDrawTextBlob);
    EXPECT_EQ (plain.back().paint.getColor(), 0xD9000000u) << "transparent item colour: the menu text colour";
    (void) text;

    const auto highlighted = draw (item ("Undo"), true);
    // At least a rectangle and a text call are needed; the rectangle must come first or it would
    // cover the text.
    ASSERT_GE (highlighted.size(), 2u);
    EXPECT_EQ (highlighted[0].kind, SkDrawCall::Kind::kDrawRect);
    EXPECT_TRUE (highlighted[0].rect == SkRect::MakeXYWH (1, 1, 198, 22)) << "inset by 1";
    EXPECT_EQ (highlighted[0].paint.getColor(), 0x4C3388FFu);
    EXPECT_EQ (highlighted.back().paint.getColor(), 0xD9000000u);

    // An item colour that is not transparent replaces the menu's text colour.
    auto coloured = item ("Undo");
    coloured.colour = Colour (0xFF336699);
    EXPECT_EQ (draw (coloured, false).back().paint.getColor(), 0xFF336699u);

    // Drawn with the highlight flag set on purpose, to show that being disabled overrides it. Half
    // of alpha 255 is 127.5, which becomes 128 or 0x80, while the item's own red, green and blue
    // are kept.
    auto disabled = item ("Undo", false);
    disabled.colour = Colour (0xFF336699);
    const auto dimmed = draw (disabled, true);
    EXPECT_EQ (count (dimmed, SkDrawCall::Kind::kDrawRect), 0) << "a disabled item is never highlighted";
    EXPECT_EQ (dimmed.back().paint.getColor(), 0x80336699u) << "half alpha";
}

TEST_F (PopupItemDrawing, TickArrowIconAndTextPlaces)
{
    // One item that has everything at once: a tick, an icon (through its text) and a submenu
    // arrow, so their positions can be compared within a single drawing.
    auto ticked = item ("Preferences");
    ticked.isTicked = true;
    ticked.subMenu = std::make_unique<PopupMenu>();
    ticked.subMenu->addItem (1, "Inner");

    const auto calls = draw (ticked, false);
    const auto* tick = blobWithText (calls, "\u2714");
    const auto* arrow = blobWithText (calls, "\uE238");
    const auto* icon = blobWithText (calls, "\uE104");
    // The three pointers are dereferenced below, so a missing glyph has to end the test here.
    ASSERT_NE (tick, nullptr);
    ASSERT_NE (arrow, nullptr);
    ASSERT_NE (icon, nullptr);
    EXPECT_EQ (tick->paint.getColor(), 0xD9000000u);
    // Alpha 0xD9 is 217; 217 x 0.75 = 162.75, rounded to 163 or 0xA3.
    EXPECT_EQ (icon->paint.getColor(), 0xA3000000u) << "the icon at 0.75 of the ink's alpha";

    // Area 200 wide: r = (1, 1, 198, 22), margin 5, left 6, tick column 14, text at 20.
    const auto& textCall = calls.back();
    EXPECT_TRUE (textCall.origin == SkPoint::Make (20, 2));
    // The tick is centred in its column, from left - 2 = 4 to left + 14 - 2 = 18.
    EXPECT_NEAR (tick->deviceBounds().centerX(), 11.0f, 1.5f);
    // The icon and the arrow share the right-hand side of the item, so their order is checked to
    // make sure that they do not swap.
    EXPECT_GT (arrow->deviceBounds().left(), icon->deviceBounds().left()) << "the arrow sits right of the icon";
    // The item's inner area ends at 1 + 198 = 199; the extra half unit allows for the glyph's
    // bounds.
    EXPECT_LE (arrow->deviceBounds().right(), 199.5f);

    const auto header = draw (item ("Language"), false, true);
    EXPECT_EQ (blobWithText (header, "\uE11C"), nullptr) << "no icon on a header";
    ASSERT_FALSE (header.empty());
    // The header's narrower column of 4 puts its text at 6 + 4 = 10, against 6 + 14 = 20 for an
    // item.
    EXPECT_TRUE (header.back().origin == SkPoint::Make (10, 4)) << "tick column of 4, 4 units down";
}

TEST_F (PopupItemDrawing, SubmenuArrowRules)
{
    // A submenu holding only separators gets no arrow if the item has an id of its own, but an
    // item with id 0 gets one regardless.
    struct Case { int itemID; bool withItem; bool arrow; };
    const Case cases[] = { { 5, true, true }, { 5, false, false }, { 0, false, true } };
    for (const auto& c : cases)
    {
        auto i = item ("More");
        i.itemID = c.itemID;
        i.subMenu = std::make_unique<PopupMenu>();
        i.subMenu->addSeparator();
        if (c.withItem)
            i.subMenu->addItem (1, "Inner");
        // The drawn calls are a temporary, so the returned pointer is compared with null inside
        // the same expression and not kept.
        EXPECT_EQ (blobWithText (draw (i, false), "\uE238") != nullptr, c.arrow)
            << "id " << c.itemID << (c.withItem ? " with an item" : " only separators");
    }
}

//==============================================================================
// Tooltips

TEST_F (LookAndFeelTest, TooltipPlacement)
{
    struct Case
    {
        const char* what;
        // Already in scaled units, unlike the area: at 200 % the pointer stays at 450 while the
        // area's width of 1000 becomes 500.
        Point<int> pointer;
        Rectangle<int> area;
        int scale;
        // The tip goes 8 right of and 18 below the pointer. If it would cross the right edge it
        // flips to the left: 950 + 8 + 100 passes 1000, so x is 950 - 100 - 8 = 842. Crossing the
        // bottom does the same upwards: 790 + 18 + 20 passes 800, so y is 790 - 20 - 8 = 762.
        // Touching the edge still fits, as 892 + 8 + 100 = 1000 shows.
        Rectangle<int> expected;
    };
    const int w = 100, h = 20;
    const Rectangle<int> screen (0, 0, 1000, 800);
    // In the last row the area becomes (640, 0, 640, 512), its origin scaled as well. The pointer
    // at 600 lies left of it and is clamped to 640, which gives x = 648.
    const Case cases[] = {
        { "below right", { 100, 100 }, screen, 100, { 108, 118, w, h } },
        { "near the right edge", { 950, 100 }, screen, 100, { 842, 118, w, h } },
        { "near the bottom edge", { 100, 790 }, screen, 100, { 108, 762, w, h } },
        { "near both", { 950, 790 }, screen, 100, { 842, 762, w, h } },
        { "exactly fits on the right", { 892, 100 }, screen, 100, { 900, 118, w, h } },
        { "pointer beyond the area is clamped", { 1200, 100 }, screen, 100, { 892, 118, w, h } },
        { "200 %: the area is halved", { 450, 100 }, screen, 200, { 342, 118, w, h } },
        { "200 %: the same point at 100 % fits", { 450, 100 }, screen, 100, { 458, 118, w, h } },
        { "200 %: a second display's area", { 600, 10 }, { 1280, 0, 1280, 1024 }, 200, { 648, 28, w, h } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LMXLookAndFeel::placeTooltip (w, h, c.pointer, c.area, c.scale), c.expected) << c.what;

    // 300 %: (1, 1, 999, 799) becomes (0, 0) to (334, 267), rounded outwards, so a tip whose
    // right edge lands on 334 still fits.
    EXPECT_EQ (LMXLookAndFeel::placeTooltip (96, 20, { 230, 100 }, { 1, 1, 999, 799 }, 300),
               Rectangle<int> (238, 118, 96, 20));
}

TEST_F (LookAndFeelTest, TooltipBoundsMeasureTheTextAndUseTheScale)
{
    LMXLookAndFeel lf;
    LMXParagraph p;
    p.reset (false);
    p.addText ("Filter Freq", LMXTextStyle (0, 0, 0, 0xFF111111, 0, 14.0f));
    p.layout (300.0f);
    // The tip is the text plus 10 units in width and 2 in height.
    const auto w = static_cast<int> (p.paragraph->getLongestLine() + 10.0f);
    const auto h = static_cast<int> (p.paragraph->getHeight() + 2.0f);

    EXPECT_EQ (lf.getTooltipBounds ("Filter Freq", { 100, 100 }, { 0, 0, 1000, 800 }), Rectangle<int> (108, 118, w, h));
    // The area is now 500 wide, and 450 + 8 + the tip's width passes that, so the tip flips to the
    // pointer's left.
    lf.setUIScalePercent (200);
    EXPECT_EQ (lf.getTooltipBounds ("Filter Freq", { 450, 100 }, { 0, 0, 1000, 800 }).getX(), 450 - w - 8);
}

TEST_F (LookAndFeelTest, TooltipsTakeTwoCacheEntries)
{
    LMXLookAndFeel lf;
    // Measuring uses colour 0 and drawing uses the theme's text colour. Colour is part of the
    // cache key, so one tip needs two entries, exactly the capacity checked below; a smaller cache
    // would lay the text out again each time.
    lf.getTooltipBounds ("Dismiss", { 0, 0 }, { 0, 0, 1000, 800 });
    EXPECT_TRUE (lf.getTooltipLayouts().contains ("Dismiss", LMXTextStyle (0, 0, 0, 0xFF111111, 0, 14.0f)))
        << "measured in colour 0";

    Image image (Image::ARGB, 80, 24, true);
    Graphics g (image);
    lf.drawTooltip (g, "Dismiss", 80, 24);
    EXPECT_TRUE (lf.getTooltipLayouts().contains ("Dismiss", LMXTextStyle (0, 0xD9000000, 0, 0xFF111111, 0, 14.0f)))
        << "drawn in the tooltip text colour";
    EXPECT_EQ (lf.getTooltipLayouts().size(), 2u);
    EXPECT_EQ (lf.getTooltipLayouts().getCapacity(), 2);
    EXPECT_EQ (lf.getMenuLayouts().getCapacity(), 20);
}

TEST_F (LookAndFeelTest, TooltipDrawsItsBackgroundAndText)
{
    for (int scheme : { 0, 1 })
    {
        LMXLookAndFeel lf;
        lf.setColourScheme (scheme);
        Image image (Image::ARGB, 120, 24, true);
        {
            // The inner block ends the Graphics object before any pixel is read, so the drawing is
            // complete by then.
            Graphics g (image);
            lf.drawTooltip (g, "Dismiss", 120, 24);
        }
        const auto background = scheme == 1 ? 0xFF383838u : 0xFFF2F2F2u;
        EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), background) << scheme;
        // Close to the bottom right corner, so the background has to fill the whole tip and not
        // just the part behind the text.
        EXPECT_EQ (image.getPixelAt (118, 22).getARGB(), background) << "nothing past the text " << scheme;

        // Counts any pixel that differs from the background, including the soft edges of the
        // letters, so the check does not depend on exact glyph shapes.
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x)
                ink += image.getPixelAt (x, y).getARGB() != background;
        EXPECT_GT (ink, 20) << "the text is drawn " << scheme;
    }
}

//==============================================================================
// The shared holder

using SharedLookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>;

TEST_F (LookAndFeelTest, WrapperIsJucesDefaultWhileItLives)
{
    {
        // The only owner, held inside this block so that the closing brace destroys the wrapper on
        // the message thread.
        auto shared = SharedLookAndFeel::get();
        EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), &shared->lookAndFeel);
        EXPECT_EQ (SharedLookAndFeel::get(), shared) << "one instance while one lives";

        // Both settings are moved off their defaults, so the checks at the end can tell a new
        // instance from one that was kept.
        shared->lookAndFeel.setColourScheme (1);
        shared->lookAndFeel.setUIScalePercent (200);
    }
    // JUCE supplies a default of its own when none is set, so the check is on the type and not for
    // null.
    EXPECT_EQ (dynamic_cast<LMXLookAndFeel*> (&LookAndFeel::getDefaultLookAndFeel()), nullptr)
        << "JUCE is left without a custom default";

    auto fresh = SharedLookAndFeel::get();
    // Scheme 2, 100 % and the light menu background are the starting values; nothing carries over
    // from the instance that was destroyed.
    EXPECT_EQ (fresh->lookAndFeel.getColourScheme(), 2);
    EXPECT_EQ (fresh->lookAndFeel.getUIScalePercent(), 100);
    EXPECT_EQ (fresh->lookAndFeel.getPaletteColour (PopupMenu::backgroundColourId), 0xFFF2F2F2u);
}

TEST_F (LookAndFeelTest, LastReleaseOnAnotherThreadDestroysOnTheMessageThread)
{
    auto shared = SharedLookAndFeel::get();
    // Observes the object without owning it and turns null on destruction, so the test can see
    // when that happens without delaying it.
    WeakReference<LookAndFeel> watch (&shared->lookAndFeel);

    // Ownership moves into the thread, which makes its reset the last release. The lambda is
    // mutable because the reset changes the captured pointer.
    std::thread renderThread ([owned = std::move (shared)]() mutable { owned.reset(); });
    renderThread.join();
    // After the join the release has certainly happened, yet the object must still exist: its
    // destruction is handed to the message thread, which is busy running this test.
    EXPECT_NE (watch.get(), nullptr) << "not destroyed on the releasing thread";

    EXPECT_TRUE (qvr_test::waitUntil ([&] { return watch.get() == nullptr; })) << "destroyed by the message loop";
}

TEST_F (LookAndFeelTest, LateReleaseLeavesANewerDefaultAlone)
{
    auto old = SharedLookAndFeel::get();
    WeakReference<LookAndFeel> watchOld (&old->lookAndFeel);
    std::thread renderThread ([owned = std::move (old)]() mutable { owned.reset(); });
    renderThread.join();

    // The old one waits for the message loop; an editor opening meanwhile gets a new one.
    auto current = SharedLookAndFeel::get();
    // The old instance is still waiting to be destroyed, so the holder must not hand it out again;
    // the new one has its own address.
    ASSERT_NE (&current->lookAndFeel, watchOld.get());
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), &current->lookAndFeel);

    ASSERT_TRUE (qvr_test::waitUntil ([&] { return watchOld.get() == nullptr; }));
    // Checked only after the old instance is really gone. If its destruction cleared JUCE's
    // default without looking at whose it was, the open editor would lose its look here.
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), &current->lookAndFeel)
        << "the late release must not take the default away from the live instance";
}

} // namespace
} // namespace juce
