#pragma once

#include <array>
#include <cstdint>

/** The two static curves of the limiter/saturator's colour, read with linear interpolation by the
    vector table lookup (vQVR_vTabi with the scale, offset and length below: position =
    x * scale + offset, clamped to 0 .. length - 1, so inputs beyond the range take the end
    values; the last entry, 0.0, is read only with weight zero).

    - kPreShaperCurve: the static asymmetric soft clipper blended into the driven signal. It rises
      monotonically through 0 with slope 1, stays within 1 % of x from -0.50 to +0.77 and flattens
      towards +1.11882 above and -1.22816 below; entries 0 .. 2046 cover x = -4 .. +4.
    - kHarmonicCurve: the mostly even-order curve of the harmonic path. 0 at 0 with a slope of
      0.042 and a second derivative of -0.0235 there; it rises up to a single maximum of 0.0213741
      at x = 1.165, crosses zero again at x = 2.425 and falls on both sides like -0.0095 x^2, to
      -2.18092 at -16 and -2.46973 at +16; entries 0 .. 4094 cover x = -16 .. +16.

    Both are built at compile time from their stated points (QVRCurveTableDesign) and are
    read-only: safe on any thread.
*/

inline constexpr uint32_t kPreShaperCurveSize = 2048;
inline constexpr double kPreShaperCurveScale = 255.75;
inline constexpr double kPreShaperCurveOffset = 1023.0;
inline constexpr uint32_t kPreShaperCurveLookupLength = 2047;

inline constexpr uint32_t kHarmonicCurveSize = 4096;
inline constexpr double kHarmonicCurveScale = 127.9375;
inline constexpr double kHarmonicCurveOffset = 2047.0;
inline constexpr uint32_t kHarmonicCurveLookupLength = 4095;

extern const std::array<double, kPreShaperCurveSize> kPreShaperCurve;
extern const std::array<double, kHarmonicCurveSize> kHarmonicCurve;
