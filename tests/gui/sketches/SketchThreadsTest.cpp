// The sketch host's three threads at once (run under ThreadSanitizer before reporting): the
// engine writes meter data on an audio thread, a render thread runs the editor's frames and
// now and then closes and opens its context (release, then a rebuild that registers again),
// and the message thread writes the editor's state and sends mouse input.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "SketchTestSupport.h"
#include "gui/controls/LMXControl.h"
#include "processor/TestProcessor.h"
#include "support/GuiTestSupport.h"

namespace
{
using namespace sketch_test;

class SketchThreads : public qvr_test::JuceGuiTest
{
};

TEST_F (SketchThreads, AudioRenderAndMessageThreadsMeetWithoutRaces)
{
    qvrtest::TestProcessor processor;
    TestSketchFactory factory;
    LMXSketchPublic host (processor, false, factory.make());
    host.setBounds (0, 0, 622, 346);
    auto registry = std::make_shared<MeterMessaging> (4);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    std::atomic<int> framesWithData { 0 };
    std::atomic<int> reopenings { 0 };

    std::thread audio ([&]
    {
        QVRChannelBuffer<float> block (2, 256);
        float level = 0.0f;
        while (! stop.load())
        {
            // The ramp climbs from 0 in steps of 0.01 to about 1, then drops back to 0, so
            // successive blocks carry different levels.
            level = level >= 1.0f ? 0.0f : level + 0.01f;
            fillBlock (block, level);
            // Written on every pass, whether or not the render thread has the meters registered at
            // that moment; that overlap with release and rebuild is what the test is after.
            registry->writeBuffer (MeterKey { 3, 0 }, block, 256);
            registry->writeValue (MeterKey { 1, 0 }, -level);
            std::this_thread::yield();
        }
    });

    std::thread render ([&]
    {
        // Used by this thread alone: the consumed-block count at the last look, so that a frame
        // counts as having data only when the count has moved.
        int seen = 0;
        while (! stop.load())
        {
            // Called on every pass, not only the first, because the pass after a release depends
            // on it to build and register again.
            host.rebuildSketch (registry, stereoParams());
            host.dispatchMeterData();
            host.applyPendingState ({});
            host.renderSketch ({});

            // Read here, where the sketch is replaced.
            if (factory.history != nullptr && factory.history->blocksConsumed.load() != seen)
            {
                seen = factory.history->blocksConsumed.load();
                ++framesWithData;
            }

            // Every 25th frame closes the sketch: more than 400 frames therefore bring at least 16
            // reopenings, above the 10 that the wait asks for.
            if (++frames % 25 == 0)
            {
                host.releaseMeters();
                ++reopenings;
                // Starts the comparison over, so that after a reopening any count other than zero
                // is taken as new data.
                seen = 0;
            }
            std::this_thread::yield();
        }
        // The loop can end on a frame that released nothing. This last release, still on the
        // render thread, is what the final check of the registry relies on.
        host.releaseMeters();
    });

    int step = 0;
    // The condition does the message thread's work itself: each evaluation is one step of state
    // changes and mouse input, and waitUntil runs the message loop between two evaluations.
    const bool done = qvr_test::waitUntil ([&]
    {
        ++step;
        host.setParameterValue ((uint32_t) (step % kNumParameters), (float) (step % 10) * 0.1f, 0.0f);
        host.setColourScheme (step % 2);
        // Runs through -1, 0, 1, 2 and 3.
        host.setFocusedRingId (step % 5 - 1);
        host.setMeteringEnabled (step % 7 != 0);
        host.setParameterDependency (1, 4, step % 3 == 0);
        host.handleMouseEvent (kSketchMouseMove, mouseAt (host, { 300.0f + (float) (step % 50), 50.0f }));
        host.handleMouseEvent (kSketchMouseDown, mouseAt (host, { 300, 50 }, juce::ModifierKeys::leftButtonModifier));
        host.handleMouseEvent (kSketchMouseUp, mouseAt (host, { 300, 50 }));
        host.updateFocusRing();
        return frames.load() > 400 && reopenings.load() > 10 && framesWithData.load() > 20;
    }, 30.0);

    // Both threads hold references to this function's locals, so they are joined before the
    // results are read and before anything goes out of scope.
    stop = true;
    audio.join();
    render.join();

    EXPECT_TRUE (done) << frames.load() << " frames, " << reopenings.load() << " reopenings, " << framesWithData.load()
                       << " frames with data";
    EXPECT_GT (factory.built, 10) << "every reopening registered the meters again";
    EXPECT_FALSE (registry->isRegistered());
}
TEST_F (SketchThreads, TheProcessorsResetTasksMeetKeysOnAFocusedElement)
{
    // The processor's reset and redraw tasks run on the render thread and install the sketch's
    // control lookup again, while arrow keys on a focused element call it on the message thread.
    qvrtest::TestProcessor processor;
    TestSketchFactory factory;
    LMXSketchPublic host (processor, false, factory.make());
    host.setBounds (0, 0, 622, 346);

    std::unordered_map<uint32_t, std::shared_ptr<juce::LMXControl>> byParameter;
    for (const uint32_t index : { 6u, 7u })
        byParameter[index] = std::make_shared<juce::LMXBlankControl> (&processor.parameter (index), index, juce::LMXControl::Options {});
    host.setControlsByParameter (byParameter);
    // Built on this thread before the render thread exists, so that the history can be checked and
    // given its arrow targets without a race. The assertion below also has to come before the
    // thread starts: it returns from the test, and destroying a thread that is still joinable ends
    // the process.
    host.rebuildSketch ({}, stereoParams());
    ASSERT_NE (factory.history, nullptr);
    // The same two parameters that were given controls above.
    factory.history->arrowTargets = { 6, 7 };

    std::atomic<bool> stop { false };
    std::atomic<int> resets { 0 };
    std::thread render ([&]
    {
        while (! stop.load())
        {
            host.applyPendingState ({});
            host.renderSketch ({});
            // Even counts reset the meters and odd counts initialise the sketch, so the two tasks
            // alternate. Only this thread changes the count.
            if (resets.load() % 2 == 0)
                host.resetSketchMeters();
            else
                host.initializeSketch();
            ++resets;
            std::this_thread::yield();
        }
    });

    // A plain int is enough, since only the message thread touches it.
    int keys = 0;
    const bool done = qvr_test::waitUntil ([&]
    {
        // The click comes before the keys, which are meant for a focused element.
        host.handleMouseEvent (kSketchMouseDown, mouseAt (host, { 300, 50 }, juce::ModifierKeys::leftButtonModifier));
        host.handleMouseEvent (kSketchMouseUp, mouseAt (host, { 300, 50 }));
        for (int i = 0; i < 4; ++i)
        {
            // Only keys the host reports as taken count. With four per pass, passing 400 needs at
            // least 101 passes.
            if (host.keyPressed (juce::KeyPress (juce::KeyPress::upKey)))
                ++keys;
            host.keyStateChanged (false);
        }
        return resets.load() > 400 && keys > 400;
    }, 30.0);

    stop = true;
    render.join();
    EXPECT_TRUE (done) << resets.load() << " resets, " << keys << " keys taken";
}
} // namespace
