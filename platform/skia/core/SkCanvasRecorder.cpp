/*
 * Keeps the log of canvas calls and answers questions about it. A constructor puts the recorder
 * into a single pointer in the canvas's implementation, and the destructor puts the earlier one
 * back, so that pointer decides who receives new entries. beginCall appends an entry with the
 * canvas state filled in and hands it out for the call's own fields. The SkDrawCall methods later
 * interpret those fields by kind, and draws and count filter the log without changing it.
 */
#include "platform/skia/core/SkCanvasRecorder.h"

#include "platform/skia/core/SkSurface.h"
#include "platform/skia/internal/CanvasImpl.h"

#include <algorithm>

using Kind = SkDrawCall::Kind;

// Lists the state calls and treats the rest as drawing, so a new state kind must be added here or
// draws() will return it.
bool SkDrawCall::isDraw() const {
    switch (kind) {
        case Kind::kSave:
        case Kind::kSaveLayer:
        case Kind::kRestore:
        case Kind::kClipRect:
        case Kind::kClipRRect:
        case Kind::kClipPath:
            return false;
        default:
            return true;
    }
}

SkRect SkDrawCall::localBounds() const {
    switch (kind) {
        case Kind::kClipRect:
        case Kind::kDrawRect:
        case Kind::kDrawOval:
        case Kind::kDrawArc:
        case Kind::kDrawSurface:
            // Sorted, so a rect given with swapped edges still yields ordered bounds. An arc
            // reports its whole oval, not just the swept part.
            return rect.makeSorted();
        case Kind::kClipRRect:
        case Kind::kDrawRRect:
            return rrect.getBounds();
        case Kind::kClipPath:
        case Kind::kDrawPath:
            return path.getBounds();
        case Kind::kDrawCircle:
            // Center (10, 20) with radius 5 gives left 5, top 15, right 15, bottom 25.
            return SkRect::MakeLTRB(center.fX - radius, center.fY - radius, center.fX + radius, center.fY + radius);
        case Kind::kDrawPoints:
        case Kind::kDrawLine: {
            SkRect r = SkRect::MakeEmpty();
            if (!points.empty()) r.setBounds(points.data(), int(points.size()));
            return r;
        }
        case Kind::kDrawTextBlob:
            // The log can hold a null blob, because text calls are logged before the blob is
            // checked.
            return blob ? blob->bounds().makeOffset(origin.fX, origin.fY) : SkRect::MakeEmpty();
        default:
            return SkRect::MakeEmpty();
    }
}

const char* SkDrawCall::name() const {
    switch (kind) {
        case Kind::kSave: return "save";
        case Kind::kSaveLayer: return "saveLayer";
        case Kind::kRestore: return "restore";
        case Kind::kClipRect: return "clipRect";
        case Kind::kClipRRect: return "clipRRect";
        case Kind::kClipPath: return "clipPath";
        case Kind::kDrawColor: return "drawColor";
        case Kind::kDrawPaint: return "drawPaint";
        case Kind::kDrawPoints: return "drawPoints";
        case Kind::kDrawLine: return "drawLine";
        case Kind::kDrawRect: return "drawRect";
        case Kind::kDrawOval: return "drawOval";
        case Kind::kDrawRRect: return "drawRRect";
        case Kind::kDrawCircle: return "drawCircle";
        case Kind::kDrawArc: return "drawArc";
        case Kind::kDrawPath: return "drawPath";
        case Kind::kDrawTextBlob: return "drawTextBlob";
        case Kind::kDrawSurface: return "drawSurface";
    }
    return "?";
}

SkCanvasRecorder::SkCanvasRecorder(SkCanvas* canvas, Mode mode) : fCanvas(canvas), fMode(mode) {
    if (!fCanvas) return;
    // The earlier recorder must be read before the next line overwrites the pointer, or it could
    // not be restored.
    fPrevious = fCanvas->fImpl->recorder;
    fCanvas->fImpl->recorder = this;
}

// Sizes below 1 are raised to 1. The initialisers rely on fOwnSurface being declared before
// fCanvas, since members are initialised in declaration order.
SkCanvasRecorder::SkCanvasRecorder(int width, int height)
    : fOwnSurface(SkSurface::MakeRasterN32Premul(std::max(width, 1), std::max(height, 1))),
      fCanvas(fOwnSurface ? fOwnSurface->getCanvas() : nullptr),
      fMode(Mode::kRecordOnly) {
    if (fCanvas) fCanvas->fImpl->recorder = this;
}

SkCanvasRecorder::~SkCanvasRecorder() {
    // Restores only while this recorder is the installed one, so a later one is not displaced. An
    // owned surface is still alive here, as members are destroyed after this body.
    if (fCanvas && fCanvas->fImpl->recorder == this) fCanvas->fImpl->recorder = fPrevious;
}

std::vector<SkDrawCall> SkCanvasRecorder::draws() const {
    std::vector<SkDrawCall> result;
    std::copy_if(fCalls.begin(), fCalls.end(), std::back_inserter(result),
                 [](const SkDrawCall& call) { return call.isDraw(); });
    return result;
}

int SkCanvasRecorder::count(SkDrawCall::Kind kind) const {
    return int(std::count_if(fCalls.begin(), fCalls.end(), [kind](const SkDrawCall& c) { return c.kind == kind; }));
}

// The reference points into fCalls, so it holds only until the next beginCall or clear; fill the
// entry at once.
SkDrawCall& SkCanvasRecorder::beginCall(SkDrawCall::Kind kind, const SkCanvas& canvas) {
    SkDrawCall& call = fCalls.emplace_back();
    call.kind = kind;
    call.saveCount = canvas.getSaveCount();
    call.matrix = canvas.getTotalMatrix();
    call.deviceClipBounds = canvas.getDeviceClipBounds();
    return call;
}
