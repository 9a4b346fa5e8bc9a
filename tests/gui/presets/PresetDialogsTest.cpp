// The preset dialogs as built: the factory's choice by kind and its refusals, titles, fields
// and their initial state, every dialog's worked layout in the editor's 622 x 346 units, the
// button row's looks, the keyboard focus order (also in a real window), and where every
// dialog's messages show in the editor's window at both window scales.

#include <cerrno>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresetPanelTestSupport.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextLine.h"
#include "presets/LMXPresetFileUpdate.h"
#include "toolkit/WidgetTestSupport.h"

#include "platform/skia/paragraph/Paragraph.h"

using namespace juce;
using namespace preset_panel_test;

namespace
{
// Builds dialogs from a kind and a preset uuid, gives them the editor's size, and compares their
// fields, positions and focus order with worked values. Positions are checked relative to the
// measured title, so the numbers hold whatever height the font gives it. Focus and message tests
// put the dialog into a TestHost, the first in a desktop window and the other in a scaled one. For
// messages, the boxes of the words are taken from the laid-out paragraph and carried into window
// pixels, so what is tested is the visible text and not the block around it.
const String kURL = "https://www.example.com/products/fenwa?v=3.15.0&ff=2500";
// The quotes are given as UTF-8 bytes through CharPointer_UTF8, because a JUCE String built from a
// plain literal expects ASCII.
const String kOpen = CharPointer_UTF8 ("\xE2\x80\x9C"), kClose = CharPointer_UTF8 ("\xE2\x80\x9D");

class Dialogs : public PanelFixture
{
protected:
    // Gives null when the factory refuses the request. The bounds are set only for a dialog that
    // exists, and setting them lays the form out.
    std::shared_ptr<LMXPresetModal> make (int kind, const String& uuid = {})
    {
        LMXPresetController::PlainValues values {};
        auto dialog = LMXPresetModal::create (controller, kURL, dialogSettings (kind, uuid), values);
        if (dialog != nullptr)
            dialog->setBounds (0, 0, 622, 346);
        return dialog;
    }

    template <typename T>
    std::shared_ptr<T> makeAs (int kind, const String& uuid = {})
    {
        // Gives null and records a failure both for a refused request and for a dialog of another
        // type.
        auto dialog = std::dynamic_pointer_cast<T> (make (kind, uuid));
        EXPECT_NE (dialog, nullptr) << "kind " << kind;
        return dialog;
    }

    /** Where an item shows: its bounds through the form's transform. */
    static Point<int> shownAt (const Component& c)
    {
        return c.getBounds().toFloat().transformedBy (c.getTransform()).getTopLeft().toInt();
    }

    // Reads the palette of the look and feel, so the expected button colours follow the theme.
    uint32_t colour (int32_t id) const { return lookAndFeel->lookAndFeel.getPaletteColour (id); }
};

/** The title's own top: 0, above everything else. */
constexpr int kTitle = INT_MIN;

// The expected place of one item in a dialog's stack. Places are listed in the order of the
// dialog's items, because they are matched by index.
struct Placement
{
    const char* what;
    // Measured from the left edge of the stack, not of the dialog.
    int left;
    int topAfterTitle;   // the top minus the title's height T
};

/** Checks every item against its place in the stack, the stack being centred in 622 x 346. */
void expectLayout (const LMXPresetModal& dialog, int maxRight, int stackAfterTitle, const std::vector<Placement>& places)
{
    // The title's height depends on the font, so it is measured and not written down.
    const int t = dialog.getTitleBlock()->getHeight();
    // For a stack 300 wide this is 322 x 0.5 = 161.
    const int offX = (int) std::round ((622 - maxRight) * 0.5f);
    // With a title of 30 units and 216 below it, the free height is 100, which gives 38.2 and so
    // 38. std::round takes halves away from zero, as the form does.
    const int offY = (int) std::round ((346 - (t + stackAfterTitle)) * 0.381966024f);
    // Stops before the loop when the counts differ, since the indices below would then run past
    // one of the lists.
    ASSERT_EQ (dialog.items.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i)
    {
        const auto at = dialog.items[i]->getBounds().toFloat().transformedBy (dialog.items[i]->getTransform()).getTopLeft().toInt();
        // The title needs a mark of its own, because 0 already means directly below it. The mark
        // is INT_MIN and must not be added to anything.
        const int expectedTop = places[i].topAfterTitle == kTitle ? 0 : t + places[i].topAfterTitle;
        EXPECT_EQ (at, Point<int> (offX + places[i].left, offY + expectedTop)) << places[i].what;
    }
}

//==============================================================================
TEST_F (Dialogs, TheFactoryBuildsTheDialogOfTheKindAndRefusesIncompleteRequests)
{
    EXPECT_NE (std::dynamic_pointer_cast<LMXPresetSaveModal> (make (0)), nullptr);
    EXPECT_NE (std::dynamic_pointer_cast<LMXPresetUpdateModal> (make (1, "u-alpha")), nullptr);
    EXPECT_NE (std::dynamic_pointer_cast<LMXPresetEditModal> (make (2, "u-alpha")), nullptr);
    EXPECT_NE (std::dynamic_pointer_cast<LMXPresetDeleteModal> (make (3, "u-alpha")), nullptr);
    EXPECT_NE (std::dynamic_pointer_cast<LMXPresetReplaceModal> (make (4, "u-alpha")), nullptr);
    EXPECT_NE (std::dynamic_pointer_cast<LMXPresetNoticeModal> (make (5)), nullptr);
    // A number outside the known kinds gives null, while a request that lacks a needed entry
    // throws.
    EXPECT_EQ (make (6), nullptr);
    EXPECT_EQ (make (-1), nullptr);

    LMXPresetController::PlainValues values {};
    // Empty settings have no entry for the kind, so there is nothing to choose a dialog by.
    LMXModalViewer::ModalSettings noKind;
    // The exception is caught by hand because its text is checked as well as its type.
    try
    {
        LMXPresetModal::create (controller, kURL, noKind, values);
        ADD_FAILURE() << "a request without a kind was built";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "QVRChecked: value not valid");
    }
    // These four kinds act on an existing preset, so they cannot be built without a uuid.
    for (int kind : { 1, 2, 3, 4 })
        EXPECT_THROW (LMXPresetModal::create (controller, kURL, dialogSettings (kind), values), std::runtime_error) << kind;

    // An edit of a preset the library no longer holds opens nothing; the others name it "None".
    EXPECT_EQ (make (2, "u-gone"), nullptr);
    EXPECT_EQ (make (3, "u-gone")->getTitleText(), "Delete " + kOpen + "None" + kClose + "?");
    EXPECT_EQ (make (1, "u-gone")->getTitleText(), "Update " + kOpen + "None" + kClose);
}

TEST_F (Dialogs, TitlesNameThePresetInTypographicQuotes)
{
    EXPECT_EQ (make (0)->getTitleText(), "Create New Preset");
    EXPECT_EQ (make (1, "u-alpha")->getTitleText(), "Update " + kOpen + "Alpha" + kClose);
    EXPECT_EQ (make (2, "u-alpha")->getTitleText(), "Edit " + kOpen + "Alpha" + kClose);
    EXPECT_EQ (make (3, "u-alpha")->getTitleText(), "Delete " + kOpen + "Alpha" + kClose + "?");
    EXPECT_EQ (make (4, "u-alpha")->getTitleText(), "Replace " + kOpen + "Alpha" + kClose + "?");

    // Bold white at 17, centred in 280 units, with 12 units below.
    const auto title = make (0)->getTitleBlock();
    // Loaded once and kept, so all the checks look at the same laid-out text.
    const auto shown = title->painter->shown.load();
    ASSERT_NE (shown, nullptr);
    EXPECT_FLOAT_EQ (shown->laidOutWidth.get(), 280.0f);
    // The paragraph's height is rounded up to a whole unit before the 12 are added, so the last
    // line is not cut.
    EXPECT_EQ (title->getHeight(), (int) std::ceil (shown->paragraph->getHeight()) + 12);
    EXPECT_EQ (title->style.fontId, LMXFontIds::textBold);
    EXPECT_EQ (title->style.size, 17.0f);
}

TEST_F (Dialogs, TheSaveDialogStartsEmptyWithThePlaceholderTheToggleOffAndTheLinkReadOnly)
{
    auto save = makeAs<LMXPresetSaveModal> (0);
    auto& name = *save->nameField->editor;
    EXPECT_TRUE (name.getText().isEmpty());
    EXPECT_EQ (name.getPlaceholder(), "New Preset");
    EXPECT_EQ (save->makeDefaultToggle->component->getState(), 0u);
    // If the field used up Return itself, the dialog could not submit while the user is typing a
    // name.
    EXPECT_FALSE (name.consumesReturnAndEscape) << "Return reaches the dialog";

    // Only the notes carry the "Optional" tag.
    EXPECT_FALSE (save->nameField->painter->optional);
    EXPECT_TRUE (save->notesField->painter->optional);
    EXPECT_FALSE (save->urlField->painter->optional);
    EXPECT_EQ (save->nameField->painter->label, "Preset Name");
    EXPECT_EQ (save->notesField->painter->label, "Notes");
    EXPECT_EQ (save->urlField->painter->label, "Preset URL");
    EXPECT_EQ (save->makeDefaultToggle->painter->label, "Make Default");

    auto& link = *save->urlField->editor;
    EXPECT_EQ (link.getText(), kURL);
    // The link can be selected and copied but not changed. It still takes the focus, as the focus
    // order test shows.
    EXPECT_TRUE (link.readOnly);
    EXPECT_TRUE (link.selectAllOnFocus);
    EXPECT_EQ (link.style.fontId, LMXFontIds::textItalic);

    // The "?" leads to the help page and floats beside the link field.
    auto* help = dynamic_cast<LMXClickableLink*> (save->items.at (5).get());
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getURL().toString (true), String (LMXPresetModal::kHelpURL));
    EXPECT_TRUE (LMXGenericForm::isFloating (*help));
    // The y of -28 is counted from the bottom of the 34-unit link field, which puts the link 6
    // below the field's top.
    EXPECT_EQ (help->getBounds(), Rectangle<int> (326, -28, 30, 24));
}

TEST_F (Dialogs, TheEditDialogShowsThePresetAndTicksMakeDefaultOnlyForTheDefault)
{
    auto edit = makeAs<LMXPresetEditModal> (2, "u-alpha");
    EXPECT_EQ (edit->nameField->editor->getText(), "Alpha");
    EXPECT_TRUE (edit->nameField->editor->getPlaceholder().isEmpty());
    EXPECT_EQ (edit->notesField->editor->getText(), "Warm pad");
    // The caret stands before the text, so the filled-in name opens at its beginning.
    EXPECT_EQ (edit->nameField->editor->getCaret(), 0);
    EXPECT_EQ (edit->makeDefaultToggle->component->getState(), 0u);

    // The toggle is set when a dialog is built, so the change of default is checked on a new one.
    controller->setFavoritePreset (at ("Alpha"));
    EXPECT_EQ (makeAs<LMXPresetEditModal> (2, "u-alpha")->makeDefaultToggle->component->getState(), 1u);
}

// In the save dialog the rows are 34 high, which puts the link field at 102. The message follows
// at 102 + 34 + 10 = 146, the buttons 30 further down at 176, and their 40 units end the stack at
// 216. The floating help link adds nothing to these sums.
TEST_F (Dialogs, EveryDialogStacksItsItemsAsWorkedOut)
{
    // save: title, name, notes, toggle, link field, help link, message block, buttons.
    expectLayout (*make (0), 300, 216,
                  { { "title", 10, kTitle }, { "name", 2, 0 }, { "notes", 2, 34 }, { "toggle", 0, 68 }, { "link field", 2, 102 },
                    { "help", 298, 108 }, { "message", 40, 146 }, { "buttons", 67, 176 } });

    // update: the explanation's height E joins the stack.
    auto update = makeAs<LMXPresetUpdateModal> (1, "u-alpha");
    // The explanation's height comes from its wrapped text, so it is measured like the title's.
    // After the 34 of the link field and the gap of 12 it starts at 46, and with 40 for the
    // buttons the stack is e + 86.
    const int e = update->explanation->getHeight();
    EXPECT_EQ (update->explanation->getBounds(), Rectangle<int> (0, 12, 296, e));
    // The text is laid out 40 units narrower than its block.
    EXPECT_FLOAT_EQ (update->explanation->painter->shown.load()->laidOutWidth.get(), 256.0f);
    expectLayout (*update, 296, e + 86,
                  { { "title", 8, kTitle }, { "link field", 0, 0 }, { "help", 296, 6 }, { "explanation", 0, 46 }, { "buttons", 65, 46 + e } });

    // There is no link field here, so the message moves up to 68 + 34 + 10 = 112 and the buttons
    // to 142. The message is 220 wide, which centres it at (300 - 220) / 2 = 40.
    expectLayout (*make (2, "u-alpha"), 300, 182,
                  { { "title", 10, kTitle }, { "name", 2, 0 }, { "notes", 2, 34 }, { "toggle", 0, 68 }, { "message", 40, 112 }, { "buttons", 67, 142 } });

    // Delete and replace start with no message block at all. Their widest item is the title, so
    // the buttons stand at (280 - 166) / 2 = 57.
    for (int kind : { 3, 4 })
        expectLayout (*make (kind, "u-alpha"), 280, 40, { { "title", 0, kTitle }, { "buttons", 57, 0 } });

    // Inside the row the buttons sit at 0 and 86, 8 below its top.
    const auto deleteDialog = make (3, "u-alpha");
    const auto& row = *deleteDialog->getButtonRow();
    EXPECT_EQ (row.buttons[0]->getBounds(), Rectangle<int> (0, 8, 80, 24));
    EXPECT_EQ (row.buttons[1]->getBounds(), Rectangle<int> (86, 8, 80, 24));
    // Two buttons of 80 with 6 between them.
    EXPECT_EQ (row.getBounds().getWidth(), 166);
    // The 24 of a button with 8 above and 8 below it.
    EXPECT_EQ (row.getBounds().getHeight(), 40);
}

TEST_F (Dialogs, TheButtonsReadPrimaryAndCancelOnTheBackdropThePrimaryLighter)
{
    // Both button colours are worked out from the backdrop, so the test follows a change of the
    // palette.
    const auto backdrop = Colour (colour (modalBackdropColourId));
    const struct
    {
        int kind;
        const char* primary;
    } rows[] = { { 0, "Save" }, { 1, "Save" }, { 2, "Save" }, { 3, "Delete" }, { 4, "Replace" } };

    for (const auto& row : rows)
    {
        const auto dialog = make (row.kind, "u-alpha");
        const auto& buttons = dialog->getButtonRow()->buttons;
        // The primary button is the backdrop moved a fifth of the way to white.
        EXPECT_EQ (buttons[0]->scaffold->findColour (LMXTextButton::offBackgroundColourId),
                   backdrop.interpolatedWith (Colours::white, 0.2f).getARGB());
        EXPECT_EQ (buttons[1]->scaffold->findColour (LMXTextButton::offBackgroundColourId), backdrop.getARGB());
        for (size_t i = 0; i < 2; ++i)
        {
            // White at an alpha of B2, which is 178 of 255 or about 70 %.
            EXPECT_EQ (buttons[i]->scaffold->findColour (LMXTextButton::offOutlineColourId), 0xB2FFFFFFu);
            // A click must leave the button's state alone, since these buttons start an action and
            // hold no setting.
            EXPECT_FALSE (buttons[i]->cyclesOnClick);
            EXPECT_TRUE (buttons[i]->getWantsKeyboardFocus());
            EXPECT_EQ (buttons[i]->painter->data.staging.shape, LMXTextButton::roundedRectangle);
        }
        // Reads the label from the data of state 0. Missing data gives an empty text, which fails
        // the comparison without ending the test run.
        const auto text = [] (const LMXTextButton& b) {
            const auto data = b.getStateButtonData (0);
            return data != nullptr && data->textLine != nullptr ? data->textLine->runs.at (0).text : std::string();
        };
        EXPECT_EQ (text (*buttons[0]), row.primary) << row.kind;
        EXPECT_EQ (text (*buttons[1]), "Cancel") << row.kind;
    }
}

TEST_F (Dialogs, FocusOrderWrapsOverFieldsAndButtons)
{
    auto save = makeAs<LMXPresetSaveModal> (0);
    const auto& row = save->getButtonRow()->buttons;
    // The help link is left out, so Tab does not stop at it. The read-only link field is in the
    // order.
    const std::vector<Component*> expected { save->nameField->editor.get(), save->notesField->editor.get(),
                                             save->makeDefaultToggle->component.get(), save->urlField->editor.get(),
                                             row[0].get(), row[1].get() };
    auto traverser = save->createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getAllComponents (save.get()), expected);
    EXPECT_EQ (traverser->getDefaultComponent (save.get()), expected.front());
    EXPECT_EQ (traverser->getNextComponent (row[1].get()), expected.front()) << "Tab from Cancel";
    EXPECT_EQ (traverser->getPreviousComponent (expected.front()), row[1].get()) << "Shift-Tab from the name";
    EXPECT_EQ (traverser->getNextComponent (expected[1]), expected[2]);
    // The dialog itself is not an entry, so it is treated like a component from outside the form.
    EXPECT_EQ (traverser->getNextComponent (save.get()), expected.front()) << "not listed: the first";
    EXPECT_EQ (traverser->getPreviousComponent (save.get()), row[1].get()) << "not listed: the last";

    // Update has the link field and two buttons, edit has name, notes, toggle and two buttons, and
    // delete and replace have the buttons alone.
    const struct
    {
        int kind;
        size_t entries;
    } counts[] = { { 1, 3 }, { 2, 5 }, { 3, 2 }, { 4, 2 } };
    for (const auto& c : counts)
    {
        const auto dialog = make (c.kind, "u-alpha");
        EXPECT_EQ (dialog->getFocusOrder().size(), c.entries) << c.kind;
        // A dialog names its first entry as the default, where the plain form gives null. A dialog
        // that opens can therefore take the focus at once.
        EXPECT_EQ (dialog->createKeyboardFocusTraverser()->getDefaultComponent (dialog.get()), dialog->getFocusOrder().front().get());
    }
}

TEST_F (Dialogs, OpenedInAWindowTheFirstEntryTakesTheFocusAndTabGoesRound)
{
    widget_test::DesktopWindow window (622, 346);
    TestHost host (controller, nullptr);
    window.addAndMakeVisible (host.viewer);
    // Keyboard focus needs a real window that has it, so the test stops here if the window cannot
    // get it.
    ASSERT_TRUE (widget_test::DesktopWindow::focus (host.viewer));

    host.showModal (TestHost::dialog, false, dialogSettings (0));
    auto save = std::dynamic_pointer_cast<LMXPresetSaveModal> (host.currentDialog);
    ASSERT_NE (save, nullptr);
    // The focus may arrive only after messages have been handled, so the test waits for up to 5
    // seconds and goes on as soon as it is there.
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return save->nameField->editor->hasKeyboardFocus (false); }, 5.0));

    // Shift-Tab from the name goes round to Cancel, Tab from there back to the name.
    save->nameField->editor->moveKeyboardFocusToSibling (false);
    EXPECT_TRUE (save->getButtonRow()->buttons[1]->hasKeyboardFocus (false));
    save->getButtonRow()->buttons[1]->moveKeyboardFocusToSibling (true);
    EXPECT_TRUE (save->nameField->editor->hasKeyboardFocus (false));

    // The update dialog opens in its link field with the whole link selected; typing changes
    // nothing there.
    host.showModal (TestHost::dialog, false, dialogSettings (1, "u-alpha"));
    auto update = std::dynamic_pointer_cast<LMXPresetUpdateModal> (host.currentDialog);
    ASSERT_NE (update, nullptr);
    auto& link = *update->urlField->editor;
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return link.hasKeyboardFocus (false); }, 5.0));
    EXPECT_EQ (link.getSelection(), Range<int> (0, kURL.length()));
    // The key goes straight to the field with the whole link selected, where an editable field
    // would replace all of it with an x.
    link.keyPressed (KeyPress ('x', ModifierKeys(), 'x'));
    EXPECT_EQ (link.getText(), kURL);

    // The delete dialog opens on its primary button, which keeps the focus when a failed
    // write adds the reason above it.
    host.showModal (TestHost::dialog, false, dialogSettings (3, "u-alpha"));
    // The reference stays good only while the host keeps this dialog, so no other dialog is shown
    // before the last use of it.
    auto& primary = *host.currentDialog->getButtonRow()->buttons[0];
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return primary.hasKeyboardFocus (false); }, 5.0));
    {
        // The failure ends with the braces, after the one delete that needs it.
        LMXPresetFileUpdate::ScopedWriteFailure full (ENOSPC);
        EXPECT_TRUE (primary.keyPressed (KeyPress (KeyPress::returnKey)));
    }
    // A delete dialog is built without a message block, so its presence shows that the failed
    // write added one.
    ASSERT_NE (host.currentDialog->getMessageBlock(), nullptr);
    // A component taken out of its parent loses the focus, so adding the message must not remove
    // and add back the buttons.
    EXPECT_TRUE (primary.hasKeyboardFocus (false));

    // The dialog is closed and the viewer taken out of the window while both the host and the
    // window still exist.
    host.viewer.close();
    window.removeAllChildren();
}
//==============================================================================
/** Where a component shows inside the dialog: its bounds through the form's transform. */
Rectangle<float> shownArea (const Component& c)
{
    // The area stays in floats, so half units are not lost when centres and margins are compared.
    return c.getBounds().toFloat().transformedBy (c.getTransform());
}

TEST_F (Dialogs, ANoticeShowsItsTitleAndTextWithOneButtonThatClosesIt)
{
    auto settings = dialogSettings (5);
    // A notice gets its wording from its request: key 5 holds the title and key 6 the text.
    settings.set (5, "Make Default");
    settings.set (6, "The user presets file cannot be written");
    // A notice stores nothing, so empty values are enough.
    auto notice = LMXPresetModal::create (controller, kURL, settings, {});
    ASSERT_NE (notice, nullptr);
    notice->setBounds (0, 0, 622, 346);

    EXPECT_EQ (notice->getTitleText(), "Make Default");
    EXPECT_EQ (notice->getMessageText(), "The user presets file cannot be written");
    const auto& row = *notice->getButtonRow();
    ASSERT_EQ (row.buttons.size(), 1u);
    // With one button the row is just that button's width, not the 166 of a pair.
    EXPECT_EQ (row.getWidth(), 80);
    EXPECT_EQ (notice->getFocusOrder(), std::vector<std::shared_ptr<Component>> { row.buttons[0] });

    // Centred under the title.
    EXPECT_FLOAT_EQ (shownArea (row).getCentreX(), shownArea (*notice->getTitleBlock()).getCentreX());

    std::vector<unsigned> pops;
    notice->popRequested.connect ([&pops] (unsigned n) { pops.push_back (n); });
    row.buttons[0]->clicked.emit (0, 0);
    // The recording closes nothing, so the same notice can be dismissed a second time, now by
    // Return.
    EXPECT_TRUE (notice->keyPressed (KeyPress (KeyPress::returnKey)));
    EXPECT_EQ (pops, (std::vector<unsigned> { 1, 1 }));
}

/** Where the shown message's glyphs lie in its block: the union of the boxes of its words (the
    spaces left out, so a space at a line's end does not count). Empty without a paragraph. */
Rectangle<float> messageInk (const LMXPresetModal& dialog)
{
    const auto shown = dialog.getMessageBlock()->painter->shown.load();
    if (shown == nullptr || shown->paragraph == nullptr)
        return {};

    // The shown text is used and not the full message, because the ranges below must match the
    // text the paragraph was made from.
    const auto text = dialog.getShownMessageText();
    Rectangle<float> ink;
    // The first box is taken as it is. A union with the empty starting rectangle would stretch the
    // result to the block's corner at 0, 0.
    bool any = false;
    // The loop has no step of its own: each pass either skips one space or jumps to the end of the
    // word it measured.
    for (int start = 0; start < text.length();)
    {
        if (text[start] == ' ')
        {
            ++start;
            continue;
        }
        int end = start;
        while (end < text.length() && text[end] != ' ')
            ++end;
        using namespace skia::textlayout;
        // A word broken over two lines gives more than one box, so every box is added to the
        // union.
        for (const auto& box : shown->paragraph->getRectsForRange ((unsigned) start, (unsigned) end, RectHeightStyle::kTight,
                                                                   RectWidthStyle::kTight))
        {
            // Skia gives the four edges, while a JUCE rectangle is made from a position and a
            // size.
            const auto r = Rectangle<float>::leftTopRightBottom (box.rect.fLeft, box.rect.fTop, box.rect.fRight, box.rect.fBottom);
            ink = any ? ink.getUnion (r) : r;
            any = true;
        }
        start = end;
    }
    return ink;
}

TEST_F (Dialogs, EveryMessageOfEveryDialogIsCentredInsideTheDialogAndTheWindowAtBothScales)
{
    // The editor's window at 100 % and 200 %, with and without the advanced pane, each dialog
    // as its requester opens it and each message as a refusal shows it.
    for (const float scale : { 1.0f, 2.0f })
        for (const int width : { LMXModalViewer::paneClosedWidth, LMXModalViewer::paneOpenWidth })
            for (const auto& message : messagesOfEveryWidth())
                for (const auto& dialogCase : everyDialog (message.text))
                {
                    // The checks below run for many combinations, and without this line a failure
                    // would not say which one it was.
                    SCOPED_TRACE (String (dialogCase.name) + ", " + message.name + " message, " + String (roundToInt (scale * 100))
                                  + " %, " + String (width) + " wide");
                    TestHost host (controller, nullptr);
                    ScaledWindow scaled (host, scale, width);
                    // Set before the dialog is shown, so the host has the pane's state when it
                    // opens the dialog.
                    host.advancedPaneOpen = width == LMXModalViewer::paneOpenWidth;
                    host.showModal (TestHost::dialog, false, dialogCase.settings);
                    auto& dialog = *host.currentDialog;
                    // A notice already has the message in its settings, while the other dialogs
                    // get theirs after opening, as when a write fails.
                    if (dialog.getKind() != LMXPresetModal::noticeKind)
                        dialog.showMessage (message.text);
                    ASSERT_EQ (dialog.getMessageText(), message.text);

                    // The case is what it says.
                    const auto& block = *dialog.getMessageBlock();
                    const auto shown = block.painter->shown.load();
                    ASSERT_TRUE (shown != nullptr && shown->paragraph != nullptr);
                    const auto lines = shown->paragraph->lineNumber();
                    // Makes sure that the wording still needs the room its case is named for. With
                    // another font a message could fit its slot, and the case would then test
                    // nothing new.
                    switch (message.width)
                    {
                        // The slot kept for a short message is 220 units wide, and a block grows
                        // beyond that only for a longer text.
                        case MessageCase::inSlot: EXPECT_EQ (block.getWidth(), 220); break;
                        case MessageCase::wideTwoLines:
                            EXPECT_GT (block.getWidth(), 220);
                            EXPECT_EQ (lines, 2u);
                            break;
                        case MessageCase::manyLines:
                            EXPECT_GT (block.getWidth(), 220);
                            EXPECT_GT (lines, 2u);
                            // Only the save dialog is expected to shorten here, since its fields
                            // take up the most height.
                            if (dialog.getKind() == LMXPresetModal::saveKind)
                            {
                                EXPECT_NE (dialog.getShownMessageText(), message.text) << "the save dialog has no room for all of it";
                            }
                            break;
                    }

                    // The text as the user sees it, in window pixels: inside the dialog, which
                    // covers the window, and centred in both (margins equal within a unit).
                    const auto ink = messageInk (dialog);
                    // With an empty area the checks for containment and margins below would say
                    // nothing about a text.
                    ASSERT_FALSE (ink.isEmpty());
                    // The boxes are relative to the block, so they go through the block's
                    // transform and the window's scale before they are compared with the window.
                    const auto text = scaled.inWindow (block, ink);
                    const auto window = scaled.window.getLocalBounds().toFloat();
                    const auto dialogArea = scaled.inWindow (dialog, dialog.getLocalBounds().toFloat());
                    EXPECT_EQ (dialogArea, window);
                    EXPECT_TRUE (window.contains (text)) << text.toString() << " in " << window.toString();
                    EXPECT_TRUE (dialogArea.contains (text)) << text.toString() << " in " << dialogArea.toString();
                    const float leftMargin = text.getX() - dialogArea.getX(), rightMargin = dialogArea.getRight() - text.getRight();
                    // One unit of the dialog is allowed, which is 1 pixel at 100 % and 2 at 200 %.
                    // Rounding of the offsets can use up that much.
                    EXPECT_NEAR (leftMargin, rightMargin, 1.0f * scale) << text.toString() << " in " << dialogArea.toString();

                    // Above the buttons, which stay in the window.
                    const auto buttons = scaled.inWindow (*dialog.getButtonRow(), dialog.getButtonRow()->getLocalBounds().toFloat());
                    EXPECT_TRUE (window.contains (buttons)) << buttons.toString();
                    // The buttons begin 8 units inside their row, and the distance grows with the
                    // scale like everything else in the window.
                    EXPECT_LE (text.getBottom(), buttons.getY() + 8.0f * scale);
                    EXPECT_NEAR (buttons.getCentreX(), window.getCentreX(), 1.0f * scale);
                }
}

TEST_F (Dialogs, ALongMessageWrapsWithinTheDialogAndTheButtonsStayInView)
{
    // A failed write names whole paths; some homes are deep.
    String deep = "/home/someone";
    for (int i = 0; i < 12; ++i)
        deep << "/a-rather-long-folder-name-" << i;
    const auto path = deep + "/Music/Quaverly/QvrUserPresets.json";
    // The path occurs twice here, so the message has two very long stretches without a space that
    // have to be broken inside.
    const auto message = "The user presets file " + path + " is damaged ([json.exception.parse_error.101] parse error at line 1, "
                         "column 31: syntax error while parsing value - unexpected end of input) and was left as it is; a copy "
                         "was kept as " + path + ".damaged";

    const struct
    {
        const char* what;
        int width, height;
        String text;
    } rows[] = {
        { "a path-long message in the editor", 502, 346, "The user presets file " + path + " cannot be written (No space left on device)" },
        { "a longer one beside the advanced pane", 622, 346, message },
        { "a very long one in the editor", 502, 346, message + " " + message + " " + message },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The save dialog has a place for a message from the start, while the delete dialog has to
        // make room for one. The two ways are tested with the same texts.
        for (int kind : { 0, 3 })
        {
            auto dialog = make (kind, "u-alpha");
            // Replaces the 622 units that make has set, so the message has to be laid out for the
            // width of the row.
            dialog->setBounds (0, 0, row.width, row.height);
            dialog->showMessage (row.text);
            // The full text is kept even when the dialog has room for only part of it.
            EXPECT_EQ (dialog->getMessageText(), row.text);

            const Rectangle<float> inside (0.0f, 0.0f, (float) row.width, (float) row.height);
            const auto block = shownArea (*dialog->getMessageBlock());
            const auto shown = dialog->getMessageBlock()->painter->shown.load();
            ASSERT_NE (shown, nullptr);
            const auto* paragraph = shown->paragraph.get();
            ASSERT_NE (paragraph, nullptr);
            // The width the paragraph was laid out in is used, which covers every line whatever
            // its length.
            const Rectangle<float> text (block.getX(), block.getY(), paragraph->getMaxWidth(), paragraph->getHeight());

            // Every line of the text fits its block, the block lies inside the dialog, above the
            // buttons, and the buttons lie inside the dialog too.
            EXPECT_LE (paragraph->getLongestLine(), paragraph->getMaxWidth() + 0.5f);
            EXPECT_TRUE (inside.contains (text)) << kind << ": " << text.toString() << " in " << inside.toString();
            const auto buttons = shownArea (*dialog->getButtonRow());
            // A block that grows without limit would push the buttons out at the bottom, where the
            // user could no longer close the dialog with them.
            EXPECT_TRUE (inside.contains (buttons)) << kind << ": " << buttons.toString();
            EXPECT_LE (text.getBottom(), buttons.getY() + 8.0f) << kind;
        }
    }
}
} // namespace
