#include "platform/skia/internal/PixelStore.h"

#include <cstring>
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

namespace {

// Bytes 0 and 2 of each little-endian pixel word exchanged. Whole words with masks and shifts
// (not byte swaps) let the compiler process a vector of pixels per step: every surface of
// the other byte order that is drawn passes through here once per draw.
inline uint32_t swappedRedBlue(uint32_t p) {
    return (p & 0xff00ff00u) | ((p >> 16) & 0x000000ffu) | ((p & 0x000000ffu) << 16);
}

void swapRow(const uint8_t* src, uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        uint32_t p;
        std::memcpy(&p, src + size_t(x) * 4, 4);
        p = swappedRedBlue(p);
        std::memcpy(dst + size_t(x) * 4, &p, 4);
    }
}

}  // namespace

void SwapRedBlue(uint8_t* pixels, size_t rowBytes, int width, int height) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + size_t(y) * rowBytes;
        swapRow(row, row, width);
    }
}

void CopySwappingRedBlue(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width,
                         int height) {
    for (int y = 0; y < height; ++y) swapRow(src + size_t(y) * srcRowBytes, dst + size_t(y) * dstRowBytes, width);
}

}  // namespace skia_internal
