// The processor against the host's block size, stereo at 48 kHz, the way a host drives it.
//
// Prepare: the time prepareToPlay takes for a host maximum block of 512 up to 1,048,576 samples
// (an offline render's or a batch tool's block), with the process's resident memory and the
// heap in use right after it. Counters (MB): rss is the whole process's resident memory after
// prepare; rss_growth and heap_growth are what the prepared processor added to a freshly built
// one.
//
// Process: CPU per sample of the product's engine in host blocks of 64 to 16,384 samples, each
// block the host's maximum, at the host rate and in "HQ Mode", with the filter, both limiter
// stages and the clip stages working. Counter audio_s_per_s: seconds of audio per second.
//
// Idle: CPU per block of 256 samples at 48 kHz with the default settings, the host's transport
// stopped (a play head that says so, as Ardour's does), with the holder's quiet shortcuts on and
// forced off: silence (after the path has come to rest) and a quiet noise that never reaches the
// limiter's ceiling, at the host rate and in "HQ Mode", with no editor and with an editor's meters
// registered (drained every 16 blocks, outside the timing, as the render thread would). Counter
// block_us: microseconds a block.
//
// VST3: with QVR_VST3_BUNDLE=<path of Fenwa.vst3> in the environment, the built bundle loaded
// through JUCE's own VST3 hosting and prepared the same way; rss counts the host's buffers too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <unistd.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "dsp/AtomicFIFODataStore.h"
#include "dsp/MeterData.h"
#include "dsp/MeterMessaging.h"
#include "processor/LMXAudioProcessor.h"
#include "product/QVRParameterSpec.h"
#include "product/QVRParameterValues.h"

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr double kMegabyte = 1024.0 * 1024.0;

double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    double pages = 0.0, resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double> (::sysconf (_SC_PAGESIZE));
}

double heapBytes()
{
    const auto info = ::mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd);
}

/** Resident memory and heap in use; freed memory is handed back first, so that what an
    earlier run freed does not count. */
struct MemoryReading
{
    double resident = 0.0;
    double heap = 0.0;

    static MemoryReading now()
    {
        ::malloc_trim (0);
        return { residentBytes(), heapBytes() };
    }
};

void reportMemory (benchmark::State& state, const MemoryReading& before, const MemoryReading& after)
{
    state.counters["rss"] = after.resident / kMegabyte;
    state.counters["rss_growth"] = (after.resident - before.resident) / kMegabyte;
    state.counters["heap_growth"] = (after.heap - before.heap) / kMegabyte;
}

void setPlain (juce::LMXAudioProcessor& processor, uint32_t index, float plain)
{
    processor.parameters[index]->setValueNotifyingHost (normaliseParameterValue (index, plain));
}

//==============================================================================
void BM_Prepare (benchmark::State& state)
{
    const int maximumBlock = static_cast<int> (state.range (0));
    MemoryReading before, after;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<juce::LMXAudioProcessor>();
        before = MemoryReading::now();
        state.ResumeTiming();

        processor->prepareToPlay (kSampleRate, maximumBlock);

        state.PauseTiming();
        after = MemoryReading::now();
        processor.reset();
        state.ResumeTiming();
    }
    reportMemory (state, before, after);
}

BENCHMARK (BM_Prepare)->Arg (512)->Arg (4096)->Arg (65536)->Arg (262144)->Arg (1048576)
    ->Unit (benchmark::kMillisecond)->Iterations (3);

//==============================================================================
void BM_Process (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const bool hq = state.range (1) != 0;

    juce::LMXAudioProcessor processor;
    processor.setNonRealtime (true);   // the switch to "HQ Mode" waits for its engine
    setPlain (processor, kParamFilterType, 2.0f);
    setPlain (processor, kParamFilterFreq, 800.0f);
    setPlain (processor, kParamFilterSlope, 48.0f);
    setPlain (processor, kParamFilterResonance, 12.0f);
    setPlain (processor, kParamLimSatThreshold, -12.0f);
    setPlain (processor, kParamLimSatColor, 150.0f);
    setPlain (processor, kParamLimSatStereoLink, 1.0f);
    setPlain (processor, kParamHQMode, hq ? 1.0f : 0.0f);
    processor.prepareToPlay (kSampleRate, block);

    juce::AudioBuffer<float> source (2, block), buffer (2, block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            source.setSample (c, i, 0.9f * std::sin (0.05f * static_cast<float> (i * (c + 1))));
    juce::MidiBuffer midi;

    // Past the switch's fades, so that every measured block runs the engine in the mode asked for.
    for (int samples = 0; samples < static_cast<int> (kSampleRate); samples += block)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    }

    int64_t samples = 0;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        samples += block;
    }
    state.SetItemsProcessed (samples);
    state.counters["audio_s_per_s"] = benchmark::Counter (static_cast<double> (samples) / kSampleRate, benchmark::Counter::kIsRate);
}

BENCHMARK (BM_Process)->ArgsProduct ({ { 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384 }, { 0, 1 } })
    ->ArgNames ({ "block", "hq" });

//==============================================================================
/** A host's transport standing still at bar 1, 120 bpm. */
class StoppedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (false);
        info.setBpm (120.0);
        info.setPpqPosition (0.0);
        info.setTimeInSeconds (0.0);
        return info;
    }
};

/** The meters an open editor reads, registered on the engine's registry as the editor's sketch
    registers them: both level blocks, the side-chain block and the gain reduction, with
    consumers that take nothing. */
void registerEditorMeters (QVRAbstractDSP& engine)
{
    auto& messaging = *engine.meterMessaging;
    const uint32_t channels = std::max (engine.numInputs, engine.numOutputs);
    const uint32_t frames = engine.internalBlockSize;
    const auto ignore = [] (const MeterData&) {};
    for (const uint32_t index : { 0u, 1u })
        messaging.registerConsumer ({ 3, index }, ignore,
                                    std::make_unique<AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<float>>> (
                                        messaging.getQueueDepth(), channels, frames));
    messaging.registerConsumer ({ 2, 0 }, ignore,
                                std::make_unique<AtomicFIFODataStore<SharedMeterTypes::QVRAudioBufferMeter<double>>> (
                                    messaging.getQueueDepth(), channels, frames));
    messaging.registerConsumer ({ 1, 0 }, ignore,
                                std::make_unique<AtomicFIFODataStore<SharedMeterTypes::DataPoint<float>>> (messaging.getQueueDepth()));
    messaging.setDisabled (false);
}

void BM_Idle (benchmark::State& state)
{
    constexpr int block = 256;
    const bool quiet = state.range (0) != 0;   // quiet noise rather than silence
    const bool hq = state.range (1) != 0;
    const bool shortcuts = state.range (2) != 0;
    const bool meters = state.range (3) != 0;  // an editor open, reading the meters

    juce::LMXAudioProcessor processor;
    processor.setNonRealtime (true);   // the switch to "HQ Mode" waits for its engine
    StoppedPlayHead playHead;
    processor.setPlayHead (&playHead);
    setPlain (processor, kParamHQMode, hq ? 1.0f : 0.0f);
    processor.prepareToPlay (kSampleRate, block);
    processor.getEngineHolder()->setQuietShortcuts (shortcuts);
    auto& messaging = *processor.getEngineHolder()->getActive()->meterMessaging;
    if (meters)
        registerEditorMeters (*processor.getEngineHolder()->getActive());

    juce::AudioBuffer<float> source (2, block), buffer (2, block);
    source.clear();
    if (quiet)
    {
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                source.setSample (c, i, 0.1f * (2.0f * random.nextFloat() - 1.0f));
    }
    juce::MidiBuffer midi;

    // Past the switch's fades and the rest that silence comes to (a few seconds).
    for (int samples = 0; samples < 10 * static_cast<int> (kSampleRate); samples += block)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        messaging.dispatchToConsumers();
    }
    if (! quiet && shortcuts && ! processor.getEngineHolder()->isRestingInSilence())
    {
        state.SkipWithError ("the path did not come to rest");
        return;
    }

    int64_t blocks = 0;
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        // The editor's render thread drains the queues once a frame; its work is not the
        // audio thread's.
        if (++blocks % 16 == 0 && meters)
        {
            state.PauseTiming();
            messaging.dispatchToConsumers();
            state.ResumeTiming();
        }
    }
    if (meters && messaging.hasOverflowed())
        state.SkipWithError ("the meter queues overflowed");
    state.SetItemsProcessed (blocks * block);
    state.counters["block_us"] = benchmark::Counter (static_cast<double> (blocks) * 1e-6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    processor.setPlayHead (nullptr);
}

BENCHMARK (BM_Idle)->ArgsProduct ({ { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 } })->ArgNames ({ "quiet", "hq", "shortcuts", "meters" });

//==============================================================================
void BM_PrepareVST3 (benchmark::State& state, juce::String bundle)
{
    const int maximumBlock = static_cast<int> (state.range (0));
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle);
    if (types.isEmpty())
    {
        state.SkipWithError ("no VST3 plug-in in QVR_VST3_BUNDLE");
        return;
    }

    MemoryReading before, after;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], kSampleRate, 512, error);
        if (instance == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        instance->prepareToPlay (kSampleRate, 512);
        instance->releaseResources();
        before = MemoryReading::now();
        state.ResumeTiming();

        instance->prepareToPlay (kSampleRate, maximumBlock);

        state.PauseTiming();
        after = MemoryReading::now();
        instance->releaseResources();
        instance.reset();
        state.ResumeTiming();
    }
    reportMemory (state, before, after);
}

const bool vst3Registered = []
{
    if (const char* bundle = std::getenv ("QVR_VST3_BUNDLE"))
        benchmark::RegisterBenchmark ("BM_PrepareVST3", BM_PrepareVST3, juce::String (bundle))
            ->Arg (512)->Arg (4096)->Arg (65536)->Arg (262144)->Arg (1048576)
            ->Unit (benchmark::kMillisecond)->Iterations (3);
    return true;
}();
} // namespace

int main (int argc, char** argv)
{
    // The processor reads the user presets file from the home folder: keep the user's own out.
    const auto home = std::filesystem::temp_directory_path() / "qvr-bench-processor-home";
    std::filesystem::create_directories (home);
    ::setenv ("HOME", home.c_str(), 1);

    // JUCE's message manager, which the processor's construction needs, for the whole run,
    // shut down before the program's statics go.
    auto juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce.reset();
    return 0;
}
