// Documents from the shared files: one nested deeper than the limit is refused like text that
// is not JSON, and no rewrite grows a document to many times its size.

#include "util/QVRJsonLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Json = nlohmann::json;

std::string nested (int depth, const std::string& inner = "0")
{
    return std::string (static_cast<std::size_t> (depth), '[') + inner + std::string (static_cast<std::size_t> (depth), ']');
}

TEST (QVRJsonLimits, FindsTheFirstBracketBeyondTheDepthOutsideStrings)
{
    const struct
    {
        const char* what;
        std::string text;
        std::optional<std::size_t> at;
    } rows[] = {
        { "a scalar", "17", std::nullopt },
        { "64 arrays", nested (64), std::nullopt },
        { "65 arrays", nested (65), 64 },
        { "64 objects and arrays mixed", R"({"a":)" + nested (63) + "}", std::nullopt },
        { "65 objects and arrays mixed", R"({"a":)" + nested (64) + "}", 5 + 63 },
        { "siblings each 64 deep", "[" + nested (63) + "," + nested (63) + "]", std::nullopt },
        { "brackets inside a string", "[\"" + std::string (100, '[') + "\"]", std::nullopt },
        { "an escaped quote does not end the string", R"(["\"[[[[", 1])", std::nullopt },
        { "an escaped backslash does", "[\"\\\\\"," + nested (64) + "]", 6 + 63 },
        { "closing brackets first never go below zero", "]]]]" + nested (65), 4 + 64 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (QVRJsonLimits::findTooDeep (row.text), row.at) << row.what;
}

TEST (QVRJsonLimits, ParseRefusesDeepDocumentsAsParseErrorsAndReadsTheRest)
{
    EXPECT_EQ (QVRJsonLimits::parse (nested (64)), Json::parse (nested (64)));
    EXPECT_EQ (QVRJsonLimits::parse (R"({"a": [1, {"b": "[[["}]})"), Json::parse (R"({"a": [1, {"b": "[[["}]})"));

    // A million levels: the size of the file the shared presets ballooned from.
    for (const auto& text : { nested (65), nested (1000000), R"({"other": )" + nested (100) + "}" })
    {
        try
        {
            (void) QVRJsonLimits::parse (text);
            ADD_FAILURE() << "a document " << text.size() << " bytes long was taken";
        }
        catch (const Json::parse_error& e)
        {
            EXPECT_EQ (e.id, 101);
            EXPECT_NE (std::string (e.what()).find ("nested more than 64 deep"), std::string::npos) << e.what();
        }
    }

    EXPECT_THROW ((void) QVRJsonLimits::parse ("{\"a\": "), Json::parse_error);
}

TEST (QVRJsonLimits, PrettyExtraIsWhatIndentingAddsToTheCompactText)
{
    // The serialiser itself is the reference: its indented text less its compact text.
    const char* documents[] = {
        "0",
        "\"text\"",
        "[]",
        "{}",
        "[1]",
        R"({"a":1})",
        R"({"a":[],"b":{},"c":[1,2,3],"d":{"e":{"f":[true,null,"x"]}}})",
        R"([[[[1,2],[3]],{"k":[{"l":0.5}]}],[]])",
        R"({"FW3X":{"sections":[{"section":"User","presets":[{"name":"A","values":{"0":1.0,"1":2.5},"channels":[[2,2]]}]}]}})",
    };

    for (const auto* text : documents)
    {
        const auto document = Json::parse (text);
        for (const std::size_t indent : { 1u, 2u, 4u })
            EXPECT_EQ (document.dump (-1).size() + QVRJsonLimits::prettyExtra (document, indent),
                       document.dump (static_cast<int> (indent)).size())
                << text << " indented by " << indent;
    }
}

TEST (QVRJsonLimits, RewriteIsIndentedUnlessThatWouldGrowTheDocumentManyTimes)
{
    // What the maker's programs write: indented, whatever its size.
    Json presets = Json::parse (R"({"FW3X":{"sections":[{"section":"User","presets":[]}]}})");
    for (int i = 0; i < 2000; ++i)
        presets["FW3X"]["sections"][0]["presets"].push_back (
            { { "name", "Preset " + std::to_string (i) }, { "values", { { "0", 1.0 }, { "1", 0.5 }, { "2", 0 } } } });
    EXPECT_EQ (QVRJsonLimits::dumpForRewrite (presets), presets.dump (4));

    // Another product's member: a flat run of small numbers at the deepest nesting taken, which
    // indented would take over 250 bytes for each two of its compact text.
    Json deepWide = Json::array();
    for (int i = 0; i < 100000; ++i)
        deepWide.push_back (0);
    for (int level = 1; level < QVRJsonLimits::kMaxDepth - 1; ++level)
        deepWide = Json::array ({ std::move (deepWide) });
    const Json shared { { "FW3X", Json::object() }, { "OtherProduct", deepWide } };

    const auto compact = shared.dump();
    ASSERT_GT (compact.size() + QVRJsonLimits::prettyExtra (shared, 4), 100 * compact.size());
    const auto written = QVRJsonLimits::dumpForRewrite (shared);
    EXPECT_EQ (written, compact);
    EXPECT_EQ (Json::parse (written), shared);

    // Small documents are indented even when that grows them many times.
    const auto small = Json::parse (nested (20));
    EXPECT_EQ (QVRJsonLimits::dumpForRewrite (small), small.dump (4));

    // The error handler is the caller's: invalid UTF-8 replaced, or refused.
    const Json invalid { { "k", std::string ("\xFF") } };
    EXPECT_EQ (QVRJsonLimits::dumpForRewrite (invalid, Json::error_handler_t::replace), "{\n    \"k\": \"\xEF\xBF\xBD\"\n}");
    EXPECT_THROW ((void) QVRJsonLimits::dumpForRewrite (invalid), Json::type_error);
}
} // namespace
