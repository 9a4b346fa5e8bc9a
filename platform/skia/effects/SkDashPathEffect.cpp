/*
 * Splits contours into drawn and skipped stretches. Make() validates the pattern and sums its
 * period, and the constructor reduces the phase to a starting interval and the length left in it.
 * Filtering restarts from that point on each contour and copies the stretches with an even index
 * into the output. Nothing in the effect changes after construction, so filtering works on locals
 * and dst alone.
 */
#include "platform/skia/effects/SkDashPathEffect.h"

#include "platform/skia/core/SkPathMeasure.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// More dashes than this in one path are not drawn: a dash pattern far finer
// than the path's length would otherwise allocate without bound.
constexpr double kMaxDashCount = 1000000;

class DashPathEffect final : public SkPathEffect {
public:
    DashPathEffect(std::vector<SkScalar> intervals, SkScalar phase, SkScalar period)
        : fIntervals(std::move(intervals)), fPhase(phase), fPeriod(period) {
        // Find where in the pattern the phase lands.
        double p = std::fmod(double(phase), double(period));
        // fmod keeps the sign of the phase, so a negative remainder is moved up by one period:
        // phase -3 with period 15 becomes 12.
        if (p < 0) p += period;
        fStartIndex = 0;
        // For intervals {10, 5} and p = 12, the first interval is used up, leaving index 1 with 3
        // units remaining. The index bound guards against p still reaching the last interval's end
        // after rounding.
        while (p >= fIntervals[fStartIndex] && fStartIndex + 1 < fIntervals.size()) {
            p -= fIntervals[fStartIndex];
            ++fStartIndex;
        }
        fStartRemaining = SkScalar(fIntervals[fStartIndex] - p);
    }

protected:
    bool onFilterPath(SkPath* dst, const SkPath& src, SkScalar resScale) const override {
        SkPathMeasure measure(src, false, resScale);
        SkPath out;
        out.setFillType(src.getFillType());
        double dashes = 0;
        do {
            const SkScalar length = measure.getLength();
            // In a do-while loop, continue jumps to the condition, so an empty contour still
            // advances to the next one.
            if (length <= 0) continue;
            // Counts on and off intervals alike and accumulates over the contours: a length of 300
            // with {10, 5} adds 300 / 15 * 2 = 40.
            dashes += double(length) / fPeriod * double(fIntervals.size());
            if (dashes > kMaxDashCount) {
                // Returning true with an empty path makes the result draw nothing, including
                // dashes already cut from earlier contours.
                dst->reset();
                return true;
            }
            size_t index = fStartIndex;
            SkScalar remaining = fStartRemaining;
            double distance = 0;
            while (distance < length) {
                // The last piece is cut at the contour's end. With length 12 and {10, 5} from
                // phase 0, the pieces are 10 on and 2 off.
                const double piece = std::min(double(remaining), double(length) - distance);
                // Zero-length intervals add no geometry but still advance the index, which keeps
                // on and off in step.
                if (index % 2 == 0 && piece > 0) {
                    measure.getSegment(SkScalar(distance), SkScalar(distance + piece), &out, true);
                }
                distance += piece;
                index = (index + 1) % fIntervals.size();
                remaining = fIntervals[index];
            }
        } while (measure.nextContour());
        *dst = std::move(out);
        return true;
    }

    DashType onAsADash(DashInfo* info) const override {
        if (info) {
            // fCount is the room the caller made (learnt from a first call).
            if (info->fIntervals) {
                const size_t n = std::min(fIntervals.size(), size_t(std::max(info->fCount, 0)));
                std::copy_n(fIntervals.begin(), n, info->fIntervals);
            }
            info->fCount = int32_t(fIntervals.size());
            info->fPhase = fPhase;
        }
        return kDash_DashType;
    }

private:
    std::vector<SkScalar> fIntervals;
    SkScalar fPhase;
    SkScalar fPeriod;
    size_t fStartIndex = 0;
    SkScalar fStartRemaining = 0;
};

}  // namespace

sk_sp<SkPathEffect> SkDashPathEffect::Make(const SkScalar intervals[], int count, SkScalar phase) {
    if (!intervals || count < 2 || count % 2 != 0 || !std::isfinite(phase)) return nullptr;
    double period = 0;
    for (int i = 0; i < count; ++i) {
        // Written as a negated comparison so that NaN is rejected along with negative lengths.
        if (!(intervals[i] >= 0) || !std::isfinite(intervals[i])) return nullptr;
        period += intervals[i];
    }
    // Intervals that are all zero stop here, because the constructor's fmod and the dash estimate
    // both divide by the period.
    if (!(period > 0) || !std::isfinite(period)) return nullptr;
    return sk_sp<SkPathEffect>(
        new DashPathEffect(std::vector<SkScalar>(intervals, intervals + count), phase, SkScalar(period)));
}
