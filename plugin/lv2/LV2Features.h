#pragma once

#include <cstring>

#include <lv2/core/lv2.h>

/** The data of the host's feature named `uri` in its null-terminated feature list: nothing when
    the host gives no list, lacks the feature, or gives it without data (a feature without data
    is nothing this binding could read as a map, options or a function table).

    Threads: any; reads only what it is given. */
inline const void* findFeatureData (const LV2_Feature* const* features, const char* uri) noexcept
{
    if (features != nullptr)
        for (auto* const* f = features; *f != nullptr; ++f)
            if ((*f)->URI != nullptr && std::strcmp ((*f)->URI, uri) == 0)
                return (*f)->data;
    return nullptr;
}
