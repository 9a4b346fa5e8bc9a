// The editor's text, one frame's worth: the 18 parameter names shaped as single lines (each
// shaping starts by dropping the shaper's font caches, as the editor's does), in the regular
// text font and in a narrow one (synthetic width), as paragraphs, the 18 value lines a frame
// may rebuild, and drawing the shaped names at window scales 1 and 2.

#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextHelpers.h"
#include "gui/toolkit/LMXTextLayout.h"
#include "gui/toolkit/LMXTextLine.h"
#include "product/LMXParameterInfo.h"

#include "platform/skia/core/SkSurface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace juce;

std::vector<std::string> parameterNames()
{
    std::vector<std::string> names;
    for (size_t i = 0; i < kNumParameters; ++i)
        names.emplace_back (kParameterInfoTable[i].name);
    return names;
}

LMXTextStyle labelStyle (LMXFontId id) { return LMXTextStyle (id, 0xFF222222, 1, 0xFF111111, 0, 11.0f); }

void shapeNames (benchmark::State& state, LMXFontId id)
{
    const auto names = parameterNames();
    const auto style = labelStyle (id);
    std::vector<LMXTextLayout> layouts (names.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < names.size(); ++i)
            shapeText (layouts[i], names[i], style, { 0, 0 });
        benchmark::DoNotOptimize (layouts.data());
    }
    state.counters["labels"] = double (names.size());
}

void BM_ShapeParameterLabels (benchmark::State& state) { shapeNames (state, 0); }
BENCHMARK (BM_ShapeParameterLabels)->Unit (benchmark::kMicrosecond);

void BM_ShapeParameterLabelsNarrow (benchmark::State& state) { shapeNames (state, 7); }
BENCHMARK (BM_ShapeParameterLabelsNarrow)->Unit (benchmark::kMicrosecond);

void BM_LayOutParameterLabelParagraphs (benchmark::State& state)
{
    const auto names = parameterNames();
    const auto style = labelStyle (0);
    for (auto _ : state)
    {
        for (const auto& name : names)
        {
            auto paragraph = std::make_shared<LMXParagraph>();
            paragraph->reset (true);
            paragraph->addText (name, style);
            paragraph->layout (70);
            benchmark::DoNotOptimize (paragraph->paragraph.get());
        }
    }
}
BENCHMARK (BM_LayOutParameterLabelParagraphs)->Unit (benchmark::kMicrosecond);

void BM_BuildValueLines (benchmark::State& state)
{
    // What the controls rebuild when every value changed: number, a quarter-size space, unit.
    const LMXTextStyle number (4, 0xFF222222, 1, 0xFF111111, 0, 17.0f);
    const LMXTextStyle gap (4, 0xFF222222, 1, 0xFF111111, 0, 17.0f * 0.25f);
    const LMXTextStyle unit (4, 0x99222222, 1, 0xFF111111, 0, 17.0f);
    const std::string kHz = LMXHelpers::unitToGlyphs ("kHz", 0).toStdString();
    for (auto _ : state)
    {
        for (size_t i = 0; i < kNumParameters; ++i)
        {
            auto line = std::make_unique<LMXTextLine>();
            line->runs.reserve (1);
            line->appendText (std::to_string (i) + ".25", number);
            line->appendText (" ", gap);
            line->appendText (kHz, unit);
            line->ready = true;
            benchmark::DoNotOptimize (line.get());
        }
    }
}
BENCHMARK (BM_BuildValueLines)->Unit (benchmark::kMicrosecond);

void BM_DrawParameterLabels (benchmark::State& state)
{
    // The editor's 622 x 346 area at the window scale, every label drawn centred in a box.
    const float scale = float (state.range (0));
    const int width = int (622 * scale), height = int (346 * scale);
    std::vector<uint32_t> memory (size_t (width) * size_t (height));
    auto surface = SkSurface::MakeRasterDirect (
        SkImageInfo::Make (width, height, kRGBA_8888_SkColorType, kPremul_SkAlphaType), memory.data(),
        size_t (width) * 4);
    SkCanvas* canvas = surface->getCanvas();
    canvas->scale (scale, scale);

    const auto names = parameterNames();
    std::vector<LMXTextLayout> layouts (names.size());
    for (size_t i = 0; i < names.size(); ++i)
        shapeText (layouts[i], names[i], labelStyle (i % 2 == 0 ? 0 : 7), { 0, 0 });

    for (auto _ : state)
    {
        canvas->clear (SK_ColorWHITE);
        for (size_t i = 0; i < layouts.size(); ++i)
        {
            const auto box = SkRect::MakeXYWH (float (i % 6) * 100.0f, float (i / 6) * 100.0f, 96, 20);
            layouts[i].draw (canvas, { 0, 0 }, box);
        }
        benchmark::DoNotOptimize (memory.data());
    }
}
BENCHMARK (BM_DrawParameterLabels)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

} // namespace
