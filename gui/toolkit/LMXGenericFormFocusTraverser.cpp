#include "gui/toolkit/LMXGenericFormFocusTraverser.h"

#include <algorithm>

namespace juce
{

LMXGenericFormFocusTraverser::LMXGenericFormFocusTraverser (std::vector<std::shared_ptr<Component>> componentsInTabOrder)
    : components (std::move (componentsInTabOrder))
{
}

Component* LMXGenericFormFocusTraverser::getDefaultComponent (Component*)
{
    return nullptr;
}

Component* LMXGenericFormFocusTraverser::getNextComponent (Component* current)
{
    return search (current, 1);
}

Component* LMXGenericFormFocusTraverser::getPreviousComponent (Component* current)
{
    return search (current, -1);
}

Component* LMXGenericFormFocusTraverser::search (Component* current, int direction) const
{
    const auto count = static_cast<int> (components.size());
    if (count == 0)
        return nullptr;

    const auto found = std::find_if (components.begin(), components.end(),
                                     [current] (const auto& c) { return c.get() == current; });

    // Outside the list, the search starts just before the first element (forwards) or just
    // after the last (backwards), so the first candidate is that end of the list.
    auto index = found != components.end() ? static_cast<int> (found - components.begin())
                                           : (direction > 0 ? count - 1 : 0);

    for (int step = 0; step < count; ++step)
    {
        index = (index + direction + count) % count;
        auto* candidate = components[static_cast<size_t> (index)].get();

        if (candidate != nullptr && candidate->getWantsKeyboardFocus() && candidate->isEnabled())
            return candidate;
    }

    return nullptr;
}

} // namespace juce
