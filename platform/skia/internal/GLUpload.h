#pragma once

// Copies a surface's pixels into an OpenGL texture (render thread, context
// current). The texture binding and the pixel-unpack state are restored, so
// the caller's OpenGL state is as it was.

#include "platform/skia/internal/PixelStore.h"

namespace skia_internal {

/** True when an OpenGL context is current on this thread. */
bool HasCurrentGLContext();

/** Replaces the texture's level 0 with the pixels; flipRows stores the bottom
    row first (a texture with a bottom-left origin). */
void UploadToTexture(const PixelStore& pixels, unsigned target, unsigned texture, bool flipRows);

}  // namespace skia_internal
