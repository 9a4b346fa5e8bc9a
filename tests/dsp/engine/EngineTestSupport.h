#pragma once
// A product engine driven the way the engine holder drives it (parameters pushed with
// setParameter, then beginBlock, process, processAtHostRate, endBlock per block), fed whole
// signals in blocks of any sizes, and the signals and references the engine suites share.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "dsp/QVR0031DSP.h"
#include "product/QVRParameterSpec.h"

namespace engine_test
{
constexpr double kPi = 3.141592653589793;
/** The clip stages' level, -0.01 dB. */
constexpr double kClipLevel = 0.9988493699365049;

/** Per channel, the samples of a whole signal. */
using Signal = std::vector<std::vector<float>>;

inline double dbToGain (double db) { return std::pow (10.0, db / 20.0); }
inline double gainToDb (double gain) { return 20.0 * std::log10 (gain); }

//==============================================================================
inline QVRAbstractDSP::HostConfig hostConfig (double rate, uint32_t block, uint32_t inputs = 2, uint32_t outputs = 2)
{
    QVRAbstractDSP::HostConfig config;
    config.maxBlockSize = block;
    config.sampleRate = rate;
    config.numInputs = inputs;
    config.numOutputs = outputs;
    return config;
}

/** An engine built and reset as the holder builds it, with buffers for its largest block. */
struct EngineRunner
{
    explicit EngineRunner (double rate = 48000.0, uint32_t block = 512, uint32_t inputs = 2, uint32_t outputs = 2,
                           uint32_t factor = 0)
        : engine (std::make_unique<QVR0031DSP> (hostConfig (rate, block, inputs, outputs), factor)),
          input (inputs, engine->internalBlockSize),
          output (outputs, engine->internalBlockSize)
    {
        engine->reset();
    }

    void set (QVRParameterIndex index, float value) { engine->setParameter (index, value); }

    /** The parameters that make the engine a plain delay: filter Off, limiter off. */
    void makeTransparent()
    {
        set (kParamFilterType, 3.0f);
        set (kParamLimSatOnOff, 0.0f);
    }

    /** Runs the whole signal through in blocks of the given sizes (cycled), with the host-rate
        stage after each block when hostStage is set (only for an engine at the host rate).
        Returns the output, one vector per output channel. */
    Signal run (const Signal& in, std::initializer_list<uint32_t> blockSizes = { 512 }, bool hostStage = true)
    {
        return run (in, std::vector<uint32_t> (blockSizes), hostStage);
    }

    Signal run (const Signal& in, const std::vector<uint32_t>& blockSizes, bool hostStage = true)
    {
        const size_t length = in[0].size();
        Signal out (output.getNumChannels(), std::vector<float> (length, 0.0f));
        size_t done = 0, next = 0;
        while (done < length)
        {
            const auto n = (uint32_t) std::min<size_t> (blockSizes[next], length - done);
            next = (next + 1) % blockSizes.size();
            for (uint32_t c = 0; c < input.getNumChannels(); ++c)
                std::copy_n (in[std::min<size_t> (c, in.size() - 1)].data() + done, n, input.getChannel (c));

            engine->beginBlock();
            engine->process (input, output, nullptr, n, false);
            if (hostStage)
                engine->processAtHostRate (output, n);
            engine->endBlock();

            for (uint32_t c = 0; c < output.getNumChannels(); ++c)
                std::copy_n (output.getChannel (c), n, out[c].data() + done);
            done += n;
        }
        return out;
    }

    std::unique_ptr<QVR0031DSP> engine;
    QVRChannelBuffer<float> input;
    QVRChannelBuffer<float> output;
};

//==============================================================================
inline std::vector<float> sine (double frequency, double amplitude, double rate, size_t n, double phase = 0.0)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = (float) (amplitude * std::sin (2.0 * kPi * frequency * double (i) / rate + phase));
    return x;
}

inline std::vector<float> noise (double amplitude, size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = (float) amplitude * uniform (random);
    return x;
}

inline Signal stereo (std::vector<float> left, std::vector<float> right) { return { std::move (left), std::move (right) }; }
inline Signal both (const std::vector<float>& x) { return { x, x }; }

/** The largest |x| over [from, to). */
inline double peak (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    double m = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        m = std::max (m, (double) std::abs (x[i]));
    return m;
}

/** The amplitude of the component at frequency f in x[from .. to), by correlation with a sine
    and a cosine over a whole number of periods. */
inline double amplitudeAt (const std::vector<float>& x, double f, double rate, size_t from, size_t to)
{
    const size_t periods = (size_t) std::floor (double (to - from) * f / rate);
    const size_t n = (size_t) std::llround (double (periods) * rate / f);
    double s = 0.0, c = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 2.0 * kPi * f * double (i) / rate;
        s += x[from + i] * std::sin (w);
        c += x[from + i] * std::cos (w);
    }
    return 2.0 * std::sqrt (s * s + c * c) / double (n);
}
} // namespace engine_test
