#pragma once

// SkPaint: how a drawing call colours what it covers: colour and alpha,
// anti-aliasing, fill or stroke (width 0 is a one-pixel hairline), joins and
// caps, blend mode, and optional shader, path effect, mask filter and image
// filter. A paint is a small value; its effects are shared by reference.

#include "platform/skia/core/SkBlendMode.h"
#include "platform/skia/core/SkColor.h"
#include "platform/skia/core/SkImageFilter.h"
#include "platform/skia/core/SkMaskFilter.h"
#include "platform/skia/core/SkPathEffect.h"
#include "platform/skia/core/SkShader.h"

#include <optional>

class SkColorSpace;

class SkPaint {
public:
    enum Style : uint8_t { kFill_Style, kStroke_Style, kStrokeAndFill_Style };
    enum Cap : uint8_t { kButt_Cap, kRound_Cap, kSquare_Cap, kDefault_Cap = kButt_Cap };
    enum Join : uint8_t { kMiter_Join, kRound_Join, kBevel_Join, kDefault_Join = kMiter_Join };

    SkPaint() = default;
    explicit SkPaint(const SkColor4f& color, SkColorSpace* colorSpace = nullptr) : fColor(color) {
        (void)colorSpace;
    }

    // ---- colour
    SkColor getColor() const { return fColor.toSkColor(); }
    SkColor4f getColor4f() const { return fColor; }
    void setColor(SkColor color) { fColor = SkColor4f::FromColor(color); }
    void setColor(const SkColor4f& color, SkColorSpace* colorSpace = nullptr) {
        (void)colorSpace;
        fColor = color;
    }
    void setColor4f(const SkColor4f& color, SkColorSpace* colorSpace = nullptr) { setColor(color, colorSpace); }
    void setARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b) { setColor(SkColorSetARGB(a, r, g, b)); }
    uint8_t getAlpha() const { return uint8_t(SkColorGetA(getColor())); }
    float getAlphaf() const { return fColor.fA; }
    void setAlpha(U8CPU a) { fColor.fA = float(a & 0xFF) / 255.0f; }
    void setAlphaf(float a) { fColor.fA = a < 0 ? 0 : (a > 1 ? 1 : a); }

    // ---- geometry
    bool isAntiAlias() const { return fAntiAlias; }
    void setAntiAlias(bool aa) { fAntiAlias = aa; }
    bool isDither() const { return false; }
    void setDither(bool) {}
    Style getStyle() const { return fStyle; }
    void setStyle(Style style) { fStyle = style; }
    /** Shorthand: true strokes, false fills. */
    void setStroke(bool stroke) { fStyle = stroke ? kStroke_Style : kFill_Style; }
    SkScalar getStrokeWidth() const { return fStrokeWidth; }
    /** Width in local units; 0 draws a hairline one device pixel wide. Negative widths are ignored. */
    void setStrokeWidth(SkScalar width) {
        if (width >= 0) fStrokeWidth = width;
    }
    SkScalar getStrokeMiter() const { return fMiterLimit; }
    /** Longest miter as a multiple of the stroke width; longer corners are bevelled. */
    void setStrokeMiter(SkScalar limit) {
        if (limit >= 0) fMiterLimit = limit;
    }
    Cap getStrokeCap() const { return fCap; }
    void setStrokeCap(Cap cap) { fCap = cap; }
    Join getStrokeJoin() const { return fJoin; }
    void setStrokeJoin(Join join) { fJoin = join; }

    // ---- blending and effects
    void setBlendMode(SkBlendMode mode) { fBlendMode = mode; }
    SkBlendMode getBlendMode_or(SkBlendMode defaultMode) const { return fBlendMode.value_or(defaultMode); }
    std::optional<SkBlendMode> asBlendMode() const { return fBlendMode.value_or(SkBlendMode::kSrcOver); }
    bool isSrcOver() const { return getBlendMode_or(SkBlendMode::kSrcOver) == SkBlendMode::kSrcOver; }

    SkShader* getShader() const { return fShader.get(); }
    sk_sp<SkShader> refShader() const { return fShader; }
    void setShader(sk_sp<SkShader> shader) { fShader = std::move(shader); }
    SkPathEffect* getPathEffect() const { return fPathEffect.get(); }
    sk_sp<SkPathEffect> refPathEffect() const { return fPathEffect; }
    void setPathEffect(sk_sp<SkPathEffect> effect) { fPathEffect = std::move(effect); }
    SkMaskFilter* getMaskFilter() const { return fMaskFilter.get(); }
    sk_sp<SkMaskFilter> refMaskFilter() const { return fMaskFilter; }
    void setMaskFilter(sk_sp<SkMaskFilter> filter) { fMaskFilter = std::move(filter); }
    SkImageFilter* getImageFilter() const { return fImageFilter.get(); }
    sk_sp<SkImageFilter> refImageFilter() const { return fImageFilter; }
    void setImageFilter(sk_sp<SkImageFilter> filter) { fImageFilter = std::move(filter); }

    void reset() { *this = SkPaint(); }

private:
    SkColor4f fColor = SkColors::kBlack;
    SkScalar fStrokeWidth = 0;
    SkScalar fMiterLimit = 4;
    sk_sp<SkShader> fShader;
    sk_sp<SkPathEffect> fPathEffect;
    sk_sp<SkMaskFilter> fMaskFilter;
    sk_sp<SkImageFilter> fImageFilter;
    std::optional<SkBlendMode> fBlendMode;
    Style fStyle = kFill_Style;
    Cap fCap = kButt_Cap;
    Join fJoin = kMiter_Join;
    bool fAntiAlias = false;
};
