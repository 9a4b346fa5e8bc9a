#include "plugin/lv2/LV2InstanceViews.h"

#include <utility>

void LV2InstanceViews::takeEditor (View& view)
{
    if (holder == &view)
        return;
    // Given up before the new view makes its own: the processor has one editor at a time.
    if (auto* previous = std::exchange (holder, nullptr))
        previous->giveUpEditor (false);
    holder = &view;
}

void LV2InstanceViews::editorGivenUp (View& view) noexcept
{
    if (holder == &view)
        holder = nullptr;
}

void LV2InstanceViews::instanceGoing()
{
    if (auto* previous = std::exchange (holder, nullptr))
        previous->giveUpEditor (true);
    instance = nullptr;
}
