// Labelled rows: where the input and the caption go, what the caption painter draws with and
// without the "Optional" tag, the labelled text field's look, and updates reaching the input.

#include "gui/toolkit/LMXComponentWithLabel.h"

#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXTextLayout.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
// Holds the two text styles the captions are expected to use and measures text with them, so
// expected positions follow the real font instead of fixed numbers.
class ComponentWithLabelTest : public qvr_test::JuceGuiTest
{
protected:
    // Shapes the text at the origin with shapeText and takes the width of the resulting bounds.
    // Tests use it to work out where right-aligned text must start and whether a caption overflows
    // its box.
    static float advanceOf (const std::string& text, const LMXTextStyle& style)
    {
        LMXTextLayout layout;
        shapeText (layout, text, style, { 0, 0 });
        return layout.bounds.width();
    }

    static float capHeightOf (const std::string& text, const LMXTextStyle& style)
    {
        LMXTextLayout layout;
        shapeText (layout, text, style, { 0, 0 });
        return layout.bounds.height();
    }

    static const LMXTextStyle caption;
    static const LMXTextStyle tag;
};

// These two styles must agree with what the caption painter uses in font, size and colour. A
// change of size there shifts the baselines and the right edge computed from them here.
const LMXTextStyle ComponentWithLabelTest::caption (0, 0xFFFFFFFFu, 0, 0xFF111111u, 0, 14.0f);
const LMXTextStyle ComponentWithLabelTest::tag (1, 0x88FFFFFFu, 2, 0xFF111111u, 0, 10.0f);

TEST_F (ComponentWithLabelTest, theInputSitsRightOfTheCaptionBox)
{
    auto field = std::make_shared<LMXTextEditor>();
    LMXComponentWithLabel<LMXTextEditor> fieldRow (field, "Name", false);
    // The caption box is 96 wide and the field starts 8 after it, at 104. The row ends where the
    // field does, 104 + 192 = 296, and its height is 4 + 26 + 4 = 34.
    EXPECT_EQ (field->getBounds(), Rectangle<int> (104, 4, 192, 26));
    EXPECT_EQ (fieldRow.getWidth(), 296);
    EXPECT_EQ (fieldRow.getHeight(), 34);
    EXPECT_TRUE (field->isVisible());
    EXPECT_EQ (field->getParentComponent(), &fieldRow);

    auto button = std::make_shared<LMXTextButton> (0, 2);
    LMXComponentWithLabel<LMXTextButton> buttonRow (button, "Make Default", false);
    // A button starts 4 further right than a text field, which makes its row 108 + 192 = 300 wide.
    EXPECT_EQ (button->getBounds(), Rectangle<int> (108, 4, 192, 26));
    EXPECT_EQ (buttonRow.getWidth(), 300);
    EXPECT_EQ (buttonRow.getHeight(), 34);

    EXPECT_EQ (fieldRow.painter->labelBounds, Rectangle<int> (0, 4, 96, 26));
    EXPECT_EQ (fieldRow.painter->label, "Name");

    // The dialog places the row; a resize does not move the input.
    fieldRow.setBounds (20, 50, 400, 34);
    // Bounds are relative to the parent, so moving the row does not show here. Widening it from
    // 296 to 400 must not stretch the input either.
    EXPECT_EQ (field->getBounds(), Rectangle<int> (104, 4, 192, 26));
}

TEST_F (ComponentWithLabelTest, theCaptionStartsAtTheLeftAndTheTagEndsAtTheRightOfTheBox)
{
    for (bool optional : { false, true })
    {
        SCOPED_TRACE (optional);
        LMXComponentWithLabel<LMXTextEditor> row (std::make_shared<LMXTextEditor>(), "Author", optional);
        const auto calls = widget_test::recordFrame (row, 0);
        const auto texts = widget_test::drawsOf (calls, SkDrawCall::Kind::kDrawTextBlob);
        ASSERT_EQ (texts.size(), optional ? 2u : 1u);

        // The tag is drawn before the caption, so the last text is the caption in both passes,
        // also when it is the only one.
        const auto& captionDraw = texts.back();
        EXPECT_EQ (captionDraw.paint.getColor(), 0xFFFFFFFFu);
        EXPECT_NEAR (captionDraw.origin.x(), 0.0f, 0.01f);
        // Cap-height box centred in 4..30: the baseline is a half cap height below 17.
        EXPECT_NEAR (captionDraw.origin.y() - capHeightOf ("Author", caption) / 2, 17.0f, 0.01f);

        if (optional)
        {
            const auto& tagDraw = texts.front();
            EXPECT_EQ (tagDraw.paint.getColor(), 0x88FFFFFFu);
            // The tag is right-aligned: its start plus its own width must reach 96. A tag 40 wide
            // would start at 56.
            EXPECT_NEAR (tagDraw.origin.x() + advanceOf ("Optional", tag), 96.0f, 0.01f);
            EXPECT_NEAR (tagDraw.origin.y() - capHeightOf ("Optional", tag) / 2, 17.0f, 0.01f);
            // Both sides measure the same word, so only the style can make the difference.
            EXPECT_LT (capHeightOf ("Optional", tag), capHeightOf ("Optional", caption)) << "a smaller face";
        }
    }
}

TEST_F (ComponentWithLabelTest, aLongCaptionIsNeitherClippedNorElided)
{
    const std::string longCaption = "A caption far longer than its box";
    // Guards the test itself: with a caption that fits in 96 units, the checks below would prove
    // nothing about overflow.
    ASSERT_GT (advanceOf (longCaption, caption), 96.0f);

    LMXComponentWithLabel<LMXTextButton> row (std::make_shared<LMXTextButton> (0, 2), longCaption, false);
    const auto calls = widget_test::recordFrame (row, 0);
    EXPECT_EQ (widget_test::drawsOf (calls, SkDrawCall::Kind::kClipRect).size(), 0u);
    EXPECT_EQ (widget_test::drawsOf (calls, SkDrawCall::Kind::kClipRRect).size(), 0u);

    const auto frame = widget_test::paintToRaster (row, 1.0f, 0x00000000, 0);
    // Ends as the rightmost column with any paint in the 300 x 34 row. It stays -1 for a blank
    // frame, which then fails the check below.
    int right = -1;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 300; ++x)
            if (frame.raster->alpha (x, y) > 0)
                right = std::max (right, x);
    EXPECT_GT (right, 120) << "the caption runs on past the box";
}

TEST_F (ComponentWithLabelTest, updateIsTheInputsUpdate)
{
    auto button = std::make_shared<LMXTextButton> (0, 2);
    LMXComponentWithLabel<LMXTextButton> row (button, "Tick", false);
    EXPECT_TRUE (row.update (false)) << "a new button wants its first paint";
    // Painting the button uses up its pending paint, so the unforced update that follows has
    // nothing to report. A forced one still returns true, and a state change makes the unforced
    // one true again.
    widget_test::recordFrame (*button, 0);
    EXPECT_FALSE (row.update (false));
    EXPECT_TRUE (row.update (true));
    button->setState (1, false);
    EXPECT_TRUE (row.update (false));

    // Only the row's pointer is dropped; the button itself lives on through the local one. Even a
    // forced update must cope with the null input.
    row.component.reset();
    EXPECT_FALSE (row.update (true)) << "no input, nothing to update";
}

TEST_F (ComponentWithLabelTest, theLabelledTextFieldTakesTheDialogsBackdropAndPassesReturnOn)
{
    LMXComponent dialog;
    // The colour is set before the row is built, since the row gets the dialog in its constructor.
    dialog.scaffold->setColour (modalBackdropColourId, 0xF0181A1Cu);
    LMXTextEditorWithLabel row ("Preset name", true, dialog);

    ASSERT_NE (row.editor, nullptr);
    // Both members point to the same editor, so the row's generic handling of its input acts on
    // this field.
    EXPECT_EQ (row.editor, row.component);
    EXPECT_EQ (row.editor->style.fontId, 0);
    EXPECT_EQ (row.editor->style.colour, 0xFFFFFFFFu);
    EXPECT_EQ (row.editor->style.justification, 0);
    EXPECT_FLOAT_EQ (row.editor->style.size, 18.0f);
    EXPECT_EQ (row.editor->scaffold->findColour (TextEditor::backgroundColourId), 0xF0181A1Cu);
    EXPECT_FALSE (row.editor->consumesReturnAndEscape);
    EXPECT_TRUE (row.painter->optional);

    int returns = 0;
    row.editor->returnKeyPressed.connect ([&] { ++returns; });
    // In JUCE a false return means the key was not consumed, so it goes on to the parent. The
    // field's own signal must still fire, exactly once.
    EXPECT_FALSE (row.editor->keyPressed (KeyPress (KeyPress::returnKey))) << "the dialog sees Return too";
    EXPECT_EQ (returns, 1);
}
} // namespace
