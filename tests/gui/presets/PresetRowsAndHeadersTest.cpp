// Rows and section headers of the preset list: the row's text and its layout cache, the
// selected row's fill and bar, the default preset's star, the header's gradient, lines and
// title, opening and closing, and the mouse: selection, the menu on the right button, and
// reordering by dragging with the drop arithmetic.

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresetPanelTestSupport.h"
#include "gui/presets/LMXPresetComponent.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextLine.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "presets/LMXPresetFileUpdate.h"
#include "toolkit/WidgetTestSupport.h"

#include "platform/skia/paragraph/Paragraph.h"

using namespace juce;
using namespace preset_panel_test;

namespace
{
constexpr int kWidth = 440;

class RowsAndHeaders : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        if (IsSkipped())
            return;
        // The user section open too, beside the current preset's.
        controller->setSectionExpanded (0, true);
        build();
    }

    void build()
    {
        list = std::make_shared<LMXPresetComponent> (controller);
        list->layoutSections (kWidth);
    }

    LMXHeaderElement& header (size_t section) { return *list->getHeaders().at (section); }
    LMXPresetElement& row (size_t section, size_t index) { return *header (section).getRows().at (index); }

    uint32_t colour (int32_t id) const { return lookAndFeel->lookAndFeel.getPaletteColour (id); }

    /** A press, a drag to dy units below the press, and optionally the release, on a row. */
    void press (LMXPresetElement& r, ModifierKeys mods = ModifierKeys (ModifierKeys::leftButtonModifier))
    {
        r.mouseDown (mouseEvent (r, { 50, 5 }, { 50, 5 }, mods));
    }

    void dragBy (LMXPresetElement& r, int dy) { r.mouseDrag (mouseEvent (r, { 50.0f, 5.0f + (float) dy }, { 50, 5 }, {}, true)); }
    void releaseAfter (LMXPresetElement& r, int dy) { r.mouseUp (mouseEvent (r, { 50.0f, 5.0f + (float) dy }, { 50, 5 }, {}, dy != 0)); }

    std::shared_ptr<LMXPresetComponent> list;
};

//==============================================================================
TEST_F (RowsAndHeaders, RowTextIsTheNameThenAThinSpaceDashAndTheNoteInFainterItalics)
{
    auto& alpha = row (0, 0);
    ASSERT_EQ (alpha.getRecord().name, "Alpha");
    const auto text = colour (mainTextColourId);

    const auto paragraph = alpha.painter->paragraph.load();
    ASSERT_NE (paragraph, nullptr);
    EXPECT_FLOAT_EQ (paragraph->laidOutWidth.get(), (float) (kWidth - 8 - 28)) << "room for the star and the scroll bar";
    EXPECT_EQ (alpha.getHeight(), (int) paragraph->paragraph->getHeight() + 3);

    const auto blobs = widget_test::drawsOf (widget_test::recordFrame (alpha), SkDrawCall::Kind::kDrawTextBlob);
    ASSERT_EQ (blobs.size(), 3u);
    EXPECT_TRUE (shows (blobs[0], "Alpha"));
    EXPECT_EQ (glyphsOf (blobs[1]).size(), 3u) << "thin space, en dash, thin space";
    EXPECT_TRUE (shows (blobs[2], "Warm pad"));
    EXPECT_EQ (blobs[0].paint.getColor(), text);
    EXPECT_EQ (blobs[1].paint.getColor(), (text & 0x00FFFFFFu) | 0x40000000u);
    EXPECT_EQ (blobs[2].paint.getColor(), (text & 0x00FFFFFFu) | 0x80000000u);
    for (const auto& blob : blobs)
        EXPECT_EQ (blob.origin, SkPoint::Make (28.0f, 1.25f));

    // The name upright, the note in the italic face, at 14.
    const auto typefaceOf = [] (const SkDrawCall& call) { return call.blob->runs().front()->font.getTypeface(); };
    const LMXTextStyle regular (LMXFontIds::textRegular, text, 0, 0xFF111111u, 0, 14.0f);
    const LMXTextStyle italic (LMXFontIds::textItalic, text, 0, 0xFF111111u, 0, 14.0f);
    EXPECT_NE (regular.font.getTypeface(), italic.font.getTypeface());
    EXPECT_EQ (typefaceOf (blobs[0]), regular.font.getTypeface());
    EXPECT_EQ (typefaceOf (blobs[2]), italic.font.getTypeface());
    EXPECT_EQ (blobs[2].blob->runs().front()->font.getSize(), 14.0f);

    // Without a note, only the name.
    const auto beta = widget_test::drawsOf (widget_test::recordFrame (row (0, 1)), SkDrawCall::Kind::kDrawTextBlob);
    ASSERT_EQ (beta.size(), 1u);
    EXPECT_TRUE (shows (beta[0], "Beta"));
}

TEST_F (RowsAndHeaders, RowsShapeTheirTextOnlyForANewWidthAndLongTextMakesThemTaller)
{
    auto& beta = row (0, 1);
    const auto first = beta.painter->paragraph.load();
    list->layoutSections (kWidth);
    EXPECT_EQ (beta.painter->paragraph.load(), first) << "same width: no new layout";

    list->layoutSections (300);
    EXPECT_NE (beta.painter->paragraph.load(), first);
    EXPECT_EQ (beta.getWidth(), 300);

    LMXPresetRecord longOne = beta.getRecord();
    longOne.note = "a note long enough to need a second line in a row this narrow, and then some more";
    LMXPresetElement wrapped (controller, longOne, 1);
    const int oneLine = beta.layoutForWidth (200);
    EXPECT_GT (wrapped.layoutForWidth (200), oneLine + 10);
}

TEST_F (RowsAndHeaders, TheSelectedRowIsFilledWithABarAtFiveSixthsAndTheDefaultHasItsStar)
{
    ASSERT_EQ (controller->getCurrentPreset().get(), at ("Init"));
    auto& init = row (1, 0);
    const auto selection = colour (selectionColourId);
    const auto bar = [selection] {
        uint32_t argb = 0xFF000000u;
        for (int shift : { 16, 8, 0 })
            argb |= (uint32_t) ((float) ((selection >> shift) & 0xFFu) * 0.8333333f) << shift;
        return argb;
    }();

    const auto calls = widget_test::recordFrame (init);
    const auto rects = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawRect);
    ASSERT_EQ (rects.size(), 2u);
    EXPECT_EQ (rects[0].rect, SkRect::MakeWH ((float) kWidth, (float) init.getHeight()));
    EXPECT_EQ (rects[0].paint.getColor(), selection);
    EXPECT_EQ (rects[1].rect, SkRect::MakeWH (4.0f, (float) init.getHeight()));
    EXPECT_EQ (rects[1].paint.getColor(), bar);

    // The star of the default preset, in the text colour, centred in (4, 0)-(28, 20).
    const auto blobs = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob);
    ASSERT_EQ (blobs.size(), 2u);
    EXPECT_TRUE (shows (blobs[0], "\xEE\xA4\x87"));
    EXPECT_EQ (blobs[0].paint.getColor(), colour (mainTextColourId));
    EXPECT_NEAR (centreOf (blobs[0], "\xEE\xA4\x87"), 16.0f, 0.5f);

    // Another row: neither fill nor star. Selecting it moves the fill, not the star.
    auto& alpha = row (0, 0);
    EXPECT_TRUE (widget_test::drawsOf (widget_test::recordFrame (alpha), SkDrawCall::Kind::kDrawRect).empty());
    ASSERT_TRUE (controller->selectPreset (at ("Alpha"), true, true));
    EXPECT_EQ (widget_test::drawsOf (widget_test::recordFrame (alpha), SkDrawCall::Kind::kDrawRect).size(), 2u);
    EXPECT_TRUE (widget_test::drawsOf (widget_test::recordFrame (init), SkDrawCall::Kind::kDrawRect).empty());
    EXPECT_EQ (widget_test::drawsOf (widget_test::recordFrame (init), SkDrawCall::Kind::kDrawTextBlob).size(), 2u)
        << "the default keeps its star when another row is selected";
}

TEST_F (RowsAndHeaders, HeaderGradientAndLinesFollowTheSchemeAndTheSectionsState)
{
    // shade(c, k) = c x k (light) or 255 - (255 - c) x k (dark), truncated, on the panel grey
    // 0xF2 (light) or 0x39 (dark): 1/1.1, 1/1.15 and 0.8.
    const struct
    {
        int scheme;
        uint8_t top, bottom, line;
    } rows[] = { { 0, 219, 210, 193 }, { 1, 75, 82, 96 } };

    for (const auto& expected : rows)
    {
        lookAndFeel->lookAndFeel.setColourScheme (expected.scheme);
        auto& user = header (0);   // open, not the last section
        auto& keys = header (2);   // closed, the last section
        ASSERT_TRUE (user.isExpanded());
        ASSERT_FALSE (keys.isExpanded());

        const auto grey = [] (uint8_t v) { return 0xFF000000u | (uint32_t) v << 16 | (uint32_t) v << 8 | v; };
        const auto calls = widget_test::recordFrame (user);
        const auto rects = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawRect);
        ASSERT_EQ (rects.size(), 3u) << expected.scheme;

        SkShader::LinearGradientInfo gradient;
        ASSERT_NE (rects[0].paint.getShader(), nullptr);
        ASSERT_TRUE (rects[0].paint.getShader()->asLinearGradient (&gradient));
        EXPECT_EQ (rects[0].rect, SkRect::MakeWH ((float) kWidth, 20.0f));
        EXPECT_EQ (gradient.points[0], SkPoint::Make (0, 0));
        EXPECT_EQ (gradient.points[1], SkPoint::Make (0, 20));
        EXPECT_EQ (gradient.tileMode, SkTileMode::kClamp);
        ASSERT_EQ (gradient.colors.size(), 2u);
        EXPECT_EQ (gradient.colors[0].toSkColor(), grey (expected.top)) << expected.scheme;
        EXPECT_EQ (gradient.colors[1].toSkColor(), grey (expected.bottom)) << expected.scheme;

        // The separator under the section, then the line under the open title bar.
        EXPECT_EQ (rects[1].rect, SkRect::MakeLTRB (0, (float) user.getHeight() - 1, kWidth, (float) user.getHeight()));
        EXPECT_EQ (rects[1].paint.getColor(), grey (expected.line));
        EXPECT_EQ (rects[2].rect, SkRect::MakeLTRB (0, 20, kWidth, 21));

        // The title left-aligned 20 units in, after the button.
        const auto title = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob);
        ASSERT_EQ (title.size(), 1u);
        EXPECT_TRUE (shows (title[0], "User"));
        EXPECT_NEAR (title[0].origin.fX, 20.0f, 0.5f);

        // The last, closed section draws neither line.
        EXPECT_EQ (widget_test::drawsOf (widget_test::recordFrame (keys), SkDrawCall::Kind::kDrawRect).size(), 1u);
    }
}

TEST_F (RowsAndHeaders, ClosedSectionsAre21UnitsOpenOnes22PlusTheirRows)
{
    const auto& headers = list->getHeaders();
    ASSERT_EQ (headers.size(), 3u);
    int rowsHeight = 0;
    for (const auto& r : header (0).getRows())
        rowsHeight += r->getHeight();

    // The current preset's section (Bass) and the user section are open; Keys is closed.
    EXPECT_EQ (header (0).getHeight(), 22 + rowsHeight);
    EXPECT_EQ (header (2).getHeight(), 21);
    EXPECT_EQ (header (1).getY(), header (0).getBottom());
    EXPECT_EQ (list->getHeight(), header (2).getBottom());

    // The rows stack from y = 21.
    EXPECT_EQ (row (0, 0).getY(), 21);
    EXPECT_EQ (row (0, 1).getY(), row (0, 0).getBottom());
}

TEST_F (RowsAndHeaders, ClickingTheTitleClosesAndOpensTheSectionAndTheListFollows)
{
    auto& user = header (0);
    ASSERT_TRUE (user.isExpanded());
    const int openHeight = user.getHeight();
    const int bassTop = header (1).getY();

    // The button shows a down chevron while open and a right chevron while closed, in the
    // symbol font at 13.
    const auto glyphOf = [&user] (unsigned state) {
        const auto data = user.getExpandButton().getStateButtonData (state);
        return data != nullptr && data->textLine != nullptr ? data->textLine->runs.at (0) : LMXTextLayout();
    };
    EXPECT_EQ (glyphOf (0).text, "\xEE\x84\x94");
    EXPECT_EQ (glyphOf (1).text, "\xEE\x84\x93");
    EXPECT_EQ (glyphOf (1).style.fontId, LMXFontIds::symbols);
    EXPECT_EQ (glyphOf (1).style.size, 13.0f);
    EXPECT_FALSE (user.getExpandButton().getWantsKeyboardFocus());

    user.mouseDown (mouseEvent (user, { 100, 10 }, { 100, 10 }));
    EXPECT_FALSE (user.isExpanded());
    EXPECT_FALSE (controller->getSections()[0].expanded) << "written into the controller's sections";
    EXPECT_EQ (user.getHeight(), 21);
    EXPECT_EQ (header (1).getY(), bassTop - (openHeight - 21)) << "the sections below move up";
    EXPECT_FALSE (row (0, 0).isVisible());
    EXPECT_EQ (user.getExpandButton().getState(), 0u);

    // The button does the same; a selection inside a closed section opens it again.
    user.getExpandButton().clicked.emit (0, 0);
    EXPECT_TRUE (user.isExpanded());
    EXPECT_TRUE (row (0, 0).isVisible());
    EXPECT_EQ (user.getExpandButton().getState(), 1u);

    user.toggleExpanded();
    ASSERT_TRUE (controller->selectPreset (at ("Beta"), true, true));
    EXPECT_TRUE (user.isExpanded());
    EXPECT_EQ (user.getHeight(), openHeight);
}

//==============================================================================
struct DropRow
{
    int draggedRow;
    int offset;
    std::optional<int> expected;
};

TEST_F (RowsAndHeaders, DropPositionArithmetic)
{
    // Four rows of 20 at 21, 41, 61, 81 (middles 31, 51, 71, 91).
    const std::vector<Rectangle<int>> even { { 0, 21, 100, 20 }, { 0, 41, 100, 20 }, { 0, 61, 100, 20 }, { 0, 81, 100, 20 } };
    const DropRow table[] = {
        { 0, 0, std::nullopt },   // no movement: the gap after itself
        { 0, 10, std::nullopt },  // half its height: its top at its own middle, still its own gaps
        { 0, 11, 2 },             // past its middle: after row 1
        { 0, 30, 2 },
        { 0, 31, 3 },
        { 0, 70, 4 },             // the gap after the last row
        { 0, 71, std::nullopt },  // below the last row's middle
        { 3, -9, std::nullopt },  // up by less than half the row above
        { 3, -10, 2 },            // exactly half: before row 2
        { 3, -30, 1 },
        { 3, -60, 0 },
        { 3, -200, 0 },
        { 1, 0, std::nullopt },   // d + 1
        { 1, -1, std::nullopt },  // d: its own top is still at or above its middle
        { 1, -11, 0 },
    };
    for (const auto& row : table)
        EXPECT_EQ (LMXHeaderElement::DraggableElement::findDropPosition (even, row.draggedRow, row.offset), row.expected)
            << "row " << row.draggedRow << " by " << row.offset;

    // Rows of 20, 40 and 20 at 21, 41, 81 (middles 31, 61, 91).
    const std::vector<Rectangle<int>> uneven { { 0, 21, 100, 20 }, { 0, 41, 100, 40 }, { 0, 81, 100, 20 } };
    const DropRow tall[] = { { 0, 25, 2 }, { 0, 41, 3 }, { 2, -20, 1 }, { 2, -21, 1 }, { 2, -51, 0 } };
    for (const auto& row : tall)
        EXPECT_EQ (LMXHeaderElement::DraggableElement::findDropPosition (uneven, row.draggedRow, row.offset), row.expected)
            << "row " << row.draggedRow << " by " << row.offset;
}

TEST_F (RowsAndHeaders, PressingARowSelectsAndAppliesItsPresetTheRightButtonAsksForTheMenuInstead)
{
    auto& user = header (0);
    std::vector<std::string> asked;
    user.contextMenuRequested.connect ([&asked] (std::string uuid) { asked.push_back (uuid); });

    press (row (0, 1), rightButton());
    EXPECT_EQ (asked, std::vector<std::string> { "u-beta" });
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("Init")) << "the menu's row is not selected";

    press (row (0, 1));
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("Beta"));
    EXPECT_FLOAT_EQ (processor.parameter (2).getValue(), normaliseParameterValue (2, 800.0f));

    // Pressing the current row again changes nothing; after a parameter change it reloads the
    // preset's values.
    processor.parameter (2).setValueNotifyingHost (0.9f);
    controller->setPresetModified (true);
    press (row (0, 1));
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_FLOAT_EQ (processor.parameter (2).getValue(), normaliseParameterValue (2, 800.0f));
}

TEST_F (RowsAndHeaders, DraggingAUserRowShowsTheDropLineAndTheReleaseMovesItInTheFile)
{
    auto& user = header (0);
    auto& alpha = row (0, 0);
    auto& drag = user.getDragElement();
    const auto rowHeight = alpha.getHeight();

    press (alpha);
    dragBy (alpha, rowHeight / 2 - 1);
    EXPECT_TRUE (drag.isVisible());
    EXPECT_FALSE (drag.painter->lineVisible.load()) << "less than half its height: it would stay";

    // Past the middle of Beta: into the gap before Gamma. The line is drawn in the drag
    // element, which starts under the title bar.
    dragBy (alpha, rowHeight + 2);
    ASSERT_TRUE (drag.painter->lineVisible.load());
    EXPECT_EQ (drag.painter->lineY.load(), row (0, 2).getY() - 20);
    const auto line = widget_test::drawsOf (widget_test::recordFrame (drag), SkDrawCall::Kind::kDrawLine);
    ASSERT_EQ (line.size(), 1u);
    EXPECT_EQ (line[0].paint.getColor(), colour (dropIndicatorColourId));
    EXPECT_EQ (line[0].paint.getStrokeWidth(), 3.0f);

    releaseAfter (alpha, rowHeight + 2);
    EXPECT_FALSE (drag.isVisible());
    EXPECT_EQ (userFileNames(), (std::vector<std::string> { "Beta", "Alpha", "Gamma" }));
}

TEST_F (RowsAndHeaders, ReleasingOnTheBottomGapMovesThePresetToTheEndOfItsSection)
{
    auto& alpha = row (0, 0);
    // The dragged top edge exactly at the last row's middle.
    const int toBottom = row (0, 2).getY() + row (0, 2).getHeight() / 2 - alpha.getY();

    press (alpha);
    dragBy (alpha, toBottom);
    auto& drag = header (0).getDragElement();
    ASSERT_TRUE (drag.painter->lineVisible.load());
    EXPECT_EQ (drag.painter->lineY.load(), drag.getHeight());
    releaseAfter (alpha, toBottom);
    EXPECT_EQ (userFileNames(), (std::vector<std::string> { "Beta", "Gamma", "Alpha" }));
}

TEST_F (RowsAndHeaders, APresetTheListDoesNotShowDoesNotShiftWhereADraggedRowLands)
{
    // A preset made for mono only, between Alpha and Beta in the file: this stereo instance
    // lists Alpha, Beta, Gamma.
    auto document = readUser();
    auto mono = makeStoredPreset ("Mono Only", "u-mono");
    mono["channels"] = Json::array ({ Json::array ({ 1, 1 }) });
    auto& stored = document["FW3X"]["sections"][0]["presets"];
    stored.insert (stored.begin() + 1, mono);
    writeUser (document);
    controller->loadPresetLibrary();
    build();
    ASSERT_EQ (header (0).getRows().size(), 3u);

    auto& alpha = row (0, 0);
    const int toBottom = row (0, 2).getY() + row (0, 2).getHeight() / 2 - alpha.getY();
    press (alpha);
    dragBy (alpha, toBottom);
    releaseAfter (alpha, toBottom);

    build();
    std::vector<std::string> shown;
    for (const auto& r : header (0).getRows())
        shown.push_back (r->getRecord().name.toStdString());
    EXPECT_EQ (shown, (std::vector<std::string> { "Beta", "Gamma", "Alpha" })) << "dropped in the bottom gap: last";
    EXPECT_EQ (userFileNames().size(), 4u) << "the mono preset stays in the file";
}

TEST_F (RowsAndHeaders, NothingMovesInAFactorySectionOrAUserSectionWithOneRowOrWhenTheRowStays)
{
    const auto before = userBytes();

    // A factory section: the preset is selected, no line, no move.
    auto& deep = row (1, 1);
    press (deep);
    dragBy (deep, -30);
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("Deep"));
    EXPECT_FALSE (header (1).getDragElement().isShowing());
    releaseAfter (deep, -30);

    // A short drag in the user section.
    auto& beta = row (0, 1);
    press (beta);
    dragBy (beta, 3);
    releaseAfter (beta, 3);
    EXPECT_EQ (userBytes(), before);

    // A user section of one row.
    writeUser (makeProductFile ({ makeStoredSection ("User", { makeStoredPreset ("Solo", "u-solo") }) }));
    controller->loadPresetLibrary();
    build();
    const auto solo = userBytes();
    auto& only = row (0, 0);
    press (only);
    dragBy (only, 40);
    EXPECT_FALSE (header (0).getDragElement().painter->lineVisible.load());
    releaseAfter (only, 40);
    EXPECT_EQ (userBytes(), solo);
}

TEST_F (RowsAndHeaders, AMoveThatCannotBeWrittenLeavesFileAndListAndThrowsNothing)
{
    auto& alpha = row (0, 0);
    const auto before = userBytes();
    press (alpha);
    dragBy (alpha, alpha.getHeight() + 2);
    {
        LMXPresetFileUpdate::ScopedWriteFailure full (ENOSPC);
        EXPECT_NO_THROW (releaseAfter (alpha, alpha.getHeight() + 2));
    }
    EXPECT_EQ (userBytes(), before);
    EXPECT_FALSE (header (0).getDragElement().isVisible());
}
} // namespace
