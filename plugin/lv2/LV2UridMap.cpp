/*
 * Numbers URIs by their place in a list that only grows, counted from 1 because LV2 keeps 0 for no
 * URID.
 */
#include "plugin/lv2/LV2UridMap.h"

#include <algorithm>

LV2_URID LV2UridMap::map (LV2_URID_Map_Handle handle, const char* uri)
{
    auto& self = *static_cast<LV2UridMap*> (handle);
    const std::lock_guard lock (self.mutex);
    const auto found = std::find (self.uris.begin(), self.uris.end(), uri);
    if (found != self.uris.end())
        return static_cast<LV2_URID> (found - self.uris.begin() + 1);
    self.uris.emplace_back (uri);
    return static_cast<LV2_URID> (self.uris.size());
}
