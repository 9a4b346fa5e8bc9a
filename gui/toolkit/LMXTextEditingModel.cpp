/*
 * Turns key presses, mouse gestures and focus changes into edits of one string, a caret index and
 * a selection range. Keys pass through handleKey, which tries movement, then editing commands,
 * then Escape and Return, and at last inserts the typed character. Selections grow from a
 * collapsed range that moveCaretTo extends, with dragMode remembering which end follows the caret.
 * Deletions, pastes and typing meet in insertTextAtCaret, which emits textChanged. Virtual hooks
 * tell the derived field when to lay out, publish and repaint, so caret and text must be up to
 * date before those hooks run.
 */
#include "gui/toolkit/LMXTextEditingModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <bit>
#include <cstdlib>

namespace juce
{
namespace
{
    constexpr int kShift = ModifierKeys::shiftModifier;
    constexpr int kCommand = ModifierKeys::commandModifier;
    constexpr int kCtrl = ModifierKeys::ctrlModifier;
    constexpr int kAlt = ModifierKeys::altModifier;

    // Ctrl, Alt and Command; on Linux Ctrl and Command are one bit.
    constexpr int kSideModifiers = kCtrl | kAlt | kCommand;

    int modifierFlags (const KeyPress& key) noexcept
    {
        // The mask drops mouse buttons and other flag bits, so hasExactly can compare with plain
        // equality.
        return key.getModifiers().withoutMouseButtons().getRawFlags() & (kShift | kSideModifiers);
    }

    bool hasExactly (const KeyPress& key, int flags) noexcept { return modifierFlags (key) == flags; }

    // Shift is free; at most one of the others.
    bool hasAtMostOneModifier (const KeyPress& key) noexcept
    {
        // Shift+Ctrl leaves one bit after the mask and passes; Ctrl+Alt leaves two and is refused.
        return std::popcount (static_cast<unsigned> (modifierFlags (key) & kSideModifiers)) <= 1;
    }

    bool isLetter (const KeyPress& key, juce_wchar upperCaseLetter) noexcept
    {
        // The key code is upper-cased first, so the test gives the same answer for 'c' and 'C'.
        return CharacterFunctions::toUpperCase (static_cast<juce_wchar> (key.getKeyCode())) == upperCaseLetter;
    }

    // Command with that letter and nothing else: Command+Shift+C is not a copy.
    bool isCommandLetter (const KeyPress& key, juce_wchar upperCaseLetter) noexcept
    {
        return hasExactly (key, kCommand) && isLetter (key, upperCaseLetter);
    }

    bool isKey (const KeyPress& key, int keyCode) noexcept { return key.getKeyCode() == keyCode; }
} // namespace

// The host check is stored as a function and runs when a Command+V arrives, not at construction.
LMXTextEditingModel::LMXTextEditingModel()
    : clipboard (LMXClipboard::system()),
      hostPastesItself ([] { return PluginHostType().isProTools(); })
{
}

LMXTextEditingModel::~LMXTextEditingModel() = default;

void LMXTextEditingModel::setClipboard (std::shared_ptr<LMXClipboard> newClipboard)
{
    jassert (newClipboard != nullptr);
    // Copy and paste dereference the pointer without testing it, so a null argument leaves the old
    // clipboard in place.
    if (newClipboard != nullptr)
        clipboard = std::move (newClipboard);
}

void LMXTextEditingModel::setHostPastesItself (std::function<bool()> check)
{
    // An empty function is allowed and turns the repeated-paste check off, because handleKey tests
    // it before calling.
    hostPastesItself = std::move (check);
}

void LMXTextEditingModel::replaceText (const juce::String& newText)
{
    // Nothing is laid out or emitted here, so listeners of textChanged do not hear of it. Caret
    // and selection may now point past the end until the next move or insertion clamps them.
    text = newText;
}

//==============================================================================
void LMXTextEditingModel::moveCaretTo (int index, bool extendSelection)
{
    // The caret is set before the layout call because the scroll is worked out from it.
    caret = clampIndex (index);
    resetCaretBlink();
    rebuildParagraph();
    markDirty();

    if (! extendSelection)
    {
        // Forgetting the moving end makes the next extension choose it afresh.
        dragMode = 0;
        selection = { caret, caret };
    }
    else
    {
        // The end nearer to the caret follows it; the other end stays where it is.
        if (dragMode == 0)
            dragMode = std::abs (caret - selection.getStart()) < std::abs (caret - selection.getEnd()) ? 1 : 2;

        // The caret moves the start here and the old end is the anchor. With selection 2 to 5,
        // extending to 3 picks this mode (distance 1 against 2) and gives 3 to 5. Going on to 7
        // crosses the anchor, so the mode becomes 2 and the selection 5 to 7.
        if (dragMode == 1)
        {
            const int anchor = selection.getEnd();
            if (caret >= anchor)
                dragMode = 2;
            selection = juce::Range<int>::between (caret, anchor);
        }
        else
        {
            const int anchor = selection.getStart();
            // Crossing back over the anchor swaps the moving end, so the next call still finds the
            // anchor at the opposite end of the range.
            if (caret < anchor)
                dragMode = 1;
            selection = juce::Range<int>::between (caret, anchor);
        }
    }

    // Published only now, since the painter needs the new selection as well as the caret.
    updatePainterData();
    markDirty();
}

void LMXTextEditingModel::insertTextAtCaret (const juce::String& newText)
{
    // After setText the selection may lie past the end; substring clamps both ends.
    const int start = selection.getStart();
    // In "hello" with 1 to 3 selected, inserting "X" gives "hXlo" and the caret lands at 2. With a
    // stale selection at 8 in "abc" the result is "abcX", and the clamp below brings the caret
    // from 9 to 4.
    text = text.substring (0, start) + newText + text.substring (selection.getEnd());

    dragMode = 0;
    caret = clampIndex (start + newText.length());
    resetCaretBlink();
    rebuildParagraph();
    selection = { caret, caret };
    updatePainterData();

    // Emitted once text, caret and selection agree, so a listener can read or change the field.
    textChanged.emit();

    // The listeners may have changed the field.
    rebuildParagraph();
    markDirty();
}

void LMXTextEditingModel::deleteSelection()
{
    if (readOnly)
        return;

    // The layout runs once with the caret at the selection's end, so the scroll is adjusted for
    // that position before the insertion moves the caret to the start.
    caret = clampIndex (selection.getEnd());
    rebuildParagraph();
    insertTextAtCaret ({});
}

void LMXTextEditingModel::deleteBackward()
{
    // An empty selection is widened by one character to the left and then deleted like any other.
    // At index 0 it stays empty, and the deletion still emits textChanged.
    if (selection.isEmpty() && selection.getStart() > 0)
        selection = { selection.getStart() - 1, selection.getStart() };

    deleteSelection();
}

void LMXTextEditingModel::deleteForward()
{
    if (selection.isEmpty() && selection.getStart() < text.length())
        selection = { selection.getStart(), selection.getStart() + 1 };

    deleteSelection();
}

void LMXTextEditingModel::copySelection()
{
    const auto selected = text.substring (selection.getStart(), selection.getEnd());
    if (selected.isNotEmpty())
        clipboard->setText (selected);
}

void LMXTextEditingModel::pasteFromClipboard()
{
    if (readOnly)
        return;

    const auto pasted = clipboard->getText().trim();
    if (pasted.isNotEmpty())
        insertTextAtCaret (pasted);
}

void LMXTextEditingModel::selectAll()
{
    dragMode = 0;
    caret = text.length();
    // Collapsing at the end makes that end the anchor. The extension to 0 starts as a tie, which
    // picks mode 2, then crosses the anchor and flips to mode 1, leaving the caret at the start.
    selection = { caret, caret };
    moveCaretTo (0, true);
}

void LMXTextEditingModel::setHighlightedRegion (const juce::Range<int>& range)
{
    dragMode = 0;
    caret = clampIndex (range.getStart());
    selection = { caret, caret };
    moveCaretTo (range.getEnd(), true);
}

void LMXTextEditingModel::selectWithCaretAtStart (juce::Range<int> range)
{
    dragMode = 0;
    caret = clampIndex (range.getEnd());
    selection = { caret, caret };
    moveCaretTo (range.getStart(), true);
}

//==============================================================================
bool LMXTextEditingModel::handleKey (const juce::KeyPress& key)
{
    // Where the host pastes by itself as well, a paste the text already ends with is the
    // same paste arriving a second time.
    if (isCommandLetter (key, 'V') && hostPastesItself && hostPastesItself())
    {
        // This runs before the editing keys, which would insert the text. Returning false reports
        // the key as unused.
        const auto pasted = clipboard->getText();
        if (text.getLastCharacters (pasted.length()) == pasted)
            return false;
    }

    if (readOnly && ! isCommandLetter (key, 'C') && ! isCommandLetter (key, 'A'))
        return false;

    // Movement and editing come before the character fallback, so a key they use is not inserted
    // as text as well.
    if (handleMovementKey (key) || handleEditingKey (key))
        return true;

    if (isKey (key, KeyPress::escapeKey))
    {
        emitKeySignal (escapeKeyPressed);
        // The signal goes out in either case; the flag only decides whether the key counts as
        // used.
        return consumesReturnAndEscape;
    }

    if (isKey (key, KeyPress::returnKey) && hasExactly (key, 0))
    {
        emitKeySignal (returnKeyPressed);
        return consumesReturnAndEscape;
    }

    // Tab, a Return with modifiers and the control characters that Ctrl+letter produces.
    const auto character = key.getTextCharacter();
    if (character < 0x20)
        return false;

    insertTextAtCaret (juce::String::charToString (character));
    return true;
}

bool LMXTextEditingModel::handleMovementKey (const juce::KeyPress& key)
{
    const bool shift = key.getModifiers().isShiftDown();
    const int length = text.length();

    // Command(+Shift)+arrow: to the ends. On Linux this also takes Ctrl+Left/Right, which
    // therefore moves to the ends rather than by word; Alt+Left/Right move by word.
    if (hasExactly (key, kCommand) || hasExactly (key, kCommand | kShift))
    {
        if (isKey (key, KeyPress::upKey) || isKey (key, KeyPress::leftKey))
        {
            moveCaretTo (0, shift);
            return true;
        }
        if (isKey (key, KeyPress::downKey) || isKey (key, KeyPress::rightKey))
        {
            moveCaretTo (length, shift);
            return true;
        }
    }

    if (hasAtMostOneModifier (key))
    {
        // Command with an arrow has already returned above, so Ctrl or Alt is what asks for a word
        // step here.
        const bool byWord = key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown();

        if (isKey (key, KeyPress::leftKey))
        {
            int target = caret - 1;
            if (byWord)
            {
                // At 0 there is no character before the caret: stay.
                target = 0;
                // The lookup uses the character before the caret, so a caret at a word's start
                // reaches the previous run. If that run spans 4 to 7, a caret at 7 goes to 4.
                // Without a layout the target stays 0.
                if (caret > 0)
                    if (const auto word = wordBoundaryAround (caret - 1))
                        target = word->getStart();
            }
            else if (! shift && ! selection.isEmpty())
            {
                // A plain arrow first collapses the selection to its edge on that side instead of
                // stepping one character from the caret.
                target = selection.getStart();
            }
            moveCaretTo (target, shift);
            return true;
        }

        if (isKey (key, KeyPress::rightKey))
        {
            int target = caret + 1;
            if (byWord)
            {
                target = length;
                // The larger of caret and run end is taken, so a step to the right cannot go
                // backwards. Without a boundary it goes to the end of the text.
                if (const auto word = wordBoundaryAround (caret))
                    target = juce::jmax (caret, word->getEnd());
            }
            else if (! shift && ! selection.isEmpty())
            {
                target = selection.getEnd();
            }
            moveCaretTo (target, shift);
            return true;
        }

        if (isKey (key, KeyPress::homeKey) || isKey (key, KeyPress::endKey))
        {
            moveCaretTo (isKey (key, KeyPress::homeKey) ? 0 : length, shift);
            return true;
        }
    }

    // With a single line there is nowhere to go up or down, so these keys jump to the ends.
    if ((modifierFlags (key) & ~kShift) == 0)
    {
        if (isKey (key, KeyPress::upKey) || isKey (key, KeyPress::pageUpKey))
        {
            moveCaretTo (0, shift);
            return true;
        }
        if (isKey (key, KeyPress::downKey) || isKey (key, KeyPress::pageDownKey))
        {
            moveCaretTo (length, shift);
            return true;
        }
    }

    return false;
}

bool LMXTextEditingModel::handleEditingKey (const juce::KeyPress& key)
{
    if (isCommandLetter (key, 'C') || (hasExactly (key, kCtrl) && isKey (key, KeyPress::insertKey)))
    {
        copySelection();
        return true;
    }

    // This must stay ahead of the plain Delete test below, which ignores Shift and would remove
    // the text without copying it.
    if (isCommandLetter (key, 'X') || (hasExactly (key, kShift) && isKey (key, KeyPress::deleteKey)))
    {
        copySelection();
        deleteSelection();
        return true;
    }

    if (isCommandLetter (key, 'V') || (hasExactly (key, kShift) && isKey (key, KeyPress::insertKey)))
    {
        pasteFromClipboard();
        return true;
    }

    if (hasAtMostOneModifier (key))
    {
        if (isKey (key, KeyPress::deleteKey))
        {
            deleteForward();
            return true;
        }
        if (isKey (key, KeyPress::backspaceKey))
        {
            deleteBackward();
            return true;
        }
    }

    if (isCommandLetter (key, 'A'))
    {
        selectAll();
        return true;
    }

    return false;
}

void LMXTextEditingModel::emitKeySignal (LMXSignals::Signal<void()>& signal)
{
    // Listeners run first, so the refresh that follows shows whatever they changed.
    signal.emit();
    updatePainterData();
    markDirty();
}

//==============================================================================
void LMXTextEditingModel::pressAt (int index, bool shiftDown)
{
    // A press would collapse the full selection that gainFocus made.
    if (selectAllOnFocus)
        return;

    moveCaretTo (index, shiftDown);
}

void LMXTextEditingModel::dragTo (int index)
{
    if (selectAllOnFocus)
        return;

    moveCaretTo (index, true);
}

void LMXTextEditingModel::releaseAt (int index, bool mouseMoved)
{
    if (selectAllOnFocus || mouseMoved)
        return;

    // Only the caret moves; the selection and its moving end stay as the press left them.
    caret = clampIndex (index);
    resetCaretBlink();
    rebuildParagraph();
    markDirty();
}

void LMXTextEditingModel::multiClickAt (int index, int numberOfClicks)
{
    if (numberOfClicks >= 3)
    {
        selectAll();
    }
    else if (numberOfClicks == 2)
    {
        // Without a word boundary, as when nothing is laid out, a double click falls back to
        // selecting everything.
        if (const auto word = wordBoundaryAround (index))
            selectWithCaretAtStart (*word);
        else
            selectAll();
    }
}

void LMXTextEditingModel::gainFocus()
{
    if (selectAllOnFocus)
    {
        dragMode = 0;
        caret = 0;
        // Anchoring at 0 and extending to the length leaves the caret at the end, the reverse of
        // selectAll.
        selection = { 0, 0 };
        updatePainterData();
        moveCaretTo (text.length(), true);
    }

    resetCaretBlink();
    rebuildParagraph();
    markNeedsUpdate();
}

void LMXTextEditingModel::loseFocus()
{
    dragMode = 0;
    // Caret 0 has to be set before the layout call, which then scrolls the text back.
    caret = 0;
    selection = { 0, 0 };
    updatePainterData();
    rebuildParagraph();
    markNeedsUpdate();
}

//==============================================================================
float LMXTextEditingModel::scrolledOriginX (float currentX, float caretX, float longestLine, float rightLimit) noexcept
{
    // With a right limit of 100, an origin of 7 and a caret distance of 120, the caret would sit
    // at 127; the new origin -20 puts it at exactly 100.
    if (currentX + caretX > rightLimit)
        return rightLimit - caretX;

    // From origin -20, a caret distance of 10 gives -10, left of the limit 7, so the origin
    // becomes -3.
    if (currentX + caretX < kLeftLimit)
        return kLeftLimit - caretX;

    // The caret is inside; when the text ends short of the right limit, pull its end back to
    // the limit, or to the start when it fits altogether.
    if (rightLimit > currentX + longestLine)
        return longestLine > rightLimit - kLeftLimit ? rightLimit - longestLine : kLeftLimit;

    // The text reaches the right limit or beyond and the caret is visible, so the scroll stays put
    // and the text does not jump on small moves.
    return currentX;
}
} // namespace juce
