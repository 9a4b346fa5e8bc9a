#pragma once

// A fixture for tests of OpenGL on a plain X window: a mapped window of a double-buffered RGBA
// configuration, on the test's own connection, for the test to make its contexts current on.

#include "support/XWindowsTest.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace qvr_test
{
class GLXWindowTest : public XWindowsTest
{
protected:
    void SetUp() override
    {
        XWindowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, None };
        int count = 0;
        configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count);
        if (configs == nullptr || count == 0)
            GTEST_SKIP() << "no OpenGL configuration";
        XVisualInfo* visual = glXGetVisualFromFBConfig (display, configs[0]);
        XSetWindowAttributes settings {};
        settings.colormap = colourMap = XCreateColormap (display, DefaultRootWindow (display), visual->visual, AllocNone);
        window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 120, 80, 0, visual->depth, InputOutput, visual->visual,
                                CWColormap, &settings);
        XFree (visual);
        XMapWindow (display, window);
        XSync (display, False);
    }

    /** Leaves the thread without a context; a fixture destroys its contexts before this runs. */
    void TearDown() override
    {
        if (display != nullptr)
        {
            glXMakeCurrent (display, None, nullptr);
            if (colourMap != 0)
                XFreeColormap (display, colourMap);
            if (configs != nullptr)
                XFree (configs);
        }
        XWindowsTest::TearDown();
    }

    GLXFBConfig* configs = nullptr;
    Colormap colourMap = 0;
    Window window = 0;
};
} // namespace qvr_test
