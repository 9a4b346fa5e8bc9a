#pragma once

// SkCanvas: draws into the pixels of its surface. Where to draw is canvas
// state (the matrix and the clip, saved and restored as a stack, with
// optional off-screen layers); how to draw is the paint passed to every
// drawX(geometry, paint) call.
//
// Canvases are made by surfaces (SkSurface::getCanvas) and live as long as
// their surface. A canvas is used by one thread at a time.

#include "platform/skia/core/SkBlendMode.h"
#include "platform/skia/core/SkClipOp.h"
#include "platform/skia/core/SkColor.h"
#include "platform/skia/core/SkFontTypes.h"
#include "platform/skia/core/SkImageInfo.h"
#include "platform/skia/core/SkM44.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkRRect.h"
#include "platform/skia/core/SkRect.h"

#include <memory>

class GrRecordingContext;
class SkFont;
class SkSurface;
class SkTextBlob;

class SkCanvas {
public:
    enum PointMode {
        kPoints_PointMode,   // each point is a dot
        kLines_PointMode,    // each pair of points is a line
        kPolygon_PointMode,  // the points form one open polyline
    };
    using SaveLayerFlags = uint32_t;
    struct SaveLayerRec {
        SaveLayerRec() = default;
        SaveLayerRec(const SkRect* bounds, const SkPaint* paint, SaveLayerFlags flags = 0)
            : fBounds(bounds), fPaint(paint), fSaveLayerFlags(flags) {}
        /** A hint only: the layer covers the clip, so drawing is never cut to it. */
        const SkRect* fBounds = nullptr;
        /** Applied when the layer is drawn back: alpha, blend mode and image filter. */
        const SkPaint* fPaint = nullptr;
        SaveLayerFlags fSaveLayerFlags = 0;
    };

    ~SkCanvas();
    SkCanvas(const SkCanvas&) = delete;
    SkCanvas& operator=(const SkCanvas&) = delete;

    // ---- the surface
    SkImageInfo imageInfo() const;
    /** Size of the surface in pixels. */
    SkISize getBaseLayerSize() const;
    SkSurface* getSurface() const { return fSurface; }
    /** The GPU context of a GPU surface's canvas; null for raster surfaces. */
    GrRecordingContext* recordingContext() const;
    /** Copies pixels as SkSurface::readPixels does; open layers are not included. */
    bool readPixels(const SkImageInfo& dstInfo, void* dstPixels, size_t dstRowBytes, int srcX, int srcY);
    /** Finishes pending work: a surface over a client texture uploads into it. */
    void flush();

    // ---- state stack
    /** Saves matrix and clip; returns the save count before the call. */
    int save();
    /** Saves and starts an off-screen layer over the current clip; restore draws
        it back with paint's alpha, blend mode and image filter. */
    int saveLayer(const SkRect* bounds, const SkPaint* paint);
    int saveLayer(const SkRect& bounds, const SkPaint* paint) { return saveLayer(&bounds, paint); }
    int saveLayer(const SaveLayerRec& rec);
    /** saveLayer whose paint has only the alpha (0..255). */
    int saveLayerAlpha(const SkRect* bounds, U8CPU alpha);
    int saveLayerAlphaf(const SkRect* bounds, float alpha);
    /** Undoes the latest save; does nothing when only the initial state is left. */
    void restore();
    /** 1 for a fresh canvas, plus one for each save or layer not yet restored. */
    int getSaveCount() const;
    /** Restores until getSaveCount() == saveCount (at least 1). */
    void restoreToCount(int saveCount);

    // ---- matrix
    void translate(SkScalar dx, SkScalar dy);
    void scale(SkScalar sx, SkScalar sy);
    /** Rotates by degrees, clockwise on the y-down surface. */
    void rotate(SkScalar degrees);
    void rotate(SkScalar degrees, SkScalar px, SkScalar py);
    void skew(SkScalar sx, SkScalar sy);
    /** Pre-concatenates: matrix applies to local coordinates before the current one. */
    void concat(const SkMatrix& matrix);
    void concat(const SkM44& matrix) { concat(matrix.asM33()); }
    void setMatrix(const SkMatrix& matrix);
    void setMatrix(const SkM44& matrix) { setMatrix(matrix.asM33()); }
    void resetMatrix();
    SkM44 getLocalToDevice() const;
    SkMatrix getLocalToDeviceAs3x3() const;
    SkMatrix getTotalMatrix() const { return getLocalToDeviceAs3x3(); }

    // ---- clip
    void clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias);
    void clipRect(const SkRect& rect, SkClipOp op) { clipRect(rect, op, false); }
    void clipRect(const SkRect& rect, bool doAntiAlias = false) { clipRect(rect, SkClipOp::kIntersect, doAntiAlias); }
    void clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias);
    void clipRRect(const SkRRect& rrect, SkClipOp op) { clipRRect(rrect, op, false); }
    void clipRRect(const SkRRect& rrect, bool doAntiAlias = false) {
        clipRRect(rrect, SkClipOp::kIntersect, doAntiAlias);
    }
    /** An inverse-filled path clips to its outside. */
    void clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias);
    void clipPath(const SkPath& path, SkClipOp op) { clipPath(path, op, false); }
    void clipPath(const SkPath& path, bool doAntiAlias = false) { clipPath(path, SkClipOp::kIntersect, doAntiAlias); }
    /** Pixel bounds that may still be drawn (conservative; empty when nothing can). */
    SkIRect getDeviceClipBounds() const;
    /** getDeviceClipBounds mapped back to local units and outset by one pixel. */
    SkRect getLocalClipBounds() const;
    bool isClipEmpty() const;
    /** True when the local rectangle surely lies outside the clip. */
    bool quickReject(const SkRect& rect) const;

    // ---- drawing
    /** Fills the clip with color using mode (default source-over). */
    void drawColor(SkColor color, SkBlendMode mode = SkBlendMode::kSrcOver);
    void drawColor(const SkColor4f& color, SkBlendMode mode = SkBlendMode::kSrcOver);
    /** Replaces the clip's pixels by color. */
    void clear(SkColor color) { drawColor(color, SkBlendMode::kSrc); }
    void clear(const SkColor4f& color) { drawColor(color, SkBlendMode::kSrc); }
    /** Fills the clip with the paint. */
    void drawPaint(const SkPaint& paint);
    /** Draws points as dots, separate lines or a polyline; always stroked. */
    void drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint);
    void drawPoint(SkScalar x, SkScalar y, const SkPaint& paint);
    /** A stroked line, whatever the paint's style. */
    void drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint);
    void drawLine(SkPoint p0, SkPoint p1, const SkPaint& paint) { drawLine(p0.fX, p0.fY, p1.fX, p1.fY, paint); }
    void drawRect(const SkRect& rect, const SkPaint& paint);
    void drawIRect(const SkIRect& rect, const SkPaint& paint) { drawRect(SkRect::Make(rect), paint); }
    void drawOval(const SkRect& oval, const SkPaint& paint);
    void drawRRect(const SkRRect& rrect, const SkPaint& paint);
    void drawRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, const SkPaint& paint);
    void drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint);
    void drawCircle(SkPoint center, SkScalar radius, const SkPaint& paint) {
        drawCircle(center.fX, center.fY, radius, paint);
    }
    /** An arc of the oval's ellipse from startAngle sweeping sweepAngle degrees
        (0 is to the right, clockwise positive); with useCenter a wedge. */
    void drawArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool useCenter,
                 const SkPaint& paint);
    void drawPath(const SkPath& path, const SkPaint& paint);

    // ---- text
    /** Draws text shaped simply (one glyph per character, no fallback) with its
        baseline origin at (x, y). */
    void drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                        const SkFont& font, const SkPaint& paint);
    void drawString(const char text[], SkScalar x, SkScalar y, const SkFont& font, const SkPaint& paint);
    /** Draws the blob's glyphs offset by (x, y); the paint decides fill or outline. */
    void drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint);
    void drawTextBlob(const sk_sp<SkTextBlob>& blob, SkScalar x, SkScalar y, const SkPaint& paint) {
        drawTextBlob(blob.get(), x, y, paint);
    }

    struct Impl;

private:
    friend class SkSurface;
    friend class SkCanvasRecorder;
    explicit SkCanvas(SkSurface* surface);
    /** save without logging it (a record-only canvas's stand-in for a layer). */
    int saveState();
    /** Draws a blob, logged by the caller, with text when it was made from text. */
    void drawTextBlobAndText(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint,
                             const void* text, size_t byteLength, SkTextEncoding encoding);

    SkSurface* fSurface;
    std::unique_ptr<Impl> fImpl;
};
