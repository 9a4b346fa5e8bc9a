// The editing rules of the single-line text field: keys, clipboard, mouse positions, focus and
// the horizontal scroll, without drawing. Keys are built the way JUCE's X11 peer delivers them:
// Ctrl+letter carries the letter as key code and a control character as text.

#include "gui/toolkit/LMXTextEditingModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace juce;

namespace
{
// Plain ints rather than ModifierKeys objects, so that a row can combine them with | and command()
// can test one with &; key() and command() wrap the finished mask.
constexpr int kShift = ModifierKeys::shiftModifier;
constexpr int kCommand = ModifierKeys::commandModifier;
constexpr int kAlt = ModifierKeys::altModifier;

// The character stays 0 unless a row passes one. Rows pass it where the key also carries a control
// character, such as '\t' with Tab, 0x1b with Escape or 8 with Backspace, so they also check that
// such a character doesn't end up in the text.
KeyPress key (int code, int modifiers = 0, juce_wchar character = 0)
{
    return KeyPress (code, ModifierKeys (modifiers), character);
}

// Code and character are the same value and no modifier is set, even for a capital: typed ('J')
// has no Shift. A non-ASCII character such as 0x00F1 takes the same path.
KeyPress typed (juce_wchar character)
{
    return KeyPress (static_cast<int> (character), ModifierKeys(), character);
}

// Command+letter (Ctrl on Linux): the key code is the letter, the text is its control code.
KeyPress command (char letter, int extraModifiers = 0)
{
    // The letter is folded to upper case first because both results start from it. command ('c')
    // gives upper 'C' (67), key code 'c' and text 67 - 65 + 1 = 3; with kShift the key code
    // becomes 'C' while the text stays 3. The subtraction gives a control code for the letters A
    // to Z, so don't pass digits or punctuation.
    const auto upper = static_cast<juce_wchar> (CharacterFunctions::toUpperCase (static_cast<juce_wchar> (letter)));
    const auto code = (extraModifiers & kShift) != 0 ? upper : CharacterFunctions::toLowerCase (upper);
    return KeyPress (static_cast<int> (code), ModifierKeys (kCommand | extraModifiers), upper - 'A' + 1);
}

// Keeps the clipboard in a string, so the tests neither read nor overwrite the one of the desktop
// and can run side by side. A test sets content before the keys and compares it afterwards.
class FakeClipboard final : public LMXClipboard
{
public:
    String getText() override { return content; }
    void setText (const String& text) override
    {
        content = text;
        ++writes;
    }

    String content;
    int writes = 0;
};

// Word boundaries as the paragraph engine gives them: the run of letters and digits, of white
// space, or the single punctuation character around an index.
std::optional<Range<int>> wordsOf (const String& text, int index)
{
    const int length = text.length();
    // An index at the end of the text has no character to classify, so the answer is an empty
    // range there. For "hello world" index 11 gives (11, 11), which alone can't lead
    // Alt+Shift+Left from 11 to the 6 its row expects: the answer for an index before the caret is
    // needed for that.
    if (index >= length)
        return Range<int> (length, length);
    // A negative index counts as the first character: -3 in "hello world" gives (0, 5).
    if (index < 0)
        index = 0;

    // The numbers serve just to compare neighbours for equality. Letters and digits share 0 and
    // white space shares 1. Punctuation gets a number made from its own index, which differs from
    // that of the next character, so "!!" is two runs of one character; the offset of 2 keeps
    // index 0 or 1 from being taken for a letter or a space.
    auto kind = [&] (int i) {
        const auto c = text[i];
        if (CharacterFunctions::isLetterOrDigit (c))
            return 0;
        if (CharacterFunctions::isWhitespace (c))
            return 1;
        return 2 + i; // punctuation: a run of its own
    };

    // Grows the run both ways from the character at index, with end exclusive. Index 8 in "hello
    // world" moves start from 8 to 6, where the space stops it, and end from 9 to 11, where the
    // length does. The bounds are tested before kind() so that it isn't asked about an index
    // outside the text.
    int start = index, end = index + 1;
    while (start > 0 && kind (start - 1) == kind (index))
        --start;
    while (end < length && kind (end) == kind (index))
        ++end;
    return Range<int> (start, end);
}

// Stands in for the real field: it answers the hooks the model leaves to its subclass without any
// drawing or text layout, and records what the model did in public members that the tests read.
// Paragraph rebuilds become a list of texts, blink resets a counter, and word boundaries come from
// wordsOf().
class TestField : public LMXTextEditingModel
{
public:
    // The member initializers have run by the time this body does, so clipboard already points to
    // an object when it is handed to the model. The lambdas hold this, so a field must stay where
    // it was built; the tests keep it as a local and don't copy it.
    TestField()
    {
        setClipboard (clipboard);
        // Passed as a function rather than a value because the tests set hostGuardsPaste after
        // construction; a bool read here would stay false.
        setHostPastesItself ([this] { return hostGuardsPaste; });
        textChanged.connect ([this] { ++textChanges; });
        escapeKeyPressed.connect ([this] { ++escapes; });
        returnKeyPressed.connect ([this] { ++returns; });
    }

    // Gives the tests access to replaceText(). It emits no textChanged, which is why the rows
    // count signals from 0 after their setup, and it leaves caret and selection where they were,
    // so a test places them afterwards.
    void setText (const String& t) { replaceText (t); }

    // The field keeps its own pointer to the concrete type so that a test can reach content, which
    // the LMXClipboard interface offers just through getText() and setText().
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    bool hostGuardsPaste = false;
    // Set to false to act as a field whose text has no paragraph yet; wordBoundaryAround() then
    // has no answer to give.
    bool laidOut = true;
    int textChanges = 0, escapes = 0, returns = 0, caretBlinkResets = 0;
    // One entry for each rebuild, oldest first, holding the text at that moment. It shows whether
    // the last layout matches the final text, which a mere counter couldn't.
    std::vector<String> rebuiltTexts;

protected:
    void rebuildParagraph() override { rebuiltTexts.push_back (getText()); }
    void resetCaretBlink() override { ++caretBlinkResets; }
    // nullopt means there is no layout to ask and differs from an empty range, which is a real
    // answer at the end of the text. On nullopt a double click selects everything, as
    // doubleAndTripleClicks expects.
    std::optional<Range<int>> wordBoundaryAround (int index) const override
    {
        if (! laidOut)
            return std::nullopt;
        return wordsOf (getText(), index);
    }
};

//==============================================================================
struct KeyCase
{
    // The rows use designated initializers, which C++ accepts just in the order of declaration.
    // Moving a member here means reordering the rows that name it; a new member needs a default
    // that suits the rows that leave it out.
    const char* name;
    const char* text;
    int caret = 0;                        // collapsed caret to start from
    Range<int> selected {};               // when not empty: selected with the caret at its end
    std::vector<KeyPress> keys;
    const char* expectedText;
    int expectedCaret;
    Range<int> expectedSelection;
    // What handleKey() returned for the last key of the sequence; the results of earlier keys
    // aren't checked. False means the field refused the key or passed it on.
    bool lastResult = true;
    // Signals over the whole sequence, not changes of the text: Backspace at 0 leaves "abc" as it
    // is and still counts 1, while a paste of only spaces counts 0.
    int textChanges = 0;
    // Both clipboard members default to the same text, so a row that mentions neither also checks
    // that its keys left the clipboard alone. A row that sets this one has to set clipboardAfter
    // too, as a paste doesn't change the content.
    const char* clipboardBefore = "clip";
    const char* clipboardAfter = "clip";
    bool readOnly = false;
    // Decides just what handleKey() returns for Return and Escape. The signal goes out either way,
    // so the rows with false here still expect one escape or return.
    bool consumesReturnAndEscape = true;
    // Turns on the guard for a host that pastes on its own as well, where one Command+V could
    // insert the text twice. With "clip" on the clipboard, a field that holds "abclip" with the
    // caret at 6 refuses the paste and one that holds "ab" takes it.
    bool hostPastesItself = false;
    int escapes = 0;
    int returns = 0;
};

// GoogleTest prints the parameter of a failed test through this operator; without it the output
// would be the raw bytes of the struct. It has to stay in the namespace of KeyCase to be found.
std::ostream& operator<< (std::ostream& os, const KeyCase& c) { return os << c.name; }

class KeySequences : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P (KeySequences, giveTheExpectedTextCaretAndSelection)
{
    const auto& c = GetParam();
    TestField field;
    // fromUTF8 is needed because some rows hold multi-byte characters. Caret positions count
    // characters, not bytes: "a\xC3\xB1zb" has five bytes but four characters, so the caret after
    // the z is at 3.
    field.setText (String::fromUTF8 (c.text));
    field.clipboard->content = String::fromUTF8 (c.clipboardBefore);
    field.readOnly = c.readOnly;
    field.consumesReturnAndEscape = c.consumesReturnAndEscape;
    field.hostGuardsPaste = c.hostPastesItself;
    // This has to follow setText(): setHighlightedRegion() clamps to the current text, so on a
    // field that is still empty { 0, 5 } would shrink to { 0, 0 }. An empty selected range means
    // the row starts from its collapsed caret.
    if (c.selected.isEmpty())
        field.moveCaretTo (c.caret, false);
    else
        field.setHighlightedRegion (c.selected);

    // Overwritten by each key, so the value compared below belongs to the last one. A row without
    // keys would keep false and fail against the default lastResult of true.
    bool result = false;
    for (const auto& k : c.keys)
        result = field.handleKey (k);

    // The whole state is compared for every row, including members the row leaves at their
    // defaults, so a row about movement also fails if its key emits a signal or writes to the
    // clipboard. EXPECT rather than ASSERT lets one run report all the differences.
    EXPECT_EQ (field.getText(), String::fromUTF8 (c.expectedText));
    EXPECT_EQ (field.getCaret(), c.expectedCaret);
    EXPECT_EQ (field.getSelection(), c.expectedSelection);
    EXPECT_EQ (result, c.lastResult);
    EXPECT_EQ (field.textChanges, c.textChanges);
    EXPECT_EQ (field.clipboard->content, String::fromUTF8 (c.clipboardAfter));
    EXPECT_EQ (field.escapes, c.escapes);
    EXPECT_EQ (field.returns, c.returns);
}

// Positions in the rows can be worked out by hand. "Command+V pastes over the selection" cuts (6,
// 11) from "hello world", puts in the four characters of "clip" and ends at 6 + 4 = 10. The
// trimmed paste turns " \tx\ny \n" into "x\ny", keeps the inner line break and ends at 1 + 3 = 4.
// In the row outside the BMP the literal is split before "b" because b is a hex digit and would
// otherwise be read as part of the \x80 escape.
const KeyCase keyCases[] = {
    // Typing
    { .name = "typing replaces the selection", .text = "hello world", .selected = { 0, 5 }, .keys = { typed ('J') },
      .expectedText = "J world", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .textChanges = 1 },
    { .name = "each typed key emits once", .text = "ab", .caret = 1, .keys = { typed ('x'), typed ('y') },
      .expectedText = "axyb", .expectedCaret = 3, .expectedSelection = { 3, 3 }, .textChanges = 2 },
    { .name = "a non-ASCII character is one index", .text = "ab", .caret = 1, .keys = { typed (0x00F1), typed ('z') },
      .expectedText = "a\xC3\xB1zb", .expectedCaret = 3, .expectedSelection = { 3, 3 }, .textChanges = 2 },
    { .name = "Tab is refused", .text = "ab", .caret = 1, .keys = { key (KeyPress::tabKey, 0, '\t') },
      .expectedText = "ab", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .lastResult = false },
    { .name = "Command with a letter that has no command types nothing", .text = "ab", .caret = 2, .keys = { command ('b') },
      .expectedText = "ab", .expectedCaret = 2, .expectedSelection = { 2, 2 }, .lastResult = false },

    // Deleting
    { .name = "Backspace at 0 still emits", .text = "abc", .caret = 0, .keys = { key (KeyPress::backspaceKey) },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .textChanges = 1 },
    { .name = "Delete at the end still emits", .text = "abc", .caret = 3, .keys = { key (KeyPress::deleteKey) },
      .expectedText = "abc", .expectedCaret = 3, .expectedSelection = { 3, 3 }, .textChanges = 1 },
    { .name = "Backspace removes the character before the caret", .text = "abc", .caret = 2, .keys = { key (KeyPress::backspaceKey) },
      .expectedText = "ac", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .textChanges = 1 },
    { .name = "Delete removes the character after the caret", .text = "abc", .caret = 1, .keys = { key (KeyPress::deleteKey) },
      .expectedText = "ac", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .textChanges = 1 },
    { .name = "Backspace removes a selection", .text = "abcd", .selected = { 1, 3 }, .keys = { key (KeyPress::backspaceKey) },
      .expectedText = "ad", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .textChanges = 1 },
    { .name = "Backspace removes a whole code point outside the BMP", .text = "a\xF0\x9F\x98\x80" "b", .caret = 2,
      .keys = { key (KeyPress::backspaceKey) }, .expectedText = "ab", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .textChanges = 1 },
    { .name = "Ctrl+Delete has one modifier and deletes", .text = "abc", .caret = 0, .keys = { key (KeyPress::deleteKey, kCommand) },
      .expectedText = "bc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .textChanges = 1 },
    { .name = "Ctrl+Alt+Backspace has two modifiers and is refused", .text = "abc", .caret = 2,
      .keys = { key (KeyPress::backspaceKey, kCommand | kAlt, 8) },
      .expectedText = "abc", .expectedCaret = 2, .expectedSelection = { 2, 2 }, .lastResult = false },

    // Moving and selecting
    { .name = "Shift+Left from 5 selects (4, 5)", .text = "hello world", .caret = 5, .keys = { key (KeyPress::leftKey, kShift) },
      .expectedText = "hello world", .expectedCaret = 4, .expectedSelection = { 4, 5 } },
    { .name = "Shift+Left then Shift+Right collapses at 5", .text = "hello world", .caret = 5,
      .keys = { key (KeyPress::leftKey, kShift), key (KeyPress::rightKey, kShift) },
      .expectedText = "hello world", .expectedCaret = 5, .expectedSelection = { 5, 5 } },
    { .name = "Shift+Right twice grows from the anchor", .text = "hello world", .caret = 5,
      .keys = { key (KeyPress::rightKey, kShift), key (KeyPress::rightKey, kShift) },
      .expectedText = "hello world", .expectedCaret = 7, .expectedSelection = { 5, 7 } },
    { .name = "Left with a selection goes to its start", .text = "hello world", .selected = { 2, 6 }, .keys = { key (KeyPress::leftKey) },
      .expectedText = "hello world", .expectedCaret = 2, .expectedSelection = { 2, 2 } },
    { .name = "Right with a selection goes to its end", .text = "hello world", .selected = { 2, 6 }, .keys = { key (KeyPress::rightKey) },
      .expectedText = "hello world", .expectedCaret = 6, .expectedSelection = { 6, 6 } },
    { .name = "Left stops at 0", .text = "ab", .caret = 0, .keys = { key (KeyPress::leftKey) },
      .expectedText = "ab", .expectedCaret = 0, .expectedSelection = { 0, 0 } },
    { .name = "Right stops at the end", .text = "ab", .caret = 2, .keys = { key (KeyPress::rightKey) },
      .expectedText = "ab", .expectedCaret = 2, .expectedSelection = { 2, 2 } },
    { .name = "Shift+Home selects to the start", .text = "hello", .caret = 3, .keys = { key (KeyPress::homeKey, kShift) },
      .expectedText = "hello", .expectedCaret = 0, .expectedSelection = { 0, 3 } },
    { .name = "End goes to the end", .text = "hello", .caret = 1, .keys = { key (KeyPress::endKey) },
      .expectedText = "hello", .expectedCaret = 5, .expectedSelection = { 5, 5 } },
    { .name = "Up and Page Up go to 0", .text = "hello", .caret = 3, .keys = { key (KeyPress::pageUpKey), key (KeyPress::endKey), key (KeyPress::upKey) },
      .expectedText = "hello", .expectedCaret = 0, .expectedSelection = { 0, 0 } },
    { .name = "Shift+Down selects to the end", .text = "hello", .caret = 2, .keys = { key (KeyPress::downKey, kShift) },
      .expectedText = "hello", .expectedCaret = 5, .expectedSelection = { 2, 5 } },
    { .name = "Shift+Page Down selects to the end", .text = "hello", .caret = 1, .keys = { key (KeyPress::pageDownKey, kShift) },
      .expectedText = "hello", .expectedCaret = 5, .expectedSelection = { 1, 5 } },
    { .name = "Alt+Up is not a movement", .text = "hello", .caret = 2, .keys = { key (KeyPress::upKey, kAlt) },
      .expectedText = "hello", .expectedCaret = 2, .expectedSelection = { 2, 2 }, .lastResult = false },

    // Command+arrows go to the ends; on Linux that is Ctrl+arrows too.
    { .name = "Ctrl+Left goes to 0", .text = "hello world", .caret = 8, .keys = { key (KeyPress::leftKey, kCommand) },
      .expectedText = "hello world", .expectedCaret = 0, .expectedSelection = { 0, 0 } },
    { .name = "Ctrl+Right goes to the end", .text = "hello world", .caret = 2, .keys = { key (KeyPress::rightKey, kCommand) },
      .expectedText = "hello world", .expectedCaret = 11, .expectedSelection = { 11, 11 } },
    { .name = "Ctrl+Shift+Up selects to 0", .text = "hello world", .caret = 7, .keys = { key (KeyPress::upKey, kCommand | kShift) },
      .expectedText = "hello world", .expectedCaret = 0, .expectedSelection = { 0, 7 } },
    { .name = "Ctrl+Down goes to the end", .text = "hello world", .caret = 7, .keys = { key (KeyPress::downKey, kCommand) },
      .expectedText = "hello world", .expectedCaret = 11, .expectedSelection = { 11, 11 } },

    // Alt+arrows move by word.
    { .name = "Alt+Left inside a word goes to its start", .text = "hello world", .caret = 8, .keys = { key (KeyPress::leftKey, kAlt) },
      .expectedText = "hello world", .expectedCaret = 6, .expectedSelection = { 6, 6 } },
    { .name = "Alt+Left at a word start goes over the space", .text = "hello world", .caret = 6, .keys = { key (KeyPress::leftKey, kAlt) },
      .expectedText = "hello world", .expectedCaret = 5, .expectedSelection = { 5, 5 } },
    { .name = "Alt+Left at 0 stays", .text = "hello", .caret = 0, .keys = { key (KeyPress::leftKey, kAlt) },
      .expectedText = "hello", .expectedCaret = 0, .expectedSelection = { 0, 0 } },
    { .name = "Alt+Right goes to the word's end", .text = "hello world", .caret = 6, .keys = { key (KeyPress::rightKey, kAlt) },
      .expectedText = "hello world", .expectedCaret = 11, .expectedSelection = { 11, 11 } },
    { .name = "Alt+Right at the end stays", .text = "hello", .caret = 5, .keys = { key (KeyPress::rightKey, kAlt) },
      .expectedText = "hello", .expectedCaret = 5, .expectedSelection = { 5, 5 } },
    { .name = "Alt+Shift+Left selects the word", .text = "hello world", .caret = 11, .keys = { key (KeyPress::leftKey, kAlt | kShift) },
      .expectedText = "hello world", .expectedCaret = 6, .expectedSelection = { 6, 11 } },

    // Clipboard
    { .name = "Command+C copies the selection", .text = "hello world", .selected = { 0, 5 }, .keys = { command ('c') },
      .expectedText = "hello world", .expectedCaret = 5, .expectedSelection = { 0, 5 }, .clipboardAfter = "hello" },
    { .name = "Command+C without a selection leaves the clipboard", .text = "hello", .caret = 2, .keys = { command ('c') },
      .expectedText = "hello", .expectedCaret = 2, .expectedSelection = { 2, 2 } },
    { .name = "Command+Shift+C copies nothing", .text = "hello world", .selected = { 0, 5 }, .keys = { command ('c', kShift) },
      .expectedText = "hello world", .expectedCaret = 5, .expectedSelection = { 0, 5 }, .lastResult = false },
    { .name = "Ctrl+Insert copies", .text = "hello world", .selected = { 6, 11 }, .keys = { key (KeyPress::insertKey, kCommand) },
      .expectedText = "hello world", .expectedCaret = 11, .expectedSelection = { 6, 11 }, .clipboardAfter = "world" },
    { .name = "Command+X cuts", .text = "hello world", .selected = { 5, 11 }, .keys = { command ('x') },
      .expectedText = "hello", .expectedCaret = 5, .expectedSelection = { 5, 5 }, .textChanges = 1, .clipboardAfter = " world" },
    { .name = "Shift+Delete cuts", .text = "hello world", .selected = { 0, 6 }, .keys = { key (KeyPress::deleteKey, kShift) },
      .expectedText = "world", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .textChanges = 1, .clipboardAfter = "hello " },
    { .name = "Command+V pastes over the selection", .text = "hello world", .selected = { 6, 11 }, .keys = { command ('v') },
      .expectedText = "hello clip", .expectedCaret = 10, .expectedSelection = { 10, 10 }, .textChanges = 1 },
    { .name = "Shift+Insert pastes", .text = "ab", .caret = 1, .keys = { key (KeyPress::insertKey, kShift) },
      .expectedText = "aclipb", .expectedCaret = 5, .expectedSelection = { 5, 5 }, .textChanges = 1 },
    { .name = "a paste loses the white space around it", .text = "ab", .caret = 1, .keys = { command ('v') },
      .expectedText = "ax\nyb", .expectedCaret = 4, .expectedSelection = { 4, 4 }, .textChanges = 1,
      .clipboardBefore = " \tx\ny \n", .clipboardAfter = " \tx\ny \n" },
    { .name = "a paste of only spaces inserts and emits nothing", .text = "ab", .caret = 1, .keys = { command ('v') },
      .expectedText = "ab", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .clipboardBefore = "   ", .clipboardAfter = "   " },
    { .name = "Command+A selects everything, caret at 0", .text = "hello", .caret = 3, .keys = { command ('a') },
      .expectedText = "hello", .expectedCaret = 0, .expectedSelection = { 0, 5 } },
    { .name = "Command+Shift+A selects nothing", .text = "hello", .caret = 3, .keys = { command ('a', kShift) },
      .expectedText = "hello", .expectedCaret = 3, .expectedSelection = { 3, 3 }, .lastResult = false },

    // The paste guard of the host that pastes by itself
    { .name = "guarded host: a repeated paste is refused", .text = "abclip", .caret = 6, .keys = { command ('v') },
      .expectedText = "abclip", .expectedCaret = 6, .expectedSelection = { 6, 6 }, .lastResult = false, .hostPastesItself = true },
    { .name = "guarded host: an empty clipboard is refused", .text = "ab", .caret = 2, .keys = { command ('v') },
      .expectedText = "ab", .expectedCaret = 2, .expectedSelection = { 2, 2 }, .lastResult = false, .clipboardBefore = "",
      .clipboardAfter = "", .hostPastesItself = true },
    { .name = "guarded host: a new paste goes in", .text = "ab", .caret = 2, .keys = { command ('v') },
      .expectedText = "abclip", .expectedCaret = 6, .expectedSelection = { 6, 6 }, .textChanges = 1, .hostPastesItself = true },
    { .name = "other hosts paste a repeat", .text = "abclip", .caret = 6, .keys = { command ('v') },
      .expectedText = "abclipclip", .expectedCaret = 10, .expectedSelection = { 10, 10 }, .textChanges = 1 },

    // Read-only
    { .name = "read-only refuses typing", .text = "abc", .caret = 1, .keys = { typed ('x') },
      .expectedText = "abc", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .lastResult = false, .readOnly = true },
    { .name = "read-only refuses Backspace", .text = "abc", .caret = 1, .keys = { key (KeyPress::backspaceKey) },
      .expectedText = "abc", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .lastResult = false, .readOnly = true },
    { .name = "read-only refuses Delete", .text = "abc", .caret = 1, .keys = { key (KeyPress::deleteKey) },
      .expectedText = "abc", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .lastResult = false, .readOnly = true },
    { .name = "read-only refuses paste", .text = "abc", .caret = 1, .keys = { command ('v') },
      .expectedText = "abc", .expectedCaret = 1, .expectedSelection = { 1, 1 }, .lastResult = false, .readOnly = true },
    { .name = "read-only refuses cut", .text = "abc", .selected = { 0, 3 }, .keys = { command ('x') },
      .expectedText = "abc", .expectedCaret = 3, .expectedSelection = { 0, 3 }, .lastResult = false, .readOnly = true },
    { .name = "read-only selects all and copies", .text = "abc", .caret = 1, .keys = { command ('a'), command ('c') },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 3 }, .clipboardAfter = "abc", .readOnly = true },
    { .name = "read-only: Escape emits nothing", .text = "abc", .keys = { key (KeyPress::escapeKey, 0, 0x1b) },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .lastResult = false, .readOnly = true },
    { .name = "read-only: Return emits nothing", .text = "abc", .keys = { key (KeyPress::returnKey, 0, '\r') },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .lastResult = false, .readOnly = true },

    // Escape and Return
    { .name = "Escape is consumed and emitted", .text = "abc", .keys = { key (KeyPress::escapeKey, 0, 0x1b) },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .escapes = 1 },
    { .name = "Escape passes on when not consumed", .text = "abc", .keys = { key (KeyPress::escapeKey, 0, 0x1b) },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .lastResult = false,
      .consumesReturnAndEscape = false, .escapes = 1 },
    { .name = "Return is consumed and emitted", .text = "abc", .keys = { key (KeyPress::returnKey, 0, '\r') },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .returns = 1 },
    { .name = "Return passes on when not consumed", .text = "abc", .keys = { key (KeyPress::returnKey, 0, '\r') },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .lastResult = false,
      .consumesReturnAndEscape = false, .returns = 1 },
    { .name = "Shift+Return is neither Return nor text", .text = "abc", .keys = { key (KeyPress::returnKey, kShift, '\r') },
      .expectedText = "abc", .expectedCaret = 0, .expectedSelection = { 0, 0 }, .lastResult = false },
};

// Makes one test of each row. GoogleTest numbers them by position, so a row inserted in the middle
// shifts the numbers of those after it; to find a failed row, go by its name in the output.
INSTANTIATE_TEST_SUITE_P (TextEditing, KeySequences, ::testing::ValuesIn (keyCases));

//==============================================================================
TEST (TextEditingSelection, theEndNearerTheCaretFollowsItAndTheOtherStays)
{
    // One drag and the state it must leave. The steps of a case run in order on the same field, so
    // each starts from the selection the one before it left.
    struct Step
    {
        int index;
        Range<int> expected;
        // Tells which end of the selection follows the caret: 1 for the start, 2 for the end. A
        // field that has lost focus reports 0.
        int dragMode;
    };
    struct Case
    {
        const char* name;
        int pressAt;
        std::vector<Step> drags;
    };
    // In the first case the press anchors at 3. Dragging to 7 moves the end, giving (3, 7).
    // Dragging to 1 crosses the anchor, so the end settles at 3 and the start follows, giving (1,
    // 3) and mode 1. Returning to 3 leaves an empty range and mode 2 again: a caret right on the
    // anchor counts as being on its right side.
    const Case cases[] = {
        { "drag right, then back over the anchor", 3, { { 7, { 3, 7 }, 2 }, { 5, { 3, 5 }, 2 }, { 1, { 1, 3 }, 1 }, { 3, { 3, 3 }, 2 } } },
        { "drag left, then right past the anchor", 6, { { 2, { 2, 6 }, 1 }, { 9, { 6, 9 }, 2 } } },
        { "drag beyond the text clamps", 4, { { 40, { 4, 11 }, 2 }, { -5, { 0, 4 }, 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestField field;
        field.setText ("hello world");
        // False means without Shift: the press drops any selection and sets the anchor the drags
        // grow from.
        field.pressAt (c.pressAt, false);
        for (const auto& step : c.drags)
        {
            field.dragTo (step.index);
            EXPECT_EQ (field.getSelection(), step.expected) << "after a drag to " << step.index;
            EXPECT_EQ (field.getDragMode(), step.dragMode) << "after a drag to " << step.index;
            // The steps hold raw indices, some outside the text, so the expected caret is limited
            // to the 11 characters of "hello world": 40 becomes 11 and -5 becomes 0.
            EXPECT_EQ (field.getCaret(), juce::jlimit (0, 11, step.index));
        }
    }
}

TEST (TextEditingSelection, shiftPressExtendsFromTheSelectionsAnchor)
{
    TestField field;
    field.setText ("hello world");
    field.setHighlightedRegion ({ 3, 6 }); // caret at 6, anchored at 3

    // Position 1 lies left of the anchor, so the selection flips over to (1, 3) and 6, the old
    // caret end, is given up.
    field.pressAt (1, true);
    EXPECT_EQ (field.getSelection(), Range<int> (1, 3));
    EXPECT_EQ (field.getCaret(), 1);

    // The anchor is still 3 although the selection now starts at 1. Extending from the selection's
    // start instead would give (1, 9).
    field.pressAt (9, true);
    EXPECT_EQ (field.getSelection(), Range<int> (3, 9));

    // A press without Shift collapses the selection and starts a new anchor at 4.
    field.pressAt (4, false);
    EXPECT_EQ (field.getSelection(), Range<int> (4, 4));
}

TEST (TextEditingSelection, highlightedRegionFromInputMethodsIsClampedWithTheCaretAtItsEnd)
{
    TestField field;
    field.setText ("hello");
    // Each end is clamped on its own, -3 to 0 and 100 to 5, instead of the range being rejected.
    field.setHighlightedRegion ({ -3, 100 });
    EXPECT_EQ (field.getSelection(), Range<int> (0, 5));
    EXPECT_EQ (field.getCaret(), 5);

    // An empty range is valid input: it drops the selection and places the caret.
    field.setHighlightedRegion ({ 2, 2 });
    EXPECT_EQ (field.getSelection(), Range<int> (2, 2));
    EXPECT_EQ (field.getCaret(), 2);
}

//==============================================================================
TEST (TextEditingMouse, releaseWithoutMovementPlacesTheCaretAndKeepsTheSelection)
{
    TestField field;
    field.setText ("hello world");
    field.pressAt (2, false);
    // Selects (2, 8) so that the two releases below have something to keep.
    field.dragTo (8);
    field.releaseAt (8, true); // moved: ignored
    EXPECT_EQ (field.getSelection(), Range<int> (2, 8));
    EXPECT_EQ (field.getCaret(), 8);

    // Afterwards the caret is at 4, inside the selection (2, 8). Code that works with this model
    // can't assume that the caret sits at one end of the selection.
    field.releaseAt (4, false);
    EXPECT_EQ (field.getCaret(), 4);
    EXPECT_EQ (field.getSelection(), Range<int> (2, 8));

    field.releaseAt (99, false);
    EXPECT_EQ (field.getCaret(), 11) << "clamped";
}

TEST (TextEditingMouse, doubleAndTripleClicks)
{
    struct Case
    {
        const char* name;
        bool laidOut;
        int index;
        int clicks;
        Range<int> selection;
        int caret;
    };
    // Index 8 lies in "world", which wordsOf() reports as (6, 11), and index 5 is the space,
    // reported as (5, 6). From three clicks on the index no longer matters. The last row repeats
    // the first without a layout, so the difference between them comes from the missing word
    // boundary alone.
    const Case cases[] = {
        { "double click selects the word, caret at its start", true, 8, 2, { 6, 11 }, 6 },
        { "double click on a space selects the space", true, 5, 2, { 5, 6 }, 5 },
        { "triple click selects everything", true, 8, 3, { 0, 11 }, 0 },
        { "four clicks still select everything", true, 2, 4, { 0, 11 }, 0 },
        { "a single click count changes nothing", true, 8, 1, { 1, 1 }, 1 },
        { "double click without laid-out text selects everything", false, 8, 2, { 0, 11 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestField field;
        field.setText ("hello world");
        // The caret starts at 1 rather than 0 so that the row with a single click can tell an
        // untouched caret from one that was moved to the start.
        field.moveCaretTo (1, false);
        field.laidOut = c.laidOut;
        field.multiClickAt (c.index, c.clicks);
        EXPECT_EQ (field.getSelection(), c.selection);
        EXPECT_EQ (field.getCaret(), c.caret);
    }
}

TEST (TextEditingMouse, selectAllOnFocusIgnoresPressDragAndReleaseButNotDoubleClick)
{
    TestField field;
    field.setText ("hello world");
    // Has to be set before gainFocus(), which is where the selection is made.
    field.selectAllOnFocus = true;
    field.gainFocus();
    // ASSERT because the checks below mean nothing unless the whole text is selected first. The
    // caret goes to the end, 11, here, whereas Command+A and a triple click leave it at 0.
    ASSERT_EQ (field.getSelection(), Range<int> (0, 11));
    ASSERT_EQ (field.getCaret(), 11);

    // In an ordinary field these three calls would collapse the selection at 3, extend it to 5 and
    // place the caret. Here they must change nothing, or a click into the field would undo the
    // selection that focus has just made.
    field.pressAt (3, false);
    field.dragTo (5);
    field.releaseAt (5, false);
    EXPECT_EQ (field.getSelection(), Range<int> (0, 11));
    EXPECT_EQ (field.getCaret(), 11);

    // A double click still picks a word: index 2 lies in "hello", so the selection shrinks to (0,
    // 5) with the caret at its start.
    field.multiClickAt (2, 2);
    EXPECT_EQ (field.getSelection(), Range<int> (0, 5));
    EXPECT_EQ (field.getCaret(), 0);
}

//==============================================================================
TEST (TextEditingFocus, losingFocusCollapsesAtTheStartAndGainingKeepsTheCaret)
{
    TestField field;
    field.setText ("hello world");
    field.gainFocus();
    field.setHighlightedRegion ({ 4, 9 });
    // The second gain comes after a selection was made, so it would show if focus reset the caret
    // or the selection.
    field.gainFocus();
    EXPECT_EQ (field.getSelection(), Range<int> (4, 9)) << "only select-all-on-focus fields select on focus";

    // The caret goes to the start of the text, 0, and not to 4, where the selection began.
    field.loseFocus();
    EXPECT_EQ (field.getCaret(), 0);
    EXPECT_EQ (field.getSelection(), Range<int> (0, 0));
    EXPECT_EQ (field.getDragMode(), 0);
}

TEST (TextEditingSignals, listenersSeeTheNewTextAndTheFieldIsLaidOutAgainAfterThem)
{
    TestField field;
    field.setText ("ab");
    // setText() doesn't move the caret, so without this line the 'c' would be typed at 0 and not
    // after "ab".
    field.moveCaretTo (2, false);

    String seen;
    // The listener first records what it sees and then replaces the text while the signal is still
    // being sent. That doesn't call it again, because setText() emits no textChanged. seen must be
    // "abc", which shows that the character is in the text before the signal goes out.
    field.textChanged.connect ([&] {
        seen = field.getText();
        field.setText (field.getText().toUpperCase());
    });

    field.handleKey (typed ('c'));
    EXPECT_EQ (seen, "abc");
    // Stops the test here if nothing was rebuilt, because back() on an empty vector is undefined
    // behaviour. Just the last entry is compared: how many rebuilds happen on the way is left
    // open.
    ASSERT_FALSE (field.rebuiltTexts.empty());
    EXPECT_EQ (field.rebuiltTexts.back(), "ABC") << "the paragraph must show what the listener left";
}

TEST (TextEditingSignals, caretMovesRestartTheBlink)
{
    TestField field;
    field.setText ("hello");
    // Taken after the setup, as setText() may have reset the blink already; the check below counts
    // from here. It asks for at least two resets for the two keys, so a key that resets more than
    // once also passes.
    const int before = field.caretBlinkResets;
    field.handleKey (key (KeyPress::leftKey));
    field.handleKey (typed ('x'));
    EXPECT_GE (field.caretBlinkResets, before + 2);
}

TEST (TextEditingEdges, editsAfterSetTextLeftTheSelectionPastTheEndAreSafe)
{
    TestField field;
    field.setText ("hello world");
    field.setHighlightedRegion ({ 6, 11 });
    field.setText ("hi"); // caret and selection stay where they were

    // The selection (6, 11) lies wholly past the two characters of "hi", so there is nothing in it
    // to remove. The key must not fall back to deleting the "i" either; it just brings the caret
    // back to the end, 2.
    field.handleKey (key (KeyPress::backspaceKey));
    EXPECT_EQ (field.getText(), "hi");
    EXPECT_EQ (field.getCaret(), 2);

    // Typing goes in at 2, which shows that the Backspace left a caret and a selection that fit
    // the text again.
    field.handleKey (typed ('!'));
    EXPECT_EQ (field.getText(), "hi!");
    EXPECT_EQ (field.getCaret(), 3);
}

//==============================================================================
TEST (TextEditingScroll, theCaretStaysBetweenTheLimits)
{
    // A 100-unit field with an inset of 2: the right limit is 100 - 2 * 2 - 7 = 89.
    constexpr float rightLimit = 89.0f;
    struct Case
    {
        const char* name;
        // x is where the text begins in the field and caretX is measured from there, so the caret
        // appears at x + caretX. longest is the width of the text, and expected is the new x.
        float x, caretX, longest, expected;
    };
    // The left limit is 7, also the x of unscrolled text. In the second row the caret is at 7 +
    // 120 = 127, past 89, so x becomes 89 - 120 = -31. In the third it is at -31 + 20 = -11, left
    // of 7, so x becomes -13. In the sixth the text ends at -31 + 100 = 69, short of 89, so x
    // moves up to -11. For a width of 70 the same step would give 19, beyond the left limit, so x
    // stops at 7.
    const Case cases[] = {
        { "short text stays at the start", 7.0f, 50.0f, 60.0f, 7.0f },
        { "a caret past the right limit scrolls left", 7.0f, 120.0f, 150.0f, 89.0f - 120.0f },
        { "a caret left of the left limit scrolls right", -31.0f, 20.0f, 150.0f, 7.0f - 20.0f },
        { "back at the start", -31.0f, 0.0f, 150.0f, 7.0f },
        { "a caret inside keeps the scroll", -31.0f, 100.0f, 150.0f, -31.0f },
        { "a shortened text pulls its end to the right limit", -31.0f, 100.0f, 100.0f, 89.0f - 100.0f },
        { "a text that fits goes back to the start", -31.0f, 60.0f, 70.0f, 7.0f },
        { "a caret exactly on the right limit stays", -11.0f, 100.0f, 100.0f, -11.0f },
    };
    // The calculation is static and works on its arguments alone, so no field is needed.
    // EXPECT_FLOAT_EQ allows for rounding in the last digits.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (LMXTextEditingModel::scrolledOriginX (c.x, c.caretX, c.longest, rightLimit), c.expected) << c.name;
}
} // namespace
