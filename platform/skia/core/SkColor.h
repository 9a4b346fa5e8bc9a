#pragma once

// Colours: SkColor is 32-bit unpremultiplied ARGB (alpha in the top byte);
// SkColor4f holds four unpremultiplied float components in 0..1. Paints take
// unpremultiplied colours; surfaces store premultiplied pixels.

#include "platform/skia/core/SkTypes.h"

#include <algorithm>
#include <array>

using SkColor = uint32_t;
using SkAlpha = uint8_t;
/** A premultiplied colour packed as ARGB in a 32-bit value. */
using SkPMColor = uint32_t;

constexpr SkAlpha SK_AlphaTRANSPARENT = 0x00;
constexpr SkAlpha SK_AlphaOPAQUE = 0xFF;

constexpr SkColor SkColorSetARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b) {
    return (SkColor(a & 0xFF) << 24) | (SkColor(r & 0xFF) << 16) | (SkColor(g & 0xFF) << 8) | SkColor(b & 0xFF);
}
constexpr SkColor SkColorSetRGB(U8CPU r, U8CPU g, U8CPU b) { return SkColorSetARGB(0xFF, r, g, b); }
constexpr U8CPU SkColorGetA(SkColor c) { return (c >> 24) & 0xFF; }
constexpr U8CPU SkColorGetR(SkColor c) { return (c >> 16) & 0xFF; }
constexpr U8CPU SkColorGetG(SkColor c) { return (c >> 8) & 0xFF; }
constexpr U8CPU SkColorGetB(SkColor c) { return c & 0xFF; }
constexpr SkColor SkColorSetA(SkColor c, U8CPU a) { return (c & 0x00FFFFFF) | (SkColor(a & 0xFF) << 24); }

constexpr SkColor SK_ColorTRANSPARENT = 0x00000000;
constexpr SkColor SK_ColorBLACK = 0xFF000000;
constexpr SkColor SK_ColorDKGRAY = 0xFF444444;
constexpr SkColor SK_ColorGRAY = 0xFF888888;
constexpr SkColor SK_ColorLTGRAY = 0xFFCCCCCC;
constexpr SkColor SK_ColorWHITE = 0xFFFFFFFF;
constexpr SkColor SK_ColorRED = 0xFFFF0000;
constexpr SkColor SK_ColorGREEN = 0xFF00FF00;
constexpr SkColor SK_ColorBLUE = 0xFF0000FF;
constexpr SkColor SK_ColorYELLOW = 0xFFFFFF00;
constexpr SkColor SK_ColorCYAN = 0xFF00FFFF;
constexpr SkColor SK_ColorMAGENTA = 0xFFFF00FF;

/** Premultiplies an unpremultiplied colour, rounding each channel to nearest. */
constexpr SkPMColor SkPreMultiplyARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b) {
    auto mul = [](unsigned c, unsigned alpha) { return (c * alpha + 127) / 255; };
    return SkColorSetARGB(a, mul(r & 0xFF, a & 0xFF), mul(g & 0xFF, a & 0xFF), mul(b & 0xFF, a & 0xFF));
}
constexpr SkPMColor SkPreMultiplyColor(SkColor c) {
    return SkPreMultiplyARGB(SkColorGetA(c), SkColorGetR(c), SkColorGetG(c), SkColorGetB(c));
}

/** Four float colour components, red first. */
struct SkColor4f {
    float fR = 0;
    float fG = 0;
    float fB = 0;
    float fA = 0;

    static SkColor4f FromColor(SkColor c) {
        return {SkColorGetR(c) / 255.0f, SkColorGetG(c) / 255.0f, SkColorGetB(c) / 255.0f, SkColorGetA(c) / 255.0f};
    }
    /** Clamps each component to 0..1 and rounds it to the nearest of 256 steps. */
    SkColor toSkColor() const {
        auto to8 = [](float v) {
            v = std::clamp(v, 0.0f, 1.0f);
            return U8CPU(v * 255.0f + 0.5f);
        };
        return SkColorSetARGB(to8(fA), to8(fR), to8(fG), to8(fB));
    }
    SkColor4f premul() const { return {fR * fA, fG * fA, fB * fA, fA}; }
    SkColor4f makeOpaque() const { return {fR, fG, fB, 1.0f}; }
    bool isOpaque() const { return fA == 1.0f; }
    std::array<float, 4> array() const { return {fR, fG, fB, fA}; }
    const float* vec() const { return &fR; }

    bool operator==(const SkColor4f&) const = default;
};

namespace SkColors {
constexpr SkColor4f kTransparent = {0, 0, 0, 0};
constexpr SkColor4f kBlack = {0, 0, 0, 1};
constexpr SkColor4f kWhite = {1, 1, 1, 1};
constexpr SkColor4f kRed = {1, 0, 0, 1};
constexpr SkColor4f kGreen = {0, 1, 0, 1};
constexpr SkColor4f kBlue = {0, 0, 1, 1};
}  // namespace SkColors
