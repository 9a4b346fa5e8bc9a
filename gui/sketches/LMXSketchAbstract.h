#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/controls/LMXKeyHandler.h"
#include "gui/sketches/LMXSketchTypes.h"
#include "gui/sketches/QVRSketch.h"
#include "gui/toolkit/LMXClock.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/gpu/GrDirectContext.h"
#include "product/QVRParameterSpec.h"
#include "util/LMXSignals.h"

class LMXGLCompositor;
class LMXRenderTarget;
struct SkiaCanvasWithBackingTexture;

namespace juce
{
class LMXControl;
}

/** Pointers to one parameter's mirrored plain value and its per-frame flags. */
struct LMXSketchParameterRef
{
    float* plainValue = nullptr;
    bool* changed = nullptr;
    bool* rose = nullptr;
    bool* fell = nullptr;
};

//==============================================================================
/** The base of a product's sketch: the object that owns the meter and graph elements drawn in
    the editor.

    It mirrors the 18 parameter values for its elements (as targets, and eased towards them over
    100 ms so that curves glide), routes the host's mouse input to the element under the
    pointer, lets one element hold the keyboard focus and turns keys on it into focus moves and
    control steps, and prepares, draws and composites its elements once per frame on the
    OpenGL render thread, each element into its own canvas and texture.

    A product's sketch derives from it, builds its elements in its constructor and derives their
    data from the parameters in `updateFromParameters`.

    Threads:
    - render thread: `updateParameters`, `advanceEasing`, `setDependencies`, `resetMeters`,
      `focusRingFor`, `prepareFrame`, `renderFrame`, `releaseGPUState`;
    - message thread, always under the sketch host's mutex: `handleMouse`, the key operations,
      `isInterestedInFileDrag`, `filesDropped`;
    - shared: the focused element, the double-click flag, the advanced-pane flag and the pane
      offset are atomics; the element list is replaced only on the render thread while the host
      holds its mutex.
*/
class LMXSketchAbstract : public LMXSignals::Trackable,
                          public juce::LMXKeyHandler
{
public:
    using ControlLookup = std::function<juce::LMXControl* (uint32_t parameterIndex)>;
    /** Per parameter: the current normalised value in the low half, the previous in the high. */
    using ParameterMailbox = std::array<std::atomic<uint64_t>, kNumParameters>;
    /** Target element number -> (source parameter -> that parameter makes the element inactive). */
    using DependencyMap = std::map<uint32_t, std::map<uint32_t, bool>>;

    /** The fixed frame time the elements advance by, 1/60 s. */
    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    /** An element whose smoothed drawing time reaches this (a quarter of a 60 Hz frame, ms)
        sits frames out until the average decays below it. */
    static constexpr float kDrawBudgetMs = 4.1666665f;

    /** Builds the two parameter views and sets the easing to 100 ms. Render thread. */
    explicit LMXSketchAbstract (LMXSketchSize size);
    ~LMXSketchAbstract() override;

    LMXSketchAbstract (const LMXSketchAbstract&) = delete;
    LMXSketchAbstract& operator= (const LMXSketchAbstract&) = delete;

    //==============================================================================
    // Hooks of a product's sketch

    /** The host's sketch controls after each rebuild. */
    virtual void setControls (const std::vector<std::shared_ptr<juce::LMXControl>>&) {}
    /** Per frame, before the elements advance: derive the elements' data from the views. */
    virtual void updateFromParameters (float) {}
    /** Per frame, after the elements advanced. */
    virtual void afterFrame (float) {}
    /** The host transport (quarter notes, beats per minute); passes the tempo on by default. */
    virtual void setTransportPosition (double positionInQuarterNotes, double tempo);
    virtual void setTempo (double) {}
    virtual bool hasFocusedElement() const;
    virtual bool isInterestedInFileDrag (const juce::StringArray&) { return false; }
    /** May append value changes that the host applies. */
    virtual void filesDropped (const juce::StringArray&, int, int, std::vector<SketchValueChange>&) {}
    /** Every element's `resetData`. */
    virtual void resetMeters();
    virtual void colourSchemeChanged() {}
    virtual void advancedPaneChanged() {}

    //==============================================================================
    // Keys (message thread, under the host's mutex)

    /** Tab and Shift+Tab move the focus on from the focused element, Escape hands it to the
        editor, the backquote moves it back, and arrows step the element's controls. */
    bool keyDown (const KeyEvent& event) override;
    /** Ends the arrow-key gestures that a held arrow began. */
    bool keyUp (const KeyEvent& event) override;
    /** Keys belong to the sketch while an element holds the focus. */
    bool handlesKeysFor (juce::Component* component) override;

    //==============================================================================
    // Parameters and state (render thread)

    /** Installed by the host; finds the editor's control of a parameter. */
    void setControlLookup (ControlLookup lookup);

    /** Takes the mailbox's values: on the first call all at once, afterwards (when changed)
        every value that moved, passing through an intermediate value the host wrote twice.
        Then moves the eased values one frame, and resets the meters when "Reset Meters" rose. */
    void updateParameters (bool changed, ParameterMailbox& mailbox);

    /** One frame of the easing's progress; after rendering. */
    void advanceEasing();

    /** Sets the easing time in ms (frames are whole frames at 60 per second). */
    void setEasingDuration (float durationMs);

    /** Marks the elements named by the map inactive or active. */
    void setDependencies (const DependencyMap& map);

    /** The focused-ring record of an element in editor units; empty for -1. */
    SketchFocusRing focusRingFor (int32_t elementIndex) const;

    //==============================================================================
    // Input (message thread, under the host's mutex)

    /** Routes one mouse event (in editor units) to the element under the point, keeping the
        hovered and focused elements, and records gestures around the value changes. True when
        taken. */
    bool handleMouse (int32_t kind, const juce::MouseEvent& event, std::vector<SketchValueChange>& changes,
                      std::vector<SketchGestureRecord>& gestures);

    //==============================================================================
    // Frames (render thread, context current)

    /** Scales, compositor and GPU context on a rebuilt frame, the parameter update, which
        elements are visible, their canvases and their frame's advance. Nothing without an
        active context. */
    void prepareFrame (const LMXSketchGLContext& context, bool rebuilt);

    /** Draws the visible elements whose draw order lies in [lowest, highest] (with a target,
        only those that move with the advanced pane; without, only the others) into their
        canvases and composites them into the target, or the bound framebuffer with the current
        viewport. An element whose drawing throws is left out from then on; no exception leaves. */
    void renderFrame (const LMXSketchGLContext& context, LMXRenderTarget* target, int32_t lowest, int32_t highest);

    /** Frees every element's GPU objects, the compositor's and the GPU context. */
    void releaseGPUState();

    /** Whether the next frame would draw differently from the last: the parameter easing runs
        or a visible element moves (`QVRSketch::isMoving`). Render thread, or the message thread
        under the host's mutex. */
    bool isMoving() const;

    //==============================================================================
    // Read access
    const LMXSketchSize& getSize() const noexcept { return size; }
    const std::vector<std::shared_ptr<QVRSketch>>& getElements() const noexcept { return elements; }
    const std::vector<std::shared_ptr<QVRSketch>>& getVisibleElements() const noexcept { return visibleElements; }
    const std::set<int32_t>& getFailedElements() const noexcept { return failedElements; }
    const std::vector<LMXSketchParameterRef>& getTargetView() const noexcept { return targetView; }
    const std::vector<LMXSketchParameterRef>& getEasedView() const noexcept { return easedView; }
    const std::array<float, kNumParameters>& getTargetValues() const noexcept { return target; }
    const std::array<float, kNumParameters>& getEasedValues() const noexcept { return eased; }
    bool isEasing() const noexcept { return easingActive.load(); }
    float getEasingProgress() const noexcept { return easingProgress.load(); }
    float getEasingDecay() const noexcept { return easingDecay; }
    LMXGLCompositor* getCompositor() const noexcept { return compositor.get(); }
    GrDirectContext* getGPUContext() const noexcept { return gpuContext.get(); }
    int32_t getHoveredElement() const noexcept { return hovered ? hoveredElement : -1; }
    const std::map<int, std::vector<int32_t>>& getHeldArrowKeys() const noexcept { return heldArrowKeys; }

    /** The clock that times the elements' drawing; the system clock unless a test sets one. */
    void setDrawClock (LMXClock& clock) noexcept { drawClock = &clock; }

    //==============================================================================
    // State the host and the editor write

    std::atomic<bool> advancedPaneOpen { false };
    /** Horizontal offset of the advanced pane in editor units. */
    std::atomic<float> paneOffset { 0.0f };
    int32_t focusedRing = -1;
    std::atomic<int32_t> focusedElement { -1 };
    std::atomic<bool> doubleClickKeyEntry { false };
    /** Framebuffer pixels per unit of the last rebuilt frame; 0 until the first (the editor
        sets it back to 0 when it makes a new context). */
    float renderScale = 0.0f;

    /** Emitted by the update after an easing run completed. */
    LMXSignals::Signal<void()> easingFinished;

protected:
    /** The element's top-left corner in editor units (moved with the pane for kind 4). */
    juce::Point<float> elementOrigin (const QVRSketch& element, float offset) const;
    /** Whether the element is out of sight because of the advanced pane. */
    static bool hiddenByPane (const QVRSketch& element, bool paneOpen, float offset);

    /** The elements in drawing order; a product's sketch fills it. */
    std::vector<std::shared_ptr<QVRSketch>> elements;
    /** Rebuilt every frame. */
    std::vector<std::shared_ptr<QVRSketch>> visibleElements;
    /** Numbers of elements whose drawing threw. */
    std::set<int32_t> failedElements;

private:
    void applyValue (uint32_t index, float value);
    float plainValue (uint32_t index, float normalised) const;
    bool deliver (int32_t kind, int32_t elementIndex, const juce::MouseEvent& event, std::vector<SketchValueChange>& changes);
    bool moveFocus (int32_t elementIndex, bool forward);
    bool forwardArrowKey (int32_t elementIndex, const KeyEvent& event);
    void remakeCanvasResources (QVRSketch& element);
    void drawElement (SkiaCanvasWithBackingTexture& canvas, QVRSketch& element);
    void compositeElement (SkiaCanvasWithBackingTexture& canvas);

    const LMXSketchSize size;
    std::vector<LMXSketchParameterRef> targetView;
    std::vector<LMXSketchParameterRef> easedView;
    const bool gpuDrawing;

    std::unique_ptr<LMXGLCompositor> compositor;
    sk_sp<GrDirectContext> gpuContext;

    bool firstParameterUpdate = true;
    int32_t hoveredElement = 0;
    bool hovered = false;
    std::map<int, std::vector<int32_t>> heldArrowKeys;
    ControlLookup controlLookup;
    std::vector<uint32_t> openGestures;

    std::array<float, kNumParameters> target {};
    std::array<float, kNumParameters> eased {};
    std::array<float, kNumParameters> targetPlain {};
    std::array<float, kNumParameters> easedPlain {};
    std::array<bool, kNumParameters> changedFlags {}, easedChangedFlags {}, roseFlags {}, easedRoseFlags {},
        fellFlags {}, easedFellFlags {};

    // Easing of the mirrored values.
    std::atomic<bool> easingActive { false };
    std::atomic<float> easingProgress { 1.0f };
    float easingDurationMs = 0.0f;
    float easingStep = 0.0f;
    float easingFramesPerSecond = 60.0f;
    float easingDecay = 0.0f;
    std::atomic<bool> easingFinishedPending { false };

    LMXClock* drawClock = &LMXClock::system();
};
