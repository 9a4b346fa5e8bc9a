// The preset dialogs: the factory, the builders and each dialog's content, layout and focus
// order. What their buttons and keys do is in LMXPresetModalActions.cpp.

#include "gui/presets/LMXPresetModal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextHelpers.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "product/QVRProductConstants.h"

#include "platform/skia/paragraph/Paragraph.h"

namespace juce
{
namespace
{
    constexpr uint32_t kOutline = 0xFF111111u;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;

    /** Width of the title and of the widest field row. */
    constexpr int kTitleWidth = 280;
    /** The message block: its slot in the stack, and where the text goes once shown. */
    constexpr int kMessageWidth = 220, kMessageSlotTop = 10, kMessageSlotHeight = 30, kMessageTop = 6;
    /** A long message: at most this wide, and this far from the dialog's edges. */
    constexpr int kWideMessageWidth = 440, kMessageMargin = 20;
    /** Room under a message's text. */
    constexpr int kMessageBlockPadding = 18;

    // This style and the ones below are built on first use and then shared by reference, so they
    // must stay constant: a dialog that wants a variation has to work on its own copy.
    const LMXTextStyle& titleStyle()
    {
        static const LMXTextStyle style (LMXFontIds::textBold, kWhite, 1, kOutline, 0, 17.0f);
        return style;
    }

    const LMXTextStyle& fieldStyle()
    {
        static const LMXTextStyle style (LMXFontIds::textRegular, kWhite, 0, kOutline, 0, 18.0f);
        return style;
    }

    const LMXTextStyle& linkStyle()
    {
        static const LMXTextStyle style (LMXFontIds::textItalic, kWhite, 0, kOutline, 0, 16.0f);
        return style;
    }

    const LMXTextStyle& messageStyle()
    {
        static const LMXTextStyle style (LMXFontIds::textItalic, kWhite, 1, kOutline, 0, 14.0f);
        return style;
    }

    const LMXTextStyle& buttonStyle()
    {
        static const LMXTextStyle style (LMXFontIds::textRegular, kWhite, 1, kOutline, 0, 14.0f);
        return style;
    }

    [[noreturn]] void missingValue() { throw std::runtime_error ("QVRChecked: value not valid"); }

    /** Appends text to a block's paragraph in the block's style, starting a paragraph when
        the block has none (or an empty one). */
    void appendText (LMXTextBlock& block, const juce::String& text)
    {
        if (block.paragraph == nullptr)
        {
            block.paragraph = std::make_shared<LMXParagraph>();
            block.paragraph->reset (false);
        }
        else if (block.paragraph->empty)
        {
            block.paragraph->reset (false);
        }

        // The style is read at this moment, so a caller sets block.style before appending;
        // changing it later does not restyle text that is already in the paragraph.
        block.paragraph->addText (text.toStdString(), block.style);
    }

    // Rounds up so that a block sized by the result has room for the last fraction of a line: 20.2
    // units give 21. The paragraph must have been laid out first; without a shaped paragraph the
    // height is 0.
    int heightOf (const LMXParagraph& paragraph)
    {
        return paragraph.paragraph != nullptr ? static_cast<int> (std::ceil (paragraph.paragraph->getHeight())) : 0;
    }

    /** The first record with that uuid; null when none has it. */
    const LMXPresetRecord* findRecord (const LMXPresetController& controller, const juce::String& uuid)
    {
        const auto index = controller.findPresetIndex (uuid);
        // The pointer refers into the controller's own list, so use it at once and do not keep it
        // across anything that may reload or change the presets.
        return index.isValid() ? &controller.getPresets()[index.value] : nullptr;
    }
}

const std::string LMXPresetModal::kHelpURL = kMakerWebsiteURL + "/faq#copying-and-pasting-settings-links";

//==============================================================================
std::shared_ptr<LMXPresetModal> LMXPresetModal::create (std::shared_ptr<LMXPresetController> controller, juce::String presetURL,
                                                        ModalSettings settings, PlainValues values)
{
    // A request without a kind, or without the uuid its kind needs, throws; an unknown kind
    // returns null. Callers therefore have to be ready for both outcomes.
    const auto kindValue = settings.keyedValues.find (kindKey);
    if (kindValue == settings.keyedValues.end())
        missingValue();

    // The range test relies on saveKind being the lowest kind and noticeKind the highest. A kind
    // added outside that range would be turned away here before it reaches the switch.
    const int requested = static_cast<int> (kindValue->second);
    if (requested < saveKind || requested > noticeKind)
        return nullptr;
    // Saving a new preset and showing a notice refer to no existing preset. The other four kinds
    // read the uuid while they are being constructed, so its absence is caught before a dialog is
    // started.
    if (requested != saveKind && requested != noticeKind && settings.keyedValues.count (uuidKey) == 0)
        missingValue();

    switch (requested)
    {
        case saveKind:
            return std::make_shared<LMXPresetSaveModal> (std::move (controller), std::move (presetURL), std::move (settings), values);
        case updateKind:
            return std::make_shared<LMXPresetUpdateModal> (std::move (controller), std::move (presetURL), std::move (settings), values);
        case editKind:
            // A request that outlived its preset (deleted by another instance meanwhile) opens
            // nothing: there is nothing left to edit.
            if (findRecord (*controller, settings.keyedValues.at (uuidKey).toString()) == nullptr)
                return nullptr;
            // The record check has to stay ahead of this line, because controller and settings are
            // moved from here.
            return std::make_shared<LMXPresetEditModal> (std::move (controller), std::move (presetURL), std::move (settings), values);
        case deleteKind:
            return std::make_shared<LMXPresetDeleteModal> (std::move (controller), std::move (presetURL), std::move (settings), values);
        case replaceKind:
            return std::make_shared<LMXPresetReplaceModal> (std::move (controller), std::move (presetURL), std::move (settings), values);
        case noticeKind:
            return std::make_shared<LMXPresetNoticeModal> (std::move (controller), std::move (presetURL), std::move (settings), values);
        default:
            return nullptr;
    }
}

// Only stores the request. Each concrete dialog builds its content in its own constructor: the add
// and make helpers collect items in pendingItems and focus targets in focusOrder, and finishItems
// then hands the items to the form.
LMXPresetModal::LMXPresetModal (Kind dialogKind, std::shared_ptr<LMXPresetController> presetController, juce::String url,
                                ModalSettings modalSettings, PlainValues capturedValues)
    : kind (dialogKind),
      controller (std::move (presetController)),
      values (capturedValues),
      presetURL (std::move (url)),
      settings (std::move (modalSettings))
{
    jassert (controller != nullptr);
    goldenSectionPlacement = true;
}

LMXPresetModal::~LMXPresetModal() = default;

//==============================================================================
QVRChecked<std::string> LMXPresetModal::getSettingString (int key) const
{
    // A missing key gives an invalid value instead of failing here, so the caller decides: the
    // notice dialog tests isValid() and falls back to an empty text, while the preset dialogs go
    // straight to get().
    const auto found = settings.keyedValues.find (key);
    if (found == settings.keyedValues.end())
        return {};
    return QVRChecked<std::string> (found->second.toString().toStdString());
}

juce::String LMXPresetModal::getPresetNameFromSettings() const
{
    return controller->getPresetName (juce::String (getSettingString (uuidKey).get())).get();
}

//==============================================================================
void LMXPresetModal::addTitle (const juce::String& text)
{
    titleText = text;
    titleBlock = std::make_shared<LMXTextBlock>();
    titleBlock->style = titleStyle();
    appendText (*titleBlock, text);

    // An empty title is neither laid out nor sized, but its block still joins the items, so the
    // title keeps its place at the top of the stack.
    if (titleBlock->paragraph != nullptr && ! titleBlock->paragraph->empty)
    {
        titleBlock->paragraph->layout (static_cast<float> (kTitleWidth));
        // Text 21 units tall makes a block of 33, which leaves 12 units under the title. The
        // height has to be read before the next line moves the paragraph out of the block.
        titleBlock->setBounds (0, 0, kTitleWidth, heightOf (*titleBlock->paragraph) + 12);
        titleBlock->setParagraph (std::move (titleBlock->paragraph));
        titleBlock->scaffold->markDirty();
    }

    pendingItems.push_back (titleBlock);
}

// Builds a labelled editor and enters it in the focus order, but leaves adding the field to the
// items to the caller. The order in which fields are made is thus the Tab order, whatever their
// order in the stack.
std::shared_ptr<LMXTextEditorWithLabel> LMXPresetModal::makeTextField (const std::string& label, bool optional)
{
    auto field = std::make_shared<LMXTextEditorWithLabel> (label, optional, *this);
    auto& editor = *field->editor;
    editor.setBounds (104, 4, 192, 26);
    // The label has the first 104 units and the editor the next 192, 296 in all. The height of 34
    // is the editor's 26 with 4 units above and below.
    field->setSize (104 + 192, 34);
    editor.style = fieldStyle();
    editor.scaffold->setColour (TextEditor::backgroundColourId, scaffold->findColour (modalBackdropColourId));
    // Return goes on to the dialog, which submits.
    editor.consumesReturnAndEscape = false;
    focusOrder.push_back (field->editor);
    return field;
}

// The initial text fills the editor, whereas the placeholder is passed separately and is not part
// of the text: the save dialog starts with empty text and a placeholder, the edit dialog with the
// preset's name and none.
std::shared_ptr<LMXTextEditorWithLabel> LMXPresetModal::makeNameField (const juce::String& initialText, const juce::String& placeholder)
{
    auto field = makeTextField ("Preset Name", false);
    auto& editor = *field->editor;
    editor.setText (initialText);
    editor.moveCaretTo (0, false);
    editor.setPlaceholder (placeholder, scaffold->findColour (modalFieldTextColourId));
    return field;
}

std::shared_ptr<LMXTextEditorWithLabel> LMXPresetModal::makeNotesField (const juce::String& initialText)
{
    auto field = makeTextField ("Notes", true);
    field->editor->setText (initialText);
    field->editor->moveCaretTo (0, false);
    return field;
}

std::shared_ptr<LMXComponentWithLabel<LMXTextButton>> LMXPresetModal::makeToggleField (const std::string& label)
{
    auto button = std::make_shared<LMXTextButton> (0, 2u);
    {
        // The staged data lives only inside these braces, so the shape and the outline go to the
        // painter together, before the button is set up further.
        auto staged = button->painter->data.scopedPublish();
        staged->shape = LMXTextButton::tickBox;
        staged->outline = true;
    }
    button->cyclesOnClick = true;
    button->setWantsKeyboardFocus (true);
    button->setMouseClickGrabsKeyboardFocus (true);
    // State 0 is off and 1 is on. The edit dialog changes this start value afterwards when its
    // preset is the default one.
    button->setState (0, false);

    auto field = std::make_shared<LMXComponentWithLabel<LMXTextButton>> (button, label, false);
    button->setBounds (108, 4, 192, 26);
    // 300 units in all, 4 more than a text field's row, because the button starts at 108 instead
    // of 104.
    field->setSize (108 + 192, 34);
    focusOrder.push_back (button);
    return field;
}

// The link can be selected and copied but not edited, and gaining the focus selects all of it,
// ready for copying. Unlike the make helpers, this one adds its items to the stack itself.
std::shared_ptr<LMXTextEditorWithLabel> LMXPresetModal::addSettingsLinkField()
{
    auto field = makeTextField ("Preset URL", false);
    auto& editor = *field->editor;
    editor.style = linkStyle();
    editor.readOnly = true;
    editor.selectAllOnFocus = true;
    editor.setText (presetURL);
    editor.moveCaretTo (0, false);
    pendingItems.push_back (field);

    // The "?" floats at the right of the field's row without making the stack taller.
    auto help = std::make_shared<LMXClickableLink>();
    help->setLink ("?", kHelpURL);
    // Next to a field 296 units wide the link starts at 326 and ends at 356. It is not entered in
    // focusOrder, so Tab passes it by.
    help->setBounds (field->getWidth() + 30, -28, 30, 24);
    help->getProperties().set ("floating", true);
    pendingItems.push_back (help);

    return field;
}

// Reserves an empty slot from 10 to 40 so that a short message can appear without moving the
// buttons. The block has no text style yet; showMessage sets it before the first text is shaped.
void LMXPresetModal::addMessageBlock()
{
    messageBlock = std::make_shared<LMXTextBlock>();
    messageBlock->setBounds (0, kMessageSlotTop, kMessageWidth, kMessageSlotHeight);
    pendingItems.push_back (messageBlock);
}

// The primary button has index 0 and Cancel, if wanted, index 1. Call this after the fields are
// made: the buttons join the end of focusOrder, so Tab reaches them last.
void LMXPresetModal::addButtonRow (const std::string& primaryText, bool withCancel)
{
    const int count = withCancel ? 2 : 1;
    buttonRow = std::make_shared<LMXTextButtonRow> (count);
    const auto backdrop = Colour (scaffold->findColour (modalBackdropColourId));
    const std::string texts[2] = { primaryText, "Cancel" };

    for (size_t i = 0; i < static_cast<size_t> (count); ++i)
    {
        auto& button = *buttonRow->buttons[i];
        button.setSize (buttonRow->buttonWidth, buttonRow->buttonHeight);
        // Cancel starts one button width and one gap to the right of the primary button. The row's
        // size below counts the same way: two widths and one gap for two buttons, one width and no
        // gap for a single one.
        button.setTopLeftPosition (static_cast<int> (i) * (buttonRow->buttonWidth + buttonRow->gap), buttonRow->margin);
        button.setText (texts[i], buttonStyle(), false);
        // These buttons trigger an action and hold no state, so a click must not step them through
        // states as it does with the toggle.
        button.cyclesOnClick = false;
        {
            auto staged = button.painter->data.scopedPublish();
            staged->shape = LMXTextButton::roundedRectangle;
            staged->outline = true;
        }
        button.scaffold->setColour (LMXTextButton::offOutlineColourId, 0xB2FFFFFFu);
        // The primary button stands out a little from the backdrop.
        const auto fill = i == 0 ? backdrop.interpolatedWith (Colours::white, 0.2f) : backdrop;
        button.scaffold->setColour (LMXTextButton::offBackgroundColourId, fill.getARGB());
        button.setWantsKeyboardFocus (true);
        focusOrder.push_back (buttonRow->buttons[i]);
    }

    buttonRow->buttons[0]->clicked.connect (this, &LMXPresetModal::submitFromUser);
    // A row without Cancel holds a single button, so index 1 may be touched only under this
    // condition.
    if (withCancel)
        buttonRow->buttons[1]->clicked.connect (this, &LMXPresetModal::cancel);
    buttonRow->setSize (count * buttonRow->buttonWidth + (count - 1) * buttonRow->gap,
                        2 * buttonRow->margin + buttonRow->buttonHeight);
    pendingItems.push_back (buttonRow);
}

// Comes after the last push to pendingItems; anything pushed later would not reach the form. A
// message line that is needed afterwards goes through insertItem instead.
void LMXPresetModal::finishItems()
{
    setItems (pendingItems);
}

// Shows or replaces the dialog's message. The full text is kept in messageText, because later size
// changes lay it out again from there.
void LMXPresetModal::showMessage (const juce::String& text)
{
    messageText = text;

    if (messageBlock == nullptr)
    {
        // The update, delete and replace dialogs have no message line of their own; a failed
        // write gets one above the buttons.
        messageBlock = std::make_shared<LMXTextBlock>();
        messageBlock->setBounds (0, kMessageSlotTop, kMessageWidth, kMessageSlotHeight);
        messageBlock->style = messageStyle();
        // Placed relative to the button row, so addButtonRow must have run before a message can be
        // shown this way.
        insertItem (messageBlock, buttonRow.get());
        // Copied back so that pendingItems lists the new block too and matches what the form now
        // holds.
        pendingItems = items;
    }

    // Has to precede the layout below, which shapes the text in the block's style. A block made by
    // addMessageBlock gets its message style here for the first time.
    messageBlock->style = messageStyle();

    // Every message lays the form out again: the form alone centres an item, and a message
    // changes the block's width (a wide one takes up to 440 units, a later short one 220) as
    // well as its height. A block left where its slot was would hang to the right of the
    // dialog's centre, out of the window.
    if (getWidth() > 0 && getHeight() > 0)
        resized();
    else
        layOutMessage();
}

// Shapes the message, widens it if it is too tall for its slot and shortens it if it would still
// push the buttons out of view. It needs messageBlock to exist. The returned height is that of the
// text alone, without the padding under it.
int LMXPresetModal::layOutMessage()
{
    auto& block = *messageBlock;
    const auto build = [&block] (const juce::String& text, int width) {
        auto paragraph = std::make_shared<LMXParagraph>();
        paragraph->reset (false);
        paragraph->addText (text.toStdString(), block.style);
        paragraph->layout (static_cast<float> (width));
        return paragraph;
    };

    // A message too long for its slot (it names whole paths) takes the dialog's width, less a
    // margin on either side.
    int width = kMessageWidth;
    // Reset to the full message on each pass, so a dialog that has grown shows text that an
    // earlier, smaller size had cut.
    shownMessageText = messageText;
    auto paragraph = build (messageText, width);
    // The slot ends at 40 and the text starts at 6, so text up to 34 units tall stays at the
    // narrow width and 35 units make it wide.
    if (kMessageTop + heightOf (*paragraph) > kMessageSlotTop + kMessageSlotHeight)
    {
        // A dialog 400 units wide gives 400 - 40 = 360. At 500 the 460 left over are capped at
        // 440, and at 250 the 210 are raised to 220. Before the dialog has a width, the widest
        // value is used.
        width = getWidth() > 0 ? std::clamp (getWidth() - 2 * kMessageMargin, kMessageWidth, kWideMessageWidth)
                               : kWideMessageWidth;
        paragraph = build (messageText, width);
    }

    // The buttons stay in view: a message taller than the room the other items leave loses
    // text from its middle. Its start says what failed and its end what to do about it, so as
    // much of both is kept as fits, about as much of each.
    if (getHeight() > 0)
    {
        // Adds up the vertical space of the other items. The message is left out because its
        // height is what is being decided, and floating items because they do not make the stack
        // taller.
        int others = 0;
        for (const auto& item : items)
            if (item != nullptr && item != messageBlock && ! isFloating (*item))
                others += item->getY() + item->getHeight();
        // In a dialog 300 units tall whose other items take 180, the text may use 300 - 180 - 6 -
        // 18 = 96. The result can be negative in a very small dialog; then no cut fits and the
        // search below ends at 0.
        const int room = getHeight() - others - kMessageTop - kMessageBlockPadding;

        if (heightOf (*paragraph) > room)
        {
            // Cut between words where a word ends near the cut; a path is cut where it must.
            const auto elided = [this] (int keep) {
                // How far a cut may move back to a space in the head, or forward to one in the
                // tail. A head of "could not write to fi" has its last space 3 characters from the
                // end, so it becomes "could not write to " and the broken word goes. Without a
                // space that near, the text is cut mid-word.
                constexpr int kNearWordEnd = 16;
                auto head = messageText.substring (0, keep);
                auto tail = messageText.substring (messageText.length() - keep);
                if (const int space = head.lastIndexOfChar (' '); space >= 0 && head.length() - space <= kNearWordEnd)
                    head = head.substring (0, space + 1);
                if (const int space = tail.indexOfChar (' '); space >= 0 && space < kNearWordEnd)
                    tail = tail.substring (space);
                return head + juce::String::fromUTF8 ("\xE2\x80\xA6") + tail;
            };

            // The longest ends that fit: the height grows with what is kept.
            int fits = 0, tooMany = (messageText.length() + 1) / 2;
            // Halves the gap until the bounds are neighbours. For 9 characters tooMany starts at
            // 5, and if each try fits, keep runs 2, 3, 4 and stops there: 4 from either end, so
            // head and tail never overlap. Each try shapes a whole paragraph, which is why the
            // counts are not tried one by one.
            while (tooMany - fits > 1)
            {
                const int keep = (fits + tooMany) / 2;
                if (heightOf (*build (elided (keep), width)) <= room)
                    fits = keep;
                else
                    tooMany = keep;
            }
            // Only the shown text is shortened; messageText stays whole for the next layout.
            shownMessageText = elided (fits);
            paragraph = build (shownMessageText, width);
        }
    }

    const int textHeight = heightOf (*paragraph);
    // Text 50 units tall gives a block of 68. The bounds replace the slot's, so the block moves up
    // from 10 to 6 and takes the width chosen above.
    block.setBounds (0, kMessageTop, width, textHeight + kMessageBlockPadding);
    block.paragraph = std::move (paragraph);
    block.setParagraph (std::move (block.paragraph));
    block.scaffold->markDirty();
    return textHeight;
}

void LMXPresetModal::resized()
{
    // The room a message has depends on the dialog's height.
    if (messageBlock != nullptr && messageText.isNotEmpty() && getHeight() > 0)
        layOutMessage();
    // Runs after the message layout because the form places the items by their sizes, and the
    // block's width and height may just have changed.
    LMXGenericForm::resized();
}

//==============================================================================
LMXPresetModal::PresetKeyboardFocusTraverser::PresetKeyboardFocusTraverser (const std::vector<std::shared_ptr<Component>>& focusOrder)
    : order (focusOrder)
{
}

// The first entry gets the focus: the name field when saving or editing, the link when updating,
// and the primary button in dialogs without fields.
Component* LMXPresetModal::PresetKeyboardFocusTraverser::getDefaultComponent (Component*)
{
    return order.empty() ? nullptr : order.front().get();
}

// Steps forward through the order and wraps around at the end. With name, notes and Save, the one
// after Save is name. A component that is not in the list, null included, also leads to the first
// entry, and an empty list leaves the focus where it is.
Component* LMXPresetModal::PresetKeyboardFocusTraverser::getNextComponent (Component* current)
{
    if (order.empty())
        return current;

    const auto found = std::find_if (order.begin(), order.end(), [current] (const auto& c) { return c.get() == current; });
    if (found == order.end() || std::next (found) == order.end())
        return order.front().get();
    return std::next (found)->get();
}

// The mirror image of getNextComponent: the first entry, or a component that is not in the list,
// leads to the last one.
Component* LMXPresetModal::PresetKeyboardFocusTraverser::getPreviousComponent (Component* current)
{
    if (order.empty())
        return current;

    const auto found = std::find_if (order.begin(), order.end(), [current] (const auto& c) { return c.get() == current; });
    if (found == order.end() || found == order.begin())
        return order.back().get();
    return std::prev (found)->get();
}

std::vector<Component*> LMXPresetModal::PresetKeyboardFocusTraverser::getAllComponents (Component*)
{
    std::vector<Component*> all;
    for (const auto& c : order)
        all.push_back (c.get());
    return all;
}

std::unique_ptr<ComponentTraverser> LMXPresetModal::createKeyboardFocusTraverser()
{
    return std::make_unique<PresetKeyboardFocusTraverser> (focusOrder);
}

//==============================================================================
LMXPresetSaveModal::LMXPresetSaveModal (std::shared_ptr<LMXPresetController> c, juce::String url, ModalSettings s, PlainValues v)
    : LMXPresetModal (saveKind, std::move (c), std::move (url), std::move (s), v)
{
    // The order of these calls is the order in the stack and for Tab: name, notes, toggle, link,
    // Save, Cancel. The title and the message block take no part in the focus order.
    addTitle ("Create New Preset");
    nameField = makeNameField ({}, "New Preset");
    pendingItems.push_back (nameField);
    notesField = makeNotesField ({});
    pendingItems.push_back (notesField);
    makeDefaultToggle = makeToggleField ("Make Default");
    pendingItems.push_back (makeDefaultToggle);
    urlField = addSettingsLinkField();
    addMessageBlock();
    addButtonRow ("Save");
    finishItems();
}

LMXPresetSaveModal::~LMXPresetSaveModal() = default;

LMXPresetUpdateModal::LMXPresetUpdateModal (std::shared_ptr<LMXPresetController> c, juce::String url, ModalSettings s, PlainValues v)
    : LMXPresetModal (updateKind, std::move (c), std::move (url), std::move (s), v)
{
    addTitle ("Update " + LMXHelpers::quoted (getPresetNameFromSettings()));
    urlField = addSettingsLinkField();

    explanation = std::make_shared<LMXTextBlock>();
    const juce::String pieces[] = { "Copy and paste this URL into any\n", juce::String (kProductName),
                                    "to instantly set all controls to this preset." };
    // A piece that ends in a line break gets no space after it, so the second line does not start
    // with one; the other pieces are followed by a space that separates them.
    juce::String text;
    for (const auto& piece : pieces)
        text << piece << (piece.endsWithChar ('\n') ? "" : " ");
    appendText (*explanation, text);
    // The text wraps at 296 - 40 = 256 units although its block is as wide as the link's row. The
    // link field must therefore be made first.
    explanation->paragraph->layout (static_cast<float> (urlField->getWidth() - 40));
    explanation->setBounds (0, 12, urlField->getWidth(), heightOf (*explanation->paragraph));
    explanation->setParagraph (std::move (explanation->paragraph));
    explanation->scaffold->markDirty();
    pendingItems.push_back (explanation);

    addButtonRow ("Save");
    finishItems();
}

LMXPresetUpdateModal::~LMXPresetUpdateModal() = default;

LMXPresetEditModal::LMXPresetEditModal (std::shared_ptr<LMXPresetController> c, juce::String url, ModalSettings s, PlainValues v)
    : LMXPresetModal (editKind, std::move (c), std::move (url), std::move (s), v)
{
    const juce::String uuid (getSettingString (uuidKey).get());
    // create has already found a record for this uuid, so the name and the note below belong to an
    // existing preset.
    const auto name = controller->getPresetName (uuid).get();
    addTitle ("Edit " + LMXHelpers::quoted (name));

    nameField = makeNameField (name, {});
    pendingItems.push_back (nameField);
    notesField = makeNotesField (controller->getPresetNote (uuid).get());
    pendingItems.push_back (notesField);

    makeDefaultToggle = makeToggleField ("Make Default");
    const auto index = controller->findPresetIndex (uuid);
    // Validity is tested first, since the index means nothing when the lookup failed; the toggle
    // then starts switched off.
    const bool isDefault = index.isValid() && index.value == controller->getFavoriteIndex();
    makeDefaultToggle->component->setState (isDefault ? 1u : 0u, false);
    pendingItems.push_back (makeDefaultToggle);

    addMessageBlock();
    addButtonRow ("Save");
    finishItems();
}

LMXPresetEditModal::~LMXPresetEditModal() = default;

LMXPresetDeleteModal::LMXPresetDeleteModal (std::shared_ptr<LMXPresetController> c, juce::String url, ModalSettings s, PlainValues v)
    : LMXPresetModal (deleteKind, std::move (c), std::move (url), std::move (s), v)
{
    // With no fields, the Delete button is the first entry of the focus order and so the default
    // component.
    addTitle ("Delete " + LMXHelpers::quoted (getPresetNameFromSettings()) + "?");
    addButtonRow ("Delete");
    finishItems();
}

LMXPresetDeleteModal::~LMXPresetDeleteModal() = default;

LMXPresetReplaceModal::LMXPresetReplaceModal (std::shared_ptr<LMXPresetController> c, juce::String url, ModalSettings s, PlainValues v)
    : LMXPresetModal (replaceKind, std::move (c), std::move (url), std::move (s), v)
{
    // As in the delete dialog, the uuid serves just for the title here, and the primary button
    // comes first in the focus order.
    const juce::String uuid (getSettingString (uuidKey).get());
    addTitle ("Replace " + LMXHelpers::quoted (controller->getPresetName (uuid).get()) + "?");
    addButtonRow ("Replace");
    finishItems();
}

LMXPresetReplaceModal::~LMXPresetReplaceModal() = default;
LMXPresetNoticeModal::LMXPresetNoticeModal (std::shared_ptr<LMXPresetController> c, juce::String url, ModalSettings s, PlainValues v)
    : LMXPresetModal (noticeKind, std::move (c), std::move (url), std::move (s), v)
{
    // An absent title or text becomes an empty string, so a notice opens even if its request is
    // incomplete. The byte count is passed along, so the conversion does not depend on a
    // terminating zero.
    const auto setting = [this] (int key) {
        const auto text = getSettingString (key);
        return text.isValid() ? juce::String::fromUTF8 (text.value.data(), static_cast<int> (text.value.size())) : juce::String();
    };
    addTitle (setting (titleKey));
    addMessageBlock();
    addButtonRow ("OK", false);
    finishItems();
    // Comes after finishItems and uses the block added above. While the dialog has no size, the
    // text is laid out without a height limit; resized() fits it once the height is known.
    showMessage (setting (textKey));
}

LMXPresetNoticeModal::~LMXPresetNoticeModal() = default;

void LMXPresetNoticeModal::submit()
{
    // A notice has nothing to save, so submitting it reads no settings and leaves the controller
    // untouched.
    popRequested.emit (1);
}
} // namespace juce
