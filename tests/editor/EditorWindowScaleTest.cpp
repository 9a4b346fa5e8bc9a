// The window scale as the editor draws it, in a real window with JUCE's own render thread: an
// editor zoomed while it shows draws every layer at the new scale, exactly as one opened at that
// scale, and each control's drawing grows with the window.

#include "EditorPictureSupport.h"

#include "support/Screenshot.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <X11/extensions/Xdamage.h>

namespace
{
using namespace juce;

/** A clock that moves only when told; its timers never fire, the test runs the frame tick. */
class StillClock final : public LMXClock
{
public:
    int64_t nowNs() const noexcept override { return now.load(); }
    void armTimer (LMXTimer&, int) override {}
    void disarmTimer (LMXTimer&) noexcept override {}
    void advanceMs (int ms) { now.fetch_add (static_cast<int64_t> (ms) * 1'000'000); }

    std::atomic<int64_t> now { 1'000'000'000'000 };
};

class EditorWindowScale : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        if (! x.isOpen())
            GTEST_SKIP() << "the X server has no test extension";
        processor = std::make_unique<LMXAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        qvr_test::dispatchPendingMessages();
    }

    /** An editor opened at `percent` (the stored preference), in a window at the screen's
        top-left corner, with its first frames drawn. */
    LMXAudioProcessorEditor& showEditor (int percent)
    {
        editor.reset();
        qvr_test::dispatchPendingMessages();
        auto prefs = editor_test::testPreferences();
        prefs.uiScale = percent;
        editor_test::storePreferences (prefs);
        editor = std::make_unique<LMXAudioProcessorEditor> (*processor, clock);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        if (! framesRendered (2))
            ADD_FAILURE() << "no frame rendered";
        else
            qvr_test::keepGLDriverLoaded(); // so the sanitizers can still name it at exit
        return *editor;
    }

    /** Runs frame ticks 16 ms apart, each asking for a frame, until n more frames have been
        drawn (a still editor draws none of its own accord). */
    bool framesRendered (int n) { return editor_test::framesRendered (*editor, clock, n); }

    /** What the screen shows of the editor once its picture is complete: the meters have
        appeared, every fade has ended and nothing is left to draw. */
    qvr_test::Pixels grab() { return editor_test::stillPicture (*editor, clock, x); }

    StillClock clock;
    editor_e2e::XDriver x;
    std::unique_ptr<LMXAudioProcessor> processor;
    std::unique_ptr<LMXAudioProcessorEditor> editor;
};

/** Pixels of a grab that differ from another grab of the same size, as the box around them
    within an area (empty when none differ). */
Rectangle<int> differingBox (const qvr_test::Pixels& a, const qvr_test::Pixels& b, Rectangle<int> area)
{
    area = area.getIntersection ({ 0, 0, std::min (a.width, b.width), std::min (a.height, b.height) });
    Rectangle<int> box;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.at (x, y), q = b.at (x, y);
            if (std::abs (p.r - q.r) + std::abs (p.g - q.g) + std::abs (p.b - q.b) <= 24)
                continue;
            const Rectangle<int> pixel (x, y, 1, 1);
            box = any ? box.getUnion (pixel) : pixel;
            any = true;
        }
    return box;
}

/** Mean absolute difference (0 to 255) where two pictures overlap when the second one's row
    y lies on the first one's row y + rowOffset, their left edges together. */
double meanDifferenceShifted (const qvr_test::Pixels& a, const qvr_test::Pixels& b, int rowOffset)
{
    const int width = std::min (a.width, b.width);
    const int top = std::max (0, rowOffset), bottom = std::min (a.height, b.height + rowOffset);
    if (width <= 0 || bottom <= top)
        return 255.0;
    double sum = 0.0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto p = a.at (x, y), q = b.at (x, y - rowOffset);
            sum += std::abs (p.r - q.r) + std::abs (p.g - q.g) + std::abs (p.b - q.b);
        }
    return sum / (3.0 * width * (bottom - top));
}

/** Tells when a picture reaches the editor's OpenGL window: a buffer swap puts the whole
    frame into the window from its top-left corner, which the server's damage extension reports
    as a rectangle at the window's origin. Watches on a connection of its own. */
class SwapWatcher
{
public:
    explicit SwapWatcher (unsigned long peerWindow)
    {
        display = XOpenDisplay (nullptr);
        int errorBase = 0;
        if (display == nullptr || ! XDamageQueryExtension (display, &eventBase, &errorBase))
            return;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, peerWindow, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            // JUCE's OpenGL window: the editor window's child over it.
            if (count > 0)
                window = children[count - 1];
            XFree (children);
        }
        if (window != 0)
            damage = XDamageCreate (display, window, XDamageReportRawRectangles);
        XSync (display, False);
    }

    ~SwapWatcher()
    {
        if (display == nullptr)
            return;
        if (damage != 0)
            XDamageDestroy (display, damage);
        XCloseDisplay (display);
    }

    SwapWatcher (const SwapWatcher&) = delete;
    SwapWatcher& operator= (const SwapWatcher&) = delete;

    bool isWatching() const noexcept { return damage != 0; }

    /** Forgets everything the server did to the window until now. */
    void drain()
    {
        XSync (display, False);
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
    }

    /** Waits for the next picture put into the window while it has that size; false when none
        came in time. */
    bool nextSwap (int width, int height, double deadlineSeconds)
    {
        bool swapped = false;
        qvr_test::waitUntil (
            [&] {
                while (! swapped && XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                    if (event.type != eventBase + XDamageNotify)
                        continue;
                    const auto& notify = reinterpret_cast<const XDamageNotifyEvent&> (event);
                    swapped = notify.area.x == 0 && notify.area.y == 0 && notify.geometry.width == width
                              && notify.geometry.height == height;
                }
                return swapped;
            },
            deadlineSeconds);
        return swapped;
    }

private:
    Display* display = nullptr;
    int eventBase = 0;
    Window window = 0;
    Damage damage = 0;
};

/** Holds JUCE's render thread between two frames, as the editor holds it for its own resizes,
    until released or destroyed: the thread answers a task of the context's, shows its last
    picture once more (so that OpenGL takes the window's size anew at the next frame, whatever
    the window's size is by then) and waits. Everything it drew has reached the server once it
    is held, and the frame it goes on with starts from what it finds after the release. */
class RenderThreadHeld
{
public:
    explicit RenderThreadHeld (OpenGLContext& context)
    {
        context.executeOnGLThread (
            [gate = gate] (OpenGLContext& current) {
                current.swapBuffers();
                auto* display = glXGetCurrentDisplay();
                if (display != nullptr)
                    XSync (display, False);
                std::unique_lock<std::mutex> lock (gate->mutex);
                gate->display = display;
                gate->held = true;
                gate->changed.notify_all();
                // Bounded, so that a test that fails before the release cannot hang the editor.
                gate->changed.wait_for (lock, std::chrono::seconds (60), [&] { return gate->released; });
            },
            false);
    }

    ~RenderThreadHeld() { release(); }

    RenderThreadHeld (const RenderThreadHeld&) = delete;
    RenderThreadHeld& operator= (const RenderThreadHeld&) = delete;

    /** Runs the message loop until the thread is held; false when it was not within 20 s. */
    bool waitUntilHeld()
    {
        return qvr_test::waitUntil ([this] {
            const std::lock_guard<std::mutex> lock (gate->mutex);
            return gate->held;
        }, 20.0);
    }

    /** The display the render thread draws through (the editor's own connection), once held. */
    Display* display() const
    {
        const std::lock_guard<std::mutex> lock (gate->mutex);
        return gate->display;
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    }

private:
    struct Gate
    {
        mutable std::mutex mutex;
        std::condition_variable changed;
        Display* display = nullptr;
        bool held = false, released = false;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

/** Whether a picture shows another one at its top-left corner, whole, and the editor's
    background colour (light theme, 0xF7F7F7 in the drawing data) everywhere beyond it. */
bool showsOldPictureOnBackground (const qvr_test::Pixels& shot, const qvr_test::Pixels& old)
{
    if (shot.width < old.width || shot.height < old.height || meanDifferenceShifted (shot, old, 0) >= 1.0)
        return false;
    for (int y = 0; y < shot.height; ++y)
        for (int x = (y < old.height ? old.width : 0); x < shot.width; ++x)
        {
            const auto p = shot.at (x, y);
            if (std::abs (p.r - 0xF7) > 3 || std::abs (p.g - 0xF7) > 3 || std::abs (p.b - 0xF7) > 3)
                return false;
        }
    return true;
}

bool showsPicture (const qvr_test::Pixels& shot, const qvr_test::Pixels& picture)
{
    return shot.width == picture.width && shot.height == picture.height
        && editor_e2e::meanDifference (shot, picture, { 0, 0, picture.width, picture.height }) < 1.0;
}

struct ZoomCase
{
    int from;
    int to;
};

class EditorZoom : public EditorWindowScale, public ::testing::WithParamInterface<ZoomCase>
{
};

/** A zoom resizes the window. Until a frame reaches it, the server shows what the window kept:
    grown, the old picture in its place and the editor's background in the new area, never
    undrawn (black) pixels. Every frame from the resize on, until the new scale is drawn, shows
    the editor at the new scale or the old picture whole in that way: never a black margin,
    never the old picture cropped. The test holds the render thread between frames until the
    server has resized the window, so that what the server shows by itself is told apart from
    the frames; the editor's own hold then finds the thread taken and resizes once its bound
    has run out. The first frame after that already shows the new scale. */
TEST_P (EditorZoom, EveryFrameOfTheZoomShowsAWholePicture)
{
    const auto c = GetParam();
    const auto caseName = std::to_string (c.from) + "_" + std::to_string (c.to);
    showEditor (c.to);
    const auto target = grab();
    auto& e = showEditor (c.from);
    const auto before = grab();

    SwapWatcher swaps ((unsigned long) e.getPeer()->getNativeHandle());
    ASSERT_TRUE (swaps.isWatching()) << "the server reports no damage";

    RenderThreadHeld held (e.getOpenGLContext());
    ASSERT_TRUE (held.waitUntilHeld()) << "the render thread never answered";
    ASSERT_NE (held.display(), nullptr);
    swaps.drain();
    const bool zoomed = e.setWindowScale (static_cast<float> (c.to));
    XSync (held.display(), False);
    swaps.drain();
    x.sync();
    const auto area = e.getScreenBounds();
    const auto kept = x.grab ({ area.getX(), area.getY(), area.getWidth(), area.getHeight() });
    held.release();
    ASSERT_TRUE (zoomed);
    ASSERT_EQ (area.getWidth(), target.width);
    ASSERT_EQ (area.getHeight(), target.height);
    qvr_test::writeScreenshot ("editor_zoom_between_" + caseName + "_resized", kept);
    if (c.to > c.from)
    {
        EXPECT_TRUE (showsOldPictureOnBackground (kept, before)) << "the grown window before its first frame";
    }

    bool drawn = false;
    for (int frame = 0; frame < 8 && ! drawn; ++frame)
    {
        // The held thread goes on with the first frame; later ones come with the ticks.
        if (frame > 0)
        {
            ASSERT_TRUE (framesRendered (1));
        }
        ASSERT_TRUE (swaps.nextSwap (target.width, target.height, 10.0)) << "frame " << frame << " never reached the window";
        x.sync();
        const auto shot = x.grab ({ area.getX(), area.getY(), area.getWidth(), area.getHeight() });
        const auto name = "editor_zoom_between_" + caseName + "_frame" + std::to_string (frame);
        qvr_test::writeScreenshot (name, shot);
        drawn = showsPicture (shot, target);
        ASSERT_TRUE (drawn || showsOldPictureOnBackground (shot, before)) << name << " shows neither the new picture nor the old one whole";
    }
    EXPECT_TRUE (drawn) << "the new scale was never drawn";
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorZoom, ::testing::Values (ZoomCase { 100, 120 }, ZoomCase { 100, 200 }, ZoomCase { 140, 80 }));

struct ControlCase
{
    uint32_t parameter;
    const char* what;
};

/** Each control's drawing grows with the window: what hiding the control takes away from the
    picture at 120 % (zoomed while showing) is what it takes away at 100 %, 1.2 times as large
    and 1.2 times as far from the corner. */
TEST_F (EditorWindowScale, EachControlsDrawingGrowsWithTheWindow)
{
    const ControlCase cases[] = {
        { 1, "filter type (three buttons)" },
        { 2, "filter frequency (horizontal slider, leaning handle)" },
        { 5, "filter mix (vertical slider)" },
        { 7, "threshold (vertical slider)" },
        { 10, "master mix (long slider)" },
    };

    /** The drawn extent of a control at the editor's current scale, in window pixels. */
    const auto drawnExtent = [this] (uint32_t parameter) {
        auto& control = *editor->getControls().at (parameter);
        const auto area = editor->getLocalArea (&control, control.getLocalBounds()).expanded (8);
        const auto shown = grab();
        control.setVisible (false);
        qvr_test::Pixels hidden;
        const bool changed = qvr_test::waitUntil ([&] {
            hidden = grab();
            return ! differingBox (shown, hidden, area).isEmpty();
        }, 20.0);
        control.setVisible (true);
        EXPECT_TRUE (changed) << "hiding the control changed nothing";
        EXPECT_TRUE (qvr_test::waitUntil ([&] { return differingBox (shown, grab(), area).isEmpty(); }, 20.0))
            << "the control did not come back";
        return differingBox (shown, hidden, area);
    };

    auto& e = showEditor (100);
    std::vector<Rectangle<int>> at100;
    for (const auto& c : cases)
        at100.push_back (drawnExtent (c.parameter));

    ASSERT_TRUE (e.setWindowScale (120.0f));
    ASSERT_EQ (e.getWidth(), 602);
    qvr_test::writeScreenshot ("editor_zoomed_100_to_120", grab());

    const float s = 602.0f / 502.0f;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].what);
        const auto at120 = drawnExtent (cases[i].parameter);
        ASSERT_FALSE (at100[i].isEmpty());
        const auto expected = at100[i].toFloat() * s;
        // Edges land on whole pixels at either scale, and smoothing grows by a pixel.
        EXPECT_NEAR (at120.getX(), expected.getX(), 2.5f);
        EXPECT_NEAR (at120.getY(), expected.getY(), 2.5f);
        EXPECT_NEAR (at120.getRight(), expected.getRight(), 2.5f);
        EXPECT_NEAR (at120.getBottom(), expected.getBottom(), 2.5f);
    }
}

/** Zoomed while showing, the editor draws what one opened at that size draws. */
TEST_F (EditorWindowScale, AZoomedEditorDrawsAsOneOpenedAtThatSize)
{
    auto& e = showEditor (100);
    ASSERT_TRUE (e.setWindowScale (140.0f));
    const auto zoomed = grab();
    showEditor (140);
    const auto opened = grab();
    ASSERT_EQ (zoomed.width, opened.width);
    ASSERT_EQ (zoomed.height, opened.height);
    EXPECT_LT (editor_e2e::meanDifference (zoomed, opened, { 0, 0, opened.width, opened.height }), 1.0);
}
} // namespace
