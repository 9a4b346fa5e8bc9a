/*
 * Tests a scrolling viewport on a 200 by 200 area: when its bars show, how far the view may move,
 * and what the mouse wheel does. The fixture puts the viewport in a parent that counts wheel
 * turns, view() gives it a plain component of a chosen size, and wheel() hands it a turn directly.
 * The offset is read back as the viewed component's negative position inside the content holder.
 * The last test paints a scrolled list and its bar into one picture for each theme.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXViewport.h"

#include "WidgetTestSupport.h"

namespace juce
{
namespace
{

/** The viewport's parent, recording the wheel turns passed on to it. */
struct Parent : Component
{
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override { ++wheelTurns; }
    int wheelTurns = 0;
};

class ViewportTest : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before anything is built. The viewport then stays null, which TearDown allows for.
        if (IsSkipped())
            return;
        viewport = std::make_unique<LMXViewport>();
        parent.addAndMakeVisible (*viewport);
        viewport->setBounds (0, 0, 200, 200);
    }

    void TearDown() override
    {
        if (viewport != nullptr)
            parent.removeChildComponent (viewport.get());
    }

    std::shared_ptr<Component> view (int w, int h)
    {
        auto c = std::make_shared<Component>();
        c->setSize (w, h);
        viewport->setViewedComponent (c);
        return c;
    }

    bool verticalShown() { return viewport->getVerticalScrollBar().isVisible(); }
    bool horizontalShown() { return viewport->getHorizontalScrollBar().isVisible(); }

    // Calls the viewport's handler without JUCE's event dispatch, so a turn counted by the parent
    // was passed on by the viewport itself. Negative dy scrolls down and negative dx scrolls
    // right.
    void wheel (float dx, float dy, ModifierKeys mods = {})
    {
        MouseWheelDetails details {};
        details.deltaX = dx;
        details.deltaY = dy;
        viewport->mouseWheelMove (widget_test::mouseAt (*viewport, { 50, 50 }, mods), details);
    }

    // Declared first, so it is destroyed last, after the viewport and the parent.
    std::shared_ptr<LMXLookAndFeelWrapper> lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    Parent parent;
    std::unique_ptr<LMXViewport> viewport;
};

TEST_F (ViewportTest, BarsShowWhereTheViewedComponentDoesNotFit)
{
    struct Case { const char* what; int w, h; bool vertical, horizontal; Rectangle<int> holder; };
    // A bar is 8 thick, so one that shows cuts the holder from 200 to 192 on its side.
    const Case cases[] = {
        { "fits", 200, 200, false, false, { 0, 0, 200, 200 } },
        { "tall", 100, 500, true, false, { 0, 0, 192, 200 } },
        { "wide", 500, 100, false, true, { 0, 0, 200, 192 } },
        // The vertical bar narrows the area to 192, so a 195-wide component needs a horizontal
        // bar too, found by the second test.
        { "tall and just narrow enough without the bar", 195, 500, true, true, { 0, 0, 192, 192 } },
        { "both", 500, 500, true, true, { 0, 0, 192, 192 } },
    };
    for (const auto& c : cases)
    {
        view (c.w, c.h);
        EXPECT_EQ (verticalShown(), c.vertical) << c.what;
        EXPECT_EQ (horizontalShown(), c.horizontal) << c.what;
        EXPECT_EQ (viewport->getContentHolder().getBounds(), c.holder) << c.what;
        // The bars' bounds follow the holder even when hidden: in the first case the vertical bar
        // lies at x 200, just outside the viewport.
        EXPECT_EQ (viewport->getVerticalScrollBar().getBounds(), Rectangle<int> (c.holder.getWidth(), 0, 8, c.holder.getHeight()));
        EXPECT_EQ (viewport->getHorizontalScrollBar().getBounds(), Rectangle<int> (0, c.holder.getHeight(), c.holder.getWidth(), 8));
    }
}

TEST_F (ViewportTest, ShownBarsFollowTheOwnersChoice)
{
    viewport->setScrollBarsShown (true, false);
    view (500, 500);
    EXPECT_TRUE (verticalShown());
    EXPECT_FALSE (horizontalShown());
    // The bar switched off takes no room, so the holder keeps its full height of 200 although the
    // component is 500 wide.
    EXPECT_EQ (viewport->getContentHolder().getBounds(), Rectangle<int> (0, 0, 192, 200));
}

TEST_F (ViewportTest, ViewPositionIsClamped)
{
    auto content = view (100, 500);
    struct Case { int x, y; Point<int> expected; };
    const Case cases[] = {
        { 0, 100, { 0, -100 } },
        { 0, 1000, { 0, -300 } },   // never past the far end: 500 - 200
        { 0, -50, { 0, 0 } },
        { 50, 120, { 0, -120 } },   // narrower than the holder: always at x 0
    };
    for (const auto& c : cases)
    {
        viewport->setViewPosition (c.x, c.y);
        EXPECT_EQ (content->getPosition(), c.expected) << c.x << ", " << c.y;
        EXPECT_EQ (viewport->getViewPositionY(), -c.expected.y);
        EXPECT_EQ (viewport->getViewHeight(), 200);
    }
}

TEST_F (ViewportTest, BarAndViewMoveTogether)
{
    auto content = view (100, 500);
    auto& bar = viewport->getVerticalScrollBar();
    EXPECT_EQ (bar.getMaximumRangeLimit(), 500.0);

    viewport->setViewPosition (0, 100);
    EXPECT_EQ (bar.getRangeStart(), 100.0);
    // The range covers the visible part: the start at 100 plus the view height of 200.
    EXPECT_EQ (bar.getRangeEnd(), 300.0);
    EXPECT_EQ (bar.getSingleStepSize(), 16.0);

    bar.setCurrentRange (150.4, 350.4);
    EXPECT_EQ (content->getY(), -150) << "the bar's start, rounded";
    bar.setCurrentRange (150.5, 350.5);
    EXPECT_EQ (content->getY(), -151) << "halves away from zero";
}

TEST_F (ViewportTest, UnneededAxisIsForcedToZero)
{
    auto content = view (100, 500);
    // The component is moved directly, not through the viewport, which still has to correct it.
    // Its width of 100 fits, so x returns to 0, while y -40 is within the scroll range and stays.
    content->setTopLeftPosition (-30, -40);
    EXPECT_EQ (content->getPosition(), Point<int> (0, -40));
    EXPECT_FALSE (horizontalShown());
}

TEST_F (ViewportTest, TinyViewportShowsNoBarAndKeepsTheOffset)
{
    // The width equals the thickness of a bar, so a vertical bar would leave no room for the
    // content.
    viewport->setBounds (0, 0, 8, 100);
    auto content = view (50, 500);
    content->setTopLeftPosition (0, -50);
    EXPECT_FALSE (verticalShown());
    EXPECT_FALSE (horizontalShown());
    EXPECT_EQ (content->getPosition(), Point<int> (0, -50));
    EXPECT_EQ (viewport->getViewPositionY(), 50);
}

TEST_F (ViewportTest, WheelScrollsFourteenStepsPerUnit)
{
    struct Case { const char* what; float dx, dy; Point<int> expected; };
    // A unit is 14 steps of 16, or 224. Half a unit is 112, so from 100 the view goes down to 212,
    // or up to -12, which is clamped to 0. A turn of 0.001 gives 0.224, which is raised to 1.
    const Case cases[] = {
        { "down half a unit: 112", 0.0f, -0.5f, { 0, -212 } },
        { "up: clamped at the top", 0.0f, 0.5f, { 0, 0 } },
        { "a small turn moves at least 1", 0.0f, -0.001f, { 0, -101 } },
    };
    for (const auto& c : cases)
    {
        auto content = view (100, 500);
        viewport->setViewPosition (0, 100);
        wheel (c.dx, c.dy);
        EXPECT_EQ (content->getPosition(), c.expected) << c.what;
    }
    EXPECT_EQ (parent.wheelTurns, 0);
}

TEST_F (ViewportTest, WheelGoesToTheParentWhenNothingScrolls)
{
    view (100, 500);
    wheel (0.0f, 0.0f);
    EXPECT_EQ (parent.wheelTurns, 1) << "both deltas 0";
    // This view can scroll and the delta is not 0, so only the modifier key can send the turn to
    // the parent.
    wheel (0.0f, -0.5f, ModifierKeys (ModifierKeys::ctrlModifier));
    EXPECT_EQ (parent.wheelTurns, 2) << "Ctrl";
    wheel (0.0f, -0.5f, ModifierKeys (ModifierKeys::altModifier));
    EXPECT_EQ (parent.wheelTurns, 3) << "Alt";

    view (100, 100);
    wheel (0.0f, -0.5f);
    EXPECT_EQ (parent.wheelTurns, 4) << "no bar shows";
}

TEST_F (ViewportTest, WheelOnAWideViewScrollsAcross)
{
    auto content = view (500, 100);
    wheel (0.0f, -0.5f);
    EXPECT_EQ (content->getPosition(), Point<int> (-112, 0)) << "the vertical turn scrolls across when only that bar shows";
    // A quarter unit is 56, taking the view back from 112 to 56.
    wheel (0.25f, 0.0f);
    EXPECT_EQ (content->getPosition(), Point<int> (-56, 0));

    auto both = view (500, 500);
    wheel (-0.25f, -0.5f);
    EXPECT_EQ (both->getPosition(), Point<int> (-56, -112)) << "both bars, both deltas";
    // The positive turn of 56 goes to x and brings it from -56 to 0, while y keeps its -112.
    wheel (0.0f, 0.25f, ModifierKeys (ModifierKeys::shiftModifier));
    EXPECT_EQ (both->getPosition(), Point<int> (0, -112)) << "Shift turns the vertical wheel across";
}

TEST_F (ViewportTest, ReplacingTheViewedComponentReleasesTheOldOne)
{
    auto first = view (100, 500);
    std::weak_ptr<Component> watch = first;
    viewport->setViewPosition (0, 100);
    // Drops the test's own reference; from here only the viewport could still keep the first
    // component alive.
    first.reset();

    auto second = view (100, 300);
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (second->getPosition(), Point<int> (0, 0)) << "a new view starts at the top";
    EXPECT_EQ (second->getParentComponent(), &viewport->getContentHolder());

    viewport->setViewedComponent (second);
    EXPECT_EQ (viewport->getVerticalScrollBar().getMaximumRangeLimit(), 300.0) << "the same component again changes nothing";

    // Passing null detaches the component and hides the bar; the test's own pointer keeps it alive
    // for the check of its parent.
    viewport->setViewedComponent (nullptr);
    EXPECT_FALSE (verticalShown());
    EXPECT_EQ (second->getParentComponent(), nullptr);
}

TEST_F (ViewportTest, GrowingTheViewedComponentUpdatesTheBars)
{
    auto content = view (100, 100);
    EXPECT_FALSE (verticalShown());
    // Nothing tells the viewport about the new size, so it has to notice the change by itself.
    content->setSize (100, 600);
    EXPECT_TRUE (verticalShown());
    EXPECT_EQ (viewport->getVerticalScrollBar().getMaximumRangeLimit(), 600.0);
}

//==============================================================================
/** A list of rows for the screenshot. */
struct Rows : Component
{
    void paint (Graphics& g) override
    {
        // Whole rows only: a height of 720 gives 30 rows of 24, tinted in turn with a faint grey
        // and full transparency.
        for (int i = 0; i < getHeight() / 24; ++i)
        {
            g.setColour (i % 2 == 0 ? Colour (0x20808080) : Colour (0x00000000));
            g.fillRect (0, i * 24, getWidth(), 24);
            g.setColour (textColour);
            g.drawText ("Preset " + String (i + 1), 10, i * 24, getWidth() - 20, 24, Justification::centredLeft);
        }
    }
    Colour textColour;
};

TEST_F (ViewportTest, ScreenshotsOfAScrolledListInBothThemes)
{
    for (const int scheme : { 0, 1 })
    {
        lookAndFeel->lookAndFeel.setColourScheme (scheme);
        viewport->setScrollBarsShown (true, false);
        auto rows = std::make_shared<Rows>();
        // Read after the scheme is set, since the palette depends on it.
        rows->textColour = Colour (lookAndFeel->lookAndFeel.getPaletteColour (mainTextColourId));
        rows->setSize (200, 24 * 30);
        viewport->setViewedComponent (rows);
        // Ten rows of 24 are scrolled away, so the picture starts at Preset 11.
        viewport->setViewPosition (0, 240);

        const float scale = 2.0f;
        const auto panel = Colour (lookAndFeel->lookAndFeel.getPaletteColour (panelColourId));
        Image image (Image::ARGB, 200 * 2, 200 * 2, true);
        {
            Graphics g (image);
            g.fillAll (panel);
            g.addTransform (AffineTransform::scale (scale));
            // The clip is in the holder's coordinates, so it has to be set before the origin moves
            // to the rows' position at y -240. The scale comes first, so that both are given in
            // unscaled units.
            g.reduceClipRegion (viewport->getContentHolder().getBounds());
            g.setOrigin (rows->getPosition());
            rows->paintEntireComponent (g, false);
        }
        auto& bar = viewport->getVerticalScrollBar();
        // The bar is rendered on its own over transparency and laid over the list afterwards, its
        // position doubled to match the scale of 2.
        const auto barFrame = widget_test::paintToRaster (bar, scale, 0x00000000);
        widget_test::Sheet sheet (200 * 2, 200 * 2, panel);
        {
            Graphics g (sheet.image);
            g.drawImageAt (image, 0, 0);
        }
        Image barImage = barFrame.pixels().toImage();
        {
            Graphics g (sheet.image);
            g.drawImageAt (barImage, bar.getX() * 2, bar.getY() * 2);
        }
        EXPECT_FALSE (sheet.write (scheme == 1 ? "viewport_dark" : "viewport_light").empty());
    }
    lookAndFeel->lookAndFeel.setColourScheme (0);
}

} // namespace
} // namespace juce
