// The connection the editors' OpenGL is made on: while an editor holds it, what JUCE asks of GLX
// on its own connection (a pixel format, a context made through the function it looks up by
// name, making it current, the swap) is made there and draws into the window JUCE made; once the
// last editor is gone and its context destroyed the connection closes, and Mesa's rasteriser
// threads, which live as long as the connection their first context was made on, end with it.
// The calls are made here as JUCE makes them, on the test's connection standing for JUCE's.

#include "platform/x11/QVRGLXConnection.h"
#include "platform/x11/QVRLostWindows.h"
#include "support/GuiTestSupport.h"
#include "support/ProcessThreads.h"
#include "support/XWindowsTest.h"


#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
using qvr_test::CountedXErrors;

/** The threads of the process whose names Mesa's software rasteriser gives them. */
int rasteriserThreads() { return qvr_test::threadsNamed (qvr_test::isRasteriserThread).threads; }

/** Until Mesa's rasteriser threads have ended (they are joined as their connection closes);
    false when some are still there after 20 s. */
bool waitForNoRasteriserThreads()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (rasteriserThreads() != 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

/** JUCE's steps for a context in a window of its own, on `display`: a pixel format, a window of
    its visual, an OpenGL 3.2 core context made through glXCreateContextAttribsARB as looked up
    by name. */
struct JuceLikeContext
{
    explicit JuceLikeContext (Display* d) : display (d)
    {
        const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, None };
        int count = 0;
        configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count);
        if (configs == nullptr || count == 0)
            return;
        XVisualInfo* visual = glXGetVisualFromFBConfig (display, configs[0]);
        if (visual == nullptr)
            return;
        XSetWindowAttributes settings {};
        settings.colormap = XCreateColormap (display, DefaultRootWindow (display), visual->visual, AllocNone);
        window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 120, 80, 0, visual->depth, InputOutput, visual->visual,
                                CWColormap, &settings);
        XFreeColormap (display, settings.colormap);
        XFree (visual);
        XMapWindow (display, window);
        XSync (display, False);

        using CreateContext = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);
        const auto create = reinterpret_cast<CreateContext> (glXGetProcAddress (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
        const int version[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
                                GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
        if (create != nullptr)
            context = create (display, configs[0], nullptr, True, version);
    }

    ~JuceLikeContext()
    {
        destroyContext();
        if (window != 0)
            XDestroyWindow (display, window);
        if (configs != nullptr)
            XFree (configs);
        XSync (display, False);
    }

    /** One frame of a colour, swapped, and the thread left without a context, as JUCE's frame;
        on the context's window unless another is named. */
    bool drawFrame (float red, float green, float blue, Window into = 0)
    {
        const Window target = into != 0 ? into : window;
        if (! glXMakeCurrent (display, target, context))
            return false;
        glClearColor (red, green, blue, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glXSwapBuffers (display, target);
        glFinish();
        glXMakeCurrent (display, None, nullptr);
        return true;
    }

    void destroyContext()
    {
        if (context == nullptr)
            return;
        glXMakeCurrent (display, None, nullptr);
        glXDestroyContext (display, context);
        context = nullptr;
    }

    /** The colour of the window's middle as the server has it, 0xRRGGBB. */
    unsigned long middlePixel() const
    {
        XImage* image = XGetImage (display, window, 60, 40, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0xFFFFFFFFu;
        const auto pixel = XGetPixel (image, 0, 0) & 0xFFFFFFu;
        XDestroyImage (image);
        return pixel;
    }

    Display* display;
    GLXFBConfig* configs = nullptr;
    Window window = 0;
    GLXContext context = nullptr;
};

class GLXConnection : public qvr_test::XWindowsTest
{
protected:
    void SetUp() override
    {
        qvr_test::XWindowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qvr_test::keepGLDriverLoaded();
        // Nothing of another test's OpenGL is left to count.
        ASSERT_TRUE (waitForNoRasteriserThreads());
    }
};

TEST_F (GLXConnection, AnEditorsContextIsMadeOnAConnectionOfItsOwnAndDrawsIntoJUCEsWindow)
{
    auto user = std::make_optional<QVRGLXConnection::User> (display);
    ASSERT_TRUE (QVRGLXConnection::isOpen());

    JuceLikeContext gl (display);
    ASSERT_NE (gl.context, nullptr) << "no OpenGL 3.2 context";
    EXPECT_NE (QVRGLXConnection::displayOfContext (gl.context, display), static_cast<void*> (display))
        << "the context was made on JUCE's connection";

    ASSERT_TRUE (glXMakeCurrent (display, gl.window, gl.context));
    EXPECT_NE (glXGetCurrentDisplay(), display);
    EXPECT_EQ (QVRGLXConnection::standsFor (glXGetCurrentDisplay()), static_cast<void*> (display))
        << "the editor's X code would not find JUCE's connection";
    glXMakeCurrent (display, None, nullptr);

    ASSERT_TRUE (gl.drawFrame (0.0f, 1.0f, 0.0f));
    EXPECT_EQ (gl.middlePixel(), 0x00FF00u) << "the frame did not reach the window";
    ASSERT_TRUE (gl.drawFrame (0.0f, 0.0f, 1.0f));
    EXPECT_EQ (gl.middlePixel(), 0x0000FFu);
}

/** The context outlives the last editor, and the editor the context: either way the connection
    closes when both are gone, and not before, and Mesa's threads end with it. */
TEST_F (GLXConnection, TheConnectionClosesWhenTheLastEditorAndItsContextAreGoneAndMesasThreadsEnd)
{
    for (const bool contextFirst : { true, false })
    {
        SCOPED_TRACE (contextFirst ? "the context destroyed first" : "the editor gone first");
        auto user = std::make_optional<QVRGLXConnection::User> (display);
        auto second = std::make_optional<QVRGLXConnection::User> (display);
        auto gl = std::make_unique<JuceLikeContext> (display);
        ASSERT_NE (gl->context, nullptr);
        ASSERT_TRUE (gl->drawFrame (1.0f, 0.0f, 0.0f));
        EXPECT_GT (rasteriserThreads(), 0) << "Mesa started no rasteriser threads: nothing to see end";

        second.reset();
        EXPECT_TRUE (QVRGLXConnection::isOpen()) << "closed while an editor holds it";
        if (contextFirst)
        {
            gl->destroyContext();
            EXPECT_TRUE (QVRGLXConnection::isOpen()) << "closed while an editor holds it";
            user.reset();
        }
        else
        {
            user.reset();
            EXPECT_TRUE (QVRGLXConnection::isOpen()) << "closed under a context made on it";
            gl->destroyContext();
        }
        EXPECT_FALSE (QVRGLXConnection::isOpen());
        EXPECT_TRUE (waitForNoRasteriserThreads()) << rasteriserThreads() << " rasteriser threads left";
        gl.reset();

        // And a new editor draws as the first did.
        const QVRGLXConnection::User again (display);
        JuceLikeContext next (display);
        ASSERT_NE (next.context, nullptr);
        ASSERT_TRUE (next.drawFrame (0.0f, 1.0f, 0.0f));
        EXPECT_EQ (next.middlePixel(), 0x00FF00u);
        next.destroyContext();
    }
    EXPECT_TRUE (waitForNoRasteriserThreads());
}

TEST_F (GLXConnection, AContextMadeBeforeTheEditorCameStaysOnItsConnection)
{
    JuceLikeContext before (display);
    ASSERT_NE (before.context, nullptr);
    const QVRGLXConnection::User user (display);
    EXPECT_EQ (QVRGLXConnection::displayOfContext (before.context, display), static_cast<void*> (display));
    ASSERT_TRUE (before.drawFrame (0.0f, 1.0f, 0.0f));
    EXPECT_EQ (before.middlePixel(), 0x00FF00u);
}

TEST_F (GLXConnection, WithoutAnEditorEverythingStaysOnJUCEsConnection)
{
    EXPECT_FALSE (QVRGLXConnection::isOpen());
    JuceLikeContext gl (display);
    ASSERT_NE (gl.context, nullptr);
    EXPECT_EQ (QVRGLXConnection::displayOfContext (gl.context, display), static_cast<void*> (display));
    ASSERT_TRUE (gl.drawFrame (0.0f, 0.0f, 1.0f));
    EXPECT_EQ (gl.middlePixel(), 0x0000FFu);
    EXPECT_FALSE (QVRGLXConnection::isOpen());
}

/** A host destroys JUCE's window before anyone heard of it: the frames Mesa still makes on the
    connection of its own (making the context current asks for the window's size, the swap
    draws) bring the process's handler no error, and mark the window destroyed. */
TEST_F (GLXConnection, ErrorsOfFramesOnAWindowAHostDestroyedReachNoHandler)
{
    const QVRGLXConnection::User user (display);
    JuceLikeContext gl (display);
    ASSERT_NE (gl.context, nullptr);
    ASSERT_TRUE (gl.drawFrame (0.0f, 1.0f, 0.0f));
    QVRLostWindows::add (display, gl.window);
    const auto lost = std::exchange (gl.window, 0);
    destroy (lost);

    const CountedXErrors errors;
    for (int frame = 0; frame < 3; ++frame)
        gl.drawFrame (1.0f, 0.0f, 0.0f, lost);
    XSync (display, False);
    EXPECT_EQ (errors.seen(), 0) << "an error of a frame reached the handler: " << errors.last();
    EXPECT_TRUE (QVRLostWindows::isGone (display, lost)) << "the server's answer that it is gone was not taken";
}
} // namespace
