/*
 * Builds the main and the banner toolbar at their places in the editor and checks their buttons:
 * rectangles, labels, colours, glyphs, states and tooltips. Each test makes its own toolbars
 * through the fixture and drives them with the calls the editor would make, then reads back what
 * the buttons hold. The preset name's delayed switch to italic runs on a clock the tests advance
 * by hand, so 300 ms pass without waiting. The colour scheme belongs to a shared look and feel:
 * tests that change it afterwards send the look-and-feel callback to restyle existing toolbars,
 * and the fixture puts it back. The last test composes both toolbars into one picture per theme.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMTaskButtonId.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTextLine.h"
#include "gui/toolkit/LMXToolbar.h"

#include "WidgetTestSupport.h"
#include "support/ManualClock.h"

namespace juce
{
namespace
{

// Turns a code point into the UTF-8 text that a run stores, so the tables can name glyphs by
// number and compare them with the run's text directly.
std::string utf8 (juce_wchar c) { return String::charToString (c).toStdString(); }

// JUCE reports two flags, one for the component and one for its children. Only the component's own
// flag counts here: it is what an inert state switches off.
bool takesClicks (Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self;
}

// Toolbars are locals of the test bodies, so they are destroyed before the clock and the look and
// feel held here. Keep it that way: the main toolbar is constructed with this clock.
class ToolbarTest : public qvr_test::JuceGuiTest
{
protected:
    // The scheme lives in a shared object that can outlast one test. Going back to 0, the light
    // scheme, keeps a test that ended in the dark one from changing the colours the next test
    // expects. It also runs when an ASSERT has left the test early.
    void TearDown() override { lookAndFeel->lookAndFeel.setColourScheme (0); }

    /** The toolbars as the editor places them. */
    std::unique_ptr<LMXMainToolbar> makeMain (int32_t selection = 0)
    {
        auto t = std::make_unique<LMXMainToolbar> (selection, clock);
        t->setBounds (0, 294, 440, 30);
        return t;
    }

    // Sits directly below the main toolbar, whose strip of 30 starts at 294 and so ends at 324. It
    // needs no clock.
    std::unique_ptr<LMXBannerToolbar> makeBanner()
    {
        auto t = std::make_unique<LMXBannerToolbar>();
        t->setBounds (0, 324, 440, 22);
        return t;
    }

    // The first run of the text shown in the given state. It fits buttons whose content is a text
    // line, not button 7, whose content is a paragraph. The reference points into the button's
    // data, so fetch it again after anything that rebuilds the content.
    static const LMXTextLayout& run (const LMXTextButton& b, unsigned state)
    {
        return b.getStateButtonData (state)->textLine->runs.at (0);
    }

    // Returns a copy, so a test can look at several fields of one consistent reading.
    static LMXTextButton::Painter::Data painterData (LMXTextButton& b) { return b.painter->data.read(); }

    // Held for the whole test, so the scheme a test sets stays in force until TearDown.
    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    qvr_test::ManualClock clock;
};

TEST_F (ToolbarTest, ElementsAtTheirTableRectanglesInsideTheirToolbar)
{
    auto main = makeMain();
    auto banner = makeBanner();
    struct Case { int32_t id; Rectangle<int> bounds; };
    // Rectangles are relative to the toolbar, not the editor. Buttons 9, 10 and 11 touch each
    // other: 380 + 21 = 401, 401 + 14 = 415, and 415 + 21 = 436 leaves 4 free at the right edge.
    const Case mainCases[] = {
        { 4, { 5, 0, 25, 30 } },   { 5, { 30, 0, 25, 30 } },   { 6, { 60, 0, 25, 30 } },
        { 7, { 85, 0, 266, 30 } }, { 8, { 351, 0, 25, 30 } },  { 9, { 380, 3, 21, 24 } },
        { 10, { 401, 3, 14, 24 } }, { 11, { 415, 3, 21, 24 } },
    };
    // Listed from left to right, which is not the order of the ids: 16 comes before 15, and 19,
    // 18, 17 run backwards. The last one ends at 436 like the main toolbar's.
    const Case bannerCases[] = {
        { 12, { 86, 0, 19, 22 } },  { 13, { 105, 0, 19, 22 } }, { 14, { 124, 0, 19, 22 } },
        { 16, { 143, 0, 19, 22 } }, { 15, { 162, 0, 19, 22 } }, { 19, { 181, 0, 19, 22 } },
        { 18, { 388, 0, 24, 22 } }, { 17, { 412, 0, 24, 22 } },
    };
    for (const auto& c : mainCases)
    {
        EXPECT_EQ (main->getButton (c.id).getBounds(), c.bounds) << c.id;
        EXPECT_EQ (main->getButton (c.id).getParentComponent(), main.get());
        EXPECT_FALSE (banner->hasButton (c.id));
    }
    for (const auto& c : bannerCases)
    {
        EXPECT_EQ (banner->getButton (c.id).getBounds(), c.bounds) << c.id;
        EXPECT_FALSE (main->hasButton (c.id));
    }
    // The tables have eight rows each, so these counts prove that a toolbar has no child beyond
    // the ones checked above.
    EXPECT_EQ (main->getNumChildComponents(), 8);
    EXPECT_EQ (banner->getNumChildComponents(), 8);
}

TEST_F (ToolbarTest, LabelsAreTheTooltips)
{
    auto main = makeMain();
    auto banner = makeBanner();
    const std::pair<int32_t, const char*> labels[] = {
        { 4, "Undo" }, { 5, "Redo" }, { 6, "Prev Preset" }, { 7, "Presets" }, { 8, "Next Preset" },
        { 9, "Toggle A/B" }, { 11, "Toggle A/B" }, { 12, "Preferences" }, { 13, "Diagnostics" },
        { 14, "Manual" }, { 16, "Settings URL" }, { 15, "Language" }, { 19, "MIDI Learn" },
    };
    for (const auto& [id, label] : labels)
    {
        // The main toolbar is asked for the banner's ids too: the label depends on the id alone,
        // not on which toolbar owns the button.
        EXPECT_EQ (main->getButtonLabel (id), label);
        // The ids split at 12, with lower ones in the main toolbar. The casts give both branches
        // of the conditional the common base type it needs.
        auto& toolbar = id < 12 ? static_cast<LMXToolbar&> (*main) : static_cast<LMXToolbar&> (*banner);
        EXPECT_EQ (toolbar.getButton (id).getTooltipText(), label) << id;
    }
    // An id without a label gives an empty string and doesn't throw. Button 10 exists but has no
    // fixed label, while 3 and 20 lie outside the range 4 to 19 that the toolbars use.
    EXPECT_EQ (main->getButtonLabel (10), "");
    EXPECT_EQ (main->getButtonLabel (3), "");
    EXPECT_EQ (main->getButtonLabel (20), "");
    EXPECT_EQ (main->getButton (10).getTooltipText(), "Copy A to B") << "the copy button's tooltip comes from the A/B state";
}

TEST_F (ToolbarTest, ButtonSetUp)
{
    auto main = makeMain();
    auto banner = makeBanner();
    // The alpha 0xD9 is 217 / 255, about 85 %.
    const uint32_t c = 0xD9000000; // the light main text colour
    // colour0 and colour1 are the text colours in states 0 and 1; text, font and size must be the
    // same in both. inert says that state 0 ignores the pointer, and cycles that a click moves the
    // button to its next state.
    struct Case
    {
        int32_t id;
        std::string text;
        int32_t font;
        float size;
        uint32_t colour0, colour1;
        int32_t shape;
        bool outline, cycles, inert;
    };
    // State 0 is the faint one where the two colours differ: an unavailable undo, redo or zoom
    // step, or the side of A/B that isn't selected. Only the unavailable ones are inert as well,
    // since the unselected side must still take a click.
    const Case cases[] = {
        { 4, utf8 (0xE110), 3, 14, 0x59000000, 0xFF000000, 3, false, false, true },
        { 5, utf8 (0xE111), 3, 14, 0x59000000, 0xFF000000, 3, false, false, true },
        { 6, utf8 (0xE80A), 3, 18, c, c, 3, false, false, false },
        { 8, utf8 (0xE80B), 3, 18, c, c, 3, false, false, false },
        { 7, "", 0, 14, c, c, 3, false, true, false },
        { 9, "A", 3, 15, 0x59000000, c, 1, true, false, false },
        { 11, "B", 3, 15, 0x59000000, c, 1, true, false, false },
        { 10, utf8 (0xE207), 3, 17, c, c, 1, false, false, false },
        { 12, utf8 (0xE104), 3, 14, 0xF2FFFFFF, 0xF2FFFFFF, 1, false, true, false },
        { 13, utf8 (0xE11E), 3, 14, 0xF2FFFFFF, 0xF2FFFFFF, 1, false, true, false },
        { 14, utf8 (0xE11B), 3, 14, 0xF2FFFFFF, 0xF2FFFFFF, 1, false, false, false },
        { 16, utf8 (0xE11D), 3, 14, 0xF2FFFFFF, 0xF2FFFFFF, 1, false, false, false },
        { 15, utf8 (0xE11C), 3, 14, 0xF2FFFFFF, 0xF2FFFFFF, 1, false, true, false },
        { 19, utf8 (0xE120), 3, 14, 0xF2FFFFFF, 0xF2FFFFFF, 1, false, true, false },
        { 18, utf8 (0xE23A), 3, 14, 0x3FFFFFFF, 0xF2FFFFFF, 1, false, false, true },
        { 17, utf8 (0xE23B), 3, 14, 0x3FFFFFFF, 0xF2FFFFFF, 1, false, false, true },
    };
    for (const auto& k : cases)
    {
        // Each id lives in just one of the toolbars, so what the main one lacks is taken from the
        // banner.
        auto& b = main->hasButton (k.id) ? main->getButton (k.id) : banner->getButton (k.id);
        EXPECT_EQ (b.getNumberOfStates(), 2u) << k.id;
        EXPECT_FALSE (b.getWantsKeyboardFocus()) << k.id;
        EXPECT_EQ (b.cyclesOnClick, k.cycles) << k.id;
        // State 0 must be listed exactly once: a repeated entry gives a count of 2 and fails the
        // inert rows.
        EXPECT_EQ (std::count (b.inertStates.begin(), b.inertStates.end(), 0) == 1, k.inert) << k.id;
        const auto d = painterData (b);
        EXPECT_EQ (d.shape, k.shape) << k.id;
        EXPECT_EQ (d.outline, k.outline) << k.id;
        if (k.id == 7)
            continue; // its content is the preset name, built by the main toolbar
        for (unsigned state = 0; state < 2; ++state)
        {
            const auto& r = run (b, state);
            EXPECT_EQ (r.text, k.text) << k.id << " state " << state;
            EXPECT_EQ (r.style.fontId, k.font) << k.id;
            EXPECT_EQ (r.style.size, k.size) << k.id;
            EXPECT_EQ (r.style.colour, state == 0 ? k.colour0 : k.colour1) << k.id << " state " << state;
            EXPECT_EQ (r.style.justification, 1) << k.id;
        }
    }
}

TEST_F (ToolbarTest, ButtonPalettes)
{
    auto main = makeMain();
    auto banner = makeBanner();
    struct Case { int32_t id; int colourId; uint32_t argb; };
    // Colours are compared exactly, even where nothing would be seen: 0x00FFFFFF and 0x00000000
    // are both fully transparent but not equal here. The alpha 0x26 is 38 / 255, about 15 %.
    const Case cases[] = {
        { 4, 0, 0x00FFFFFF }, { 4, 2, 0x00FFFFFF },
        { 6, 4, 0x26000000 },
        { 7, 0, 0x00FFFFFF }, { 7, 1, 0x00FFFFFF }, { 7, 3, 0x00FFFFFF }, { 7, 5, 0x00FFFFFF },
        { 7, 2, 0x26000000 }, { 7, 4, 0x26000000 },
        { 9, 0, 0x00FFFFFF }, { 9, 2, 0x00FFFFFF }, { 9, 1, 0x00000000 }, { 9, 3, 0x80000000 }, { 9, 4, 0x26000000 },
        { 18, 0, 0x00FFFFFF }, { 18, 2, 0x00FFFFFF },
    };
    for (const auto& k : cases)
    {
        auto& b = main->hasButton (k.id) ? main->getButton (k.id) : banner->getButton (k.id);
        EXPECT_EQ (b.scaffold->findColour (k.colourId), k.argb) << k.id << " colour " << k.colourId;
    }

    auto& flash = banner->getButton (19).painter->animations[LMXTextButton::Painter::flash];
    EXPECT_EQ (flash.durationMs.load(), 1000.0f);
    EXPECT_EQ (flash.repeats.load(), 1);
    EXPECT_EQ (flash.repeatStep.load(), 0);
}

TEST_F (ToolbarTest, ThemeChangeRestylesAndKeepsStates)
{
    // Selects B, and the calls below move undo to state 1. Both differ from a new toolbar's
    // states, so a restyle that reset the buttons would be noticed.
    auto main = makeMain (1);
    main->presetModifiedChanged (false);
    main->presetNameChanged ("Init", false);
    main->setUndoRedoEnabled (true, false);
    const auto before = main->getButton (7).getStateButtonData (0);

    // The scheme has to change before the callback is sent, because the callback is where the
    // toolbar picks up its colours.
    lookAndFeel->lookAndFeel.setColourScheme (1);
    main->sendLookAndFeelChange();

    // Only black turns to white; the alphas stay as in the light theme: 0xD9 for text, 0x26 for
    // the palette colour and 0x59 for the faint state.
    EXPECT_EQ (run (main->getButton (6), 0).style.colour, 0xD9FFFFFFu);
    EXPECT_EQ (main->getButton (6).scaffold->findColour (4), 0x26FFFFFFu);
    EXPECT_EQ (run (main->getButton (4), 0).style.colour, 0x59FFFFFFu);
    EXPECT_EQ (main->getButton (4).getState(), 1u) << "states stay";
    EXPECT_EQ (main->getButton (9).getState(), 0u) << "B stays selected";
    EXPECT_EQ (main->getButton (11).getState(), 1u);
    EXPECT_EQ (run (main->getButton (10), 0).text, utf8 (0xE208));
    // Compares which data object the button holds, not its contents. The name reads the same as
    // before, but its colours are part of the layout, so it needs a new one.
    EXPECT_NE (main->getButton (7).getStateButtonData (0), before) << "the name is laid out again";
    EXPECT_EQ (main->getShownName(), "Init");
}

//==============================================================================
// The preset name

TEST_F (ToolbarTest, ModifiedNameTurnsItalicOnlyAfterThreeHundredMilliseconds)
{
    auto main = makeMain();
    // The modified flag is reported before the name, so the first name appears in its final style
    // with no update left waiting.
    main->presetModifiedChanged (false);
    main->presetNameChanged ("Init", false);
    ASSERT_TRUE (main->hasShownName());
    EXPECT_EQ (main->getShownName(), "Init");
    EXPECT_FALSE (main->isShowingModified());

    main->presetModifiedChanged (true);
    EXPECT_TRUE (main->isUpdatePending());
    // The two steps pin the limit from both sides: still regular at 299 ms, italic at 300.
    clock.advanceMs (299);
    EXPECT_FALSE (main->isShowingModified());
    clock.advanceMs (1);
    EXPECT_TRUE (main->isShowingModified()) << "italic 300 ms after it became modified";
    EXPECT_FALSE (main->isUpdatePending());

    // Only the way to italic is delayed. The clock doesn't move between this call and the check.
    main->presetModifiedChanged (false);
    EXPECT_FALSE (main->isShowingModified()) << "back to regular at once";
}

TEST_F (ToolbarTest, ModifiedOnAndOffWithinTheDelayNeverShowsItalic)
{
    auto main = makeMain();
    main->presetModifiedChanged (false);
    main->presetNameChanged ("Init", false);
    // Remembered to prove later that the button's content was not even rebuilt, which a check of
    // the style alone would miss.
    const auto shownData = main->getButton (7).getStateButtonData (0);

    main->presetModifiedChanged (true);
    clock.advanceMs (150);
    main->presetModifiedChanged (false);
    EXPECT_FALSE (main->isShowingModified());
    // Starts at 150 ms, so the update planned for 300 comes due on the 15th step. The loop goes on
    // well past it, to 1150 ms, to catch a late switch.
    for (int ms = 0; ms < 1000; ms += 10)
    {
        clock.advanceMs (10);
        ASSERT_FALSE (main->isShowingModified()) << "at " << 150 + ms;
    }
    EXPECT_EQ (main->getButton (7).getStateButtonData (0), shownData) << "the pending update found nothing to change";
}

TEST_F (ToolbarTest, APendingUpdateKeepsItsTime)
{
    auto main = makeMain();
    main->presetModifiedChanged (false);
    main->presetNameChanged ("Init", false);
    main->presetModifiedChanged (true);
    clock.advanceMs (200);
    // Off and on again at 200 ms, while the first update is still waiting.
    main->presetModifiedChanged (false);
    main->presetModifiedChanged (true);
    // 200 + 100 = 300 ms after the first change. Had the second change restarted the delay, the
    // name would turn italic only at 500.
    clock.advanceMs (100);
    EXPECT_TRUE (main->isShowingModified()) << "300 ms after the first change, not after the last";
}

TEST_F (ToolbarTest, NameChanges)
{
    auto main = makeMain();
    // The flag is remembered although there is no name to show it on, as the next step proves.
    main->presetModifiedChanged (true);
    EXPECT_FALSE (main->hasShownName()) << "no name yet: nothing shown, no deferral";
    EXPECT_FALSE (main->isUpdatePending());

    main->presetNameChanged ("Warm Lift", false);
    EXPECT_TRUE (main->isShowingModified()) << "modified before the first name: shown at once";
    const auto data = main->getButton (7).getStateButtonData (0);
    ASSERT_NE (data, nullptr);
    ASSERT_NE (data->paragraph, nullptr);
    // Button 7 is 266 wide, so its text gets 266 - 20 = 246.
    EXPECT_EQ (data->paragraph->laidOutWidth.get(), 246.0f) << "the button's width less 20";
    // Both states hold the same object, so the name can't differ between them when a click moves
    // the button on.
    EXPECT_EQ (main->getButton (7).getStateButtonData (1), data) << "every state shows the name";

    // The second argument asks for an update even so, but an unchanged name in an unchanged style
    // keeps its layout.
    main->presetNameChanged ("Warm Lift", true);
    EXPECT_EQ (main->getButton (7).getStateButtonData (0), data) << "the same name, even forced, changes nothing";

    // Eight times 22 characters make 176, far more than 246 units can hold.
    main->presetNameChanged (String::repeatedString ("Very Long Preset Name ", 8), false);
    const auto elided = main->getButton (7).getStateButtonData (0);
    ASSERT_NE (elided, data);
    EXPECT_LE (elided->paragraph->paragraph->getLongestLine(), 246.0f);
    EXPECT_EQ (elided->paragraph->paragraph->lineNumber(), 1u) << "one line, elided";
}

TEST_F (ToolbarTest, NameIsNeededBeforeTheButtonCanBeUpdated)
{
    auto main = makeMain();
    // Called directly, the update reports a missing name by throwing. Knowing the modified flag,
    // as two lines below, is not enough.
    EXPECT_THROW (main->updatePresetButton (false), std::runtime_error);
    main->presetModifiedChanged (false);
    EXPECT_THROW (main->updatePresetButton (false), std::runtime_error);
    // The restyle rebuilds the preset button too, and here it meets the same missing name. An
    // exception leaving this call would fail the test.
    main->sendLookAndFeelChange(); // must not throw out of JUCE's callback
    main->presetNameChanged ("Init", false);
    EXPECT_NO_THROW (main->updatePresetButton (false));
}

//==============================================================================
// A/B, undo and redo, menus, zoom

TEST_F (ToolbarTest, ABSelection)
{
    // The selected side is in state 1 and the other in state 0. With B selected that puts 9, the A
    // button, in state 0 and 11 in state 1.
    auto main = makeMain (1);
    EXPECT_EQ (main->getButton (9).getState(), 0u);
    EXPECT_EQ (main->getButton (11).getState(), 1u);
    EXPECT_EQ (main->getButton (10).getTooltipText(), "Copy B to A");
    // The copy button's glyph follows the selection and not the button's own state, so both states
    // must carry the new one.
    EXPECT_EQ (run (main->getButton (10), 0).text, utf8 (0xE208));
    EXPECT_EQ (run (main->getButton (10), 1).text, utf8 (0xE208));

    // False selects A. The copy direction turns round with it, as it leads from the selected side
    // to the other.
    main->setABSelection (false);
    EXPECT_EQ (main->getButton (9).getState(), 1u);
    EXPECT_EQ (main->getButton (11).getState(), 0u);
    EXPECT_EQ (main->getButton (10).getTooltipText(), "Copy A to B");
    EXPECT_EQ (run (main->getButton (10), 0).text, utf8 (0xE207));
    // Replacing the glyph must keep the button's own text size of 17.
    EXPECT_EQ (run (main->getButton (10), 0).style.size, 17.0f);
}

TEST_F (ToolbarTest, UndoAndRedoAreInertUntilAvailable)
{
    auto main = makeMain();
    EXPECT_FALSE (takesClicks (main->getButton (4))) << "state 0 lets clicks through";
    // The arguments are undo, then redo. Giving them different values shows that each reaches its
    // own button.
    main->setUndoRedoEnabled (true, false);
    EXPECT_EQ (main->getButton (4).getState(), 1u);
    EXPECT_EQ (main->getButton (5).getState(), 0u);
    EXPECT_TRUE (takesClicks (main->getButton (4)));
}

TEST_F (ToolbarTest, MenuButtonsStayPressedUntilTheirMenuCloses)
{
    auto banner = makeBanner();
    // These are the banner's buttons marked as cycling in ButtonSetUp: the press itself moves them
    // from state 0 to 1, and nothing in the press moves them back.
    for (int32_t id : { 12, 13, 15, 19 })
    {
        auto& b = banner->getButton (id);
        b.mouseDown (widget_test::mouseAt (b, { 5, 5 }));
        EXPECT_EQ (b.getState(), 1u) << id;
    }
    for (int32_t id : { 14, 16, 17, 18 })
    {
        auto& b = banner->getButton (id);
        // The zoom buttons are inert in state 0, so they are put in state 1 first. Otherwise an
        // unchanged state could just mean that the click was ignored.
        b.setState (id >= 17 ? 1 : 0, false);
        const auto before = b.getState();
        b.mouseDown (widget_test::mouseAt (b, { 5, 5 }));
        EXPECT_EQ (b.getState(), before) << id << " never changes state on a click";
    }
    // One call releases all four, so the caller needn't know which menu was open.
    banner->resetButtonStates();
    for (int32_t id : { 12, 13, 15, 19 })
        EXPECT_EQ (banner->getButton (id).getState(), 0u) << id;
}

TEST_F (ToolbarTest, ZoomButtonsNameTheirNextSteps)
{
    auto banner = makeBanner();
    struct Case { int32_t current, base; unsigned in, out; const char* inTip; const char* outTip; };
    // current is the zoom in percent, and in and out are the expected states of buttons 17 and 18.
    // A tooltip names the step the button leads to: from 140 that is 200 or 120. At either end it
    // names the current step and the state is 0, as for zoom out at 80 and zoom in at 200.
    const Case cases[] = {
        { 100, 502, 1, 1, "Zoom: 1.2x", "Zoom: 0.8x" },
        { 80, 502, 1, 0, "Zoom: 1.0x", "Zoom: 0.8x" },
        { 200, 502, 0, 1, "Zoom: 2.0x", "Zoom: 1.4x" },
        { 140, 502, 1, 1, "Zoom: 2.0x", "Zoom: 1.2x" },
    };
    for (const auto& c : cases)
    {
        // The limits 100 and 2000 are wide enough for every step here: 80 % of 502 is about 402
        // and 200 % is 1004.
        banner->updateZoomButtons (c.current, 100, 2000, c.base);
        EXPECT_EQ (banner->getButton (17).getState(), c.in) << c.current;
        EXPECT_EQ (banner->getButton (18).getState(), c.out) << c.current;
        EXPECT_EQ (banner->getButton (17).getTooltipText(), c.inTip) << c.current;
        EXPECT_EQ (banner->getButton (18).getTooltipText(), c.outTip) << c.current;
    }
    // At the smallest step the zoom-out button is inert and faint.
    banner->updateZoomButtons (100, 453, 1511, 502);
    EXPECT_EQ (banner->getButton (18).getState(), 0u);
    EXPECT_FALSE (takesClicks (banner->getButton (18)));
    EXPECT_EQ (run (banner->getButton (18), 0).style.colour, 0x3FFFFFFFu);
}

/** Where the host keeps its window's size no step can show: both buttons look unavailable
    whatever the steps around the zoom, and still take the pointer, which their tooltip answers
    with the reason; a restyle keeps that, and a host that changed its window gets the steps
    back, with the buttons as inert as the steps make them. */
TEST_F (ToolbarTest, WhereTheHostKeepsTheSizeTheZoomButtonsSayWhy)
{
    auto banner = makeBanner();
    const String why ("Zoom: the host keeps the window's size");
    // Covers the lowest step, one in the middle and the highest, where the steps alone would give
    // the two buttons different states.
    for (const int32_t current : { 80, 100, 200 })
    {
        banner->updateZoomButtons (current, 100, 2000, 502, true);
        for (const int32_t id : { 17, 18 })
        {
            SCOPED_TRACE (std::to_string (current) + " %, button " + std::to_string (id));
            auto& b = banner->getButton (id);
            EXPECT_EQ (b.getState(), 0u);
            // State 0 normally lets the pointer through, and then no tooltip could appear. This is
            // the one case where the faint look and taking the pointer go together.
            EXPECT_TRUE (takesClicks (b)) << "a click on it would go unanswered";
            EXPECT_EQ (b.getTooltipText(), why);
            EXPECT_EQ (run (b, 0).style.colour, 0x3FFFFFFFu) << "not the unavailable look";
        }
    }
    EXPECT_EQ (banner->sizeKeptByHostTip(), why.toStdString());

    // Goes to the dark scheme and back, so both passes are real changes of theme and the second
    // one starts from a restyled toolbar.
    for (const int scheme : { 1, 0 })
    {
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        banner->sendLookAndFeelChange();
        EXPECT_EQ (banner->getButton (17).getTooltipText(), why) << scheme;
        EXPECT_EQ (banner->getButton (18).getState(), 0u) << scheme;
        EXPECT_TRUE (takesClicks (banner->getButton (18))) << scheme;
    }

    // The window changed: at 200 % zoom in is at its last step again, inert; zoom out leads on.
    banner->updateZoomButtons (200, 100, 2000, 502, false);
    EXPECT_EQ (banner->getButton (17).getState(), 0u);
    // The state was 0 while the host kept the size and is 0 again now. Only this check and the
    // tooltip below tell the two situations apart.
    EXPECT_FALSE (takesClicks (banner->getButton (17)));
    EXPECT_EQ (banner->getButton (17).getTooltipText(), "Zoom: 2.0x");
    EXPECT_EQ (banner->getButton (18).getState(), 1u);
    EXPECT_TRUE (takesClicks (banner->getButton (18)));
    EXPECT_EQ (banner->getButton (18).getTooltipText(), "Zoom: 1.4x");
}

TEST_F (ToolbarTest, ARestyleKeepsTheZoomButtonsNextSteps)
{
    auto banner = makeBanner();
    // Before any window size is known the buttons carry their plain label.
    banner->sendLookAndFeelChange();
    EXPECT_EQ (banner->getButton (17).getTooltipText(), "Zoom");

    // From 120 the neighbours are 140 and 100, so both tooltips differ from the plain label that a
    // restyle could fall back to.
    banner->updateZoomButtons (120, 100, 2000, 502);
    for (const int scheme : { 1, 0 })
    {
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        // A restyle applies the labels anew. The toolbar has to bring back the zoom tooltips and
        // states afterwards without another call to updateZoomButtons.
        banner->sendLookAndFeelChange();
        EXPECT_EQ (banner->getButton (17).getTooltipText(), "Zoom: 1.4x") << scheme;
        EXPECT_EQ (banner->getButton (18).getTooltipText(), "Zoom: 1.0x") << scheme;
        EXPECT_EQ (banner->getButton (17).getState(), 1u) << scheme;
    }
}

TEST_F (ToolbarTest, ZoomFactorsToTheNearestTenth)
{
    // The input is a percentage. 125 is 1.25 and must become 1.3: halves go up, whereas a plain
    // one-decimal print of the exact 1.25 would usually give 1.2. 114 shows rounding down.
    const std::pair<float, const char*> cases[] = {
        { 80, "0.8" }, { 100, "1.0" }, { 120, "1.2" }, { 140, "1.4" }, { 200, "2.0" }, { 125, "1.3" }, { 114, "1.1" },
    };
    for (const auto& [step, text] : cases)
        EXPECT_EQ (LMXToolbar::zoomFactorText (step), text) << step;
}

TEST_F (ToolbarTest, UnknownIdsDoNothingWhereTheEditorCallsIn)
{
    auto main = makeMain();
    auto banner = makeBanner();
    // The editor can make the same calls on either toolbar, so one that lacks the buttons
    // concerned ignores them. Asking for a missing button by id is an error instead and throws.
    EXPECT_NO_THROW (main->resetButtonStates());
    EXPECT_NO_THROW (main->updateZoomButtons (100, 100, 2000, 502));
    EXPECT_NO_THROW (banner->setABSelection (true));
    EXPECT_THROW (main->getButton (12), std::out_of_range);
    EXPECT_THROW (banner->getButton (3), std::out_of_range);
}

TEST_F (ToolbarTest, UpdateReportsAnyButtonsChange)
{
    auto main = makeMain();
    // Frames run the buttons' start-up animations to their end.
    for (int frame = 0; frame < 4; ++frame)
    {
        // Each round updates first and then moves every button's animations on. An animation still
        // running would count as a change and spoil the quiet check that follows.
        main->update (false);
        for (auto* child : main->getChildren())
            if (auto* button = dynamic_cast<LMXTextButton*> (child))
                button->painter->advanceAnimations();
    }
    // The baseline: with nothing changed the toolbar reports false, so the true after the undo and
    // redo call comes from the buttons.
    EXPECT_FALSE (main->update (false));
    main->setUndoRedoEnabled (true, true);
    EXPECT_TRUE (main->update (false));
    EXPECT_TRUE (main->update (true));
}

//==============================================================================
// Screenshots

widget_test::Frame picture (LMXComponent& toolbar, uint32_t background, float scale = 2.0f)
{
    // Brings the buttons up to date before they are composed, so the picture shows the latest
    // states and name.
    toolbar.update (true);
    widget_test::Frame frame;
    frame.scale = scale;
    frame.raster = std::make_unique<skia_test::Raster> ((int) (toolbar.getWidth() * scale), (int) (toolbar.getHeight() * scale));
    auto* canvas = frame.raster->canvas();
    // The canvas is scaled only after clearing, and the toolbar's units then match the raster: at
    // scale 2 the main toolbar's 440 by 30 fill 880 by 60 pixels.
    canvas->clear (background);
    canvas->scale (scale, scale);
    widget_test::compositeChildren (toolbar, canvas, scale);
    return frame;
}

TEST_F (ToolbarTest, ScreenshotsInBothThemes)
{
    for (const int scheme : { 0, 1 })
    {
        // Set before the toolbars are made, so they are built in this theme and need no callback.
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        const auto dark = scheme == 1;
        const auto panel = dark ? 0xFF2A2A2Au : 0xFFF2F2F2u;

        auto main = makeMain();
        main->presetModifiedChanged (false);
        main->presetNameChanged ("Warm Lift", false);
        main->setUndoRedoEnabled (true, false);
        auto banner = makeBanner();
        banner->updateZoomButtons (100, 100, 2000, 502);

        // Sheet positions are in pixels. The pictures cover 0 to 60, 84 to 144 and 170 to 214,
        // with each caption just below its own, so a taller toolbar would need new positions.
        widget_test::Sheet sheet (880, 240, Colour (panel));
        sheet.place (picture (*main, panel), 0, 0);
        sheet.caption ("main toolbar", 4, 62, dark ? Colours::white : Colours::black);

        main->presetModifiedChanged (true);
        // The full delay has to pass before the second picture, or it would show the regular name
        // again.
        clock.advanceMs (300);
        sheet.place (picture (*main, panel), 0, 84);
        sheet.caption ("main toolbar, preset modified", 4, 146, dark ? Colours::white : Colours::black);

        // The banner sits on the editor's dark banner strip in both themes: its glyphs are white.
        sheet.place (picture (*banner, 0xFF1B1B1B), 0, 170);
        sheet.caption ("banner toolbar", 4, 218, dark ? Colours::white : Colours::black);
        // An empty result means that the sheet was not written. The theme is part of the name, so
        // the second pass doesn't overwrite the first.
        EXPECT_FALSE (sheet.write (dark ? "toolbars_dark" : "toolbars_light").empty());
    }
}

} // namespace
} // namespace juce
