// The editor's X requests that may meet a window its host destroyed: the watch hears of the
// destruction from the server, on a connection of its own, whether the window goes before or
// while it is watched; and none of these requests' errors reaches the process's X error
// handler, which in a plug-in is the host's (Xlib's default one ends the process).

#include "editor/LMXGLWindow.h"
#include "editor/LMXHostWindow.h"
#include "editor/LMXWindowWatch.h"
#include "platform/x11/QVRLostWindows.h"
#include "support/GuiTestSupport.h"
#include "support/XWindowsTest.h"

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace
{
using qvr_test::CountedXErrors;

class WindowRequests : public qvr_test::XWindowsTest
{
protected:
    /** Whether the watch says its window is gone within a few seconds (the notice travels on
        another connection than the test's request). */
    static bool goneWithinDeadline (LMXWindowWatch& watch)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! watch.isGone())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

};

TEST_F (WindowRequests, TheWatchHearsOfAWindowDestroyedWhileWatched)
{
    const CountedXErrors errors;
    LMXWindowWatch watch;
    const auto window = makeWindow();
    ASSERT_TRUE (watch.watch (display, window));
    EXPECT_EQ (watch.getWindow(), window);

    // Other changes of the window are no destruction.
    XResizeWindow (display, window, 300, 150);
    XUnmapWindow (display, window);
    XSync (display, False);
    EXPECT_FALSE (watch.isGone());

    destroy (window);
    EXPECT_TRUE (goneWithinDeadline (watch));
    EXPECT_TRUE (watch.isGone()) << "the window came back";
    EXPECT_EQ (errors.seen(), 0);
}

TEST_F (WindowRequests, TheWatchHearsOfAWindowDestroyedWithItsParent)
{
    // A host destroys its own window, and the editor's in it with it.
    const CountedXErrors errors;
    const auto host = makeWindow();
    const auto editor = makeWindow (host);
    LMXWindowWatch watch;
    ASSERT_TRUE (watch.watch (display, editor));
    EXPECT_FALSE (watch.isGone());

    destroy (host);
    EXPECT_TRUE (goneWithinDeadline (watch));
    EXPECT_EQ (errors.seen(), 0);
}

TEST_F (WindowRequests, AWindowGoneBeforeTheWatchBeganIsGoneAtOnce)
{
    const CountedXErrors errors;
    const auto window = makeWindow();
    destroy (window);

    LMXWindowWatch watch;
    ASSERT_TRUE (watch.watch (display, window));
    EXPECT_TRUE (watch.isGone());
    EXPECT_EQ (errors.seen(), 0) << "the refused request's error reached the process's handler";
}

TEST_F (WindowRequests, AnotherWindowIsWatchedAnew)
{
    const CountedXErrors errors;
    LMXWindowWatch watch;
    const auto first = makeWindow();
    ASSERT_TRUE (watch.watch (display, first));
    destroy (first);
    ASSERT_TRUE (goneWithinDeadline (watch));

    const auto second = makeWindow();
    ASSERT_TRUE (watch.watch (display, second));
    EXPECT_EQ (watch.getWindow(), second);
    EXPECT_FALSE (watch.isGone()) << "the first window's destruction was taken for the second's";

    // The first window watched, still there, is watched no more: its destruction is not the
    // second's.
    const auto third = makeWindow();
    ASSERT_TRUE (watch.watch (display, third));
    destroy (second);
    const auto fourth = makeWindow();
    destroy (fourth);
    XSync (display, False);
    EXPECT_FALSE (watch.isGone());

    destroy (third);
    EXPECT_TRUE (goneWithinDeadline (watch));
    EXPECT_EQ (errors.seen(), 0);
}

TEST_F (WindowRequests, TheWindowsInsideAWatchedWindowGoWithIt)
{
    // JUCE's OpenGL window inside the editor's, made before the watch began or after (JUCE makes
    // it anew when its context is attached again): the process's requests on them after the
    // loss bring no error to its handler, and OpenGL is made current on them no more.
    const CountedXErrors errors;
    const auto host = makeWindow();
    const auto editor = makeWindow (host);
    const auto before = makeWindow (editor);
    LMXWindowWatch watch;
    ASSERT_TRUE (watch.watch (display, editor));
    const auto after = makeWindow (editor);
    EXPECT_FALSE (watch.isGone());

    destroy (host);
    ASSERT_TRUE (goneWithinDeadline (watch));
    for (const auto window : { editor, before, after })
    {
        EXPECT_TRUE (QVRLostWindows::isGone (display, window));
        XUnmapWindow (display, window);
        XDestroyWindow (display, window);
    }
    XSync (display, False);
    EXPECT_EQ (errors.seen(), 0) << errors.last();
}

TEST_F (WindowRequests, AWindowThatOutlivesItsWatchIsNoLongerGuarded)
{
    const auto window = makeWindow();
    {
        LMXWindowWatch watch;
        ASSERT_TRUE (watch.watch (display, window));
    }
    destroy (window);
    const CountedXErrors errors;
    XUnmapWindow (display, window);
    XSync (display, False);
    EXPECT_EQ (errors.seen(), 1) << "the error of a window no one watches any more was kept from the handler";
}

TEST_F (WindowRequests, ALastLookFindsAWindowGoneBeforeItsNoticeIsTaken)
{
    const CountedXErrors errors;
    LMXWindowWatch watch;
    const auto window = makeWindow();
    ASSERT_TRUE (watch.watch (display, window));
    EXPECT_FALSE (watch.confirmGone());
    destroy (window);
    EXPECT_TRUE (watch.confirmGone());
    EXPECT_TRUE (QVRLostWindows::isGone (display, window));
    EXPECT_EQ (errors.seen(), 0);
}

TEST_F (WindowRequests, WithoutAConnectionOfItsOwnTheWatchAsksTheServer)
{
    // The server's client limit refuses the watch its connection: it looks at the window through
    // the display's own, without selecting anything there (an event mask selected on another
    // client's connection would replace that client's).
    const CountedXErrors errors;
    LMXWindowWatch watch;
    watch.setConnectionName (":9999");
    const auto host = makeWindow();
    const auto window = makeWindow (host);
    const auto inside = makeWindow (window);
    ASSERT_TRUE (watch.watch (display, window));
    EXPECT_FALSE (watch.hasOwnConnection());
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    EXPECT_EQ (attributes.your_event_mask, 0) << "events were selected on the display's connection";
    EXPECT_FALSE (watch.isGone());

    destroy (host);
    EXPECT_TRUE (watch.isGone()) << "the window's loss was not found at the next look";
    EXPECT_TRUE (QVRLostWindows::isGone (display, inside));
    XSync (display, False);
    EXPECT_EQ (errors.seen(), 0) << errors.last();
}

TEST_F (WindowRequests, WithoutADisplayOrWindowNothingIsWatched)
{
    LMXWindowWatch watch;
    EXPECT_FALSE (watch.watch (nullptr, 1));
    EXPECT_FALSE (watch.watch (display, 0));
    EXPECT_FALSE (watch.isGone());
}

/** Each of the editor's requests on a window that is gone: it reports the window unknown, or
    does nothing, and its error reaches no handler of the process. */
struct DeadWindowRequest
{
    const char* name;
    std::function<bool (Display*, Window)> request;
    /** What the request answers for a window that is gone. */
    bool answer;
};

void PrintTo (const DeadWindowRequest& r, std::ostream* os)
{
    *os << r.name;
}

class RequestOnADestroyedWindow : public WindowRequests, public ::testing::WithParamInterface<DeadWindowRequest>
{
};

TEST_P (RequestOnADestroyedWindow, ItsErrorComesBackToTheEditor)
{
    const auto window = makeWindow();
    destroy (window);

    const CountedXErrors errors;
    EXPECT_EQ (GetParam().request (display, window), GetParam().answer);
    XSync (display, False);
    EXPECT_EQ (errors.seen(), 0);
}

INSTANTIATE_TEST_SUITE_P (
    Editor, RequestOnADestroyedWindow,
    ::testing::Values (
        DeadWindowRequest { "SizeOf", [] (Display* d, Window w) { return LMXHostWindow::sizeOf (d, w).has_value(); }, false },
        DeadWindowRequest { "ContainerSizeOf", [] (Display* d, Window w) { return LMXHostWindow::containerSizeOf (d, w).has_value(); }, false },
        DeadWindowRequest { "PublishNaturalSize", [] (Display* d, Window w) { return LMXHostWindow::publishNaturalSize (d, w, { 502, 346 }); }, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (WindowRequests, TheCheckOfTheseRequestsSeesAnErrorOfAPlainRequest)
{
    // The handler the requests above are checked with sees what an unchecked request causes.
    const auto window = makeWindow();
    destroy (window);
    const CountedXErrors errors;
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    XSync (display, False);
    EXPECT_GT (errors.seen(), 0);
}

/** The render thread's requests, with the editor's context current on a window that is gone. */
TEST_F (WindowRequests, TheRenderThreadsRequestsOnADestroyedWindowReachNoHandler)
{
    int attributes[] = { GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    XVisualInfo* visual = glXChooseVisual (display, DefaultScreen (display), attributes);
    if (visual == nullptr)
        GTEST_SKIP() << "no OpenGL visual";
    XSetWindowAttributes settings {};
    settings.colormap = XCreateColormap (display, DefaultRootWindow (display), visual->visual, AllocNone);
    const auto window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 120, 80, 0, visual->depth, InputOutput, visual->visual,
                                       CWColormap, &settings);
    XMapWindow (display, window);
    GLXContext context = glXCreateContext (display, visual, nullptr, True);
    XFree (visual);
    ASSERT_NE (context, nullptr);
    ASSERT_TRUE (glXMakeCurrent (display, window, context));
    qvr_test::keepGLDriverLoaded();

    int width = 0, height = 0;
    ASSERT_TRUE (LMXGLWindow::currentWindowSize (width, height));
    EXPECT_EQ (std::make_pair (width, height), std::make_pair (120, 80));
    EXPECT_TRUE (LMXGLWindow::setBackground (0xFF124E54));

    destroy (window);
    {
        const CountedXErrors errors;
        EXPECT_FALSE (LMXGLWindow::currentWindowSize (width, height));
        EXPECT_FALSE (LMXGLWindow::setBackground (0xFF124E54));
        XSync (display, False);
        EXPECT_EQ (errors.seen(), 0);
    }

    glXMakeCurrent (display, None, nullptr);
    glXDestroyContext (display, context);
    XFreeColormap (display, settings.colormap);
}
} // namespace
