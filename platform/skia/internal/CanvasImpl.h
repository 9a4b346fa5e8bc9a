#pragma once

// The canvas's drawing state over Cairo, shared by the canvas, its surface
// (drawing one surface onto another) and text drawing.
//
// The clip is an immutable chain of device-space shapes shared between
// saved states. Intersecting shapes become Cairo's own clip, rebuilt only
// when the chain changes; shapes subtracted from the clip (difference) are
// kept as an 8-bit coverage mask that drawing is multiplied by. Layers are
// Cairo groups. Blurs, inverse fills and difference clips draw through an
// 8-bit coverage mask of the shape.

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "platform/skia/core/SkSamplingOptions.h"
#include "platform/skia/internal/PixelStore.h"

#include <cairo.h>

#include <memory>
#include <vector>

namespace skia_internal {

struct ClipElement {
    std::shared_ptr<const ClipElement> parent;
    SkPath devicePath;
    bool difference = false;
    bool antiAlias = false;
    /** Device pixels that may still be drawn, this element and its parents together (conservative). */
    SkIRect bounds;
    bool anyDifference = false;
};

}  // namespace skia_internal

struct SkCanvas::Impl {
    struct State {
        SkMatrix matrix;
        std::shared_ptr<const skia_internal::ClipElement> clip;
        SkIRect clipBounds;
        bool opensLayer = false;
        SkPaint layerPaint;
        SkMatrix layerMatrix;
    };
    /** A surface drawing goes to: the base pixels, or an open layer's own
        surface covering the device rectangle `bounds`. */
    struct Layer {
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr;
        SkIRect bounds;
        /** Device pixels drawn so far, so that closing the layer touches no more. */
        SkIRect content = SkIRect::MakeEmpty();
        /** The clip chain currently set in cr. */
        std::shared_ptr<const skia_internal::ClipElement> applied;
    };
    /** Layer memory kept between frames, so opening a layer costs no allocation. */
    struct PooledSurface {
        cairo_surface_t* surface = nullptr;
        int width = 0;
        int height = 0;
        SkIRect dirty = SkIRect::MakeEmpty();  // in surface pixels
        bool inUse = false;
    };

    explicit Impl(skia_internal::PixelStore& pixelStore);
    ~Impl();

    const State& state() const { return stack.back(); }

    /** Logs a call with its canvas state when a recorder listens; fill adds
        the call's own arguments. Returns whether the call is to be drawn. */
    template <typename Fill>
    bool record(const SkCanvas& canvas, SkDrawCall::Kind kind, Fill&& fill) {
        if (!recorder) return true;
        fill(recorder->beginCall(kind, canvas));
        return recorder->mode() == SkCanvasRecorder::Mode::kRecordAndDraw;
    }
    State& state() { return stack.back(); }

    void drawPath(const SkPath& path, const SkPaint& paint, bool forceStroke = false);
    void drawPaint(const SkPaint& paint);
    /** Colours the device pixels of region by paint through an 8-bit coverage
        mask of region's size (and the difference-clip coverage, when given). */
    void drawCoverage(cairo_surface_t* mask, const SkIRect& region, const SkPaint& paint, cairo_surface_t* diffMask);
    /** Draws a block of pixels (Cairo order, maybe red/blue exchanged) at (x, y) in local units. */
    void drawPixels(const skia_internal::PixelStore& source, SkScalar x, SkScalar y,
                    const SkSamplingOptions& sampling, const SkPaint* paint);
    void clipPath(const SkPath& localPath, SkClipOp op, bool antiAlias);
    void restore();
    int saveLayer(const SkPaint* paint);

    /** Makes the current layer's Cairo clip match the current state's intersect shapes. */
    void syncClip();
    /** Coverage of what the difference shapes leave, over the whole surface; null when there are none. */
    cairo_surface_t* differenceMask();
    /** Records that drawing may have changed these device pixels of the current layer. */
    void noteDrawn(const SkIRect& deviceRect);

    PooledSurface& acquireLayerSurface(int width, int height);
    void releaseLayerSurface(cairo_surface_t* surface, const SkIRect& dirty);

    skia_internal::PixelStore& store;
    cairo_t* cr;
    bool swapRB;
    std::vector<State> stack;
    std::vector<Layer> layers;
    std::vector<PooledSurface> pool;
    std::shared_ptr<const skia_internal::ClipElement> maskFor;
    cairo_surface_t* clipMask = nullptr;
    /** Listens to the canvas's calls (tests); null when nobody does. */
    SkCanvasRecorder* recorder = nullptr;
};
