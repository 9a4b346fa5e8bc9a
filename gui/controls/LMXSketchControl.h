#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "gui/controls/LMXAtomicRectangle.h"
#include "gui/controls/LMXControl.h"

namespace juce
{

/** Binds a parameter to a region of a sketch (record control type 12): the hosting sketch draws
    the parameter's own graphics through the painter's drawing callback and receives all pointer
    input, converted to its coordinates, while the control supplies what every control has:
    focus ring, tooltip, wheel, arrow keys, typed entry and the value text.

    None of the base's click handling runs here (no reset, no Alt-click, no gesture of its own):
    the sketch changes the parameter itself. The product has no such parameter.

    Threads: message thread; the painter's sketch-facing state is set by the sketch and read on
    the render thread (the rectangles as 16-byte atomics).
*/
class LMXSketchControl : public LMXControl
{
public:
    class ControlPainter : public LMXControlPainter
    {
    public:
        using DrawCallback = std::function<void (SkCanvas*, ControlPainter&)>;

        ControlPainter (LMXSketchControl& owner, std::shared_ptr<const LMXParameterInfo> record, float value);

        /** Render thread: the sketch's drawing, then the value text in `paintBounds`. */
        void paintControl (SkCanvas* canvas, const Data& data) override;

        /** Where the value text is drawn; empty draws none. */
        LMXAtomicRectangle paintBounds;
        /** Where the control is hit; empty is never hit. */
        LMXAtomicRectangle hitBounds;
        /** Atomic like the rectangles: the sketch sets them, the render thread paints with them
            and the message thread's hit test reads the first two. */
        std::atomic<bool> hidden { false };
        std::atomic<float> cornerRadius { 0.0f };
        /** Radians, about the centre of `paintBounds`. */
        std::atomic<float> rotation { 0.0f };
        /** Called by the render thread while it paints: set it before the painter is first
            painted, or from the render thread itself. */
        DrawCallback drawCallback;
    };

    /** Throws std::out_of_range ("array::at") for an index above 17. */
    LMXSketchControl (LMXAudioParameter* parameter, uint32_t parameterIndex, Component* sketchComponent);
    /** The same over a record of its own (the product has no sketch control record). */
    LMXSketchControl (LMXAudioParameter* parameter, const LMXParameterInfo& record, Component* sketchComponent);
    ~LMXSketchControl() override;

    /** The tooltip reads name, ": " and the value with its unit, instead of the name alone. */
    bool showValueInTooltip = false;
    /** While the painter is hidden the control is not hit. */
    bool hitOnlyWhenShown = true;

    ControlPainter& getControlPainter() const noexcept { return *controlPainter; }

    //==============================================================================
    void mouseMove (const MouseEvent&) override;
    void mouseEnter (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void focusGained (FocusChangeType) override;
    void updatePainterData() override;

private:
    static Options optionsFor (const LMXParameterInfo& record);
    void construct();
    template <typename Callback>
    void passOn (const MouseEvent& event, Callback&& callback);

    Component* const sketchComponent;
    std::shared_ptr<ControlPainter> controlPainter;

    JUCE_DECLARE_NON_COPYABLE (LMXSketchControl)
};

} // namespace juce
