#include "editor/LMXFocusKeeper.h"

#include <utility>

namespace juce
{
LMXFocusKeeper::LMXFocusKeeper (Component& rootToWatch, std::function<bool()> waiting)
    : root (rootToWatch), focusEventWaiting (std::move (waiting))
{
    // After the pressed component's own handling: the focus is where the press put it.
    root.addMouseListener (this, true);
}

LMXFocusKeeper::~LMXFocusKeeper()
{
    cancelPendingUpdate();
    root.removeMouseListener (this);
}

Component* LMXFocusKeeper::focusInRoot() const
{
    auto* focused = Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &root || root.isParentOf (focused)) ? focused : nullptr;
}

void LMXFocusKeeper::mouseDown (const MouseEvent&)
{
    kept = nullptr;
    auto* focused = focusInRoot();
    if (focused == nullptr || ! focusEventWaiting())
        return;
    kept = focused;
    // JUCE read the focus event into the connection's queue while it asked for the focus, and
    // its handler of the connection goes on through the queue after the press: the event has
    // been handled when the next message runs.
    triggerAsyncUpdate();
}

void LMXFocusKeeper::mouseUp (const MouseEvent&)
{
    // A release that comes before the window's focus event is handled may move the focus on
    // purpose (a dialog it opened takes it): that is what to keep then.
    if (kept != nullptr && focusEventWaiting())
        kept = focusInRoot();
}

void LMXFocusKeeper::handleAsyncUpdate()
{
    check();
}

bool LMXFocusKeeper::check()
{
    if (kept == nullptr || focusEventWaiting())
        return false;

    auto* target = kept.getComponent();
    kept = nullptr;
    auto* focused = Component::getCurrentlyFocusedComponent();
    auto* peer = root.getPeer();
    if (peer == nullptr || focused == target)
        return false;

    // Only JUCE's own answer to the window's focus is undone: it gives the focus to the
    // component it recorded when the window last lost it, or else to the window's component.
    if (focused != peer->getLastFocusedSubcomponent() && focused != &peer->getComponent())
        return false;
    if (! target->isShowing() || ! target->getWantsKeyboardFocus() || target->isCurrentlyBlockedByAnotherModalComponent())
        return false;

    target->grabKeyboardFocus();
    return target->hasKeyboardFocus (false);
}
} // namespace juce
