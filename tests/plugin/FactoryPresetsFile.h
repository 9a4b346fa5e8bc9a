#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include "product/QVRParameterSpec.h"
#include "product/QVRParameterValues.h"

/** The authored factory presets file, read straight from the source tree
    (QVR_FACTORY_PRESETS_SOURCE): what the plug-in's tests expect of the presets it ships. */
namespace factory_presets_file
{
/** A preset of the file, with the plain values it stores by parameter index. */
struct Preset
{
    juce::String name;
    juce::String uuid;
    std::map<uint32_t, float> values;
};

/** The file's presets in its order, section after section. */
inline const std::vector<Preset>& presets()
{
    static const auto list = []
    {
        std::ifstream stream (QVR_FACTORY_PRESETS_SOURCE);
        const auto document = nlohmann::json::parse (stream);
        std::vector<Preset> read;
        for (const auto& section : document.at ("FW3X").at ("sections"))
        {
            for (const auto& preset : section.at ("presets"))
            {
                Preset entry { juce::String (preset.at ("name").get<std::string>()), juce::String (preset.at ("uuid").get<std::string>()), {} };
                for (const auto& [key, value] : preset.at ("values").items())
                    entry.values[static_cast<uint32_t> (std::stoi (key))] = value.get<float>();
                read.push_back (entry);
            }
        }
        return read;
    }();
    return list;
}

/** The position of the preset of that name in the file. */
inline int positionOf (const juce::String& name)
{
    const auto& list = presets();
    const auto found = std::find_if (list.begin(), list.end(), [&name] (const Preset& p) { return p.name == name; });
    EXPECT_NE (found, list.end()) << name << " is no factory preset";
    return static_cast<int> (found - list.begin());
}

/** The legal plain value a parameter takes from a stored value: limited to its range, on its
    grid. */
inline float legalStoredValue (uint32_t index, float stored)
{
    const auto& spec = kDSPParameterSpecTable[index];
    return legaliseParameterValue (index, std::clamp (stored, spec.minValue, spec.maxValue));
}
} // namespace factory_presets_file
