/*
 * Builds one button per layout item and keeps it in step with its parameter in both directions. A
 * value from outside goes through setParameterValue, which picks the button's state; a click comes
 * back through onButtonClicked, which turns the new state into a normalised value and emits it.
 * `items`, `buttons` and `liveValues` share one index, which is also the button id, so they must
 * keep the same length and order. The state drawings come from setLanguage, not from the
 * constructor, and the painter draws only the backdrop.
 */
#include "gui/controls/LMXHUDControl.h"

#include <cmath>

#include "gui/controls/LMXValueSteps.h"
#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkRRect.h"
#include "platform/skia/effects/SkBlurMask.h"
#include "product/LMXParameterInfo.h"

namespace juce
{

namespace
{
    /** Latin-1 text: each byte one character. */
    String latin1 (const char* text)
    {
        // Read as unsigned so that bytes from 0x80 up stay positive: 0xE9 becomes U+00E9. A null
        // pointer gives an empty string.
        String result;
        if (text != nullptr)
            for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0; ++p)
                result += static_cast<juce_wchar> (*p);
        return result;
    }
}

LMXHUDControl::LMXHUDControl (const Layout& layout)
    : bounds (layout.bounds), items (layout.items), liveValues (layout.items.size(), 0.0f),
      drawingData (LMXSharedInstance<LMDrawingJSON>::get())
{
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        const auto& item = items[k];
        auto button = std::make_unique<LMXTextButton> (static_cast<int> (k), static_cast<unsigned> (item.entries.size()));
        button->cyclesOnClick = true;
        button->painter->data.staging.shape = LMXTextButton::roundedRectangle;
        button->painter->data.staging.shadow = true;
        button->painter->data.publish();
        button->scaffold->setColour (LMXTextButton::onBackgroundColourId, 0x00000000);
        button->scaffold->setColour (LMXTextButton::onOutlineColourId, 0x00000000);

        // Makes the item's position relative to the panel. Both terms are cut to whole numbers
        // separately: an item at 110.6 in a panel at 100.5 lands at 110 - 100 = 10.
        button->setBounds (static_cast<int> (item.rectangle.x) + static_cast<int> (-bounds.x),
                           static_cast<int> (item.rectangle.y) + static_cast<int> (-bounds.y),
                           static_cast<int> (item.rectangle.width), static_cast<int> (item.rectangle.height));
        addAndMakeVisible (*button);

        // Stands in as the live value until setParameterValue brings a real one.
        if (item.continuous && ! item.entries.empty())
            liveValues[k] = item.entries.front().value;

        button->clicked.connect (this, &LMXHUDControl::onButtonClicked);
        buttons.push_back (std::move (button));
    }

    painter = std::make_shared<Painter> (scaffold.get());
    setPainter (painter);
}

LMXHUDControl::~LMXHUDControl() = default;

//==============================================================================
void LMXHUDControl::setParameterValue (unsigned parameterIndex, float normalised)
{
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        const auto& item = items[k];
        if (item.parameterIndex != static_cast<int32_t> (parameterIndex))
            continue;

        const auto plain = LMXValueSteps::quantisePlain (parameterIndex, 0, LMXValueSteps::denormalise (parameterIndex, normalised));

        unsigned state;
        if (item.continuous)
        {
            // The comparison is exact, so the second entry has to be a value that quantising can
            // produce. Only live values are remembered; storing the special one would leave the
            // next click nothing to go back to.
            state = (item.entries.size() >= 2 && plain == item.entries[1].value) ? 1u : 0u;
            if (state == 0)
                liveValues[k] = plain;
        }
        else
        {
            // The plain value is the state number itself: 3.0 selects state 3.
            state = static_cast<unsigned> (static_cast<int> (plain));
        }

        buttons[k]->setState (state, false);
        buildReadoutText (state, static_cast<unsigned> (k));
        return;
    }
}

void LMXHUDControl::onButtonClicked (unsigned state, unsigned buttonId)
{
    // Checked here because the lookups below, and buildReadoutText for the button, index without a
    // check of their own.
    if (buttonId >= buttons.size())
        return;

    const auto& item = items[buttonId];
    if (state >= item.entries.size())
        return;

    // With entries 20 and 0 and a live value of 35, state 1 sends 0 and state 0 sends 35 instead
    // of 20.
    auto value = item.entries[state].value;
    if (item.continuous && item.entries.size() >= 2 && value != item.entries[1].value
        && liveValues[buttonId] != item.entries.front().value)
        value = liveValues[buttonId];

    const auto index = static_cast<uint32_t> (item.parameterIndex);
    const auto normalised = LMXValueSteps::normalise (index, value);

    // Done before the signal, so the tooltip already fits the new state when the listeners run.
    buildReadoutText (state, buttonId);
    valueChanged.emit (index, normalised);
}

void LMXHUDControl::buildReadoutText (unsigned state, unsigned itemIndex)
{
    const auto& item = items.at (itemIndex);
    const char* label = state < item.entries.size() ? item.entries[state].label : nullptr;
    // An index outside the table throws here, a negative one included, since the cast turns it
    // into a huge number.
    const auto name = latin1 (kParameterInfoTable.at (static_cast<std::size_t> (item.parameterIndex)).name);

    const auto labelText = latin1 (label);
    // Without a label the name stands alone, with no dash after it.
    const auto text = labelText.isNotEmpty() ? name + String (CharPointer_UTF8 (" \xe2\x80\x94 ")) + labelText : name;

    auto& button = *buttons[itemIndex];
    if (text != button.getTooltipText())
        button.setTooltipText (text);
}

void LMXHUDControl::setLanguage (LMXLanguage::Language language)
{
    if (items.empty())
        return;

    // Requested before the document is fetched, so the lookups below can find the translations.
    if (language != LMXLanguage::English)
        drawingData->ensureI18nOverlay();

    const auto code = LMXLanguage::getLanguageCode (language);
    // Held for the whole loop, because `node` points into it.
    const auto document = drawingData->getDocument();
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        for (std::size_t j = 0; j < items[k].entries.size(); ++j)
        {
            // State 2 of item 0 is looked up under "hud-controls", "0", "2".
            const auto* node = findLanguageDrawings (findDrawingNode (*document, { "hud-controls", std::to_string (k), std::to_string (j) }), code);
            // A missing drawing gives an empty list, which still replaces the state's former
            // drawing.
            auto drawings = node != nullptr ? LMDrawableList::fromJSON (*node, "default", {}) : LMDrawableList();

            if (j < buttons[k]->getNumberOfStates())
            {
                auto data = std::make_shared<LMXTextButton::ButtonData>();
                data->drawables = std::make_unique<LMDrawableList> (std::move (drawings));
                buttons[k]->setStateButtonData (static_cast<unsigned> (j), std::move (data), false);
            }
        }
    }
}

bool LMXHUDControl::update (bool force)
{
    for (auto& button : buttons)
        button->update (force);
    return false;
}

//==============================================================================
void LMXHUDControl::Painter::paint (SkCanvas* canvas)
{
    const auto size = scaffold != nullptr ? scaffold->node.bounds : Rectangle<int>();
    const auto area = SkRect::MakeWH (static_cast<float> (size.getWidth()), static_cast<float> (size.getHeight()));

    canvas->save();
    // The edge line is centred on this same outline, so the clip cuts off its outer half and the
    // blur shows only inwards.
    canvas->clipRRect (SkRRect::MakeRectXY (area, 2.0f, 2.0f), SkClipOp::kIntersect, true);

    SkPaint backdrop;
    backdrop.setColor (0x0D000000);
    canvas->drawRect (area, backdrop);

    SkPaint edge;
    edge.setAntiAlias (true);
    edge.setColor (0x2B000000);
    edge.setStyle (SkPaint::kStroke_Style);
    edge.setStrokeWidth (1.0f);
    edge.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (1.0f), true));
    canvas->drawRRect (SkRRect::MakeRectXY (area, 2.0f, 2.0f), edge);
    canvas->restore();
}

} // namespace juce
