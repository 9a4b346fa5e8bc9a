// Text drawing on the canvas. Filled text under a matrix without rotation
// or skew is composed from cached glyph masks; everything else (outlines,
// path effects, rotated or very large text) fills or strokes the glyph
// outlines as paths.

#include "platform/skia/core/SkCanvas.h"

#include "platform/skia/core/SkFont.h"
#include "platform/skia/core/SkTextBlob.h"
#include "platform/skia/internal/CanvasImpl.h"
#include "platform/skia/internal/FontFace.h"
#include "platform/skia/internal/GlyphCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using skia_internal::GlyphMask;
using skia_internal::kGlyphSubpixelSteps;

/** The run's glyph outlines, placed at their positions plus (x, y), as one path. */
SkPath runPath(const SkTextBlob::Run& run, SkScalar x, SkScalar y) {
    // A run without a typeface gives an empty path. Outlines are scaled by the full font size, so
    // they are expected in units of that size.
    SkPath path;
    SkTypeface* typeface = run.font.getTypefaceOrDefault();
    if (!typeface) return path;
    const SkScalar size = run.font.getSize();
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const skia_internal::GlyphOutline outline = skia_internal::GlyphOutlineFor(typeface->faceData(), run.glyphs[i]);
        if (outline.path.isEmpty()) continue;
        // Each pre-call acts before those already in the matrix, so a point is skewed, then
        // scaled, then moved. With skew -0.25 and size 20, point (0, -1) becomes (0.25, -1), then
        // (5, -20), and last gets the glyph's position added.
        SkMatrix place = SkMatrix::Translate(run.positions[i].fX + x, run.positions[i].fY + y);
        place.preScale(size * run.font.getScaleX(), size);
        if (run.font.getSkewX() != 0) place.preSkew(run.font.getSkewX(), 0);
        path.addPath(outline.path, place);
    }
    return path;
}

/** Splits a device coordinate into a whole pixel and a subpixel step. */
void quantise(double v, int* whole, int* step) {
    // Rounds to the nearest step first, so a value just under a pixel edge can carry into the next
    // pixel with step 0.
    const long q = std::lround(v * kGlyphSubpixelSteps);
    // Division truncates toward zero, so negative values are shifted first to round down, which
    // keeps the step from going negative. If there were 4 steps, -0.3 would give q = -1, whole
    // pixel -1 and step 3, that is -1 + 3/4.
    const long w = (q >= 0 ? q : q - (kGlyphSubpixelSteps - 1)) / kGlyphSubpixelSteps;
    *whole = int(w);
    *step = int(q - w * kGlyphSubpixelSteps);
}

/** Draws the run from cached glyph masks; false when the run needs the path route. */
bool drawRunFromMasks(SkCanvas::Impl& impl, const SkTextBlob::Run& run, SkScalar x, SkScalar y, const SkPaint& paint) {
    const auto& st = impl.state();
    const SkMatrix& m = st.matrix;
    SkTypeface* typeface = run.font.getTypefaceOrDefault();
    // The masks hold plain filled glyphs, so strokes, path effects and mask filters must take the
    // outline route.
    if (!typeface || paint.getStyle() != SkPaint::kFill_Style || paint.getPathEffect() || paint.getMaskFilter()) {
        return false;
    }
    // Only scale and translation are left after this test, so two sizes and a subpixel offset are
    // enough to describe a glyph's mask.
    if (m.hasPerspective() || m.getSkewX() != 0 || m.getSkewY() != 0 || !m.isFinite()) return false;
    if (run.font.getScaleX() != 1 || run.font.getSkewX() != 0) return false;
    const float sizeX = run.font.getSize() * m.getScaleX(), sizeY = run.font.getSize() * m.getScaleY();
    // Written as negated comparisons so that NaN is turned away too, along with zero and mirrored
    // (negative) scales.
    if (!(sizeX > 0) || !(sizeY > 0) || sizeX > skia_internal::kMaxCachedGlyphSize ||
        sizeY > skia_internal::kMaxCachedGlyphSize) {
        return false;
    }
    // True means the run is dealt with, even when nothing was drawn; false would make the caller
    // draw it again as paths.
    if (st.clipBounds.isEmpty()) return true;
    const bool antiAlias = paint.isAntiAlias() && run.font.getEdging() != SkFont::Edging::kAlias;

    struct Placed {
        std::shared_ptr<const GlyphMask> mask;
        int x;
        int y;
    };
    std::vector<Placed> placed;
    placed.reserve(run.glyphs.size());
    SkIRect bounds = SkIRect::MakeEmpty();
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const SkPoint d = m.mapXY(run.positions[i].fX + x, run.positions[i].fY + y);
        // The limit keeps the conversion to int in quantise within range. Only the glyph concerned
        // is skipped, not the run.
        if (!d.isFinite() || std::fabs(d.fX) > 1e7f || std::fabs(d.fY) > 1e7f) continue;
        int ix, iy, sx, sy;
        quantise(d.fX, &ix, &sx);
        quantise(d.fY, &iy, &sy);
        auto mask = skia_internal::GlyphMaskFor(*typeface, run.glyphs[i], sizeX, sizeY, sx, sy, antiAlias);
        if (!mask->mask) continue;
        const SkIRect r = SkIRect::MakeXYWH(ix + mask->left, iy + mask->top, mask->width, mask->height);
        // The first glyph replaces the empty start value; taking min and max with it would stretch
        // the bounds to the device origin.
        bounds = bounds.isEmpty() ? r
                                  : SkIRect::MakeLTRB(std::min(bounds.fLeft, r.fLeft), std::min(bounds.fTop, r.fTop),
                                                      std::max(bounds.fRight, r.fRight),
                                                      std::max(bounds.fBottom, r.fBottom));
        // The shared pointer keeps each mask alive until its pixels are added below, whatever the
        // cache does meanwhile.
        placed.push_back({std::move(mask), r.fLeft, r.fTop});
    }
    SkIRect region = bounds;
    // Cutting to the clip bounds keeps the coverage surface no larger than what can show. A run
    // wholly outside them ends here.
    if (region.isEmpty() || !region.intersect(st.clipBounds)) return true;
    impl.noteDrawn(region);

    // One coverage mask for the run: the glyph masks added together.
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, region.width(), region.height());
    // Cairo returns a surface object even on failure, so it has to be destroyed on this path as
    // well.
    if (cairo_surface_status(coverage) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(coverage);
        return true;
    }
    // New cairo image surfaces start cleared, so the sums below begin at 0. Cairo requires a flush
    // before direct pixel access and mark_dirty after it.
    cairo_surface_flush(coverage);
    uint8_t* dst = cairo_image_surface_get_data(coverage);
    const int dstStride = cairo_image_surface_get_stride(coverage);
    for (const Placed& p : placed) {
        const uint8_t* src = cairo_image_surface_get_data(p.mask->mask);
        const int srcStride = cairo_image_surface_get_stride(p.mask->mask);
        // Overlap of glyph and region in device pixels. A mask at x = 8, 6 wide, in a region from
        // 10 to 40 gives x0 = 10 and x1 = 14, so copying starts at mask column 2 and region column
        // 0. Without overlap the loops do not run.
        const int x0 = std::max(p.x, region.fLeft), x1 = std::min(p.x + p.mask->width, region.fRight);
        const int y0 = std::max(p.y, region.fTop), y1 = std::min(p.y + p.mask->height, region.fBottom);
        for (int yy = y0; yy < y1; ++yy) {
            const uint8_t* s = src + size_t(yy - p.y) * size_t(srcStride) + size_t(x0 - p.x);
            uint8_t* o = dst + size_t(yy - region.fTop) * size_t(dstStride) + size_t(x0 - region.fLeft);
            // Overlapping glyphs saturate: 200 + 100 becomes 255, where a plain byte sum would
            // wrap to 44.
            for (int xx = 0; xx < x1 - x0; ++xx) o[xx] = uint8_t(std::min(255, o[xx] + s[xx]));
        }
    }
    cairo_surface_mark_dirty(coverage);
    // The paint is applied once for the whole run, so a translucent colour does not darken where
    // glyphs overlap.
    impl.drawCoverage(coverage, region, paint, impl.differenceMask());
    cairo_surface_destroy(coverage);
    return true;
}

}  // namespace

// Null text leaves the logged entry's text empty, and the encoding then has no effect.
void SkCanvas::drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint) {
    drawTextBlobAndText(blob, x, y, paint, nullptr, 0, SkTextEncoding::kUTF8);
}

void SkCanvas::drawTextBlobAndText(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint,
                                   const void* text, size_t byteLength, SkTextEncoding encoding) {
    // Logging comes before the checks below, so null, non-finite and clipped-out calls are logged
    // too. The entry takes its own reference to the blob and copies the text bytes, so it can
    // outlive the caller's data. A false result ends the call without drawing.
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawTextBlob, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.blob = sk_ref_sp(blob);
            call.origin = {x, y};
            if (text && encoding == SkTextEncoding::kUTF8) call.text.assign(static_cast<const char*>(text), byteLength);
        })) {
        return;
    }
    if (!blob || !std::isfinite(x) || !std::isfinite(y)) return;
    if (quickReject(blob->bounds().makeOffset(x, y))) return;
    for (const auto& run : blob->runs()) {
        // The route is chosen for each run, so one blob may mix masks and paths.
        if (drawRunFromMasks(*fImpl, *run, x, y, paint)) continue;
        SkPaint runPaint = paint;
        // Matches the mask route, where alias edging also overrides an anti-aliased paint.
        if (run->font.getEdging() == SkFont::Edging::kAlias) runPaint.setAntiAlias(false);
        fImpl->drawPath(runPath(*run, x, y), runPaint);
    }
}

void SkCanvas::drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                              const SkFont& font, const SkPaint& paint) {
    // The local pointer owns the blob for the length of the call. A null blob is accepted by the
    // next call, which logs it and then draws nothing.
    sk_sp<SkTextBlob> blob = SkTextBlob::MakeFromText(text, byteLength, font, encoding);
    drawTextBlobAndText(blob.get(), x, y, paint, text, byteLength, encoding);
}

void SkCanvas::drawString(const char text[], SkScalar x, SkScalar y, const SkFont& font, const SkPaint& paint) {
    // Must come before strlen, which may not be given null; such a call is not logged either.
    if (!text) return;
    drawSimpleText(text, std::strlen(text), SkTextEncoding::kUTF8, x, y, font, paint);
}
