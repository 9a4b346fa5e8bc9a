// MIDI learn on the editor's side: arming and disarming it in the processor, the controls, the
// sketch host and the toolbar, the overlay on top of the root layer, an editor closed while
// armed, and removing assignments through the processor's map hand-over.

#include <atomic>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "editor/LMXMidiLearnMode.h"
#include "gui/sketches/LMXSketchPublic.h"
#include "gui/toolkit/LMXScaffold.h"
#include "gui/toolkit/LMXToolbar.h"
#include "platform/skia/core/SkCanvasRecorder.h"
#include "platform/skia/effects/SkBlurMask.h"

#include "ActionsTestSupport.h"

namespace
{
using juce::LMXMidiLearnMode;
using juce::LMXMidiLearnOverlay;

// One index serves window->control(), plain(), setPlain() and midiLearnTarget. In the tests below
// controller values 0 and 127 put kRes at plain 0 and 18.
constexpr uint32_t kRes = 4;
constexpr uint32_t kHQ = 13;

// Holds the four parts a toggle acts on. Each test makes its mode as a local, so the mode is
// destroyed before TearDown frees the window and the sketch host it was given pointers to.
class MidiLearnMode : public actions_test::ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it dereferences the processor.
        if (IsSkipped())
            return;
        window = std::make_unique<actions_test::ControlsWindow> (*processor);
        sketchHost = std::make_unique<LMXSketchPublic> (*processor, false, [] (auto&&...) { return nullptr; });
        root.setBounds (0, 0, 622, 346);
        // Two layers are there first, so that "last child" and "topmost" say something about where
        // the overlay is inserted.
        root.addChild (std::make_shared<juce::LMXMetaComponent>());
        root.addChild (std::make_shared<juce::LMXMetaComponent>());
    }

    void TearDown() override
    {
        // Both were built on a reference to the processor, so they go before the base class tears
        // down. After a skipped SetUp they are empty and the resets do nothing.
        sketchHost.reset();
        window.reset();
        ProcessorTest::TearDown();
    }

    // Built anew for each toggle from raw pointers; the fixture keeps ownership. It needs a
    // completed SetUp, because window is dereferenced.
    LMXMidiLearnMode::Targets targets() { return { &window->controls, &toolbar, sketchHost.get(), &root }; }

    juce::LMXPainterBase::Animation& pulse()
    {
        // A reference to the button painter's own animation, not a copy, so a test that calls
        // advance() on it plays the part of the render thread.
        return toolbar.getButton (LMXMidiLearnMode::kMidiLearnButtonId).painter->animations[juce::LMXTextButton::Painter::flash];
    }

    std::unique_ptr<actions_test::ControlsWindow> window;
    std::unique_ptr<LMXSketchPublic> sketchHost;
    juce::LMXBannerToolbar toolbar;
    juce::LMXMetaComponent root;
};

TEST_F (MidiLearnMode, ArmingReachesEveryPartAndDisarmingUndoesIt)
{
    LMXMidiLearnMode mode (*processor);
    EXPECT_FALSE (mode.isArmed());
    EXPECT_FALSE (processor->midiLearnArmed.load()) << "a new mode writes nothing";

    mode.toggle (targets());
    EXPECT_TRUE (mode.isArmed());
    EXPECT_TRUE (processor->midiLearnArmed.load());
    EXPECT_TRUE (sketchHost->isMidiLearnActive());
    for (const auto& control : window->controls)
    {
        EXPECT_TRUE (control->midiLearnActive) << control->getParameterIndex();
        // A click focuses the control (the learn target), except "HQ Mode", which cannot be learned.
        EXPECT_EQ (control->getMouseClickGrabsKeyboardFocus(), control->getParameterIndex() != kHQ) << control->getParameterIndex();
    }
    EXPECT_TRUE (pulse().running.load()) << "the MIDI-learn button pulses";
    EXPECT_EQ (pulse().progress.load(), 0.0f);

    mode.toggle (targets());
    EXPECT_FALSE (mode.isArmed());
    EXPECT_FALSE (processor->midiLearnArmed.load());
    EXPECT_FALSE (sketchHost->isMidiLearnActive());
    for (const auto& control : window->controls)
    {
        EXPECT_FALSE (control->midiLearnActive);
        EXPECT_TRUE (control->getMouseClickGrabsKeyboardFocus()) << control->getParameterIndex();
    }
    // Disarming only raises the request. The running flag falls later, when advance() acts on it,
    // so it is not checked here.
    EXPECT_TRUE (pulse().stopRequested.load()) << "the pulse is asked to stop";
    EXPECT_EQ (mode.getOverlay(), nullptr);
}

TEST_F (MidiLearnMode, ThePulseRepeatsUntilDisarmed)
{
    LMXMidiLearnMode mode (*processor);
    mode.toggle (targets());

    // Far more frames than one 500 ms pass takes: the render thread keeps advancing it.
    for (int frame = 0; frame < 200; ++frame)
        pulse().advance();
    EXPECT_TRUE (pulse().running.load());

    // No frame is drawn by itself in this test, so the stop request takes effect only through the
    // advance() calls that follow.
    mode.toggle (targets());
    for (int frame = 0; frame < 3; ++frame)
        pulse().advance();
    EXPECT_FALSE (pulse().running.load()) << "the stop request ends it within a frame or two";
}

TEST_F (MidiLearnMode, DoubleClickEntryRefusesFocusOnASingleClickInBothStates)
{
    // Set before the mode exists, because a toggle works out the click focus of each control
    // again, in both directions. The neighbour kRes + 1 keeps its preference and shows the
    // ordinary result after disarming.
    window->control (kRes).doubleClickEntryPref = 1;
    LMXMidiLearnMode mode (*processor);

    mode.toggle (targets());
    EXPECT_FALSE (window->control (kRes).getMouseClickGrabsKeyboardFocus());
    mode.toggle (targets());
    EXPECT_FALSE (window->control (kRes).getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (window->control (kRes + 1).getMouseClickGrabsKeyboardFocus());
}

TEST_F (MidiLearnMode, TheOverlayCoversTheRootLayerOnTopOfEveryLayer)
{
    LMXMidiLearnMode mode (*processor);
    const auto layersBefore = root.children.size();

    mode.toggle (targets());
    // A shared copy, which keeps the overlay alive after disarming. The checks below can then
    // still look it up in the root, and a use count of 1 means this copy is the last one.
    const auto overlay = mode.getOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (root.children.back(), overlay) << "the root's last child";
    // The root keeps two lists, its own shared pointers and JUCE's child components. The overlay
    // has to be last in both, and has to leave both on disarming.
    EXPECT_EQ (root.getChildComponent (root.getNumChildComponents() - 1), overlay.get()) << "and its topmost JUCE child";
    EXPECT_EQ (overlay->getBounds(), root.getLocalBounds());
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_FALSE (overlay->getWantsKeyboardFocus());
    // Both start as true, so the false values below can only have been written by the call.
    bool clicks = true, childClicks = true;
    overlay->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    // A resize, a window-scale change or the pane closing gives it the root's bounds again.
    root.setBounds (0, 0, 502, 346);
    // Only the root was resized; the overlay followed without a call to fitOverlay.
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 502, 346));
    root.setBounds (0, 0, 1244, 692);
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 1244, 692));
    // Moved away by hand while the root's bounds stay the same, so no resize can put it back and
    // fitOverlay has to.
    overlay->setBounds (5, 5, 10, 10);
    mode.fitOverlay (root);
    EXPECT_EQ (overlay->getBounds(), root.getLocalBounds());

    mode.toggle (targets());
    EXPECT_EQ (root.children.size(), layersBefore);
    EXPECT_EQ (root.getIndexOfChildComponent (overlay.get()), -1);
    EXPECT_EQ (overlay.use_count(), 1) << "released by the root and the mode";

    // Armed again: a new overlay, on top again.
    mode.toggle (targets());
    EXPECT_EQ (root.children.back(), mode.getOverlay());
}

TEST_F (MidiLearnMode, TheOverlayPaintsABlurredPinkFrameAlongItsEdges)
{
    LMXMidiLearnOverlay overlay;
    // The overlay has no root here. Its size is written straight into the scaffold's node, which
    // is where the painted rectangle of 622 by 346 comes from.
    overlay.scaffold->node.bounds = { 0, 0, 622, 346 };

    SkCanvasRecorder recorder (622, 346);
    overlay.getPainter()->paint (recorder.canvas());

    const auto draws = recorder.draws();
    // Fatal on failure, because draws[0] is read next.
    ASSERT_EQ (draws.size(), 1u);
    const auto& d = draws[0];
    EXPECT_EQ (d.kind, SkDrawCall::Kind::kDrawRect);
    // The rectangle is the full bounds, not inset. A stroke is centred on its path, so of the 4
    // units of width 2 lie inside the edge and 2 outside, before the blur spreads them.
    EXPECT_EQ (d.rect, SkRect::MakeWH (622, 346));
    EXPECT_EQ (d.paint.getColor(), 0xFFFF1493u);
    EXPECT_EQ (d.paint.getStyle(), SkPaint::kStroke_Style);
    EXPECT_EQ (d.paint.getStrokeWidth(), 4.0f);
    EXPECT_TRUE (d.paint.isAntiAlias());
    ASSERT_NE (d.paint.getMaskFilter(), nullptr);
    // Filled in by asABlur, which answers false for a filter that is no blur. A radius of 10 gives
    // a sigma of 0.57735 * 10 + 0.5 = 6.2735.
    SkMaskFilter::BlurRec blur;
    ASSERT_TRUE (d.paint.getMaskFilter()->asABlur (&blur));
    // Skia's radius-to-sigma rule: 0.57735 r + 0.5.
    EXPECT_NEAR (blur.fSigma, 0.57735f * 10.0f + 0.5f, 1.0e-4f);
    EXPECT_EQ (blur.fStyle, kNormal_SkBlurStyle);
    // The blur follows the canvas matrix, so it scales together with the frame.
    EXPECT_TRUE (blur.fRespectCTM);
}

TEST_F (MidiLearnMode, ClosingWhileArmedDisarmsTheProcessor)
{
    {
        // The inner scope stands for the editor's life: the mode is destroyed at its end while
        // still armed, with no second toggle, so the destructor has to do the disarming.
        LMXMidiLearnMode mode (*processor);
        mode.toggle (targets());
        processor->midiLearnTarget = static_cast<int32_t> (kRes);
        ASSERT_TRUE (processor->midiLearnArmed.load());
    }
    EXPECT_FALSE (processor->midiLearnArmed.load()) << "no controller may bind with no editor showing learn mode";
    // -1 stands for no target; the kRes set above must not survive the mode.
    EXPECT_EQ (processor->midiLearnTarget.load(), -1);

    // A mode that never armed leaves the processor alone.
    processor->midiLearnTarget = 3;
    {
        // Built and destroyed without a toggle. The destructor must tell this case from the armed
        // one, or it would overwrite the target of 3.
        LMXMidiLearnMode mode (*processor);
    }
    EXPECT_EQ (processor->midiLearnTarget.load(), 3);
}

//==============================================================================
class MidiLearnThroughTheProcessor : public MidiLearnMode
{
protected:
    void SetUp() override
    {
        MidiLearnMode::SetUp();
        // Asked again at this level, since the return in the parent's SetUp ends only the
        // parent's.
        if (IsSkipped())
            return;
        // Has to come before the first processBlock. The 256 samples match the buffers the tests
        // pass in.
        processor->prepareToPlay (48000.0, 256);
    }

    // Runs one silent block on the calling thread, with the event on channel 1 at sample 10 of
    // 256. The block is finished on return, so a parameter it moved can be read at once.
    void sendController (int controller, int value)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 10);
        processor->processBlock (buffer, midi);
    }
};

TEST_F (MidiLearnThroughTheProcessor, ALearnedControllerMovesItsParameter)
{
    LMXMidiLearnMode mode (*processor);
    mode.toggle (targets());
    // Set directly, in place of the click that would focus a control and make it the target.
    processor->midiLearnTarget = static_cast<int32_t> (kRes);

    sendController (74, 127);
    // The block that learns the controller also applies its value: 127 is the top of the range,
    // 18. The entry in pluginState's map may come later, hence the wait below.
    EXPECT_FLOAT_EQ (plain (kRes), 18.0f);
    ASSERT_TRUE (qvr_test::waitUntil ([this] { return processor->pluginState.getMidiMap().count ({ kMidiController, 74 }) == 1; }));

    mode.toggle (targets());
    sendController (74, 0);
    EXPECT_FLOAT_EQ (plain (kRes), 0.0f) << "the map moves it with learning off";
}

TEST_F (MidiLearnThroughTheProcessor, ClearedAssignmentsReachTheAudioThreadThroughTheHandOver)
{
    LMXMidiLearnMode mode (*processor);
    mode.toggle (targets());
    processor->midiLearnTarget = static_cast<int32_t> (kRes);
    sendController (74, 127);
    ASSERT_TRUE (qvr_test::waitUntil ([this] { return processor->pluginState.getMidiMap().count ({ kMidiController, 74 }) == 1; }));
    mode.toggle (targets());

    int changes = 0;
    struct Counter : LMXSignals::Trackable
    {
        int* count;
        void changed() { ++*count; }
    } counter;
    counter.count = &changes;
    // Connected only after the learning is done, so the count covers the clears alone.
    processor->midiMapChanged.connect (&counter, &Counter::changed);

    // A key the map does not hold changes nothing.
    juce::clearMidiAssignments (*processor, { { kMidiController, 1 } });
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (processor->pluginState.getMidiMap().size(), 1u);

    // One key the map holds and one it does not: the first is removed, the second is passed over,
    // and the signal is counted once.
    juce::clearMidiAssignments (*processor, { { kMidiController, 74 }, { kMidiNote, 60 } });
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (processor->pluginState.getMidiMap().empty());
    // The stored XML is already up to date when the call returns, with an empty list in place of
    // the entry.
    EXPECT_EQ (processor->pluginState.getXml().getStringAttribute ("MidiMap"), "[]");

    sendController (74, 127);
    EXPECT_FLOAT_EQ (plain (kRes), 18.0f) << "unchanged: the audio thread took the emptied map";
    // The value 127 would give 18 with or without the assignment, so the send before this one
    // proves little. Under the old map a 0 would move the parameter to 0.
    sendController (74, 0);
    EXPECT_FLOAT_EQ (plain (kRes), 18.0f);
}

TEST_F (MidiLearnThroughTheProcessor, AssignmentsClearedWhileTheAudioThreadRuns)
{
    LMXMidiLearnMode mode (*processor);
    mode.toggle (targets());
    processor->midiLearnTarget = static_cast<int32_t> (kRes);
    sendController (74, 0);
    ASSERT_TRUE (qvr_test::waitUntil ([this] { return processor->pluginState.getMidiMap().count ({ kMidiController, 74 }) == 1; }));
    mode.toggle (targets());

    // The host's audio thread keeps sending the controller at 0 while the editor removes its
    // assignment; the map reaches the audio thread at the start of a block.
    std::atomic<bool> stop { false };
    // Raised after processBlock returns, so it counts finished blocks.
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            buffer.clear();
            // Emptied on each pass, so that every block carries exactly one event.
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 3);
            processor->processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });
    // Waits for two blocks because the first to finish may have begun before the call. If from is
    // 10 while the 11th block is running, a count of 12 means the 12th began after the call. The
    // result is false if the wait runs out.
    const auto twoMoreBlocks = [&] {
        const int from = blocks.load();
        return qvr_test::waitUntil ([&] { return blocks.load() >= from + 2; });
    };

    ASSERT_TRUE (twoMoreBlocks());
    setPlain (kRes, 9.0f);
    // The assignment is still in force, so the next controller event at 0 pulls the 9 back down.
    // This shows that the later check can fail.
    const bool heldBeforeClear = qvr_test::waitUntil ([&] { return plain (kRes) == 0.0f; });

    juce::clearMidiAssignments (*processor, { { kMidiController, 74 } });
    // Every block after the next one started after the removal.
    const bool swapped = twoMoreBlocks();
    // Set only after the wait: a block still using the old map would move the 9 to 0 and look like
    // a failed removal.
    setPlain (kRes, 9.0f);
    const bool ranOn = twoMoreBlocks();
    // Read while the audio thread is still sending, after at least one whole block that began with
    // the parameter at 9.
    const float afterClear = plain (kRes);

    // The thread uses stop, blocks and the processor by reference, so it has to end before they
    // go.
    stop = true;
    audio.join();

    EXPECT_TRUE (heldBeforeClear) << "the assignment moves the parameter back while it is held";
    ASSERT_TRUE (swapped && ranOn);
    EXPECT_EQ (afterClear, 9.0f) << "the controller no longer reaches the parameter";
    EXPECT_TRUE (processor->pluginState.getMidiMap().empty());
}

} // namespace
