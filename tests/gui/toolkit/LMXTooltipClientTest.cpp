/*
 * Checks that a tooltip client keeps the text it stores apart from the text it shows.
 * setTooltipText fills the store, publishTooltip brings it to getTooltip while the client is
 * hovered, and withdrawTooltip clears what was published. Each test drives its own client, and the
 * order of the hover, publish and withdraw calls decides what is visible.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/LMXTooltipClient.h"

namespace juce
{
namespace
{

// What JUCE's tooltip window reads is getTooltip(): the published text.
TEST (LMXTooltipClient, PublishesOnlyWhileHoveredAndOnlyOnce)
{
    LMXTooltipClient client;
    client.setTooltipText ("Filter Freq");

    client.publishTooltip();
    EXPECT_EQ (client.getTooltip(), "") << "not hovered: nothing published";
    EXPECT_FALSE (client.isPublished());

    client.setHovered (true);
    client.publishTooltip();
    EXPECT_EQ (client.getTooltip(), "Filter Freq");
    EXPECT_TRUE (client.isPublished());

    // Already published: a second publish does not touch the published text.
    client.setTooltip ("sentinel");
    client.publishTooltip();
    EXPECT_EQ (client.getTooltip(), "sentinel");
}

TEST (LMXTooltipClient, WithdrawClearsOnlyWhatWasPublished)
{
    LMXTooltipClient client;
    client.setTooltipText ("Dismiss");
    // Written straight to the visible text without publishing, so the withdrawal that follows has
    // nothing of its own to clear.
    client.setTooltip ("left alone");
    client.withdrawTooltip();
    EXPECT_EQ (client.getTooltip(), "left alone") << "nothing was published";

    client.setHovered (true);
    client.publishTooltip();
    client.withdrawTooltip();
    EXPECT_EQ (client.getTooltip(), "");
    EXPECT_FALSE (client.isPublished());

    // After a withdrawal the tip may be published again.
    client.publishTooltip();
    EXPECT_EQ (client.getTooltip(), "Dismiss");
}

TEST (LMXTooltipClient, NewTextReachesTheVisibleTipOnlyWhileHoveredAndPublished)
{
    LMXTooltipClient client;
    client.setTooltipText ("Filter Type: LO");
    EXPECT_EQ (client.getTooltip(), "") << "not hovered: only stored";
    EXPECT_EQ (client.getTooltipText(), "Filter Type: LO");

    client.setHovered (true);
    client.setTooltipText ("Filter Type: HI");
    EXPECT_EQ (client.getTooltip(), "") << "hovered but not published: only stored";

    client.publishTooltip();
    client.setTooltipText ("Filter Type: BP");
    EXPECT_EQ (client.getTooltip(), "Filter Type: BP") << "visible tip follows at once";

    client.withdrawTooltip();
    // The tip is withdrawn before the hover ends, so the next text change meets neither condition
    // and reaches the store alone.
    client.setHovered (false);
    client.setTooltipText ("Filter Type: Off");
    EXPECT_EQ (client.getTooltip(), "");
    EXPECT_EQ (client.getTooltipText(), "Filter Type: Off");
}

} // namespace
} // namespace juce
