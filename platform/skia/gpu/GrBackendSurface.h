#pragma once

// GrBackendTexture: a texture that belongs to the client's OpenGL context,
// described for SkSurface::MakeFromBackendTexture. The drawing layer does not
// own or delete the texture.

#include "platform/skia/gpu/GrGLTypes.h"
#include "platform/skia/gpu/GrTypes.h"

class GrBackendTexture {
public:
    GrBackendTexture() = default;
    GrBackendTexture(int width, int height, GrMipmapped mipmapped, const GrGLTextureInfo& info)
        : fWidth(width), fHeight(height), fMipmapped(mipmapped), fInfo(info), fValid(width > 0 && height > 0) {}

    bool isValid() const { return fValid; }
    int width() const { return fWidth; }
    int height() const { return fHeight; }
    GrBackendApi backend() const { return GrBackendApi::kOpenGL; }
    bool hasMipmaps() const { return fMipmapped == GrMipmapped::kYes; }
    /** Copies the OpenGL description; false for an invalid texture. */
    bool getGLTextureInfo(GrGLTextureInfo* info) const {
        if (!fValid) return false;
        if (info) *info = fInfo;
        return true;
    }

private:
    int fWidth = 0;
    int fHeight = 0;
    GrMipmapped fMipmapped = GrMipmapped::kNo;
    GrGLTextureInfo fInfo;
    bool fValid = false;
};
