/*
 * Two flags track pointer and published state, so repeated calls to publish or withdraw change
 * nothing.
 */
#include "gui/toolkit/LMXTooltipClient.h"

namespace juce
{

void LMXTooltipClient::publishTooltip()
{
    if (! hovered || published)
        return;

    setTooltip (tooltipText);
    published = true;
}

void LMXTooltipClient::withdrawTooltip()
{
    if (! published)
        return;

    setTooltip ({});
    published = false;
}

void LMXTooltipClient::setTooltipText (const String& text)
{
    if (text == tooltipText)
        return;

    // Stored even while nothing shows, so the next publishTooltip picks it up.
    tooltipText = text;

    if (hovered && published)
        setTooltip (tooltipText);
}

} // namespace juce
