// The translations overlay as the user's data folder may hold it: any bytes, gzip-compressed
// or not. Merging it never fails and never reshapes the drawing data, and every label drawing
// the merge let in can be drawn; reading the plug-in's mark in its header never reads past it,
// and an unmarked file is an earlier build's install only when its digest is listed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <juce_core/juce_core.h>

#include "FuzzSupport.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkSurface.h"
#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXOverlayMark.h"

namespace
{
std::shared_ptr<const nlohmann::json> builtIn;
juce::File overlayFile;
sk_sp<SkSurface> surface;

/** The members of the built-in document and, recursively, their kinds: what the merge may
    never change. */
bool sameShape (const nlohmann::json& a, const nlohmann::json& b, int depth)
{
    if (a.type() != b.type())
        return false;
    if (! a.is_object() || depth == 0)
        return true;
    for (const auto& [key, value] : a.items())
    {
        const auto other = b.find (key);
        if (other == b.end() || ! sameShape (value, *other, depth - 1))
            return false;
    }
    return true;
}

/** Leaves every array below the top level empty, keeping the objects (tables, indices) around
    them. */
void emptyDrawingLists (nlohmann::json& node)
{
    for (auto& [key, value] : node.items())
    {
        if (value.is_array())
            value = nlohmann::json::array();
        else if (value.is_object())
            emptyDrawingLists (value);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto home = qvr_fuzz::privateHome();
    // The built-in drawing data reduced to what the merge looks at, its tables and indices:
    // every run copies the document (and the merge copies it once more), and the drawings
    // themselves, thousands of small arrays, make those copies slow. No overlay may touch the
    // backgrounds, and the merge never reads a drawing list it replaces, so the backgrounds go
    // and every drawing list is left empty.
    auto document = *juce::LMDrawingJSON().getDocument();
    for (const auto* backgrounds : { "bg", "bg-adv", "param-bgs" })
        document.erase (backgrounds);
    emptyDrawingLists (document);
    builtIn = std::make_shared<const nlohmann::json> (std::move (document));
    overlayFile = juce::File (home.string()).getChildFile ("0031_i18n.gz");
    surface = SkSurface::MakeRasterN32Premul (64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // The first byte says whether the rest is written as it is or gzip-compressed first (the
    // form the overlay ships in, and the one mutations of a JSON text reach the merge through).
    juce::MemoryBlock bytes;
    if ((data[0] & 1) != 0)
    {
        juce::MemoryOutputStream out (bytes, false);
        juce::GZIPCompressorOutputStream gzip (out, 1, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (data + 1, size - 1);
    }
    else
    {
        bytes.append (data + 1, size - 1);
    }
    overlayFile.replaceWithData (bytes.getData(), bytes.getSize());

    // Whether the plug-in installed it: the mark in the header, or, unmarked, exactly the bytes
    // of a listed install: the input is one when listed with its own digest, and none when
    // listed with the digest of other bytes of its length.
    const std::string_view raw (static_cast<const char*> (bytes.getData()), bytes.getSize());
    (void) juce::LMXOverlayMark::carriesIntactMark (raw);
    const auto digest = juce::LMXOverlayMark::sha256Hex (raw);
    const auto otherDigest = juce::LMXOverlayMark::sha256Hex (std::string (raw) + "x");
    const juce::LMXOverlayMark::UnmarkedInstall itself[] = { { raw.size(), digest } };
    const juce::LMXOverlayMark::UnmarkedInstall another[] = { { raw.size(), otherDigest } };
    qvr_fuzz::require (juce::LMXOverlayMark::isUnmarkedInstall (raw, itself));
    qvr_fuzz::require (! juce::LMXOverlayMark::isUnmarkedInstall (raw, another));

    juce::LMDrawingJSON drawing (*builtIn);
    drawing.mergeOverlayFile (overlayFile);
    (void) drawing.getOverlayProblems();
    qvr_fuzz::require (sameShape (*builtIn, *drawing.getDocument(), 2));

    // Every language but English: the English labels are the built-in ones, the same each run.
    auto* canvas = surface->getCanvas();
    for (int parameter = 0; parameter < 18; ++parameter)
    {
        for (int language = LMXLanguage::English + 1; language <= LMXLanguage::NoLanguage; ++language)
        {
            const auto labels = drawing.getParameterLabels (parameter, language, language % 2);
            const auto saved = canvas->getSaveCount();
            labels.draw (canvas);
            qvr_fuzz::require (canvas->getSaveCount() == saved);
        }
    }
    return 0;
}
