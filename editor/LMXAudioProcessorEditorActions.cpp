// What the components' signals and the menus reach in the editor: the toolbar buttons, the task
// buttons and the controls' A/B requests; the modal layer of the preset browser and dialogs; the
// settings link; MIDI learn; the keyboard-focus order and the JUCE listener callbacks.

#include "editor/LMXAudioProcessorEditor.h"

#include <cmath>

#include "editor/LMXGLWindow.h"
#include "editor/LMXSettingsLink.h"
#include "gui/presets/LMXPresetView.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXTaskButtons.h"
#include "gui/toolkit/LMXToolbar.h"
#include "gui/toolkit/WindowScaleSteps.h"
#include "presets/LMXPresetController.h"
#include "product/QVRProductConstants.h"

namespace juce
{
namespace
{
    /** Where a toolbar element's menu opens: its top-left corner in the root layer. */
    Point<int> elementTopLeft (int32_t elementId)
    {
        const auto& area = kToolbarElementLayout.at (elementId).area;
        return { static_cast<int> (area.x), static_cast<int> (area.y) };
    }

    /** A window-size step as a whole percent, halves away from zero. */
    int32_t wholePercent (float stepPercent) noexcept
    {
        return static_cast<int32_t> (std::lround (stepPercent));
    }
}

//==============================================================================
// Toolbar, task buttons and A/B

void LMXAudioProcessorEditor::handleToolbarElement (int32_t elementId, unsigned state)
{
    switch (elementId)
    {
        case undoButton:          processor->undoManager.undo(); break;
        case redoButton:          processor->undoManager.redo(); break;
        case previousPresetButton: selectNeighbourPreset (-1); break;
        case nextPresetButton:    selectNeighbourPreset (1); break;

        case presetsButton:
            if (state == 1)
                showModal (LMXModalState::presetBrowser, true, {});
            else
                popModal();
            break;

        // A and B both switch: clicking the slot already shown still goes to the other one.
        case selectAButton:
        case selectBButton:       switchAB (false); break;
        case copyABButton:        switchAB (true); break;

        case manualButton:        openInBrowser (String (kManualURL)); break;
        case settingsLinkButton:  openInBrowser (makeSettingsURL (*processor)); break;
        case zoomInButton:        stepWindowScale (true); break;
        case zoomOutButton:       stepWindowScale (false); break;

        // The bottom toolbar's menus open at their button's top-left corner.
        case preferencesButton:   showPopupMenuAt (elementTopLeft (elementId), buildPreferencesMenu()); break;
        case diagnosticsButton:   showPopupMenuAt (elementTopLeft (elementId), buildDiagnosticsMenu()); break;
        case languageButton:      showPopupMenuAt (elementTopLeft (elementId), buildLanguageMenu()); break;
        case midiLearnButton:     showPopupMenuAt (elementTopLeft (elementId), buildMidiLearnMenu()); break;

        default: break;
    }
}

void LMXAudioProcessorEditor::handleToolbarElementReset (int32_t elementId)
{
    switch (elementId)
    {
        case presetsButton:
            if (presetController != nullptr)
                reloadLastPreset (*presetController);
            break;

        case zoomInButton:
        case zoomOutButton:
            applyWindowScaleStep (100, 1.0f);
            break;

        default: break;
    }
}

void LMXAudioProcessorEditor::handleToolbarElementAlternate (int32_t elementId)
{
    switch (elementId)
    {
        case settingsLinkButton: clipboard->setText (makeSettingsURL (*processor)); break;
        case zoomInButton:       applyWindowScaleStep (200, 2.0f); break;
        case zoomOutButton:      applyWindowScaleStep (80, 0.8f); break;
        default: break;
    }
}

void LMXAudioProcessorEditor::handleTaskButton (int32_t buttonId, unsigned state)
{
    switch (buttonId)
    {
        case advancedControlsButton:
            setAdvancedPaneOpen (state != 0, false);
            break;

        case pluginOptionsButton:
        {
            // The context menu below the button, as a click on the background would open it.
            const auto& area = kToolbarElementLayout.at (buttonId).area;
            Component* button = taskButtons != nullptr && taskButtons->hasButton (buttonId) ? &taskButtons->getButton (buttonId) : nullptr;
            showContextMenu ({ static_cast<int> (area.x), static_cast<int> (area.y + area.height) }, button);
            break;
        }

        case currentSettingsButton:
            openInBrowser (makeSettingsURL (*processor));
            break;

        case kPrereleaseTaskButton:
            openInBrowser (String (kProductPageURL) + "/prerelease/" + String (kPresetFileKey).substring (2));
            break;

        default: break;
    }
}

void LMXAudioProcessorEditor::handleCompareButton (LMXControl::ABAction action)
{
    switch (action)
    {
        case LMXControl::ABAction::switchSlot:      handleToolbarElement (selectAButton, 0); break;
        case LMXControl::ABAction::copyToOtherSlot: handleToolbarElement (copyABButton, 0); break;
        default: break;
    }
}

void LMXAudioProcessorEditor::selectNeighbourPreset (int direction)
{
    if (presetController == nullptr)
        return;

    const auto current = presetController->getCurrentPreset();
    const auto count = static_cast<int64_t> (presetController->getPresets().size());
    if (! current.isValid() || count == 0)
        return;

    // Around the flat list of every section, the first after the last and back.
    const auto next = (static_cast<int64_t> (current.get()) + direction + count) % count;
    presetController->selectPreset (static_cast<uint32_t> (next), true, true);
}

void LMXAudioProcessorEditor::switchAB (bool copy)
{
    const auto uuid = presetController != nullptr ? presetController->getLastPresetUuid() : String();
    const auto slot = processor->parameterManager.switchAB (uuid, copy);
    if (mainToolbar != nullptr)
        mainToolbar->setABSelection (slot == 1);
}

LMXAudioProcessorEditor::WidthClamp LMXAudioProcessorEditor::getWindowWidthClamp() const noexcept
{
    if (processor->wrapperType == AudioProcessor::wrapperType_AAX)
        return { 453, 1511 };
    return { 100, 2000 };
}

void LMXAudioProcessorEditor::stepWindowScale (bool grow)
{
    const int base = advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;
    const auto clamp = getZoomWidthClamp (base);
    const auto steps = computeWindowScaleSteps (userPrefs.uiScale.value, clamp.minWidth, clamp.maxWidth, base);
    const auto percent = wholePercent (grow ? steps.nextStep : steps.previousStep);
    applyWindowScaleStep (percent, static_cast<float> (percent) * 0.01f);
}

bool LMXAudioProcessorEditor::applyWindowScaleStep (int32_t percent, float scale)
{
    // The largest step, asked for directly, is the largest whose window fits the screen.
    if (const auto onScreen = zoomOnScreen (percent, advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed); onScreen != percent)
    {
        percent = onScreen;
        scale = static_cast<float> (onScreen) * 0.01f;
    }

    if (refuseZoomInKeptWindow (scale))
        return false;

    // A size the host refuses changes neither the preference nor the look-and-feel.
    if (! applyWindowScale (advancedPaneOpen, scale))
        return false;

    takeUsersZoom (percent);
    return true;
}

//==============================================================================
// Modal layer

LMXModalSwitcher& LMXAudioProcessorEditor::getModalSwitcher()
{
    // Made on first use, when every part it drives exists.
    if (modalSwitcher == nullptr)
    {
        LMXModalSwitcher::Parts parts;
        parts.processor = processor;
        parts.viewer = modalViewer.get();
        parts.controls = &controls;
        parts.mainToolbar = mainToolbar.get();
        parts.presetView = presetView.get();
        parts.presetController = presetController;
        parts.isAdvancedPaneOpen = [this] { return advancedPaneOpen; };
        parts.presetMenuOpenChanged = [this] (bool open) { noteMenuOpen (open); };
        modalSwitcher = std::make_unique<LMXModalSwitcher> (std::move (parts));
    }
    return *modalSwitcher;
}

LMXAudioProcessorEditor::LMXModalState LMXAudioProcessorEditor::getModalState() const noexcept
{
    return modalSwitcher != nullptr ? static_cast<LMXModalState> (modalSwitcher->getState()) : LMXModalState::none;
}

void LMXAudioProcessorEditor::showModal (LMXModalState state, bool push, const LMXModalViewer::ModalSettings& settings)
{
    getModalSwitcher().showModal (static_cast<LMXModalSwitcher::State> (state), push, settings);
}

void LMXAudioProcessorEditor::openModal (LMXModalState state, const LMXModalViewer::ModalSettings& settings)
{
    showModal (state, true, settings);
}

void LMXAudioProcessorEditor::popModal()
{
    getModalSwitcher().popModal();
}

void LMXAudioProcessorEditor::popModals (unsigned count)
{
    getModalSwitcher().popModals (count);
}

void LMXAudioProcessorEditor::presentModal (std::shared_ptr<Component> content, const LMXModalViewer::ModalSettings& settings)
{
    getModalSwitcher().presentModal (std::move (content), settings);
}

//==============================================================================
// Settings link and MIDI learn

void LMXAudioProcessorEditor::pasteSettings (const String& text)
{
    pasteSettingsURL (*processor, text);
}

void LMXAudioProcessorEditor::toggleMidiLearn()
{
    midiLearn.toggle ({ &controls, bannerToolbar.get(), &sketchHost, &rootLayer });
}

void LMXAudioProcessorEditor::midiClearMap (const std::vector<LMXMidiMap::key_type>& assignments)
{
    clearMidiAssignments (*processor, assignments);
}

//==============================================================================
// Keyboard focus and JUCE listeners

std::unique_ptr<ComponentTraverser> LMXAudioProcessorEditor::createKeyboardFocusTraverser()
{
    // JUCE asks for a new traverser for every focus move, so the pane flag is always current.
    return std::make_unique<LMXKeyboardFocusTraverser> (this, &controls, advancedPaneOpen, ! tabLeavesAtEnds);
}

bool LMXAudioProcessorEditor::keepsEveryKey() const
{
    if (modalViewer != nullptr && modalViewer->isOpen())
        return true;
    for (const auto& control : controls)
        if (control != nullptr && control->getTypedText().isNotEmpty())
            return true;
    return false;
}

bool LMXAudioProcessorEditor::enterFocusOrder (bool forward)
{
    const LMXKeyboardFocusTraverser traverser (this, &controls, advancedPaneOpen, ! tabLeavesAtEnds);
    auto* target = traverser.getEndComponent (forward);
    if (target == nullptr)
        return false;
    target->grabKeyboardFocus();
    return target->hasKeyboardFocus (false);
}

void LMXAudioProcessorEditor::globalFocusChanged (Component* focusedComponent)
{
    // JUCE's handling of the window's focus, which a press asked the server for, moved the
    // focus from where the press put it: it goes back there before anyone learns of the move.
    if (focusKeeper.check())
        focusedComponent = Component::getCurrentlyFocusedComponent();

    int32_t id = -1;
    if (auto* ring = dynamic_cast<LMXFocusRing*> (focusedComponent))
        if (const auto& data = ring->getFocusRingData())
            id = data->id;

    // The sketches learn it on the render thread, the processor on the audio thread: while MIDI
    // learn is armed, the next unmapped controller goes to this parameter.
    sketchHost.setFocusedRingId (id);
    processor->midiLearnTarget.exchange (id);
}

bool LMXAudioProcessorEditor::windowFocusEventWaiting()
{
    const auto* peer = getPeer();
    if (peer == nullptr)
        return false;
    const bool waiting = LMXGLWindow::focusEventWaiting (xDisplay.load(), reinterpret_cast<unsigned long> (peer->getNativeHandle()));
    // The look read the socket into the queues, where JUCE's loop does not see what it read.
    dispatchWaitingEvents();
    return waiting;
}

void LMXAudioProcessorEditor::darkModeSettingChanged()
{
    systemDarkMode = Desktop::getInstance().isDarkModeActive();
    // The automatic setting follows the system's appearance.
    setDarkMode (userPrefs.darkMode.value);
}

bool LMXAudioProcessorEditor::isInterestedInFileDrag (const StringArray& files)
{
    // Only a single file can be dropped, and only when the sketch wants it (this product's
    // never does).
    if (files.size() != 1)
        return false;
    return sketchHost.isInterestedInFileDrag (files);
}

void LMXAudioProcessorEditor::filesDropped (const StringArray& files, int x, int y)
{
    if (! files.isEmpty())
        sketchHost.filesDropped (files, x, y);
}

} // namespace juce
