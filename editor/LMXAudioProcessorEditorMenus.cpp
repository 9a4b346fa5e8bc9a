// The editor's menus: the context menu and the toolbar's menus, their one result handler, the
// preference setters those menus reach, and the diagnostics the Diagnostics menu shows.

#include "editor/LMXAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

#include "editor/LMXDiagnostic.h"
#include "editor/LMXEditorMenus.h"
#include "editor/LMXMidiLearnMode.h"
#include "editor/LMXSettingsLink.h"
#include "gui/controls/LMXHUDControl.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXTaskButtons.h"
#include "gui/toolkit/WindowScaleSteps.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXToolbar.h"
#include "presets/LMXParameterLockStates.h"
#include "presets/LMXPresetController.h"
#include "product/LMXParameterInfo.h"
#include "product/QVRParameterValues.h"
#include "product/QVRProductConstants.h"

namespace juce
{
namespace
{
    using namespace LMXEditorMenus;

    // The bytes are decoded as UTF-8 with an explicit length, so accented letters in labels and
    // addresses come through intact.
    String fromStd (const std::string& text) { return String::fromUTF8 (text.data(), static_cast<int> (text.size())); }

    /** Settings of a preset-dialog request: dismissable, key 0 the dialog's kind. */
    LMXModalViewer::ModalSettings makeSingleIntVarMap (int value)
    {
        LMXModalViewer::ModalSettings settings;
        settings.dismissable = true;
        // handleMenuResult passes 0 here to create a preset and 1 to update one; the update
        // request then adds key 3, the uuid of the preset to overwrite.
        settings.keyedValues[0] = value;
        return settings;
    }

    /** Parameters 0 ("Master On/Off") and momentary ones keep no lock. */
    bool takesLock (const LMXParameterInfo& record) noexcept { return record.index != 0 && record.momentary == 0; }

    /** The control types whose wheel input the Scrolling preference switches. */
    bool takesScrolling (const LMXControl& control) noexcept
    {
        // toggleScrolling combines this answer with the preference, so a control of a kind not
        // listed here has its wheel flag cleared whichever way the preference is switched.
        const auto kind = control.getInfo().controlKind;
        return kind == 0 || kind == 6 || kind == 13;
    }
} // namespace

//==============================================================================
// Finding and showing menus

String LMXAudioProcessorEditor::getGLRenderer() const
{
    // The render thread writes this text in checkGLCapabilities under the same lock. The caller
    // gets its own String, made before the lock is released.
    const std::lock_guard<std::mutex> lock (glRendererLock);
    return glRenderer;
}

// Finds the parameter under the position, first among the controls and then among the HUD's
// read-outs, and builds one of two menus from the answer: with a parameter section, or with the
// language, preferences, diagnostics and MIDI learn submenus. It also fills info, which
// handleMenuResult later needs to know which parameter and component the menu was opened on.
PopupMenu LMXAudioProcessorEditor::makeContextMenu (Point<int> position, Component* clicked, PopupInfo& info)
{
    ContextMenuContent content;
    // Read when the menu is built, so the entry reflects the clipboard as it is at that moment;
    // pasteSettings reads it again when the entry is chosen.
    content.pasteEnabled = clipboardHoldsSettingsLink (clipboard->getText());

    // The control under the position: the Tab order from its end, so that of two overlapping
    // controls the one later in the order (drawn above) wins.
    std::shared_ptr<LMXControl> found;
    // Without a clicked component no control is looked for, and the read-outs below are the one
    // way to a parameter.
    if (clicked != nullptr)
    {
        for (auto it = kTabOrder.rbegin(); it != kTabOrder.rend() && found == nullptr; ++it)
        {
            const auto index = static_cast<uint32_t> (*it);
            for (const auto& control : controls)
            {
                // A control inside a hidden parent does not count as showing, so it cannot be
                // picked through whatever is drawn in its place.
                if (control == nullptr || control->getParameterIndex() != index || ! control->isShowing())
                    continue;

                // The position is in the root layer's units whoever asked (the root layer for a
                // click, a task button for its menu).
                const auto local = control->getLocalPoint (&rootLayer, position);
                // The far edges are exclusive: a control 40 units wide takes local x from 0 to 39,
                // so two controls side by side never both claim the shared edge.
                const bool inside = local.x >= 0 && local.y >= 0 && local.x < control->getWidth() && local.y < control->getHeight();
                if (control->getInfo().controlKind == kControlSketch)
                {
                    // A sketch area answers for its parameter where its own hit test says so;
                    // elsewhere inside it only until a control earlier in the order claims the
                    // point.
                    if (control->hitTest (local.x, local.y))
                    {
                        found = control;
                        break;
                    }
                    if (inside && found == nullptr)
                        found = control;
                    continue;
                }
                if (inside)
                {
                    found = control;
                    break;
                }
            }
        }
    }

    // Stays unset when neither a control nor a read-out lies under the position, and that is what
    // selects the general menu further down.
    QVRChecked<unsigned> parameterIndex;
    if (found != nullptr)
    {
        parameterIndex.set (found->getParameterIndex());
    }
    else
    {
        // The layout's rectangles are compared with the position directly, so they must be in the
        // root layer's units. An item at x 10 with width 20 takes 10 up to, but not including, 30.
        const auto point = position.toFloat();
        for (const auto& item : kHUDLayout.items)
        {
            const auto& r = item.rectangle;
            if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height)
            {
                // A read-out entry for no parameter of this product is not offered.
                if (item.parameterIndex >= 0 && item.parameterIndex < static_cast<int32_t> (kNumParameters))
                    parameterIndex.set (static_cast<unsigned> (item.parameterIndex));
                // The first rectangle holding the point ends the search even when its entry names
                // no parameter, so such a read-out leads to the general menu and not to an item
                // beneath it.
                break;
            }
        }
    }

    if (parameterIndex.isValid())
    {
        const auto p = parameterIndex.get();
        const auto& record = kParameterInfoTable.at (p);
        content.parameterSection = true;
        content.parameterHeader = String::fromUTF8 (record.name);
        // Reset needs the control and its layers enabled.
        auto control = found;
        // A hit on a read-out leaves found null, so the control of the same parameter is looked up
        // here. The null test keeps the first match.
        for (const auto& c : controls)
            if (control == nullptr && c != nullptr && c->getParameterIndex() == p)
                control = c;
        // A parameter without a control has nothing that could disable it, so its reset stays
        // available.
        content.resetEnabled = control == nullptr || control->isEnabled();
        content.lockOffered = takesLock (record);
        content.lockTicked = readParameterLockStates (processor->pluginState).at (p);
    }

    if (presetController != nullptr)
    {
        content.presetName = presetController->getLastPresetName();
        content.presetModified = presetController->isPresetModified();
        const auto current = presetController->getCurrentPreset();
        const auto& presets = presetController->getPresets();
        // The order of the tests matters: the index is read only once it is known to be valid, and
        // the list is accessed only once the index is known to lie inside it.
        content.factoryPreset = current.isValid() && current.value < presets.size()
                                && presets[current.value].source == kFactoryPresetSource;
    }

    // The submenus are built for the general menu alone, which spares a click on a parameter the
    // work of collecting the diagnostics and computing the window sizes.
    if (! content.parameterSection)
    {
        if (const auto* language = userPrefs.find (LMXUserPrefs::Prefs::Language))
            content.languageMenuTitle = fromStd (language->getLabel());
        // With a single language there is nothing to choose, so the submenu is left out.
        content.offerLanguageMenu = kAvailableLanguages.size() >= 2;
        content.languageMenu = buildLanguageMenu();
        content.preferencesMenu = buildPreferencesMenu();
        content.diagnosticsMenu = buildDiagnosticsMenu();
        content.midiLearnMenu = buildMidiLearnMenu();
    }

    // Cleared first so that nothing from an earlier use of the caller's object survives. The cast
    // gives null when the clicked component is not an LMXComponent, or when there was none, and
    // handleMenuResult tests for that.
    info = {};
    info.component = dynamic_cast<LMXComponent*> (clicked);
    info.parameterIndex = parameterIndex;
    return buildContextMenu (std::move (content));
}

void LMXAudioProcessorEditor::showContextMenu (Point<int> position, Component* clicked)
{
    PopupInfo info;
    auto menu = makeContextMenu (position, clicked, info);
    const auto options = prepareMenuAt (position).withMinimumWidth (30);
    // The call returns at once and the result arrives later, so info is handed over by value; this
    // function's local copy is gone by then.
    menu.showMenuAsync (options, ModalCallbackFunction::forComponent (&LMXAudioProcessorEditor::handleMenuResult, this, info));
}

PopupMenu::Options LMXAudioProcessorEditor::prepareMenuAt (Point<int> position)
{
    PopupMenu::dismissAllActiveMenus();
    noteMenuOpen (true);

    const auto screen = rootLayer.localPointToGlobal (position.toFloat());
    // The target component has to come before the screen area, because setting the component also
    // sets the area to that component's bounds. The area given afterwards has no size, so the menu
    // opens at the point itself.
    return PopupMenu::Options()
        .withTargetComponent (&rootLayer)
        .withTargetScreenArea ({ static_cast<int> (screen.x), static_cast<int> (screen.y), 0, 0 })
        .withItemThatMustBeVisible (0)
        .withMaximumNumColumns (1)
        .withStandardItemHeight (22);
}

void LMXAudioProcessorEditor::showPopupMenuAt (Point<int> position, const PopupMenu& menu)
{
    const auto options = prepareMenuAt (position);
    // JUCE keeps its own copy of the menu while it is shown.
    PopupMenu shown (menu);
    // The empty PopupInfo names no parameter, so the reset, lock and manual entries for a
    // parameter would do nothing if chosen from a menu shown this way.
    shown.showMenuAsync (options, ModalCallbackFunction::forComponent (&LMXAudioProcessorEditor::handleMenuResult, this, PopupInfo {}));
}

//==============================================================================
// The result handler

void LMXAudioProcessorEditor::handleMenuResult (int id, LMXAudioProcessorEditor* editor, PopupInfo info)
{
    // JUCE passes null when the editor was deleted while the menu was still open.
    if (editor == nullptr)
        return;

    // A JUCE modal callback: nothing may escape it.
    try
    {
        // Whatever the result, a dismissal included: the measuring stops and clicks reach the
        // editor again.
        LMXDiagnostic::setMeasuring (editor->dspUsage.get(), false);
        LMXDiagnostic::setMeasuring (editor->gpuUsage.get(), false);
        // While this is set the editor's hitTest refuses every position, so leaving it set would
        // make the editor deaf to the mouse.
        editor->popupMenuOpen = false;
        if (editor->bannerToolbar != nullptr)
            editor->bannerToolbar->resetButtonStates();
        if (auto* component = dynamic_cast<LMXComponent*> (info.component.getComponent()))
            component->resetInteractionState();

        // Ids that do not decode, or that decode to an action outside the known range, stop here.
        // This has to stay below the clean-up above, which is due for those results too.
        const auto decoded = decodeMenuId (id);
        if (! decoded || decoded->action < kFirstAction || decoded->action > kLastAction)
            return;

        auto& e = *editor;
        auto& processor = *e.processor;
        // The value a submenu entry carries along with its action, for example the language, the
        // granularity or the dark mode chosen.
        const auto g = decoded->argument;
        const auto open = [&e] (const String& address) { e.openInBrowser (address); };

        switch (decoded->action)
        {
            case LMXEditorMenus::copySettingsLink:
                e.clipboard->setText (makeSettingsURL (processor));
                break;

            case LMXEditorMenus::pasteSettings:
                e.pasteSettings (e.clipboard->getText());
                break;

            case LMXEditorMenus::resetAllToDefaults:
                e.resetAllToDefault();
                break;

            case LMXEditorMenus::resetMeters:
                LMXAudioProcessorEditor::resetMeters (processor);
                break;

            case LMXEditorMenus::reloadPreset:
                if (e.presetController != nullptr)
                    reloadLastPreset (*e.presetController);
                break;

            case LMXEditorMenus::createPreset:
                e.showModal (LMXModalState::presetDialog, true, makeSingleIntVarMap (0));
                break;

            case LMXEditorMenus::updatePreset:
            {
                // Kind 1 asks for an update. Without a preset controller key 3 is left out and the
                // dialog is still opened.
                auto settings = makeSingleIntVarMap (1);
                if (e.presetController != nullptr)
                    settings.set (3, e.presetController->getLastPresetUuid().toStdString());
                e.showModal (LMXModalState::presetDialog, true, settings);
                break;
            }

            case LMXEditorMenus::resetParameters:
                if (info.parameterIndex.isValid())
                {
                    const auto p = info.parameterIndex.get();
                    auto* parameter = processor.parameters.at (p);
                    // The table holds the default in the parameter's own units, while setValue
                    // expects JUCE's normalised range from 0 to 1.
                    const auto value = normaliseParameterValue (p, kParameterInfoTable.at (p).defaultValue);
                    // Compared before the value is set; afterwards the two would agree and the
                    // change would go unreported.
                    const bool changes = parameter->getValue() != value;
                    parameter->setValue (value);
                    // setValue alone does not inform the listeners, so without this call the host
                    // and the controls would keep the old value.
                    parameter->sendValueChangedMessageToListeners (value);
                    // No gesture is opened, so no undo step tells the host: the user changed the
                    // project all the same.
                    if (changes)
                        processor.reportUserChange();
                }
                break;

            case LMXEditorMenus::showParameterInManual:
                // The parameter's identifier serves as the anchor within the manual's page.
                if (info.parameterIndex.isValid())
                    open (fromStd (kManualURL) + "#" + String::fromUTF8 (kParameterInfoTable.at (info.parameterIndex.get()).identifier));
                break;

            case LMXEditorMenus::openProductPage:
                open (fromStd (kProductPageURL));
                break;

            case LMXEditorMenus::setAdvancedPanePreference:
                e.userPrefs.alwaysOpenAdvPane.set (g != 0 ? 1 : 0);
                break;

            case LMXEditorMenus::setKeyboardFocusMode:
                e.setDoubleClickKeyEntry (g);
                break;

            case LMXEditorMenus::toggleMetering:
                // Any value other than 0 counts as on and is switched to 0, so the stored
                // preference is 0 or 1 after each toggle. The line below reads the new value back.
                e.userPrefs.metering.set (e.userPrefs.metering.value != 0 ? 0 : 1);
                e.sketchHost.setMeteringEnabled (e.userPrefs.metering.value != 0);
                break;

            case LMXEditorMenus::toggleScrolling:
            {
                e.userPrefs.scrolling.set (e.userPrefs.scrolling.value != 0 ? 0 : 1);
                const bool on = e.userPrefs.scrolling.value != 0;
                for (const auto& control : e.controls)
                    control->scrollEnabled.store (on && takesScrolling (*control));
                break;
            }

            case LMXEditorMenus::toggleTooltips:
            {
                e.userPrefs.tooltips.set (e.userPrefs.tooltips.value != 0 ? 0 : 1);
                const bool on = e.userPrefs.tooltips.value != 0;
                for (const auto& control : e.controls)
                    control->tooltipsEnabled.store (on);
                if (e.hud != nullptr)
                    for (const auto& button : e.hud->getButtons())
                        button->showsTooltip = on;
                // Each element id is put to both toolbars and to the task buttons; those that do
                // not exist or have no button for it are passed over.
                for (const auto& element : kToolbarElements)
                {
                    for (LMXToolbar* toolbar : { static_cast<LMXToolbar*> (e.mainToolbar.get()),
                                                 static_cast<LMXToolbar*> (e.bannerToolbar.get()) })
                        if (toolbar != nullptr && toolbar->hasButton (element.id))
                            toolbar->getButton (element.id).showsTooltip = on;
                    if (e.taskButtons != nullptr && e.taskButtons->hasButton (element.id))
                        e.taskButtons->getButton (element.id).showsTooltip = on;
                }
                if (const auto& dismiss = e.modalViewer->getDismissButton())
                    dismiss->showsTooltip = on;
                break;
            }

            case LMXEditorMenus::setGranularity:
                e.setGranularity (g);
                break;

            case LMXEditorMenus::toggleHoverMarkers:
            {
                e.userPrefs.hoverMarkers.set (e.userPrefs.hoverMarkers.value != 0 ? 0 : 1);
                const auto language = e.getEffectiveLanguage();
                const auto theme = e.getEffectiveTheme();
                // A control receives the marker flag together with its language and theme, so the
                // current pair is passed again although neither has changed.
                for (const auto& control : e.controls)
                    control->setLanguage ({ language, theme }, e.userPrefs.hoverMarkers.value != 0 ? 1 : 0);
                break;
            }

            case LMXEditorMenus::windowScale80:
            case LMXEditorMenus::windowScale100:
            case LMXEditorMenus::windowScale120:
            case LMXEditorMenus::windowScale140:
            case LMXEditorMenus::windowScale200:
                // The action is turned into a percentage, and setWindowScale may settle on a
                // smaller step that fits the screen or refuse altogether. Its answer is not needed
                // here, since a refusal leaves the size as it was.
                e.setWindowScale (static_cast<float> (windowScaleOfAction (decoded->action)));
                break;

            case LMXEditorMenus::setLanguage:
                // The argument is a plain number, so it is checked against the product's languages
                // before it is cast to the enum.
                if (std::find (kAvailableLanguages.begin(), kAvailableLanguages.end(), g) != kAvailableLanguages.end())
                    e.setLanguage (static_cast<LMXLanguage::Language> (g));
                break;

            case LMXEditorMenus::toggleParameterLock:
                if (info.parameterIndex.isValid())
                    e.toggleParameterLock (info.parameterIndex.get());
                break;

            case LMXEditorMenus::setDarkMode:
                e.setDarkMode (g);
                break;

            // Nothing to carry out here: the copy to the clipboard runs through the callback that
            // buildDiagnosticsMenu hands to its menu.
            case LMXEditorMenus::diagnosticsReport:
                break;

            case LMXEditorMenus::openManual:
                open (fromStd (kManualURL));
                break;

            case LMXEditorMenus::setGpuAcceleration:
                // Takes effect when the editor is opened again; the menu says so.
                e.userPrefs.gpuAcceleration.set (g);
                break;

            case LMXEditorMenus::toggleMidiLearn:
                e.toggleMidiLearn();
                break;

            default:
                break;
        }
    }
    catch (...)
    {
    }
}

//==============================================================================
// Menus

PopupMenu LMXAudioProcessorEditor::buildLanguageMenu()
{
    return LMXEditorMenus::buildLanguageMenu (getEffectiveLanguage());
}

PopupMenu LMXAudioProcessorEditor::buildPreferencesMenu()
{
    // The window sizes whose window fits the screen, as the zoom buttons offer them.
    const int base = advancedPaneOpen ? kBaseWidthPaneOpen : kBaseWidthPaneClosed;
    const auto offered = getZoomWidthClamp (base);
    const auto steps = computeWindowScaleSteps (LMXEditorMenus::kWindowScaleSteps.back(), offered.minWidth, offered.maxWidth,
                                                static_cast<uint32_t> (base));
    // The steps are asked for as if the window stood at the top step. If a move is possible from
    // there, its target rounded to whole percent becomes the largest size offered, so 139.6 would
    // give 140; otherwise the top step itself is used.
    const auto largest = steps.canShrink || steps.canGrow ? static_cast<int32_t> (std::lround (steps.nextStep)) : LMXEditorMenus::kWindowScaleSteps.back();
    return LMXEditorMenus::buildPreferencesMenu (userPrefs, gpuMode, kGPUAvailable, LMXEditorMenus::systemHasAppearanceSetting(), largest);
}

PopupMenu LMXAudioProcessorEditor::buildMidiLearnMenu()
{
    // The callback may be called after the editor has been deleted. The safe pointer is null by
    // then, where a captured this would dangle.
    Component::SafePointer<LMXAudioProcessorEditor> self (this);
    return LMXEditorMenus::buildMidiLearnMenu (midiMapCache, midiLearn.isArmed(), [self] (std::vector<MidiKey> keys) {
        if (self != nullptr)
            self->midiClearMap (std::move (keys));
    });
}

PopupMenu LMXAudioProcessorEditor::buildDiagnosticsMenu()
{
    // The menu opens at its toolbar button and runs right from there; to stay over the editor
    // it may be as wide as the room between the button and the editor's right edge, less the
    // menu window's border on either side and a unit for JUCE rounding the scaled menu's place
    // to whole units. Its rows are in the editor's units at every window size.
    const auto buttonLeft = static_cast<int> (kToolbarElementLayout.at (diagnosticsButton).area.x);
    // With a root layer 800 wide, a button at 700 and a border of 2, this gives 800 - 700 - 4 - 1
    // = 95.
    const auto widest = rootLayer.getWidth() - buttonLeft - 2 * getLookAndFeel().getPopupMenuBorderSize() - 1;

    Component::SafePointer<LMXAudioProcessorEditor> self (this);
    // The two usage objects are shared with the menu so that it can show their load;
    // handleMenuResult stops their measuring when the menu closes. The clock passed is the
    // editor's own, the one the render thread times its GPU frames with.
    return LMXDiagnostic::getPopupMenu (LMXDiagnostic::collectInfo (*this, true), dspUsage, gpuUsage, &getLookAndFeel(),
                                        [self] {
                                            if (self != nullptr)
                                                self->copyDiagnosticsToClipboard();
                                        },
                                        getClock(), widest);
}

void LMXAudioProcessorEditor::copyDiagnosticsToClipboard()
{
    // Collected again rather than taken from the open menu, so the copied report describes the
    // moment of copying; false asks for the variant not meant for the popup.
    const auto info = LMXDiagnostic::collectInfo (*this, false);
    clipboard->setText (LMXDiagnostic::joinText (LMXDiagnostic::formatReport (info, dspUsage, gpuUsage, false)));
}

//==============================================================================
// Preferences and the actions behind the menus

void LMXAudioProcessorEditor::setLanguage (LMXLanguage::Language language)
{
    // Stored before the effective language is asked for. Everything below uses that answer rather
    // than the argument, so all parts of the editor agree on one language.
    userPrefs.language.set (language);
    const auto effective = getEffectiveLanguage();
    prepareTranslations (effective);
    sketchHost.setLanguage (effective);
    mainLayout.setLanguage (effective);
    advancedLayout.setLanguage (effective);
    if (hud != nullptr)
        hud->setLanguage (effective);

    const auto theme = getEffectiveTheme();
    for (const auto& control : controls)
        control->setLanguage ({ effective, theme }, userPrefs.hoverMarkers.value != 0 ? 1 : 0);
    // The render thread takes this flag at its next frame and paints the background image again;
    // without it the old texts would stay on screen until the viewport or scale changed.
    layoutDirty.store (true);
}

void LMXAudioProcessorEditor::setDarkMode (int32_t mode)
{
    userPrefs.darkMode.set (mode);
    const auto theme = getEffectiveTheme();
    sketchHost.setColourScheme (theme);
    mainLayout.setTheme (theme);
    advancedLayout.setTheme (theme);
    lookAndFeel->lookAndFeel.setColourScheme (theme);
    // Sent after the colour scheme is set, because components that react to it by fetching their
    // colours would otherwise pick up the old ones.
    sendLookAndFeelChange();

    const auto language = getEffectiveLanguage();
    for (const auto& control : controls)
        control->setLanguage ({ language, theme }, userPrefs.hoverMarkers.value != 0 ? 1 : 0);
    layoutDirty.store (true);
}

void LMXAudioProcessorEditor::setGranularity (int32_t granularity)
{
    userPrefs.granularity.set (granularity);
    // The controls know two states, coarse for 1 and not coarse for anything else, so a
    // granularity of 2 stores 0 here. The sketch host below receives the number unchanged.
    for (const auto& control : controls)
        control->granularityCoarse.store (granularity == 1 ? 1 : 0);
    sketchHost.setGranularity (granularity);
}

void LMXAudioProcessorEditor::setDoubleClickKeyEntry (int32_t mode)
{
    // Mode 1 means that typed entry needs a double click. The mode has to reach the editor's own
    // focus, each control and the sketch host alike, or a single click would behave differently
    // from one area to the next.
    userPrefs.doubleClickKeyEntry.set (mode);

    if (mode == 1)
    {
        // A single click never focuses now: a control (or the editor) that holds the focus
        // gives it up.
        if (auto* focused = Component::getCurrentlyFocusedComponent(); focused == this || isParentOf (focused))
            focused->giveAwayKeyboardFocus();
        // mouseDown relies on this: with the wish for focus off, a click on the background takes
        // the focus away from whichever component holds it instead of moving it to the editor.
        setWantsKeyboardFocus (false);
    }
    else
    {
        setWantsKeyboardFocus (true);
    }

    for (const auto& control : controls)
    {
        control->doubleClickEntryPref.store (mode);
        // Decided for each control separately, from the control itself and from whether MIDI learn
        // is armed, so the mode alone does not settle it.
        control->setMouseClickGrabsKeyboardFocus (! LMXMidiLearnMode::refusesFocusOnClick (*control, midiLearn.isArmed()));
        control->updateMouseCursor();
    }

    sketchHost.setKeyboardFocusMode (mode);
    sketchHost.setMouseClickGrabsKeyboardFocus (mode != 1);
}

void LMXAudioProcessorEditor::toggleParameterLock (unsigned index)
{
    // The range is tested first, so an index beyond the table returns quietly instead of making
    // at() throw. Parameters that keep no lock are refused here as well, whatever the menu
    // offered.
    if (index >= kNumParameters || ! takesLock (kParameterInfoTable.at (index)))
        return;

    // The whole set is read, one entry flipped and the whole set written back, which leaves the
    // other locks as they were.
    auto states = readParameterLockStates (processor->pluginState);
    states.at (index) = ! states.at (index);
    processor->pluginState.setParameterLockStates (states);
    // Applied from what the state now holds rather than from the local copy, so the display
    // matches what was stored.
    applyParameterLockStates (readParameterLockStates (processor->pluginState));
}

void LMXAudioProcessorEditor::resetAllToDefault()
{
    // One action: the host hears of the values and the locks once.
    const LMXAudioProcessor::UserChangeScope change (*processor);

    // The default is the preset at the favourite index. Without a preset controller the values
    // stay as they are and the locks alone are cleared.
    if (presetController != nullptr)
        presetController->selectPreset (presetController->getFavoriteIndex(), true, true);

    // Every lock goes after the values are in, so the reset reaches the locked parameters
    // next time, not this time.
    processor->pluginState.setParameterLockStates ({});
    applyParameterLockStates (readParameterLockStates (processor->pluginState));
}

void LMXAudioProcessorEditor::resetMeters (LMXAudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    // Index 15 is used below, so at least 16 parameters are needed; with 15 the last index would
    // be 14.
    if (parameters.size() < 16)
        return;

    // The parameter is pulsed, up to 1 and back to 0, with the listeners told of both edges. It
    // ends at 0, so the next reset is a change again.
    auto* resetParameter = parameters[15];
    resetParameter->setValue (1.0f);
    resetParameter->sendValueChangedMessageToListeners (1.0f);
    resetParameter->setValue (0.0f);
    resetParameter->sendValueChangedMessageToListeners (0.0f);
}

//==============================================================================
LMXDiagnostic::Info LMXDiagnostic::collectInfo (LMXAudioProcessorEditor& editor, bool forPopup)
{
    // Gathers what the report needs from the live editor and processor, then leaves the composing
    // to the overload that takes Sources, which needs neither of them.
    Sources sources;
    auto& processor = editor.getProcessor();
    sources.wrapperType = static_cast<int32_t> (processor.wrapperType);
    sources.audioParams = editor.getAudioParams();
    sources.hostScale = editor.getHostScale();
    // One entry for each preset in list order, repeats included. Without a controller the list
    // stays empty.
    if (processor.presetController != nullptr)
        for (const auto& preset : processor.presetController->getPresets())
            sources.presetSources.push_back (preset.source);
    sources.prefs = &editor.getPreferences();
    // Handed over as a function, so the link is built when it is asked for. It holds the processor
    // by reference and must not be called after the processor is gone.
    sources.settingsURL = [&processor] { return makeSettingsURL (processor); };
    // Empty until a frame has got as far as asking OpenGL for its renderer, so a report made
    // before the first drawing names none.
    sources.glRenderer = editor.getGLRenderer();
    sources.hostDescription = PluginHostType().getHostDescription();
    collectFileNotices (sources, processor);
    return collectInfo (sources, forPopup);
}

} // namespace juce
