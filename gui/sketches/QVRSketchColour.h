#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

/** The sketches' colours: RGBA floats 0..1, with conversions to and from hue, saturation and
    lightness and the interpolation the meters use, which runs through HSL along the shorter
    hue arc (so a teal and a red meet through blue-violet, not through grey). Plain maths; any
    thread. */
struct QVRSketchColour
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    bool operator== (const QVRSketchColour&) const = default;

    /** 8-bit ARGB, each channel rounded to the nearest step. */
    uint32_t toARGB() const noexcept
    {
        const auto byte = [] (float v) { return (uint32_t) std::lround (std::clamp (v, 0.0f, 1.0f) * 255.0f); };
        return (byte (a) << 24) | (byte (r) << 16) | (byte (g) << 8) | byte (b);
    }
};

/** Hue in degrees 0..360, saturation and lightness 0..1. */
struct QVRHSL
{
    float h = 0.0f, s = 0.0f, l = 0.0f;
};

inline QVRHSL rgbToHSL (float r, float g, float b) noexcept
{
    const float hi = std::max ({ r, g, b }), lo = std::min ({ r, g, b });
    QVRHSL out;
    out.l = (hi + lo) * 0.5f;
    const float d = hi - lo;
    if (d == 0.0f)
        return out;

    out.s = d / (1.0f - std::abs (2.0f * out.l - 1.0f));
    float h = 0.0f;
    if (hi == r)
        h = std::fmod ((g - b) / d, 6.0f);
    else if (hi == g)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    out.h = 60.0f * h;
    if (out.h < 0.0f)
        out.h += 360.0f;
    return out;
}

inline void hslToRGB (const QVRHSL& in, float& r, float& g, float& b) noexcept
{
    const float c = (1.0f - std::abs (2.0f * in.l - 1.0f)) * in.s;
    const float x = c * (1.0f - std::abs (std::fmod (in.h / 60.0f, 2.0f) - 1.0f));
    const float m = in.l - c * 0.5f;
    // A hue of exactly 360 takes the first sector.
    const int sector = in.h >= 360.0f ? 0 : std::clamp ((int) std::floor (in.h / 60.0f), 0, 5);
    float rr = 0.0f, gg = 0.0f, bb = 0.0f;
    switch (sector)
    {
        case 0: rr = c; gg = x; break;
        case 1: rr = x; gg = c; break;
        case 2: gg = c; bb = x; break;
        case 3: gg = x; bb = c; break;
        case 4: rr = x; bb = c; break;
        default: rr = c; bb = x; break;
    }
    r = rr + m;
    g = gg + m;
    b = bb + m;
}

/** (1 - x) a + x b in HSL: a grey end takes the other end's hue; hues more than 180 degrees
    apart meet across 0; saturation, lightness and alpha interpolate linearly. */
inline QVRSketchColour mixColoursHSL (const QVRSketchColour& a, const QVRSketchColour& b, float x) noexcept
{
    QVRHSL ha = rgbToHSL (a.r, a.g, a.b), hb = rgbToHSL (b.r, b.g, b.b);
    if ((ha.s == 0.0f) != (hb.s == 0.0f))
    {
        if (ha.s == 0.0f)
            ha.h = hb.h;
        else
            hb.h = ha.h;
    }

    QVRHSL out;
    if (std::abs (ha.h - hb.h) > 180.0f)
    {
        float& smaller = ha.h < hb.h ? ha.h : hb.h;
        smaller += 360.0f;
        out.h = std::fmod ((1.0f - x) * ha.h + x * hb.h, 360.0f);
    }
    else
    {
        out.h = (1.0f - x) * ha.h + x * hb.h;
    }
    out.s = (1.0f - x) * ha.s + x * hb.s;
    out.l = (1.0f - x) * ha.l + x * hb.l;

    QVRSketchColour result;
    hslToRGB (out, result.r, result.g, result.b);
    result.a = (1.0f - x) * a.a + x * b.a;
    return result;
}
