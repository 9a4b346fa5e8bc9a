#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** Mix-in of every component with a tooltip.

    JUCE's tooltip window shows whatever text the component under the pointer publishes through
    `SettableTooltipClient`. This mix-in keeps the text the owner wants to show (`tooltipText`)
    apart from the published one, so the owner decides when a tip may appear: it publishes only
    while the pointer is over it (for parameter controls: over their visible shape) and tooltips
    are enabled, and withdraws on exit and on a press, so a tip never pops up during a drag or
    after the pointer left.

    All operations run on the message thread, from the owner's mouse handlers.
*/
class LMXTooltipClient : public SettableTooltipClient
{
public:
    LMXTooltipClient() = default;
    ~LMXTooltipClient() override = default;

    /** Publishes `tooltipText` when the pointer is over the owner and nothing is published yet;
        otherwise does nothing. Owners call it only while tooltips are enabled. */
    void publishTooltip();

    /** Clears the published text when something is published. */
    void withdrawTooltip();

    /** Stores the text the owner wants to show. While the owner is hovered and published, the
        visible tip follows at once (a control with several regions changes its text as the
        pointer moves between them). */
    void setTooltipText (const String& text);
    const String& getTooltipText() const noexcept { return tooltipText; }

    /** Owners set it on pointer entry and clear it (after `withdrawTooltip`) on exit and press. */
    void setHovered (bool isHovered) noexcept { hovered = isHovered; }
    bool isHovered() const noexcept { return hovered; }

    /** True while `tooltipText` is the published text. */
    bool isPublished() const noexcept { return published; }

private:
    bool hovered = false;
    bool published = false;
    String tooltipText;

    JUCE_DECLARE_NON_COPYABLE (LMXTooltipClient)
};

} // namespace juce
