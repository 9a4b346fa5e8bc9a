// One frame of the product's meters and graphs on Mesa's software OpenGL under the X display,
// with everything moving: every meter queue holds a new block, the gain-reduction history
// scrolls and a filter parameter glides so the response curve is computed and drawn again.
// The message thread's side (the parameter mailbox) and the render thread's side (meter
// delivery, state, preparation, drawing and compositing) are measured apart, at 100 % and
// 200 % window scale, in both drawing modes. Compare with the 4.17 ms budget of a meters frame.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/gui/bench_sketch_frame --benchmark_min_time=0.5

#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "dsp/MeterMessaging.h"
#include "gui/sketches/LMXSketchPublic.h"
#include "gui/sketches/QVR0031LMXSketch.h"
#include "processor/LMXAudioParameter.h"
#include "product/QVRParameterSpec.h"
#include "product/QVRParameterValues.h"
#include "support/GLHarness.h"
#include "support/GuiTestSupport.h"

namespace
{
constexpr int kEditorWidth = 622, kEditorHeight = 346;

/** The processor side the sketch host reads: the product's 18 parameters. */
class BenchProcessor : public juce::AudioProcessor
{
public:
    BenchProcessor()
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
            addParameter (new juce::LMXAudioParameter (i, kDSPParameterSpecTable[i].defaultValue));
    }
    const juce::String getName() const override { return "Bench"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** The host with the product sketch on a registry, a GL context of the editor's size, and the
    engine's side that fills the queues. */
struct SketchFrame
{
    SketchFrame (float windowScale, bool gpu) : scale (windowScale)
    {
        if (! qvr_test::hasDisplay())
            return;
        qvr_test::ensureJuceGui();
        gl = qvr_test::GLHarness::create ((int) (kEditorWidth * scale), (int) (kEditorHeight * scale));
        if (gl == nullptr)
            return;

        host = std::make_unique<LMXSketchPublic> (processor, gpu, QVR0031LMXSketch::factory());
        params.internalBlockSize = params.hostBlockSize = 512;
        params.internalSampleRate = params.hostSampleRate = 48000.0;
        params.numInputs = params.numOutputs = 2;
        params.inputLayout = params.outputLayout = 1;
        registry = std::make_shared<MeterMessaging> (4);

        host->setColourScheme (1);
        host->setMeteringEnabled (true);
        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            const float v = processor.getParameters()[(int) i]->getValue();
            host->setParameterValue (i, v, v);
        }
        host->rebuildSketch (registry, params);
        host->setRebuilt();

        block = std::make_unique<QVRChannelBuffer<float>> (2, 512);
        sidechain = std::make_unique<QVRChannelBuffer<double>> (2, 512);
        for (int i = 0; i < 30; ++i)
            renderSide();
    }

    ~SketchFrame()
    {
        if (host != nullptr)
            host->releaseMeters();
    }

    bool ready() const { return host != nullptr; }

    /** The engine's blocks of one frame (two blocks of 512 at 48 kHz), at a moving level. */
    void audioSide()
    {
        ++frameCount;
        const float level = 0.5f + 0.45f * std::sin ((float) frameCount * 0.1f);
        for (int b = 0; b < 2; ++b)
        {
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < 512; ++i)
                {
                    block->getChannel (c)[i] = i == 7 ? level : 0.0f;
                    sidechain->getChannel (c)[i] = i == 7 ? level : 0.0;
                }
            registry->writeBuffer ({ 3, 0 }, *block, 512);
            registry->writeBuffer ({ 3, 1 }, *block, 512);
            registry->writeBuffer ({ 2, 0 }, *sidechain, 512);
            registry->writeValue ({ 1, 0 }, -12.0f * level);
        }
    }

    /** The message thread's part: a gliding filter frequency. */
    void messageSide()
    {
        const float previous = frequency;
        frequency = 0.3f + 0.4f * (0.5f + 0.5f * std::sin ((float) frameCount * 0.05f));
        host->setParameterValue (kParamFilterFreq, frequency, previous);
    }

    /** The render thread's part of the editor's frame that belongs to the sketch. */
    void renderSide()
    {
        const LMXSketchGLContext context { true, 1.0f, scale };
        host->rebuildSketch (registry, params);
        host->dispatchMeterData();
        host->applyPendingState (context);
        glViewport (0, 0, (int) (kEditorWidth * scale), (int) (kEditorHeight * scale));
        host->renderSketch (context);
        glFinish();
    }

    const float scale;
    BenchProcessor processor;
    std::unique_ptr<qvr_test::GLHarness> gl;
    std::unique_ptr<LMXSketchPublic> host;
    std::shared_ptr<MeterMessaging> registry;
    LMSketchAudioParams params;
    std::unique_ptr<QVRChannelBuffer<float>> block;
    std::unique_ptr<QVRChannelBuffer<double>> sidechain;
    float frequency = 0.5f;
    int frameCount = 0;
};

void BM_SketchFrameRenderThread (benchmark::State& state)
{
    SketchFrame frame ((float) state.range (0) / 100.0f, state.range (1) != 0);
    if (! frame.ready())
    {
        state.SkipWithError ("no OpenGL context on this display");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        frame.audioSide();
        frame.messageSide();
        state.ResumeTiming();
        frame.renderSide();
    }
}

void BM_SketchFrameMessageThread (benchmark::State& state)
{
    SketchFrame frame ((float) state.range (0) / 100.0f, false);
    if (! frame.ready())
    {
        state.SkipWithError ("no OpenGL context on this display");
        return;
    }
    for (auto _ : state)
        frame.messageSide();
}

BENCHMARK (BM_SketchFrameRenderThread)->ArgNames ({ "scale%", "gpu" })->Args ({ 100, 0 })->Args ({ 200, 0 })->Args ({ 100, 1 })->Args ({ 200, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SketchFrameMessageThread)->ArgNames ({ "scale%" })->Args ({ 100 })->Unit (benchmark::kMicrosecond);
} // namespace
