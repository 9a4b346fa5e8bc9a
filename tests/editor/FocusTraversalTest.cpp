// The editor's keyboard-focus order over the parameter controls: the product's Tab order with
// wrap-around both ways (or, in a host's window, ending at both ends), and the controls that must
// be skipped. The windows are on the desktop (DesktopWindow), since only showing controls can take
// the focus.

#include <gtest/gtest.h>

#include "editor/LMXEditorFocusTraverser.h"

#include "ActionsTestSupport.h"

namespace
{
using juce::LMXEditorFocusTraverser;

// These are parameter indices, and window->controls is indexed with them too. Indices 6, 8 and 9
// go unnamed because no test singles them out. The type is unsigned, so the expectations cast to
// int before comparing with a result that can be -1.
enum : uint32_t
{
    kPower = 0, kType = 1, kFreq = 2, kSlope = 3, kRes = 4, kMix = 5, kThr = 7, kMasterMix = 10,
    kAuto = 11, kLink = 12, kHQ = 13, kGlide = 14, kResetMeters = 15, kInTrim = 16, kOutTrim = 17
};

/** The Tab order by parameter index: "Filter Type" first, "Master On/Off" after "Master Mix",
    "HQ Mode" after "Filter Glide Time". */
const std::vector<uint32_t> kExpectedOrder { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11, 12, 14, 13, 15, 16, 17 };

// A new window over the processor is built for each test, so states set on controls (dimmed,
// hidden, disabled) need no undoing at a test's end.
class FocusTraversal : public actions_test::ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        // A skip raised in the base's SetUp only leaves that function, so it is asked for here
        // before a window is built.
        if (IsSkipped())
            return;
        window = std::make_unique<actions_test::ControlsWindow> (*processor);
    }

    void TearDown() override
    {
        // The window was built from *processor, so it goes before the base tears down.
        window.reset();
        ProcessorTest::TearDown();
    }

    // A new traverser is built at each call because the pane's state is handed over as a value: a
    // test that opens or closes the pane gets the new state at its next step. The three-argument
    // form wraps.
    LMXEditorFocusTraverser traverser() { return LMXEditorFocusTraverser (window.get(), &window->controls, window->advancedPaneOpen); }

    juce::Component* control (uint32_t index) { return &window->control (index); }

    /** The parameter index of the control a step lands on, -1 for none. */
    static int indexOf (juce::Component* component)
    {
        // dynamic_cast of a null pointer gives null, so a step that leads nowhere and a step onto
        // something that is no LMXControl both come out as -1.
        if (auto* c = dynamic_cast<juce::LMXControl*> (component))
            return static_cast<int> (c->getParameterIndex());
        return -1;
    }

    int next (uint32_t from) { return indexOf (traverser().getNextComponent (control (from))); }
    int previous (uint32_t from) { return indexOf (traverser().getPreviousComponent (control (from))); }

    // Dims by the group column of kParameterInfoTable, so the test needs no list of its own of
    // what belongs to a panel.
    void dimGroup (int32_t group)
    {
        for (auto& c : window->controls)
            if (kParameterInfoTable[c->getParameterIndex()].group == group)
                c->setDimmed (true);
    }

    std::unique_ptr<actions_test::ControlsWindow> window;
};

TEST_F (FocusTraversal, TabFollowsTheProductOrderAndWrapsBothWays)
{
    // Each neighbouring pair is stepped both ways. The modulo closes the ring: at i = 17 the pair
    // is parameter 17 and, as 18 % 18 = 0, entry 0, which is parameter 1.
    for (size_t i = 0; i < kExpectedOrder.size(); ++i)
    {
        const auto from = kExpectedOrder[i];
        const auto to = kExpectedOrder[(i + 1) % kExpectedOrder.size()];
        EXPECT_EQ (next (from), static_cast<int> (to)) << "Tab from " << from;
        EXPECT_EQ (previous (to), static_cast<int> (from)) << "Shift-Tab from " << to;
    }

    // Written out by name rather than taken from the table: the places where the order leaves the
    // index order (10 to 0, 13 after 14) and the two wraps.
    EXPECT_EQ (next (kMasterMix), static_cast<int> (kPower));
    EXPECT_EQ (next (kOutTrim), static_cast<int> (kType)) << "wraps to the first";
    EXPECT_EQ (previous (kType), static_cast<int> (kOutTrim)) << "wraps to the last";
    EXPECT_EQ (next (kGlide), static_cast<int> (kHQ));
}

TEST_F (FocusTraversal, FromAnythingElseOnlyTheFirstOrLastOfTheOrderIsTried)
{
    // The window is no control of the order, so there is no place to step from; forward takes the
    // first entry and backward the last. A null start behaves the same going forward.
    EXPECT_EQ (indexOf (traverser().getNextComponent (window.get())), static_cast<int> (kType));
    EXPECT_EQ (indexOf (traverser().getPreviousComponent (window.get())), static_cast<int> (kOutTrim));
    EXPECT_EQ (indexOf (traverser().getNextComponent (nullptr)), static_cast<int> (kType));

    // The preset browser dims the main controls: Tab from the editor itself goes nowhere.
    dimGroup (kGroupMainPanel);
    // "Filter Type" is dimmed now, and the traverser does not go on to the next entry as it does
    // when stepping from a control. The last entry lies outside the dimmed group, so the backward
    // step still finds it.
    EXPECT_EQ (traverser().getNextComponent (window.get()), nullptr);
    EXPECT_EQ (indexOf (traverser().getPreviousComponent (window.get())), static_cast<int> (kOutTrim));
}

TEST_F (FocusTraversal, AdvancedPaneControlsAreSkippedWhileThePaneIsClosed)
{
    window->setAdvancedPaneOpen (true);
    EXPECT_EQ (next (kPower), static_cast<int> (kAuto));
    EXPECT_EQ (previous (kInTrim), static_cast<int> (kResetMeters));

    window->setAdvancedPaneOpen (false);
    // From 0 the order runs 11, 12, 14, 13, 15, 16. With the pane closed those five in the middle
    // drop out, so 16 is the neighbour of 0 in both directions.
    EXPECT_EQ (next (kPower), static_cast<int> (kInTrim)) << "\"Lim/Sat Auto Gain\" to \"Reset Meters\" skipped";
    EXPECT_EQ (previous (kInTrim), static_cast<int> (kPower));

    // The flag alone decides, even while the pane's layer still shows.
    window->advancedPaneOpen = false;
    window->advancedLayer.setVisible (true);
    EXPECT_EQ (next (kPower), static_cast<int> (kInTrim));
}

TEST_F (FocusTraversal, ControlsThatCannotTakeTheFocusAreSkipped)
{
    // make and undo come in pairs because the rows share one window: a state left behind would
    // make the next row pass for the wrong reason.
    struct Case
    {
        const char* what;
        std::function<void (actions_test::ControlsWindow&)> make;
        std::function<void (actions_test::ControlsWindow&)> undo;
    };
    const Case cases[] = {
        { "hidden", [] (auto& w) { w.control (kFreq).setVisible (false); }, [] (auto& w) { w.control (kFreq).setVisible (true); } },
        { "disabled", [] (auto& w) { w.control (kFreq).setEnabled (false); }, [] (auto& w) { w.control (kFreq).setEnabled (true); } },
        { "not wanting the focus", [] (auto& w) { w.control (kFreq).setWantsKeyboardFocus (false); },
          [] (auto& w) { w.control (kFreq).setWantsKeyboardFocus (true); } },
        { "dimmed", [] (auto& w) { w.control (kFreq).setDimmed (true); }, [] (auto& w) { w.control (kFreq).setDimmed (false); } },
    };
    for (const auto& c : cases)
    {
        c.make (*window);
        // Parameter 2 sits between 1 and 3 in the order, so skipping it joins 1 and 3 in both
        // directions.
        EXPECT_EQ (next (kType), static_cast<int> (kSlope)) << c.what;
        EXPECT_EQ (previous (kSlope), static_cast<int> (kType)) << c.what;
        c.undo (*window);
        // Finding the control again ties the skip to the state just undone and not to something
        // left over from an earlier row.
        EXPECT_EQ (next (kType), static_cast<int> (kFreq)) << c.what << " undone";
    }

    // A disabled ancestor disables every control in it: the whole advanced pane here.
    window->advancedLayer.setEnabled (false);
    // The controls' own enabled flags are untouched; JUCE's isEnabled also asks the parents, which
    // is what takes 11 to 15 out here.
    EXPECT_EQ (next (kPower), static_cast<int> (kInTrim));
    window->advancedLayer.setEnabled (true);

    // Off screen: the whole window leaves the desktop.
    window->setVisible (false);
    EXPECT_EQ (next (kType), -1);
}

TEST_F (FocusTraversal, WithNothingFocusableAStepEndsAfterOneRound)
{
    for (auto& c : window->controls)
        c->setDimmed (true);
    // No entry qualifies, so the search has to stop by itself after one round instead of circling
    // for ever.
    EXPECT_EQ (next (kType), -1);
    EXPECT_EQ (previous (kType), -1);

    // The only focusable control is found from itself, a whole round on.
    window->control (kRes).setDimmed (false);
    // The starting control is tried too, but last: the other 17 places are refused first, then the
    // round comes back to it.
    EXPECT_EQ (next (kRes), static_cast<int> (kRes));
    EXPECT_EQ (next (kType), static_cast<int> (kRes));
    EXPECT_EQ (previous (kType), static_cast<int> (kRes));
}

TEST_F (FocusTraversal, TheDefaultComponentIsTheEditorWhenItTakesTheFocus)
{
    // The default is the window itself or nothing. When the window cannot take the focus, no
    // control is offered in its place.
    EXPECT_EQ (traverser().getDefaultComponent (window.get()), window.get());
    window->setWantsKeyboardFocus (false);
    EXPECT_EQ (traverser().getDefaultComponent (window.get()), nullptr);
    // Set back first, so that the null below can only come from the window being disabled.
    window->setWantsKeyboardFocus (true);
    window->setEnabled (false);
    EXPECT_EQ (traverser().getDefaultComponent (window.get()), nullptr);
}

TEST_F (FocusTraversal, ControlsAreFoundByParameterWhateverTheirOrderInTheList)
{
    // The shared pointers are copied, so this list holds the same controls as the window in the
    // opposite order. A traverser that took list positions for parameter indices would fail here.
    std::vector<std::shared_ptr<juce::LMXControl>> reversed (window->controls.rbegin(), window->controls.rend());
    LMXEditorFocusTraverser t (window.get(), &reversed, true);
    EXPECT_EQ (indexOf (t.getNextComponent (control (kMasterMix))), static_cast<int> (kPower));
    // controlAt takes a place in the Tab order, not a parameter index: place 0 is parameter 1.
    // Valid places are 0 to 17, and one step outside either end gives null.
    EXPECT_EQ (t.controlAt (0), &window->control (kType));
    EXPECT_EQ (t.controlAt (18), nullptr);
    EXPECT_EQ (t.controlAt (-1), nullptr);

    // A list without some controls: their places are skipped.
    std::vector<std::shared_ptr<juce::LMXControl>> partial { window->controls[kType], window->controls[kMix] };
    LMXEditorFocusTraverser p (window.get(), &partial, true);
    EXPECT_EQ (indexOf (p.getNextComponent (control (kType))), static_cast<int> (kMix));
    // A control missing from the list counts as no starting place, even though its parameter has
    // one in the order.
    EXPECT_EQ (indexOf (p.getNextComponent (control (kFreq))), static_cast<int> (kType)) << "not in the list: the first";
}

TEST_F (FocusTraversal, InAHostsWindowTheOrderEndsAtBothEnds)
{
    LMXEditorFocusTraverser wrapping (window.get(), &window->controls, true);
    // The fourth argument turns the wrapping off; left out, as in the line above, the order wraps.
    LMXEditorFocusTraverser ends (window.get(), &window->controls, true, false);
    EXPECT_EQ (indexOf (ends.getNextComponent (control (kOutTrim))), -1) << "nothing after the last";
    EXPECT_EQ (indexOf (ends.getPreviousComponent (control (kType))), -1) << "nothing before the first";
    EXPECT_EQ (indexOf (ends.getNextComponent (control (kMasterMix))), static_cast<int> (kPower)) << "the order in between";
    EXPECT_EQ (indexOf (ends.getPreviousComponent (control (kOutTrim))), static_cast<int> (kInTrim));
    // Nothing for JUCE's own wrapping round to turn to, where JUCE's traverser has every control.
    EXPECT_TRUE (ends.getAllComponents (window.get()).empty());
    EXPECT_EQ (wrapping.getAllComponents (window.get()).size(), kNumParameters);

    // Past a control that cannot take the focus the end comes sooner.
    window->control (kOutTrim).setDimmed (true);
    // The step passes over the dimmed last control and then meets the end, where the wrapping
    // traverser carries on to the first.
    EXPECT_EQ (indexOf (ends.getNextComponent (control (kInTrim))), -1);
    EXPECT_EQ (indexOf (wrapping.getNextComponent (control (kInTrim))), static_cast<int> (kType));
    window->control (kOutTrim).setDimmed (false);
}

TEST_F (FocusTraversal, TabIntoTheOrderLandsOnItsFirstOrLastFocusableControl)
{
    struct Case
    {
        const char* what;
        std::function<void (actions_test::ControlsWindow&)> make;
        int first, last;
    };
    const Case cases[] = {
        { "every control", [] (auto&) {}, kType, kOutTrim },
        { "the first dimmed", [] (auto& w) { w.control (kType).setDimmed (true); }, kFreq, kOutTrim },
        { "the last hidden", [] (auto& w) { w.control (kOutTrim).setVisible (false); }, kType, kInTrim },
        { "every control dimmed", [] (auto& w) { for (auto& c : w.controls) c->setDimmed (true); }, -1, -1 },
    };
    for (const auto& c : cases)
    {
        // The rows have no undo, so each gets a new window. The new one is built before the
        // assignment destroys the old, so two windows exist for a moment.
        window = std::make_unique<actions_test::ControlsWindow> (*processor);
        c.make (*window);
        // Built after the window is replaced, since it holds pointers to the window and its list
        // of controls.
        const auto t = traverser();
        EXPECT_EQ (indexOf (t.getEndComponent (true)), c.first) << c.what;
        EXPECT_EQ (indexOf (t.getEndComponent (false)), c.last) << c.what;
    }
}

TEST_F (FocusTraversal, TabOnTheLastControlOfAnOrderThatEndsIsLeftToTheHost)
{
    // handled is what keyPressed returns: false leaves the key unused, so it can travel on to the
    // host, and then the focus must not have moved either.
    struct Case
    {
        bool wraps;
        uint32_t from;
        bool back;
        bool handled;
        uint32_t focusedAfter;
    };
    const Case cases[] = {
        { false, kOutTrim, false, false, kOutTrim }, { false, kType, true, false, kType },
        { false, kMasterMix, false, true, kPower },  { false, kFreq, true, true, kType },
        { true, kOutTrim, false, true, kType },      { true, kType, true, true, kOutTrim },
    };
    window->toFront (true);
    for (const auto& c : cases)
    {
        window->wraps = c.wraps;
        auto& from = window->control (c.from);
        from.grabKeyboardFocus();
        // The focus arrives through the window system and may take a while. Sending the key
        // earlier would test a control without the focus.
        ASSERT_TRUE (qvr_test::waitUntil ([&] { return from.hasKeyboardFocus (false); }));
        const juce::KeyPress tab (juce::KeyPress::tabKey, c.back ? juce::ModifierKeys::shiftModifier : 0, 0);
        EXPECT_EQ (from.keyPressed (tab, &from), c.handled) << c.from << (c.wraps ? " wrapping" : " ending");
        // Reports the key as released, so that the press of one row does not carry over into the
        // next.
        from.keyStateChanged (false, &from);
        EXPECT_TRUE (window->control (c.focusedAfter).hasKeyboardFocus (false)) << c.from << (c.wraps ? " wrapping" : " ending");
    }
}

TEST_F (FocusTraversal, JucesTabMovesTheKeyboardFocusAlongTheOrder)
{
    window->toFront (true);
    window->control (kMasterMix).grabKeyboardFocus();
    ASSERT_TRUE (qvr_test::waitUntil ([this] { return window->control (kMasterMix).hasKeyboardFocus (false); }));

    // This goes through JUCE's own focus movement rather than calling the traverser directly, so
    // it also shows that the window hands out this order. True steps forward: 10 to 0, and the
    // step below goes back.
    window->control (kMasterMix).moveKeyboardFocusToSibling (true);
    EXPECT_TRUE (window->control (kPower).hasKeyboardFocus (false));

    window->control (kPower).moveKeyboardFocusToSibling (false);
    EXPECT_TRUE (window->control (kMasterMix).hasKeyboardFocus (false));
}

} // namespace
