#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

/** The GPU objects of the editor's compositing: textures holding uploaded raster pixels and
    framebuffer render targets used as layers.

    GPU objects are created, drawn and deleted only on the OpenGL render thread with the
    editor's context current. Any thread may ask for one to be released (`requestRelease`); the
    compositor that tracks it releases it at the end of a frame, so an object stays valid for
    drawing until the frame that asked for its release has ended. Destructors never call
    OpenGL: a Scaffold or render node that dies on the message thread only drops references.
*/
class LMXGPUReleasable
{
public:
    LMXGPUReleasable() = default;
    /** Never calls OpenGL. */
    virtual ~LMXGPUReleasable() = default;

    LMXGPUReleasable (const LMXGPUReleasable&) = delete;
    LMXGPUReleasable& operator= (const LMXGPUReleasable&) = delete;

    /** Deletes the OpenGL object. Render thread, context current. */
    virtual void release() = 0;

    /** Asks for release at the end of the current or next frame. Any thread. */
    void requestRelease() noexcept { releaseRequested.store (true); }

    /** Any thread. */
    bool isReleaseRequested() const noexcept { return releaseRequested.load(); }

private:
    std::atomic<bool> releaseRequested { false };
};

//==============================================================================
/** A 2D RGBA texture of a fixed size holding premultiplied pixels, drawn as a quad at a
    position in frame pixels. */
class LMXTexture : public LMXGPUReleasable
{
public:
    /** Creates the OpenGL texture (clamped, linear filtering, uninitialised RGBA storage). The
        caller's 2D texture binding is kept. Render thread. */
    LMXTexture (int32_t width, int32_t height);

    /** Replaces the whole image with RGBA 8888 premultiplied rows, top row first, width x 4
        bytes each, and sets `drawPosition` to (x, y). The caller's 2D binding is kept. Render
        thread. */
    void upload (const void* pixels, float x, float y);

    /** Deletes the texture (once). Render thread. */
    void release() override;

    /** OpenGL texture name; 0 after release. */
    uint32_t textureId = 0;
    /** Offset in texels added to the sampling position. */
    float textureOffset[2] { 0.0f, 0.0f };
    /** Storage size in pixels. */
    int32_t width = 0, height = 0;
    /** Size of the drawn quad in framebuffer pixels (initially the storage size). */
    float drawSize[2] { 0.0f, 0.0f };
    /** Top-left corner of the quad in frame pixels, in the space of the render targets'
        `drawPosition` (drawing subtracts the current target's). */
    float drawPosition[2] { 0.0f, 0.0f };
    /** True for framebuffer attachments, which are stored bottom row first. */
    bool flipVertically = false;
    /** Multiplies all four channels when drawn (premultiplied opacity). */
    float extraAlpha = 1.0f;
};

//==============================================================================
/** A framebuffer to draw into: an off-screen layer with its own colour texture, or a wrapper
    over a framebuffer owned elsewhere (the window's). */
class LMXRenderTarget : public LMXGPUReleasable
{
public:
    /** A new owned framebuffer of that size whose contents are drawn at that position, with a
        colour texture attached. Render thread. */
    LMXRenderTarget (float x, float y, float width, float height);

    /** Names a framebuffer owned elsewhere (0: the window's). */
    struct Wrapped
    {
        uint32_t framebuffer = 0;
    };

    /** Wraps a framebuffer owned elsewhere: no colour texture, and `release` leaves the
        framebuffer alone. Makes no OpenGL call. */
    LMXRenderTarget (Wrapped wrapped, float width, float height) noexcept;

    /** Releases the old colour texture at once and attaches a new one of the current size
        (truncated), flipped, at the target's position. Does nothing without a framebuffer.
        The caller's framebuffer binding is kept. Render thread. */
    void attachTexture();

    /** Deletes the framebuffer when owned, then releases the colour texture. Render thread. */
    void release() override;

    /** OpenGL framebuffer name; 0 for the window's own framebuffer. */
    uint32_t framebufferId = 0;
    /** Whether `release` deletes the framebuffer. */
    bool ownsFramebuffer = false;
    /** Where the target's contents are drawn in the enclosing target; also the origin of the
        target's own coordinates. */
    float drawPosition[2] { 0.0f, 0.0f };
    /** Viewport size in pixels (width, height). */
    float size[2] { 0.0f, 0.0f };
    /** The colour attachment; empty for a wrapped framebuffer. */
    std::shared_ptr<LMXTexture> colourTexture;
};
