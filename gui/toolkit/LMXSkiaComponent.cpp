/*
 * Forwards painter, visibility and alpha changes to the shared scaffold by marking it dirty,
 * storing a new painter first so the mark covers it.
 */
#include "gui/toolkit/LMXSkiaComponent.h"

namespace juce
{
LMXSkiaComponent::LMXSkiaComponent() : scaffold (std::make_shared<Scaffold>()) { setOpaque (true); }

LMXSkiaComponent::~LMXSkiaComponent() = default;

void LMXSkiaComponent::setPainter (const std::shared_ptr<PainterBase>& painter)
{
    scaffold->painter.store (painter);
    scaffold->markDirty();
}

void LMXSkiaComponent::visibilityChanged() { scaffold->markDirty(); }

void LMXSkiaComponent::alphaChanged() { scaffold->markDirty(); }
} // namespace juce
