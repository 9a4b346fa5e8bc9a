#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXModalViewer.h"
#include "presets/LMXPresetController.h"

namespace juce
{
class LMXPresetModal;
class LMXPresetView;

/** What the preset panel needs of the editor that hosts it. The editor implements it; tests
    drive the panel through a small modal stack of their own.

    The preset browser and its dialogs are levels of the editor's modal layer: the browser asks
    for a dialog over itself, a dialog asks to close one or two levels (the replace dialog closes
    itself and the save dialog beneath it) or to open the replace dialog over itself.

    Threads: message thread.
*/
class LMXPresetPanelHost
{
public:
    using PlainValues = LMXPresetController::PlainValues;

    virtual ~LMXPresetPanelHost();

    /** The 18 plain parameter values now, in parameter order: what a dialog saves. */
    virtual PlainValues captureParameterValues() = 0;

    /** The settings link of those values: what the dialogs show and store with a preset. */
    virtual juce::String formatSettingsURL (const PlainValues& values) = 0;

    /** Shows a preset dialog with these settings (`makePresetDialog`) over the level shown now,
        which stays on the modal stack. */
    virtual void showPresetDialog (const LMXModalViewer::ModalSettings& settings) = 0;

    /** Closes the top modal level: the level below is shown again, built afresh from its
        settings, or the modal layer closes when there is none. */
    virtual void popModal() = 0;

    /** A preset menu is about to open (true) or its result arrived (false); the editor refuses
        clicks while one of its menus is open. */
    virtual void presetMenuOpenChanged (bool open) = 0;
};

/** Connects the browser's requests to the host: a dialog request to `showPresetDialog`, the
    close request to `popModal`, the menu state to `presetMenuOpenChanged`. The host must
    outlive the view. */
void connectPresetView (LMXPresetView& view, LMXPresetPanelHost& host);

/** The preset dialog the settings ask for, with the host's current values and their settings
    link, its requests connected to the host (a request to close n levels pops n times, a
    request for another dialog shows it over this one). Null when the settings ask for no
    dialog (see `LMXPresetModal::create`), which throws for settings without the keys their
    dialog needs. The host must outlive the dialog. */
std::shared_ptr<LMXPresetModal> makePresetDialog (LMXPresetPanelHost& host, std::shared_ptr<LMXPresetController> controller,
                                                  const LMXModalViewer::ModalSettings& settings);
} // namespace juce
