// The editor's drawing data, one frame's worth: the two layout layers (backgrounds and group
// labels of the main area and the advanced pane) and every control's background and label
// drawings, in both themes, at window scales 1 and 2 (622 x 346 units, so up to 1244 x 692
// pixels). Steady frames only replay prepared paths; a theme change also rebuilds the
// drawables; parsing the embedded document happens once per process.
//
//   build/bench/gui/bench_gui_drawing_data --benchmark_min_time=0.5
//
// A layout layer is repainted only when its data, the viewport or the scale changed, never per
// meter frame; compare the frame figures (ms) with the 4.17 ms budget of a meters frame. The
// translations merge runs once per process, on the message thread before a language other than
// English reaches the painters: it delays the editor's opening or the language's change, not a
// frame.

#include <BinaryData.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXLayoutComponent.h"
#include "gui/toolkit/LMXOverlayMark.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkSurface.h"
#include "product/LMXParameterInfo.h"

namespace
{
using namespace juce;

constexpr int kWidth = 622, kHeight = 346;

struct Frame
{
    explicit Frame (int theme, float scale)
        : surface (SkSurface::MakeRasterN32Premul (int (std::ceil (kWidth * scale)), int (std::ceil (kHeight * scale)))),
          main (LMXLanguage::English, theme, 0),
          advanced (LMXLanguage::English, theme, 1),
          drawing (LMXSharedInstance<LMDrawingJSON>::get())
    {
        surface->getCanvas()->scale (scale, scale);
        for (int index = 0; index < int (kNumParameters); ++index)
        {
            controlBackgrounds.push_back (drawing->getParameterBackgrounds (index, theme));
            controlLabels.push_back (drawing->getParameterLabels (index, LMXLanguage::English, theme));
        }
    }

    /** What one repaint of the layout images draws: the cleared canvas, both layers. */
    void paintLayers()
    {
        auto* canvas = surface->getCanvas();
        canvas->clear (SK_ColorTRANSPARENT);
        advanced.paintSkia (canvas);
        main.paintSkia (canvas);
    }

    /** The controls' background and label drawings at their places. */
    void paintControlDrawings()
    {
        auto* canvas = surface->getCanvas();
        for (size_t index = 0; index < controlBackgrounds.size(); ++index)
        {
            const auto& rect = kParameterInfoTable[index].bounds;
            canvas->save();
            canvas->translate (rect.x, rect.y);
            controlBackgrounds[index].draw (canvas);
            controlLabels[index].draw (canvas);
            canvas->restore();
        }
    }

    sk_sp<SkSurface> surface;
    LMXLayoutComponent main, advanced;
    std::shared_ptr<LMDrawingJSON> drawing;
    std::vector<LMDrawableList> controlBackgrounds, controlLabels;
};

/** Args: theme (0 light, 1 dark), window scale in percent. */
void frameArgs (benchmark::internal::Benchmark* b)
{
    for (int theme : { 0, 1 })
        for (int scale : { 100, 200 })
            b->Args ({ theme, scale });
    b->ArgNames ({ "theme", "scale" })->Unit (benchmark::kMillisecond);
}

//==============================================================================
void BM_LayoutLayers (benchmark::State& state)
{
    Frame frame (int (state.range (0)), float (state.range (1)) / 100.0f);
    frame.paintLayers(); // builds the drawables
    for (auto _ : state)
    {
        frame.paintLayers();
        benchmark::DoNotOptimize (frame.surface.get());
    }
}
BENCHMARK (BM_LayoutLayers)->Apply (frameArgs);

void BM_LayoutLayersAndControlDrawings (benchmark::State& state)
{
    Frame frame (int (state.range (0)), float (state.range (1)) / 100.0f);
    frame.paintLayers();
    for (auto _ : state)
    {
        frame.paintLayers();
        frame.paintControlDrawings();
        benchmark::DoNotOptimize (frame.surface.get());
    }
}
BENCHMARK (BM_LayoutLayersAndControlDrawings)->Apply (frameArgs);

/** A theme switch: both layers rebuild their drawables from the document, then paint. */
void BM_LayoutLayersAfterThemeChange (benchmark::State& state)
{
    Frame frame (0, float (state.range (1)) / 100.0f);
    int theme = 0;
    for (auto _ : state)
    {
        theme = 1 - theme;
        frame.main.setTheme (theme);
        frame.advanced.setTheme (theme);
        frame.paintLayers();
        benchmark::DoNotOptimize (frame.surface.get());
    }
}
BENCHMARK (BM_LayoutLayersAfterThemeChange)->Args ({ 0, 100 })->Args ({ 0, 200 })->ArgNames ({ "theme", "scale" })->Unit (benchmark::kMillisecond);

/** Building the drawables of the whole editor (layers and controls) for one theme. */
void BM_BuildDrawables (benchmark::State& state)
{
    auto drawing = LMXSharedInstance<LMDrawingJSON>::get();
    const auto& key = themeKeyFor (int (state.range (0)));
    for (auto _ : state)
    {
        const auto doc = drawing->getDocument();
        size_t count = LMDrawableList::fromJSON ((*doc)["bg"], key, {}).size()
                       + LMDrawableList::fromJSON ((*doc)["bg-adv"], key, {}).size()
                       + LMDrawableList::fromJSON ((*doc)["clump-labels"]["en"], key, {}).size();
        for (int index = 0; index < int (kNumParameters); ++index)
            count += drawing->getParameterBackgrounds (index, int (state.range (0))).size()
                     + drawing->getParameterLabels (index, LMXLanguage::English, int (state.range (0))).size();
        benchmark::DoNotOptimize (count);
    }
}
BENCHMARK (BM_BuildDrawables)->Arg (0)->Arg (1)->ArgName ("theme")->Unit (benchmark::kMicrosecond);

/** A stand-in for the overlay an earlier build installed: the plug-in's own with one label drawn
    otherwise, unmarked. The real ones are recognised by their length and SHA-256 digest alone;
    the benchmark lists the stand-in's beside them. */
std::string earlierBuildsOverlay()
{
    const auto embedded = LMDrawingJSON::embeddedOverlay();
    auto overlay = parseGzippedJSON (embedded.data(), embedded.size());
    overlay["param-labels"]["2"]["fr"] = (*LMDrawingJSON().getDocument())["param-labels"]["2"]["en"];
    const auto text = overlay.dump();
    MemoryOutputStream out;
    {
        GZIPCompressorOutputStream gzip (out, 9, GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (text.data(), text.size());
    }
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** Once per process, on the first lookup in another language (the editor makes it on the message
    thread when it opens in a language or one is chosen): the plug-in's own translations merged
    into a fresh copy of the document, with what the data folder holds:
      0  nothing: the plug-in's overlay installed (written, flushed, renamed, the folder flushed)
         into a fresh, empty data folder
      1  this build's install, found as it was put there: not parsed again
      2  an earlier build's install from before the mark: recognised by its length and SHA-256
         digest and replaced
      3  an earlier build's install, marked: recognised by its mark and replaced
      4  the user's file (the same labels compressed at another level): parsed and merged over
         the plug-in's own; no listed install has its length, so it is not hashed
      5  the user's file of a listed install's length (an earlier build's with a time put into
         its header): hashed, then parsed and merged
    Only the merge is timed: making the folder and the file before it, and destroying the drawing
    data after it, are not. */
void BM_MergeTranslations (benchmark::State& state)
{
    const auto kind = state.range (0);
    const auto embedded = LMDrawingJSON::embeddedOverlay();
    const auto earlier = earlierBuildsOverlay();
    const auto earlierDigest = LMXOverlayMark::sha256Hex (earlier);
    std::vector<LMXOverlayMark::UnmarkedInstall> earlierInstalls (LMXOverlayMark::unmarkedInstalls().begin(),
                                                                  LMXOverlayMark::unmarkedInstalls().end());
    earlierInstalls.push_back ({ earlier.size(), earlierDigest });

    std::string bytes;
    if (kind == 1)
        bytes = LMXOverlayMark::marked (embedded);
    if (kind == 2)
        bytes = earlier;
    if (kind == 3)
        bytes = LMXOverlayMark::marked (earlier);
    if (kind == 4)
    {
        MemoryInputStream compressed (embedded.data(), embedded.size(), false);
        GZIPDecompressorInputStream text (compressed);
        MemoryOutputStream out;
        {
            GZIPCompressorOutputStream gzip (out, 1, GZIPCompressorOutputStream::windowBitsGZIP);
            gzip.writeFromInputStream (text, -1);
        }
        bytes.assign (static_cast<const char*> (out.getData()), out.getDataSize());
    }
    if (kind == 5)
    {
        bytes = earlier;
        bytes[4] = 1;
    }

    const auto document = *LMDrawingJSON().getDocument();
    const auto base = File::createTempFile ("translations-bench");
    int iteration = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto dataHome = base.getChildFile (String (++iteration));
        dataHome.createDirectory();
        const auto file = dataHome.getChildFile ("Quaverly/v3.15.0/0031_i18n.gz");
        if (kind != 0)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithData (bytes.data(), bytes.size());
        }
        auto drawing = std::make_unique<LMDrawingJSON> (document);
        state.ResumeTiming();

        drawing->installAndMergeOverlay (file, embedded, earlierInstalls);
        benchmark::DoNotOptimize (drawing->getDocument());

        state.PauseTiming();
        drawing.reset();
        dataHome.deleteRecursively();
        state.ResumeTiming();
    }
    base.deleteRecursively();
}
BENCHMARK (BM_MergeTranslations)->DenseRange (0, 5)->ArgName ("file")->Unit (benchmark::kMillisecond);

/** Once per process: gunzip and parse the embedded document. */
void BM_ParseEmbeddedDrawingData (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto doc = parseGzippedJSON (BinaryData::LMDrawing_json_gz, size_t (BinaryData::LMDrawing_json_gzSize));
        benchmark::DoNotOptimize (doc);
    }
}
BENCHMARK (BM_ParseEmbeddedDrawingData)->Unit (benchmark::kMillisecond);
} // namespace
