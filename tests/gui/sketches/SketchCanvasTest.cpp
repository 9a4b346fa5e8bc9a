// The element canvases on a real OpenGL context (Mesa under Xvfb): where a canvas sits in
// physical pixels, pixels reaching its texture, whole sketches composited into the frame in
// both drawing modes, the GPU cache limit, the per-element time budget, and what a failing
// element or an impossible texture does to the frame.

#include <cmath>

#include <gtest/gtest.h>

// Has to come before the GL headers, which declare the later functions only if it is already
// defined when they are read.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "SketchTestSupport.h"
#include "gui/sketches/SkiaCanvasWithBackingTexture.h"
#include "gui/toolkit/LMXGLCompositor.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/effects/SkGradientShader.h"
#include "platform/skia/effects/SkImageFilters.h"
#include "product/QVRProductConstants.h"
#include "support/GLHarness.h"
#include "support/ManualClock.h"
#include "support/Screenshot.h"

namespace
{
using namespace sketch_test;
using qvr_test::GLHarness;
using qvr_test::Pixels;

// Reads level 0 of a texture back as RGBA bytes in the order the rows are stored. The context must
// be current, and the sizes noted in the texture must be the real ones: GL writes the whole level,
// whatever the size of the buffer.
std::vector<uint8_t> readTexture (const LMXTexture& texture)
{
    std::vector<uint8_t> pixels ((size_t) texture.width * (size_t) texture.height * 4);
    GLint previous = 0;
    // The binding is put back afterwards, so that reading a texture leaves the GL state under test
    // as it was.
    glGetIntegerv (GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture (GL_TEXTURE_2D, texture.textureId);
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glGetTexImage (GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture (GL_TEXTURE_2D, (GLuint) previous);
    return pixels;
}

// Runs each test in both drawing modes: true draws on the GPU, false in memory with an upload.
class SketchCanvas : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // Twice the editor's 622 x 346 units, so render scale times window scale may be at most 2
        // in frame().
        gl = GLHarness::create (1244, 692);
        if (gl == nullptr)
            GTEST_SKIP() << "no OpenGL 3.3 context on this display";
    }

    void TearDown() override
    {
        // TearDown runs even when SetUp skipped the test, and then there is no context to ask.
        if (gl != nullptr)
        {
            // A GL error left behind by anything in the test body fails the test, even when the
            // pixels came out right.
            EXPECT_EQ (GLHarness::takeError(), (uint32_t) GL_NO_ERROR);
        }
    }

    bool gpu() const { return GetParam(); }

    /** One frame of a sketch into the harness's framebuffer at a scale: clear to black, prepare,
        draw; the pixels of the frame's w x h corner. */
    Pixels frame (LMXSketchAbstract& sketch, float renderScale, bool rebuilt = true, float windowScale = 1.0f,
                  std::array<float, 3> clear = { 0.0f, 0.0f, 0.0f })
    {
        // Both scales multiply: 622 x 346 at a render scale of 1 and a window scale of 2 is 1244 x
        // 692 pixels.
        const int w = (int) std::lround (622 * renderScale * windowScale), h = (int) std::lround (346 * renderScale * windowScale);
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        glViewport (0, 0, w, h);
        glClearColor (clear[0], clear[1], clear[2], 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glDisable (GL_BLEND); // whatever the frame before left

        const LMXSketchGLContext context { true, renderScale, windowScale };
        // Elements are drawn into their own textures first; renderFrame then lays those textures
        // over the cleared frame.
        sketch.prepareFrame (context, rebuilt);
        sketch.renderFrame (context, nullptr, INT_MIN, INT_MAX);

        // The viewport is the framebuffer's bottom-left corner; rows come top row first.
        Pixels all = gl->readPixels();
        // The frame sits at the bottom of the framebuffer while the rows read back start at the
        // top. At scale 1 that means passing over 692 - 346 = 346 rows.
        const int firstRow = all.height - h;
        Pixels corner;
        corner.width = w;
        corner.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    corner.rgba.push_back (all.rgba[(size_t) (((firstRow + y) * all.width + x) * 4 + c)]);
        return corner;
    }

    // Compares exactly, which holds for opaque colours; blended ones need a tolerance for
    // rounding.
    static void expectColour (const Pixels& p, int x, int y, std::array<int, 3> rgb)
    {
        const auto c = p.at (x, y);
        EXPECT_EQ (c.r, rgb[0]) << "red at " << x << ", " << y;
        EXPECT_EQ (c.g, rgb[1]) << "green at " << x << ", " << y;
        EXPECT_EQ (c.b, rgb[2]) << "blue at " << x << ", " << y;
    }

    // Outlives the locals of a test body, so sketches and canvases declared there are destroyed
    // while the context still exists.
    std::unique_ptr<GLHarness> gl;
};

//==============================================================================
TEST_P (SketchCanvas, ACanvasSitsOnWholePixelsAndKeepsTheFraction)
{
    // Wraps the GL context that is current now; in raster mode the canvas is handed none.
    sk_sp<GrDirectContext> context = gpu() ? GrDirectContext::MakeGL() : nullptr;
    struct Case
    {
        float scale;
        int32_t number;
        // The origin is a whole pixel. The width and height are in pixels too, but they include
        // the fraction cut off the origin; the texture sizes are these rounded up.
        float x, y, width, height;
        int textureWidth, textureHeight;
    };
    // For the third row 250 x 1.25 = 312.5, so the canvas starts at 312 and keeps 0.5. Its width
    // is that 0.5 plus 78.75, or 79.25, which needs 80 texture pixels. Without the fraction the
    // element would sit half a pixel off.
    const Case cases[] = {
        { 2.0f, 1, 500, 72, 252, 112, 252, 112 },     // "GR History" 250, 36, 126 x 56
        { 1.5f, 4, 666, 81, 81, 96, 81, 96 },         // "Sidebar" 444, 54, 54 x 64
        { 1.25f, 2, 312, 115, 79.25f, 185, 80, 185 }, // "Sidechain Meter": origin 312.5 keeps 0.5
        { 1.0f, 3, 376, 36, 64, 204, 64, 204 },       // "Output Level" unscaled
    };

    for (const auto& c : cases)
    {
        SkiaCanvasWithBackingTexture canvas (gpu());
        const LMXLayoutRect area = getSketchInfo (c.number).area;
        canvas.remakeResources (area, c.scale, context, 0);
        ASSERT_TRUE (canvas.isValid()) << c.number;
        EXPECT_FLOAT_EQ (canvas.x, c.x) << c.number;
        EXPECT_FLOAT_EQ (canvas.y, c.y) << c.number;
        EXPECT_FLOAT_EQ (canvas.width, c.width) << c.number;
        EXPECT_FLOAT_EQ (canvas.height, c.height) << c.number;
        EXPECT_EQ (canvas.texture->width, c.textureWidth) << c.number;
        EXPECT_EQ (canvas.texture->height, c.textureHeight) << c.number;
        EXPECT_FLOAT_EQ (canvas.texture->drawPosition[0], c.x) << c.number;
        EXPECT_FLOAT_EQ (canvas.texture->drawPosition[1], c.y) << c.number;

        // The element draws in editor units from its own corner.
        const SkMatrix m = canvas.getCanvas()->getTotalMatrix();
        const SkPoint origin = m.mapXY (0, 0);
        const SkPoint corner = m.mapXY (area.width, area.height);
        // The cut-off fraction returns as an offset in the matrix: 0 for the whole origins, 0.5
        // across for "Sidechain Meter". The far corner then falls exactly on the canvas's width
        // and height.
        EXPECT_FLOAT_EQ (origin.x(), area.x * c.scale - c.x) << c.number;
        EXPECT_FLOAT_EQ (origin.y(), area.y * c.scale - c.y) << c.number;
        EXPECT_FLOAT_EQ (corner.x(), c.width) << c.number;
        EXPECT_FLOAT_EQ (corner.y(), c.height) << c.number;

        canvas.releaseResources();
        EXPECT_FALSE (canvas.isValid());
        EXPECT_EQ (canvas.texture, nullptr);
    }
}

TEST_P (SketchCanvas, PixelsReachTheTextureWhenFlushed)
{
    sk_sp<GrDirectContext> context = gpu() ? GrDirectContext::MakeGL() : nullptr;
    SkiaCanvasWithBackingTexture canvas (gpu());
    canvas.remakeResources (getSketchInfo (4).area, 1.0f, context, 0);
    ASSERT_TRUE (canvas.isValid());

    // The contents of a new texture are undefined, so the part left unpainted has to be cleared
    // before it can be checked.
    canvas.getCanvas()->clear (SK_ColorTRANSPARENT);
    SkPaint paint;
    // Three different channel values, so that exchanged channels or a changed middle value would
    // be noticed.
    paint.setColor (SkColorSetARGB (255, 255, 128, 0));
    canvas.getCanvas()->drawRect (SkRect::MakeWH (54, 32), paint);

    // Until this call the drawing may exist only in memory or in Skia's queue; the texture may be
    // read only after it.
    canvas.flushToTexture();
    const auto pixels = readTexture (*canvas.texture);
    // The row length of 54 holds because at scale 1 the canvas is exactly as wide as the element.
    // The paint covers rows 0 to 31, so (53, 31) is its last pixel and row 40 lies clear of it.
    const auto at = [&pixels] (int x, int y) { return &pixels[(size_t) ((y * 54 + x) * 4)]; };
    EXPECT_EQ (at (0, 0)[0], 255) << "top row first";
    EXPECT_EQ (at (0, 0)[1], 128);
    EXPECT_EQ (at (0, 0)[3], 255);
    EXPECT_EQ (at (53, 31)[0], 255);
    EXPECT_EQ (at (0, 40)[3], 0) << "the lower half stays transparent";
}

TEST_P (SketchCanvas, EachElementLandsAtItsPlaceInTheFrame)
{
    TestSketch sketch ({ 622, 346, gpu() });
    auto history = sketch.add (std::make_shared<TestElement> (1, false, std::vector<SkColor> { SK_ColorRED }));
    auto sidebar = sketch.add (std::make_shared<TestElement> (4, false, std::vector<SkColor> { SK_ColorBLUE }));
    // Taken before the first frame, since drawing and compositing both bind things of their own
    // and must put back what they found.
    const auto before = GLHarness::bindings();

    for (const float scale : { 1.0f, 2.0f })
    {
        const Pixels p = frame (sketch, scale);
        const auto s = [scale] (float v) { return (int) std::lround (v * scale); };
        // The probes lie just inside and just outside the borders. Element 1 spans 250 to 376
        // across, so at scale 1 pixels 251 and 374 are red while 248 and 377 stay black; a shift
        // of a few pixels would show.
        expectColour (p, s (251), s (37), { 255, 0, 0 });
        expectColour (p, s (375) - 1, s (91) - 1, { 255, 0, 0 });
        expectColour (p, s (249) - 1, s (37), { 0, 0, 0 });
        expectColour (p, s (376) + 1, s (60), { 0, 0, 0 });
        expectColour (p, s (445), s (55), { 0, 0, 255 });
        expectColour (p, s (497), s (117), { 0, 0, 255 });
        expectColour (p, s (10), s (10), { 0, 0, 0 });
        EXPECT_FLOAT_EQ (sketch.renderScale, scale);
        // The mode and the scale are part of the name, so that one run does not overwrite the
        // picture of another.
        qvr_test::writeScreenshot (std::string ("sketch-canvas-") + (gpu() ? "gpu" : "raster") + "-x" + std::to_string ((int) scale), p);
    }
    EXPECT_EQ (GLHarness::bindings(), before) << "the caller's bindings are kept";

    // The window scale multiplies the display scale.
    const Pixels p = frame (sketch, 1.0f, true, 2.0f);
    expectColour (p, 502, 74, { 255, 0, 0 });
    EXPECT_FLOAT_EQ (sketch.renderScale, 2.0f);

    if (gpu())
    {
        ASSERT_NE (sketch.getGPUContext(), nullptr);
        // 64 shifted by 20 is 67108864 bytes, or 64 MiB.
        EXPECT_EQ (sketch.getGPUContext()->getResourceCacheLimit(), size_t (64) << 20);
    }
    else
    {
        EXPECT_EQ (sketch.getGPUContext(), nullptr);
    }
    // Called while the context is current. The element keeps its canvas object; only the texture
    // in it is gone.
    sketch.releaseGPUState();
    EXPECT_EQ (sketch.getCompositor(), nullptr);
    EXPECT_EQ (history->canvas->texture, nullptr);
}

TEST_P (SketchCanvas, TranslucentElementsAreLaidOverTheFrame)
{
    TestSketch sketch ({ 622, 346, gpu() });
    sketch.add (std::make_shared<TestElement> (4, false, std::vector<SkColor> { SkColorSetARGB (128, 255, 0, 0) }));
    const Pixels p = frame (sketch, 1.0f, true, 1.0f, { 0.0f, 0.0f, 1.0f });
    const auto c = p.at (470, 80);
    // Alpha 128 of 255 gives 128 of red and leaves 255 - 128 = 127 of the blue. The tolerance of 1
    // allows for rounding in either mode.
    EXPECT_NEAR (c.r, 128, 1);
    EXPECT_EQ (c.g, 0);
    EXPECT_NEAR (c.b, 127, 1) << "half of the blue beneath shows through";
    expectColour (p, 10, 10, { 0, 0, 255 });
}

TEST_P (SketchCanvas, ARedrawnElementShowsItsNewPixels)
{
    // In raster mode each drawing is uploaded; on the GPU it is flushed into the texture.
    TestSketch sketch ({ 622, 346, gpu() });
    // Captured by reference, so a new value changes what the next drawing paints without telling
    // the element anything.
    SkColor colour = SK_ColorRED;
    auto sidebar = sketch.add (std::make_shared<TestElement> (4, false, std::vector<SkColor> {}));
    sidebar->setLayerDrawFunction (0, [&colour] (SkCanvas* canvas)
    {
        SkPaint paint;
        paint.setColor (colour);
        canvas->drawRect (SkRect::MakeWH (54, 64), paint);
    });
    // Makes the element due in each frame; the later frames pass false for "rebuilt", so this flag
    // is the only thing that asks for a redraw.
    sidebar->redrawEveryFrame = true;

    expectColour (frame (sketch, 1.0f), 470, 80, { 255, 0, 0 });
    colour = SK_ColorGREEN;
    expectColour (frame (sketch, 1.0f, false), 470, 80, { 0, 255, 0 });
    // The paint would now be blue, so green in the last frame proves that the draw function was
    // not called again.
    colour = SK_ColorBLUE;
    sidebar->redrawEveryFrame = false;
    // Clean: the last texture is composited again.
    expectColour (frame (sketch, 1.0f, false), 470, 80, { 0, 255, 0 });
}

// The average draw time decides whether an element is drawn. A skipped frame still multiplies it
// by 0.7356422, which is what lets a slow element come back.
TEST_P (SketchCanvas, ASlowElementSitsAFrameOutUntilItsAverageDecays)
{
    // Never advanced here, so every drawing seems to take no time and the averages follow from the
    // decay alone.
    qvr_test::ManualClock clock;
    TestSketch sketch ({ 622, 346, gpu() });
    sketch.setDrawClock (clock);
    auto sidebar = sketch.add (std::make_shared<TestElement> (4, false, std::vector<SkColor> { SK_ColorBLUE }));
    sidebar->redrawEveryFrame = true;

    frame (sketch, 1.0f);
    ASSERT_EQ (sidebar->layerDraws, 1);

    // 5.0 is above the budget. After the skipped frame the average is about 3.68, below it, so the
    // element is drawn in the frame after; that drawing adds nothing and leaves about 2.71.
    sidebar->averageDrawTime = 5.0f;
    frame (sketch, 1.0f, false);
    EXPECT_EQ (sidebar->layerDraws, 1) << "skipped";
    EXPECT_NEAR (sidebar->averageDrawTime, 5.0f * 0.7356422f, 1.0e-5f);

    const Pixels p = frame (sketch, 1.0f, false);
    EXPECT_EQ (sidebar->layerDraws, 2) << "drawn again once below a quarter frame";
    EXPECT_NEAR (sidebar->averageDrawTime, 5.0f * 0.7356422f * 0.7356422f, 1.0e-5f) << "no time passed on this clock";
    expectColour (p, 470, 80, { 0, 0, 255 });
}

TEST_P (SketchCanvas, ASlowElementIsStillDrawnIntoACanvasMadeAnew)
{
    // Sitting a frame out keeps the last picture on screen; a canvas made anew (here for a new
    // scale) holds no picture yet, and its texture's contents are undefined until drawn.
    qvr_test::ManualClock clock;
    TestSketch sketch ({ 622, 346, gpu() });
    sketch.setDrawClock (clock);
    auto sidebar = sketch.add (std::make_shared<TestElement> (4, false, std::vector<SkColor> { SK_ColorBLUE }));

    frame (sketch, 1.0f);
    ASSERT_EQ (sidebar->layerDraws, 1);
    sidebar->averageDrawTime = 5.0f;

    // A new scale means a new canvas, and that overrides the budget. At scale 2 the probe (470,
    // 80) becomes (940, 160).
    const Pixels p = frame (sketch, 2.0f);
    EXPECT_EQ (sidebar->layerDraws, 2) << "drawn into the new canvas despite the slow average";
    expectColour (p, 940, 160, { 0, 0, 255 });
    EXPECT_NEAR (sidebar->averageDrawTime, 5.0f * 0.7356422f, 1.0e-5f) << "the drawing counts towards the average";

    // Once the canvas holds a picture the budget applies again.
    sidebar->averageDrawTime = 5.0f;
    // Makes the element due for drawing. Without it the count would stay at 2 merely because the
    // element is clean, and the check would say nothing about the budget.
    sidebar->redrawEveryFrame = true;
    frame (sketch, 2.0f, false);
    EXPECT_EQ (sidebar->layerDraws, 2) << "skipped";
}

TEST_P (SketchCanvas, AnElementThatThrowsIsLeftOutAndTheFrameGoesOn)
{
    TestSketch sketch ({ 622, 346, gpu() });
    auto history = sketch.add (std::make_shared<TestElement> (1, false, std::vector<SkColor> { SK_ColorRED }));
    auto sidebar = sketch.add (std::make_shared<TestElement> (4, false, std::vector<SkColor> { SK_ColorBLUE }));
    // The exception comes in the middle of drawing, while the element's own render target may
    // still be bound, so the bindings are compared after the frame.
    history->throwWhenDrawn = true;
    const auto before = GLHarness::bindings();

    Pixels p;
    EXPECT_NO_THROW (p = frame (sketch, 1.0f));
    // Holds element numbers, not indices: "history" is 1 here although it was added first.
    EXPECT_EQ (sketch.getFailedElements(), (std::set<int32_t> { 1 }));
    expectColour (p, 300, 60, { 0, 0, 0 });
    expectColour (p, 470, 80, { 0, 0, 255 });
    EXPECT_EQ (GLHarness::bindings(), before) << "the render target was popped";

    // From now on the element counts as hidden.
    EXPECT_NO_THROW (p = frame (sketch, 1.0f, false));
    EXPECT_FALSE (history->visible);
    // The count still includes the one attempt that threw; a second try in the later frame would
    // have made it 2.
    EXPECT_EQ (history->layerDraws, 1);
    expectColour (p, 470, 80, { 0, 0, 255 });
}

TEST_P (SketchCanvas, ACanvasTooLargeForATextureDrawsNothingAndIsTriedAgain)
{
    TestSketch sketch ({ 622, 346, gpu() });
    auto output = sketch.add (std::make_shared<TestElement> (3, false, std::vector<SkColor> { SK_ColorRED }));

    // An ordinary frame comes first because it creates the compositor that knows the texture
    // limit.
    frame (sketch, 1.0f);
    ASSERT_EQ (output->layerDraws, 1);
    const int32_t limit = sketch.getCompositor()->maxTextureSize;
    ASSERT_GT (limit, 0);

    // "Output Level" is 204 units high: at this scale it needs a texture half again as high as
    // the context allows. Nothing is made and nothing drawn, and no frame fails.
    const float tooLarge = 1.5f * (float) limit / 204.0f;
    // Called directly and not through frame(), which would look for a corner far larger than the
    // framebuffer.
    const LMXSketchGLContext context { true, tooLarge, 1.0f };
    // The second round passes false for "rebuilt": the element must stay pending by itself,
    // without being told again to start over.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NO_THROW (sketch.prepareFrame (context, i == 0));
        EXPECT_NO_THROW (sketch.renderFrame (context, nullptr, INT_MIN, INT_MAX));
        ASSERT_NE (output->canvas, nullptr);
        EXPECT_FALSE (output->canvas->isValid());
        EXPECT_EQ (output->canvas->texture, nullptr);
        EXPECT_TRUE (output->canvas->pixels.empty());
        EXPECT_EQ (output->layerDraws, 1);
        EXPECT_TRUE (output->needsRedraw) << "waiting to be drawn";
    }
    // One frame before and two at the impossible scale: an element's frames are counted even when
    // nothing can be drawn.
    EXPECT_EQ (output->frames, 3) << "the element's frames went on";

    const Pixels p = frame (sketch, 1.0f);
    EXPECT_EQ (output->layerDraws, 2) << "drawn as soon as a texture can be had";
    expectColour (p, 400, 100, { 255, 0, 0 });
}

TEST_P (SketchCanvas, RasterOnlyLayersStayOffTheGPU)
{
    TestSketch sketch ({ 622, 346, gpu() });
    auto sidebar = sketch.add (std::make_shared<TestElement> (4, false, std::vector<SkColor> { SK_ColorRED, SK_ColorBLUE }));
    // Set before the first frame, in which the layers' surfaces are made.
    sidebar->getLayers()[1].surfaceMode = QVRSketch::SkiaDrawLayer::kRasterOnly;
    frame (sketch, 1.0f);

    ASSERT_NE (sidebar->getLayers()[0].surface, nullptr);
    ASSERT_NE (sidebar->getLayers()[1].surface, nullptr);
    // Skia surfaces have a recording context only when they live on the GPU, so in raster mode
    // both layers report none.
    EXPECT_EQ (sidebar->getLayers()[0].surface->recordingContext() != nullptr, gpu());
    EXPECT_EQ (sidebar->getLayers()[1].surface->recordingContext(), nullptr);
}

TEST_P (SketchCanvas, PureRedStaysRedOnEveryWayIntoTheFrame)
{
    // Pixels cross byte orders on the way: paint colours into a layer, a layer onto the element's
    // canvas (whose layers may be BGRA on the GPU and RGBA in memory), the canvas into its texture
    // and the texture into the frame. Red and blue exchanged anywhere shows as blue here.
    enum class Fill { solid, gradient, shadow };
    struct Case
    {
        const char* name;
        Fill fill;
        bool rasterOnlyLayer;
        bool inactive;
        int red; // what the frame shows over black
    };
    // The fills reach the pixels by different paths: paint colour, shader and image filter. Each
    // is tried with and without a raster-only layer, since the layer's byte order may then differ
    // from the canvas's.
    const Case cases[] = {
        { "solid paint", Fill::solid, false, false, 255 },
        { "solid paint, raster-only layer", Fill::solid, true, false, 255 },
        { "gradient", Fill::gradient, false, false, 255 },
        { "gradient, raster-only layer", Fill::gradient, true, false, 255 },
        { "shadow of a layer", Fill::shadow, false, false, 255 },
        { "shadow, raster-only layer", Fill::shadow, true, false, 255 },
        { "inactive look", Fill::solid, false, true, 102 }, // alpha 102 of 255 over black
        { "inactive look, raster-only layer", Fill::solid, true, true, 102 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new sketch for each row, so that no surface or canvas made for one combination is
        // reused in the next.
        TestSketch sketch ({ 622, 346, gpu() });
        auto sidebar = sketch.add (std::make_shared<TestElement> (4, false, std::vector<SkColor> {}));
        const Fill fill = c.fill;
        sidebar->setLayerDrawFunction (0, [fill] (SkCanvas* canvas)
        {
            // The function may be called without a canvas and then has nothing to paint.
            if (canvas == nullptr)
                return;
            const SkRect whole = SkRect::MakeWH (54, 64);
            SkPaint paint;
            paint.setColor (SK_ColorRED);
            if (fill == Fill::gradient)
            {
                const SkPoint points[2] = { { 0, 0 }, { 54, 0 } };
                // Red at both ends gives a flat red that still goes through the shader and not
                // through the paint's own colour.
                const SkColor colours[2] = { SK_ColorRED, SK_ColorRED };
                paint.setShader (SkGradientShader::MakeLinear (points, colours, nullptr, 2, SkTileMode::kClamp));
            }
            if (fill == Fill::shadow)
            {
                // Only the left half is painted; the right half is its unblurred red shadow.
                SkPaint layerPaint;
                layerPaint.setImageFilter (SkImageFilters::DropShadow (27, 0, 0, 0, SK_ColorRED));
                // The filter is applied to the whole layer when it is restored, which casts the
                // shadow 27 units to the right of what was painted.
                canvas->saveLayer (nullptr, &layerPaint);
                // The source is green, so any red in the frame can only come from the shadow's own
                // colour.
                paint.setColor (SK_ColorGREEN);
                canvas->drawRect (SkRect::MakeWH (27, 64), paint);
                canvas->restore();
                return;
            }
            canvas->drawRect (whole, paint);
        });
        if (c.rasterOnlyLayer)
            sidebar->getLayers()[0].surfaceMode = QVRSketch::SkiaDrawLayer::kRasterOnly;
        sidebar->setInactive (c.inactive);

        for (const float scale : { 1.0f, 2.0f })
        {
            const Pixels p = frame (sketch, scale);
            // The shadow is probed at 488 - 444 = 44 units, within the right half where only the
            // shadow falls; the other fills near the middle at 27. Both scales are tried because
            // each makes a canvas of its own.
            const int x = (int) std::lround ((c.fill == Fill::shadow ? 488 : 471) * scale), y = (int) std::lround (86 * scale);
            const auto px = p.at (x, y);
            EXPECT_NEAR (px.r, c.red, 1) << "scale " << scale;
            // Green and blue must be exactly zero, while red may be off by 1: blending over black
            // can round red, but it cannot create another channel.
            EXPECT_EQ (px.g, 0) << "scale " << scale;
            EXPECT_EQ (px.b, 0) << "scale " << scale;
        }
    }
}

// Each test appears twice in the results, ending in "Raster" or "GPU", so a failure names its
// mode.
INSTANTIATE_TEST_SUITE_P (DrawingModes, SketchCanvas, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? std::string ("GPU") : std::string ("Raster"); });
} // namespace
