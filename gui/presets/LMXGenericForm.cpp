/*
 * Stacks a list of components in two passes and keeps that list in step with the JUCE child tree
 * and the per-frame update list. setItems() swaps the content and leaves the layout to the next
 * resize, while insertItem() lays out at once. Both end up marking the whole tree for repainting.
 */
#include "gui/presets/LMXGenericForm.h"

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
    /** 2 minus the golden ratio: the share of the free height above the stack. */
    constexpr float kGoldenSection = 0.381966024f;
}

LMXGenericForm::LMXGenericForm()
{
    setInterceptsMouseClicks (false, true);
}

LMXGenericForm::~LMXGenericForm() = default;

bool LMXGenericForm::isFloating (const Component& item)
{
    return static_cast<bool> (item.getProperties().getWithDefault ("floating", false));
}

int LMXGenericForm::roundHalfAwayFromZero (float value) noexcept
{
    return static_cast<int> (std::round (value));
}

void LMXGenericForm::setItems (const std::vector<std::shared_ptr<Component>>& newItems)
{
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);

    // Assigned only after the children are detached, because dropping the old list may destroy
    // components it was the last to own.
    items = newItems;

    // The old entries belonged to children that were just removed; a refill must not leave
    // them in the per-frame update.
    children.clear();

    for (const auto& item : items)
    {
        if (item == nullptr)
            continue;

        if (auto updatable = std::dynamic_pointer_cast<LMXComponent> (item))
            children.push_back (std::move (updatable));

        addAndMakeVisible (item.get());
    }

    markTreeDirty (*this);
}

void LMXGenericForm::insertItem (std::shared_ptr<Component> item, const Component* before)
{
    if (item == nullptr)
        return;

    const auto at = std::find_if (items.begin(), items.end(), [before] (const auto& c) { return c.get() == before; });
    items.insert (at, item);

    if (auto updatable = std::dynamic_pointer_cast<LMXComponent> (item))
        children.push_back (std::move (updatable));
    addAndMakeVisible (item.get());

    markTreeDirty (*this);
    // The form's own size has not changed, so no resize would follow by itself.
    resized();
}

void LMXGenericForm::resized()
{
    const int width = getWidth(), height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    int maxRight = 0;
    for (const auto& item : items)
        if (item != nullptr && ! isFloating (*item))
            maxRight = std::max (maxRight, item->getRight());

    int runningY = 0;
    for (const auto& item : items)
    {
        if (item == nullptr)
            continue;

        // Half the distance to the widest right edge: with maxRight 200 and an item spanning 20 to
        // 120, tx is 40 and the item lands at 60 to 160.
        const int tx = roundHalfAwayFromZero (static_cast<float> (maxRight - item->getRight()) * 0.5f);
        // Replaces the previous transform, so repeated layouts do not add up. The item's own y
        // still applies on top of runningY.
        item->setTransform (AffineTransform::translation (static_cast<float> (tx), static_cast<float> (runningY)));

        if (! isFloating (*item))
            runningY += item->getY() + item->getHeight();
    }

    // With height 400 and a stack of 100, 300 x 0.381966 gives 114.59, so the stack starts at 115.
    const int offY = goldenSectionPlacement ? roundHalfAwayFromZero (static_cast<float> (height - runningY) * kGoldenSection) : 0;
    const int offX = roundHalfAwayFromZero (static_cast<float> (width - maxRight) * 0.5f);

    for (const auto& item : items)
        if (item != nullptr)
            item->setTransform (item->getTransform().translated (static_cast<float> (offX), static_cast<float> (offY)));
}

std::unique_ptr<ComponentTraverser> LMXGenericForm::createKeyboardFocusTraverser()
{
    return std::make_unique<GenericFormFocusTraverser> (items);
}

void markTreeDirty (LMXMetaComponent& container)
{
    for (const auto& child : container.children)
    {
        if (child == nullptr)
            continue;

        // A nested container marks itself at the end of its own call, so only plain components are
        // marked directly here.
        if (auto* nested = dynamic_cast<LMXMetaComponent*> (child.get()))
            markTreeDirty (*nested);
        else
            child->scaffold->markDirty();
    }

    container.scaffold->markDirty();
}
} // namespace juce
