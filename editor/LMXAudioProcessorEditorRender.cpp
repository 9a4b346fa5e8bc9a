// The editor's OpenGL callbacks on JUCE's render thread: one frame draws the grey clear, the
// background layers (painted into an image only when they or the viewport changed), and every
// painter-drawn component of the render list the frame timer handed over. And what the host's
// area shows until the first whole frame, arranged on the message thread.

#include "editor/LMXAudioProcessorEditor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "editor/LMXGLWindow.h"
#include "editor/LMXJuceDisplay.h"
#include "platform/x11/QVRLostWindows.h"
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

void LMXAudioProcessorEditor::paintComponentIntoImage (Component& component, Image& image, float scale, Point<float> origin)
{
    Graphics g (image);
    g.saveState();
    g.addTransform (AffineTransform::scale (scale).translated (origin));
    component.paintEntireComponent (g, true);
    g.restoreState();
}

//==============================================================================
uint32_t LMXAudioProcessorEditor::getBackgroundColour() const
{
    // What the main area's layer paints first (its base colour), found once for each theme.
    const auto theme = getEffectiveTheme();
    if (! backgroundOfTheme.has_value() || backgroundOfTheme->first != theme)
        backgroundOfTheme = std::make_pair (theme, LMXLayoutComponent::baseColourOf (theme, 0, hiddenParameters));
    return backgroundOfTheme->second;
}

void LMXAudioProcessorEditor::hideOpenGLWindowUntilWhole()
{
    auto* peer = getPeer();
    if (peer == nullptr || ! openGLContext.isAttached())
        return;
    // Hidden, and known to the server to be, before the render thread may show it: a frame it
    // finishes meanwhile finds nothing held and leaves the window as it is.
    holdsFirstFrames = true;
    if (LMXGLWindow::hideChildWindows (LMXJuceDisplay::get(), reinterpret_cast<unsigned long> (peer->getNativeHandle()),
                                       getBackgroundColour())
        == 0)
        return;
    framesWhileHeld.store (0);
    hostSizeSettled.store (false);
    openGLWindowHeld.store (true);
    requestFrame();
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

    // The new context draws into a new window, which has no background colour yet.
    windowBackground = 0;
    verifiedViewportWidth = verifiedViewportHeight = 0;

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

bool LMXAudioProcessorEditor::repaintLayoutImage (int width, int height, float renderScale, float scale, Point<float> origin)
{
    lastViewportWidth = width;
    lastViewportHeight = height;
    lastRenderScale = renderScale;
    lastLayoutWindowScale = scale;
    lastLayoutOrigin = origin;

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
    paintComponentIntoImage (advancedLayout, layoutImage, s, origin);
    paintComponentIntoImage (mainLayout, layoutImage, s, origin);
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

float LMXAudioProcessorEditor::coverScale (float pictureWidth, float pictureHeight, int windowWidth, int windowHeight,
                                           float pixelsPerUnit) noexcept
{
    // At a fractional scale the picture's size comes to a fraction of a pixel, and the window
    // holds it with part of a pixel to spare (JUCE rounds the window up), or with up to one of
    // the editor's units more at a host's scale factor (the host's wrapper rounds the editor's
    // size up to whole units of its own). The last column or row would show the picture's edge
    // blended with what lies beyond it, or the background where the host's window shows it. A
    // scale that much larger makes the picture cover the window; what passes the window's other
    // edge is a pixel or two.
    const float spare = 1.0f + std::max (0.0f, pixelsPerUnit);
    float cover = 1.0f;
    if (pictureWidth > 0.0f && windowWidth > pictureWidth && windowWidth < pictureWidth + spare)
        cover = std::max (cover, static_cast<float> (windowWidth) / pictureWidth);
    if (pictureHeight > 0.0f && windowHeight > pictureHeight && windowHeight < pictureHeight + spare)
        cover = std::max (cover, static_cast<float> (windowHeight) / pictureHeight);
    return cover;
}

//==============================================================================
void LMXAudioProcessorEditor::renderOpenGL()
{
    // A frame JUCE runs by itself while the window is hidden (a host resizing it, an exposure)
    // is none of the editor's: it draws nothing, nobody would see it, and it counts for nothing.
    if (windowHidden.load())
        return;

    // Real time for the frame's own duration, whatever clock drives the editor.
    const auto frameStart = std::chrono::steady_clock::now();
    lastRenderStart.exchange (getClock().nowNs());
    measureGpuStart();

    // Whichever way the frame ends.
    struct FinishedFrame
    {
        std::atomic<int64_t>& last;
        const int64_t number;
        ~FinishedFrame() { last.store (number); }
    } finished { lastFinishedFrame, begunFrames.fetch_add (1) + 1 };

    try
    {
        // The message thread wakes JUCE's loop through it for events this thread's requests read.
        xDisplay.store (LMXGLWindow::currentDisplay());

        runRenderTasks();
        updateSketchConfiguration();

        if (! checkGLCapabilities())
        {
            glState.exchange (1);
            return;
        }

        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);
        int w = viewport[2];
        int h = viewport[3];

        // A host may destroy its window, and this one with it, before it closes the editor (or
        // something closes it from outside). The context does not notice: it goes on making
        // itself current on the window and swapping, and Mesa, unable to ask the server for the
        // window's size, sizes its buffers from whatever the failed request left and writes
        // past them when it shows what was drawn. So a frame whose window is gone draws
        // nothing, and the frame timer asks for no more. The server's notice of it is looked
        // for here too (no request), so that a frame already asked for, or one JUCE asks for
        // itself, draws nothing once the notice has arrived, whenever the frame timer sees it;
        // from then on JUCE's swap at the end of this frame, and every later making current of
        // the context on the window, leave the window alone (QVRLostWindows).
        if (windowLost.load() || windowWatch.isGone())
            return;

        // JUCE sets the viewport from the editor's size on the message thread and rounds a
        // fractional size up, where the X window rounds to nearest; OpenGL sizes the window's
        // buffer after the window as the server has it when the frame first draws. A frame that
        // starts before the server has taken a resize has the window's old size. So a frame of
        // a new viewport draws at the window's size as the server has it before anything is
        // drawn, and one that finds the window more than a pixel off the viewport is drawn
        // again. The buffer is never read to find its size: reads outside it are undefined, and
        // Mesa's software rasteriser reads beyond its memory after a shrink.
        bool bufferLags = false;
        if (w > 0 && h > 0 && (w != verifiedViewportWidth || h != verifiedViewportHeight))
        {
            int windowWidth = 0, windowHeight = 0;
            if (! LMXGLWindow::currentWindowSize (windowWidth, windowHeight))
            {
                // Gone before the message thread heard of it: nothing is swapped into it either.
                QVRLostWindows::markGone (LMXGLWindow::currentDisplay(), LMXGLWindow::currentDrawable());
                windowLost.store (true);
                return;
            }
            if (std::abs (windowWidth - w) <= 1 && std::abs (windowHeight - h) <= 1)
            {
                verifiedViewportWidth = w;
                verifiedViewportHeight = h;
                verifiedWindowWidth = windowWidth;
                verifiedWindowHeight = windowHeight;
            }
            else
            {
                bufferLags = true;
            }
            w = windowWidth;
            h = windowHeight;
        }
        else if (w > 0 && h > 0)
        {
            w = verifiedWindowWidth;
            h = verifiedWindowHeight;
        }
        if (w != viewport[2] || h != viewport[3])
            glViewport (0, 0, w, h);

        // The scale comes with the render list: positions and sizes of one frame agree.
        const auto* frame = frames.read();
        if (frame == nullptr)
            frame = frames.getLastRead();
        const float scale = frame != nullptr ? frame->windowScale : windowScale.load();
        windowScaleForSketch.store (scale);
        // The context's rendering scale is the display's alone; a host's scale factor reaches
        // the viewport through the editor's transform, which the list's pixel scale holds.
        auto renderScale = frame != nullptr ? frame->pixelScale : static_cast<float> (openGLContext.getRenderingScale());
        const float listPixelScale = renderScale;

        // The editor hands over the list of a new size before JUCE gives the context that size,
        // so a frame can have a list larger than its buffer. Drawn, it would show cropped: this
        // frame leaves the buffer's last picture as it is, and the next one draws the list. Only
        // once for each list, so that a size the editor does not foresee (a host's transform)
        // never keeps it from drawing; a pixel of rounding is no reason to wait.
        if (frame != nullptr && frame != heldBackFrame
            && (roundToInt (static_cast<float> (frame->width) * renderScale) > w + 1
                || roundToInt (static_cast<float> (frame->height) * renderScale) > h + 1))
        {
            heldBackFrame = frame;
            renderStillMoving.store (true);
            return;
        }

        // The picture's top-left corner in the window's pixels: where its host keeps a window
        // of another shape, the picture lies in the middle (the render list's positions have
        // it already, through the root layer's transform).
        const auto origin = frame != nullptr ? frame->pictureOrigin * renderScale : Point<float>();

        if (frame != nullptr)
            renderScale *= coverScale (static_cast<float> (frame->pictureWidth) * scale * renderScale,
                                       static_cast<float> (kBaseHeight) * scale * renderScale, w, h, renderScale);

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
            || scale != lastLayoutWindowScale || origin != lastLayoutOrigin)
        {
            if (! repaintLayoutImage (w, h, renderScale, scale, origin))
            {
                glState.exchange (1);
                return;
            }
        }

        // Until the next frame reaches it, a resized window shows its old picture at the top-left
        // corner and the editor's background in the area it gained (otherwise undrawn: black).
        if (const auto base = mainLayout.getBaseColour(); base != 0 && base != windowBackground)
            if (LMXGLWindow::setBackground (base))
                windowBackground = base;

        // Not under a modal view, and not in the first frame that passes the checks.
        const bool drawSketch = ! modalViewer->isOpen() && glState.load() == 2;

        if (frame == nullptr)
            return;

        sketchHost.setPaneOffset (static_cast<float> (frame->kind));
        auto sketchContext = LMXSketchGLContext::fromContext (&openGLContext, renderScale, windowScaleForSketch.load());
        sketchContext.originX = origin.x;
        sketchContext.originY = origin.y;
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

        // A window its host made larger than the picture, or of another shape, shows the
        // background colour beside and below it, not what the layers hold there (the closed
        // pane's frames) nor the clear.
        // A column or row the picture covers in part is the background's: drawn over, it would
        // be a blend of the two.
        const auto wholePixels = [] (float extent) { return static_cast<int> (std::floor (extent + 1.0e-3f)); };
        const int pictureLeft = std::clamp (static_cast<int> (std::ceil (origin.x - 1.0e-3f)), 0, w);
        const int pictureTop = std::clamp (static_cast<int> (std::ceil (origin.y - 1.0e-3f)), 0, h);
        const int pictureRight = std::clamp (wholePixels (origin.x + static_cast<float> (frame->pictureWidth) * scale * renderScale), pictureLeft, w);
        const int pictureBottom = std::clamp (wholePixels (origin.y + static_cast<float> (kBaseHeight) * scale * renderScale), pictureTop, h);
        if (pictureLeft > 0 || pictureTop > 0 || pictureRight < w || pictureBottom < h)
        {
            const auto base = mainLayout.getBaseColour();
            glEnable (GL_SCISSOR_TEST);
            glClearColor (static_cast<float> ((base >> 16) & 0xFFu) / 255.0f, static_cast<float> ((base >> 8) & 0xFFu) / 255.0f,
                          static_cast<float> (base & 0xFFu) / 255.0f, 1.0f);
            // Columns beside the picture, then the rows above and below it; OpenGL counts rows
            // from the bottom.
            const auto clearArea = [h] (int left, int top, int right, int bottom) {
                if (right <= left || bottom <= top)
                    return;
                glScissor (left, h - bottom, right - left, bottom - top);
                glClear (GL_COLOR_BUFFER_BIT);
            };
            clearArea (0, 0, pictureLeft, h);
            clearArea (pictureRight, 0, w, h);
            clearArea (pictureLeft, 0, pictureRight, pictureTop);
            clearArea (pictureLeft, pictureBottom, pictureRight, h);
            glDisable (GL_SCISSOR_TEST);
        }

        // What this frame left unfinished asks for the next one: a component that moved is
        // painted again once it rests, without a sketch the default one is built after a few
        // frames, and the first frame draws no sketch.
        const bool firstFrame = glState.load() != 2;

        // A window hidden until a frame is whole (hideOpenGLWindowUntilWhole) is shown with
        // this one, which JUCE swaps into it once this returns, when the editor has the size it
        // keeps and the frame is whole: the buffer at the window's size as the server has it,
        // the list made at that size (within the rounding coverScale allows), and the meters and
        // graphs drawn unless a modal view covers them. Until then every tick asks for a frame.
        bool stillHeld = false;
        if (openGLWindowHeld.load() && hostSizeSettled.load())
        {
            const auto fits = [&] (int32_t units, int pixels)
            { return std::abs (static_cast<float> (units) * listPixelScale - static_cast<float> (pixels)) <= 1.0f + listPixelScale; };
            const bool whole = ! bufferLags && fits (frame->width, w) && fits (frame->height, h)
                               && ((drawSketch && sketchHost.hasSketch()) || modalViewer->isOpen());
            if (whole || framesWhileHeld.fetch_add (1) + 1 >= kMostFramesHeld)
            {
                if (LMXGLWindow::showCurrentWindow())
                    openGLWindowHeld.store (false);
            }
            stillHeld = openGLWindowHeld.load();
        }
        renderStillMoving.store (anyRenderNodeSettling (frame->renderList) || ! sketchHost.hasSketch() || firstFrame || bufferLags
                                 || stillHeld);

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
