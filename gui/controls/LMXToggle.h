#pragma once

#include <memory>
#include <vector>

#include "gui/controls/LMXAtomicRectangle.h"
#include "gui/controls/LMXControl.h"
#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"

namespace juce
{

/** The control of a parameter with a few states, one hit rectangle each (record control types
    7 and 8): a two-state power switch (style 7), or a row of state labels with a selection frame
    that slides to the current state.

    A click on another state's rectangle selects it (the switch flips instead); a click on the
    current state of a two-state toggle flips it on release, except for the click that gave it
    the keyboard focus. A press on a row's empty space, outside every state's rectangle, is the
    editor's background: it selects nothing and leaves the keyboard focus with the editor. A
    drag selects the state under the pointer, the arrow keys move between the rectangles as
    they lie on screen, and typed digits pick a state. Return acts as a click on the current
    state: it flips a two-state toggle; on a choice among more states it changes nothing and
    does what it does on any control with nothing typed (the window has it). Space is the
    window's on every toggle.

    Threads: message thread; the painter reads the selection frame as one 16-byte atomic and
    builds its label drawings itself on the render thread.
*/
class LMXToggle : public LMXControl
{
public:
    /** What the painter reads of the toggle; constant after construction. */
    struct SharedState
    {
        /** Type 7 with a style other than 7 draws the state labels. */
        bool labelMode = false;
        /** One per state, in the control's coordinates. */
        std::vector<Rectangle<float>> stateRectangles;
    };

    class ControlPainter : public LMXControlPainter
    {
    public:
        ControlPainter (LMXToggle& owner, std::shared_ptr<const LMXParameterInfo> record, float value);

        /** Render thread. */
        void paintControl (SkCanvas* canvas, const Data& data) override;

        /** Rebuilds the label of every state for the data's language and theme. */
        void buildIconPath (const Data& data);

        const SharedState state;
        /** The sliding selection frame (or the switch's knob). */
        LMXAtomicRectangle highlight;
        std::vector<LMDrawableList> labels;

    private:
        std::shared_ptr<LMDrawingJSON> drawing;
    };

    /** `stateRectangles` are the record's, in editor coordinates. */
    LMXToggle (LMXAudioParameter* parameter, uint32_t parameterIndex, const std::vector<LMXLayoutRect>& stateRectangles);
    ~LMXToggle() override;

    /** Advances to the next state, wrapping to the first. */
    void toggle();

    /** Selects the state whose rectangle contains the point (control coordinates); nothing
        outside every rectangle. */
    void selectStateAt (Point<float> point);

    const SharedState& getState() const noexcept { return *state; }
    Rectangle<float> getHighlight() const noexcept { return highlight; }
    ControlPainter& getControlPainter() const noexcept { return *controlPainter; }

    //==============================================================================
    void mouseMove (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void resized() override;
    bool keyDown (const KeyEvent& event) override;
    bool keyUp (const KeyEvent& event) override;
    void updatePainterData() override;
    void arrowKeyStep (const KeyEvent& event) override;

private:
    static Options optionsFor (const LMXParameterInfo& record);
    int currentState() const;
    int stateAt (Point<float> point) const;

    std::shared_ptr<const SharedState> state;
    std::shared_ptr<ControlPainter> controlPainter;
    Rectangle<float> highlight;

    JUCE_DECLARE_NON_COPYABLE (LMXToggle)
};

} // namespace juce
