#pragma once

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include "gui/toolkit/LMXOverlayMark.h"

namespace juce
{
class LMDrawableList;

/** Gunzips and parses a JSON document; a null document when the bytes are not gzip, do not
    decompress, are not JSON or would decompress to more than maxTextBytes (a few kilobytes of
    gzip can expand a thousandfold, so outside files pass a bound). Never throws. Any thread. */
nlohmann::json parseGzippedJSON (const void* bytes, size_t byteCount,
                                 size_t maxTextBytes = std::numeric_limits<size_t>::max());

/** The value under a path of object keys ({ "param-labels", "2", "fr" }), or null when a key
    is missing or a step is not an object. Any thread. */
const nlohmann::json* findDrawingNode (const nlohmann::json& document, std::initializer_list<std::string> keys);

/** A language's drawings in a table keyed by language code ({"en": [...], "fr": [...]}): the
    language's own list when it has one with drawings in it, else the English list, else null.
    A label that a damaged or partial overlay left out is drawn in English rather than left
    blank. Any thread. */
const nlohmann::json* findLanguageDrawings (const nlohmann::json* perLanguage, const std::string& code);

//==============================================================================
/** The parsed drawing data, shared by the whole process.

    Every background, group label, parameter label, control background and translated value
    name is a vector drawing in the embedded, gzip-compressed "LMDrawing.json.gz". It is parsed
    once while anybody holds it (through `LMXSharedInstance<LMDrawingJSON>`), and merged at most
    once with the translations overlay ("0031_i18n.gz" in the user's data folder, see
    `LMXUserDataFolder::sharedFile`), which adds the label drawings of other languages. The
    plug-in carries its own overlay and installs it there, marked as its own (see
    `LMXOverlayMark`), on first use when no file is there. The folder is the same for every
    build, so a file an earlier build installed is replaced by this build's; a file the user
    put there or changed, and any symbolic link there, is the one read, and never replaced or
    written through. The plug-in's own overlay is always merged first and the user's file over
    it, so a label the file lacks or has damaged is still drawn in the chosen language, and a
    file that cannot be used at all costs no translation.

    The document is never changed after parsing: the merge builds a new one and publishes it
    with the atomic shared-pointer store, so readers on the render thread keep the snapshot they
    took. Readers take a snapshot with `getDocument` and read only from it.

    The overlay comes from outside the plug-in, so it is not trusted: only the per-language
    label drawings are taken from it ("clump-labels" and "clump-labels-adv" by language,
    "param-labels" by parameter and language, "param-string-translations" by parameter, value
    and language, "hud-controls" by item, state and language), only under indices the built-in
    document has, only for the known language codes, and only lists whose every element can be
    drawn (a label drawn in part would read wrong; it keeps the drawings it had). Every part
    that is left out is noted in `getOverlayProblems`, and every overlay that was not taken
    whole in `getOverlayNotices`, for the diagnostics report. The built-in document never
    changes shape.

    Threads: any. The merge runs under `std::call_once`, so a second reader that needs it waits
    for the first.
*/
class LMDrawingJSON
{
public:
    /** Parses the embedded drawing data. */
    LMDrawingJSON();
    /** Starts from a given document (tests and tools). */
    explicit LMDrawingJSON (nlohmann::json document);

    /** A snapshot of the current document; never null (a document that failed to parse is a
        null JSON value, and every lookup in it gives nothing). Any thread. */
    std::shared_ptr<const nlohmann::json> getDocument() const;

    /** Merges the translations overlay into this instance, the first time only. Readers call
        it before they look up any language but English. The first call may write the overlay
        into the data folder and takes tens of milliseconds: the editor makes it on the message
        thread before a language reaches its painters. `earlierInstalls` is the list of the
        overlays builds before the mark installed (see `installAndMergeOverlay`). Any thread. */
    void ensureI18nOverlay (std::span<const LMXOverlayMark::UnmarkedInstall> earlierInstalls = LMXOverlayMark::unmarkedInstalls());

    /** What was wrong in the overlays this instance merged, one line per part left out, each
        starting with where the overlay came from ("<file>: ..."); empty before the merge and
        for clean overlays. Problems of every merge are kept. Any thread. */
    std::vector<std::string> getOverlayProblems() const;

    /** One line for the user per overlay that was not taken whole: where it is, its first
        problem and how many more it has, and, for the file in the data folder, that it was left
        as it is and what is drawn in its place: "instead" when no list of it was taken ("<file>:
        cannot be read, it is a folder; left as it is, the plug-in's own translations are drawn
        instead"), "where it is damaged" when some were. Empty before the merge and for clean
        overlays; a file the plug-in installed, replaced or found as it installed it has none.
        Any thread. */
    std::vector<std::string> getOverlayNotices() const;

    /** The background drawings of a parameter's control ("param-bgs", by the parameter index
        as a decimal string) in a theme (1 dark, anything else light). Any thread. */
    LMDrawableList getParameterBackgrounds (int parameterIndex, int theme);

    /** The label drawings of a parameter's control in a language (an `LMXLanguage::Language`
        value) and theme ("param-labels", by parameter index and language code). A language other
        than English merges the overlay first. A language without drawings for the parameter
        gets the English ones (see `findLanguageDrawings`). Any thread. */
    LMDrawableList getParameterLabels (int parameterIndex, int language, int theme);

    /** Where the overlay is looked for: "<data folder>/Quaverly/v<version>/0031_i18n.gz"; an
        invalid file when there is no data folder. */
    static File getOverlayFile();

    /** Merges the overlay file into the document now, alone and without the once-only guard
        (`ensureI18nOverlay` is the way in for readers). A missing file changes nothing; one that
        cannot be read, gunzipped or parsed, is not a JSON object or holds no label drawing,
        changes nothing and is noted. */
    void mergeOverlayFile (const File& overlayFile);

    /** Merges an overlay held in memory (gzip-compressed JSON); `where` names it in the
        problems noted. */
    void mergeOverlayBytes (const void* bytes, size_t byteCount, const std::string& where);

    /** Where the merged translations came from. */
    enum class OverlaySource
    {
        sharedFile,   ///< the user's file in the data folder, over the plug-in's own overlay
        installed,    ///< the plug-in's own overlay, installed by this call where no file was
        replaced,     ///< the plug-in's own overlay, put by this call in the place of the one an
                      ///< earlier build installed
        ownFile,      ///< the plug-in's own overlay, which is in the data folder as this build
                      ///< installs it
        embeddedCopy, ///< the plug-in's own overlay alone: the file could not be written or
                      ///< replaced, or no list of the one there could be taken
        none          ///< nothing merged
    };

    /** The merge with installation: merges `embedded`, and when there is no file at
        `overlayFile`, puts `embedded` there marked as the plug-in's own (a temporary file in the
        same folder, flushed, renamed only where no file is, so a file another process put there
        first is kept).

        A regular file already there that the plug-in installed (`LMXOverlayMark`: marked and
        unchanged since; or, from before the mark, `embedded` itself or byte for byte one of
        `earlierInstalls`) is an earlier build's when it is not this build's: it is replaced, in
        one step, with what this build installs, and not merged. When it cannot be replaced it
        is left and named, and `embedded` is drawn alone.

        Any other file there is the user's: merged as it is over `embedded`, whatever it holds,
        and never changed; what cannot be used of it is noted. So is a symbolic link there,
        whatever it leads to (the plug-in never makes one): it is read through, never written
        through, and a link to nothing is named as a file that cannot be read. The folders on
        the way are followed. An invalid `overlayFile` (no data folder) or a folder that cannot
        be made or written merges `embedded` alone. The merged document is published once.
        `earlierInstalls` is `LMXOverlayMark`'s list but in tests and benchmarks, whose stand-ins
        for an earlier build's file are no build's bytes. */
    OverlaySource installAndMergeOverlay (const File& overlayFile, std::string_view embedded,
                                          std::span<const LMXOverlayMark::UnmarkedInstall> earlierInstalls
                                          = LMXOverlayMark::unmarkedInstalls());

    /** The overlay the plug-in carries (gzip-compressed JSON). */
    static std::string_view embeddedOverlay();

private:
    /** What the merge found in one overlay. */
    struct OverlayRead
    {
        /** The file's path, or what else names the overlay. */
        std::string source;
        std::vector<std::string> problems;
        /** How many of its label lists were taken. */
        std::size_t listsTaken = 0;
        /** Whether the plug-in's own overlay lies under it, so it stands in for what is left out. */
        bool overEmbedded = false;
    };

    /** The bytes of the file `read` names; none (and the problem in `read`) when it is missing
        or refused. */
    static std::optional<std::string> readOverlayFile (OverlayRead& read);

    /** Merges the overlay's well-formed label drawings into `merged` (an object), noting in
        `read` what was left out and how many lists were taken. */
    static void mergeInto (nlohmann::json& merged, const nlohmann::json& overlay, OverlayRead& read);

    void publish (nlohmann::json document);
    void note (OverlayRead read);

    std::once_flag overlayOnce;
    std::shared_ptr<const nlohmann::json> document;

    mutable std::mutex problemsLock;
    /** The overlays merged so far that had problems, in merge order. */
    std::vector<OverlayRead> overlayReads;

    JUCE_DECLARE_NON_COPYABLE (LMDrawingJSON)
};

/** The translations merge of an instance: the overlay file in the user's data folder, installed
    there from the plug-in's own copy first when missing, or in the place of one of
    `earlierInstalls` or one an earlier build marked. */
void mergeI18nOverlay (LMDrawingJSON& drawing,
                       std::span<const LMXOverlayMark::UnmarkedInstall> earlierInstalls = LMXOverlayMark::unmarkedInstalls());
} // namespace juce
