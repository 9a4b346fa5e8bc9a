/*
 * Lets a component draw with Skia inside an ordinary JUCE paint. The image and the Skia surface
 * are kept between paints and rebuilt together, because the surface writes straight into the
 * image's pixels and holds a pointer to them. Each paint clears the surface, calls paintSkia and
 * then draws the image into the JUCE context at component size.
 */
#include "gui/toolkit/LMXSkiaJuceComponent.h"

#include <cmath>

#include "platform/skia/core/SkBlendMode.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkColor.h"

namespace juce
{
LMXSkiaJuceComponent::~LMXSkiaJuceComponent()
{
    surface.reset(); // before the image memory it draws into
}

void LMXSkiaJuceComponent::paintSkia (SkCanvas*) {}

void LMXSkiaJuceComponent::paint (Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = getWidth();
    const int height = getHeight();

    if (width != imageWidth || height != imageHeight || ! image.isValid() || scale != pixelScale)
    {
        imageWidth = width;
        imageHeight = height;
        // The surface still points into the old image's pixels, so it goes before that image is
        // replaced or released below.
        surface.reset();

        if (width == 0 || height == 0)
        {
            pixelScale = 1.0f;
            image = {};
            return;
        }

        // Rounding up keeps a partly covered last pixel: 101 units at scale 1.5 are 151.5 pixels,
        // so the image is 152 wide.
        image = Image (Image::ARGB,
                       static_cast<int> (std::ceil (static_cast<float> (width) * scale)),
                       static_cast<int> (std::ceil (static_cast<float> (height) * scale)),
                       false,
                       NativeImageType());
        pixelScale = scale;

        // Software images keep their pixels where BitmapData found them for their whole life.
        const Image::BitmapData pixels (image, Image::BitmapData::readWrite);
        surface = SkSurface::MakeRasterDirect (
            SkImageInfo::Make (image.getWidth(), image.getHeight(), kBGRA_8888_SkColorType, kPremul_SkAlphaType),
            pixels.data,
            static_cast<size_t> (pixels.lineStride));
        if (surface == nullptr || surface->getCanvas() == nullptr)
            return;
        // Set once per surface, beneath the save and restore of each paint, so the scale does not
        // build up from paint to paint.
        surface->getCanvas()->scale (scale, scale);
    }

    if (surface == nullptr)
        return;

    auto* canvas = surface->getCanvas();
    if (canvas == nullptr)
        return;

    canvas->save();
    // With kSrc the transparent colour replaces the old pixels; ordinary blending would leave the
    // previous frame showing.
    canvas->drawColor (SK_ColorTRANSPARENT, SkBlendMode::kSrc);
    paintSkia (canvas);
    {
        // Opening the data for writing tells JUCE (and any GL cache of it) that it changed.
        const Image::BitmapData changed (image, Image::BitmapData::writeOnly);
    }
    g.setImageResamplingQuality (Graphics::lowResamplingQuality);
    // Dividing by the scale gives the rounded-up size in units, so 152 pixels at 1.5 cover 101.33
    // units and each image pixel keeps the size of one physical pixel.
    g.drawImage (image,
                 Rectangle<float> (0.0f,
                                   0.0f,
                                   static_cast<float> (image.getWidth()) / pixelScale,
                                   static_cast<float> (image.getHeight()) / pixelScale),
                 RectanglePlacement::stretchToFit);
    canvas->restore();
}

//==============================================================================
bool LMXTempJuceSkiaComponent::update (bool) { return false; }

void LMXTempJuceSkiaComponent::mouseDown (const MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (event);
}

void LMXTempJuceSkiaComponent::enablementChanged()
{
    const bool effectivelyEnabled = isEnabled();
    setInterceptsMouseClicks (effectivelyEnabled, effectivelyEnabled);
    enablementChangedSignal.emit();
}
} // namespace juce
