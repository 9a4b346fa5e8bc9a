/*
 * Keeps the pixels of every surface in a CPU-side PixelStore that cairo draws into, including
 * surfaces tied to a GPU context. The factories check their input, build the store and return null
 * on failure. GPU factories also keep a reference to the context and register the surface, which
 * the destructor undoes. Code that reads the pixels directly calls cairo_surface_flush first so
 * that pending drawing has reached memory. Only a surface with a texture ID goes on to upload in
 * flush.
 */
#include "platform/skia/core/SkSurface.h"

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/gpu/GrBackendSurface.h"
#include "platform/skia/gpu/GrDirectContext.h"
#include "platform/skia/internal/CanvasImpl.h"
#include "platform/skia/internal/GLUpload.h"
#include "platform/skia/internal/PixelStore.h"

#include <algorithm>
#include <cstring>
#include <new>

using skia_internal::PixelStore;

namespace {

constexpr int kMaxDimension = 32767;  // Cairo's image surface limit
constexpr unsigned kGLTexture2D = 0x0DE1;
constexpr unsigned kGLRGBA8 = 0x8058;
constexpr unsigned kGLBGRA8 = 0x93A1;

// Shared gate for caller-supplied and owned memory. The size limit is inclusive: a side of 32767
// passes and 32768 fails.
bool drawableInfo(const SkImageInfo& info) {
    return (info.colorType() == kRGBA_8888_SkColorType || info.colorType() == kBGRA_8888_SkColorType) &&
           info.width() > 0 && info.height() > 0 && info.width() <= kMaxDimension &&
           info.height() <= kMaxDimension;
}

// Builds a store that owns its memory, or returns null if the description, the row size or the
// allocation fails.
std::unique_ptr<PixelStore> ownedStore(const SkImageInfo& info, size_t rowBytes) {
    if (!drawableInfo(info)) return nullptr;
    // Must come before the check below, so that 0 is replaced by the packed row size; a row of 100
    // four-byte pixels becomes 400 bytes.
    if (rowBytes == 0) rowBytes = info.minRowBytes();
    if (!info.validRowBytes(rowBytes)) return nullptr;
    const size_t bytes = info.computeByteSize(rowBytes);
    // The nothrow form turns a failed allocation into a null result instead of an exception, and
    // the trailing () zeroes the block, so the surface starts transparent.
    std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[bytes]());
    if (!memory) return nullptr;
    // Taken before the call below moves memory away, since arguments may be evaluated in any order
    // and memory.get() could then be null.
    uint8_t* pixels = memory.get();
    auto store = std::make_unique<PixelStore>(pixels, rowBytes, info.width(), info.height(), info.colorType(),
                                              info.alphaType(), std::move(memory));
    if (!store->valid()) return nullptr;
    return store;
}

}  // namespace

SkSurface::SkSurface(std::unique_ptr<PixelStore> store, const SkSurfaceProps* props)
    : fStore(std::move(store)), fProps(props ? *props : SkSurfaceProps()) {}

SkSurface::~SkSurface() {
    // The canvas was built with a pointer to this surface, so it goes first, while the store and
    // context are both alive. Left to member destruction, fContext would be released before it.
    fCanvas.reset();
    // Pairs with registerSurface in the GPU factories; fContext still holds its reference here, so
    // the context outlives the call.
    if (fContext) fContext->unregisterSurface(this);
}

sk_sp<SkSurface> SkSurface::MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                             const SkSurfaceProps* props) {
    // Unlike MakeRaster, rowBytes is checked as given, with no replacement of 0 by a packed size.
    if (!drawableInfo(info) || !pixels || !info.validRowBytes(rowBytes)) return nullptr;
    if (reinterpret_cast<uintptr_t>(pixels) % 4 != 0) return nullptr;
    // The final null means the store is handed no memory to own; the caller keeps ownership.
    auto store = std::make_unique<PixelStore>(static_cast<uint8_t*>(pixels), rowBytes, info.width(), info.height(),
                                              info.colorType(), info.alphaType(), nullptr);
    if (!store->valid()) return nullptr;
    return sk_sp<SkSurface>(new SkSurface(std::move(store), props));
}

sk_sp<SkSurface> SkSurface::MakeRaster(const SkImageInfo& info, size_t rowBytes, const SkSurfaceProps* props) {
    auto store = ownedStore(info, rowBytes);
    if (!store) return nullptr;
    return sk_sp<SkSurface>(new SkSurface(std::move(store), props));
}

sk_sp<SkSurface> SkSurface::MakeRasterN32Premul(int width, int height, const SkSurfaceProps* props) {
    return MakeRaster(SkImageInfo::MakeN32Premul(width, height), props);
}

sk_sp<SkSurface> SkSurface::MakeFromBackendTexture(GrRecordingContext* context, const GrBackendTexture& texture,
                                                   GrSurfaceOrigin origin, int sampleCount, SkColorType colorType,
                                                   sk_sp<SkColorSpace> colorSpace, const SkSurfaceProps* props) {
    (void)sampleCount;
    (void)colorSpace;
    GrDirectContext* direct = context ? context->asDirectContext() : nullptr;
    GrGLTextureInfo gl;
    if (!direct || direct->abandoned() || !texture.getGLTextureInfo(&gl)) return nullptr;
    if (gl.fTarget != kGLTexture2D || gl.fID == 0) return nullptr;
    // BGRA pixels may go to either texture format, RGBA pixels only to RGBA8. A format of 0 is
    // accepted for both.
    const bool formatFits = (colorType == kRGBA_8888_SkColorType && (gl.fFormat == kGLRGBA8 || gl.fFormat == 0)) ||
                            (colorType == kBGRA_8888_SkColorType &&
                             (gl.fFormat == kGLRGBA8 || gl.fFormat == kGLBGRA8 || gl.fFormat == 0));
    if (!formatFits) return nullptr;
    // The store takes its size from the texture description, with packed premultiplied rows.
    auto store = ownedStore(SkImageInfo::Make(texture.width(), texture.height(), colorType, kPremul_SkAlphaType), 0);
    if (!store) return nullptr;
    sk_sp<SkSurface> surface(new SkSurface(std::move(store), props));
    surface->fContext = sk_ref_sp(direct);
    surface->fTextureTarget = gl.fTarget;
    surface->fTextureID = gl.fID;
    surface->fOrigin = origin;
    // Registered last, once the context and texture fields are filled in.
    direct->registerSurface(surface.get());
    return surface;
}

sk_sp<SkSurface> SkSurface::MakeRenderTarget(GrRecordingContext* context, skgpu::Budgeted budgeted,
                                             const SkImageInfo& info, int sampleCount, GrSurfaceOrigin origin,
                                             const SkSurfaceProps* props, bool shouldCreateWithMips) {
    (void)budgeted;
    (void)sampleCount;
    (void)shouldCreateWithMips;
    GrDirectContext* direct = context ? context->asDirectContext() : nullptr;
    if (!direct || direct->abandoned()) return nullptr;
    auto store = ownedStore(info, 0);
    if (!store) return nullptr;
    // fTextureID keeps its default of 0, which makes flush return early for this kind of surface.
    sk_sp<SkSurface> surface(new SkSurface(std::move(store), props));
    // The pixels live in memory and are drawn back with SkSurface::draw, so
    // the origin only matters for uploads, which a render target has none of.
    surface->fContext = sk_ref_sp(direct);
    surface->fOrigin = origin;
    direct->registerSurface(surface.get());
    return surface;
}

int SkSurface::width() const { return fStore->width; }
int SkSurface::height() const { return fStore->height; }
SkImageInfo SkSurface::imageInfo() const { return fStore->info(); }

SkCanvas* SkSurface::getCanvas() {
    // Later calls return the same canvas. The pointer is borrowed and dies with the surface.
    if (!fCanvas) fCanvas.reset(new SkCanvas(this));
    return fCanvas.get();
}

GrRecordingContext* SkSurface::recordingContext() const { return fContext.get(); }

void SkSurface::draw(SkCanvas* canvas, SkScalar x, SkScalar y, const SkSamplingOptions& sampling,
                     const SkPaint* paint) {
    if (!canvas) return;
    // The callback describes the draw: a 64x32 surface at (10, 20) gets the rectangle {10, 20, 74,
    // 52}. When record returns false, nothing is painted.
    if (!canvas->fImpl->record(*canvas, SkDrawCall::Kind::kDrawSurface, [&](SkDrawCall& call) {
            call.rect = SkRect::MakeXYWH(x, y, SkScalar(width()), SkScalar(height()));
            call.hasPaint = paint != nullptr;
            if (paint) call.paint = *paint;
        })) {
        return;
    }
    cairo_surface_flush(fStore->surface);
    canvas->fImpl->drawPixels(*fStore, x, y, sampling, paint);
}

bool SkSurface::readPixels(const SkImageInfo& dstInfo, void* dstPixels, size_t dstRowBytes, int srcX, int srcY) {
    const SkColorType ct = dstInfo.colorType();
    if (!dstPixels || (ct != kRGBA_8888_SkColorType && ct != kBGRA_8888_SkColorType)) return false;
    if (!dstInfo.validRowBytes(dstRowBytes)) return false;
    cairo_surface_flush(fStore->surface);
    // The overlap of the requested rectangle with the surface.
    const int x0 = std::max(srcX, 0), y0 = std::max(srcY, 0);
    // Clips the request to the surface. With srcX -2, a width of 10 and a surface 5 wide, columns
    // 0 to 4 are copied; the rest of the destination is left as it was, and the call still returns
    // true.
    const int x1 = std::min(srcX + dstInfo.width(), fStore->width);
    const int y1 = std::min(srcY + dstInfo.height(), fStore->height);
    if (x0 >= x1 || y0 >= y1) return false;
    // Memory order of the source: RGBA when swapped, else BGRA.
    const bool dstIsRGBA = ct == kRGBA_8888_SkColorType;
    // Red and blue trade places only when the two orders differ; RGBA to RGBA or BGRA to BGRA is
    // copied straight.
    const bool swap = dstIsRGBA != fStore->swapRB();
    const bool unpremul = dstInfo.alphaType() == kUnpremul_SkAlphaType;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* src = fStore->pixels + size_t(y) * fStore->rowBytes + size_t(x0) * 4;
        // Offsets are relative to the requested corner, not the clipped one, so with srcX -2 the
        // first copied pixel lands in destination column 2.
        uint8_t* dst = static_cast<uint8_t*>(dstPixels) + size_t(y - srcY) * dstRowBytes + size_t(x0 - srcX) * 4;
        for (int x = x0; x < x1; ++x, src += 4, dst += 4) {
            uint8_t p[4] = {src[0], src[1], src[2], src[3]};
            if (swap) std::swap(p[0], p[2]);
            // Alpha 0 would divide by zero, and alpha 255 would leave the colours unchanged, so
            // both skip the division.
            if (unpremul && p[3] != 0 && p[3] != 255) {
                // Adding half the alpha rounds to nearest: colour 64 at alpha 128 gives (16320 +
                // 64) / 128 = 128. The clamp handles a colour above its alpha, such as 200 at 100,
                // which would give 510 and not fit a byte.
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255u, (p[c] * 255u + p[3] / 2u) / p[3]));
            }
            std::memcpy(dst, p, 4);
        }
    }
    return true;
}

void SkSurface::flush() {
    // Raster surfaces have no context and render targets no texture, so both stop here, as does a
    // surface whose context was abandoned after creation.
    if (!fContext || fContext->abandoned() || fTextureID == 0) return;
    cairo_surface_flush(fStore->surface);
    skia_internal::UploadToTexture(*fStore, fTextureTarget, fTextureID, fOrigin == kBottomLeft_GrSurfaceOrigin);
}
