/*
 * Carries out a Skia-style canvas API with Cairo drawing on the pixel store of a surface. Public
 * drawing, clip and save or restore calls are first handed to record, and its result tells a
 * drawing call whether to go on to Impl, which does the Cairo work. Impl keeps two stacks: states
 * (matrix, clip, clip bounds) and layers (a surface, its context and the area drawn so far), with
 * cr as the context of the top layer. Clips are kept as a linked chain of device-space shapes and
 * reach Cairo late, through syncClip, just before something is drawn. Subtracted clips, blurs and
 * inverse fills can't go straight to Cairo, so they pass through an 8-bit coverage mask. A restore
 * that closes a layer filters it if asked and blends it into the layer below.
 */
#include "platform/skia/core/SkCanvas.h"

#include "platform/skia/core/SkSurface.h"
#include "platform/skia/internal/CairoBridge.h"
#include "platform/skia/internal/CanvasImpl.h"
#include "platform/skia/internal/GaussianBlur.h"
#include "platform/skia/internal/LayerPixels.h"
#include "platform/skia/internal/PathGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using skia_internal::ClipElement;

namespace {

// Callers test this before handing a matrix to Cairo. A Cairo matrix is affine, so perspective
// can't be expressed, and setting a singular one puts the context into an error state that it does
// not leave. The null argument asks for the invertibility test without the inverse.
bool drawableMatrix(const SkMatrix& m) {
    return m.isFinite() && !m.hasPerspective() && m.invert(nullptr);
}

/** Largest factor by which the matrix stretches a unit vector. */
float maxScale(const SkMatrix& m) {
    // Singular values of the 2x2 linear part.
    const double a = m.getScaleX(), b = m.getSkewX(), c = m.getSkewY(), d = m.getScaleY();
    // s1 is the sum of the squared singular values and s2 their difference, so (s1 + s2) / 2 is
    // the larger square. For a scale of 3 by 2, s1 = 13 and s2 = 5, which gives sqrt(9) = 3; a
    // pure rotation gives 1.
    const double s1 = a * a + b * b + c * c + d * d;
    // The max with zero keeps rounding noise from reaching sqrt as a negative number.
    const double s2 = std::sqrt(std::max(0.0, (a * a + b * b - c * c - d * d) * (a * a + b * b - c * c - d * d) +
                                                  4 * (a * c + b * d) * (a * c + b * d)));
    return float(std::sqrt(std::max(0.0, (s1 + s2) / 2)));
}

// Rects that do not meet give an empty rect here, so callers need not look at the result of
// intersect.
SkIRect intersectOrEmpty(SkIRect a, const SkIRect& b) {
    if (!a.intersect(b)) return SkIRect::MakeEmpty();
    return a;
}

bool irectsOverlap(const SkIRect& a, const SkIRect& b) {
    return std::max(a.fLeft, b.fLeft) < std::min(a.fRight, b.fRight) &&
           std::max(a.fTop, b.fTop) < std::min(a.fBottom, b.fBottom);
}

/** Device pixels touched by a rect, clamped to a sane range for int conversion. */
SkIRect roundOutClamped(const SkRect& r) {
    // At 2^29 on either side, a rect across the full range is 2^30 wide, which still fits in an
    // int, as do the small outsets added later.
    static constexpr float kLimit = 1 << 29;
    auto cl = [](float v) { return std::clamp(v, -kLimit, kLimit); };
    return SkRect::MakeLTRB(cl(r.fLeft), cl(r.fTop), cl(r.fRight), cl(r.fBottom)).roundOut();
}

// Beyond this, device coordinates are cut down before they reach Cairo.
constexpr float kCairoSafeCoordinate = 1 << 21;

/** True when the path is one closed contour tracing its bounds' four corners. */
bool isAxisAlignedRect(const SkPath& path) {
    const int n = path.countPoints();
    // A rectangle drawn as move, three lines and close has 4 points and 5 verbs; one that also
    // draws its last side has 5 points and 6 verbs. Both satisfy verbs = points + 1, and curves or
    // further contours are turned away by this or by the corner test below.
    if (n < 4 || n > 5 || path.countVerbs() != n + 1 || !path.isLastContourClosed()) return false;
    const SkRect b = path.getBounds();
    SkPoint pts[5];
    path.getPoints(pts, n);
    for (int i = 0; i < n; ++i) {
        const SkPoint p = pts[i], q = pts[(i + 1) % n];
        const bool corner = (p.fX == b.fLeft || p.fX == b.fRight) && (p.fY == b.fTop || p.fY == b.fBottom);
        // Each point must be a corner of the bounds, and each step to the next point, the closing
        // one included, must keep x or y fixed. A diagonal step means the shape is not a plain
        // rectangle.
        if (!corner || (p.fX != q.fX && p.fY != q.fY)) return false;
    }
    return true;
}

cairo_antialias_t antialiasFor(bool aa) { return aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE; }

}  // namespace

// ---------------------------------------------------------------------------
// Impl

SkCanvas::Impl::Impl(skia_internal::PixelStore& pixelStore)
    : store(pixelStore), cr(cairo_create(pixelStore.surface)), swapRB(pixelStore.swapRB()) {
    // The first state has the whole surface as its clip bounds and no clip element. The first
    // layer borrows the store's surface and uses the context created above, so it never belongs to
    // the pool. Neither entry is popped by restore.
    State base;
    base.clipBounds = SkIRect::MakeWH(store.width, store.height);
    stack.push_back(base);
    Layer baseLayer;
    baseLayer.surface = store.surface;
    baseLayer.cr = cr;
    baseLayer.bounds = base.clipBounds;
    layers.push_back(baseLayer);
}

// Open layers are restored first, so what was drawn in them still reaches the surface and their
// contexts are gone before the pooled surfaces are destroyed. After that loop cr is the base
// context again, which is the one destroyed last. The store's own surface is left to its owner.
SkCanvas::Impl::~Impl() {
    while (stack.size() > 1) restore();
    for (PooledSurface& pooled : pool) cairo_surface_destroy(pooled.surface);
    if (clipMask) cairo_surface_destroy(clipMask);
    cairo_destroy(cr);
}

void SkCanvas::Impl::noteDrawn(const SkIRect& deviceRect) {
    SkIRect r = deviceRect;
    if (!r.intersect(state().clipBounds)) return;
    SkIRect& content = layers.back().content;
    if (content.isEmpty()) {
        content = r;
    } else {
        content = SkIRect::MakeLTRB(std::min(content.fLeft, r.fLeft), std::min(content.fTop, r.fTop),
                                    std::max(content.fRight, r.fRight), std::max(content.fBottom, r.fBottom));
    }
}

// Hands out a transparent surface of exactly this size, reusing a free one where possible. The
// returned reference points into the pool, so use it before the next call that may add or erase
// entries.
SkCanvas::Impl::PooledSurface& SkCanvas::Impl::acquireLayerSurface(int width, int height) {
    for (PooledSurface& pooled : pool) {
        if (!pooled.inUse && pooled.width == width && pooled.height == height) {
            // Only what the last use drew needs clearing.
            if (!pooled.dirty.isEmpty()) {
                cairo_surface_flush(pooled.surface);
                uint8_t* data = cairo_image_surface_get_data(pooled.surface);
                const int stride = cairo_image_surface_get_stride(pooled.surface);
                for (int y = pooled.dirty.fTop; y < pooled.dirty.fBottom; ++y) {
                    // The dirty rect counts from the surface's own corner, not the device's, and a
                    // pixel takes 4 bytes. Writing behind Cairo's back needs the flush before and
                    // the mark_dirty after.
                    std::memset(data + size_t(y) * size_t(stride) + size_t(pooled.dirty.fLeft) * 4, 0,
                                size_t(pooled.dirty.width()) * 4);
                }
                cairo_surface_mark_dirty(pooled.surface);
            }
            pooled.inUse = true;
            return pooled;
        }
    }
    // Keep the pool small: drop a free surface of another size first.
    constexpr size_t kMaxPooled = 8;
    // A free surface found here has another size, or it would have been returned above. If all are
    // in use none is dropped and the pool grows past the limit, so deep nesting still works.
    if (pool.size() >= kMaxPooled) {
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            if (!it->inUse) {
                cairo_surface_destroy(it->surface);
                pool.erase(it);
                break;
            }
        }
    }
    PooledSurface fresh;
    // Cairo creates image surfaces filled with zeros, so a new one needs no clearing.
    fresh.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    fresh.width = width;
    fresh.height = height;
    fresh.inUse = true;
    pool.push_back(fresh);
    return pool.back();
}

// Marks the surface free and remembers what the next user has to clear; dirty is relative to the
// surface's corner. The device offset is undone because the next layer may lie elsewhere on the
// device.
void SkCanvas::Impl::releaseLayerSurface(cairo_surface_t* surface, const SkIRect& dirty) {
    for (PooledSurface& pooled : pool) {
        if (pooled.surface == surface) {
            pooled.inUse = false;
            pooled.dirty = dirty;
            cairo_surface_set_device_offset(surface, 0, 0);
            return;
        }
    }
}

// Brings the Cairo clip of the top layer in line with the current state. Cairo can narrow a clip
// but not widen it, so if the clip already applied is an ancestor of the target, just the newer
// elements are added; otherwise, as after a restore, the clip is reset and the whole chain is
// built again. When it has work to do it leaves the identity matrix set, so callers set their
// matrix afterwards.
void SkCanvas::Impl::syncClip() {
    const auto& target = state().clip;
    auto& applied = layers.back().applied;
    if (applied == target) return;
    std::vector<const ClipElement*> chain;
    const ClipElement* e = target.get();
    for (; e && e != applied.get(); e = e->parent.get()) chain.push_back(e);
    if (e != applied.get() || (e == nullptr && applied)) {
        // The applied clip is not an ancestor of the target: start again.
        cairo_reset_clip(cr);
        chain.clear();
        for (e = target.get(); e; e = e->parent.get()) chain.push_back(e);
    }
    // Element paths are already in device space. The chain was gathered from newest to oldest, so
    // it is walked backwards to apply the oldest first.
    cairo_identity_matrix(cr);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const ClipElement* element = *it;
        // Cairo clips only intersect, so a subtracted shape can't be applied here; differenceMask
        // carries it instead.
        if (element->difference) continue;
        skia_internal::SetCairoPath(cr, element->devicePath);
        cairo_set_fill_rule(cr, skia_internal::ToCairoFillRule(element->devicePath.getFillType()));
        cairo_set_antialias(cr, antialiasFor(element->antiAlias));
        cairo_clip(cr);
    }
    applied = target;
}

// Returns an 8-bit mask as large as the base surface, 255 where drawing is allowed and 0 inside
// subtracted shapes, or null when the clip chain has none. Intersecting elements are left to
// syncClip, so a drawing needs both. The mask is kept until the clip head changes, and it belongs
// to Impl: callers must not destroy it.
cairo_surface_t* SkCanvas::Impl::differenceMask() {
    const auto& head = state().clip;
    if (!head || !head->anyDifference) return nullptr;
    if (maskFor == head && clipMask) return clipMask;
    if (!clipMask) clipMask = cairo_image_surface_create(CAIRO_FORMAT_A8, store.width, store.height);
    cairo_t* mc = cairo_create(clipMask);
    cairo_set_operator(mc, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_paint(mc);
    // CLEAR takes away in proportion to coverage, so an antialiased edge leaves partial values and
    // overlapping subtracted shapes combine without depending on their order.
    cairo_set_operator(mc, CAIRO_OPERATOR_CLEAR);
    for (const ClipElement* e = head.get(); e; e = e->parent.get()) {
        if (!e->difference) continue;
        skia_internal::SetCairoPath(mc, e->devicePath);
        cairo_set_fill_rule(mc, skia_internal::ToCairoFillRule(e->devicePath.getFillType()));
        cairo_set_antialias(mc, antialiasFor(e->antiAlias));
        cairo_fill(mc);
    }
    cairo_destroy(mc);
    cairo_surface_flush(clipMask);
    maskFor = head;
    return clipMask;
}

// Adds one shape to the current state's clip. The shape is mapped to device space now, so later
// matrix changes do not move it. With a matrix that can't be drawn with, or a path that is not
// finite, the device path stays empty: a plain shape then intersects to an empty clip, or
// subtracts nothing.
void SkCanvas::Impl::clipPath(const SkPath& localPath, SkClipOp op, bool antiAlias) {
    State& st = state();
    bool difference = op == SkClipOp::kDifference;
    SkPath devicePath;
    if (drawableMatrix(st.matrix) && localPath.isFinite()) {
        devicePath = localPath.makeTransform(st.matrix);
    }
    // An inverse-filled shape keeps its outside: the opposite operation on the plain shape.
    if (devicePath.isInverseFillType()) {
        difference = !difference;
        devicePath.toggleInverseFillType();
    }
    if (localPath.isInverseFillType() && devicePath.isEmpty()) {
        difference = !difference;
    }
    // The margin of 2 pixels keeps the edges made by cutting the shape off the surface, where they
    // can't show as antialiased lines.
    const SkRect surfaceRect = SkRect::MakeIWH(store.width, store.height).makeOutset(2, 2);
    if (!devicePath.isEmpty() && !surfaceRect.contains(devicePath.getBounds())) {
        // Only the part over the surface matters; this also keeps Cairo's
        // fixed-point coordinates in range.
        devicePath = skia_internal::ClipFillToRect(devicePath, surfaceRect, 0.1f);
    }
    const SkRect shapeBounds = devicePath.getBounds();
    if (!difference) {
        const SkIRect bounds = devicePath.isEmpty() ? SkIRect::MakeEmpty()
                                                    : intersectOrEmpty(st.clipBounds, roundOutClamped(shapeBounds));
        // A rectangle that covers everything still drawable changes nothing.
        if (isAxisAlignedRect(devicePath) && shapeBounds.fLeft <= st.clipBounds.fLeft &&
            shapeBounds.fTop <= st.clipBounds.fTop && shapeBounds.fRight >= st.clipBounds.fRight &&
            shapeBounds.fBottom >= st.clipBounds.fBottom) {
            return;
        }
        // Elements are shared between saved states: a new one points to its parent and older ones
        // are not changed, so popping a state brings back the earlier clip as it was.
        // anyDifference is inherited, so the head alone tells whether a mask is needed.
        auto element = std::make_shared<ClipElement>();
        element->parent = st.clip;
        element->devicePath = std::move(devicePath);
        element->antiAlias = antiAlias;
        element->bounds = bounds;
        element->anyDifference = st.clip && st.clip->anyDifference;
        st.clip = std::move(element);
        st.clipBounds = bounds;
        return;
    }
    // Subtracting nothing, or something outside the clip bounds, changes nothing. Otherwise the
    // bounds stay as they were, since a hole need not shrink the box; clipBounds is therefore an
    // outer limit and not the exact clip.
    if (devicePath.isEmpty() || !irectsOverlap(roundOutClamped(shapeBounds), st.clipBounds)) return;
    auto element = std::make_shared<ClipElement>();
    element->parent = st.clip;
    element->devicePath = std::move(devicePath);
    element->difference = true;
    element->antiAlias = antiAlias;
    element->bounds = st.clipBounds;
    element->anyDifference = true;
    st.clip = std::move(element);
}

// The common end of the shape calls. It works out how far the shape can reach on the device, skips
// it if that misses the clip, and then either draws straight into the layer or builds a coverage
// mask for drawCoverage. forceStroke is for lines and polygons, which have no inside to fill
// whatever the paint's style says.
void SkCanvas::Impl::drawPath(const SkPath& localPath, const SkPaint& paint, bool forceStroke) {
    const State& st = state();
    if (!drawableMatrix(st.matrix) || st.clipBounds.isEmpty()) return;
    const float scale = maxScale(st.matrix);
    const SkPath* path = &localPath;
    SkPath effected;
    if (paint.getPathEffect() && paint.getPathEffect()->filterPath(&effected, localPath, scale)) path = &effected;
    if (!path->isFinite()) return;

    const SkPaint::Style style = forceStroke ? SkPaint::kStroke_Style : paint.getStyle();
    const bool doFill = style != SkPaint::kStroke_Style;
    const bool doStroke = style != SkPaint::kFill_Style;
    // A stroke width of zero means a line one device pixel wide at any zoom. Its width therefore
    // never goes through the matrix, neither in the bounds below nor when it is drawn.
    const bool hairline = doStroke && paint.getStrokeWidth() == 0;
    // An inverse fill covers everything outside the path, so even an empty path has something to
    // draw, and the overlap test below does not apply to it.
    const bool inverse = doFill && !doStroke && path->isInverseFillType();
    if (path->isEmpty() && !inverse) return;

    float blurSigma = 0;
    if (SkMaskFilter* mf = paint.getMaskFilter()) {
        SkMaskFilter::BlurRec rec;
        mf->asABlur(&rec);
        // The blur runs on device pixels. A sigma that follows the matrix is scaled first, so 2
        // under a uniform scale of 3 becomes 6; otherwise it is used as given.
        blurSigma = rec.fRespectCTM ? st.matrix.mapRadius(rec.fSigma) : rec.fSigma;
    }
    const int reach = skia_internal::GaussianBlurReach(blurSigma);

    // One pixel covers antialiasing, and the blur's reach and the stroke come on top. A miter can
    // stick out by the miter limit times half the width; a square cap's corner reaches about 1.42
    // times, rounded up to 1.5. Width 4 at scale 2 with miter limit 4 and butt caps gives 4 * 4 =
    // 16, so 17 in all without blur.
    float outset = 1.0f + float(reach);
    if (doStroke) {
        float half = hairline ? 0.5f : paint.getStrokeWidth() * 0.5f * scale;
        if (paint.getStrokeJoin() == SkPaint::kMiter_Join) half *= std::max(1.0f, paint.getStrokeMiter());
        if (paint.getStrokeCap() == SkPaint::kSquare_Cap) half *= 1.5f;
        outset += half;
    }
    // Still without the outset here, since the size test below looks at the geometry alone. That
    // test is a negated "all edges are small", so an edge that came out as NaN also counts as
    // huge.
    SkRect deviceRect = st.matrix.mapRect(path->getBounds());
    // Cairo keeps coordinates in 24.8 fixed point: geometry reaching far
    // beyond the surface is first cut down to the area around the clip, in
    // device space. (A stroke then uses the matrix's largest scale for its
    // width, exact for the uniform scales the editor uses.)
    const bool huge = !(std::fabs(deviceRect.fLeft) < kCairoSafeCoordinate &&
                        std::fabs(deviceRect.fRight) < kCairoSafeCoordinate &&
                        std::fabs(deviceRect.fTop) < kCairoSafeCoordinate &&
                        std::fabs(deviceRect.fBottom) < kCairoSafeCoordinate);
    deviceRect.outset(outset, outset);
    const SkIRect deviceBounds = roundOutClamped(deviceRect);
    if (!inverse && !irectsOverlap(deviceBounds, st.clipBounds)) return;
    // Noted before drawing, with the outset included. An inverse fill can touch all of the clip.
    noteDrawn(inverse ? st.clipBounds : deviceBounds);

    SkPath windowed;
    SkMatrix shapeMatrix = st.matrix;
    float strokeScale = 1;
    if (huge) {
        // The window is wider than the clip by more than the stroke and blur can reach, so edges
        // and line ends made by the cut, and their strokes, stay out of sight.
        const SkRect window = SkRect::Make(st.clipBounds).makeOutset(outset + 2, outset + 2);
        const SkPath devicePath = path->makeTransform(st.matrix);
        windowed = doStroke && !doFill ? skia_internal::ClipStrokeToRect(devicePath, window, 0.1f)
                                       : skia_internal::ClipFillToRect(devicePath, window, 0.1f);
        if (inverse) windowed.toggleInverseFillType();
        path = &windowed;
        // The path is now in device space, so the matrix must not be applied to it again. The
        // stroke width is still in local units and gets its scale from strokeScale instead.
        shapeMatrix = SkMatrix::I();
        strokeScale = scale;
    }

    cairo_surface_t* diffMask = differenceMask();
    syncClip();
    const cairo_operator_t op = skia_internal::ToCairoOperator(paint.getBlendMode_or(SkBlendMode::kSrcOver));
    const cairo_antialias_t aa = antialiasFor(paint.isAntiAlias());
    const cairo_fill_rule_t fillRule = skia_internal::ToCairoFillRule(path->getFillType());

    // Draws the shape into target; shift moves device space (for masks).
    auto emitShape = [&](cairo_t* target, SkVector shift) {
        SkMatrix m = shapeMatrix;
        m.postTranslate(shift.fX, shift.fY);
        cairo_set_antialias(target, aa);
        if (doFill) {
            skia_internal::SetCairoMatrix(target, m);
            skia_internal::SetCairoPath(target, *path);
            cairo_set_fill_rule(target, fillRule);
            cairo_fill(target);
        }
        if (doStroke) {
            skia_internal::SetCairoStroke(target, paint);
            if (hairline) {
                // One device pixel wide whatever the matrix: stroke the mapped path.
                skia_internal::SetCairoMatrix(target, SkMatrix::Translate(shift.fX, shift.fY));
                // The points go through shapeMatrix while the path is built, and the context holds
                // just the shift, so the width of 1.0 below is in device pixels.
                skia_internal::SetCairoPath(target, *path, &shapeMatrix);
                cairo_set_line_width(target, 1.0);
            } else {
                skia_internal::SetCairoMatrix(target, m);
                skia_internal::SetCairoPath(target, *path);
                cairo_set_line_width(target, paint.getStrokeWidth() * strokeScale);
            }
            cairo_stroke(target);
        }
    };

    // Cairo can draw the shape directly unless it must be blurred, turned inside out or cut by a
    // subtracted clip. Those cases need the coverage as bytes.
    const bool needMask = reach > 0 || diffMask || inverse;
    if (!needMask) {
        cairo_set_operator(cr, op);
        // Cairo ties a source to the matrix in force when the source is set. The paint is
        // therefore set under the state's matrix, and emitShape changes the matrix afterwards; a
        // huge path drawn with the identity matrix still gets its shader in the right place.
        skia_internal::SetCairoMatrix(cr, st.matrix);
        skia_internal::SetCairoSource(cr, paint, swapRB);
        emitShape(cr, SkVector{0, 0});
        return;
    }

    // Coverage mask over the part of the device that can be affected.
    SkIRect region = st.clipBounds;
    if (!inverse) {
        // Ink just outside the clip can blur into it, so the mask extends past the clip by the
        // blur's reach. With a reach of 5 and a clip of 0..100 it may span -5..105, but never more
        // than the shape's own bounds.
        SkIRect reachable = st.clipBounds;
        reachable.fLeft -= reach;
        reachable.fTop -= reach;
        reachable.fRight += reach;
        reachable.fBottom += reach;
        region = intersectOrEmpty(deviceBounds, reachable);
    }
    if (region.isEmpty()) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, region.width(), region.height());
    // If the mask can't be allocated, the shape is left out.
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* mc = cairo_create(mask);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    // The shift moves the region's top left device pixel to pixel (0, 0) of the mask.
    emitShape(mc, SkVector{SkScalar(-region.fLeft), SkScalar(-region.fTop)});
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    uint8_t* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    if (inverse) {
        // Turns coverage inside out before any blur; an edge pixel covered by 128 becomes 127. The
        // mask spans the whole clip bounds here, so the far outside is filled as well.
        for (int y = 0; y < region.height(); ++y) {
            uint8_t* row = data + size_t(y) * size_t(stride);
            for (int x = 0; x < region.width(); ++x) row[x] = uint8_t(255 - row[x]);
        }
    }
    if (reach > 0) skia_internal::GaussianBlurAlpha8(data, region.width(), region.height(), stride, blurSigma, blurSigma);
    cairo_surface_mark_dirty(mask);
    drawCoverage(mask, region, paint, diffMask);
    cairo_surface_destroy(mask);
}

// Paints through a mask whose top left pixel lies at region's corner on the device. The mask's
// bytes are changed in place when there is a subtracted clip, so the caller can't use it again as
// plain coverage.
void SkCanvas::Impl::drawCoverage(cairo_surface_t* mask, const SkIRect& region, const SkPaint& paint,
                                  cairo_surface_t* diffMask) {
    const State& st = state();
    if (diffMask) {
        cairo_surface_flush(mask);
        uint8_t* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        const uint8_t* clipData = cairo_image_surface_get_data(diffMask);
        const int clipStride = cairo_image_surface_get_stride(diffMask);
        for (int y = 0; y < region.height(); ++y) {
            const int dy = y + region.fTop;
            uint8_t* row = data + size_t(y) * size_t(stride);
            for (int x = 0; x < region.width(); ++x) {
                const int dx = x + region.fLeft;
                // A mask widened for blur can reach past the surface, where the clip mask has no
                // pixels to read. Such pixels count as clipped.
                const bool inside = dx >= 0 && dy >= 0 && dx < store.width && dy < store.height;
                const unsigned c = inside ? clipData[size_t(dy) * size_t(clipStride) + size_t(dx)] : 0;
                // Multiplies two coverages in 0..255; adding 127 rounds the division to the
                // nearest value. For example 128 * 128 = 16384, plus 127 is 16511, and dividing by
                // 255 gives 64.
                row[x] = uint8_t((row[x] * c + 127) / 255);
            }
        }
        cairo_surface_mark_dirty(mask);
    }
    syncClip();
    cairo_set_operator(cr, skia_internal::ToCairoOperator(paint.getBlendMode_or(SkBlendMode::kSrcOver)));
    skia_internal::SetCairoMatrix(cr, st.matrix);
    skia_internal::SetCairoSource(cr, paint, swapRB);
    // The source keeps the matrix it was set under, so the matrix can now be reset to place the
    // mask pixel for pixel on the device.
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, mask, region.fLeft, region.fTop);
}

// Fills the whole clip. A plain colour does not depend on the matrix and is painted even under one
// that can't be drawn with; a shader could not be placed then, so nothing is drawn.
void SkCanvas::Impl::drawPaint(const SkPaint& paint) {
    const State& st = state();
    if (st.clipBounds.isEmpty()) return;
    if (!drawableMatrix(st.matrix) && paint.getShader()) return;
    noteDrawn(st.clipBounds);
    cairo_surface_t* diffMask = differenceMask();
    syncClip();
    cairo_set_operator(cr, skia_internal::ToCairoOperator(paint.getBlendMode_or(SkBlendMode::kSrcOver)));
    skia_internal::SetCairoMatrix(cr, drawableMatrix(st.matrix) ? st.matrix : SkMatrix::I());
    skia_internal::SetCairoSource(cr, paint, swapRB);
    cairo_identity_matrix(cr);
    if (diffMask) {
        // The mask starts at device (0, 0) inside a layer too, because the layer's surface carries
        // a device offset.
        cairo_mask_surface(cr, diffMask, 0, 0);
    } else {
        cairo_paint(cr);
    }
}

void SkCanvas::Impl::drawPixels(const skia_internal::PixelStore& source, SkScalar x, SkScalar y,
                                const SkSamplingOptions& sampling, const SkPaint* paint) {
    const State& st = state();
    if (!drawableMatrix(st.matrix) || st.clipBounds.isEmpty() || !source.valid()) return;
    // Pixels enter this surface's byte order here; drawing a surface onto
    // itself needs a snapshot as well.
    cairo_surface_t* image = source.surface;
    bool ownsImage = false;
    // A private copy is made if the channel order differs or if source and target are the same
    // store, since reading pixels while writing them would mix old and new.
    if (source.swapRB() != swapRB || &source == &store) {
        image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, source.width, source.height);
        cairo_surface_flush(image);
        uint8_t* dst = cairo_image_surface_get_data(image);
        const int dstStride = cairo_image_surface_get_stride(image);
        if (source.swapRB() != swapRB) {
            skia_internal::CopySwappingRedBlue(source.pixels, source.rowBytes, dst, size_t(dstStride), source.width,
                                               source.height);
        } else {
            // Copied row by row because the two row lengths in bytes may differ.
            for (int row = 0; row < source.height; ++row) {
                std::copy_n(source.pixels + size_t(row) * source.rowBytes, size_t(source.width) * 4,
                            dst + size_t(row) * size_t(dstStride));
            }
        }
        cairo_surface_mark_dirty(image);
        ownsImage = true;
    } else {
        // The memory may have been written outside Cairo since it last looked.
        cairo_surface_mark_dirty(image);
    }
    noteDrawn(roundOutClamped(st.matrix.mapRect(SkRect::MakeXYWH(x, y, SkScalar(source.width),
                                                                  SkScalar(source.height))).makeOutset(1, 1)));
    cairo_surface_t* diffMask = differenceMask();
    syncClip();
    const SkBlendMode mode = paint ? paint->getBlendMode_or(SkBlendMode::kSrcOver) : SkBlendMode::kSrcOver;
    const double alpha = paint ? std::clamp(paint->getAlphaf(), 0.0f, 1.0f) : 1.0;
    skia_internal::SetCairoMatrix(cr, st.matrix);
    cairo_set_source_surface(cr, image, x, y);
    // The filter belongs to the source pattern, so it has to be set after cairo_set_source_surface
    // has created that pattern.
    cairo_pattern_set_filter(cairo_get_source(cr),
                             sampling.filter == SkFilterMode::kLinear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    if (diffMask) {
        // Masking has no place for a separate alpha, so the image is first drawn with its alpha
        // into a temporary group. The group then becomes the source, and the blend mode is applied
        // once, when it is painted through the mask.
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, skia_internal::ToCairoOperator(mode));
        cairo_identity_matrix(cr);
        cairo_mask_surface(cr, diffMask, 0, 0);
    } else {
        cairo_set_operator(cr, skia_internal::ToCairoOperator(mode));
        cairo_paint_with_alpha(cr, alpha);
    }
    // This drops just our own reference; Cairo holds its own for as long as a pattern uses the
    // surface.
    if (ownsImage) cairo_surface_destroy(image);
}

// Opens a layer and returns the save count from before it, the value restoreToCount needs to close
// it. The paint is not used now; it waits in the state until restore blends the layer.
int SkCanvas::Impl::saveLayer(const SkPaint* paint) {
    const int count = int(stack.size());
    State next = state();
    next.opensLayer = true;
    next.layerPaint = paint ? *paint : SkPaint();
    // The matrix may change while the layer is open, but the image filter is to be sized by the
    // one in force at the start.
    next.layerMatrix = state().matrix;
    // The layer covers what may still be drawn; with nothing drawable it is a
    // single pixel that nothing reaches.
    SkIRect bounds = state().clipBounds;
    if (bounds.isEmpty()) bounds = SkIRect::MakeWH(1, 1);
    stack.push_back(std::move(next));

    PooledSurface& pooled = acquireLayerSurface(bounds.width(), bounds.height());
    // Device coordinates keep working inside the layer: the surface is offset
    // to where it lies on the device.
    cairo_surface_set_device_offset(pooled.surface, -bounds.fLeft, -bounds.fTop);
    Layer layer;
    layer.surface = pooled.surface;
    layer.cr = cairo_create(pooled.surface);
    layer.bounds = bounds;
    layers.push_back(layer);
    cr = layer.cr;
    return count;
}

// Pops one state and, if that state opened a layer, blends the layer into the one below. The base
// state stays, so surplus calls do nothing.
void SkCanvas::Impl::restore() {
    if (stack.size() <= 1) return;
    State top = std::move(stack.back());
    stack.pop_back();
    if (!top.opensLayer) return;

    Layer layer = std::move(layers.back());
    layers.pop_back();
    // From here cr is the context below, so the clip and blend further down act on the parent
    // layer.
    cr = layers.back().cr;
    cairo_destroy(layer.cr);
    cairo_surface_flush(layer.surface);

    SkIRect touched = layer.content;
    SkImageFilter* filter = top.layerPaint.getImageFilter();
    if (filter && !touched.isEmpty()) {
        // A filter can spread ink beyond what was drawn, such as a blur or shadow. The area is
        // widened for that and then cut to the layer's surface, as there are no pixels outside it.
        touched = filter->filterBounds(touched, top.layerMatrix);
        if (!touched.intersect(layer.bounds)) touched = SkIRect::MakeEmpty();
        if (!touched.isEmpty()) {
            uint8_t* data = cairo_image_surface_get_data(layer.surface);
            const int stride = cairo_image_surface_get_stride(layer.surface);
            skia_internal::LayerPixels pixels;
            // touched is in device pixels and the buffer starts at the layer's corner. With bounds
            // from x = 100 and touched from x = 120, the first pixel is column 20, byte 80 of its
            // row. The device origin is passed along separately.
            pixels.data = data + size_t(touched.fTop - layer.bounds.fTop) * size_t(stride) +
                          size_t(touched.fLeft - layer.bounds.fLeft) * 4;
            pixels.width = touched.width();
            pixels.height = touched.height();
            pixels.stride = stride;
            pixels.originX = touched.fLeft;
            pixels.originY = touched.fTop;
            pixels.swapRB = swapRB;
            filter->filterLayer(pixels, top.layerMatrix);
            cairo_surface_mark_dirty(layer.surface);
        }
    }
    if (!touched.isEmpty()) {
        // The state is already popped, so this applies the clip in force before saveLayer.
        syncClip();
        // The extra clip to the touched area lives between save and restore. Left in place, it
        // would not match the layer's record of its applied clip, and later drawings would be cut
        // off.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, touched.fLeft, touched.fTop, touched.width(), touched.height());
        cairo_clip(cr);
        // The layer's own device offset puts it back where it lies on the device, hence the
        // position (0, 0).
        cairo_set_source_surface(cr, layer.surface, 0, 0);
        cairo_set_operator(cr, skia_internal::ToCairoOperator(top.layerPaint.getBlendMode_or(SkBlendMode::kSrcOver)));
        cairo_paint_with_alpha(cr, std::clamp(top.layerPaint.getAlphaf(), 0.0f, 1.0f));
        cairo_restore(cr);
        // The parent may be a layer too, and its own restore has to know about these pixels.
        noteDrawn(touched);
    }
    releaseLayerSurface(layer.surface, touched.makeOffset(-layer.bounds.fLeft, -layer.bounds.fTop));
}

// ---------------------------------------------------------------------------
// SkCanvas

SkCanvas::SkCanvas(SkSurface* surface)
    : fSurface(surface), fImpl(std::make_unique<Impl>(surface->pixelStore())) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
SkCanvas::~SkCanvas() = default;

SkImageInfo SkCanvas::imageInfo() const { return fImpl->store.info(); }

SkISize SkCanvas::getBaseLayerSize() const { return {fImpl->store.width, fImpl->store.height}; }

GrRecordingContext* SkCanvas::recordingContext() const { return fSurface->recordingContext(); }

bool SkCanvas::readPixels(const SkImageInfo& dstInfo, void* dstPixels, size_t dstRowBytes, int srcX, int srcY) {
    return fSurface->readPixels(dstInfo, dstPixels, dstRowBytes, srcX, srcY);
}

void SkCanvas::flush() { fSurface->flush(); }

int SkCanvas::save() {
    fImpl->record(*this, SkDrawCall::Kind::kSave, [](SkDrawCall&) {});
    return saveState();
}

// Pushes a copy of the current state without recording anything. Clearing opensLayer matters:
// inside a layer the copied flag would make the matching restore close that layer too early.
int SkCanvas::saveState() {
    const int count = getSaveCount();
    Impl::State copy = fImpl->state();
    copy.opensLayer = false;
    copy.layerPaint = SkPaint();
    fImpl->stack.push_back(std::move(copy));
    return count;
}

int SkCanvas::saveLayer(const SkRect* bounds, const SkPaint* paint) {
    // A record-only canvas keeps the stack right without paying for layer pixels.
    const bool draw = fImpl->record(*this, SkDrawCall::Kind::kSaveLayer, [&](SkDrawCall& call) {
        call.hasBounds = bounds != nullptr;
        if (bounds) call.rect = *bounds;
        call.hasPaint = paint != nullptr;
        if (paint) call.paint = *paint;
    });
    // The bounds are recorded but do not limit the layer, which covers the clip bounds. Without
    // drawing, a plain state is pushed so that the matching restore still has something to pop.
    return draw ? fImpl->saveLayer(paint) : saveState();
}

int SkCanvas::saveLayer(const SaveLayerRec& rec) { return saveLayer(rec.fBounds, rec.fPaint); }

int SkCanvas::saveLayerAlpha(const SkRect* bounds, U8CPU alpha) {
    SkPaint paint;
    paint.setAlpha(std::min(alpha, 255u));
    return saveLayer(bounds, &paint);
}

int SkCanvas::saveLayerAlphaf(const SkRect* bounds, float alpha) {
    SkPaint paint;
    paint.setAlphaf(alpha);
    return saveLayer(bounds, &paint);
}

void SkCanvas::restore() {
    fImpl->record(*this, SkDrawCall::Kind::kRestore, [](SkDrawCall&) {});
    fImpl->restore();
}

int SkCanvas::getSaveCount() const { return int(fImpl->stack.size()); }

// Goes through the public restore, so each popped state is recorded. Counts below 1 are raised to
// 1, since the base state can't be popped and the loop would never end.
void SkCanvas::restoreToCount(int saveCount) {
    saveCount = std::max(saveCount, 1);
    while (getSaveCount() > saveCount) restore();
}

// The matrix calls put the new transform in front of the current one, so the latest acts on points
// first: after translate(10, 0) and scale(2, 2), x = 1 lands at 12. They are not recorded as calls
// of their own, and clips already set stay where they are.
void SkCanvas::translate(SkScalar dx, SkScalar dy) { fImpl->state().matrix.preTranslate(dx, dy); }
void SkCanvas::scale(SkScalar sx, SkScalar sy) { fImpl->state().matrix.preScale(sx, sy); }
void SkCanvas::rotate(SkScalar degrees) { fImpl->state().matrix.preRotate(degrees); }
void SkCanvas::rotate(SkScalar degrees, SkScalar px, SkScalar py) { fImpl->state().matrix.preRotate(degrees, px, py); }
void SkCanvas::skew(SkScalar sx, SkScalar sy) { fImpl->state().matrix.preSkew(sx, sy); }
void SkCanvas::concat(const SkMatrix& matrix) { fImpl->state().matrix.preConcat(matrix); }
void SkCanvas::setMatrix(const SkMatrix& matrix) { fImpl->state().matrix = matrix; }
void SkCanvas::resetMatrix() { fImpl->state().matrix.reset(); }
SkM44 SkCanvas::getLocalToDevice() const { return SkM44(fImpl->state().matrix); }
SkMatrix SkCanvas::getLocalToDeviceAs3x3() const { return fImpl->state().matrix; }

// Clips are applied in record-only mode as well: later calls log the clip in force.
void SkCanvas::clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias) {
    fImpl->record(*this, SkDrawCall::Kind::kClipRect, [&](SkDrawCall& call) {
        call.rect = rect;
        call.clipOp = op;
        call.antiAlias = doAntiAlias;
    });
    // Sorting turns a rect given with swapped edges into the same area the right way round.
    fImpl->clipPath(SkPath::Rect(rect.makeSorted()), op, doAntiAlias);
}

void SkCanvas::clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias) {
    fImpl->record(*this, SkDrawCall::Kind::kClipRRect, [&](SkDrawCall& call) {
        call.rrect = rrect;
        call.clipOp = op;
        call.antiAlias = doAntiAlias;
    });
    fImpl->clipPath(SkPath::RRect(rrect), op, doAntiAlias);
}

void SkCanvas::clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias) {
    fImpl->record(*this, SkDrawCall::Kind::kClipPath, [&](SkDrawCall& call) {
        call.path = path;
        call.clipOp = op;
        call.antiAlias = doAntiAlias;
    });
    fImpl->clipPath(path, op, doAntiAlias);
}

SkIRect SkCanvas::getDeviceClipBounds() const { return fImpl->state().clipBounds; }

// Maps the clip bounds back to local space, with one device pixel of margin for antialiased edges.
// At scale 2, a clip of 0..100 becomes -0.5..50.5. An empty clip or a matrix without an inverse
// gives an empty rect.
SkRect SkCanvas::getLocalClipBounds() const {
    const SkIRect device = getDeviceClipBounds();
    SkMatrix inverse;
    if (device.isEmpty() || !fImpl->state().matrix.invert(&inverse)) return SkRect::MakeEmpty();
    return inverse.mapRect(SkRect::Make(device).makeOutset(1, 1));
}

bool SkCanvas::isClipEmpty() const { return getDeviceClipBounds().isEmpty(); }

// True means that nothing inside the rect can show; false promises nothing, since just bounding
// boxes are compared and subtracted clips are ignored. The margin is one pixel, so a caller has to
// add stroke width or blur to the rect itself.
bool SkCanvas::quickReject(const SkRect& rect) const {
    const auto& st = fImpl->state();
    if (st.clipBounds.isEmpty() || !rect.isFinite()) return true;
    const SkRect device = st.matrix.mapRect(rect.makeSorted()).makeOutset(1, 1);
    return !irectsOverlap(roundOutClamped(device), st.clipBounds);
}

void SkCanvas::drawColor(SkColor color, SkBlendMode mode) { drawColor(SkColor4f::FromColor(color), mode); }

void SkCanvas::drawColor(const SkColor4f& color, SkBlendMode mode) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawColor, [&](SkDrawCall& call) {
            call.color = color;
            call.blendMode = mode;
        })) {
        return;
    }
    SkPaint paint(color);
    paint.setBlendMode(mode);
    fImpl->drawPaint(paint);
}

void SkCanvas::drawPaint(const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawPaint, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
        })) {
        return;
    }
    fImpl->drawPaint(paint);
}

void SkCanvas::drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawPoints, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.pointMode = mode;
            // The points are copied, so the record does not depend on the caller's array.
            if (pts) call.points.assign(pts, pts + count);
        })) {
        return;
    }
    if (count == 0 || !pts) return;
    SkPath path;
    switch (mode) {
        case kPoints_PointMode: {
            // Each point is a square (or a circle with round caps) as wide as the
            // stroke; a hairline point is one device pixel.
            const float scale = maxScale(fImpl->state().matrix);
            float size = paint.getStrokeWidth();
            // Drawing will scale this up again: at a scale of 4 the size is 0.25 local units,
            // which makes one device pixel. The test avoids dividing by zero for a collapsed
            // matrix.
            if (size == 0) size = scale > 0 ? 1.0f / scale : 0.0f;
            const float half = size / 2;
            for (size_t i = 0; i < count; ++i) {
                if (paint.getStrokeCap() == SkPaint::kRound_Cap) {
                    path.addCircle(pts[i].fX, pts[i].fY, half);
                } else {
                    path.addRect(SkRect::MakeLTRB(pts[i].fX - half, pts[i].fY - half, pts[i].fX + half,
                                                  pts[i].fY + half));
                }
            }
            // The shapes already have the full stroke width, so they are filled; stroking them too
            // would make the points larger. As they share one path, a pixel is blended once even
            // where points overlap.
            SkPaint fill = paint;
            fill.setStyle(SkPaint::kFill_Style);
            fImpl->drawPath(path, fill);
            return;
        }
        case kLines_PointMode:
            for (size_t i = 0; i + 1 < count; i += 2) path.moveTo(pts[i]).lineTo(pts[i + 1]);
            break;
        case kPolygon_PointMode:
            // The polygon stays open: no line is added from the last point back to the first.
            path.moveTo(pts[0]);
            for (size_t i = 1; i < count; ++i) path.lineTo(pts[i]);
            break;
    }
    fImpl->drawPath(path, paint, true);
}

void SkCanvas::drawPoint(SkScalar x, SkScalar y, const SkPaint& paint) {
    const SkPoint p{x, y};
    // Recorded as drawPoints with a single point, not as a kind of its own.
    drawPoints(kPoints_PointMode, 1, &p, paint);
}

void SkCanvas::drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawLine, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.points = {{x0, y0}, {x1, y1}};
        })) {
        return;
    }
    fImpl->drawPath(SkPath().moveTo(x0, y0).lineTo(x1, y1), paint, true);
}

void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawRect, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.rect = rect;
        })) {
        return;
    }
    // Unlike drawOval, this has no test for an empty rect, so one of zero height still reaches
    // Impl::drawPath, where a stroke can mark it.
    fImpl->drawPath(SkPath::Rect(rect.makeSorted()), paint);
}

void SkCanvas::drawOval(const SkRect& oval, const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawOval, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.rect = oval;
        })) {
        return;
    }
    const SkRect r = oval.makeSorted();
    if (r.isEmpty()) return;
    fImpl->drawPath(SkPath::Oval(r), paint);
}

void SkCanvas::drawRRect(const SkRRect& rrect, const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawRRect, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.rrect = rrect;
        })) {
        return;
    }
    if (rrect.isEmpty()) return;
    fImpl->drawPath(SkPath::RRect(rrect), paint);
}

void SkCanvas::drawRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, const SkPaint& paint) {
    drawRRect(SkRRect::MakeRectXY(rect, rx, ry), paint);
}

void SkCanvas::drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawCircle, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.center = {cx, cy};
            call.radius = radius;
        })) {
        return;
    }
    // Written as a negation so that NaN is turned away along with zero and negative radii.
    if (!(radius > 0)) return;
    fImpl->drawPath(SkPath::Circle(cx, cy, radius), paint);
}

void SkCanvas::drawArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool useCenter,
                       const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawArc, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.rect = oval;
            call.startAngle = startAngle;
            call.sweepAngle = sweepAngle;
            call.useCenter = useCenter;
        })) {
        return;
    }
    const SkRect r = oval.makeSorted();
    // Tested after recording, so an arc that draws nothing still appears in the record.
    if (r.isEmpty() || sweepAngle == 0 || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return;
    SkPath path;
    // With the centre, the shape is a wedge: arcTo is told not to start a new contour, so a line
    // joins the centre to the arc's start, and close leads back. Sweeps beyond a full turn are
    // cut, 400 to 360.
    if (useCenter) {
        path.moveTo(r.centerX(), r.centerY());
        path.arcTo(r, startAngle, std::clamp(sweepAngle, -360.0f, 360.0f), false);
        path.close();
    } else if (std::fabs(sweepAngle) >= 360.0f) {
        // A full turn without the centre becomes a closed oval, so a stroke has no open ends where
        // the arc would meet itself. The sign of the sweep still sets the direction.
        path.addOval(r, sweepAngle > 0 ? SkPathDirection::kCW : SkPathDirection::kCCW);
    } else {
        path.arcTo(r, startAngle, sweepAngle, true);
    }
    fImpl->drawPath(path, paint);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint) {
    if (!fImpl->record(*this, SkDrawCall::Kind::kDrawPath, [&](SkDrawCall& call) {
            call.hasPaint = true;
            call.paint = paint;
            call.path = path;
        })) {
        return;
    }
    fImpl->drawPath(path, paint);
}
