#pragma once

#include <optional>
#include <string>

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
/** Key of this product's entry: the product's four-character code. */
inline const std::string& kProductKey = kPresetFileKey;

/** Key under which files written before the product had its four-character code hold its
    entry (the product code); kept in place when migrated. */
inline const std::string& kLegacyProductKey = kProductCode;

/** The document as it is written to a file. Throws nlohmann::json::type_error for a string
    that is not valid UTF-8. */
std::string serialise (const nlohmann::json& document);

/** Parses a file's bytes. Empty text (a missing or empty file) is a null document.
    Throws nlohmann::json::parse_error for anything that is not one JSON value. */
nlohmann::json parse (const std::string& bytes);

/** Whether the document still holds only the legacy entry: a root object with the legacy key
    and without the product key. */
bool needsMigration (const nlohmann::json& document);

/** Copies the legacy entry to the product key, leaving the legacy entry in place. Does nothing
    unless needsMigration. Returns whether it changed the document. */
bool migrate (nlohmann::json& document);

/** Why the editing operations cannot work on a document without risking another product's
    data or our own: none when the document is null or has the shape they walk through (a root
    object; a product entry that is absent, null or an object; its "sections" absent, null or
    an array of objects; each section's "presets" absent, null or an array of objects). */
std::optional<std::string> findEditingProblem (const nlohmann::json& document);
} // namespace LMXPresetDocument
