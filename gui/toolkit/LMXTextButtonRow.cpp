#include "gui/toolkit/LMXTextButtonRow.h"

#include "gui/toolkit/LMXTextButton.h"

namespace juce
{
LMXTextButtonRow::LMXTextButtonRow (int numButtons)
{
    jassert (numButtons == 1 || numButtons == 2);

    // The row is only a frame: the gap and the margins must not swallow clicks.
    setInterceptsMouseClicks (false, true);

    for (int i = 0; i < numButtons; ++i)
    {
        auto button = std::make_shared<LMXTextButton> (i, 2);
        button->setBounds (i * (buttonWidth + gap), margin, buttonWidth, buttonHeight);
        buttons.push_back (button);
        addChild (button);
    }

    setSize (numButtons * buttonWidth + (numButtons - 1) * gap, 2 * margin + buttonHeight);
}

LMXTextButtonRow::~LMXTextButtonRow() = default;
} // namespace juce
