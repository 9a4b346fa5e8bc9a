#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/controls/LMXControlPainter.h"
#include "gui/controls/LMXControlTextData.h"
#include "gui/controls/LMXKeyHandler.h"
#include "gui/controls/LMXTapState.h"
#include "gui/controls/LMXTypedEntry.h"
#include "gui/controls/LMXValueSteps.h"
#include "gui/controls/LMXWheelInput.h"
#include "gui/toolkit/LMXClock.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXFocusRing.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXTooltipClient.h"
#include "processor/LMXAudioParameter.h"
#include "product/LMXParameterInfo.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

namespace juce
{

/** The base of every component bound to one of the 18 parameters: the slider, the toggle, the
    indexed, number and sketch controls, and `LMXBlankControl`.

    It owns the binding to one `LMXAudioParameter`, its own copy of the parameter's record, the
    state the editor keeps up to date (preference copies, inactive and locked state, host tempo)
    and the painter that draws the control on the render thread. It gives every control the same
    value mapping and steps (`LMXValueSteps`, whose functions it inherits), the same pointer,
    wheel and key input, typed value entry and tap tempo. A concrete control adds its geometry,
    its painting and its own mouse rules by overriding the virtual operations below and calling
    the shared ones (`handleMouseDown`, `handleModifierClick`, `beginDrag`, `dragToValue`).

    Every change of the parameter happens inside a host gesture of its source (0 pointer and
    wheel, 1 keys, typed entry and taps), so one user action is one undo step.

    Threads: everything here runs on the message thread; the painter and the focus-ring record
    are read on the render thread, through the painter's data mover and atomics. Concrete
    controls finish construction with `updateMouseCursor`, `updateEnabledState`, `valueChanged`
    and `update (true)`, in that order.
*/
class LMXControl : public LMXComponent,
                   public LMXFocusRing,
                   public LMXTooltipClient,
                   public LMXKeyHandler,
                   public LMXValueSteps
{
public:
    using EntryKind = LMXEntryKind;
    using TapState = LMXTapState;
    using Painter = LMXControlPainter;

    /** Requests of an A/B compare action, carried by `abActionRequested` to the editor. */
    enum class ABAction : int32_t
    {
        switchSlot = 0,
        copyToOtherSlot = 1
    };

    /** What a concrete control chooses for the shared behaviour. */
    struct Options
    {
        /** Typed value entry (`LMXEntryKind`). */
        int32_t entryKind = kEntryNone;
        /** Stepping past one end continues at the other. */
        uint8_t wrap = 0;
        /** A mouse press holds one gesture of source 0 for its whole duration. */
        uint8_t holdGesture = 0;
        /** The vertical wheel direction is reversed. */
        uint8_t invertWheel = 0;
        /** Auto-repeats of a held key are swallowed. */
        uint8_t ignoreAutoRepeat = 0;
        /** Tap tempo is possible. */
        uint8_t tapAllowed = 0;
        /** A click is a tap: no double-click reset, and with taps a click without drag or Alt taps. */
        uint8_t clicksAreTaps = 0;
    };

    /** The editor's language and theme (1 dark, others light), handed over together. */
    struct LanguageAndTheme
    {
        LMXLanguage::Language language = LMXLanguage::English;
        int32_t theme = 0;
    };

    /** Gesture sources of the controls. */
    static constexpr int32_t kPointerSource = LMXAudioParameter::kPointerGesture;
    static constexpr int32_t kKeySource = LMXAudioParameter::kKeyboardGesture;

    /** Tap sources: who tapped (not gesture sources). */
    static constexpr int32_t kKeyTaps = 1;
    static constexpr int32_t kClickTaps = 2;

    //==============================================================================
    /** Binds the control to a parameter and copies the record of its index. Throws
        std::out_of_range ("array::at") for an index above 17. */
    LMXControl (LMXAudioParameter* parameter, uint32_t parameterIndex, Options options);

    ~LMXControl() override;

    //==============================================================================
    // Signals

    /** True when a popup list of this control opens, false when the last one closes. */
    LMXSignals::Signal<void (bool)> menuStateChanged;
    /** A request for an A/B compare action. */
    LMXSignals::Signal<void (ABAction)> abActionRequested;

    //==============================================================================
    // JUCE
    void mouseMove (const MouseEvent&) override;
    void mouseEnter (const MouseEvent&) override;
    void mouseExit (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;
    /** Shows the control only while its parameter is not hidden; remembers the request. */
    void setVisible (bool shouldBeVisible) override;
    /** No hit inside the record's excluded rectangles. */
    bool hitTest (int x, int y) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    using Component::keyPressed;
    using Component::keyStateChanged;
    using LMXKeyHandler::keyPressed;
    using LMXKeyHandler::keyStateChanged;

    //==============================================================================
    // Frame update and editor-side state

    /** Per editor frame: hands what changed to the painter and says whether to paint again. */
    bool update (bool force) override;

    /** The value the editor displays (normalised). False when it was already shown. */
    bool setDisplayedValue (uint32_t index, float normalised);

    /** After the editor changed `blockedBy` or `activationSources`. */
    void updateInactiveState();

    /** Lock marker on or off; nothing for "Master On/Off" and momentary parameters. */
    void setLocked (bool locked);

    /** Dims the control while a modal view is open or its mode is unavailable. */
    void setDimmed (bool dimmed);
    /** What the last `setDimmed` asked for; a dimmed control takes no focus by the Tab order. */
    bool isDimmed() const noexcept { return painter->dataMover.staging.dimmed != 0; }

    /** Enabled while the parameter is enabled and following; blocks the control's own entry
        of `blockedBy` otherwise. */
    void updateEnabledState();

    /** Language, theme and flags (bit 0: hover markers enabled). */
    virtual void setLanguage (LanguageAndTheme languageAndTheme, int flags);

    //==============================================================================
    // Keys (LMXKeyHandler)
    bool handlesKeysFor (Component* component) override;
    bool keyDown (const KeyEvent& event) override;
    bool keyUp (const KeyEvent& event) override;

    //==============================================================================
    // Steps and values

    /** One step up or down at the level the modifiers choose. No gesture: callers hold one. */
    virtual void stepUp (const int& modifiers);
    virtual void stepDown (const int& modifiers);

    /** Veto of a candidate value of a discrete parameter; true here. */
    virtual bool acceptsStep (int level, float from, float to);

    /** Next value of the level's grid above or below, wrapping when the options say so. */
    float nextValueUp (int level, float plain) const;
    float nextValueDown (int level, float plain) const;

    /** Puts the plain value on the fine grid, sets the parameter and tells its listeners; with
        `notify` the value text is rebuilt. A NaN is refused (nothing is set). Returns the
        normalised value set (the current one when refused). */
    float setPlainValue (bool notify, float plain);

    /** The granularity level the modifier keys choose, with this control's preference. */
    int stepLevel (int modifiers) const noexcept { return LMXValueSteps::stepLevel (modifiers, granularityCoarse.load() == 1); }
    using LMXValueSteps::stepLevel;

    //==============================================================================
    // Shared input for concrete controls

    /** The common press rules: context menu, double click, MIDI learn, keyboard focus in
        double-click mode, the held gesture. True when the press was consumed; false when a
        press has started. */
    bool handleMouseDown (const MouseEvent& event);

    /** Alt-click reset and Shift+Alt-click negate (bipolar controls). True when consumed. */
    bool handleModifierClick (int modifiers);

    /** The start of a dragging control's press: `handleMouseDown`, then the shown value becomes
        the drag's start value and `handleModifierClick` runs. True when the press was consumed. */
    bool beginPress (const MouseEvent& event);

    /** Start of each drag event: true when the caller must not apply this event (no press,
        Alt alone, no movement yet, or the modifiers changed and the drag re-anchors). */
    bool beginDrag (int modifiers, bool movedSinceMouseDown, Point<float> reference);

    /** The drag mapping: the start value moved by the drag distance over the sensitive
        rectangle's length, clamped, quantised at the level, set on the parameter. */
    virtual float dragToValue (int level, float normalised, Point<float> delta);

    /** One tap of tap tempo at a wall-clock time in ms; controls without taps ignore it. */
    void tap (int source, int64_t timeMs);

    /** Whether a point (control coordinates) lies in the sensitive area. */
    virtual bool containsPoint (Point<float> point);

    //==============================================================================
    // Value text

    /** What `formatValueText` puts on a line. */
    struct ValueTextRequest
    {
        /** 0 number and unit on one line, 1 number only, 2 unit only. */
        int32_t part = 0;
        /** 1 when the line shows typed text, 0 when it shows the value. */
        int32_t typed = 0;
        /** The typed text; valid only when `typed` is 1. */
        QVRChecked<String> text;
        /** The plain value; valid only when `typed` is 0. */
        QVRChecked<float> value;
    };

    /** Builds the value text for the current value or typed text, hands it to the painter at
        once and returns the bounds of the number line (x from the line's start, y from the
        baseline); all zero for a line without runs. */
    Rectangle<float> updateTextData();

    /** Refills a line: the number and its unit glyphs (or the typed text with sharp and flat
        signs, upper-cased, and the caret) in the record's value style and colour, at half alpha
        for a value the parameter does not allow. Throws std::runtime_error when the request
        lacks the member it needs. */
    void formatValueText (LMXTextLine& line, const ValueTextRequest& request);

    //==============================================================================
    // Typed value entry
    bool appendTypedChar (juce_wchar character);
    bool deleteLastTypedChar();
    bool commitTypedEntry();
    void cancelTypedEntry();
    void setTypedText (const String& text);
    const String& getTypedText() const noexcept { return typedText; }

    //==============================================================================
    // Hooks for concrete controls
    virtual void updateMouseCursor() {}
    virtual void updatePainterData() {}
    virtual void valueChanged() {}
    virtual void arrowKeyStep (const KeyEvent& event);
    virtual void typedTextChanged (String) {}

    //==============================================================================
    // Read access
    uint32_t getParameterIndex() const noexcept { return parameterIndex; }
    LMXAudioParameter* getParameter() const noexcept { return parameter; }
    const LMXParameterInfo& getInfo() const noexcept { return info; }
    const Options& getOptions() const noexcept { return options; }
    const std::shared_ptr<Painter>& getPainter() const noexcept { return painter; }
    float getDisplayedValue() const noexcept { return displayedValue.load(); }
    bool isInactive() const noexcept { return inactive.load(); }
    /** What the last `setVisible` asked for (the control stays hidden while its parameter is). */
    bool isVisibilityRequested() const noexcept { return requestedVisible; }
    bool isPressed() const noexcept { return pressed; }
    bool isDragging() const noexcept { return dragging; }
    bool bipolar() const noexcept { return isBipolar; }
    bool tempoEntryAllowed() const noexcept { return allowsTempoEntry; }
    const TapState* getTapState() const noexcept { return tapState.get(); }

    /** The steady clock of the choice-entry pause (the system clock unless a test sets one). */
    void setSteadyClock (LMXClock& steady) noexcept { steadyClock = &steady; }

    //==============================================================================
    // State the editor writes (message thread)

    /** Entry i: parameter i makes this control inactive; the own index is the disabled state. */
    std::array<std::atomic<bool>, kNumParameters> blockedBy {};
    /** Preference DoubleClickKeyEntry: 0 single-click entry, 1 double-click entry. */
    std::atomic<int32_t> doubleClickEntryPref { 0 };
    /** Preference Scrolling, for control types 0, 6 and 13. */
    std::atomic<bool> scrollEnabled { false };
    std::atomic<bool> tooltipsEnabled { false };
    /** 1 when the Granularity preference is coarse. */
    std::atomic<int32_t> granularityCoarse { 0 };
    /** MIDI learn is on: presses and the wheel are ignored. */
    bool midiLearnActive = false;
    /** Host tempo in beats per minute, valid on frames the host reports one. */
    QVRChecked<double> hostTempo;
    /** Parameters whose record lists this control as one they activate -> that control is active. */
    std::map<uint32_t, std::atomic<bool>> activationSources;

protected:
    /** For controls built over a record of their own (tests of records the product lacks). */
    LMXControl (LMXAudioParameter* parameter, const LMXParameterInfo& record, Options options);

    /** Installs a concrete control's painter on the Scaffold and as `painter`. */
    void installPainter (std::shared_ptr<Painter> newPainter);

    /** Hands the keyboard focus back to the editor (the nearest `AudioProcessorEditor`), or
        gives it away when the editor takes none. */
    void returnFocusToEditor();

    /** Whether JUCE's move of the keyboard focus from this control, forwards or backwards, finds
        a component in the order of its focus container (with JUCE's own wrapping round); none
        where the order ends at its ends (the editor's in a host's window). */
    bool hasFocusOrderBeyond (bool forward);

    /** Raises the painter's rebuild flag and the text flag: the value text must be rebuilt. */
    void requestRepaint() noexcept;

    /** Wall-clock time in ms (the key handler's clock). */
    int64_t wallClockMs() const { return now(); }

    //==============================================================================
    LMXAudioParameter* const parameter;
    const uint32_t parameterIndex;
    const Options options;
    /** The control's own copy of the record, shared with its painter, which may outlive it. */
    const std::shared_ptr<const LMXParameterInfo> record;
    const LMXParameterInfo& info;

    bool isSketchType = false;
    bool isBipolar = false;
    bool allowsTempoEntry = false;

    std::shared_ptr<Painter> painter;

    // Press state
    bool pressed = false;
    bool dragging = false;
    QVRChecked<Point<int>> dragStart;
    QVRChecked<float> dragStartValue;
    QVRChecked<int32_t> pressModifiers;
    int64_t pressTime = 0;
    /** When the keyboard focus last came by a mouse click, wall-clock ms. */
    int64_t clickFocusTime = 0;

    LMXWheelInput wheel;

    bool requestedVisible = false;
    std::atomic<bool> inactive { false };
    std::atomic<bool> needsUpdate { false };
    std::atomic<float> caretPhase { 0.0f };
    std::atomic<float> displayedValue { 0.0f };
    std::atomic<bool> following { false };
    std::atomic<bool> textDirty { false };

    String typedText;
    std::function<void (String)> typedTextCallback;
    bool choiceEntryPending = false;
    int64_t lastTypedTime = 0;
    bool menuOpen = false;

    std::unique_ptr<TapState> tapState;

private:
    void construct();
    void stepBy (bool up, int modifiers);
    void setNormalisedWithNotify (float normalised);
    void resetToDefault();
    bool handleTypedEntryKey (const KeyEvent& event);

    LMXClock* steadyClock = &LMXClock::system();

    JUCE_DECLARE_NON_COPYABLE (LMXControl)
};

//==============================================================================
/** A control with no behaviour of its own: the base painter (backgrounds, labels, hover and
    lock marks) over a parameter the editor shows but offers no control for. */
class LMXBlankControl : public LMXControl
{
public:
    LMXBlankControl (LMXAudioParameter* p, uint32_t index, Options o) : LMXControl (p, index, o)
    {
        updateMouseCursor();
        updateEnabledState();
        valueChanged();
        update (true);
    }
};

} // namespace juce
