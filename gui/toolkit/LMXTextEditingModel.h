#pragma once

#include "gui/toolkit/LMXClipboard.h"
#include "util/LMXSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace juce
{
/** The editing state of a single-line text field: its text, caret and selection, and every
    edit that keys, the mouse, focus changes and the context menu make to them.

    The text field (`LMXTextEditor`) derives from this class and supplies what needs its
    laid-out text: it rebuilds and hands over the paragraph when told to, and answers word
    boundaries. Keeping the editing rules here, apart from drawing, lets them run (and be
    checked) on their own.

    All indices count Unicode code points, as `juce::String` does. Keys are read as JUCE gives
    them; "Command" is `ModifierKeys::commandModifier`, which is Ctrl on Linux and Windows.

    Message thread only. Not copyable.
*/
class LMXTextEditingModel
{
public:
    LMXTextEditingModel();
    virtual ~LMXTextEditingModel();

    LMXTextEditingModel (const LMXTextEditingModel&) = delete;
    LMXTextEditingModel& operator= (const LMXTextEditingModel&) = delete;

    //==============================================================================
    /** Emitted after every insertion or deletion, also an empty one. */
    LMXSignals::Signal<void()> textChanged;
    /** Emitted for the Escape key (not on a read-only field). */
    LMXSignals::Signal<void()> escapeKeyPressed;
    /** Emitted for the Return key without modifiers (not on a read-only field). */
    LMXSignals::Signal<void()> returnKeyPressed;

    /** The user cannot change the text; selecting and copying still work. */
    bool readOnly = false;
    /** Return and Escape report themselves as used, so the parent does not see them. */
    bool consumesReturnAndEscape = true;
    /** Gaining focus selects everything, and presses, drags and releases are ignored. */
    bool selectAllOnFocus = false;

    //==============================================================================
    /** The clipboard that cut, copy and paste use; the desktop's unless replaced. */
    void setClipboard (std::shared_ptr<LMXClipboard> clipboard);

    /** Replaces the check for the one host in which Command+V is refused when the text
        already ends with the clipboard's text (or the clipboard is empty), because there one
        paste would otherwise land twice. The default asks JUCE's `PluginHostType`. */
    void setHostPastesItself (std::function<bool()> check);

    //==============================================================================
    const juce::String& getText() const noexcept { return text; }
    int getLength() const noexcept { return text.length(); }
    int getCaret() const noexcept { return caret; }
    juce::Range<int> getSelection() const noexcept { return selection; }

    /** 0 none, 1 the caret moves the selection start, 2 it moves the selection end. */
    int getDragMode() const noexcept { return dragMode; }

    //==============================================================================
    /** Moves the caret (clamped to the text), collapsing the selection at it, or, with
        extend, growing or shrinking the selection from its far end. */
    void moveCaretTo (int index, bool extendSelection);

    /** Replaces the selection (or inserts at the caret) with the text and emits
        `textChanged`. Works on a read-only field too: input methods only send text while the
        field accepts it. */
    void insertTextAtCaret (const juce::String& newText);

    /** Removes the selected text (an empty removal still emits `textChanged`); not when
        read-only. */
    void deleteSelection();
    /** Removes the selection, or the character before the caret. */
    void deleteBackward();
    /** Removes the selection, or the character after the caret. */
    void deleteForward();
    /** Puts the selected text on the clipboard; an empty selection leaves it alone. */
    void copySelection();
    /** Inserts the clipboard's text without white space at its ends; nothing when that is
        empty or the field is read-only. */
    void pasteFromClipboard();
    /** Selects everything, caret at 0. */
    void selectAll();
    /** Selects the range with the caret at its end, as input methods ask. */
    void setHighlightedRegion (const juce::Range<int>& range);

    //==============================================================================
    /** Handles a key; returns whether it was used. */
    bool handleKey (const juce::KeyPress& key);

    /** A plain (not popup-menu) press at a character index. */
    void pressAt (int index, bool shiftDown);
    /** A drag (not a popup-menu drag) to a character index. */
    void dragTo (int index);
    /** A release of a plain press; `mouseMoved` tells whether the pointer moved since the
        press. */
    void releaseAt (int index, bool mouseMoved);
    /** A click of the given count; two selects the word under the pointer, three or more
        select everything. */
    void multiClickAt (int index, int numberOfClicks);

    /** The field gained keyboard focus. */
    void gainFocus();
    /** The field lost keyboard focus: the selection collapses at 0 and the text scrolls back
        to its start. */
    void loseFocus();

    //==============================================================================
    /** The horizontal scroll of the text: the x at which the text starts, so that the caret
        stays between `kLeftLimit` and `rightLimit` and the text's end does not pull away from
        the right limit needlessly. `caretX` is the caret's distance from the text's start,
        `longestLine` the text's width. */
    static float scrolledOriginX (float currentX, float caretX, float longestLine, float rightLimit) noexcept;

    /** Where the text starts when nothing is scrolled (and the left limit of the caret). */
    static constexpr float kLeftLimit = 7.0f;

protected:
    /** Replaces the text; caret and selection are left as they are. */
    void replaceText (const juce::String& newText);

    /** Lays the text (or the placeholder) out again and recomputes the scroll. */
    virtual void rebuildParagraph() {}
    /** Hands the caret, selection and frame geometry to the painter. */
    virtual void updatePainterData() {}
    /** The field must be painted again. */
    virtual void markDirty() {}
    /** The next `update` must republish. */
    virtual void markNeedsUpdate() {}
    /** The caret starts a new blink, visible. */
    virtual void resetCaretBlink() {}
    /** The word (or run of spaces or punctuation) around an index, from the laid-out text;
        nothing when there is no laid-out text. */
    virtual std::optional<juce::Range<int>> wordBoundaryAround (int /*index*/) const { return std::nullopt; }

private:
    int clampIndex (int index) const noexcept { return juce::jlimit (0, text.length(), index); }
    void selectWithCaretAtStart (juce::Range<int> range);
    void emitKeySignal (LMXSignals::Signal<void()>& signal);
    bool handleMovementKey (const juce::KeyPress& key);
    bool handleEditingKey (const juce::KeyPress& key);

    std::shared_ptr<LMXClipboard> clipboard;
    std::function<bool()> hostPastesItself;

    int caret = 0;
    juce::Range<int> selection;
    int dragMode = 0;
    juce::String text;
};
} // namespace juce
