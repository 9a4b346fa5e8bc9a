// Windows of ours that a host destroys under us: the errors of the requests the process's X
// code still makes on them (JUCE's as it closes, a toolkit's on the events the destruction
// causes, Mesa's) reach no X error handler of the process, while every other error does; and
// OpenGL is made current on them no more, nor are their buffers swapped.

#include "platform/x11/QVRLostWindows.h"
#include "support/GuiTestSupport.h"
#include "support/GLXWindowTest.h"

#include <functional>
#include <string>
#include <utility>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>

namespace
{
using qvr_test::CountedXErrors;

using LostWindows = qvr_test::XWindowsTest;

/** Requests made on a window after its loss: JUCE's as its window closes (the state property,
    the hints, unmapping and destroying it), a toolkit's on the notices the destruction sends,
    the size Mesa asks for, and a drawing request. */
const std::pair<const char*, std::function<void (Display*, Window)>> kRequestsOnAWindow[] = {
    { "GetProperty", [] (Display* d, Window w) { XFree (XGetWMHints (d, w)); } },
    { "GetWindowAttributes",
      [] (Display* d, Window w) {
          XWindowAttributes attributes {};
          XGetWindowAttributes (d, w, &attributes);
      } },
    { "GetGeometry",
      [] (Display* d, Window w) {
          Window root = 0;
          int x = 0, y = 0;
          unsigned width = 0, height = 0, border = 0, depth = 0;
          XGetGeometry (d, w, &root, &x, &y, &width, &height, &border, &depth);
      } },
    { "ChangeProperty", [] (Display* d, Window w) { XStoreName (d, w, "gone"); } },
    { "ClearArea", [] (Display* d, Window w) { XClearArea (d, w, 0, 0, 10, 10, False); } },
    { "UnmapWindow", [] (Display* d, Window w) { XUnmapWindow (d, w); } },
    { "DestroyWindow", [] (Display* d, Window w) { XDestroyWindow (d, w); } },
};

int requestsOnAWindow (Display* display, Window window)
{
    int made = 0;
    for (const auto& [name, request] : kRequestsOnAWindow)
    {
        request (display, window);
        ++made;
    }
    XSync (display, False);
    return made;
}

TEST_F (LostWindows, RequestsOnWindowsOfOursThatAreGoneBringNoErrorToTheHandler)
{
    // Ours: a window and the one inside it, both destroyed with the first. Theirs: another
    // window of the same connection.
    const auto ours = makeWindow();
    const auto inside = makeWindow (ours);
    const auto theirs = makeWindow();
    QVRLostWindows::add (display, ours);
    QVRLostWindows::add (display, inside);
    destroy (ours);
    destroy (theirs);
    EXPECT_FALSE (QVRLostWindows::isGone (display, ours)) << "gone before anyone said so";

    const CountedXErrors errors;
    requestsOnAWindow (display, ours);
    requestsOnAWindow (display, inside);
    EXPECT_EQ (errors.seen(), 0) << "an error of a request on a window of ours reached the handler: " << errors.last();
    EXPECT_TRUE (QVRLostWindows::isGone (display, ours)) << "the server's answer that it is gone was not taken";

    const auto made = requestsOnAWindow (display, theirs);
    EXPECT_EQ (errors.seen(), made) << "errors of requests on another window were kept from the handler";
}

TEST_F (LostWindows, AWindowLetGoWhileItExistsIsNoLongerOurs)
{
    const auto letGo = makeWindow();
    QVRLostWindows::add (display, letGo);
    QVRLostWindows::remove (display, letGo);
    // One known to be gone stays so: errors of the requests made on it are still to come.
    const auto gone = makeWindow();
    QVRLostWindows::add (display, gone);
    destroy (gone);
    QVRLostWindows::markGone (display, gone);
    QVRLostWindows::remove (display, gone);
    EXPECT_TRUE (QVRLostWindows::isGone (display, gone));
    destroy (letGo);

    const CountedXErrors errors;
    requestsOnAWindow (display, gone);
    EXPECT_EQ (errors.seen(), 0) << errors.last();
    const auto made = requestsOnAWindow (display, letGo);
    EXPECT_EQ (errors.seen(), made);
}

int convertedBefore = 0;

Bool countAndPassOn (Display*, XErrorEvent*, xError*)
{
    ++convertedBefore;
    return True;
}

TEST_F (LostWindows, WhatConvertedTheDisplaysErrorsBeforeStillSeesTheOthers)
{
    // A library of the host's with its own conversion of the connection's errors.
    XESetWireToError (display, BadWindow, countAndPassOn);
    convertedBefore = 0;
    const auto ours = makeWindow();
    const auto theirs = makeWindow();
    QVRLostWindows::add (display, ours);
    destroy (ours);
    destroy (theirs);

    const CountedXErrors errors;
    XUnmapWindow (display, ours);
    XSync (display, False);
    EXPECT_EQ (convertedBefore, 0);
    XUnmapWindow (display, theirs);
    XSync (display, False);
    EXPECT_EQ (convertedBefore, 1);
    EXPECT_EQ (errors.seen(), 1);
}

TEST_F (LostWindows, AClosedDisplayTakesItsWindowsWithIt)
{
    // Another connection's address and window numbers may be those of a closed one's later.
    auto* other = static_cast<Display*> (qvr_test::openDisplay());
    ASSERT_NE (other, nullptr);
    const auto window = XCreateSimpleWindow (other, DefaultRootWindow (other), 0, 0, 10, 10, 0, 0, 0);
    QVRLostWindows::markGone (other, window);
    ASSERT_TRUE (QVRLostWindows::isGone (other, window));
    XCloseDisplay (other);
    EXPECT_FALSE (QVRLostWindows::isGone (other, window));
}

TEST_F (LostWindows, AnotherConnectionSharingTheWindowsHasTheirErrorsKeptToo)
{
    // The connection the editors' OpenGL is made on names JUCE's windows.
    auto* sharing = static_cast<Display*> (qvr_test::openDisplay());
    ASSERT_NE (sharing, nullptr);
    QVRLostWindows::shareWindows (sharing, display);
    const auto ours = makeWindow();
    const auto theirs = makeWindow();
    QVRLostWindows::add (display, ours);
    destroy (ours);
    destroy (theirs);

    const CountedXErrors errors;
    requestsOnAWindow (sharing, ours);
    EXPECT_EQ (errors.seen(), 0) << "an error of a request on a window of ours reached the handler: " << errors.last();
    EXPECT_TRUE (QVRLostWindows::isGone (display, ours)) << "the server's answer that it is gone was not taken";
    const auto made = requestsOnAWindow (sharing, theirs);
    EXPECT_EQ (errors.seen(), made) << "errors of requests on another window were kept from the handler";
    XCloseDisplay (sharing);
}

/** An OpenGL 3.2 context on a window of its own, as JUCE's editor has. */
class LostGLWindow : public qvr_test::GLXWindowTest
{
protected:
    void SetUp() override
    {
        qvr_test::GLXWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        using CreateContext = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);
        const auto create = reinterpret_cast<CreateContext> (glXGetProcAddress (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
        ASSERT_NE (create, nullptr);
        const int version[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
                                GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
        context = create (display, configs[0], nullptr, True, version);
        ASSERT_NE (context, nullptr);
        ASSERT_TRUE (glXMakeCurrent (display, window, context));
        qvr_test::keepGLDriverLoaded();
    }

    void TearDown() override
    {
        if (display != nullptr)
        {
            glXMakeCurrent (display, None, nullptr);
            if (context != nullptr)
                glXDestroyContext (display, context);
        }
        qvr_test::GLXWindowTest::TearDown();
    }

    GLXContext context = nullptr;
};

TEST_F (LostGLWindow, AContextIsMadeCurrentWithoutAWindowThatIsGoneAndItsSwapIsLeftOut)
{
    EXPECT_EQ (glXGetCurrentDrawable(), window);
    glXMakeCurrent (display, None, nullptr);
    destroy (window);
    QVRLostWindows::markGone (display, window);

    const CountedXErrors errors;
    // JUCE makes its context current on its window for every frame, and for its closing.
    ASSERT_TRUE (glXMakeCurrent (display, window, context));
    EXPECT_EQ (glXGetCurrentContext(), context);
    EXPECT_EQ (glXGetCurrentDrawable(), static_cast<GLXDrawable> (None)) << "made current on the window that is gone";
    GLuint texture = 0;
    glGenTextures (1, &texture);
    EXPECT_EQ (glGetError(), static_cast<GLenum> (GL_NO_ERROR)) << "the context does not work without its window";
    glDeleteTextures (1, &texture);

    const auto next = XNextRequest (display);
    glXSwapBuffers (display, window);
    EXPECT_EQ (XNextRequest (display), next) << "the swap sent the server a request";
    XSync (display, False);
    EXPECT_EQ (errors.seen(), 0) << errors.last();
}

TEST_F (LostGLWindow, AWindowThatExistsIsDrawnInAsEver)
{
    // One of ours, known to exist: the calls are the calls themselves.
    QVRLostWindows::add (display, window);
    glXMakeCurrent (display, None, nullptr);
    ASSERT_TRUE (glXMakeCurrent (display, window, context));
    EXPECT_EQ (glXGetCurrentDrawable(), window);
    glClear (GL_COLOR_BUFFER_BIT);
    const auto next = XNextRequest (display);
    glXSwapBuffers (display, window);
    EXPECT_NE (XNextRequest (display), next) << "the swap sent nothing";
    QVRLostWindows::remove (display, window);
}
} // namespace
