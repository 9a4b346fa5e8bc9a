#pragma once

// Small enumerations of the GPU entry points: where a texture's first row
// lies, whether it has mipmaps, whether its memory counts against the
// context's budget, and which back-end it belongs to.

#include <cstdint>

enum GrSurfaceOrigin : int {
    kTopLeft_GrSurfaceOrigin,     // first row in memory is the top of the image
    kBottomLeft_GrSurfaceOrigin,  // first row is the bottom (OpenGL's convention)
};

enum class GrBackendApi : unsigned { kOpenGL, kMock };

namespace skgpu {
enum class Budgeted : bool { kNo = false, kYes = true };
enum class Mipmapped : bool { kNo = false, kYes = true };
enum class Protected : bool { kNo = false, kYes = true };
}  // namespace skgpu

using SkBudgeted = skgpu::Budgeted;
using GrMipmapped = skgpu::Mipmapped;
using GrMipMapped = skgpu::Mipmapped;
using GrProtected = skgpu::Protected;

/** Bits for GrDirectContext::resetContext: which OpenGL state to re-read. */
enum GrGLBackendState : uint32_t {
    kRenderTarget_GrGLBackendState = 1 << 0,
    kTextureBinding_GrGLBackendState = 1 << 1,
    kView_GrGLBackendState = 1 << 2,
    kBlend_GrGLBackendState = 1 << 3,
    kMSAAEnable_GrGLBackendState = 1 << 4,
    kVertex_GrGLBackendState = 1 << 5,
    kStencil_GrGLBackendState = 1 << 6,
    kPixelStore_GrGLBackendState = 1 << 7,
    kProgram_GrGLBackendState = 1 << 8,
    kFixedFunction_GrGLBackendState = 1 << 9,
    kMisc_GrGLBackendState = 1 << 10,
    kALL_GrGLBackendState = 0xffff,
};
constexpr uint32_t kAll_GrBackendState = 0xffffffff;
