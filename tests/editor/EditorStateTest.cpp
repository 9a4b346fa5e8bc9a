// Small pieces of the editor's state: the advanced-pane attributes of the plug-in state, and
// painting a JUCE-drawn layer (with its children) into the image the render thread uploads.

#include <gtest/gtest.h>

#include "editor/LMXAudioProcessorEditor.h"
#include "processor/LMXPluginState.h"

#include "support/GuiTestSupport.h"

namespace
{
using namespace juce;

TEST (EditorState, ThePaneIsWrittenUnderBothAttributesReplacingEarlierValues)
{
    LMXPluginState state;
    auto& xml = state.getXml();
    xml.setAttribute ("AdvancedPaneOpen", "yes");
    xml.setAttribute ("AdvancedPaneIsOpen", 0);

    for (const bool open : { true, false, true })
    {
        LMXAudioProcessorEditor::writeAdvancedPaneState (state, open);
        const String expected = open ? "1" : "0";
        EXPECT_EQ (xml.getStringAttribute ("AdvancedPaneOpen"), expected);
        EXPECT_EQ (xml.getStringAttribute ("AdvancedPaneIsOpen"), expected);
    }
}

/** Fills itself with one colour. */
struct Filled : Component
{
    explicit Filled (Colour c) : colour (c) { setOpaque (false); }
    void paint (Graphics& g) override { g.fillAll (colour); }
    Colour colour;
};

class PaintIntoImage : public qvr_test::JuceGuiTest
{
};

TEST_F (PaintIntoImage, TheLayerAndItsChildrenAreScaled)
{
    // A 20 x 10 layer: red on its left half, a blue child on its right half, a half-transparent
    // green child in the red half's lower right corner.
    Filled layer (Colours::red), blue (Colours::blue), green (Colours::lime);
    layer.setBounds (0, 0, 20, 10);
    blue.setBounds (10, 0, 10, 10);
    green.setBounds (5, 5, 5, 5);
    green.setAlpha (0.5f);
    layer.addAndMakeVisible (blue);
    layer.addAndMakeVisible (green);

    struct Case
    {
        float scale;
        int width, height;
    };
    for (const auto& c : { Case { 1.0f, 20, 10 }, Case { 2.0f, 40, 20 }, Case { 1.5f, 30, 15 } })
    {
        Image image (Image::ARGB, c.width, c.height, true);
        LMXAudioProcessorEditor::paintComponentIntoImage (layer, image, c.scale);

        const auto at = [&] (float x, float y) { return image.getPixelAt (roundToInt (x * c.scale), roundToInt (y * c.scale)); };
        EXPECT_EQ (at (2, 2), Colours::red) << c.scale;
        EXPECT_EQ (at (9, 2), Colours::red) << c.scale;
        EXPECT_EQ (at (12, 2), Colours::blue) << c.scale;
        EXPECT_EQ (at (19, 9), Colours::blue) << c.scale << ": the whole layer fits the image";
        const auto mixed = at (7, 7);
        EXPECT_NEAR (mixed.getRed(), 128, 2) << c.scale << ": the child's opacity is respected";
        EXPECT_NEAR (mixed.getGreen(), 127, 2) << c.scale;
        EXPECT_EQ (mixed.getBlue(), 0) << c.scale;
    }
}

} // namespace
