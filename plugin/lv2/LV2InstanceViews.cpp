/*
 * Passes the one editor between views: holder is the view that has it, open lists the views in the
 * order they first asked. takeEditor() moves it to the view asking, viewClosing() offers it back
 * from the newest down, and instanceGoing() ends those offers by clearing the instance.
 */
#include "plugin/lv2/LV2InstanceViews.h"

#include <algorithm>
#include <utility>

void LV2InstanceViews::takeEditor (View& view)
{
    if (std::find (open.begin(), open.end(), &view) == open.end())
        open.push_back (&view);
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

void LV2InstanceViews::viewClosing (View& view)
{
    open.erase (std::remove (open.begin(), open.end(), &view), open.end());
    if (holder != &view)
        return;
    holder = nullptr;
    if (instance == nullptr)
        return;
    for (auto next = open.rbegin(); next != open.rend(); ++next)
        if ((*next)->takeEditorBack())
        {
            // Set only once a view has accepted; one that declines passes the offer to the next
            // older.
            holder = *next;
            return;
        }
}

void LV2InstanceViews::instanceGoing()
{
    if (auto* previous = std::exchange (holder, nullptr))
        previous->giveUpEditor (true);
    instance = nullptr;
}
