#pragma once

// The pixel memory behind a surface, wrapped as a Cairo image surface.
//
// Cairo draws premultiplied 32-bit pixels that are B, G, R, A in memory on
// this (little-endian) machine. A BGRA surface is exactly that. An RGBA
// surface is drawn by the same code with red and blue exchanged in every
// colour that enters (paint colours, gradient stops, shadow colours), so the
// memory ends up R, G, B, A without touching a pixel; images that cross
// between surfaces of different byte orders are swizzled at that boundary.

#include "platform/skia/core/SkImageInfo.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace skia_internal {

struct PixelStore {
    PixelStore(uint8_t* memory, size_t rowBytesIn, int widthIn, int heightIn, SkColorType colorTypeIn,
               SkAlphaType alphaTypeIn, std::unique_ptr<uint8_t[]> ownedMemory);
    ~PixelStore();
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    /** True when pixels are RGBA in memory, so colours enter with red and blue exchanged. */
    bool swapRB() const { return colorType == kRGBA_8888_SkColorType; }
    SkImageInfo info() const { return SkImageInfo::Make(width, height, colorType, alphaType); }
    /** True when the memory can back a Cairo surface. */
    bool valid() const { return surface && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }

    uint8_t* pixels;
    size_t rowBytes;
    int width;
    int height;
    SkColorType colorType;
    SkAlphaType alphaType;
    std::unique_ptr<uint8_t[]> owned;
    cairo_surface_t* surface = nullptr;
};

/** Exchanges bytes 0 and 2 of every pixel of a width x height block. */
void SwapRedBlue(uint8_t* pixels, size_t rowBytes, int width, int height);

/** Copies a width x height block from src to dst with bytes 0 and 2 of every pixel exchanged,
    in one pass. The blocks must not overlap. */
void CopySwappingRedBlue(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width,
                         int height);

}  // namespace skia_internal
