#pragma once

#include "gui/toolkit/LMXAtomicSharedPtr.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXTextEditingModel.h"
#include "gui/toolkit/LMXTextStyle.h"
#include "gui/toolkit/QVRDataMover.h"
#include "util/LMXSignals.h"

#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkPoint.h"
#include "platform/skia/core/SkRect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class SkCanvas;

namespace juce
{
class LMXParagraph;

/** The toolkit's single-line text field, drawn by its painter like every other widget.

    It keeps its own text, caret and selection (`LMXTextEditingModel`), lays the text out as an
    `LMXParagraph` that never wraps and scrolls it sideways so the caret stays in view, handles
    keys, the mouse, the clipboard and a small context menu, and takes the system's text input
    (composed input from input methods included) as a `juce::TextInputTarget`.

    While the field is empty it shows its placeholder, also while focused. It blinks its caret
    while focused, so it republishes every frame then.

    Made with `std::make_shared`; owners set the style, the flags (`readOnly`,
    `consumesReturnAndEscape`, `selectAllOnFocus`), the placeholder and the text before
    showing it, and listen to `textChanged`, `escapeKeyPressed` and `returnKeyPressed`.

    Threads: message thread, except `Painter::paint` (render thread).
*/
class LMXTextEditor : public LMXComponent,
                      public juce::TextInputTarget,
                      public LMXSignals::Trackable,
                      public LMXTextEditingModel
{
public:
    /** Draws the field on the render thread. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        /** The geometry the painter needs, in component units. */
        struct Data
        {
            /** Not read-only and nothing selected. */
            bool showCaret = true;
            /** Where the paragraph's top-left goes; its x is the horizontal scroll. */
            SkPoint textOrigin { 0.0f, 0.0f };
            /** The field's frame: the component inset on every side. */
            SkRect box = SkRect::MakeEmpty();
            SkRect caret = SkRect::MakeEmpty();
            /** The selection's first text box; empty without a selection. */
            SkRect selection = SkRect::MakeEmpty();
            /** Lines under the text an input method is composing. */
            SkPath underline;
        };

        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        /** Render thread. */
        void paint (SkCanvas* canvas) override;

        /** The caret's place in its blink cycle (66 frames: 33 shown, 33 hidden). Render
            thread only. */
        float caretBlinkPhase = 0.0f;
        /** Set by the field after a caret move or an edit: the caret shows at once. */
        std::atomic<bool> resetCaretBlink { false };
        /** Geometry from the message thread. */
        QVRDataMover<Data> data;
        /** The laid-out text last handed over; replaced whole. */
        LMXAtomicSharedPtr<LMXParagraph> paragraph;
    };

    //==============================================================================
    LMXTextEditor();
    ~LMXTextEditor() override;

    /** Replaces the text and lays it out; caret and selection stay where they are (owners
        follow with a caret move). */
    void setText (const juce::String& newText);

    /** The text shown in its colour while the field is empty. */
    void setPlaceholder (const juce::String& text, uint32_t colourARGB);
    const juce::String& getPlaceholder() const noexcept { return placeholder; }

    /** The text's face; its size and colour do not reach the display (always 14.5 units, in
        the look-and-feel's text colour). */
    LMXTextStyle style;

    /** Units between the component's edge and the field's frame. */
    int inset = 2;

    /** Where the paragraph's top-left is drawn; its x is the horizontal scroll. */
    juce::Point<float> getTextOrigin() const noexcept { return textOrigin; }

    /** The laid-out display text (or placeholder). */
    std::shared_ptr<LMXParagraph> getParagraph() const noexcept { return paragraph; }

    //==============================================================================
    /** The context menu's items for the current state (ids: 4099 Cut, 4100 Copy, 4101 Paste,
        4098 Delete, 4102 Select All). */
    juce::PopupMenu createContextMenu();

    /** Runs the context menu's chosen item; 0 or below does nothing. */
    void contextMenuFinished (int result);

    enum MenuItemIds
    {
        deleteItemId = 4098,
        cutItemId = 4099,
        copyItemId = 4100,
        pasteItemId = 4101,
        selectAllItemId = 4102
    };

    //==============================================================================
    void mouseDown (const MouseEvent& event) override;
    void mouseDrag (const MouseEvent& event) override;
    void mouseUp (const MouseEvent& event) override;
    void mouseDoubleClick (const MouseEvent& event) override;
    bool keyPressed (const KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    /** Republishes and marks the Scaffold dirty after a change, when forced, and on every
        frame while focused (for the caret's blink). */
    bool update (bool force) override;

    //==============================================================================
    int getTotalNumChars() const override;
    int getCaretPosition() const override;
    bool isTextInputActive() const override;
    juce::Range<int> getHighlightedRegion() const override;
    void setHighlightedRegion (const juce::Range<int>& range) override;
    void setTemporaryUnderlining (const juce::Array<juce::Range<int>>& ranges) override;
    juce::String getTextInRange (const juce::Range<int>& range) const override;
    void insertTextAtCaret (const juce::String& textToInsert) override;
    juce::Rectangle<int> getCaretRectangleForCharIndex (int characterIndex) const override;
    int getCharIndexForPoint (juce::Point<int> point) const override;
    juce::RectangleList<int> getTextBounds (juce::Range<int> textRange) const override;

    /** Made in the constructor and registered as the component's painter. */
    const std::shared_ptr<Painter> painter;

protected:
    void rebuildParagraph() override;
    void updatePainterData() override;
    void markDirty() override;
    void markNeedsUpdate() override;
    void resetCaretBlink() override;
    std::optional<juce::Range<int>> wordBoundaryAround (int index) const override;

private:
    /** The right edge of the character before the caret, from the text's start; 0 at the
        start or without laid-out text. */
    float caretX() const;
    /** The first text box of a range of characters, from the text's start. */
    std::optional<SkRect> firstTextBox (juce::Range<int> range) const;
    int indexAt (juce::Point<float> position) const;
    void showContextMenu (const MouseEvent& event);

    std::shared_ptr<LMXParagraph> paragraph;
    juce::Point<float> textOrigin { kLeftLimit, 3.0f };
    juce::Array<juce::Range<int>> underlines;
    std::atomic<bool> needsUpdate { false };
    juce::String placeholder;
    uint32_t placeholderColour = 0;
    /** The text that `paragraph` shows (the text or the placeholder). */
    juce::String displayed;

    JUCE_DECLARE_NON_COPYABLE (LMXTextEditor)
};
} // namespace juce
