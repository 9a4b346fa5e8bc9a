// The process-wide drawing data: the embedded document, gzip parsing, the once-only merge of the
// translations overlay from the user's data folder, and overlays that are damaged or carry
// things they must not.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXLanguage.h"

#include "ScopedEnvironment.h"
#include "TemporaryFolder.h"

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
}

TEST (LMDrawingJSON, TheEmbeddedDocumentHasItsTablesAndElementCounts)
{
    LMDrawingJSON drawing;
    const auto doc = drawing.getDocument();
    ASSERT_TRUE (doc->is_object());
    EXPECT_EQ ((*doc)["bg"].size(), 31u);
    EXPECT_EQ ((*doc)["bg-adv"].size(), 7u);
    EXPECT_EQ ((*doc)["clump-labels"]["en"].size(), 1u);
    EXPECT_EQ ((*doc)["clump-labels-adv"]["en"].size(), 0u);
    EXPECT_EQ ((*doc)["param-labels"].size(), 18u);
    EXPECT_EQ ((*doc)["param-bgs"].size(), 18u);
    EXPECT_TRUE ((*doc)["hud-controls"].empty());
    EXPECT_EQ ((*doc)["md5"].get<std::string>().size(), 32u);

    // Every element of the product's drawing is drawable in both themes.
    for (const char* theme : { "default", "dark" })
    {
        EXPECT_EQ (LMDrawableList::fromJSON ((*doc)["bg"], theme, {}).size(), 31u);
        EXPECT_EQ (LMDrawableList::fromJSON ((*doc)["bg-adv"], theme, {}).size(), 7u);
    }
    size_t backgrounds = 0, labels = 0;
    for (int p = 0; p < 18; ++p)
    {
        backgrounds += drawing.getParameterBackgrounds (p, 0).size();
        labels += drawing.getParameterLabels (p, LMXLanguage::English, 1).size();
    }
    EXPECT_EQ (backgrounds, 32u);
    EXPECT_EQ (labels, 12u);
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

TEST_F (LMDrawingOverlay, WithoutAnOverlayOtherLanguagesHaveNoLabels)
{
    LMDrawingJSON drawing;
    const auto before = drawing.getDocument();
    EXPECT_TRUE (drawing.getParameterLabels (2, LMXLanguage::Korean, 0).empty());
    EXPECT_FALSE (drawing.getParameterLabels (2, LMXLanguage::English, 0).empty());
    EXPECT_EQ (drawing.getDocument(), before) << "a missing overlay changes nothing";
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
    EXPECT_EQ ((*merged)["clump-labels"]["fr"].size(), 1u);
    EXPECT_TRUE ((*original)["param-labels"]["2"].contains ("en"));
    EXPECT_FALSE ((*original)["param-labels"]["2"].contains ("fr")) << "a held snapshot never changes";

    // A new overlay (Korean for parameter 2) is not read again by this instance...
    installOverlay (gzipped (json { { "param-labels", { { "2", { { "ko", { labelElement (0xFF000001u) } } } } } } }.dump()));
    EXPECT_TRUE (drawing.getParameterLabels (2, LMXLanguage::Korean, 0).empty());
    EXPECT_EQ (drawing.getDocument(), merged);

    // ...but a new instance merges on its own first non-English lookup.
    LMDrawingJSON fresh;
    EXPECT_EQ (fresh.getParameterLabels (2, LMXLanguage::Korean, 0).size(), 1u);
    EXPECT_TRUE (fresh.getParameterLabels (2, LMXLanguage::French, 0).empty());
}

TEST_F (LMDrawingOverlay, DamagedOverlayLeavesTheBuiltInDrawingIntact)
{
    const auto generated = [&]
    {
        MemoryBlock bytes;
        File (QVR_I18N_OVERLAY_FILE).loadFileAsData (bytes);
        return bytes;
    }();
    struct Case
    {
        const char* name;
        MemoryBlock bytes;
    };
    const Case cases[] = {
        { "truncated gzip", MemoryBlock (generated.getData(), generated.getSize() - 40) },
        { "not gzip", MemoryBlock ("{\"bg\": 5}", 9) },
        { "not JSON", gzipped ("<labels/>") },
        { "a list, not an object", gzipped ("[1, 2, 3]") },
        { "wrong types everywhere",
          gzipped (R"({"bg": 5, "bg-adv": [], "md5": 1, "flags": {"arm": 3},
                       "clump-labels": {"fr": "labels", "xx": []},
                       "clump-labels-adv": 4,
                       "param-labels": {"2": {"fr": [5, {"sk_pts": "x"}]}, "3": 7, "99": {"fr": []}},
                       "param-string-translations": {"0": {"9": {"fr": []}, "1": []}},
                       "hud-controls": {"0": {"0": {"fr": []}}}})") },
    };
    const auto builtIn = *LMDrawingJSON().getDocument();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        installOverlay (c.bytes);
        LMDrawingJSON drawing;
        EXPECT_NO_THROW (drawing.ensureI18nOverlay());
        EXPECT_EQ (*drawing.getDocument(), builtIn);
        EXPECT_FALSE (drawing.getOverlayProblems().empty());
        EXPECT_EQ (LMDrawableList::fromJSON ((*drawing.getDocument())["bg"], "dark", {}).size(), 31u);
        EXPECT_TRUE (drawing.getParameterLabels (2, LMXLanguage::French, 0).empty());
    }
}

TEST_F (LMDrawingOverlay, OnlyWellFormedLabelDrawingsOfKnownLanguagesAreTaken)
{
    const auto good = labelElement (0xFF123456u);
    json overlay = {
        { "bg", 5 },
        { "param-labels", { { "2", { { "fr", { 5, good, { { "sk_pts", "x" } } } }, { "klingon", { good } } } },
                            { "4", { { "it", { good, good } } } },
                            { "99", { { "fr", { good } } } } } },
        { "param-string-translations", { { "1", { { "2", { { "es", { good } } } } } } } },
        { "clump-labels", { { "fr", { good } } } },
    };
    installOverlay (gzipped (overlay.dump()));
    LMDrawingJSON drawing;
    const auto builtIn = *drawing.getDocument();
    drawing.ensureI18nOverlay();
    const auto doc = drawing.getDocument();

    EXPECT_EQ ((*doc)["bg"], builtIn["bg"]);
    const auto french = drawing.getParameterLabels (2, LMXLanguage::French, 0);
    ASSERT_EQ (french.size(), 1u) << "the two bad elements are left out";
    EXPECT_EQ (french.drawables[0].fillColour, 0xFF123456u);
    EXPECT_EQ (drawing.getParameterLabels (4, LMXLanguage::Italian, 0).size(), 2u);
    EXPECT_EQ ((*doc)["param-string-translations"]["1"]["2"]["es"].size(), 1u);
    EXPECT_EQ ((*doc)["param-string-translations"]["1"]["2"]["en"], builtIn["param-string-translations"]["1"]["2"]["en"]);
    EXPECT_EQ ((*doc)["clump-labels"]["fr"].size(), 1u);
    EXPECT_FALSE ((*doc)["param-labels"]["2"].contains ("klingon"));
    EXPECT_FALSE ((*doc)["param-labels"].contains ("99"));

    // Everything left out is named: "bg", two elements, the unknown language, parameter 99.
    EXPECT_EQ (drawing.getOverlayProblems().size(), 5u);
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
            EXPECT_EQ ((*before)["bg"].size(), 31u);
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
