// Render nodes on a real OpenGL context: texture sizes, sub-pixel placement, layers for
// translucent subtrees, repaint decisions (dirty, clip, moves and rest), the composed
// picture, and failures that stay inside their node.

#include "gui/toolkit/LMXGLCompositor.h"
#include "gui/toolkit/LMXRenderNodes.h"

#include "support/GLHarness.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"

#include <gtest/gtest.h>

// Has to stand before the GL header, which declares the prototypes of extension functions only
// when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <new>
#include <stdexcept>

namespace
{
using juce::LMXScaffold;
using qvr_test::GLHarness;
using qvr_test::Pixels;

constexpr int kWidth = 160, kHeight = 120;

/** Fills the node's bounds with one colour and remembers how it was asked to paint. */
struct FillPainter : juce::LMXPainterBase
{
    FillPainter (LMXScaffold* s, SkColor c) : LMXPainterBase (1, s), colour (c) {}

    void paint (SkCanvas* canvas) override
    {
        // Counted before the throw, so a failed attempt counts as a paint too.
        ++paints;
        // Kept so that a test can read the scale and the sub-pixel shift the canvas was given.
        matrix = canvas->getTotalMatrix();
        if (throwing == 1)
            throw std::runtime_error ("painter failed");
        if (throwing == 2)
            throw std::bad_alloc();
        SkPaint paint;
        paint.setColor (colour);
        // Only the size is used: the canvas already has its origin at the node's corner, so adding
        // the bounds' position would shift the fill.
        const auto bounds = scaffold->node.bounds;
        canvas->drawRect (SkRect::MakeWH (static_cast<float> (bounds.getWidth()), static_cast<float> (bounds.getHeight())), paint);
    }

    SkColor colour;
    int paints = 0;
    // Chooses how paint() ends: 0 draws, 1 throws std::runtime_error and 2 throws std::bad_alloc.
    // The two have no common base below std::exception, so both are tried.
    int throwing = 0;
    SkMatrix matrix;
};

/** A Scaffold with a fill painter. */
struct TestNode
{
    // The scaffold has to be declared before the painter, because members are initialised in that
    // order and the painter takes the raw scaffold pointer.
    explicit TestNode (SkColor colour = SK_ColorRED)
        : scaffold (std::make_shared<LMXScaffold> (juce::LMXLookAndFeelLink {})),
          painter (std::make_shared<FillPainter> (scaffold.get(), colour))
    {
        scaffold->painter.store (painter);
    }

    /** The node for this frame: bounds in the parent, position in the editor. */
    LMXRenderNode at (juce::Rectangle<int> bounds, juce::Point<float> position, float opacity = 1.0f,
                      std::vector<LMXRenderNode> children = {}) const
    {
        LMXRenderNode node;
        node.scaffold = scaffold;
        node.properties.bounds = bounds;
        node.properties.position = position;
        node.properties.opacity = opacity;
        // The clip is in the node's own coordinates and covers the whole node, so by default
        // nothing is cut off. A test that wants a smaller visible part changes it afterwards.
        node.properties.clip = juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (bounds.getWidth()),
                                                       static_cast<float> (bounds.getHeight()));
        node.properties.children = std::move (children);
        return node;
    }

    // The scaffold refers to its texture and layer weakly, so these give null once the owner has
    // let go. A result that is kept holds the object alive, which matters in tests that expect it
    // to go.
    std::shared_ptr<LMXTexture> texture() const { return scaffold->texture.lock(); }
    std::shared_ptr<LMXRenderTarget> layer() const { return scaffold->renderTarget.lock(); }

    std::shared_ptr<LMXScaffold> scaffold;
    std::shared_ptr<FillPainter> painter;
};

class RenderNodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gl = GLHarness::create (kWidth, kHeight);
        // GTEST_SKIP returns from SetUp, so the compositor stays null; TearDown still runs and
        // leaves early on the missing context.
        if (gl == nullptr)
            GTEST_SKIP() << "no OpenGL context: " << GLHarness::lastFailure;
        compositor = std::make_unique<LMXGLCompositor>();
    }

    void TearDown() override
    {
        if (gl == nullptr)
            return;
        // Errors are read before the release, so one that shows here was raised while the test
        // ran. The release itself needs the context, which is still alive as gl is a member.
        EXPECT_EQ (GLHarness::takeError(), static_cast<uint32_t> (GL_NO_ERROR));
        compositor->releaseGLResources();
    }

    /** One editor frame of the list over a grey window; returns the window's pixels. */
    Pixels frame (const std::vector<LMXRenderNode>& nodes)
    {
        // Framebuffer 0 is the context's own, the one read back at the end. The target lives on
        // the stack, so it has to be popped before this function returns.
        LMXRenderTarget window (LMXRenderTarget::Wrapped { 0 }, kWidth, kHeight);
        compositor->pushRenderTarget (&window);
        glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        // composeRenderNodes has to contain the failures of single nodes, so an exception that
        // gets out of it fails the test.
        EXPECT_NO_THROW (composeRenderNodes (nodes, compositor.get()));
        compositor->popRenderTarget();
        return gl->readPixels();
    }

    static void expectColour (const Pixels& p, int x, int y, std::array<int, 3> rgb, int tolerance = 1,
                              const char* what = "")
    {
        const auto c = p.at (x, y);
        EXPECT_NEAR (c.r, rgb[0], tolerance) << "red at " << x << ", " << y << " " << what;
        EXPECT_NEAR (c.g, rgb[1], tolerance) << "green at " << x << ", " << y << " " << what;
        EXPECT_NEAR (c.b, rgb[2], tolerance) << "blue at " << x << ", " << y << " " << what;
    }

    // The clear colour of frame(): 0.2 times 255 is 51.
    static constexpr std::array<int, 3> kGrey { 51, 51, 51 };

    std::unique_ptr<GLHarness> gl;
    std::unique_ptr<LMXGLCompositor> compositor;
};

TEST_F (RenderNodes, TextureIsOnePixelLargerThanTheScaledSizeEachWay)
{
    // The bounds times both scales, rounded up, plus one pixel of room for a sub-pixel shift. For
    // 33 by 7 at 1.5 that is 49.5 by 10.5, then 50 by 11, then 51 by 12.
    const struct
    {
        int w, h;
        float displayScale, windowScale;
        int textureWidth, textureHeight;
    } cases[] = {
        { 100, 40, 2.0f, 1.0f, 201, 81 }, { 100, 40, 1.0f, 2.0f, 201, 81 }, { 100, 40, 1.0f, 1.0f, 101, 41 },
        { 33, 7, 1.5f, 1.0f, 51, 12 },    { 100, 40, 1.0f, 1.25f, 126, 51 },
    };
    for (const auto& c : cases)
    {
        TestNode node;
        compositor->displayScale = c.displayScale;
        compositor->windowScale = c.windowScale;
        frame ({ node.at ({ 0, 0, c.w, c.h }, {}) });
        const auto texture = node.texture();
        ASSERT_NE (texture, nullptr);
        EXPECT_EQ (texture->width, c.textureWidth) << c.w << " x " << c.h << " at " << c.displayScale << " x " << c.windowScale;
        EXPECT_EQ (texture->height, c.textureHeight);
        // Four bytes a pixel without padding: 201 by 81 takes 65124 bytes.
        EXPECT_EQ (node.scaffold->pixels.size(), static_cast<uint32_t> (c.textureWidth * c.textureHeight * 4));
        EXPECT_EQ (node.scaffold->surface->width(), c.textureWidth);
        EXPECT_EQ (node.scaffold->appliedScale, c.displayScale * c.windowScale);
        EXPECT_EQ (node.painter->paints, 1);
    }
}

TEST_F (RenderNodes, ZeroWidthGetsNoTextureUntilItGrows)
{
    TestNode node;
    frame ({ node.at ({ 0, 0, 0, 20 }, { 10.0f, 10.0f }) });
    EXPECT_EQ (node.texture(), nullptr);
    EXPECT_EQ (node.scaffold->surface, nullptr);
    EXPECT_EQ (node.painter->paints, 0);

    const auto pixels = frame ({ node.at ({ 0, 0, 30, 20 }, { 10.0f, 10.0f }) });
    ASSERT_NE (node.texture(), nullptr);
    EXPECT_EQ (node.painter->paints, 1);
    expectColour (pixels, 10, 10, { 255, 0, 0 });
    // The last pixel of the node, which covers x 10 to 39 and y 10 to 29. The texture is a pixel
    // wider, but the column at 40 stays transparent and shows the grey.
    expectColour (pixels, 39, 29, { 255, 0, 0 });
    expectColour (pixels, 40, 10, kGrey);

    // Shrinking to nothing lets the texture go at the frame's end.
    std::weak_ptr<LMXTexture> old = node.texture();
    frame ({ node.at ({ 0, 0, 30, 0 }, { 10.0f, 10.0f }) });
    EXPECT_TRUE (old.expired());
}

TEST_F (RenderNodes, SubPixelPositionGoesIntoTheCanvasAndTheTextureSitsOnWholePixels)
{
    // Device position (10.25, 20.75) from editor units times the display scale.
    const struct
    {
        // Both cases land on the same device pixel: 5.125 times 2 is 10.25 and 10.375 times 2 is
        // 20.75.
        float displayScale;
        juce::Point<float> position;
    } cases[] = { { 1.0f, { 10.25f, 20.75f } }, { 2.0f, { 5.125f, 10.375f } } };
    for (const auto& c : cases)
    {
        TestNode node;
        compositor->displayScale = c.displayScale;
        compositor->windowScale = 1.0f;
        frame ({ node.at ({ 0, 0, 20, 10 }, c.position) });
        const auto texture = node.texture();
        ASSERT_NE (texture, nullptr);
        // The whole part of 10.25 places the texture and the rest, 0.25, becomes the canvas
        // translation. The texture then copies pixel for pixel without blurring.
        EXPECT_EQ (texture->drawPosition[0], 10.0f);
        EXPECT_EQ (texture->drawPosition[1], 20.0f);
        EXPECT_FLOAT_EQ (node.painter->matrix.getTranslateX(), 0.25f);
        EXPECT_FLOAT_EQ (node.painter->matrix.getTranslateY(), 0.75f);
        EXPECT_FLOAT_EQ (node.painter->matrix.getScaleX(), c.displayScale);
        EXPECT_TRUE (node.scaffold->paintedOffset.isValid());
    }
}

TEST_F (RenderNodes, LayerExistsExactlyWhileOpacityIsBelowOne)
{
    TestNode node;
    frame ({ node.at ({ 0, 0, 20, 20 }, { 5.0f, 5.0f }) });
    EXPECT_EQ (node.layer(), nullptr);

    frame ({ node.at ({ 0, 0, 20, 20 }, { 5.0f, 5.0f }, 0.5f) });
    // A strong reference on purpose: it keeps the object past the frame that drops the layer, so
    // that its framebuffer id can be read afterwards.
    const auto layer = node.layer();
    ASSERT_NE (layer, nullptr);
    ASSERT_NE (layer->colourTexture, nullptr);
    EXPECT_EQ (layer->colourTexture->extraAlpha, 0.5f);
    // The layer is as wide as the node's texture, including the extra pixel.
    EXPECT_EQ (layer->colourTexture->width, node.texture()->width);
    std::weak_ptr<LMXRenderTarget> watch = layer;

    frame ({ node.at ({ 0, 0, 20, 20 }, { 5.0f, 5.0f }, 1.0f) });
    EXPECT_EQ (node.layer(), nullptr);
    EXPECT_NE (watch.lock(), nullptr) << "our reference keeps the object, released already";
    EXPECT_EQ (watch.lock()->framebufferId, 0u) << "released at the end of the frame that dropped it";
}

TEST_F (RenderNodes, MovingWithoutChangeDrawsTheOldTextureAndRepaintsOnTheThirdQuietFrame)
{
    TestNode node;
    const juce::Rectangle<int> bounds { 0, 0, 20, 10 };
    // Painted at a whole position, so the painted offset is 0 and the expected draw positions of
    // the drag equal the node's own.
    frame ({ node.at (bounds, { 10.0f, 10.0f }) });
    ASSERT_EQ (node.painter->paints, 1);

    // Ten frames of dragging: no paint, the texture follows at the painted sub-pixel phase.
    for (int i = 1; i <= 10; ++i)
    {
        // Moves 3 units a frame from x 13 to 40. The y of 10.5 stays a fraction in the draw
        // position, because the old picture is moved and not painted again.
        const juce::Point<float> at (10.0f + 3.0f * static_cast<float> (i), 10.5f);
        frame ({ node.at (bounds, at) });
        EXPECT_EQ (node.painter->paints, 1) << "frame " << i << " of the drag";
        EXPECT_EQ (node.scaffold->framesSinceMove, 1);
        EXPECT_EQ (node.texture()->drawPosition[0], at.x);
        EXPECT_EQ (node.texture()->drawPosition[1], at.y) << "minus the painted offset (0)";
    }

    // At rest: two quiet frames count, the third paints.
    const juce::Point<float> rest (40.0f, 10.5f);
    // The drag ended at this position, so this is already the first quiet frame and takes the
    // counter from 1 to 2.
    frame ({ node.at (bounds, rest) });
    EXPECT_EQ (node.scaffold->framesSinceMove, 2);
    frame ({ node.at (bounds, rest) });
    EXPECT_EQ (node.scaffold->framesSinceMove, 3);
    EXPECT_EQ (node.painter->paints, 1);
    // The counter has reached 3, so this frame paints. The half pixel moves from the draw position
    // into the canvas, which puts the texture back on the whole pixel 10.
    frame ({ node.at (bounds, rest) });
    EXPECT_EQ (node.painter->paints, 2);
    EXPECT_EQ (node.scaffold->framesSinceMove, 0);
    EXPECT_FLOAT_EQ (node.painter->matrix.getTranslateY(), 0.5f);
    EXPECT_EQ (node.texture()->drawPosition[1], 10.0f);

    frame ({ node.at (bounds, rest) });
    EXPECT_EQ (node.painter->paints, 2) << "resting and clean: no paint";
}

TEST_F (RenderNodes, DirtyOrClipChangeRepaintsButColoursAloneDoNot)
{
    TestNode node;
    auto n = node.at ({ 0, 0, 20, 10 }, { 0.0f, 0.0f });
    frame ({ n });
    ASSERT_EQ (node.painter->paints, 1);

    node.scaffold->setColour (5, 0xFF00FF00);
    frame ({ n });
    EXPECT_EQ (node.painter->paints, 1) << "setColour does not mark dirty";

    // The colour set above needs this mark as well before the painter runs again.
    node.scaffold->markDirty();
    frame ({ n });
    EXPECT_EQ (node.painter->paints, 2);

    n.properties.clip = { 0.0f, 0.0f, 10.0f, 10.0f };
    frame ({ n });
    EXPECT_EQ (node.painter->paints, 3) << "a new visible part repaints";
}

TEST_F (RenderNodes, ChildrenAddedOrRemovedMarkTheParentChanged)
{
    TestNode container, first, second;
    const auto firstNode = first.at ({ 0, 0, 5, 5 }, {});
    const auto secondNode = second.at ({ 0, 0, 5, 5 }, {});

    applyRenderNode (*container.scaffold, container.at ({ 0, 0, 20, 20 }, {}, 0.5f, { firstNode }).properties);
    // Cleared by hand, as this test applies the properties without composing a frame. Otherwise
    // the mark left by the first apply would hide what the second one does.
    container.scaffold->changed = false;
    applyRenderNode (*container.scaffold, container.at ({ 0, 0, 20, 20 }, {}, 0.5f, { firstNode }).properties);
    EXPECT_FALSE (container.scaffold->changed) << "same children";

    applyRenderNode (*container.scaffold, container.at ({ 0, 0, 20, 20 }, {}, 0.5f, { firstNode, secondNode }).properties);
    EXPECT_TRUE (container.scaffold->changed) << "one added";
    container.scaffold->changed = false;
    // The container goes from two children to one, and the one left was there before, so the
    // removal of the first is what marks it.
    applyRenderNode (*container.scaffold, container.at ({ 0, 0, 20, 20 }, {}, 0.5f, { secondNode }).properties);
    EXPECT_TRUE (container.scaffold->changed) << "same count would not do: a different one";
    EXPECT_EQ (container.scaffold->node.children.size(), 1u);
    EXPECT_EQ (second.scaffold->node.bounds.getWidth(), 5) << "children are applied to their own Scaffolds";

    first.scaffold->changed = false;
    second.scaffold->changed = true;
    container.scaffold->changed = false;
    // The container itself is unmarked; the answer comes from its remaining child, the second
    // node.
    EXPECT_TRUE (subtreeNeedsRedraw (*container.scaffold));
    second.scaffold->changed = false;
    // The first node is no longer part of this subtree, so with the second cleared nothing asks
    // for a redraw.
    EXPECT_FALSE (subtreeNeedsRedraw (*container.scaffold));
}

TEST_F (RenderNodes, ComposedFrameShowsParentsChildrenAndTranslucentLayers)
{
    TestNode panel (SK_ColorWHITE), inset (SK_ColorBLUE), glass (SK_ColorGREEN), dot (SK_ColorRED), badge (SK_ColorBLACK);

    // A white panel with a blue inset; a green half-transparent glass over the panel's edge
    // holding a red dot; a black badge that a later sibling draws over nothing.
    const std::vector<LMXRenderNode> nodes {
        panel.at ({ 10, 10, 100, 80 }, { 10.0f, 10.0f }, 1.0f, { inset.at ({ 10, 10, 30, 20 }, { 20.0f, 20.0f }) }),
        glass.at ({ 80, 50, 60, 40 }, { 80.0f, 50.0f }, 0.5f, { dot.at ({ 10, 10, 10, 10 }, { 90.0f, 60.0f }) }),
        badge.at ({ 140, 100, 10, 10 }, { 140.0f, 100.0f }),
    };
    auto pixels = frame (nodes);
    qvr_test::writeScreenshot ("render_nodes_composed", pixels);

    expectColour (pixels, 15, 15, { 255, 255, 255 });
    // The child sits at 10, 10 in the panel and the panel at 10, 10 in the window, so its corner
    // is at 20, 20. A picture turned upside down would not show blue there.
    expectColour (pixels, 20, 20, { 0, 0, 255 }, 1, "the child's top-left corner: not flipped");
    expectColour (pixels, 49, 39, { 0, 0, 255 });
    expectColour (pixels, 50, 40, { 255, 255, 255 });
    expectColour (pixels, 5, 5, kGrey);
    // Half green over white, half green over the grey window; the dot is inside the layer.
    expectColour (pixels, 85, 55, { 127, 255, 127 }, 2);
    // The panel ends at x 110, so here the glass lies over the grey: half of 51 is 25 for red and
    // blue, and 127.5 plus 25.5 gives 153 for green.
    expectColour (pixels, 130, 55, { 25, 153, 25 }, 2);
    // The dot covers the green inside the layer before the layer is blended once at 0.5, so red
    // over white gives 255, 127, 127. With opacity applied to each node on its own, green would
    // show through.
    expectColour (pixels, 92, 62, { 255, 127, 127 }, 2);
    expectColour (pixels, 90, 60, { 255, 127, 127 }, 2);
    // One pixel left of the dot's edge, where the glass shows alone, so a child shifted by a pixel
    // is noticed.
    expectColour (pixels, 89, 60, { 127, 255, 127 }, 2);
    expectColour (pixels, 145, 105, { 0, 0, 0 });

    // A second frame with nothing changed looks the same, painting nothing again.
    const int paintsBefore = panel.painter->paints + glass.painter->paints + dot.painter->paints;
    // The same list is composed again. The textures from the first frame are reused, and the
    // colours have to match without a paint.
    pixels = frame (nodes);
    EXPECT_EQ (panel.painter->paints + glass.painter->paints + dot.painter->paints, paintsBefore);
    expectColour (pixels, 92, 62, { 255, 127, 127 }, 2);
    expectColour (pixels, 20, 20, { 0, 0, 255 });
}

TEST_F (RenderNodes, ThrowingPainterLeavesItsNodeOutAndTheOthersIn)
{
    // One pass for each way paint() can throw.
    for (const int how : { 1, 2 })
    {
        TestNode before (SK_ColorRED), failing (SK_ColorGREEN), after (SK_ColorBLUE);
        failing.painter->throwing = how;
        const std::vector<LMXRenderNode> nodes {
            before.at ({ 0, 0, 20, 20 }, { 10.0f, 10.0f }),
            failing.at ({ 0, 0, 20, 20 }, { 40.0f, 10.0f }),
            after.at ({ 0, 0, 20, 20 }, { 70.0f, 10.0f }),
        };
        auto pixels = frame (nodes);
        expectColour (pixels, 15, 15, { 255, 0, 0 });
        expectColour (pixels, 45, 15, kGrey, 1, "the failing node draws nothing");
        expectColour (pixels, 75, 15, { 0, 0, 255 });
        EXPECT_TRUE (failing.scaffold->dirty.load()) << "it is tried again next frame";

        // The node is not marked dirty here and its properties stay the same, so it can only
        // appear if the failed paint left it dirty.
        failing.painter->throwing = 0;
        pixels = frame (nodes);
        expectColour (pixels, 45, 15, { 0, 255, 0 });
    }
}

TEST_F (RenderNodes, NodeTooLargeForATextureIsSkippedAndTheOthersDrawn)
{
    TestNode small (SK_ColorRED), huge (SK_ColorGREEN), sibling (SK_ColorBLUE);
    const std::vector<LMXRenderNode> nodes {
        small.at ({ 0, 0, 20, 20 }, { 10.0f, 10.0f }),
        huge.at ({ 0, 0, 200000, 200000 }, { 0.0f, 0.0f }, 1.0f, { sibling.at ({ 0, 0, 20, 20 }, { 70.0f, 10.0f }) }),
    };
    const auto pixels = frame (nodes);
    EXPECT_EQ (huge.texture(), nullptr);
    // No pixel buffer may be reserved for the refused size: at four bytes a pixel, 200000 by
    // 200000 would take 160 GB.
    EXPECT_EQ (huge.scaffold->pixels.size(), 0u);
    EXPECT_EQ (huge.painter->paints, 0);
    expectColour (pixels, 15, 15, { 255, 0, 0 });
    expectColour (pixels, 75, 15, { 0, 0, 255 }, 1, "its children still draw");
    expectColour (pixels, 45, 45, kGrey);

    // Back to a sane size, it draws again.
    const auto recovered = frame ({ huge.at ({ 0, 0, 20, 20 }, { 40.0f, 40.0f }) });
    expectColour (recovered, 45, 45, { 0, 255, 0 });
}

TEST_F (RenderNodes, NullCompositorDoesNothing)
{
    TestNode node;
    const auto n = node.at ({ 0, 0, 10, 10 }, {});
    EXPECT_NO_THROW (composeRenderNodes ({ n }, nullptr));
    // The two steps are also called directly, so each has to accept a null compositor by itself
    // and not rely on composeRenderNodes to stop first.
    prepareRenderNodes (*node.scaffold, nullptr);
    compositeRenderNode (*node.scaffold, nullptr);
    EXPECT_EQ (node.texture(), nullptr);
    EXPECT_EQ (node.painter->paints, 0);
}
} // namespace
