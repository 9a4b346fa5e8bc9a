#pragma once

#include <cstdint>
#include <memory>

#include "gui/toolkit/LMXGPUObjects.h"
#include "platform/skia/core/SkRefCnt.h"
#include "platform/skia/core/SkSurface.h"
#include "platform/skia/gpu/GrDirectContext.h"
#include "product/LMXLayoutRect.h"
#include "vector/QVRArray.h"

class SkCanvas;

/** The off-screen canvas of one sketch element and the OpenGL texture that holds its pixels.

    With GPU drawing the element draws through the sketch's GPU context straight into the
    texture; without, it draws into aligned memory that is uploaded into the texture after each
    drawing. Either way the texture is then composited onto the editor's frame as a quad at the
    element's place.

    The canvas is sized in physical pixels: its position is the element's top-left corner
    rounded down, and its size covers the element plus the fraction the rounding cut off, so
    that the element draws at its exact place in editor units relative to its own corner.

    Threads: render thread only, with the editor's OpenGL context current.
*/
struct SkiaCanvasWithBackingTexture
{
    /** An empty canvas; GPU drawing when gpu is set. Makes nothing yet. */
    explicit SkiaCanvasWithBackingTexture (bool gpu) : gpu (gpu) {}
    ~SkiaCanvasWithBackingTexture() = default;

    SkiaCanvasWithBackingTexture (const SkiaCanvasWithBackingTexture&) = delete;
    SkiaCanvasWithBackingTexture& operator= (const SkiaCanvasWithBackingTexture&) = delete;

    /** GPU mode: a GPU context, a texture and a surface with a canvas; raster mode: a texture, a
        surface with a canvas and pixel memory. */
    bool isValid() const;

    /** The surface's canvas, or null. */
    SkCanvas* getCanvas() const;

    /** Frees the surface, deletes the texture, and drops the GPU context (GPU mode) or the
        pixel memory (raster mode). */
    void releaseResources();

    /** Makes the texture and surface anew for an element rectangle in editor units drawn at
        `scale` framebuffer pixels per unit. A size the texture cannot have (empty, or above
        maxTextureSize when that is known) or memory that cannot be had leaves the canvas
        invalid: nothing is drawn for the element until a later attempt succeeds. */
    void remakeResources (const LMXLayoutRect& rect, float scale, sk_sp<GrDirectContext> context, int32_t maxTextureSize);

    /** Hands the drawing to the texture: a flush of the surface, and in raster mode the upload
        of the whole pixel memory at the canvas's position. */
    void flushToTexture();

    const bool gpu;
    /** The element's corner in physical pixels, rounded down. */
    float x = 0.0f, y = 0.0f;
    /** The element's size in physical pixels plus the fraction of the position. */
    float width = 0.0f, height = 0.0f;
    sk_sp<SkSurface> surface;
    std::shared_ptr<LMXTexture> texture;
    /** The texture holds a drawing: set by `flushToTexture`, cleared when the resources are
        made or released (a new texture's contents are undefined until drawn). */
    bool holdsDrawing = false;
    QVRArray<char> pixels;
    sk_sp<GrDirectContext> gpuContext;
};
