// The whole editor frame, as a host runs it: the processor plays a sine wave so that the
// meters move, a parameter changes every frame, the editor's 16 ms tick runs on the message
// thread (values, layers, render list) and JUCE's render thread draws the frame (backgrounds,
// sketch, painting and compositing of the changed components). Both sides at 100 % and 200 %
// window scale; compare with the 4.17 ms budget of a meters frame. The idle tick is the still
// editor's: nothing plays, nothing changes, no frame is asked for. It runs on a clock of its own
// that each tick moves on by the timer's interval: back-to-back ticks on the system clock would
// pass 16 ms of the editor's time in microseconds, and what moves with time (the gain-reduction
// trace crossing the graph takes 1.5 s) would still be asking for frames while being timed.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/gui/bench_editor_frame --benchmark_min_time=0.5

#include "editor/LMXAudioProcessorEditor.h"
#include "processor/LMXAudioProcessor.h"

#include "support/GuiTestSupport.h"
#include "support/ManualClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
using namespace juce;

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

/** A processor playing a sine wave and its editor in a window at a window scale. */
struct EditorSession
{
    explicit EditorSession (int scalePercent, LMXClock& clock = LMXClock::system())
    {
        processor.setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
        processor.prepareToPlay (kSampleRate, kBlockSize);
        editor = std::make_unique<LMXAudioProcessorEditor> (processor, clock);
        editor->stopTimer(); // the benchmark runs the tick itself
        editor->applyWindowScale (false, static_cast<float> (scalePercent) / 100.0f);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ready = qvr_test::waitUntil ([this] { return frame(); }, 30.0);
    }

    ~EditorSession()
    {
        editor.reset();
        processor.releaseResources();
    }

    /** One block of audio: the engine writes the meter data the next frame shows. */
    void playBlock()
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            const auto v = static_cast<float> (0.5 * std::sin (phase));
            phase += 2.0 * MathConstants<double>::pi * 220.0 / kSampleRate;
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        midi.clear();
        processor.processBlock (buffer, midi);
    }

    /** Asks for a frame and waits until the render thread has drawn it. */
    bool frame()
    {
        const auto before = editor->getRenderedFrameCount();
        editor->getOpenGLContext().triggerRepaint();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (editor->getRenderedFrameCount() == before)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    /** Moves a slider as automation does, so the frame has a control to paint again. */
    void automate()
    {
        value = value > 0.9f ? 0.1f : value + 0.01f;
        processor.parameters[2]->setValue (value);
    }

    LMXAudioProcessor processor;
    std::unique_ptr<LMXAudioProcessorEditor> editor;
    AudioBuffer<float> buffer { 2, kBlockSize };
    MidiBuffer midi;
    double phase = 0.0;
    float value = 0.5f;
    bool ready = false;
};

void BM_EditorTimerStep (benchmark::State& state)
{
    if (! qvr_test::hasDisplay())
    {
        state.SkipWithError ("no X display");
        return;
    }
    EditorSession session (static_cast<int> (state.range (0)));
    if (! session.ready)
    {
        state.SkipWithError ("no OpenGL frame");
        return;
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        session.playBlock();
        session.automate();
        state.ResumeTiming();

        session.editor->timerCallback();

        state.PauseTiming();
        session.frame();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 1000.0 / 240.0;
}

/** The tick of a still editor: no audio, no change, the picture settled. It asks for no frame,
    so this is all an idle editor costs its host's message thread (the render thread sleeps).
    frames_asked counts the repaints the timed ticks asked for: anything but 0 means the editor
    was not idle. */
void BM_EditorIdleTimerStep (benchmark::State& state)
{
    if (! qvr_test::hasDisplay())
    {
        state.SkipWithError ("no X display");
        return;
    }
    qvr_test::ManualClock clock;
    EditorSession session (static_cast<int> (state.range (0)), clock);
    if (! session.ready)
    {
        state.SkipWithError ("no OpenGL frame");
        return;
    }
    auto& editor = *session.editor;
    const auto tick = [&] {
        clock.advanceMs (LMXAudioProcessorEditor::kFrameIntervalMs);
        editor.timerCallback();
    };

    // Settle: tick, drawing what is asked for and letting the message loop handle what the
    // frames bring, until two seconds of the editor's time in a row asked for nothing.
    constexpr int kQuietTicks = 2000 / LMXAudioProcessorEditor::kFrameIntervalMs;
    int quiet = 0;
    for (int i = 0; i < 3000 && quiet < kQuietTicks; ++i)
    {
        const auto asked = editor.getRepaintRequestCount();
        tick();
        if (editor.getRepaintRequestCount() != asked)
        {
            quiet = 0;
            session.frame();
            qvr_test::dispatchPendingMessages();
        }
        else
        {
            ++quiet;
        }
    }
    if (quiet < kQuietTicks)
    {
        state.SkipWithError ("the editor did not come to rest");
        return;
    }

    // Between two ticks the message loop reads what the X connection holds; here the ticks
    // follow one another, so what the settling left there is read first, as that loop would
    // (the tick itself wakes the loop for events waiting in Xlib's queue).
    tick();
    qvr_test::dispatchPendingMessages();

    const auto asked = editor.getRepaintRequestCount();
    for (auto _ : state)
        tick();
    state.counters["frames_asked"] = static_cast<double> (editor.getRepaintRequestCount() - asked);
}

void BM_EditorRenderFrame (benchmark::State& state)
{
    if (! qvr_test::hasDisplay())
    {
        state.SkipWithError ("no X display");
        return;
    }
    EditorSession session (static_cast<int> (state.range (0)));
    if (! session.ready)
    {
        state.SkipWithError ("no OpenGL frame");
        return;
    }

    // The render thread draws frame after frame; each iteration hands it a new render list and
    // times one whole frame on the render thread, buffer swap included.
    session.editor->getOpenGLContext().setContinuousRepainting (true);
    double drawnMs = 0.0;
    for (auto _ : state)
    {
        session.playBlock();
        session.automate();
        session.editor->timerCallback();

        const auto before = session.editor->getRenderedFrameCount();
        const auto start = std::chrono::steady_clock::now();
        while (session.editor->getRenderedFrameCount() < before + 2)
            std::this_thread::yield();
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (elapsed / 2.0);
        drawnMs += static_cast<double> (session.editor->getLastFrameDurationNs()) * 1.0e-6;
    }
    session.editor->getOpenGLContext().setContinuousRepainting (false);
    state.counters["budget_ms"] = 1000.0 / 240.0;
    state.counters["render_call_ms"] = benchmark::Counter (drawnMs, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK (BM_EditorTimerStep)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorIdleTimerStep)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorRenderFrame)->Arg (100)->Arg (200)->UseManualTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The editor reads and writes its preferences; keep them out of the user's home.
    const auto folder = std::filesystem::temp_directory_path() / "qvr-bench-editor-config";
    std::filesystem::create_directories (folder);
    ::setenv ("XDG_CONFIG_HOME", folder.c_str(), 1);

    // Xlib's threads and error handler first, then JUCE's GUI for the whole run, shut down
    // before the program's statics go.
    const bool display = qvr_test::hasDisplay();
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    if (display)
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gui.reset();
    return 0;
}
