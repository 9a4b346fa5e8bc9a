// The editor's OpenGL callbacks on JUCE's render thread: one frame draws the grey clear, the
// background layers (painted into an image only when they or the viewport changed), and every
// painter-drawn component of the render list the frame timer handed over.

#include "editor/LMXAudioProcessorEditor.h"

#include <chrono>

#include "gui/toolkit/LMXGPUObjects.h"
#include "gui/toolkit/LMXRenderNodes.h"

namespace juce
{
using namespace ::juce::gl;

namespace
{
LMXCPUUsage::Clock::time_point timePointOf (int64_t ns)
{
    return LMXCPUUsage::Clock::time_point (std::chrono::duration_cast<LMXCPUUsage::Clock::duration> (std::chrono::nanoseconds (ns)));
}
} // namespace

//==============================================================================
bool LMXAudioProcessorEditor::isSupportedGLVersion (int major, int minor) noexcept
{
    return major > 3 || (major == 3 && minor >= 2);
}

void LMXAudioProcessorEditor::paintComponentIntoImage (Component& component, Image& image, float scale)
{
    Graphics g (image);
    g.saveState();
    g.addTransform (AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    g.restoreState();
}

//==============================================================================
void LMXAudioProcessorEditor::newOpenGLContextCreated()
{
    releaseGLState();

    // The sketch's canvases are prepared again for the new context.
    {
        const std::lock_guard<std::recursive_mutex> lock (sketchHost.getMutex());
        if (auto* sketch = sketchHost.getSketch())
            sketch->renderScale = 0.0f;
    }

    // Releasing the meters made the host forget its registry: hand it the configuration again
    // at the next frame, so the meters of an editor whose context was made anew keep moving.
    resendRenderParams = true;

    resolveGLExtensions (glExtensions);

    compositor.reset();
    try
    {
        compositor = std::make_unique<LMXGLCompositor>();
        const float scale = windowScale.load();
        compositor->windowScale = scale;
        compositor->quad->scale = compositor->displayScale * scale;
    }
    catch (...)
    {
        // Without a compositor every frame draws only the clear and the backgrounds.
        compositor.reset();
    }

    layoutDirty.store (true);
    requestFrame();
}

void LMXAudioProcessorEditor::openGLContextClosing()
{
    releaseGLState();
    compositor.reset();
}

void LMXAudioProcessorEditor::releaseGLState()
{
    layoutImage = {};
    extraImage1 = {};
    extraImage2 = {};

    if (OpenGLContext::getCurrentContext() != nullptr)
    {
        if (multisampleTexture != 0)
            glDeleteTextures (1, &multisampleTexture);
        if (multisampleFramebuffer != 0)
            glDeleteFramebuffers (1, &multisampleFramebuffer);
        multisampleTexture = 0;
        multisampleFramebuffer = 0;
    }
    multisampleWidth = 0;
    multisampleHeight = 0;

    sketchHost.releaseMeters();

    if (compositor != nullptr)
        compositor->releaseGLResources();
}

//==============================================================================
void LMXAudioProcessorEditor::measureGpuStart()
{
    if (gpuUsage != nullptr)
        gpuUsage->begin (timePointOf (getClock().nowNs()));
}

void LMXAudioProcessorEditor::measureGpuEnd()
{
    // One frame's time in percent of a 60 Hz frame: the same rule as the DSP load over a
    // "block" of one sample at 60 Hz.
    if (gpuUsage != nullptr)
        gpuUsage->end (timePointOf (getClock().nowNs()), 1, 60.0);
}

void LMXAudioProcessorEditor::runRenderTasks()
{
    processor->renderFIFO.open();
    processor->renderFIFO.drain (this);
}

LMSketchAudioParams LMXAudioProcessorEditor::sketchParamsOf (const LMXAudioProcessor::AudioParamsForUI& p) noexcept
{
    LMSketchAudioParams s;
    s.internalBlockSize = static_cast<int32_t> (p.internalBlockSize);
    s.hostBlockSize = static_cast<int32_t> (p.hostBlockSize);
    s.internalSampleRate = p.internalSampleRate;
    s.hostSampleRate = p.hostSampleRate;
    s.numInputs = static_cast<int32_t> (p.numInputs);
    s.numOutputs = static_cast<int32_t> (p.numOutputs);
    s.latencySamples = p.latencySamples;
    s.inputLayout = p.inputLayout;
    s.outputLayout = p.outputLayout;
    return s;
}

LMSketchAudioParams LMXAudioProcessorEditor::defaultSketchParams() noexcept
{
    LMSketchAudioParams s;
    s.internalBlockSize = 256;
    s.hostBlockSize = 256;
    s.internalSampleRate = 48000.0;
    s.hostSampleRate = 48000.0;
    s.numInputs = 2;
    s.numOutputs = 2;
    s.latencySamples = 0;
    s.inputLayout = 1;
    s.outputLayout = 1;
    return s;
}

void LMXAudioProcessorEditor::updateSketchConfiguration()
{
    const auto* record = processor->renderAudioParams.read();
    if (record == nullptr && (! haveRenderParams || resendRenderParams))
        record = processor->renderAudioParams.getLastRead();
    resendRenderParams = false;

    if (record != nullptr)
    {
        haveRenderParams = true;
        sketchHost.rebuildSketch (record->meterMessaging, sketchParamsOf (*record));
    }

    // Without a configuration from the processor (nothing prepared yet) the meters still show,
    // empty, from the seventh frame on.
    if (sketchHost.hasSketch())
    {
        framesWithoutSketch = 0;
    }
    else if (framesWithoutSketch++ >= 6)
    {
        sketchHost.rebuildSketch ({}, defaultSketchParams());
    }

    if (sketchHost.getMeterRegistry() != nullptr)
        sketchHost.dispatchMeterData();
}

bool LMXAudioProcessorEditor::checkGLCapabilities()
{
    if (glState.load() == 2)
        return true;

    if (! openGLContext.isActive() || ! openGLContext.areShadersAvailable())
        return false;

    // The version as numbers: parsing the version text would depend on the process locale.
    GLint major = 0, minor = 0;
    glGetIntegerv (GL_MAJOR_VERSION, &major);
    glGetIntegerv (GL_MINOR_VERSION, &minor);
    glMajor.store (major);
    glMinor.store (minor);

    // For the diagnostics report, which names the graphics the editor draws with.
    if (const auto* renderer = reinterpret_cast<const char*> (glGetString (GL_RENDERER)))
    {
        const std::lock_guard<std::mutex> lock (glRendererLock);
        glRenderer = String::fromUTF8 (renderer);
    }
    return isSupportedGLVersion (major, minor);
}

bool LMXAudioProcessorEditor::repaintLayoutImage (int width, int height, float renderScale, float scale)
{
    lastViewportWidth = width;
    lastViewportHeight = height;
    lastRenderScale = renderScale;
    lastLayoutWindowScale = scale;

    if (layoutImage.isValid() && layoutImage.getWidth() == width && layoutImage.getHeight() == height)
        layoutImage.clear (layoutImage.getBounds());
    else
        layoutImage = Image (OpenGLImageType().create (Image::ARGB, width, height, true));

    if (! layoutImage.isValid())
        return false;

    {
        // JUCE makes its renderer for an OpenGL image here; an image that cannot take one
        // cannot be drawn into.
        auto context = layoutImage.createLowLevelContext();
        if (context == nullptr)
            return false;
    }

    const float s = scale * renderScale;
    paintComponentIntoImage (advancedLayout, layoutImage, s);
    paintComponentIntoImage (mainLayout, layoutImage, s);
    layoutPaints.fetch_add (1);

    // The sketch's canvases follow the new viewport and scale.
    sketchHost.setRebuilt();

    if (compositor != nullptr)
    {
        compositor->quad->viewportWidth = static_cast<uint32_t> (width);
        compositor->quad->viewportHeight = static_cast<uint32_t> (height);
    }
    return true;
}

void LMXAudioProcessorEditor::drawLayoutImage()
{
    auto* frameBuffer = OpenGLImageType::getFrameBufferFrom (layoutImage);
    if (frameBuffer == nullptr || frameBuffer->getTextureID() == 0)
        return;

    const auto w = layoutImage.getWidth();
    const auto h = layoutImage.getHeight();
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
    glBindTexture (GL_TEXTURE_2D, frameBuffer->getTextureID());
    openGLContext.copyTexture ({ 0, 0, w, h }, { 0, 0, w, h }, w, h, false);
    glBindTexture (GL_TEXTURE_2D, 0);
}

//==============================================================================
void LMXAudioProcessorEditor::renderOpenGL()
{
    // Real time for the frame's own duration, whatever clock drives the editor.
    const auto frameStart = std::chrono::steady_clock::now();
    lastRenderStart.exchange (getClock().nowNs());
    measureGpuStart();

    try
    {
        runRenderTasks();
        updateSketchConfiguration();

        if (! checkGLCapabilities())
        {
            glState.exchange (1);
            return;
        }

        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);
        const int w = viewport[2];
        const int h = viewport[3];

        // The scale comes with the render list: positions and sizes of one frame agree.
        const auto* frame = frames.read();
        if (frame == nullptr)
            frame = frames.getLastRead();
        const float scale = frame != nullptr ? frame->windowScale : windowScale.load();
        windowScaleForSketch.store (scale);
        const auto renderScale = static_cast<float> (openGLContext.getRenderingScale());
        if (compositor != nullptr)
        {
            compositor->displayScale = renderScale;
            compositor->windowScale = scale;
            compositor->quad->scale = renderScale * scale;
        }

        LMXRenderTarget windowTarget (LMXRenderTarget::Wrapped { 0 }, static_cast<float> (w), static_cast<float> (h));
        if (compositor != nullptr)
            compositor->pushRenderTarget (&windowTarget);

        struct PopAtEnd
        {
            LMXGLCompositor* compositor;
            ~PopAtEnd()
            {
                if (compositor != nullptr)
                    compositor->popRenderTarget();
            }
        } popAtEnd { compositor.get() };

        glEnable (GL_MULTISAMPLE);
        glClearColor (0.2f, 0.2f, 0.2f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        if (! layoutImage.isValid() || OpenGLImageType::getFrameBufferFrom (layoutImage) == nullptr)
            layoutDirty.store (true);

        const bool dirty = layoutDirty.exchange (false);
        if (dirty || w != lastViewportWidth || h != lastViewportHeight || renderScale != lastRenderScale
            || scale != lastLayoutWindowScale)
        {
            if (! repaintLayoutImage (w, h, renderScale, scale))
            {
                glState.exchange (1);
                return;
            }
        }

        // Not under a modal view, and not in the first frame that passes the checks.
        const bool drawSketch = ! modalViewer->isOpen() && glState.load() == 2;

        if (frame == nullptr)
            return;

        sketchHost.setPaneOffset (static_cast<float> (frame->kind));
        const auto sketchContext = LMXSketchGLContext::fromContext (&openGLContext, windowScaleForSketch.load());
        if (drawSketch)
            sketchHost.applyPendingState (sketchContext);

        drawLayoutImage();

        if (drawSketch)
        {
            sketchHost.renderSketch (sketchContext);
            sketchFrames.fetch_add (1);
        }

        glEnable (GL_BLEND);
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        // A ring is shown only once its record has come through with a render list.
        focusRingParent->showFrameTarget (frame->focus);

        // Premultiplied composition, and the usual blending again afterwards.
        composeRenderNodes (frame->renderList, compositor.get());

        // What this frame left unfinished asks for the next one: a component that moved is
        // painted again once it rests, without a sketch the default one is built after a few
        // frames, and the first frame draws no sketch.
        const bool firstFrame = glState.load() != 2;
        renderStillMoving.store (anyRenderNodeSettling (frame->renderList) || ! sketchHost.hasSketch() || firstFrame);

        glState.exchange (2);
        lastFrameDuration.store (std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - frameStart).count());
        renderedFrames.fetch_add (1);
    }
    catch (...)
    {
        // Nothing leaves the render callback; the next frame tries again.
        renderStillMoving.store (true);
    }

    measureGpuEnd();
}

} // namespace juce
