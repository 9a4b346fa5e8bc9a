// The text block: it draws the paragraph it was handed from its top-left corner and nothing
// else, and handing over empties the owner's staging slot.

#include "gui/toolkit/LMXTextBlock.h"

#include "gui/toolkit/LMXParagraph.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
class TextBlockTest : public qvr_test::JuceGuiTest
{
protected:
    // Builds a paragraph ready to be handed over: reset, then text, then layout at the wrapping
    // width. An empty text adds no run but is still laid out, which gives a paragraph that exists
    // and has nothing to draw.
    static std::shared_ptr<LMXParagraph> laidOut (const std::string& text, const LMXTextStyle& style, float width)
    {
        auto paragraph = std::make_shared<LMXParagraph>();
        paragraph->reset (false);
        if (! text.empty())
            paragraph->addText (text, style);
        paragraph->layout (width);
        return paragraph;
    }

    // Paints one frame into a recorder and counts only the calls that draw; other recorded calls
    // do not matter to these tests.
    static int drawCount (LMXTextBlock& block)
    {
        const auto calls = widget_test::recordFrame (block, 0);
        return (int) std::count_if (calls.begin(), calls.end(), [] (const auto& c) { return c.isDraw(); });
    }
};

TEST_F (TextBlockTest, theOwnersStyleIsItalicWhiteLeftAtFourteen)
{
    LMXTextBlock block;
    EXPECT_EQ (block.style.fontId, 1);
    EXPECT_EQ (block.style.colour, 0xFFFFFFFFu);
    EXPECT_EQ (block.style.justification, 0);
    EXPECT_EQ (block.style.outlineColour, 0xFF111111u);
    EXPECT_EQ (block.style.outlineWidth, 0);
    EXPECT_FLOAT_EQ (block.style.size, 14.0f);
    EXPECT_EQ (block.paragraph, nullptr);
    EXPECT_FALSE (block.update (true)) << "the owner marks the block dirty itself";
}

TEST_F (TextBlockTest, drawsNothingWithoutAParagraphOrWithAnEmptyOne)
{
    LMXTextBlock block;
    block.setSize (200, 40);
    EXPECT_EQ (drawCount (block), 0);

    block.paragraph = laidOut ("", block.style, 200);
    // The owner stages a paragraph in the block's own member and then moves that member in, so the
    // slot is the source of the hand-over.
    block.setParagraph (std::move (block.paragraph));
    EXPECT_EQ (drawCount (block), 0);
}

TEST_F (TextBlockTest, drawsTheParagraphFromItsTopLeftWithoutBackground)
{
    LMXTextBlock block;
    block.setSize (200, 60);
    block.paragraph = laidOut ("Overwrite the preset \"Warm\"? This cannot be undone.", block.style, 160);
    // Read before the hand-over, because the slot is null afterwards and could not be
    // dereferenced.
    const float height = block.paragraph->paragraph->getHeight();
    block.setParagraph (std::move (block.paragraph));
    EXPECT_EQ (block.paragraph, nullptr) << "the staging slot is emptied";

    const auto frame = widget_test::paintToRaster (block, 1.0f, 0x00000000, 0);
    // The starting values lie outside the 200 x 60 raster, so the first painted pixel replaces all
    // four. If nothing is painted, right stays at -1 and the assertion after the loop stops the
    // test.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (frame.raster->alpha (x, y) > 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    ASSERT_GE (right, 0);
    EXPECT_LE (left, 2) << "left-justified from x = 0";
    EXPECT_LE (right, 160) << "wrapped at the laid-out width";
    EXPECT_LE (top, 6) << "from y = 0";
    EXPECT_LE (bottom, (int) std::ceil (height));
    EXPECT_GT (bottom, 20) << "two lines";
    // The far corner lies outside the 160 wide text, so any alpha there could only come from a
    // fill behind it.
    EXPECT_EQ (frame.raster->alpha (199, 59), 0) << "no background";

    // Handing over the empty slot clears the text.
    block.setParagraph (std::move (block.paragraph));
    EXPECT_EQ (drawCount (block), 0);
}

TEST_F (TextBlockTest, aFrameKeepsTheParagraphItLoadedWhileANewOneIsHandedOver)
{
    LMXTextBlock block;
    block.setSize (200, 40);
    block.paragraph = laidOut ("first", block.style, 200);
    block.setParagraph (std::move (block.paragraph));

    // Takes a shared reference to the shown paragraph, as a frame does while it paints. The second
    // hand-over then replaces the painter's pointer, and this reference keeps the first paragraph
    // alive.
    const auto held = block.painter->shown.load();
    block.paragraph = laidOut ("second", block.style, 200);
    block.setParagraph (std::move (block.paragraph));
    ASSERT_NE (held, nullptr);
    EXPECT_NE (held->paragraph, nullptr) << "the earlier paragraph lives while a frame holds it";
    EXPECT_NE (block.painter->shown.load(), held);
}
} // namespace
