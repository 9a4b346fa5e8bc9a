/*
 * Gives one element an off-screen Skia surface and gets what is drawn on it into an OpenGL
 * texture. The gpu flag splits the work in two: the surface either wraps the texture itself or
 * draws into pixel memory that is uploaded later. The order of use is remakeResources, a check
 * with isValid, drawing through getCanvas, then flushToTexture. A remake that gives up simply
 * returns, and isValid tells so from the missing pieces.
 */
#include "gui/sketches/SkiaCanvasWithBackingTexture.h"

#include <cmath>
#include <new>

#include "platform/skia/core/SkCanvas.h"
#include "platform/skia/core/SkImageInfo.h"
#include "platform/skia/gpu/GrBackendSurface.h"

namespace
{
constexpr GrGLenum kGLTexture2D = 0x0DE1;
constexpr GrGLenum kGLRGBA8 = 0x8058;
}

bool SkiaCanvasWithBackingTexture::isValid() const
{
    if (texture == nullptr || getCanvas() == nullptr)
        return false;
    return gpu ? gpuContext != nullptr : ! pixels.empty();
}

SkCanvas* SkiaCanvasWithBackingTexture::getCanvas() const
{
    return surface != nullptr ? surface->getCanvas() : nullptr;
}

void SkiaCanvasWithBackingTexture::releaseResources()
{
    // The surface goes first because it draws into the texture or the pixel memory without owning
    // either; freed later, it would refer to released storage.
    surface.reset();
    holdsDrawing = false;

    if (texture != nullptr)
    {
        texture->release();
        texture.reset();
    }

    if (gpu)
        gpuContext.reset();
    else
        pixels.freeArray();
}

void SkiaCanvasWithBackingTexture::remakeResources (const LMXLayoutRect& rect, float scale,
                                                     sk_sp<GrDirectContext> context, int32_t maxTextureSize)
{
    releaseResources();
    if (gpu)
        gpuContext = std::move (context);

    // With rect.x 10.3 and scale 1.5 the origin is 15.45, so x becomes 15 and width grows by 0.45
    // to keep the right edge covered.
    const float originX = rect.x * scale, originY = rect.y * scale;
    x = std::floor (originX);
    y = std::floor (originY);
    width = rect.width * scale + (originX - x);
    height = rect.height * scale + (originY - y);

    const double textureWidth = std::ceil ((double) width), textureHeight = std::ceil ((double) height);
    if (! (textureWidth >= 1.0 && textureHeight >= 1.0))
        return;
    if (maxTextureSize > 0 && (textureWidth > maxTextureSize || textureHeight > maxTextureSize))
        return;

    // The byte count must fit the 32-bit size passed to the allocation below: 32768 by 32768 needs
    // 4294967296 bytes, one too many. The limit also keeps both sides within int32_t.
    if (textureWidth * textureHeight * 4.0 > 4294967295.0)
        return;

    const auto w = (int32_t) textureWidth, h = (int32_t) textureHeight;
    texture = std::make_shared<LMXTexture> (w, h);
    texture->drawPosition[0] = x;
    texture->drawPosition[1] = y;

    if (gpu)
    {
        if (gpuContext == nullptr)
            return;
        const GrBackendTexture backend (w, h, GrMipmapped::kNo, GrGLTextureInfo { kGLTexture2D, texture->textureId, kGLRGBA8 });
        surface = SkSurface::MakeFromBackendTexture (gpuContext.get(), backend, kTopLeft_GrSurfaceOrigin, 1,
                                                     kRGBA_8888_SkColorType, nullptr, nullptr);
    }
    else
    {
        try
        {
            pixels.allocateArray ((uint32_t) ((uint64_t) w * (uint64_t) h * 4u));
        }
        catch (const std::bad_alloc&)
        {
            // Nothing to draw into this frame; the next frame tries again.
            pixels.freeArray();
            return;
        }
        const SkImageInfo info = SkImageInfo::Make (w, h, kRGBA_8888_SkColorType, kPremul_SkAlphaType);
        surface = SkSurface::MakeRasterDirect (info, pixels.data(), (size_t) w * 4u);
    }

    if (isValid())
    {
        SkCanvas* canvas = getCanvas();
        // Puts back the fraction the floor cut off. It precedes the scale so that it counts in
        // pixels, not editor units.
        canvas->translate (originX - x, originY - y);
        canvas->scale (scale, scale);
    }
}

void SkiaCanvasWithBackingTexture::flushToTexture()
{
    SkCanvas* canvas = getCanvas();
    if (canvas == nullptr)
        return;

    canvas->flush();
    if (! gpu && texture != nullptr && ! pixels.empty())
        texture->upload (pixels.data(), x, y);
    holdsDrawing = texture != nullptr;
}
