#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <lv2/urid/urid.h>

/** A URID map of the plug-in's own, for a host that offers none: lilv's lv2apply instantiates
    with no features at all. Such a host sends no atoms and no options, so the map only gives
    the binding's own URIs their numbers.

    Threads: any; map locks, and is called while an instance is made only. */
class LV2UridMap
{
public:
    LV2UridMap() noexcept : feature { this, &LV2UridMap::map } {}

    const LV2_URID_Map& getFeature() const noexcept { return feature; }

    LV2UridMap (const LV2UridMap&) = delete;
    LV2UridMap& operator= (const LV2UridMap&) = delete;

private:
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri);

    std::mutex mutex;
    std::vector<std::string> uris;
    LV2_URID_Map feature;
};
