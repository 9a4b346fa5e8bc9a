/*
 * Moves the editor between its plain controls, the preset browser and preset dialogs, and
 * remembers the levels to return to. Requests to open and to close both end in showModal, which
 * rearranges the view, viewer and dimming, then records the new level. Opening pushes the level
 * being left, while popModal removes the top entry and shows it without pushing. From the
 * controls, opening the browser and then a dialog leaves none and presetBrowser on the stack, so
 * two pops lead back.
 */
#include "editor/LMXModalSwitcher.h"

#include "editor/LMXSettingsLink.h"
#include "gui/controls/LMXControl.h"
#include "gui/presets/LMXPresetModal.h"
#include "gui/toolkit/LMXToolbar.h"
#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"

namespace juce
{

LMXModalSwitcher::LMXModalSwitcher (Parts p) : parts (std::move (p)) {}

LMXModalSwitcher::~LMXModalSwitcher() = default;

//==============================================================================
void LMXModalSwitcher::showModal (State newState, bool push, const ModalSettings& newSettings)
{
    // A repeated request ends before the push too, so it adds no entry that would need an extra
    // pop. The same state with different settings goes through.
    if (newState == getState() && newSettings == settings)
        return;

    // A dialog is built before anything changes, so one that cannot be built leaves the level
    // shown now as it is.
    std::shared_ptr<Component> dialog;
    if (newState == State::presetDialog)
    {
        if (parts.presetController == nullptr)
            return;
        try
        {
            dialog = makePresetDialog (*this, parts.presetController, newSettings);
        }
        catch (const std::exception&)
        {
            jassertfalse;   // a request without the settings its dialog needs
        }
        // Both a throw and a null result end here, with the stack, dimming and recorded level
        // untouched.
        if (dialog == nullptr)
            return;
    }

    switch (newState)
    {
        case State::none:
            if (parts.presetView != nullptr)
                parts.presetView->setVisible (false);
            if (parts.viewer != nullptr)
                parts.viewer->close();
            setAllControlsDimmed (false);
            if (parts.mainToolbar != nullptr && parts.mainToolbar->hasButton (kPresetBrowserButtonId))
                parts.mainToolbar->getButton (kPresetBrowserButtonId).setState (0, false);
            break;

        case State::presetBrowser:
            if (parts.viewer != nullptr)
                parts.viewer->close();
            // Clearing every control first frees those a dialog had dimmed outside the main panel;
            // dimMainControls only ever sets the flag.
            setAllControlsDimmed (false);
            if (parts.presetView != nullptr)
                parts.presetView->setVisible (true);
            dimMainControls();
            break;

        case State::presetDialog:
            if (parts.presetView != nullptr)
                parts.presetView->setVisible (false);
            presentModal (std::move (dialog), newSettings);
            break;
    }

    // Has to run before the two assignments below, since getState() and settings still describe
    // the level being left.
    if (push)
        stack.push_back ({ getState(), settings });

    state.exchange (static_cast<int32_t> (newState));
    settings = newSettings;
}

void LMXModalSwitcher::openModal (State newState, const ModalSettings& newSettings)
{
    showModal (newState, true, newSettings);
}

void LMXModalSwitcher::popModal()
{
    if (stack.empty())
    {
        showModal (State::none, false, {});
        return;
    }

    // A copy, because pop_back destroys the entry and showModal still needs its settings.
    const auto top = stack.back();
    // The entry is gone even if its dialog can't be built; the level shown then stays, and the
    // next pop goes one deeper.
    stack.pop_back();
    showModal (top.state, false, top.settings);
}

void LMXModalSwitcher::popModals (unsigned count)
{
    // Each level on the way is really shown, dialogs included. A count above the stack's depth
    // ends at the controls, where further pops change nothing.
    for (unsigned i = 0; i < count; ++i)
        popModal();
}

void LMXModalSwitcher::presentModal (std::shared_ptr<Component> content, const ModalSettings& newSettings)
{
    if (parts.viewer != nullptr)
    {
        // Calling an empty std::function would throw, so without the callback the pane counts as
        // closed.
        const bool paneOpen = parts.isAdvancedPaneOpen != nullptr && parts.isAdvancedPaneOpen();
        // The viewer retires the content it held; it is released after the current callback,
        // which may belong to that very content.
        parts.viewer->present (std::move (content), newSettings, paneOpen);
    }
    setAllControlsDimmed (true);
}

//==============================================================================
void LMXModalSwitcher::setAllControlsDimmed (bool dimmed)
{
    if (parts.controls != nullptr)
        for (const auto& control : *parts.controls)
            if (control != nullptr)
                control->setDimmed (dimmed);
}

void LMXModalSwitcher::dimMainControls()
{
    // "Master On/Off", the advanced pane and the trims stay usable beside the browser.
    if (parts.controls != nullptr)
        for (const auto& control : *parts.controls)
            if (control != nullptr && kParameterInfoTable[control->getParameterIndex()].group == kGroupMainPanel)
                control->setDimmed (true);
}

//==============================================================================
LMXModalSwitcher::PlainValues LMXModalSwitcher::captureParameterValues()
{
    if (parts.processor == nullptr)
        return {};
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument.
    return ::captureParameterValues (*parts.processor);
}

juce::String LMXModalSwitcher::formatSettingsURL (const PlainValues& values)
{
    return LMXSettingsLink::formatSettingsURL (values);
}

void LMXModalSwitcher::showPresetDialog (const ModalSettings& dialogSettings)
{
    openModal (State::presetDialog, dialogSettings);
}

void LMXModalSwitcher::presetMenuOpenChanged (bool open)
{
    if (parts.presetMenuOpenChanged != nullptr)
        parts.presetMenuOpenChanged (open);
}

//==============================================================================
void reloadLastPreset (LMXPresetController& controller)
{
    // An unknown uuid (a preset deleted meanwhile) selects nothing.
    controller.selectPresetByUuid (controller.getLastPresetUuid().toStdString());
}

} // namespace juce
