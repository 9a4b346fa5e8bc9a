/*
 * Passes events and updates along the component tree. An unhandled mouse-down climbs to the
 * parent, while a container hands resized and update down to its children. The container keeps
 * each added child in two lists: its own, which shares ownership, and JUCE's, which does not.
 */
#include "gui/toolkit/LMXComponent.h"

namespace juce
{
bool isShowingOnDesktop (const Component& component) noexcept
{
    const Component* c = &component;
    for (;;)
    {
        if (! c->isVisible())
            return false;
        auto* parent = c->getParentComponent();
        if (parent == nullptr)
            return c->isOnDesktop();
        c = parent;
    }
}

bool LMXComponent::update (bool) { return false; }

void LMXComponent::mouseDown (const MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (event);
}

void LMXComponent::enablementChanged()
{
    // JUCE's isEnabled is false when this component or any ancestor is disabled.
    const bool effectivelyEnabled = isEnabled();
    setInterceptsMouseClicks (effectivelyEnabled, effectivelyEnabled);
    enablementChangedSignal.emit();
}

//==============================================================================
void LMXMetaComponent::addChild (std::shared_ptr<LMXComponent> child)
{
    jassert (child != nullptr);
    // Taken before the move below leaves child empty.
    auto* raw = child.get();
    children.push_back (std::move (child));
    raw->setVisible (true);
    addAndMakeVisible (raw);
}

void LMXMetaComponent::resized()
{
    for (auto* child : getChildren())
        child->resized();
}

bool LMXMetaComponent::update (bool force)
{
    // Force overrides only this container's own visibility test; the children get false, so a
    // hidden nested container still skips its work.
    if (! isShowingOnDesktop (*this) && ! force)
        return false;

    bool anyChanged = false;
    // The call stands left of the || so that an earlier child's change cannot short-circuit it
    // away.
    for (const auto& child : children)
        anyChanged = child->update (false) || anyChanged;
    return anyChanged;
}
} // namespace juce
