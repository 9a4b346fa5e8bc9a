#include "presets/LMXPresetDocument.h"

namespace LMXPresetDocument
{
std::string serialise (const nlohmann::json& document)
{
    // The dump never puts a raw line feed inside a string (it escapes it as \n), so every line
    // feed in its text is a line ending.
    const auto text = document.dump (4);

    std::string withCRLF;
    withCRLF.reserve (text.size() + text.size() / 16);
    for (const auto c : text)
    {
        if (c == '\n')
            withCRLF += '\r';
        withCRLF += c;
    }

    return withCRLF;
}

nlohmann::json parse (const std::string& bytes)
{
    if (bytes.empty())
        return nullptr;

    return nlohmann::json::parse (bytes);
}

bool needsMigration (const nlohmann::json& document)
{
    return document.is_object() && document.contains (kLegacyProductKey) && ! document.contains (kProductKey);
}

bool migrate (nlohmann::json& document)
{
    if (! needsMigration (document))
        return false;

    document[kProductKey] = document[kLegacyProductKey];
    return true;
}

std::optional<std::string> findEditingProblem (const nlohmann::json& document)
{
    if (document.is_null())
        return std::nullopt;

    if (! document.is_object())
        return "the file is not a JSON object";

    const auto entry = document.find (kProductKey);
    if (entry == document.end() || entry->is_null())
        return std::nullopt;

    if (! entry->is_object())
        return std::string ("\"") + kProductKey + "\" is not an object";

    const auto sections = entry->find ("sections");
    if (sections == entry->end() || sections->is_null())
        return std::nullopt;

    if (! sections->is_array())
        return "\"sections\" is not an array";

    for (const auto& section : *sections)
    {
        if (! section.is_object())
            return "a section is not an object";

        const auto presets = section.find ("presets");
        if (presets == section.end() || presets->is_null())
            continue;

        if (! presets->is_array())
            return "the \"presets\" of a section is not an array";

        for (const auto& preset : *presets)
            if (! preset.is_object())
                return "a preset is not an object";
    }

    return std::nullopt;
}
} // namespace LMXPresetDocument
