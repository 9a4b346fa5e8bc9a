// The editor's OpenGL frames in a real window under Xvfb, with JUCE's own render thread: what
// the first frames draw, the backgrounds against a software painting of the same layout, the
// GL state a frame leaves, premultiplied composition of a translucent layer, sketches only
// outside modals and never in the first frame, the background image painted only when needed,
// the render ring's lifetime, and the GPU load as a running mean.

#include "EditorPictureSupport.h"

#include "gui/sketches/QVRGRHistory.h"
#include "gui/sketches/QVRLevelMeter.h"
#include "gui/toolkit/LMXColourIds.h"
#include "gui/toolkit/LMXLayoutComponent.h"
#include "product/LMXParameterInfo.h"

#include "plugin/ProcessorTestSupport.h"
#include "support/Screenshot.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

namespace
{
using namespace juce;

/** A clock that moves only when told. The render thread has a time of its own, moved only by
    the test's render tasks, so a frame lasts exactly what its task added, however often the
    frame reads the time; the message thread's time runs far ahead of it, so every tick finds the
    last frame long begun. Timers armed on it never fire; the test runs the frame tick itself. */
class FrameClock final : public LMXClock
{
public:
    int64_t nowNs() const noexcept override
    {
        if (std::this_thread::get_id() == renderThread.load())
            return renderNow.load();
        return now.load();
    }

    void armTimer (LMXTimer&, int) override {}
    void disarmTimer (LMXTimer&) noexcept override {}

    void advanceMs (int ms) { now.fetch_add (static_cast<int64_t> (ms) * 1'000'000); }

    std::atomic<int64_t> now { 1'000'000'000'000 };
    std::atomic<int64_t> renderNow { 0 };
    /** Set by a task on the render thread. */
    std::atomic<std::thread::id> renderThread {};
};

class EditorRender : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        qvr_test::JuceGuiTest::SetUp();
        if (IsSkipped())
            return;
        editor_test::storePreferences (editor_test::testPreferences());
        processor = std::make_unique<LMXAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        qvr_test::dispatchPendingMessages();
    }

    /** The editor in a window of its own at the screen's top-left corner. */
    LMXAudioProcessorEditor& showEditor()
    {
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

    struct FrameCounts
    {
        int64_t sketch = 0, drawn = 0;
    };

    /** The sketch frames and the frames drawn, read between two frames: a frame counts its
        sketch before itself, so read during a frame the two can stand equal. */
    FrameCounts countsBetweenFrames()
    {
        FrameCounts counts;
        const bool read = qvr_test::waitUntil (
            [&] {
                const auto begun = editor->getBegunFrameCount();
                if (editor->getLastFinishedFrame() != begun)
                    return false;
                counts = { editor->getSketchFrameCount(), editor->getRenderedFrameCount() };
                return editor->getBegunFrameCount() == begun && editor->getLastFinishedFrame() == begun;
            },
            10.0);
        EXPECT_TRUE (read) << "the render thread never rested between frames";
        return counts;
    }

    /** Prepares the processor as a host does and plays blocks of a sine wave through it, so
        the meters have something to show. */
    void prepareAndPlay (int blocks)
    {
        if (! prepared)
        {
            processor->setPlayConfigDetails (2, 2, 48000.0, 512);
            processor->prepareToPlay (48000.0, 512);
            prepared = true;
        }
        AudioBuffer<float> buffer (2, 512);
        MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto v = static_cast<float> (amplitude * std::sin (phase));
                phase += 2.0 * MathConstants<double>::pi * 330.0 / 48000.0;
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            processor->processBlock (buffer, midi);
        }
    }

    /** What the screen shows of the editor once its picture is complete. */
    qvr_test::Pixels grab() { return editor_test::stillPicture (*editor, clock, x); }

    /** What the screen shows of an editor whose meters still move: frames are drawn until two
        grabs in a row agree (a frame counts as rendered before the software rasteriser's copy
        reaches the window through the GL thread's own connection). Only for checks that hold
        in any of its frames. */
    qvr_test::Pixels latestPicture()
    {
        const auto area = editor->getScreenBounds();
        const editor_e2e::ScreenRect rect { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
        qvr_test::Pixels last;
        qvr_test::Pixels shot;
        qvr_test::waitUntil (
            [&] {
                if (! framesRendered (1))
                    return false;
                x.sync();
                last = std::exchange (shot, x.grab (rect));
                return last.width == shot.width && last.height == shot.height && last.rgba == shot.rgba;
            },
            20.0);
        return shot;
    }

    /** Runs a task on the render thread at the start of the next frame, and that frame. */
    bool onRenderThread (std::function<void()> task)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        processor->renderFIFO.push ([task = std::move (task), done] (LMXAudioProcessorEditor*) {
            task();
            done->store (true);
        });
        return qvr_test::waitUntil (
            [&] {
                clock.advanceMs (16);
                editor->timerCallback();
                return done->load();
            },
            20.0);
    }

    FrameClock clock;
    bool prepared = false;
    double phase = 0.0;
    /** Of the sine `prepareAndPlay` plays. */
    double amplitude = 0.7;
    editor_e2e::XDriver x;
    std::unique_ptr<LMXAudioProcessor> processor;
    std::unique_ptr<LMXAudioProcessorEditor> editor;
};

bool near (const qvr_test::Pixels::RGBA& a, const qvr_test::Pixels::RGBA& b, int tolerance)
{
    return std::abs (a.r - b.r) <= tolerance && std::abs (a.g - b.g) <= tolerance && std::abs (a.b - b.b) <= tolerance;
}

/** The editor's two background layers painted by JUCE in software, as the render thread paints
    them into its image: the advanced pane's, then the main area's. */
qvr_test::Pixels softwareBackground (int width, int height, int32_t theme)
{
    LMXLayoutComponent advanced (LMXLanguage::English, theme, 1);
    LMXLayoutComponent main (LMXLanguage::English, theme, 0);
    Image image (Image::ARGB, width, height, true, SoftwareImageType());
    for (auto* layout : { &advanced, &main })
    {
        layout->setBounds (0, 0, 622, 346);
        Graphics g (image);
        layout->paintEntireComponent (g, true);
    }

    qvr_test::Pixels p;
    p.width = width;
    p.height = height;
    p.rgba.resize (static_cast<size_t> (width * height * 4));
    const Image::BitmapData data (image, Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            auto* d = &p.rgba[static_cast<size_t> ((y * width + x) * 4)];
            d[0] = c.getRed();
            d[1] = c.getGreen();
            d[2] = c.getBlue();
            d[3] = 255;
        }
    return p;
}

/** Where painter-drawn components (and the meters) cover the background, in editor pixels,
    grown by two pixels for their smoothed edges. */
std::vector<Rectangle<int>> coveredAreas (Component& editor)
{
    std::vector<Rectangle<int>> areas;
    std::function<void (Component&)> walk = [&] (Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (auto* painted = dynamic_cast<LMXSkiaComponent*> (child); painted != nullptr && painted->scaffold->painter.load() != nullptr)
                areas.push_back (editor.getLocalArea (child, child->getLocalBounds()).expanded (2));
            walk (*child);
        }
    };
    walk (editor);
    for (const auto& [id, sketch] : kSketchNames)
        areas.push_back (Rectangle<float> (sketch.area.x, sketch.area.y, sketch.area.width, sketch.area.height).toNearestInt().expanded (2));
    return areas;
}

//==============================================================================
TEST (EditorGLVersion, ThreePointTwoOrNewerDraws)
{
    struct Case
    {
        int major, minor;
        bool supported;
    };
    const Case cases[] = { { 2, 1, false }, { 3, 0, false }, { 3, 1, false }, { 3, 2, true },
                           { 3, 3, true },  { 4, 0, true },  { 4, 6, true },  { 0, 0, false } };
    for (const auto& c : cases)
        EXPECT_EQ (LMXAudioProcessorEditor::isSupportedGLVersion (c.major, c.minor), c.supported) << c.major << "." << c.minor;
}

TEST_F (EditorRender, AFrameDrawsTheBackgroundsEverywhereNoComponentCovers)
{
    auto& e = showEditor();
    ASSERT_EQ (e.getGLState(), 2);
    const auto [major, minor] = e.getGLVersion();
    EXPECT_TRUE (LMXAudioProcessorEditor::isSupportedGLVersion (major, minor)) << major << "." << minor;

    ASSERT_TRUE (framesRendered (3));
    const auto shot = grab();
    qvr_test::writeScreenshot ("editor_frame_light_pane_closed_100", shot);
    ASSERT_EQ (shot.width, 502);
    ASSERT_EQ (shot.height, 346);

    const auto reference = softwareBackground (502, 346, 0);
    const auto covered = coveredAreas (e);
    int compared = 0, matching = 0, grey = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const auto s = shot.at (x, y);
            grey += near (s, { 51, 51, 51, 255 }, 1) ? 1 : 0;
            if (std::any_of (covered.begin(), covered.end(), [x, y] (const Rectangle<int>& r) { return r.contains (x, y); }))
                continue;
            ++compared;
            matching += near (s, reference.at (x, y), 6) ? 1 : 0;
        }

    EXPECT_GT (compared, 5000) << "enough of the background is uncovered to compare";
    EXPECT_GE (matching, compared * 99 / 100) << "background pixels that match the software painting";
    EXPECT_EQ (grey, 0) << "the grey clear shows nowhere: backgrounds cover the whole window";

    // The controls are drawn over the background: the frequency slider's handle differs.
    const auto& freq = kParameterInfoTable.at (2).bounds;
    int differing = 0;
    for (int y = static_cast<int> (freq.y); y < static_cast<int> (freq.y + freq.height); ++y)
        for (int x = static_cast<int> (freq.x); x < static_cast<int> (freq.x + freq.width); ++x)
            differing += near (shot.at (x, y), reference.at (x, y), 6) ? 0 : 1;
    EXPECT_GT (differing, 200);
}

TEST_F (EditorRender, AFrameLeavesTheClearColourAndTheUsualBlending)
{
    showEditor();
    std::array<float, 4> clear {};
    GLint source = 0, destination = 0;
    GLboolean blend = gl::GL_FALSE;
    ASSERT_TRUE (onRenderThread ([&] {
        using namespace ::juce::gl;
        glGetFloatv (GL_COLOR_CLEAR_VALUE, clear.data());
        glGetIntegerv (GL_BLEND_SRC_RGB, &source);
        glGetIntegerv (GL_BLEND_DST_RGB, &destination);
        blend = glIsEnabled (GL_BLEND);
    }));

    EXPECT_FLOAT_EQ (clear[0], 0.2f);
    EXPECT_FLOAT_EQ (clear[1], 0.2f);
    EXPECT_FLOAT_EQ (clear[2], 0.2f);
    EXPECT_FLOAT_EQ (clear[3], 1.0f);
    EXPECT_EQ (blend, gl::GL_TRUE);
    EXPECT_EQ (source, static_cast<GLint> (gl::GL_SRC_ALPHA));
    EXPECT_EQ (destination, static_cast<GLint> (gl::GL_ONE_MINUS_SRC_ALPHA));
}

TEST_F (EditorRender, ATranslucentLayerIsComposedAsPremultipliedColour)
{
    auto& e = showEditor();
    ASSERT_TRUE (framesRendered (3));
    const auto before = grab();

    // The modal viewer's backdrop: one colour at a known alpha over everything.
    auto& viewer = e.getModalViewer();
    viewer.present (nullptr, {}, false);
    ASSERT_TRUE (framesRendered (4));
    const auto after = grab();
    qvr_test::writeScreenshot ("editor_frame_modal_backdrop", after);

    const float alpha = std::round (viewer.painter->backdropAlpha.load() * 255.0f) / 255.0f;
    const auto colour = viewer.scaffold->findColour (modalBackdropColourId);
    const int cr = static_cast<int> ((colour >> 16) & 0xff), cg = static_cast<int> ((colour >> 8) & 0xff),
              cb = static_cast<int> (colour & 0xff);

    // Where nothing else moved (the background of the "Master Mix" row and of the output
    // area), the result is colour x alpha + below x (1 - alpha).
    for (const auto& [x, y] : std::vector<std::pair<int, int>> { { 20, 250 }, { 420, 280 }, { 300, 60 } })
    {
        const auto b = before.at (x, y);
        const auto a = after.at (x, y);
        const auto expect = [alpha] (int c, int below) { return static_cast<int> (std::lround (c * alpha + below * (1.0f - alpha))); };
        EXPECT_NEAR (a.r, expect (cr, b.r), 3) << x << ", " << y;
        EXPECT_NEAR (a.g, expect (cg, b.g), 3) << x << ", " << y;
        EXPECT_NEAR (a.b, expect (cb, b.b), 3) << x << ", " << y;
    }
}

TEST_F (EditorRender, TheBackgroundImageIsPaintedOnlyWhenSomethingChanged)
{
    auto& e = showEditor();
    ASSERT_TRUE (framesRendered (2));
    const auto paints = e.getLayoutPaintCount();
    ASSERT_GE (paints, 1);

    ASSERT_TRUE (framesRendered (5));
    EXPECT_EQ (e.getLayoutPaintCount(), paints) << "quiet frames copy the image";

    // A new size (the pane opens) paints it once more.
    e.setAdvancedPaneOpen (true, false);
    ASSERT_TRUE (framesRendered (5));
    EXPECT_EQ (e.getLayoutPaintCount(), paints + 1);
    const auto shot = grab();
    EXPECT_EQ (shot.width, 622);
    qvr_test::writeScreenshot ("editor_frame_light_pane_open_100", shot);
}

TEST_F (EditorRender, NoSketchIsDrawnInTheFirstFrameOrUnderAModal)
{
    auto& e = showEditor();
    ASSERT_TRUE (framesRendered (3));
    const auto counts = countsBetweenFrames();
    EXPECT_LT (counts.sketch, counts.drawn) << "the first frame draws no sketch";

    e.getModalViewer().present (nullptr, {}, false);
    ASSERT_TRUE (framesRendered (2));
    const auto sketchFrames = e.getSketchFrameCount();
    ASSERT_TRUE (framesRendered (4));
    EXPECT_EQ (e.getSketchFrameCount(), sketchFrames);

    e.getModalViewer().close();
    ASSERT_TRUE (framesRendered (4));
    EXPECT_GT (e.getSketchFrameCount(), sketchFrames);
}

TEST_F (EditorRender, TheGpuLoadIsTheRunningMeanOfTheFrameTimes)
{
    auto& e = showEditor();
    auto usage = processor->gpuUsage;

    // Measuring starts from a restart; the frame that switches it on is not measured.
    ASSERT_TRUE (onRenderThread ([&] {
        clock.renderThread.store (std::this_thread::get_id());
        usage->load.store (-1.0f);
        usage->enabled.store (true);
    }));

    // Frames that last 2, 4 and 9 ms: 12, 24 and 54 % of a 60 Hz frame (ms x 60 x 0.1). Any
    // other frame the ticks cause lasts 0 ms and counts as 0 %.
    for (const int64_t ms : { 2, 4, 9 })
        ASSERT_TRUE (onRenderThread ([&, ms] { clock.renderNow.fetch_add (ms * 1'000'000); }));

    int64_t count = 0;
    float load = 0.0f;
    ASSERT_TRUE (onRenderThread ([&] {
        count = usage->count;
        load = usage->load.load();
        usage->enabled.store (false);
    }));
    ASSERT_GE (count, 3);
    EXPECT_NEAR (load, (12.0 + 24.0 + 54.0) / static_cast<double> (count), 1e-4) << count << " frames";
    juce::ignoreUnused (e);
}

TEST_F (EditorRender, ClosingTheEditorWhileFramesRunLeavesTheRingsClosed)
{
    // The render thread reopens the render ring at the start of every frame. Closed before the
    // render thread stops, a last frame could open it again, and the audio thread would queue
    // work for an editor that no longer exists.
    for (int round = 0; round < 10; ++round)
    {
        showEditor();
        editor->getOpenGLContext().setContinuousRepainting (true);
        ASSERT_TRUE (framesRendered (2));
        editor.reset();
        EXPECT_FALSE (processor->renderFIFO.isOpen()) << "round " << round;
        EXPECT_FALSE (processor->timerFIFO.isOpen()) << "round " << round;
        EXPECT_FALSE (processor->renderFIFO.push ([] (LMXAudioProcessorEditor*) {})) << "round " << round;
    }
}

//==============================================================================
/** The editor draws only when its picture changes: ticks on the test's clock, each frame the
    editor asks for waited for, so that what the render thread reports is known to the next
    tick. */
class EditorFrameDemand : public EditorRender
{
protected:
    /** One tick; true when it asked for a frame (see editor_test::tickAndDraw). */
    bool tickAndDraw() { return editor_test::tickAndDraw (*editor, clock); }

    /** Ticks until the editor is still; the frames asked for on the way, or -1 (see
        editor_test::framesUntilStill). */
    int framesUntilStill (int limit = 900) { return editor_test::framesUntilStill (*editor, clock, limit); }

    LMXControl& control (uint32_t index) { return *editor->getControls()[index]; }

    /** Ticks, each after a block played, until 60 ticks in a row asked for no frame, and a tick
        after every frame asked for has ended (editor_test::requestedFramesEnded) asks for none
        either; the frames asked for on the way, or -1 when the editor still asked after 1200
        ticks. */
    int framesUntilStillWhilePlaying()
    {
        int asked = 0, quiet = 0;
        for (int ticks = 0; ticks < 1200; ++ticks)
        {
            prepareAndPlay (1);
            if (tickAndDraw())
            {
                ++asked;
                quiet = 0;
            }
            else if (++quiet == 60)
            {
                EXPECT_TRUE (editor_test::requestedFramesEnded (*editor)) << "a frame never finished";
                prepareAndPlay (1);
                if (! tickAndDraw())
                    return asked;
                ++asked;
                quiet = 0;
            }
        }
        return -1;
    }

    /** What the host reports of its transport, once a test gives it to the processor (the
        processor goes before it). */
    plugin_test::TestPlayHead playHead;

    /** The sketch elements that say they still move, for a failure's message. */
    std::string movingElements()
    {
        std::string names;
        const std::lock_guard<std::recursive_mutex> lock (editor->getSketchHost().getMutex());
        if (auto* sketch = editor->getSketchHost().getSketch())
        {
            if (sketch->isEasing())
                names += " easing";
            for (const auto& element : sketch->getVisibleElements())
                if (element->isMoving())
                {
                    names += " element " + std::to_string (element->getIdentifier()) + (element->drewLastFrame ? " (drew)" : "");
                    if (const auto* history = dynamic_cast<const QVRGRHistory*> (element.get()))
                    {
                        const auto& points = history->getScreenPoints();
                        float low = 1.0e9f, high = -1.0e9f;
                        for (size_t i = 1; i < points.size(); i += 2)
                        {
                            low = std::min (low, points[i]);
                            high = std::max (high, points[i]);
                        }
                        names += " [trace y " + std::to_string (low) + " .. " + std::to_string (high) + " of " + std::to_string (points.size() / 2)
                                 + " points, smoother " + std::to_string (history->getSmoother().value) + " -> "
                                 + std::to_string (history->getSmoother().target) + "]";
                    }
                    if (const auto* meter = dynamic_cast<const QVRLevelMeter*> (element.get()))
                        names += " [value " + std::to_string (meter->value) + " shown " + std::to_string (meter->displayValue) + " level "
                                 + std::to_string (meter->level) + " drawn " + std::to_string (meter->drawnLevel) + " clip "
                                 + std::to_string (meter->clipAmount) + " opacity " + std::to_string (meter->opacity) + "/"
                                 + std::to_string (meter->targetOpacity) + "]";
                }
        }
        return names.empty() ? std::string (": nothing in the sketch moves") : ": moving" + names;
    }
};

TEST_F (EditorFrameDemand, AStillEditorDrawsNoFramesOnceItsPictureSettled)
{
    auto& e = showEditor();
    ASSERT_GE (framesUntilStill(), 0) << "the editor never came to rest";

    const auto requests = e.getRepaintRequestCount();
    const auto drawn = e.getRenderedFrameCount();
    for (int i = 0; i < 120; ++i)
        tickAndDraw();
    EXPECT_EQ (e.getRepaintRequestCount(), requests);
    EXPECT_EQ (e.getRenderedFrameCount(), drawn);
}

TEST_F (EditorFrameDemand, EachKindOfChangeDrawsFramesUntilItsPictureSettles)
{
    auto& e = showEditor();

    // The window takes the input focus before the focus rows, as a user's first click gives it.
    // JUCE answers the server's focus event by focusing the editor; that event, handled on the
    // message loop whenever the connection next wakes it, otherwise took the focus from the
    // control between its two rows, and the row that takes it away had nothing to take.
    ASSERT_TRUE (editor_test::focusTheWindow (e, clock)) << "JUCE never handled the window's focus";
    ASSERT_GE (framesUntilStill(), 0);

    struct Change
    {
        const char* what;
        std::function<void()> make;
        /** The first frame is JUCE's: a resize hands the new list over at once and the OpenGL
            context asks for its frame itself, on the render thread's time, so the editor's
            ticks may have nothing left to ask for. */
        bool contextDraws = false;
    };
    // The pointer over a control, as JUCE reports it (the hover look needs the hover marks the
    // test preferences switch on).
    const auto pointer = [&] (Component& c) {
        const auto at = c.getLocalBounds().getCentre().toFloat();
        const auto now = Time (static_cast<int64_t> (clock.nowMs()));
        return MouseEvent (Desktop::getInstance().getMainMouseSource(), at, ModifierKeys(), MouseInputSource::defaultPressure,
                           MouseInputSource::defaultOrientation, MouseInputSource::defaultRotation,
                           MouseInputSource::defaultTiltX, MouseInputSource::defaultTiltY, &c, &c, now, at, now, 0, false);
    };

    const std::vector<Change> changes {
        { "host automation", [&] { processor->parameters[2]->setValueNotifyingHost (0.8f); } },
        { "the pointer entering a control (its hover look)", [&] { control (4).mouseEnter (pointer (control (4))); } },
        { "the pointer leaving it", [&] { control (4).mouseExit (pointer (control (4))); } },
        { "a modal view over the editor (the preset browser)",
          [&] { e.openModal (LMXAudioProcessorEditor::LMXModalState::presetBrowser, {}); } },
        { "the modal view closing", [&] { e.popModal(); } },
        { "a value set by the user", [&] { control (3).setDisplayedValue (3, 0.25f); } },
        { "keyboard focus (the focus ring)", [&] { control (2).grabKeyboardFocus(); } },
        { "the focus leaving", [&] { control (2).giveAwayKeyboardFocus(); } },
        { "dark theme", [&] { e.setDarkMode (1); } },
        { "light theme", [&] { e.setDarkMode (0); } },
        { "the advanced pane", [&] { e.setAdvancedPaneOpen (true, false); } },
        { "window scale", [&] { e.setWindowScale (120.0f); }, true },
        { "a repaint asked for from outside", [&] { e.requestFrame(); } },
        { "a render task from the processor", [&] { processor->renderFIFO.push ([] (LMXAudioProcessorEditor*) {}); } },
        { "a new OpenGL context", [&] {
             e.getOpenGLContext().detach();
             e.getOpenGLContext().attachTo (e);
             // The render thread makes the new context on its own time; the change is made once
             // it has (work queued for that thread runs after the context is set up).
             auto created = std::make_shared<std::atomic<bool>> (false);
             e.getOpenGLContext().executeOnGLThread ([created] (juce::OpenGLContext&) { created->store (true); }, false);
             ASSERT_TRUE (qvr_test::waitUntil ([&] { return created->load(); }, 20.0)) << "no context was made";
         } },
    };

    for (const auto& change : changes)
    {
        const auto drawn = e.getRenderedFrameCount();
        change.make();
        if (change.contextDraws)
        {
            EXPECT_TRUE (qvr_test::waitUntil ([&] { return e.getRenderedFrameCount() > drawn; }, 10.0)) << change.what << ": no frame";
            EXPECT_GE (framesUntilStill(), 0) << change.what << ": the frames never stopped";
            continue;
        }
        const auto asked = framesUntilStill();
        EXPECT_GE (asked, 1) << change.what << ": no frame";
        EXPECT_GT (e.getRenderedFrameCount(), drawn) << change.what;
    }
}

TEST_F (EditorFrameDemand, AStandingTransportTheHostRepeatsInEveryBlockDrawsNoFrames)
{
    // Hosts report their transport in every block, stopped or not (an LV2 host's last time
    // position holds until it sends another). Silence, so that only the transport could ask.
    playHead.position.setIsPlaying (false);
    playHead.position.setBpm (120.0);
    playHead.position.setPpqPosition (8.0);
    processor->setPlayHead (&playHead);
    amplitude = 0.0;

    auto& e = showEditor();
    EXPECT_GE (framesUntilStillWhilePlaying(), 0) << "the standing transport kept asking for frames" << movingElements();

    const auto drawn = e.getRenderedFrameCount();
    for (int i = 0; i < 120; ++i)
    {
        prepareAndPlay (2);
        tickAndDraw();
    }
    EXPECT_EQ (e.getRenderedFrameCount(), drawn);

    // What the sketch is told of still reaches it, and the editor rests again afterwards.
    playHead.position.setBpm (140.0);
    EXPECT_GE (framesUntilStillWhilePlaying(), 1) << "a new tempo drew no frame";
    playHead.position.setPpqPosition (12.0);
    EXPECT_GE (framesUntilStillWhilePlaying(), 1) << "a new position drew no frame";
}

TEST_F (EditorFrameDemand, MetersWithASteadySignalDrawWhileTheyMoveAndStopOnceStill)
{
    auto& e = showEditor();
    ASSERT_GE (framesUntilStill(), 0);

    // A steady sine, one block of it before every tick: the meters rise to its level, then
    // the same data keeps arriving and nothing on screen moves.
    int asked = 0, quiet = 0, ticks = 0;
    for (; ticks < 1200 && quiet < 60; ++ticks)
    {
        prepareAndPlay (1);
        if (tickAndDraw())
        {
            ++asked;
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    EXPECT_GE (asked, 5) << "the meters rising drew frames";
    EXPECT_EQ (quiet, 60) << "the meters never came to rest under a steady signal (" << ticks << " ticks)" << movingElements();

    // The signal drops by 20 dB and stays there: the meters fall, drawing again, and come to
    // rest at the new level.
    amplitude = 0.07;
    asked = 0;
    quiet = 0;
    for (ticks = 0; ticks < 1200 && quiet < 60; ++ticks)
    {
        prepareAndPlay (1);
        if (tickAndDraw())
        {
            ++asked;
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    EXPECT_GE (asked, 5) << "the meters falling drew frames";
    EXPECT_EQ (quiet, 60) << "the meters never came to rest at the lower level" << movingElements();
    juce::ignoreUnused (e);
}
} // namespace

namespace
{
/** The picture at half its size, each pixel the mean of a 2 x 2 block. */
qvr_test::Pixels halved (const qvr_test::Pixels& p)
{
    qvr_test::Pixels out;
    out.width = p.width / 2;
    out.height = p.height / 2;
    out.rgba.resize (static_cast<size_t> (out.width * out.height * 4));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const qvr_test::Pixels::RGBA c[] = { p.at (2 * x, 2 * y), p.at (2 * x + 1, 2 * y), p.at (2 * x, 2 * y + 1),
                                                 p.at (2 * x + 1, 2 * y + 1) };
            auto* o = &out.rgba[static_cast<size_t> ((y * out.width + x) * 4)];
            o[0] = static_cast<uint8_t> ((c[0].r + c[1].r + c[2].r + c[3].r + 2) / 4);
            o[1] = static_cast<uint8_t> ((c[0].g + c[1].g + c[2].g + c[3].g + 2) / 4);
            o[2] = static_cast<uint8_t> ((c[0].b + c[1].b + c[2].b + c[3].b + 2) / 4);
            o[3] = 255;
        }
    return out;
}

TEST_F (EditorRender, TheWindowScaleChangedWhileFramesRunReachesTheCompositor)
{
    // The message thread changes the scale while the render thread draws; only the atomic
    // scale crosses over, and each frame hands it to the compositor (ThreadSanitizer sees any
    // other write). A frame that missed it would draw the controls at the old scale.
    showEditor();
    const auto atOne = grab();
    ASSERT_EQ (atOne.width, 502);

    for (const float scale : { 2.0f, 1.0f, 1.5f, 2.0f, 1.0f, 2.0f })
    {
        editor->applyWindowScale (false, scale);
        ASSERT_TRUE (framesRendered (1)) << scale;
    }
    const auto atTwo = grab();
    qvr_test::writeScreenshot ("editor_frame_after_scale_changes_200", atTwo);
    ASSERT_EQ (atTwo.width, 1004);
    ASSERT_EQ (atTwo.height, 692);

    // Text and edges are rasterised at each size on their own, so the halved picture is close
    // to the one at 100 %, not equal; controls drawn at the wrong scale would be far off.
    const auto half = halved (atTwo);
    EXPECT_LT (editor_e2e::meanDifference (atOne, half, { 0, 0, 502, 346 }), 5.0);
    for (const auto& record : kParameterInfoTable)
    {
        const auto& b = record.bounds;
        const editor_e2e::ScreenRect area { static_cast<int> (b.x), static_cast<int> (b.y), static_cast<int> (b.width),
                                            static_cast<int> (b.height) };
        if (area.width <= 0 || area.height <= 0 || area.x + area.width > 502 || area.y + area.height > 346)
            continue;
        EXPECT_LT (editor_e2e::meanDifference (atOne, half, area), 12.0) << record.index;
    }
}

//==============================================================================
struct LookCase
{
    int theme;
    int scale;
    bool paneOpen;
};

class EditorLooks : public EditorRender, public ::testing::WithParamInterface<LookCase>
{
};

/** Mean brightness of a picture, 0 to 255. */
double meanBrightness (const qvr_test::Pixels& p)
{
    double sum = 0.0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const auto c = p.at (x, y);
            sum += (c.r + c.g + c.b) / 3.0;
        }
    return sum / std::max (1, p.width * p.height);
}

TEST_P (EditorLooks, TheWholeEditorInEachThemeSizeAndPaneState)
{
    const auto c = GetParam();
    auto prefs = editor_test::testPreferences();
    prefs.darkMode = c.theme;
    prefs.uiScale = c.scale;
    prefs.alwaysOpenAdvPane = c.paneOpen ? 1 : 0;
    editor_test::storePreferences (prefs);
    processor->pluginState.getXml().removeAttribute ("AdvancedPaneOpen");
    processor->pluginState.getXml().removeAttribute ("AdvancedPaneIsOpen");

    // The pointer rests outside the editor, so no control shows the hover highlight.
    x.moveTo (1279, 1023);
    x.sync();
    prepareAndPlay (1);
    auto& e = showEditor();
    // Meter data for a few frames, so the meters and the history show a signal.
    for (int i = 0; i < 12; ++i)
    {
        prepareAndPlay (2);
        ASSERT_TRUE (framesRendered (1));
    }
    ASSERT_TRUE (e.getSketchHost().hasSketch());
    const auto shot = latestPicture();
    const std::string name = std::string ("editor_") + (c.theme == 1 ? "dark" : "light") + (c.paneOpen ? "_pane_open_" : "_pane_closed_")
                           + std::to_string (c.scale);
    qvr_test::writeScreenshot (name, shot);

    const int base = c.paneOpen ? 622 : 502;
    EXPECT_EQ (shot.width, base * c.scale / 100);
    EXPECT_EQ (shot.height, 346 * c.scale / 100);
    if (c.theme == 1)
        EXPECT_LT (meanBrightness (shot), 110.0) << name;
    else
        EXPECT_GT (meanBrightness (shot), 150.0) << name;
    juce::ignoreUnused (e);
}

INSTANTIATE_TEST_SUITE_P (Editor, EditorLooks,
                          ::testing::Values (LookCase { 0, 100, false }, LookCase { 0, 100, true }, LookCase { 0, 200, false },
                                             LookCase { 0, 200, true }, LookCase { 1, 100, false }, LookCase { 1, 100, true },
                                             LookCase { 1, 200, false }, LookCase { 1, 200, true }));
} // namespace
