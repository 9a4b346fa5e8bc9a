#pragma once

#include "gui/toolkit/LMXComponent.h"
#include "gui/toolkit/LMXTextButton.h"
#include "gui/toolkit/LMXTextEditor.h"
#include "gui/toolkit/LMXTextLayout.h"
#include "gui/toolkit/LMXTextStyle.h"

#include "platform/skia/core/SkRect.h"

#include <memory>
#include <string>
#include <type_traits>

class SkCanvas;

namespace juce
{
/** A labelled row of a dialog: a caption on the left (optionally tagged "Optional") and one
    input on the right, a text field or a button.

    The layout is fixed when the row is made: the caption box is (0, 4, 96, 26), the input
    192 by 26 at (104, 4) for a text field and at (108, 4) for a button (whose tick box draws
    from its left edge), and the row is as wide as the input's right edge and 34 high. The row
    keeps its own position; the dialog places it.

    Threads: message thread, except `Painter::paint` (render thread).
*/
template <typename T>
class LMXComponentWithLabel : public LMXComponent
{
    static_assert (std::is_same_v<T, LMXTextEditor> || std::is_same_v<T, LMXTextButton>,
                   "rows are laid out for text fields and buttons");

public:
    /** Draws the caption and the "Optional" tag. Its fields are set before it is installed
        and never change. */
    class Painter : public LMXSkiaComponent::PainterBase
    {
    public:
        Painter (LMXSkiaComponent::Scaffold* componentScaffold, std::string labelText, bool isOptional,
                 juce::Rectangle<int> bounds)
            : LMXSkiaComponent::PainterBase (0, componentScaffold),
              label (std::move (labelText)),
              optional (isOptional),
              labelBounds (bounds),
              captionStyle (0, 0xFFFFFFFFu, 0, 0xFF111111u, 0, 14.0f),
              optionalStyle (1, 0x88FFFFFFu, 2, 0xFF111111u, 0, 10.0f)
        {
        }

        /** Render thread: the tag at the box's right edge, the caption at its left, both
            centred vertically; neither is clipped to the box. */
        void paint (SkCanvas* canvas) override
        {
            const auto box = SkRect::MakeXYWH (static_cast<float> (labelBounds.getX()), static_cast<float> (labelBounds.getY()),
                                               static_cast<float> (labelBounds.getWidth()),
                                               static_cast<float> (labelBounds.getHeight()));
            if (optional)
                drawTextInRect (canvas, "Optional", optionalStyle, 1, box);
            drawTextInRect (canvas, label.c_str(), captionStyle, 1, box);
        }

        const std::string label;
        const bool optional;
        const juce::Rectangle<int> labelBounds;

    private:
        const LMXTextStyle captionStyle;
        const LMXTextStyle optionalStyle;
    };

    /** Adds the input as a visible child at its place and sizes the row around it. */
    LMXComponentWithLabel (std::shared_ptr<T> child, const std::string& labelText, bool optional)
        : component (std::move (child))
    {
        jassert (component != nullptr);
        if (component != nullptr)
        {
            addAndMakeVisible (*component);
            component->setBounds (childX, 4, 192, 26);
            setSize (component->getRight(), 34);
        }

        painter = std::make_shared<Painter> (scaffold.get(), labelText, optional, juce::Rectangle<int> (0, 4, 96, 26));
        setPainter (painter);
    }

    /** The input's own update. */
    bool update (bool force) override
    {
        const auto child = component;
        return child != nullptr && child->update (force);
    }

    /** The labelled input. */
    std::shared_ptr<T> component;
    std::shared_ptr<Painter> painter;

private:
    /** A button's tick box starts at its left edge, so it sits a little further right than
        the text field's frame, which is inset. */
    static constexpr int childX = std::is_same_v<T, LMXTextButton> ? 108 : 104;

    JUCE_DECLARE_NON_COPYABLE (LMXComponentWithLabel)
};

//==============================================================================
/** The labelled text field of the preset dialogs: white regular text at size 18 on the
    dialog's backdrop colour; Return and Escape also reach the dialog.

    Threads: message thread.
*/
class LMXTextEditorWithLabel : public LMXComponentWithLabel<LMXTextEditor>
{
public:
    /** `colourSource` supplies the backdrop colour (`modalBackdropColourId`) for the field's
        background. */
    LMXTextEditorWithLabel (const std::string& labelText, bool optional, const LMXSkiaComponent& colourSource);
    ~LMXTextEditorWithLabel() override;

    /** The same text field as `component`. */
    const std::shared_ptr<LMXTextEditor> editor;
};
} // namespace juce
