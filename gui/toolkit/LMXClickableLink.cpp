/*
 * Carries a link's text from the message thread to the render thread and opens its address on a
 * mouse-down. setLink stores a new string, raises a flag and marks the scaffold dirty; the next
 * paint takes the flag, shapes the text and keeps the layout for later frames. The address and the
 * opener are not shared with the painter.
 */
#include "gui/toolkit/LMXClickableLink.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"

namespace juce
{
LMXClickableLink::Painter::Painter (LMXSkiaComponent::Scaffold* componentScaffold)
    : LMXSkiaComponent::PainterBase (0, componentScaffold),
      linkStyle (2, 0xFFFFFFFFu, 1, 0xFF111111u, 0, 20.0f)
{
}

LMXClickableLink::Painter::~Painter() = default;

void LMXClickableLink::Painter::paint (SkCanvas* canvas)
{
    // The flag is cleared before the text is loaded, so a setLink that lands in between raises it
    // again and the text is shaped once more.
    if (changed.exchange (false))
        if (const auto shown = text.load())
            shapeText (layout, *shown, linkStyle, SkPoint::Make (0.0f, 0.0f));

    const auto& node = scaffold->node.bounds;
    const auto width = static_cast<float> (node.getWidth());
    const auto height = static_cast<float> (node.getHeight());
    const auto bounds = layout.bounds;

    // Subtracting the left edge cancels the layout's own offset: a width of 200 with bounds from
    // 10 to 110 gives x = 40, so the text spans 50 to 150.
    float x = width * 0.5f - bounds.left() - bounds.width() * 0.5f;
    if (linkStyle.justification == 0)
        x = -bounds.left();
    else if (linkStyle.justification == 2)
        x = width - bounds.right();
    const float y = height * 0.5f - bounds.top() - bounds.height() * 0.5f - 2.0f;

    SkPaint underline;
    underline.setAntiAlias (true);
    underline.setStyle (SkPaint::kStroke_Style);
    underline.setStrokeWidth (2.0f);
    underline.setColor (0x55FFFFFF);
    const float lineY = bounds.bottom() + y + 3.0f;
    canvas->drawLine (bounds.left() + x, lineY, bounds.right() + x, lineY, underline);

    layout.draw (canvas, SkPoint::Make (x, y), SkRect::MakeEmpty());
}

LMXClickableLink::LMXClickableLink()
    : painter (std::make_shared<Painter> (scaffold.get())),
      opener ([] (const juce::URL& address) { address.launchInDefaultBrowser(); })
{
    setPainter (painter);
}

LMXClickableLink::~LMXClickableLink() = default;

void LMXClickableLink::setLink (const std::string& text, const std::string& address)
{
    url = juce::URL (juce::String::fromUTF8 (address.c_str()));
    // The text goes in before the flag; in the other order paint could clear the flag and keep the
    // old text.
    painter->text.store (std::make_shared<std::string> (text));
    painter->changed.store (true);
    scaffold->markDirty();
}

void LMXClickableLink::setOpener (Opener newOpener)
{
    opener = std::move (newOpener);
}

void LMXClickableLink::mouseMove (const MouseEvent&)
{
    setMouseCursor (MouseCursor::PointingHandCursor);
}

void LMXClickableLink::mouseDown (const MouseEvent&)
{
    if (url.toString (false).isNotEmpty() && opener)
        opener (url);
}
} // namespace juce
