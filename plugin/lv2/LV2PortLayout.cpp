/*
 * Derives two things from the parameter tables: a text symbol for a parameter's name, and the
 * plain value each parameter starts with. The start values come from the factory presets text,
 * passed in as a string, with the table's defaults filling whatever the chosen preset does not
 * give. Both functions keep no state between calls.
 */
#include "plugin/lv2/LV2PortLayout.h"

#include <algorithm>
#include <cctype>

#include "presets/LMXPresetDocument.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"

namespace LV2PortLayout
{
// Lower-cases ASCII letters and digits and turns each run of other bytes between them into one
// underscore: "HQ Mode" gives "hq_mode", "Size (ms)" gives "size_ms".
std::string symbolOf (uint32_t parameter)
{
    std::string symbol;
    bool gap = false;
    for (const char* c = kParameterInfoTable.at (parameter).name; *c != 0; ++c)
    {
        const auto u = static_cast<unsigned char> (*c);
        if (u < 0x80 && std::isalnum (u))
        {
            // Written only when the next kept character arrives, so no symbol starts or ends with
            // an underscore.
            if (gap && ! symbol.empty())
                symbol += '_';
            symbol += static_cast<char> (std::tolower (u));
            gap = false;
        }
        else
        {
            gap = true;
        }
    }
    return symbol;
}

std::array<float, kNumParameters> startValues (const std::string& factoryPresetsText)
{
    std::array<float, kNumParameters> plain {};
    for (uint32_t i = 0; i < kNumParameters; ++i)
        plain[i] = kParameterInfoTable[i].defaultValue;

    // The preset the library makes the default: the favourite where a preset has its uuid,
    // else the first preset of the file.
    std::optional<nlohmann::json> favouriteValues;
    try
    {
        const auto document = LMXPresetDocument::parse (factoryPresetsText);
        std::string favourite;
        std::optional<nlohmann::json> first;
        LMXPresetDocument::readProductEntry (
            document, [&favourite] (const std::string& uuid) { favourite = uuid; },
            [&] (LMXPresetDocument::StoredSection&& section)
            {
                for (const auto& preset : section.presets)
                {
                    // A preset without values still counts as found, as a null: if chosen, it
                    // leads to the table's defaults, not to another preset.
                    const auto values = preset.object->contains ("values") ? (*preset.object)["values"] : nlohmann::json();
                    if (! first.has_value())
                        first = values;
                    // Matches only once the uuid callback has filled favourite; the first match
                    // wins over later duplicates.
                    if (! favouriteValues.has_value() && ! favourite.empty() && preset.uuid == favourite)
                        favouriteValues = values;
                }
            });
        if (! favouriteValues.has_value())
            favouriteValues = first;
    }
    catch (...)
    {
        // A file the library cannot read leaves the instance at the table's defaults too.
        favouriteValues.reset();
    }

    for (uint32_t i = 0; i < kNumParameters; ++i)
    {
        const auto& spec = kDSPParameterSpecTable[i];
        auto value = kParameterInfoTable[i].defaultValue;
        const auto key = std::to_string (i);
        // Values are keyed by the parameter's index as decimal text, "0", "1" and so on; a missing
        // or non-numeric entry keeps the default.
        if (favouriteValues.has_value() && favouriteValues->is_object() && favouriteValues->contains (key)
            && (*favouriteValues)[key].is_number())
            value = denormaliseParameterValue (i, normaliseParameterValue (i, (*favouriteValues)[key].get<float>()));
        plain[i] = legaliseParameterValue (i, std::clamp (value, spec.minValue, spec.maxValue));
    }
    return plain;
}
} // namespace LV2PortLayout
