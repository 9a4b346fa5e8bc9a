/*
 * Builds one row of buttons from the element table and keeps their look, tooltips and states in
 * step with the theme, the window scale and the preset. The constructor and look-and-feel changes
 * both go through makeButton, which restores plain labels, so zoom, A/B and preset details are
 * applied again after a restyle. The main row stores the preset name and modified flag it received
 * apart from those it shows, which lets the change to modified wait on a timer. The flag has to
 * arrive before the first name, because updatePresetButton reads both.
 */
#include "gui/toolkit/LMXToolbar.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "gui/toolkit/LMTaskButtonId.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXFontId.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/WindowScaleSteps.h"
#include "product/QVRProductConstants.h"

namespace juce
{
namespace
{
    constexpr uint32_t clear = 0x00FFFFFF;
    // The banner row's glyphs use this fixed colour, while the main row takes its ink from
    // mainTextColourId and so follows the theme.
    constexpr uint32_t bannerGlyph = 0xF2FFFFFF;
    constexpr uint32_t outlineColour = 0xFF111111;
    constexpr int32_t centred = 1;

    // Replaces the top byte and keeps the RGB: 0xFF112233 with alpha 0x59 becomes 0x59112233. The
    // old alpha is dropped, not multiplied in.
    uint32_t withAlpha (uint32_t argb, uint32_t alpha) { return (argb & 0x00FFFFFFu) | (alpha << 24); }

    LMXTextStyle glyphStyle (uint32_t colour, float size, LMXFontId font = LMXFontIds::symbols)
    {
        return LMXTextStyle (font, colour, centred, outlineColour, 0, size);
    }

    void setShape (LMXTextButton& button, int32_t shape, bool outline)
    {
        auto publish = button.painter->data.scopedPublish();
        publish.data->shape = shape;
        publish.data->outline = outline;
    }

    /** The glyph of a code point as UTF-8. */
    std::string glyph (juce_wchar codePoint) { return String::charToString (codePoint).toStdString(); }
} // namespace

//==============================================================================
LMXToolbar::LMXToolbar (int32_t toolbarKind) : kind (toolbarKind)
{
    for (const auto& [id, element] : kToolbarElementLayout)
        if (element.row == kind)
            makeButton (id);
}

LMXToolbar::~LMXToolbar() = default;

LMXTextButton& LMXToolbar::getButton (int32_t id) const
{
    return *buttons.at (id);
}

std::string LMXToolbar::getButtonLabel (int32_t id) const
{
    switch (id)
    {
        case undoButton: return "Undo";
        case redoButton: return "Redo";
        case previousPresetButton: return "Prev Preset";
        case presetsButton: return "Presets";
        case nextPresetButton: return "Next Preset";
        case selectAButton:
        case selectBButton: return "Toggle A/B";
        case preferencesButton: return "Preferences";
        case diagnosticsButton: return "Diagnostics";
        case manualButton: return "Manual";
        case settingsLinkButton: return "Settings URL";
        case languageButton: return "Language";
        case midiLearnButton: return "MIDI Learn";
        case zoomOutButton:
        case zoomInButton: return "Zoom";
        default: return {};
    }
}

void LMXToolbar::setTooltipIfChanged (LMXTextButton& button, const String& text)
{
    if (button.getTooltipText() != text)
        button.setTooltipText (text);
}

void LMXToolbar::makeButton (int32_t id)
{
    auto& slot = buttons[id];
    // A button is created once and restyled in place afterwards, so references handed out by
    // getButton stay valid across theme changes.
    if (slot == nullptr)
        slot = std::make_unique<LMXTextButton> (id, 2);
    auto& b = *slot;

    const auto c = scaffold->findColour (mainTextColourId);
    const auto ink = [c] (uint32_t alpha) { return withAlpha (c, alpha); };
    b.setWantsKeyboardFocus (false);

    switch (id)
    {
        case undoButton:
        case redoButton:
        {
            // State 0 means there is nothing to undo or redo: the glyph is dimmed to alpha 0x59
            // and the state is inert. State 1 has the full ink; setUndoRedoEnabled chooses between
            // them.
            const auto g = glyph (id == undoButton ? 0xE110 : 0xE111);
            b.setStateText (0, g, glyphStyle (ink (0x59), 14.0f), false);
            b.setStateText (1, g, glyphStyle (ink (0xFF), 14.0f), false);
            b.scaffold->setColour (0, clear);
            b.scaffold->setColour (2, clear);
            b.makeFirstStateInert();
            setShape (b, LMXTextButton::rectangle, false);
            b.cyclesOnClick = false;
            break;
        }
        case previousPresetButton:
        case nextPresetButton:
            b.setText (glyph (id == previousPresetButton ? 0xE80A : 0xE80B), glyphStyle (c, 18.0f), false);
            b.scaffold->setColour (4, ink (0x26));
            setShape (b, LMXTextButton::rectangle, false);
            b.cyclesOnClick = false;
            break;
        case presetsButton:
            // The text stays empty here because updatePresetButton supplies the name as a
            // paragraph. A restyle therefore has to be followed by that call, or the name would be
            // missing.
            b.setText ("", glyphStyle (c, 14.0f, LMXFontIds::textRegular), false);
            for (int colourId : { 0, 1, 3, 5 })
                b.scaffold->setColour (colourId, clear);
            b.scaffold->setColour (2, ink (0x26));
            b.scaffold->setColour (4, ink (0x26));
            setShape (b, LMXTextButton::rectangle, false);
            b.cyclesOnClick = true;
            break;
        case selectAButton:
        case selectBButton:
        {
            // State 1 marks the active slot with the letter in the full text colour, state 0 dims
            // it. setABSelection gives the two buttons opposite states.
            const std::string letter = id == selectAButton ? "A" : "B";
            b.setStateText (0, letter, glyphStyle (ink (0x59), 15.0f), false);
            b.setStateText (1, letter, glyphStyle (c, 15.0f), false);
            b.scaffold->setColour (0, clear);
            b.scaffold->setColour (2, clear);
            b.scaffold->setColour (1, ink (0x00));
            b.scaffold->setColour (3, ink (0x80));
            b.scaffold->setColour (4, ink (0x26));
            setShape (b, LMXTextButton::roundedRectangle, true);
            b.cyclesOnClick = false;
            break;
        }
        case copyABButton:
            // This is the glyph for copying A to B; setABSelection swaps it when B is active.
            b.setText (glyph (0xE207), glyphStyle (c, 17.0f), false);
            setShape (b, LMXTextButton::roundedRectangle, false);
            b.cyclesOnClick = false;
            break;
        case preferencesButton:
        case diagnosticsButton:
        case manualButton:
        case settingsLinkButton:
        case languageButton:
        case midiLearnButton:
        {
            const juce_wchar glyphs[] = { 0xE104, 0xE11E, 0xE11B, 0xE11C, 0xE11D, 0, 0, 0xE120 };
            // The table is indexed by the id's distance from preferencesButton, so the numeric
            // order of the ids must match it. Renumbering them would show the wrong glyph or read
            // past the eight entries.
            b.setText (glyph (glyphs[id - preferencesButton]), glyphStyle (bannerGlyph, 14.0f), false);
            setShape (b, LMXTextButton::roundedRectangle, false);
            // Menus show their button pressed while open; links act and stay up.
            b.cyclesOnClick = id != manualButton && id != settingsLinkButton;
            if (id == midiLearnButton)
            {
                auto& flash = b.painter->animations[LMXTextButton::Painter::flash];
                flash.setDuration (1000.0f);
                flash.repeats.store (1);
                flash.repeatStep.store (0);
            }
            break;
        }
        case zoomOutButton:
        case zoomInButton:
        {
            const auto g = glyph (id == zoomOutButton ? 0xE23A : 0xE23B);
            // State 0 is the unavailable look. It is inert by default, but updateZoomButtons lifts
            // that when the host keeps the window's size, so that the button can still show its
            // tooltip.
            b.setStateText (0, g, glyphStyle (0x3FFFFFFF, 14.0f), false);
            b.setStateText (1, g, glyphStyle (bannerGlyph, 14.0f), false);
            b.scaffold->setColour (0, clear);
            b.scaffold->setColour (2, clear);
            b.makeFirstStateInert();
            setShape (b, LMXTextButton::roundedRectangle, false);
            b.cyclesOnClick = false;
            break;
        }
        default:
            // An id without a case still becomes a child button, with the default look and
            // whatever label getButtonLabel gives.
            break;
    }

    setTooltipIfChanged (b, getButtonLabel (id));
    // Only a newly made button is added and shown; a restyle leaves the visibility of an existing
    // one as it is.
    if (b.getParentComponent() != this)
    {
        b.setVisible (true);
        addAndMakeVisible (b);
    }
}

void LMXToolbar::lookAndFeelChanged()
{
    for (const auto& [id, element] : kToolbarElementLayout)
        if (element.row == kind)
            makeButton (id);

    // makeButton gives every button its plain label back; the zoom buttons name their next
    // steps again until the next scale change sets them anew.
    if (zoom.has_value())
        updateZoomButtons (zoom->currentPercent, zoom->minWidth, zoom->maxWidth, zoom->baseWidth, zoom->sizeKeptByHost);
}

void LMXToolbar::resized()
{
    for (auto& [id, button] : buttons)
    {
        // The table's areas share the coordinate space of the toolbar's own position, so that
        // position is subtracted: an area at x 120 in a toolbar at x 100 puts the button at 20.
        // The casts drop fractions.
        const auto& area = kToolbarElementLayout.at (id).area;
        button->setBounds (static_cast<int> (area.x - static_cast<float> (getX())),
                           static_cast<int> (area.y - static_cast<float> (getY())), static_cast<int> (area.width),
                           static_cast<int> (area.height));
    }
}

bool LMXToolbar::update (bool force)
{
    bool changed = false;
    // The button's update stands before the || on purpose: the other way round, the first change
    // would short-circuit the rest and leave those buttons without an update.
    for (auto& [id, button] : buttons)
        changed = button->update (force) || changed;
    return changed;
}

void LMXToolbar::resetButtonStates()
{
    // The main row holds none of these menu buttons, and getButton throws for a missing id, hence
    // the check.
    for (int32_t id : { preferencesButton, diagnosticsButton, languageButton, midiLearnButton })
        if (hasButton (id))
            getButton (id).setState (0, false);
}

// A step of 117 gives 11.7 tenths, rounds to 12 and is written as "1.2". Rounding to tenths first
// leaves to_chars no halfway case to decide.
std::string LMXToolbar::zoomFactorText (float stepPercent)
{
    // The nearest tenth (halves away from zero), written with one decimal.
    // std::to_chars has no locale: a host running with a decimal comma still reads "1.2x".
    const auto tenths = std::round (static_cast<double> (stepPercent) / 100.0 / 0.1);
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), tenths * 0.1, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return {};
    // to_chars writes no terminating zero, so the end of the text comes from the returned pointer.
    return std::string (text, result.ptr);
}

std::string LMXToolbar::sizeKeptByHostTip() const
{
    return getButtonLabel (zoomInButton) + ": the host keeps the window's size";
}

void LMXToolbar::updateZoomButtons (int32_t currentPercent, int32_t minWidth, int32_t maxWidth, int32_t baseWidth,
                                    bool sizeKeptByHost)
{
    // Returning before the arguments are stored keeps `zoom` empty on a row without both buttons,
    // so lookAndFeelChanged has nothing to repeat there.
    if (! hasButton (zoomInButton) || ! hasButton (zoomOutButton))
        return;

    zoom = ZoomArguments { currentPercent, minWidth, maxWidth, baseWidth, sizeKeptByHost };
    auto& in = getButton (zoomInButton);
    auto& out = getButton (zoomOutButton);

    // Unavailable, but not lifeless: a click that passed through would say nothing, where the
    // user looks for an answer.
    in.setFirstStateInert (! sizeKeptByHost);
    out.setFirstStateInert (! sizeKeptByHost);
    // Both buttons take state 0 whatever the steps would allow. The inert setting above is written
    // on each call, so it comes back once the host lets the size change again.
    if (sizeKeptByHost)
    {
        in.setState (0, false);
        out.setState (0, false);
        setTooltipIfChanged (in, sizeKeptByHostTip());
        setTooltipIfChanged (out, sizeKeptByHostTip());
        return;
    }

    // Negative widths become 0; a plain cast would turn -1 into 4294967295.
    const auto toUnsigned = [] (int32_t v) { return static_cast<uint32_t> (std::max (v, 0)); };
    const auto steps = computeWindowScaleSteps (currentPercent, toUnsigned (minWidth), toUnsigned (maxWidth),
                                                toUnsigned (baseWidth));
    // The state follows whether a step is possible, while the tooltip below is set from the
    // computed step in either case.
    in.setState (steps.canGrow ? 1 : 0, false);
    out.setState (steps.canShrink ? 1 : 0, false);
    setTooltipIfChanged (in, getButtonLabel (zoomInButton) + ": " + zoomFactorText (steps.nextStep) + "x");
    setTooltipIfChanged (out, getButtonLabel (zoomOutButton) + ": " + zoomFactorText (steps.previousStep) + "x");
}

void LMXToolbar::setABSelection (bool bSelected)
{
    if (! hasButton (selectAButton) || ! hasButton (copyABButton) || ! hasButton (selectBButton))
        return;

    // The copy button always points away from the active slot: with B selected it offers "Copy B
    // to A", A goes to state 0 and B to state 1.
    const auto c = scaffold->findColour (mainTextColourId);
    auto& copy = getButton (copyABButton);
    copy.setText (glyph (bSelected ? 0xE208 : 0xE207), glyphStyle (c, 17.0f), false);
    getButton (selectAButton).setState (bSelected ? 0 : 1, false);
    getButton (selectBButton).setState (bSelected ? 1 : 0, false);
    setTooltipIfChanged (copy, bSelected ? "Copy B to A" : "Copy A to B");
}

//==============================================================================
LMXMainToolbar::LMXMainToolbar (int32_t initialSelection, LMXClock& clock)
    : LMXToolbar (1),
      presetName (String(), false),
      modified (false, false),
      deferredUpdate ([this] { updatePresetButton (false); }, clock)
{
    // The base constructor has already built the row, so the three A/B buttons can be found here.
    setABSelection (initialSelection != 0);
}

LMXMainToolbar::~LMXMainToolbar()
{
    // The timer's callback captures `this`, so it is stopped before the members it uses are
    // destroyed.
    deferredUpdate.stopTimer();
}

void LMXMainToolbar::setUndoRedoEnabled (bool canUndo, bool canRedo)
{
    if (hasButton (undoButton))
        getButton (undoButton).setState (canUndo ? 1 : 0, false);
    if (hasButton (redoButton))
        getButton (redoButton).setState (canRedo ? 1 : 0, false);
}

void LMXMainToolbar::presetNameChanged (const String& name, bool force)
{
    // Validity is tested first because get() throws while no value has been received.
    if (presetName.isValid() && presetName.get() == name)
        return;

    presetName.set (name);
    // A new name is not deferred and takes the current flag with it. If a change to modified was
    // still waiting, the italic face appears now, and the later timer call finds nothing left to
    // do.
    updatePresetButton (force);
}

void LMXMainToolbar::presetModifiedChanged (bool isModified)
{
    if (modified.isValid() && modified.get() == isModified)
        return;

    modified.set (isModified);
    // Without a name there is nothing to show yet; the flag is kept for the first
    // presetNameChanged.
    if (! presetName.isValid())
        return;

    // Only a change to modified on a name already shown is deferred.
    if (isModified && shown)
    {
        // A pending update keeps its time: the face changes 300 ms after the first change.
        if (! deferredUpdate.isTimerRunning())
            deferredUpdate.startTimer (modifiedDelayMs);
        return;
    }
    // When the flag goes back before the timer fires, the shown state still matches and this call
    // does nothing. The timer keeps running and compares again: modified at 0 ms, back at 100 and
    // modified again at 200 turns italic at 300.
    updatePresetButton (false);
}

void LMXMainToolbar::updatePresetButton (bool force)
{
    const auto& name = presetName.get();
    const auto isModified = modified.get();

    if (shown && shownName == name && shownModified == isModified && ! force)
        return;

    // The shown values are recorded before the button is looked up, so the getters report them
    // even on a row without a preset button.
    shownName = name;
    shownModified = isModified;
    shown = true;

    if (! hasButton (presetsButton))
        return;
    auto& button = getButton (presetsButton);

    auto paragraph = std::make_unique<LMXParagraph>();
    paragraph->reset (true);
    const auto c = scaffold->findColour (mainTextColourId);
    paragraph->addText (name.toStdString(),
                        LMXTextStyle (isModified ? LMXFontIds::textItalic : LMXFontIds::textRegular, c, centred,
                                      outlineColour, 0, 14.0f));
    // The button's width once placed; taken from its element so a name that arrives before
    // the toolbar is laid out is not laid out at a negative width.
    paragraph->layout (kToolbarElementLayout.at (presetsButton).area.width - 20.0f);

    // All states share this one data object, and with it the same laid-out paragraph.
    auto data = std::make_shared<LMXTextButton::ButtonData>();
    data->paragraph = std::move (paragraph);
    // The other states are filled first and without force; the current state comes last and is the
    // only one to receive the caller's `force`.
    for (unsigned state = 0; state < button.getNumberOfStates(); ++state)
        if (state != button.getState())
            button.setStateButtonData (state, data, false);
    button.setStateButtonData (button.getState(), data, force);
}

void LMXMainToolbar::lookAndFeelChanged()
{
    LMXToolbar::lookAndFeelChanged();
    // makeButton has just reset the copy button to the A-to-B glyph and an empty tooltip. The
    // selection is not stored separately, so it is read back from button A: any state but 1 means
    // B is active.
    setABSelection (hasButton (selectAButton) && getButton (selectAButton).getState() != 1);
    // The name and flag may be unchanged while the text colour is not. Clearing `shown` gets past
    // the early return so the paragraph is built again in the new colour.
    shown = false;
    // updatePresetButton would throw if a theme change came before both values had been received.
    if (presetName.isValid() && modified.isValid())
        updatePresetButton (false);
}

} // namespace juce
