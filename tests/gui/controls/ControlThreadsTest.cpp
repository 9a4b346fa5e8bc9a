// The controls and their painters on two threads, as in the editor: the message thread changes
// values, looks and text and runs the controls' updates while a render thread paints the
// painters and advances their animations. Meant for ThreadSanitizer; without it the test only
// checks that both sides ran to the end.
#include "ControlTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "gui/controls/LMXIndexedControl.h"
#include "gui/controls/LMXNumberControl.h"
#include "gui/controls/LMXSketchControl.h"
#include "gui/controls/LMXSlider.h"
#include "gui/controls/LMXToggle.h"
#include "platform/skia/SkiaTestSupport.h"

using namespace juce;

namespace
{
    // An empty fixture that gives these tests a suite name of their own; parameters come from the
    // base class.
    class ControlThreads : public qvr_test::ControlTest
    {
    };
}

// The test body plays the message thread and a std::thread plays the renderer. The renderer uses
// the painters and no control, so a change has to reach it through state that control and painter
// share.
TEST_F (ControlThreads, PaintingRunsAlongsideEveryChangeTheMessageThreadMakes)
{
    std::vector<std::unique_ptr<LMXControl>> controls;
    controls.push_back (std::make_unique<LMXSlider> (&parameter (2), 2, 0, 43));
    controls.push_back (std::make_unique<LMXSlider> (&parameter (5), 5, 0, 33));
    controls.push_back (std::make_unique<LMXNumberControl> (&parameter (11), 11));
    controls.push_back (std::make_unique<LMXToggle> (&parameter (1), 1, kParameterInfoTable[1].valueRects));
    controls.push_back (std::make_unique<LMXIndexedControl> (&parameter (0), 0));

    std::vector<std::shared_ptr<LMXControl::Painter>> painters;
    for (auto& control : controls)
        painters.push_back (control->getPainter());

    constexpr int kFrames = 300;
    std::atomic<int> painted { 0 };
    std::atomic<bool> stop { false };

    std::thread render ([&] {
        skia_test::Raster raster (500, 250);
        for (int frame = 0; frame < kFrames && ! stop.load(); ++frame)
        {
            for (auto& painter : painters)
            {
                painter->paint (raster.canvas());
                painter->advanceAnimations();
            }
            // Stored after all painters have had their turn, so 300 means 300 complete frames.
            // Reaching it also ends the loop below.
            painted.store (frame + 1);
        }
    });

    // Changes go on for as long as frames are being painted. The 30 seconds bound a slow run,
    // which then fails on the frame count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    int step = 0;
    while (painted.load() < kFrames && std::chrono::steady_clock::now() < deadline)
    {
        for (std::size_t i = 0; i < controls.size(); ++i)
        {
            auto& control = *controls[i];
            const auto index = control.getParameterIndex();
            // Spreads the values over 0 to 1 in hundredths: step 0 gives the first three controls
            // 0.00, 0.13 and 0.26, and step 15 gives the first one 105 % 101 = 4, so 0.04.
            const auto n = static_cast<float> ((step * 7 + static_cast<int> (i) * 13) % 101) / 100.0f;
            parameter (index).setValue (n);
            control.setDisplayedValue (index, parameter (index).getValue());
            control.setLanguage ({ LMXLanguage::English, step % 2 }, 1);
            control.setLocked (step % 3 == 0);
            control.setDimmed (step % 5 == 0);
            // Parameter 0 uses entry 1, so no control is marked under its own index. With periods
            // of 2, 3, 5 and 4 steps, the looks combine differently for 60 rounds.
            control.blockedBy[index == 0 ? 1 : 0] = step % 4 == 0;
            control.updateInactiveState();
            control.update (true);
        }
        ++step;
    }

    // The thread holds references to these locals, so it has to be joined before they go;
    // destroying an unjoined std::thread would end the program. The flag makes it leave before its
    // next frame if the deadline came first.
    stop.store (true);
    render.join();
    EXPECT_EQ (painted.load(), kFrames);
    EXPECT_GT (step, 0);
}

// A sketch sets its control's painter state from the render thread, where it draws, while the
// message thread hit-tests the control: the flag, the radius and the rotation are shared.
TEST_F (ControlThreads, TheSketchSetsItsControlsLookWhileTheMessageThreadHitTestsIt)
{
    auto record = kParameterInfoTable[2];
    record.controlKind = kControlSketch;
    // Declared before the control that is given its address, so it is destroyed after it.
    Component sketchHost;
    LMXSketchControl control (&parameter (2), record, &sketchHost);
    control.setBounds (0, 0, 100, 60);
    auto painter = control.getPainter();
    auto& sketchPainter = control.getControlPainter();
    sketchPainter.hitBounds.store ({ 0, 0, 100, 60 });
    sketchPainter.paintBounds.store ({ 10, 10, 80, 40 });
    control.update (true);

    constexpr int kFrames = 300;
    std::atomic<int> painted { 0 };
    std::atomic<bool> stop { false };
    std::thread render ([&] {
        skia_test::Raster raster (100, 60);
        for (int frame = 0; frame < kFrames && ! stop.load(); ++frame)
        {
            // Periods of 3, 7 and 5 frames keep the three values from changing in step.
            sketchPainter.hidden = frame % 3 == 0;
            sketchPainter.cornerRadius = static_cast<float> (frame % 7);
            sketchPainter.rotation = static_cast<float> (frame % 5) * 0.1f;
            painter->paint (raster.canvas());
            painter->advanceAnimations();
            painted.store (frame + 1);
        }
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    int tests = 0;
    while (painted.load() < kFrames && std::chrono::steady_clock::now() < deadline)
    {
        // The result is not checked, since it may depend on the frame the render thread has
        // reached.
        control.hitTest (50, 30);
        ++tests;
    }

    stop.store (true);
    render.join();
    EXPECT_EQ (painted.load(), kFrames);
    EXPECT_GT (tests, 0);
}
