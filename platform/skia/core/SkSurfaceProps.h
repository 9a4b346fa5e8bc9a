#pragma once

// Surface properties. Text is drawn with grayscale anti-aliasing on every
// surface, so the pixel geometry is recorded but changes nothing.

#include <cstdint>

enum SkPixelGeometry {
    kUnknown_SkPixelGeometry,
    kRGB_H_SkPixelGeometry,
    kBGR_H_SkPixelGeometry,
    kRGB_V_SkPixelGeometry,
    kBGR_V_SkPixelGeometry,
};

class SkSurfaceProps {
public:
    enum Flags { kUseDeviceIndependentFonts_Flag = 1 << 0 };

    SkSurfaceProps() = default;
    SkSurfaceProps(uint32_t flags, SkPixelGeometry geometry) : fFlags(flags), fPixelGeometry(geometry) {}

    uint32_t flags() const { return fFlags; }
    SkPixelGeometry pixelGeometry() const { return fPixelGeometry; }

private:
    uint32_t fFlags = 0;
    SkPixelGeometry fPixelGeometry = kUnknown_SkPixelGeometry;
};
