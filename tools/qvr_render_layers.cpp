// Paints the editor's drawing-data layers with the editor's own code, for the pictures of the
// design (resources/): the two layout components (background and group labels of the main
// area and the advanced pane) as JUCE paints them, and every parameter control's background
// and label drawings at the control's place, as the control painters draw them.
//
//   qvr_render_layers <light|dark> <scale> <layout.png> <controls.png>
//
// layout.png is opaque; controls.png is transparent where no control draws. Both cover the
// editor's 622 x 346 units at the given scale. Needs no display.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "gui/toolkit/LMDrawable.h"
#include "gui/toolkit/LMDrawingJSON.h"
#include "gui/toolkit/LMXLanguage.h"
#include "gui/toolkit/LMXLayoutComponent.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkSurface.h"
#include "product/LMXParameterInfo.h"

namespace
{
constexpr int kWidth = 622, kHeight = 346;

bool writePng (const juce::Image& image, const char* path)
{
    juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image paintLayout (int theme, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (kWidth * scale), juce::roundToInt (kHeight * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    // The advanced pane first, the main area over it, as the editor stacks them.
    for (int advanced : { 1, 0 })
    {
        juce::LMXLayoutComponent layer (LMXLanguage::English, theme, advanced);
        layer.setBounds (0, 0, kWidth, kHeight);
        layer.setVisible (true);
        layer.paintEntireComponent (g, false);
    }
    return image;
}

juce::Image paintControls (int theme, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (kWidth * scale), juce::roundToInt (kHeight * scale), true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    auto surface = SkSurface::MakeRasterDirect (
        SkImageInfo::Make (image.getWidth(), image.getHeight(), kBGRA_8888_SkColorType, kPremul_SkAlphaType),
        pixels.data, static_cast<size_t> (pixels.lineStride));
    if (surface == nullptr)
        return {};

    auto* canvas = surface->getCanvas();
    canvas->scale (scale, scale);
    auto drawing = LMXSharedInstance<juce::LMDrawingJSON>::get();
    for (int index = 0; index < static_cast<int> (kNumParameters); ++index)
    {
        const auto& rect = kParameterInfoTable[static_cast<size_t> (index)].bounds;
        canvas->save();
        canvas->translate (rect.x, rect.y);
        drawing->getParameterBackgrounds (index, theme).draw (canvas);
        drawing->getParameterLabels (index, LMXLanguage::English, theme).draw (canvas);
        canvas->restore();
    }
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5 || (std::string (argv[1]) != "light" && std::string (argv[1]) != "dark"))
    {
        std::fprintf (stderr, "usage: %s <light|dark> <scale> <layout.png> <controls.png>\n", argv[0]);
        return 2;
    }
    const int theme = std::string (argv[1]) == "dark" ? 1 : 0;
    const float scale = std::strtof (argv[2], nullptr);
    if (! (scale > 0.0f && scale <= 8.0f))
    {
        std::fprintf (stderr, "scale must lie in (0, 8]\n");
        return 2;
    }

    const auto layout = paintLayout (theme, scale);
    const auto controls = paintControls (theme, scale);
    if (! controls.isValid() || ! writePng (layout, argv[3]) || ! writePng (controls, argv[4]))
    {
        std::fprintf (stderr, "could not paint or write the pictures\n");
        return 1;
    }
    return 0;
}
