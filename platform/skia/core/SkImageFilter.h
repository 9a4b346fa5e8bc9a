#pragma once

// SkImageFilter: an effect applied to the pixels of a layer when the layer is
// drawn back (SkCanvas::saveLayer with a paint that carries the filter).
// Filters are immutable and may be shared between threads. Concrete filters
// come from SkImageFilters.

#include "platform/skia/core/SkMatrix.h"
#include "platform/skia/core/SkRect.h"
#include "platform/skia/core/SkRefCnt.h"

namespace skia_internal {
struct LayerPixels;
}

class SkImageFilter : public SkRefCnt {
public:
    /** Applies the filter in place to a layer's premultiplied pixels. matrix is
        the canvas matrix at saveLayer time; the filter's distances are in the
        local units it maps. Called by the canvas. */
    void filterLayer(skia_internal::LayerPixels& pixels, const SkMatrix& matrix) const {
        onFilterLayer(pixels, matrix);
    }
    /** The device pixels the filter's output can reach when its input covers
        src (a shadow reaches beyond the layer's own drawing). */
    SkIRect filterBounds(const SkIRect& src, const SkMatrix& matrix) const { return onFilterBounds(src, matrix); }

protected:
    virtual void onFilterLayer(skia_internal::LayerPixels& pixels, const SkMatrix& matrix) const = 0;
    virtual SkIRect onFilterBounds(const SkIRect& src, const SkMatrix& matrix) const {
        (void)matrix;
        return src;
    }
};
