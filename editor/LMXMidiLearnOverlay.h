#pragma once

#include <memory>

#include "gui/toolkit/LMXComponent.h"

class SkCanvas;

namespace juce
{

/** The glowing frame around the whole editor while MIDI learn is armed: a blurred pink line
    along the edges of the root layer, above every other layer.

    It covers its parent (the root layer) and follows its size. It only shows: neither it nor a
    child takes clicks or the keyboard focus, so the controls beneath stay clickable and a click
    still makes its control the learn target.

    Threads: message thread, except the painter (render thread), which reads nothing but the
    size of the overlay's render state.
*/
class LMXMidiLearnOverlay : public LMXComponent
{
public:
    /** Strokes the overlay's outline with a blurred pink line. Render thread. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        void paint (SkCanvas* canvas) override;

        /** Opaque deep pink: red 1, green 20/255, blue 147/255. */
        static constexpr uint32_t kColour = 0xFFFF1493u;
        static constexpr float kStrokeWidth = 4.0f;
        /** The blur's radius in component units (it follows the window scale). */
        static constexpr float kBlurRadius = 10.0f;
    };

    /** Makes the painter and installs it. Message thread. */
    LMXMidiLearnOverlay();
    ~LMXMidiLearnOverlay() override;

    /** Covers the whole parent again whenever the parent changes size (a resize, a window-scale
        change, the advanced pane opening or closing). */
    void parentSizeChanged() override;

    /** The installed painter. */
    const std::shared_ptr<Painter>& getPainter() const noexcept { return painter; }

private:
    std::shared_ptr<Painter> painter;

    JUCE_DECLARE_NON_COPYABLE (LMXMidiLearnOverlay)
};

} // namespace juce
