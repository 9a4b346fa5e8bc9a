/*
 * Shows a JUCE window whose OpenGL context repaints continuously and passes its rendering to the
 * caller's callbacks. The callbacks run on JUCE's render thread, while the window is created,
 * waited on and destroyed on the message thread. The two sides meet in an atomic frame count and
 * in a read request, which the render thread answers with a copy of the frame it has just drawn.
 */
#include "JuceGLWindow.h"

#include <mutex>

#include <juce_opengl/juce_opengl.h>

#include "GuiTestSupport.h"

namespace qvr_test
{
struct JuceGLWindow::Impl final : juce::Component, juce::OpenGLRenderer
{
    explicit Impl (Callbacks c) : callbacks (std::move (c)) {}

    void newOpenGLContextCreated() override
    {
        keepGLDriverLoaded();
        if (callbacks.contextCreated)
            callbacks.contextCreated();
    }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        // The component's size is in logical units and the framebuffer's in pixels: a width of 100
        // at a scale of 1.5 gives 150.
        const auto scale = context.getRenderingScale();
        const int w = juce::roundToInt (scale * getWidth());
        const int h = juce::roundToInt (scale * getHeight());

        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        glViewport (0, 0, w, h);
        if (callbacks.render)
            callbacks.render (w, h);

        // Read after the caller's rendering and within the same frame, while its pixels are still
        // in the framebuffer.
        if (readRequested.load())
        {
            Pixels pixels;
            pixels.width = w;
            pixels.height = h;
            pixels.rgba.resize (static_cast<size_t> (w) * static_cast<size_t> (h) * 4);
            std::vector<uint8_t> bottomUp (pixels.rgba.size());
            glPixelStorei (GL_PACK_ALIGNMENT, 4);
            glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
            const size_t row = static_cast<size_t> (w) * 4;
            for (int y = 0; y < h; ++y)
                std::copy_n (bottomUp.data() + static_cast<size_t> (h - 1 - y) * row,
                             row,
                             pixels.rgba.data() + static_cast<size_t> (y) * row);
            {
                const std::lock_guard<std::mutex> lock (readMutex);
                readBack = std::move (pixels);
            }
            // Cleared only after the pixels are stored, because the waiting thread takes the
            // cleared flag as the sign that they are ready.
            readRequested.store (false);
        }

        frames.fetch_add (1);
    }

    void openGLContextClosing() override
    {
        if (callbacks.contextClosing)
            callbacks.contextClosing();
    }

    Callbacks callbacks;
    juce::OpenGLContext context;
    std::atomic<int> frames { 0 };
    std::atomic<bool> readRequested { false };
    std::mutex readMutex;
    Pixels readBack;
};

JuceGLWindow::JuceGLWindow (int width, int height, Callbacks callbacks) : impl (std::make_unique<Impl> (std::move (callbacks)))
{
    ensureJuceGui();
    impl->setOpaque (true);
    impl->setSize (width, height);
    impl->context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    impl->context.setComponentPaintingEnabled (false);
    // Frames keep coming without repaint requests, which both waits below depend on.
    impl->context.setContinuousRepainting (true);
    impl->context.setRenderer (impl.get());
    impl->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    impl->setVisible (true);
    // Comes last: JUCE wants the version, the renderer and the painting mode set before the
    // context is attached.
    impl->context.attachTo (*impl);
}

JuceGLWindow::~JuceGLWindow()
{
    // Stops the rendering and closes the context while the callbacks and the component still
    // exist.
    impl->context.detach();
    impl->removeFromDesktop();
}

bool JuceGLWindow::waitForFrames (int n, double deadlineSeconds)
{
    // Counts from now: with 7 frames drawn and n = 3, the wait ends at 10.
    const int target = impl->frames.load() + n;
    return waitUntil ([this, target] { return impl->frames.load() >= target; }, deadlineSeconds);
}

Pixels JuceGLWindow::readNextFrame (double deadlineSeconds)
{
    impl->readRequested.store (true);
    if (! waitUntil ([this] { return ! impl->readRequested.load(); }, deadlineSeconds))
    {
        // Withdraws the request, so that no later frame does a read nobody waits for.
        impl->readRequested.store (false);
        return {};
    }
    const std::lock_guard<std::mutex> lock (impl->readMutex);
    return std::move (impl->readBack);
}

int JuceGLWindow::framesRendered() const noexcept { return impl->frames.load(); }

double JuceGLWindow::renderingScale() const { return impl->context.getRenderingScale(); }
} // namespace qvr_test
