#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The Tab and Shift-Tab order of a form (the preset dialogs): the form's components in the
    order the form's owner set them, wrapping at both ends and skipping components that do not
    want the keyboard focus or are disabled.

    A form makes one from a copy of its component list each time JUCE asks for a traverser; the
    form names it `LMXGenericForm::GenericFormFocusTraverser`. A form gives no automatic initial
    focus: its owner decides where typing starts. Message thread only.
*/
class LMXGenericFormFocusTraverser : public KeyboardFocusTraverser
{
public:
    explicit LMXGenericFormFocusTraverser (std::vector<std::shared_ptr<Component>> componentsInTabOrder);
    ~LMXGenericFormFocusTraverser() override = default;

    /** Always null. */
    Component* getDefaultComponent (Component* parentComponent) override;

    /** The first component after `current` that wants focus and is enabled, wrapping from the
        last to the first; `current` outside the list starts at the first. Null when a whole
        pass finds none. */
    Component* getNextComponent (Component* current) override;

    /** The same, backwards: from the first to the last. */
    Component* getPreviousComponent (Component* current) override;

private:
    Component* search (Component* current, int direction) const;

    std::vector<std::shared_ptr<Component>> components;
};

} // namespace juce
