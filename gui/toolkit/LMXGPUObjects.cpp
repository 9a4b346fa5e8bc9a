/*
 * Makes, fills and deletes the OpenGL textures and framebuffers behind rendering. A render target
 * made with its own framebuffer also gets a colour texture of the same size and position, so what
 * was drawn into it can be drawn again as a quad. Methods that bind something put the earlier
 * binding back, and release zeroes the names it deletes, so a second release does nothing.
 */
#include "gui/toolkit/LMXGPUObjects.h"

#include "gui/toolkit/LMXGLStateSaver.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

//==============================================================================
LMXTexture::LMXTexture (int32_t textureWidth, int32_t textureHeight)
    : width (textureWidth), height (textureHeight),
      drawSize { static_cast<float> (textureWidth), static_cast<float> (textureHeight) }
{
    const LMXGLStateSaver saver { GL_TEXTURE_BINDING_2D };

    GLuint name = 0;
    glGenTextures (1, &name);
    textureId = name;
    glBindTexture (GL_TEXTURE_2D, name);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Null pixels reserve storage only; the contents are undefined until an upload or a draw fills
    // them.
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Replaces the whole texture: pixels must hold width x height x 4 bytes. A row 5 pixels wide is 20
// bytes, a multiple of 4, so the alignment of 4 adds no padding.
void LMXTexture::upload (const void* pixels, float x, float y)
{
    const LMXGLStateSaver saver { GL_TEXTURE_BINDING_2D };

    // Rows are packed; whatever unpack state the caller left must not stride or offset them.
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0, unpackBuffer = 0;
    glGetIntegerv (GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv (GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv (GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv (GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv (GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    // With an unpack buffer bound, OpenGL would read the pixels pointer as an offset into that
    // buffer.
    if (unpackBuffer != 0)
        glBindBuffer (GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei (GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei (GL_UNPACK_SKIP_PIXELS, 0);

    glBindTexture (GL_TEXTURE_2D, textureId);
    glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

    glPixelStorei (GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei (GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei (GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei (GL_UNPACK_SKIP_PIXELS, skipPixels);
    if (unpackBuffer != 0)
        glBindBuffer (GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint> (unpackBuffer));

    drawPosition[0] = x;
    drawPosition[1] = y;
}

void LMXTexture::release()
{
    if (textureId == 0)
        return;

    GLuint name = textureId;
    glDeleteTextures (1, &name);
    textureId = 0;
}

//==============================================================================
LMXRenderTarget::LMXRenderTarget (float x, float y, float targetWidth, float targetHeight)
    : ownsFramebuffer (true), drawPosition { x, y }, size { targetWidth, targetHeight }
{
    GLuint name = 0;
    glGenFramebuffers (1, &name);
    framebufferId = name;
    attachTexture();
}

// Borrows the framebuffer: no colour texture is made, and release leaves the framebuffer alone.
LMXRenderTarget::LMXRenderTarget (Wrapped wrapped, float targetWidth, float targetHeight) noexcept
    : framebufferId (wrapped.framebuffer), ownsFramebuffer (false), size { targetWidth, targetHeight }
{
}

void LMXRenderTarget::attachTexture()
{
    // Name 0 is the default framebuffer or one already released; neither can take a texture.
    if (framebufferId == 0)
        return;

    const LMXGLStateSaver saver { GL_FRAMEBUFFER_BINDING };

    // The old texture is deleted at once, not at the end of a frame, so no pending draw may still
    // need it.
    if (colourTexture != nullptr)
    {
        colourTexture->release();
        colourTexture.reset();
    }

    colourTexture = std::make_shared<LMXTexture> (static_cast<int32_t> (size[0]), static_cast<int32_t> (size[1]));
    colourTexture->drawPosition[0] = drawPosition[0];
    colourTexture->drawPosition[1] = drawPosition[1];

    glBindFramebuffer (GL_FRAMEBUFFER, framebufferId);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture->textureId, 0);
    // Framebuffer rows are stored from the bottom up, so the quad drawer must turn v over to show
    // the picture upright.
    colourTexture->flipVertically = true;
}

void LMXRenderTarget::release()
{
    if (ownsFramebuffer && framebufferId != 0)
    {
        GLuint name = framebufferId;
        glDeleteFramebuffers (1, &name);
        framebufferId = 0;
    }

    if (colourTexture != nullptr)
    {
        colourTexture->release();
        colourTexture.reset();
    }
}
