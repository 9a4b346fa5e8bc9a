#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/toolkit/LMXGLStateSaver.h"
#include "gui/toolkit/LMXGPUObjects.h"

/** The program that draws textured quads: a unit quad placed by `Loc` in pixels of a viewport
    of `ViewportSize`, sampling with an offset, a scale and an optional vertical flip, and
    multiplying all four channels by `ExtraAlpha` (right for premultiplied colour).

    Compile and link errors are not reported; a broken program draws nothing visible.

    Threads: render thread, context current.
*/
class Shader
{
public:
    /** Compiles and links the program from the vertex and fragment sources. */
    Shader (const char* vertexSource, const char* fragmentSource);

    /** The uniform's location, asked of OpenGL once per name (-1 is cached too). */
    int32_t uniformLocation (const char* name);

    /** Sets the float uniforms at the next entry of `uniformLocations`. */
    void setNext (float a);
    void setNext (float a, float b);
    void setNext (float a, float b, float c);
    void setNext (float a, float b, float c, float d);

    uint32_t program = 0;
    /** Cursor into `uniformLocations`, reset at every draw. */
    uint32_t nextUniform = 0;
    /** Loc, ViewportSize, TextureOffset, TextureScale, ExtraAlpha, then free. */
    int32_t uniformLocations[16] {};
    std::unordered_map<std::string, int32_t> locationCache;
};

//==============================================================================
/** Draws textures as quads into the current render target with one program, one vertex
    array and one 80-byte vertex buffer for all of them.

    Threads: render thread, context current.
*/
class SingleQuadRender
{
public:
    /** Builds the program and the buffers; the caller's buffer and vertex-array bindings are
        kept. */
    SingleQuadRender();

    /** Draws the texture at its `drawPosition` minus the current target's origin, `drawSize`
        large, with its offset, flip and extra alpha. Leaves the program and the texture bound;
        the vertex array binding is put back. Blending is the caller's. */
    void drawTexture (const LMXTexture& texture);

    uint32_t vertexArray = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t viewportWidth = 0, viewportHeight = 0;
    std::shared_ptr<Shader> shader;
    /** Framebuffer pixels per editor unit (display scale x window scale); kept by the editor. */
    float scale = 1.0f;
    /** `drawPosition` of the current render target. */
    float viewportOrigin[2] { 0.0f, 0.0f };
};

//==============================================================================
/** The stack-based compositor of one OpenGL context: binds render targets, draws textured
    quads, and owns every GPU object made for render nodes until it is released.

    A frame starts with the first push (the editor pushes the window framebuffer) and ends with
    the pop that empties the stack: only that pop restores the bindings saved at the first
    push, then releases the objects whose release was requested during or before the frame.

    Threads: render thread, context current; the destructor makes no OpenGL call (call
    `releaseGLResources` first while the context is current).
*/
class LMXGLCompositor
{
public:
    /** Makes the quad drawer (program and buffers) and reads the context's texture size limit. */
    LMXGLCompositor();
    ~LMXGLCompositor() = default;

    LMXGLCompositor (const LMXGLCompositor&) = delete;
    LMXGLCompositor& operator= (const LMXGLCompositor&) = delete;

    /** The compositor owns the object until its release is requested and a frame ends. */
    void track (std::shared_ptr<LMXGPUReleasable> object);

    /** Binds the target (framebuffer and viewport) and pushes it; a null entry changes no
        binding but still needs a pop. The first push of a frame saves the vertex-array and
        2D-texture bindings. */
    void pushRenderTarget (LMXRenderTarget* target);

    /** Pops; rebinds the enclosing target, or ends the frame (restores the saved bindings,
        releases the requested objects). */
    void popRenderTarget();

    /** Releases every tracked object, requested or not, and the quad's buffers (the program
        stays). For the context's closing. */
    void releaseGLResources();

    /** The innermost pushed target, or null (also for a pushed null). */
    LMXRenderTarget* currentTarget() const noexcept { return targetStack.empty() ? nullptr : targetStack.back(); }

    std::shared_ptr<SingleQuadRender> quad;
    /** Bound targets, innermost last; not owned. */
    std::deque<LMXRenderTarget*> targetStack;
    std::vector<std::shared_ptr<LMXGPUReleasable>> pendingReleases;
    LMXGLStateSaver savedBindings;
    /** Framebuffer pixels per editor unit: the context's rendering scale. */
    float displayScale = 1.0f;
    /** The editor's window scale. */
    float windowScale = 1.0f;
    /** GL_MAX_TEXTURE_SIZE of the context: render nodes never ask for larger textures. */
    int32_t maxTextureSize = 0;

private:
    void bind (const LMXRenderTarget& target);
};

//==============================================================================
/** Optional OpenGL entry points that not every library exports under its own name. */
struct LMXGLExtensions
{
    /** void glTexImage2DMultisample (GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean) */
    void (*glTexImage2DMultisample) (uint32_t, int32_t, uint32_t, int32_t, int32_t, uint8_t) = nullptr;
    /** void glBlitFramebuffer (GLint x 8, GLbitfield, GLenum) */
    void (*glBlitFramebuffer) (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                               uint32_t) = nullptr;
};

/** Looks up each entry point that is still null by name among the running program's global
    symbols (the handle opened once per process); a name that is not found stays null. Any
    thread. */
void resolveGLExtensions (LMXGLExtensions& table);
