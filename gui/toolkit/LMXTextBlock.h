#pragma once

#include "gui/toolkit/LMXAtomicSharedPtr.h"
#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXTextStyle.h"

#include <atomic>
#include <memory>

class SkCanvas;

namespace juce
{
class LMXParagraph;

/** A block of static text in a dialog: one laid-out paragraph, drawn from its top-left corner,
    with no background.

    The owner builds the next paragraph in `paragraph` (from `style`), lays it out at the width
    it has, sizes the block to the paragraph's height, hands it over with `setParagraph` and
    marks the Scaffold dirty. The block itself has no behaviour.

    Threads: message thread, except `Painter::paint` (render thread).
*/
class LMXTextBlock : public LMXComponent
{
public:
    /** Draws the shown paragraph. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        explicit Painter (LMXSkiaComponent::Scaffold* scaffold);
        ~Painter() override;

        /** Render thread. Nothing without a laid-out, non-empty paragraph. */
        void paint (SkCanvas* canvas) override;

        /** The paragraph on show; replaced whole, so a frame keeps the one it started with. */
        LMXAtomicSharedPtr<LMXParagraph> shown;
    };

    LMXTextBlock();
    ~LMXTextBlock() override;

    /** Hands the paragraph to the painter; the source (normally `paragraph`) is left empty, so
        handing over an empty slot clears the shown text. */
    void setParagraph (std::shared_ptr<LMXParagraph>&& next);

    /** Made and registered by the constructor. */
    const std::shared_ptr<Painter> painter;
    /** Where the owner builds and measures the next paragraph. */
    std::shared_ptr<LMXParagraph> paragraph;
    /** The face the owner builds the paragraph with: italic, white, left, size 14. */
    LMXTextStyle style;

private:
    JUCE_DECLARE_NON_COPYABLE (LMXTextBlock)
};
} // namespace juce
