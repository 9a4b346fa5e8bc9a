// What the preset dialogs do when the user confirms or cancels: the name check, the
// controller's writes in order, the "Make Default" rule, the hand-over from the save dialog to
// the replace dialog, and how many modal levels each action closes.

#include "gui/presets/LMXPresetModal.h"

#include <exception>

namespace juce
{
namespace
{
    const LMXPresetRecord* findRecord (const LMXPresetController& controller, const juce::String& uuid)
    {
        const auto index = controller.findPresetIndex (uuid);
        return index.isValid() ? &controller.getPresets()[index.value] : nullptr;
    }

    bool isTicked (const LMXComponentWithLabel<LMXTextButton>& toggle) { return toggle.component->getState() == 1; }

    /** Whether saving under the record's name replaces that very preset: the controller writes
        into the first section of the user file. A factory preset, or a user preset of another
        section, would instead gain a copy under its uuid, so that its row selected the copy
        and deleting either removed both. The list's first section is not always the file's:
        a section without presets for this channel configuration is not listed. */
    bool saveReplaces (const LMXPresetController& controller, const LMXPresetRecord& record)
    {
        const auto& sections = controller.getSections();
        return record.source == kUserPresetSource && record.sectionIndex >= 0
               && static_cast<size_t> (record.sectionIndex) < sections.size()
               && sections[static_cast<size_t> (record.sectionIndex)].positionInFile == 0;
    }
}

//==============================================================================
bool LMXPresetModal::keyPressed (const KeyPress& key)
{
    if (key.getKeyCode() != KeyPress::returnKey)
        return false;

    submitFromUser();
    return true;
}

void LMXPresetModal::cancel()
{
    popRequested.emit (1);
}

void LMXPresetModal::submitFromUser()
{
    try
    {
        submit();
    }
    catch (const std::exception& e)
    {
        // A request without the settings its dialog needs: nothing was written.
        jassertfalse;
        Logger::writeToLog (String ("Preset dialog: ") + e.what());
    }
}

bool LMXPresetModal::checkName (const juce::String& name)
{
    // Only an empty name is refused; a name of spaces is a name.
    if (name.isNotEmpty())
        return true;

    showMessage (kNameRequiredMessage);
    return false;
}

bool LMXPresetModal::runWrite (const std::function<void()>& write)
{
    try
    {
        write();
        return true;
    }
    catch (const std::exception& e)
    {
        // The controller changed neither the file nor the library; the dialog stays open with
        // everything the user typed, and says why.
        showMessage (e.what());
        return false;
    }
}

void LMXPresetModal::applyMakeDefault (const juce::String& uuid, bool makeDefault)
{
    const auto index = controller->findPresetIndex (uuid);
    if (! index.isValid())
        return;

    if (makeDefault)
    {
        controller->setFavoritePreset (index.value);
        return;
    }

    // Unticking the default hands the role back to the first factory preset.
    if (index.value == controller->getFavoriteIndex())
    {
        const auto& presets = controller->getPresets();
        uint32_t fallback = 0;
        for (size_t i = 0; i < presets.size(); ++i)
        {
            if (presets[i].source == kFactoryPresetSource)
            {
                fallback = static_cast<uint32_t> (i);
                break;
            }
        }
        controller->setFavoritePreset (fallback);
    }
}

//==============================================================================
void LMXPresetSaveModal::submit()
{
    const auto name = nameField->editor->getText();
    if (! checkName (name))
        return;

    const auto note = notesField->editor->getText();
    const bool makeDefault = isTicked (*makeDefaultToggle);

    // Only a preset of the first user section can be replaced. Any other preset of the same
    // name (compared exactly, case included) stays as it is, and the new preset gets a uuid of
    // its own.
    for (const auto& record : controller->getPresets())
    {
        if (! saveReplaces (*controller, record) || record.name != name)
            continue;

        ModalSettings replace;
        replace.dismissable = true;
        replace.keyedValues[kindKey] = var (static_cast<int> (replaceKind));
        replace.set (uuidKey, record.uuid);
        replace.set (nameKey, name);
        replace.set (noteKey, note);
        replace.keyedValues[makeDefaultKey] = var (makeDefault);
        openRequested.emit (replace);
        return;
    }

    const bool written = runWrite ([&] {
        const auto uuid = controller->saveNewUserPreset (name, note, presetURL, values);
        applyMakeDefault (uuid, makeDefault);
    });

    if (written)
        popRequested.emit (1);
}

void LMXPresetUpdateModal::submit()
{
    const juce::String uuid (getSettingString (uuidKey).get());

    if (runWrite ([&] { controller->updateUserPreset (uuid, presetURL, values); }))
        popRequested.emit (1);
}

void LMXPresetEditModal::submit()
{
    const juce::String uuid (getSettingString (uuidKey).get());
    const auto name = nameField->editor->getText();
    if (! checkName (name))
        return;

    const auto note = notesField->editor->getText();
    const bool makeDefault = isTicked (*makeDefaultToggle);

    // Deleted by another instance while the dialog was open: nothing is left to edit.
    const bool stillThere = findRecord (*controller, uuid) != nullptr;

    if (! stillThere || runWrite ([&] {
            controller->editUserPreset (uuid, name, note);
            applyMakeDefault (uuid, makeDefault);
        }))
        popRequested.emit (1);
}

void LMXPresetDeleteModal::submit()
{
    const juce::String uuid (getSettingString (uuidKey).get());
    const auto index = controller->findPresetIndex (uuid);

    if (! index.isValid() || runWrite ([&] { controller->deleteUserPreset (index.value); }))
        popRequested.emit (1);
}

void LMXPresetReplaceModal::submit()
{
    // Everything the write needs is read before anything is written.
    const juce::String uuid (getSettingString (uuidKey).get());
    const juce::String name (getSettingString (nameKey).get());
    const juce::String note (getSettingString (noteKey).get());
    const auto makeDefaultValue = settings.keyedValues.find (makeDefaultKey);
    if (makeDefaultValue == settings.keyedValues.end())
        throw std::runtime_error ("QVRChecked: value not valid");
    const bool makeDefault = static_cast<bool> (makeDefaultValue->second);

    // A preset deleted meanwhile is written afresh under its uuid.
    const auto* record = findRecord (*controller, uuid);
    const bool keepApart = record != nullptr && ! saveReplaces (*controller, *record);

    const bool written = runWrite ([&] {
        if (keepApart)
        {
            // A factory preset, or one of another user section, is never taken over: its name
            // goes to a new user preset.
            const auto newUuid = controller->saveNewUserPreset (name, note, presetURL, values);
            applyMakeDefault (newUuid, makeDefault);
        }
        else
        {
            controller->replaceUserPreset (uuid, name, note, presetURL, values);
            applyMakeDefault (uuid, makeDefault);
        }
    });

    // This dialog and the save dialog beneath it.
    if (written)
        popRequested.emit (2);
}
} // namespace juce
