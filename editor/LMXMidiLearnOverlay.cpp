/*
 * Draws a blurred outline around the parent's area: the component follows the parent's size, and
 * its painter reads the size afresh from the scaffold's node at each paint, so a resize needs no
 * call to the painter.
 */
#include "editor/LMXMidiLearnOverlay.h"

#include "gui/toolkit/LMXScaffold.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/effects/SkBlurMask.h"

namespace juce
{

LMXMidiLearnOverlay::Painter::Painter (LMXSkiaComponent::Scaffold* scaffold) : PainterBase (0, scaffold) {}

LMXMidiLearnOverlay::Painter::~Painter() = default;

void LMXMidiLearnOverlay::Painter::paint (SkCanvas* canvas)
{
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (kStrokeWidth);
    paint.setColor (kColour);
    // The blur respects the canvas transform, so the glow grows with the window scale.
    paint.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (kBlurRadius), true));

    const auto width = static_cast<float> (scaffold->node.bounds.getWidth());
    const auto height = static_cast<float> (scaffold->node.bounds.getHeight());
    // The stroke is centred on the rectangle's edge: of its 4 units, 2 fall inside the bounds and
    // 2 outside.
    canvas->drawRect (SkRect::MakeWH (width, height), paint);
}

//==============================================================================
LMXMidiLearnOverlay::LMXMidiLearnOverlay() : painter (std::make_shared<Painter> (scaffold.get()))
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setPainter (painter);
}

LMXMidiLearnOverlay::~LMXMidiLearnOverlay() = default;

void LMXMidiLearnOverlay::parentSizeChanged()
{
    // Local bounds start at the origin: a parent of 800 by 600 placed at (50, 20) gives 0, 0, 800,
    // 600. Without a parent the old bounds stay.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

} // namespace juce
