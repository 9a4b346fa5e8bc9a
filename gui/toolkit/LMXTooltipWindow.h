#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The editor's tooltip window: JUCE's, drawn and placed by the look-and-feel.

    A point within 12 units of any edge never hits the window, so a pointer grazing the tip's
    border (the tip sits only 8 units beside the pointer) does not land on the tip, which JUCE
    would take as leaving the component and hide the tip. The editor builds one with no parent
    (a desktop window) and a 700 ms delay. Message thread.
*/
class LMXTooltipWindow : public TooltipWindow
{
public:
    using TooltipWindow::TooltipWindow;
    ~LMXTooltipWindow() override = default;

    /** Units at each edge that never hit. */
    static constexpr int deadMargin = 12;

    bool hitTest (int x, int y) override;
};

} // namespace juce
