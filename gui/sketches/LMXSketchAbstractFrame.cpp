// The sketch's frame on the OpenGL render thread: scales, compositor and GPU context, which
// elements are visible, their canvases, drawing within the per-element time budget, and the
// compositing of each element's texture into the editor's frame.

#include <algorithm>
#include <cmath>

// Brings a sketch to the screen in two steps that need a current OpenGL context. prepareFrame
// adopts the scale and creates the compositor and Skia context after a rebuild, then sorts the
// elements into visibleElements and sees that each has a usable canvas. renderFrame walks that
// list, draws the elements that want it into their own textures and blends each texture into the
// target. An element that throws while drawing goes into failedElements, which both steps and
// isMoving consult. renderFrame does nothing until a rebuild has made the compositor, and again
// after releaseGPUState.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "gui/sketches/LMXSketchAbstract.h"
#include "gui/sketches/SkiaCanvasWithBackingTexture.h"
#include "gui/toolkit/LMXGLCompositor.h"
#include "gui/toolkit/LMXGLStateSaver.h"
#include "platform/skia/core/SkCanvas.h"
#include "vector/QVRDispatch.h"

namespace
{
/** Skia's resources for the sketches stay within this. */
constexpr size_t kGPUCacheLimitBytes = size_t (64) << 20;
// Elements of this kind are drawn only when renderFrame is given a target; all others only when it
// is given none.
constexpr int32_t kKindMovesWithPane = 4;

/** Pops a pushed render target however the scope is left. */
class ScopedRenderTarget
{
public:
    // The target is passed by address, so it must outlive this object; renderFrame declares it
    // first for that reason.
    ScopedRenderTarget (LMXGLCompositor& c, LMXRenderTarget& target) : compositor (c) { compositor.pushRenderTarget (&target); }
    ~ScopedRenderTarget() { compositor.popRenderTarget(); }

    // A copy would pop the same target twice.
    ScopedRenderTarget (const ScopedRenderTarget&) = delete;
    ScopedRenderTarget& operator= (const ScopedRenderTarget&) = delete;

private:
    LMXGLCompositor& compositor;
};
} // namespace

//==============================================================================
void LMXSketchAbstract::prepareFrame (const LMXSketchGLContext& context, bool rebuilt)
{
    if (! context.active)
        return;

    if (rebuilt)
    {
        const float scale = context.renderScale * context.windowScale;
        if (scale != renderScale)
        {
            // Textures made for the old scale are no use at the new one; canvases left null or
            // invalid are remade further down.
            for (auto& element : elements)
                element->releaseGPUResources();
            renderScale = scale;
        }

        if (compositor == nullptr)
            compositor = std::make_unique<LMXGLCompositor>();

        compositor->displayScale = renderScale;
        compositor->quad->scale = renderScale * compositor->windowScale;

        if (gpuDrawing && gpuContext == nullptr)
        {
            // MakeGL can return null. The pointer then stays empty and the next rebuild tries
            // again. The limit is only ever lowered: 256 MB becomes 64 MB, while 32 MB stays as it
            // is.
            gpuContext = GrDirectContext::MakeGL();
            if (gpuContext != nullptr)
                gpuContext->setResourceCacheLimit (std::min (gpuContext->getResourceCacheLimit(), kGPUCacheLimitBytes));
        }
    }

    // Meter ballistics and curve maths decay towards silence: keep denormals out of them.
    const vQVR_dazftzSentry denormals;

    // Each update gets the same fixed step, not the measured time, so animation follows the number
    // of frames.
    updateFromParameters (kFrameSeconds);

    // Read once, so that all elements of this frame are judged by the same pane state.
    const bool paneOpen = advancedPaneOpen.load();
    const float offset = paneOffset.load();

    visibleElements.clear();
    for (auto& element : elements)
    {
        const bool hidden = hiddenByPane (*element, paneOpen, offset) || failedElements.count (element->getIdentifier()) != 0;
        if (hidden)
        {
            // Between rebuilds a hidden element keeps its resources, so showing it again needs no
            // new texture.
            if (rebuilt)
                element->releaseGPUResources();
            if (element->visible)
            {
                element->visible = false;
                element->visibilityChanged();
            }
            continue;
        }

        visibleElements.push_back (element);
        if (! element->visible)
        {
            element->visible = true;
            element->visibilityChanged();
            // The callback may have cleared the flag again, so it is read a second time before a
            // redraw is asked for.
            if (element->visible)
                element->needsRedraw = true;
        }
    }

    for (auto& element : visibleElements)
    {
        if (element->canvas == nullptr || ! element->canvas->isValid())
        {
            // An existing canvas object is kept and only its resources are remade. Without a
            // compositor there is no scale or texture limit to make them with, so they wait for a
            // later frame.
            if (element->canvas == nullptr)
                element->canvas = std::make_shared<SkiaCanvasWithBackingTexture> (gpuDrawing);
            if (compositor != nullptr)
                remakeCanvasResources (*element);
            element->needsRedraw = true;
        }
        element->advanceFrame (kFrameSeconds);
    }

    afterFrame (kFrameSeconds);
}

void LMXSketchAbstract::remakeCanvasResources (QVRSketch& element)
{
    const float scale = compositor->displayScale * compositor->windowScale;
    element.canvas->remakeResources (element.getDefinition().area, scale, gpuContext, compositor->maxTextureSize);
}

//==============================================================================
void LMXSketchAbstract::renderFrame (const LMXSketchGLContext& context, LMXRenderTarget* target, int32_t lowest, int32_t highest)
{
    if (! context.active || compositor == nullptr)
        return;

    // Declared before the pushed target, so it is destroyed after the pop and puts the caller's
    // framebuffer back last.
    const LMXGLStateSaver framebufferBinding { GL_FRAMEBUFFER_BINDING };

    GLint viewport[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);

    LMXRenderTarget renderTarget = target != nullptr
                                       ? LMXRenderTarget (LMXRenderTarget::Wrapped { target->framebufferId }, target->size[0], target->size[1])
                                       : LMXRenderTarget (LMXRenderTarget::Wrapped { 0 }, (float) viewport[2], (float) viewport[3]);
    if (target != nullptr)
    {
        renderTarget.drawPosition[0] = target->drawPosition[0];
        renderTarget.drawPosition[1] = target->drawPosition[1];
    }
    else
    {
        // The window's own pixels begin that far before the picture's.
        renderTarget.drawPosition[0] = -context.originX;
        renderTarget.drawPosition[1] = -context.originY;
    }

    const ScopedRenderTarget pushed (*compositor, renderTarget);
    // This viewport is put back after each Skia drawing, so it has to be read with the pushed
    // target in place.
    if (target != nullptr)
        glGetIntegerv (GL_VIEWPORT, viewport);

    for (auto& element : visibleElements)
    {
        // The list dates from prepareFrame; an element that failed in a renderFrame call since
        // then is still in it.
        if (failedElements.count (element->getIdentifier()) != 0)
            continue;

        // Both ends of the order range are included. The range only filters: elements are drawn in
        // list order, not sorted by drawOrder.
        const int32_t order = element->drawOrder;
        const bool movesWithPane = element->getDefinition().kind == kKindMovesWithPane;
        if (order < lowest || order > highest || movesWithPane != (target != nullptr))
            continue;
        if (element->canvas == nullptr)
            continue;

        for (auto& layer : element->getLayers())
            if (layer.needsRedraw && layer.needsRedraw())
                layer.dirtyState = 2;

        // This records the wish to draw; drawElement may still sit the frame out to keep within
        // the budget.
        element->drewLastFrame = element->wantsDrawing();
        if (element->drewLastFrame)
        {
            // An element that throws while it draws is left out for the rest of the sketch's
            // life; the frame goes on with the others.
            if (gpuDrawing)
            {
                const LMXGLStateSaver bindings { GL_FRAMEBUFFER_BINDING, GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING };
                try
                {
                    drawElement (*element->canvas, *element);
                }
                catch (...)
                {
                    failedElements.insert (element->getIdentifier());
                }
                // Skia leaves its own viewport and blend state behind, which would misplace or
                // miscolour the quads that follow.
                glViewport (viewport[0], viewport[1], viewport[2], viewport[3]);
                glEnable (GL_BLEND);
                glBlendEquation (GL_FUNC_ADD);
                glBlendColor (0.0f, 0.0f, 0.0f, 0.0f);
            }
            else
            {
                try
                {
                    drawElement (*element->canvas, *element);
                }
                catch (...)
                {
                    failedElements.insert (element->getIdentifier());
                }
            }
        }

        // Asked again because the drawing just above may have failed. An element that had nothing
        // to draw is still composited, from its old texture.
        if (failedElements.count (element->getIdentifier()) == 0)
            compositeElement (*element->canvas);
    }
}

void LMXSketchAbstract::drawElement (SkiaCanvasWithBackingTexture& canvas, QVRSketch& element)
{
    if (! canvas.isValid())
        return;

    // A canvas made anew has no old picture to keep showing (its texture is undefined until
    // drawn), so it is drawn whatever the element's average.
    if (element.averageDrawTime >= kDrawBudgetMs && canvas.holdsDrawing)
    {
        // Too slow lately: sit this frame out (the old texture stays) and let the average decay.
        element.averageDrawTime *= element.drawTimeSmoothing;
        // needsRedraw stays set, so the drawing is still owed. With a smoothing of 0.9, an average
        // of 20 ms falls to 18, then 16.2, until it is under the budget.
        return;
    }

    // The save and restore keep the canvas's own transform for element.draw, which would otherwise
    // start from the identity matrix.
    SkCanvas* surfaceCanvas = canvas.getCanvas();
    surfaceCanvas->save();
    surfaceCanvas->resetMatrix();
    surfaceCanvas->clear (SK_ColorTRANSPARENT);
    surfaceCanvas->restore();

    const int64_t t0 = drawClock->nowNs();
    // Skia caches the GL state it last set. The compositor has changed that state since, so Skia
    // must be told to forget it.
    if (gpuDrawing && canvas.gpuContext != nullptr)
        canvas.gpuContext->resetContext (kAll_GrBackendState);

    const int saveCount = surfaceCanvas->save();
    try
    {
        element.draw (surfaceCanvas);
    }
    catch (...)
    {
        // Undoes whatever saves the element left open, then lets renderFrame record the failure.
        surfaceCanvas->restoreToCount (saveCount);
        throw;
    }
    canvas.flushToTexture();

    // The flush is inside the measured time. 3,500,000 ns become 3.5 ms.
    const float dt = (float) ((double) (drawClock->nowNs() - t0) * 1.0e-6);
    // A moving average: with a smoothing of 0.9, an average of 2 ms and a frame of 12 ms give (2 -
    // 12) * 0.9 + 12 = 3 ms.
    element.averageDrawTime = (element.averageDrawTime - dt) * element.drawTimeSmoothing + dt;
    element.needsRedraw = false;
    element.appearanceDirty = false;
    surfaceCanvas->restoreToCount (saveCount);
}

void LMXSketchAbstract::compositeElement (SkiaCanvasWithBackingTexture& canvas)
{
    // Premultiplied pixels over whatever lies beneath; blending may be off in a raster-mode
    // frame, where no drawing step enabled it.
    glEnable (GL_BLEND);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (canvas.isValid())
        compositor->quad->drawTexture (*canvas.texture);
}

//==============================================================================
bool LMXSketchAbstract::isMoving() const
{
    if (easingActive.load())
        return true;
    // Failed elements are skipped, as one stuck in motion would keep asking for frames that never
    // show it.
    for (const auto& element : visibleElements)
        if (failedElements.count (element->getIdentifier()) == 0 && element->isMoving())
            return true;
    return false;
}

//==============================================================================
void LMXSketchAbstract::releaseGPUState()
{
    // Needs the GL context current. The canvases were made with gpuContext, so they let go first
    // and the context is dropped last.
    for (auto& element : elements)
        element->releaseGPUResources();

    if (compositor != nullptr)
    {
        compositor->releaseGLResources();
        compositor.reset();
    }
    gpuContext.reset();
}
