/*
 * Exercises a slider by calling its methods directly: where the handle and its focus ring lie, how
 * the handle glides, and what clicks, drags and modifier keys do to the parameter. The fixture
 * builds a slider on one of the shared parameters, sends it hand-made mouse events with explicit
 * times, and steps it through frames of update, paint and advance. A mouse gesture changes the
 * parameter at once, but the handle moves only while frames run. Tests therefore settle the slider
 * before they rely on where the handle rests.
 */
#include "ControlTestSupport.h"

#include <cmath>

#include "gui/controls/LMXSlider.h"
#include "platform/skia/core/SkCanvasRecorder.h"

using namespace juce;
using qvr_test::mouseEvent;

namespace
{
    constexpr int command = ModifierKeys::commandModifier;
    constexpr int shift = ModifierKeys::shiftModifier;
    // -44 degrees in radians, about -0.768. Since y grows downwards, a negative angle lifts the
    // handle's right end: 10 units along it come to roughly (7.19, -6.95) on screen.
    constexpr float kLean = -44.0f * 3.14159265358979f / 180.0f;

    class SliderControl : public qvr_test::ControlTest
    {
    protected:
        std::unique_ptr<LMXSlider> makeSlider (uint32_t index)
        {
            // The 0 marks a slider without a range role; the range role test passes 1 and 2 in its
            // place.
            auto slider = std::make_unique<LMXSlider> (&parameter (index), index, 0, static_cast<uint32_t> (kParameterInfoTable[index].knobWidth));
            placeAndSettle (*slider);
            return slider;
        }

        // Takes the record from the caller, so a test can alter its style or use another knob
        // width without touching the shared table. The parameter is still found through the
        // record's own index, which must stay valid.
        std::unique_ptr<LMXSlider> makeSlider (const LMXParameterInfo& record, uint32_t knobWidth)
        {
            auto slider = std::make_unique<LMXSlider> (&parameter (static_cast<uint32_t> (record.index)), record, 0, knobWidth);
            placeAndSettle (*slider);
            return slider;
        }

        void placeAndSettle (LMXSlider& slider)
        {
            const auto& b = slider.getInfo().bounds;
            slider.setBounds (0, 0, static_cast<int> (b.width), static_cast<int> (b.height));
            settle (slider);
        }

        /** One editor frame: the message thread's update, then the render thread's paint and advance. */
        void frame (LMXSlider& slider)
        {
            // The order matters: animations advance last, so an update sees only the progress of
            // the frames before it. A glide of six frames is therefore on target in the seventh.
            // The recorder just gives paint a canvas, and its calls are dropped.
            slider.update (true);
            SkCanvasRecorder recorder (300, 300);
            slider.getPainter()->paint (recorder.canvas());
            slider.getPainter()->advanceAnimations();
        }

        void settle (LMXSlider& slider)
        {
            // Twenty frames are a third of a second at 60 frames per second. The longest glide
            // tested here takes 100 ms, six frames and one to land, so the handle is at rest
            // afterwards.
            for (int i = 0; i < 20; ++i)
                frame (slider);
        }

        /** Sets the parameter and shows the value, as the editor's frame does. */
        void show (LMXSlider& slider, float plain)
        {
            const auto index = slider.getParameterIndex();
            // The parameter stores a normalised value, and what it stored is read back for
            // display, so the slider shows the parameter's value and not the raw argument. The
            // handle has not moved yet; that takes frames.
            parameter (index).setValue (LMXValueSteps::normalise (index, plain));
            slider.setDisplayedValue (index, parameter (index).getValue());
        }

        static Point<float> handleCentreInComponent (const LMXSlider& slider)
        {
            // The handle's rectangle is kept in its own untilted coordinates, where a horizontal
            // handle is centred on y 0. Mouse events need component coordinates, so the knob
            // transform is applied: at the right end of "Filter Freq", (165, 0) becomes (165, 29).
            const auto h = slider.getHandle();
            const auto t = LMXSlider::computeKnobGeometry (slider.getGeometry(), false, h.getX(), h.getWidth(), h.getHeight(), 0.0f);
            return h.getCentre().transformedBy (t);
        }

        void press (LMXSlider& slider, Point<float> at, int modifiers, int64_t t)
        {
            slider.mouseDown (mouseEvent (slider, at, qvr_test::buttons (modifiers), t, 1, false, at));
        }

        void drag (LMXSlider& slider, Point<float> to, Point<float> from, int modifiers, int64_t t)
        {
            // The press point goes along with each drag event, as JUCE reports the mouse-down
            // position for the whole gesture. A different `from` in mid-drag would describe
            // another gesture.
            slider.mouseDrag (mouseEvent (slider, to, qvr_test::buttons (modifiers), t, 1, true, from));
        }

        void release (LMXSlider& slider, Point<float> at, int modifiers, int64_t t)
        {
            slider.mouseUp (mouseEvent (slider, at, qvr_test::buttons (modifiers), t, 1, true));
        }
    };
}

//==============================================================================
TEST_F (SliderControl, HorizontalHandlesLeanBy44DegreesVerticalOnesStandOnTheTrack)
{
    const auto freq = makeSlider (2);   // track (25, 0, 140, 58), handle 47 x 20
    const auto& g = freq->getGeometry();
    EXPECT_TRUE (g.horizontal);
    EXPECT_EQ (g.handleWidth, static_cast<float> (kParameterInfoTable[2].knobWidth));
    EXPECT_EQ (g.handleHeight, 20.0f);

    // The handle's own x axis points at -44 degrees; its centre sits on the track's middle line.
    const auto t = LMXSlider::computeKnobGeometry (g, false, 60.0f, 40.0f, 20.0f, 0.0f);
    // A handle at x 60 that is 40 wide has its centre at 80. The transform must keep that x and
    // move y from 0 to 29, half of the track's height of 58.
    const auto centre = Point<float> (80.0f, 0.0f).transformedBy (t);
    EXPECT_NEAR (centre.x, 80.0f, 1.0e-4f);
    EXPECT_NEAR (centre.y, 29.0f, 1.0e-4f);
    const auto along = Point<float> (90.0f, 0.0f).transformedBy (t) - centre;
    EXPECT_NEAR (along.x, 10.0f * std::cos (kLean), 1.0e-4f);
    EXPECT_NEAR (along.y, 10.0f * std::sin (kLean), 1.0e-4f);

    const auto mix = makeSlider (5);   // vertical, track (8, 18, 50, 153)
    // The track spans x 8 to 58, so its middle is 33. A handle at x -20 that is 40 wide is centred
    // on 0, which leaves a pure shift by 33 and no rotation.
    const auto upright = LMXSlider::computeKnobGeometry (mix->getGeometry(), true, -20.0f, 40.0f, 20.0f, 0.0f);
    EXPECT_EQ (upright, AffineTransform::translation (33.0f, 0.0f));

    // The range roles sit above and below a band of 11 around the track's middle.
    auto lower = mix->getGeometry();
    // The two roles mirror each other within the length of 100 passed last: role 2 is shifted by
    // 15.5 from the start, role 1 by 100 - 15.5 = 84.5.
    lower.rangeRole = 2;
    lower.labelGap = 11.0f;
    EXPECT_EQ (LMXSlider::computeKnobGeometry (lower, false, 0, 40, 20, 100), AffineTransform::translation (0.0f, 5.5f + 5.0f + 5.0f));
    lower.rangeRole = 1;
    EXPECT_EQ (LMXSlider::computeKnobGeometry (lower, false, 0, 40, 20, 100), AffineTransform::translation (0.0f, 100.0f - 15.5f));
}

TEST_F (SliderControl, TheHandleReachesTheTrackEndsAndTheFocusRingFollowsIt)
{
    const auto freq = makeSlider (2);
    show (*freq, 20000.0f);
    settle (*freq);
    EXPECT_NEAR (freq->getHandle().getCentreX(), 165.0f, 1.0e-3f);   // trackX + trackW
    EXPECT_NEAR (freq->getHandle().getCentreY(), 0.0f, 1.0e-4f);

    const auto& ring = *freq->getFocusRingData();
    // Nothing in this test gives the slider the keyboard focus, so `visible` does not say that the
    // slider has it.
    EXPECT_TRUE (ring.visible);
    EXPECT_EQ (ring.x, freq->getHandle().getX());
    EXPECT_EQ (ring.width, freq->getHandle().getWidth());
    EXPECT_EQ (ring.cornerRadius, 4.0f);
    // The ring takes its transform from the same function as the handle, fed with the ring's own x
    // and width. That keeps it on the leaning handle; a separate formula could drift away from it.
    EXPECT_EQ (ring.transform, LMXSlider::computeKnobGeometry (freq->getGeometry(), true, ring.x, ring.width, ring.height, 68.0f));

    const auto mix = makeSlider (5);
    show (*mix, 100.0f);
    settle (*mix);
    EXPECT_NEAR (mix->getHandle().getCentreY(), 18.0f, 1.0e-3f);     // trackY
    // Values grow upwards while y grows downwards, so 100 sits at the small y and 0 at the large
    // one, 18 + 153 = 171.
    show (*mix, 0.0f);
    settle (*mix);
    EXPECT_NEAR (mix->getHandle().getCentreY(), 171.0f, 1.0e-3f);    // trackY + trackH
}

TEST_F (SliderControl, TheHandleGlidesOver100MsAnd50MsWhileDragging)
{
    const auto mix = makeSlider (5);
    show (*mix, 100.0f);
    settle (*mix);
    ASSERT_NEAR (mix->getHandle().getCentreY(), 18.0f, 1.0e-3f);

    // 100 ms at 60 frames per second is 6 frames; each leaves e^(-5/6) of the distance.
    show (*mix, 0.0f);
    const auto coefficient = std::exp (-5.0 / 6.0);
    // The expected centre is tracked alongside the slider: the first frame goes from 18 to 171 -
    // 0.4346 * 153, about 104.5, and each later one covers the same share of what is left.
    double expected = 18.0;
    for (int i = 0; i < 6; ++i)
    {
        frame (*mix);
        expected = 171.0 + coefficient * (expected - 171.0);
        EXPECT_NEAR (mix->getHandle().getCentreY(), expected, 1.0e-2) << "frame " << i;
    }
    // Six frames still leave 153 * e^-5, about 1.03 units. More smoothing would leave some 0.45,
    // so this tight tolerance proves that the last frame lands exactly on the target.
    frame (*mix);
    EXPECT_NEAR (mix->getHandle().getCentreY(), 171.0f, 1.0e-4f);   // progress 1: on target

    // While dragging the duration is 50 ms: 3 frames.
    press (*mix, handleCentreInComponent (*mix), 0, 1000);
    // The value is 0 at the press, and 76.5 units up are half of the track's 153, which gives 50
    // and a target of 171 - 76.5 = 94.5.
    drag (*mix, handleCentreInComponent (*mix) - Point<float> (0, 76.5f), handleCentreInComponent (*mix), 0, 1050);
    sync (*mix);
    EXPECT_EQ (parameter (5).getPlainValue(), 50.0f);
    ASSERT_TRUE (mix->isDragging());
    // By the same rule three frames leave about 76.5 * e^-5 = 0.5 units, well over the 0.1 tested,
    // and the fourth frame lands.
    for (int i = 0; i < 3; ++i)
        frame (*mix);
    EXPECT_GT (std::fabs (mix->getHandle().getCentreY() - 94.5f), 0.1f);   // three frames of smoothing
    frame (*mix);
    EXPECT_NEAR (mix->getHandle().getCentreY(), 94.5f, 1.0e-4f);
    EXPECT_EQ (mix->getPainter()->animations[0].durationMs.load(), 50.0f);
}

//==============================================================================
TEST_F (SliderControl, ScaleLabelsSetTheirValueInsideTheirOpenIntervals)
{
    const auto mix = makeSlider (5);   // labels: 50 at 86.5..102.5, 25 at 124.75..140.75
    show (*mix, 100.0f);
    settle (*mix);

    // As a track position, y 90 would mean (171 - 90) / 153 = 52.9 %, and y 140 below would mean
    // 20.3 %. The exact 50 and 25 show that the label wins over the track.
    press (*mix, { 10.0f, 90.0f }, 0, 1000);
    release (*mix, { 10.0f, 90.0f }, 0, 1050);
    EXPECT_EQ (parameter (5).getPlainValue(), 50.0f);

    press (*mix, { 10.0f, 140.0f }, 0, 2000);
    release (*mix, { 10.0f, 140.0f }, 0, 2050);
    EXPECT_EQ (parameter (5).getPlainValue(), 25.0f);

    // With Command the same click jumps the handle under the pointer instead (from 25 %).
    sync (*mix);
    settle (*mix);
    // 42 / 153 is 27.45 %, so the sum of 52.45 rounds to 52. The label under the pointer would
    // have given 50.
    press (*mix, { 10.0f, 90.0f }, command, 3000);
    release (*mix, { 10.0f, 90.0f }, command, 3050);
    EXPECT_EQ (parameter (5).getPlainValue(), 52.0f);   // 25 % + (132 - 90) / 153, on the fine grid of 1 %

    // "Filter Freq": 20 kHz at 157..173; x 157 lies on the edge, not inside: a track click.
    const auto freq = makeSlider (2);
    // Parking the value at the far end makes each outcome distinct: 20 means the click did
    // nothing, 20000 that the label took it, and anything between that the track did.
    show (*freq, 20.0f);
    settle (*freq);
    press (*freq, { 157.0f, 30.0f }, 0, 4000);
    release (*freq, { 157.0f, 30.0f }, 0, 4050);
    EXPECT_GT (parameter (2).getPlainValue(), 20.0f);
    EXPECT_LT (parameter (2).getPlainValue(), 20000.0f);

    show (*freq, 20.0f);
    settle (*freq);
    press (*freq, { 158.0f, 30.0f }, 0, 5000);
    release (*freq, { 158.0f, 30.0f }, 0, 5050);
    EXPECT_EQ (parameter (2).getPlainValue(), 20000.0f);
}

TEST_F (SliderControl, PlainDragsAreAbsoluteAndCommandDragsTakeWholeFineSteps)
{
    const auto mix = makeSlider (5);
    show (*mix, 50.0f);
    settle (*mix);
    const auto onHandle = handleCentreInComponent (*mix);   // (30, 94.5)
    ASSERT_TRUE (mix->containsPoint (onHandle));

    press (*mix, onHandle, 0, 1000);
    // 30.6 of 153 units are 20 %, added to the 50 held at the press. The travel counts from the
    // press point and not from the previous event, so dragging back restores the value exactly.
    drag (*mix, onHandle - Point<float> (0, 30.6f), onHandle, 0, 1050);
    EXPECT_EQ (parameter (5).getPlainValue(), 70.0f);
    drag (*mix, onHandle, onHandle, 0, 1100);   // back to the press point: the press value
    EXPECT_EQ (parameter (5).getPlainValue(), 50.0f);
    release (*mix, onHandle, 0, 1150);

    // Command: one fine step (1 %) covers 1.53 units, so each step needs 3.06 units.
    press (*mix, onHandle, command, 2000);
    // A move that rounds to no step leaves the start where it was. That is why the next event, at
    // 2 units, still counts both of them: 2 / 3.06 = 0.65 rounds to 1, while a start moved here
    // would leave 0.33 and no step.
    drag (*mix, onHandle - Point<float> (0, 1), onHandle, command, 2050);
    EXPECT_EQ (parameter (5).getPlainValue(), 50.0f);   // 1 / 3.06 rounds to 0
    drag (*mix, onHandle - Point<float> (0, 2), onHandle, command, 2100);
    EXPECT_EQ (parameter (5).getPlainValue(), 51.0f);   // 2 / 3.06 rounds to 1; the start moves here
    drag (*mix, onHandle - Point<float> (0, 7), onHandle, command, 2150);
    EXPECT_EQ (parameter (5).getPlainValue(), 53.0f);   // 5 more: 1.63 rounds to 2
    drag (*mix, onHandle + Point<float> (0, 2), onHandle, command, 2200);
    EXPECT_EQ (parameter (5).getPlainValue(), 50.0f);   // 9 down: 2.94 rounds to 3
    release (*mix, onHandle, command, 2250);

    // "Filter Freq" below 1 kHz: 1 Hz per step, at least one unit per step.
    const auto freq = makeSlider (2);
    show (*freq, 500.0f);
    settle (*freq);
    const auto freqHandle = handleCentreInComponent (*freq);
    press (*freq, freqHandle, command, 3000);
    // 1 Hz is far less than one unit of this 140 unit track, so the lower limit of one unit per
    // step applies: 3 units make 3 steps, from 500 to 503.
    drag (*freq, freqHandle + Point<float> (3, 0), freqHandle, command, 3050);
    EXPECT_EQ (parameter (2).getPlainValue(), 503.0f);
    release (*freq, freqHandle, command, 3100);
}

TEST_F (SliderControl, AnAltClickResetsAndTheFollowingDragChangesNothing)
{
    const auto gain = makeSlider (9);
    show (*gain, 6.5f);
    settle (*gain);
    const auto onHandle = handleCentreInComponent (*gain);

    press (*gain, onHandle, ModifierKeys::altModifier, 1000);
    EXPECT_EQ (parameter (9).getPlainValue(), 0.0f);
    // The drag comes without Alt, so it is the press that disarms the whole gesture; checking the
    // modifier on each event would let these 40 units through.
    drag (*gain, onHandle - Point<float> (0, 40), onHandle, 0, 1050);
    EXPECT_EQ (parameter (9).getPlainValue(), 0.0f);
    release (*gain, onHandle, 0, 1100);
    // Only the balance is checked. A begin without its end would leave the host with an open
    // gesture.
    EXPECT_EQ (gestureBegins (9), gestureEnds (9));
}

//==============================================================================
TEST_F (SliderControl, TooltipsOnlyOverTheHandle)
{
    const auto freq = makeSlider (2);
    freq->tooltipsEnabled = true;
    settle (*freq);

    freq->mouseEnter (mouseEvent (*freq, { 100, 30 }, {}, 1000));
    // The pointer is inside the slider in all three events; only the one on the handle publishes
    // the tooltip, and leaving the handle withdraws it again.
    freq->mouseMove (mouseEvent (*freq, handleCentreInComponent (*freq), {}, 1010));
    EXPECT_TRUE (freq->isPublished());
    freq->mouseMove (mouseEvent (*freq, { 5, 5 }, {}, 1020));
    EXPECT_FALSE (freq->isPublished());
}

TEST_F (SliderControl, TextWiderThanTheHandleIsClippedToIt)
{
    // A width of 12 in place of the table's forces five digits to be wider than the handle.
    const auto narrow = makeSlider (kParameterInfoTable[2], 12);
    show (*narrow, 12345.0f);
    settle (*narrow);

    // A fresh recorder holds the calls of this one paint, so a count of 1 means one clip per
    // paint. The frames run while settling used recorders of their own.
    SkCanvasRecorder recorder (300, 300);
    narrow->getPainter()->paint (recorder.canvas());
    EXPECT_EQ (recorder.count (SkDrawCall::Kind::kClipRRect), 1);
    EXPECT_GE (recorder.count (SkDrawCall::Kind::kDrawTextBlob), 1);

    const auto wide = makeSlider (2);
    SkCanvasRecorder wideRecorder (300, 300);
    wide->getPainter()->paint (wideRecorder.canvas());
    EXPECT_EQ (wideRecorder.count (SkDrawCall::Kind::kClipRRect), 0);
}

TEST_F (SliderControl, APillExpandsToShowItsTextAndCollapses)
{
    // This is a copy, so the changed style does not reach the shared table or the tests that read
    // it.
    auto record = kParameterInfoTable[3];
    record.controlStyle = 10;
    const auto pill = makeSlider (record, 16);
    EXPECT_EQ (pill->getGeometry().handleHeight, 16.0f);
    EXPECT_EQ (pill->getFocusRingData()->outset, 2.0f);
    EXPECT_FALSE (pill->getControlPainter().showText.load());
    EXPECT_EQ (pill->getHandle().getWidth(), 16.0f);
    EXPECT_TRUE (pill->getTooltipText().startsWith ("Filter Slope: "));

    // Shift on the press expands it at once to the text's size.
    const auto onHandle = handleCentreInComponent (*pill);
    press (*pill, onHandle, shift, 1000);
    release (*pill, onHandle, shift, 1050);
    EXPECT_TRUE (pill->isExpanded());
    EXPECT_TRUE (pill->getControlPainter().showText.load());
    // A single frame is enough to reach the full size, which shows that the expansion skips the
    // glide. The release before it did not collapse the pill.
    frame (*pill);
    EXPECT_NEAR (pill->getHandle().getWidth(), 6.0f + pill->getTextBounds().getWidth(), 1.0e-3f);
    EXPECT_NEAR (pill->getHandle().getHeight(), std::max (19.0f, pill->getTextBounds().getHeight() + 6.0f), 1.0e-3f);

    // Losing the focus collapses it, also at once.
    pill->focusLost (Component::focusChangedDirectly);
    EXPECT_FALSE (pill->isExpanded());
    frame (*pill);
    EXPECT_EQ (pill->getHandle().getWidth(), 16.0f);

    // Typed text keeps the text shown.
    pill->setTypedText ("12");
    EXPECT_TRUE (pill->getControlPainter().showText.load());
    pill->setTypedText ({});
    EXPECT_FALSE (pill->getControlPainter().showText.load());
}

TEST_F (SliderControl, RangeRolesTakeClicksOnlyOnTheirSideOfTheTrack)
{
    const auto& record = kParameterInfoTable[2];   // track middle at 29
    // Built directly because makeSlider always passes role 0. Both sliders share one parameter and
    // the same bounds, so hitTest must decide which of them gets a click.
    LMXSlider lower (&parameter (2), 2, 1, 47);
    LMXSlider upper (&parameter (2), 2, 2, 47);
    lower.setBounds (0, 0, 190, 68);
    upper.setBounds (0, 0, 190, 68);
    // The y values below hold only for a track middle of 29, so a changed table stops the test
    // here and not with misleading failures.
    ASSERT_EQ (record.innerRect.y + record.innerRect.height / 2.0f, 29.0f);

    // x 10 lies left of the track, which starts at 25, and still hits: only the side counts. The
    // rows 24 to 34 belong to neither slider.
    EXPECT_TRUE (lower.hitTest (10, 23));
    EXPECT_FALSE (lower.hitTest (10, 24));   // 29 - 5.5 = 23.5
    EXPECT_FALSE (upper.hitTest (10, 34));
    EXPECT_TRUE (upper.hitTest (10, 35));    // 29 + 5.5 = 34.5
    EXPECT_EQ (lower.getFocusRingData()->outset, 2.5f);

    lower.setInterceptsMouseClicks (false, false);
    // y 10 is on this slider's own side, so only the switched-off mouse interception can refuse
    // it. An override of hitTest has to honour that flag itself.
    EXPECT_FALSE (lower.hitTest (10, 10));
}
