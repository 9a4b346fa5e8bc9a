// Skia drawing inside JUCE paint calls: image size at the pixel scale, where it lands, and
// nothing drawn (and nothing thrown) for an empty area or a failing draw function.

#include "gui/toolkit/LMXDrawWithSkia.h"

#include "support/GuiTestSupport.h"
#include "support/Screenshot.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkPaint.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using namespace juce;

class DrawWithSkia : public qvr_test::JuceGuiTest
{
protected:
    /** A 2x JUCE image: one unit is two pixels. */
    Image target { Image::ARGB, 80, 40, true };

    void draw (Rectangle<float> area, const std::function<void (SkCanvas*)>& function)
    {
        Graphics g (target);
        g.addTransform (AffineTransform::scale (2.0f));
        LMXHelpers::drawWithSkia (g, function, area);
    }
};

TEST_F (DrawWithSkia, ImageHasTheCeiledSizeAtThePixelScaleAndLandsAtTheArea)
{
    SkISize canvasSize {};
    SkMatrix matrix;
    draw ({ 3.0f, 4.0f, 10.5f, 5.0f }, [&] (SkCanvas* canvas) {
        canvasSize = canvas->getBaseLayerSize();
        matrix = canvas->getTotalMatrix();
        SkPaint paint;
        paint.setColor (SK_ColorRED);
        canvas->drawPaint (paint);
    });
    qvr_test::writeScreenshot ("draw_with_skia", target);

    // 10.5 wide: ceil to 11 units, 22 pixels, drawn 11 units (22 pixels) wide from x = 3.
    EXPECT_EQ (canvasSize.width(), 22);
    EXPECT_EQ (canvasSize.height(), 10);
    EXPECT_EQ (matrix.getScaleX(), 2.0f);
    EXPECT_EQ (target.getPixelAt (6, 8).getRed(), 255);
    EXPECT_EQ (target.getPixelAt (27, 17).getRed(), 255);
    EXPECT_EQ (target.getPixelAt (28, 8).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (5, 8).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (6, 18).getAlpha(), 0);
}

TEST_F (DrawWithSkia, EmptyAreaOrFailingDrawLeavesTheTargetUntouched)
{
    int calls = 0;
    draw ({ 3.0f, 4.0f, 10.0f, 0.0f }, [&] (SkCanvas*) { ++calls; });
    draw ({ 3.0f, 4.0f, 0.0f, 10.0f }, [&] (SkCanvas*) { ++calls; });
    EXPECT_EQ (calls, 0);

    EXPECT_NO_THROW (draw ({ 0.0f, 0.0f, 10.0f, 10.0f }, [] (SkCanvas* canvas) {
        SkPaint paint;
        paint.setColor (SK_ColorRED);
        canvas->drawPaint (paint);
        throw std::runtime_error ("draw failed");
    }));
    for (int y = 0; y < target.getHeight(); ++y)
        for (int x = 0; x < target.getWidth(); ++x)
            ASSERT_EQ (target.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}
} // namespace
