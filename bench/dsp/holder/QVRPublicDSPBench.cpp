// The whole engine holder as the processor runs it (all 18 values handed over, input trim,
// product engine, converters in "HQ Mode", host-rate stage, output trim, on/off mixer against
// the latency-aligned dry signal), stereo at 48 kHz in 512-sample blocks, at the host rate and
// in HQ, beside the chain a JUCE developer would build for the same job from juce::dsp:
//   input Gain -> IIR cascade with the engine's six active sections (3rd-order Butterworth
//   low-pass and a peak, for the detector and the audible chain) -> Limiter -> output Gain,
//   inside a DryWetMixer that delays the dry signal by the chain's latency, and in HQ the
//   cascade and limiter run inside Oversampling 2x (linear-phase half-band FIR, max quality,
//   like our linear-phase converters).
// BM_HolderShell runs the holder around an engine that only copies, to show what the holder
// itself costs.
// Settings: the product's default values with "Lim/Sat Threshold" at -12 dB (the limiter works
// on the loud input), the peer at the same threshold and makeup.
// The counter audio_s_per_s is seconds of audio processed per second of wall time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include <juce_dsp/juce_dsp.h>

#include "dsp/QVRPublicDSP.h"
#include "product/QVRParameterSpec.h"
#include "vector/QVRDispatch.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;
constexpr float kThresholdDb = -12.0f;
constexpr float kFilterHz = 2000.0f;
constexpr float kResonanceDb = 6.0f;

void fillInput (QVRChannelBuffer<float>& input)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (uint32_t c = 0; c < input.getNumChannels(); ++c)
        for (uint32_t i = 0; i < kBlock; ++i)
            input.getChannel (c)[i] = 0.8f * std::sin (0.05f * float (i) * float (c + 1)) + 0.2f * uniform (random);
}

void setCounters (benchmark::State& state, uint64_t blocks)
{
    state.counters["audio_s_per_s"] = benchmark::Counter (double (blocks) * kBlock / kRate, benchmark::Counter::kIsRate);
}

//==============================================================================
void BM_Holder (benchmark::State& state)
{
    const bool hq = state.range (0) != 0;
    QVRAbstractDSP::HostConfig config;
    config.maxBlockSize = kBlock;
    config.sampleRate = kRate;
    config.numInputs = 2;
    config.numOutputs = 2;
    QVRPublicDSP holder (config, hq);

    float values[kNumParameters];
    for (size_t i = 0; i < kNumParameters; ++i)
        values[i] = kDSPParameterSpecTable[i].defaultValue;
    values[kParamLimSatThreshold] = kThresholdDb;
    values[kParamHQMode] = hq ? 1.0f : 0.0f;

    QVRChannelBuffer<float> input (2, kBlock), output (2, kBlock);
    fillInput (input);

    uint64_t blocks = 0;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
            holder.setParameter (i, values[i]);
        holder.process (input, output, kBlock, false);
        benchmark::DoNotOptimize (output.getChannel (0)[0]);
        ++blocks;
    }
    setCounters (state, blocks);
    state.SetLabel (std::string (hq ? "HQ " : "normal ") + vQVR_backendName (vQVR_activeSIMD));
}

//==============================================================================
/** An engine that only copies its input: what the holder costs around the engine (trims,
    converters in HQ, on/off mixer, parameter hand-over). */
class CopyEngine : public QVRAbstractDSP
{
public:
    CopyEngine (const HostConfig& config, uint32_t factor)
        : QVRAbstractDSP (config, factor, kDSPParameterSpecTable.data(), (uint32_t) kNumParameters, 1, 5) {}

    void process (const QVRChannelBuffer<float>& input, QVRChannelBuffer<float>& output,
                  const QVRChannelBuffer<float>*, uint32_t numSamples, bool) override
    {
        output.copyFrom (input, numSamples);
    }
};

void BM_HolderShell (benchmark::State& state)
{
    const bool hq = state.range (0) != 0;
    QVRAbstractDSP::HostConfig config;
    config.maxBlockSize = kBlock;
    config.sampleRate = kRate;
    config.numInputs = 2;
    config.numOutputs = 2;
    QVRPublicDSP holder (config, hq, [] (const QVRAbstractDSP::HostConfig& c, uint32_t factor) -> std::shared_ptr<QVRAbstractDSP>
                         { return std::make_shared<CopyEngine> (c, factor); });

    QVRChannelBuffer<float> input (2, kBlock), output (2, kBlock);
    fillInput (input);
    uint64_t blocks = 0;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
            holder.setParameter (i, i == kParamHQMode ? (hq ? 1.0f : 0.0f) : kDSPParameterSpecTable[i].defaultValue);
        holder.process (input, output, kBlock, false);
        benchmark::DoNotOptimize (output.getChannel (0)[0]);
        ++blocks;
    }
    setCounters (state, blocks);
    state.SetLabel (hq ? "HQ" : "normal");
}

//==============================================================================
/** The peer chain at one rate. */
struct PeerCore
{
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    void prepare (double rate, uint32_t block)
    {
        const juce::dsp::ProcessSpec spec { rate, block, 2 };
        const auto lowPass = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (kFilterHz, rate, 3);
        const auto peak = juce::dsp::IIR::Coefficients<float>::makePeakFilter (rate, kFilterHz, 1.0f,
                                                                                juce::Decibels::decibelsToGain (kResonanceDb));
        for (size_t chain = 0; chain < 2; ++chain)
        {
            for (size_t s = 0; s < 2; ++s)
            {
                auto& f = sections[3 * chain + s];
                f.state = lowPass[(int) s];
                f.prepare (spec);
            }
            auto& p = sections[3 * chain + 2];
            p.state = peak;
            p.prepare (spec);
        }
        limiter.setThreshold (kThresholdDb);
        limiter.setRelease (100.0f);
        limiter.prepare (spec);
    }

    void process (juce::dsp::AudioBlock<float>& block)
    {
        juce::dsp::ProcessContextReplacing<float> context (block);
        for (auto& f : sections)
            f.process (context);
        limiter.process (context);
    }

    Filter sections[6];
    juce::dsp::Limiter<float> limiter;
};

void BM_JucePeer (benchmark::State& state)
{
    const bool hq = state.range (0) != 0;
    const juce::dsp::ProcessSpec spec { kRate, kBlock, 2 };

    juce::dsp::Gain<float> inputGain, outputGain;
    inputGain.setGainDecibels (0.0f);
    outputGain.setGainDecibels (-kThresholdDb); // makeup, as the engine applies it
    inputGain.prepare (spec);
    outputGain.prepare (spec);

    juce::dsp::Oversampling<float> oversampling (2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
    oversampling.initProcessing (kBlock);

    PeerCore core;
    core.prepare (hq ? 2 * kRate : kRate, hq ? 2 * kBlock : kBlock);

    juce::dsp::DryWetMixer<float> mixer (1024);
    mixer.prepare (spec);
    mixer.setWetMixProportion (1.0f);
    mixer.setWetLatency (hq ? oversampling.getLatencyInSamples() : 0.0f);

    juce::AudioBuffer<float> buffer (2, (int) kBlock), source (2, (int) kBlock);
    QVRChannelBuffer<float> input (2, kBlock);
    fillInput (input);
    for (int c = 0; c < 2; ++c)
        source.copyFrom (c, 0, input.getChannel ((uint32_t) c), (int) kBlock);

    uint64_t blocks = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, 0, (int) kBlock);
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);

        mixer.pushDrySamples (block);
        inputGain.process (context);
        if (hq)
        {
            auto oversampled = oversampling.processSamplesUp (block);
            core.process (oversampled);
            oversampling.processSamplesDown (block);
        }
        else
        {
            core.process (block);
        }
        outputGain.process (context);
        mixer.mixWetSamples (block);

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        ++blocks;
    }
    setCounters (state, blocks);
    state.SetLabel (hq ? "HQ" : "normal");
}
} // namespace

// Side by side: normal, then HQ, for each.
BENCHMARK (BM_Holder)->Arg (0)->Arg (1);
BENCHMARK (BM_JucePeer)->Arg (0)->Arg (1);
BENCHMARK (BM_HolderShell)->Arg (0)->Arg (1);
