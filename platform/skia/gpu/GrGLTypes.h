#pragma once

// Describes an OpenGL texture to the drawing layer: its target, its name and
// its sized internal format.

#include <cstdint>

using GrGLenum = unsigned int;
using GrGLuint = unsigned int;

struct GrGLTextureInfo {
    GrGLenum fTarget = 0;  // GL_TEXTURE_2D (0x0DE1)
    GrGLuint fID = 0;      // texture name
    GrGLenum fFormat = 0;  // GL_RGBA8 (0x8058) or GL_BGRA8 (0x93A1)

    bool operator==(const GrGLTextureInfo&) const = default;
};
