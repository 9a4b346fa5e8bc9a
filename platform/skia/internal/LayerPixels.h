#pragma once

// A layer's pixels as handed to an image filter: premultiplied 32-bit pixels
// in Cairo's order (see PixelStore.h), and where they sit on the device.

#include <cstdint>

namespace skia_internal {

struct LayerPixels {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    /** Device position of pixel (0, 0). */
    double originX = 0;
    double originY = 0;
    /** True when colours enter with red and blue exchanged (an RGBA target). */
    bool swapRB = false;
};

}  // namespace skia_internal
