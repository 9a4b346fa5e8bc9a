/*
 * Checks how a number control turns drags and taps into parameter values, and what its painter
 * draws for those values. The helpers build a control over one of the fixture's parameters, give
 * both a known value and send mouse events with explicit times. A sequence starts with a press,
 * and its drags keep passing the same press point, because each drag event carries it as the
 * mouse-down position. The painting tests call update first, then read the painter's data and draw
 * it into a recorder whose calls they examine.
 */
#include "ControlTestSupport.h"

#include <cmath>

#include "gui/controls/LMXNumberControl.h"
#include "platform/skia/core/SkCanvasRecorder.h"

using namespace juce;
using qvr_test::mouseEvent;

namespace
{
    constexpr uint32_t kAutoGain = 11;     // horizontal, body 96 x 26
    constexpr uint32_t kGlideTime = 14;    // horizontal, taps
    constexpr uint32_t kInputTrim = 16;    // vertical, style 9
    // JUCE maps this flag to Cmd on macOS and to Ctrl on Windows and Linux, so the tests need no
    // platform cases.
    constexpr int command = ModifierKeys::commandModifier;

    class NumberControl : public qvr_test::ControlTest
    {
    protected:
        // Takes the bounds from the control's own record and rounds them to whole pixels, since
        // JUCE component bounds are integers. The caller owns the control.
        std::unique_ptr<LMXNumberControl> make (uint32_t index)
        {
            auto control = std::make_unique<LMXNumberControl> (&parameter (index), index);
            const auto& b = control->getInfo().bounds;
            control->setBounds (Rectangle<float> (b.x, b.y, b.width, b.height).toNearestInt());
            return control;
        }

        // Sets the parameter first, then hands the control the value read back from it. The two
        // are set separately here, and a drag that followed a change of the parameter alone could
        // start from an old shown value.
        void show (LMXNumberControl& c, float plain)
        {
            const auto index = c.getParameterIndex();
            parameter (index).setValue (LMXValueSteps::normalise (index, plain));
            c.setDisplayedValue (index, parameter (index).getValue());
        }

        void press (LMXNumberControl& c, Point<float> at, int modifiers, int64_t t)
        {
            c.mouseDown (mouseEvent (c, at, qvr_test::buttons (modifiers), t, 1, false, at));
        }

        // `to` is where the mouse is now and `from` is where it went down. Passing the previous
        // drag position as `from` would describe a different press.
        void drag (LMXNumberControl& c, Point<float> from, Point<float> to, int modifiers, int64_t t)
        {
            c.mouseDrag (mouseEvent (c, to, qvr_test::buttons (modifiers), t, 1, true, from));
            sync (c);
        }

        // Pass `dragged` as false for a click without movement, as the tap test does.
        void release (LMXNumberControl& c, Point<float> at, int modifiers, int64_t t, bool dragged = true)
        {
            c.mouseUp (mouseEvent (c, at, qvr_test::buttons (modifiers), t, 1, dragged));
            sync (c);
        }

        float plain (uint32_t index) { return parameter (index).getPlainValue(); }
    };
}

//==============================================================================
TEST_F (NumberControl, AFreeDragOfTheSpanCoversTheWholeRange)
{
    const auto autoGain = make (kAutoGain);
    EXPECT_EQ (autoGain->getDragSpan(), 124.0f);   // max (96, 26, 124)
    show (*autoGain, -20.0f);

    // The centre of the 96 x 26 body at (12, 26): 12 + 48 = 60 and 26 + 13 = 39.
    const Point<float> from { 60, 39 };
    press (*autoGain, from, 0, 1000);
    // Half the span gives half the 20 dB range: 62 / 124 x 20 = 10 dB above the start at -20.
    drag (*autoGain, from, from + Point<float> (62, 0), 0, 1050);
    EXPECT_NEAR (plain (kAutoGain), -10.0f, 1.0e-4f);
    drag (*autoGain, from, from + Point<float> (124, 0), 0, 1100);
    EXPECT_EQ (plain (kAutoGain), 0.0f);
    drag (*autoGain, from, from + Point<float> (300, 0), 0, 1150);   // beyond: stays at the end
    EXPECT_EQ (plain (kAutoGain), 0.0f);
    // The value follows the whole travel since the press, not the last movement, so coming back to
    // the press point restores the starting value.
    drag (*autoGain, from, from, 0, 1200);
    EXPECT_EQ (plain (kAutoGain), -20.0f);
    release (*autoGain, from, 0, 1250);
    // Compares the two counts rather than fixed numbers: each gesture begun has to be ended once
    // the button is up.
    EXPECT_EQ (gestureBegins (11), gestureEnds (11));

    // A vertical parameter rises when dragged upwards.
    const auto trim = make (kInputTrim);
    const Point<float> at { 20, 10 };
    press (*trim, at, 0, 2000);
    // The trim is not given a value first, so the expected results rely on it starting at 0 dB.
    // Screen y grows downwards, which is why the upward drag subtracts.
    drag (*trim, at, at - Point<float> (0, 31), 0, 2050);
    EXPECT_NEAR (plain (kInputTrim), 15.0f, 1.0e-4f);   // a quarter of the span: 15 dB of 60
    drag (*trim, at, at + Point<float> (0, 31), 0, 2100);
    EXPECT_NEAR (plain (kInputTrim), -15.0f, 1.0e-4f);
    release (*trim, at, 0, 2150);
}

TEST_F (NumberControl, CommandDragsTakeWholeStepsAtThreeTimesTheirDistance)
{
    // "Filter Glide Time": 5 ms steps over 2490 ms make J = 124 x 5 / 2490 = 0.249 < 1, so a step
    // needs 3 units.
    const auto glide = make (kGlideTime);
    show (*glide, 500.0f);
    const Point<float> from { 60, 39 };
    press (*glide, from, command, 1000);

    drag (*glide, from, from + Point<float> (1, 0), command, 1050);
    EXPECT_EQ (plain (kGlideTime), 500.0f);   // 1 unit or less: nothing
    drag (*glide, from, from + Point<float> (4, 0), command, 1100);
    EXPECT_EQ (plain (kGlideTime), 505.0f);   // 4 / 3 rounds to 1; the start moves here
    // Without the moved start, 8 / 3 would round to 3 steps and give 515.
    drag (*glide, from, from + Point<float> (8, 0), command, 1150);
    EXPECT_EQ (plain (kGlideTime), 510.0f);   // measured afresh from there: 4 / 3 rounds to 1 again
    release (*glide, from, command, 1200);

    // "Lim/Sat Auto Gain": 0.1 dB over 20 dB: J = 0.62, also below 1.
    const auto autoGain = make (kAutoGain);
    show (*autoGain, -10.0f);
    press (*autoGain, from, command, 2000);
    // 6 / 3 makes two whole steps to the left: -10 - 2 x 0.1 = -10.2.
    drag (*autoGain, from, from - Point<float> (6, 0), command, 2050);
    EXPECT_NEAR (plain (kAutoGain), -10.2f, 1.0e-4f);
    release (*autoGain, from, command, 2100);

    // A vertical trim moves up with an upward drag: 0.1 dB over 60 dB, J = 0.21.
    const auto trim = make (kInputTrim);
    const Point<float> at { 20, 10 };
    press (*trim, at, command, 3000);
    // 9 / 3 makes three steps of 0.1 dB, counted from the trim's starting value of 0.
    drag (*trim, at, at - Point<float> (0, 9), command, 3050);
    EXPECT_NEAR (plain (kInputTrim), 0.3f, 1.0e-4f);
    release (*trim, at, command, 3100);
}

TEST_F (NumberControl, ChangingModifiersMidDragReanchorsWithoutMovingTheValue)
{
    const auto autoGain = make (kAutoGain);
    show (*autoGain, -20.0f);
    const Point<float> from { 60, 39 };
    press (*autoGain, from, 0, 1000);
    // 31 / 124 is a quarter of the span, so the value rises by 5 dB.
    drag (*autoGain, from, from + Point<float> (31, 0), 0, 1050);
    EXPECT_NEAR (plain (kAutoGain), -15.0f, 1.0e-4f);

    // Shift pressed: the drag starts again from the body's centre with the shown value.
    drag (*autoGain, from, from + Point<float> (40, 0), ModifierKeys::shiftModifier, 1100);
    // Had the drag carried on from the press point, 40 units would have given -20 + 40 / 124 x 20,
    // about -13.5.
    EXPECT_NEAR (plain (kAutoGain), -15.0f, 1.0e-4f);
    release (*autoGain, from, ModifierKeys::shiftModifier, 1150);
}

TEST_F (NumberControl, ClicksOnTheGlideTapItsTempo)
{
    const auto glide = make (kGlideTime);
    ASSERT_NE (glide->getTapState(), nullptr);
    const Point<float> at { 60, 39 };

    // Two clicks without movement, with both the presses and the releases 400 ms apart. That
    // interval becomes the glide time in ms.
    press (*glide, at, 0, 10000);
    release (*glide, at, 0, 10050, false);
    press (*glide, at, 0, 10400);
    release (*glide, at, 0, 10450, false);
    EXPECT_EQ (plain (kGlideTime), 400.0f);

    // No taps on the others.
    EXPECT_EQ (make (kAutoGain)->getTapState(), nullptr);
}

//==============================================================================
TEST_F (NumberControl, TheIndicatorKnobIsSmallestInTheMiddleAndLargestAtTheEnds)
{
    // The path is the indicator line (the body's height, 26) and the knob: the union's half
    // width tells the knob's radius.
    const auto knobWidth = [&] (float plain)
    {
        const auto autoGain = make (kAutoGain);
        show (*autoGain, plain);
        autoGain->update (true);
        auto& painter = autoGain->getControlPainter();
        // Sets the shown level straight to the target, so that the knob is drawn at its final size
        // and not at a level shown earlier.
        painter.shownLevel = painter.dataMover.read().value;

        SkCanvasRecorder recorder (200, 100);
        painter.paintControl (recorder.canvas(), painter.dataMover.read());
        // The indicator is picked out by its alpha of 0xCC; the first path with that alpha is the
        // one measured.
        for (const auto& call : recorder.calls())
            if (call.kind == SkDrawCall::Kind::kDrawPath && SkColorGetA (call.paint.getColor()) == 0xCC)
                return call.path.getBounds().width() / 2.0f;
        // No radius is negative, so a missing indicator fails every comparison below.
        return -1.0f;
    };

    EXPECT_NEAR (knobWidth (-10.0f), 2.0f, 1.0e-3f);   // 2 + 2 sqrt |1 - 2 x 0.5|
    EXPECT_NEAR (knobWidth (-20.0f), 4.0f, 1.0e-3f);
    EXPECT_NEAR (knobWidth (0.0f), 4.0f, 1.0e-3f);
    // -15 lies at level 0.25 of the range: |1 - 2 x 0.25| = 0.5, so the radius is 2 + 2 sqrt 0.5,
    // about 3.41.
    EXPECT_NEAR (knobWidth (-15.0f), 2.0f + 2.0f * std::sqrt (0.5f), 1.0e-3f);
}

TEST_F (NumberControl, AValueTextWiderThanItsFieldIsNarrowedToFitIt)
{
    // The trims draw their text in their body (3, 3, 36 x 15) less 2 on each side; the auto
    // gain in its whole body (12, 26, 96 x 26).
    struct Case
    {
        // `left` and `right` are the edges of the text field: 3 + 2 = 5 and 3 + 36 - 2 = 37 for a
        // trim.
        uint32_t index;
        float plain;
        float left, right;
    };
    const Case cases[] = {
        { kInputTrim, 30.0f, 5.0f, 37.0f },   // "+30.0", wider than the field
        { kInputTrim, -30.0f, 5.0f, 37.0f },
        { kInputTrim, -12.5f, 5.0f, 37.0f },
        { kInputTrim, 0.0f, 5.0f, 37.0f },
        { 17, 24.5f, 5.0f, 37.0f },
        { kAutoGain, -10.0f, 12.0f, 108.0f },
    };

    for (const auto& c : cases)
    {
        const auto control = make (c.index);
        show (*control, c.plain);
        control->update (true);
        auto& painter = control->getControlPainter();
        const auto& data = painter.dataMover.read();
        ASSERT_NE (data.text, nullptr);
        const auto& line = data.text->numberLine;

        SkCanvasRecorder recorder (200, 100);
        painter.paintControl (recorder.canvas(), data);

        int texts = 0;
        for (const auto& call : recorder.calls())
        {
            if (call.kind != SkDrawCall::Kind::kDrawTextBlob)
                continue;
            ++texts;
            // The line's bounds are in its own coordinates. The matrix recorded with the call adds
            // the position and any narrowing, giving the place where the text really lands.
            const auto placed = call.matrix.mapRect (line.bounds());
            EXPECT_GE (placed.left(), c.left - 1.0e-3f) << c.index << " at " << c.plain;
            EXPECT_LE (placed.right(), c.right + 1.0e-3f) << c.index << " at " << c.plain;

            // Text that fits keeps its size.
            if (line.bounds().width() <= c.right - c.left)
                EXPECT_EQ (call.matrix.getScaleX(), 1.0f) << c.index << " at " << c.plain;
        }
        // Without this check a painter that drew no text at all would pass, as the checks in the
        // loop would never run.
        EXPECT_GT (texts, 0) << c.index << " at " << c.plain;
    }
}

TEST_F (NumberControl, FocusRingsAndCursorsFollowTheRecord)
{
    const auto autoGain = make (kAutoGain);
    const auto& ring = *autoGain->getFocusRingData();
    EXPECT_EQ (ring.x, 12.0f);
    EXPECT_EQ (ring.width, 96.0f);
    EXPECT_EQ (ring.cornerRadius, 4.0f);
    EXPECT_TRUE (ring.visible);
    EXPECT_EQ (autoGain->getMouseCursor(), MouseCursor (MouseCursor::LeftRightResizeCursor));

    const auto trim = make (kInputTrim);
    EXPECT_EQ (trim->getFocusRingData()->outset, 2.0f);
    EXPECT_EQ (trim->getMouseCursor(), MouseCursor (MouseCursor::UpDownResizeCursor));
    // The flag is assigned directly, so the cursor is chosen again by an explicit call. While it
    // is set, the parent's cursor replaces the resize cursor.
    trim->midiLearnActive = true;
    trim->updateMouseCursor();
    EXPECT_EQ (trim->getMouseCursor(), MouseCursor (MouseCursor::ParentCursor));
}
