// Text layout and painting: the preset list's worth of text (40 short
// paragraphs, each a preset name cut with an ellipsis to its row) and the
// diagnostics report (30 lines), on a surface at scale 2, and one value
// label shaped the way the editor shapes single lines (caches purged first).

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkSurface.h"
#include "platform/skia/core/SkTextBlob.h"
#include "platform/skia/paragraph/ParagraphBuilder.h"
#include "platform/skia/shaper/SkShaper.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace skia::textlayout;

// The static is created on the first call and shared by all paragraphs here, so whatever it keeps
// between layouts carries over from one benchmark to the next.
sk_sp<FontCollection> collection() {
    static const sk_sp<FontCollection> fc = [] {
        auto c = sk_make_sp<FontCollection>();
        c->setDefaultFontManager(SkFontMgr::RefDefault());
        return c;
    }();
    return fc;
}

TextStyle textStyle(SkScalar size) {
    TextStyle style;
    style.setFontFamilies({SkString("DejaVu Sans")});
    style.setFontSize(size);
    style.setColor(0xFF222222);
    // Tabular figures give digits equal widths, where the font supports the feature.
    style.addFontFeature(SkString("tnum"), 1);
    return style;
}

std::vector<std::string> presetNames() {
    const char* words[] = {"Warm", "Bass", "Lift", "Gentle", "Glue", "Vocal", "Air", "Crunch", "Tape", "Drum",
                           "Bus", "Master", "Soft", "Clip", "Wide", "Deep", "Sweep", "Filter", "Night", "Punch"};
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        // The word pattern repeats after 20 names, and the number keeps them distinct: i = 0 gives
        // "Warm Gentle Vocal 1" and i = 20 gives "Warm Gentle Vocal 21".
        names.push_back(std::string(words[i % 20]) + " " + words[(i * 7 + 3) % 20] + " " + words[(i * 3 + 5) % 20] +
                        " " + std::to_string(i + 1));
    }
    return names;
}

std::unique_ptr<Paragraph> makeParagraph(const std::string& text, SkScalar size, SkScalar width, bool ellipsis) {
    ParagraphStyle ps;
    // Without an ellipsis, as for the report, long lines wrap at the given width instead of being
    // cut.
    if (ellipsis) ps.setEllipsis(u"\u2026");
    auto builder = ParagraphBuilder::make(ps, collection());
    builder->pushStyle(textStyle(size));
    builder->addText(text.c_str());
    builder->pop();
    auto paragraph = builder->Build();
    // Line breaks and glyph positions come from this call, so it must run before any paint.
    paragraph->layout(width);
    return paragraph;
}

std::string diagnosticsReport() {
    std::string report;
    for (int i = 0; i < 30; ++i) {
        // The values are fixed, so each run lays out the same text: i = 3 gives 111 % 101 = 10,
        // printed as "10.5 ms".
        report += "Item " + std::to_string(i) + ": value " + std::to_string(i * 37 % 101) + ".5 ms, host 48000 Hz\n";
    }
    return report;
}

// Member order matters: memory must exist before the surface takes its pointer, and is destroyed
// after it. A copy would still draw into the original's pixels. At scale 2 the area is 300 x 400
// units.
struct Surface {
    std::vector<uint32_t> memory = std::vector<uint32_t>(size_t(600) * 800);
    sk_sp<SkSurface> surface = SkSurface::MakeRasterDirect(
        SkImageInfo::Make(600, 800, kRGBA_8888_SkColorType, kPremul_SkAlphaType), memory.data(), 600 * 4);
};

void BM_PresetListLayout(benchmark::State& state) {
    const std::vector<std::string> names = presetNames();
    for (auto _ : state) {
        // Covers the whole cost of a name: style, builder, shaping, layout and freeing the
        // paragraph.
        for (const std::string& name : names) benchmark::DoNotOptimize(makeParagraph(name, 14, 110, true));
    }
}
BENCHMARK(BM_PresetListLayout)->Unit(benchmark::kMillisecond);

void BM_PresetListPaint(benchmark::State& state) {
    std::vector<std::unique_ptr<Paragraph>> paragraphs;
    // Laid out before the loop, so only painting is timed.
    for (const std::string& name : presetNames()) paragraphs.push_back(makeParagraph(name, 14, 110, true));
    Surface s;
    SkCanvas* canvas = s.surface->getCanvas();
    canvas->scale(2, 2);
    for (auto _ : state) {
        canvas->clear(SK_ColorWHITE);
        // Rows sit 9 units apart, closer than the text is tall, so the last starts at 10 + 39 * 9
        // = 361 and still falls on the 400 unit high surface.
        for (size_t i = 0; i < paragraphs.size(); ++i) paragraphs[i]->paint(canvas, 10, 10.0f + float(i) * 9);
        benchmark::DoNotOptimize(s.memory.data());
    }
}
BENCHMARK(BM_PresetListPaint)->Unit(benchmark::kMillisecond);

void BM_DiagnosticsReport(benchmark::State& state) {
    const std::string report = diagnosticsReport();
    Surface s;
    SkCanvas* canvas = s.surface->getCanvas();
    canvas->scale(2, 2);
    for (auto _ : state) {
        canvas->clear(SK_ColorWHITE);
        // Rebuilt in each pass, so this measures layout and painting together, unlike the preset
        // list pair.
        auto paragraph = makeParagraph(report, 11, 280, false);
        paragraph->paint(canvas, 4, 4);
        benchmark::DoNotOptimize(s.memory.data());
    }
}
BENCHMARK(BM_DiagnosticsReport)->Unit(benchmark::kMillisecond);

void BM_ValueLabelShaping(benchmark::State& state) {
    const SkFont font(SkTypeface::MakeFromName("DejaVu Sans", SkFontStyle()), 12);
    const char* text = "-12.5 dB";
    const size_t n = std::strlen(text);
    // Receives the shaper's callbacks and collects the glyphs into a text blob. The line callbacks
    // stay empty because the label fits on one line.
    struct Handler : SkShaper::RunHandler {
        SkTextBlobBuilder builder;
        SkPoint pen{0, 0};
        void beginLine() override {}
        void runInfo(const RunInfo&) override {}
        void commitRunInfo() override {}
        Buffer runBuffer(const RunInfo& info) override {
            const auto& b = builder.allocRunTextPos(info.fFont, int(info.glyphCount), int(info.utf8Range.size()));
            // Passing the pen as the origin lets the shaper write positions that already include
            // the earlier runs.
            return {b.glyphs, b.points(), nullptr, b.clusters, pen};
        }
        // Moves the pen past the finished run; without this a second run would be drawn over the
        // first.
        void commitRunBuffer(const RunInfo& info) override { pen.fX += info.fAdvance.fX; }
        void commitLine() override {}
    };
    for (auto _ : state) {
        // Makes each iteration shape from cold caches. The purge itself is part of the measured
        // time.
        SkShaper::PurgeCaches();
        // A fresh handler starts with the pen at zero and an empty builder.
        Handler handler;
        // Created before the font iterator, which is given a pointer to it.
        auto language = SkShaper::MakeStdLanguageRunIterator(text, n);
        auto fonts = SkShaper::MakeFontMgrRunIterator(text, n, font, SkFontMgr::RefDefault(), "Times",
                                                      SkFontStyle::Bold(), language.get());
        auto bidi = SkShaper::MakeBiDiRunIterator(text, n, 0xFE);
        auto scripts = SkShaper::MakeScriptRunIterator(text, n, SkSetFourByteTag('Z', 'y', 'y', 'y'));
        // The ranges end at 100 and 1000, well past the 8 bytes of the label, so both features
        // apply to all of it.
        const SkShaper::Feature features[] = {{SkSetFourByteTag('t', 'n', 'u', 'm'), 1, 0, 100},
                                              {SkSetFourByteTag('k', 'e', 'r', 'n'), 1, 0, 1000}};
        // A width of 5000 is far more than the label needs, so no line break occurs.
        SkShaper::Make()->shape(text, n, *fonts, *bidi, *scripts, *language, features, 2, 5000, &handler);
        benchmark::DoNotOptimize(handler.builder.make());
    }
}
BENCHMARK(BM_ValueLabelShaping)->Unit(benchmark::kMicrosecond);

}  // namespace
