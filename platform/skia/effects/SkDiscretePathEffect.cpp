#include "platform/skia/effects/SkDiscretePathEffect.h"

#include "platform/skia/core/SkPathMeasure.h"

#include <cmath>

namespace {

// Pieces beyond this many per contour are not jittered: a tiny segment length
// on a long path would otherwise build an enormous path.
constexpr double kMaxPieces = 100000;

// A small linear congruential generator: the jitter must repeat exactly from
// frame to frame, and must not depend on the standard library's engines.
class Jitter {
public:
    explicit Jitter(uint32_t seed) : fState(seed ^ 0x9E3779B9u) {}
    /** Uniform in -1..1. */
    float next() {
        fState = fState * 1664525u + 1013904223u;
        return float(fState >> 8) / float(1 << 23) - 1.0f;
    }

private:
    uint32_t fState;
};

class DiscretePathEffect final : public SkPathEffect {
public:
    DiscretePathEffect(SkScalar segLength, SkScalar deviation, uint32_t seed)
        : fSegLength(segLength), fDeviation(deviation), fSeed(seed) {}

protected:
    bool onFilterPath(SkPath* dst, const SkPath& src, SkScalar resScale) const override {
        SkPathMeasure measure(src, false, resScale);
        SkPath out;
        out.setFillType(src.getFillType());
        Jitter jitter(fSeed);
        do {
            const SkScalar length = measure.getLength();
            if (length <= 0) continue;
            const double pieces = std::max(1.0, std::round(double(length) / fSegLength));
            if (pieces > kMaxPieces) {
                // Keep the contour as it is.
                measure.getSegment(0, length, &out, true);
                if (measure.isClosed()) out.close();
                continue;
            }
            const int n = int(pieces);
            const double step = double(length) / n;
            const bool closed = measure.isClosed();
            for (int i = 0; i <= n; ++i) {
                if (closed && i == n) break;
                SkPoint p;
                SkVector tangent;
                measure.getPosTan(SkScalar(i * step), &p, &tangent);
                const float offset = jitter.next() * fDeviation;
                p += SkVector{-tangent.fY * offset, tangent.fX * offset};
                if (i == 0) {
                    out.moveTo(p);
                } else {
                    out.lineTo(p);
                }
            }
            if (closed) out.close();
        } while (measure.nextContour());
        *dst = std::move(out);
        return true;
    }

private:
    SkScalar fSegLength;
    SkScalar fDeviation;
    uint32_t fSeed;
};

}  // namespace

sk_sp<SkPathEffect> SkDiscretePathEffect::Make(SkScalar segLength, SkScalar deviation, uint32_t seedAssist) {
    if (!std::isfinite(segLength) || !std::isfinite(deviation) || !(segLength > SK_ScalarNearlyZero)) return nullptr;
    return sk_sp<SkPathEffect>(new DiscretePathEffect(segLength, deviation, seedAssist));
}
