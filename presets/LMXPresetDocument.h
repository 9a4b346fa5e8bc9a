#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "product/QVRProductConstants.h"

/** The preset file format shared by the maker's plug-ins: one JSON object whose top-level
    members are the products' entries, each under the product's four-character code.

    Every write of a preset file uses one serialised form, so that files written by any of the
    plug-ins stay byte-for-byte alike: 4-space indentation, object members in ascending byte
    order of their keys, non-ASCII characters as raw UTF-8, CR LF line endings, and no line
    ending after the last brace. Invalid UTF-8 inside a string is refused rather than written.

    Thread: any; these functions only work on the values they are given.
*/
namespace LMXPresetDocument
{
/** The largest preset file read. A preset takes about a kilobyte, and the user file holds the
    presets of every product of the maker: a few thousand at most. Reading and parsing this much
    takes a few tenths of a second on the message thread; a larger file is refused. */
inline constexpr std::size_t kMaxFileBytes = std::size_t (16) << 20;

/** Key of this product's entry: the product's four-character code. */
inline const std::string& kProductKey = kPresetFileKey;

/** Key under which files written before the product had its four-character code hold its
    entry (the product code); kept in place when migrated. */
inline const std::string& kLegacyProductKey = kProductCode;

/** The document as it is written to a file. Throws nlohmann::json::type_error for a string
    that is not valid UTF-8. A document whose indented text would be many times its compact
    text (QVRJsonLimits::kMaxGrowth) is written compactly, so that no rewrite balloons the file. */
std::string serialise (const nlohmann::json& document);

/** Parses a file's bytes. Empty text (a missing or empty file) is a null document.
    Throws nlohmann::json::parse_error for anything that is not one JSON value, and for a value
    nested deeper than QVRJsonLimits::kMaxDepth (such a file is damaged). */
nlohmann::json parse (const std::string& bytes);

/** Whether the document still holds only the legacy entry: a root object with the legacy key
    and without the product key. */
bool needsMigration (const nlohmann::json& document);

/** Copies the legacy entry to the product key, leaving the legacy entry in place. Does nothing
    unless needsMigration. Returns whether it changed the document. */
bool migrate (nlohmann::json& document);

//==============================================================================
/** One preset of the product entry, with the members the library reads. Texts are UTF-8. */
struct StoredPreset
{
    std::string name;
    /** Empty when "note" is absent or null. */
    std::string note;
    /** Empty when "uuid" is absent. */
    std::string uuid;
    /** The [inputs, outputs] pairs "channels" lists (numbers truncated, true 1, false 0); none:
        made for every channel configuration. */
    std::vector<std::pair<std::int32_t, std::int32_t>> channels;
    /** The preset object itself, for its "values"; valid while the document lives. */
    const nlohmann::json* object = nullptr;

    /** Whether the preset is shown with these main-bus channel counts. */
    bool isMadeFor (std::int32_t inputs, std::int32_t outputs) const;
};

/** Reads one preset object as the library does. Throws MalformedEntry as readProductEntry
    does for it. */
StoredPreset readPreset (const nlohmann::json& object);

/** One section of the product entry, read completely. */
struct StoredSection
{
    std::string name;
    std::vector<StoredPreset> presets;
};

/** The first member of a product entry that the library cannot read; the message says which. */
class MalformedEntry : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** Walks the product entry of a parsed preset file the way the preset library loads it: the
    favourite first (when it does not count as absent), then every section, handed over once
    it was read completely. Throws MalformedEntry at the first member the library cannot read
    (a "favorite", "section" or "name" that is not a text, a "note" that is neither a text nor
    null, a "uuid" that is not a text, a section or preset that is not an object, a channel
    count that is neither a number with an int32 value nor a boolean, a channel pair that is
    an object); what was handed over before stays. Does nothing for a document without a
    product entry object. The library (loadPresetLibrary) and the check before every edit
    (findEditingProblem) both read through here, so they can never disagree. */
void readProductEntry (const nlohmann::json& document, const std::function<void (const std::string&)>& onFavourite,
                       const std::function<void (StoredSection&&)>& onSection);

/** Why the editing operations cannot work on a document without risking another product's
    data or our own, or without the result being a file the library cannot read: none when the
    document is null, or has the shape they walk through (a root object; a product entry that
    is absent, null or an object; its "sections" absent, null or an array of objects; each
    section's "presets" absent, null or an array of objects) and readProductEntry reads its
    product entry to the end. */
std::optional<std::string> findEditingProblem (const nlohmann::json& document);

/** A reason why a document could not be read, as the user is told it: the JSON library's
    messages lose their code ("[json.exception.parse_error.101] "), which says nothing to them,
    and bytes that are not UTF-8 (the parser quotes what it stopped at) become '?'. */
std::string readableReason (const std::string& reason);
} // namespace LMXPresetDocument
