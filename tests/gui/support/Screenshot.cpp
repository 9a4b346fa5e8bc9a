/*
 * Converts raw pixel buffers to JUCE images and writes images as PNG files. The Pixels overload of
 * writeScreenshot goes through toImage, which reads each pixel with at, and then calls the image
 * overload. That one gets its folder from testOutputDirectory, which creates it when needed, and
 * returns an empty string if the stream or the encoder fails.
 */
#include "Screenshot.h"

namespace qvr_test
{
Pixels::RGBA Pixels::at (int x, int y) const
{
    // Rows are packed without padding, four bytes a pixel: at width 10, pixel (3, 2) starts at
    // byte (2 * 10 + 3) * 4 = 92. The caller keeps x and y inside the image.
    const auto* p = &rgba[(static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)) * 4];
    return { p[0], p[1], p[2], p[3] };
}

juce::Image Pixels::toImage() const
{
    // At least 1 x 1, so that empty pixels still give a valid image, cleared to transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto p = at (x, y);
            // Both are premultiplied: store the components as they are.
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))
                ->setARGB (static_cast<juce::uint8> (p.a),
                           static_cast<juce::uint8> (p.r),
                           static_cast<juce::uint8> (p.g),
                           static_cast<juce::uint8> (p.b));
        }
    return image;
}

juce::File testOutputDirectory()
{
    const juce::File folder (QVR_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}

std::string writeScreenshot (const std::string& name, const juce::Image& image)
{
    const auto file = testOutputDirectory().getChildFile (juce::String (name) + ".png");
    // FileOutputStream appends to an existing file, so an older screenshot has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return {};
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
        return {};
    return file.getFullPathName().toStdString();
}

std::string writeScreenshot (const std::string& name, const Pixels& pixels)
{
    return writeScreenshot (name, pixels.toImage());
}
} // namespace qvr_test
