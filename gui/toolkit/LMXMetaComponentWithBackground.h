#pragma once

#include "gui/toolkit/LMXComponent.h"

namespace juce
{

/** A container layer that covers a whole panel and paints a background through its own
    painter: the base of the modal viewer and of the preset panel and its section headers.
    It adds nothing to `LMXMetaComponent` but the name of the role. Message thread.
*/
class LMXMetaComponentWithBackground : public LMXMetaComponent
{
public:
    LMXMetaComponentWithBackground() = default;
    ~LMXMetaComponentWithBackground() override = default;
};

} // namespace juce
