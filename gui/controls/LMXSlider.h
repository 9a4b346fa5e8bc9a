#pragma once

#include <atomic>
#include <memory>

#include "gui/controls/LMXAtomicRectangle.h"
#include "gui/controls/LMXControl.h"

namespace juce
{

/** The control of a continuous parameter (record control type 0): a handle, a rounded
    rectangle that shows the value text, moving along a straight track (the record's sensitive
    rectangle), horizontally or vertically.

    The handle follows the value with a short smoothing (100 ms, 50 ms while dragging). A drag
    is absolute at the normal and coarse levels (moving back to the press point restores the
    press value) and moves by whole fine steps with Command, each step needing twice its own
    pixel distance. A click on the track jumps the handle under the pointer; a click on a scale
    label along the track (the record's click zones, open intervals) sets that label's value.

    Horizontal handles lean by 44 degrees; vertical ones stand upright. The range control builds
    two sliders with range roles 1 (lower handle) and 2 (upper handle); the product's sliders
    have role 0.

    Threads: message thread; the painter reads the handle as one atomic 16-byte value.
*/
class LMXSlider : public LMXControl
{
public:
    /** Where the handle runs; constant after construction. */
    struct Geometry
    {
        /** 0 a plain slider, 1 the lower handle of a range control, 2 the upper handle. */
        int32_t rangeRole = 0;
        int32_t style = 0;
        bool horizontal = true;
        float handleWidth = 0.0f;
        /** The width for style 10 (a pill), else 20. */
        float handleHeight = 20.0f;
        /** The record's sensitive rectangle. */
        float trackX = 0.0f, trackY = 0.0f, trackW = 0.0f, trackH = 0.0f;
        /** 11 inside a range control, else 0. */
        float labelGap = 0.0f;
    };

    /** The slider's painter: shadow, body and value text of the handle. */
    class ControlPainter : public LMXControlPainter
    {
    public:
        ControlPainter (LMXSlider& owner, std::shared_ptr<const LMXParameterInfo> record, float value);

        /** Render thread. */
        void paintControl (SkCanvas* canvas, const Data& data) override;

        const Geometry geometry;
        /** The handle in its own coordinates (see `computeKnobGeometry`). */
        LMXAtomicRectangle handleRect;
        /** Style 10: the handle shows the value text. */
        std::atomic<bool> showText { false };
    };

    /** Makes the slider of a parameter; `knobWidth` is the record's handle width. Throws
        std::out_of_range ("array::at") for an index above 17. */
    LMXSlider (LMXAudioParameter* parameter, uint32_t parameterIndex, int32_t rangeRole, uint32_t knobWidth);

    /** The same over a record of its own (a style or geometry the product's table lacks). */
    LMXSlider (LMXAudioParameter* parameter, const LMXParameterInfo& record, int32_t rangeRole, uint32_t knobWidth);
    ~LMXSlider() override;

    /** The matrix from handle coordinates to component coordinates: a lean of -44 degrees
        about the handle's centre on the track for horizontal sliders (none for style 10),
        upright on the track's centre line for vertical ones, above or below the track for the
        range roles (shifted towards the track's centre with `shift`). */
    static AffineTransform computeKnobGeometry (const Geometry& geometry, bool shift, float x, float w, float h,
                                                float componentHeight);

    /** The handle's centre in the parent's coordinates (the range control's handle positions). */
    Point<float> handleCentreInParent() const;

    /** Emitted after the handle geometry was recomputed. */
    LMXSignals::Signal<void()> handleMoved;

    const Geometry& getGeometry() const noexcept { return geometry; }
    /** The handle in its own coordinates, as the last update left it. */
    Rectangle<float> getHandle() const noexcept { return handle; }
    Rectangle<float> getTextBounds() const noexcept { return textBounds; }
    bool isExpanded() const noexcept { return expanded; }
    ControlPainter& getControlPainter() const noexcept { return *controlPainter; }

    //==============================================================================
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void focusLost (FocusChangeType) override;
    void updatePainterData() override;
    void arrowKeyStep (const KeyEvent& event) override;
    void typedTextChanged (String text) override;
    bool containsPoint (Point<float> point) override;

private:
    static Options optionsFor (const LMXParameterInfo& record);
    static Geometry makeGeometry (const LMXParameterInfo& record, int32_t rangeRole, uint32_t knobWidth);

    /** The handle's rounded rectangle in component coordinates. */
    Path handleOutline() const;
    Point<float> handleCentre() const;
    void expand();
    void collapse();

    const Geometry geometry;
    std::shared_ptr<ControlPainter> controlPainter;
    bool textTyped = false;
    bool expanded = false;
    Rectangle<float> handle;
    Rectangle<float> textBounds;

    JUCE_DECLARE_NON_COPYABLE (LMXSlider)
};

} // namespace juce
