#include "gui/toolkit/LMDrawingJSON.h"

#include <BinaryData.h>
#include <LMXI18nOverlayData.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXOverlayMark.h"
#include "gui/toolkit/LMXUserDataFolder.h"
#include "product/QVRProductConstants.h"
#include "util/QVRFileReplacement.h"
#include "util/QVRRegularFile.h"

#include <filesystem>

namespace juce
{
namespace
{
    using json = nlohmann::json;

    /** The language codes the drawing data keys its label drawings by. */
    constexpr std::array<const char*, 13> languageCodes {
        "en", "ko", "ja", "pt", "fr", "it", "es", "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none"
    };

    bool isLanguageCode (const std::string& code)
    {
        for (const char* known : languageCodes)
            if (code == known)
                return true;
        return false;
    }

    /** The overlay's mergeable parts: a top-level key and how many index levels (parameter,
        value, item, state) lie between it and the language. */
    struct LabelTable
    {
        const char* key;
        int indexLevels;
    };

    constexpr std::array<LabelTable, 5> labelTables { {
        { "clump-labels", 0 },
        { "clump-labels-adv", 0 },
        { "param-labels", 1 },
        { "param-string-translations", 2 },
        { "hud-controls", 2 },
    } };

    /** Copies the overlay's well-formed label drawings under `source` into `target`, which is
        the built-in document's table at the same place, counting the lists taken. */
    void mergeLabels (json& target, const json& source, int indexLevels, const std::string& where,
                      std::vector<std::string>& problems, std::size_t& taken)
    {
        if (! source.is_object())
        {
            problems.push_back (where + " is not an object");
            return;
        }

        if (indexLevels > 0)
        {
            for (const auto& [index, inner] : source.items())
            {
                const auto existing = target.find (index);
                if (existing == target.end() || ! existing->is_object())
                    problems.push_back (where + "[\"" + index + "\"] is not in the drawing data");
                else
                    mergeLabels (*existing, inner, indexLevels - 1, where + "[\"" + index + "\"]", problems, taken);
            }
            return;
        }

        for (const auto& [language, elements] : source.items())
        {
            const auto place = where + "[\"" + language + "\"]";
            if (! isLanguageCode (language))
            {
                problems.push_back (place + ": unknown language code");
                continue;
            }
            if (! elements.is_array())
            {
                problems.push_back (place + " is not a list of drawings");
                continue;
            }

            bool damaged = false;
            for (size_t i = 0; i < elements.size(); ++i)
            {
                if (auto problem = LMDrawable::checkElement (elements[i]); ! problem.empty())
                {
                    problems.push_back (place + "[" + std::to_string (i) + "]: " + problem);
                    damaged = true;
                }
            }

            // A label is one list of drawings: drawn in part it would read wrong, and an empty
            // list draws nothing. Either keeps what was there (the plug-in's own translation,
            // or English).
            if (damaged || elements.empty())
                continue;

            // A list with fewer drawings than the one it would replace was made for an editor
            // that drew fewer words there (a file an earlier version installed): taken, the
            // words it lacks would not be drawn at all.
            auto current = target.find (language);
            if (current == target.end())
                current = target.find ("en");
            if (current != target.end() && current->is_array() && elements.size() < current->size())
            {
                problems.push_back (place + " holds " + std::to_string (elements.size()) + " of the " + std::to_string (current->size())
                                    + " drawings the editor draws there, and is left out");
                continue;
            }

            target[language] = elements;
            ++taken;
        }
    }

    /** The text a gzip member holds; none when the bytes are not gzip, do not decompress, or
        would decompress to more than maxTextBytes. */
    std::optional<std::string> gunzipText (const void* bytes, size_t byteCount, size_t maxTextBytes)
    {
        if (bytes == nullptr || byteCount == 0)
            return std::nullopt;

        // A private copy: the caller's bytes may be a file buffer that goes away.
        auto* memory = new MemoryInputStream (bytes, byteCount, true);
        GZIPDecompressorInputStream gzip (memory, true, GZIPDecompressorInputStream::gzipFormat);
        if (gzip.isExhausted())
            return std::nullopt;

        std::string text;
        std::vector<char> chunk (size_t (1) << 16);
        for (;;)
        {
            const auto got = gzip.read (chunk.data(), static_cast<int> (chunk.size()));
            if (got <= 0)
                break;
            if (static_cast<size_t> (got) > maxTextBytes - text.size())
                return std::nullopt;
            text.append (chunk.data(), static_cast<size_t> (got));
        }
        return text;
    }

    /** A JSON text as the overlay's reader takes it; null when it is none. */
    json parseText (const std::string& text)
    {
        return json::parse (text, nullptr, false, false);
    }

    /** The overlay is about a hundred kilobytes of compressed labels; something larger in its
        place is not read. */
    constexpr std::size_t kMaxOverlayBytes = std::size_t (4) << 20;

    /** The complete overlay expands to well under a megabyte; the bound keeps a small file that
        inflates to gigabytes from taking the render thread's memory. */
    constexpr std::size_t kMaxOverlayTextBytes = std::size_t (16) << 20;

    /** How the problems and notices name the overlay the plug-in carries. */
    constexpr const char* kOwnTranslations = "the plug-in's own translations";
} // namespace

//==============================================================================
const json* findDrawingNode (const json& document, std::initializer_list<std::string> keys)
{
    const auto* node = &document;
    for (const auto& key : keys)
    {
        if (! node->is_object())
            return nullptr;
        const auto found = node->find (key);
        if (found == node->end())
            return nullptr;
        node = &*found;
    }
    return node;
}

const json* findLanguageDrawings (const json* perLanguage, const std::string& code)
{
    if (perLanguage == nullptr || ! perLanguage->is_object())
        return nullptr;

    if (const auto own = perLanguage->find (code); own != perLanguage->end() && ! own->is_null() && ! own->empty())
        return &*own;

    const auto english = perLanguage->find ("en");
    return english != perLanguage->end() ? &*english : nullptr;
}

json parseGzippedJSON (const void* bytes, size_t byteCount, size_t maxTextBytes)
{
    try
    {
        const auto text = gunzipText (bytes, byteCount, maxTextBytes);
        if (! text)
            return nullptr;
        auto document = parseText (*text);
        return document.is_discarded() ? json (nullptr) : document;
    }
    catch (...)
    {
        return nullptr;
    }
}

//==============================================================================
LMDrawingJSON::LMDrawingJSON()
    : LMDrawingJSON (parseGzippedJSON (BinaryData::LMDrawing_json_gz, static_cast<size_t> (BinaryData::LMDrawing_json_gzSize)))
{
}

LMDrawingJSON::LMDrawingJSON (json initialDocument)
    : document (std::make_shared<const json> (std::move (initialDocument)))
{
}

std::shared_ptr<const json> LMDrawingJSON::getDocument() const
{
    return std::atomic_load (&document);
}

void LMDrawingJSON::ensureI18nOverlay (std::span<const LMXOverlayMark::UnmarkedInstall> earlierInstalls)
{
    // Readers run on the render thread: whatever goes wrong in the merge (even running out of
    // memory) leaves the built-in document and counts as the merge done.
    std::call_once (overlayOnce, [this, earlierInstalls]
    {
        const auto noteFailure = [this] (std::string what)
        {
            OverlayRead read;
            read.source = "the translations";
            read.problems.push_back (std::move (what));
            note (std::move (read));
        };

        try
        {
            mergeI18nOverlay (*this, earlierInstalls);
        }
        catch (const std::exception& e)
        {
            noteFailure (std::string ("could not be merged: ") + e.what());
        }
        catch (...)
        {
            noteFailure ("could not be merged");
        }
    });
}

std::vector<std::string> LMDrawingJSON::getOverlayProblems() const
{
    const std::lock_guard<std::mutex> lock (problemsLock);
    std::vector<std::string> lines;
    for (const auto& read : overlayReads)
        for (const auto& problem : read.problems)
            lines.push_back (read.source + ": " + problem);
    return lines;
}

std::vector<std::string> LMDrawingJSON::getOverlayNotices() const
{
    const std::lock_guard<std::mutex> lock (problemsLock);
    std::vector<std::string> lines;
    for (const auto& read : overlayReads)
    {
        auto line = read.source + ": " + read.problems.front();
        if (read.problems.size() > 1)
            line += " (and " + std::to_string (read.problems.size() - 1) + " more)";
        if (read.overEmbedded)
            line += std::string ("; left as it is, ") + kOwnTranslations
                    + (read.listsTaken > 0 ? " are drawn where it is damaged" : " are drawn instead");
        lines.push_back (std::move (line));
    }
    return lines;
}

LMDrawableList LMDrawingJSON::getParameterBackgrounds (int parameterIndex, int theme)
{
    const auto doc = getDocument();
    const auto* node = findDrawingNode (*doc, { "param-bgs", std::to_string (parameterIndex) });
    return node != nullptr ? LMDrawableList::fromJSON (*node, themeKeyFor (theme), {}) : LMDrawableList();
}

LMDrawableList LMDrawingJSON::getParameterLabels (int parameterIndex, int language, int theme)
{
    if (language != LMXLanguage::English)
        ensureI18nOverlay();

    // Taken after the merge, so a first non-English lookup already sees the overlay.
    const auto doc = getDocument();
    const auto code = LMXLanguage::getLanguageCode (static_cast<LMXLanguage::Language> (language));
    const auto* node = findLanguageDrawings (findDrawingNode (*doc, { "param-labels", std::to_string (parameterIndex) }), code);
    return node != nullptr ? LMDrawableList::fromJSON (*node, themeKeyFor (theme), {}) : LMDrawableList();
}

File LMDrawingJSON::getOverlayFile()
{
    const auto path = LMXUserDataFolder::sharedFile (kI18nOverlayPath);
    return path.empty() ? File() : File (String (path.string()));
}

std::optional<std::string> LMDrawingJSON::readOverlayFile (OverlayRead& read)
{
    // Something other than such a file there (a folder, a pipe, a loop of links, a huge file)
    // is not read, and is noted.
    auto bytes = QVRRegularFile::read (read.source, kMaxOverlayBytes);
    if (bytes.isMissing())
        return std::nullopt;
    if (! bytes.isRead())
    {
        read.problems.push_back ("cannot be read" + (bytes.reason.empty() ? std::string() : ", " + bytes.reason));
        return std::nullopt;
    }
    return std::move (bytes.bytes);
}

void LMDrawingJSON::mergeInto (json& merged, const json& overlay, OverlayRead& read)
{
    if (! overlay.is_object())
    {
        read.problems.push_back ("not a gzip-compressed JSON object of at most 16 MB");
        return;
    }

    for (const auto& [key, value] : overlay.items())
    {
        const auto* table = std::find_if (labelTables.begin(), labelTables.end(),
                                          [&key = key] (const LabelTable& t) { return key == t.key; });
        if (table == labelTables.end())
        {
            read.problems.push_back ("\"" + key + "\" holds no translated labels and is left out");
            continue;
        }

        const auto existing = merged.find (key);
        if (existing == merged.end() || ! existing->is_object())
        {
            read.problems.push_back ("\"" + key + "\" is not in the drawing data");
            continue;
        }

        mergeLabels (*existing, value, table->indexLevels, "\"" + key + "\"", read.problems, read.listsTaken);
    }

    // Nothing wrong and nothing taken (an empty object, empty tables): the file changes no
    // label, which its owner would not expect of it.
    if (read.listsTaken == 0 && read.problems.empty())
        read.problems.push_back ("holds no label drawings");
}

void LMDrawingJSON::mergeOverlayFile (const File& overlayFile)
{
    if (overlayFile == File())
        return;

    OverlayRead read;
    read.source = overlayFile.getFullPathName().toStdString();
    if (const auto bytes = readOverlayFile (read))
        mergeOverlayBytes (bytes->data(), bytes->size(), read.source);
    else
        note (std::move (read));
}

void LMDrawingJSON::mergeOverlayBytes (const void* bytes, size_t byteCount, const std::string& where)
{
    OverlayRead read;
    read.source = where;

    auto merged = *getDocument();
    if (! merged.is_object())
    {
        read.problems.push_back ("the drawing data itself is missing");
        note (std::move (read));
        return;
    }

    mergeInto (merged, parseGzippedJSON (bytes, byteCount, kMaxOverlayTextBytes), read);
    if (read.listsTaken > 0)
        publish (std::move (merged));
    note (std::move (read));
}

LMDrawingJSON::OverlaySource LMDrawingJSON::installAndMergeOverlay (const File& overlayFile, std::string_view embedded,
                                                                    std::span<const LMXOverlayMark::UnmarkedInstall> earlierInstalls)
{
    auto merged = *getDocument();
    if (! merged.is_object())
    {
        OverlayRead read;
        read.source = "the translations";
        read.problems.push_back ("the drawing data itself is missing");
        note (std::move (read));
        return OverlaySource::none;
    }

    // The plug-in's own overlay first: whatever the file there lacks, or has damaged, is then
    // still drawn in the chosen language.
    auto source = OverlaySource::none;
    if (! embedded.empty())
    {
        OverlayRead read;
        read.source = kOwnTranslations;
        mergeInto (merged, parseGzippedJSON (embedded.data(), embedded.size()), read);
        if (read.listsTaken > 0)
            source = OverlaySource::embeddedCopy;
        note (std::move (read));
    }

    const auto finish = [&] (OverlaySource result)
    {
        if (result != OverlaySource::none)
            publish (std::move (merged));
        return result;
    };

    if (overlayFile == File())
        return finish (source);

    // Only an overlay of its own is installed, or put in the place of an earlier build's.
    const bool haveOwn = source == OverlaySource::embeddedCopy;

    // What is at the overlay's own place, links not followed. The folders on the way are
    // followed: a data folder that is a link is where the user keeps the data.
    const std::filesystem::path path (overlayFile.getFullPathName().toStdString());
    const auto whatIsThere = [&path]
    {
        std::error_code error;
        return std::filesystem::symlink_status (path, error).type();
    };

    // What this build puts there: its own overlay, marked as installed by the plug-in.
    const auto installed = LMXOverlayMark::marked (embedded);
    if (haveOwn && whatIsThere() == std::filesystem::file_type::not_found)
    {
        // Readable by the user's other programs, like the shared fonts beside it. What is put
        // there is what was just merged: nothing to read back. Never through a link, even a
        // broken one: the creation refuses any name that is there.
        std::error_code error;
        std::filesystem::create_directories (path.parent_path(), error);
        if (! error && QVRFileReplacement::createAtomically (path, installed, 0644) == 0)
            return finish (OverlaySource::installed);
    }

    // Still nothing there: the folder cannot be made or written. The plug-in's own overlay alone.
    const auto there = whatIsThere();
    if (there == std::filesystem::file_type::not_found)
        return finish (source);

    // The plug-in never makes a link there: one is the user's (a file kept with their other
    // settings, say), whatever it leads to, even a file the plug-in marked or an earlier build's
    // bytes. It is read as the user's file is and never written through.
    const bool usersLink = there == std::filesystem::file_type::symlink;

    OverlayRead file;
    file.source = path.string();
    file.overEmbedded = haveOwn;
    const auto bytes = readOverlayFile (file);
    if (! bytes)
    {
        if (usersLink && file.problems.empty())
            file.problems.push_back ("cannot be read, it is a symbolic link to nothing");
        note (std::move (file));
        return finish (source);
    }

    // Most often it is the plug-in's own, installed by an earlier start of this build: merged
    // already.
    if (! usersLink && haveOwn && *bytes == installed)
        return finish (OverlaySource::ownFile);

    // One the plug-in installed, in an earlier build: its words are that build's, so this
    // build's take its place (when they differ, and they do: the bytes are not this build's).
    // Marked and unchanged since; or, from before the mark, this build's very overlay or,
    // byte for byte, one an earlier build installed. Anything else is the user's and is never
    // replaced, however it was compressed: an edit packed again the generator's way has bytes
    // no build installed.
    if (! usersLink && haveOwn
        && (LMXOverlayMark::carriesIntactMark (*bytes) || *bytes == embedded
            || LMXOverlayMark::isUnmarkedInstall (*bytes, earlierInstalls)))
    {
        // A link put there since it was read is the user's as well, and the replacement would
        // write through it.
        const int error = whatIsThere() == std::filesystem::file_type::symlink
                              ? ELOOP
                              : QVRFileReplacement::replaceAtomically (path, installed, 0644);
        if (error == 0)
            return finish (OverlaySource::replaced);

        // Its lists are an earlier build's: not drawn, and the user hears why it stays.
        file.problems.push_back ("installed by an earlier version of the plug-in and cannot be replaced ("
                                 + std::string (std::strerror (error)) + ")");
        note (std::move (file));
        return finish (source);
    }

    // The user's (or another process's, put there first): read as it is, over the plug-in's
    // own, and what cannot be used of it is noted.
    mergeInto (merged, parseGzippedJSON (bytes->data(), bytes->size(), kMaxOverlayTextBytes), file);
    if (file.listsTaken > 0)
        source = OverlaySource::sharedFile;
    note (std::move (file));
    return finish (source);
}

std::string_view LMDrawingJSON::embeddedOverlay()
{
    return { LMXI18nOverlayData::_0031_i18n_gz, static_cast<size_t> (LMXI18nOverlayData::_0031_i18n_gzSize) };
}

void LMDrawingJSON::publish (json newDocument)
{
    std::atomic_store (&document, std::shared_ptr<const json> (std::make_shared<const json> (std::move (newDocument))));
}

void LMDrawingJSON::note (OverlayRead read)
{
    if (read.problems.empty())
        return;
    const std::lock_guard<std::mutex> lock (problemsLock);
    overlayReads.push_back (std::move (read));
}

void mergeI18nOverlay (LMDrawingJSON& drawing, std::span<const LMXOverlayMark::UnmarkedInstall> earlierInstalls)
{
    drawing.installAndMergeOverlay (LMDrawingJSON::getOverlayFile(), LMDrawingJSON::embeddedOverlay(), earlierInstalls);
}
} // namespace juce
