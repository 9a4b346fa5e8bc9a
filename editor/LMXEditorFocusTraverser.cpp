/*
 * Moves the keyboard focus through the parameter controls by their position in `kTabOrder`. The
 * constructor indexes the controls by parameter, `controlAt` turns a position into a control
 * through that index, and `isFocusable` decides whether that control can take the focus now. Both
 * directions of travel share `step`, which looks up the current control's position and walks on
 * from there, while `getEndComponent` scans the same positions from either end.
 */
#include "editor/LMXEditorFocusTraverser.h"

#include "gui/controls/LMXControl.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRProductConstants.h"

namespace juce
{
namespace
{
    constexpr int kPositions = static_cast<int> (kNumParameters);

    bool isAdvancedPaneGroup (int32_t group) noexcept
    {
        // Group 3 shares the pane with group 2; no record of this product uses it.
        return group == kGroupAdvanced || group == 3;
    }
}

LMXEditorFocusTraverser::LMXEditorFocusTraverser (Component* e, const std::vector<std::shared_ptr<LMXControl>>* c,
                                                  bool paneOpen, bool wrapsAtEnds)
    : editor (e), controls (c), advancedPaneOpen (paneOpen), wraps (wrapsAtEnds)
{
    // The first control with a given parameter index keeps the slot and later duplicates are
    // ignored. Parameters without a control keep a null slot, which `controlAt` returns as it is.
    if (controls != nullptr)
        for (const auto& control : *controls)
            if (control != nullptr && control->getParameterIndex() < kNumParameters
                && byParameter[control->getParameterIndex()] == nullptr)
                byParameter[control->getParameterIndex()] = control.get();
}

LMXEditorFocusTraverser::~LMXEditorFocusTraverser() = default;

LMXControl* LMXEditorFocusTraverser::controlAt (int tabPosition) const
{
    if (tabPosition < 0 || tabPosition >= kPositions || static_cast<size_t> (tabPosition) >= kTabOrder.size())
        return nullptr;

    const auto index = kTabOrder[static_cast<size_t> (tabPosition)];
    if (index < 0 || static_cast<size_t> (index) >= kNumParameters)
        return nullptr;

    return byParameter[static_cast<size_t> (index)];
}

bool LMXEditorFocusTraverser::isFocusable (int tabPosition) const
{
    auto* control = controlAt (tabPosition);
    if (control == nullptr)
        return false;

    // The info table is indexed by parameter, not by Tab position. The lookup stays in range
    // because the constructor stores only controls whose index is below `kNumParameters`.
    if (! advancedPaneOpen && isAdvancedPaneGroup (kParameterInfoTable[control->getParameterIndex()].group))
        return false;

    // JUCE's isEnabled already looks at every ancestor.
    if (! control->isEnabled() || ! control->isVisible() || ! control->isShowing())
        return false;

    if (! control->getWantsKeyboardFocus())
        return false;

    return ! control->isDimmed();
}

int LMXEditorFocusTraverser::tabPositionOf (const Component* component) const
{
    if (component == nullptr)
        return -1;

    // Pointers are compared, so a child component inside a control is not found and gives -1.
    // `focusOrder` must be the inverse of `kTabOrder`, or `step` would walk on from another
    // control's place.
    for (const auto* control : byParameter)
        if (control != nullptr && control == component)
            return kParameterInfoTable[control->getParameterIndex()].focusOrder;

    return -1;
}

Component* LMXEditorFocusTraverser::step (Component* current, int direction)
{
    auto position = tabPositionOf (current);

    if (position < 0 || position >= kPositions)
    {
        // From the editor itself (or anything that is not a parameter control) only the first
        // control of the order in the direction of travel is tried.
        const auto start = direction > 0 ? 0 : kPositions - 1;
        return isFocusable (start) ? controlAt (start) : nullptr;
    }

    // One round at most: with nothing focusable the step ends instead of searching on.
    for (int tried = 0; tried < kPositions; ++tried)
    {
        // The position moves before it is tested, so the current control comes up last, after a
        // full round, and is returned again if it alone can take the focus.
        position += direction > 0 ? 1 : -1;
        if (position < 0 || position >= kPositions)
        {
            if (! wraps)
                return nullptr;
            // Adding `kPositions` first keeps the remainder from being negative: with 18
            // positions, -1 becomes 17 and 18 becomes 0.
            position = (position + kPositions) % kPositions;
        }
        if (isFocusable (position))
            return controlAt (position);
    }

    return nullptr;
}

std::vector<Component*> LMXEditorFocusTraverser::getAllComponents (Component* parentComponent)
{
    if (! wraps)
        return {};
    return KeyboardFocusTraverser::getAllComponents (parentComponent);
}

Component* LMXEditorFocusTraverser::getEndComponent (bool first) const
{
    // Unlike a step from outside the order, this searches on past controls that cannot take the
    // focus.
    for (int i = 0; i < kPositions; ++i)
        if (const auto position = first ? i : kPositions - 1 - i; isFocusable (position))
            return controlAt (position);
    return nullptr;
}

Component* LMXEditorFocusTraverser::getDefaultComponent (Component*)
{
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        return editor;
    return nullptr;
}

Component* LMXEditorFocusTraverser::getNextComponent (Component* current)
{
    return step (current, 1);
}

Component* LMXEditorFocusTraverser::getPreviousComponent (Component* current)
{
    return step (current, -1);
}

} // namespace juce
