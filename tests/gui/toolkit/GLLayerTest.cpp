// The OpenGL layer on a real context (Mesa under Xvfb): where quads land, the flip of
// framebuffer textures, premultiplied opacity, render-target stacks, the bindings kept for the
// caller, and GPU objects released only at a frame's end.

#include "gui/toolkit/LMXGLCompositor.h"

#include "support/GLHarness.h"

#include <gtest/gtest.h>

// Has to stand before the GL headers: glext.h declares functions such as glGenFramebuffers only
// when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using qvr_test::GLHarness;
using qvr_test::Pixels;

// Side of the square window in pixels, and also its viewport height, so y positions convert to
// bottom-up rows as 100 - y.
constexpr int kSize = 100;

// Gives every test a GL context and compositor of its own. Tests make tracked textures with solid,
// draw them inside frame and check the returned pixels, whose row 0 is the top of the window.
class GLLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gl = GLHarness::create (kSize, kSize);
        // The skip returns from SetUp at once, so compositor stays null and no test body runs.
        if (gl == nullptr)
            GTEST_SKIP() << "no OpenGL context: " << GLHarness::lastFailure;
        compositor = std::make_unique<LMXGLCompositor>();
    }

    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when there is neither a context to ask for
        // errors nor a compositor to release.
        if (gl == nullptr)
            return;
        // Read before the release, so an error reported here was raised by the test itself. This
        // also makes every test fail on a GL error it did not look for.
        EXPECT_EQ (GLHarness::takeError(), static_cast<uint32_t> (GL_NO_ERROR));
        // Needs the context that gl still holds. One test has already released by now, so a
        // repeated call must do no harm.
        compositor->releaseGLResources();
    }

    /** A texture of one premultiplied colour, rows [splitRow, height) in a second colour. */
    std::shared_ptr<LMXTexture> solid (int w, int h, std::array<uint8_t, 4> rgba, int splitRow = -1,
                                       std::array<uint8_t, 4> lower = {})
    {
        auto texture = std::make_shared<LMXTexture> (w, h);
        std::vector<uint8_t> pixels (static_cast<size_t> (w * h) * 4);
        // Rows are filled from the top, four bytes per pixel: at width 10, pixel 2, 1 starts at
        // byte 48. A negative splitRow leaves the whole texture in the first colour.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    pixels[static_cast<size_t> ((y * w + x) * 4 + c)] =
                        (splitRow >= 0 && y >= splitRow) ? lower[static_cast<size_t> (c)] : rgba[static_cast<size_t> (c)];
        texture->upload (pixels.data(), 0.0f, 0.0f);
        // The compositor takes a share of its own, so the texture lives on when a test drops the
        // returned pointer, until a release is requested or everything is released.
        compositor->track (texture);
        return texture;
    }

    /** Pushes the window framebuffer, clears it, runs draw, pops; returns the pixels. */
    template <typename Draw>
    Pixels frame (Draw&& draw, std::array<float, 4> clear = { 0.0f, 0.0f, 0.0f, 1.0f })
    {
        // Wrapped 0 stands for the window's own framebuffer, which the target uses but did not
        // create.
        LMXRenderTarget window (LMXRenderTarget::Wrapped { 0 }, kSize, kSize);
        compositor->pushRenderTarget (&window);
        glClearColor (clear[0], clear[1], clear[2], clear[3]);
        glClear (GL_COLOR_BUFFER_BIT);
        glEnable (GL_BLEND);
        // Colours are premultiplied, so the source is added as it is and only the destination is
        // scaled by 1 - alpha. GL_SRC_ALPHA as the source factor would multiply by alpha twice.
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // A draw that pushes targets must pop them again; otherwise the pop below is not the
        // frame's last and requested releases do not happen.
        draw();
        compositor->popRenderTarget();
        return gl->readPixels();
    }

    static void expectColour (const Pixels& p, int x, int y, std::array<int, 4> expected, int tolerance = 0)
    {
        const auto c = p.at (x, y);
        EXPECT_NEAR (c.r, expected[0], tolerance) << "red at " << x << ", " << y;
        EXPECT_NEAR (c.g, expected[1], tolerance) << "green at " << x << ", " << y;
        EXPECT_NEAR (c.b, expected[2], tolerance) << "blue at " << x << ", " << y;
        EXPECT_NEAR (c.a, expected[3], tolerance) << "alpha at " << x << ", " << y;
    }

    // Members are destroyed in reverse order, so declaring the context first makes it outlive the
    // compositor.
    std::unique_ptr<GLHarness> gl;
    std::unique_ptr<LMXGLCompositor> compositor;
};

TEST_F (GLLayer, QuadLandsAtItsTopLeftPositionWithLocInBottomUpPixels)
{
    auto texture = solid (20, 20, { 255, 0, 0, 255 });
    texture->drawPosition[0] = 5.0f;
    texture->drawPosition[1] = 10.0f;

    const auto pixels = frame ([&] { compositor->quad->drawTexture (*texture); });

    // Viewport height 100, y 10, height 20: the quad's top edge is 90 in bottom-up pixels.
    GLfloat loc[4] {};
    // A uniform keeps its value in the program after the draw, so it can be read back once the
    // frame is over. Entry 0 is the location of Loc.
    glGetUniformfv (compositor->quad->shader->program, compositor->quad->shader->uniformLocations[0], loc);
    EXPECT_FLOAT_EQ (loc[0], 5.0f);
    EXPECT_FLOAT_EQ (loc[1], 90.0f);
    EXPECT_FLOAT_EQ (loc[2], 20.0f);
    EXPECT_FLOAT_EQ (loc[3], 20.0f);

    // The probes sit on both sides of the edges. The quad covers x 5 to 24 and y 10 to 29, since 5
    // + 20 and 10 + 20 are already outside.
    const struct
    {
        int x, y;
        bool inside;
    } probes[] = { { 5, 10, true }, { 24, 29, true }, { 14, 20, true }, { 4, 10, false },
                   { 25, 10, false }, { 5, 9, false }, { 5, 30, false } };
    for (const auto& probe : probes)
        expectColour (pixels, probe.x, probe.y, probe.inside ? std::array<int, 4> { 255, 0, 0, 255 } : std::array<int, 4> { 0, 0, 0, 255 });

    qvr_test::writeScreenshot ("gl_layer_quad_position", pixels);
}

TEST_F (GLLayer, FirstUploadedRowIsTheTopEdgeUnlessFlipped)
{
    // Top half red, bottom half blue, as uploaded (first row first).
    auto texture = solid (10, 10, { 255, 0, 0, 255 }, 5, { 0, 0, 255, 255 });

    const auto upright = frame ([&] { compositor->quad->drawTexture (*texture); });
    expectColour (upright, 2, 1, { 255, 0, 0, 255 });
    expectColour (upright, 2, 8, { 0, 0, 255, 255 });

    // GL keeps the bottom row of a framebuffer texture first, the reverse of an upload, so layers
    // need this flag to come out upright. On an uploaded texture it swaps the halves.
    texture->flipVertically = true;
    const auto flipped = frame ([&] { compositor->quad->drawTexture (*texture); });
    expectColour (flipped, 2, 1, { 0, 0, 255, 255 });
    expectColour (flipped, 2, 8, { 255, 0, 0, 255 });
}

TEST_F (GLLayer, ExtraAlphaScalesPremultipliedColourOverTheBackground)
{
    // Half-transparent red (premultiplied 128, 0, 0, 128) at extra alpha 0.5 over opaque blue:
    // source 64, 0, 0, 64; destination keeps 1 - 64/255 of its blue.
    auto texture = solid (10, 10, { 128, 0, 0, 128 });
    texture->extraAlpha = 0.5f;
    const auto pixels = frame ([&] { compositor->quad->drawTexture (*texture); }, { 0.0f, 0.0f, 1.0f, 1.0f });
    // Blue becomes 255 * (1 - 64/255) = 191 and alpha 64 + 191 = 255. The tolerance of 2 leaves
    // room for rounding in the shader and the blend.
    expectColour (pixels, 5, 5, { 64, 0, 191, 255 }, 2);
}

TEST_F (GLLayer, LayerContentsComeBackUprightAtTheLayersPosition)
{
    // Positions are in window units even when the texture is drawn into a layer. The layer's
    // origin is subtracted, so green at 44, 36 lands at 4, 6 inside the layer at 40, 30.
    auto red = solid (8, 4, { 255, 0, 0, 255 });
    red->drawPosition[0] = 40.0f; // layer origin + 0, 0
    red->drawPosition[1] = 30.0f;
    auto green = solid (4, 4, { 0, 255, 0, 255 });
    green->drawPosition[0] = 44.0f;
    green->drawPosition[1] = 36.0f;

    auto layer = std::make_shared<LMXRenderTarget> (40.0f, 30.0f, 20.0f, 12.0f);
    compositor->track (layer);
    ASSERT_NE (layer->colourTexture, nullptr);
    EXPECT_TRUE (layer->colourTexture->flipVertically);

    const auto pixels = frame ([&] {
        compositor->pushRenderTarget (layer.get());
        // Cleared to transparent, so layer pixels that neither texture covers let the window
        // through.
        glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        compositor->quad->drawTexture (*red);
        compositor->quad->drawTexture (*green);
        compositor->popRenderTarget();
        // Drawn only after the pop: sampling a texture while it is attached to the bound
        // framebuffer is undefined in GL.
        compositor->quad->drawTexture (*layer->colourTexture);
    });

    expectColour (pixels, 40, 30, { 255, 0, 0, 255 });
    expectColour (pixels, 47, 33, { 255, 0, 0, 255 });
    expectColour (pixels, 44, 36, { 0, 255, 0, 255 });
    expectColour (pixels, 47, 39, { 0, 255, 0, 255 });
    // Transparent layer pixels show the window.
    expectColour (pixels, 40, 36, { 0, 0, 0, 255 });
    // Row 34 lies between red (30 to 33) and green (36 to 39). In an upside-down layer green would
    // fill rows 32 to 35, so this probe would catch a wrong flip.
    expectColour (pixels, 44, 34, { 0, 0, 0, 255 });
    qvr_test::writeScreenshot ("gl_layer_render_target", pixels);
}

TEST_F (GLLayer, FrameLeavesTheCallersFiveBindingsAsTheyWere)
{
    GLuint userArray = 0, userBuffers[2] {}, userTexture = 0;
    glGenVertexArrays (1, &userArray);
    glGenBuffers (2, userBuffers);
    glGenTextures (1, &userTexture);
    // The vertex array goes first because the element buffer binding is part of its state; bound
    // earlier, the buffer would belong to whichever array was current.
    glBindVertexArray (userArray);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, userBuffers[1]);
    glBindBuffer (GL_ARRAY_BUFFER, userBuffers[0]);
    glBindTexture (GL_TEXTURE_2D, userTexture);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    const auto before = GLHarness::bindings();

    // Everything that binds: new textures, a layer, uploads, draws, nested targets.
    auto texture = solid (6, 6, { 0, 0, 255, 255 });
    auto layer = std::make_shared<LMXRenderTarget> (10.0f, 10.0f, 30.0f, 30.0f);
    compositor->track (layer);
    // The new size makes attachTexture replace the colour texture, so creating and attaching one
    // outside a frame is covered as well.
    layer->size[0] = 31.0f;
    layer->attachTexture();
    frame ([&] {
        compositor->pushRenderTarget (layer.get());
        compositor->quad->drawTexture (*texture);
        compositor->popRenderTarget();
        compositor->quad->drawTexture (*layer->colourTexture);
    });

    EXPECT_EQ (GLHarness::bindings(), before);
    EXPECT_NE (before[0], 0) << "the fixture bound something to restore";

    glBindVertexArray (0);
    glDeleteVertexArrays (1, &userArray);
    glDeleteBuffers (2, userBuffers);
    glDeleteTextures (1, &userTexture);
}

TEST_F (GLLayer, StateSaverRestoresItsFiveBindingsAndOnlyThose)
{
    GLuint arrays[2] {}, buffers[4] {}, textures[2] {}, framebuffers[2] {};
    glGenVertexArrays (2, arrays);
    glGenBuffers (4, buffers);
    glGenTextures (2, textures);
    glGenFramebuffers (2, framebuffers);

    glBindVertexArray (arrays[0]);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBindBuffer (GL_ARRAY_BUFFER, buffers[0]);
    glBindTexture (GL_TEXTURE_2D, textures[0]);
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffers[0]);
    glActiveTexture (GL_TEXTURE0);
    const auto before = GLHarness::bindings();
    {
        // Restores in its destructor, so the block sets how long the changes last. Six values are
        // asked for and saved, but the active texture unit is only recorded.
        const LMXGLStateSaver saver { GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                                      GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_FRAMEBUFFER_BINDING, GL_ACTIVE_TEXTURE };
        EXPECT_EQ (saver.saved.size(), 6u);
        glBindVertexArray (arrays[1]);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, buffers[3]);
        glBindBuffer (GL_ARRAY_BUFFER, buffers[2]);
        glBindTexture (GL_TEXTURE_2D, textures[1]);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffers[1]);
        // Switched last, because a texture binding belongs to the active unit: the bind above has
        // to go to unit 0, where the saved one was made.
        glActiveTexture (GL_TEXTURE1);
    }
    EXPECT_EQ (GLHarness::bindings(), before);
    GLint active = 0;
    glGetIntegerv (GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ (active, GL_TEXTURE1) << "saved but not one of the five it restores";

    // The saver left unit 1 active, so the test selects unit 0 again itself before it cleans up.
    glActiveTexture (GL_TEXTURE0);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glBindVertexArray (0);
    glDeleteVertexArrays (2, arrays);
    glDeleteBuffers (4, buffers);
    glDeleteTextures (2, textures);
    glDeleteFramebuffers (2, framebuffers);
}

TEST_F (GLLayer, NullTargetsBindNothingButNeedTheirPop)
{
    auto layer = std::make_shared<LMXRenderTarget> (0.0f, 0.0f, 16.0f, 16.0f);
    compositor->track (layer);

    // A null target still takes a place on the stack. The stack grows to null, layer, null, and
    // three pops are needed to empty it.
    compositor->pushRenderTarget (nullptr);
    const auto atStart = GLHarness::bindings();
    compositor->pushRenderTarget (layer.get());
    EXPECT_EQ (GLHarness::bindings()[4], static_cast<int32_t> (layer->framebufferId));
    compositor->pushRenderTarget (nullptr);
    EXPECT_EQ (GLHarness::bindings()[4], static_cast<int32_t> (layer->framebufferId)) << "a null push binds nothing";
    EXPECT_EQ (compositor->targetStack.size(), 3u);

    compositor->popRenderTarget();
    EXPECT_EQ (GLHarness::bindings()[4], static_cast<int32_t> (layer->framebufferId));
    // Removes the layer and uncovers the first null entry. That entry names no framebuffer to go
    // back to, so the layer's stays bound.
    compositor->popRenderTarget();
    EXPECT_EQ (GLHarness::bindings()[4], static_cast<int32_t> (layer->framebufferId))
        << "popping back to a null entry rebinds nothing";
    // The pop that empties the stack ends the frame and puts back the caller's saved bindings, of
    // which the first two are compared here.
    compositor->popRenderTarget();
    EXPECT_TRUE (compositor->targetStack.empty());
    EXPECT_EQ (GLHarness::bindings()[0], atStart[0]);
    EXPECT_EQ (GLHarness::bindings()[1], atStart[1]);
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

TEST_F (GLLayer, ReleaseWaitsForTheFramesLastPop)
{
    auto kept = solid (4, 4, { 1, 2, 3, 255 });
    auto dropped = solid (4, 4, { 4, 5, 6, 255 });
    // Copied now, because releasing a texture sets its textureId to 0 and the name is needed
    // afterwards to ask GL about it.
    const GLuint droppedName = dropped->textureId;
    std::weak_ptr<LMXTexture> watch = dropped;
    // Drops the test's share only; the one the compositor took in solid keeps the texture alive
    // for watch to lock.
    dropped.reset();

    auto layer = std::make_shared<LMXRenderTarget> (0.0f, 0.0f, 8.0f, 8.0f);
    compositor->track (layer);
    LMXRenderTarget window (LMXRenderTarget::Wrapped { 0 }, kSize, kSize);

    compositor->pushRenderTarget (&window);
    compositor->pushRenderTarget (layer.get());
    {
        // The strong pointer is confined to this block. If it lived on, watch could not expire at
        // the last pop even though the compositor had let go.
        const auto held = watch.lock();
        ASSERT_NE (held, nullptr);
        // Only records the wish; the GL texture stays usable until the outermost pop, so the draw
        // that follows is valid.
        held->requestRelease();
        compositor->quad->drawTexture (*held); // still valid for drawing
    }
    compositor->popRenderTarget();
    EXPECT_FALSE (watch.expired()) << "an inner pop releases nothing";
    EXPECT_TRUE (glIsTexture (droppedName));

    compositor->popRenderTarget();
    EXPECT_TRUE (watch.expired()) << "the frame's last pop released it and dropped the compositor's reference";
    EXPECT_FALSE (glIsTexture (droppedName));
    EXPECT_NE (kept->textureId, 0u);
    // The dropped texture was tracked between these two, so taking it out must not disturb the
    // order of the rest.
    EXPECT_EQ (compositor->pendingReleases.size(), 2u) << "kept texture and layer, in order";
    EXPECT_EQ (compositor->pendingReleases[0], kept);
}

TEST_F (GLLayer, ReleaseRequestsFromAnotherThreadLandAtFrameEnds)
{
    // The message thread (here: a second thread) asks for releases while the render thread
    // draws frames; every object asked for goes at a frame's end, none before its request.
    std::vector<std::weak_ptr<LMXTexture>> textures;
    // The names are collected up front, since the objects will be gone when GL is asked whether
    // they still exist.
    std::vector<GLuint> names;
    for (int i = 0; i < 64; ++i)
    {
        auto t = solid (2, 2, { 0, 0, 0, 255 });
        textures.push_back (t);
        names.push_back (t->textureId);
    }

    std::atomic<int> requested { 0 };
    std::thread messageThread ([&] {
        for (auto& weak : textures)
        {
            // The context is current on the render thread only, so a request from here must make
            // no GL call; deleting the texture is left to the frame's end.
            if (const auto t = weak.lock())
                t->requestRelease();
            // Raised after the request, so once the render loop reads 64, every request has been
            // made.
            requested.fetch_add (1);
            std::this_thread::yield();
        }
    });

    LMXRenderTarget window (LMXRenderTarget::Wrapped { 0 }, kSize, kSize);
    while (requested.load() < static_cast<int> (textures.size()))
    {
        compositor->pushRenderTarget (&window);
        // A lock that fails means the texture went at an earlier frame's end. The others are still
        // drawn, including any whose request arrives during this very frame.
        for (const auto& weak : textures)
            if (const auto t = weak.lock())
                compositor->quad->drawTexture (*t);
        compositor->popRenderTarget();
    }
    messageThread.join();
    // One more empty frame: the last requests may have arrived after the loop's final pop had done
    // its releasing, and they need another frame's end to be carried out.
    compositor->pushRenderTarget (&window);
    compositor->popRenderTarget();

    EXPECT_TRUE (compositor->pendingReleases.empty());
    for (size_t i = 0; i < textures.size(); ++i)
    {
        EXPECT_TRUE (textures[i].expired());
        EXPECT_FALSE (glIsTexture (names[i]));
    }
}

TEST_F (GLLayer, ReattachingAResizedTargetReplacesItsColourTextureAtOnce)
{
    auto layer = std::make_shared<LMXRenderTarget> (7.0f, 9.0f, 10.7f, 5.2f);
    compositor->track (layer);
    ASSERT_NE (layer->colourTexture, nullptr);
    // Fractions are cut off, not rounded: 10.7 by 5.2 units give a texture of 10 by 5 pixels.
    EXPECT_EQ (layer->colourTexture->width, 10);
    EXPECT_EQ (layer->colourTexture->height, 5);
    const GLuint oldName = layer->colourTexture->textureId;

    layer->size[0] = 20.9f;
    layer->size[1] = 8.1f;
    // Changing size alone does nothing to the GPU objects; this call makes the new texture, here
    // 20 by 8 from 20.9 by 8.1, and attaches it.
    layer->attachTexture();
    EXPECT_FALSE (glIsTexture (oldName)) << "released at once, not at the frame's end";
    EXPECT_EQ (layer->colourTexture->width, 20);
    EXPECT_EQ (layer->colourTexture->height, 8);
    EXPECT_TRUE (layer->colourTexture->flipVertically);
    EXPECT_EQ (layer->colourTexture->drawPosition[0], 7.0f);
    EXPECT_EQ (layer->colourTexture->drawPosition[1], 9.0f);

    // A framebuffer whose attached texture was deleted without a replacement would not be
    // complete, so this checks that the new texture took its place.
    glBindFramebuffer (GL_FRAMEBUFFER, layer->framebufferId);
    EXPECT_EQ (glCheckFramebufferStatus (GL_FRAMEBUFFER), static_cast<GLenum> (GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer (GL_FRAMEBUFFER, 0);

    LMXRenderTarget wrapped (LMXRenderTarget::Wrapped { 0 }, 5.0f, 5.0f);
    wrapped.attachTexture();
    EXPECT_EQ (wrapped.colourTexture, nullptr) << "no framebuffer of its own: nothing to attach";
    // With nothing of its own to free, the call must pass without a GL error, which TearDown
    // checks.
    wrapped.release();
}

TEST_F (GLLayer, ReleasingGLResourcesReleasesEverythingAndTheQuadBuffers)
{
    auto texture = solid (4, 4, { 0, 0, 0, 255 });
    auto layer = std::make_shared<LMXRenderTarget> (0.0f, 0.0f, 8.0f, 8.0f);
    compositor->track (layer);
    // All names are copied before the release, which zeroes the ones kept in the objects.
    const GLuint textureName = texture->textureId;
    const GLuint framebufferName = layer->framebufferId;
    const GLuint program = compositor->quad->shader->program;

    compositor->releaseGLResources();
    EXPECT_TRUE (compositor->pendingReleases.empty());
    EXPECT_FALSE (glIsTexture (textureName));
    EXPECT_FALSE (glIsFramebuffer (framebufferName));
    EXPECT_EQ (compositor->quad->vertexArray, 0u);
    EXPECT_EQ (compositor->quad->vertexBuffer, 0u);
    EXPECT_EQ (compositor->quad->indexBuffer, 0u);
    EXPECT_TRUE (glIsProgram (program)) << "the program stays";
    // The test's pointer keeps the LMXTexture object alive, but its GPU texture is gone, and an id
    // of 0 shows that it no longer names one.
    EXPECT_EQ (texture->textureId, 0u);
    compositor->releaseGLResources(); // twice is harmless
}

TEST_F (GLLayer, ShaderCachesUniformLocationsAndKnowsAllFive)
{
    auto& shader = *compositor->quad->shader;
    // GL gives -1 for a uniform the linked program does not use, so 0 or more means that all five
    // are really active.
    for (int i = 0; i < 5; ++i)
        EXPECT_GE (shader.uniformLocations[i], 0) << "uniform " << i;
    EXPECT_EQ (shader.uniformLocation ("NoSuchUniform"), -1);
    // Looked up in the cache itself, because the return value alone cannot show whether a missing
    // name is remembered or asked for again each time.
    EXPECT_EQ (shader.locationCache.count ("NoSuchUniform"), 1u) << "-1 is cached too";
    EXPECT_EQ (shader.uniformLocation ("Loc"), shader.uniformLocations[0]);
}

// Runs without the fixture, so the lookup has to work with no GL context made by this test.
TEST (GLExtensions, LooksUpMissingEntryPointsAndKeepsOnesAlreadySet)
{
    LMXGLExtensions table;
    resolveGLExtensions (table);
    EXPECT_NE (table.glBlitFramebuffer, nullptr) << "the program links libGL, which exports it";
    EXPECT_NE (table.glTexImage2DMultisample, nullptr);

    LMXGLExtensions preset;
    // The plus turns the captureless lambda into an ordinary function pointer, which fits the
    // table entry and can be compared by address afterwards.
    const auto own = +[] (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t) {};
    preset.glBlitFramebuffer = own;
    // Must fill only the entries that are null; overwriting would replace a function the caller
    // had chosen.
    resolveGLExtensions (preset);
    EXPECT_EQ (preset.glBlitFramebuffer, own);
}
} // namespace
