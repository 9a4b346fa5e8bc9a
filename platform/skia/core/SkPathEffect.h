#pragma once

// SkPathEffect: changes a path's geometry before it is filled or stroked
// (dashes, jitter). Effects work in the paint's local coordinates and are
// immutable, so they may be shared between threads. Concrete effects come
// from factories (SkDashPathEffect, SkDiscretePathEffect).

#include "platform/skia/core/SkPath.h"
#include "platform/skia/core/SkRefCnt.h"

class SkPathEffect : public SkRefCnt {
public:
    enum DashType { kNone_DashType, kDash_DashType };
    struct DashInfo {
        /** When not null, receives up to fCount intervals (fCount is then the room it has). */
        SkScalar* fIntervals = nullptr;
        int32_t fCount = 0;
        SkScalar fPhase = 0;
    };
    /** Describes a dash effect: the number of intervals, the phase and, when
        info->fIntervals is set, the intervals themselves (call once to learn
        the count, then again with room for them). kNone_DashType for every other effect. */
    DashType asADash(DashInfo* info) const { return onAsADash(info); }

    /** Writes the effect of this on src into dst. resScale is how many device
        pixels one local unit covers, so curves are followed finely enough.
        Returns false, leaving dst alone, when the effect produces nothing
        different (the caller then draws src). */
    bool filterPath(SkPath* dst, const SkPath& src, SkScalar resScale = 1) const {
        return onFilterPath(dst, src, resScale);
    }

protected:
    virtual bool onFilterPath(SkPath* dst, const SkPath& src, SkScalar resScale) const = 0;
    virtual DashType onAsADash(DashInfo* info) const {
        (void)info;
        return kNone_DashType;
    }
};
