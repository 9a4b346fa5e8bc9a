// What the components' signals reach in the editor: the toolbar buttons, the task buttons, the
// controls' A/B requests and the modal switching of the preset browser and dialogs.

#include "editor/LMXAudioProcessorEditor.h"

namespace juce
{
void LMXAudioProcessorEditor::handleToolbarElement (int32_t, unsigned) {}

void LMXAudioProcessorEditor::handleToolbarElementReset (int32_t) {}

void LMXAudioProcessorEditor::handleToolbarElementAlternate (int32_t) {}

void LMXAudioProcessorEditor::handleTaskButton (int32_t buttonId, unsigned state)
{
    // "Advanced Controls": its state says whether the pane is to be open.
    if (buttonId == 0)
        setAdvancedPaneOpen (state != 0, false);
}

void LMXAudioProcessorEditor::handleCompareButton (LMXControl::ABAction) {}

void LMXAudioProcessorEditor::showModal (LMXModalState state, bool, const LMXModalViewer::ModalSettings& settings)
{
    modalState = state;
    modalSettings = settings;
}

void LMXAudioProcessorEditor::popModal()
{
    if (modalStack.empty())
    {
        modalState = LMXModalState::none;
        modalSettings = {};
        modalViewer->close();
        return;
    }

    const auto top = modalStack.back();
    modalStack.pop_back();
    showModal (top.state, false, top.settings);
}

} // namespace juce
