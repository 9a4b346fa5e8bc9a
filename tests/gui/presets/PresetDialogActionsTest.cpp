// What the preset dialogs do: the name check, saving, the hand-over to the replace dialog for
// a user preset's name (a factory preset's name makes a new user preset under a uuid of its
// own), replacing, updating, editing, deleting, the "Make Default" rule, how many levels each
// closes, Return and Cancel, and a user file that cannot be written: the dialog says why,
// stays open with what was typed, and the file is as it was.

#include <cerrno>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PresetPanelTestSupport.h"
#include "presets/LMXPresetFileUpdate.h"

using namespace juce;
using namespace preset_panel_test;

namespace
{
// Opens dialogs from request settings, types into their fields, submits them, and then compares
// the user file, the controller's state and the requests the dialogs sent. The fixture only
// records those requests: levels to close go into pops and follow-up dialogs into opened, so a
// submitted dialog can still be read afterwards. Both lists grow through a test until it clears
// them. To follow a hand-over, a test passes a recorded request back to open. The last test uses a
// real view and a TestHost instead, which act on the requests.
const String kURL = "https://www.example.com/products/fenwa?v=3.15.0&ff=900";

class DialogActions : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // A skip in the base class's SetUp returns only from that function, so it has to be asked
        // for here before the rest of the set-up runs.
        if (IsSkipped())
            return;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = kParameterInfoTable[i].defaultValue;
        // One value is moved away from its default, so a stored preset can be told from one with
        // default values. It is the same 900 that kURL carries as ff, and the tests find it under
        // the key "2" in the file.
        values[2] = 900.0f;
    }

    /** A dialog as the host would open it, its requests recorded. */
    template <typename T = LMXPresetModal>
    std::shared_ptr<T> open (const LMXModalViewer::ModalSettings& settings)
    {
        auto dialog = LMXPresetModal::create (controller, kURL, settings, values);
        EXPECT_NE (dialog, nullptr);
        // The factory can return null. The expectation above records the failure, and this return
        // keeps the calls below from using a null pointer.
        if (dialog == nullptr)
            return nullptr;
        dialog->setBounds (0, 0, 622, 346);
        // Nothing acts on these two signals, so asking to be closed leaves the dialog open and
        // readable.
        dialog->popRequested.connect ([this] (unsigned n) { pops.push_back (n); });
        dialog->openRequested.connect ([this] (LMXModalViewer::ModalSettings s) { opened.push_back (s); });
        // The fixture keeps every dialog to the end of the test, even when the caller drops the
        // result at once, as saveDialog (...)->submit() does.
        dialogs.push_back (dialog);
        // Gives null when the factory built another type than the caller asked for.
        return std::dynamic_pointer_cast<T> (dialog);
    }

    // Fills a save dialog the way a user would before pressing Save. A test that leaves out the
    // note and the flag gets an empty note and the toggle off.
    std::shared_ptr<LMXPresetSaveModal> saveDialog (const String& name, const String& note = {}, bool makeDefault = false)
    {
        auto save = open<LMXPresetSaveModal> (dialogSettings (0));
        save->nameField->editor->setText (name);
        save->notesField->editor->setText (note);
        save->makeDefaultToggle->component->setState (makeDefault ? 1u : 0u, false);
        return save;
    }

    // Builds the request that a save dialog sends on a name clash, without a save dialog: key 0
    // holds the kind 4, key 1 the name, key 2 the note, key 3 the uuid and key 4 the default flag.
    // Tests use it for requests that a save dialog would not send, such as one naming a factory
    // preset.
    static LMXModalViewer::ModalSettings replaceSettings (const String& uuid, const String& name, const String& note, bool makeDefault)
    {
        auto settings = dialogSettings (4, uuid);
        settings.set (1, name);
        settings.set (2, note);
        settings.keyedValues[4] = var (makeDefault);
        return settings;
    }

    // The default is an index into the controller's list, which a save or delete can shift. The
    // tests therefore compare it with at() looked up after the action, never with an index kept
    // from before.
    uint32_t favourite() const { return controller->getFavoriteIndex(); }

    LMXPresetController::PlainValues values {};
    std::vector<std::shared_ptr<LMXPresetModal>> dialogs;
    // One entry for each request to close, holding the number of levels. {1, 2} means two
    // requests, the second for two levels.
    std::vector<unsigned> pops;
    std::vector<LMXModalViewer::ModalSettings> opened;
};

//==============================================================================
TEST_F (DialogActions, AnEmptyNameIsRefusedWithTheMessageAndNothingIsWritten)
{
    const auto before = userBytes();
    // Save and edit are the two kinds with a name field.
    for (int kind : { 0, 2 })
    {
        auto dialog = open (dialogSettings (kind, "u-alpha"));
        // The static casts rely on the kind in the settings having chosen the type: 0 builds the
        // save dialog and 2 the edit dialog.
        auto* name = kind == 0 ? static_cast<LMXPresetSaveModal&> (*dialog).nameField.get()
                               : static_cast<LMXPresetEditModal&> (*dialog).nameField.get();
        // The edit dialog opens with the preset's name filled in, so the field has to be emptied
        // first.
        name->editor->setText ({});
        dialog->submit();

        EXPECT_EQ (dialog->getMessageText(), "Preset name is required") << kind;
        const auto shown = dialog->getMessageBlock()->painter->shown.load();
        // The checks on the text and on the drawn message are separate: the first reads what the
        // dialog holds, this one what its painter was given.
        ASSERT_NE (shown, nullptr);
        EXPECT_FALSE (shown->empty);
        EXPECT_TRUE (pops.empty()) << "the dialog stays";
        EXPECT_EQ (userBytes(), before);
    }
}

TEST_F (DialogActions, SavingWritesANewPresetWithTheCapturedValuesAndLinkAndClosesOneLevel)
{
    // Three spaces pass the name check, which refuses only an empty text. The name is also stored
    // untrimmed, as the lookup below shows.
    auto save = saveDialog ("   ", "spaces are a name");
    save->submit();
    EXPECT_EQ (pops, std::vector<unsigned> { 1 });

    const auto stored = userFilePreset ("   ");
    ASSERT_TRUE (stored.is_object());
    EXPECT_EQ (stored.at ("note"), "spaces are a name");
    EXPECT_EQ (stored.at ("url"), kURL.toStdString());
    // The file keeps the values in an object keyed by the parameter's number as text.
    EXPECT_EQ (stored.at ("values").at ("2"), 900.0);
    EXPECT_TRUE (qvrtest::isVersion4Uuid (juce::String (stored.at ("uuid").get<std::string>())));
    EXPECT_EQ (controller->getCurrentPreset().get(), at ("   ")) << "the new preset is selected";
    // Saving selects the new preset but leaves the default alone. These are two separate states of
    // the controller.
    EXPECT_EQ (favourite(), at ("Init")) << "the toggle was off";

    // A name that differs from an existing one only in letter case is a new preset too.
    saveDialog ("beta")->submit();
    // An empty list means that no replace dialog was asked for, so the clash check compares names
    // with their letter case.
    EXPECT_TRUE (opened.empty());
    EXPECT_TRUE (userFilePreset ("beta").is_object());
    EXPECT_TRUE (userFilePreset ("Beta").is_object());

    // With the toggle on, the new preset becomes the default.
    saveDialog ("Omega", {}, true)->submit();
    EXPECT_EQ (favourite(), at ("Omega"));
    // The file names the default by uuid, while the controller works with an index into its list.
    EXPECT_EQ (readUser().at ("FW3X").at ("favorite"), userFilePreset ("Omega").at ("uuid"));
}

TEST_F (DialogActions, AUserPresetsNameLeadsToTheReplaceDialogWithWhatWasTyped)
{
    const auto before = userBytes();
    // The note and the flag differ from a plain save, so the request below shows whether they
    // travel with it.
    saveDialog ("Beta", "new note", true)->submit();

    EXPECT_EQ (userBytes(), before) << "nothing is written yet";
    EXPECT_TRUE (pops.empty());
    ASSERT_EQ (opened.size(), 1u);
    const auto& s = opened[0];
    EXPECT_TRUE (s.dismissable);
    // Key 0 chooses the kind of dialog, and 4 is the replace dialog.
    EXPECT_EQ (static_cast<int> (s.keyedValues.at (0)), 4);
    EXPECT_EQ (s.keyedValues.at (3).toString(), "u-beta");
    EXPECT_EQ (s.keyedValues.at (1).toString(), "Beta");
    EXPECT_EQ (s.keyedValues.at (2).toString(), "new note");
    EXPECT_TRUE (static_cast<bool> (s.keyedValues.at (4)));

    // Replace: written under Beta's uuid with the new note, link and values; both levels close.
    auto replace = open (s);
    // The literal is split after \x9C because the B of Beta is a hex digit and would otherwise be
    // read as part of the escape.
    EXPECT_EQ (replace->getTitleText(), String (CharPointer_UTF8 ("Replace \xE2\x80\x9C" "Beta\xE2\x80\x9D?")));
    replace->submit();
    // Two levels, because the replace dialog lies over the save dialog and both are finished.
    EXPECT_EQ (pops, std::vector<unsigned> { 2 });
    const auto stored = userFilePreset ("Beta");
    EXPECT_EQ (stored.at ("uuid"), "u-beta");
    EXPECT_EQ (stored.at ("note"), "new note");
    EXPECT_EQ (stored.at ("url"), kURL.toStdString());
    EXPECT_EQ (stored.at ("values").at ("2"), 900.0);
    // The preset keeps its place between the other two, so replacing changes the entry where it
    // stands and adds none.
    EXPECT_EQ (userFileNames(), (std::vector<std::string> { "Alpha", "Beta", "Gamma" }));
    // The toggle was set in the save dialog and takes effect only here, carried over by key 4 of
    // the request.
    EXPECT_EQ (favourite(), at ("Beta"));
}

TEST_F (DialogActions, AFactoryPresetsNameMakesANewUserPresetAndTheFactoryRowStillSelectsTheFactoryPreset)
{
    // The fixture's factory library already holds this name, under the uuid f-deep.
    saveDialog ("Deep", "mine")->submit();

    EXPECT_TRUE (opened.empty()) << "a factory preset is never replaced";
    EXPECT_EQ (pops, std::vector<unsigned> { 1 });
    const auto stored = userFilePreset ("Deep");
    ASSERT_TRUE (stored.is_object());
    // With a shared uuid, a lookup by uuid could not tell the user's preset from the factory's.
    EXPECT_NE (stored.at ("uuid"), "f-deep");
    EXPECT_TRUE (qvrtest::isVersion4Uuid (juce::String (stored.at ("uuid").get<std::string>())));

    // Both presets are listed, each with its own uuid.
    ASSERT_TRUE (controller->selectPresetByUuid ("f-deep"));
    const auto& current = controller->getPresets()[controller->getCurrentPreset().get()];
    EXPECT_EQ (current.source, kFactoryPresetSource);
    EXPECT_EQ (current.name, "Deep");

    // A replace request that names a factory preset (from anywhere) does the same.
    open (replaceSettings ("f-bright", "Bright", "also mine", false))->submit();
    // The second entry is 2: a replace dialog closes both levels even when it ends up adding a new
    // preset.
    EXPECT_EQ (pops, (std::vector<unsigned> { 1, 2 }));
    const auto bright = userFilePreset ("Bright");
    ASSERT_TRUE (bright.is_object());
    EXPECT_NE (bright.at ("uuid"), "f-bright");
    // The uuid still leads to the factory preset, so the new one of the same name has not taken
    // its place.
    EXPECT_EQ (controller->getPresets()[controller->findPresetIndex ("f-bright").get()].source, kFactoryPresetSource);
}

TEST_F (DialogActions, ANameFromAnotherUserSectionMakesANewPresetAndLeavesThatOneItsOwnUuid)
{
    // Saving writes into the first user section only; a preset of another section with the
    // name cannot be replaced there, and a copy under its uuid would make its row select the
    // copy and a delete of either remove both.
    auto document = readUser();
    // The fixture's file has one user section. This adds a second one behind it, holding the name
    // that is about to be saved.
    document["FW3X"]["sections"].push_back (makeStoredSection ("Drums", { makeStoredPreset ("Kick", "u-kick") }));
    writeUser (document);
    // The controller works from the library it has loaded, so a change made directly in the file
    // must be loaded before it counts.
    controller->loadPresetLibrary();

    saveDialog ("Kick", "mine")->submit();

    EXPECT_TRUE (opened.empty()) << "no replace dialog for a preset the save cannot replace";
    EXPECT_EQ (pops, std::vector<unsigned> { 1 });
    const auto stored = userFilePreset ("Kick");
    ASSERT_TRUE (stored.is_object());
    EXPECT_NE (stored.at ("uuid"), "u-kick");
    // The whole stored object is compared, so a changed note, link or value would show as well as
    // a changed uuid.
    EXPECT_EQ (readUser().at ("FW3X").at ("sections").at (1).at ("presets").at (0), makeStoredPreset ("Kick", "u-kick"));

    ASSERT_TRUE (controller->selectPresetByUuid ("u-kick"));
    // The uuid has to lead to the preset in Drums and not to the new one of the same name in the
    // first section.
    EXPECT_EQ (controller->getSections()[(size_t) controller->getPresets()[controller->getCurrentPreset().get()].sectionIndex].name, "Drums");
}

TEST_F (DialogActions, TheListsFirstSectionIsNotAlwaysTheFilesFirstOneWhichAloneASaveCanReplaceIn)
{
    // The file's first section holds only a preset for mono, which this instance does not
    // list: the list starts with the file's second section.
    auto mono = makeStoredPreset ("Mono", "u-mono");
    // The channel layouts a preset supports are a list of pairs, and this one has the single pair
    // 1, 1.
    mono["channels"] = Json::array ({ Json::array ({ 1, 1 }) });
    const auto kick = makeStoredPreset ("Kick", "u-kick");
    writeUser (makeProductFile ({ makeStoredSection ("User", { mono }), makeStoredSection ("Drums", { kick }) }));
    controller->loadPresetLibrary();
    // The rest of the test means nothing unless the list really starts with the file's second
    // section.
    ASSERT_EQ (controller->getSections().front().name, "Drums");

    saveDialog ("Kick", "mine")->submit();

    EXPECT_TRUE (opened.empty()) << "no replace dialog for a preset the save cannot replace";
    EXPECT_EQ (pops, std::vector<unsigned> { 1 });
    auto sections = readUser().at ("FW3X").at ("sections");
    // The new preset goes behind Mono in the file's first section, although that section is absent
    // from the controller's list. Choosing the section by the list would have put it into Drums.
    ASSERT_EQ (sections.at (0).at ("presets").size(), 2u);
    EXPECT_EQ (sections.at (0).at ("presets").at (0), mono);
    EXPECT_NE (sections.at (0).at ("presets").at (1).at ("uuid"), "u-kick");
    // Drums still holds exactly its one preset, with nothing replaced and nothing added.
    EXPECT_EQ (sections.at (1).at ("presets"), Json::array ({ kick }));

    // A replace request for it (from a library read before) makes a new preset as well.
    writeUser (makeProductFile ({ makeStoredSection ("User", { mono }), makeStoredSection ("Drums", { kick }) }));
    // The file is written back to its first state and loaded again, so the second attempt does not
    // meet the preset the first one saved.
    controller->loadPresetLibrary();
    pops.clear();

    open (replaceSettings ("u-kick", "Kick", "mine", false))->submit();

    // The request names a preset outside the first section, so the dialog adds a new one, yet it
    // still closes two levels like any replace.
    EXPECT_EQ (pops, std::vector<unsigned> { 2 });
    sections = readUser().at ("FW3X").at ("sections");
    ASSERT_EQ (sections.at (0).at ("presets").size(), 2u);
    EXPECT_NE (sections.at (0).at ("presets").at (1).at ("uuid"), "u-kick");
    EXPECT_EQ (sections.at (1).at ("presets"), Json::array ({ kick }));
}

// One case of the rule for the "Make Default" toggle when Alpha is edited. Presets are given by
// name and looked up when the row runs, because their indices depend on the loaded library.
struct DefaultRow
{
    const char* startDefault;   // the default before the edit
    bool ticked;
    const char* expectedDefault;
};

TEST_F (DialogActions, MakeDefaultRule)
{
    const DefaultRow rows[] = {
        { "Alpha", false, "Init" },   // unticking the default hands it to the first factory preset
        { "Alpha", true, "Alpha" },   // left ticked: the same preset again
        { "Init", true, "Alpha" },    // ticked: Alpha becomes the default
        { "Beta", false, "Beta" },    // another preset is the default: nothing changes
    };
    for (const auto& row : rows)
    {
        // Each row sets its own starting default, so it does not depend on what the row before it
        // left.
        controller->setFavoritePreset (at (row.startDefault));
        auto edit = open<LMXPresetEditModal> (dialogSettings (2, "u-alpha"));
        edit->makeDefaultToggle->component->setState (row.ticked ? 1u : 0u, false);
        // The name and the note are left as the dialog filled them, so the toggle is the only
        // thing that can change the outcome.
        edit->submit();
        EXPECT_EQ (favourite(), at (row.expectedDefault)) << row.startDefault << (row.ticked ? " ticked" : " unticked");
    }

    // Without factory presets, unticking the default hands it to the first preset.
    writeFactory (Json::object());
    controller->loadPresetLibrary();
    // Gamma is not the first preset, so the index 0 expected below can only come from handing the
    // default on.
    controller->setFavoritePreset (at ("Gamma"));
    auto edit = open<LMXPresetEditModal> (dialogSettings (2, "u-gamma"));
    edit->makeDefaultToggle->component->setState (0, false);
    edit->submit();
    EXPECT_EQ (favourite(), 0u);
}

TEST_F (DialogActions, EditRenamesAndReplacesTheNoteWithoutLookingForClashes)
{
    auto edit = open<LMXPresetEditModal> (dialogSettings (2, "u-alpha"));
    // Another preset already has this name. The edit finds its preset by uuid, so it may end with
    // two presets of one name, as the list below shows.
    edit->nameField->editor->setText ("Gamma");
    edit->notesField->editor->setText ({});
    edit->submit();
    EXPECT_EQ (pops, std::vector<unsigned> { 1 });
    EXPECT_EQ (userFileNames(), (std::vector<std::string> { "Gamma", "Beta", "Gamma" }));
    // An emptied note is stored as an empty text and does not vanish from the preset.
    EXPECT_EQ (readUser().at ("FW3X").at ("sections").at (0).at ("presets").at (0).at ("note"), "");
}

TEST_F (DialogActions, UpdateStoresTheNewValuesInAUserPresetAndLeavesAFactoryPreset)
{
    // An update takes over the link and the values and keeps the preset's name and uuid.
    open (dialogSettings (1, "u-gamma"))->submit();
    EXPECT_EQ (pops, std::vector<unsigned> { 1 });
    const auto gamma = userFilePreset ("Gamma");
    EXPECT_EQ (gamma.at ("url"), kURL.toStdString());
    EXPECT_EQ (gamma.at ("values").at ("2"), 900.0);
    EXPECT_EQ (gamma.at ("uuid"), "u-gamma");

    const auto before = userBytes();
    // The dialog closes as after a success, but the unchanged bytes show that nothing was written
    // for the factory preset.
    open (dialogSettings (1, "f-deep"))->submit();
    EXPECT_EQ (pops, (std::vector<unsigned> { 1, 1 }));
    EXPECT_EQ (userBytes(), before);
}

TEST_F (DialogActions, DeleteRemovesThePresetAndAnUnknownOneJustCloses)
{
    open (dialogSettings (3, "u-beta"))->submit();
    EXPECT_EQ (userFileNames(), (std::vector<std::string> { "Alpha", "Gamma" }));
    const auto before = userBytes();
    // The uuid is in no library. There is nothing to remove, so the file stays byte for byte the
    // same and the dialog asks to close as usual.
    open (dialogSettings (3, "u-gone"))->submit();
    EXPECT_EQ (userBytes(), before);
    EXPECT_EQ (pops, (std::vector<unsigned> { 1, 1 }));
}

TEST_F (DialogActions, ReturnSubmitsWhateverTheModifiersAndCancelClosesOneLevel)
{
    auto save = saveDialog ("Via Return");
    // The result true tells JUCE that the key is used up.
    EXPECT_TRUE (save->keyPressed (KeyPress (KeyPress::returnKey, ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (userFilePreset ("Via Return").is_object());
    // The result false lets the key travel on to the parent components.
    EXPECT_FALSE (save->keyPressed (KeyPress (KeyPress::escapeKey))) << "Escape is the modal layer's";

    // The save above has already asked for one level, which would mix with the request from
    // Cancel.
    pops.clear();
    auto cancelled = saveDialog ("Never");
    // Button 0 is the primary one and button 1 is Cancel. Emitting the signal stands for a click
    // without needing a mouse.
    cancelled->getButtonRow()->buttons[1]->clicked.emit (0, 1);
    EXPECT_EQ (pops, std::vector<unsigned> { 1 });
    // The lookup gives a null JSON value for a name the file does not hold.
    EXPECT_TRUE (userFilePreset ("Never").is_null());

    // The primary button submits.
    saveDialog ("Via Button")->getButtonRow()->buttons[0]->clicked.emit (0, 0);
    EXPECT_TRUE (userFilePreset ("Via Button").is_object());
}

//==============================================================================
struct FailureRow
{
    // The error number that the injected write failure reports.
    int error;
    // The system's text for that error, which has to appear in the dialog's message.
    const char* words;
};

TEST_F (DialogActions, AFailedWriteShowsTheControllersErrorAndKeepsTheDialogAndTheFile)
{
    const FailureRow failures[] = { { ENOSPC, "No space left on device" }, { EROFS, "Read-only file system" } };
    const auto before = userBytes();

    for (const auto& failure : failures)
    {
        // The order counts: the code below takes the save dialog from index 0 and the edit dialog
        // from index 2. The others are update, delete and replace, so each way of writing the file
        // fails once per error.
        std::vector<std::shared_ptr<LMXPresetModal>> attempts {
            saveDialog ("Lost", "typed note", true),
            open (dialogSettings (1, "u-alpha")),
            open (dialogSettings (2, "u-alpha")),
            open (dialogSettings (3, "u-alpha")),
            open (replaceSettings ("u-beta", "Beta", "n", false)),
        };
        // The edit needs a typed change of its own, so the test can tell a kept text from one
        // filled in again.
        static_cast<LMXPresetEditModal&> (*attempts[2]).nameField->editor->setText ("Renamed");

        pops.clear();
        {
            // Writes fail only while this object lives. The inner braces end it before the results
            // are checked and before the later save that has to succeed.
            LMXPresetFileUpdate::ScopedWriteFailure injected (failure.error);
            for (auto& dialog : attempts)
                EXPECT_NO_THROW (dialog->submit());
        }

        EXPECT_TRUE (pops.empty()) << failure.words << ": every dialog stays open";
        // The bytes are compared once after all five attempts, so a partial write by any one of
        // them would show.
        EXPECT_EQ (userBytes(), before) << failure.words;
        for (auto& dialog : attempts)
        {
            EXPECT_THAT (dialog->getMessageText().toStdString(), testing::HasSubstr ("cannot be written")) << dialog->getKind();
            EXPECT_THAT (dialog->getMessageText().toStdString(), testing::HasSubstr (failure.words)) << dialog->getKind();
            ASSERT_NE (dialog->getMessageBlock(), nullptr);
            EXPECT_NE (dialog->getMessageBlock()->painter->shown.load(), nullptr);

            // The message lies above the buttons, never over them.
            const auto transformed = [] (const Component& c) { return c.getBounds().toFloat().transformedBy (c.getTransform()); };
            const auto message = transformed (*dialog->getMessageBlock());
            const auto buttons = transformed (*dialog->getButtonRow());
            // The text's own height is used here, not the block's, because the rule is about what
            // the user can read.
            const auto textBottom = message.getY() + (float) dialog->getMessageBlock()->painter->shown.load()->paragraph->getHeight();
            // The buttons sit 8 units below the top of their row, so the text may reach that far
            // into it.
            EXPECT_LE (textBottom, buttons.getY() + 8.0f) << dialog->getKind();
            // One unit of slack, since the title's block brings empty space below its text.
            EXPECT_GE (message.getY(), transformed (*dialog->getTitleBlock()).getBottom() - 1.0f) << dialog->getKind();
        }

        // What was typed is still there.
        auto& save = static_cast<LMXPresetSaveModal&> (*attempts[0]);
        EXPECT_EQ (save.nameField->editor->getText(), "Lost");
        EXPECT_EQ (save.notesField->editor->getText(), "typed note");
        EXPECT_EQ (save.makeDefaultToggle->component->getState(), 1u);
        EXPECT_EQ (static_cast<LMXPresetEditModal&> (*attempts[2]).nameField->editor->getText(), "Renamed");
    }

    // Once the disk has room again, the same dialog saves.
    auto retry = saveDialog ("Lost");
    retry->submit();
    // The failed attempts added nothing to the list after it was cleared, so this single entry
    // belongs to the new save.
    EXPECT_EQ (pops, std::vector<unsigned> { 1 });
    EXPECT_TRUE (userFilePreset ("Lost").is_object());
}

TEST_F (DialogActions, ADamagedUserFileIsKeptAsideAndTheDialogSaysSo)
{
    // This is well-formed JSON with a number where a section has its name, so reading succeeds as
    // syntax and fails on the content.
    const std::string damaged = "{ \"FW3X\": { \"sections\": [ { \"section\": 5 } ] } }";
    writeBytes (userFile(), damaged);

    auto save = saveDialog ("Kept");
    save->submit();
    EXPECT_TRUE (pops.empty());
    EXPECT_THAT (save->getMessageText().toStdString(), testing::HasSubstr ("damaged"));
    EXPECT_THAT (save->getMessageText().toStdString(), testing::HasSubstr (".damaged"));
    // The damaged file has to stay in place unchanged. The copy beside it is an addition, not a
    // move.
    EXPECT_EQ (userBytes(), damaged);
    EXPECT_TRUE (userFile().getSiblingFile (userFile().getFileName() + ".damaged").existsAsFile());
    EXPECT_EQ (save->nameField->editor->getText(), "Kept");
}

TEST_F (DialogActions, TheRefusalOfADamagedUserFileShowsWhereItIsAndHowToSaveAgainFromAnyHome)
{
    // What the user reads in the save dialog in the editor's narrower width (the window scale
    // changes no unit of it), from a home of every depth: the message loses text from its
    // middle when it is too long, never the copy's name or the advice at its end.
    String deepest;
    // Each step adds 27 characters and a number, so the twelve folders come to 338 characters, far
    // more than the message has room for.
    for (int i = 0; i < 12; ++i)
        deepest << "/a-rather-long-folder-name-" << i;
    const struct
    {
        const char* what;
        String below;   // the home, below the fixture's folder
        // Whether the path is expected to fit, which decides how strict the check of the shown
        // text is.
        bool wholePathShown;
    } homes[] = {
        { "the fixture's home", {}, true },
        { "a home on a file server", "/net/fileserver-01/export/home/engineering/firstname.lastname", true },
        { "a home twelve long folders deep", deepest, false },
    };
    // This text breaks off in the middle of an array, so here the damage is one of syntax.
    const std::string damaged = "{ \"FW3X\": { \"sections\": [ { \"section\": \"User\", \"presets\": [ ";
    // Every row builds its home from this one folder, so the homes do not nest in each other.
    const auto fixtureHome = home;

    for (const auto& row : homes)
    {
        SCOPED_TRACE (row.what);
        const auto userHome = row.below.isEmpty() ? fixtureHome : File (fixtureHome.getFullPathName() + row.below);
        ASSERT_TRUE (userHome.createDirectory().wasOk());
        ::setenv ("HOME", userHome.getFullPathName().toRawUTF8(), 1);
        // The user file is looked for below HOME, so it has to be written after HOME has been
        // changed and before the dialog saves.
        const auto file = userHome.getChildFile ("Music/Quaverly/QvrUserPresets.json");
        writeBytes (file, damaged);

        auto save = open<LMXPresetSaveModal> (dialogSettings (0));
        // open has given the dialog the 622 units beside the open pane. The narrower width leaves
        // less room for the message and is the harder case.
        save->setBounds (0, 0, LMXModalViewer::paneClosedWidth, LMXModalViewer::editorHeight);
        save->nameField->editor->setText ("Kept");
        save->submit();
        EXPECT_TRUE (pops.empty());
        EXPECT_EQ (readBytes (file), damaged);

        const auto path = file.getFullPathName();
        const auto advice = String ("To save again, move the file away or repair it.");
        // The dialog keeps the full message, and getShownMessageText gives the text after it was
        // shortened to fit. The full one must be complete in every row.
        const auto told = save->getMessageText();
        EXPECT_TRUE (told.startsWith ("The user presets file " + path + " is damaged (")) << told;
        EXPECT_TRUE (file.getSiblingFile ("QvrUserPresets.json.damaged").existsAsFile());
        EXPECT_TRUE (told.endsWith ("A copy was kept beside it as QvrUserPresets.json.damaged. " + advice)) << told;

        const auto shown = save->getShownMessageText();
        // The end is required in every row, so a shortened message must lose its text before this
        // point.
        EXPECT_TRUE (shown.endsWith ("A copy was kept beside it as QvrUserPresets.json.damaged. " + advice)) << shown;
        // Where the path cannot fit, only its first slash is required, since the cut may fall
        // anywhere in it.
        if (row.wholePathShown)
            EXPECT_TRUE (shown.startsWith ("The user presets file " + path + " ")) << shown;
        else
            EXPECT_TRUE (shown.startsWith ("The user presets file /")) << shown;
    }
}

//==============================================================================
TEST_F (DialogActions, ThroughTheHostCancellingTheReplaceDialogShowsAFreshSaveDialogAndReplacingReturnsToTheBrowser)
{
    auto view = std::make_shared<LMXPresetView> (controller);
    TestHost host (controller, view);
    // The browser has to be open first, because it is the level that the dialogs return to.
    host.showModal (TestHost::browser, false, {});
    view->requestNewPreset();
    ASSERT_EQ (host.current.level, TestHost::dialog);

    auto save = std::dynamic_pointer_cast<LMXPresetSaveModal> (host.currentDialog);
    ASSERT_NE (save, nullptr);
    save->nameField->editor->setText ("Gamma");
    save->submit();

    // The replace dialog over the save dialog, over the browser.
    ASSERT_EQ (host.current.level, TestHost::dialog);
    // The stack holds the levels underneath the current one, here the browser and the save dialog.
    ASSERT_EQ (host.stack.size(), 2u);
    ASSERT_NE (std::dynamic_pointer_cast<LMXPresetReplaceModal> (host.currentDialog), nullptr);

    host.currentDialog->cancel();
    auto fresh = std::dynamic_pointer_cast<LMXPresetSaveModal> (host.currentDialog);
    ASSERT_NE (fresh, nullptr);
    // Going back builds a new save dialog from its request, so the name typed before is gone and
    // must be typed again.
    EXPECT_NE (fresh, save);
    EXPECT_TRUE (fresh->nameField->editor->getText().isEmpty());

    fresh->nameField->editor->setText ("Gamma");
    fresh->submit();
    // By now the host has put the replace dialog on top, so this submits the replacing and not the
    // save dialog a second time.
    host.currentDialog->submit();
    EXPECT_EQ (host.current.level, TestHost::browser);
    // Closing two levels from the replace dialog leaves the browser with nothing under it.
    EXPECT_TRUE (host.stack.empty());
    // The link ends in ff=2500 and not in the 900 of kURL, because here the dialog was requested
    // through the view and not by the fixture's open.
    EXPECT_EQ (userFilePreset ("Gamma").at ("url"), "https://www.example.com/products/fenwa?v=3.15.0&ff=2500");
}
} // namespace
