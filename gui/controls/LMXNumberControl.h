#pragma once

#include <memory>

#include "gui/controls/LMXControl.h"

namespace juce
{

/** The control that shows a parameter as its value text in a small field with a level
    indicator (record control type 6).

    Dragging the field moves the value through its whole range over max(width, height, 124)
    units, horizontally or vertically as the record says (upwards raises). Command-drags move
    by whole fine steps, each needing three times its own distance (at least 3 units), measured
    afresh after every change. Everything else (wheel, arrows, typed entry, resets, taps) is the
    base's. A value text wider than its field is drawn narrower, so it is never cut off.

    Threads: message thread; the painter smooths its own indicator level on the render thread.
*/
class LMXNumberControl : public LMXControl
{
public:
    class ControlPainter : public LMXControlPainter
    {
    public:
        ControlPainter (LMXNumberControl& owner, std::shared_ptr<const LMXParameterInfo> record, float value);

        /** Render thread: the fill and indicator (by style and direction), then the value text. */
        void paintControl (SkCanvas* canvas, const Data& data) override;

        const Rectangle<float> bodyBounds;
        const int32_t dragsVertically;
        /** The level the indicator shows, smoothed towards the value. Render thread. */
        float shownLevel;
    };

    /** Throws std::out_of_range ("array::at") for an index above 17. */
    LMXNumberControl (LMXAudioParameter* parameter, uint32_t parameterIndex);
    /** The same over a record of its own (styles the product's table lacks). */
    LMXNumberControl (LMXAudioParameter* parameter, const LMXParameterInfo& record);
    ~LMXNumberControl() override;

    /** Distance in units over which a drag covers the whole range. */
    float getDragSpan() const noexcept { return dragSpan; }
    ControlPainter& getControlPainter() const noexcept { return *controlPainter; }

    //==============================================================================
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void updateMouseCursor() override;
    void updatePainterData() override;
    float dragToValue (int level, float start, Point<float> delta) override;

private:
    static Options optionsFor (const LMXParameterInfo& record);
    void construct();
    bool horizontal() const noexcept { return info.dragHorizontal != 0; }

    Rectangle<float> bodyBounds;
    float dragSpan = 124.0f;
    std::shared_ptr<ControlPainter> controlPainter;

    JUCE_DECLARE_NON_COPYABLE (LMXNumberControl)
};

} // namespace juce
