// JUCE's OpenGL context makes itself current on its window, and swaps the window's buffers,
// with no knowledge of whether the window still exists: a plug-in host may have destroyed it.
// Mesa then asks the server for the window's size, gets an error and no size, and sizes the
// window's buffers from whatever its variables held (its software rasteriser writes beyond
// them, and asked gigabytes of shared memory for them here). The link (see CMakeLists.txt)
// sends JUCE's calls of these functions through the guards below, which leave a window known
// to be destroyed alone, and the swap of its buffers is left out. On every other window they
// are the calls themselves.
//
// A context whose window is gone is made current without a window where GLX allows it: only a
// context that supports OpenGL 3.0 or later may be (GLX_ARB_create_context); for any other the
// call is an error (BadMatch) that a strict implementation, or the server of an indirect
// context, hands to the process's error handler, which is the host's. Mesa's own libraries take
// it from any context, which is no reason to make it. GLX names no attribute of a context for
// its version: the context says it, once current, in its version text. So the guard reads it the
// first time a context is made current on a window, and forgets it when the context is
// destroyed. A context below 3.0, or one never current on a window (its version unknown), is
// made current nowhere: the thread is left with no context, whose calls do nothing, as they
// would draw nothing into the lost window. JUCE is told the call succeeded all the same: it
// runs the work queued for a context only once it has made the context active, and waits for
// that work as it closes.
//
// While an editor holds the process's own connection for OpenGL (QVRGLXConnection), the calls
// JUCE makes on its connection that make GLX state (its pixel formats, its contexts) are made on
// that one, and so are the calls on a context made there; a window is still looked up as JUCE
// named it, on JUCE's connection.

#include "platform/x11/QVRGLXConnection.h"
#include "platform/x11/QVRLostWindows.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include <GL/gl.h>
#include <GL/glx.h>

namespace
{
struct KnownContext
{
    GLXContext context;
    /** It supports OpenGL 3.0 or later: GLX lets it be current without a window. */
    bool currentWithoutWindow;
};

/** The contexts made current on a window so far, and still alive. Threads: any (JUCE makes its
    context current on the render thread, and on the message thread as it closes). */
struct KnownContexts
{
    std::mutex lock;
    std::vector<KnownContext> contexts;

    std::optional<bool> currentWithoutWindow (GLXContext context)
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto found = std::find_if (contexts.begin(), contexts.end(), [&] (const KnownContext& c) { return c.context == context; });
        return found != contexts.end() ? std::optional<bool> (found->currentWithoutWindow) : std::nullopt;
    }

    void note (GLXContext context, bool withoutWindow)
    {
        const std::lock_guard<std::mutex> held (lock);
        if (std::none_of (contexts.begin(), contexts.end(), [&] (const KnownContext& c) { return c.context == context; }))
            contexts.push_back ({ context, withoutWindow });
    }

    void forget (GLXContext context)
    {
        const std::lock_guard<std::mutex> held (lock);
        std::erase_if (contexts, [&] (const KnownContext& c) { return c.context == context; });
    }
};

/** Never destroyed: a context may be released while the process exits, after static objects are gone. */
KnownContexts& knownContexts()
{
    static auto* instance = new KnownContexts();
    return *instance;
}

/** The major version of the OpenGL the current context supports, from its version text, which
    begins with it ("2.1 Mesa ...", "4.5 (Core Profile) ..."), read without the locale; 0 for
    none. Not GL_MAJOR_VERSION: a context below 3.0 does not know it, and asking records an
    error in the context, which its owner would read as its own. */
int currentMajorVersion() noexcept
{
    const auto* text = reinterpret_cast<const char*> (glGetString (GL_VERSION));
    if (text == nullptr)
        return 0;
    int major = 0;
    const auto [end, error] = std::from_chars (text, text + std::strlen (text), major);
    return error == std::errc() && end != text ? major : 0;
}
} // namespace

extern "C"
{
Bool __real_glXMakeCurrent (Display* display, GLXDrawable drawable, GLXContext context);
void __real_glXSwapBuffers (Display* display, GLXDrawable drawable);
void __real_glXDestroyContext (Display* display, GLXContext context);
GLXFBConfig* __real_glXChooseFBConfig (Display* display, int screen, const int* attributes, int* count);
GLXContext __real_glXCreateNewContext (Display* display, GLXFBConfig config, int renderType, GLXContext share, Bool direct);
__GLXextFuncPtr __real_glXGetProcAddress (const GLubyte* name);
}

namespace
{
Display* glxDisplayFor (Display* display) noexcept
{
    return static_cast<Display*> (QVRGLXConnection::displayFor (display));
}

Display* glxDisplayOf (GLXContext context, Display* display) noexcept
{
    return static_cast<Display*> (QVRGLXConnection::displayOfContext (context, display));
}

using CreateContextAttribs = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);

/** GLX's own, which JUCE asks for by name (glXGetProcAddress hands it this guard instead). */
CreateContextAttribs realCreateContextAttribs() noexcept
{
    static const auto real = reinterpret_cast<CreateContextAttribs> (
        __real_glXGetProcAddress (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    return real;
}

GLXContext createContextAttribs (Display* display, GLXFBConfig config, GLXContext share, Bool direct, const int* attributes)
{
    const auto real = realCreateContextAttribs();
    if (real == nullptr)
        return nullptr;
    auto* glx = glxDisplayFor (display);
    const GLXContext context = real (glx, config, share, direct, attributes);
    QVRGLXConnection::contextMade (context, glx);
    return context;
}
} // namespace

extern "C"
{
__attribute__ ((visibility ("hidden"))) Bool __wrap_glXMakeCurrent (Display* display, GLXDrawable drawable, GLXContext context)
{
    // Releasing the thread's context goes to the connection its context was made on.
    auto* glx = glxDisplayOf (context != nullptr ? context : glXGetCurrentContext(), display);
    if (drawable != None && context != nullptr && QVRLostWindows::isGone (display, drawable))
    {
        if (knownContexts().currentWithoutWindow (context).value_or (false))
            return __real_glXMakeCurrent (glx, None, context);
        // Releasing the thread's context is a call GLX takes from any.
        __real_glXMakeCurrent (glx, None, nullptr);
        return True;
    }

    // What JUCE asked of the server on its own connection (the window's new size, say) has been
    // done before the frame's requests on another, which the server may take first otherwise:
    // Mesa then asks for the window's size and gets the old one. One round trip, only when
    // JUCE's connection sent something since the server last answered it; JUCE holds its
    // connection's lock here. (Mesa's swap ends with a round trip of its own, so a frame's
    // picture has reached the window before anything JUCE asks after it.)
    if (glx != display && drawable != None && XNextRequest (display) - 1 != LastKnownRequestProcessed (display))
        XSync (display, False);
    const Bool made = __real_glXMakeCurrent (glx, drawable, context);
    if (made && drawable != None && context != nullptr && ! knownContexts().currentWithoutWindow (context).has_value())
        knownContexts().note (context, currentMajorVersion() >= 3);
    return made;
}

__attribute__ ((visibility ("hidden"))) void __wrap_glXSwapBuffers (Display* display, GLXDrawable drawable)
{
    if (! QVRLostWindows::isGone (display, drawable))
        __real_glXSwapBuffers (glxDisplayOf (glXGetCurrentContext(), display), drawable);
}

__attribute__ ((visibility ("hidden"))) void __wrap_glXDestroyContext (Display* display, GLXContext context)
{
    // Forgotten first: a context made later may be given the same address.
    knownContexts().forget (context);
    auto* glx = glxDisplayOf (context, display);
    __real_glXDestroyContext (glx, context);
    if (glx != display)
    {
        // Whatever Mesa sent for the context's window is answered before JUCE destroys the
        // window on its own connection, which the server may otherwise take first.
        XSync (glx, False);
        QVRGLXConnection::contextDestroyed (context);
    }
}

__attribute__ ((visibility ("hidden"))) GLXFBConfig* __wrap_glXChooseFBConfig (Display* display, int screen, const int* attributes, int* count)
{
    return __real_glXChooseFBConfig (glxDisplayFor (display), screen, attributes, count);
}

__attribute__ ((visibility ("hidden"))) GLXContext __wrap_glXCreateNewContext (Display* display, GLXFBConfig config, int renderType,
                                                                                GLXContext share, Bool direct)
{
    auto* glx = glxDisplayFor (display);
    const GLXContext context = __real_glXCreateNewContext (glx, config, renderType, share, direct);
    QVRGLXConnection::contextMade (context, glx);
    return context;
}

__attribute__ ((visibility ("hidden"))) __GLXextFuncPtr __wrap_glXGetProcAddress (const GLubyte* name)
{
    if (name != nullptr && std::strcmp (reinterpret_cast<const char*> (name), "glXCreateContextAttribsARB") == 0)
        return realCreateContextAttribs() != nullptr ? reinterpret_cast<__GLXextFuncPtr> (&createContextAttribs) : nullptr;
    return __real_glXGetProcAddress (name);
}
}
