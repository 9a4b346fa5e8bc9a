// The whole engine holder as the processor runs it, beside a peer built from juce::dsp that does
// the same work, stereo at 48 kHz in host blocks of 512 and 64 frames, at the host rate and in HQ.
//
// Settings of both sides: "Filter Type" LO at 24 dB/octave with 6 dB resonance (two low-pass
// sections and the resonance peak per chain), "Lim/Sat Threshold" -12 dB (the limiter works on
// the loud input), "Lim/Sat Color" 100 %, everything else at the product's defaults.
//
// Our side (BM_Holder): all 18 values handed over, input trim, the product engine (in double),
// in HQ the converters (169-tap linear-phase filters, 132 dB stop band) around the engine at
// 96 kHz, the host-rate stage, output trim, and the on/off mixer against the latency-aligned dry
// signal.
//
// The peer (BM_JucePeer), in float, per block:
//   - input gain (the drive, +12 dB) and the pre-shaper as a LookupTableTransform of our curve,
//     blended by the colour;
//   - a detector copy through its own IIR chain (two Butterworth sections and the peak), as our
//     detector chain;
//   - look-ahead limiter stage 1 on the signal, measured on the detector copy: a delay of L
//     samples, the running maximum of the look-ahead window (van Herk / Gil-Werman, carried
//     across blocks), a gain target min(1, ceiling / peak) followed by a one-pole attack/release
//     smoother;
//   - the audible IIR chain (two sections and the peak);
//   - the harmonic path: low-pass, low shelf, the harmonic curve as a LookupTableTransform, gain,
//     DC high-pass (three IIR sections), added back;
//   - look-ahead limiter stage 2 measuring its own input; the clip stage at -0.01 dB;
//   - in HQ: the same 169-tap filters as our converters (PeerConverter.h: polyphase, folded
//     symmetric taps, loops the compiler vectorises for the processor's widest instruction set)
//     around the chain at 96 kHz, and a host-rate clip;
//   - output gain (the makeup) and a DryWetMixer whose dry path is delayed by the same latency.
// It leaves out what only the product needs (parameter smoothing, meters, the order blend of
// fractional slopes, the on/off crossfade), so it is the cheaper side in equal conditions.
//
// BM_HolderShell runs the holder around an engine that only copies, to show what the holder
// itself costs. The counter audio_s_per_s is seconds of audio processed per second of wall time;
// compare sides within one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "PeerConverter.h"
#include "dsp/QVRPublicDSP.h"
#include "dsp/QVRSRC.h"
#include "dsp/QVRSaturationCurves.h"
#include "product/QVRParameterSpec.h"
#include "vector/QVRDispatch.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr float kThresholdDb = -12.0f;
constexpr float kSlopeDbPerOctave = 24.0f;
constexpr float kFilterHz = 2000.0f;
constexpr float kResonanceDb = 6.0f;
constexpr float kColourPercent = 100.0f;
constexpr float kCeiling = 0.98855309f;   // -0.1 dB
constexpr float kClipLevel = 0.99884937f; // -0.01 dB

void fillInput (QVRChannelBuffer<float>& input, uint32_t frames)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (uint32_t c = 0; c < input.getNumChannels(); ++c)
        for (uint32_t i = 0; i < frames; ++i)
            input.getChannel (c)[i] = 0.8f * std::sin (0.05f * float (i) * float (c + 1)) + 0.2f * uniform (random);
}

void setCounters (benchmark::State& state, uint64_t blocks, uint32_t block)
{
    state.counters["audio_s_per_s"] = benchmark::Counter (double (blocks) * block / kRate, benchmark::Counter::kIsRate);
}

QVRAbstractDSP::HostConfig hostConfig (uint32_t block)
{
    QVRAbstractDSP::HostConfig config;
    config.maxBlockSize = block;
    config.sampleRate = kRate;
    config.numInputs = 2;
    config.numOutputs = 2;
    return config;
}

/** L at a rate, as the engine rounds it. */
uint32_t lookAheadAt (double rate) { return (uint32_t) std::lround (rate * 128.0 / 44100.0); }

//==============================================================================
void BM_Holder (benchmark::State& state)
{
    const bool hq = state.range (0) != 0;
    const auto block = (uint32_t) state.range (1);
    QVRPublicDSP holder (hostConfig (block), hq);

    float values[kNumParameters];
    for (size_t i = 0; i < kNumParameters; ++i)
        values[i] = kDSPParameterSpecTable[i].defaultValue;
    values[kParamFilterType] = 0.0f;
    values[kParamFilterFreq] = kFilterHz;
    values[kParamFilterSlope] = kSlopeDbPerOctave;
    values[kParamFilterResonance] = kResonanceDb;
    values[kParamLimSatThreshold] = kThresholdDb;
    values[kParamLimSatColor] = kColourPercent;
    values[kParamHQMode] = hq ? 1.0f : 0.0f;

    QVRChannelBuffer<float> input (2, block), output (2, block);
    fillInput (input, block);

    uint64_t blocks = 0;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
            holder.setParameter (i, values[i]);
        holder.process (input, output, block, false);
        benchmark::DoNotOptimize (output.getChannel (0)[0]);
        ++blocks;
    }
    setCounters (state, blocks, block);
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
    const auto block = (uint32_t) state.range (1);
    QVRPublicDSP holder (hostConfig (block), hq, [] (const QVRAbstractDSP::HostConfig& c, uint32_t factor) -> std::shared_ptr<QVRAbstractDSP>
                         { return std::make_shared<CopyEngine> (c, factor); });

    QVRChannelBuffer<float> input (2, block), output (2, block);
    fillInput (input, block);
    uint64_t blocks = 0;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
            holder.setParameter (i, i == kParamHQMode ? (hq ? 1.0f : 0.0f) : kDSPParameterSpecTable[i].defaultValue);
        holder.process (input, output, block, false);
        benchmark::DoNotOptimize (output.getChannel (0)[0]);
        ++blocks;
    }
    setCounters (state, blocks, block);
    state.SetLabel (hq ? "HQ" : "normal");
}

//==============================================================================
// The peer.

using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

/** A look-ahead limiter stage of one channel: delay L, running maximum over the look-ahead window
    (van Herk / Gil-Werman over the stream), target gain min(1, ceiling / peak), one-pole
    attack/release smoothing. */
class PeerLimiterChannel
{
public:
    void prepare (uint32_t lookAhead, double rate)
    {
        window = lookAhead;
        delay.assign (lookAhead, 0.0f);
        segment.assign (lookAhead, 0.0f);
        suffix.assign (lookAhead + 1, 0.0f);
        attack = std::exp (-1000.0f / float (rate * 1.16));
        release = std::exp (-1000.0f / float (rate * 200.0));
    }

    /** In place on x, measured on detector. */
    void process (float* x, const float* detector, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            // Running maximum of the last L detector magnitudes.
            const float m = std::abs (detector[i]);
            segment[position] = m;
            prefix = std::max (prefix, m);
            const float peak = std::max (suffix[position + 1], prefix);
            if (++position == window)
            {
                float s = 0.0f;
                for (uint32_t k = window; k-- > 0;)
                    suffix[k] = s = std::max (s, segment[k]);
                position = 0;
                prefix = 0.0f;
            }

            const float target = peak > kCeiling ? kCeiling / peak : 1.0f;
            const float c = target < gain ? attack : release;
            gain = target + c * (gain - target);

            const float delayed = delay[writeIndex];
            delay[writeIndex] = x[i];
            writeIndex = writeIndex + 1 == window ? 0 : writeIndex + 1;
            x[i] = delayed * gain;
        }
    }

private:
    uint32_t window = 1, position = 0, writeIndex = 0;
    float prefix = 0.0f, gain = 1.0f, attack = 0.0f, release = 0.0f;
    std::vector<float> delay, segment, suffix;
};

/** Our converter's filter for a conversion, in its natural order. */
std::vector<float> converterTaps (double from, double to, uint32_t block)
{
    QVRSRC<double> src;
    src.setup (&block, nullptr, 1, 0, QVRSRC<double>::linearPhase, from, to);
    const auto& filter = src.getFilter();
    std::vector<float> taps (filter.size());
    for (uint32_t t = 0; t < filter.size(); ++t)
        taps[t] = (float) filter[filter.size() - 1 - t];
    return taps;
}

/** The peer's chain at one rate, in place on a block of two channels. */
class PeerChain
{
public:
    void prepare (double rate, uint32_t block)
    {
        const juce::dsp::ProcessSpec spec { rate, block, 2 };
        const auto lowPass = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (kFilterHz, rate, 4);
        const auto peak = juce::dsp::IIR::Coefficients<float>::makePeakFilter (rate, kFilterHz, 1.5f,
                                                                                juce::Decibels::decibelsToGain (kResonanceDb));
        for (auto* chain : { &detectorChain, &audioChain })
        {
            (*chain)[0].state = lowPass[0];
            (*chain)[1].state = lowPass[1];
            (*chain)[2].state = peak;
            for (auto& f : *chain)
                f.prepare (spec);
        }
        harmonic[0].state = juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (rate, 2000.0f);
        harmonic[1].state = juce::dsp::IIR::Coefficients<float>::makeLowShelf (rate, 200.0f, 0.25f, juce::Decibels::decibelsToGain (12.0f));
        harmonic[2].state = juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (rate, 6.0f);
        for (auto& f : harmonic)
            f.prepare (spec);

        const uint32_t lookAhead = lookAheadAt (rate);
        for (auto& stage : limiter)
            for (auto& channel : stage)
                channel.prepare (lookAhead, rate);

        detector.setSize (2, (int) block);
        harmonicSignal.setSize (2, (int) block);
        preShaper.initialise ([] (float x)
                              { return (float) kPreShaperCurve[(size_t) std::clamp (std::lround (x * kPreShaperCurveScale + kPreShaperCurveOffset), 0L, 2047L)]; },
                              -4.0f, 4.0f, kPreShaperCurveSize);
        harmonicCurve.initialise ([] (float x)
                                  { return (float) kHarmonicCurve[(size_t) std::clamp (std::lround (x * kHarmonicCurveScale + kHarmonicCurveOffset), 0L, 4095L)]; },
                                  -16.0f, 16.0f, kHarmonicCurveSize);
    }

    void process (juce::dsp::AudioBlock<float>& block)
    {
        const auto n = (uint32_t) block.getNumSamples();
        constexpr float shaperAmount = 0.125f, harmonicAmount = 0.5f;

        for (size_t c = 0; c < 2; ++c)
        {
            float* x = block.getChannelPointer (c);
            for (uint32_t i = 0; i < n; ++i)
                x[i] += shaperAmount * (preShaper.processSample (x[i]) - x[i]);
            detector.copyFrom ((int) c, 0, x, (int) n);
        }

        auto detectorBlock = juce::dsp::AudioBlock<float> (detector).getSubBlock (0, n);
        runChain (detectorChain, detectorBlock);
        for (size_t c = 0; c < 2; ++c)
            limiter[0][c].process (block.getChannelPointer (c), detector.getReadPointer ((int) c), n);

        runChain (audioChain, block);

        for (size_t c = 0; c < 2; ++c)
            harmonicSignal.copyFrom ((int) c, 0, block.getChannelPointer (c), (int) n);
        auto harmonicBlock = juce::dsp::AudioBlock<float> (harmonicSignal).getSubBlock (0, n);
        juce::dsp::ProcessContextReplacing<float> harmonicContext (harmonicBlock);
        harmonic[0].process (harmonicContext);
        harmonic[1].process (harmonicContext);
        for (size_t c = 0; c < 2; ++c)
        {
            float* h = harmonicBlock.getChannelPointer (c);
            harmonicCurve.process (h, h, n);
            juce::FloatVectorOperations::multiply (h, harmonicAmount, (int) n);
        }
        harmonic[2].process (harmonicContext);
        block.add (harmonicBlock);

        for (size_t c = 0; c < 2; ++c)
        {
            float* x = block.getChannelPointer (c);
            limiter[1][c].process (x, x, n);
            juce::FloatVectorOperations::clip (x, x, -kClipLevel, kClipLevel, (int) n);
        }
    }

private:
    static void runChain (std::array<Filter, 3>& chain, juce::dsp::AudioBlock<float>& block)
    {
        juce::dsp::ProcessContextReplacing<float> context (block);
        for (auto& f : chain)
            f.process (context);
    }

    std::array<Filter, 3> detectorChain, audioChain, harmonic;
    std::array<std::array<PeerLimiterChannel, 2>, 2> limiter;
    juce::AudioBuffer<float> detector, harmonicSignal;
    juce::dsp::LookupTableTransform<float> preShaper, harmonicCurve;
};

void BM_JucePeer (benchmark::State& state)
{
    const bool hq = state.range (0) != 0;
    const auto block = (uint32_t) state.range (1);
    const juce::dsp::ProcessSpec spec { kRate, block, 2 };

    juce::dsp::Gain<float> inputGain, outputGain;
    inputGain.setGainDecibels (-kThresholdDb); // the drive into the limiter
    outputGain.setGainDecibels (kThresholdDb); // the makeup
    inputGain.prepare (spec);
    outputGain.prepare (spec);

    PeerChain chain;
    chain.prepare (hq ? 2 * kRate : kRate, hq ? 2 * block : block);

    PeerConverter up, down;
    juce::AudioBuffer<float> oversampled (2, (int) (2 * block));
    if (hq)
    {
        up.prepare (converterTaps (kRate, 2 * kRate, block), block);
        down.prepare (converterTaps (2 * kRate, kRate, 2 * block), 2 * block);
    }

    // Latency: two look-ahead stages, in HQ at twice the rate, plus the converters' half filters.
    const uint32_t converterLatency = hq ? 84 : 0;
    const uint32_t latency = (hq ? lookAheadAt (2 * kRate) : 2 * lookAheadAt (kRate)) + converterLatency;
    juce::dsp::DryWetMixer<float> mixer (1024);
    mixer.prepare (spec);
    mixer.setWetMixProportion (1.0f);
    mixer.setWetLatency ((float) latency);

    juce::AudioBuffer<float> buffer (2, (int) block), source (2, (int) block);
    QVRChannelBuffer<float> input (2, block);
    fillInput (input, block);
    for (int c = 0; c < 2; ++c)
        source.copyFrom (c, 0, input.getChannel ((uint32_t) c), (int) block);

    uint64_t blocks = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, source, c, 0, (int) block);
        juce::dsp::AudioBlock<float> audio (buffer);
        juce::dsp::ProcessContextReplacing<float> context (audio);

        mixer.pushDrySamples (audio);
        inputGain.process (context);
        if (hq)
        {
            for (uint32_t c = 0; c < 2; ++c)
                up.up (c, buffer.getReadPointer ((int) c), oversampled.getWritePointer ((int) c), block);
            auto inner = juce::dsp::AudioBlock<float> (oversampled).getSubBlock (0, 2 * block);
            chain.process (inner);
            for (uint32_t c = 0; c < 2; ++c)
            {
                down.down (c, oversampled.getReadPointer ((int) c), buffer.getWritePointer ((int) c), block);
                juce::FloatVectorOperations::clip (buffer.getWritePointer ((int) c), buffer.getReadPointer ((int) c),
                                                   -kClipLevel, kClipLevel, (int) block);
            }
        }
        else
        {
            chain.process (audio);
        }
        outputGain.process (context);
        mixer.mixWetSamples (audio);

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        ++blocks;
    }
    setCounters (state, blocks, block);
    state.SetLabel (hq ? "HQ" : "normal");
}
} // namespace

// Side by side: {normal, HQ} x {512, 64 frames}, ours then the peer.
BENCHMARK (BM_Holder)->ArgsProduct ({ { 0, 1 }, { 512, 64 } });
BENCHMARK (BM_JucePeer)->ArgsProduct ({ { 0, 1 }, { 512, 64 } });
BENCHMARK (BM_HolderShell)->ArgsProduct ({ { 0, 1 }, { 512, 64 } });
