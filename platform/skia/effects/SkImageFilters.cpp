/*
 * Paints a blurred, tinted and shifted copy of a layer's alpha underneath the layer, in place.
 * DropShadow checks the numbers and builds the filter; onFilterBounds then tells how far the
 * result can reach, and onFilterLayer changes the pixels. Both run the optional input filter first
 * and derive offset and blur from the same matrix, so a change to one has to be matched in the
 * other.
 */
#include "platform/skia/effects/SkImageFilters.h"

#include "platform/skia/internal/GaussianBlur.h"
#include "platform/skia/internal/LayerPixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class DropShadowFilter final : public SkImageFilter {
public:
    DropShadowFilter(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY, SkColor color,
                     sk_sp<SkImageFilter> input)
        : fDx(dx), fDy(dy), fSigmaX(sigmaX), fSigmaY(sigmaY), fColor(color), fInput(std::move(input)) {}

protected:
    SkIRect onFilterBounds(const SkIRect& src, const SkMatrix& matrix) const override {
        const SkIRect in = fInput ? fInput->filterBounds(src, matrix) : src;
        const SkVector offset = matrix.mapVector(fDx, fDy);
        // The added pixel is a margin on top of the blur's own reach. With a source from 0 to 100,
        // an offset of 10.5 and a total reach of 7, the shadow runs from 3 to 118 and the union
        // with the source from 0 to 118.
        const int reachX = skia_internal::GaussianBlurReach(fSigmaX * matrix.mapVector(1, 0).length()) + 1;
        const int reachY = skia_internal::GaussianBlurReach(fSigmaY * matrix.mapVector(0, 1).length()) + 1;
        const SkIRect shadow = SkIRect::MakeLTRB(in.fLeft + int(std::floor(offset.fX)) - reachX,
                                                 in.fTop + int(std::floor(offset.fY)) - reachY,
                                                 in.fRight + int(std::ceil(offset.fX)) + reachX,
                                                 in.fBottom + int(std::ceil(offset.fY)) + reachY);
        return SkIRect::MakeLTRB(std::min(in.fLeft, shadow.fLeft), std::min(in.fTop, shadow.fTop),
                                 std::max(in.fRight, shadow.fRight), std::max(in.fBottom, shadow.fBottom));
    }

    void onFilterLayer(skia_internal::LayerPixels& px, const SkMatrix& matrix) const override {
        if (fInput) fInput->filterLayer(px, matrix);
        const int w = px.width, h = px.height;
        // Distances are local units: map them to device pixels.
        const SkVector offset = matrix.mapVector(fDx, fDy);
        const float sigmaX = fSigmaX * matrix.mapVector(1, 0).length();
        const float sigmaY = fSigmaY * matrix.mapVector(0, 1).length();

        // The silhouette is copied out before any row is rewritten, since a pixel reads alpha from
        // places that the loop below may already have changed.
        std::vector<uint8_t> alpha(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = px.data + size_t(y) * size_t(px.stride);
            for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = row[x * 4 + 3];
        }
        skia_internal::GaussianBlurAlpha8(alpha.data(), w, h, w, sigmaX, sigmaY);

        // Shadow colour premultiplied, in the layer's byte order (B, G, R, A
        // slots; red and blue exchanged for RGBA targets).
        const float a = SkColorGetA(fColor) / 255.0f;
        const float red = SkColorGetR(fColor) * a, green = SkColorGetG(fColor) * a, blue = SkColorGetB(fColor) * a;
        const float slot0 = px.swapRB ? red : blue, slot2 = px.swapRB ? blue : red;

        // Bilinear sample of the blurred silhouette moved by the offset.
        const int ix = int(std::floor(offset.fX)), iy = int(std::floor(offset.fY));
        // The fractions lie in 0..1, also for negative offsets, because floor rounds down. An
        // offset of 2.25 gives ix 2 and fx 0.25, so pixel 10 takes 0.75 of column 8 and 0.25 of
        // column 7.
        const float fx = offset.fX - ix, fy = offset.fY - iy;
        auto sample = [&](int x, int y) -> float {
            if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
            return alpha[size_t(y) * w + x];
        };
        for (int y = 0; y < h; ++y) {
            uint8_t* row = px.data + size_t(y) * size_t(px.stride);
            for (int x = 0; x < w; ++x) {
                const int sx = x - ix, sy = y - iy;
                const float s = (1 - fx) * (1 - fy) * sample(sx, sy) + fx * (1 - fy) * sample(sx - 1, sy) +
                                (1 - fx) * fy * sample(sx, sy - 1) + fx * fy * sample(sx - 1, sy - 1);
                if (s <= 0) continue;
                uint8_t* p = row + x * 4;
                // Layer over shadow: out = src + shadow * (1 - src alpha).
                const float keep = (255 - p[3]) / 255.0f * (s / 255.0f);
                // keep is computed before this loop because the last pass overwrites p[3]. Over an
                // opaque pixel keep is 0 and the bytes stay as they are; over a clear pixel with s
                // at 255 keep is 1 and the full shadow colour is stored.
                const float values[4] = {slot0, green, slot2, a * 255.0f};
                for (int c = 0; c < 4; ++c) {
                    p[c] = uint8_t(std::min(255.0f, p[c] + values[c] * keep + 0.5f));
                }
            }
        }
    }

private:
    SkScalar fDx, fDy, fSigmaX, fSigmaY;
    SkColor fColor;
    sk_sp<SkImageFilter> fInput;
};

}  // namespace

sk_sp<SkImageFilter> SkImageFilters::DropShadow(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY,
                                                SkColor color, sk_sp<SkImageFilter> input) {
    // NaN and infinity have to stop here, as the mapped offset is later floored and cast to int.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(sigmaX) || !std::isfinite(sigmaY) ||
        sigmaX < 0 || sigmaY < 0) {
        return nullptr;
    }
    return sk_sp<SkImageFilter>(new DropShadowFilter(dx, dy, sigmaX, sigmaY, color, std::move(input)));
}
