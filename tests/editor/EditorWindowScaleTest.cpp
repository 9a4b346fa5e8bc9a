// The window scale as the editor draws it, in a real window with JUCE's own render thread: an
// editor zoomed while it shows draws every layer at the new scale, exactly as one opened at that
// scale, and each control's drawing grows with the window.

#include "EditorPictureSupport.h"

#include "support/Screenshot.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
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

    /** One frame tick, which asks for a frame when the editor has something to draw. */
    void tick()
    {
        clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
        editor->timerCallback();
    }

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
        {
            damage = XDamageCreate (display, window, XDamageReportRawRectangles);
            // The resizes of both windows, and the marks of another connection on a window of
            // this one's own, come in the server's order with the pictures.
            editorWindow = peerWindow;
            XSelectInput (display, editorWindow, StructureNotifyMask);
            XSelectInput (display, window, StructureNotifyMask);
            markWindow = XCreateWindow (display, root, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
            XSelectInput (display, markWindow, PropertyChangeMask);
            markAtom = XInternAtom (display, "QVR_TEST_MARK", False);
        }
        XSync (display, False);
    }

    ~SwapWatcher()
    {
        if (display == nullptr)
            return;
        if (damage != 0)
            XDamageDestroy (display, damage);
        if (markWindow != 0)
            XDestroyWindow (display, markWindow);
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

    //==============================================================================
    /** What the server did, in its own order: a picture put into the OpenGL window from its
        top-left corner (a buffer swap, clipped to the window), a new size of the editor's
        window or of the OpenGL window, or a mark. */
    struct Event
    {
        enum class Kind
        {
            picture,
            editorResized,
            glWindowResized,
            mark
        };
        Kind kind;
        int width = 0, height = 0;
    };

    /** What another connection sends to put a mark among the events: a property of a window
        of this connection's own. */
    struct Mark
    {
        Window window = 0;
        Atom atom = 0;
    };
    Mark mark() const noexcept { return { markWindow, markAtom }; }

    /** Puts a mark among the events, after every request the connection sent before. Any
        thread that may use the connection. */
    static void putMark (Display* connection, Mark m)
    {
        const long value = 1;
        XChangeProperty (connection, m.window, m.atom, XA_INTEGER, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
        XFlush (connection);
    }

    /** Reads the events into the log until the condition on the log holds; false when it did
        not within the deadline. `sender`'s requests (the editor's connection, which may keep a
        swap or a resize in its buffer) are sent to the server each time round. */
    bool logUntil (const std::function<bool (const std::vector<Event>&)>& condition, double deadlineSeconds, Display* sender)
    {
        return qvr_test::waitUntil (
            [&] {
                if (sender != nullptr)
                    XSync (sender, False);
                XSync (display, False);
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                    if (event.type == eventBase + XDamageNotify)
                    {
                        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&> (event);
                        if (notify.drawable == window && notify.area.x == 0 && notify.area.y == 0)
                            events.push_back ({ Event::Kind::picture, notify.area.width, notify.area.height });
                    }
                    else if (event.type == ConfigureNotify && (event.xconfigure.window == editorWindow || event.xconfigure.window == window))
                    {
                        events.push_back ({ event.xconfigure.window == window ? Event::Kind::glWindowResized : Event::Kind::editorResized,
                                            event.xconfigure.width, event.xconfigure.height });
                    }
                    else if (event.type == PropertyNotify && event.xproperty.window == markWindow && event.xproperty.atom == markAtom)
                    {
                        events.push_back ({ Event::Kind::mark });
                    }
                }
                return condition (events);
            },
            deadlineSeconds);
    }

    const std::vector<Event>& log() const noexcept { return events; }

private:
    Display* display = nullptr;
    int eventBase = 0;
    Window window = 0;
    Damage damage = 0;
    Window editorWindow = 0;
    Window markWindow = 0;
    Atom markAtom = 0;
    std::vector<Event> events;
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

/** A frame the test keeps open: a render task the processor queues runs at the start of the
    editor's next frame and waits there until released, or, when given a scale, until the
    editor's window scale has left it (a zoom has begun: the editor takes the new scale before
    it resizes its window); 20 s at most, so that a test that fails cannot hang the editor. */
class FrameHeldOpen
{
public:
    FrameHeldOpen (LMXAudioProcessor& processor, std::optional<float> releaseOnZoomFrom)
    {
        queued = processor.renderFIFO.push ([gate = gate, releaseOnZoomFrom] (LMXAudioProcessorEditor* editor) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            std::unique_lock<std::mutex> lock (gate->mutex);
            gate->entered = true;
            gate->changed.notify_all();
            // Polled: nothing tells of the new scale.
            while (! gate->released && ! (releaseOnZoomFrom.has_value() && editor->getWindowScale() != *releaseOnZoomFrom)
                   && std::chrono::steady_clock::now() < deadline)
                gate->changed.wait_for (lock, std::chrono::milliseconds (1));
            gate->releasedInTime = std::chrono::steady_clock::now() < deadline;
            gate->done = true;
        });
    }

    ~FrameHeldOpen() { release(); }

    FrameHeldOpen (const FrameHeldOpen&) = delete;
    FrameHeldOpen& operator= (const FrameHeldOpen&) = delete;

    bool isQueued() const noexcept { return queued; }

    /** Runs the message loop until a frame has taken the task; false when none did in 20 s. */
    bool waitUntilEntered() { return waitFor ([this] { return gate->entered; }); }

    /** Runs the message loop until the frame went on; whether it did before its deadline. */
    bool waitUntilDone() { return waitFor ([this] { return gate->done; }) && gate->releasedInTime; }

    void release()
    {
        const std::lock_guard<std::mutex> lock (gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    }

private:
    bool waitFor (const std::function<bool()>& condition)
    {
        return qvr_test::waitUntil ([&] {
            const std::lock_guard<std::mutex> lock (gate->mutex);
            return condition();
        }, 20.0);
    }

    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, released = false, done = false, releasedInTime = false;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    bool queued = false;
};

/** The render thread's frame counts at the moment the editor's window takes a new size (from
    within the resize, after the window's own resize request and before JUCE passes the size on
    to the OpenGL window), and when that was. Message thread. */
class ResizeProbe final : public ComponentListener
{
public:
    ResizeProbe (LMXAudioProcessorEditor& e, std::function<void()> then = {}) : editor (e), onResize (std::move (then))
    {
        editor.addComponentListener (this);
    }

    ~ResizeProbe() override { editor.removeComponentListener (this); }

    ResizeProbe (const ResizeProbe&) = delete;
    ResizeProbe& operator= (const ResizeProbe&) = delete;

    void componentMovedOrResized (Component&, bool, bool wasResized) override
    {
        if (! wasResized || resized)
            return;
        resized = true;
        at = std::chrono::steady_clock::now();
        begun = editor.getBegunFrameCount();
        finished = editor.getLastFinishedFrame();
        if (onResize)
            onResize();
    }

    bool resized = false;
    std::chrono::steady_clock::time_point at;
    int64_t begun = 0, finished = 0;

private:
    LMXAudioProcessorEditor& editor;
    std::function<void()> onResize;
};

/** Where the render thread stands, as seen between two of its frames: its X connection (JUCE's,
    which the editor's window requests go through too) and the last frame it finished. Every
    frame up to that one has put its picture into the window before the mark the thread put
    among the watcher's events then, and every later frame puts its picture after it. */
struct RenderThreadMark
{
    Display* display = nullptr;
    int64_t finished = 0;
};

std::optional<RenderThreadMark> markBetweenFrames (LMXAudioProcessorEditor& e, SwapWatcher& swaps)
{
    struct Answer
    {
        std::atomic<Display*> display { nullptr };
        std::atomic<int64_t> finished { 0 };
        std::atomic<bool> done { false };
    };
    auto answer = std::make_shared<Answer>();
    e.getOpenGLContext().executeOnGLThread (
        [answer, mark = swaps.mark(), &e] (OpenGLContext&) {
            auto* display = glXGetCurrentDisplay();
            if (display != nullptr)
                SwapWatcher::putMark (display, mark);
            answer->finished.store (e.getLastFinishedFrame());
            answer->display.store (display);
            answer->done.store (true);
        },
        false);
    if (! qvr_test::waitUntil ([&] { return answer->done.load(); }, 20.0) || answer->display.load() == nullptr)
        return std::nullopt;
    return RenderThreadMark { answer->display.load(), answer->finished.load() };
}

/** The events from the mark on, as a zoom from one size of the windows to another goes: the
    pictures the window received at its old size before the editor's window took the new one,
    any picture of another size then, and the first picture after the resize. The server keeps
    the OpenGL window's pixels at its top-left corner when it resizes it and reports them as
    damage in the same request, right after the window's new size: that is no picture. */
struct ZoomOrder
{
    bool marked = false;
    int oldPicturesBeforeResize = 0;
    int otherPicturesBeforeResize = 0;
    bool resized = false;
    std::optional<std::pair<int, int>> firstPictureAfterResize;
};

ZoomOrder orderOf (const std::vector<SwapWatcher::Event>& log, std::pair<int, int> from, std::pair<int, int> to)
{
    using Kind = SwapWatcher::Event::Kind;
    ZoomOrder order;
    bool keptPixels = false;
    for (const auto& event : log)
    {
        const bool serversOwn = keptPixels && event.kind == Kind::picture;
        keptPixels = event.kind == Kind::glWindowResized;
        if (! order.marked)
            order.marked = event.kind == Kind::mark;
        else if (serversOwn)
            continue;
        else if (! order.resized)
        {
            if (event.kind == Kind::picture)
                ++(std::pair (event.width, event.height) == from ? order.oldPicturesBeforeResize : order.otherPicturesBeforeResize);
            order.resized = event.kind == Kind::editorResized && std::pair (event.width, event.height) == to;
        }
        else if (event.kind == Kind::picture)
        {
            order.firstPictureAfterResize = std::pair (event.width, event.height);
            break;
        }
    }
    return order;
}

struct HoldCase
{
    int from;
    int to;
    /** A frame the test holds open is under way when the zoom begins, and goes on once the
        editor has taken the new scale; otherwise the editor is still (the frame its last
        task asked for may be under way). */
    bool frameUnderWay;
};

class EditorZoomHold : public EditorWindowScale, public ::testing::WithParamInterface<HoldCase>
{
};

/** The editor resizes its window for a zoom between two frames: the render thread shows its
    last picture once more, a frame under way first ends, and no frame begins until the window
    has its new size; the first picture after the resize fills the new size.

    The server's own order of events tells the pictures that reached the window before the
    resize: one for every frame the render thread finished by then, and one more, the last
    picture shown again while the thread waits. Without that wait, a frame begun before the
    resize could put the old buffer into the resized window (cropped, or beside black padding);
    here it must have ended before the resize. */
TEST_P (EditorZoomHold, TheWindowIsResizedWhileTheRenderThreadWaitsBetweenFrames)
{
    const auto c = GetParam();
    const auto caseName = std::to_string (c.from) + "_" + std::to_string (c.to) + (c.frameUnderWay ? "_frame_under_way" : "_still");
    showEditor (c.to);
    const auto target = grab();
    auto& e = showEditor (c.from);
    const auto before = grab();

    SwapWatcher swaps ((unsigned long) e.getPeer()->getNativeHandle());
    ASSERT_TRUE (swaps.isWatching()) << "the server reports no damage";
    const auto mark = markBetweenFrames (e, swaps);
    ASSERT_TRUE (mark.has_value()) << "the render thread never answered";

    std::optional<FrameHeldOpen> frame;
    int64_t frameUnderWay = 0;
    if (c.frameUnderWay)
    {
        frame.emplace (*processor, e.getWindowScale());
        ASSERT_TRUE (frame->isQueued());
        tick();
        ASSERT_TRUE (frame->waitUntilEntered()) << "no frame began";
        frameUnderWay = e.getBegunFrameCount();
    }

    qvr_test::Pixels kept;
    ResizeProbe probe (e, [&] {
        // What the window shows by itself as it takes the new size: what the render thread
        // put into it last, and (grown) the background colour in the area it gains.
        XSync (mark->display, False);
        x.sync();
        const auto area = e.getScreenBounds();
        kept = x.grab ({ area.getX(), area.getY(), area.getWidth(), area.getHeight() });
    });
    ASSERT_TRUE (e.setWindowScale (static_cast<float> (c.to)));
    ASSERT_TRUE (probe.resized);
    const auto area = e.getScreenBounds();
    ASSERT_EQ (area.getWidth(), target.width);
    ASSERT_EQ (area.getHeight(), target.height);
    qvr_test::writeScreenshot ("editor_zoom_hold_" + caseName + "_resizing", kept);
    if (frame.has_value())
    {
        EXPECT_TRUE (frame->waitUntilDone()) << "the frame under way never went on";
    }

    const std::pair from (before.width, before.height), to (target.width, target.height);
    const bool logged = swaps.logUntil ([&] (const auto& log) { return orderOf (log, from, to).firstPictureAfterResize.has_value(); }, 20.0,
                                        mark->display);
    const auto order = orderOf (swaps.log(), from, to);
    ASSERT_TRUE (order.marked) << "the render thread's mark never reached the server";
    ASSERT_TRUE (order.resized) << "the server never resized the editor's window";
    ASSERT_TRUE (logged) << "no picture reached the resized window";

    EXPECT_EQ (probe.begun, probe.finished) << "frame " << probe.begun << " was under way while the window was resized";
    if (c.frameUnderWay)
    {
        EXPECT_GE (probe.finished, frameUnderWay) << "the frame under way when the zoom began had not ended at the resize";
    }
    EXPECT_EQ (order.otherPicturesBeforeResize, 0);
    EXPECT_EQ (order.oldPicturesBeforeResize, probe.finished - mark->finished + 1)
        << "pictures before the resize, for " << probe.finished - mark->finished
        << " frames: the render thread did not show its last picture once more and wait";
    EXPECT_EQ (*order.firstPictureAfterResize, to) << "the first picture after the resize is not of the window's new size";
    if (c.to > c.from)
    {
        EXPECT_TRUE (showsOldPictureOnBackground (kept, before)) << "the grown window as it was resized";
    }

    if (frame.has_value())
        frame->release();
    const auto after = grab();
    qvr_test::writeScreenshot ("editor_zoom_hold_" + caseName + "_drawn", after);
    EXPECT_TRUE (showsPicture (after, target)) << "the zoom did not end with the whole picture at the new scale";
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorZoomHold,
                          ::testing::Values (HoldCase { 100, 120, false }, HoldCase { 140, 80, false }, HoldCase { 100, 200, true },
                                             HoldCase { 140, 80, true }),
                          [] (const ::testing::TestParamInfo<HoldCase>& info) {
                              return std::to_string (info.param.from) + "to" + std::to_string (info.param.to)
                                   + (info.param.frameUnderWay ? "WithAFrameUnderWay" : "");
                          });

/** A frame that does not end keeps the zoom waiting two seconds at most: the editor waits
    while the render thread still works on a frame, and then resizes its window all the same.
    Once the frame has ended, the editor draws the whole picture at the new scale. */
TEST_F (EditorWindowScale, AFrameThatDoesNotEndHoldsUpTheZoomTwoSecondsAtMost)
{
    showEditor (120);
    const auto target = grab();
    auto& e = showEditor (100);
    grab();

    FrameHeldOpen frame (*processor, std::nullopt);
    ASSERT_TRUE (frame.isQueued());
    tick();
    ASSERT_TRUE (frame.waitUntilEntered()) << "no frame began";

    // The frame ends only once the window has been resized.
    ResizeProbe probe (e, [&frame] { frame.release(); });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (e.setWindowScale (120.0f));
    ASSERT_TRUE (probe.resized);
    EXPECT_TRUE (frame.waitUntilDone()) << "the frame was not released by the resize";

    const auto waited = probe.at - start;
    EXPECT_GE (waited, std::chrono::seconds (2)) << "the zoom did not wait for the frame under way";
    // Twice the bound leaves the message thread room on a busy machine; the frame itself would
    // have held it up 20 s.
    EXPECT_LT (waited, std::chrono::seconds (4)) << "the zoom waited for the frame beyond its bound";

    const auto after = grab();
    qvr_test::writeScreenshot ("editor_zoom_hold_100_120_frame_not_ending", after);
    EXPECT_TRUE (showsPicture (after, target)) << "the zoom did not end with the whole picture at the new scale";
}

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
