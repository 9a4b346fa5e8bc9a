/*
 * Judges whether a settings file can be handed to JUCE and renames it when it cannot. The bytes
 * are read up to a size limit, tested as raw text, parsed by pugixml, and the resulting tree is
 * walked; the first fault met ends the check and becomes the reason. prepare turns that verdict
 * into an outcome, which describe puts into words. Nothing is remembered between calls, so prepare
 * has to run before JUCE opens the file.
 */
#include "plugin/LMXStandaloneSettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <pugixml.hpp>

#include "util/QVRRegularFile.h"
#include "util/QVRUtf8.h"

namespace LMXStandaloneSettingsFile
{
namespace
{
    /** JUCE's name for the document element of a settings file. */
    constexpr const char* kDocumentTag = "PROPERTIES";

    Check damaged (std::string reason) { return { Check::Kind::damaged, std::move (reason) }; }

    /** Whether every name and text pugixml decoded is well-formed UTF-8 (a character reference
        such as &#xD800; decodes into bytes that are not), the nesting stays within kMaxDepth
        and nothing JUCE's parser mishandles is there. Iterative: the depth is what is limited. */
    std::string findFault (const pugi::xml_document& document)
    {
        // The node is only a handle into the document, which must outlive the walk.
        struct Pending
        {
            pugi::xml_node node;
            int depth;
        };
        std::vector<Pending> pending;
        bool first = true;
        for (const auto& child : document.children())
        {
            if (child.type() == pugi::node_doctype)
                return "it declares a document type";
            if (child.type() == pugi::node_declaration && ! first)
                return "its XML declaration is not at its start";
            pending.push_back ({ child, 1 });
            first = false;
        }

        // The last node pushed is looked at first, so with several faults in a file the one
        // reported need not be the first in the text.
        while (! pending.empty())
        {
            const auto [node, depth] = pending.back();
            pending.pop_back();

            if (node.type() == pugi::node_pi)
                return "it holds a processing instruction";
            // The document element has depth 1, so kMaxDepth nested elements pass and one more is
            // refused. Only elements count: text inside the deepest one allowed has depth
            // kMaxDepth + 1 and is no fault.
            if (node.type() == pugi::node_element && depth > kMaxDepth)
                return "its elements are nested more than " + std::to_string (kMaxDepth) + " deep";
            if (! QVRUtf8::isValid (node.name()) || ! QVRUtf8::isValid (node.value()))
                return "it holds a character that is not UTF-8";

            for (const auto& attribute : node.attributes())
                if (! QVRUtf8::isValid (attribute.name()) || ! QVRUtf8::isValid (attribute.value()))
                    return "it holds a character that is not UTF-8";

            for (const auto& child : node.children())
                pending.push_back ({ child, depth + 1 });
        }
        return {};
    }

    Check checkText (std::string_view text)
    {
        if (text.empty())
            return damaged ("it is empty");
        // Looked for separately because a zero byte is valid UTF-8.
        if (text.find ('\0') != std::string_view::npos)
            return damaged ("it holds a zero byte");
        if (! QVRUtf8::isValid (text))
            return damaged ("it is not UTF-8 text");

        pugi::xml_document document;
        // parse_default leaves out processing instructions, declarations and document types;
        // without the added flags they would be missing from the tree and findFault could not
        // refuse them. Naming the encoding keeps pugixml from guessing another one.
        const auto result = document.load_buffer (text.data(), text.size(),
                                                  pugi::parse_default | pugi::parse_pi | pugi::parse_declaration
                                                      | pugi::parse_doctype,
                                                  pugi::encoding_utf8);
        if (! result)
            return damaged (std::string ("it is not well-formed XML (") + result.description() + " at byte "
                            + std::to_string (result.offset) + ")");

        // A missing document element gives a null node, whose name is an empty string, so it is
        // refused here too.
        if (std::strcmp (document.document_element().name(), kDocumentTag) != 0)
            return damaged (std::string ("its document element is not ") + kDocumentTag);

        if (auto fault = findFault (document); ! fault.empty())
            return damaged (std::move (fault));

        return { Check::Kind::usable, {} };
    }

    Check checkFile (const std::filesystem::path& file)
    {
        const auto contents = QVRRegularFile::read (file, kMaxBytes);
        if (contents.isRefused())
            return damaged (contents.reason);
        if (contents.isMissing())
        {
            // A link to nothing is something JUCE would replace without a word.
            struct stat link {};
            // lstat looks at the link itself, not its target, so it succeeds on a dangling link
            // that the read reported as missing.
            if (::lstat (file.c_str(), &link) != 0)
                return { Check::Kind::missing, {} };
            return damaged ("it is a link to a file that does not exist");
        }
        return checkText (contents.bytes);
    }

    /** Moves the file to the first free "<file>.damaged" name; never over another file. */
    std::filesystem::path moveAside (const std::filesystem::path& file)
    {
        for (int number = 1; number < 1000; ++number)
        {
            auto copy = file;
            // For "a.settings" the names tried are "a.settings.damaged", "a.settings (2).damaged"
            // and so on up to 999. On a path, += appends text without adding a separator.
            copy += number == 1 ? std::string (".damaged") : " (" + std::to_string (number) + ").damaged";

            // The flag makes the test for a free name and the rename one step, so a file created
            // in between is not overwritten.
            if (::renameat2 (AT_FDCWD, file.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0)
                return copy;
            // Only a taken name is worth another try. An empty path tells prepare that the file is
            // still in its place.
            if (errno != EEXIST)
                return {};
        }
        return {};
    }
} // namespace

//==============================================================================
Check check (const std::filesystem::path& file) noexcept
{
    try
    {
        return checkFile (file);
    }
    catch (...)
    {
        // Out of memory on a file within the limit: not something to hand to JUCE either.
        return { Check::Kind::damaged, {} };
    }
}

Outcome prepare (const std::filesystem::path& file) noexcept
{
    auto found = check (file);
    // A missing file counts as readable too: there is nothing to move aside.
    if (found.kind != Check::Kind::damaged)
        return { Outcome::Kind::readable, {}, {} };

    try
    {
        auto keptAs = moveAside (file);
        if (keptAs.empty())
            return { Outcome::Kind::unusable, {}, std::move (found.reason) };
        return { Outcome::Kind::keptAside, std::move (keptAs), std::move (found.reason) };
    }
    catch (...)
    {
        return { Outcome::Kind::unusable, {}, {} };
    }
}

//==============================================================================
std::string describe (const std::filesystem::path& file, const Outcome& outcome)
{
    // The reason is empty when an exception cut the work short; the brackets are then left out.
    const auto why = outcome.reason.empty() ? std::string() : " (" + outcome.reason + ")";
    switch (outcome.kind)
    {
        case Outcome::Kind::keptAside:
            return "damaged" + why + ", moved aside as " + outcome.keptAs.string() + "; started from the default settings";
        case Outcome::Kind::unusable:
            return file.string() + " is damaged" + why
                   + " and could not be moved aside; left as it is, and the settings of this run are not saved";
        case Outcome::Kind::readable:
            break;
    }
    // Empty text means there is nothing to report.
    return {};
}

} // namespace LMXStandaloneSettingsFile
