/*
 * Shows one laid-out paragraph. The message thread stores it in the painter's atomic slot, and
 * paint takes it from there.
 */
#include "gui/toolkit/LMXTextBlock.h"

#include "gui/toolkit/LMXParagraph.h"

#include "platform/skia/paragraph/Paragraph.h"

#include <utility>

namespace juce
{
LMXTextBlock::Painter::Painter (LMXSkiaComponent::Scaffold* componentScaffold)
    : LMXSkiaComponent::PainterBase (0, componentScaffold)
{
}

LMXTextBlock::Painter::~Painter() = default;

void LMXTextBlock::Painter::paint (SkCanvas* canvas)
{
    // The local shared pointer keeps this paragraph alive for the whole call, even if setParagraph
    // replaces it meanwhile.
    const auto text = shown.load();
    if (text != nullptr && ! text->empty && text->isLaidOut() && text->paragraph != nullptr)
        text->paragraph->paint (canvas, 0.0f, 0.0f);
}

LMXTextBlock::LMXTextBlock()
    : painter (std::make_shared<Painter> (scaffold.get())),
      style (1, 0xFFFFFFFFu, 0, 0xFF111111u, 0, 14.0f)
{
    setPainter (painter);
}

LMXTextBlock::~LMXTextBlock() = default;

void LMXTextBlock::setParagraph (std::shared_ptr<LMXParagraph>&& next)
{
    // The exchange empties the caller's pointer explicitly as the paragraph is handed over.
    painter->shown.store (std::exchange (next, nullptr));
}
} // namespace juce
