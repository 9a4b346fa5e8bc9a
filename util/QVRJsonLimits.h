#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

/** Limits on the JSON documents read from files the user's folders share with other programs
    (the preferences domains, the preset files), which are kept whole, members of other products
    included, and written back pretty-printed.

    A document nested deeper than any of its writers ever nests is damaged: it is refused like
    any other text that is not JSON, so that it is set aside and never written back. Pretty
    printing puts every element on a line of its own, indented by its depth, so without this a
    few kilobytes of brackets nested ten thousand deep grew to hundreds of megabytes in one
    rewrite (and the serialiser recurses once per level).

    The depth limit alone still lets a flat run of small elements at depth 64 grow a hundred
    fold, so a rewrite whose pretty-printed text would be more than kMaxGrowth times the
    document's compact text is written compactly instead: the same values, no indentation.

    Thread: any; these functions only work on the values they are given.
*/
namespace QVRJsonLimits
{
/** The deepest nesting of arrays and objects read (the root container is level 1). The
    maker's files nest fewer than ten levels (a preset's channel pair is the eighth). */
inline constexpr int kMaxDepth = 64;

/** How many times its compact text a pretty-printed rewrite may be. An entry of a preset file
    at its usual depth is about five times its compact text. */
inline constexpr std::size_t kMaxGrowth = 8;

/** Below this a pretty-printed rewrite is always allowed, whatever its growth. */
inline constexpr std::size_t kGrowthAllowance = 64 * 1024;

/** The byte offset of the first bracket that opens a container nested deeper than maxDepth,
    counting brackets outside strings; none when there is none. For text that is not JSON the
    answer means nothing, but the parser refuses such text anyway. */
inline std::optional<std::size_t> findTooDeep (std::string_view text, int maxDepth = kMaxDepth)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return i;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return std::nullopt;
}

/** Parses one JSON value as nlohmann::json::parse does, and refuses a document nested deeper
    than kMaxDepth with the same kind of error (nlohmann::json::parse_error). */
inline nlohmann::json parse (std::string_view text)
{
    if (const auto at = findTooDeep (text))
        throw nlohmann::json::parse_error::create (
            101, *at + 1, "its arrays and objects are nested more than " + std::to_string (kMaxDepth) + " deep", nullptr);

    return nlohmann::json::parse (text);
}

/** The size of document.dump (indent) without building it: pretty printing adds to the compact
    text, for each non-empty container at indentation c with n elements, a line break after the
    opening bracket, one before the closing one (indented by c), one after each separating
    comma, the indentation c + indent of each element and, in an object, a blank after each
    colon. Iterative, so any depth is measured. */
inline std::size_t prettyExtra (const nlohmann::json& document, std::size_t indent)
{
    struct Pending
    {
        const nlohmann::json* value;
        std::size_t level;
    };
    std::vector<Pending> pending { { &document, 0 } };
    std::size_t extra = 0;
    while (! pending.empty())
    {
        const auto [value, level] = pending.back();
        pending.pop_back();
        if (! value->is_structured() || value->empty())
            continue;

        const auto n = value->size();
        const auto c = level * indent;
        extra += n * (c + indent + 1) + c + 1 + (value->is_object() ? n : 0);
        for (const auto& child : *value)
            pending.push_back ({ &child, level + 1 });
    }
    return extra;
}

/** The text a rewrite writes: document.dump (4) with the other arguments given, or the compact
    dump when the pretty one would grow beyond kMaxGrowth times it (and kGrowthAllowance). Throws
    what dump throws. */
inline std::string dumpForRewrite (const nlohmann::json& document,
                                   nlohmann::json::error_handler_t errorHandler = nlohmann::json::error_handler_t::strict)
{
    constexpr int kIndent = 4;
    auto compact = document.dump (-1, ' ', false, errorHandler);
    const auto pretty = compact.size() + prettyExtra (document, kIndent);
    if (pretty > std::max (kMaxGrowth * compact.size(), kGrowthAllowance))
        return compact;
    return document.dump (kIndent, ' ', false, errorHandler);
}
} // namespace QVRJsonLimits
