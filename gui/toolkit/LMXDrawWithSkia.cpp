/*
 * Bridges Skia drawing into a JUCE paint call. A temporary image is sized in physical pixels, a
 * raster surface lets the callback write straight into its memory, and the finished image is drawn
 * into the graphics context at unit size. Every early return leaves the context undrawn.
 */
#include "gui/toolkit/LMXDrawWithSkia.h"

#include <cmath>

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkSurface.h"

namespace juce::LMXHelpers
{
void drawWithSkia (Graphics& g, const std::function<void (SkCanvas*)>& draw, Rectangle<float> area)
{
    if (area.getWidth() == 0.0f || area.getHeight() == 0.0f)
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Rounding up twice covers partial units, then partial pixels: a width of 10.2 at scale 1.5
    // becomes 11 units, 16.5 pixels, and so 17.
    const int pixelWidth = static_cast<int> (std::ceil (std::ceil (area.getWidth()) * scale));
    const int pixelHeight = static_cast<int> (std::ceil (std::ceil (area.getHeight()) * scale));
    // Negative sizes pass the zero test above and stop here.
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return;

    Image image (Image::ARGB, pixelWidth, pixelHeight, true, NativeImageType());
    sk_sp<SkSurface> surface;
    {
        const Image::BitmapData pixels (image, Image::BitmapData::readWrite);
        surface = SkSurface::MakeRasterDirect (
            SkImageInfo::Make (pixelWidth, pixelHeight, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
            pixels.data,
            static_cast<size_t> (pixels.lineStride));
    }

    if (surface == nullptr || surface->getCanvas() == nullptr)
        return;

    auto* canvas = surface->getCanvas();
    canvas->scale (scale, scale);
    try
    {
        draw (canvas);
    }
    catch (...)
    {
        // JUCE's paint call must never see an exception: the area stays unpainted this time.
        return;
    }
    surface.reset();

    {
        const Image::BitmapData changed (image, Image::BitmapData::writeOnly);
    }
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    g.drawImage (image,
                 Rectangle<float> (area.getX(),
                                   area.getY(),
                                   static_cast<float> (pixelWidth) / scale,
                                   static_cast<float> (pixelHeight) / scale),
                 RectanglePlacement::stretchToFit);
}
} // namespace juce::LMXHelpers
