// The process-wide drawing data: the embedded document, gzip parsing, the once-only merge of the
// translations overlay from the user's data folder over the plug-in's own, its installation
// there on first use and its replacement where an earlier build installed one, the plug-in's
// own drawing for a label the file lacks or has damaged, and files that are damaged, refused or
// carry things they must not.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include <sys/stat.h>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXOverlayMark.h"
#include "product/QVRProductConstants.h"

#include "ScopedEnvironment.h"
#include "TemporaryFolder.h"
#include "../../util/UserFileFixtures.h"

namespace juce
{
namespace
{
using json = nlohmann::json;

MemoryBlock gzipped (const std::string& text)
{
    MemoryOutputStream out;
    {
        GZIPCompressorOutputStream gzip (out, 9, GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (text.data(), text.size());
    }
    return out.getMemoryBlock();
}

json parse (const MemoryBlock& bytes) { return parseGzippedJSON (bytes.getData(), bytes.getSize()); }

/** A small label drawing that any overlay may carry. */
json labelElement (uint32_t colour)
{
    return { { "default", { { "fill", { "f", colour } } } },
             { "sk_pts", { { 0, 0 }, { 10, 0 }, { 10, 10 } } },
             { "sk_verbs", { 0, 1, 1, 5 } },
             { "bounds", { 0, 0, 622, 346 } } };
}

/** The same drawings: paths and fill colours in order. */
bool sameDrawings (const LMDrawableList& a, const LMDrawableList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a.drawables[i].path != b.drawables[i].path || a.drawables[i].fillColour != b.drawables[i].fillColour)
            return false;
    return true;
}

MemoryBlock contentsOf (const File& file)
{
    MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

MemoryBlock blockOf (const std::string& bytes) { return MemoryBlock (bytes.data(), bytes.size()); }

std::string stringOf (const MemoryBlock& bytes)
{
    return bytes.getSize() == 0 ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** The overlay the generator wrote for this build, as it was embedded. */
std::string generatedOverlay() { return stringOf (contentsOf (File (QVR_I18N_OVERLAY_FILE))); }

void appendLE (std::string& out, uint32_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char> ((value >> (8 * k)) & 0xff);
}

/** A gzip member as the plug-in installs it: the header's flags say an extra field follows
    (RFC 1952), which holds one subfield "Qv" of eight bytes, the CRC-32 and the length of every
    byte after the field; then the member's own compressed text and trailer. */
std::string installedForm (const std::string& member)
{
    const auto rest = member.substr (10);
    std::string out = member.substr (0, 10);
    out[3] = 0x04;
    appendLE (out, 12, 2);
    out += "Qv";
    appendLE (out, 8, 2);
    appendLE (out, static_cast<uint32_t> (::crc32 (0, reinterpret_cast<const Bytef*> (rest.data()), static_cast<uInt> (rest.size()))), 4);
    appendLE (out, static_cast<uint32_t> (rest.size()), 4);
    return out + rest;
}

/** A text compressed by zlib with a gzip header of the given name and time (what the gzip tool
    writes), at a level; another memory level makes another stream of the same text. */
std::string gzipWithHeader (const std::string& text, int level, const char* name, uLong time, int memoryLevel = 8)
{
    z_stream stream {};
    EXPECT_EQ (deflateInit2 (&stream, level, Z_DEFLATED, 15 + 16, memoryLevel, Z_DEFAULT_STRATEGY), Z_OK);
    gz_header header {};
    header.name = reinterpret_cast<Bytef*> (const_cast<char*> (name));
    header.time = time;
    header.os = 3;
    deflateSetHeader (&stream, &header);
    std::string out (deflateBound (&stream, static_cast<uLong> (text.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (text.data()));
    stream.avail_in = static_cast<uInt> (text.size());
    stream.next_out = reinterpret_cast<Bytef*> (out.data());
    stream.avail_out = static_cast<uInt> (out.size());
    EXPECT_EQ (deflate (&stream, Z_FINISH), Z_STREAM_END);
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

/** A text as gzip.compress (data, mtime=0) of Python 3.12 and later packs it: the ten header
    bytes it writes itself (no name, time 0, extra flags 2, system 255 "unknown"), zlib's raw
    level-9 stream, then the CRC-32 and the length of the text (RFC 1952). Python 3.11's (Debian
    12's) hands the whole member to zlib, as `gzipWithHeader (text, 9, nullptr, 0)` does. */
std::string pythonGzip (const std::string& text)
{
    z_stream stream {};
    EXPECT_EQ (deflateInit2 (&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string raw (deflateBound (&stream, static_cast<uLong> (text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (text.data()));
    stream.avail_in = static_cast<uInt> (text.size());
    stream.next_out = reinterpret_cast<Bytef*> (raw.data());
    stream.avail_out = static_cast<uInt> (raw.size());
    EXPECT_EQ (deflate (&stream, Z_FINISH), Z_STREAM_END);
    raw.resize (stream.total_out);
    deflateEnd (&stream);

    std::string out ("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
    out += raw;
    appendLE (out, static_cast<uint32_t> (::crc32 (0, reinterpret_cast<const Bytef*> (text.data()), static_cast<uInt> (text.size()))), 4);
    appendLE (out, static_cast<uint32_t> (text.size()), 4);
    return out;
}

/** The plug-in's own overlay, read from the generated file itself. */
const json& ownOverlay()
{
    static const json overlay = []
    {
        MemoryBlock bytes;
        File (QVR_I18N_OVERLAY_FILE).loadFileAsData (bytes);
        return parse (bytes);
    }();
    return overlay;
}

/** A parameter's label drawings as the plug-in's own overlay gives them in a language: its own
    list there, or, where it has none, the built-in English one. */
LMDrawableList ownLabels (int parameter, LMXLanguage::Language language, int theme)
{
    const auto code = LMXLanguage::getLanguageCode (language);
    const auto& labels = ownOverlay().at ("param-labels");
    const auto index = std::to_string (parameter);
    if (labels.contains (index) && labels[index].contains (code) && ! labels[index][code].empty())
        return LMDrawableList::fromJSON (labels[index][code], themeKeyFor (theme), {});
    static LMDrawingJSON builtIn;
    return builtIn.getParameterLabels (parameter, LMXLanguage::English, theme);
}

/** The languages of the language menu but English. */
std::vector<LMXLanguage::Language> translatedLanguages()
{
    std::vector<LMXLanguage::Language> out;
    for (const auto language : kAvailableLanguages)
        if (language != LMXLanguage::English)
            out.push_back (language);
    return out;
}

//==============================================================================
TEST (ParseGzippedJSON, GivesTheDocumentOrNull)
{
    const std::string text = R"({"bg": [1, 2], "md5": "x"})";
    const auto good = gzipped (text);
    EXPECT_EQ (parse (good), json::parse (text));

    MemoryBlock truncated (good.getData(), good.getSize() / 2);
    MemoryOutputStream zlib;
    {
        GZIPCompressorOutputStream z (zlib); // zlib wrapper, not gzip
        z.write (text.data(), text.size());
    }
    struct Case
    {
        const char* name;
        MemoryBlock bytes;
    };
    const Case cases[] = {
        { "plain JSON", MemoryBlock (text.data(), text.size()) },
        { "truncated gzip", truncated },
        { "zlib instead of gzip", zlib.getMemoryBlock() },
        { "gzip of text that is not JSON", gzipped ("drawing data {") },
        { "gzip of JSON with a comment", gzipped ("{\"bg\": [] /* none */}") },
        { "gzip of nothing", gzipped ("") },
        { "no bytes", MemoryBlock() },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (parse (c.bytes).is_null()) << c.name;
    EXPECT_TRUE (parseGzippedJSON (nullptr, 10).is_null());
    // The bound is on the decompressed text: exactly its size passes, a byte less refuses.
    EXPECT_EQ (parseGzippedJSON (good.getData(), good.getSize(), text.size()), json::parse (text));
    EXPECT_TRUE (parseGzippedJSON (good.getData(), good.getSize(), text.size() - 1).is_null());
}

TEST (LMDrawingJSON, TheEmbeddedDocumentHasItsTablesAndElementCounts)
{
    LMDrawingJSON drawing;
    const auto doc = drawing.getDocument();
    ASSERT_TRUE (doc->is_object());
    // The words of the gain-reduction display's caption and the trims are label drawings of the
    // main layer (group labels, caption, trims), those of the advanced pane's scales label
    // drawings of their controls: every language has them in its own.
    EXPECT_EQ ((*doc)["bg"].size(), 28u);
    EXPECT_EQ ((*doc)["bg-adv"].size(), 7u);
    EXPECT_EQ ((*doc)["clump-labels"]["en"].size(), 3u);
    EXPECT_EQ ((*doc)["clump-labels-adv"]["en"].size(), 0u);
    EXPECT_EQ ((*doc)["param-labels"].size(), 18u);
    EXPECT_EQ ((*doc)["param-bgs"].size(), 18u);
    EXPECT_TRUE ((*doc)["hud-controls"].empty());
    EXPECT_EQ ((*doc)["md5"].get<std::string>().size(), 32u);

    // Every element of the product's drawing is drawable in both themes.
    for (const char* theme : { "default", "dark" })
    {
        EXPECT_EQ (LMDrawableList::fromJSON ((*doc)["bg"], theme, {}).size(), 28u);
        EXPECT_EQ (LMDrawableList::fromJSON ((*doc)["bg-adv"], theme, {}).size(), 7u);
    }
    size_t backgrounds = 0, labels = 0;
    for (int p = 0; p < 18; ++p)
    {
        backgrounds += drawing.getParameterBackgrounds (p, 0).size();
        labels += drawing.getParameterLabels (p, LMXLanguage::English, 1).size();
    }
    EXPECT_EQ (backgrounds, 32u);
    EXPECT_EQ (labels, 14u);
}

TEST (LMDrawingJSON, ANullDocumentGivesEmptyListsEverywhere)
{
    LMDrawingJSON drawing { json() };
    EXPECT_TRUE (drawing.getParameterBackgrounds (2, 0).empty());
    EXPECT_TRUE (drawing.getParameterLabels (2, LMXLanguage::English, 0).empty());
    EXPECT_NO_THROW (drawing.getParameterLabels (2, LMXLanguage::French, 0));
    EXPECT_TRUE (findDrawingNode (*drawing.getDocument(), { "bg" }) == nullptr);
}

//==============================================================================
/** A private user data folder (XDG_DATA_HOME) for each test, with the overlay's place in it. */
class LMDrawingOverlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (temporary.path().empty());
        folder = File (String (temporary.path().string()));
        environment.set ("XDG_DATA_HOME", temporary.path().c_str());
        overlayFile = folder.getChildFile ("Quaverly/v3.15.0/0031_i18n.gz");
    }

    void installOverlay (const MemoryBlock& bytes)
    {
        ASSERT_TRUE (overlayFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (overlayFile.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    void installGeneratedOverlay()
    {
        MemoryBlock bytes;
        ASSERT_TRUE (File (QVR_I18N_OVERLAY_FILE).loadFileAsData (bytes));
        installOverlay (bytes);
    }

    TemporaryFolder temporary;
    ScopedEnvironment environment;
    File folder, overlayFile;
};

TEST_F (LMDrawingOverlay, IsLookedForInTheUserDataFolder)
{
    EXPECT_EQ (LMDrawingJSON::getOverlayFile(), overlayFile);
}

TEST_F (LMDrawingOverlay, IsInstalledOnTheFirstTranslatedLookupWhenNoFileIsThere)
{
    LMDrawingJSON drawing;
    EXPECT_FALSE (drawing.getParameterLabels (2, LMXLanguage::English, 0).empty());
    EXPECT_FALSE (overlayFile.exists()) << "English needs no overlay";

    const auto korean = drawing.getParameterLabels (2, LMXLanguage::Korean, 0);
    ASSERT_TRUE (overlayFile.existsAsFile());
    EXPECT_EQ (stringOf (contentsOf (overlayFile)), installedForm (generatedOverlay())) << "the plug-in's own overlay, whole and marked";
    EXPECT_EQ (parse (contentsOf (overlayFile)), ownOverlay()) << "a gzip reader reads it past the mark";
    EXPECT_EQ (overlayFile.getParentDirectory().findChildFiles (File::findFilesAndDirectories, false, "*").size(), 1)
        << "no temporary file is left beside it";
    EXPECT_EQ (korean.size(), 1u);
    EXPECT_FALSE (sameDrawings (korean, drawing.getParameterLabels (2, LMXLanguage::English, 0)));
    EXPECT_TRUE (drawing.getOverlayProblems().empty());

    // Installed once: a second instance finds it as it put it there.
    LMDrawingJSON second;
    EXPECT_EQ (second.installAndMergeOverlay (overlayFile, LMDrawingJSON::embeddedOverlay()),
               LMDrawingJSON::OverlaySource::ownFile);
}

TEST_F (LMDrawingOverlay, AFileAlreadyThereIsReadAndKeptByteForByte)
{
    // A user's own overlay with one Korean label and nothing else.
    const auto own = gzipped (json { { "param-labels", { { "2", { { "ko", { labelElement (0xFF0000AAu) } } } } } } }.dump());
    installOverlay (own);
    const auto modified = overlayFile.getLastModificationTime();

    LMDrawingJSON drawing;
    const auto korean = drawing.getParameterLabels (2, LMXLanguage::Korean, 0);
    ASSERT_EQ (korean.size(), 1u);
    EXPECT_EQ (korean.drawables[0].fillColour, 0xFF0000AAu);
    EXPECT_EQ (contentsOf (overlayFile), own);
    EXPECT_EQ (overlayFile.getLastModificationTime(), modified);

    // What the file lacks is drawn as the plug-in's own overlay draws it, label by label.
    const auto ownKorean = ownLabels (3, LMXLanguage::Korean, 0);
    ASSERT_FALSE (ownKorean.empty());
    EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (3, LMXLanguage::Korean, 0), ownKorean));
    EXPECT_FALSE (sameDrawings (ownKorean, drawing.getParameterLabels (3, LMXLanguage::English, 0)));
    EXPECT_TRUE (drawing.getOverlayProblems().empty());
    EXPECT_EQ (drawing.installAndMergeOverlay (overlayFile, LMDrawingJSON::embeddedOverlay()),
               LMDrawingJSON::OverlaySource::sharedFile);
    EXPECT_EQ (contentsOf (overlayFile), own);
}

/** Every parameter's label in French and Japanese, in both themes, is the plug-in's own. */
void expectOwnTranslations (LMDrawingJSON& drawing)
{
    for (const auto language : { LMXLanguage::French, LMXLanguage::Japanese })
        for (const int theme : { 0, 1 })
            for (int p = 0; p < 18; ++p)
                EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (p, language, theme), ownLabels (p, language, theme)))
                    << LMXLanguage::getLanguageCode (language) << " theme " << theme << " parameter " << p;

    // FREQUENCY has a word of its own: the labels are not English.
    EXPECT_FALSE (sameDrawings (drawing.getParameterLabels (2, LMXLanguage::French, 0),
                                drawing.getParameterLabels (2, LMXLanguage::English, 0)));
}

/** The plug-in's own overlay as an earlier build drew it: FREQUENCY's French label drawn as
    the English one and, with `shorter`, the main layer's lists without the display's caption and
    the trims (the editor before they were labels). Earlier builds drew labels in every place the
    plug-in's own overlay has them. */
json earlierOverlay (bool shorter)
{
    auto overlay = ownOverlay();
    overlay["param-labels"]["2"]["fr"] = (*LMDrawingJSON().getDocument())["param-labels"]["2"]["en"];
    if (shorter)
        for (auto& [language, list] : overlay["clump-labels"].items())
            list.erase (list.begin() + 1, list.end());
    return overlay;
}

/** The list of what builds before the mark installed, as the install is given it here: the
    real entries, then the test's stand-ins for an earlier build's overlay. The real overlays
    (120 to 170 KB each, each made by its build's generator) are too large to embed; a stand-in
    is recognised, as they are, by nothing but its listed length and digest. */
struct EarlierInstalls
{
    explicit EarlierInstalls (std::initializer_list<std::string> standIns)
    {
        for (const auto& bytes : standIns)
            digests.push_back (LMXOverlayMark::sha256Hex (bytes));
        list.assign (LMXOverlayMark::unmarkedInstalls().begin(), LMXOverlayMark::unmarkedInstalls().end());
        auto digest = digests.begin();
        for (const auto& bytes : standIns)
            list.push_back ({ bytes.size(), *digest++ });
    }

    std::vector<std::string> digests;
    std::vector<LMXOverlayMark::UnmarkedInstall> list;
};

TEST_F (LMDrawingOverlay, AFileThePluginInstalledGivesWayToThisBuildsAndTheUsersIsKept)
{
    const auto generated = generatedOverlay();
    const auto installed = installedForm (generated);
    const auto earlier = stringOf (gzipped (earlierOverlay (false).dump()));
    const auto earlierShorter = stringOf (gzipped (earlierOverlay (true).dump()));
    const EarlierInstalls earlierInstalls { earlier, earlierShorter };

    // The user's edit of an installed overlay: FREQUENCY's French label drawn their way.
    auto edited = ownOverlay();
    edited["param-labels"]["2"]["fr"] = json::array ({ labelElement (0xFF0000AAu) });
    const auto editedText = edited.dump();
    const auto mine = labelElement (0xFF0000AAu);
    const auto damagedElement = json { { "sk_pts", "x" } };

    // An earlier build's file whose header a program changed: its length, other bytes.
    auto retimed = earlier;
    retimed[4] = 0x01;

    enum Outcome
    {
        putInPlace,   // this build's overlay, marked, is there afterwards
        keptAsItWas   // the file is byte for byte and time for time what it was
    };
    enum Place
    {
        file,         // the bytes in the overlay's place
        linkOutside,  // a symbolic link there to the bytes in a folder outside the data folder
        linkToNothing // a symbolic link there to a name where nothing is
    };
    struct Row
    {
        std::string what;
        std::optional<std::string> bytes;   // none: nothing there
        Outcome outcome;
        /** The report's line about the file, after "<file>: "; empty for none. */
        std::string notice;
        /** FREQUENCY's French label: the plug-in's own (0), or the file's, in this colour. */
        uint32_t frenchFrequency;
        bool readOnly = false;
        Place place = file;
        /** FREQUENCY's French label is the file's, drawn as the English one (an earlier build's). */
        bool englishFrequency = false;
    };
    const std::string instead = "; left as it is, the plug-in's own translations are drawn instead";
    // What is named of an earlier build's file with shorter lists, read as the user's: the
    // group labels' list in each of the nine languages (the first "ar") holds one of the three.
    const std::string shorterLists = "\"clump-labels\"[\"ar\"] holds 1 of the 3 drawings the editor draws there, and is left out"
                                     " (and 8 more); left as it is, the plug-in's own translations are drawn where it is damaged";
    const Row rows[] = {
        { "nothing there", std::nullopt, putInPlace, "", 0 },
        { "this build's install", installed, keptAsItWas, "", 0 },
        { "this build's overlay as installed before the mark", generated, putInPlace, "", 0 },
        // The stand-ins, listed.
        { "an earlier build's install, from before the mark", earlier, putInPlace, "", 0 },
        { "an earlier build's install with shorter lists", earlierShorter, putInPlace, "", 0 },
        { "an earlier build's install, marked", installedForm (earlier), putInPlace, "", 0 },
        { "the plug-in's install edited by the user and compressed again by gzip",
          gzipWithHeader (editedText, 9, "0031_i18n", 1700000000u), keptAsItWas, "", 0xFF0000AAu },
        // The generator's ten header bytes, but a stream of another compressor (gzip -9n, say).
        { "the plug-in's install edited by the user and compressed again without name or time",
          gzipWithHeader (editedText, 9, nullptr, 0, 9), keptAsItWas, "", 0xFF0000AAu },
        // Exactly the bytes the generator's writing makes of the edited text.
        { "the plug-in's install edited by the user and packed by zlib at level 9 in a gzip wrapper "
          "(Python 3.11's gzip.compress (mtime=0))",
          gzipWithHeader (editedText, 9, nullptr, 0), keptAsItWas, "", 0xFF0000AAu },
        { "the plug-in's install edited by the user and packed by a later Python's gzip.compress (mtime=0)",
          pythonGzip (editedText), keptAsItWas, "", 0xFF0000AAu },
        { "an earlier build's install with a time put into its header", retimed, keptAsItWas, "", 0, false, file, true },
        { "the plug-in's install edited by the user in a program that kept its header",
          installed.substr (0, 24) + stringOf (gzipped (editedText)).substr (10), keptAsItWas, "", 0xFF0000AAu },
        { "a user's overlay with a label in every place, at zlib's default level",
          gzipWithHeader (editedText, Z_DEFAULT_COMPRESSION, nullptr, 0), keptAsItWas, "", 0xFF0000AAu },
        { "a user's own file with one label",
          stringOf (gzipped (json { { "param-labels", { { "2", { { "fr", { mine } } } } } } }.dump())), keptAsItWas, "", 0xFF0000AAu },
        { "a damaged file", generated.substr (0, generated.size() - 40), keptAsItWas,
          "not a gzip-compressed JSON object of at most 16 MB" + instead, 0 },
        { "a file that parses and holds no list", stringOf (gzipped ("{\"param-labels\": {\"2\": {\"fr\": []}}}")), keptAsItWas,
          "holds no label drawings" + instead, 0 },
        { "a file of which no list could be taken",
          stringOf (gzipped (json { { "param-labels", { { "2", { { "fr", { damagedElement } } } } } } }.dump())), keptAsItWas,
          "\"param-labels\"[\"2\"][\"fr\"][0]: " + LMDrawable::checkElement (damagedElement) + instead, 0 },
        { "a file with one list taken and one damaged",
          stringOf (gzipped (json { { "param-labels", { { "2", { { "fr", { mine } } } }, { "3", { { "fr", { damagedElement } } } } } } }.dump())),
          keptAsItWas,
          "\"param-labels\"[\"3\"][\"fr\"][0]: " + LMDrawable::checkElement (damagedElement)
              + "; left as it is, the plug-in's own translations are drawn where it is damaged",
          0xFF0000AAu },
        { "an earlier build's install that cannot be replaced", earlier, keptAsItWas,
          "installed by an earlier version of the plug-in and cannot be replaced (Permission denied)" + instead, 0, true },
        // A link is the user's (the plug-in never makes one), whatever it leads to.
        { "a link to this build's install", installed, keptAsItWas, "", 0, false, linkOutside },
        { "a link to an earlier build's install, marked", installedForm (earlierShorter), keptAsItWas, shorterLists, 0, false,
          linkOutside, true },
        { "a link to an earlier build's install from before the mark", earlierShorter, keptAsItWas, shorterLists, 0, false,
          linkOutside, true },
        { "a link to the plug-in's install edited by the user", pythonGzip (editedText), keptAsItWas, "", 0xFF0000AAu, false,
          linkOutside },
        { "a link to nothing", std::nullopt, keptAsItWas, "cannot be read, it is a symbolic link to nothing" + instead, 0, false,
          linkToNothing },
    };

    const auto path = overlayFile.getFullPathName().toStdString();
    const auto elsewhere = folder.getChildFile ("dotfiles");
    const auto target = elsewhere.getChildFile ("0031_i18n.gz");
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        overlayFile.getParentDirectory().deleteRecursively();
        elsewhere.deleteRecursively();
        if (row.place == file && row.bytes)
            installOverlay (blockOf (*row.bytes));
        if (row.place != file)
        {
            ASSERT_TRUE (elsewhere.createDirectory());
            if (row.bytes)
            {
                ASSERT_TRUE (target.replaceWithData (row.bytes->data(), row.bytes->size()));
            }
            ASSERT_TRUE (overlayFile.getParentDirectory().createDirectory());
            std::filesystem::create_symlink (row.place == linkOutside ? target.getFullPathName().toStdString()
                                                                      : elsewhere.getChildFile ("gone.gz").getFullPathName().toStdString(),
                                             path);
        }
        if (row.readOnly)
        {
            ASSERT_EQ (::chmod (path.c_str(), 0444), 0);
        }
        const auto before = qvr_test::PathState::of (path);
        const auto targetBefore = qvr_test::PathState::of (target.getFullPathName().toStdString());

        // As the first translated label merges it, with the stand-ins listed as earlier builds'.
        LMDrawingJSON drawing;
        drawing.ensureI18nOverlay (earlierInstalls.list);

        const auto after = stringOf (contentsOf (overlayFile));
        if (row.outcome == putInPlace)
        {
            EXPECT_EQ (after, installed) << "not this build's overlay, marked";
            EXPECT_EQ (overlayFile.getParentDirectory().findChildFiles (File::findFilesAndDirectories, false, "*").size(), 1)
                << "something left beside it";
        }
        else
        {
            EXPECT_EQ (qvr_test::PathState::of (path), before);
            EXPECT_EQ (after, row.bytes.value_or (std::string()));
        }

        // Nothing written through a link: its target, or the name it leads to, is as it was,
        // and nothing is beside it or beside the link.
        if (row.place != file)
        {
            EXPECT_EQ (qvr_test::PathState::of (target.getFullPathName().toStdString()), targetBefore);
            EXPECT_EQ (stringOf (contentsOf (target)), row.bytes.value_or (std::string()));
            EXPECT_EQ (elsewhere.findChildFiles (File::findFilesAndDirectories, false, "*").size(), row.bytes ? 1 : 0);
            EXPECT_EQ (overlayFile.getParentDirectory().findChildFiles (File::findFilesAndDirectories, false, "*").size(), 1);
        }

        EXPECT_EQ (drawing.getOverlayNotices(),
                   row.notice.empty() ? std::vector<std::string>() : std::vector<std::string> { path + ": " + row.notice });

        // The words drawn: this build's, but where the user's file has its own.
        if (row.englishFrequency)
        {
            EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (2, LMXLanguage::French, 0),
                                       drawing.getParameterLabels (2, LMXLanguage::English, 0)));
            EXPECT_EQ ((*drawing.getDocument())["clump-labels"]["fr"], ownOverlay()["clump-labels"]["fr"]) << "caption and trims";
        }
        else if (row.frenchFrequency == 0)
        {
            expectOwnTranslations (drawing);
            EXPECT_EQ ((*drawing.getDocument())["clump-labels"]["fr"], ownOverlay()["clump-labels"]["fr"]) << "caption and trims";
        }
        else
        {
            const auto french = drawing.getParameterLabels (2, LMXLanguage::French, 0);
            ASSERT_EQ (french.size(), 1u);
            EXPECT_EQ (french.drawables[0].fillColour, row.frenchFrequency);
            EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (4, LMXLanguage::Japanese, 1), ownLabels (4, LMXLanguage::Japanese, 1)));
        }
    }

    // The stand-ins are earlier builds' only by their listing: not listed, as the first
    // translated label merges them, they are a user's files.
    for (const auto& bytes : { earlier, earlierShorter })
    {
        overlayFile.getParentDirectory().deleteRecursively();
        installOverlay (blockOf (bytes));
        LMDrawingJSON drawing;
        drawing.ensureI18nOverlay();
        EXPECT_EQ (stringOf (contentsOf (overlayFile)), bytes);
        EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (2, LMXLanguage::French, 0),
                                   drawing.getParameterLabels (2, LMXLanguage::English, 0)));
    }
}

TEST_F (LMDrawingOverlay, AFolderOnTheWayThatIsALinkIsFollowed)
{
    // The user keeps the plug-in's data elsewhere: the version folder is a link to it.
    const auto kept = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (kept.createDirectory());
    ASSERT_TRUE (overlayFile.getParentDirectory().getParentDirectory().createDirectory());
    std::filesystem::create_symlink (kept.getFullPathName().toStdString(), overlayFile.getParentDirectory().getFullPathName().toStdString());
    const auto inKept = kept.getChildFile (overlayFile.getFileName());
    const auto generated = generatedOverlay();

    LMDrawingJSON first;
    EXPECT_EQ (first.installAndMergeOverlay (overlayFile, LMDrawingJSON::embeddedOverlay()), LMDrawingJSON::OverlaySource::installed);
    EXPECT_EQ (stringOf (contentsOf (inKept)), installedForm (generated));

    // This build's overlay as installed before the mark, there: replaced in that folder.
    ASSERT_TRUE (inKept.replaceWithData (generated.data(), generated.size()));
    LMDrawingJSON second;
    EXPECT_EQ (second.installAndMergeOverlay (overlayFile, LMDrawingJSON::embeddedOverlay()), LMDrawingJSON::OverlaySource::replaced);
    EXPECT_EQ (stringOf (contentsOf (inKept)), installedForm (generated));
    EXPECT_TRUE (std::filesystem::is_symlink (overlayFile.getParentDirectory().getFullPathName().toStdString()));
    EXPECT_EQ (kept.findChildFiles (File::findFilesAndDirectories, false, "*").size(), 1);
}

TEST_F (LMDrawingOverlay, AFolderThatCannotBeMadeMergesThePluginsOwnCopy)
{
    // The data home is a file, so no folder can be made under it (whoever runs the test).
    const auto blocker = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    environment.set ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8());
    const auto unreachable = LMDrawingJSON::getOverlayFile();
    ASSERT_TRUE (unreachable.getFullPathName().startsWith (blocker.getFullPathName()));

    LMDrawingJSON drawing;
    EXPECT_EQ (drawing.installAndMergeOverlay (unreachable, LMDrawingJSON::embeddedOverlay()),
               LMDrawingJSON::OverlaySource::embeddedCopy);
    EXPECT_FALSE (unreachable.exists());
    EXPECT_EQ (blocker.loadFileAsString(), "x");
    EXPECT_EQ (drawing.getParameterLabels (2, LMXLanguage::Japanese, 0).size(), 1u);
    EXPECT_TRUE (drawing.getOverlayProblems().empty());

    // Through the readers' own way in, too.
    LMDrawingJSON reader;
    const auto japanese = reader.getParameterLabels (2, LMXLanguage::Japanese, 0);
    EXPECT_TRUE (sameDrawings (japanese, drawing.getParameterLabels (2, LMXLanguage::Japanese, 0)));
    EXPECT_FALSE (sameDrawings (japanese, reader.getParameterLabels (2, LMXLanguage::English, 0)));
}

TEST_F (LMDrawingOverlay, EveryOfferedLanguageHasEveryLabelOfItsOwn)
{
    LMDrawingJSON drawing;
    const auto english = drawing.getDocument();
    for (const auto language : translatedLanguages())
    {
        const auto code = LMXLanguage::getLanguageCode (language);
        for (int p = 0; p < 18; ++p)
        {
            SCOPED_TRACE (code + " parameter " + std::to_string (p));
            const auto en = drawing.getParameterLabels (p, LMXLanguage::English, 0);
            const auto own = drawing.getParameterLabels (p, language, 0);
            EXPECT_EQ (own.size(), en.size());
            // FREQUENCY has a word of its own in every language
            if (p == 2)
            {
                EXPECT_FALSE (sameDrawings (own, en));
            }
        }
        const auto doc = drawing.getDocument();
        EXPECT_TRUE ((*doc)["clump-labels"].contains (code)) << code;
        for (const auto& [p, values] : (*english)["param-string-translations"].items())
            for (const auto& [v, languages] : values.items())
                EXPECT_TRUE ((*doc)["param-string-translations"][p][v].contains (code)) << code << " " << p << "/" << v;
    }
    EXPECT_TRUE (drawing.getOverlayProblems().empty());
}

TEST_F (LMDrawingOverlay, FrenchOverlayIsMergedOncePerInstanceAndKeepsEnglish)
{
    installGeneratedOverlay();
    LMDrawingJSON drawing;
    const auto original = drawing.getDocument();

    // English never merges.
    EXPECT_FALSE (drawing.getParameterLabels (2, LMXLanguage::English, 0).empty());
    EXPECT_EQ (drawing.getDocument(), original);

    const auto french = drawing.getParameterLabels (2, LMXLanguage::French, 0);
    EXPECT_FALSE (french.empty());
    const auto merged = drawing.getDocument();
    EXPECT_NE (merged, original);
    EXPECT_TRUE (drawing.getOverlayProblems().empty());
    EXPECT_FALSE (drawing.getParameterLabels (3, LMXLanguage::French, 1).empty());
    EXPECT_FALSE (drawing.getParameterLabels (2, LMXLanguage::English, 0).empty());
    EXPECT_EQ ((*merged)["clump-labels"]["fr"].size(), 3u);
    EXPECT_TRUE ((*original)["param-labels"]["2"].contains ("en"));
    EXPECT_FALSE ((*original)["param-labels"]["2"].contains ("fr")) << "a held snapshot never changes";

    // A new overlay (Korean for parameter 2) is not read again by this instance...
    installOverlay (gzipped (json { { "param-labels", { { "2", { { "ko", { labelElement (0xFF000001u) } } } } } } }.dump()));
    const auto korean = drawing.getParameterLabels (2, LMXLanguage::Korean, 0);
    ASSERT_EQ (korean.size(), 1u);
    EXPECT_NE (korean.drawables[0].fillColour, 0xFF000001u);
    EXPECT_EQ (drawing.getDocument(), merged);

    // ...but a new instance merges on its own first non-English lookup, and draws what the new
    // overlay lacks from the plug-in's own.
    LMDrawingJSON fresh;
    const auto freshKorean = fresh.getParameterLabels (2, LMXLanguage::Korean, 0);
    ASSERT_EQ (freshKorean.size(), 1u);
    EXPECT_EQ (freshKorean.drawables[0].fillColour, 0xFF000001u);
    EXPECT_TRUE (sameDrawings (fresh.getParameterLabels (2, LMXLanguage::French, 0), ownLabels (2, LMXLanguage::French, 0)));
}

TEST_F (LMDrawingOverlay, ADamagedOrRefusedFileStillGivesThePluginsOwnTranslationsAndIsNamed)
{
    const auto generated = contentsOf (File (QVR_I18N_OVERLAY_FILE));
    const auto path = overlayFile.getFullPathName().toStdString();

    // The plug-in's own overlay with every label drawing damaged (its points are a text).
    auto allMalformed = ownOverlay();
    std::function<void (json&)> damage = [&damage] (json& node)
    {
        if (node.is_array())
            for (auto& element : node)
                element = json { { "sk_pts", "damaged" } };
        else if (node.is_object())
            for (auto& [key, value] : node.items())
                damage (value);
    };
    damage (allMalformed);

    // A gzip-compressed overlay a byte over the limit: were it read, its Korean label would show.
    const auto overLimit = [this]
    {
        const auto own = gzipped (json { { "param-labels", { { "2", { { "ko", { labelElement (0xFF0000AAu) } } } } } } }.dump());
        installOverlay (own);
        ASSERT_EQ (::truncate (overlayFile.getFullPathName().toRawUTF8(), (off_t (4) << 20) + 1), 0);
    };

    struct Case
    {
        std::string name;
        std::function<void()> put;
    };
    const auto bytes = [this] (MemoryBlock b) { return [this, b] { installOverlay (b); }; };
    std::vector<Case> cases = {
        { "not gzip", bytes (MemoryBlock ("{\"bg\": 5}", 9)) },
        { "truncated gzip", bytes (MemoryBlock (generated.getData(), generated.getSize() - 40)) },
        { "gzip of text that is not JSON", bytes (gzipped ("<labels/>")) },
        { "a JSON list, not an object", bytes (gzipped ("[1, 2, 3]")) },
        { "a small file that inflates past the bound",
          bytes (gzipped ("{\"param-labels\": {}" + std::string (17u << 20, ' ') + "}")) },
        { "a byte over the 4 MB limit", overLimit },
        // Written as the generator writes, with lists wherever the plug-in's own has them: still
        // no overlay of the plug-in's, whose drawings can all be drawn.
        { "a JSON object whose every label drawing is malformed", bytes (gzipped (allMalformed.dump())) },
        { "wrong types everywhere",
          bytes (gzipped (R"({"bg": 5, "bg-adv": [], "md5": 1, "flags": {"arm": 3},
                              "clump-labels": {"fr": "labels", "xx": []},
                              "clump-labels-adv": 4,
                              "param-labels": {"2": {"fr": [5, {"sk_pts": "x"}]}, "3": 7, "99": {"fr": []}},
                              "param-string-translations": {"0": {"9": {"fr": []}, "1": []}},
                              "hud-controls": {"0": {"0": {"fr": []}}}})")) },
    };
    for (const auto odd : qvr_test::kEveryOddFile)
        cases.push_back ({ qvr_test::nameOf (odd), [path, odd] { qvr_test::makeOddFile (path, odd); } });

    LMDrawingJSON ownOnly;
    ASSERT_EQ (ownOnly.installAndMergeOverlay (File(), LMDrawingJSON::embeddedOverlay()), LMDrawingJSON::OverlaySource::embeddedCopy);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        overlayFile.getParentDirectory().deleteRecursively();
        c.put();
        const auto before = qvr_test::PathState::of (path);
        // Only a small regular file is read back here: a pipe would block, the large ones are sparse.
        const auto beforeBytes = S_ISREG (before.mode) && before.size < (off_t (1) << 20) ? contentsOf (overlayFile) : MemoryBlock();

        LMDrawingJSON drawing;
        EXPECT_NO_THROW (drawing.ensureI18nOverlay());
        EXPECT_EQ (*drawing.getDocument(), *ownOnly.getDocument()) << "nothing of the file is taken";
        expectOwnTranslations (drawing);

        // Left for its owner as it was.
        EXPECT_EQ (qvr_test::PathState::of (path), before);
        if (beforeBytes.getSize() != 0)
        {
            EXPECT_EQ (contentsOf (overlayFile), beforeBytes);
        }

        // Named: every problem starts with the file, and one notice tells the user of it. No
        // list of it was taken, so nothing of it is drawn.
        const auto problems = drawing.getOverlayProblems();
        EXPECT_FALSE (problems.empty());
        for (const auto& problem : problems)
            EXPECT_EQ (problem.rfind (path + ": ", 0), 0u) << problem;
        const auto notices = drawing.getOverlayNotices();
        ASSERT_EQ (notices.size(), 1u);
        EXPECT_EQ (notices[0].rfind (problems.front(), 0), 0u) << notices[0];
        const std::string tail = "; left as it is, the plug-in's own translations are drawn instead";
        EXPECT_TRUE (notices[0].size() > tail.size() && notices[0].compare (notices[0].size() - tail.size(), tail.size(), tail) == 0)
            << notices[0];
        if (problems.size() > 1)
        {
            EXPECT_NE (notices[0].find (" (and " + std::to_string (problems.size() - 1) + " more)"), std::string::npos) << notices[0];
        }

        LMDrawingJSON again;
        EXPECT_EQ (again.installAndMergeOverlay (overlayFile, LMDrawingJSON::embeddedOverlay()),
                   LMDrawingJSON::OverlaySource::embeddedCopy);
        EXPECT_EQ (qvr_test::PathState::of (path), before);
    }
}

TEST_F (LMDrawingOverlay, APartlyDamagedFileGivesItsGoodLabelsAndThePluginsOwnForTheRest)
{
    const auto good = labelElement (0xFF123456u);
    installOverlay (gzipped (json { { "param-labels", { { "2", { { "fr", { good } }, { "ja", { good, { { "sk_verbs", "x" } } } } } },
                                                        { "3", { { "fr", json::array() } } } } } }
                                 .dump()));
    const auto before = contentsOf (overlayFile);

    LMDrawingJSON drawing;
    const auto french = drawing.getParameterLabels (2, LMXLanguage::French, 0);
    ASSERT_EQ (french.size(), 1u);
    EXPECT_EQ (french.drawables[0].fillColour, 0xFF123456u) << "the file's own label";
    EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (2, LMXLanguage::Japanese, 0), ownLabels (2, LMXLanguage::Japanese, 0)))
        << "a list with a damaged drawing";
    EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (3, LMXLanguage::French, 0), ownLabels (3, LMXLanguage::French, 0)))
        << "an empty list";
    EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (4, LMXLanguage::Korean, 0), ownLabels (4, LMXLanguage::Korean, 0)))
        << "a label the file lacks";
    EXPECT_EQ (contentsOf (overlayFile), before);

    const auto path = overlayFile.getFullPathName().toStdString();
    EXPECT_EQ (drawing.getOverlayProblems(),
               std::vector<std::string> { path + ": \"param-labels\"[\"2\"][\"ja\"][1]: " + LMDrawable::checkElement ({ { "sk_verbs", "x" } }) });
    EXPECT_EQ (drawing.getOverlayNotices(),
               std::vector<std::string> { drawing.getOverlayProblems()[0]
                                          + "; left as it is, the plug-in's own translations are drawn where it is damaged" });
}

TEST_F (LMDrawingOverlay, OnlyWellFormedLabelDrawingsOfKnownLanguagesAreTaken)
{
    const auto good = labelElement (0xFF123456u);
    json overlay = {
        { "bg", 5 },
        { "param-labels", { { "2", { { "fr", { 5, good, { { "sk_pts", "x" } } } }, { "klingon", { good } } } },
                            { "4", { { "it", { good, good } } } },
                            { "11", { { "fr", { good } } } },
                            { "99", { { "fr", { good } } } } } },
        { "param-string-translations", { { "1", { { "2", { { "es", { good } } } } } } } },
        { "clump-labels", { { "fr", { good, good, good } }, { "it", { good } } } },
    };
    installOverlay (gzipped (overlay.dump()));
    LMDrawingJSON drawing;
    const auto builtIn = *drawing.getDocument();
    drawing.ensureI18nOverlay();
    const auto doc = drawing.getDocument();

    EXPECT_EQ ((*doc)["bg"], builtIn["bg"]);
    // A label drawn in part would read wrong: a list with a bad element keeps the plug-in's own.
    EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (2, LMXLanguage::French, 0), ownLabels (2, LMXLanguage::French, 0)));
    EXPECT_EQ (drawing.getParameterLabels (4, LMXLanguage::Italian, 0).size(), 2u);
    EXPECT_EQ ((*doc)["param-string-translations"]["1"]["2"]["es"].size(), 1u);
    EXPECT_EQ ((*doc)["param-string-translations"]["1"]["2"]["en"], builtIn["param-string-translations"]["1"]["2"]["en"]);
    EXPECT_EQ ((*doc)["clump-labels"]["fr"], json::array ({ good, good, good }));
    EXPECT_FALSE ((*doc)["param-labels"]["2"].contains ("klingon"));
    EXPECT_FALSE ((*doc)["param-labels"].contains ("99"));

    // A list with fewer drawings than the editor draws there (a file an earlier version wrote,
    // before the trims' words and the scale words were labels) would leave words undrawn: the
    // plug-in's own list stays.
    EXPECT_TRUE (sameDrawings (drawing.getParameterLabels (11, LMXLanguage::French, 0), ownLabels (11, LMXLanguage::French, 0)));
    EXPECT_EQ (drawing.getParameterLabels (11, LMXLanguage::French, 0).size(), 2u);
    EXPECT_EQ ((*doc)["clump-labels"]["it"].size(), 3u);
    EXPECT_NE ((*doc)["clump-labels"]["it"][0], good);

    // Everything left out is named: "bg", two elements, the unknown language, parameter 99, and
    // the two short lists.
    const auto problems = drawing.getOverlayProblems();
    EXPECT_EQ (problems.size(), 7u);
    EXPECT_EQ (std::count_if (problems.begin(), problems.end(),
                              [] (const std::string& p) { return p.find (" drawings the editor draws there") != std::string::npos; }),
               2);
}

TEST_F (LMDrawingOverlay, ReadersOnTwoThreadsMergeOnceAndKeepTheirSnapshots)
{
    installGeneratedOverlay();
    LMDrawingJSON drawing;
    const auto original = drawing.getDocument();
    std::atomic<bool> go { false };
    std::shared_ptr<const json> seen[2];
    size_t frenchLabels[2] = { 0, 0 };
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread ([&, t]
        {
            while (! go.load())
                std::this_thread::yield();
            const auto before = drawing.getDocument();
            frenchLabels[t] = drawing.getParameterLabels (2, LMXLanguage::French, t).size();
            seen[t] = drawing.getDocument();
            // The snapshot taken before the merge still reads as the built-in document.
            EXPECT_EQ ((*before)["bg"].size(), 28u);
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (seen[0], seen[1]) << "one merge, one published document";
    EXPECT_NE (seen[0], original);
    EXPECT_EQ (frenchLabels[0], 1u);
    EXPECT_EQ (frenchLabels[1], 1u);
}
} // namespace
} // namespace juce
