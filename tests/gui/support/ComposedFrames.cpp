/*
 * Renders a component tree off screen through the compositor and returns the picture. Each frame
 * collects the render nodes afresh, composes them over a cleared backdrop in framebuffer 0 of a
 * GLHarness context, and reads the pixels back, the last frame's being kept.
 */
#include "ComposedFrames.h"

#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gui/toolkit/LMXGLCompositor.h"
#include "gui/toolkit/LMXRenderNodes.h"

namespace qvr_test
{
Pixels composeFrames (juce::Component& window, int width, int height, float displayScale, float windowScale, int frames,
                      float backdropGrey, const std::function<void()>& beforeEachFrame)
{
    using namespace juce;

    auto gl = GLHarness::create (width, height);
    if (gl == nullptr)
        return {};

    LMXGLCompositor compositor;
    compositor.displayScale = displayScale;
    compositor.windowScale = windowScale;

    Pixels pixels;
    for (int f = 0; f < frames; ++f)
    {
        // Runs before the nodes are collected, so that this frame already shows what it changes.
        if (beforeEachFrame)
            beforeEachFrame();

        std::vector<LMXRenderNode> nodes;
        QVRChecked<Rectangle<float>> noClip;
        collectRenderNodes (nodes, window, noClip);

        LMXRenderTarget target (LMXRenderTarget::Wrapped { 0 }, (float) width, (float) height);
        compositor.pushRenderTarget (&target);
        glClearColor (backdropGrey, backdropGrey, backdropGrey, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        composeRenderNodes (nodes, &compositor);
        compositor.popRenderTarget();
        pixels = gl->readPixels();
    }
    EXPECT_EQ (GLHarness::takeError(), 0u);
    // The harness was created before the compositor and still holds the context here, which
    // releasing GL objects needs.
    compositor.releaseGLResources();
    return pixels;
}
} // namespace qvr_test
