/*
 * Checks a range control that joins two sliders, for parameters 3 and 4, on one track. Values go
 * in through the sliders; repeated updates, paints and animation steps then bring the handles to
 * rest before the tests read the bar, the focus ring or the alpha. Other tests cover mouse
 * interception, arrow keys that move both sliders, and the passing of focus between the sliders
 * and on to the editor.
 */
#include "ControlTestSupport.h"

#include "gui/controls/LMXRangeControl.h"
#include "platform/skia/core/SkCanvasRecorder.h"

using namespace juce;
using qvr_test::TestEditor;

namespace
{
    class RangeControl : public qvr_test::ControlTest
    {
    protected:
        std::unique_ptr<LMXRangeControl> make()
        {
            auto range = std::make_unique<LMXRangeControl> (&parameter (3), 3, &parameter (4), 4);
            range->setBounds (0, 0, 190, 68);
            return range;
        }

        // Writes the parameter, then shows the slider the value read back from it, so that both
        // agree before the control is settled.
        void show (LMXSlider& s, float plain)
        {
            const auto i = s.getParameterIndex();
            parameter (i).setValue (LMXValueSteps::normalise (i, plain));
            s.setDisplayedValue (i, parameter (i).getValue());
        }

        // Each pass updates the control before the sliders advance, so an update sees the handles
        // as the previous pass left them. They must therefore be at rest before the last pass for
        // the bar to match them exactly. The scratch drawing is never examined.
        void settle (LMXRangeControl& range)
        {
            SkCanvasRecorder scratch (300, 100);
            for (int i = 0; i < 30; ++i)
            {
                range.update (true);
                for (auto* s : { &range.getLowSlider(), &range.getHighSlider() })
                {
                    s->getPainter()->paint (scratch.canvas());
                    s->getPainter()->advanceAnimations();
                }
            }
        }
    };
}

TEST_F (RangeControl, TheSlidersShareTheTrackSplitAtItsMiddle)
{
    const auto range = make();
    EXPECT_EQ (range->getLowSlider().getGeometry().rangeRole, 1);
    EXPECT_EQ (range->getHighSlider().getGeometry().rangeRole, 2);
    EXPECT_EQ (range->getLowSlider().getBounds(), Rectangle<int> (0, 0, 190, 29));   // track middle 29
    // The two parts meet at y = 29 without a gap or overlap, and 29 + 39 fills the height of 68.
    EXPECT_EQ (range->getHighSlider().getBounds(), Rectangle<int> (0, 29, 190, 39));
    EXPECT_EQ (range->getFocusRingData()->outset, 2.5f);
    EXPECT_EQ (range->getFocusRingData()->id, 3);
}

TEST_F (RangeControl, TheBarRunsBetweenTheHandlesAndTheRingOnlyWhenTheyAreInOrder)
{
    const auto range = make();
    // 30 is about 0.27 of the way through 6..96 and 15 is about 0.83 through 0..18, which puts the
    // second handle to the right of the first.
    show (range->getLowSlider(), 30.0f);    // slope 6..96
    show (range->getHighSlider(), 15.0f);   // resonance 0..18
    settle (*range);

    const auto& data = range->getPainter()->dataMover.read();
    const auto k1 = range->getLowSlider().handleCentreInParent();
    const auto k2 = range->getHighSlider().handleCentreInParent();
    EXPECT_EQ (data.bar[0], k1.x);
    EXPECT_EQ (data.bar[2], k2.x);
    // `bar` holds left, top, right and bottom. It is 11 high and centred on the track middle, so
    // it runs from 23.5 to 34.5.
    EXPECT_EQ (data.bar[1], 29.0f - 5.5f);
    EXPECT_EQ (data.bar[3] - data.bar[1], 11.0f);
    ASSERT_GT (k2.x, k1.x);
    EXPECT_TRUE (range->getFocusRingData()->visible);
    EXPECT_EQ (range->getFocusRingData()->width, k2.x - k1.x);

    // At the bottom of its range the second handle falls left of the first, so the ring has no
    // positive width and is hidden.
    show (range->getHighSlider(), 0.0f);
    settle (*range);
    EXPECT_FALSE (range->getFocusRingData()->visible);
}

TEST_F (RangeControl, ClicksNeedBothSlidersEnabledAndAnInactiveLowerSliderDimsTheWhole)
{
    const auto range = make();
    bool self = false, children = false;
    range->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self && children);

    parameter (4).setEnabled (false);
    // The slider is told to look at its parameter's enabled state again; one disabled slider is
    // enough to turn off clicks for the control and its children.
    range->getHighSlider().updateEnabledState();
    range->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    range->getLowSlider().blockedBy[0] = true;
    range->getLowSlider().updateInactiveState();
    settle (*range);
    // 102 / 255 is an opacity of 0.4, written in the 8-bit steps in which JUCE stores a
    // component's alpha.
    EXPECT_NEAR (range->getAlpha(), 102.0f / 255.0f, 1.0e-6f);
}

TEST_F (RangeControl, ArrowsMoveBothSlidersAndFocusMovesBetweenThem)
{
    TestEditor editor (*processor);
    const auto range = make();
    editor.addAndMakeVisible (*range);
    show (range->getLowSlider(), 30.0f);
    show (range->getHighSlider(), 10.0f);

    // `up` means the arrow key, not a release: the same event serves for the key-down and the
    // key-up.
    LMXKeyHandler::KeyEvent up { KeyPress (KeyPress::upKey), 0, 0, false, range.get() };
    EXPECT_TRUE (range->keyDown (up));
    // One press moves each slider by its own step, 1 for the slope and 0.5 for the resonance.
    EXPECT_EQ (parameter (3).getPlainValue(), 31.0f);
    EXPECT_EQ (parameter (4).getPlainValue(), 10.5f);
    EXPECT_TRUE (range->keyUp (up));
    // The key-up has to close the gesture that the key-down opened, or the parameter would stay
    // held by the key source.
    EXPECT_EQ (parameter (3).getGestureCount (LMXControl::kKeySource), 0);

    LMXRangeControl::LMXKeyboardFocusTraverser traverser (&range->getLowSlider(), &range->getHighSlider());
    EXPECT_EQ (traverser.getDefaultComponent (nullptr), &range->getLowSlider());
    EXPECT_EQ (traverser.getNextComponent (nullptr), &range->getHighSlider());

    // A focus grab made in code goes on to the editor.
    ASSERT_TRUE (TestEditor::focus (editor));
    range->grabKeyboardFocus();
    qvr_test::dispatchPendingMessages();
    // Passing false leaves focused children out. The range is a child of the editor, so true would
    // also accept focus that never left it.
    EXPECT_TRUE (editor.hasKeyboardFocus (false));
}

TEST_F (RangeControl, ThePainterDrawsTheBarItsEdgesAndTheHandleLines)
{
    const auto range = make();
    settle (*range);
    SkCanvasRecorder recorder (300, 100);
    range->getPainter()->paint (recorder.canvas());
    EXPECT_GE (recorder.count (SkDrawCall::Kind::kDrawRect), 1);
    EXPECT_GE (recorder.count (SkDrawCall::Kind::kDrawPath), 2);
}
