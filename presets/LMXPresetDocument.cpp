#include "presets/LMXPresetDocument.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include <juce_core/juce_core.h>

#include "util/QVRJsonLimits.h"
#include "util/QVRJsonNumbers.h"

namespace LMXPresetDocument
{
std::string serialise (const nlohmann::json& document)
{
    // The dump never puts a raw line feed inside a string (it escapes it as \n), so every line
    // feed in its text is a line ending. Other products' entries are written back as they are,
    // so one that would balloon when indented is written compactly (QVRJsonLimits).
    const auto text = QVRJsonLimits::dumpForRewrite (document);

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

    return QVRJsonLimits::parse (bytes);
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

//==============================================================================
namespace
{
    using Json = nlohmann::json;

    /** A member that must be a text; missing counts as wrong. */
    std::string requiredText (const Json& object, const char* key, const char* owner)
    {
        if (! object.is_object())
            throw MalformedEntry (std::string ("a ") + owner + " is not an object");

        const auto member = object.find (key);
        if (member == object.end() || ! member->is_string())
            throw MalformedEntry (std::string ("the \"") + key + "\" of a " + owner + " is not a text");

        return member->get<std::string>();
    }

    /** Whether a product entry's "favorite" counts as absent. */
    bool isAbsentFavourite (const Json& value)
    {
        return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
    }

    /** One member of a "channels" pair as a channel count: a number truncated toward zero, true
        1, false 0. A number with no int32 value (1e30, an overflowed literal) is malformed like
        any other type. */
    std::int32_t channelCount (const Json& value)
    {
        if (value.is_boolean())
            return value.get<bool>() ? 1 : 0;

        if (const auto count = QVRJsonNumbers::toTruncatedInt32 (value))
            return *count;

        throw MalformedEntry ("a channel count of a preset is not a number");
    }
} // namespace

StoredPreset readPreset (const nlohmann::json& object)
{
    StoredPreset preset;
    preset.object = &object;
    preset.name = requiredText (object, "name", "preset");

    if (const auto note = object.find ("note"); note != object.end() && ! note->is_null())
    {
        if (! note->is_string())
            throw MalformedEntry ("the \"note\" of a preset is not a text");
        preset.note = note->get<std::string>();
    }

    if (const auto uuid = object.find ("uuid"); uuid != object.end())
    {
        if (! uuid->is_string())
            throw MalformedEntry ("the \"uuid\" of a preset is not a text");
        preset.uuid = uuid->get<std::string>();
    }

    // Elements that are not two-member arrays are passed over, except two-member objects.
    if (const auto channels = object.find ("channels"); channels != object.end() && ! channels->is_null())
    {
        for (const auto& element : *channels)
        {
            if (element.is_array() && element.size() == 2)
                preset.channels.emplace_back (channelCount (element[0]), channelCount (element[1]));
            else if (element.is_object() && element.size() == 2)
                throw MalformedEntry ("a channel pair of a preset is an object");
        }
    }

    return preset;
}

bool StoredPreset::isMadeFor (std::int32_t inputs, std::int32_t outputs) const
{
    return channels.empty() || std::find (channels.begin(), channels.end(), std::make_pair (inputs, outputs)) != channels.end();
}

void readProductEntry (const nlohmann::json& document, const std::function<void (const std::string&)>& onFavourite,
                       const std::function<void (StoredSection&&)>& onSection)
{
    if (! document.is_object())
        return;

    const auto entry = document.find (kProductKey);
    if (entry == document.end() || ! entry->is_object())
        return;

    if (const auto favourite = entry->find ("favorite"); favourite != entry->end() && ! isAbsentFavourite (*favourite))
    {
        if (! favourite->is_string())
            throw MalformedEntry ("the \"favorite\" is not a text");
        if (onFavourite)
            onFavourite (favourite->get<std::string>());
    }

    const auto sectionList = entry->find ("sections");
    if (sectionList == entry->end())
        return;

    // Iterated as the JSON library iterates any value: an array's elements, an object's member
    // values, null as nothing and any other value as itself.
    for (const auto& sectionObject : *sectionList)
    {
        StoredSection section;
        section.name = requiredText (sectionObject, "section", "section");

        if (const auto presetList = sectionObject.find ("presets"); presetList != sectionObject.end())
            for (const auto& presetObject : *presetList)
                section.presets.push_back (readPreset (presetObject));

        if (onSection)
            onSection (std::move (section));
    }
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

    // A file the library stops reading half-way would hide what an edit writes into it.
    try
    {
        readProductEntry (document, {}, {});
    }
    catch (const MalformedEntry& e)
    {
        return e.what();
    }

    return std::nullopt;
}

std::string readableReason (const std::string& reason)
{
    auto text = reason;
    constexpr std::string_view code = "[json.exception.";
    if (text.compare (0, code.size(), code) == 0)
        if (const auto end = text.find ("] "); end != std::string::npos)
            text.erase (0, end + 2);

    // The parser quotes the bytes it stopped at, which need not be UTF-8 (that may be why it
    // stopped); the text goes to readers of UTF-8, JUCE's among them, which read past the end
    // of a broken sequence.
    if (! juce::CharPointer_UTF8::isValidString (text.c_str(), static_cast<int> (std::min<size_t> (text.size(), INT_MAX))))
        for (auto& c : text)
            if (static_cast<unsigned char> (c) >= 0x80)
                c = '?';
    return text;
}
} // namespace LMXPresetDocument
