/*
 * Builds the preset list from the controller's sections and keeps it stacked as the selection and
 * the open sections change. The constructor creates headers and rows from a copy of the section
 * list; after that, layoutSections reads the open state from the controller again, sizes the
 * headers and then the list itself. Both slots run that pass. The arrow keys ask the controller
 * for a neighbouring preset and leave the layout to its signal.
 */
#include "gui/presets/LMXPresetComponent.h"

#include "gui/presets/LMXGenericForm.h"

namespace juce
{
namespace
{
    /** Sizes the component and stacks its children again even when its size stays: rows and
        sections can trade heights without changing the total. */
    void resize (Component& component, int width, int height)
    {
        if (component.getWidth() == width && component.getHeight() == height)
            component.resized();
        else
            component.setSize (width, height);
    }
}

LMXPresetComponent::LMXPresetComponent (std::shared_ptr<LMXPresetController> presetController)
    : controller (std::move (presetController))
{
    jassert (controller != nullptr);
    controller->currentIndexChanged.connect (this, &LMXPresetComponent::currentPresetChanged);

    // A copy: building rows reads the controller, and nothing here may see the lists change.
    const auto sections = controller->getSections();
    const auto& presets = controller->getPresets();

    for (size_t s = 0; s < sections.size(); ++s)
    {
        const auto& section = sections[s];
        auto header = std::make_shared<LMXHeaderElement> (controller, static_cast<uint32_t> (s),
                                                          section.source == kFactoryPresetSource, section.firstPreset);

        for (int32_t k = 0; k < section.presetCount; ++k)
        {
            const auto index = section.firstPreset + k;
            // A section that claims more presets than the list holds gets no rows for the surplus:
            // with 5 presets, a section starting at 3 with a count of 4 gets rows for 3 and 4.
            if (index < 0 || static_cast<size_t> (index) >= presets.size())
                break;
            header->addRow (std::make_shared<LMXPresetElement> (controller, presets[static_cast<size_t> (index)], index));
        }

        header->finishConstruction();
        headers.push_back (header);
        addChild (header);
        header->heightChanged.connect (this, &LMXPresetComponent::sectionHeightChanged);
    }

    setWantsKeyboardFocus (true);
}

LMXPresetComponent::~LMXPresetComponent() = default;

void LMXPresetComponent::layoutSections (int width)
{
    const auto& sections = controller->getSections();
    int total = 0;

    for (const auto& header : headers)
    {
        const auto s = header->getSectionIndex();
        int height = kClosedSectionHeight;

        if (s < sections.size() && sections[s].expanded)
        {
            // With two rows of 22 units this makes 20 + 2 + 44 = 66. Laying a row out also sizes
            // it, so the rows have their final heights before the header stacks them.
            height = LMXHeaderElement::kTitleHeight + 2;
            for (const auto& row : header->getRows())
                height += row->layoutForWidth (width);
        }

        resize (*header, width, height);
        total += height;
    }

    // The list comes last because its resized() places the headers by their bottoms, which must be
    // final by then.
    resize (*this, width, total);
}

void LMXPresetComponent::currentPresetChanged()
{
    layoutSections (getWidth());
    markTreeDirty (*this);
}

void LMXPresetComponent::sectionHeightChanged()
{
    layoutSections (getWidth());
}

bool LMXPresetComponent::keyPressed (const KeyPress& key)
{
    const auto code = key.getKeyCode();
    const bool up = code == KeyPress::upKey || code == KeyPress::leftKey;
    const bool down = code == KeyPress::downKey || code == KeyPress::rightKey;
    if (! up && ! down)
        return false;

    const auto current = controller->getCurrentPreset();
    if (! current.isValid())
        return false;

    if (up && current.value > 0)
        return controller->selectPreset (current.value - 1, true, true);

    // Adding one on the left keeps the comparison right for an empty list, where size() - 1 would
    // wrap around. With 3 presets, Down at index 2 tests 3 < 3 and the key goes unused.
    if (down && static_cast<size_t> (current.value) + 1 < controller->getPresets().size())
        return controller->selectPreset (current.value + 1, true, true);

    return false;
}

void LMXPresetComponent::resized()
{
    int y = 0;
    for (const auto& header : headers)
    {
        header->setTopLeftPosition (0, y);
        y = header->getBottom();
    }
}
} // namespace juce
