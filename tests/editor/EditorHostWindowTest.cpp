// A plug-in's editor in a window its host sizes: the editor's window sits in a window of the
// host's, as JUCE's LV2 wrapper puts it there, and the host follows the editor's size, keeps
// its own, or imposes another one. Whatever it does, the editor ends at the size of the host's
// window with its whole picture in it, the rest in its background colour, and a zoom the host
// did not follow leaves the preference as it was.

#include "EditorPictureSupport.h"
#include "EditorTestSupport.h"
#include "e2e/XDriver.h"

#include "editor/LMXGLWindow.h"
#include "gui/toolkit/LMXLookAndFeel.h"
#include "gui/toolkit/LMTaskButtonId.h"
#include "gui/toolkit/LMXSharedInstance.h"
#include "gui/toolkit/LMXToolbar.h"
#include "support/Screenshot.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <thread>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

namespace
{
using namespace juce;

/** JUCE's LV2 wrapper in small: a component on the desktop inside the host's window, holding
    the editor. With the host's resize feature it takes every size the editor gives itself,
    without it it keeps its first size. A size the host imposes reaches the editor through it.
    A host's scale factor is the editor's transform, and the wrapper's size the editor's area
    in it, as JUCE's own wrapper reckons them. */
class EmbeddingWrapper final : public Component, private ComponentListener
{
public:
    EmbeddingWrapper (AudioProcessorEditor& e, unsigned long hostWindow, bool resizeFeature)
        : editor (&e), followsEditor (resizeFeature)
    {
        addAndMakeVisible (e);
        setSize (sizeToContainEditor().getWidth(), sizeToContainEditor().getHeight());
        setOpaque (true);
        addToDesktop (0, reinterpret_cast<void*> (hostWindow));
        e.addComponentListener (this);
        setVisible (true);
    }

    ~EmbeddingWrapper() override
    {
        // JUCE's wrappers delete the editor before their own window: a test may do so too.
        if (auto* e = editor.getComponent())
        {
            e->removeComponentListener (this);
            removeChildComponent (e);
        }
    }

    /** The host resizes the editor's window to a size of its own. */
    void impose (int width, int height)
    {
        const ScopedValueSetter<bool> fromHost (hostResizing, true);
        setSize (width, height);
    }

    void resized() override
    {
        if (editor == nullptr)
            return;
        const ScopedValueSetter<bool> fromHost (hostResizing, true);
        const auto area = editor->getLocalArea (this, getLocalBounds());
        editor->setBounds (0, 0, area.getWidth(), area.getHeight());
    }

    void paint (Graphics& g) override { g.fillAll (Colours::black); }

private:
    void componentMovedOrResized (Component&, bool, bool wasResized) override
    {
        if (wasResized && ! hostResizing && followsEditor)
        {
            setSize (sizeToContainEditor().getWidth(), sizeToContainEditor().getHeight());
            if (onResizeRequest != nullptr)
                onResizeRequest (getWidth(), getHeight());
        }
    }

public:
    /** The host hears of the size the editor asked for (LV2's resize feature). */
    std::function<void (int, int)> onResizeRequest;

private:

    Rectangle<int> sizeToContainEditor() const { return getLocalArea (editor.getComponent(), editor->getLocalBounds()); }

    Component::SafePointer<AudioProcessorEditor> editor;
    const bool followsEditor;
    bool hostResizing = false;
};

class EditorHostWindow : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        display = XOpenDisplay (nullptr);
        if (display == nullptr || ! x.isOpen())
            GTEST_SKIP() << "no X display with the test extension";

        editor_test::storePreferences (editor_test::testPreferences());
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_LV2);
        processor = std::make_unique<LMXAudioProcessor>();
        AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
    }

    void TearDown() override
    {
        wrapper.reset();
        editor.reset();
        processor.reset();
        qvr_test::dispatchPendingMessages();
        if (hostWindow != 0)
            XDestroyWindow (display, hostWindow);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** The host's window at the screen's top-left corner, with the editor (at `percent`, at
        the host's scale factor) in it; returns once the editor has drawn. The host's window
        has the editor's size (or a whole multiple of it), or is `shorter` pixels less high, or
        has the size `hostWindowSize` when that is given. A host that follows the editor (see
        hostFollows) does so from the moment the editor is in its window: the frames waited
        for here step the clock, on a slow machine past the editor's first look at the host's
        window and the size it asks of the host then. */
    void open (int percent, bool resizeFeature, int theme = 0, float hostScale = 1.0f, int shorter = 0, int hostWindowTimes = 1,
               std::optional<std::pair<int, int>> hostWindowSize = std::nullopt,
               const std::function<void (LMXAudioProcessorEditor&)>& beforeEmbedding = {})
    {
        auto prefs = editor_test::testPreferences();
        prefs.uiScale = percent;
        prefs.darkMode = theme;
        editor_test::storePreferences (prefs);
        editor = std::make_unique<LMXAudioProcessorEditor> (*processor, clock);
        if (hostScale != 1.0f)
            editor->setScaleFactor (hostScale);
        if (beforeEmbedding)
            beforeEmbedding (*editor);

        const auto area = editor->getBoundsInParent();
        const auto [width, height] = hostWindowSize.value_or (
            std::make_pair (hostWindowTimes * area.getWidth(), hostWindowTimes * area.getHeight() - shorter));
        hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, static_cast<unsigned> (width),
                                          static_cast<unsigned> (height), 0, 0, 0);
        XMapWindow (display, hostWindow);
        XSync (display, False);

        wrapper = std::make_unique<EmbeddingWrapper> (*editor, hostWindow, resizeFeature);
        wrapper->onResizeRequest = hostAnswer;
        ASSERT_TRUE (editor_test::framesRendered (*editor, clock, 2)) << "no frame rendered";
        qvr_test::keepGLDriverLoaded();
    }

    /** The host's window will take every size the editor asks of it, `times` that size (a
        host that scales what it is asked for): given before open(). */
    void hostFollows (int times = 1)
    {
        hostAnswer = [this, times] (int width, int height) { resizeHostWindow (times * width, times * height); };
    }

    /** The host's window takes a size, as a host that follows the editor does. */
    void resizeHostWindow (int width, int height)
    {
        XResizeWindow (display, hostWindow, static_cast<unsigned> (width), static_cast<unsigned> (height));
        XSync (display, False);
    }

    /** The host destroys its window, and the editor's in it, with the editor still open. */
    void destroyHostWindow()
    {
        XDestroyWindow (display, std::exchange (hostWindow, 0));
        XSync (display, False);
    }

    /** Frame ticks, each asking for a frame when `askForFrames`, until the editor has found its
        window gone (false when it had not within 20 s). */
    bool tickUntilWindowLost (bool askForFrames)
    {
        return qvr_test::waitUntil (
            [&] {
                clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
                if (askForFrames)
                    editor->requestFrame();
                editor->timerCallback();
                return editor->hasLostItsWindow();
            },
            20.0);
    }

    /** The host closes the editor, as JUCE's wrappers do: the editor first, then the wrapper's
        window; then everything JUCE's connection sent meanwhile has been answered, so that an
        error of it has reached the process's handler. */
    void closeEditor()
    {
        auto* juceDisplay = static_cast<Display*> (editor->getXDisplay());
        editor.reset();
        wrapper.reset();
        qvr_test::dispatchPendingMessages();
        if (juceDisplay != nullptr)
            XSync (juceDisplay, False);
    }

    /** What holds a frame under way on the render thread: the task holding it is set while it
        runs, and it lets go once released (or by itself after 60 s, should a test end without
        releasing it). Shared with the task, which may outlive the test. */
    struct FrameHold
    {
        std::atomic<bool> held { false }, released { false };
    };

    /** Holds the next frame under way, with the context made current on the window, in a task
        of the frame's that runs before it draws. */
    std::shared_ptr<FrameHold> holdAFrame()
    {
        const auto hold = std::make_shared<FrameHold>();
        editor->getOpenGLContext().executeOnGLThread (
            [hold] (OpenGLContext&) {
                hold->held = true;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
                while (! hold->released && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            },
            false);
        return hold;
    }

    /** The context and drawable the render thread has current when it runs a task of the
        editor's context in a frame begun now, as JUCE makes it current for the frame; nothing
        when no task ran within 20 s. A frame JUCE began earlier may run a task too, with the
        context made current before whatever the test looks at happened: the first task's frame
        is let end, and the second task's frame is the one looked at. */
    std::optional<std::pair<OpenGLContext*, unsigned long>> currentOnTheRenderThread()
    {
        struct Seen
        {
            std::atomic<bool> done { false };
            int64_t begunBefore = 0;
            OpenGLContext* context = nullptr;
            unsigned long drawable = 0;
        };
        std::shared_ptr<Seen> seen;
        for (int round = 0; round < 2; ++round)
        {
            seen = std::make_shared<Seen>();
            editor->getOpenGLContext().executeOnGLThread (
                [seen, e = editor.get()] (OpenGLContext&) {
                    // A task runs before the frame's own drawing begins.
                    seen->begunBefore = e->getBegunFrameCount();
                    seen->context = OpenGLContext::getCurrentContext();
                    seen->drawable = LMXGLWindow::currentDrawable();
                    seen->done = true;
                },
                false);
            if (! qvr_test::waitUntil ([&] { return seen->done.load(); }, 20.0)
                || ! qvr_test::waitUntil ([&] { return editor->getLastFinishedFrame() > seen->begunBefore; }, 20.0))
                return std::nullopt;
        }
        return std::make_pair (seen->context, seen->drawable);
    }

    /** The frames under way have ended (false when they had not within 20 s). */
    bool framesEnded()
    {
        return qvr_test::waitUntil ([&] { return editor->getLastFinishedFrame() == editor->getBegunFrameCount(); }, 20.0);
    }

    /** Once its window is lost: whatever would change the picture (frames asked for, the pane)
        asks for no frame, no frame is drawn, and the editor's teardown is clean. */
    void expectNothingDrawnAfterTheLoss (int64_t drawn)
    {
        const auto requests = editor->getRepaintRequestCount();
        for (int i = 0; i < 30; ++i)
        {
            if (i == 10)
                editor->setAdvancedPaneOpen (true, false);
            clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
            editor->requestFrame();
            editor->timerCallback();
        }
        EXPECT_EQ (editor->getRepaintRequestCount(), requests) << "a frame was asked for";
        EXPECT_TRUE (framesEnded());
        EXPECT_EQ (editor->getRenderedFrameCount(), drawn) << "a frame was drawn into the lost window";
    }

    std::pair<int, int> hostWindowSize()
    {
        Window root = 0;
        int px = 0, py = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry (display, hostWindow, &root, &px, &py, &width, &height, &border, &depth);
        return { static_cast<int> (width), static_cast<int> (height) };
    }

    /** Frame ticks through the host's time to take a size and a window's time to stand still. */
    void waitForTheHostAndSettle()
    {
        ticksFor (static_cast<int> ((LMXAudioProcessorEditor::kHostResizeWaitNs + 2 * LMXAudioProcessorEditor::kHostWindowSettledNs) / 1'000'000));
    }

    /** Frame ticks until the clock has moved on by `ms`. */
    void ticksFor (int ms)
    {
        for (int passed = 0; passed < ms; passed += LMXAudioProcessorEditor::kFrameIntervalMs)
            clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
    }

    static int storedScale()
    {
        LMXUserPrefs stored;
        return stored.uiScale.value;
    }

    /** The base size in the size hints of the editor's window (0 x 0 without one). */
    std::pair<int, int> naturalSize()
    {
        XSizeHints hints {};
        long supplied = 0;
        const auto window = reinterpret_cast<Window> (wrapper->getPeer()->getNativeHandle());
        if (XGetWMNormalHints (display, window, &hints, &supplied) == 0 || (hints.flags & PBaseSize) == 0)
            return { 0, 0 };
        return { hints.base_width, hints.base_height };
    }

    /** The editor's width in units at a zoom with the pane open or closed, and its height: the
        whole units of the zoom's width, and the whole units of the height at that width's scale. */
    static std::pair<int, int> unitsAt (int percent, bool paneOpen)
    {
        const int base = paneOpen ? 622 : 502;
        const int width = percent * base / 100;
        return { width, 346 * width / base };
    }

    /** The host's window for an editor of that many units: the smallest whole pixels holding it
        at the host's scale factor, times the factor of a host that scales what it is asked for. */
    static std::pair<int, int> pixelsFor (std::pair<int, int> units, float scale, int hostFactor)
    {
        return { hostFactor * static_cast<int> (std::ceil (static_cast<float> (units.first) * scale - 1.0e-3f)),
                 hostFactor * static_cast<int> (std::ceil (static_cast<float> (units.second) * scale - 1.0e-3f)) };
    }

    std::pair<String, String> zoomTooltips()
    {
        const auto& banner = *editor->getBannerToolbar();
        return { banner.getButton (zoomInButton).getTooltipText(), banner.getButton (zoomOutButton).getTooltipText() };
    }

    /** The zoom is taken in every respect: stored, shown by the zoom buttons, drawn at its scale
        (times the factor of a host that scales what it is asked for), and the host's window
        holds the editor at it. */
    void expectZoomTaken (int percent, bool paneOpen, const char* what, float scale = 1.0f, int hostFactor = 1)
    {
        const auto units = unitsAt (percent, paneOpen);
        SCOPED_TRACE (std::string (what) + " at " + std::to_string (percent) + " %" + (paneOpen ? " with the pane" : ""));
        EXPECT_EQ (storedScale(), percent);
        EXPECT_EQ (editor->getPreferences().uiScale.value, percent);
        EXPECT_FLOAT_EQ (editor->getWindowScale(), static_cast<float> (hostFactor * units.first) / (paneOpen ? 622.0f : 502.0f));
        EXPECT_EQ (editor->getRootLayer().getTransform(), AffineTransform::scale (editor->getWindowScale()));
        EXPECT_EQ (editor->isAdvancedPaneOpen(), paneOpen);
        EXPECT_EQ (hostWindowSize(), pixelsFor (units, scale, hostFactor));
        EXPECT_FALSE (editor->isWatchingHostWindow());

        static const std::map<int, std::pair<const char*, const char*>> neighbours {
            { 80, { "1.0", "0.8" } }, { 100, { "1.2", "0.8" } }, { 120, { "1.4", "1.0" } },
            { 140, { "2.0", "1.2" } }, { 200, { "2.0", "1.4" } },
        };
        const auto [grow, shrink] = zoomTooltips();
        EXPECT_TRUE (grow.endsWith (String (neighbours.at (percent).first) + "x")) << grow;
        EXPECT_TRUE (shrink.endsWith (String (neighbours.at (percent).second) + "x")) << shrink;
        EXPECT_EQ (editor->getBannerToolbar()->getButton (zoomInButton).getState(), percent < 200 ? 1u : 0u);
        EXPECT_EQ (editor->getBannerToolbar()->getButton (zoomOutButton).getState(), percent > 80 ? 1u : 0u);
    }

    qvr_test::ManualClock clock;
    editor_e2e::XDriver x;
    Display* display = nullptr;
    Window hostWindow = 0;
    std::unique_ptr<LMXAudioProcessor> processor;
    std::unique_ptr<LMXAudioProcessorEditor> editor;
    std::unique_ptr<EmbeddingWrapper> wrapper;
    /** What the host does with a size the editor asks of it: nothing, unless hostFollows. */
    std::function<void (int, int)> hostAnswer;
};

TEST_F (EditorHostWindow, AHostThatFollowsTheZoomKeepsIt)
{
    open (100, true);
    ASSERT_TRUE (editor->setWindowScale (120.0f));
    EXPECT_EQ (naturalSize(), std::make_pair (602, 414)) << "a host asking for the natural size gets the zoom's";
    EXPECT_EQ (editor->getPreferences().uiScale.value, 120);
    EXPECT_EQ (storedScale(), 100) << "stored before the host followed it";

    resizeHostWindow (602, 414);
    ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kHostResizeWaitNs / 1'000'000));
    EXPECT_EQ (editor->getWidth(), 602);
    EXPECT_EQ (editor->getHeight(), 414);
    EXPECT_FLOAT_EQ (editor->getWindowScale(), 602.0f / 502.0f);
    EXPECT_EQ (storedScale(), 120);
}

TEST_F (EditorHostWindow, AHostWindowNoNarrowerThanItsToolbarShowsTheZoom)
{
    // Ardour's plug-in window is no narrower than its own toolbar: at 80 % it is 412 pixels wide
    // where the editor asked for 401. The picture fits its height, which shows 80 % as the zoom
    // buttons round it, and the zoom stays.
    open (100, true);
    ASSERT_TRUE (editor->setWindowScale (80.0f));
    resizeHostWindow (412, 276);
    ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kHostResizeWaitNs / 1'000'000));
    EXPECT_EQ (editor->getWidth(), 412);
    EXPECT_EQ (editor->getHeight(), 276);
    EXPECT_FLOAT_EQ (editor->getWindowScale(), 276.0f / 346.0f);
    EXPECT_EQ (storedScale(), 80);
}

TEST_F (EditorHostWindow, AHostWindowStillMovingIsNoAnswerYet)
{
    // A host's window that changes its size late in the wait is on its way somewhere: the
    // editor takes its size only once it has stood for a while.
    open (100, true);
    ASSERT_TRUE (editor->setWindowScale (120.0f));
    const int waitMs = static_cast<int> (LMXAudioProcessorEditor::kHostResizeWaitNs / 1'000'000);
    const int settledMs = static_cast<int> (LMXAudioProcessorEditor::kHostWindowSettledNs / 1'000'000);
    ticksFor (waitMs - 100);
    resizeHostWindow (560, 386);
    ticksFor (settledMs - 50);
    EXPECT_EQ (editor->getWidth(), 602) << "taken while the host's window was moving";
    ticksFor (100);
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 386);
}

TEST_F (EditorHostWindow, AHostWindowNotSizedYetIsNoSizeToTake)
{
    // JUCE's own LV2 host holds the editor's window in one that starts at 1 x 1 and takes the
    // editor's size when it next hears of it.
    open (100, true);
    ASSERT_TRUE (editor->setWindowScale (120.0f));
    resizeHostWindow (1, 1);
    ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kHostResizeWaitNs / 1'000'000));
    EXPECT_EQ (editor->getWidth(), 602);
    EXPECT_EQ (editor->getHeight(), 414);
    EXPECT_EQ (storedScale(), 120);
}

TEST_F (EditorHostWindow, AHostThatScalesTheSizesItIsAskedForIsNotFedItsOwnSize)
{
    // A GTK host at a scale of 2 that does not pass the scale on takes every size it is asked
    // for as its own units: its window is twice the size asked for. The editor takes that size
    // once, as the host would give it, and does not ask for it: asked, it would get a window
    // twice as large again, and so on.
    hostFollows (2);
    open (100, true, 0, 1.0f, 0, 2);
    ASSERT_EQ (hostWindowSize(), std::make_pair (1004, 692));

    ticksFor (static_cast<int> ((LMXAudioProcessorEditor::kHostWindowWatchLimitNs + LMXAudioProcessorEditor::kHostResizeWaitNs) / 1'000'000));
    EXPECT_EQ (hostWindowSize(), std::make_pair (1004, 692)) << "the host's window grew on";
    EXPECT_EQ (editor->getWidth(), 1004);
    EXPECT_EQ (editor->getHeight(), 692);
    EXPECT_FLOAT_EQ (editor->getWindowScale(), 2.0f);
    EXPECT_FALSE (editor->isWatchingHostWindow());
    EXPECT_EQ (storedScale(), 100);
}

TEST_F (EditorHostWindow, AHostThatDoublesEverySizeShowsAndStoresTheUsersZoom)
{
    // That factor is the host's scale: the picture fills the window at twice the zoom, drawn at
    // that resolution, while the zoom buttons, the menu's preference and the size asked of the
    // host are the user's zoom, and every step is taken in order.
    hostFollows (2);
    open (100, true, 0, 1.0f, 0, 2);
    waitForTheHostAndSettle();
    expectZoomTaken (100, false, "opened", 1.0f, 2);
    EXPECT_EQ (naturalSize(), std::make_pair (502, 346));

    const std::pair<bool, int> steps[] = { { false, 80 }, { true, 100 }, { true, 120 }, { true, 140 }, { true, 200 },
                                           { false, 140 }, { false, 120 }, { false, 100 } };
    for (const auto& [grow, percent] : steps)
    {
        editor->handleToolbarElement (grow ? zoomInButton : zoomOutButton, 0);
        waitForTheHostAndSettle();
        expectZoomTaken (percent, false, grow ? "grown" : "shrunk", 1.0f, 2);
        EXPECT_EQ (naturalSize(), unitsAt (percent, false)) << "the host is asked for its own units";

        editor->setAdvancedPaneOpen (true, false);
        waitForTheHostAndSettle();
        expectZoomTaken (percent, true, "pane opened", 1.0f, 2);

        editor->setAdvancedPaneOpen (false, false);
        waitForTheHostAndSettle();
        expectZoomTaken (percent, false, "pane closed", 1.0f, 2);
    }

    const auto settled = hostWindowSize();
    ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kHostWindowWatchLimitNs / 1'000'000));
    EXPECT_EQ (hostWindowSize(), settled) << "the host's window grew on";
}

/** The watch of the host's window after a zoom ends within its bound whatever it sees, and a
    zoom the host has not followed by then is not the user's window size. */
TEST_F (EditorHostWindow, AWatchThatCannotSeeTheWindowEndsAtItsBound)
{
    // A plug-in's editor whose window is nowhere to be seen: no peer, no frame, no display.
    editor = std::make_unique<LMXAudioProcessorEditor> (*processor, clock);
    ASSERT_TRUE (editor->setWindowScale (120.0f));
    EXPECT_TRUE (editor->isWatchingHostWindow());
    ticksFor (static_cast<int> (LMXAudioProcessorEditor::kHostWindowWatchLimitNs / 1'000'000) + 100);
    EXPECT_FALSE (editor->isWatchingHostWindow());
    EXPECT_EQ (storedScale(), 100);
    EXPECT_EQ (editor->getPreferences().uiScale.value, 100);
}

TEST_F (EditorHostWindow, AWindowThatNeverStandsStillEndsTheWatchAtItsBoundWithoutTheZoom)
{
    open (100, true);
    ASSERT_TRUE (editor->setWindowScale (120.0f));
    const int limitMs = static_cast<int> (LMXAudioProcessorEditor::kHostWindowWatchLimitNs / 1'000'000);
    const int settledMs = static_cast<int> (LMXAudioProcessorEditor::kHostWindowSettledNs / 1'000'000);
    for (int passed = 0, i = 0; passed <= limitMs + 100; passed += settledMs / 2, ++i)
    {
        resizeHostWindow (i % 2 == 0 ? 560 : 580, i % 2 == 0 ? 386 : 400);
        ticksFor (settledMs / 2);
    }
    EXPECT_FALSE (editor->isWatchingHostWindow());
    EXPECT_EQ (storedScale(), 100) << "a zoom the host never followed was kept";
    EXPECT_EQ (editor->getPreferences().uiScale.value, 100);
}

/** A host that destroys its window (and the editor's in it) before it closes the editor, as
    some do, or a window closed from outside. What would be drawn then goes into buffers sized
    from a failed request (Mesa's software rasteriser writes past them), so the editor draws no
    frame into the lost window and asks for none, JUCE makes its context current there no more,
    and its teardown afterwards is clean. It hears of the loss from the server, whether or not a
    frame runs. No request on the lost windows (the editor's, JUCE's or Mesa's, also while the
    editor closes) brings an error to the process's X error handler, which is a host's in a
    plug-in and may end the process; errors of the host's own reach it as ever. */
TEST_F (EditorHostWindow, AWindowItsHostDestroyedWhileNoFrameRunsIsNotDrawnIntoAgain)
{
    open (100, true);
    ASSERT_GE (editor_test::framesUntilStill (*editor, clock), 0) << "the editor never came to rest";
    ASSERT_TRUE (framesEnded());
    const auto drawn = editor->getRenderedFrameCount();
    const auto begun = editor->getBegunFrameCount();
    ASSERT_FALSE (editor->hasLostItsWindow());
    auto* juceDisplay = static_cast<Display*> (editor->getXDisplay());
    ASSERT_NE (juceDisplay, nullptr);

    const qvr_test::CountedXErrors errors;
    destroyHostWindow();
    // Ticks with nothing to draw: no frame runs to find the window gone.
    EXPECT_TRUE (tickUntilWindowLost (false)) << "the editor did not notice its window had gone";
    EXPECT_EQ (editor->getBegunFrameCount(), begun) << "a frame ran";
    expectNothingDrawnAfterTheLoss (drawn);
    closeEditor();
    EXPECT_EQ (errors.seen(), 0) << "an X error reached the process's handler: " << errors.last();

    // A window of the same connection that is none of the editor's.
    const auto other = XCreateSimpleWindow (juceDisplay, DefaultRootWindow (juceDisplay), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (juceDisplay, other);
    XMapWindow (juceDisplay, other);
    XSync (juceDisplay, False);
    EXPECT_EQ (errors.seen(), 1) << "the error of a request on another window did not reach the process's handler";
}

TEST_F (EditorHostWindow, AWindowItsHostDestroyedWhileAFrameIsUnderWayIsNotDrawnIntoAgain)
{
    open (100, true);
    ASSERT_GE (editor_test::framesUntilStill (*editor, clock), 0) << "the editor never came to rest";
    ASSERT_TRUE (framesEnded());
    const auto drawn = editor->getRenderedFrameCount();

    // A frame under way on the render thread when the window goes.
    const auto hold = holdAFrame();
    const qvr_test::CountedXErrors errors;
    const auto begun = editor->getBegunFrameCount();
    {
        const ScopeGuard release { [&] { hold->released = true; } };
        ASSERT_TRUE (qvr_test::waitUntil ([&] { return hold->held.load(); }, 20.0)) << "no frame ran the task";
        destroyHostWindow();
        EXPECT_TRUE (tickUntilWindowLost (true)) << "the editor did not notice its window had gone";
    }
    // The frame ends without drawing, and JUCE's swap at its end leaves the lost window alone.
    EXPECT_TRUE (qvr_test::waitUntil ([&] { return editor->getLastFinishedFrame() > begun; }, 20.0)) << "the frame under way did not end";
    EXPECT_EQ (editor->getRenderedFrameCount(), drawn) << "the frame under way drew into the lost window";
    const auto current = currentOnTheRenderThread();
    ASSERT_TRUE (current.has_value()) << "no task ran after the loss";
    EXPECT_NE (current->first, nullptr);
    EXPECT_EQ (current->second, 0u) << "the context was made current on the lost window";
    expectNothingDrawnAfterTheLoss (drawn);
    closeEditor();
    EXPECT_EQ (errors.seen(), 0) << "an X error reached the process's handler: " << errors.last();
}

TEST_F (EditorHostWindow, AWindowItsHostDestroyedWhileFramesAreAskedForEveryTickIsNotDrawnIntoAgain)
{
    open (100, true);

    // The render thread kept busy: a frame asked for at every tick, and drawn.
    const auto before = editor->getRenderedFrameCount();
    ASSERT_TRUE (qvr_test::waitUntil (
        [&] {
            clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
            editor->requestFrame();
            editor->timerCallback();
            return editor->getRenderedFrameCount() >= before + 5;
        },
        20.0))
        << "frames were not drawn";
    // A frame that began before the notice arrived may still end drawn (and Mesa's own
    // requests in it meet the lost window).
    const qvr_test::CountedXErrors errors;
    destroyHostWindow();
    EXPECT_TRUE (tickUntilWindowLost (true)) << "the editor did not notice its window had gone";
    EXPECT_TRUE (framesEnded());
    expectNothingDrawnAfterTheLoss (editor->getRenderedFrameCount());
    const auto current = currentOnTheRenderThread();
    ASSERT_TRUE (current.has_value()) << "no task ran after the loss";
    EXPECT_EQ (current->second, 0u) << "the context was made current on the lost window";
    closeEditor();
    EXPECT_EQ (errors.seen(), 0) << "an X error reached the process's handler: " << errors.last();
}

/** A host that destroys its window and closes the editor in the same callback while a frame is
    under way: the frame, past its look at the server's notice (still on its way), finds the
    window gone when it asks for its size (the host gave the editor another size just before),
    and no tick runs between that and the close. Whichever thread found the loss, every window
    of the editor's that went with it stays kept from the host's handler through the close, also
    from JUCE's teardown of the editor's window after the editor. The editor is hidden before
    it closes, so that nothing JUCE does as it closes asks the server about the editor's window
    before that teardown: a visible editor's children ask whether they are showing as they go,
    and the error of that request alone would mark the window destroyed. */
TEST_F (EditorHostWindow, ALossAFrameFindsFirstLeavesNoWindowUnguardedAtTheClose)
{
    open (100, true);
    ASSERT_GE (editor_test::framesUntilStill (*editor, clock), 0) << "the editor never came to rest";
    ASSERT_TRUE (framesEnded());
    auto* juceDisplay = static_cast<Display*> (editor->getXDisplay());
    ASSERT_NE (juceDisplay, nullptr);
    editor->getWindowWatch().holdNotices (true);

    // A frame under way, held before it draws.
    const auto hold = holdAFrame();
    const ScopeGuard release { [&] { hold->released = true; } };
    ASSERT_TRUE (qvr_test::waitUntil ([&] { return hold->held.load(); }, 20.0)) << "no frame ran the task";

    // The host gives the editor another size (the frame takes the new viewport once its task
    // ends), the server has it, and then the host destroys its window.
    const auto area = editor->getBoundsInParent();
    wrapper->impose (area.getWidth() + 40, area.getHeight());
    XSync (juceDisplay, False);
    const qvr_test::CountedXErrors errors;
    destroyHostWindow();

    // The frame finds the window gone; nothing of the message thread runs meanwhile.
    hold->released = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! editor->hasLostItsWindow() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE (editor->hasLostItsWindow()) << "the frame did not find its window gone";

    editor->setVisible (false);
    closeEditor();
    EXPECT_EQ (errors.seen(), 0) << "an X error reached the process's handler: " << errors.last();
}

/** The editor embedded again in a new window of the host's after its first one was destroyed
    draws there as before. */
TEST_F (EditorHostWindow, AfterItsWindowWasDestroyedTheEditorDrawsInANewOne)
{
    open (100, true);
    destroyHostWindow();
    ASSERT_TRUE (tickUntilWindowLost (true)) << "the editor did not notice its window had gone";

    wrapper.reset();
    qvr_test::dispatchPendingMessages();
    const auto area = editor->getBoundsInParent();
    hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, static_cast<unsigned> (area.getWidth()),
                                      static_cast<unsigned> (area.getHeight()), 0, 0, 0);
    XMapWindow (display, hostWindow);
    XSync (display, False);
    wrapper = std::make_unique<EmbeddingWrapper> (*editor, hostWindow, true);

    EXPECT_TRUE (editor_test::framesRendered (*editor, clock, 2)) << "no frame drawn in the new window";
    EXPECT_FALSE (editor->hasLostItsWindow());
}

/** What ends with the window: a tip shown over it, and the watch of the host's window for a
    zoom (the host's window went with it), whether the message thread hears of the loss first
    or a frame under way finds it (it cannot ask for the window's size), as the render thread
    does while the editor resizes. */
class EditorLosingItsWindow : public EditorHostWindow, public ::testing::WithParamInterface<bool>
{
};

TEST_P (EditorLosingItsWindow, ATipAndTheWatchOfTheHostsWindowEndWithTheWindow)
{
    const bool framesRun = GetParam();
    open (100, true);
    ASSERT_TRUE (editor->setWindowScale (120.0f));
    ASSERT_TRUE (editor->isWatchingHostWindow());
    auto& tip = editor->getTooltipWindow();
    tip.displayTip ({ 100, 100 }, "A tip");
    ASSERT_TRUE (tip.isVisible());

    destroyHostWindow();
    ASSERT_TRUE (tickUntilWindowLost (framesRun)) << "the editor did not notice its window had gone";
    editor->timerCallback();
    EXPECT_FALSE (tip.isVisible()) << "the tip stays on the screen over a window that is gone";
    EXPECT_FALSE (editor->isWatchingHostWindow()) << "the watch of a host's window that is gone goes on";
    EXPECT_EQ (storedScale(), 100) << "a zoom no window showed was stored";
}

INSTANTIATE_TEST_SUITE_P (Frames, EditorLosingItsWindow, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "FramesRunning" : "NoFrames"; });

/** Where the server refuses the editor a connection of its own for the watch (its client
    limit), the editor looks at its window through JUCE's connection, with or without frames. */
struct UnwatchedCase
{
    const char* name;
    bool askForFrames;
};

void PrintTo (const UnwatchedCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorWithoutAWatchConnection : public EditorHostWindow, public ::testing::WithParamInterface<UnwatchedCase>
{
};

TEST_P (EditorWithoutAWatchConnection, StillFindsItsWindowGone)
{
    open (100, true, 0, 1.0f, 0, 1, std::nullopt,
          [] (LMXAudioProcessorEditor& e) { e.getWindowWatch().setConnectionName (":9999"); });
    ASSERT_NE (editor->getWindowWatch().getWindow(), 0u);
    ASSERT_FALSE (editor->getWindowWatch().hasOwnConnection());
    ASSERT_GE (editor_test::framesUntilStill (*editor, clock), 0) << "the editor never came to rest";
    ASSERT_TRUE (framesEnded());
    const auto drawn = editor->getRenderedFrameCount();

    const qvr_test::CountedXErrors errors;
    destroyHostWindow();
    EXPECT_TRUE (tickUntilWindowLost (GetParam().askForFrames)) << "the editor did not notice its window had gone";
    EXPECT_TRUE (framesEnded());
    EXPECT_LE (editor->getRenderedFrameCount(), drawn + 1) << "frames went on into the lost window";
    expectNothingDrawnAfterTheLoss (editor->getRenderedFrameCount());
    closeEditor();
    EXPECT_EQ (errors.seen(), 0) << "an X error reached the process's handler: " << errors.last();
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorWithoutAWatchConnection,
                          ::testing::Values (UnwatchedCase { "NoFrames", false }, UnwatchedCase { "FramesEveryTick", true }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** The render thread's requests on JUCE's connection (the swap, the window's size, the editor's
    own) read the events that have arrived into the connection's queues, Xlib's or XCB's, where
    the socket JUCE's message loop watches says nothing of them. A click read so is handled at
    once, with the pointer left still and nothing else arriving. */
struct QueueReader
{
    const char* name;
    /** A request with a reply on the connection, as the render thread makes them. */
    std::function<void (Display*)> roundTrip;
};

void PrintTo (const QueueReader& r, std::ostream* os)
{
    *os << r.name;
}

class EditorClickReadByTheRenderThread : public EditorHostWindow, public ::testing::WithParamInterface<QueueReader>
{
};

TEST_P (EditorClickReadByTheRenderThread, IsHandledWithNoFurtherInput)
{
    hostFollows();
    open (100, true);
    ASSERT_GE (editor_test::framesUntilStill (*editor, clock), 0) << "the editor never came to rest";
    auto* juceDisplay = static_cast<Display*> (editor->getXDisplay());
    ASSERT_NE (juceDisplay, nullptr);

    // The pointer rests on the zoom-in button, and the editor has taken that in.
    const auto button = editor->getBannerToolbar()->getButton (zoomInButton).getScreenBounds().getCentre();
    x.moveTo (button.x, button.y);
    x.sync();
    ASSERT_TRUE (qvr_test::waitUntil (
        [&] {
            clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
            return editor->getBannerToolbar()->getButton (zoomInButton).isMouseOver();
        },
        20.0))
        << "the pointer never reached the button";

    // The render thread, inside a frame, makes its request once the click has reached the
    // connection; the message loop does not run meanwhile, so nothing else reads it first.
    struct Gate
    {
        std::atomic<bool> held { false }, clicked { false }, read { false };
    };
    const auto gate = std::make_shared<Gate>();
    const auto roundTrip = GetParam().roundTrip;
    editor->getOpenGLContext().executeOnGLThread (
        [gate, roundTrip, juceDisplay] (OpenGLContext&) {
            gate->held = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            while (! gate->clicked && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            roundTrip (juceDisplay);
            gate->read = true;
        },
        false);
    const auto spinUntil = [] (const std::atomic<bool>& flag) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! flag && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return flag.load();
    };
    ASSERT_TRUE (spinUntil (gate->held)) << "no frame ran the task";
    x.press();
    x.release();
    x.sync();
    gate->clicked = true;
    ASSERT_TRUE (spinUntil (gate->read)) << "the render thread did not make its request";

    // Within a frame or two, before anything else arrives (the button's tip, say) that would
    // make the socket speak.
    for (int tick = 0; tick < 3 && editor->getPreferences().uiScale.value != 120; ++tick)
    {
        clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
        qvr_test::dispatchPendingMessages();
    }
    EXPECT_EQ (editor->getPreferences().uiScale.value, 120) << "the click waits for more input";
}

INSTANTIATE_TEST_SUITE_P (
    Editor, EditorClickReadByTheRenderThread,
    ::testing::Values (QueueReader { "ThroughXCB",
                                     [] (Display* d) {
                                         auto* xcb = XGetXCBConnection (d);
                                         std::free (xcb_get_input_focus_reply (xcb, xcb_get_input_focus (xcb), nullptr));
                                     } },
                       QueueReader { "ThroughXlib",
                                     [] (Display* d) {
                                         Window root = 0;
                                         int px = 0, py = 0;
                                         unsigned width = 0, height = 0, border = 0, depth = 0;
                                         XGetGeometry (d, DefaultRootWindow (d), &root, &px, &py, &width, &height, &border, &depth);
                                     } }),
    [] (const auto& info) { return std::string (info.param.name); });

/** A host that doubles every size it is asked for (GTK at a scale of 2) holds the editor at
    100 % at the size 200 % asks for. Picked from the menu as the first zoom, 200 % is asked of the
    host all the same, and only the host's answer confirms it; a zoom picked again that the host
    already shows changes nothing. */
TEST_F (EditorHostWindow, AHostThatDoublesEverySizeTakesTheLargestZoomFromTheMenu)
{
    hostFollows (2);
    open (100, true, 0, 1.0f, 0, 2);
    waitForTheHostAndSettle();
    expectZoomTaken (100, false, "opened", 1.0f, 2);

    const std::pair<const char*, int> picks[] = { { "picked from the menu", 200 }, { "picked again", 200 },
                                                   { "shrunk", 0 }, { "picked again", 140 } };
    int percent = 200;
    for (const auto& [what, pick] : picks)
    {
        if (pick != 0)
            ASSERT_TRUE (editor->setWindowScale (static_cast<float> (pick)));
        else
            editor->handleToolbarElement (zoomOutButton, 0);
        percent = pick != 0 ? pick : 140;
        waitForTheHostAndSettle();
        expectZoomTaken (percent, false, what, 1.0f, 2);
    }
}

/** The host's window shows the zoom, but for a few pixels of its own, when the editor closes
    before the watch of it has ended (Ardour's window is no narrower than its toolbar, and takes a
    while to settle): the zoom is the user's. */
TEST_F (EditorHostWindow, AZoomTheHostShowsWhenTheEditorClosesIsStored)
{
    open (100, true);
    ASSERT_TRUE (editor->setWindowScale (80.0f));
    resizeHostWindow (412, 276);
    ticksFor (static_cast<int> (LMXAudioProcessorEditor::kHostResizeWaitNs / 2'000'000));
    ASSERT_TRUE (editor->isWatchingHostWindow());
    EXPECT_EQ (storedScale(), 100);

    closeEditor();
    EXPECT_EQ (storedScale(), 80) << "the zoom the host's window showed was lost";
}

/** A host that hands the editor's window back to the root before it closes the editor, with a
    zoom its window has not shown: the host's window can no longer be asked, so nothing says the
    zoom was shown, and it is not stored. */
TEST_F (EditorHostWindow, AZoomNoHostsWindowShowedWhenTheEditorClosesOnTheRootIsNotStored)
{
    open (100, false);
    ASSERT_TRUE (editor->setWindowScale (120.0f));
    ticksFor (static_cast<int> (LMXAudioProcessorEditor::kHostResizeWaitNs / 2'000'000));
    ASSERT_TRUE (editor->isWatchingHostWindow());

    const auto window = reinterpret_cast<Window> (wrapper->getPeer()->getNativeHandle());
    XReparentWindow (display, window, DefaultRootWindow (display), 0, 0);
    XSync (display, False);

    closeEditor();
    EXPECT_EQ (storedScale(), 100) << "a zoom no window of the host's showed was stored";
}

/** At a host's scale factor the picture's size comes to a fraction of a pixel (1.25 at 100 %
    and 140 %, 1.5 at 80 %, 1.2 at 100 %), and the window, a whole number of pixels, holds it
    with part of a pixel to spare. Its last column and row show the picture as the ones beside
    them do, not its edge blended with the clear or the background. */
struct EdgeCase
{
    const char* name;
    float hostScale;
    int percent;
};

void PrintTo (const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorEdgesAtAHostScale : public EditorHostWindow, public ::testing::WithParamInterface<EdgeCase>
{
};

TEST_P (EditorEdgesAtAHostScale, TheLastColumnAndRowAreDrawnLikeTheirNeighbours)
{
    const auto& c = GetParam();
    open (c.percent, true, 0, c.hostScale);
    ASSERT_GE (editor_test::framesUntilStill (*editor, clock), 0) << "the editor never came to rest";
    ASSERT_TRUE (editor_test::waitUntilFramesReachedTheServer (*editor)) << "the render thread did not answer";
    x.sync();
    const auto [width, height] = hostWindowSize();
    const auto exactWidth = static_cast<float> (unitsAt (c.percent, false).first) * c.hostScale;
    ASSERT_GT (static_cast<float> (width), exactWidth) << "the window does not hold the picture with a part of a pixel to spare";
    const auto shot = x.grab ({ 0, 0, width, height });
    qvr_test::writeScreenshot (std::string ("editor_edges_") + c.name, shot);

    // The right-hand strip and the bottom toolbar are plain at their outer edges: the outermost
    // column and row differ from the ones inside them by no more than the picture's own
    // gradients do from one pixel to the next.
    const auto differs = [] (qvr_test::Pixels::RGBA a, qvr_test::Pixels::RGBA b) {
        return std::abs (a.r - b.r) > 6 || std::abs (a.g - b.g) > 6 || std::abs (a.b - b.b) > 6;
    };
    int columnDiffers = 0, rowDiffers = 0;
    for (int py = 0; py < height; ++py)
        columnDiffers += differs (shot.at (width - 1, py), shot.at (width - 2, py)) ? 1 : 0;
    for (int px = 0; px < width; ++px)
        rowDiffers += differs (shot.at (px, height - 1), shot.at (px, height - 2)) ? 1 : 0;
    EXPECT_LE (columnDiffers, height / 50) << "the last column is not drawn like the one beside it";
    EXPECT_LE (rowDiffers, width / 50) << "the last row is not drawn like the one above it";
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorEdgesAtAHostScale,
                          ::testing::Values (EdgeCase { "Scale125At100", 1.25f, 100 }, EdgeCase { "Scale125At140", 1.25f, 140 },
                                             EdgeCase { "Scale15At80", 1.5f, 80 }, EdgeCase { "Scale12At100", 1.2f, 100 }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** Hosts that keep their window at a size of their own after the editor asked for another: a
    fixed window (whose host has no resize feature, or ignores it), one kept at the size it
    opened at as its minimum. */
struct KeptSizeCase
{
    const char* name;
    int openedAt;
    int zoomTo;
    bool resizeFeature;
};

class EditorHostKeepsItsWindow : public EditorHostWindow, public ::testing::WithParamInterface<KeptSizeCase>
{
};

TEST_P (EditorHostKeepsItsWindow, TheEditorTakesTheHostsSizeAndThePreferenceStays)
{
    const auto& c = GetParam();
    open (c.openedAt, c.resizeFeature);
    const auto kept = hostWindowSize();
    auto& lookAndFeel = LMXSharedInstance<LMXLookAndFeelWrapper>::get()->lookAndFeel;

    // Shown at once, stored only once the host's window shows it.
    ASSERT_TRUE (editor->setWindowScale (static_cast<float> (c.zoomTo)));
    EXPECT_EQ (editor->getPreferences().uiScale.value, c.zoomTo);
    EXPECT_EQ (storedScale(), c.openedAt) << "a zoom the host has not followed yet was stored";

    // The host may still be on its way to the new size: nothing changes before the wait ends.
    ticksFor (static_cast<int> (LMXAudioProcessorEditor::kHostResizeWaitNs / 1'000'000) - 100);
    EXPECT_NE (editor->getWidth(), kept.first);

    ticksFor (200);
    EXPECT_EQ (editor->getWidth(), kept.first);
    EXPECT_EQ (editor->getHeight(), kept.second);
    EXPECT_EQ (wrapper->getWidth(), kept.first);
    EXPECT_FLOAT_EQ (editor->getWindowScale(), static_cast<float> (kept.first) / 502.0f);
    EXPECT_EQ (storedScale(), c.openedAt) << "a zoom the host did not follow was kept";
    EXPECT_EQ (editor->getPreferences().uiScale.value, c.openedAt);
    EXPECT_EQ (lookAndFeel.getUIScalePercent(), c.openedAt);
    EXPECT_EQ (naturalSize(), kept);

    // And the user can zoom again from there.
    EXPECT_TRUE (editor->setWindowScale (static_cast<float> (c.openedAt)));
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorHostKeepsItsWindow,
                          ::testing::Values (KeptSizeCase { "FixedWindowGrown", 100, 120, true },
                                             KeptSizeCase { "FixedWindowWithoutResizeFeature", 100, 140, false },
                                             KeptSizeCase { "MinimumSizeShrunk", 100, 80, true },
                                             KeptSizeCase { "OpenedLargerShrunk", 140, 100, true }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** The zoom buttons' tooltip and notice where the host keeps its window's size. */
const String kSizeKeptTip ("Zoom: the host keeps the window's size");

/** A zoom the host refused by keeping its window's size is not asked of it again while the
    window stays as it is: the zoom buttons look unavailable and say why, and a click on them
    asks the host nothing and answers at the pointer. A window the host gives another size
    offers the zooms again. */
TEST_P (EditorHostKeepsItsWindow, AZoomItRefusedIsNotOfferedAgainUntilItsWindowChanges)
{
    const auto& c = GetParam();
    open (c.openedAt, c.resizeFeature);
    const auto kept = hostWindowSize();
    const int32_t button = c.zoomTo > c.openedAt ? zoomInButton : zoomOutButton;
    auto& banner = *editor->getBannerToolbar();
    // The pointer rests on the button clicked, as the user's does, so that the tip JUCE shows
    // stays up.
    const auto at = banner.getButton (button).getScreenBounds().getCentre();
    x.moveTo (at.x, at.y);
    x.sync();

    EXPECT_FALSE (editor->isSizeKeptByHost());
    editor->handleToolbarElement (button, 1);
    EXPECT_TRUE (editor->isWatchingHostWindow()) << "the first zoom is asked of the host";
    EXPECT_FALSE (editor->isSizeKeptByHost()) << "nothing is known of the host before it answered";
    waitForTheHostAndSettle();

    EXPECT_EQ (std::make_pair (editor->getWidth(), editor->getHeight()), kept);
    EXPECT_TRUE (editor->isSizeKeptByHost());
    EXPECT_EQ (editor->getTooltipWindow().getShownNotice(), kSizeKeptTip) << "the user was not told";
    for (const int32_t id : { zoomInButton, zoomOutButton })
    {
        EXPECT_EQ (banner.getButton (id).getState(), 0u) << id;
        EXPECT_EQ (banner.getButton (id).getTooltipText(), kSizeKeptTip) << id;
    }

    // Clicked again: nothing is asked, the zoom and the preference stay, and the user is told
    // again once the click is over.
    editor->getTooltipWindow().hideTip();
    editor->handleToolbarElement (button, 0);
    EXPECT_FALSE (editor->isWatchingHostWindow()) << "the host was asked again";
    EXPECT_EQ (std::make_pair (editor->getWidth(), editor->getHeight()), kept);
    ticksFor (LMXAudioProcessorEditor::kFrameIntervalMs);
    EXPECT_EQ (editor->getTooltipWindow().getShownNotice(), kSizeKeptTip);
    EXPECT_FALSE (editor->setWindowScale (static_cast<float> (c.zoomTo))) << "the menu's zoom was asked of the host";
    EXPECT_FALSE (editor->isWatchingHostWindow());
    EXPECT_EQ (editor->getPreferences().uiScale.value, c.openedAt);
    EXPECT_EQ (storedScale(), c.openedAt);
    // The size the window has needs nothing of the host.
    EXPECT_TRUE (editor->setWindowScale (static_cast<float> (c.openedAt)));
    waitForTheHostAndSettle();
    EXPECT_TRUE (editor->isSizeKeptByHost());
    EXPECT_FALSE (editor->isWatchingHostWindow());

    // The host gives its window another size: the zooms are offered again, and asked of it.
    resizeHostWindow (kept.first + 40, kept.second + 28);
    ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kKeptSizeLookNs / 1'000'000));
    EXPECT_FALSE (editor->isSizeKeptByHost());
    EXPECT_FALSE (editor->isWatchingHostWindow());
    EXPECT_NE (banner.getButton (zoomInButton).getTooltipText(), kSizeKeptTip);
    EXPECT_TRUE (banner.getButton (zoomInButton).getTooltipText().startsWith ("Zoom: ")) << banner.getButton (zoomInButton).getTooltipText();
    editor->handleToolbarElement (button, 1);
    EXPECT_TRUE (editor->isWatchingHostWindow()) << "the zoom was not asked of the host's new window";
}

/** A host that moves the editor's window into another window of its own (of the same size)
    is another host's window: what the first one kept says nothing of it. */
TEST_F (EditorHostWindow, AKeptSizeIsForgottenWhenTheWindowMovesIntoAnotherHostWindow)
{
    open (100, false);
    const auto kept = hostWindowSize();
    editor->handleToolbarElement (zoomInButton, 1);
    waitForTheHostAndSettle();
    ASSERT_TRUE (editor->isSizeKeptByHost());

    const auto other = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, static_cast<unsigned> (kept.first),
                                            static_cast<unsigned> (kept.second), 0, 0, 0);
    XMapWindow (display, other);
    XReparentWindow (display, reinterpret_cast<Window> (wrapper->getPeer()->getNativeHandle()), other, 0, 0);
    XSync (display, False);
    ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kKeptSizeLookNs / 1'000'000));
    EXPECT_FALSE (editor->isSizeKeptByHost());
    EXPECT_EQ (editor->getBannerToolbar()->getButton (zoomInButton).getState(), 1u);

    wrapper.reset();
    editor.reset();
    qvr_test::dispatchPendingMessages();
    XDestroyWindow (display, other);
}

/** A host closes the editor before it has followed a zoom (or refused it: jalv.qt5 keeps its
    size and is quit within the second): the zoom was never the user's window size, so no editor
    reads it meanwhile, nor after. */
TEST_F (EditorHostWindow, AZoomTheHostHasNotFollowedWhenTheEditorClosesIsNotStored)
{
    open (100, false);
    ASSERT_TRUE (editor->setWindowScale (120.0f));
    ticksFor (static_cast<int> (LMXAudioProcessorEditor::kHostResizeWaitNs / 2'000'000));
    ASSERT_TRUE (editor->isWatchingHostWindow());
    EXPECT_EQ (storedScale(), 100) << "another editor opened meanwhile reads the zoom not followed";

    wrapper.reset();
    editor.reset();
    qvr_test::dispatchPendingMessages();
    EXPECT_EQ (storedScale(), 100);

    XDestroyWindow (display, std::exchange (hostWindow, 0));
    open (storedScale(), false);
    EXPECT_EQ (editor->getWidth(), 502) << "the next editor opens at the zoom not followed";
}

/** A host that opens its window at the size of another zoom (one it remembered), then gives
    every size it is asked for: that window is the host's choice, not a scale it applies, and
    every step the user takes from there is taken and stored in order. A window twice the size
    asked for looks like the window of a host that doubles every size, until the host answers
    the next size 1:1. */
struct RememberedSizeCase
{
    const char* name;
    int width, height;
};

void PrintTo (const RememberedSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorInAHostsRememberedWindow : public EditorHostWindow, public ::testing::WithParamInterface<RememberedSizeCase>
{
};

TEST_P (EditorInAHostsRememberedWindow, EveryStepIsTakenAndStoredInOrder)
{
    const auto& c = GetParam();
    hostFollows();
    open (100, true, 0, 1.0f, 0, 1, std::make_pair (c.width, c.height));
    waitForTheHostAndSettle();
    EXPECT_EQ (storedScale(), 100);
    EXPECT_EQ (editor->getPreferences().uiScale.value, 100);
    EXPECT_EQ (std::make_pair (editor->getWidth(), editor->getHeight()), std::make_pair (c.width, c.height)) << "the host's window is not filled";

    const std::pair<bool, int> steps[] = { { true, 120 }, { true, 140 }, { true, 200 }, { false, 140 },
                                           { false, 120 }, { false, 100 }, { false, 80 } };
    for (const auto& [grow, percent] : steps)
    {
        editor->handleToolbarElement (grow ? zoomInButton : zoomOutButton, 0);
        waitForTheHostAndSettle();
        expectZoomTaken (percent, false, grow ? "grown" : "shrunk");

        editor->setAdvancedPaneOpen (true, false);
        waitForTheHostAndSettle();
        expectZoomTaken (percent, true, "pane opened");

        editor->setAdvancedPaneOpen (false, false);
        waitForTheHostAndSettle();
        expectZoomTaken (percent, false, "pane closed");
    }
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorInAHostsRememberedWindow,
                          ::testing::Values (RememberedSizeCase { "At140", 702, 483 }, RememberedSizeCase { "At200", 1004, 692 }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** A size the host imposes (a window stretched to its own allocation) is followed at once; the
    picture takes the largest scale at which it fits whole. */
struct ImposedCase
{
    const char* name;
    int width, height;
    float scale;
};

class EditorHostImposesASize : public EditorHostWindow, public ::testing::WithParamInterface<ImposedCase>
{
};

TEST_P (EditorHostImposesASize, TheWholePictureFitsOnTheBackground)
{
    const auto& c = GetParam();
    for (const int theme : { 0, 1 })
    {
        open (100, true, theme);
        // The colours of the right-hand panel and the toolbar, as the picture at 100 % shows them.
        ASSERT_TRUE (editor_test::waitUntilFramesReachedTheServer (*editor)) << "the render thread did not answer";
        x.sync();
        const auto unscaled = x.grab ({ 0, 0, 502, 346 });
        const auto sidePanel = unscaled.at (498, 173);
        const auto toolbar = unscaled.at (4, 343);
        resizeHostWindow (c.width, c.height);
        wrapper->impose (c.width, c.height);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_FLOAT_EQ (editor->getWindowScale(), c.scale);
        EXPECT_EQ (editor->getRootLayer().getTransform(), AffineTransform::scale (c.scale));
        EXPECT_EQ (storedScale(), 100) << "the host's size is no zoom of the user's";

        // What the screen shows once the frames have caught up: the picture in the top-left
        // corner, and the editor's background colour to the right of it and below, where the
        // closed pane's frames and the clear would otherwise show.
        const auto background = editor->getMainLayout().getBaseColour();
        // Pixels the picture covers in part are left out.
        const int pictureRight = static_cast<int> (std::ceil (502.0f * c.scale));
        const int pictureBottom = static_cast<int> (std::ceil (346.0f * c.scale));
        qvr_test::Pixels shot;
        const auto isBackground = [&] (int px, int py) {
            const auto p = shot.at (px, py);
            return std::abs (p.r - static_cast<int> ((background >> 16) & 0xFF)) <= 2
                && std::abs (p.g - static_cast<int> ((background >> 8) & 0xFF)) <= 2
                && std::abs (p.b - static_cast<int> (background & 0xFF)) <= 2;
        };
        int beyond = 0, drawnBeyond = 0;
        bool edgesPlaced = false;
        const bool settled = editor_e2e::waitFor (
            [&] {
                if (! editor_test::framesRendered (*editor, clock, 1))
                    return false;
                x.sync();
                shot = x.grab ({ 0, 0, c.width, c.height });
                beyond = drawnBeyond = 0;
                for (int py = 0; py < c.height; ++py)
                    for (int px = (py < pictureBottom ? pictureRight : 0); px < c.width; ++px, ++beyond)
                        drawnBeyond += isBackground (px, py) ? 0 : 1;
                // The picture at the new scale, not a frame of the old size: its right-hand
                // panel reaches the picture's right edge and its toolbar the picture's bottom.
                const auto near = [] (qvr_test::Pixels::RGBA p, qvr_test::Pixels::RGBA q) {
                    return std::abs (p.r - q.r) <= 3 && std::abs (p.g - q.g) <= 3 && std::abs (p.b - q.b) <= 3;
                };
                edgesPlaced = near (shot.at (pictureRight - 4, pictureBottom / 2), sidePanel)
                              && near (shot.at (4, pictureBottom - 3), toolbar);
                return drawnBeyond == 0 && edgesPlaced;
            },
            20.0);
        EXPECT_TRUE (edgesPlaced) << "the picture is not drawn at the host's size";
        qvr_test::writeScreenshot (std::string ("editor_host_imposes_") + c.name + (theme == 1 ? "_dark" : "_light"), shot);
        EXPECT_TRUE (settled) << drawnBeyond << " of " << beyond << " pixels beside or below the picture are not its background";

        // The picture itself is drawn: much of it is no plain background.
        int drawn = 0;
        for (int py = 0; py + 1 < pictureBottom; ++py)
            for (int px = 0; px + 1 < pictureRight; ++px)
                drawn += isBackground (px, py) ? 0 : 1;
        EXPECT_GT (drawn, pictureRight * pictureBottom / 10);

        wrapper.reset();
        editor.reset();
        XDestroyWindow (display, std::exchange (hostWindow, 0));
        qvr_test::dispatchPendingMessages();
    }
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorHostImposesASize,
                          ::testing::Values (ImposedCase { "Wider", 800, 346, 1.0f },
                                             ImposedCase { "Taller", 502, 520, 1.0f },
                                             ImposedCase { "Stretched", 702, 483, 702.0f / 502.0f },
                                             ImposedCase { "StretchedLower", 702, 420, 420.0f / 346.0f },
                                             ImposedCase { "Smaller", 401, 346, 401.0f / 502.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });


/** The advanced pane opened in a host that keeps its window's size (the picture then shrinks
    to fit the window), and closed again, with or without a zoom the host did not follow in
    between. */
struct PaneCase
{
    const char* name;
    int openedAt;
    int zoomWhileOpen; // 0 for none
};

void PrintTo (const PaneCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorPaneInAKeptWindow : public EditorHostWindow, public ::testing::WithParamInterface<PaneCase>
{
protected:
    /** The editor's picture once it has come to rest and its last frame has reached the server
        (the frame that shows the pane closed may have been asked for during the host's wait,
        and be drawn or swapped only after the ticks that find the editor still). */
    qvr_test::Pixels stillPicture()
    {
        EXPECT_GE (editor_test::framesUntilStill (*editor, clock), 0) << "the editor never came to rest";
        EXPECT_TRUE (editor_test::waitUntilFramesReachedTheServer (*editor)) << "the render thread did not answer";
        x.sync();
        return x.grab ({ 0, 0, editor->getWidth(), editor->getHeight() });
    }

    void waitForTheHost() { ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kHostResizeWaitNs / 1'000'000)); }
};

TEST_P (EditorPaneInAKeptWindow, ClosedAgainItLeavesOneScaleAndTheFirstPicture)
{
    const auto& c = GetParam();
    for (const int theme : { 0, 1 })
    {
        open (c.openedAt, false, theme);
        const auto kept = hostWindowSize();
        const float scale = static_cast<float> (kept.first) / 502.0f;
        const auto before = stillPicture();

        editor->setAdvancedPaneOpen (true, false);
        waitForTheHost();
        ASSERT_EQ (std::make_pair (editor->getWidth(), editor->getHeight()), kept);
        EXPECT_FLOAT_EQ (editor->getWindowScale(), static_cast<float> (kept.first) / 622.0f) << "the pane's picture fits the window";
        if (c.zoomWhileOpen != 0)
        {
            ASSERT_TRUE (editor->setWindowScale (static_cast<float> (c.zoomWhileOpen)));
            waitForTheHost();
        }

        editor->setAdvancedPaneOpen (false, false);
        waitForTheHost();
        EXPECT_EQ (std::make_pair (editor->getWidth(), editor->getHeight()), kept);
        EXPECT_FLOAT_EQ (editor->getWindowScale(), scale);
        EXPECT_EQ (editor->getRootLayer().getTransform(), AffineTransform::scale (scale)) << "the layers' scale is not the frame's";
        EXPECT_EQ (storedScale(), c.openedAt);

        // Every layer at that one scale: the picture the editor opened with.
        const auto after = stillPicture();
        qvr_test::writeScreenshot (std::string ("editor_pane_closed_in_kept_window_") + c.name + (theme == 1 ? "_dark" : "_light"), after);
        ASSERT_EQ (after.width, before.width);
        EXPECT_LT (editor_e2e::meanDifference (before, after, { 0, 0, before.width, before.height }), 1.0)
            << "the picture after closing the pane is not the one before opening it";

        wrapper.reset();
        editor.reset();
        XDestroyWindow (display, std::exchange (hostWindow, 0));
        qvr_test::dispatchPendingMessages();
    }
}

/** The pane opened in a window its host keeps at the closed pane's size: the picture, fitted
    to the window's width, lies in the middle of it, with the editor's background above and
    below; so it does at once, without asking the host, once the host has refused a zoom. */
class EditorPaneCentredInAKeptWindow : public EditorPaneInAKeptWindow
{
};

TEST_P (EditorPaneCentredInAKeptWindow, OpenedThePictureLiesInTheMiddleOnTheBackground)
{
    const auto& c = GetParam();
    for (const bool refusedBefore : { false, true })
        for (const int theme : { 0, 1 })
        {
            SCOPED_TRACE (std::string (refusedBefore ? "after a refused zoom" : "first") + (theme == 1 ? ", dark" : ", light"));
            open (c.openedAt, false, theme);
            const auto kept = hostWindowSize();
            ASSERT_TRUE (editor_test::waitUntilFramesReachedTheServer (*editor)) << "the render thread did not answer";
            x.sync();
            const auto closed = x.grab ({ 0, 0, kept.first, kept.second });
            const auto toolbar = closed.at (4, kept.second - 3);
            if (refusedBefore)
            {
                editor->handleToolbarElement (zoomInButton, 1);
                waitForTheHost();
                ASSERT_TRUE (editor->isSizeKeptByHost());
            }

            editor->setAdvancedPaneOpen (true, false);
            EXPECT_EQ (editor->isWatchingHostWindow(), ! refusedBefore) << "the host is asked only until it refused";
            if (! refusedBefore)
                waitForTheHost();
            ASSERT_EQ (std::make_pair (editor->getWidth(), editor->getHeight()), kept);
            EXPECT_TRUE (editor->isAdvancedPaneOpen());

            // The pane's picture at the window's width, 346 / 622 of it high, in the middle.
            const float scale = static_cast<float> (kept.first) / 622.0f;
            const float pictureHeight = 346.0f * scale;
            const float top = std::floor ((static_cast<float> (kept.second) - pictureHeight) / 2.0f);
            EXPECT_FLOAT_EQ (editor->getWindowScale(), scale);
            EXPECT_EQ (editor->getPictureOrigin(), Point<float> (0.0f, top));
            EXPECT_EQ (editor->getRootLayer().getTransform(), AffineTransform::scale (scale).translated (0.0f, top));

            const auto background = editor->getMainLayout().getBaseColour();
            const auto isBackground = [background] (qvr_test::Pixels::RGBA p) {
                return std::abs (p.r - static_cast<int> ((background >> 16) & 0xFF)) <= 2
                    && std::abs (p.g - static_cast<int> ((background >> 8) & 0xFF)) <= 2
                    && std::abs (p.b - static_cast<int> (background & 0xFF)) <= 2;
            };
            const auto near = [] (qvr_test::Pixels::RGBA p, qvr_test::Pixels::RGBA q) {
                return std::abs (p.r - q.r) <= 3 && std::abs (p.g - q.g) <= 3 && std::abs (p.b - q.b) <= 3;
            };
            // Rows the picture covers in part are left out.
            const int bandAbove = static_cast<int> (top);
            const int bandBelow = static_cast<int> (std::ceil (top + pictureHeight));
            qvr_test::Pixels shot;
            int notBackground = 0;
            bool toolbarPlaced = false;
            const bool settled = editor_e2e::waitFor (
                [&] {
                    if (! editor_test::framesRendered (*editor, clock, 1))
                        return false;
                    x.sync();
                    shot = x.grab ({ 0, 0, kept.first, kept.second });
                    notBackground = 0;
                    for (int py = 0; py < kept.second; ++py)
                        if (py < bandAbove || py >= bandBelow)
                            for (int px = 0; px < kept.first; ++px)
                                notBackground += isBackground (shot.at (px, py)) ? 0 : 1;
                    // The toolbar at the bottom of the picture, not of the window.
                    toolbarPlaced = near (shot.at (4, bandBelow - 3), toolbar) && ! near (shot.at (4, kept.second - 3), toolbar);
                    return notBackground == 0 && toolbarPlaced;
                },
                20.0);
            qvr_test::writeScreenshot (std::string ("editor_pane_centred_in_kept_window_") + c.name + (refusedBefore ? "_refused" : "")
                                           + (theme == 1 ? "_dark" : "_light"),
                                       shot);
            EXPECT_TRUE (settled) << notBackground << " pixels above or below the picture are not its background";
            EXPECT_TRUE (toolbarPlaced) << "the picture does not lie in the middle of the window";

            // Closed again, the picture fills the window from its corner, as it opened (and the
            // next editor of the processor opens with the pane closed).
            editor->setAdvancedPaneOpen (false, false);
            waitForTheHost();
            EXPECT_FALSE (editor->isAdvancedPaneOpen());
            EXPECT_EQ (editor->getPictureOrigin(), Point<float>());
            EXPECT_EQ (editor->getRootLayer().getTransform(), AffineTransform::scale (static_cast<float> (kept.first) / 502.0f));

            wrapper.reset();
            editor.reset();
            XDestroyWindow (display, std::exchange (hostWindow, 0));
            qvr_test::dispatchPendingMessages();
        }
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorPaneCentredInAKeptWindow,
                          ::testing::Values (PaneCase { "At100", 100, 0 }, PaneCase { "At140", 140, 0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

INSTANTIATE_TEST_SUITE_P (Editor, EditorPaneInAKeptWindow,
                          ::testing::Values (PaneCase { "At100", 100, 0 }, PaneCase { "At140", 140, 0 },
                                             PaneCase { "At100ZoomedBetween", 100, 120 }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** At a host's fractional scale factor whole units of the editor make window sizes more than a
    pixel apart: a host's window a pixel short of the editor's is the size the editor takes, and
    the watch of it ends instead of asking the host again and again. */
TEST_F (EditorHostWindow, AtAFractionalHostScaleAWindowAPixelShortEndsTheWatch)
{
    open (100, true, 0, 1.2f, 1);
    const auto hostSize = hostWindowSize();
    const auto peerWindow = reinterpret_cast<Window> (wrapper->getPeer()->getNativeHandle());
    XSelectInput (display, peerWindow, PropertyChangeMask);
    XSync (display, False);

    // The host has had its time, and a window that stood still has been answered.
    waitForTheHostAndSettle();
    EXPECT_FALSE (editor->isWatchingHostWindow()) << "the watch of a window the editor cannot come closer to goes on";

    // From now on nothing asks the host again: the size hints stay as they are.
    XSync (display, False);
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
    }
    ticksFor (2000);
    XSync (display, False);
    int hintsWritten = 0;
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == PropertyNotify && event.xproperty.window == peerWindow && event.xproperty.atom == XA_WM_NORMAL_HINTS)
            ++hintsWritten;
    }
    EXPECT_EQ (hintsWritten, 0) << "the size hints are written again and again";

    // The editor fills the host's window at the host's scale: its size in the window's pixels
    // is the window's, but for the rounding of a unit.
    const auto area = wrapper->getLocalArea (editor.get(), editor->getLocalBounds().toFloat());
    EXPECT_NEAR (area.getWidth(), hostSize.first, 1.2f);
    EXPECT_NEAR (area.getHeight(), hostSize.second, 1.2f);
    EXPECT_EQ (storedScale(), 100);
}

/** A host's scale factor (the editor's transform, as a host on a high-density screen gives it)
    with a host that follows every size the editor asks for. JUCE's wrapper converts the
    editor's size into its pixels and back, each time to the smallest whole size that holds it:
    at 1.5, 401 units are 601.5 pixels, a window of 602, which hold 402 units. A size rounded so
    is the size asked for, not one the host kept. */
struct HostScaleCase
{
    const char* name;
    float scale;
};

void PrintTo (const HostScaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorAtAHostScale : public EditorHostWindow, public ::testing::WithParamInterface<HostScaleCase>
{
};

TEST_P (EditorAtAHostScale, EveryZoomStepIsTakenInOrderAndThePaneOpensAtEach)
{
    const float scale = GetParam().scale;
    hostFollows();
    open (100, true, 0, scale);
    waitForTheHostAndSettle();
    expectZoomTaken (100, false, "opened", scale);

    struct Step
    {
        bool grow;
        int percent;
    };
    const Step steps[] = { { false, 80 }, { true, 100 }, { true, 120 }, { true, 140 }, { true, 200 },
                           { false, 140 }, { false, 120 }, { false, 100 }, { false, 80 } };
    for (const auto& step : steps)
    {
        editor->handleToolbarElement (step.grow ? zoomInButton : zoomOutButton, 0);
        waitForTheHostAndSettle();
        expectZoomTaken (step.percent, false, step.grow ? "grown" : "shrunk", scale);

        editor->setAdvancedPaneOpen (true, false);
        waitForTheHostAndSettle();
        expectZoomTaken (step.percent, true, "pane opened", scale);

        editor->setAdvancedPaneOpen (false, false);
        waitForTheHostAndSettle();
        expectZoomTaken (step.percent, false, "pane closed", scale);
    }

    // Left alone, the window keeps its size: nothing asks the host for a unit more.
    const auto settled = hostWindowSize();
    ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kHostWindowWatchLimitNs / 1'000'000));
    EXPECT_EQ (hostWindowSize(), settled);
    expectZoomTaken (80, false, "left alone", scale);
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorAtAHostScale,
                          ::testing::Values (HostScaleCase { "Scale100", 1.0f }, HostScaleCase { "Scale120", 1.2f },
                                             HostScaleCase { "Scale125", 1.25f }, HostScaleCase { "Scale150", 1.5f },
                                             HostScaleCase { "Scale200", 2.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

/** A host that gives its scale factor and also doubles every size it is asked for: GTK at a
    scale of 2 around the editor's X window (suil's X11-in-GTK wrapper), the host giving GTK's 2
    (or a factor of its own) as ui:scaleFactor. The two are one scale, the size of the host's
    widgets: the host's window holds the editor at the host's factor, never at both multiplied,
    and every zoom step is taken at it. The host's window opens at twice the size asked, as
    such a host opens it. */
class EditorAtAHostScaleInADoublingHost : public EditorHostWindow, public ::testing::WithParamInterface<HostScaleCase>
{
protected:
    /** The zoom stored and shown, the host's window `windowFactor` times the smallest whole
        pixels that hold the zoom's units at `transform`, the picture filling it at
        `windowFactor` times the zoom. At a fractional transform the pixels asked, doubled and
        taken back in units round up at each step: the picture may hold three units more.
        `pixelSlack`: the host's window may be that many pixels off, where the wrapper's
        conversion of a unit passed through on the way (asked again at the same size) is what
        the host took last. */
    void expectAtTheHostsFactor (int percent, bool paneOpen, const char* what, float transform, int windowFactor, int pixelSlack = 0)
    {
        const auto units = unitsAt (percent, paneOpen);
        SCOPED_TRACE (std::string (what) + " at " + std::to_string (percent) + " %" + (paneOpen ? " with the pane" : ""));
        const float base = paneOpen ? 622.0f : 502.0f;
        const float slack = transform == std::floor (transform) ? 0.0f : 3.0f / base;
        EXPECT_EQ (storedScale(), percent);
        EXPECT_EQ (editor->getPreferences().uiScale.value, percent);
        EXPECT_NEAR (editor->getWindowScale(), static_cast<float> (windowFactor * units.first) / base, slack + 1.0e-5f);
        const auto expected = pixelsFor (units, transform, windowFactor);
        EXPECT_NEAR (hostWindowSize().first, expected.first, pixelSlack);
        EXPECT_NEAR (hostWindowSize().second, expected.second, pixelSlack);
        EXPECT_FALSE (editor->isWatchingHostWindow());
        EXPECT_FALSE (editor->isSizeKeptByHost());
    }
};

TEST_P (EditorAtAHostScaleInADoublingHost, TheHostsFactorIsTheWholeScaleAtEveryZoomStep)
{
    const float scale = GetParam().scale;
    hostFollows (2);
    open (100, true, 0, scale, 0, 2);
    waitForTheHostAndSettle();
    // The editor's own transform is the host's factor less the window's, which the picture
    // takes: the host's window holds each unit in `scale` pixels.
    const float transform = scale / 2.0f;
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, transform);
    EXPECT_FLOAT_EQ (editor->getHostScale(), scale);
    expectAtTheHostsFactor (100, false, "opened", transform, 2);

    const std::pair<bool, int> steps[] = { { true, 120 }, { true, 140 }, { true, 200 }, { false, 140 },
                                           { false, 120 }, { false, 100 }, { false, 80 } };
    for (const auto& [grow, percent] : steps)
    {
        editor->handleToolbarElement (grow ? zoomInButton : zoomOutButton, 0);
        waitForTheHostAndSettle();
        expectAtTheHostsFactor (percent, false, grow ? "grown" : "shrunk", transform, 2);

        editor->setAdvancedPaneOpen (true, false);
        waitForTheHostAndSettle();
        expectAtTheHostsFactor (percent, true, "pane opened", transform, 2);
        editor->setAdvancedPaneOpen (false, false);
        waitForTheHostAndSettle();
    }

    const auto settled = hostWindowSize();
    ticksFor (static_cast<int> (2 * LMXAudioProcessorEditor::kHostWindowWatchLimitNs / 1'000'000));
    EXPECT_EQ (hostWindowSize(), settled) << "the host's window grew on";
}

/** The same host's window opened at twice the size asked, by a host that gives what it is
    asked for (a window it remembered): the factor goes at the next answer, and the editor is at
    the host's factor alone. */
TEST_P (EditorAtAHostScaleInADoublingHost, AWindowOpenedAtTwiceTheSizeByAHostThatGivesWhatItIsAskedLeavesTheHostsFactor)
{
    const float scale = GetParam().scale;
    hostFollows();
    open (100, true, 0, scale, 0, 2);
    waitForTheHostAndSettle();
    waitForTheHostAndSettle();
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, scale);
    const int slack = scale == std::floor (scale) ? 0 : 1;
    expectAtTheHostsFactor (100, false, "opened", scale, 1, slack);

    editor->handleToolbarElement (zoomInButton, 0);
    waitForTheHostAndSettle();
    expectAtTheHostsFactor (120, false, "grown", scale, 1, slack);
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorAtAHostScaleInADoublingHost,
                          ::testing::Values (HostScaleCase { "Scale150", 1.5f }, HostScaleCase { "Scale200", 2.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
