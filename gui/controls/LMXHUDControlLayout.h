#pragma once

#include <cstdint>
#include <vector>

#include "product/LMXLayoutRect.h"

namespace juce
{

/** What a heads-up read-out holds: its rectangle and one multi-state button per item, each bound
    to a parameter. Plain data, copied into the control that is built from it; the control names
    it `LMXHUDControl::Layout`.
*/
struct LMXHUDControlLayout
{
    /** One state of a button. */
    struct Entry
    {
        /** The parameter's plain value in this state. */
        float value = 0.0f;
        /** Shown in the tooltip; may be null or empty. */
        const char* label = nullptr;
    };

    /** One button. */
    struct Item
    {
        /** True: a live value (state 0) and a special value (state 1); false: the plain value is the state index. */
        bool continuous = false;
        int32_t parameterIndex = 0;
        /** In the same coordinates as the layout's bounds. */
        LMXLayoutRect rectangle;
        /** One per state, in state order; a continuous item needs at least two. */
        std::vector<Entry> entries;
    };

    /** The panel's rectangle in the editor's unscaled coordinates. */
    LMXLayoutRect bounds;
    /** One button per item; an item's index is its button id. */
    std::vector<Item> items;
};

} // namespace juce
