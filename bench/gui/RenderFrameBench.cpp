// One editor frame of 40 painter-drawn components (about what the editor shows: 18 controls,
// toolbar buttons, task buttons, labels) on Mesa's software OpenGL under the X display:
// the message thread's side (collect the render nodes, hand the list over) and the render
// thread's side (apply, prepare, paint into textures, upload, composite), at 100 % and 200 %
// window scale. Compare with the 4.17 ms budget of a meters frame.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/gui/bench_render_frame --benchmark_min_time=0.5

#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXGLCompositor.h"
#include "gui/toolkit/LMXRenderNodes.h"
#include "gui/toolkit/QVRDataMover.h"

#include "support/GLHarness.h"
#include "support/GuiTestSupport.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRRect.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <memory>
#include <vector>

namespace
{
using namespace juce;

constexpr int kEditorWidth = 622, kEditorHeight = 346;
constexpr int kColumns = 8, kRows = 5;

/** A control-like picture: a rounded track, a value bar, an outline and a few ticks. */
struct ControlPainter : LMXPainterBase
{
    ControlPainter (LMXScaffold* s, float v) : LMXPainterBase (1, s), value (v) {}

    void paint (SkCanvas* canvas) override
    {
        const auto bounds = scaffold->node.bounds.toFloat();
        const float w = bounds.getWidth(), h = bounds.getHeight();
        SkPaint fill;
        fill.setAntiAlias (true);
        fill.setColor (SkColorSetARGB (255, 40, 44, 52));
        canvas->drawRRect (SkRRect::MakeRectXY (SkRect::MakeWH (w, h), 6.0f, 6.0f), fill);
        fill.setColor (SkColorSetARGB (255, 38, 198, 214));
        canvas->drawRRect (SkRRect::MakeRectXY (SkRect::MakeXYWH (4.0f, h - 14.0f, (w - 8.0f) * value, 10.0f), 4.0f, 4.0f), fill);
        SkPaint stroke;
        stroke.setAntiAlias (true);
        stroke.setStyle (SkPaint::kStroke_Style);
        stroke.setStrokeWidth (1.5f);
        stroke.setColor (SkColorSetARGB (200, 255, 255, 255));
        canvas->drawRRect (SkRRect::MakeRectXY (SkRect::MakeXYWH (0.75f, 0.75f, w - 1.5f, h - 1.5f), 6.0f, 6.0f), stroke);
        for (int i = 0; i <= 10; ++i)
        {
            const float x = 4.0f + (w - 8.0f) * static_cast<float> (i) / 10.0f;
            canvas->drawLine (x, h - 20.0f, x, h - 16.0f, stroke);
        }
    }

    float value;
};

/** The editor's component tree, a GL context and a compositor. */
struct Frame
{
    explicit Frame (float windowScale)
    {
        if (! qvr_test::hasDisplay())
            return;
        gl = qvr_test::GLHarness::create (static_cast<int> (kEditorWidth * windowScale),
                                          static_cast<int> (kEditorHeight * windowScale));
        if (gl == nullptr)
            return;
        compositor = std::make_unique<LMXGLCompositor>();
        compositor->windowScale = windowScale;

        // As in the editor: the editor is as large as the scaled window, and its root layer
        // carries the window scale as its transform.
        root.setBounds (0, 0, static_cast<int> (kEditorWidth * windowScale), static_cast<int> (kEditorHeight * windowScale));
        layer.setBounds (0, 0, kEditorWidth, kEditorHeight);
        layer.setTransform (AffineTransform::scale (windowScale));
        root.addAndMakeVisible (layer);
        const int cellWidth = kEditorWidth / kColumns, cellHeight = kEditorHeight / kRows;
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            auto control = std::make_shared<LMXComponent>();
            control->setBounds ((i % kColumns) * cellWidth + 4, (i / kColumns) * cellHeight + 4, cellWidth - 8, cellHeight - 8);
            control->setPainter (std::make_shared<ControlPainter> (control->scaffold.get(), static_cast<float> (i) / 40.0f));
            layer.addChild (control);
        }
    }

    bool ready() const { return compositor != nullptr; }

    /** The message thread's part: collect and hand over. */
    void collect()
    {
        auto& nodes = handOver.staging;
        nodes.clear();
        QVRChecked<Rectangle<float>> noClip;
        collectRenderNodes (nodes, root, noClip);
        handOver.publish();
    }

    /** The render thread's part, finished on the GPU. */
    void render()
    {
        const auto& nodes = handOver.read();
        LMXRenderTarget window (LMXRenderTarget::Wrapped { 0 }, static_cast<float> (gl->width()),
                                static_cast<float> (gl->height()));
        compositor->pushRenderTarget (&window);
        glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        composeRenderNodes (nodes, compositor.get());
        compositor->popRenderTarget();
        glFinish();
    }

    void markDirty (int count)
    {
        for (int i = 0; i < count && i < static_cast<int> (layer.children.size()); ++i)
            layer.children[static_cast<size_t> (i)]->scaffold->markDirty();
    }

    ~Frame()
    {
        if (compositor != nullptr)
            compositor->releaseGLResources();
    }

    std::unique_ptr<qvr_test::GLHarness> gl;
    std::unique_ptr<LMXGLCompositor> compositor;
    Component root;
    LMXMetaComponent layer;
    QVRDataMover<std::vector<LMXRenderNode>> handOver;
};

float scaleOf (const benchmark::State& state) { return static_cast<float> (state.range (0)) / 100.0f; }

void BM_MessageThread_CollectAndHandOver (benchmark::State& state)
{
    Frame frame (scaleOf (state));
    if (! frame.ready())
        return state.SkipWithError ("no OpenGL context on the X display");
    for (auto _ : state)
        frame.collect();
    state.counters["nodes"] = static_cast<double> (frame.handOver.staging.front().properties.children.size());
}

/** Render thread with `dirty` of the 40 components painted again each frame (0: only
    compositing; 4: a few meters or animations; 40: everything, as after a theme change). */
void BM_RenderThread_Frame (benchmark::State& state)
{
    Frame frame (scaleOf (state));
    if (! frame.ready())
        return state.SkipWithError ("no OpenGL context on the X display");
    const auto dirty = static_cast<int> (state.range (1));
    frame.collect();
    frame.render(); // first frame makes textures and paints everything
    for (auto _ : state)
    {
        frame.markDirty (dirty);
        frame.render();
    }
    state.counters["painted"] = dirty;
}

/** What the frame costs without any node: clearing the window and waiting for the GPU. */
void BM_RenderThread_EmptyFrame (benchmark::State& state)
{
    Frame frame (scaleOf (state));
    if (! frame.ready())
        return state.SkipWithError ("no OpenGL context on the X display");
    frame.handOver.staging.clear();
    frame.handOver.publish();
    for (auto _ : state)
        frame.render();
}

BENCHMARK (BM_MessageThread_CollectAndHandOver)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RenderThread_EmptyFrame)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RenderThread_Frame)
    ->ArgsProduct ({ { 100, 200 }, { 0, 4, 40 } })
    ->ArgNames ({ "scale%", "dirty" })
    ->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // JUCE's GUI for the whole run, shut down before the program's statics go: the test
    // support's own initialiser waits for the end of a GoogleTest run, which never comes here,
    // and was freed twice among the statics at exit.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    if (qvr_test::hasDisplay())
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gui.reset();
    return 0;
}
