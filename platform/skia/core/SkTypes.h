/*
 * Fixes the storage width of glyph ids, code points and tags, and supplies stateless float helpers
 * for tolerance tests, angle conversion and rounding.
 */
#pragma once

// Basic scalar and tag types shared by every part of the drawing layer: the
// scalar is a float as in Skia, and four-byte tags name OpenType tables,
// features and variation axes.

#include <cmath>
#include <cstddef>
#include <cstdint>

using SkScalar = float;
using SkGlyphID = uint16_t;
using SkUnichar = int32_t;
using SkFourByteTag = uint32_t;
using U8CPU = unsigned;

constexpr SkScalar SK_Scalar1 = 1.0f;
constexpr SkScalar SK_ScalarHalf = 0.5f;
constexpr SkScalar SK_ScalarPI = 3.14159265f;
constexpr SkScalar SK_ScalarInfinity = INFINITY;
// 1/4096, about 0.000244: the default tolerance of both nearly-tests below.
constexpr SkScalar SK_ScalarNearlyZero = 1.0f / (1 << 12);
constexpr SkScalar SK_ScalarRoot2Over2 = 0.707106781f;

// The first character takes the highest byte, so 'w', 'd', 't', 'h' gives 0x77647468. Going
// through uint8_t keeps a negative char from sign-extending over the other bytes.
constexpr SkFourByteTag SkSetFourByteTag(char a, char b, char c, char d) {
    return (SkFourByteTag(uint8_t(a)) << 24) | (SkFourByteTag(uint8_t(b)) << 16) |
           (SkFourByteTag(uint8_t(c)) << 8) | SkFourByteTag(uint8_t(d));
}

inline bool SkScalarIsFinite(SkScalar x) { return std::isfinite(x); }
inline bool SkScalarsAreFinite(SkScalar a, SkScalar b) { return std::isfinite(a) && std::isfinite(b); }
// The tolerance itself counts as near zero, and NaN does not because its comparison is false.
inline bool SkScalarNearlyZero(SkScalar x, SkScalar tolerance = SK_ScalarNearlyZero) {
    return std::fabs(x) <= tolerance;
}
inline bool SkScalarNearlyEqual(SkScalar a, SkScalar b, SkScalar tolerance = SK_ScalarNearlyZero) {
    return std::fabs(a - b) <= tolerance;
}
inline SkScalar SkDegreesToRadians(SkScalar degrees) { return degrees * (SK_ScalarPI / 180.0f); }
inline SkScalar SkRadiansToDegrees(SkScalar radians) { return radians * (180.0f / SK_ScalarPI); }
// Halves round towards positive infinity: 2.5 gives 3 and -2.5 gives -2. The result must fit in an
// int.
inline int SkScalarRoundToInt(SkScalar x) { return int(std::floor(x + 0.5f)); }
inline int SkScalarFloorToInt(SkScalar x) { return int(std::floor(x)); }
inline int SkScalarCeilToInt(SkScalar x) { return int(std::ceil(x)); }
