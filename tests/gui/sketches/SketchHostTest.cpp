// The sketch host: building the sketch for the engine's meter registry and configuration,
// meter data reaching the elements, release and registration again when the OpenGL context
// closes and opens, the mailboxes of the editor's state, and mouse input applied to the
// parameters inside host gestures.

#include <cmath>

#include <gtest/gtest.h>

// The GL headers read this macro while they are being included, so it has to be set first; set
// after them, the prototypes of the extension functions would stay undeclared.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "SketchTestSupport.h"
#include "gui/controls/LMXValueSteps.h"
#include "processor/TestProcessor.h"
#include "support/GuiTestSupport.h"
#include "support/JuceGLWindow.h"

namespace
{
using namespace sketch_test;

// The tests play the host's partners by hand: renderFrame stands for the editor's frame,
// engineWrites for the audio engine, and handleMouseEvent for the user. All of it runs on the
// test's own thread, except where a real OpenGL window is opened and its render thread takes over
// the frames.
class SketchHost : public qvr_test::JuceGuiTest
{
protected:
    void SetUp() override
    {
        JuceGuiTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so this one has to look for
        // itself before it creates the host.
        if (IsSkipped())
            return;
        processor.addListener (&log);
        host = std::make_unique<LMXSketchPublic> (processor, false, factory.make());
        host->setBounds (0, 0, 622, 346);
        registry = std::make_shared<MeterMessaging> (4);
    }

    void TearDown() override
    {
        // The host goes while the processor it was built on is still complete, and the log listens
        // until the host is gone.
        host.reset();
        processor.removeListener (&log);
    }

    /** One editor frame without drawing: rebuild, deliver, take the state. */
    void renderFrame (const LMSketchAudioParams& params)
    {
        // The rebuild comes first, so that meter data and pending state go to the sketch that
        // belongs to this registry and these parameters. With unusable parameters it leaves no
        // sketch, and the two calls after it must cope with that.
        host->rebuildSketch (registry, params);
        host->dispatchMeterData();
        host->applyPendingState ({});
    }

    /** The engine's side: one input block of a constant and one gain value. */
    bool engineWrites (float level, float gainDb, uint32_t frames = 256)
    {
        QVRChannelBuffer<float> block (2, frames);
        fillBlock (block, level);
        // Both results are stored before they are combined. Joined directly with &&, a refused
        // block would keep the gain value from being written at all.
        const bool wroteBlock = registry->writeBuffer (MeterKey { 3, 0 }, block, frames);
        const bool wroteValue = registry->writeValue (MeterKey { 1, 0 }, gainDb);
        return wroteBlock && wroteValue;
    }

    // The order of these members matters: the host uses the processor, and the function made by
    // the factory holds a pointer to the factory, so both are declared before the host and outlive
    // it.
    qvrtest::TestProcessor processor;
    qvrtest::ListenerLog log;
    TestSketchFactory factory;
    std::unique_ptr<LMXSketchPublic> host;
    std::shared_ptr<MeterMessaging> registry;
};

//==============================================================================
TEST_F (SketchHost, ASketchIsBuiltForTheEngineAndRegistersItsMeters)
{
    EXPECT_FALSE (registry->isRegistered());
    renderFrame (stereoParams());

    ASSERT_TRUE (host->hasSketch());
    EXPECT_EQ (factory.built, 1);
    EXPECT_EQ (factory.lastRegistry, registry.get());
    EXPECT_EQ (factory.lastParams, stereoParams());
    EXPECT_TRUE (registry->isRegistered());
    EXPECT_FALSE (registry->isDisabled()) << "enabled once the sketch registered";
    EXPECT_TRUE (registry->isEnabled ({ 3, 0 }));
    EXPECT_TRUE (registry->isEnabled ({ 1, 0 }));
    EXPECT_FALSE (registry->isEnabled ({ 2, 1 })) << "nobody listens to the second side-chain key";
    EXPECT_EQ (host->getMeterRegistry(), registry);

    // The newest data of each key reaches its element.
    ASSERT_TRUE (engineWrites (0.25f, -3.0f));
    ASSERT_TRUE (engineWrites (0.5f, -6.0f));
    // Two blocks and two values are waiting, and one dispatch delivers them all in the order
    // written. The element overwrites its peak with each block, so 0.5 and -6 show which data came
    // last.
    EXPECT_TRUE (host->dispatchMeterData());
    EXPECT_EQ (factory.history->blocksConsumed.load(), 2);
    EXPECT_EQ (factory.history->lastPeak.load(), 0.5f);
    EXPECT_EQ (factory.history->valuesConsumed.load(), 2);
    EXPECT_EQ (factory.history->lastValue.load(), -6.0f);
}

TEST_F (SketchHost, TheSameEngineAndConfigurationBuildOnce)
{
    renderFrame (stereoParams());
    renderFrame (stereoParams());
    EXPECT_EQ (factory.built, 1);

    // Any field counts: a new latency builds a new sketch.
    renderFrame (stereoParams (64));
    EXPECT_EQ (factory.built, 2);
    // The registry is the same one as before the rebuild, so releasing the old sketch must not
    // leave the new sketch's consumers unregistered.
    EXPECT_TRUE (registry->isRegistered());

    // A new engine brings a new registry: the old one is released and stops feeding.
    auto old = registry;
    // The copy in "old" keeps the first registry alive, so its state can still be examined once
    // the host has moved to the new one.
    registry = std::make_shared<MeterMessaging> (4);
    renderFrame (stereoParams (64));
    EXPECT_EQ (factory.built, 3);
    EXPECT_FALSE (old->isRegistered());
    EXPECT_TRUE (old->isDisabled());
    EXPECT_TRUE (registry->isRegistered());

    // An engine that has gone counts as none: a sketch without meter data.
    std::weak_ptr<MeterMessaging> gone;
    {
        // This pointer is the only owner, so at the end of the block the registry is destroyed and
        // the weak pointer has expired.
        auto temporary = std::make_shared<MeterMessaging> (4);
        gone = temporary;
    }
    // The parameters equal those of the last build; only the registry differs, and that alone must
    // raise the count from 3 to 4.
    host->rebuildSketch (gone, stereoParams (64));
    EXPECT_EQ (factory.built, 4);
    EXPECT_EQ (factory.lastRegistry, nullptr);
    EXPECT_FALSE (registry->isRegistered());
}

TEST_F (SketchHost, AnUnusableConfigurationDestroysTheSketchAndTheNextValidOneCarriesTheState)
{
    renderFrame (stereoParams());
    ASSERT_TRUE (host->hasSketch());

    for (auto broken : { [] { auto p = stereoParams(); p.numInputs = 0; return p; }(),
                         [] { auto p = stereoParams(); p.numOutputs = 0; return p; }(),
                         [] { auto p = stereoParams(); p.internalBlockSize = 0; return p; }(),
                         [] { auto p = stereoParams(); p.internalSampleRate = 0.0; return p; }() })
    {
        // A valid frame comes before each broken one, so that every round has a sketch to destroy
        // and a registration to release.
        renderFrame (stereoParams());
        renderFrame (broken);
        EXPECT_FALSE (host->hasSketch());
        EXPECT_FALSE (registry->isRegistered());
    }

    // No sketch exists here, as the last round ended with a broken configuration. The host has to
    // keep these three settings and hand them to the sketch built by the next frame.
    host->setColourScheme (1);
    host->setLanguage (3);
    host->setMeteringEnabled (false);
    renderFrame (stereoParams());
    ASSERT_TRUE (host->hasSketch());
    EXPECT_TRUE (factory.history->darkStyle);
    EXPECT_FALSE (factory.sidebar->darkStyle) << "the sidebar strip keeps its light style";
    EXPECT_EQ (factory.history->language, 3);
    EXPECT_FALSE (factory.history->meteringOn);
}

//==============================================================================
TEST_F (SketchHost, AfterTheContextClosesAndOpensTheMetersMoveAgain)
{
    renderFrame (stereoParams());
    ASSERT_TRUE (engineWrites (0.25f, -1.0f));
    host->dispatchMeterData();
    ASSERT_EQ (factory.history->blocksConsumed.load(), 1);

    // The context closes: consumers go, the engine stops writing.
    host->releaseMeters();
    EXPECT_FALSE (registry->isRegistered());
    EXPECT_TRUE (registry->isDisabled());
    EXPECT_FALSE (engineWrites (0.5f, -2.0f));
    EXPECT_TRUE (host->hasSketch()) << "the sketch stays until the next frame";

    // The context opens again and the editor's frames go on with the same engine and
    // configuration: the sketch is built and registered again, and the meters move.
    renderFrame (stereoParams());
    // An unchanged registry and configuration normally build nothing, so releasing the meters must
    // also make the host treat its sketch as outdated. Without that the count would stay at 1 and
    // the meters would stand still.
    EXPECT_EQ (factory.built, 2);
    EXPECT_TRUE (registry->isRegistered());
    EXPECT_FALSE (registry->isDisabled());
    ASSERT_TRUE (engineWrites (0.75f, -4.0f));
    host->dispatchMeterData();
    EXPECT_EQ (factory.history->blocksConsumed.load(), 1) << "the new sketch's element";
    EXPECT_EQ (factory.history->lastPeak.load(), 0.75f);
    EXPECT_EQ (factory.history->lastValue.load(), -4.0f);
}

TEST_F (SketchHost, MetersMoveAgainAfterARealContextClosesAndOpens)
{
    // Two windows one after the other, as when the editor is closed and opened again: each
    // context's creation and closing releases the meters, and JUCE's render thread draws.
    std::atomic<int> consumedInWindow { 0 };
    // Atomic, because the render thread writes these values while the test's thread polls them.
    std::atomic<float> peakSeen { 0.0f };
    // A failed ASSERT inside this lambda leaves only the lambda, so the caller checks the count
    // again after the first run. The window is a local, so its context closes before the lambda
    // returns.
    const auto run = [&] (float level)
    {
        qvr_test::JuceGLWindow::Callbacks callbacks;
        callbacks.contextCreated = [&] { host->releaseMeters(); };
        callbacks.render = [&] (int w, int h)
        {
            renderFrame (stereoParams());
            // renderFrame has applied the state with an empty argument; this call repeats it with
            // the same values that renderSketch draws with.
            host->applyPendingState ({ true, 1.0f, 1.0f });
            glViewport (0, 0, w, h);
            host->renderSketch ({ true, 1.0f, 1.0f });
            // Read on the render thread, which is also the one that replaces the sketch.
            if (factory.history != nullptr)
            {
                consumedInWindow = factory.history->blocksConsumed.load();
                peakSeen = factory.history->lastPeak.load();
            }
        };
        callbacks.contextClosing = [&] { host->releaseMeters(); };

        qvr_test::JuceGLWindow window (622, 346, callbacks);
        ASSERT_TRUE (window.waitForFrames (2));
        // The engine writes while the window is up; the registry belongs to whichever sketch
        // the render thread built last.
        EXPECT_TRUE (qvr_test::waitUntil ([&]
        {
            // Every poll writes a fresh block, so one that was refused or lost does no harm. The
            // peak can be compared exactly, since the element only takes magnitudes and maxima of
            // the constant, without rounding.
            QVRChannelBuffer<float> block (2, 256);
            fillBlock (block, level);
            registry->writeBuffer (MeterKey { 3, 0 }, block, 256);
            return consumedInWindow.load() > 0 && peakSeen.load() == level;
        }));
    };

    run (0.25f);
    ASSERT_GT (consumedInWindow.load(), 0);
    EXPECT_FALSE (registry->isRegistered()) << "released when the context closed";

    // The count left by the first window could satisfy the check below. The peak needs no
    // clearing: it still holds 0.25, which cannot end a wait for 0.5.
    consumedInWindow = 0;
    run (0.5f);
    EXPECT_GT (consumedInWindow.load(), 0) << "the second context's frames received meter data";
}

//==============================================================================
TEST_F (SketchHost, MailboxesMoveOnlyWhatChangedAndTheFocusedRingOnlyWhenItDiffers)
{
    renderFrame (stereoParams());
    // The reference stays valid because nothing below rebuilds the sketch, which would replace the
    // factory's element.
    auto& history = *factory.history;
    // Building the sketch may already have made such calls, so the checks compare with these
    // counts and not with zero.
    const int ringCalls = history.focusedRingCalls;
    const int schemeCalls = history.colourSchemeChanges;

    host->setFocusedRingId (7);
    host->setFocusedRingId (5); // only the last value counts
    host->applyPendingState ({});
    EXPECT_EQ (history.focusedRing, 5);
    EXPECT_EQ (factory.last->focusedRing, 5);
    EXPECT_EQ (history.focusedRingCalls, ringCalls + 1);

    host->setFocusedRingId (5);
    host->applyPendingState ({});
    EXPECT_EQ (history.focusedRingCalls, ringCalls + 1) << "the same ring is not pushed again";

    host->applyPendingState ({});
    EXPECT_EQ (history.colourSchemeChanges, schemeCalls) << "nothing changed, nothing moved";

    host->setKeyboardFocusMode (1);
    host->setAdvancedPaneOpen (true);
    host->applyPendingState ({});
    EXPECT_TRUE (factory.last->doubleClickKeyEntry.load());
    EXPECT_TRUE (history.doubleClickKeyEntry);
    EXPECT_TRUE (factory.last->advancedPaneOpen.load());

    // Metering back on clears the meters first.
    const int resets = history.resets;
    host->setMeteringEnabled (true);
    host->applyPendingState ({});
    EXPECT_EQ (history.resets, resets + 1);
    EXPECT_TRUE (history.meteringOn);
    EXPECT_TRUE (history.needsRedraw);
}

TEST_F (SketchHost, ParameterValuesDependenciesAndTransportReachTheSketch)
{
    for (uint32_t i = 0; i < kNumParameters; ++i)
        host->setParameterValue (i, 0.0f, 0.0f);
    renderFrame (stereoParams());

    host->setParameterValue (9, 0.5f, 0.0f);
    host->applyPendingState ({});
    // This parameter runs over 36 dB from -24 dB: 0.5 * 36 - 24 = -6.
    EXPECT_FLOAT_EQ (*factory.last->getTargetView()[9].plainValue, -6.0f);

    host->setParameterDependency (1, 4, true);
    host->applyPendingState ({});
    EXPECT_TRUE (factory.history->isInactive());
    host->setParameterDependency (1, 4, false);
    host->applyPendingState ({});
    EXPECT_FALSE (factory.history->isInactive());

    host->setTransportPosition (4.0, 90.0);
    host->setTransportPosition (4.0, 90.0);
    host->applyPendingState ({});
    ASSERT_FALSE (factory.last->transport.empty());
    EXPECT_EQ (factory.last->transport.back(), (std::pair<double, double> { 4.0, 90.0 }));
    const size_t count = factory.last->transport.size();
    host->applyPendingState ({});
    EXPECT_EQ (factory.last->transport.size(), count);

    // A rebuilt sketch is given the last dependency map and transport again.
    host->setParameterDependency (1, 4, true);
    // Latency 1 instead of 0 forces the rebuild. The transport position was already taken by the
    // old sketch, so finding it in the new sketch's own list shows that the host keeps it beyond
    // delivery.
    renderFrame (stereoParams (1));
    EXPECT_TRUE (factory.history->isInactive());
    EXPECT_EQ (factory.last->transport.back(), (std::pair<double, double> { 4.0, 90.0 }));
}

//==============================================================================
TEST_F (SketchHost, AClickPressesResetMetersInsideOneGesture)
{
    renderFrame (stereoParams());

    const auto down = mouseAt (*host, { 300, 50 }, juce::ModifierKeys::leftButtonModifier);
    // The point lies on the history element, whose clicks reset the meters. The parameter acts as
    // a momentary button: 1 on the press, 0 on the release.
    EXPECT_TRUE (host->handleMouseEvent (kSketchMouseDown, down));
    EXPECT_EQ (processor.parameter (kParamResetMeters).getValue(), 1.0f);
    EXPECT_TRUE (host->handleMouseEvent (kSketchMouseUp, mouseAt (*host, { 300, 50 })));
    EXPECT_EQ (processor.parameter (kParamResetMeters).getValue(), 0.0f);

    std::string order;
    for (const auto& e : log.events)
        if (e.index == kParamResetMeters)
            order += e.kind;
    // Begin, value 1, value 0, end: the gesture opened by the press stays open until the release.
    EXPECT_EQ (order, "bvve") << "one gesture around both values";

    // Over no element the event is not taken (the editor then passes it on).
    EXPECT_FALSE (host->handleMouseEvent (kSketchMouseDown, mouseAt (*host, { 20, 300 })));
}

TEST_F (SketchHost, WhileMidiLearnIsOnASketchChangesNothing)
{
    renderFrame (stereoParams());
    host->setMidiLearnActive (true);
    // The events still count as taken, so the editor does not pass them on, yet neither a value
    // nor a gesture reaches the processor.
    EXPECT_TRUE (host->handleMouseEvent (kSketchMouseDown, mouseAt (*host, { 300, 50 })));
    EXPECT_TRUE (host->handleMouseEvent (kSketchMouseUp, mouseAt (*host, { 300, 50 })));
    EXPECT_EQ (processor.parameter (kParamResetMeters).getValue(), 0.0f);
    EXPECT_TRUE (log.events.empty());
}

TEST_F (SketchHost, ModifiersChooseTheQuantisationLevel)
{
    using juce::ModifierKeys;
    renderFrame (stereoParams());
    const float requested = 0.3333f; // "Output Gain": -12.0012 dB

    struct Case
    {
        const char* name;
        int mods;
        int granularity;
        bool quantise;
        int level;
    };
    // Plain input uses level 1, or 2 when coarse, and Shift swaps the two. Command gives level 0
    // at either granularity, Shift with Alt gives the plain level again, and a change that asks
    // for no quantisation gets level 0 even with Shift held.
    const Case cases[] = {
        { "no quantisation asked", ModifierKeys::shiftModifier, 0, false, 0 },
        { "plain", 0, 0, true, 1 },
        { "plain, coarse", 0, 1, true, 2 },
        { "Command", ModifierKeys::commandModifier, 0, true, 0 },
        { "Command, coarse", ModifierKeys::commandModifier, 1, true, 0 },
        { "Shift", ModifierKeys::shiftModifier, 0, true, 2 },
        { "Shift, coarse", ModifierKeys::shiftModifier, 1, true, 1 },
        { "Shift and Alt", ModifierKeys::shiftModifier | ModifierKeys::altModifier, 0, true, 1 },
    };

    for (const auto& c : cases)
    {
        // The modifier field is left at 0 because the test element replaces it with the flags of
        // the mouse event, so the case's modifiers arrive through the click itself.
        factory.sidebar->valueOnDown = SketchValueChange { 9, requested, 0, c.quantise };
        host->setGranularity (c.granularity);
        const auto down = mouseAt (*host, { 450, 60 }, ModifierKeys (c.mods | ModifierKeys::leftButtonModifier));
        host->handleMouseEvent (kSketchMouseDown, down);
        host->handleMouseEvent (kSketchMouseUp, mouseAt (*host, { 450, 60 }));
        // The expected value comes from the same stepping function, so this checks which level was
        // chosen and not the rounding.
        EXPECT_FLOAT_EQ (processor.parameter (9).getValue(), juce::LMXValueSteps::quantiseNormalised (9, c.level, requested))
            << c.name;
    }
}

TEST_F (SketchHost, FocusLossReleasesHeldKeysAndTheFocusedElement)
{
    renderFrame (stereoParams());
    {
        const std::lock_guard<std::recursive_mutex> lock (host->getMutex());
        // This is a position in the sketch's list and not an element number: 0 is the history,
        // added first, although its number is 1. No focus is -1.
        factory.last->focusedElement = 0;
    }
    host->focusGained (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (host->hasKeyboardFocusFlag());

    host->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (host->hasKeyboardFocusFlag());
    EXPECT_EQ (factory.last->focusedElement.load(), -1);
    EXPECT_FALSE (host->getFocusRingData()->visible);
}

TEST_F (SketchHost, TheFocusedElementsRingReachesTheFocusRingDataOnTheMessageThread)
{
    renderFrame (stereoParams());
    // The colour is ARGB: alpha 0x80 is 128 of 255 and red 0xff is 1.0, as checked below. The
    // position is in the element's own units, so its origin at (250, 36) turns (1, 2) into (251,
    // 38).
    factory.history->ring = { 0x80ff0000, 1.0f, 2.0f, 30.0f, 20.0f, 3.0f };
    factory.last->focusedElement = 0;
    host->focusGained (juce::Component::focusChangedDirectly);

    host->renderSketch ({}); // no context: nothing drawn, the ring is still published
    // Rendering only publishes the ring; this call takes it over and tells whether anything
    // changed, hence false when repeated without another render.
    EXPECT_TRUE (host->updateFocusRing());
    const auto& data = *host->getFocusRingData();
    EXPECT_TRUE (data.visible);
    EXPECT_FLOAT_EQ (data.x, 251.0f);
    EXPECT_FLOAT_EQ (data.y, 38.0f);
    EXPECT_FLOAT_EQ (data.width, 30.0f);
    EXPECT_FLOAT_EQ (data.height, 20.0f);
    EXPECT_FLOAT_EQ (data.cornerRadius, 3.0f);
    EXPECT_FLOAT_EQ (data.colour[0], 1.0f);
    EXPECT_FLOAT_EQ (data.colour[3], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ (data.strokeWidth, 2.5f);
    EXPECT_FALSE (host->updateFocusRing()) << "nothing new";

    // An element without a ring shows none.
    factory.history->ring = {};
    host->renderSketch ({});
    EXPECT_TRUE (host->updateFocusRing());
    EXPECT_FALSE (host->getFocusRingData()->visible);
}

TEST_F (SketchHost, WithoutASketchInputIsNotTaken)
{
    EXPECT_FALSE (host->handleMouseEvent (kSketchMouseDown, mouseAt (*host, { 300, 50 })));
    EXPECT_FALSE (host->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_FALSE (host->isInterestedInFileDrag ({ "a.wav" }));
    // These three calls return nothing to check; they have to come back without a sketch and leave
    // the parameters alone, which the empty log confirms.
    host->filesDropped ({ "a.wav" }, 10, 10);
    host->applyPendingState ({});
    host->renderSketch ({});
    EXPECT_TRUE (log.events.empty());
}
} // namespace
