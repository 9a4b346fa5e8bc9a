#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/controls/LMXKeyHandler.h"
#include "gui/sketches/LMXSketchInfo.h"
#include "gui/sketches/LMXSketchTypes.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkSamplingOptions.h"
#include "platform/skia/core/SkSurface.h"
#include "util/QVRChecked.h"
#include "vector/QVRArray.h"

class SkCanvas;
struct SkiaCanvasWithBackingTexture;

namespace juce
{
class LMXComponent;
class LMXSketchControl;
}

/** The base of every meter and graph a sketch shows.

    An element finds its place, its colours and its bound parameter in the product's sketch
    table (`kSketchNames`) by its number. It draws itself as a stack of layers: each layer has a
    draw function and its own off-screen surface, is rendered again only while it is dirty, and
    is laid over the element's canvas pixel for pixel (`draw`). Layers that show meter data are
    neither rendered nor shown while metering is switched off.

    The base also keeps what the sketch host pushes into every element (language, dark style,
    metering, keyboard-focus mode, focused ring, inactive state), the click that presses "Reset
    Meters" for as long as the button is held (when the element asks for it), the hit test and
    the element's smoothed drawing time for the frame budget.

    Threads: everything runs on the OpenGL render thread, except `handleMouse`, `hitTest`,
    `getMouseCursor`, `keyPressed`, `keyStateChanged`, `getFocusParameter` and `bindControls`,
    which run on the message thread under the sketch host's mutex. The flags the host writes
    are plain fields read once per frame.
*/
class QVRSketch
{
public:
    /** Puts a layer onto a canvas with a paint (may be null) and the sampling. */
    using CanvasDrawFunction = std::function<void (SkCanvas*, SkPaint*, SkSamplingOptions)>;

    /** One layer of an element: its surface, what draws it, and how it is shown. Built in
        place by the element's deque and never copied (its default functions point at it). */
    struct SkiaDrawLayer
    {
        /** Surface mode that forces a raster surface, even on a GPU canvas. */
        static constexpr int32_t kRasterOnly = 2;

        SkiaDrawLayer();
        SkiaDrawLayer (const SkiaDrawLayer&) = delete;
        SkiaDrawLayer& operator= (const SkiaDrawLayer&) = delete;

        int32_t surfaceMode = 0;
        sk_sp<SkSurface> surface;
        /** Memory of a raster surface. */
        QVRArray<char> pixels;
        /** Renders the layer's content in element units; a null canvas draws nothing. */
        std::function<void (SkCanvas*)> drawFunction;
        /** 0 clean; anything else must be rendered. */
        int32_t dirtyState = 0;
        /** Asked before every frame: true makes the layer dirty. */
        std::function<bool()> needsRedraw;
        SkSamplingOptions sampling;
        SkPaint paint;
        bool usePaint = false;
        /** Shows meter data: hidden and not rendered while metering is off. */
        bool meterLayer = false;
        /** Not shown, and not part of the element's hit area; read by the message thread's hit
            test while the render thread may change it. */
        std::atomic<bool> hidden { false };
        /** Puts the layer onto the canvas through the blit it receives; by default the blit
            with the paint (when `usePaint`) and the sampling. */
        std::function<void (SkCanvas*, CanvasDrawFunction)> compositor;
        /** By default draws the surface at the canvas's origin, pixel for pixel. */
        CanvasDrawFunction blit;
    };

    /** Builds the element of a sketch number; throws std::out_of_range ("map::at:  key not
        found") for a number the sketch table lacks. Render thread (the sketch's construction). */
    QVRSketch (int32_t identifier, bool clickResetsMeters);
    virtual ~QVRSketch();

    QVRSketch (const QVRSketch&) = delete;
    QVRSketch& operator= (const QVRSketch&) = delete;

    //==============================================================================
    // Per frame (render thread)

    /** The frame's update before drawing; dt is the frame time in seconds. */
    virtual void advanceFrame (float frameSeconds);

    /** Frees the canvas's GPU objects and every layer's surface; they are made again at the
        next drawing. */
    virtual void releaseGPUResources();

    /** Renders the dirty layers (or all, when the element needs a redraw) and puts every shown
        layer onto the target canvas; with a null target, runs the selected draw functions
        with a null canvas and shows nothing. */
    virtual void draw (SkCanvas* target);

    /** Clears meter history and peaks. */
    virtual void resetData() {}
    virtual void visibilityChanged() {}
    virtual void colourSchemeChanged() {}
    virtual void setFocusedRingId (int32_t id) { focusedRing = id; }
    virtual void meteringChanged() {}

    /** The element's own inactive state; with the dependency flag it makes the inactive look. */
    virtual void setInactive (bool value);

    /** Hides or shows every layer and asks for a redraw. */
    virtual void setLayersHidden (bool value);

    //==============================================================================
    // Input (message thread, under the host's mutex)

    /** One mouse event in element units; true when taken. May append parameter changes.
        By default the click that presses "Reset Meters" (when the element asks for it). */
    virtual bool handleMouse (int32_t kind, const juce::MouseEvent& event, std::vector<SketchValueChange>& changes);

    /** The parameters an arrow key on the focused element steps; none by default. */
    virtual void arrowKeyTargets (const juce::LMXKeyHandler::KeyEvent& event, std::vector<int32_t>& parameters);

    /** The parameter that takes the keyboard focus from this element. */
    virtual QVRChecked<uint32_t> getFocusParameter() const;

    /** Keys typed into a bound control; not taken by default. */
    virtual bool keyPressed (const juce::KeyPress& key, juce::Component* origin);
    virtual bool keyStateChanged (bool isKeyDown, juce::Component* origin);

    /** The cursor to show over the element; none (the host keeps its own) by default. */
    virtual QVRChecked<juce::MouseCursor> getMouseCursor() const;

    /** Whether a point in element units lies on the element: inside its rectangle, edges
        included; never for an empty rectangle. */
    virtual bool hitTest (float x, float y) const;

    /** Keeps those of the components that are sketch controls of the parameters the
        definition lists; keys typed into them are offered to the element first. */
    virtual void bindControls (const std::vector<std::shared_ptr<juce::LMXComponent>>& components);

    /** The element's keyboard-focus ring in element units; none by default. */
    virtual SketchFocusRing focusRing() const;

    //==============================================================================
    // Layers (render thread)

    /** Resizes the layer stack to n, then copies the definition's meter flag into every layer. */
    void setLayerCount (uint32_t n);

    /** Installs a layer's draw function (growing the stack when needed) and marks it dirty. */
    void setLayerDrawFunction (uint32_t index, std::function<void (SkCanvas*)> function);

    /** Marks one layer for rendering at the next frame. */
    void markLayerDirty (uint32_t index) noexcept;

    std::deque<SkiaDrawLayer>& getLayers() noexcept { return layers; }
    const std::deque<SkiaDrawLayer>& getLayers() const noexcept { return layers; }

    //==============================================================================
    // Read access
    int32_t getIdentifier() const noexcept { return identifier; }
    const LMXSketchInfo& getDefinition() const noexcept { return *definition; }
    bool isInSidebarStrip() const noexcept { return inSidebarStrip; }
    bool clicksResetMeters() const noexcept { return clickResetsMeters; }
    bool isPressed() const noexcept { return pressed; }
    bool isInactive() const noexcept { return inactive; }
    bool isInactiveByDependency() const noexcept { return inactiveByDependency; }
    bool isInactiveBySelf() const noexcept { return inactiveBySelf; }
    const std::vector<std::shared_ptr<juce::LMXSketchControl>>& getBoundControls() const noexcept { return boundControls; }
    /** True while any of the element's draw layers or flags ask for drawing. */
    bool wantsDrawing() const noexcept;

    /** Whether the element's picture would change in the next frame without new input: it
        drew in its last frame (a change may go on), it asks for drawing, or a layer's own test
        asks for it. Elements whose state moves towards a target between frames (meters) add
        that. The editor asks between frames, under the sketch host's mutex, to decide whether
        another frame is needed. */
    virtual bool isMoving() const;

    //==============================================================================
    // State the host and the sketch write directly

    bool needsRedraw = false;
    bool appearanceDirty = false;
    /** The element was drawn in the sketch's last frame. Render thread. */
    bool drewLastFrame = false;
    int32_t drawOrder = 0;
    int32_t language = 12;
    bool darkStyle = false;
    bool meteringOn = true;
    bool doubleClickKeyEntry = false;
    int32_t focusedRing = -1;
    bool visible = false;
    bool inactiveByDependency = false;
    bool inactive = false;
    std::shared_ptr<SkiaCanvasWithBackingTexture> canvas;
    /** Smoothed time of the element's drawing, ms. */
    float averageDrawTime = 0.0f;
    /** The factor that smooths the drawing time, both towards a measured time and towards 0. */
    const float drawTimeSmoothing = 0.7356422f;

protected:
    /** Whether a layer takes part in this frame's rendering. */
    bool isLayerSelected (const SkiaDrawLayer& layer) const noexcept;

    /** Makes the layer's surface for a target canvas; leaves none when neither a GPU nor a
        raster surface can be made. */
    void makeLayerSurface (SkiaDrawLayer& layer, SkCanvas& target);

    bool pressed = false;
    const int32_t identifier;
    const bool clickResetsMeters;
    const LMXSketchInfo* const definition;
    const bool inSidebarStrip;
    std::vector<std::shared_ptr<juce::LMXSketchControl>> boundControls;
    bool inactiveBySelf = false;
    std::deque<SkiaDrawLayer> layers;
};
