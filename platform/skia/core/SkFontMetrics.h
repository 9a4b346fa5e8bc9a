#pragma once

// Vertical metrics of a font at its size, in the y-down convention: ascent
// and top are negative (above the baseline), descent and bottom positive.

#include "platform/skia/core/SkTypes.h"

struct SkFontMetrics {
    enum FontMetricsFlags {
        kUnderlineThicknessIsValid_Flag = 1 << 0,
        kUnderlinePositionIsValid_Flag = 1 << 1,
        kStrikeoutThicknessIsValid_Flag = 1 << 2,
        kStrikeoutPositionIsValid_Flag = 1 << 3,
        kBoundsInvalid_Flag = 1 << 4,
    };

    uint32_t fFlags = 0;
    SkScalar fTop = 0;       // highest extent of any glyph (negative)
    SkScalar fAscent = 0;    // recommended distance above the baseline (negative)
    SkScalar fDescent = 0;   // recommended distance below the baseline
    SkScalar fBottom = 0;    // lowest extent of any glyph
    SkScalar fLeading = 0;   // extra space between lines
    SkScalar fAvgCharWidth = 0;
    SkScalar fMaxCharWidth = 0;
    SkScalar fXMin = 0;
    SkScalar fXMax = 0;
    SkScalar fXHeight = 0;   // height of a lower-case x (positive)
    SkScalar fCapHeight = 0; // height of a capital letter (positive)
    SkScalar fUnderlineThickness = 0;
    SkScalar fUnderlinePosition = 0;
    SkScalar fStrikeoutThickness = 0;
    SkScalar fStrikeoutPosition = 0;

    bool hasUnderlineThickness(SkScalar* thickness) const {
        if (!(fFlags & kUnderlineThicknessIsValid_Flag)) return false;
        if (thickness) *thickness = fUnderlineThickness;
        return true;
    }
    bool hasUnderlinePosition(SkScalar* position) const {
        if (!(fFlags & kUnderlinePositionIsValid_Flag)) return false;
        if (position) *position = fUnderlinePosition;
        return true;
    }
};
