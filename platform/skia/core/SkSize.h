/*
 * Plain size values whose emptiness tests treat a zero or negative side as empty; nothing stops a
 * negative size from being stored.
 */
#pragma once

// Width and height pairs in integer and float units.

#include "platform/skia/core/SkTypes.h"

struct SkISize {
    int32_t fWidth = 0;
    int32_t fHeight = 0;

    static constexpr SkISize Make(int32_t w, int32_t h) { return {w, h}; }
    static constexpr SkISize MakeEmpty() { return {0, 0}; }
    constexpr int32_t width() const { return fWidth; }
    constexpr int32_t height() const { return fHeight; }
    constexpr bool isEmpty() const { return fWidth <= 0 || fHeight <= 0; }
    bool operator==(const SkISize&) const = default;
};

struct SkSize {
    SkScalar fWidth = 0;
    SkScalar fHeight = 0;

    static constexpr SkSize Make(SkScalar w, SkScalar h) { return {w, h}; }
    static constexpr SkSize Make(const SkISize& s) { return {SkScalar(s.fWidth), SkScalar(s.fHeight)}; }
    constexpr SkScalar width() const { return fWidth; }
    constexpr SkScalar height() const { return fHeight; }
    // The negated comparisons also make a NaN side count as empty, which fWidth <= 0 would miss;
    // the integer version has no such case.
    constexpr bool isEmpty() const { return !(fWidth > 0) || !(fHeight > 0); }
    bool operator==(const SkSize&) const = default;
};
