#pragma once

// SkSurface: pixels to draw into and the canvas that draws them. Raster
// surfaces draw into caller memory (MakeRasterDirect) or their own
// (MakeRaster). GPU surfaces (MakeFromBackendTexture, MakeRenderTarget) draw
// on the CPU as well; a surface over a client texture uploads its pixels
// into that texture whenever it is flushed.
//
// Pixels are 8-bit premultiplied RGBA or BGRA in memory order. Drawing
// happens at once, so raster memory holds the finished pixels after every
// call; GPU surfaces need a flush before their texture does.
//
// Threads: a surface and its canvas belong to one thread at a time.

#include "platform/skia/core/SkImageInfo.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkSamplingOptions.h"
#include "platform/skia/core/SkSurfaceProps.h"
#include "platform/skia/gpu/GrTypes.h"

#include <memory>

class GrBackendTexture;
class GrDirectContext;
class GrRecordingContext;
class SkCanvas;
class SkPaint;

namespace skia_internal {
struct PixelStore;
}

class SkSurface : public SkRefCnt {
public:
    /** Wraps caller memory, which must outlive the surface. Null when the
        colour type is not 8888, the size is empty or too large (above 32767),
        rowBytes cannot hold a row or is not a multiple of 4, or pixels is null
        or not 4-byte aligned. The memory is not cleared. */
    static sk_sp<SkSurface> MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                             const SkSurfaceProps* props = nullptr);
    /** Allocates zeroed memory; rowBytes 0 means packed rows. */
    static sk_sp<SkSurface> MakeRaster(const SkImageInfo& info, size_t rowBytes, const SkSurfaceProps* props);
    static sk_sp<SkSurface> MakeRaster(const SkImageInfo& info, const SkSurfaceProps* props = nullptr) {
        return MakeRaster(info, 0, props);
    }
    static sk_sp<SkSurface> MakeRasterN32Premul(int width, int height, const SkSurfaceProps* props = nullptr);

    /** A surface whose pixels are uploaded into the client's texture on every
        flush. Null without a live direct context, for an invalid texture, a
        target other than GL_TEXTURE_2D, or a colour type other than RGBA 8888
        (format GL_RGBA8) or BGRA 8888 (GL_RGBA8 or GL_BGRA8). The texture must
        have the backend texture's size; it starts transparent. */
    static sk_sp<SkSurface> MakeFromBackendTexture(GrRecordingContext* context, const GrBackendTexture& texture,
                                                   GrSurfaceOrigin origin, int sampleCount, SkColorType colorType,
                                                   sk_sp<SkColorSpace> colorSpace, const SkSurfaceProps* props);
    /** An off-screen surface of the context, drawn back with SkSurface::draw.
        Null without a live context or for an unsupported colour type. */
    static sk_sp<SkSurface> MakeRenderTarget(GrRecordingContext* context, skgpu::Budgeted budgeted,
                                             const SkImageInfo& info, int sampleCount, GrSurfaceOrigin origin,
                                             const SkSurfaceProps* props, bool shouldCreateWithMips = false);
    static sk_sp<SkSurface> MakeRenderTarget(GrRecordingContext* context, skgpu::Budgeted budgeted,
                                             const SkImageInfo& info) {
        return MakeRenderTarget(context, budgeted, info, 0, kBottomLeft_GrSurfaceOrigin, nullptr);
    }

    ~SkSurface() override;

    int width() const;
    int height() const;
    SkImageInfo imageInfo() const;
    const SkSurfaceProps& props() const { return fProps; }
    /** The surface's canvas, made on first use and owned by the surface. */
    SkCanvas* getCanvas();
    /** The GPU context of a GPU surface; null for raster surfaces. */
    GrRecordingContext* recordingContext() const;

    /** Draws this surface's pixels onto canvas with their top-left corner at
        (x, y) in the canvas's local units, with the paint's alpha and blend mode
        (no paint: opaque source-over). */
    void draw(SkCanvas* canvas, SkScalar x, SkScalar y, const SkSamplingOptions& sampling, const SkPaint* paint);
    void draw(SkCanvas* canvas, SkScalar x, SkScalar y, const SkPaint* paint = nullptr) {
        draw(canvas, x, y, SkSamplingOptions(), paint);
    }

    /** Copies a rectangle of pixels starting at (srcX, srcY), converting to
        dstInfo's 8888 colour type and premultiplied or unpremultiplied alpha.
        False when nothing overlaps or the format is not supported. */
    bool readPixels(const SkImageInfo& dstInfo, void* dstPixels, size_t dstRowBytes, int srcX, int srcY);

    /** GPU surfaces over a client texture upload into it; others do nothing. */
    void flush();
    void flushAndSubmit() { flush(); }

    /** Raster memory (caller's or own); for the layer's own use. */
    skia_internal::PixelStore& pixelStore() { return *fStore; }

private:
    SkSurface(std::unique_ptr<skia_internal::PixelStore> store, const SkSurfaceProps* props);

    std::unique_ptr<skia_internal::PixelStore> fStore;
    std::unique_ptr<SkCanvas> fCanvas;
    SkSurfaceProps fProps;
    sk_sp<GrDirectContext> fContext;
    unsigned fTextureTarget = 0;
    unsigned fTextureID = 0;
    GrSurfaceOrigin fOrigin = kTopLeft_GrSurfaceOrigin;
};
