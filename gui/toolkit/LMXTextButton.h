#pragma once

#include "gui/toolkit/LMXAtomicSharedPtr.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXTooltipClient.h"
#include "gui/toolkit/QVRDataMover.h"
#include "util/LMXSignals.h"

#include "platform/skia/core/SkPath.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SkCanvas;

namespace juce
{
class LMDrawableList;
class LMXTextLine;
class LMXParagraph;
struct LMXTextStyle;

/** The toolkit's push button: one or more states, each showing its own content (a line of
    shaped text, vector drawings or a laid-out paragraph) over a background shape whose colours
    blend between an off look (state 0) and an on look (every other state).

    A click or Return advances the state (when the button cycles) and emits `clicked`;
    Command-clicks and Alt-clicks emit `commandClicked` and `altClicked` without changing the
    state; a popup-menu click (the right button) goes to the parent, which opens its menu. The
    button acts on the press; it has no release action. State changes pop the content briefly;
    owners can also make it flash.

    The button keeps its state on the message thread. Its painter gets the small values
    through a `QVRDataMover`, the shown state's content as an atomically replaced shared
    pointer, and runs two animations (pop and flash) that the render thread advances.

    Colour ids of the button's own palette (set with `scaffold->setColour`): 0 background in
    state 0, 1 outline in state 0, 2 background in other states, 3 outline in other states,
    4 laid over the background while hovered or focused, 5 laid over the outline then.

    Threads: message thread, except `Painter::paint` (render thread).
*/
class LMXTextButton : public LMXComponent, public LMXTooltipClient, public LMXSignals::Trackable
{
public:
    /** The content of one state. Made once, possibly shared by several states, and never
        changed after it was handed to the painter. */
    struct ButtonData
    {
        ButtonData();
        ~ButtonData();

        /** A line of shaped text; drawn when present. */
        std::unique_ptr<LMXTextLine> textLine;
        /** Vector drawings; drawn when there is no text line. */
        std::unique_ptr<LMDrawableList> drawables;
        /** A laid-out paragraph; drawn when there is neither of the others. It must be laid out
            before the data is handed over. */
        std::unique_ptr<LMXParagraph> paragraph;
    };

    /** Colour ids of the button's own palette. */
    enum ColourIds : int32_t
    {
        offBackgroundColourId = 0,
        offOutlineColourId = 1,
        onBackgroundColourId = 2,
        onOutlineColourId = 3,
        hoverBackgroundColourId = 4,
        hoverOutlineColourId = 5
    };

    /** Background shapes (`Painter::Data::shape`). Any other value draws as the tick box. */
    enum Shape : int32_t
    {
        circle = 0,
        roundedRectangle = 1,
        tickBox = 2,
        rectangle = 3
    };

    /** Draws the button on the render thread. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        /** Animation indices. */
        enum : size_t
        {
            pop = 0,
            flash = 1
        };

        /** The small values the render thread needs, staged and published by the button (and
            by owners for the shape, outline and shadow). */
        struct Data
        {
            /** Alpha of the content while flashing. */
            float flashBrightness = 1.0f;
            /** Draw the shape's outline. */
            bool outline = false;
            /** Draw the content with a soft drop shadow. */
            bool shadow = false;
            /** The current state is not state 0. */
            bool on = false;
            /** A `Shape`. */
            int32_t shape = circle;
            /** The pointer is over the button. */
            bool hovered = false;
            /** How much the pop grows the content: 5 / sqrt(width x height). */
            float popScale = 0.0f;
        };

        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        /** Render thread. */
        void paint (SkCanvas* canvas) override;

        /** The values for the render thread. Writer: message thread. */
        QVRDataMover<Data> data;
        /** The blend between the off and the on look, following the state with the pop's
            smoothing. Render thread only. */
        float onAmount = 0.0f;
        /** The shown state's content; replaced whole by the message thread. */
        LMXAtomicSharedPtr<ButtonData> content;

    private:
        void paintShape (SkCanvas* canvas, const Data& d, float width, float height, bool focused);
        void paintTickBox (SkCanvas* canvas, const Data& d, float width, float height, bool focused);
        void paintContent (SkCanvas* canvas, const Data& d, const ButtonData& buttonData, float width, float height,
                           float popAmount);
    };

    //==============================================================================
    /** A button with the owner's id and the number of states (0 and 1 both give one state).
        Clicking it does not take the keyboard focus. */
    LMXTextButton (int id, unsigned numberOfStates);
    ~LMXTextButton() override;

    //==============================================================================
    /** After a plain click or Return: (state shown after the click, button id). */
    LMXSignals::Signal<void (unsigned, unsigned)> clicked;
    /** A click whose only modifier is Alt: (button id). */
    LMXSignals::Signal<void (unsigned)> altClicked;
    /** A click whose only modifier is Command (Ctrl on Linux): (button id). */
    LMXSignals::Signal<void (unsigned)> commandClicked;
    /** The flash has ended: (button id). Emitted by `update`. */
    LMXSignals::Signal<void (unsigned)> flashFinished;

    /** Hovering publishes the tooltip; the editor sets it from the Tooltips preference. */
    bool showsTooltip = true;
    /** States in which the button lets clicks through to what lies below it. Filled by
        `makeFirstStateInert`. */
    std::vector<int> inertStates;
    /** A click or Return advances to the next state. */
    bool cyclesOnClick = true;
    /** Hovering shows the pointing-hand cursor. */
    bool usesPointingHandCursor = false;

    //==============================================================================
    int getId() const noexcept { return id; }
    unsigned getNumberOfStates() const noexcept { return numberOfStates; }
    unsigned getState() const noexcept { return currentState; }

    /** Shows another state; a state out of range is ignored. With animate the content pops,
        even when the state does not change. */
    void setState (unsigned state, bool animate);

    /** One content with the text, shared by every state. */
    void setText (const std::string& text, const LMXTextStyle& style, bool animate);

    /** A new content with the text for one state; a state out of range is ignored. */
    void setStateText (unsigned state, const std::string& text, const LMXTextStyle& style, bool animate);

    /** Stores the content of a state (which must exist) and shows it when it is the current
        one; with animate the content pops. */
    void setStateButtonData (const unsigned& state, std::shared_ptr<ButtonData> buttonData, const bool& animate);

    /** The content of a state; null for none or a state out of range. */
    std::shared_ptr<ButtonData> getStateButtonData (unsigned state) const;

    /** State 0 becomes inert: in it the button lets clicks through. Toolbars use it for
        buttons whose state 0 is the unavailable look. */
    void makeFirstStateInert() { setFirstStateInert (true); }

    /** State 0 inert or not: a button that shows the unavailable look and still takes the
        pointer, to say why it is unavailable (its tooltip) and answer a click. */
    void setFirstStateInert (bool inert);

    /** Starts the flash; `flashFinished` follows when it ends. */
    void flash();

    /** A ready line of one run of the text in the style. */
    static std::unique_ptr<LMXTextLine> makeTextLine (const std::string& text, const LMXTextStyle& style);

    /** The rounded two-state button of dialogs and the modal viewer: id 0, white text (alpha
        from textAlpha, 0..1) in the regular face at size 14, the background colour, a white
        outline, no state cycling, wants keyboard focus, bounds (0, 8, 240, 22). */
    static std::shared_ptr<LMXTextButton> createRounded (const char* text, uint32_t backgroundARGB, float textAlpha);

    /** The same outline as a Skia path: each JUCE sub-path becomes one contour. Any thread. */
    static SkPath pathToSkPath (const juce::Path& path);

    //==============================================================================
    void mouseEnter (const MouseEvent& event) override;
    void mouseExit (const MouseEvent& event) override;
    void mouseDown (const MouseEvent& event) override;
    bool keyPressed (const KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;

    /** Withdraws the tooltip, forgets the hover look and restores the normal cursor. */
    void resetInteractionState() override;

    /** Publishes what changed and marks the Scaffold dirty; true while something changed or
        an animation runs. Emits `flashFinished` when the flash has ended. */
    bool update (bool force) override;

    /** Made in the constructor and registered as the component's painter. */
    const std::shared_ptr<Painter> painter;

private:
    void handleMouseDown (const MouseEvent& event);
    bool handleKey (const KeyPress& key);
    void plainClick();
    void applyClickInterception();
    void emitFlashFinished();

    const int id;
    const unsigned numberOfStates;
    bool needsRepaint = false;
    unsigned currentState = 0;
    std::vector<std::shared_ptr<ButtonData>> states;

    JUCE_DECLARE_NON_COPYABLE (LMXTextButton)
};
} // namespace juce
