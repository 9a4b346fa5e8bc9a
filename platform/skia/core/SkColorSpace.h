#pragma once

// The colour space of pixels. Everything in this layer is sRGB, so the only
// colour space is sRGB and a null colour space means the same.

#include "platform/skia/core/SkRefCnt.h"

class SkColorSpace : public SkNVRefCnt<SkColorSpace> {
public:
    static sk_sp<SkColorSpace> MakeSRGB();
    bool isSRGB() const { return true; }

private:
    SkColorSpace() = default;
};

inline sk_sp<SkColorSpace> SkColorSpace::MakeSRGB() {
    static SkColorSpace* const sRGB = new SkColorSpace();
    return sk_ref_sp(sRGB);
}
