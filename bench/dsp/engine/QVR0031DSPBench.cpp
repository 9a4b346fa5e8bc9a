// The product engine alone, stereo at 48 kHz in 512-sample host blocks, at the host rate and at
// twice the rate (the "HQ Mode" engine, fed 1024 samples at 96 kHz per host block, converters not
// included), with every section working: band-pass filter with resonance, both limiter stages
// reducing a loud signal, stereo link, colour, Auto Gain and the clip stages. "settled" holds
// the filter still (block biquads); "gliding" moves the filter frequency every block, so the
// cascades redesign their coefficients as they glide (the per-sample path). The "Blocks" runs
// repeat the settled case in host blocks of 16, 64 and 512 samples.
// The counter audio_s_per_s is seconds of audio processed per second of wall time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "dsp/QVR0031DSP.h"
#include "product/QVRParameterSpec.h"
#include "vector/QVRDispatch.h"

namespace
{
constexpr double kHostRate = 48000.0;
constexpr uint32_t kHostBlock = 512;

void runEngine (benchmark::State& state, uint32_t factor, bool gliding, uint32_t hostBlock = kHostBlock)
{
    QVRAbstractDSP::HostConfig config;
    config.maxBlockSize = hostBlock;
    config.sampleRate = kHostRate;
    config.numInputs = 2;
    config.numOutputs = 2;
    QVR0031DSP engine (config, factor);
    engine.reset();

    engine.setParameter (kParamFilterType, 2.0f);
    engine.setParameter (kParamFilterFreq, 800.0f);
    engine.setParameter (kParamFilterSlope, 48.0f);
    engine.setParameter (kParamFilterResonance, 12.0f);
    engine.setParameter (kParamLimSatThreshold, -12.0f);
    engine.setParameter (kParamLimSatColor, 150.0f);
    engine.setParameter (kParamLimSatAutoGain, -6.0f);
    engine.setParameter (kParamLimSatStereoLink, 1.0f);

    const uint32_t internalBlock = engine.internalBlockSize;
    QVRChannelBuffer<float> input (2, internalBlock), output (2, internalBlock);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < internalBlock; ++i)
            input.getChannel (c)[i] = 0.9f * std::sin (0.05f * float (i) * float (c + 1)) + 0.3f * uniform (random);

    const float frequencies[] = { 800.0f, 1200.0f };
    uint64_t blocks = 0;
    for (auto _ : state)
    {
        if (gliding)
            engine.setParameter (kParamFilterFreq, frequencies[blocks % 2]);
        engine.beginBlock();
        engine.process (input, output, nullptr, internalBlock, false);
        engine.processAtHostRate (output, hostBlock);
        engine.endBlock();
        benchmark::DoNotOptimize (output.getChannel (0)[0]);
        ++blocks;
    }
    state.counters["audio_s_per_s"] = benchmark::Counter (double (blocks) * hostBlock / kHostRate, benchmark::Counter::kIsRate);
    state.SetLabel (vQVR_backendName (vQVR_activeSIMD));
}

/** The limiter's gain computer alone, one channel of 512 samples: a loud noisy sine against the
    ceiling, so that it attacks and releases through the block. */
void BM_LimiterGainComputer (benchmark::State& state)
{
    QVRAbstractDSP::HostConfig config;
    config.maxBlockSize = kHostBlock;
    config.sampleRate = kHostRate;
    config.numInputs = 2;
    config.numOutputs = 2;
    QVR0031DSP engine (config, 0);
    engine.reset();

    const uint32_t length = engine.getLookAheadSamples() + kHostBlock;
    std::vector<double> detector (length), gains (kHostBlock);
    std::mt19937 random (1);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    for (uint32_t i = 0; i < length; ++i)
        detector[i] = 3.0 * std::sin (0.01 * double (i)) + 0.5 * uniform (random);

    double envelope = 0.0;
    for (auto _ : state)
    {
        engine.computeLimiterGain (detector.data(), envelope, gains.data(), kHostBlock, engine.getStage1AttackMs());
        benchmark::DoNotOptimize (gains.data());
    }
    state.SetItemsProcessed (int64_t (state.iterations()) * kHostBlock);
}

void BM_EngineHostRateSettled (benchmark::State& state) { runEngine (state, 0, false); }
void BM_EngineTwiceRateSettled (benchmark::State& state) { runEngine (state, 2, false); }
/** The settled engine in host blocks of state.range(0) samples, at the host rate and at twice
    the rate: compare audio_s_per_s across block sizes for the fixed cost of a block. */
void BM_EngineHostRateBlocks (benchmark::State& state) { runEngine (state, 0, false, (uint32_t) state.range (0)); }
void BM_EngineTwiceRateBlocks (benchmark::State& state) { runEngine (state, 2, false, (uint32_t) state.range (0)); }
void BM_EngineHostRateGliding (benchmark::State& state) { runEngine (state, 0, true); }
void BM_EngineTwiceRateGliding (benchmark::State& state) { runEngine (state, 2, true); }
} // namespace

BENCHMARK (BM_LimiterGainComputer);
BENCHMARK (BM_EngineHostRateSettled);
BENCHMARK (BM_EngineTwiceRateSettled);
BENCHMARK (BM_EngineHostRateBlocks)->Arg (16)->Arg (64)->Arg (512);
BENCHMARK (BM_EngineTwiceRateBlocks)->Arg (16)->Arg (64)->Arg (512);
BENCHMARK (BM_EngineHostRateGliding);
BENCHMARK (BM_EngineTwiceRateGliding);
