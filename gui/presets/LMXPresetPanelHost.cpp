/*
 * Turns the requests of the preset browser and its dialogs into calls on the host's modal stack.
 * The handlers hold the host by reference and own nothing, so the host has to stay alive as long
 * as either signal source can emit.
 */
#include "gui/presets/LMXPresetPanelHost.h"

#include "gui/presets/LMXPresetModal.h"
#include "gui/presets/LMXPresetView.h"

namespace juce
{
LMXPresetPanelHost::~LMXPresetPanelHost() = default;

void connectPresetView (LMXPresetView& view, LMXPresetPanelHost& host)
{
    view.dialogRequested.connect ([&host] (LMXModalViewer::ModalSettings settings) { host.showPresetDialog (settings); });
    view.closeRequested.connect ([&host] { host.popModal(); });
    view.menuOpenChanged.connect ([&host] (bool open) { host.presetMenuOpenChanged (open); });
}

std::shared_ptr<LMXPresetModal> makePresetDialog (LMXPresetPanelHost& host, std::shared_ptr<LMXPresetController> controller,
                                                  const LMXModalViewer::ModalSettings& settings)
{
    // Captured once, so the settings link and the values handed to the dialog describe the same
    // moment even if a parameter moves meanwhile.
    const auto values = host.captureParameterValues();
    auto dialog = LMXPresetModal::create (std::move (controller), host.formatSettingsURL (values), settings, values);
    if (dialog == nullptr)
        return nullptr;

    dialog->popRequested.connect ([&host] (unsigned levels) {
        for (unsigned i = 0; i < levels; ++i)
            host.popModal();
    });
    dialog->openRequested.connect ([&host] (LMXModalViewer::ModalSettings next) { host.showPresetDialog (next); });
    return dialog;
}
} // namespace juce
