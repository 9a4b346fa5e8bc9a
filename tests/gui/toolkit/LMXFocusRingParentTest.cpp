/*
 * Drives the focus ring layer through its two-step frame and checks which record its painter ends
 * up with. On the message thread, followFocus finds the focused owner and returns a read-only
 * snapshot of its ring record, and update tells whether a repaint is due. The render side then
 * passes that snapshot to showFrameTarget, which shows or hides the ring. Some tests call these
 * steps singly or out of step, since the two threads need not keep pace. The last test draws the
 * four ring shapes onto picture sheets.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMXFocusRingDrawing.h"
#include "gui/toolkit/LMXFocusRingParent.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"

#include <thread>

#include "WidgetTestSupport.h"

namespace juce
{
namespace
{

// The record is filled in by hand, at the first owner's size of 40 x 20, because a new record
// starts invisible and with a fully transparent colour.
struct RingOwner : Component, LMXFocusRing
{
    explicit RingOwner (int32_t id) : LMXFocusRing (id)
    {
        setWantsKeyboardFocus (true);
        focusRingData->visible = true;
        focusRingData->width = 40;
        focusRingData->height = 20;
        focusRingData->colour = { 1, 0, 0, 1 };
    }
};

/** An editor-like window holding two ring owners, a plain focusable component and the layer. */
class FocusRingLayerTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        window = std::make_unique<widget_test::DesktopWindow> (400, 200);
        window->setWantsKeyboardFocus (true);
        first.setBounds (20, 30, 40, 20);
        second.setBounds (100, 60, 60, 30);
        plain.setBounds (200, 60, 30, 30);
        plain.setWantsKeyboardFocus (true);
        window->addAndMakeVisible (first);
        window->addAndMakeVisible (second);
        window->addAndMakeVisible (plain);
        window->addAndMakeVisible (layer);
        // Width is twice x here, 60 = 2 * 30, the rule by which the threaded test spots a mixed
        // record. That test rewrites only the first owner's record, so this one has to fit from
        // the start.
        second.getFocusRingData()->x = 30;
        second.getFocusRingData()->width = 60;
    }

    void TearDown() override { window.reset(); }

    /** One editor frame: the message thread's step, then the render thread's. */
    LMXFocusRingParent::Target frame()
    {
        auto handedOver = layer.followFocus (*window);
        layer.update (false);
        // Cleared between the two steps, so that a flag found set after frame() comes from
        // showFrameTarget and not from update.
        layer.scaffold->dirty.store (false);
        layer.showFrameTarget (handedOver);
        return handedOver;
    }

    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    std::unique_ptr<widget_test::DesktopWindow> window;
    RingOwner first { 3 }, second { 7 };
    Component plain, outsider;
    LMXFocusRingParent layer;
};

TEST_F (FocusRingLayerTest, FollowsTheFocusedOwnerWithAnEightUnitMargin)
{
    ASSERT_TRUE (widget_test::DesktopWindow::focus (first));
    auto target = frame();
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->ring.id, 3);
    EXPECT_TRUE (layer.hasTargetChanged() == false) << "update consumed the change";
    // The owner's bounds grown by 8 on each side: 20 - 8 = 12, 30 - 8 = 22, 40 + 16 = 56 and 20 +
    // 16 = 36.
    EXPECT_EQ (layer.getBounds(), Rectangle<int> (12, 22, 56, 36));
    EXPECT_EQ (layer.painter->shown, *first.getFocusRingData());

    ASSERT_TRUE (widget_test::DesktopWindow::focus (second));
    target = frame();
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->ring.id, 7);
    // The component's bounds place the layer, not the ring record: 100 - 8 = 92 across, although
    // this record has x = 30.
    EXPECT_EQ (layer.getBounds(), Rectangle<int> (92, 52, 76, 46));
    EXPECT_EQ (layer.painter->shown.id, 7);
}

TEST_F (FocusRingLayerTest, FocusOnAComponentWithoutARingHidesIt)
{
    ASSERT_TRUE (widget_test::DesktopWindow::focus (first));
    frame();
    ASSERT_TRUE (layer.painter->shown.visible);

    ASSERT_TRUE (widget_test::DesktopWindow::focus (plain));
    EXPECT_EQ (frame(), nullptr);
    EXPECT_EQ (layer.painter->shown.id, -1);
    EXPECT_FALSE (layer.painter->shown.visible) << "the ring goes on the next frame";
}

// This owner has a visible ring and the focus, but followFocus is given the editor window and
// counts only owners inside it.
TEST_F (FocusRingLayerTest, OwnerOutsideTheEditorDoesNotCount)
{
    widget_test::DesktopWindow otherWindow (100, 100);
    RingOwner elsewhere (9);
    elsewhere.setBounds (0, 0, 40, 40);
    otherWindow.addAndMakeVisible (elsewhere);
    ASSERT_TRUE (widget_test::DesktopWindow::focus (elsewhere));
    EXPECT_EQ (frame(), nullptr);
    EXPECT_FALSE (layer.painter->shown.visible);
}

TEST_F (FocusRingLayerTest, EveryChangedFieldReachesThePainterOnTheNextFrame)
{
    ASSERT_TRUE (widget_test::DesktopWindow::focus (first));
    frame();
    const std::function<void (LMXFocusRing::Data&)> changes[] = {
        [] (auto& d) { d.colour[0] = 0.5f; }, [] (auto& d) { d.colour[3] = 0.25f; },
        [] (auto& d) { d.x = 2; },            [] (auto& d) { d.shape = 3; },
        [] (auto& d) { d.dashLength = 6; },   [] (auto& d) { d.transform = AffineTransform::rotation (0.1f); },
    };
    for (const auto& change : changes)
    {
        change (*first.getFocusRingData());
        frame();
        EXPECT_EQ (layer.painter->shown, *first.getFocusRingData());
        EXPECT_TRUE (layer.scaffold->dirty.load()) << "a changed record repaints the layer";
    }

    frame();
    EXPECT_FALSE (layer.scaffold->dirty.load()) << "an unchanged record asks for nothing on the render side";
}

TEST_F (FocusRingLayerTest, UpdateRepaintsWhenTheFocusedRecordChangesAndNotWhileItStays)
{
    EXPECT_FALSE (layer.update (false)) << "nothing focused, nothing changed";
    EXPECT_TRUE (layer.update (true));

    ASSERT_TRUE (widget_test::DesktopWindow::focus (first));
    layer.followFocus (*window);
    // Cleared after followFocus, so that the flag read below was set by update itself.
    layer.scaffold->dirty.store (false);
    EXPECT_TRUE (layer.update (false)) << "a new owner repaints";
    EXPECT_TRUE (layer.scaffold->dirty.load());

    // A still focus ring asks for no frame: the editor draws none while nothing changes.
    for (int i = 0; i < 3; ++i)
    {
        layer.scaffold->dirty.store (false);
        layer.followFocus (*window);
        EXPECT_FALSE (layer.update (false)) << i;
        EXPECT_FALSE (layer.scaffold->dirty.load()) << i;
    }

    // The owner's record changes (its colour): the ring repaints once.
    first.getFocusRingData()->strokeWidth += 1.0f;
    // The owner edits its record in place. followFocus takes the new copy, and the update after it
    // reports the change once.
    layer.followFocus (*window);
    EXPECT_TRUE (layer.update (false)) << "a changed record repaints";
    layer.followFocus (*window);
    EXPECT_FALSE (layer.update (false));

    ASSERT_TRUE (widget_test::DesktopWindow::focus (plain));
    layer.followFocus (*window);
    EXPECT_TRUE (layer.update (false)) << "the change itself repaints once";
    EXPECT_FALSE (layer.update (false));
}

// A snapshot counts only while its owner is the one followFocus saw last. The late frame hides the
// ring instead of borrowing the new owner's record, which arrives with a frame of its own.
TEST_F (FocusRingLayerTest, FrameOfAFormerOwnerShowsNoRing)
{
    ASSERT_TRUE (widget_test::DesktopWindow::focus (first));
    const auto older = layer.followFocus (*window);
    // The next tick sees the focus elsewhere before the render thread draws the older frame.
    ASSERT_TRUE (widget_test::DesktopWindow::focus (second));
    layer.followFocus (*window);
    layer.showFrameTarget (older);
    EXPECT_EQ (layer.painter->shown.id, -1);
    EXPECT_FALSE (layer.painter->shown.visible);
}

TEST_F (FocusRingLayerTest, FrameOfTheSameOwnerKeepsTheRingWhileItsRecordChanges)
{
    ASSERT_TRUE (widget_test::DesktopWindow::focus (first));
    const auto older = layer.followFocus (*window);
    EXPECT_EQ (layer.followFocus (*window), older) << "an unchanged record is not copied again";

    first.getFocusRingData()->x = 4;
    const auto newer = layer.followFocus (*window);
    EXPECT_NE (newer, older);
    // The older snapshot still has x = 0 after the owner wrote 4, so it is a copy and not a view
    // of the live record. It is shown because its owner is still the focused one.
    layer.showFrameTarget (older);
    EXPECT_TRUE (layer.painter->shown.visible) << "no flicker when the render thread is a tick behind";
    EXPECT_EQ (layer.painter->shown.x, 0.0f);
    layer.showFrameTarget (newer);
    EXPECT_EQ (layer.painter->shown.x, 4.0f);
}

TEST_F (FocusRingLayerTest, DestroyedOwnerStaysARecordUntilTheNextTick)
{
    auto owner = std::make_unique<RingOwner> (5);
    owner->setBounds (10, 10, 20, 20);
    window->addAndMakeVisible (*owner);
    ASSERT_TRUE (widget_test::DesktopWindow::focus (*owner));
    const auto handedOver = layer.followFocus (*window);
    // No followFocus runs between this and the next showFrameTarget, so the layer still takes the
    // snapshot's owner as current and must draw from the copy alone.
    owner.reset();
    layer.showFrameTarget (handedOver);
    EXPECT_EQ (layer.painter->shown.id, 5) << "the frame still draws the copy";

    EXPECT_EQ (frame(), nullptr);
    EXPECT_FALSE (layer.painter->shown.visible);
}

// The editor's tick and the render thread at once: the render thread only ever sees whole
// records that the message thread handed over (run under ThreadSanitizer).
TEST_F (FocusRingLayerTest, RenderThreadReadsWhileTheEditorTicks)
{
    // The frame's record crosses to the render thread as the editor hands it over.
    LMXAtomicSharedPtr<const LMXFocusRingParent::Snapshot> handedOver;
    std::atomic<bool> done { false };
    std::atomic<int> frames { 0 }, torn { 0 };

    std::thread renderThread ([&] {
        skia_test::Raster raster (80, 60);
        while (! done.load())
        {
            layer.showFrameTarget (handedOver.load());
            const auto& shown = layer.painter->shown;
            // The records handed over all have width = 2 * x, so a pair such as x = 4 with width =
            // 6 would be pieced together from two ticks.
            if (shown.visible && shown.width != shown.x * 2.0f)
                ++torn;
            layer.painter->paint (raster.canvas());
            ++frames;
        }
    });

    for (int tick = 0; tick < 2000; ++tick)
    {
        auto& ring = *first.getFocusRingData();
        // The live record is changed without a lock, so the render thread has to work from
        // snapshots; reading the record itself there would be a data race.
        ring.x = (float) (tick % 10);
        ring.width = ring.x * 2.0f;
        // Every seventh tick, from tick 0 on, goes to the second owner, which mixes changes of
        // owner with changes of record.
        auto* owner = tick % 7 == 0 ? static_cast<Component*> (&second) : static_cast<Component*> (&first);
        handedOver.store (layer.setFocusTarget (owner, owner == &second ? second.getFocusRingData() : first.getFocusRingData()));
        layer.update (false);
    }
    // The ticks may be over before the render thread has drawn much. Waiting for 100 frames keeps
    // the test from passing with hardly any reads.
    while (frames.load() < 100)
        std::this_thread::yield();
    done.store (true);
    renderThread.join();

    EXPECT_EQ (torn.load(), 0);
}

TEST_F (FocusRingLayerTest, TakesNoClicks)
{
    layer.setBounds (0, 0, 100, 100);
    EXPECT_FALSE (layer.hitTest (50, 50));
}

TEST_F (FocusRingLayerTest, PaintsTheRingAroundTheFocusedComponent)
{
    ASSERT_TRUE (widget_test::DesktopWindow::focus (first));
    frame();
    // Layer 56 x 36; a ring 3 outside the 40 x 20 owner, 8 inside the layer's edges.
    const auto picture = widget_test::paintToRaster (layer, 1.0f, 0x00000000);
    // The owner covers 8 to 48 across and 8 to 28 down in the layer, so a ring 3 outside it has
    // its top and left edges at 5. The 2 wide stroke reaches from 4 to 6, which covers both points
    // tested, while the middle stays clear for the control below.
    EXPECT_GT (picture.raster->alpha (28, 5), 100);
    EXPECT_GT (picture.raster->alpha (4, 18), 60);
    EXPECT_EQ (picture.raster->alpha (28, 18), 0);
    EXPECT_LT (layer.painter->dashPhase, 0.0f) << "the dashes marched one frame";
}

} // namespace
} // namespace juce

namespace juce
{
namespace
{

// The four ring shapes around a stand-in control, on the light and the dark panel colour.
TEST (FocusRingScreenshots, FourShapesInBothThemes)
{
    const char* names[] = { "rounded rectangle", "straight line", "right bracket", "top and bottom lines" };
    for (const bool dark : { false, true })
    {
        const auto panel = dark ? Colour (0xFF393939) : Colour (0xFFF2F2F2);
        // Four cells 210 apart and a 10 margin at each side give 860. A picture is 192 x 112
        // pixels, so its caption starts at 10 + 112 + 4 = 126, within the height of 150.
        widget_test::Sheet sheet (4 * 210 + 20, 150, panel);
        for (int shape = 0; shape < 4; ++shape)
        {
            LMXFocusRing::Data ring (shape);
            ring.visible = true;
            ring.shape = shape;
            ring.width = 80;
            ring.height = 40;
            ring.cornerRadius = shape == 0 || shape == 2 ? 8.0f : 0.0f;
            ring.colour = dark ? std::array<float, 4> { 0.55f, 0.85f, 1.0f, 1.0f } : std::array<float, 4> { 0.1f, 0.4f, 0.8f, 1.0f };

            const int scale = 2;
            widget_test::Frame frame;
            frame.scale = scale;
            frame.raster = std::make_unique<skia_test::Raster> ((80 + 16) * scale, (40 + 16) * scale);
            auto* canvas = frame.raster->canvas();
            canvas->clear (panel.getARGB());
            canvas->scale (scale, scale);
            SkPaint control;
            control.setAntiAlias (true);
            control.setColor (dark ? 0xFF5A5A5A : 0xFFD0D0D0);
            canvas->drawRoundRect (SkRect::MakeXYWH (8, 8, 80, 40), ring.cornerRadius, ring.cornerRadius, control);
            // A new phase for each picture lets all four shapes start their dashes at the same
            // offset.
            float phase = -0.3f;
            LMXFocusRingDrawing::paint (*canvas, ring, phase);

            sheet.place (frame, 10 + shape * 210, 10);
            sheet.caption (names[shape], 10 + shape * 210, 10 + frame.raster->height() + 4, dark ? Colours::white : Colours::black);
        }
        // Only the writing of the sheet is checked; how the rings look is left to the eye.
        EXPECT_FALSE (sheet.write (dark ? "focus_ring_shapes_dark" : "focus_ring_shapes_light").empty());
    }
}

} // namespace
} // namespace juce
