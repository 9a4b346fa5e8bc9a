// OpenGL contexts that support less than OpenGL 3.0, on a window its host destroyed: GLX lets
// no such context be current without a window, so none is made current so, and the thread is
// left without a context. Mesa takes the call from any context; the program's GLX keeps the
// rule as other implementations do (StrictGLX.cpp), with every context at OpenGL 2.1.

#include "platform/x11/QVRLostWindows.h"
#include "support/GuiTestSupport.h"
#include "support/GLXWindowTest.h"

#include <cstring>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace
{
using qvr_test::CountedXErrors;

/** A context made as JUCE makes one when the driver offers no OpenGL 3.2 (glXCreateNewContext),
    current on a window of its own. */
class LegacyGLWindow : public qvr_test::GLXWindowTest
{
protected:
    void SetUp() override
    {
        qvr_test::GLXWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        context = glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        ASSERT_NE (context, nullptr);
        ASSERT_TRUE (glXMakeCurrent (display, window, context));
        const auto* version = reinterpret_cast<const char*> (glGetString (GL_VERSION));
        ASSERT_NE (version, nullptr);
        if (std::strncmp (version, "2.", 2) != 0)
            GTEST_SKIP() << "the context supports OpenGL " << version << " (the test command gives every context 2.1)";
        qvr_test::keepGLDriverLoaded();
    }

    void TearDown() override
    {
        if (display != nullptr)
        {
            glXMakeCurrent (display, None, nullptr);
            for (auto* c : { context, unused })
                if (c != nullptr)
                    glXDestroyContext (display, c);
        }
        qvr_test::GLXWindowTest::TearDown();
    }

    /** The host destroys the window, and the editor hears of it. */
    void loseTheWindow()
    {
        glXMakeCurrent (display, None, nullptr);
        destroy (window);
        QVRLostWindows::markGone (display, window);
    }

    /** What JUCE does on its window for every frame: the context is made current there, told it
        was, and the buffers are swapped. Nothing is current, no request is sent, and no error
        reaches the handler. */
    void expectMadeCurrentNowhere (GLXContext made)
    {
        const CountedXErrors errors;
        EXPECT_TRUE (glXMakeCurrent (display, window, made)) << "JUCE would run the work it queued for the context no more";
        EXPECT_EQ (glXGetCurrentContext(), nullptr) << "a context is current on the window that is gone";
        const auto next = XNextRequest (display);
        glXSwapBuffers (display, window);
        EXPECT_EQ (XNextRequest (display), next) << "the swap sent the server a request";
        XSync (display, False);
        EXPECT_EQ (errors.seen(), 0) << errors.last();
    }

    GLXContext context = nullptr;
    GLXContext unused = nullptr;
};

TEST_F (LegacyGLWindow, TheProgramsGLXRefusesAContextWithoutAWindow)
{
    // The rule the guards keep to, as this program's GLX enforces it: were they to break it, the
    // tests below would see the error.
    glXMakeCurrent (display, None, nullptr);
    const CountedXErrors errors;
    EXPECT_FALSE (glXMakeCurrent (display, None, context));
    XSync (display, False);
    EXPECT_EQ (errors.seen(), 1);
}

TEST_F (LegacyGLWindow, IsMadeCurrentNowhereOnAWindowThatIsGone)
{
    loseTheWindow();
    expectMadeCurrentNowhere (context);
}

TEST_F (LegacyGLWindow, AContextNeverCurrentOnAWindowIsMadeCurrentNowhere)
{
    // What it supports is unknown until it has been current on a window.
    unused = glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    ASSERT_NE (unused, nullptr);
    loseTheWindow();
    expectMadeCurrentNowhere (unused);
}

TEST_F (LegacyGLWindow, AWindowThatExistsIsDrawnInAsEver)
{
    QVRLostWindows::add (display, window);
    glXMakeCurrent (display, None, nullptr);
    ASSERT_TRUE (glXMakeCurrent (display, window, context));
    EXPECT_EQ (glXGetCurrentContext(), context);
    EXPECT_EQ (glXGetCurrentDrawable(), window);
    QVRLostWindows::remove (display, window);
}
} // namespace
