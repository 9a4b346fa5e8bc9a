#pragma once

// Raster fixtures for the drawing layer's pixel tests: a surface over memory
// the test owns, with readers that decode pixels in the surface's byte order.

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkSurface.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace skia_test {

/** A premultiplied pixel as 0..255 components. */
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

class Raster {
public:
    explicit Raster(int width, int height, SkColorType colorType = kRGBA_8888_SkColorType)
        : fWidth(width), fHeight(height), fColorType(colorType), fMemory(size_t(width) * size_t(height)) {
        fSurface = SkSurface::MakeRasterDirect(SkImageInfo::Make(width, height, colorType, kPremul_SkAlphaType),
                                               fMemory.data(), size_t(width) * 4);
    }

    SkSurface* surface() const { return fSurface.get(); }
    SkCanvas* canvas() const { return fSurface->getCanvas(); }
    int width() const { return fWidth; }
    int height() const { return fHeight; }

    /** Byte i (0..3) of pixel (x, y) in memory order. */
    uint8_t byte(int x, int y, int i) const {
        uint8_t bytes[4];
        std::memcpy(bytes, &fMemory[size_t(y) * fWidth + x], 4);
        return bytes[i];
    }
    Pixel at(int x, int y) const {
        const bool rgba = fColorType == kRGBA_8888_SkColorType;
        return {byte(x, y, rgba ? 0 : 2), byte(x, y, 1), byte(x, y, rgba ? 2 : 0), byte(x, y, 3)};
    }
    int alpha(int x, int y) const { return byte(x, y, 3); }
    /** Total coverage: the sum of alpha over a rectangle, in whole pixels. */
    double alphaSum(int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = fWidth;
        if (y1 < 0) y1 = fHeight;
        double sum = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) sum += alpha(x, y) / 255.0;
        }
        return sum;
    }
    /** True when every pixel's alpha is 0 or 255. */
    bool onlyHardEdges() const {
        for (int y = 0; y < fHeight; ++y) {
            for (int x = 0; x < fWidth; ++x) {
                const int a = alpha(x, y);
                if (a != 0 && a != 255) return false;
            }
        }
        return true;
    }

private:
    int fWidth;
    int fHeight;
    SkColorType fColorType;
    std::vector<uint32_t> fMemory;
    sk_sp<SkSurface> fSurface;
};

inline SkPaint fillPaint(SkColor color, bool antiAlias = true) {
    SkPaint paint;
    paint.setColor(color);
    paint.setAntiAlias(antiAlias);
    return paint;
}

inline SkPaint strokePaint(SkColor color, SkScalar width, bool antiAlias = true) {
    SkPaint paint = fillPaint(color, antiAlias);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(width);
    return paint;
}

}  // namespace skia_test
