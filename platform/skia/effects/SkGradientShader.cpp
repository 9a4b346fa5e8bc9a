/*
 * Records linear gradients as data instead of computing colours. The factories turn their
 * arguments into a normal form, which the shader keeps and copies out on request: at least two
 * colours, one position per colour, and positions within 0..1 that never decrease. The SkColor
 * overload converts its colours and hands the rest to the SkColor4f one.
 */
#include "platform/skia/effects/SkGradientShader.h"

#include <algorithm>
#include <cmath>

namespace {

class LinearGradient final : public SkShader {
public:
    explicit LinearGradient(LinearGradientInfo info) : fInfo(std::move(info)) {}

    bool asLinearGradient(LinearGradientInfo* info) const override {
        if (info) *info = fInfo;
        return true;
    }
    // Decal leaves the area outside the gradient transparent, so opaque colours alone are not
    // enough.
    bool isOpaque() const override {
        return fInfo.tileMode != SkTileMode::kDecal &&
               std::all_of(fInfo.colors.begin(), fInfo.colors.end(), [](const SkColor4f& c) { return c.fA >= 1; });
    }

private:
    LinearGradientInfo fInfo;
};

}  // namespace

sk_sp<SkShader> SkGradientShader::MakeLinear(const SkPoint pts[2], const SkColor4f colors[],
                                             sk_sp<SkColorSpace> colorSpace, const SkScalar pos[], int count,
                                             SkTileMode mode, uint32_t flags, const SkMatrix* localMatrix) {
    (void)colorSpace;
    (void)flags;
    if (!pts || !colors || count < 1 || !pts[0].isFinite() || !pts[1].isFinite()) return nullptr;
    // invert(nullptr) serves only as a test: a singular matrix has no mapping back into the
    // gradient's own space.
    if (localMatrix && !localMatrix->invert(nullptr)) return nullptr;
    SkShader::LinearGradientInfo info;
    info.points[0] = pts[0];
    info.points[1] = pts[1];
    info.tileMode = mode;
    if (localMatrix) info.localMatrix = *localMatrix;
    info.colors.assign(colors, colors + count);
    if (count == 1) {
        // One colour everywhere.
        info.colors.push_back(colors[0]);
        // The single colour was duplicated so that the result still has two stops, keeping the
        // normal form without a special case for readers.
        info.positions = {0, 1};
        return sk_sp<SkShader>(new LinearGradient(std::move(info)));
    }
    SkScalar previous = 0;
    for (int i = 0; i < count; ++i) {
        // Without positions the stops are spread evenly: five colours get 0, 0.25, 0.5, 0.75 and
        // 1.
        SkScalar p = pos ? pos[i] : SkScalar(i) / SkScalar(count - 1);
        // This must come before the clamp, which would let NaN through. After both steps,
        // positions 0.5, 0.2 and 1.4 become 0.5, 0.5 and 1.
        if (!std::isfinite(p)) p = previous;
        // Stops must not go backwards.
        p = std::clamp(p, previous, 1.0f);
        info.positions.push_back(p);
        previous = p;
    }
    return sk_sp<SkShader>(new LinearGradient(std::move(info)));
}

sk_sp<SkShader> SkGradientShader::MakeLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[],
                                             int count, SkTileMode mode, uint32_t flags, const SkMatrix* localMatrix) {
    // Checked here because the loop reads the colours before the other overload can validate
    // anything; the points and matrix are left to that overload.
    if (!colors || count < 1) return nullptr;
    std::vector<SkColor4f> colors4f;
    for (int i = 0; i < count; ++i) colors4f.push_back(SkColor4f::FromColor(colors[i]));
    return MakeLinear(pts, colors4f.data(), nullptr, pos, count, mode, flags, localMatrix);
}
