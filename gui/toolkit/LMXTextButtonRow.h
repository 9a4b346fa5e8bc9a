#pragma once

#include "gui/toolkit/LMXComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace juce
{
class LMXTextButton;

/** The row of two buttons under a dialog (its action and "Cancel"), side by side with a gap,
    or of one button under a notice.

    The row only places the buttons: the owner styles them and connects their `clicked`
    signals. Clicks between and around the buttons go to whatever lies below the row.

    Threads: message thread.
*/
class LMXTextButtonRow : public LMXMetaComponent
{
public:
    /** Two two-state buttons (ids 0 and 1) at (0, margin) and (width + gap, margin); the row
        measures (2 x width + gap) by (2 x margin + height), 166 by 40. A row of one button (a
        notice's "OK") measures width by (2 x margin + height). */
    explicit LMXTextButtonRow (int numButtons = 2);
    ~LMXTextButtonRow() override;

    /** The row's buttons in order; also its children. */
    std::vector<std::shared_ptr<LMXTextButton>> buttons;

    int32_t buttonWidth = 80;
    int32_t buttonHeight = 24;
    /** Units between neighbouring buttons. */
    int32_t gap = 6;
    /** Units above and below the buttons. */
    int32_t margin = 8;

private:
    JUCE_DECLARE_NON_COPYABLE (LMXTextButtonRow)
};
} // namespace juce
