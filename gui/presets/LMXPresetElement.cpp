/*
 * Shapes a preset's name and note into a paragraph, draws it as a list row and reports the mouse
 * on it. The message thread lays the text out in layoutForWidth, which caches the height by width,
 * and hands the paragraph to the painter through an atomic pointer. The painter learns whether its
 * row is current or the favourite by comparing three atomic indices, which the controller's
 * signals keep up to date. Dropping the layout clears the cache, so the next layout pass shapes
 * the text again.
 */
#include "gui/presets/LMXPresetElement.h"

#include <algorithm>

#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMXParagraph.h"
#include "gui/toolkit/LMXTextStyle.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/paragraph/Paragraph.h"

namespace juce
{
namespace
{
    constexpr uint32_t kOutline = 0xFF111111u;
    constexpr float kTextSize = 14.0f;

    // The old alpha is replaced, not scaled: 0xFFFFFFFF with 0x80 becomes 0x80FFFFFF.
    uint32_t withAlpha (uint32_t argb, uint32_t alpha) noexcept { return (argb & 0x00FFFFFFu) | (alpha << 24); }

    // Without a current preset the result is -1, which matches no row of the list.
    int32_t currentIndexOf (const LMXPresetController& controller) noexcept
    {
        const auto current = controller.getCurrentPreset();
        return current.isValid() ? static_cast<int32_t> (current.value) : -1;
    }
}

//==============================================================================
LMXPresetElement::Painter::Painter (LMXSkiaComponent::Scaffold* s) : PainterBase (0, s) {}

LMXPresetElement::Painter::~Painter() = default;

void LMXPresetElement::Painter::paint (SkCanvas* canvas)
{
    const auto& bounds = scaffold->node.bounds;
    const auto w = static_cast<float> (bounds.getWidth()), h = static_cast<float> (bounds.getHeight());
    const auto index = presetIndex.load();

    if (currentIndex.load() == index)
    {
        const auto selection = scaffold->findColour (selectionColourId);
        SkPaint fill;
        fill.setColor (selection);
        canvas->drawRect (SkRect::MakeWH (w, h), fill);

        // The bar: the selection's own hue at 5/6 brightness, opaque.
        const auto darker = [selection] (int shift) {
            // Each channel is cut to a whole number and shifted back to its place: 0xFF gives
            // 212.49, so 212 or 0xD4. The selection's alpha is left out, and the bar gets full
            // alpha instead.
            return static_cast<uint32_t> (static_cast<float> ((selection >> shift) & 0xFFu) * 0.8333333f) << shift;
        };
        SkPaint bar;
        bar.setColor (0xFF000000u | darker (16) | darker (8) | darker (0));
        canvas->drawRect (SkRect::MakeWH (4.0f, h), bar);
    }

    if (favoriteIndex.load() == index)
        drawPlainText (*canvas, "\xEE\xA4\x87", scaffold->findColour (mainTextColourId), { 4.0f, 0.0f }, { kTextLeft, 20.0f },
                       18.0f); // U+E907

    // Loaded once, so the checks and the drawing use the same paragraph even if the message thread
    // replaces it in between.
    const auto text = paragraph.load();
    if (text != nullptr && ! text->empty && text->isLaidOut() && text->paragraph != nullptr)
        text->paragraph->paint (canvas, kTextLeft, kTextTop);
}

//==============================================================================
LMXPresetElement::LMXPresetElement (std::shared_ptr<LMXPresetController> presetController, LMXPresetRecord presetRecord,
                                    int32_t index)
    : painter (std::make_shared<Painter> (scaffold.get())),
      controller (std::move (presetController)),
      record (std::move (presetRecord)),
      presetIndex (index)
{
    jassert (controller != nullptr);
    setOpaque (true);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);

    // The painter gets its indices before it is installed, so its first paint already shows the
    // right state.
    painter->presetIndex.store (presetIndex);
    painter->favoriteIndex.store (static_cast<int32_t> (controller->getFavoriteIndex()));
    const auto current = currentIndexOf (*controller);
    painter->currentIndex.store (current);
    setPainter (painter);

    currentAndModified = presetIndex == current && controller->isPresetModified();

    controller->modifiedChanged.connect (this, &LMXPresetElement::onModifiedChanged);
    controller->currentIndexChanged.connect (this, &LMXPresetElement::setCurrentIndex);
    controller->favoriteChanged.connect (this, &LMXPresetElement::onFavoriteChanged);
}

LMXPresetElement::~LMXPresetElement() = default;

std::shared_ptr<LMXParagraph> LMXPresetElement::makeParagraph (const LMXPresetRecord& presetRecord, uint32_t textColour)
{
    auto paragraph = std::make_shared<LMXParagraph>();
    paragraph->reset (false);
    paragraph->addText (presetRecord.name.toStdString(), LMXTextStyle (LMXFontIds::textRegular, textColour, 0, kOutline, 0, kTextSize));

    if (presetRecord.note.isNotEmpty())
    {
        // Thin space, en dash, thin space: a quiet separator before the note.
        paragraph->addText ("\xE2\x80\x89\xE2\x80\x93\xE2\x80\x89",
                            LMXTextStyle (LMXFontIds::textItalic, withAlpha (textColour, 0x40), 1, kOutline, 0, kTextSize));
        paragraph->addText (presetRecord.note.toStdString(),
                            LMXTextStyle (LMXFontIds::textItalic, withAlpha (textColour, 0x80), 0, kOutline, 0, kTextSize));
    }

    return paragraph;
}

int LMXPresetElement::layoutForWidth (int width)
{
    if (width != cachedWidth)
    {
        auto paragraph = makeParagraph (record, scaffold->findColour (mainTextColourId));

        // The text keeps clear of the star on the left and of the list's scroll bar on the right.
        const auto scrollBarWidth = getLookAndFeel().getDefaultScrollbarWidth();
        // A row 300 units wide with an 8-unit scroll bar leaves 300 - 8 - 28 = 264 for the text.
        // The lower bound keeps the layout width positive in a very narrow list.
        paragraph->layout (std::max (1.0f, static_cast<float> (width - scrollBarWidth) - kTextLeft));

        // The fraction is cut off, so a text 19.6 units tall counts as 19 and makes a row of 22.
        cachedHeight = paragraph->paragraph != nullptr ? static_cast<int32_t> (paragraph->paragraph->getHeight()) : 0;
        // Must be set before setSize below: that can call resized(), which drops the layout when
        // the cached width differs from the row's.
        cachedWidth = width;
        painter->paragraph.store (std::move (paragraph));
    }

    setSize (width, cachedHeight + kExtraHeight);
    return cachedHeight + kExtraHeight;
}

// Zero marks the layout as missing, so the next pass at a real width shapes the text again. The
// painter keeps its old paragraph until then and goes on drawing it.
void LMXPresetElement::dropTextLayout() noexcept
{
    cachedWidth = 0;
    cachedHeight = 0;
}

void LMXPresetElement::resized()
{
    if (getWidth() != cachedWidth)
        dropTextLayout();
}

//==============================================================================
void LMXPresetElement::onModifiedChanged()
{
    const bool value = presetIndex == currentIndexOf (*controller) && controller->isPresetModified();
    if (value == currentAndModified)
        return;

    currentAndModified = value;
    dropTextLayout();
    scaffold->markDirty();
}

void LMXPresetElement::setCurrentIndex (unsigned index)
{
    // Stores the index without asking for a repaint; the list's own slot for the same signal marks
    // the whole tree dirty.
    painter->currentIndex.store (static_cast<int32_t> (index));
}

void LMXPresetElement::onFavoriteChanged()
{
    painter->favoriteIndex.store (static_cast<int32_t> (controller->getFavoriteIndex()));
}

//==============================================================================
void LMXPresetElement::mouseDown (const MouseEvent& event)
{
    // A press and a drag both report false, so the receiver has to tell them apart by the event
    // itself.
    mouseActivity.emit (record.uuid.toStdString(), event, false);
}

void LMXPresetElement::mouseDrag (const MouseEvent& event)
{
    mouseActivity.emit (record.uuid.toStdString(), event, false);
}

void LMXPresetElement::mouseUp (const MouseEvent& event)
{
    mouseActivity.emit (record.uuid.toStdString(), event, true);
}
} // namespace juce
