#pragma once

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/presets/LMXGenericForm.h"
#include "gui/toolkit/LMXClickableLink.h"
#include "gui/toolkit/LMXComponentWithLabel.h"
#include "gui/toolkit/LMXModalViewer.h"
#include "gui/toolkit/LMXTextBlock.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXTextButtonRow.h"
#include "gui/toolkit/LMXTextEditor.h"
#include "presets/LMXPresetController.h"
#include "util/LMXSignals.h"
#include "util/QVRChecked.h"

namespace juce
{
/** A preset dialog: a small form in the editor's modal layer that saves a new preset, or
    updates, edits, deletes or replaces a user preset.

    `create` builds the dialog that the modal settings ask for (key 0: 0 save, 1 update, 2 edit,
    3 delete, 4 replace, 5 a notice; key 3 the preset's uuid; the replace dialog also takes the name under
    key 1, the note under key 2 and the "Make Default" choice under key 4) with the parameter
    values and the settings link captured when it opened. Its primary button and Return submit,
    "Cancel" asks to close it.

    A dialog never closes itself: it asks its host to close one or two modal levels
    (`popRequested`), or to open the replace dialog over the save dialog when the name is taken
    (`openRequested`). When the user presets file cannot be written, the dialog shows why and
    stays open with everything the user typed.

    Only presets of the first user section (where saving writes) can be replaced: a name that a
    factory preset, or a preset of another user section, has is saved as a new user preset
    under a uuid of its own.

    Threads: message thread.
*/
class LMXPresetModal : public LMXGenericForm, public LMXSignals::Trackable
{
public:
    using PlainValues = LMXPresetController::PlainValues;
    using ModalSettings = LMXModalViewer::ModalSettings;

    /** The kinds of dialog, key 0 of the settings. */
    enum Kind : int
    {
        saveKind = 0,
        updateKind = 1,
        editKind = 2,
        deleteKind = 3,
        replaceKind = 4,
        noticeKind = 5
    };

    /** Keys of the modal settings. */
    enum SettingsKey : int
    {
        kindKey = 0,
        nameKey = 1,
        noteKey = 2,
        uuidKey = 3,
        makeDefaultKey = 4,
        /** A notice's title and text. */
        titleKey = 5,
        textKey = 6
    };

    /** The one validation message. */
    static constexpr const char* kNameRequiredMessage = "Preset name is required";

    /** Where the "?" beside the settings-link field leads: the maker's answer on copying and
        pasting settings links. */
    static const std::string kHelpURL;

    /** The dialog of the settings' kind, built and filled; null for a kind outside 0..4 and for
        an edit of a preset the library no longer holds. Throws std::runtime_error ("QVRChecked:
        value not valid") when key 0, or key 3 of an update, edit, delete or replace, is missing. */
    static std::shared_ptr<LMXPresetModal> create (std::shared_ptr<LMXPresetController> controller,
                                                   juce::String presetURL, ModalSettings settings, PlainValues values);

    ~LMXPresetModal() override;

    //==============================================================================
    /** Close this many modal levels. */
    LMXSignals::Signal<void (unsigned)> popRequested;
    /** Open another preset dialog with these settings, keeping this level on the modal stack. */
    LMXSignals::Signal<void (ModalSettings)> openRequested;

    //==============================================================================
    /** Return (whatever the modifiers) submits; every other key goes on to the modal layer. */
    bool keyPressed (const KeyPress& key) override;

    /** The focus order of the dialog's fields and buttons. */
    std::unique_ptr<ComponentTraverser> createKeyboardFocusTraverser() override;

    /** What the primary button does. */
    virtual void submit() = 0;
    /** Asks to close this dialog. */
    virtual void cancel();

    /** `submit` for the primary button and Return: a request that lacks the settings its
        dialog needs is a broken contract, reported in debug builds and never let out of a
        key or mouse handler. */
    void submitFromUser();

    /** Shows a message above the buttons, centred in the dialog; the dialogs without a place
        for one get it first. A message too long for its place takes the dialog's width (less a
        margin, 440 units at most), and one too tall for the dialog loses text from its middle,
        so the buttons always stay in view. The form is laid out again. */
    void showMessage (const juce::String& text);

    /** Lays the items out again, the message fitted to the new height first. */
    void resized() override;

    /** The value of a settings key as text; invalid when the key is absent. */
    QVRChecked<std::string> getSettingString (int key) const;

    /** The name of the preset whose uuid is key 3 ("None" when no preset has it). Throws
        std::runtime_error ("QVRChecked: value not valid") when key 3 is absent. */
    juce::String getPresetNameFromSettings() const;

    //==============================================================================
    Kind getKind() const noexcept { return kind; }
    const ModalSettings& getSettings() const noexcept { return settings; }
    const std::vector<std::shared_ptr<Component>>& getFocusOrder() const noexcept { return focusOrder; }
    const std::shared_ptr<LMXTextBlock>& getTitleBlock() const noexcept { return titleBlock; }
    const std::shared_ptr<LMXTextBlock>& getMessageBlock() const noexcept { return messageBlock; }
    const std::shared_ptr<LMXTextButtonRow>& getButtonRow() const noexcept { return buttonRow; }
    /** The text of the title and of the message, as built. */
    const juce::String& getTitleText() const noexcept { return titleText; }
    const juce::String& getMessageText() const noexcept { return messageText; }
    /** The message as the dialog shows it: with text left out of its middle when it is too
        long for the room. */
    const juce::String& getShownMessageText() const noexcept { return shownMessageText; }

    /** The dialog's Tab order: the components of `focusOrder`, wrapping at both ends, whatever
        their focus flags say. The dialog itself never takes the focus, so JUCE hands it to the
        first entry. */
    class PresetKeyboardFocusTraverser : public KeyboardFocusTraverser
    {
    public:
        explicit PresetKeyboardFocusTraverser (const std::vector<std::shared_ptr<Component>>& order);

        /** The first entry; none for an empty list. */
        Component* getDefaultComponent (Component* parentComponent) override;
        /** The entry after `current`, wrapping; the first when `current` is not listed;
            `current` itself for an empty list. */
        Component* getNextComponent (Component* current) override;
        /** The entry before `current`, wrapping; the last when `current` is not listed. */
        Component* getPreviousComponent (Component* current) override;
        std::vector<Component*> getAllComponents (Component* parentComponent) override;

    private:
        const std::vector<std::shared_ptr<Component>>& order;
    };

protected:
    LMXPresetModal (Kind kind, std::shared_ptr<LMXPresetController> controller, juce::String presetURL,
                    ModalSettings settings, PlainValues values);

    //==============================================================================
    // Builders, called in the order the items stack.

    /** The bold title, centred in 280 units. */
    void addTitle (const juce::String& text);
    /** A labelled text field: the field's text in the dialog's face, Return passed on to the
        dialog; the field joins the focus order. */
    std::shared_ptr<LMXTextEditorWithLabel> makeTextField (const std::string& label, bool optional);
    std::shared_ptr<LMXTextEditorWithLabel> makeNameField (const juce::String& initialText, const juce::String& placeholder);
    std::shared_ptr<LMXTextEditorWithLabel> makeNotesField (const juce::String& initialText);
    /** The labelled "Make Default" tick box. */
    std::shared_ptr<LMXComponentWithLabel<LMXTextButton>> makeToggleField (const std::string& label);
    /** The read-only field with the settings link, all of it selected on focus, and the "?"
        beside it. */
    std::shared_ptr<LMXTextEditorWithLabel> addSettingsLinkField();
    void addMessageBlock();
    /** The primary button and, unless it is a notice's only button, "Cancel". */
    void addButtonRow (const std::string& primaryText, bool withCancel = true);
    /** Hands the collected items to the form. */
    void finishItems();

    //==============================================================================
    // Actions.

    /** False, with the message shown, when the name field is empty. */
    bool checkName (const juce::String& name);
    /** Makes the preset the default when chosen; when not chosen and it is the default now, the
        first factory preset (or the first preset) becomes the default. */
    void applyMakeDefault (const juce::String& uuid, bool makeDefault);
    /** Runs a write of the user file; when it fails, shows why and returns false. */
    bool runWrite (const std::function<void()>& write);

    const Kind kind;
    std::shared_ptr<LMXPresetController> controller;
    PlainValues values;
    juce::String presetURL;
    std::vector<std::shared_ptr<Component>> pendingItems;
    std::vector<std::shared_ptr<Component>> focusOrder;
    std::shared_ptr<LMXTextBlock> titleBlock;
    std::shared_ptr<LMXTextBlock> messageBlock;
    std::shared_ptr<LMXTextButtonRow> buttonRow;
    ModalSettings settings;
    juce::String titleText;
    juce::String messageText;
    juce::String shownMessageText;

private:
    /** Lays the message out in its block for the dialog's size; returns the text's height. */
    int layOutMessage();

    JUCE_DECLARE_NON_COPYABLE (LMXPresetModal)
};

//==============================================================================
/** "Create New Preset": name, notes, "Make Default", the settings link. A name that a preset
    of the first user section has already leads to the replace dialog. */
class LMXPresetSaveModal : public LMXPresetModal
{
public:
    LMXPresetSaveModal (std::shared_ptr<LMXPresetController> controller, juce::String presetURL, ModalSettings settings,
                        PlainValues values);
    ~LMXPresetSaveModal() override;
    void submit() override;

    std::shared_ptr<LMXTextEditorWithLabel> nameField, notesField, urlField;
    std::shared_ptr<LMXComponentWithLabel<LMXTextButton>> makeDefaultToggle;
};

/** "Update “name”": stores the current settings into a user preset. */
class LMXPresetUpdateModal : public LMXPresetModal
{
public:
    LMXPresetUpdateModal (std::shared_ptr<LMXPresetController> controller, juce::String presetURL, ModalSettings settings,
                          PlainValues values);
    ~LMXPresetUpdateModal() override;
    void submit() override;

    std::shared_ptr<LMXTextEditorWithLabel> urlField;
    std::shared_ptr<LMXTextBlock> explanation;
};

/** "Edit “name”": renames a user preset, changes its note and whether it is the default. */
class LMXPresetEditModal : public LMXPresetModal
{
public:
    LMXPresetEditModal (std::shared_ptr<LMXPresetController> controller, juce::String presetURL, ModalSettings settings,
                        PlainValues values);
    ~LMXPresetEditModal() override;
    void submit() override;

    std::shared_ptr<LMXTextEditorWithLabel> nameField, notesField;
    std::shared_ptr<LMXComponentWithLabel<LMXTextButton>> makeDefaultToggle;
};

/** "Delete “name”?". */
class LMXPresetDeleteModal : public LMXPresetModal
{
public:
    LMXPresetDeleteModal (std::shared_ptr<LMXPresetController> controller, juce::String presetURL, ModalSettings settings,
                          PlainValues values);
    ~LMXPresetDeleteModal() override;
    void submit() override;
};

/** A notice about the presets files (a write that failed outside any dialog, a damaged user
    presets file): its title, its text, and "OK", which closes it. */
class LMXPresetNoticeModal : public LMXPresetModal
{
public:
    LMXPresetNoticeModal (std::shared_ptr<LMXPresetController> controller, juce::String presetURL, ModalSettings settings,
                          PlainValues values);
    ~LMXPresetNoticeModal() override;
    /** Closes the notice. */
    void submit() override;
};

/** "Replace “name”?": saves what the save dialog held under the uuid of the user preset that
    has the name, then closes itself and the save dialog. */
class LMXPresetReplaceModal : public LMXPresetModal
{
public:
    LMXPresetReplaceModal (std::shared_ptr<LMXPresetController> controller, juce::String presetURL, ModalSettings settings,
                           PlainValues values);
    ~LMXPresetReplaceModal() override;
    void submit() override;
};
} // namespace juce
