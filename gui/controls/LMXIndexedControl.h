#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "gui/controls/LMXControl.h"
#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXParagraph.h"

namespace juce
{

/** The control of a parameter with a few whole-numbered values: a choice, an on/off switch or
    a momentary button (record control types 1, 2, 3 and 13).

    It shows the current value as its drawing from the drawing data, falling back to the value's
    text label, and changes it by clicks (by control type: the right half steps up, the left
    half steps down; type 2 of style 0 always steps; types 3 and 13 step on their end zones and
    open a list of all choices in between), Return, the arrow keys (Up and Left step down, as a
    list is ordered) and typed choice numbers. Every step wraps and pulses the control. A
    momentary parameter goes back to its default on release.

    A list that is shown again because the value changed while it was open dismisses the earlier
    one; that dismissal is the control's own doing, so it never counts as the user's quick
    dismissal that resets the parameter.

    Threads: message thread; the painter reads the hovered arrow as an atomic.
*/
class LMXIndexedControl : public LMXControl
{
public:
    class ControlPainter : public LMXControlPainter
    {
    public:
        ControlPainter (LMXIndexedControl& owner, std::shared_ptr<const LMXParameterInfo> record, float value);

        /** Render thread: step arrows, pulse, body and value. */
        void paintControl (SkCanvas* canvas, const Data& data) override;

        /** 0 none, 1 the step-down arrow, 2 the step-up arrow. */
        std::atomic<int32_t> hoveredArrow { 0 };
        const Rectangle<float> bodyBounds;
        /** Render thread. */
        std::map<int32_t, float> arrowLevels { { 1, 0.0f }, { 2, 0.0f } };
        LMDrawableList valueDrawing;

    private:
        std::shared_ptr<LMDrawingJSON> drawing;
        LMXParagraph fallbackText;
        int fallbackIndex = -1;
        uint32_t fallbackColour = 0;
    };

    /** Throws std::out_of_range ("array::at") for an index above 17. */
    LMXIndexedControl (LMXAudioParameter* parameter, uint32_t parameterIndex);
    /** The same over a record of its own (control types and styles the product's table lacks). */
    LMXIndexedControl (LMXAudioParameter* parameter, const LMXParameterInfo& record);
    ~LMXIndexedControl() override;

    /** Builds and shows the list of choices, the current one ticked. */
    void showChoiceMenu();

    /** The list: one item per whole value (id value + 1), enabled when the parameter allows it,
        the current one ticked; the value's drawing in the menu's text colour where the record
        asks for drawings and the value has one, its text otherwise. */
    PopupMenu buildChoiceMenu();

    /** Gives every solid fill and outline of a drawing the colour. */
    static void recolourForMenu (LMDrawableList& drawing, uint32_t ink);

    /** The end of a list shown with `serial`: a chosen item sets its value; a dismissal within
        499 ms of the opening press resets to the default in single-click entry mode, unless a
        newer list replaced this one. Nothing for a control that no longer exists. */
    static void choiceMenuFinished (int result, LMXIndexedControl* control, int serial);

    /** The drawing of a value of a parameter in a language ("en" where the language has none)
        and theme. Language 0 never merges the translations overlay. Any thread. */
    static void getValueString (LMDrawableList& out, LMDrawingJSON& drawing, uint32_t parameterIndex,
                                int valueIndex, int language, int theme);

    void setBodyHovered (bool hovered);
    void updateValueTooltip (float valueIndex);

    /** The current choice: the displayed value on the fine grid, truncated. */
    int currentIndex() const;

    int getOpenMenuCount() const noexcept { return openMenuCount; }
    bool isMenuOpen() const noexcept { return menuOpen; }
    ControlPainter& getControlPainter() const noexcept { return *controlPainter; }
    Rectangle<float> getStepDownZone() const noexcept { return stepDownZone; }
    Rectangle<float> getStepUpZone() const noexcept { return stepUpZone; }

    //==============================================================================
    void mouseMove (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    bool keyDown (const KeyEvent& event) override;
    bool keyUp (const KeyEvent& event) override;
    void stepUp (const int& modifiers) override;
    void stepDown (const int& modifiers) override;
    void valueChanged() override;
    void arrowKeyStep (const KeyEvent& event) override;

private:
    static Options optionsFor (const LMXParameterInfo& record);
    void construct();
    void pulse();
    void setHoveredArrow (int32_t arrow);
    void stepByClick (bool up, const MouseEvent& e);
    bool opensList() const noexcept;

    Component menuAnchor;
    std::shared_ptr<LMDrawingJSON> menuDrawing;
    Rectangle<float> bodyBounds;
    std::shared_ptr<ControlPainter> controlPainter;
    Rectangle<float> stepDownZone;
    Rectangle<float> stepUpZone;
    int openMenuCount = 0;
    bool bodyHovered = false;
    /** Counts the lists shown; a list's own number tells a superseded one in its callback. */
    int menuSerial = 0;

    JUCE_DECLARE_NON_COPYABLE (LMXIndexedControl)
};

} // namespace juce
