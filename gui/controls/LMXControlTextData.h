#pragma once

#include "gui/toolkit/LMXTextLine.h"

namespace juce
{

/** The value text a control hands to its painter (also known as `LMXControl::Painter::TextData`):
    the number line (the value with its unit on one-line controls, or the typed text with its
    caret) and the unit line, filled only on two-line controls.

    Built new on the message thread for every change, shared with the painter by
    `std::shared_ptr` and never changed after the hand-over except for the two opacities, which
    the painter sets when it takes fresh data. So the render thread never sees a half-built line.
*/
struct LMXControlTextData
{
    LMXControlTextData()
    {
        numberLine.runs.reserve (1);
        unitLine.runs.reserve (1);
    }

    LMXTextLine numberLine;
    LMXTextLine unitLine;
};

} // namespace juce
