#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXGenericFormFocusTraverser.h"

namespace juce
{
/** The container of small forms (every preset dialog is one): an ordered list of items
    stacked from top to bottom, the stack centred horizontally and placed at the golden section
    of the free height, and a Tab order over the items that wraps at both ends.

    The form places its items only through their transforms and never changes their bounds,
    so an item's own bounds keep a meaning of their own:
    - x is a left indent: the item is centred between x and the widest right edge of the stack;
    - y is the gap above the item (a negative gap moves it up into the row before);
    - width and height are its size; the stack advances by y + height;
    - an item whose JUCE property "floating" is true takes no part in the widest right edge and
      does not advance the stack: it is placed at the stack position it is met at (the help
      link beside a dialog's settings-link field).

    The form ignores clicks on itself and lets its items take them. It shares ownership of its
    items with whoever built them; they are also its JUCE children.

    Threads: message thread.
*/
class LMXGenericForm : public LMXMetaComponent
{
public:
    /** The Tab order over the form's items, from a copy of them taken when JUCE asks. */
    using GenericFormFocusTraverser = LMXGenericFormFocusTraverser;

    /** An empty form with golden-section placement. */
    LMXGenericForm();
    ~LMXGenericForm() override;

    /** Replaces the form's content: removes every JUCE child (last first), keeps the new items
        in order, makes each visible and adds it as the topmost child, lists the painter-drawn
        ones for the per-frame update (a refill starts that list afresh), and marks the whole
        tree dirty. The layout follows at the next resize. */
    void setItems (const std::vector<std::shared_ptr<Component>>& newItems);

    /** Adds one item before another (at the end when `before` is not an item) and lays the
        form out again, leaving the other items where they are in the component tree, so the
        keyboard focus stays where it is. */
    void insertItem (std::shared_ptr<Component> item, const Component* before);

    /** Lays the items out (see the class comment). A size of zero or less leaves every
        transform as it is. */
    void resized() override;

    /** A GenericFormFocusTraverser over a copy of the items. */
    std::unique_ptr<ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Whether the item takes no part in the stack (its "floating" property). */
    static bool isFloating (const Component& item);

    /** Rounds half-way values away from zero, as the layout does for every offset. */
    static int roundHalfAwayFromZero (float value) noexcept;

    /** The items in stacking order. */
    std::vector<std::shared_ptr<Component>> items;

    /** True: the free height above the stack is 0.381966 of the whole free height. False: the
        stack starts at the top. */
    bool goldenSectionPlacement = true;

private:
    JUCE_DECLARE_NON_COPYABLE (LMXGenericForm)
};

/** Marks a container and every painter-drawn component below it (through the containers'
    update lists) for repainting. Message thread; the flags themselves are atomic. */
void markTreeDirty (LMXMetaComponent& container);
} // namespace juce
