// The choice list of these tests is a real popup menu (showMenuAsync) on the test display.
#include "ControlTestSupport.h"

#include "gui/controls/LMXIndexedControl.h"
#include "gui/toolkit/LMXDrawableCustomComponent.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvasRecorder.h"

using namespace juce;
using qvr_test::mouseEvent;
using qvr_test::TestEditor;

namespace
{
    constexpr uint32_t kMasterOnOff = 0;
    constexpr uint32_t kHQ = 13;
    constexpr uint32_t kResetMeters = 15;

    // Owns the controls of a test and places them in a test editor, so that focus, menus and mouse
    // events work on real components. The helpers pass time stamps by hand, which lets a test
    // state exact intervals without waiting for them.
    class IndexedControl : public qvr_test::ControlTest
    {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            // A skip in the base class returns from its own SetUp() and not from this one, so it
            // has to be asked for before the processor is used.
            if (IsSkipped())
                return;
            editor = std::make_unique<TestEditor> (*processor);
        }

        void TearDown() override
        {
            // The order matters: open menus are dismissed and their messages delivered while the
            // controls still exist, then the controls go before the editor that is their parent,
            // and the base class comes last because the controls hold pointers to its parameters.
            PopupMenu::dismissAllActiveMenus();
            qvr_test::dispatchPendingMessages();
            controls.clear();
            editor.reset();
            ControlTest::TearDown();
        }

        LMXIndexedControl& add (std::unique_ptr<LMXIndexedControl> control)
        {
            // The reference is to the control on the heap, not to the vector's slot, so it stays
            // valid when a later add() makes the vector grow.
            auto& c = *controls.emplace_back (std::move (control));
            const auto& b = c.getInfo().bounds;
            c.setBounds (Rectangle<float> (b.x, b.y, b.width, b.height).toNearestInt());
            keyboard.attach (c);
            editor->addAndMakeVisible (c);
            return c;
        }

        LMXIndexedControl& add (uint32_t index) { return add (std::make_unique<LMXIndexedControl> (&parameter (index), index)); }

        /** A control of HQ Mode built as a list with arrows (control type 13), as no product record is. */
        LMXIndexedControl& addList()
        {
            // A copy, so the shared table keeps its own record. The control is 120 by 24 and its
            // inner rectangle, in the control's coordinates, leaves 2 pixels free above and below.
            auto record = kParameterInfoTable[kHQ];
            record.controlKind = 13;
            record.bounds = { 100, 100, 120, 24 };
            record.innerRect = { 0, 2, 120, 20 };
            return add (std::make_unique<LMXIndexedControl> (&parameter (kHQ), record));
        }

        // Unlike releaseMouse(), this does not sync, so a test can look at what the press alone
        // has done.
        void press (LMXIndexedControl& c, Point<float> at, int64_t t, int modifiers = 0)
        {
            c.mouseDown (mouseEvent (c, at, qvr_test::buttons (modifiers), t));
        }

        void releaseMouse (LMXIndexedControl& c, Point<float> at, int64_t t, int modifiers = 0)
        {
            c.mouseUp (mouseEvent (c, at, qvr_test::buttons (modifiers), t));
            sync (c);
        }

        bool pressKey (LMXIndexedControl& c, int code)
        {
            const auto handled = keyboard.press (c, KeyPress (code));
            sync (c);
            return handled;
        }

        void releaseKey (LMXIndexedControl& c, int code)
        {
            keyboard.release (c, { code });
            sync (c);
        }

        // Reads the painter's request to restart the animation in slot freeAnimation2, which
        // stands for a pulse in these tests.
        bool pulsed (LMXIndexedControl& c) { return c.getPainter()->animations[LMXControl::Painter::freeAnimation2].restart.load(); }

        std::unique_ptr<TestEditor> editor;
        std::vector<std::unique_ptr<LMXIndexedControl>> controls;
        qvr_test::Keyboard keyboard;
    };
}

//==============================================================================
TEST_F (IndexedControl, ClicksOnEitherHalfOfATwoValueSwitchToggleAndPulse)
{
    // A press right of x 26 steps up and one left of it steps down. With two values both
    // directions wrap, so either half toggles the switch.
    auto& master = add (kMasterOnOff);   // on by default; body (3, 3, 46, 46): centre x 26
    // Drops what the host has recorded so far, so the gesture counts below cover these clicks
    // alone.
    host.events.clear();

    master.update (true);
    press (master, { 40, 26 }, 1000);
    EXPECT_EQ (parameter (kMasterOnOff).getPlainValue(), 0.0f);   // up from 1 wraps to 0
    EXPECT_TRUE (pulsed (master));
    releaseMouse (master, { 40, 26 }, 1050);

    master.update (true);
    // Down from 0 wraps to 1.
    press (master, { 10, 26 }, 2000);
    EXPECT_EQ (parameter (kMasterOnOff).getPlainValue(), 1.0f);
    EXPECT_TRUE (pulsed (master));
    releaseMouse (master, { 10, 26 }, 2050);

    // One gesture per click: two clicks give two begins and two ends, and none is left open.
    EXPECT_EQ (gestureBegins (0), 2);
    EXPECT_EQ (gestureEnds (0), 2);

    // HQ Mode (type 2, style 0): every click steps up.
    auto& hq = add (kHQ);
    press (hq, { 2, 10 }, 3000);
    releaseMouse (hq, { 2, 10 }, 3050);
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 1.0f);
}

TEST_F (IndexedControl, AMomentaryButtonReturnsToItsDefaultOnRelease)
{
    auto& reset = add (kResetMeters);
    host.events.clear();

    // The value is 1 while the button is held and goes back to 0 on release. Both changes belong
    // to one gesture, as the counts below show.
    press (reset, { 20, 10 }, 1000);
    EXPECT_EQ (parameter (kResetMeters).getPlainValue(), 1.0f);
    // Runs an update between press and release, so that the check after the release is not about
    // the press's own pulse.
    reset.update (true);
    releaseMouse (reset, { 20, 10 }, 1100);
    EXPECT_EQ (parameter (kResetMeters).getPlainValue(), 0.0f);
    EXPECT_FALSE (pulsed (reset));   // a short press: no second pulse
    EXPECT_EQ (gestureBegins (15), 1);
    EXPECT_EQ (gestureEnds (15), 1);

    // Held 251 ms: it pulses again on release.
    press (reset, { 20, 10 }, 2000);
    reset.update (true);
    // Held for 2251 - 2000 = 251 ms, against 100 ms in the first case.
    releaseMouse (reset, { 20, 10 }, 2251);
    EXPECT_TRUE (pulsed (reset));
    EXPECT_EQ (parameter (kResetMeters).getPlainValue(), 0.0f);

    // Shift held on release keeps it pressed.
    press (reset, { 20, 10 }, 3000);
    // Shift is passed with the release and not with the press, so the state of the key on release
    // is what decides.
    releaseMouse (reset, { 20, 10 }, 3100, ModifierKeys::shiftModifier);
    EXPECT_EQ (parameter (kResetMeters).getPlainValue(), 1.0f);
}

TEST_F (IndexedControl, ReturnTogglesTwoValuesAndArrowsGoInListOrder)
{
    auto& hq = add (kHQ);
    // Keys go to the focused component, so the rest of the test would mean nothing without focus.
    ASSERT_TRUE (TestEditor::focus (hq));

    EXPECT_TRUE (pressKey (hq, KeyPress::returnKey));
    releaseKey (hq, KeyPress::returnKey);
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 1.0f);
    EXPECT_EQ (hq.getOpenMenuCount(), 0);
    // The key's gesture has to be closed once the key is up; a count left above 0 would mean the
    // parameter is still being held.
    EXPECT_EQ (parameter (kHQ).getGestureCount (LMXControl::kKeySource), 0);

    // Up steps down (towards the top of a list), Down steps up; both wrap here.
    pressKey (hq, KeyPress::upKey);
    releaseKey (hq, KeyPress::upKey);
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 0.0f);
    pressKey (hq, KeyPress::upKey);
    releaseKey (hq, KeyPress::upKey);
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 1.0f);
    pressKey (hq, KeyPress::downKey);
    releaseKey (hq, KeyPress::downKey);
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 0.0f);

    // The momentary button goes back to its default when its key comes up.
    auto& reset = add (kResetMeters);
    ASSERT_TRUE (TestEditor::focus (reset));
    // The key is still down at the first check, which is why the value stays 1 until releaseKey().
    pressKey (reset, KeyPress::returnKey);
    EXPECT_EQ (parameter (kResetMeters).getPlainValue(), 1.0f);
    releaseKey (reset, KeyPress::returnKey);
    EXPECT_EQ (parameter (kResetMeters).getPlainValue(), 0.0f);
}

//==============================================================================
TEST_F (IndexedControl, ListsOpenOnReturnAndTheControlTakesNoKeysWhileOpen)
{
    auto& list = addList();
    ASSERT_TRUE (TestEditor::focus (list));
    int opened = 0, closed = 0;
    // Counts openings and closings apart, so a doubled signal would show as well as a lost one.
    list.menuStateChanged.connect ([&] (bool open) { open ? ++opened : ++closed; });

    EXPECT_TRUE (pressKey (list, KeyPress::returnKey));
    releaseKey (list, KeyPress::returnKey);
    EXPECT_EQ (list.getOpenMenuCount(), 1);
    EXPECT_TRUE (list.isMenuOpen());
    EXPECT_EQ (opened, 1);
    // While the list is open the control declines even keys aimed at itself, so that an arrow key
    // does not also step the value behind the menu.
    EXPECT_FALSE (list.handlesKeysFor (&list));

    PopupMenu::dismissAllActiveMenus();
    // The menu reports its dismissal through the message loop, so the count falls some time after
    // the call. The wait runs the loop for up to 5 seconds.
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return list.getOpenMenuCount() == 0; }, 5.0));
    EXPECT_FALSE (list.isMenuOpen());
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (list.handlesKeysFor (&list));
}

TEST_F (IndexedControl, AListDismissedRightAfterTheOpeningClickResetsLikeADoubleClick)
{
    auto& list = addList();
    // The default is 0, so the value has to start at 1 for a reset to be seen.
    parameter (kHQ).setValue (1.0f);
    sync (list);

    // The middle of the body opens the list; its quick dismissal (499 ms) resets to the default.
    keyboard.clockMs = 10000;
    press (list, { 60, 12 }, 10000);
    releaseMouse (list, { 60, 12 }, 10040);
    ASSERT_EQ (list.getOpenMenuCount(), 1);
    // The 499 ms run from the press at 10000; the release at 10040 is just 459 ms back.
    keyboard.clockMs = 10499;
    PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return list.getOpenMenuCount() == 0; }, 5.0));
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 0.0f);

    // 500 ms after: nothing.
    parameter (kHQ).setValue (1.0f);
    sync (list);
    press (list, { 60, 12 }, 20000);
    releaseMouse (list, { 60, 12 }, 20040);
    keyboard.clockMs = 20500;
    PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return list.getOpenMenuCount() == 0; }, 5.0));
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 1.0f);
}

TEST_F (IndexedControl, AHostChangeWhileTheListIsOpenKeepsTheNewValue)
{
    auto& list = addList();
    keyboard.clockMs = 30000;
    press (list, { 60, 12 }, 30000);
    releaseMouse (list, { 60, 12 }, 30040);
    ASSERT_EQ (list.getOpenMenuCount(), 1);

    // Automation moves the value right after the opening click: the list is shown again with
    // the new value ticked, which dismisses the first one. That dismissal is no user's.
    keyboard.clockMs = 30100;
    parameter (kHQ).setValue (1.0f);
    sync (list);
    // Waits until the second list is the one left open.
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return list.getOpenMenuCount() == 1; }, 5.0));
    // Delivers whatever is still queued, so that a late callback from the first list would show in
    // the checks that follow.
    qvr_test::dispatchPendingMessages();
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 1.0f);
    EXPECT_TRUE (list.isMenuOpen());

    // 10 seconds after the opening click, so this dismissal closes the list and leaves the value
    // alone.
    keyboard.clockMs = 40000;
    PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return list.getOpenMenuCount() == 0; }, 5.0));
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 1.0f);
}

TEST_F (IndexedControl, TheEndZonesOfAListStepWithoutOpeningIt)
{
    // The control is 120 wide, so the upper zone starts at 120 - 22 = 98. Both zones take the full
    // height of 24, not just the inner rectangle's 20.
    auto& list = addList();   // type 13: zones 22 wide at either end
    EXPECT_EQ (list.getStepDownZone(), Rectangle<float> (0, 0, 22, 24));
    EXPECT_EQ (list.getStepUpZone(), Rectangle<float> (98, 0, 22, 24));

    // x 110 lies in the upper zone (98 to 120) and x 5 in the lower one (0 to 22). Neither click
    // may open the list.
    press (list, { 110, 12 }, 1000);
    releaseMouse (list, { 110, 12 }, 1050);
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 1.0f);
    press (list, { 5, 12 }, 2000);
    releaseMouse (list, { 5, 12 }, 2050);
    EXPECT_EQ (parameter (kHQ).getPlainValue(), 0.0f);
    EXPECT_EQ (list.getOpenMenuCount(), 0);

    // The painter gets 2 for the upper zone and 0 for no arrow. Leaving the control has to clear
    // it, or the arrow would stay lit.
    list.mouseMove (mouseEvent (list, { 110, 12 }, {}, 3000));
    EXPECT_EQ (list.getControlPainter().hoveredArrow.load(), 2);
    list.mouseExit (mouseEvent (list, { 130, 12 }, {}, 3010));
    EXPECT_EQ (list.getControlPainter().hoveredArrow.load(), 0);
}

//==============================================================================
TEST_F (IndexedControl, ValueDrawingsFallBackToEnglishAndToTheTextLabel)
{
    auto drawing = LMXSharedInstance<LMDrawingJSON>::get();

    LMDrawableList english, korean, missing;
    // The calls differ in the fifth argument, the language: 0 is English and 1 Korean. The fourth
    // is the value whose drawing is wanted.
    LMXIndexedControl::getValueString (english, *drawing, kHQ, 1, 0, 0);
    LMXIndexedControl::getValueString (korean, *drawing, kHQ, 1, 1, 0);
    LMXIndexedControl::getValueString (missing, *drawing, 2, 0, 0, 0);   // no value names
    EXPECT_FALSE (english.empty());
    EXPECT_EQ (korean.size(), english.size());   // no Korean drawing: the English one
    EXPECT_TRUE (missing.empty());

    // Without a drawing the painter sets the value's label as text in the body: "Lim/Sat
    // On/Off" has labels but no value drawings.
    auto record = kParameterInfoTable[6];
    record.controlKind = 1;
    auto& control = add (std::make_unique<LMXIndexedControl> (&parameter (6), record));
    auto& painter = control.getControlPainter();
    SkCanvasRecorder recorder (200, 100);
    // Paints straight from the data the control has handed over, without the steps around
    // paintControl().
    painter.paintControl (recorder.canvas(), painter.dataMover.read());
    EXPECT_TRUE (painter.valueDrawing.empty());
    EXPECT_GE (recorder.count (SkDrawCall::Kind::kDrawTextBlob), 1);
}

TEST_F (IndexedControl, TheTooltipNamesTheValueOnlyOverTheBody)
{
    auto& master = add (kMasterOnOff);
    EXPECT_EQ (master.getTooltipText(), "Master On/Off");
    // The body is (3, 3, 46, 46): (26, 26) is its centre, while (1, 1) is inside the control but
    // outside the body. Before the first move the tooltip has just the name.
    master.mouseMove (mouseEvent (master, { 26, 26 }, {}, 1000));
    EXPECT_EQ (master.getTooltipText(), "Master On/Off: On");
    master.mouseMove (mouseEvent (master, { 1, 1 }, {}, 1010));
    EXPECT_EQ (master.getTooltipText(), "Master On/Off");
}

TEST_F (IndexedControl, TheListHasOneItemPerValueWithDrawingsInTheMenusTextColour)
{
    auto& list = addList();   // "HQ Mode" asks for drawings in its list
    parameter (kHQ).setValue (1.0f);
    sync (list);

    std::vector<int> ids;
    std::vector<bool> ticked;
    int drawn = 0;
    const auto menu = list.buildChoiceMenu();
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        ids.push_back (item.itemID);
        ticked.push_back (item.isTicked);
        EXPECT_TRUE (item.isEnabled);
        if (dynamic_cast<LMXDrawableCustomComponent*> (item.customComponent.get()) != nullptr)
            ++drawn;
    }
    // Item ids are the value plus one, because a popup menu returns 0 when it is closed without a
    // choice. Value 1 is set, so the item with id 2 is ticked.
    EXPECT_EQ (ids, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (ticked, (std::vector<bool> { false, true }));
    EXPECT_EQ (drawn, 2);

    // A value the parameter refuses is offered but disabled; a record without the flag lists text.
    parameter (kHQ).addExcludedValue (0.0f);
    auto record = kParameterInfoTable[kHQ];
    record.controlKind = 13;
    record.menuFlag = 0;
    // A second control on the same parameter, so the exclusion applies to it as well; its record
    // differs in the flag.
    auto& plain = add (std::make_unique<LMXIndexedControl> (&parameter (kHQ), record));
    int textItems = 0;
    const auto textMenu = plain.buildChoiceMenu();
    for (PopupMenu::MenuItemIterator it (textMenu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_EQ (item.customComponent, nullptr);
        EXPECT_EQ (item.isEnabled, item.itemID != 1);
        EXPECT_EQ (item.text, item.itemID == 1 ? "Off" : "On");
        ++textItems;
    }
    EXPECT_EQ (textItems, 2);
}

TEST_F (IndexedControl, RecolouringKeepsGradientsAndShadows)
{
    auto drawing = LMXSharedInstance<LMDrawingJSON>::get();
    LMDrawableList list;
    LMXIndexedControl::getValueString (list, *drawing, kHQ, 1, 0, 0);
    ASSERT_FALSE (list.empty());

    LMDrawable gradient;
    // Fill colour 0 stands for no flat fill. Recolouring has to leave it at 0, or a plain colour
    // would appear where the gradient belongs.
    gradient.fillColour = 0;
    gradient.fillShader = list.drawables[0].fillShader;
    LMDrawable outlined;
    outlined.fillColour = 0xFF123456;
    outlined.strokeColour.set (0xFF654321);
    // Half-transparent black. It has to keep its colour, since a shadow in the menu's text colour
    // would no longer look like one.
    outlined.shadow.set ({ 0x80000000, 2, 0, 1 });
    list.drawables = { gradient, outlined };

    // Changes the list in place: flat fills and outlines take the new colour.
    LMXIndexedControl::recolourForMenu (list, 0xFFABCDEF);
    EXPECT_EQ (list.drawables[0].fillColour, 0u);          // a gradient alone stays a gradient
    EXPECT_EQ (list.drawables[1].fillColour, 0xFFABCDEFu);
    EXPECT_EQ (list.drawables[1].strokeColour.get(), 0xFFABCDEFu);
    EXPECT_EQ (list.drawables[1].shadow.get().colour, 0x80000000u);
}
