/*
 * Builds a column of glyph buttons from the toolbar element table, places them from the same table
 * and passes updates on to them. The constructor offers the ids of row 0 to makeButton, which
 * skips those without a tooltip; positions follow later, in resized.
 */
#include "gui/toolkit/LMXTaskButtons.h"

#include "gui/toolkit/LMXFontId.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "product/QVRProductConstants.h"

namespace juce
{

LMXTaskButtons::LMXTaskButtons()
{
    for (const auto& [id, element] : kToolbarElementLayout)
        if (element.row == 0)
            makeButton (id);
    // The column itself lets clicks through while its child buttons still take them.
    setInterceptsMouseClicks (false, true);
}

LMXTaskButtons::~LMXTaskButtons() = default;

// The empty result also tells makeButton that an id has no button, so a new task button needs its
// text here before it can be built.
String LMXTaskButtons::getTooltip (LMTaskButtonId id)
{
    switch (id)
    {
        case advancedControlsButton: return "Advanced Controls";
        case pluginOptionsButton: return "Show Plugin Options";
        case currentSettingsButton: return "Get Current Settings";
        default: return {};
    }
}

void LMXTaskButtons::makeButton (int32_t id)
{
    // The lookup comes first, so an id missing from the table throws even before the duplicate
    // check.
    const auto& element = kToolbarElementLayout.at (id);
    // The table also places element 1 in the column, but no task button is defined for it: an
    // empty button there would only catch clicks meant for what lies below.
    if (hasButton (id) || getTooltip (static_cast<LMTaskButtonId> (id)).isEmpty())
        return;

    const bool advanced = id == advancedControlsButton;
    auto button = std::make_unique<LMXTextButton> (id, advanced ? 2u : 1u);

    const auto text = advanced ? String::charToString (0xE118).toStdString() : std::string (id == pluginOptionsButton ? "D" : "A");
    const auto font = advanced ? LMXFontIds::symbols : LMXFontIds::pluginSymbols;
    button->setText (text, LMXTextStyle (font, 0xFFFFFFFF, 1, 0xFF111111, 0, static_cast<float> (element.size)), false);

    if (! advanced)
    {
        button->cyclesOnClick = false;
        button->usesPointingHandCursor = true;
    }
    button->setWantsKeyboardFocus (false);

    {
        auto publish = button->painter->data.scopedPublish();
        publish.data->shadow = false;
        if (! advanced)
            publish.data->shape = LMXTextButton::roundedRectangle;
    }

    const auto tooltip = getTooltip (static_cast<LMTaskButtonId> (id));
    if (button->getTooltipText() != tooltip)
        button->setTooltipText (tooltip);

    button->setVisible (true);
    addAndMakeVisible (*button);
    // The move hands over ownership without moving the button itself, so the child pointer
    // registered by addAndMakeVisible stays valid.
    buttons.emplace (id, std::move (button));
}

void LMXTaskButtons::resized()
{
    for (auto& [id, button] : buttons)
    {
        const auto& area = kToolbarElementLayout.at (id).area;
        // The table's x is in editor coordinates: with the column at x 900, an element at 910 goes
        // to 10.
        button->setBounds (static_cast<int> (area.x - static_cast<float> (getX())), static_cast<int> (area.y),
                           static_cast<int> (area.width), static_cast<int> (area.height));
    }
}

bool LMXTaskButtons::update (bool force)
{
    for (auto& [id, button] : buttons)
        button->update (force);
    // The buttons' own results are dropped here; each button marks its Scaffold dirty itself when
    // it has something to redraw.
    return false;
}

} // namespace juce
