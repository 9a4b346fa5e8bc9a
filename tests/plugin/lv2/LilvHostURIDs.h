#pragma once

// The URID map of the lilv test hosts: a URI's number is its place in the order the host or the
// plug-in first asked for it, from 1, as a host's map hands them out; 0 stays "no URID".

#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace lilv_test_host
{
inline std::vector<std::string>& mappedURIs()
{
    static std::vector<std::string> uris;
    return uris;
}

inline LV2_URID map (LV2_URID_Map_Handle, const char* uri)
{
    auto& uris = mappedURIs();
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID> (i + 1);
    uris.emplace_back (uri);
    return static_cast<LV2_URID> (uris.size());
}

inline const char* unmap (LV2_URID_Unmap_Handle, LV2_URID urid)
{
    const auto& uris = mappedURIs();
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}
} // namespace lilv_test_host
