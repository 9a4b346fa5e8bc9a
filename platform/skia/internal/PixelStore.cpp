#include "platform/skia/internal/PixelStore.h"

#include <utility>

namespace skia_internal {

PixelStore::PixelStore(uint8_t* memory, size_t rowBytesIn, int widthIn, int heightIn, SkColorType colorTypeIn,
                       SkAlphaType alphaTypeIn, std::unique_ptr<uint8_t[]> ownedMemory)
    : pixels(memory), rowBytes(rowBytesIn), width(widthIn), height(heightIn), colorType(colorTypeIn),
      alphaType(alphaTypeIn), owned(std::move(ownedMemory)) {
    surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, int(rowBytes));
}

PixelStore::~PixelStore() {
    if (surface) {
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
}

void SwapRedBlue(uint8_t* pixels, size_t rowBytes, int width, int height) {
    for (int y = 0; y < height; ++y) {
        uint8_t* p = pixels + size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x, p += 4) std::swap(p[0], p[2]);
    }
}

}  // namespace skia_internal
