/*
 * Draws an element as a stack of cached layers and holds the default behaviour that meters and
 * graphs build on. Draw functions are installed per layer and marked dirty; draw renders the
 * selected layers into their own surfaces, then lays the shown ones, freshly rendered or not, onto
 * the target. isLayerSelected is the shared rule for what gets rendered, used by draw and by
 * wantsDrawing, on which isMoving builds. Drawing clears a layer's dirtyState but leaves
 * needsRedraw and appearanceDirty as they are.
 */
#include "gui/sketches/QVRSketch.h"

#include <algorithm>
#include <new>

#include "gui/controls/LMXSketchControl.h"
#include "gui/sketches/SkiaCanvasWithBackingTexture.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/gpu/GrRecordingContext.h"
#include "product/QVRParameterSpec.h"
#include "product/QVRProductConstants.h"
#include "vector/QVRDispatch.h"

namespace
{
constexpr uint32_t kResetMetersParameter = kParamResetMeters;
}

//==============================================================================
QVRSketch::SkiaDrawLayer::SkiaDrawLayer()
{
    // The layer lives in a deque that never moves its elements, so the defaults may point at it.
    blit = [this] (SkCanvas* canvas, SkPaint* layerPaint, SkSamplingOptions layerSampling)
    {
        if (surface == nullptr || canvas == nullptr)
            return;
        canvas->save();
        // The surface already has the target's pixel size, so the target's transform must not
        // scale or shift it a second time.
        canvas->resetMatrix();
        surface->draw (canvas, 0.0f, 0.0f, layerSampling, layerPaint);
        canvas->restore();
    };

    compositor = [this] (SkCanvas* canvas, CanvasDrawFunction layerBlit)
    {
        // The blit comes in as an argument, so a replacement compositor can call it with its own
        // paint or more than once.
        if (layerBlit)
            layerBlit (canvas, usePaint ? &paint : nullptr, sampling);
    };
}

//==============================================================================
QVRSketch::QVRSketch (int32_t identifierToUse, bool shouldClickResetMeters)
    : identifier (identifierToUse),
      clickResetsMeters (shouldClickResetMeters),
      definition (&getSketchInfo (identifierToUse)),
      inSidebarStrip (kLayoutRects.sidebar.contains (definition->area))
{
}

QVRSketch::~QVRSketch() = default;

//==============================================================================
void QVRSketch::advanceFrame (float) {}

void QVRSketch::releaseGPUResources()
{
    if (canvas != nullptr)
        canvas->releaseResources();

    // The pixel memory of raster layers stays until a new surface is made.
    for (auto& layer : layers)
        layer.surface.reset();
}

bool QVRSketch::isLayerSelected (const SkiaDrawLayer& layer) const noexcept
{
    // This skips the tests below and selects clean layers too, so each layer must have its draw
    // function by then.
    if (needsRedraw)
        return true;
    return layer.dirtyState != 0 && layer.drawFunction && ! (layer.meterLayer && ! meteringOn);
}

void QVRSketch::makeLayerSurface (SkiaDrawLayer& layer, SkCanvas& target)
{
    // Pixels, not element units: equal sizes are what lets the blit copy the surface one to one.
    const SkISize size = target.getBaseLayerSize();
    if (size.width() <= 0 || size.height() <= 0)
        return;

    // A null context, from a raster-only layer or a target without a GPU, leads to the raster
    // branch.
    GrRecordingContext* gpu = layer.surfaceMode != SkiaDrawLayer::kRasterOnly ? target.recordingContext() : nullptr;
    if (gpu != nullptr)
    {
        const SkImageInfo info = SkImageInfo::Make (size.width(), size.height(), kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        layer.surface = SkSurface::MakeRenderTarget (gpu, skgpu::Budgeted::kNo, info, 4, kBottomLeft_GrSurfaceOrigin, nullptr, false);
        // Second try without multisampling, for when a surface with 4 samples cannot be made.
        if (layer.surface == nullptr)
            layer.surface = SkSurface::MakeRenderTarget (gpu, skgpu::Budgeted::kNo, info, 0, kBottomLeft_GrSurfaceOrigin, nullptr, false);
    }
    else
    {
        // Multiplied in 64 bits because the array's size is a 32-bit number: 32768 x 32768 pixels
        // need 4294967296 bytes, one more than the limit, and get no surface.
        const uint64_t bytes = (uint64_t) size.width() * (uint64_t) size.height() * 4u;
        if (bytes > 0xffffffffu)
            return;
        // Memory of the right size is used again after the surface was released.
        if (layer.pixels.size() != (uint32_t) bytes)
        {
            // Memory that cannot be had now leaves the layer without a surface for this frame.
            try
            {
                layer.pixels.allocateArray ((uint32_t) bytes);
            }
            catch (const std::bad_alloc&)
            {
                layer.pixels.freeArray();
                return;
            }
        }

        const SkImageInfo info = SkImageInfo::Make (size.width(), size.height(), kRGBA_8888_SkColorType, kPremul_SkAlphaType);
        // The surface only borrows these pixels, so they must not be freed or resized while it
        // exists. draw calls this method only when the layer has no surface.
        layer.surface = SkSurface::MakeRasterDirect (info, layer.pixels.data(), (size_t) size.width() * 4u);
    }

    if (layer.surface == nullptr)
        return;

    SkCanvas* canvas = layer.surface->getCanvas();
    // Gives draw functions element units on a surface measured in pixels. The transform is copied
    // only when the surface is made, so a new scale needs a new surface.
    canvas->setMatrix (target.getLocalToDevice());
    canvas->clear (SK_ColorTRANSPARENT);
}

void QVRSketch::draw (SkCanvas* target)
{
    // Render phase: the dirty layers, or all when the whole element must be drawn.
    for (auto& layer : layers)
    {
        if (! isLayerSelected (layer))
            continue;

        if (target == nullptr)
        {
            // Draw functions still run, so that state they record, such as a meter's drawn level,
            // keeps up.
            layer.drawFunction (nullptr);
            layer.dirtyState = 0;
            continue;
        }

        if (layer.surface == nullptr)
            makeLayerSurface (layer, *target);

        // A layer without a surface (none could be made) stays dirty and is tried again at
        // the next frame; it is drawn into nothing and not shown meanwhile.
        if (layer.surface == nullptr)
            continue;

        SkCanvas* canvas = layer.surface->getCanvas();
        // The surface still holds the previous picture and must be wiped first. The save and
        // restore bring back the transform set in makeLayerSurface, which the draw function needs.
        canvas->save();
        canvas->resetMatrix();
        canvas->clear (SK_ColorTRANSPARENT);
        canvas->restore();

        layer.drawFunction (canvas);
        // Cleared only after the draw function returns, so a layer whose drawing throws stays
        // dirty.
        layer.dirtyState = 0;
    }

    if (target == nullptr)
        return;

    // Composite phase. The inactive look is one translucent layer over the element.
    const bool dim = inactive;
    // 102 of 255 is 40 % opacity. Applied to the group, it keeps overlapping layers from showing
    // through one another.
    if (dim)
        target->saveLayerAlpha (nullptr, 102);

    // Index 0 goes down first, so higher layers cover it. Clean layers are laid down from their
    // stored surfaces.
    for (auto& layer : layers)
    {
        if (layer.surface == nullptr || layer.surface->getCanvas() == nullptr || layer.hidden)
            continue;
        if (layer.meterLayer && ! meteringOn)
            continue;
        if (layer.compositor)
            layer.compositor (target, layer.blit);
    }

    if (dim)
        target->restore();
}

//==============================================================================
void QVRSketch::setInactive (bool value)
{
    if (value == inactiveBySelf)
        return;

    inactiveBySelf = value;
    const bool nowInactive = value || inactiveByDependency;
    // Only a flip of the combined state counts: if the dependency already holds the element
    // inactive, switching its own flag changes nothing on screen.
    if (nowInactive != inactive)
    {
        inactive = nowInactive;
        appearanceDirty = true;
    }
}

void QVRSketch::setLayersHidden (bool value)
{
    for (auto& layer : layers)
        layer.hidden = value;
    needsRedraw = true;
}

//==============================================================================
bool QVRSketch::handleMouse (int32_t kind, const juce::MouseEvent& event, std::vector<SketchValueChange>& changes)
{
    if (! clickResetsMeters)
        return false;

    if (kind == kSketchMouseDown)
    {
        // The context-menu gesture belongs to the editor. Ctrl is Command here, so only the
        // right button (without Shift, Alt or Ctrl) is that gesture.
        const auto mods = event.mods;
        if (mods.isPopupMenu() && ! mods.isShiftDown() && ! mods.isAltDown() && ! mods.isCommandDown())
            return false;

        changes.push_back ({ kResetMetersParameter, 1.0f, 0, false });
        pressed = true;
        return true;
    }

    // `pressed` pairs each release with a press: after an exit has sent the 0, the later mouse-up
    // sends nothing.
    if ((kind == kSketchMouseExit || kind == kSketchMouseUp) && pressed)
    {
        changes.push_back ({ kResetMetersParameter, 0.0f, 0, false });
        pressed = false;
        return true;
    }

    return false;
}

void QVRSketch::arrowKeyTargets (const juce::LMXKeyHandler::KeyEvent&, std::vector<int32_t>&) {}

QVRChecked<uint32_t> QVRSketch::getFocusParameter() const
{
    const auto& focus = definition->focusParameter;
    // A negative index turns into a huge unsigned number here, but the flag beside it marks the
    // result as invalid.
    return { (uint32_t) focus.value, focus.isValid() && focus.value >= 0 };
}

bool QVRSketch::keyPressed (const juce::KeyPress&, juce::Component*) { return false; }
bool QVRSketch::keyStateChanged (bool, juce::Component*) { return false; }

QVRChecked<juce::MouseCursor> QVRSketch::getMouseCursor() const { return {}; }

bool QVRSketch::hitTest (float x, float y) const
{
    const float width = definition->area.width;
    const float height = definition->area.height;
    // The size tests are needed because the edges count as inside: without them an empty area
    // would still be hit at (0, 0).
    return width > 0.0f && height > 0.0f && x >= 0.0f && x <= width && y >= 0.0f && y <= height;
}

void QVRSketch::bindControls (const std::vector<std::shared_ptr<juce::LMXComponent>>& components)
{
    const auto& listed = definition->linkedParameters;
    for (const auto& component : components)
    {
        auto control = std::dynamic_pointer_cast<juce::LMXSketchControl> (component);
        if (control == nullptr)
            continue;
        // Matches are appended and held by shared ownership, so a second call with the same
        // components would list them twice.
        if (std::find (listed.begin(), listed.end(), control->getParameterIndex()) != listed.end())
            boundControls.push_back (std::move (control));
    }
}

SketchFocusRing QVRSketch::focusRing() const { return {}; }

//==============================================================================
void QVRSketch::setLayerCount (uint32_t n)
{
    // Resizing a deque at its end leaves the remaining layers in place, which their default
    // functions depend on. Layers added here are clean and stay unselected until they get a draw
    // function and a dirty mark.
    layers.resize (n);
    for (auto& layer : layers)
        layer.meterLayer = definition->isMeter != 0;
}

void QVRSketch::setLayerDrawFunction (uint32_t index, std::function<void (SkCanvas*)> function)
{
    // Widened before the addition, so the largest 32-bit index does not wrap to 0.
    if (layers.size() < (size_t) index + 1)
        layers.resize ((size_t) index + 1);

    auto& layer = layers[index];
    layer.dirtyState = 2;
    layer.meterLayer = definition->isMeter != 0;
    layer.drawFunction = std::move (function);
}

void QVRSketch::markLayerDirty (uint32_t index) noexcept
{
    if (index < layers.size())
        layers[index].dirtyState = 2;
}

bool QVRSketch::wantsDrawing() const noexcept
{
    // appearanceDirty asks for a frame but selects no layer: a change of the inactive look only
    // needs the stored surfaces laid down again.
    if (needsRedraw || appearanceDirty)
        return true;
    // A dirty meter layer waits while metering is off: drawing would change nothing.
    return std::any_of (layers.begin(), layers.end(), [this] (const SkiaDrawLayer& layer) { return isLayerSelected (layer); });
}

bool QVRSketch::isMoving() const
{
    // Having drawn last frame asks for one more, so movement ends only after a frame in which
    // nothing was drawn.
    if (drewLastFrame || wantsDrawing())
        return true;
    return std::any_of (layers.begin(), layers.end(), [] (const SkiaDrawLayer& layer) { return layer.needsRedraw && layer.needsRedraw(); });
}
