/*
 * Exercises a scroll bar from its ranges to its pixels: how the visible range is clamped, the
 * thumb worked out from it, and when the bar shows, moves, emits and repaints. The fixture holds a
 * vertical bar and records each start that its moved signal reports. Its layOut sets a known
 * position and then forgets the signals this caused, so a test sees only its own moves. Mouse and
 * wheel handlers are called directly, and painting is checked through the recorded Skia calls of a
 * frame. The last test needs no widget: two threads pass geometry records through the shared
 * holder.
 */
#include <gtest/gtest.h>

#include <thread>

#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXScrollBar.h"
#include "gui/toolkit/LMXSharedInstance.h"

#include "WidgetTestSupport.h"

namespace juce
{
namespace
{

class ScrollBarTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        bar = std::make_unique<LMXScrollBar> (true);
        // The signal names the bar that sent it, so one handler could serve several; here it must
        // be the fixture's own.
        bar->moved.connect ([this] (LMXScrollBar* source, double start) {
            EXPECT_EQ (source, bar.get());
            starts.push_back (start);
        });
    }

    /** A vertical bar 8 x 200 over [0, total] showing [start, start + visible]. */
    void layOut (double total, double start, double visible, int height = 200)
    {
        // The total goes in before the visible range, because a range is clamped to the total in
        // force when it is set. The starts are cleared last, to drop the signals of the set-up
        // itself.
        bar->setBounds (0, 0, 8, height);
        bar->setRangeLimits (total);
        bar->setCurrentRange (start, start + visible);
        starts.clear();
    }

    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    std::unique_ptr<LMXScrollBar> bar;
    std::vector<double> starts;
};

TEST_F (ScrollBarTest, VisibleRangeIsKeptInsideTheTotal)
{
    struct Case { double start, end, expectedStart, expectedEnd; };
    // Length goes before position: 90..120 is 30 long, so it is pushed back to 70..100 and not cut
    // to 90..100. Only a range longer than the total loses length.
    const Case cases[] = {
        { 10, 30, 10, 30 },
        { -5, 15, 0, 20 },     // keeps its length, start clamped
        { 90, 120, 70, 100 },
        { 0, 150, 0, 100 },    // longer than the total: the whole total
        { -20, 200, 0, 100 },
        { 50, 40, 50, 50 },    // made valid: end = max (end, start)
    };
    for (const auto& c : cases)
    {
        // Each case starts from 33..40, which none of the expected ranges equals, so every case is
        // a real change and must emit exactly once.
        layOut (100, 33, 7);
        bar->setCurrentRange (c.start, c.end);
        EXPECT_EQ (bar->getRangeStart(), c.expectedStart) << c.start << ".." << c.end;
        EXPECT_EQ (bar->getRangeEnd(), c.expectedEnd) << c.start << ".." << c.end;
        EXPECT_EQ (starts, std::vector<double> { c.expectedStart }) << "moved once, with the new start";
    }
}

TEST_F (ScrollBarTest, NothingChangedNothingEmitted)
{
    layOut (100, 10, 20);
    bar->setCurrentRange (10, 30);
    bar->setRangeLimits (100);
    EXPECT_TRUE (starts.empty());

    // The range 10..30 no longer fits into 25. It keeps its length of 20 and moves to 5..25, which
    // counts as a move and is emitted.
    bar->setRangeLimits (25);
    EXPECT_EQ (bar->getRangeStart(), 5.0) << "a shorter total pulls the visible range in";
    EXPECT_EQ (starts, std::vector<double> { 5.0 });
}

TEST_F (ScrollBarTest, ThumbFromTheRanges)
{
    struct Case { const char* what; double total, start, visible; int height; int trackLength, thumbStart, thumbSize; };
    // The size is the track times visible / total: 200 x 100 / 1000 = 20. The start is the free
    // travel times the share scrolled: (200 - 20) x 450 / (1000 - 100) = 90. With the minimum size
    // of 16 the travel is 184, so the thumb still ends exactly at 200.
    const Case cases[] = {
        { "a tenth at the top", 1000, 0, 100, 200, 200, 0, 20 },
        { "a tenth half way", 1000, 450, 100, 200, 200, 90, 20 },
        { "a tenth at the bottom", 1000, 900, 100, 200, 200, 180, 20 },
        // 200 x 100 / 10000 = 2, below twice the thickness: 16.
        { "minimum thumb", 10000, 0, 100, 200, 200, 0, 16 },
        { "minimum thumb at the end", 10000, 9900, 100, 200, 200, 184, 16 },
        // 48 = 2 x 8 + 32 is just long enough for a track.
        { "shortest track", 1000, 0, 500, 48, 48, 0, 24 },
        // Shorter: no track; the thumb falls to min (16, 0 - 1).
        { "no track", 1000, 0, 500, 47, 0, 23, -1 },
    };
    for (const auto& c : cases)
    {
        layOut (c.total, c.start, c.visible, c.height);
        EXPECT_EQ (bar->getTrackLength(), c.trackLength) << c.what;
        EXPECT_EQ (bar->getThumbStart(), c.thumbStart) << c.what;
        EXPECT_EQ (bar->getThumbSize(), c.thumbSize) << c.what;
        // The painter works from a record of its own, which has to agree with the getters. Its
        // fourth number is the minimum thumb size, twice the thickness of 8.
        const auto g = bar->painter->geometry.load();
        EXPECT_EQ (g, (LMXScrollBar::Geometry { c.trackLength, c.thumbStart, c.thumbSize, 16 })) << c.what;
    }
}

TEST_F (ScrollBarTest, ShowsOnlyWhenWantedAndNeeded)
{
    layOut (100, 0, 100);
    EXPECT_FALSE (bar->isVisible()) << "hidden until wanted";
    // setVisible records a wish; the bar appears only if the visible range is also shorter than
    // the total. Here both are 100 long, so it stays hidden until the total grows.
    bar->setVisible (true);
    EXPECT_TRUE (bar->isWantedVisible());
    EXPECT_FALSE (bar->isVisible()) << "everything already shows";

    bar->setRangeLimits (400);
    EXPECT_TRUE (bar->isVisible()) << "wanted and needed";

    // Calling the base class goes round the wish and leaves it at true while the bar is hidden,
    // which is the mismatch that the next lines need.
    bar->Component::setVisible (false);
    bar->setVisible (true);
    EXPECT_FALSE (bar->isVisible()) << "an unchanged wish does nothing";
    bar->updateThumbPosition();
    EXPECT_TRUE (bar->isVisible()) << "every thumb update applies the rule";

    bar->setVisible (false);
    EXPECT_FALSE (bar->isVisible());
}

TEST_F (ScrollBarTest, ClicksBesideTheThumbMoveOnePage)
{
    layOut (1000, 450, 100); // thumb 90..110
    // 50 is above the thumb, so the range goes back by its own length of 100, from 450 to 350.
    // That puts the thumb at 70..90.
    bar->mouseDown (widget_test::mouseAt (*bar, { 4, 50 }));
    EXPECT_EQ (bar->getRangeStart(), 350.0);
    bar->mouseUp (widget_test::mouseAt (*bar, { 4, 50 }));

    // 150 is below the thumb at 70..90, so this click goes one page forward again.
    bar->mouseDown (widget_test::mouseAt (*bar, { 4, 150 }));
    EXPECT_EQ (bar->getRangeStart(), 450.0) << "one visible length each click, no repeat while held";
    bar->mouseDrag (widget_test::mouseAt (*bar, { 4, 160 }));
    EXPECT_EQ (bar->getRangeStart(), 450.0) << "a drag off the thumb moves nothing";

    layOut (1000, 50, 100); // thumb at 50 / 900 x 180 = 10, to 30
    bar->mouseDown (widget_test::mouseAt (*bar, { 4, 15 }));
    EXPECT_EQ (bar->getRangeStart(), 50.0) << "on the thumb: no page";
    // A full page back from 50 would be -50, so the range stops at 0. At the other end 850 + 100
    // is limited to 900, the last start that leaves 100 visible.
    bar->mouseDown (widget_test::mouseAt (*bar, { 4, 2 }));
    EXPECT_EQ (bar->getRangeStart(), 0.0) << "clamped at the start";
    layOut (1000, 850, 100);
    bar->mouseDown (widget_test::mouseAt (*bar, { 4, 195 }));
    EXPECT_EQ (bar->getRangeStart(), 900.0) << "clamped at the end";
}

TEST_F (ScrollBarTest, DraggingTheThumbScalesToTheRange)
{
    layOut (1000, 0, 100); // thumb 0..20 on a 200 track
    bar->mouseDown (widget_test::mouseAt (*bar, { 4, 10 }));
    bar->mouseDrag (widget_test::mouseAt (*bar, { 4, 100 }));
    // 90 units of the 180 the thumb can travel: half of the 900 the range can.
    EXPECT_DOUBLE_EQ (bar->getRangeStart(), 450.0);
    // The pointer is past the end of the 200-unit bar. The drag goes on following it, but the
    // start stops at 900.
    bar->mouseDrag (widget_test::mouseAt (*bar, { 4, 400 }));
    EXPECT_DOUBLE_EQ (bar->getRangeStart(), 900.0);
    bar->mouseUp (widget_test::mouseAt (*bar, { 4, 400 }));
    bar->mouseDrag (widget_test::mouseAt (*bar, { 4, 10 }));
    EXPECT_DOUBLE_EQ (bar->getRangeStart(), 900.0) << "no drag after the button is up";
}

TEST_F (ScrollBarTest, WheelMovesTenStepsPerUnitAtLeastOne)
{
    struct Case { float delta; double expectedStart; };
    // The distance is ten times the delta in steps, at least one step, times the step size of 16;
    // a positive delta goes towards the start. So 0.5 gives 5 steps or 80, and -0.25 gives 2.5
    // steps or 40, with no rounding to whole steps. A delta of 0 is left out of the minimum and
    // moves nothing.
    const Case cases[] = {
        { 0.1f, 500 - 16 },   // 10 x 0.1 = 1 step
        { 0.05f, 500 - 16 },  // 0.5 becomes at least 1
        { -0.05f, 500 + 16 },
        { 0.5f, 500 - 80 },
        { -0.25f, 500 + 40 },
        { 0.0f, 500 },
    };
    for (const auto& c : cases)
    {
        layOut (1000, 500, 100);
        bar->setSingleStepSize (16.0);
        MouseWheelDetails wheel {};
        wheel.deltaY = c.delta;
        wheel.deltaX = 3.0f; // ignored by a vertical bar
        bar->mouseWheelMove (widget_test::mouseAt (*bar, { 4, 50 }), wheel);
        EXPECT_DOUBLE_EQ (bar->getRangeStart(), c.expectedStart) << c.delta;
    }
}

TEST_F (ScrollBarTest, HorizontalBarReadsXAndDeltaX)
{
    LMXScrollBar horizontal (false);
    horizontal.setBounds (0, 0, 200, 8);
    horizontal.setRangeLimits (1000);
    horizontal.setCurrentRange (0, 100);
    horizontal.setSingleStepSize (16.0);
    MouseWheelDetails wheel {};
    wheel.deltaX = -0.1f;
    // A large vertical delta in the opposite direction: if the bar read it, the start would stay
    // at 0 instead of going to 16.
    wheel.deltaY = 5.0f;
    horizontal.mouseWheelMove (widget_test::mouseAt (horizontal, { 50, 4 }), wheel);
    EXPECT_EQ (horizontal.getRangeStart(), 16.0);
    // The thumb begins at 16 / 900 x 180 = 3.2 and is 20 long, so x = 150 lies beyond it and the
    // range moves on one page, to 116.
    horizontal.mouseDown (widget_test::mouseAt (horizontal, { 150, 4 }));
    EXPECT_EQ (horizontal.getRangeStart(), 116.0);
}

//==============================================================================
// Painting

TEST_F (ScrollBarTest, PaintsTheTrackLineAndTheThumb)
{
    layOut (1000, 450, 100);
    const auto draws = widget_test::drawsOf (widget_test::recordFrame (*bar), SkDrawCall::Kind::kDrawRect);
    ASSERT_EQ (draws.size(), 1u);
    // The track is a line one unit wide along the left edge, over the full height, with
    // anti-aliasing off so that it stays crisp.
    EXPECT_TRUE (draws[0].rect == SkRect::MakeLTRB (0, 0, 1, 200));
    EXPECT_FALSE (draws[0].paint.isAntiAlias());
    EXPECT_EQ (draws[0].paint.getColor(), 0x26000000u);

    const auto thumbs = widget_test::drawsOf (widget_test::recordFrame (*bar), SkDrawCall::Kind::kDrawRRect);
    ASSERT_EQ (thumbs.size(), 1u);
    // Thumb 90..110 on an 8-unit bar: (2, 91) to (2 + 5, 91 + 18), radii 4.
    EXPECT_TRUE (thumbs[0].rrect.rect() == SkRect::MakeLTRB (2, 91, 7, 109));
    // Radii of 4 on a 5-unit-wide rectangle are scaled to fit, as Skia does: 4 x 5 / 8.
    EXPECT_EQ (thumbs[0].rrect.getSimpleRadii().fX, 2.5f);
    EXPECT_EQ (thumbs[0].rrect.getSimpleRadii().fY, 2.5f);
    EXPECT_TRUE (thumbs[0].paint.isAntiAlias());
    EXPECT_EQ (thumbs[0].paint.getColor(), 0xFF737373u);
}

TEST_F (ScrollBarTest, HoverLightensTheThumbInBothThemes)
{
    layOut (1000, 0, 100);
    struct Case { int scheme; uint32_t plain, hovered; };
    // Each channel c becomes 255 - 0.8 x (255 - c), truncated: 115 -> 143, 166 -> 183.
    for (const auto& c : { Case { 0, 0xFF737373u, 0xFF8F8F8Fu }, Case { 1, 0xFFA6A6A6u, 0xFFB7B7B7u } })
    {
        lookAndFeel->lookAndFeel.setColourScheme (c.scheme);
        // Leaves the bar first, because the previous round ended with the mouse over it and the
        // plain colour would not show.
        bar->mouseExit (widget_test::mouseAt (*bar, { 40, 50 }));
        EXPECT_EQ (widget_test::drawsOf (widget_test::recordFrame (*bar), SkDrawCall::Kind::kDrawRRect)[0].paint.getColor(), c.plain);

        // The flag is cleared just before the event, so finding it set can only be that event's
        // doing.
        bar->scaffold->dirty.store (false);
        bar->mouseEnter (widget_test::mouseAt (*bar, { 4, 50 }));
        EXPECT_TRUE (bar->scaffold->dirty.load()) << "enter repaints";
        EXPECT_EQ (widget_test::drawsOf (widget_test::recordFrame (*bar), SkDrawCall::Kind::kDrawRRect)[0].paint.getColor(), c.hovered);

        bar->scaffold->dirty.store (false);
        bar->mouseMove (widget_test::mouseAt (*bar, { 4, 60 }));
        EXPECT_FALSE (bar->scaffold->dirty.load()) << "plain moves ask for no repaint";
    }
    lookAndFeel->lookAndFeel.setColourScheme (0);
}

TEST_F (ScrollBarTest, HorizontalThumbAndNoTrackDrawsNothing)
{
    LMXScrollBar horizontal (false);
    horizontal.setBounds (0, 0, 200, 8);
    horizontal.setRangeLimits (1000);
    horizontal.setCurrentRange (450, 550);
    const auto thumbs = widget_test::drawsOf (widget_test::recordFrame (horizontal), SkDrawCall::Kind::kDrawRRect);
    ASSERT_EQ (thumbs.size(), 1u);
    // The thumb 90..110 is drawn one unit shorter at each end, as on the vertical bar, but across
    // the bar it fills 1 to 7, six units where the vertical one has five.
    EXPECT_TRUE (thumbs[0].rrect.rect() == SkRect::MakeLTRB (91, 1, 109, 7));

    layOut (1000, 0, 500, 47);
    const auto calls = widget_test::recordFrame (*bar);
    EXPECT_TRUE (std::none_of (calls.begin(), calls.end(), [] (const auto& c) { return c.isDraw(); }))
        << "a bar too short for a track draws nothing";
}

TEST_F (ScrollBarTest, MovingTheThumbRepaintsOnlyWhenItMoved)
{
    layOut (1000, 0, 100);
    bar->scaffold->dirty.store (false);
    // A start of 1 gives 1 / 900 x 180 = 0.2, which is still 0 in whole units. The range has
    // changed, but the picture would be the same, so no repaint is asked for.
    bar->setCurrentRange (1, 101);
    EXPECT_FALSE (bar->scaffold->dirty.load()) << "0.2 units along the track: the thumb did not move";
    // 100 / 900 x 180 = 20, so the thumb really moves, from 0 to 20.
    bar->setCurrentRange (100, 200);
    EXPECT_TRUE (bar->scaffold->dirty.load());
}

//==============================================================================
// The geometry hand-over

TEST (LMXScrollBarGeometry, ReaderNeverSeesAMixOfTwoRecords)
{
    // Each record stored below holds one number four times, so a load that returns different
    // numbers must have mixed two stores. The reader may load before the first store, so the
    // initial record has to have four equal fields as well.
    LMXScrollBar::SharedGeometry shared;
    std::atomic<bool> done { false };
    std::atomic<int> mixed { 0 }, reads { 0 };

    std::thread reader ([&] {
        while (! done.load())
        {
            const auto g = shared.load();
            if (! (g.trackLength == g.thumbStart && g.thumbStart == g.thumbSize && g.thumbSize == g.minimumThumbSize))
                ++mixed;
            ++reads;
        }
    });
    for (int32_t i = 1; i <= 200000; ++i)
        shared.store ({ i, i, i, i });
    // The reader thread may start late. Waiting for 1000 loads makes sure that it has really
    // looked before it is told to stop.
    while (reads.load() < 1000)
        std::this_thread::yield();
    // Has to come before the join, as the reader loops until it sees this flag.
    done.store (true);
    reader.join();

    EXPECT_EQ (mixed.load(), 0);
    // With the writer finished, a load must return the last record stored, not an older one.
    EXPECT_EQ (shared.load(), (LMXScrollBar::Geometry { 200000, 200000, 200000, 200000 }));
}

} // namespace
} // namespace juce
