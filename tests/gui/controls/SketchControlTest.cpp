/*
 * Checks a control that is drawn by a sketch and passes its mouse events to the sketch's
 * component. The tests send events to the control and look at what the host received, or set the
 * painter's bounds and flags and see how hit testing and drawing respond. The parameter supplies
 * the name, value and text, but clicks on the control leave it unchanged. The host is declared
 * before the control that points to it, so it is destroyed after it.
 */
#include "ControlTestSupport.h"

#include "gui/controls/LMXSketchControl.h"
#include "platform/skia/core/SkCanvasRecorder.h"

using namespace juce;
using qvr_test::mouseEvent;
using qvr_test::TestEditor;

namespace
{
    /** Stands in for the sketch host: records the pointer events it receives. */
    struct SketchHost : public Component
    {
        // Keeps the position and the click count, the two things that forwarding could get wrong;
        // for releases and drags a count is enough.
        void mouseDown (const MouseEvent& e) override { downs.push_back ({ e.position, e.getNumberOfClicks() }); }
        void mouseUp (const MouseEvent&) override { ++ups; }
        void mouseDrag (const MouseEvent&) override { ++drags; }

        std::vector<std::pair<Point<float>, int>> downs;
        int ups = 0, drags = 0;
    };

    class SketchControl : public qvr_test::ControlTest
    {
    protected:
        // Changes a copy of the table entry, so the shared table keeps its own control kind for
        // the other tests.
        LMXParameterInfo sketchRecord() const
        {
            auto record = kParameterInfoTable[2];   // "Filter Freq" as a sketch control
            record.controlKind = kControlSketch;
            return record;
        }
    };
}

TEST_F (SketchControl, ClicksGoToTheSketchInItsCoordinatesAndChangeNothingThemselves)
{
    TestEditor editor (*processor);
    SketchHost host;
    host.setBounds (100, 50, 300, 200);
    editor.addAndMakeVisible (host);
    LMXSketchControl control (&parameter (2), sketchRecord(), &host);
    control.setBounds (150, 80, 60, 40);
    editor.addAndMakeVisible (control);
    parameter (2).setValue (0.3f);
    // Read back after setting, so the later comparison is with the value the parameter really
    // holds, even if that is not exactly 0.3.
    const auto before = parameter (2).getValue();
    // The local `host` hides the fixture's member of the same name, so `this->` is needed to empty
    // the fixture's event log.
    this->host.events.clear();

    control.mouseDown (mouseEvent (control, { 10, 5 }, qvr_test::buttons (0), 1000));
    control.mouseDrag (mouseEvent (control, { 12, 5 }, qvr_test::buttons (0), 1010, 1, true));
    control.mouseUp (mouseEvent (control, { 12, 5 }, qvr_test::buttons (0), 1020, 1, true));
    // A double-click with Alt held, the two inputs that might reset or change the value. It has no
    // release, hence two downs but one up below.
    control.mouseDown (mouseEvent (control, { 10, 5 }, qvr_test::buttons (ModifierKeys::altModifier), 2000, 2));

    ASSERT_EQ (host.downs.size(), 2u);
    EXPECT_EQ (host.downs[0].first, Point<float> (60, 35));   // (150 + 10 - 100, 80 + 5 - 50)
    EXPECT_EQ (host.downs[1].second, 2);
    EXPECT_EQ (host.drags, 1);
    EXPECT_EQ (host.ups, 1);
    EXPECT_EQ (parameter (2).getValue(), before);   // no reset, no Alt-click
    EXPECT_EQ (gestureBegins (2), 0);
}

TEST_F (SketchControl, HitsOnlyInsideItsHitBoundsWhileShown)
{
    SketchHost host;
    LMXSketchControl control (&parameter (2), sketchRecord(), &host);
    control.setBounds (0, 0, 100, 100);
    auto& painter = control.getControlPainter();

    EXPECT_FALSE (control.hitTest (10, 10));   // empty: never hit
    painter.hitBounds.store ({ 5, 5, 40, 20 });
    painter.cornerRadius = 6.0f;
    EXPECT_TRUE (control.hitTest (20, 15));
    // (50, 15) is still inside the 100 x 100 component, so it is the hit bounds that reject it.
    EXPECT_FALSE (control.hitTest (50, 15));

    painter.hidden = true;
    EXPECT_FALSE (control.hitTest (20, 15));
    // With this flag off, a hidden painter no longer blocks the hit, though the point must still
    // lie in the hit bounds.
    control.hitOnlyWhenShown = false;
    EXPECT_TRUE (control.hitTest (20, 15));
    EXPECT_EQ (control.getFocusRingData()->outset, 2.0f);
}

TEST_F (SketchControl, TheTooltipCanShowTheValueAndFollowsIt)
{
    SketchHost host;
    LMXSketchControl control (&parameter (2), sketchRecord(), &host);
    EXPECT_EQ (control.getTooltipText(), "Filter Freq");

    control.showValueInTooltip = true;
    parameter (2).setValue (LMXValueSteps::normalise (2, 12000.0f));
    control.setDisplayedValue (2, parameter (2).getValue());
    // The tooltip is read after an update, which brings the new value's text into it.
    control.update (true);
    EXPECT_EQ (control.getTooltipText(), "Filter Freq: 12.0 kHz");
}

TEST_F (SketchControl, ItsTextHasTwoLinesAndItsPainterCallsTheSketch)
{
    SketchHost host;
    LMXSketchControl control (&parameter (2), sketchRecord(), &host);
    control.update (true);
    const auto& data = control.getPainter()->dataMover.read();
    ASSERT_NE (data.text, nullptr);
    EXPECT_TRUE (data.text->numberLine.ready.load());
    EXPECT_TRUE (data.text->unitLine.ready.load());
    EXPECT_EQ (data.text->numberLine.runs.size(), 1u);   // the number only

    auto& painter = control.getControlPainter();
    int calls = 0;
    // `calls` is captured by reference and counts across all the paints below.
    painter.drawCallback = [&calls] (SkCanvas*, LMXSketchControl::ControlPainter&) { ++calls; };

    SkCanvasRecorder recorder (200, 100);
    painter.paintControl (recorder.canvas(), data);
    EXPECT_EQ (calls, 1);
    // The sketch is called even without paint bounds; only the clipped text is left out.
    EXPECT_EQ (recorder.count (SkDrawCall::Kind::kClipRRect), 0);   // no paint bounds: no text

    painter.paintBounds.store ({ 10, 10, 60, 30 });
    painter.paintControl (recorder.canvas(), data);
    // The recorder was not cleared after the first paint, which added no clip, so this one clip
    // comes from the second. At least two text blobs cover the number and the unit.
    EXPECT_EQ (recorder.count (SkDrawCall::Kind::kClipRRect), 1);
    EXPECT_GE (recorder.count (SkDrawCall::Kind::kDrawTextBlob), 2);

    painter.hidden = true;
    recorder.clear();
    painter.paintControl (recorder.canvas(), data);
    // The count stays at 2: a hidden painter neither calls the sketch nor draws anything.
    EXPECT_EQ (calls, 2);
    EXPECT_TRUE (recorder.calls().empty());
}

TEST_F (SketchControl, DoubleClickEntryModeHandsTheFocusToTheEditorOnSingleClicks)
{
    TestEditor editor (*processor);
    SketchHost host;
    LMXSketchControl control (&parameter (2), sketchRecord(), &host);
    control.setBounds (10, 10, 60, 40);
    control.getControlPainter().hitBounds.store ({ 0, 0, 60, 40 });
    editor.addAndMakeVisible (control);
    control.doubleClickEntryPref = 1;

    control.mouseDown (mouseEvent (control, { 10, 5 }, qvr_test::buttons (0), 1000, 2));
    // A double-click gives the control itself the focus. That may take some time to arrive, so the
    // test waits for it.
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return control.hasKeyboardFocus (false); }, 5.0));
    // Calls the focus callback by hand. JUCE's real focus moves only when the editor takes it
    // below.
    control.focusLost (Component::focusChangedDirectly);

    ASSERT_TRUE (TestEditor::focus (editor));
    control.mouseDown (mouseEvent (control, { 10, 5 }, qvr_test::buttons (0), 2000, 1));
    qvr_test::dispatchPendingMessages();
    // The control is a child of the editor, so false is needed here: true would also pass if the
    // control had kept the focus.
    EXPECT_TRUE (editor.hasKeyboardFocus (false));
}
