/*
 * Checks what a focused control does with keys: arrow steps, typed entry, Return, Tab, Escape,
 * Backspace and tempo taps. The fixture builds an editor window, places controls in it and wires
 * them to one simulated keyboard and one hand-moved clock. A test gives a control the focus, sends
 * keys through the helpers, then reads the parameter's plain value, the count of open key gestures
 * and the gesture events the host received. Held keys stay down until they are released or the
 * focus leaves, so the order of press, release and focus change decides the result.
 */
#include "ControlTestSupport.h"

using namespace juce;
using qvr_test::TestControl;
using qvr_test::TestEditor;

namespace
{
    /** A control in an editor window with the keyboard focus, whose keys are held and released
        by the test and whose clock the test sets. */
    class ControlKeys : public qvr_test::ControlTest
    {
    protected:
        // The base set-up comes first because the editor is built from the processor. After a skip
        // the editor stays null, which TearDown tolerates since resetting an empty pointer does
        // nothing.
        void SetUp() override
        {
            ControlTest::SetUp();
            if (IsSkipped())
                return;
            editor = std::make_unique<TestEditor> (*processor);
        }

        // Controls go before the editor that shows them, and both before the base fixture is torn
        // down. Clearing them here also means they go while the keyboard and clock members still
        // exist; those are declared later and would otherwise be destroyed first.
        void TearDown() override
        {
            controls.clear();
            editor.reset();
            ControlTest::TearDown();
        }

        // The returned reference stays valid when more controls are added: the vector holds
        // pointers, so growing it moves those and not the controls.
        TestControl& add (uint32_t index, LMXControl::Options options = {})
        {
            auto& control = *controls.emplace_back (std::make_unique<TestControl> (&parameter (index), index, options));
            editor->addAndMakeVisible (control);
            keyboard.attach (control);
            control.setSteadyClock (steady);
            return control;
        }

        // Pressing the same code again without a release in between acts as an auto-repeat. The
        // result tells whether the control took the key.
        bool press (TestControl& control, int code, int modifiers = 0, juce_wchar character = 0)
        {
            return keyboard.press (control, KeyPress (code, ModifierKeys (modifiers), character));
        }

        // Sends each character straight to keyPressed and releases it at once, so a doubled
        // character is not a repeat. The result is true only if every character was taken; the
        // call stands left of the && so that a refusal does not stop the later characters from
        // being sent.
        bool type (TestControl& control, const String& text)
        {
            bool handled = true;
            for (auto c : text)
            {
                handled = control.keyPressed (KeyPress (static_cast<int> (c), {}, c), &control) && handled;
                release (control, { static_cast<int> (c) });
            }
            return handled;
        }

        bool release (TestControl& control, std::initializer_list<int> codes)
        {
            return keyboard.release (control, codes);
        }

        // Passes on the value read back from the parameter, so the control shows exactly what is
        // stored.
        void show (TestControl& control, float plain)
        {
            const auto index = control.getParameterIndex();
            parameter (index).setValue (LMXValueSteps::normalise (index, plain));
            control.setDisplayedValue (index, parameter (index).getValue());
        }

        // Counts only gestures opened by keys and still open. The host's begin and end events are
        // counted separately, because overlapping gestures reach the host as one.
        int keyGestures (uint32_t index) { return parameter (index).getGestureCount (LMXControl::kKeySource); }

        std::unique_ptr<TestEditor> editor;
        std::vector<std::unique_ptr<TestControl>> controls;
        qvr_test::Keyboard keyboard;
        // Times the pause after typed digits. Tempo taps by key follow keyboard.clockMs instead,
        // so a test has to move the right one.
        qvr_test::ManualClock steady;
    };

    LMXControl::Options entry (int32_t kind)
    {
        LMXControl::Options options;
        options.entryKind = kind;
        return options;
    }
}

//==============================================================================
TEST_F (ControlKeys, AHeldArrowStepsPerRepeatInsideOneGesture)
{
    auto& slope = add (3, entry (kEntryNumber));
    ASSERT_TRUE (TestEditor::focus (slope));
    show (slope, 18.0f);
    host.events.clear();

    // Shows the new value after each press, as the editor's update would, so the control displays
    // 19 before the second press and 20 before the third.
    const auto up = [&] { press (slope, KeyPress::upKey); slope.setDisplayedValue (3, parameter (3).getValue()); };
    up();
    up();   // auto-repeats: the key is still held
    up();
    EXPECT_EQ (plainValue (3), 21.0f);
    EXPECT_EQ (keyGestures (3), 1);
    EXPECT_EQ (gestureBegins (3), 1);
    EXPECT_EQ (gestureEnds (3), 0);

    // The gesture spans all three steps and closes at the key-up, not after each step.
    EXPECT_TRUE (release (slope, { KeyPress::upKey }));
    EXPECT_EQ (keyGestures (3), 0);
    EXPECT_EQ (gestureEnds (3), 1);

    // Down and Left step down; Shift steps coarse, Ctrl fine.
    press (slope, KeyPress::leftKey, ModifierKeys::shiftModifier);
    release (slope, { KeyPress::leftKey });
    // From 21 the coarse step down lands on the grid value 18, not on 21 - 6 = 15.
    EXPECT_EQ (plainValue (3), 18.0f);   // coarse grid of 6
    slope.setDisplayedValue (3, parameter (3).getValue());
    press (slope, KeyPress::downKey, ModifierKeys::commandModifier);
    release (slope, { KeyPress::downKey });
    // One fine step is 0.1, from 18 to 17.9. The comparison has a tolerance because the value
    // passes through its normalised float form.
    EXPECT_NEAR (plainValue (3), 17.9f, 1.0e-4f);
}

TEST_F (ControlKeys, IgnoredAutoRepeatsStepOnlyOnce)
{
    LMXControl::Options options = entry (kEntryNumber);
    options.ignoreAutoRepeat = 1;
    auto& slope = add (3, options);
    ASSERT_TRUE (TestEditor::focus (slope));
    show (slope, 18.0f);

    for (int i = 0; i < 4; ++i)
    {
        // Repeats are still reported as taken although they no longer change the value.
        EXPECT_TRUE (press (slope, KeyPress::rightKey));
        slope.setDisplayedValue (3, parameter (3).getValue());
    }
    EXPECT_EQ (plainValue (3), 19.0f);
    release (slope, { KeyPress::rightKey });
    EXPECT_EQ (keyGestures (3), 0);
}

TEST_F (ControlKeys, TwoArrowsReleasedTogetherEndTwoGestures)
{
    auto& slope = add (3, entry (kEntryNumber));
    ASSERT_TRUE (TestEditor::focus (slope));
    host.events.clear();

    press (slope, KeyPress::upKey);
    press (slope, KeyPress::rightKey);
    // Each held key has its own gesture, so releasing both in one go must close two, or the host's
    // gesture would stay open.
    EXPECT_EQ (keyGestures (3), 2);

    release (slope, { KeyPress::upKey, KeyPress::rightKey });
    EXPECT_EQ (keyGestures (3), 0);
    EXPECT_EQ (gestureBegins (3), 1);   // the host sees one gesture over both
    EXPECT_EQ (gestureEnds (3), 1);
}

TEST_F (ControlKeys, FocusLossReleasesHeldKeysAndTheirGestures)
{
    auto& slope = add (3, entry (kEntryNumber));
    auto& mix = add (5, entry (kEntryNumber));
    ASSERT_TRUE (TestEditor::focus (slope));

    press (slope, KeyPress::upKey);
    ASSERT_EQ (keyGestures (3), 1);
    ASSERT_TRUE (slope.isKeyHeld (KeyPress::upKey));

    // No key-up is sent here: losing the focus alone has to close the gesture, since the release
    // may never reach this control.
    ASSERT_TRUE (TestEditor::focus (mix));
    EXPECT_EQ (keyGestures (3), 0);
    EXPECT_FALSE (slope.isKeyHeld (KeyPress::upKey));
    EXPECT_EQ (gestureEnds (3), 1);

    // Keys held when the focus comes are forgotten without key-ups.
    press (mix, KeyPress::downKey);
    ASSERT_TRUE (TestEditor::focus (slope));
    ASSERT_TRUE (TestEditor::focus (mix));
    // A key left over here would make its next press look like an auto-repeat.
    EXPECT_EQ (mix.numHeldKeys(), 0u);
}

TEST_F (ControlKeys, KeysOfAControlWithoutFocusOrWithAnOpenListAreNotTaken)
{
    auto& slope = add (3, entry (kEntryNumber));
    auto& mix = add (5, entry (kEntryNumber));
    ASSERT_TRUE (TestEditor::focus (mix));

    EXPECT_FALSE (press (slope, KeyPress::upKey));
    EXPECT_EQ (keyGestures (3), 0);
    // The answer depends on the component asked about: null and another control are refused, while
    // slope accepts itself even though mix has the focus.
    EXPECT_FALSE (slope.handlesKeysFor (nullptr));
    EXPECT_FALSE (slope.handlesKeysFor (&mix));
    EXPECT_TRUE (slope.handlesKeysFor (&slope));
}

//==============================================================================
TEST_F (ControlKeys, TypedNumbersCommitWithReturnInsideOneKeyGesture)
{
    auto& resonance = add (4, entry (kEntryNumber));
    ASSERT_TRUE (TestEditor::focus (resonance));
    host.events.clear();

    EXPECT_TRUE (type (resonance, "12.5"));
    EXPECT_EQ (resonance.getTypedText(), "12.5");
    // A number takes one decimal point. The refused key still counts as taken, so it does not
    // travel on to the parent in the middle of an entry.
    EXPECT_TRUE (type (resonance, "."));   // refused, but handled while typing
    EXPECT_EQ (resonance.getTypedText(), "12.5");

    EXPECT_TRUE (press (resonance, KeyPress::returnKey));
    EXPECT_EQ (plainValue (4), 12.5f);
    EXPECT_TRUE (resonance.getTypedText().isEmpty());
    // Typing opens no host gesture. The commit opens and closes its own before Return is released,
    // unlike an arrow, which holds its gesture until the key-up.
    EXPECT_EQ (gestureBegins (4), 1);
    EXPECT_EQ (gestureEnds (4), 1);

    // A minus alone is accepted as text and commits as no change; Return with nothing typed
    // is not handled.
    EXPECT_TRUE (type (resonance, "-"));
    EXPECT_TRUE (press (resonance, KeyPress::returnKey));
    EXPECT_EQ (plainValue (4), 12.5f);
    EXPECT_FALSE (press (resonance, KeyPress::returnKey));
}

TEST_F (ControlKeys, TypedValuesAreClampedOrRefusedNeverOverflowed)
{
    struct Case
    {
        uint32_t index;
        int32_t kind;
        const char* text;
        float start;
        float expected;
    };

    // Numbers beyond the range end at its limits: 12 and -24 for index 9, 20000 for index 2. Note
    // names become frequencies, and Bb3 at about 233.08 Hz is stored as 233.
    const Case cases[] = {
        { 9, kEntryNumber, "99999999999", 0.0f, 12.0f },   // overflowed to the minimum before
        { 9, kEntryNumber, "-99999999999", 0.0f, -24.0f },
        { 2, kEntryNumberOrNote, "9999999k", 1000.0f, 20000.0f },
        { 2, kEntryNumberOrNote, "99999999999", 1000.0f, 20000.0f },
        { 14, kEntryNumber, "1/0", 300.0f, 300.0f },        // no length: unchanged
        { 14, kEntryNumber, "1/4T", 300.0f, 335.0f },       // 333.33 ms on the 5 ms grid
        { 14, kEntryNumber, "1/4", 300.0f, 500.0f },
        { 2, kEntryNumberOrNote, "a4", 1000.0f, 440.0f },
        { 2, kEntryNumberOrNote, "Bb3", 1000.0f, 233.0f },
        { 1, kEntryChoice, "99999999999", 0.0f, 3.0f },     // each digit commits at once here
    };

    for (const auto& c : cases)
    {
        auto& control = add (c.index, entry (c.kind));
        // The note lengths need a tempo: at 120 beats per minute a quarter lasts 60000 / 120 = 500
        // ms, and its triplet two thirds of that, 333.33 ms.
        control.hostTempo.set (120.0);
        ASSERT_TRUE (TestEditor::focus (control));
        // Several rows share a parameter, so each sets its own start value and does not depend on
        // the row before.
        show (control, c.start);

        type (control, c.text);
        press (control, KeyPress::returnKey);
        release (control, { KeyPress::returnKey });
        EXPECT_EQ (plainValue (c.index), c.expected) << c.text << " on " << c.index;
        EXPECT_EQ (keyGestures (c.index), 0);
    }

    // "nan" cannot even be typed: no letter but k fits a number.
    auto& gain = add (9, entry (kEntryNumber));
    ASSERT_TRUE (TestEditor::focus (gain));
    // With nothing typed yet, a character that does not fit is not taken at all, unlike the second
    // point in "12.5.", which is swallowed.
    EXPECT_FALSE (type (gain, "n"));
    EXPECT_TRUE (gain.getTypedText().isEmpty());
}

TEST_F (ControlKeys, ChoiceDigitsCommitAtOnceOrAfterAPause)
{
    auto& type3 = add (1, entry (kEntryChoice));
    ASSERT_TRUE (TestEditor::focus (type3));
    // Digits count from one: "3" gives value 2, "9" asks for 8 and is held at 3, and "0" ends at
    // the lowest value.
    type (type3, "3");
    EXPECT_EQ (plainValue (1), 2.0f);   // the third choice
    type (type3, "9");
    EXPECT_EQ (plainValue (1), 3.0f);   // clamped to the last
    type (type3, "0");
    EXPECT_EQ (plainValue (1), 0.0f);
    EXPECT_TRUE (type3.getTypedText().isEmpty());

    // A range of ten or more values waits 250 ms after each digit.
    auto& mix = add (5, entry (kEntryChoice));
    ASSERT_TRUE (TestEditor::focus (mix));
    show (mix, 40.0f);
    type (mix, "1");
    // 200 ms is too short to commit the "1", and the "2" starts the wait anew. Measured from the
    // first digit, the next check would come after 450 ms and find the entry already committed.
    steady.advanceMs (200);
    mix.update (true);
    type (mix, "2");
    steady.advanceMs (250);
    mix.update (true);
    EXPECT_EQ (plainValue (5), 40.0f) << "250 ms is not more than 250 ms";
    EXPECT_EQ (mix.getTypedText(), "12");

    steady.advanceMs (1);
    mix.update (true);
    EXPECT_EQ (plainValue (5), 11.0f);   // "12" is the twelfth value
    EXPECT_TRUE (mix.getTypedText().isEmpty());
}

TEST_F (ControlKeys, BackspaceEscapeAndSpaces)
{
    auto& resonance = add (4, entry (kEntryNumber));
    ASSERT_TRUE (TestEditor::focus (resonance));
    show (resonance, 6.0f);

    // JUCE offers a key to the parent component when keyPressed returns false, so Backspace and a
    // leading space are left to the window while no entry is open.
    EXPECT_FALSE (press (resonance, KeyPress::backspaceKey));   // nothing typed
    EXPECT_FALSE (type (resonance, " "));                      // a space first
    type (resonance, "7");
    EXPECT_TRUE (type (resonance, " "));                       // refused, but typing
    EXPECT_EQ (resonance.getTypedText(), "7");
    EXPECT_TRUE (press (resonance, KeyPress::backspaceKey));
    EXPECT_TRUE (resonance.getTypedText().isEmpty());

    type (resonance, "9");
    EXPECT_TRUE (press (resonance, KeyPress::escapeKey));
    EXPECT_TRUE (resonance.getTypedText().isEmpty());
    EXPECT_EQ (plainValue (4), 6.0f);
    // The focus is waited for, not checked at once, because it need not have moved by the time the
    // key call returns.
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return editor->hasKeyboardFocus (false); }, 5.0));

    // With nothing typed Escape still hands the focus back, and is taken: the window hears the
    // next one, with the editor focused.
    for (const int mode : { 0, 1 })
    {
        resonance.doubleClickEntryPref = mode;
        ASSERT_TRUE (TestEditor::focus (resonance));
        EXPECT_TRUE (press (resonance, KeyPress::escapeKey)) << "double-click mode " << mode;
        EXPECT_TRUE (qvr_test::waitUntil ([&] { return editor->hasKeyboardFocus (false); }, 5.0)) << "double-click mode " << mode;
    }
    resonance.doubleClickEntryPref = 0;

    auto& type1 = add (1, entry (kEntryChoice));
    ASSERT_TRUE (TestEditor::focus (type1));
    EXPECT_FALSE (press (type1, KeyPress::backspaceKey));

    // An arrow key drops the typed text.
    ASSERT_TRUE (TestEditor::focus (resonance));
    type (resonance, "3");
    press (resonance, KeyPress::upKey);
    release (resonance, { KeyPress::upKey });
    EXPECT_TRUE (resonance.getTypedText().isEmpty());
    // One step up from the stored 6. Had the typed "3" been committed first, the step would have
    // started from 3.
    EXPECT_EQ (plainValue (4), 6.5f);
}

TEST_F (ControlKeys, TabCommitsAndMovesOnAndABackquoteMovesBack)
{
    auto& slope = add (3, entry (kEntryNumber));
    auto& resonance = add (4, entry (kEntryNumber));
    ASSERT_TRUE (TestEditor::focus (slope));

    type (slope, "24");
    EXPECT_TRUE (press (slope, KeyPress::tabKey));
    EXPECT_EQ (plainValue (3), 24.0f);
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return resonance.hasKeyboardFocus (false); }, 5.0));

    // The backquote is a command here, not text: it is taken and moves the focus to the previous
    // control.
    EXPECT_TRUE (type (resonance, "`"));
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return slope.hasKeyboardFocus (false); }, 5.0));

    type (slope, "30");
    // Moving backwards with Shift commits the entry too; only the value is checked, not where the
    // focus goes.
    EXPECT_TRUE (press (slope, KeyPress::tabKey, ModifierKeys::shiftModifier));
    EXPECT_EQ (plainValue (3), 30.0f);
}

TEST_F (ControlKeys, ReturnInDoubleClickModeHandsTheFocusBack)
{
    auto& resonance = add (4, entry (kEntryNumber));
    // Outside this mode a Return with nothing typed is not handled.
    resonance.doubleClickEntryPref = 1;
    ASSERT_TRUE (TestEditor::focus (resonance));

    EXPECT_TRUE (press (resonance, KeyPress::returnKey));   // handled even with nothing typed
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return editor->hasKeyboardFocus (false); }, 5.0));
}

TEST_F (ControlKeys, TypingTFirstTapsTheTempo)
{
    LMXControl::Options options = entry (kEntryNumber);
    options.tapAllowed = 1;
    auto& glide = add (14, options);
    ASSERT_TRUE (TestEditor::focus (glide));

    type (glide, "t");
    // The distance between two taps becomes the value in milliseconds, so 600 later gives 600.
    // Both cases of the letter count as a tap, and neither is kept as text.
    keyboard.clockMs += 600;
    type (glide, "T");
    EXPECT_EQ (plainValue (14), 600.0f);
    EXPECT_TRUE (glide.getTypedText().isEmpty());
    EXPECT_EQ (keyGestures (14), 0);

    // After a digit, "t" is typed: on a tempo control it marks a triplet.
    type (glide, "4");
    EXPECT_TRUE (type (glide, "t"));
    EXPECT_EQ (glide.getTypedText(), "4t");
}
