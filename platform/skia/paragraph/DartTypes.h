#pragma once

// Small value types of the paragraph module: alignment, direction, the
// boxes returned for text ranges and positions under a point. Text positions
// are UTF-16 code-unit offsets, as in the module's public interface.

#include "platform/skia/core/SkRect.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace skia {
namespace textlayout {

enum class TextAlign { kLeft, kRight, kCenter, kJustify, kStart, kEnd };
enum class TextDirection { kRtl, kLtr };

/** How tall the boxes of getRectsForRange are: kTight follows each run's
    font ascent and descent, kMax fills the line; the others behave as kMax. */
enum class RectHeightStyle { kTight, kMax, kIncludeLineSpacingMiddle, kIncludeLineSpacingTop,
                             kIncludeLineSpacingBottom, kStrut };
/** kTight: the glyphs only; kMax: the last box of each line reaches the layout width. */
enum class RectWidthStyle { kTight, kMax };

enum Affinity { kUpstream, kDownstream };

struct PositionWithAffinity {
    int32_t position = 0;
    Affinity affinity = kDownstream;
    PositionWithAffinity() = default;
    PositionWithAffinity(int32_t p, Affinity a) : position(p), affinity(a) {}
};

struct TextBox {
    SkRect rect;
    TextDirection direction;
    TextBox(SkRect r, TextDirection d) : rect(r), direction(d) {}
};

template <typename T>
struct SkRange {
    T start = 0;
    T end = 0;
    constexpr SkRange() = default;
    constexpr SkRange(T s, T e) : start(s), end(e) {}
    constexpr T width() const { return end - start; }
    constexpr bool empty() const { return start == end; }
    constexpr bool operator==(const SkRange&) const = default;
};

constexpr SkRange<size_t> EMPTY_RANGE = SkRange<size_t>(std::numeric_limits<size_t>::max(),
                                                        std::numeric_limits<size_t>::max());

}  // namespace textlayout
}  // namespace skia
