#include "ControlTestSupport.h"

#include <cmath>

using namespace juce;
using qvr_test::mouseEvent;
using qvr_test::TestControl;
using qvr_test::TestEditor;
using qvr_test::wheelDetails;

namespace
{
    constexpr int shift = ModifierKeys::shiftModifier;
    constexpr int alt = ModifierKeys::altModifier;
    constexpr int command = ModifierKeys::commandModifier;

    class ControlInput : public qvr_test::ControlTest
    {
    protected:
        /** Sets a plain value on the parameter and shows it, as the editor's update would. */
        void setShown (TestControl& control, float plain)
        {
            const auto index = control.getParameterIndex();
            parameter (index).setValue (LMXValueSteps::normalise (index, plain));
            control.setDisplayedValue (index, parameter (index).getValue());
        }

        /** A press and release at a point: mouseDown, then mouseUp. */
        void click (LMXControl& control, Point<float> at, int modifiers, int64_t timeMs, int clicks = 1)
        {
            control.mouseDown (mouseEvent (control, at, qvr_test::buttons (modifiers), timeMs, clicks));
            control.mouseUp (mouseEvent (control, at, qvr_test::buttons (modifiers), timeMs + 80, clicks));
        }

        /** The press of a concrete control: the shared rules, then the modifier clicks. */
        bool pressWithModifierClicks (TestControl& control, int modifiers, int64_t timeMs)
        {
            const auto event = mouseEvent (control, { 50, 20 }, qvr_test::buttons (modifiers), timeMs);
            if (control.handleMouseDown (event))
                return true;
            return control.handleModifierClick (event.mods.getRawFlags());
        }
    };

    LMXControl::Options holding()
    {
        LMXControl::Options options;
        options.holdGesture = 1;
        return options;
    }

    LMXControl::Options tapping()
    {
        auto options = holding();
        options.tapAllowed = 1;
        options.clicksAreTaps = 1;
        options.ignoreAutoRepeat = 1;
        return options;
    }
}

//==============================================================================
TEST_F (ControlInput, AltResetsAndShiftAltNegatesOnlyBipolarControls)
{
    struct Case
    {
        uint32_t index;
        float start;
        int modifiers;
        float expected;
    };

    const Case cases[] = {
        { 9, 6.5f, shift | alt, -6.5f },      // "Output Gain": negate
        { 9, -6.5f, shift | alt, 6.5f },
        { 9, 6.5f, alt, 0.0f },               // reset to the default
        { 9, 6.5f, alt | command, 6.5f },     // another Alt combination: no modifier click
        { 16, -12.3f, shift | alt, 12.3f },
        { 5, 40.0f, shift | alt, 100.0f },    // "Filter Mix" is not bipolar: every Alt resets
        { 5, 40.0f, alt | command, 100.0f },
        { 5, 40.0f, shift, 40.0f },
    };

    for (const bool hold : { false, true })
    {
        for (const auto& c : cases)
        {
            host.events.clear();
            TestControl control (&parameter (c.index), c.index, hold ? holding() : LMXControl::Options {});
            setShown (control, c.start);

            const bool consumed = pressWithModifierClicks (control, c.modifiers, 1000);
            control.mouseUp (mouseEvent (control, { 50, 20 }, qvr_test::buttons (c.modifiers), 1100));

            EXPECT_NEAR (plainValue (c.index), c.expected, 1.0e-4f) << c.index << " from " << c.start << " mods " << c.modifiers;
            EXPECT_EQ (consumed, c.expected != c.start) << c.index;

            // One host gesture around the change, whether the press or the click holds it.
            const int expectedGestures = (hold || consumed) ? 1 : 0;
            EXPECT_EQ (gestureBegins (static_cast<int> (c.index)), expectedGestures) << c.index << (hold ? " holding" : "");
            EXPECT_EQ (gestureEnds (static_cast<int> (c.index)), expectedGestures) << c.index << (hold ? " holding" : "");
        }
    }
}

TEST_F (ControlInput, DoubleClickResetsContinuousParametersInSingleClickMode)
{
    const auto freq = makeControl (2);
    setShown (*freq, 440.0f);
    host.events.clear();

    EXPECT_TRUE (freq->handleMouseDown (mouseEvent (*freq, { 60, 20 }, qvr_test::buttons (0), 2000, 2)));
    EXPECT_NEAR (parameter (2).getValue(), 0.6666667f, 1.0e-6f);   // 2000 Hz
    EXPECT_EQ (plainValue (2), 2000.0f);
    EXPECT_EQ (gestureBegins (2), 1);
    EXPECT_EQ (gestureEnds (2), 1);
    EXPECT_FALSE (freq->isPressed());

    // Not a discrete parameter, not a tap control, not during MIDI learn.
    const auto type = makeControl (1);
    parameter (1).setValue (LMXValueSteps::normalise (1, 2.0f));
    type->handleMouseDown (mouseEvent (*type, { 60, 20 }, qvr_test::buttons (0), 2000, 2));
    EXPECT_EQ (plainValue (1), 2.0f);

    TestControl glide (&parameter (14), 14, tapping());
    setShown (glide, 800.0f);
    glide.handleMouseDown (mouseEvent (glide, { 60, 40 }, qvr_test::buttons (0), 2000, 2));
    EXPECT_EQ (plainValue (14), 800.0f);

    setShown (*freq, 440.0f);
    freq->midiLearnActive = true;
    EXPECT_TRUE (freq->handleMouseDown (mouseEvent (*freq, { 60, 20 }, qvr_test::buttons (0), 3000, 2)));
    EXPECT_EQ (plainValue (2), 440.0f);
    EXPECT_TRUE (freq->handleMouseDown (mouseEvent (*freq, { 60, 20 }, qvr_test::buttons (0), 4000, 1)));
    EXPECT_FALSE (freq->isPressed());
}

TEST_F (ControlInput, TheRightButtonOpensTheEditorsMenuAndCtrlIsTheFineKey)
{
    TestEditor editor (*processor);
    const auto slope = makeControl (3, holding());
    editor.addAndMakeVisible (*slope);

    host.events.clear();
    EXPECT_TRUE (slope->handleMouseDown (mouseEvent (*slope, { 30, 10 }, ModifierKeys (ModifierKeys::rightButtonModifier), 1000)));
    EXPECT_EQ (editor.forwardedPresses, 1);
    EXPECT_EQ (editor.lastForwarded, Point<int> (30, 114));   // in the editor's coordinates
    EXPECT_FALSE (slope->isPressed());
    EXPECT_EQ (gestureBegins (3), 0);

    // Ctrl (Command here) starts an ordinary press: it is the fine level, not a menu.
    EXPECT_FALSE (slope->handleMouseDown (mouseEvent (*slope, { 30, 10 }, qvr_test::buttons (command), 2000)));
    EXPECT_EQ (editor.forwardedPresses, 1);
    EXPECT_TRUE (slope->isPressed());
    EXPECT_EQ (slope->pressModifiers.get(), command);
    EXPECT_EQ (gestureBegins (3), 1);
    slope->mouseUp (mouseEvent (*slope, { 30, 10 }, qvr_test::buttons (command), 2100));
    EXPECT_EQ (gestureEnds (3), 1);
}

TEST_F (ControlInput, DoubleClickEntryModeMovesTheKeyboardFocus)
{
    TestEditor editor (*processor);
    const auto freq = makeControl (2);
    const auto slope = makeControl (3);
    editor.addAndMakeVisible (*freq);
    editor.addAndMakeVisible (*slope);
    freq->doubleClickEntryPref = 1;
    freq->setMouseClickGrabsKeyboardFocus (false);   // as the editor sets it in this mode
    ASSERT_TRUE (TestEditor::focus (*slope));

    // A single click leaves the keyboard with the editor, not with the control focused before.
    freq->handleMouseDown (mouseEvent (*freq, { 60, 20 }, qvr_test::buttons (0), 1000));
    freq->mouseUp (mouseEvent (*freq, { 60, 20 }, qvr_test::buttons (0), 1050));
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return editor.hasKeyboardFocus (false); }, 5.0));

    // A double click gives it to the control (typing starts the entry) and resets nothing.
    setShown (*freq, 440.0f);
    EXPECT_TRUE (freq->handleMouseDown (mouseEvent (*freq, { 60, 20 }, qvr_test::buttons (0), 2000, 2)));
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return freq->hasKeyboardFocus (false); }, 5.0));
    EXPECT_EQ (plainValue (2), 440.0f);

    // While it types, a single click on it keeps the focus there.
    freq->handleMouseDown (mouseEvent (*freq, { 60, 20 }, qvr_test::buttons (0), 3000));
    freq->mouseUp (mouseEvent (*freq, { 60, 20 }, qvr_test::buttons (0), 3050));
    qvr_test::dispatchPendingMessages();
    EXPECT_TRUE (freq->hasKeyboardFocus (false));
}

//==============================================================================
TEST_F (ControlInput, DragsMoveByTheirDistanceOverTheSensitiveLength)
{
    struct Case
    {
        uint32_t index;
        int level;
        float start;
        Point<float> delta;
        float expectedPlain;
    };

    // Slope: horizontal over 140 units; Mix: vertical over 153 units, upwards raises.
    const Case cases[] = {
        { 3, 1, 0.5f, { 14.0f, 0.0f }, 60.0f },       // + 0.1 of 90 dB/Oct
        { 3, 1, 0.5f, { -14.0f, 99.0f }, 42.0f },     // y does not count
        { 3, 2, 0.5f, { 1.4f, 0.0f }, 54.0f },        // 51.9, coarse grid of 6
        { 3, 0, 0.5f, { 1.4f, 0.0f }, 51.9f },
        { 5, 1, 0.5f, { 0.0f, -15.3f }, 60.0f },
        { 5, 1, 0.5f, { 0.0f, 15.3f }, 40.0f },
        { 5, 1, 0.5f, { 0.0f, -500.0f }, 100.0f },    // clamped
        { 5, 1, 0.5f, { 0.0f, 500.0f }, 0.0f },
        { 2, 2, 0.6666667f, { 4.0f, 0.0f }, 2500.0f },  // coarse: the snap list
    };

    for (const auto& c : cases)
    {
        const auto control = makeControl (c.index);
        const auto n = control->dragToValue (c.level, c.start, c.delta);
        EXPECT_NEAR (plainValue (c.index), c.expectedPlain, 1.0e-3f) << c.index << " level " << c.level;
        EXPECT_EQ (n, parameter (c.index).getValue());
    }

    // A start that is not a number stays one after the move and is clamped to 0.
    const auto mix = makeControl (5);
    mix->dragToValue (1, std::nanf (""), { 0.0f, -15.3f });
    EXPECT_EQ (plainValue (5), 0.0f);
}

TEST_F (ControlInput, BeginDragReanchorsWhenTheModifiersChange)
{
    const auto slope = makeControl (3, holding());
    setShown (*slope, 30.0f);

    EXPECT_TRUE (slope->beginDrag (0, true, { 70, 30 }));   // no press yet

    slope->handleMouseDown (mouseEvent (*slope, { 70, 30 }, qvr_test::buttons (0), 1000));
    EXPECT_TRUE (slope->beginDrag (0, false, { 70, 30 }));   // not moved yet
    EXPECT_FALSE (slope->beginDrag (0, true, { 75, 30 }));   // same modifiers: apply
    EXPECT_TRUE (slope->isDragging());
    EXPECT_TRUE (slope->beginDrag (alt, true, { 75, 30 }));  // Alt alone: never a drag

    setShown (*slope, 33.0f);
    EXPECT_TRUE (slope->beginDrag (command, true, { 80.6f, 31.0f }));
    EXPECT_EQ (slope->pressModifiers.get(), command);
    EXPECT_EQ (slope->dragStart.get(), Point<int> (80, 0));   // on the drag axis only
    EXPECT_EQ (slope->dragStartValue.get(), slope->getDisplayedValue());
    EXPECT_FALSE (slope->beginDrag (command, true, { 90, 31 }));

    slope->mouseUp (mouseEvent (*slope, { 90, 31 }, qvr_test::buttons (command), 1500, 1, true));
    EXPECT_FALSE (slope->dragStart.isValid());
    EXPECT_FALSE (slope->pressModifiers.isValid());
    EXPECT_THROW (slope->beginDrag (0, true, { 1, 1 }) ? slope->pressModifiers.get() : 0, std::runtime_error);
}

//==============================================================================
TEST_F (ControlInput, SlowTrackpadScrollStillStepsOnceTheSumPassesHalfAUnit)
{
    const auto slope = makeControl (3);
    slope->scrollEnabled = true;
    setShown (*slope, 18.0f);
    host.events.clear();

    // 0.002 x 128 = 0.256 per event: less than a grid step of 140 / 90 units.
    slope->mouseWheelMove (mouseEvent (*slope, { 50, 20 }, {}, 1000), wheelDetails (0.0f, 0.002f, true));
    EXPECT_EQ (plainValue (3), 18.0f);
    EXPECT_EQ (gestureBegins (3), 0);

    slope->mouseWheelMove (mouseEvent (*slope, { 50, 20 }, {}, 1010), wheelDetails (0.0f, 0.002f, true));
    EXPECT_EQ (plainValue (3), 19.0f);
    EXPECT_EQ (gestureBegins (3), 1);
    EXPECT_EQ (gestureEnds (3), 1);
    EXPECT_EQ (slope->wheel.sum, (Point<float> {}));
}

TEST_F (ControlInput, WheelPausesRepeatsAndTheRangeEnd)
{
    const auto slope = makeControl (3);
    slope->scrollEnabled = true;
    setShown (*slope, 18.0f);

    const auto scroll = [&] (int64_t t, float dy)
    {
        slope->mouseWheelMove (mouseEvent (*slope, { 50, 20 }, {}, t), wheelDetails (0.0f, dy, true));
    };

    scroll (1000, 0.002f);
    scroll (1000, 0.002f);   // the same event again: ignored
    EXPECT_FLOAT_EQ (slope->wheel.sum.y, 0.256f);
    scroll (1151, 0.002f);   // 151 ms later: a new gesture, the sum starts again
    EXPECT_FLOAT_EQ (slope->wheel.sum.y, 0.256f);
    EXPECT_EQ (plainValue (3), 18.0f);
    scroll (1300, 0.002f);
    EXPECT_EQ (plainValue (3), 19.0f);

    // A bigger move goes straight through the drag mapping: + 12.8 / 140 of the range.
    scroll (1400, 0.1f);
    EXPECT_EQ (plainValue (3), 27.0f);

    // At the top nothing builds up.
    setShown (*slope, 96.0f);
    scroll (2000, 0.004f);
    EXPECT_EQ (plainValue (3), 96.0f);
    EXPECT_EQ (slope->wheel.sum, (Point<float> {}));

    // Off, during MIDI learn and during a press: nothing at all.
    setShown (*slope, 50.0f);
    slope->scrollEnabled = false;
    scroll (3000, 0.1f);
    slope->scrollEnabled = true;
    slope->midiLearnActive = true;
    scroll (3100, 0.1f);
    slope->midiLearnActive = false;
    slope->handleMouseDown (mouseEvent (*slope, { 50, 20 }, qvr_test::buttons (0), 3200));
    scroll (3300, 0.1f);
    EXPECT_EQ (plainValue (3), 50.0f);
}

TEST_F (ControlInput, NotchedWheelAndFineLevel)
{
    const auto slope = makeControl (3);
    slope->scrollEnabled = true;
    setShown (*slope, 18.0f);
    host.events.clear();

    // 0.1 x 25.6 = 2.56 units: 18 + 2.56 / 140 x 90 = 19.6 -> 20
    slope->mouseWheelMove (mouseEvent (*slope, { 50, 20 }, {}, 1000), wheelDetails (0.0f, 0.1f, false));
    EXPECT_EQ (plainValue (3), 20.0f);
    EXPECT_EQ (gestureBegins (3), 1);
    EXPECT_EQ (gestureEnds (3), 1);

    // Down, and with Ctrl a quarter of the distance on the fine grid: 20 - 0.64 / 140 x 90
    slope->mouseWheelMove (mouseEvent (*slope, { 50, 20 }, {}, 2000), wheelDetails (0.0f, -0.1f, false));
    EXPECT_EQ (plainValue (3), 18.0f);
    slope->mouseWheelMove (mouseEvent (*slope, { 50, 20 }, ModifierKeys (command), 3000), wheelDetails (0.0f, -0.1f, false));
    EXPECT_NEAR (plainValue (3), 17.6f, 1.0e-4f);

    // A reversed wheel turns the direction round: 17.6 + 1.65 on the normal grid.
    slope->mouseWheelMove (mouseEvent (*slope, { 50, 20 }, {}, 4000), wheelDetails (0.0f, -0.1f, false, true));
    EXPECT_EQ (plainValue (3), 19.0f);
}

TEST_F (ControlInput, SteppedControlsStepAtMostEvery151Ms)
{
    auto record = kParameterInfoTable[13];
    record.controlKind = 13;   // the indexed list with arrows
    LMXControl::Options wrapping;
    wrapping.wrap = 1;
    TestControl hq (&parameter (13), record, wrapping);
    hq.scrollEnabled = true;

    const auto scroll = [&] (int64_t t, float dy)
    {
        hq.mouseWheelMove (mouseEvent (hq, { 10, 10 }, {}, t), wheelDetails (0.0f, dy, true));
        hq.setDisplayedValue (13, parameter (13).getValue());
    };

    scroll (1000, 0.02f);    // 2.56: below 3
    EXPECT_EQ (plainValue (13), 0.0f);
    scroll (1010, 0.004f);   // 3.07: one step
    EXPECT_EQ (plainValue (13), 1.0f);
    scroll (1100, 0.03f);    // due only 151 ms after the last step
    EXPECT_EQ (plainValue (13), 1.0f);
    scroll (1200, 0.03f);
    EXPECT_EQ (plainValue (13), 0.0f);   // wraps
}

//==============================================================================
TEST_F (ControlInput, ClicksTapTheTempoOfTheGlide)
{
    TestControl glide (&parameter (14), 14, tapping());
    host.events.clear();

    click (glide, { 60, 40 }, 0, 10000);
    EXPECT_EQ (plainValue (14), 250.0f);
    click (glide, { 60, 40 }, 0, 10500);
    EXPECT_EQ (plainValue (14), 500.0f);
    EXPECT_EQ (gestureBegins (14), 2);   // one per press: the tap's own gesture overlaps it
    EXPECT_EQ (gestureEnds (14), 2);

    // A dragged press or one with Alt is no tap.
    glide.mouseDown (mouseEvent (glide, { 60, 40 }, qvr_test::buttons (0), 11000));
    glide.mouseUp (mouseEvent (glide, { 70, 40 }, qvr_test::buttons (0), 11050, 1, true, Point<float> (60, 40)));
    glide.mouseDown (mouseEvent (glide, { 60, 40 }, qvr_test::buttons (alt), 11400));
    glide.mouseUp (mouseEvent (glide, { 60, 40 }, qvr_test::buttons (alt), 11450));
    EXPECT_EQ (plainValue (14), 500.0f);

    // The pulse runs with each tap that sets a value.
    glide.update (true);
    click (glide, { 60, 40 }, 0, 11800);
    EXPECT_TRUE (glide.animation (LMXControl::Painter::pulseAnimation).restart.load());
    // 1.3 s after the last tap, pulled towards 0.5 s by exp (-ln (10/3) x 0.5 / 1.8): 727.4 ms,
    // on the 5 ms grid 725 ms.
    EXPECT_EQ (plainValue (14), 725.0f);
}
