/*
 * Runs a one-line text field on two threads. The message thread lays the text out, places caret,
 * selection and underlines, and publishes that geometry; the render thread paints the latest set.
 * A change of text has to go through rebuildParagraph(), which swaps in a new paragraph, works out
 * the scroll and then calls updatePainterData(); a change of caret, selection or underlines needs
 * only the latter. Mouse, key and focus callbacks turn their event into a call on the editing
 * model. Character indices are code points everywhere except at the paragraph's own calls, where
 * they are converted both ways.
 */
#include "gui/toolkit/LMXTextEditor.h"

#include "gui/toolkit/LMXCallbackGuard.h"
#include "gui/toolkit/LMXParagraph.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRRect.h"
#include "platform/skia/effects/SkBlurMask.h"
#include "platform/skia/paragraph/Paragraph.h"

#include <cmath>

namespace juce
{
namespace
{
    namespace tl = skia::textlayout;

    // The paragraph engine counts UTF-16 code units; the field counts code points.
    unsigned toUtf16 (const juce::String& text, int codePoints)
    {
        // Code points above U+FFFF take a surrogate pair: for an "a", an emoji and a "b", 2 code
        // points give 1 + 2 = 3 units. A count past the end stops at the text's full length, and a
        // negative one gives 0.
        unsigned units = 0;
        auto p = text.getCharPointer();
        for (int i = 0; i < codePoints && ! p.isEmpty(); ++i)
            units += p.getAndAdvance() > 0xFFFF ? 2u : 1u;
        return units;
    }

    int toCodePoints (const juce::String& text, int64_t utf16Units)
    {
        // An offset inside a surrogate pair rounds down to the character's start. For an "a", an
        // emoji and a "b", 2 units give 1 code point and 3 units give 2. Offsets past the end give
        // the text's length.
        int codePoints = 0;
        int64_t units = 0;
        auto p = text.getCharPointer();
        while (! p.isEmpty())
        {
            const int64_t width = *p > 0xFFFF ? 2 : 1;
            if (units + width > utf16Units)
                break;
            units += width;
            ++p;
            ++codePoints;
        }
        return codePoints;
    }

    SkPaint antialiased (SkColor colour)
    {
        SkPaint paint;
        paint.setAntiAlias (true);
        paint.setColor (colour);
        return paint;
    }

    constexpr float kDisplayTextSize = 14.5f;
    constexpr float kTextTop = 3.0f;
    // Laid out this wide, the single line never wraps.
    constexpr float kLayoutWidth = 10000.0f;
    constexpr float kCaretWidth = 2.0f;
    // Added once per painted frame rather than per unit of time, so the blink's speed follows the
    // frame rate.
    constexpr float kBlinkStep = 1.0f / 66.0f;
} // namespace

//==============================================================================
LMXTextEditor::Painter::Painter (LMXSkiaComponent::Scaffold* componentScaffold)
    : LMXSkiaComponent::PainterBase (0, componentScaffold)
{
}

LMXTextEditor::Painter::~Painter() = default;

// Paints from back to front: background, shade, outline, then text, selection, underlines and
// caret inside the clip. Moving a step changes what covers what.
void LMXTextEditor::Painter::paint (SkCanvas* canvas)
{
    const Data& d = data.read();
    const bool focused = scaffold->node.focusRelation == 1;

    // Pulled in by 1 unit because strokes are centred on their path: the focused outline, 2 units
    // wide, then reaches exactly to the edge of the box.
    const auto frame = SkRRect::MakeRectXY (
        SkRect::MakeLTRB (d.box.left() + 1.0f, d.box.top() + 1.0f, d.box.right() - 1.0f, d.box.bottom() - 1.0f), 2.0f,
        2.0f);

    canvas->drawRRect (frame, antialiased (scaffold->findColour (juce::TextEditor::backgroundColourId)));

    // A soft dark edge under the outline sets the field into the panel.
    auto shade = antialiased (SkColorSetARGB (0xBF, 0, 0, 0));
    shade.setStyle (SkPaint::kStroke_Style);
    // Width 0 is Skia's hairline, one pixel at any scale; the blur alone gives the shade its
    // spread.
    shade.setStrokeWidth (0.0f);
    shade.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (2.0f)));
    canvas->drawRRect (frame, shade);

    auto outline = antialiased (scaffold->findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                                              : juce::TextEditor::outlineColourId));
    outline.setStyle (SkPaint::kStroke_Style);
    outline.setStrokeWidth (focused ? 2.0f : 1.0f);
    canvas->drawRRect (frame, outline);

    // The paragraph is laid out far wider than the field and shifted sideways by the scroll, so
    // without this clip long text would run over the neighbouring widgets. The restore() at the
    // end must stay paired with this save().
    canvas->save();
    canvas->clipRRect (frame, true);

    // Loaded once into a local, so the checks and the drawing concern the same paragraph even when
    // the message thread stores a new one in between.
    if (const auto shown = paragraph.load(); shown != nullptr && ! shown->empty && shown->isLaidOut() && shown->paragraph != nullptr)
        shown->paragraph->paint (canvas, d.textOrigin.x(), d.textOrigin.y());

    // Drawn after the text and therefore over it: the highlight colour has to be translucent for
    // the selected characters to stay readable.
    if (d.selection.width() > 0.0f && d.selection.height() > 0.0f)
        canvas->drawRect (d.selection, antialiased (scaffold->findColour (juce::TextEditor::highlightColourId)));

    const auto textColour = scaffold->findColour (juce::TextEditor::textColourId);
    if (! d.underline.isEmpty())
        canvas->drawPath (d.underline, antialiased (textColour));

    if (focused && d.showCaret)
    {
        // exchange() uses the request up, so one reset restarts the cycle once. This is reached
        // only while the field is focused and may show a caret; a request made at another time
        // waits until then.
        if (resetCaretBlink.exchange (false))
            caretBlinkPhase = 0.0f;
        else
            caretBlinkPhase = std::fmod (caretBlinkPhase + kBlinkStep, 1.0f);

        const auto caretColour = caretBlinkPhase > 0.5f ? SkColorSetA (textColour, 0) : textColour;
        canvas->drawRect (d.caret, antialiased (caretColour));
    }

    canvas->restore();
}

//==============================================================================
LMXTextEditor::LMXTextEditor()
    : style (1, 0xFFFFFFFFu, 0, 0xFF111111u, 0, 11.0f),
      painter (std::make_shared<Painter> (scaffold.get()))
{
    setMouseCursor (MouseCursor::IBeamCursor);
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    setMouseClickGrabsKeyboardFocus (true);

    // Published before setPainter() hands the painter over, so that the default geometry is in
    // place ahead of the first paint.
    painter->data.publish();
    setPainter (painter);

    // Makes the first update() do its work even when it is neither forced nor focused.
    needsUpdate.store (true);
}

LMXTextEditor::~LMXTextEditor() = default;

void LMXTextEditor::setText (const juce::String& newText)
{
    // The text has to be replaced first, since rebuildParagraph() reads it back through getText().
    replaceText (newText);
    rebuildParagraph();
    scaffold->markDirty();
}

void LMXTextEditor::setPlaceholder (const juce::String& text, uint32_t colourARGB)
{
    // Both values are stored before the rebuild, which reads them when the field is empty. With
    // text in the field the layout comes out unchanged.
    placeholder = text;
    placeholderColour = colourARGB;
    rebuildParagraph();
    scaffold->markDirty();
}

//==============================================================================
void LMXTextEditor::rebuildParagraph()
{
    // `displayed` and `paragraph` must change together: every index conversion walks this string
    // to find offsets in that layout.
    displayed = getText();
    uint32_t colour = scaffold->findColour (juce::TextEditor::textColourId);

    // Focused or not: a dialog opens with the caret in its empty field, and the placeholder
    // still says what to type there.
    if (displayed.isEmpty() && placeholder.isNotEmpty())
    {
        displayed = placeholder;
        colour = placeholderColour;
    }

    // The display size is fixed; an owner's style only chooses the face.
    auto displayStyle = style;
    displayStyle.colour = colour;
    displayStyle.size = kDisplayTextSize;
    displayStyle.font.setSize (kDisplayTextSize);

    // A new object each time instead of refilling the old one, which the render thread may be
    // painting at this moment.
    auto next = std::make_shared<LMXParagraph>();
    next->reset (false);
    next->addText (displayed.toStdString(), displayStyle);
    next->layout (kLayoutWidth);

    // The field keeps its own reference for measuring. It has to be taken before the move below,
    // which leaves `next` empty.
    paragraph = next;
    painter->paragraph.store (std::move (next));

    // True only when the text and the placeholder are both empty; any earlier scroll is dropped.
    if (displayed.isEmpty())
    {
        textOrigin = { kLeftLimit, kTextTop };
    }
    else
    {
        // The right limit is in component units: a field 200 wide with an inset of 2 gives 196
        // less kLeftLimit. This step must follow the paragraph swap, because caretX() measures the
        // new layout. For a placeholder caretX() is 0.
        const float rightLimit = static_cast<float> (getWidth() - 2 * inset) - kLeftLimit;
        const float longest = paragraph->paragraph != nullptr ? paragraph->paragraph->getLongestLine() : 0.0f;
        textOrigin = { scrolledOriginX (textOrigin.x, caretX(), longest, rightLimit), kTextTop };
    }

    updatePainterData();
}

// Writes every field of the staged set, so nothing from an earlier publish is left over. Layout
// and scroll are only read here, and the repaint is requested separately by marking the Scaffold
// dirty.
void LMXTextEditor::updatePainterData()
{
    auto staged = painter->data.scopedPublish();
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const float frameInset = static_cast<float> (inset);
    const float ox = textOrigin.x;
    const float oy = textOrigin.y;

    staged->showCaret = ! readOnly && getSelection().isEmpty();
    staged->textOrigin = { ox, oy };
    staged->box = SkRect::MakeLTRB (frameInset, frameInset, width - frameInset, height - frameInset);

    const float x = caretX();
    // With a height of 24, an inset of 2 and an origin y of 3, the caret runs from 5 to 19.
    // getCaretRectangleForCharIndex() works out the same rectangle for input methods, so change
    // both together.
    staged->caret = SkRect::MakeLTRB (x + ox, frameInset + oy, x + ox + kCaretWidth, height - frameInset - 6.0f + oy);

    // Cleared first because it is filled only if the range has a text box. The underline path
    // below is reset for the same reason.
    staged->selection = SkRect::MakeEmpty();
    if (const auto box = firstTextBox (getSelection()))
        staged->selection = box->makeOffset (ox, oy);

    staged->underline.reset();
    // Each range gives a strip 2 units high along the bottom of its first text box; ranges without
    // a box are skipped.
    for (const auto& range : underlines)
        if (const auto box = firstTextBox (range))
            staged->underline.addRect (SkRect::MakeLTRB (box->left(), box->bottom() - 2.0f, box->right(), box->bottom())
                                           .makeOffset (ox, oy));
}

void LMXTextEditor::markDirty()
{
    scaffold->markDirty();
}

// Only raises a flag that the next update() takes, so several marks in between cost one publish.
// It does not lay the text out again.
void LMXTextEditor::markNeedsUpdate()
{
    needsUpdate.store (true);
}

// Leaves a request instead of touching the phase, which paint() alone writes.
void LMXTextEditor::resetCaretBlink()
{
    painter->resetCaretBlink.store (true);
}

std::optional<juce::Range<int>> LMXTextEditor::wordBoundaryAround (int index) const
{
    // The placeholder's words are no text to select.
    if (paragraph == nullptr || paragraph->paragraph == nullptr || displayed.isEmpty() || getText().isEmpty())
        return std::nullopt;

    // A negative index counts as 0 and one past the end as the text's length. The paragraph
    // answers in UTF-16 units, so both ends are converted back to code points.
    const auto words = paragraph->paragraph->getWordBoundary (toUtf16 (displayed, juce::jmax (0, index)));
    return juce::Range<int> (toCodePoints (displayed, static_cast<int64_t> (words.start)),
                             toCodePoints (displayed, static_cast<int64_t> (words.end)));
}

// The result leaves the scroll out, and callers add textOrigin.x themselves. It has to, because
// rebuildParagraph() derives the scroll from it.
float LMXTextEditor::caretX() const
{
    // setText() leaves the caret where it was, so it can lie past the end of a shorter text; it is
    // then measured at the end. A caret at 3 is measured by the box of characters 2 to 3.
    const int caret = juce::jmin (getCaret(), displayed.length());
    if (caret <= 0)
        return 0.0f;

    if (const auto box = firstTextBox ({ caret - 1, caret }))
        return box->right();
    return 0.0f;
}

// The range is in code points and the box excludes the scroll. Gives nothing when the paragraph
// returns no box or when the field is empty, so a placeholder is never measured as if it were
// text.
std::optional<SkRect> LMXTextEditor::firstTextBox (juce::Range<int> range) const
{
    if (paragraph == nullptr || paragraph->paragraph == nullptr || displayed.isEmpty() || getText().isEmpty())
        return std::nullopt;

    const auto boxes = paragraph->paragraph->getRectsForRange (toUtf16 (displayed, range.getStart()),
                                                               toUtf16 (displayed, range.getEnd()),
                                                               tl::RectHeightStyle::kTight,
                                                               tl::RectWidthStyle::kTight);
    if (boxes.empty())
        return std::nullopt;
    return boxes.front().rect;
}

// Rounded to whole units because the mouse shares its hit test with the system's text input, which
// passes integer points.
int LMXTextEditor::indexAt (juce::Point<float> position) const
{
    return getCharIndexForPoint (position.roundToInt());
}

//==============================================================================
juce::PopupMenu LMXTextEditor::createContextMenu()
{
    // Built anew for each showing, so the enabled items match `readOnly` and the selection at that
    // moment.
    juce::PopupMenu menu;
    menu.addItem (cutItemId, "Cut", ! readOnly);
    menu.addItem (copyItemId, "Copy", ! getSelection().isEmpty());
    menu.addItem (pasteItemId, "Paste", ! readOnly);
    menu.addItem (deleteItemId, "Delete", ! readOnly);
    menu.addSeparator();
    menu.addItem (selectAllItemId, "Select All", true);
    return menu;
}

void LMXTextEditor::contextMenuFinished (int result)
{
    switch (result)
    {
        case cutItemId:
            // Copied before deleting, since the deletion removes the text that is to be copied.
            copySelection();
            deleteSelection();
            break;
        case copyItemId:
            copySelection();
            break;
        case pasteItemId:
            pasteFromClipboard();
            break;
        case deleteItemId:
            deleteSelection();
            break;
        case selectAllItemId:
            selectAll();
            break;
        default:
            break;
    }
}

void LMXTextEditor::showContextMenu (const MouseEvent& event)
{
    juce::PopupMenu::dismissAllActiveMenus();

    // The order counts: withTargetComponent() also sets the target area to the component's bounds,
    // and the empty rectangle at the pointer then replaces it, so the menu opens at the click.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (juce::Rectangle<int> (event.getScreenPosition(), event.getScreenPosition()))
                             .withItemThatMustBeVisible (0)
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (22);

    // The menu is asynchronous and may outlive the field; the SafePointer turns null when the
    // field is deleted. A result of 0 means the menu was dismissed without a choice.
    createContextMenu().showMenuAsync (options, [safeThis = Component::SafePointer<LMXTextEditor> (this)] (int result) {
        if (result > 0 && safeThis != nullptr)
            runGuarded ([&] { safeThis->contextMenuFinished (result); });
    });
}

//==============================================================================
void LMXTextEditor::mouseDown (const MouseEvent& event)
{
    // With this flag set, presses, drags and releases are ignored and a right click opens no menu;
    // double clicks and keys still get through.
    if (selectAllOnFocus)
        return;

    runGuarded ([&] {
        if (event.mods.isPopupMenu())
            showContextMenu (event);
        else
            pressAt (indexAt (event.position), event.mods.isShiftDown());
    });
}

void LMXTextEditor::mouseDrag (const MouseEvent& event)
{
    // A popup press never reached pressAt(), so its drag and its release must not reach the model
    // either.
    if (selectAllOnFocus || event.mods.isPopupMenu())
        return;

    runGuarded ([&] { dragTo (indexAt (event.position)); });
}

void LMXTextEditor::mouseUp (const MouseEvent& event)
{
    if (selectAllOnFocus || event.mods.isPopupMenu())
        return;

    runGuarded ([&] { releaseAt (indexAt (event.position), event.mouseWasDraggedSinceMouseDown()); });
}

void LMXTextEditor::mouseDoubleClick (const MouseEvent& event)
{
    // The click count is passed on because JUCE makes this call for a third click as well.
    runGuarded ([&] { multiClickAt (indexAt (event.position), event.getNumberOfClicks()); });
}

bool LMXTextEditor::keyPressed (const KeyPress& key)
{
    // Starts as false, so the key counts as unhandled unless handleKey() says otherwise.
    bool used = false;
    runGuarded ([&] { used = handleKey (key); });
    return used;
}

void LMXTextEditor::focusGained (FocusChangeType)
{
    runGuarded ([&] { gainFocus(); });
}

void LMXTextEditor::focusLost (FocusChangeType)
{
    // Cleared ahead of loseFocus(), so that geometry published from there on carries no
    // composition underlines.
    underlines.clear();
    runGuarded ([&] { loseFocus(); });
}

bool LMXTextEditor::update (bool force)
{
    // The exchange stands first on purpose: behind `force` or the focus test it could be skipped
    // by short-circuiting, and the pending flag would cause a further update later.
    const bool result = needsUpdate.exchange (false) || force || hasKeyboardFocus (false);
    if (result)
    {
        updatePainterData();
        scaffold->markDirty();
    }
    return result;
}

//==============================================================================
int LMXTextEditor::getTotalNumChars() const
{
    return getLength();
}

int LMXTextEditor::getCaretPosition() const
{
    return getCaret();
}

bool LMXTextEditor::isTextInputActive() const
{
    return ! readOnly && isEnabled();
}

juce::Range<int> LMXTextEditor::getHighlightedRegion() const
{
    return getSelection();
}

void LMXTextEditor::setHighlightedRegion (const juce::Range<int>& range)
{
    // Qualified because the plain name would find this override again and recurse without end;
    // insertTextAtCaret() does the same.
    LMXTextEditingModel::setHighlightedRegion (range);
}

void LMXTextEditor::setTemporaryUnderlining (const juce::Array<juce::Range<int>>& ranges)
{
    // Replaces the whole list, so an empty array removes the underlines. They do not affect the
    // layout, so publishing is enough.
    underlines = ranges;
    updatePainterData();
    scaffold->markDirty();
}

juce::String LMXTextEditor::getTextInRange (const juce::Range<int>& range) const
{
    // substring() counts code points, as the field's ranges do, and cuts off what lies past the
    // end.
    return getText().substring (range.getStart(), range.getEnd());
}

void LMXTextEditor::insertTextAtCaret (const juce::String& textToInsert)
{
    LMXTextEditingModel::insertTextAtCaret (textToInsert);
}

juce::Rectangle<int> LMXTextEditor::getCaretRectangleForCharIndex (int) const
{
    // Input methods place their window at the caret, whichever index they ask for.
    return juce::Rectangle<float> (caretX() + textOrigin.x, static_cast<float> (inset) + textOrigin.y, kCaretWidth,
                                   static_cast<float> (getHeight() - 2 * inset - 6))
        .toNearestInt();
}

// An empty field gives 0, so a click on the placeholder lands at the start.
int LMXTextEditor::getCharIndexForPoint (juce::Point<int> point) const
{
    if (paragraph == nullptr || paragraph->paragraph == nullptr || displayed.isEmpty() || getText().isEmpty())
        return 0;

    // The text is drawn at the origin, so the point is measured from there: the character
    // under the pointer is the one drawn under it.
    const auto position = paragraph->paragraph->getGlyphPositionAtCoordinate (
        static_cast<float> (point.x) - textOrigin.x, static_cast<float> (point.y) - textOrigin.y);
    // The offset comes from the laid-out string; the limit keeps the index valid should the
    // model's text already be shorter.
    return juce::jlimit (0, getLength(), toCodePoints (displayed, position.position));
}

// Holds one rectangle at most, in component units with the scroll included, and is empty when the
// range has no text box.
juce::RectangleList<int> LMXTextEditor::getTextBounds (juce::Range<int> textRange) const
{
    juce::RectangleList<int> result;
    if (const auto box = firstTextBox (textRange))
        result.add (juce::Rectangle<float>::leftTopRightBottom (box->left() + textOrigin.x, box->top() + textOrigin.y,
                                                                box->right() + textOrigin.x, box->bottom() + textOrigin.y)
                        .toNearestInt());
    return result;
}
} // namespace juce
