#pragma once

// Screenshots for a person to look at: PNG files in <build>/test-output (QVR_TEST_OUTPUT_DIR).

#include <cstdint>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace qvr_test
{
/** 8-bit RGBA pixels, top row first (read back from OpenGL or a raster surface). */
struct Pixels
{
    struct RGBA
    {
        int r = 0, g = 0, b = 0, a = 0;
    };

    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    RGBA at (int x, int y) const;

    /** As a JUCE ARGB image (premultiplied like the pixels). */
    juce::Image toImage() const;
};

/** The folder the screenshots go to; created when missing. */
juce::File testOutputDirectory();

/** Writes the image as <name>.png into the output folder and returns the file's full path
    (empty when writing failed). */
std::string writeScreenshot (const std::string& name, const juce::Image& image);

/** The same for pixels. */
std::string writeScreenshot (const std::string& name, const Pixels& pixels);
} // namespace qvr_test
