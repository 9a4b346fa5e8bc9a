#pragma once

// A fixture for tests of requests on plain X windows: a connection of the test's own and
// mapped windows on it that the test may destroy as a host would.

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

namespace qvr_test
{
class XWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no X display (the test command runs the GUI tests under Xvfb)";
        display = static_cast<Display*> (openDisplay());
        ASSERT_NE (display, nullptr);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** A mapped window, a child of `parent` (the root for none). */
    Window makeWindow (Window parent = 0)
    {
        const auto window = XCreateSimpleWindow (display, parent != 0 ? parent : DefaultRootWindow (display), 0, 0, 200, 100, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
        return window;
    }

    void destroy (Window window)
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    Display* display = nullptr;
};
} // namespace qvr_test
