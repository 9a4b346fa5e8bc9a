/*
 * Copies client pixels into level 0 of an existing texture. UploadToTexture saves the 2D texture
 * binding and the unpack settings, sets its own, uploads straight from the store or from a flipped
 * copy, then writes the saved values back. It needs a current context, which HasCurrentGLContext
 * can test.
 */
#include "platform/skia/internal/GLUpload.h"

// Has to come before the GL headers, or glext.h does not declare functions such as glBindBuffer.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace skia_internal {

// glGetString returns null when no context is current.
bool HasCurrentGLContext() { return glGetString(GL_VERSION) != nullptr; }

void UploadToTexture(const PixelStore& pixels, unsigned target, unsigned texture, bool flipRows) {
    GLint savedTexture = 0, savedAlignment = 0, savedRowLength = 0, savedSkipRows = 0, savedSkipPixels = 0;
    GLint savedUnpackBuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedTexture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &savedRowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &savedSkipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &savedSkipPixels);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &savedUnpackBuffer);

    // Client memory must not be read through a bound unpack buffer.
    if (savedUnpackBuffer != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(target, texture);
    // Pixels are four bytes, so this alignment adds no padding to a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // Memory order is what the surface's colour type says: RGBA or BGRA.
    const GLenum format = pixels.swapRB() ? GL_RGBA : GL_BGRA;
    if (!flipRows) {
        // The row length counts pixels, not bytes: rowBytes of 1040 gives 260, even if only 256
        // are uploaded.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pixels.rowBytes / 4));
        glTexSubImage2D(target, 0, 0, 0, pixels.width, pixels.height, format, GL_UNSIGNED_BYTE, pixels.pixels);
    } else {
        std::vector<uint8_t> flipped(size_t(pixels.width) * 4 * size_t(pixels.height));
        const size_t rowSize = size_t(pixels.width) * 4;
        for (int y = 0; y < pixels.height; ++y) {
            // With four rows, output row 0 reads source row 3. The copy drops the source's row
            // padding, hence the row length of 0 below, which means the upload width.
            const uint8_t* src = pixels.pixels + size_t(pixels.height - 1 - y) * pixels.rowBytes;
            std::copy(src, src + rowSize, flipped.data() + size_t(y) * rowSize);
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(target, 0, 0, 0, pixels.width, pixels.height, format, GL_UNSIGNED_BYTE, flipped.data());
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, savedRowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, savedSkipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, savedSkipPixels);
    glBindTexture(GL_TEXTURE_2D, GLuint(savedTexture));
    if (savedUnpackBuffer != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(savedUnpackBuffer));
}

}  // namespace skia_internal
