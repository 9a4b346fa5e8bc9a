// The whole frame as the editor runs it, in a real window with JUCE's OpenGL context: the
// message thread collects the nodes of a component tree and hands the list over; JUCE's render
// thread applies, paints, uploads and composites it. Pixels are read back from the window.

#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXGLCompositor.h"
#include "gui/toolkit/LMXRenderNodes.h"
#include "gui/toolkit/QVRDataMover.h"

#include "support/GuiTestSupport.h"
#include "support/JuceGLWindow.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <atomic>

namespace
{
using namespace juce;

/** Fills the component with its colour, with a one-unit dark frame so edges show. */
struct PanelPainter : LMXPainterBase
{
    PanelPainter (LMXScaffold* s, SkColor c) : LMXPainterBase (0, s), colour (c) {}
    void paint (SkCanvas* canvas) override
    {
        const auto b = scaffold->node.bounds.toFloat();
        SkPaint paint;
        paint.setColor (SkColorSetARGB (255, 20, 20, 20));
        canvas->drawRect (SkRect::MakeWH (b.getWidth(), b.getHeight()), paint);
        paint.setColor (colour);
        canvas->drawRect (SkRect::MakeXYWH (1.0f, 1.0f, b.getWidth() - 2.0f, b.getHeight() - 2.0f), paint);
        paints.fetch_add (1);
    }
    SkColor colour;
    std::atomic<int> paints { 0 };
};

struct Panel : LMXComponent
{
    explicit Panel (SkColor c) : painter (std::make_shared<PanelPainter> (scaffold.get(), c)) { setPainter (painter); }
    std::shared_ptr<PanelPainter> painter;
};

class FrameInJuceWindow : public qvr_test::JuceGuiTest
{
protected:
    static constexpr int kWidth = 240, kHeight = 160;

    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;

        editor.setBounds (0, 0, kWidth, kHeight);
        background.setBounds (0, 0, kWidth, kHeight);
        knob.setBounds (20, 20, 60, 40);
        glass.setBounds (100, 60, 100, 80);
        glass.setAlpha (0.5f);
        inGlass.setBounds (10, 10, 30, 30);
        glass.addAndMakeVisible (inGlass);
        background.addAndMakeVisible (knob);
        background.addAndMakeVisible (glass);
        editor.addAndMakeVisible (background);

        window = std::make_unique<qvr_test::JuceGLWindow> (kWidth, kHeight, qvr_test::JuceGLWindow::Callbacks {
            [this] { compositor = std::make_unique<LMXGLCompositor>(); },
            [this] (int w, int h) {
                const auto& nodes = handOver.read();
                LMXRenderTarget windowTarget (LMXRenderTarget::Wrapped { 0 }, static_cast<float> (w), static_cast<float> (h));
                compositor->pushRenderTarget (&windowTarget);
                glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
                glClear (GL_COLOR_BUFFER_BIT);
                composeRenderNodes (nodes, compositor.get());
                compositor->popRenderTarget();
            },
            [this] {
                compositor->releaseGLResources();
                compositor.reset();
            } });
        if (! window->waitForFrames (2))
            GTEST_SKIP() << "JUCE's OpenGL context rendered no frame on this display";
    }

    void TearDown() override
    {
        window.reset();
        qvr_test::JuceGuiTest::TearDown();
    }

    /** The editor timer's part of a frame. */
    void publishFrame()
    {
        handOver.staging.clear();
        QVRChecked<Rectangle<float>> noClip;
        collectRenderNodes (handOver.staging, editor, noClip);
        handOver.publish();
    }

    /** Publishes, lets the render thread take the list, and reads a later frame back. */
    qvr_test::Pixels frame()
    {
        publishFrame();
        EXPECT_TRUE (window->waitForFrames (2));
        return window->readNextFrame();
    }

    static void expectColour (const qvr_test::Pixels& p, int x, int y, std::array<int, 3> rgb, const char* what)
    {
        ASSERT_GT (p.width, x);
        ASSERT_GT (p.height, y);
        const auto c = p.at (x, y);
        EXPECT_NEAR (c.r, rgb[0], 2) << what << " at " << x << ", " << y;
        EXPECT_NEAR (c.g, rgb[1], 2) << what << " at " << x << ", " << y;
        EXPECT_NEAR (c.b, rgb[2], 2) << what << " at " << x << ", " << y;
    }

    Component editor;
    Panel background { SkColorSetARGB (255, 240, 240, 240) };
    Panel knob { SkColorSetARGB (255, 38, 198, 214) };
    Panel glass { SkColorSetARGB (255, 0, 200, 0) };
    Panel inGlass { SkColorSetARGB (255, 200, 0, 0) };
    QVRDataMover<std::vector<LMXRenderNode>> handOver;
    std::unique_ptr<LMXGLCompositor> compositor;
    std::unique_ptr<qvr_test::JuceGLWindow> window;
};

TEST_F (FrameInJuceWindow, ComposedNodesAppearInTheWindow)
{
    const auto pixels = frame();
    ASSERT_EQ (pixels.width, kWidth) << "rendering scale 1 under Xvfb";
    qvr_test::writeScreenshot ("render_nodes_juce_window", pixels);

    expectColour (pixels, 5, 5, { 240, 240, 240 }, "background");
    expectColour (pixels, 0, 0, { 20, 20, 20 }, "background frame, top-left: not flipped");
    expectColour (pixels, 21, 21, { 38, 198, 214 }, "knob");
    expectColour (pixels, 20, 20, { 20, 20, 20 }, "knob frame");
    expectColour (pixels, 150, 120, { 120, 220, 120 }, "glass at half opacity over the background");
    expectColour (pixels, 115, 75, { 220, 120, 120 }, "child inside the glass layer");
    expectColour (pixels, 239, 159, { 20, 20, 20 }, "background frame, bottom-right");
}

TEST_F (FrameInJuceWindow, MovesHidingAndDestroyedComponentsFollowTheHandedOverList)
{
    frame();
    const int knobPaints = knob.painter->paints.load();

    knob.setTopLeftPosition (40, 90);
    auto pixels = frame();
    expectColour (pixels, 41, 91, { 38, 198, 214 }, "moved knob");
    expectColour (pixels, 21, 21, { 240, 240, 240 }, "where the knob was");
    qvr_test::writeScreenshot ("render_nodes_juce_window_moved", pixels);

    // The move is drawn with the old texture; it is painted again only after it has rested.
    window->waitForFrames (6);
    EXPECT_EQ (knob.painter->paints.load(), knobPaints + 1);

    glass.setVisible (false);
    pixels = frame();
    expectColour (pixels, 150, 120, { 240, 240, 240 }, "hidden glass");

    // A component destroyed on the message thread: the lists handed over keep its Scaffold,
    // and the render thread draws it, until newer lists without it replace them.
    std::weak_ptr<LMXScaffold> gone;
    {
        Panel temporary (SkColorSetARGB (255, 255, 0, 255));
        temporary.setBounds (180, 10, 40, 40);
        background.addAndMakeVisible (temporary);
        gone = temporary.scaffold;
        pixels = frame();
        expectColour (pixels, 190, 20, { 255, 0, 255 }, "temporary panel");
    }
    pixels = frame();
    expectColour (pixels, 190, 20, { 240, 240, 240 }, "destroyed panel");
    // The hand-over's three slots keep the last lists until later frames overwrite them.
    EXPECT_TRUE (qvr_test::waitUntil (
        [&] {
            publishFrame();
            return gone.expired();
        },
        10.0))
        << "the Scaffold goes once no list names it any more";
}
} // namespace
