#include "gui/toolkit/LMXTooltipWindow.h"

namespace juce
{

bool LMXTooltipWindow::hitTest (int x, int y)
{
    const Rectangle<int> live (deadMargin, deadMargin, std::max (0, getWidth() - 2 * deadMargin),
                               std::max (0, getHeight() - 2 * deadMargin));
    return live.contains (x, y) && TooltipWindow::hitTest (x, y);
}

} // namespace juce
