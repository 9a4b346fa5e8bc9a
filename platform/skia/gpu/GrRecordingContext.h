#pragma once

// GrRecordingContext: what a canvas reports as its GPU context
// (SkCanvas::recordingContext). Canvases of raster surfaces have none.

#include "platform/skia/core/SkImageInfo.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/gpu/GrTypes.h"

class GrDirectContext;

class GrRecordingContext : public SkRefCnt {
public:
    virtual GrDirectContext* asDirectContext() { return nullptr; }
    virtual bool abandoned() { return false; }
    GrBackendApi backend() const { return GrBackendApi::kOpenGL; }
    /** Largest sample count a surface of this colour type may ask for; 0 when unsupported. */
    int maxSurfaceSampleCountForColorType(SkColorType ct) const {
        return (ct == kRGBA_8888_SkColorType || ct == kBGRA_8888_SkColorType) ? 4 : 0;
    }
};
