#pragma once

// A bare OpenGL 3.3 core context on the X display (Xvfb in the test command), current on the
// calling thread, drawing into an off-screen pbuffer that stands in for a window's own
// framebuffer (framebuffer 0). For render-thread code tested without JUCE's render thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Screenshot.h"

namespace qvr_test
{
class GLHarness
{
public:
    /** A context with a width x height RGBA framebuffer, made current; null when the display
        offers no such context (the caller skips). */
    static std::unique_ptr<GLHarness> create (int width, int height);

    /** Why the last `create` returned null. */
    static std::string lastFailure;

    ~GLHarness();

    GLHarness (const GLHarness&) = delete;
    GLHarness& operator= (const GLHarness&) = delete;

    int width() const noexcept { return w; }
    int height() const noexcept { return h; }

    /** Makes the context current on the calling thread again. */
    void makeCurrent();

    /** The bound framebuffer's pixels (the whole size), top row first. */
    Pixels readPixels() const;

    /** glGetError, cleared. */
    static uint32_t takeError();

    /** The five bindings the compositor keeps for its caller, in the order: 2D texture, vertex
        array, array buffer, element array buffer, framebuffer. */
    static std::array<int32_t, 5> bindings();

    /** "GL_VERSION / GL_RENDERER" of the current context. */
    static std::string describe();

private:
    struct Native;
    GLHarness (std::unique_ptr<Native> native, int width, int height);

    std::unique_ptr<Native> native;
    int w = 0, h = 0;
};
} // namespace qvr_test
