#include <gtest/gtest.h>

#include "gui/toolkit/LMXTooltipWindow.h"

namespace juce
{
namespace
{

class TooltipWindowTest : public ::testing::Test
{
protected:
    ScopedJuceInitialiser_GUI juce;
};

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
    window.setInterceptsMouseClicks (false, false);
    EXPECT_FALSE (window.hitTest (30, 30)) << "JUCE's own hit test still applies";
}

} // namespace
} // namespace juce
