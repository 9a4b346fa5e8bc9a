#pragma once

// SkCanvasRecorder: a log of what is asked of a canvas, so that a test can
// see what a painter draws (geometry, paint, the total matrix and the clip in
// force) without looking at pixels.
//
// A recorder attaches to any canvas, including one a surface owns, and logs
// every drawing call and every save, saveLayer, restore and clip until it is
// destroyed. It either lets the drawing through as well (the pixels stay
// right, so pixel checks and recordings can be made of one paint) or keeps
// the pixels untouched: matrix, clip and the save stack still work, layers
// become plain saves, and nothing is rasterised.
//
// Convenience calls record in Skia's canonical form: drawPoint is a
// one-point drawPoints, drawRoundRect a drawRRect, drawIRect a drawRect,
// clear a drawColor in kSrc mode, saveLayerAlpha a saveLayer whose paint
// has the alpha, restoreToCount one restore per level, drawString and
// drawSimpleText a drawTextBlob that also carries the text. Matrix calls are
// not logged: each logged call carries the total matrix in force.
//
// Threads: the recorder belongs to the canvas's thread. Recorders nest: a
// second recorder on the same canvas takes over until it is destroyed, then
// the first one records again.

#include "platform/skia/core/SkBlendMode.h"
#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkClipOp.h"
#include "platform/skia/core/SkColor.h"
#include "platform/skia/core/SkMatrix.h"
#include "platform/skia/core/SkPaint.h"
#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkRRect.h"
#include "platform/skia/core/SkRect.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkTextBlob.h"

#include <string>
#include <vector>

class SkSurface;

/** One logged canvas call. Which fields mean something depends on the kind. */
struct SkDrawCall {
    enum class Kind {
        kSave,
        kSaveLayer,
        kRestore,
        kClipRect,
        kClipRRect,
        kClipPath,
        kDrawColor,     // color, blendMode
        kDrawPaint,     // paint
        kDrawPoints,    // pointMode, points, paint
        kDrawLine,      // points (two), paint
        kDrawRect,      // rect, paint
        kDrawOval,      // rect (the oval's bounds), paint
        kDrawRRect,     // rrect, paint
        kDrawCircle,    // center, radius, paint
        kDrawArc,       // rect (the oval), startAngle, sweepAngle, useCenter, paint
        kDrawPath,      // path, paint
        kDrawTextBlob,  // blob, origin, text (when drawn from text), paint
        kDrawSurface,   // rect (the pixels' place in local units), hasPaint, paint
    };

    Kind kind = Kind::kSave;
    /** The canvas's save count when the call was made (1 for a fresh canvas). */
    int saveCount = 1;
    /** The total matrix (local to device) when the call was made. */
    SkMatrix matrix;
    /** The device pixels that could still be drawn when the call was made. */
    SkIRect deviceClipBounds = SkIRect::MakeEmpty();

    /** The call's paint; hasPaint is false for calls made without one (a
        saveLayer or surface draw with a null paint, saves, restores, clips). */
    bool hasPaint = false;
    SkPaint paint;

    /** kSaveLayer: the bounds hint, when one was given. */
    bool hasBounds = false;
    SkRect rect = SkRect::MakeEmpty();
    SkRRect rrect;
    SkPath path;
    SkCanvas::PointMode pointMode = SkCanvas::kPoints_PointMode;
    std::vector<SkPoint> points;
    SkPoint center{0, 0};
    SkScalar radius = 0;
    SkScalar startAngle = 0;
    SkScalar sweepAngle = 0;
    bool useCenter = false;
    SkColor4f color = SkColors::kTransparent;
    SkBlendMode blendMode = SkBlendMode::kSrcOver;
    SkClipOp clipOp = SkClipOp::kIntersect;
    bool antiAlias = false;
    sk_sp<SkTextBlob> blob;
    SkPoint origin{0, 0};
    std::string text;

    /** True for the drawX calls, false for saves, restores and clips. */
    bool isDraw() const;
    /** The geometry's bounds in local units: the rect, oval, rounded rect,
        circle's square, path or point bounds, the blob's bounds at its origin;
        empty for calls without geometry (colour, paint, saves, restores). The
        paint's stroke is not included. */
    SkRect localBounds() const;
    /** localBounds mapped through the call's matrix. */
    SkRect deviceBounds() const { return matrix.mapRect(localBounds()); }
    /** The kind's name, "drawPath", "saveLayer", ... for test messages. */
    const char* name() const;
};

class SkCanvasRecorder {
public:
    enum class Mode {
        kRecordOnly,     // log, leave the pixels alone
        kRecordAndDraw,  // log and draw as usual
    };

    /** Starts logging the calls made on canvas, which must outlive the recorder. */
    explicit SkCanvasRecorder(SkCanvas* canvas, Mode mode = Mode::kRecordAndDraw);
    /** A recorder with its own canvas of width x height pixels that only records. */
    SkCanvasRecorder(int width, int height);
    ~SkCanvasRecorder();
    SkCanvasRecorder(const SkCanvasRecorder&) = delete;
    SkCanvasRecorder& operator=(const SkCanvasRecorder&) = delete;

    /** The canvas being recorded. */
    SkCanvas* canvas() const { return fCanvas; }
    Mode mode() const { return fMode; }

    /** Every call logged so far, in call order. */
    const std::vector<SkDrawCall>& calls() const { return fCalls; }
    /** Only the drawing calls, in call order. */
    std::vector<SkDrawCall> draws() const;
    /** How many calls of a kind were logged. */
    int count(SkDrawCall::Kind kind) const;
    /** Forgets what was logged; recording goes on. */
    void clear() { fCalls.clear(); }

    /** For the canvas: a new entry with the canvas state filled in. */
    SkDrawCall& beginCall(SkDrawCall::Kind kind, const SkCanvas& canvas);

private:
    sk_sp<SkSurface> fOwnSurface;
    SkCanvas* fCanvas;
    Mode fMode;
    SkCanvasRecorder* fPrevious = nullptr;
    std::vector<SkDrawCall> fCalls;
};
