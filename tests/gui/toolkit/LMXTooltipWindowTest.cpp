/*
 * Tests which points of a tooltip window take the mouse, where a shown tip is placed and how it is
 * painted. The hit tests size a window and probe it directly; the screenshot test goes through
 * displayTip, takes a snapshot at twice the size and samples its background.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTooltipWindow.h"

#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

namespace juce
{
namespace
{

using TooltipWindowTest = qvr_test::JuceGuiTest;

TEST_F (TooltipWindowTest, TwelveUnitsAtEveryEdgeNeverHit)
{
    LMXTooltipWindow window (nullptr, 700);
    window.setSize (30, 40);

    // Across: only x in [12, 18) hits.
    for (int x = -1; x <= 31; ++x)
        EXPECT_EQ (window.hitTest (x, 20), x >= 12 && x < 18) << "x " << x;
    // Down: only y in [12, 28) hits.
    for (int y = -1; y <= 41; ++y)
        EXPECT_EQ (window.hitTest (15, y), y >= 12 && y < 28) << "y " << y;
}

TEST_F (TooltipWindowTest, NarrowWindowNeverHits)
{
    LMXTooltipWindow window (nullptr, 700);
    // At width 24 the 12-unit margins from both sides meet and leave the empty range [12, 12); in
    // narrower windows they overlap.
    for (int width : { 0, 10, 24 })
    {
        window.setSize (width, 100);
        for (int x = -2; x <= width + 2; ++x)
            EXPECT_FALSE (window.hitTest (x, 50)) << "width " << width << " x " << x;
    }
}

TEST_F (TooltipWindowTest, InsideTheLiveAreaJuceDecides)
{
    LMXTooltipWindow window (nullptr, 700);
    window.setSize (60, 60);
    EXPECT_TRUE (window.hitTest (30, 30));
    // The same point hit just before, so only this setting can turn the answer.
    window.setInterceptsMouseClicks (false, false);
    EXPECT_FALSE (window.hitTest (30, 30)) << "JUCE's own hit test still applies";
}

// The tip as the editor shows it: a desktop window measured, placed and drawn by the
// look-and-feel.
TEST_F (TooltipWindowTest, ScreenshotsInBothThemes)
{
    auto shared = LMXSharedInstance<LMXLookAndFeelWrapper>::get();
    for (const int scheme : { 0, 1 })
    {
        shared->lookAndFeel.setColourScheme (scheme);
        LMXTooltipWindow window (nullptr, 700);
        window.displayTip ({ 200, 200 }, "Filter Freq");
        ASSERT_TRUE (window.isVisible());
        EXPECT_EQ (window.getPosition(), Point<int> (208, 218)) << "8 right of and 18 below the pointer";

        const auto shot = window.createComponentSnapshot (window.getLocalBounds(), true, 2.0f);
        EXPECT_FALSE (qvr_test::writeScreenshot (scheme == 1 ? "tooltip_dark" : "tooltip_light", shot).empty());
        const auto background = scheme == 1 ? Colour (0xFF383838) : Colour (0xFFF2F2F2);
        // At scale 2 this pixel lies half a unit in from the corner, so the background has to
        // reach that far out.
        EXPECT_EQ (shot.getPixelAt (1, 1), background);
        window.hideTip();
    }
    // The look-and-feel is shared, so the scheme goes back to 0 for later users of it.
    shared->lookAndFeel.setColourScheme (0);
}

} // namespace
} // namespace juce
