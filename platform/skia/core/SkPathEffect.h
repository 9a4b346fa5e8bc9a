#pragma once

// SkPathEffect: changes a path's geometry before it is filled or stroked
// (dashes, jitter). Effects work in the paint's local coordinates and are
// immutable, so they may be shared between threads. Concrete effects come
// from factories (SkDashPathEffect, SkDiscretePathEffect).

#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkRefCnt.h"

class SkPathEffect : public SkRefCnt {
public:
    /** Writes the effect of this on src into dst. resScale is how many device
        pixels one local unit covers, so curves are followed finely enough.
        Returns false, leaving dst alone, when the effect produces nothing
        different (the caller then draws src). */
    bool filterPath(SkPath* dst, const SkPath& src, SkScalar resScale = 1) const {
        return onFilterPath(dst, src, resScale);
    }

protected:
    virtual bool onFilterPath(SkPath* dst, const SkPath& src, SkScalar resScale) const = 0;
};
