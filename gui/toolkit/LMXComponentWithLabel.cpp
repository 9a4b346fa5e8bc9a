/*
 * Hands the base row a new text field, then sets its text style, background and key handling
 * through `editor`, which shares ownership of the field held by `component`.
 */
#include "gui/toolkit/LMXComponentWithLabel.h"

#include "gui/toolkit/LMXColourIds.h"

namespace juce
{
LMXTextEditorWithLabel::LMXTextEditorWithLabel (const std::string& labelText, bool optional,
                                                const LMXSkiaComponent& colourSource)
    : LMXComponentWithLabel<LMXTextEditor> (std::make_shared<LMXTextEditor>(), labelText, optional),
      editor (component)
{
    editor->style = LMXTextStyle (0, 0xFFFFFFFFu, 0, 0xFF111111u, 0, 18.0f);
    // The colour is looked up once, so later changes in `colourSource` do not reach this field by
    // themselves.
    editor->scaffold->setColour (juce::TextEditor::backgroundColourId,
                                 colourSource.scaffold->findColour (modalBackdropColourId));
    editor->consumesReturnAndEscape = false;
}

LMXTextEditorWithLabel::~LMXTextEditorWithLabel() = default;
} // namespace juce
