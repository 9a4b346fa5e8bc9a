/*
 * Pairs pixel dimensions with a colour type, alpha type and colour space, and derives buffer sizes
 * from them; it owns no pixels. The colour type fixes the bytes per pixel, which gives the
 * smallest row, which in turn gives the row check and the total size. An unknown colour type
 * yields 0 bytes per pixel, and that zero carries through to an invalid row check. Nothing changes
 * a single field in place: the make methods return altered copies.
 */
#pragma once

// Describes a block of pixels: dimensions, the byte order of its 32-bit
// pixels and whether colours are premultiplied. The drawing layer renders
// into 8-bit RGBA and BGRA; other colour types can be described but no
// surface is made for them.

#include "platform/skia/core/SkColorSpace.h"
#include "platform/skia/core/SkSize.h"

enum SkColorType {
    kUnknown_SkColorType,
    kAlpha_8_SkColorType,
    kRGBA_8888_SkColorType,
    kBGRA_8888_SkColorType,
    // An alias with the same value as BGRA, so a switch cannot list both as separate cases.
    kN32_SkColorType = kBGRA_8888_SkColorType,
};

enum SkAlphaType {
    kUnknown_SkAlphaType,
    kOpaque_SkAlphaType,
    kPremul_SkAlphaType,
    kUnpremul_SkAlphaType,
};

inline int SkColorTypeBytesPerPixel(SkColorType ct) {
    switch (ct) {
        case kAlpha_8_SkColorType: return 1;
        case kRGBA_8888_SkColorType:
        case kBGRA_8888_SkColorType: return 4;
        // Zero marks a type without a known pixel size; validRowBytes depends on it to refuse such
        // types.
        default: return 0;
    }
}

class SkImageInfo {
public:
    SkImageInfo() = default;

    static SkImageInfo Make(int width, int height, SkColorType ct, SkAlphaType at,
                            sk_sp<SkColorSpace> cs = nullptr) {
        return SkImageInfo({width, height}, ct, at, std::move(cs));
    }
    static SkImageInfo Make(SkISize size, SkColorType ct, SkAlphaType at, sk_sp<SkColorSpace> cs = nullptr) {
        return SkImageInfo(size, ct, at, std::move(cs));
    }
    static SkImageInfo MakeN32Premul(int width, int height) {
        return Make(width, height, kN32_SkColorType, kPremul_SkAlphaType);
    }
    static SkImageInfo MakeN32(int width, int height, SkAlphaType at) {
        return Make(width, height, kN32_SkColorType, at);
    }
    static SkImageInfo MakeA8(int width, int height) {
        return Make(width, height, kAlpha_8_SkColorType, kPremul_SkAlphaType);
    }

    int width() const { return fDimensions.fWidth; }
    int height() const { return fDimensions.fHeight; }
    SkISize dimensions() const { return fDimensions; }
    SkColorType colorType() const { return fColorType; }
    SkAlphaType alphaType() const { return fAlphaType; }
    SkColorSpace* colorSpace() const { return fColorSpace.get(); }
    sk_sp<SkColorSpace> refColorSpace() const { return fColorSpace; }
    bool isEmpty() const { return fDimensions.isEmpty(); }
    bool isOpaque() const { return fAlphaType == kOpaque_SkAlphaType; }

    int bytesPerPixel() const { return SkColorTypeBytesPerPixel(fColorType); }
    // A negative width counts as 0 before the conversion to size_t, which would otherwise turn it
    // into a huge number.
    size_t minRowBytes() const { return size_t(width() > 0 ? width() : 0) * size_t(bytesPerPixel()); }
    /** True when rowBytes holds a row and is a whole number of pixels. */
    bool validRowBytes(size_t rowBytes) const {
        const int bpp = bytesPerPixel();
        // The bpp test must come first, as it keeps the remainder from dividing by zero. For 10
        // BGRA pixels the minimum is 40 bytes: 44 is accepted, 42 is not a whole number of pixels.
        return bpp > 0 && rowBytes >= minRowBytes() && rowBytes % size_t(bpp) == 0;
    }
    /** Bytes needed for all rows at rowBytes; the last row needs only minRowBytes. */
    size_t computeByteSize(size_t rowBytes) const {
        if (height() <= 0) return 0;
        // A 10 by 3 BGRA image with rows 64 bytes apart needs 2 * 64 + 40 = 168 bytes, not 192.
        // Code walking the rows must therefore not touch padding after the last one.
        return size_t(height() - 1) * rowBytes + minRowBytes();
    }
    size_t computeMinByteSize() const { return computeByteSize(minRowBytes()); }

    SkImageInfo makeWH(int width, int height) const { return Make(width, height, fColorType, fAlphaType, fColorSpace); }
    SkImageInfo makeColorType(SkColorType ct) const { return Make(fDimensions, ct, fAlphaType, fColorSpace); }
    SkImageInfo makeAlphaType(SkAlphaType at) const { return Make(fDimensions, fColorType, at, fColorSpace); }

    bool operator==(const SkImageInfo& other) const {
        // The colour space is left out of the comparison, because a null one and sRGB mean the
        // same here.
        return fDimensions == other.fDimensions && fColorType == other.fColorType &&
               fAlphaType == other.fAlphaType;
    }
    bool operator!=(const SkImageInfo& other) const { return !(*this == other); }

private:
    SkImageInfo(SkISize size, SkColorType ct, SkAlphaType at, sk_sp<SkColorSpace> cs)
        : fDimensions(size), fColorType(ct), fAlphaType(at), fColorSpace(std::move(cs)) {}

    SkISize fDimensions;
    SkColorType fColorType = kUnknown_SkColorType;
    SkAlphaType fAlphaType = kUnknown_SkAlphaType;
    sk_sp<SkColorSpace> fColorSpace;
};
