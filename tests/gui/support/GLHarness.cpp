/*
 * Creates an OpenGL 3.3 core context on the shared X connection, with a pbuffer as its
 * framebuffer, and reads pixels, errors and bindings back from it. `create` fills a Native step by
 * step and hands it to the harness only once the context is current; at an earlier failure
 * Native's destructor removes what exists so far. The other calls act on the current context, so
 * `makeCurrent` has to come first if another one took its place.
 */
#include "GLHarness.h"

#include "GuiTestSupport.h"

// Has to stand before the GL headers, which declare the extension functions' prototypes only when
// it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace qvr_test
{
namespace
{
    using CreateContextAttribs = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);
    constexpr int kContextMajorVersion = 0x2091; // GLX_CONTEXT_MAJOR_VERSION_ARB
    constexpr int kContextMinorVersion = 0x2092; // GLX_CONTEXT_MINOR_VERSION_ARB
    constexpr int kContextProfileMask = 0x9126; // GLX_CONTEXT_PROFILE_MASK_ARB
    constexpr int kContextCoreProfile = 0x1; // GLX_CONTEXT_CORE_PROFILE_BIT_ARB
} // namespace

struct GLHarness::Native
{
    Display* display = nullptr;
    GLXContext context = nullptr;
    GLXPbuffer pbuffer = 0;

    // Also runs on a half-filled Native when `create` fails, hence the check of each handle. The
    // context is let go first, because GLX puts off destroying one that is still current.
    ~Native()
    {
        if (display == nullptr)
            return;
        glXMakeContextCurrent (display, 0, 0, nullptr);
        if (pbuffer != 0)
            glXDestroyPbuffer (display, pbuffer);
        if (context != nullptr)
            glXDestroyContext (display, context);
        // The display is the process's shared connection: it stays open.
    }
};

// Written only by a failing `create`; a later success leaves the old text in place.
std::string GLHarness::lastFailure;

std::unique_ptr<GLHarness> GLHarness::create (int width, int height)
{
    const auto fail = [] (const char* why) {
        lastFailure = why;
        return std::unique_ptr<GLHarness>();
    };

    if (! hasDisplay())
        return fail ("no X display");

    auto native = std::make_unique<Native>();
    native->display = static_cast<Display*> (sharedDisplay());
    if (native->display == nullptr)
        return fail ("no X display");

    // Pairs of name and value, ended by a zero.
    const int attributes[] = { GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                               GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, 0 };
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig (native->display, DefaultScreen (native->display), attributes, &count);
    if (configs == nullptr || count == 0)
        return fail ("no RGBA pbuffer configuration");
    const GLXFBConfig config = configs[0];
    // Frees the array only; the configuration copied out of it stays valid.
    XFree (configs);

    const auto createContext = reinterpret_cast<CreateContextAttribs> (
        glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    if (createContext == nullptr)
        return fail ("no glXCreateContextAttribsARB");

    const int contextAttributes[] = { kContextMajorVersion, 3, kContextMinorVersion, 3,
                                      kContextProfileMask, kContextCoreProfile, 0 };
    native->context = createContext (native->display, config, nullptr, True, contextAttributes);
    const int pbufferAttributes[] = { GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, 0 };
    // Made before the context is checked; if that check fails, Native destroys the pbuffer too.
    native->pbuffer = glXCreatePbuffer (native->display, config, pbufferAttributes);
    if (native->context == nullptr)
        return fail ("no OpenGL 3.3 core context");
    if (native->pbuffer == 0)
        return fail ("no pbuffer");

    if (! glXMakeContextCurrent (native->display, native->pbuffer, native->pbuffer, native->context))
        return fail ("glXMakeContextCurrent failed");

    // Needs the context made current above, since it looks for the driver among the libraries
    // already loaded.
    keepGLDriverLoaded();
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<GLHarness> (new GLHarness (std::move (native), width, height));
}

GLHarness::GLHarness (std::unique_ptr<Native> n, int width, int height) : native (std::move (n)), w (width), h (height)
{
    glViewport (0, 0, w, h);
}

// Defined here because the header only declares Native, and unique_ptr needs the whole type to
// delete it.
GLHarness::~GLHarness() = default;

void GLHarness::makeCurrent()
{
    glXMakeContextCurrent (native->display, native->pbuffer, native->pbuffer, native->context);
}

Pixels GLHarness::readPixels() const
{
    Pixels pixels;
    pixels.width = w;
    pixels.height = h;
    pixels.rgba.resize (static_cast<size_t> (w) * static_cast<size_t> (h) * 4);

    GLint packAlignment = 4;
    glGetIntegerv (GL_PACK_ALIGNMENT, &packAlignment);
    // With an alignment of 4, RGBA rows are never padded, so they fit the buffer exactly. An
    // alignment of 8 would stretch a 3 pixel row from 12 to 16 bytes. The caller's value is put
    // back after the read.
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glFinish();

    // OpenGL's rows go bottom up; hand them out top row first.
    std::vector<uint8_t> bottomUp (pixels.rgba.size());
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei (GL_PACK_ALIGNMENT, packAlignment);

    const size_t row = static_cast<size_t> (w) * 4;
    // With a height of 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n (bottomUp.data() + static_cast<size_t> (h - 1 - y) * row, row, pixels.rgba.data() + static_cast<size_t> (y) * row);
    return pixels;
}

uint32_t GLHarness::takeError()
{
    const GLenum first = glGetError();
    // OpenGL may hold several error flags and returns one per call; draining them keeps old errors
    // out of the next check. The first one is reported.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return first;
}

std::array<int32_t, 5> GLHarness::bindings()
{
    std::array<int32_t, 5> values {};
    const GLenum queries[] = { GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                               GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_FRAMEBUFFER_BINDING };
    for (size_t i = 0; i < values.size(); ++i)
        glGetIntegerv (queries[i], &values[i]);
    return values;
}

std::string GLHarness::describe()
{
    const auto* version = reinterpret_cast<const char*> (glGetString (GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*> (glGetString (GL_RENDERER));
    return std::string (version != nullptr ? version : "?") + " / " + (renderer != nullptr ? renderer : "?");
}
} // namespace qvr_test
