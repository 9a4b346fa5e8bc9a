/*
 * Exercises a toggle, a row of states or a two-state switch, with the mouse, the keyboard and the
 * frame loop. Most tests call the control's handlers directly, with made-up event times and a
 * simulated keyboard whose clock stands at 50000. A second fixture puts two toggles into an
 * editor's window and sends input through the window's peer, because where the focus goes and
 * which keys are left to the host are decided outside the control. After input the toggle is
 * synced, and highlight, focus ring and colours are read after the frames they need.
 */
#include "ControlTestSupport.h"

#include "gui/controls/LMXToggle.h"
#include "platform/skia/core/SkCanvasRecorder.h"

#include <optional>
#include <string>
#include <utility>

using namespace juce;
using qvr_test::mouseEvent;
using qvr_test::TestEditor;

namespace
{
    constexpr uint32_t kFilterType = 1;
    constexpr uint32_t kLimSatOnOff = 6;
    constexpr uint32_t kStereoLink = 12;

    class Toggle : public qvr_test::ControlTest
    {
    protected:
        std::unique_ptr<LMXToggle> make (uint32_t index)
        {
            const auto& record = kParameterInfoTable[index];
            auto toggle = std::make_unique<LMXToggle> (&parameter (index), index, record.valueRects);
            // The bounds are rounded to whole pixels, while the state rectangles keep their
            // fractions, such as 71.5.
            toggle->setBounds (Rectangle<float> (record.bounds.x, record.bounds.y, record.bounds.width, record.bounds.height).toNearestInt());
            // The toggle takes its keys and clock from the fixture's simulated keyboard, so it
            // must be attached before a test presses keys or relies on focus times.
            keyboard.attach (*toggle);
            return toggle;
        }

        /** The centre of state i's rectangle in the toggle's coordinates. */
        static Point<float> stateCentre (const LMXToggle& toggle, int i) { return toggle.getState().stateRectangles.at (size_t (i)).getCentre(); }

        // The release follows 60 ms after the press at the same point and is not marked as a drag.
        // `t` is the time of the press, which is what the focusing click test counts from.
        void click (LMXToggle& toggle, Point<float> at, int64_t t, int modifiers = 0)
        {
            toggle.mouseDown (mouseEvent (toggle, at, qvr_test::buttons (modifiers), t, 1, false, at));
            toggle.mouseUp (mouseEvent (toggle, at, qvr_test::buttons (modifiers), t + 60, 1, false, at));
            sync (toggle);
        }

        // Sends only the press and returns whether the toggle took it. Pair it with release, or
        // the key stays down and any gesture it opened stays open.
        bool press (LMXToggle& toggle, int code)
        {
            const auto handled = keyboard.press (toggle, KeyPress (code));
            sync (toggle);
            return handled;
        }

        void release (LMXToggle& toggle, int code)
        {
            keyboard.release (toggle, { code });
        }

        // The clock starts at 50000, and the focus test picks its click times relative to that.
        qvr_test::Keyboard keyboard { 50000, {} };
    };
}

//==============================================================================
TEST_F (Toggle, StateRectanglesAreTheRecordsInTheControlsCoordinates)
{
    const auto type = make (kFilterType);
    ASSERT_EQ (type->getState().stateRectangles.size(), 4u);
    // Compared exactly, halves included. The other tests take their click points from the centres
    // of these rectangles, so an offset here would shift those clicks too.
    EXPECT_EQ (type->getState().stateRectangles[1], Rectangle<float> (71.5f, 7, 41.5f, 22));
    EXPECT_TRUE (type->getState().labelMode);

    const auto limSat = make (kLimSatOnOff);   // style 7: the switch
    EXPECT_FALSE (limSat->getState().labelMode);
    EXPECT_EQ (limSat->getState().stateRectangles[0], Rectangle<float> (107, 16.5f, 17, 17));
}

TEST_F (Toggle, ClicksSelectOtherStatesAndLeaveTheCurrentOne)
{
    const auto type = make (kFilterType);
    // Drops what the setup reported to the host, so the counts below belong to the first click
    // alone.
    host.events.clear();

    click (*type, stateCentre (*type, 2), 1000);
    EXPECT_EQ (parameter (kFilterType).getPlainValue(), 2.0f);
    EXPECT_EQ (gestureBegins (1), 1);
    EXPECT_EQ (gestureEnds (1), 1);

    // With more than two states there is no "other" one to flip to, so clicking the current state
    // must change nothing, unlike on the two-state switch below.
    click (*type, stateCentre (*type, 2), 2000);   // the current state of four: nothing
    EXPECT_EQ (parameter (kFilterType).getPlainValue(), 2.0f);

    click (*type, { 170.0f, 18.0f }, 3000);        // between rectangles: nothing
    EXPECT_EQ (parameter (kFilterType).getPlainValue(), 2.0f);

    // Dragging across the row selects the state under the pointer.
    const auto from = stateCentre (*type, 0);
    // The press lands on state 0, and from then on the state under the pointer counts. Each value
    // is checked during the drag, before the button is let go.
    type->mouseDown (mouseEvent (*type, from, qvr_test::buttons (0), 4000, 1, false, from));
    for (const int i : { 1, 2, 3 })
    {
        type->mouseDrag (mouseEvent (*type, stateCentre (*type, i), qvr_test::buttons (0), 4000 + 50 * i, 1, true, from));
        EXPECT_EQ (parameter (kFilterType).getPlainValue(), float (i));
    }
    type->mouseUp (mouseEvent (*type, stateCentre (*type, 3), qvr_test::buttons (0), 4300, 1, true, from));
}

TEST_F (Toggle, TwoStateTogglesFlipOnReleaseExceptForTheFocusingClick)
{
    const auto limSat = make (kLimSatOnOff);   // on by default
    ASSERT_EQ (parameter (kLimSatOnOff).getPlainValue(), 1.0f);

    // Anywhere outside the current state's rectangle: the switch flips at once.
    click (*limSat, stateCentre (*limSat, 0), 1000);
    EXPECT_EQ (parameter (kLimSatOnOff).getPlainValue(), 0.0f);

    // On the current state: on release.
    click (*limSat, stateCentre (*limSat, 0), 2000);
    EXPECT_EQ (parameter (kLimSatOnOff).getPlainValue(), 1.0f);

    // The click that gave the toggle the keyboard focus 50 ms before does not flip it...
    TestEditor editor (*processor);
    // The toggle needs a parent in a window to take part in focus handling. The focus goes to the
    // editor first, and the toggle is then told by hand that a mouse click gave it the focus.
    editor.addAndMakeVisible (*limSat);
    ASSERT_TRUE (TestEditor::focus (editor));
    limSat->focusGained (Component::focusChangedByMouseClick);   // stamped at the clock's 50000
    // The press comes 50050 - 50000 = 50 ms after the focus and is still refused; 51 ms is
    // accepted. The limit is thus inclusive, and without it the click that merely focuses a switch
    // would also flip it.
    click (*limSat, stateCentre (*limSat, 1), 50050);
    EXPECT_EQ (parameter (kLimSatOnOff).getPlainValue(), 1.0f);

    // ... one 51 ms after does.
    click (*limSat, stateCentre (*limSat, 1), 50051);
    EXPECT_EQ (parameter (kLimSatOnOff).getPlainValue(), 0.0f);
}

//==============================================================================
namespace
{
    /** Toggles in an editor's window on the desktop, clicked and typed at through its peer as
        the windowing system delivers input: JUCE moves the keyboard focus at a press before
        the control hears of it, and a key no component takes is the window's (the host's). */
    class ToggleInAWindow : public Toggle
    {
    protected:
        void SetUp() override
        {
            Toggle::SetUp();
            // A skip in the base SetUp only returns from that function, so it has to be checked
            // here before anything is built on the processor.
            if (IsSkipped())
                return;
            editor.emplace (*processor);
            type = make (kFilterType);
            link = make (kStereoLink);
            for (auto* toggle : { type.get(), link.get() })
                editor->addAndMakeVisible (*toggle);
        }

        void TearDown() override
        {
            // The editor was built on the base fixture's processor, so it and the toggles go
            // before the base tears down. The resets also do no harm after a skipped SetUp, when
            // all three are empty.
            editor.reset();
            type.reset();
            link.reset();
            Toggle::TearDown();
        }

        void clickThroughPeer (LMXToggle& toggle, Point<float> at)
        {
            auto* peer = editor->getPeer();
            // A fatal assertion in a helper only leaves the helper: the calling test records the
            // failure and goes on.
            ASSERT_NE (peer, nullptr);
            // The peer expects positions relative to the component it belongs to, not to the
            // toggle.
            const auto position = peer->getComponent().getLocalPoint (&toggle, at);
            const auto now = Time::currentTimeMillis();
            // Three events make a click: a move without buttons, so the pointer is over the
            // target, then the press and the release, 100 ms apart. The times come from the real
            // clock, not from the simulated one.
            for (const auto& [mods, time] : { std::pair (ModifierKeys(), now), std::pair (qvr_test::buttons (0), now + 100), std::pair (ModifierKeys(), now + 200) })
            {
                // The current modifiers are global in JUCE. Clearing them before each event keeps
                // the state of the last one out of the next, and pending messages run before the
                // next event is sent.
                ModifierKeys::currentModifiers = ModifierKeys();
                peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, position, mods, 0.0f, 0.0f, time);
                qvr_test::dispatchPendingMessages();
            }
            sync (toggle);
        }

        /** A key pressed and let go in the window; whether a component took the press. */
        bool typeThroughPeer (const KeyPress& key)
        {
            auto* peer = editor->getPeer();
            // The simulated keyboard must list the key as down while the press is handled, and no
            // longer when the key change is reported. Otherwise a toggle asking for the key's
            // state would see it still held and not treat it as released.
            keyboard.down.insert (key.getKeyCode());
            const auto taken = peer->handleKeyPress (key);
            keyboard.down.erase (key.getKeyCode());
            peer->handleKeyUpOrDown (false);
            for (auto* toggle : { type.get(), link.get() })
                sync (*toggle);
            return taken;
        }

        std::optional<TestEditor> editor;
        std::unique_ptr<LMXToggle> type, link;
    };
}

TEST_F (ToggleInAWindow, ReturnAndSpaceChangeNoValueTheUserDidNotPointAtAndEmptySpaceTakesNoFocus)
{
    // Filter Type at HI, Stereo Link off, and what a case starts from holds the focus.
    enum class Holder { editor, type, link };
    // One row of the table: who has the focus, what is clicked and where, the key typed, and the
    // focus and values expected afterwards. A null `clicked` with an empty `at` means no click;
    // placing the focus directly then stands in for Tab.
    struct Case
    {
        const char* what;
        Holder focusedBefore;
        LMXToggle* clicked;
        std::optional<Point<float>> at;
        int key;
        Holder focusedAfter;
        float typeAfter, linkAfter;
        // False means that no component took the key, so it is left to the host.
        bool keyTaken;
    };
    const auto hi = stateCentre (*type, 1), bp = stateCentre (*type, 2), on = stateCentre (*link, 1);
    // Three points inside Filter Type's bounds but outside its buttons: HI starts at x 71.5 and y
    // 7, so x 68 is just left of it and y 3 just above.
    const Point<float> betweenLoAndHi { 68.0f, 18.0f }, aboveHi { 92.0f, 3.0f }, leftOfLo { 10.0f, 18.0f };
    const int space = ' ';
    // Each row starts with Filter Type at 1 and Stereo Link at 0. For "Right after a click on HI"
    // the click keeps 1 and the key moves on to 2; for the last row the click sets Stereo Link to
    // 1 and Return flips it back to 0.
    const Case cases[] = {
        { "Return on the chosen HI, clicked", Holder::editor, type.get(), hi, KeyPress::returnKey, Holder::type, 1, 0, false },
        { "Space on the chosen HI, clicked", Holder::editor, type.get(), hi, space, Holder::type, 1, 0, false },
        { "Return on the chosen HI, reached by Tab", Holder::type, nullptr, {}, KeyPress::returnKey, Holder::type, 1, 0, false },
        { "Return after a click on BP, which chose it", Holder::editor, type.get(), bp, KeyPress::returnKey, Holder::type, 2, 0, false },
        { "Right after a click on HI moves on to BP", Holder::editor, type.get(), hi, KeyPress::rightKey, Holder::type, 2, 0, true },
        { "Return after a click between LO and HI", Holder::editor, type.get(), betweenLoAndHi, KeyPress::returnKey, Holder::editor, 1, 0, false },
        { "Space after a click above HI", Holder::editor, type.get(), aboveHi, space, Holder::editor, 1, 0, false },
        { "Return after a click left of LO, the type focused before", Holder::type, type.get(), leftOfLo, KeyPress::returnKey, Holder::editor, 1, 0, false },
        { "Return after a click between LO and HI, Stereo Link focused before", Holder::link, type.get(), betweenLoAndHi, KeyPress::returnKey, Holder::editor, 1, 0, false },
        // Two states are one switch: a click on the current one flips it, and Return with it.
        { "Return on Stereo Link, reached by Tab", Holder::link, nullptr, {}, KeyPress::returnKey, Holder::link, 1, 1, true },
        { "Space on Stereo Link, reached by Tab", Holder::link, nullptr, {}, space, Holder::link, 1, 0, false },
        { "Return after a click on Stereo Link's On, which chose it", Holder::editor, link.get(), on, KeyPress::returnKey, Holder::link, 1, 0, true },
    };

    // The argument false leaves out focused children. With true the editor would also report the
    // focus when one of its toggles has it.
    const auto holder = [&]() -> std::optional<Holder> {
        if (type->hasKeyboardFocus (false))
            return Holder::type;
        if (link->hasKeyboardFocus (false))
            return Holder::link;
        if (editor->hasKeyboardFocus (false))
            return Holder::editor;
        return std::nullopt;
    };
    // The casts give the branches one common type, so the result refers to the component itself.
    const auto focus = [&] (Holder h) -> Component& {
        return h == Holder::type ? static_cast<Component&> (*type) : h == Holder::link ? static_cast<Component&> (*link) : *editor;
    };
    // Names are compared in place of the enum values, so a failure says who had the focus,
    // including "nothing" for none of the three.
    const auto name = [] (std::optional<Holder> h) -> std::string {
        return ! h.has_value() ? "nothing" : *h == Holder::type ? "Filter Type" : *h == Holder::link ? "Stereo Link" : "the editor";
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case puts both values back, so no row depends on the ones before it.
        parameter (kFilterType).setValue (LMXValueSteps::normalise (kFilterType, 1.0f));
        parameter (kStereoLink).setValue (0.0f);
        sync (*type);
        sync (*link);
        ASSERT_TRUE (TestEditor::focus (focus (c.focusedBefore)));

        if (c.clicked != nullptr)
            clickThroughPeer (*c.clicked, *c.at);
        EXPECT_EQ (name (holder()), name (c.focusedAfter)) << "after the click";

        // Space also carries its character, as a real key press would; the other keys here produce
        // no text.
        EXPECT_EQ (typeThroughPeer (KeyPress (c.key, 0, c.key == space ? ' ' : 0)), c.keyTaken);
        EXPECT_EQ (name (holder()), name (c.focusedAfter)) << "after the key";
        EXPECT_EQ (parameter (kFilterType).getPlainValue(), c.typeAfter);
        EXPECT_EQ (parameter (kStereoLink).getPlainValue(), c.linkAfter);
        // Zero shows that no gesture opened by a key outlives its release, whether or not the key
        // changed a value.
        EXPECT_EQ (parameter (kFilterType).getGestureCount (LMXControl::kKeySource), 0);
        EXPECT_EQ (parameter (kStereoLink).getGestureCount (LMXControl::kKeySource), 0);

        // The focus ring lies on the current state's button whenever the toggle has the focus.
        for (auto* toggle : { type.get(), link.get() })
        {
            // Ten frames are more than the six after which the highlight has arrived, so the ring
            // is read at rest. Both toggles are checked, focused or not.
            for (int frame = 0; frame < 10; ++frame)
            {
                toggle->update (true);
                SkCanvasRecorder recorder (300, 100);
                toggle->getPainter()->paint (recorder.canvas());
                toggle->getPainter()->advanceAnimations();
            }
            const auto index = toggle->getParameterIndex();
            const auto current = static_cast<size_t> (parameter (index).getPlainValue());
            EXPECT_EQ (toggle->getFocusRingData()->x, toggle->getState().stateRectangles.at (current).getX()) << kParameterInfoTable[index].name;
        }
    }

    // Typing 3 still picks the third state, BP.
    ASSERT_TRUE (TestEditor::focus (*type));
    // The last case left Filter Type at 1, so reaching 2 proves that the digit was used. States
    // are typed from 1 but stored from 0.
    EXPECT_TRUE (typeThroughPeer (KeyPress ('3', 0, '3')));
    EXPECT_EQ (parameter (kFilterType).getPlainValue(), 2.0f);
}

TEST_F (Toggle, ArrowsFollowTheRectanglesOnScreenOrFlipTwoStates)
{
    TestEditor editor (*processor);
    const auto type = make (kFilterType);
    const auto link = make (kStereoLink);
    editor.addAndMakeVisible (*type);
    editor.addAndMakeVisible (*link);

    ASSERT_TRUE (TestEditor::focus (*type));
    // There is no wrap-around: Left at state 0 stays there and does not go to the last state.
    press (*type, KeyPress::leftKey);   // at the first state Left does nothing
    release (*type, KeyPress::leftKey);
    EXPECT_EQ (parameter (kFilterType).getPlainValue(), 0.0f);
    press (*type, KeyPress::rightKey);
    release (*type, KeyPress::rightKey);
    press (*type, KeyPress::rightKey);
    release (*type, KeyPress::rightKey);
    EXPECT_EQ (parameter (kFilterType).getPlainValue(), 2.0f);
    press (*type, KeyPress::leftKey);
    release (*type, KeyPress::leftKey);
    EXPECT_EQ (parameter (kFilterType).getPlainValue(), 1.0f);
    EXPECT_EQ (parameter (kFilterType).getGestureCount (LMXControl::kKeySource), 0);

    ASSERT_TRUE (TestEditor::focus (*link));
    for (const int key : { KeyPress::upKey, KeyPress::downKey, KeyPress::leftKey, KeyPress::rightKey })
    {
        const auto before = parameter (kStereoLink).getPlainValue();
        press (*link, key);
        release (*link, key);
        // With two states the direction does not matter; each of the four arrows flips, so the
        // value alternates.
        EXPECT_EQ (parameter (kStereoLink).getPlainValue(), 1.0f - before) << key;
    }
}

//==============================================================================
TEST_F (Toggle, TheSelectionFrameSlidesIn75MsAndTheFocusRingFollows)
{
    const auto type = make (kFilterType);
    // The first update puts the frame straight onto the current state, without a slide from
    // somewhere else.
    type->update (true);
    EXPECT_EQ (type->getHighlight(), type->getState().stateRectangles[0]);

    parameter (kFilterType).setValue (LMXValueSteps::normalise (kFilterType, 3.0f));
    sync (*type);
    const auto target = type->getState().stateRectangles[3];

    // 75 ms is 4.5 frames: smoothing on 5 frames, then on target.
    SkCanvasRecorder recorder (300, 100);
    for (int frame = 0; frame < 5; ++frame)
    {
        type->update (true);
        // The highlight is read after the update and before the advance, so the fifth pass has
        // four advances behind it, short of 4.5. The update after the loop has five and must hit
        // the target exactly.
        EXPECT_GT (std::abs (type->getHighlight().getX() - target.getX()), 0.1f) << frame;
        type->getPainter()->paint (recorder.canvas());
        type->getPainter()->advanceAnimations();
    }
    type->update (true);
    EXPECT_EQ (type->getHighlight(), target);

    const auto& ring = *type->getFocusRingData();
    EXPECT_EQ (ring.x, target.getX());
    EXPECT_EQ (ring.width, target.getWidth());
    EXPECT_TRUE (ring.visible);
}

TEST_F (Toggle, TheSwitchsOffColourFollowsTheTheme)
{
    // Builds a new toggle for each theme, switches it off and runs it to rest, then returns the
    // colour of the first filled circle in one clean paint.
    const auto knobColour = [&] (int theme)
    {
        const auto limSat = make (kLimSatOnOff);
        parameter (kLimSatOnOff).setValue (0.0f);
        sync (*limSat);
        limSat->setLanguage ({ LMXLanguage::English, theme }, 0);
        for (int i = 0; i < 20; ++i)
        {
            limSat->update (true);
            SkCanvasRecorder scratch (200, 50);
            limSat->getPainter()->paint (scratch.canvas());
            limSat->getPainter()->advanceAnimations();
        }

        SkCanvasRecorder recorder (200, 50);
        limSat->getPainter()->paint (recorder.canvas());
        for (const auto& call : recorder.calls())
            if (call.kind == SkDrawCall::Kind::kDrawCircle && call.paint.getStyle() == SkPaint::kFill_Style)
                return Colour (call.paint.getColor());
        // Reached when no filled circle was drawn. The default colour is transparent black with
        // brightness 0, so the checks below fail and a missing knob cannot pass unnoticed.
        return Colour();
    };

    // The record colour at a fifth of its saturation, at brightness 0.8 (light) or 0.25 (dark).
    EXPECT_NEAR (knobColour (0).getBrightness(), 0.8f, 0.01f);
    EXPECT_NEAR (knobColour (1).getBrightness(), 0.25f, 0.01f);
    // The record colour has no red and is thus fully saturated, so the expected value is 1.0 * 0.2
    // = 0.2. The tolerance leaves room for rounding to 8 bits per channel.
    EXPECT_NEAR (knobColour (0).getSaturation(), Colour (0xFF008896).getSaturation() * 0.2f, 0.02f);
}

TEST_F (Toggle, TheTooltipNamesTheStateUnderThePointer)
{
    const auto type = make (kFilterType);
    type->mouseMove (mouseEvent (*type, stateCentre (*type, 0), {}, 1000));
    EXPECT_EQ (type->getTooltipText(), "Filter Type: LO");
    type->mouseMove (mouseEvent (*type, stateCentre (*type, 3), {}, 1010));
    EXPECT_EQ (type->getTooltipText(), "Filter Type: Off");
    // In a gap the last state named is kept, so the text does not go blank while the pointer
    // crosses from one button to the next.
    type->mouseMove (mouseEvent (*type, { 170.0f, 18.0f }, {}, 1020));   // between: unchanged
    EXPECT_EQ (type->getTooltipText(), "Filter Type: Off");
}

TEST_F (Toggle, LabelsAreBuiltForEveryStateInLabelMode)
{
    const auto type = make (kFilterType);
    EXPECT_EQ (type->getControlPainter().labels.size(), 4u);
    const auto limSat = make (kLimSatOnOff);
    // The switch is not in label mode and draws no state names, so code that indexes `labels` by
    // state must check the mode first.
    EXPECT_TRUE (limSat->getControlPainter().labels.empty());
}
