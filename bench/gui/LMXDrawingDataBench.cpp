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
// translations merge runs once per process, on the first lookup in another language, on the
// render thread: that frame is late by its time.

#include <BinaryData.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXLayoutComponent.h"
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

/** Once per process, on the first lookup in another language: the plug-in's own translations
    merged into a fresh copy of the document, with no file in the data folder (0), with the file
    an earlier start installed there (1: the same bytes, not parsed again) and with another file
    there (2: the same labels compressed differently, parsed and merged over the plug-in's own). */
void BM_MergeTranslations (benchmark::State& state)
{
    const auto embedded = LMDrawingJSON::embeddedOverlay();
    const auto folder = File::createTempFile ("translations-bench");
    folder.createDirectory();
    const auto file = folder.getChildFile ("0031_i18n.gz");
    if (state.range (0) == 1)
        file.replaceWithData (embedded.data(), embedded.size());
    if (state.range (0) == 2)
    {
        MemoryInputStream compressed (embedded.data(), embedded.size(), false);
        GZIPDecompressorInputStream text (compressed);
        FileOutputStream out (file);
        GZIPCompressorOutputStream gzip (out, 1);
        gzip.writeFromInputStream (text, -1);
    }

    const auto document = *LMDrawingJSON().getDocument();
    for (auto _ : state)
    {
        state.PauseTiming();
        LMDrawingJSON drawing (document);
        state.ResumeTiming();
        drawing.installAndMergeOverlay (state.range (0) == 0 ? File() : file, embedded);
        benchmark::DoNotOptimize (drawing.getDocument());
    }
    folder.deleteRecursively();
}
BENCHMARK (BM_MergeTranslations)->Arg (0)->Arg (1)->Arg (2)->ArgName ("file")->Unit (benchmark::kMillisecond);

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
