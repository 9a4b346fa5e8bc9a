#pragma once

// SkMaskFilter: changes the coverage (the soft-edged silhouette) of what a
// paint draws before colour is applied. The one filter offered is the
// Gaussian blur of normal style: the silhouette blurred, inside and out.

#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkTypes.h"

enum SkBlurStyle {
    kNormal_SkBlurStyle,  // blur inside and outside
    kSolid_SkBlurStyle,
    kOuter_SkBlurStyle,
    kInner_SkBlurStyle,
    kLastEnum_SkBlurStyle = kInner_SkBlurStyle,
};

class SkMaskFilter : public SkRefCnt {
public:
    struct BlurRec {
        SkScalar fSigma = 0;
        SkBlurStyle fStyle = kNormal_SkBlurStyle;
        bool fRespectCTM = true;
    };

    /** A Gaussian blur of standard deviation sigma. With respectCTM, sigma is in
        local units and scales with the canvas matrix; otherwise it is in device
        pixels. Null for a sigma that is not positive and finite, and for the
        styles other than normal, which this layer does not draw. */
    static sk_sp<SkMaskFilter> MakeBlur(SkBlurStyle style, SkScalar sigma, bool respectCTM = true);

    /** Describes the blur; always true for filters made by MakeBlur. */
    bool asABlur(BlurRec* rec) const {
        if (rec) *rec = fRec;
        return true;
    }

private:
    explicit SkMaskFilter(const BlurRec& rec) : fRec(rec) {}

    BlurRec fRec;
};

inline sk_sp<SkMaskFilter> SkMaskFilter::MakeBlur(SkBlurStyle style, SkScalar sigma, bool respectCTM) {
    if (style != kNormal_SkBlurStyle || !(sigma > 0) || !SkScalarIsFinite(sigma)) return nullptr;
    return sk_sp<SkMaskFilter>(new SkMaskFilter(BlurRec{sigma, style, respectCTM}));
}
