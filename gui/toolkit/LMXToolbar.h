#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "gui/toolkit/LMXAsyncFunction.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXTextButton.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

namespace juce
{

/** A row of small glyph buttons below the editor's main area, built from the element table:
    the main toolbar (kind 1: undo, redo, preset navigation and name, A/B) and the banner
    toolbar (kind 2: preferences, diagnostics, manual, settings link, language, MIDI learn,
    zoom out and in).

    A toolbar builds, places and styles its buttons and sets their states; what a click does
    is the editor's, which connects to each button's signals. Styles follow the theme: the
    buttons are restyled whenever the look-and-feel changes. Operations that the editor's
    signals and menus reach skip ids the toolbar does not hold.

    Threads: message thread.
*/
class LMXToolbar : public LMXComponent,
                   public LMXSignals::Trackable
{
public:
    /** Builds the buttons of every table element of `kind` (1 main, 2 banner). */
    explicit LMXToolbar (int32_t kind);
    ~LMXToolbar() override;

    int32_t getKind() const noexcept { return kind; }

    /** The button of an element id; throws std::out_of_range for an id the toolbar does not
        hold. */
    LMXTextButton& getButton (int32_t id) const;
    bool hasButton (int32_t id) const noexcept { return buttons.count (id) != 0; }

    /** Creates the element's button when missing, then (re)applies its look, tooltip and
        behaviour; current states are kept. */
    void makeButton (int32_t id);

    /** The element's label (and tooltip): "Undo", "Zoom", ...; "" for any other id. */
    virtual std::string getButtonLabel (int32_t id) const;

    /** Puts the preferences, diagnostics, language and MIDI-learn buttons back to state 0;
        the editor calls it when one of their menus closes. */
    void resetButtonStates();

    /** Sets the zoom buttons from the window-size steps admitted at the current scale: zoom in
        (17) on when it can grow, zoom out (18) when it can shrink, each tooltip naming its next
        step ("Zoom: 1.2x"). Nothing on a toolbar without both. The toolbar keeps the arguments
        and sets the buttons again after every look-and-feel change, which rebuilds the buttons
        with their plain labels.

        `sizeKeptByHost`: the host keeps its window's size, so no zoom can show; both buttons
        have the unavailable look, still take the pointer, and their tooltips say why
        (`sizeKeptByHostTip`). */
    void updateZoomButtons (int32_t currentPercent, int32_t minWidth, int32_t maxWidth, int32_t baseWidth,
                            bool sizeKeptByHost = false);

    /** The zoom buttons' tooltip where the host keeps its window's size. */
    std::string sizeKeptByHostTip() const;

    /** Shows which slot is active (true: B): the A and B buttons' states, the copy button's
        glyph and tooltip. Nothing on a toolbar without them. */
    void setABSelection (bool bSelected);

    //==============================================================================
    void lookAndFeelChanged() override;
    void resized() override;
    /** Updates every button; true when any of them changed. */
    bool update (bool force) override;

    /** The factor a window-size step shows in a tooltip: step / 100 to the nearest tenth,
        with one decimal ("1.2"). */
    static std::string zoomFactorText (float stepPercent);

protected:
    /** Replaces a button's tooltip only when the text differs. */
    static void setTooltipIfChanged (LMXTextButton& button, const String& text);

    const int32_t kind;
    std::map<int32_t, std::unique_ptr<LMXTextButton>> buttons;

private:
    /** The window size the zoom buttons were last set for. */
    struct ZoomArguments
    {
        int32_t currentPercent = 0, minWidth = 0, maxWidth = 0, baseWidth = 0;
        bool sizeKeptByHost = false;
    };
    std::optional<ZoomArguments> zoom;

    JUCE_DECLARE_NON_COPYABLE (LMXToolbar)
};

//==============================================================================
/** The main toolbar: the preset navigation with the current preset's name, undo and redo,
    and the A/B comparison. A modified preset's name is shown in italics, no earlier than
    300 ms after it became modified, so flicking a control and back leaves the name alone;
    it returns to the regular face at once. */
class LMXMainToolbar : public LMXToolbar,
                       public std::enable_shared_from_this<LMXMainToolbar>
{
public:
    /** `initialSelection`: the processor's A/B slot (0 A, 1 B). `clock` drives the deferral
        (tests step it). */
    explicit LMXMainToolbar (int32_t initialSelection, LMXClock& clock = LMXClock::system());
    ~LMXMainToolbar() override;

    /** Undo and redo on (state 1) or inert (state 0). */
    void setUndoRedoEnabled (bool canUndo, bool canRedo);

    /** The current preset's name changed: shows it at once (the same name again changes
        nothing, even with force). */
    void presetNameChanged (const String& name, bool force);

    /** The current preset's modified flag changed: to modified after a 300 ms deferral (once
        a name was shown), back at once. */
    void presetModifiedChanged (bool modified);

    /** Lays the name out in the regular or italic face at the button's width less 20 and shows
        it in every state of the preset button, unless it already shows exactly that. Throws
        "QVRChecked: value not valid" before a name and a flag were received. */
    void updatePresetButton (bool force);

    void lookAndFeelChanged() override;

    /** What the preset button shows now. */
    const String& getShownName() const noexcept { return shownName; }
    bool isShowingModified() const noexcept { return shownModified; }
    bool hasShownName() const noexcept { return shown; }
    bool isUpdatePending() const noexcept { return deferredUpdate.isTimerRunning(); }

    /** The deferral of the italic face, in ms. */
    static constexpr int modifiedDelayMs = 300;

private:
    QVRChecked<String> presetName;
    QVRChecked<bool> modified;
    String shownName;
    bool shownModified = false;
    bool shown = false;
    LMXHelpers::AsyncFunction deferredUpdate;

    JUCE_DECLARE_NON_COPYABLE (LMXMainToolbar)
};

//==============================================================================
/** The banner toolbar: the editor's menus, links and zoom. */
class LMXBannerToolbar : public LMXToolbar
{
public:
    LMXBannerToolbar() : LMXToolbar (2) {}
};

} // namespace juce
