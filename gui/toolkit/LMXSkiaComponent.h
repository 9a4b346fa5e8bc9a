#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/toolkit/LMXPainterBase.h"
#include "gui/toolkit/LMXScaffold.h"

namespace juce
{
/** A JUCE component whose pixels a painter draws with Skia on the OpenGL render thread.

    The component lives on the message thread and keeps only JUCE state (bounds, visibility,
    alpha, focus, mouse handling). What it shows is described by its painter, which it hands
    over atomically; each frame the render thread paints dirty painters into raster surfaces,
    uploads them into textures and composites them. JUCE's `paint` draws nothing, and the
    component is opaque for JUCE so that JUCE never paints what lies behind it.

    The Scaffold carries the render state between the threads. It is made with the component
    and never replaced; render nodes hold further references, so it may outlive the component.

    Threads: message thread, except where a member says otherwise.
*/
class LMXSkiaComponent : public Component
{
public:
    using Scaffold = LMXScaffold;
    using PainterBase = LMXPainterBase;

    /** A new Scaffold (dirty, so the first frame paints); opaque for JUCE. */
    LMXSkiaComponent();
    /** Drops the component's reference to the Scaffold. */
    ~LMXSkiaComponent() override;

    /** Hands the painter to the render thread (atomic store) and marks the Scaffold dirty. A
        paint already running finishes with the painter it loaded. */
    void setPainter (const std::shared_ptr<PainterBase>& painter);

    /** Both mark the Scaffold dirty. */
    void visibilityChanged() override;
    void alphaChanged() override;
    /** Draws nothing: the painter does. */
    void paint (Graphics&) override {}

    /** The render state shared with the render thread. */
    const std::shared_ptr<Scaffold> scaffold;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LMXSkiaComponent)
};
} // namespace juce
