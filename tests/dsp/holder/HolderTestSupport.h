#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include <xmmintrin.h>

#include "dsp/QVRAbstractDSP.h"
#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRLatencySanitizer.h"
#include "dsp/QVRPublicDSP.h"
#include "product/QVRParameterSpec.h"

/** A small engine for the holder's suites and what it records, plus signal and run helpers. */
namespace holder_test
{
using Signal = std::vector<float>;
using Channels = std::vector<Signal>;
using HostConfig = QVRAbstractDSP::HostConfig;

//==============================================================================
/** What every probe engine of one holder shares with the test: counts, the threads that built
    and destroyed engines, gates that hold builds and releases back, and how the engines sound. */
struct ProbeLog
{
    /** Latency of the engines, in samples at their own rate. */
    uint32_t hostRateLatency = 24;
    uint32_t oversampledLatency = 48;
    /** Every engine multiplies its delayed input by this (1: a pure delay). */
    float gain = 1.0f;
    /** The oversampled engine adds this delay through a latency sanitizer (0: none). */
    uint32_t sanitizerDelay = 0;

    std::atomic<int> started { 0 };  ///< constructions begun (before the gate)
    std::atomic<int> built { 0 };    ///< constructions finished
    std::atomic<int> live { 0 };
    std::atomic<int> resetMetersCalls { 0 };

    std::mutex mutex;
    std::vector<std::thread::id> buildThreads;
    std::vector<std::thread::id> destroyThreads;

    /** Forgets which threads built and destroyed engines (after the holder's construction). */
    void clearThreads()
    {
        std::lock_guard lock (mutex);
        buildThreads.clear();
        destroyThreads.clear();
    }

    bool anyEngineBuiltOrDestroyedOn (std::thread::id thread)
    {
        std::lock_guard lock (mutex);
        return std::find (buildThreads.begin(), buildThreads.end(), thread) != buildThreads.end()
               || std::find (destroyThreads.begin(), destroyThreads.end(), thread) != destroyThreads.end();
    }

    /** While closed, every engine construction waits in its constructor. */
    void closeGate()
    {
        std::lock_guard lock (gateMutex);
        gateOpen = false;
    }

    void openGate()
    {
        {
            std::lock_guard lock (gateMutex);
            gateOpen = true;
        }
        gateCondition.notify_all();
    }

    void waitAtGate()
    {
        std::unique_lock lock (gateMutex);
        gateCondition.wait (lock, [this] { return gateOpen; });
    }

    /** While closed, every engine destruction waits in its destructor, so a test can look at
        the holder while the worker is inside a release. */
    void closeReleaseGate()
    {
        std::lock_guard lock (gateMutex);
        releaseGateOpen = false;
    }

    void openReleaseGate()
    {
        {
            std::lock_guard lock (gateMutex);
            releaseGateOpen = true;
        }
        gateCondition.notify_all();
    }

    void waitAtReleaseGate()
    {
        std::unique_lock lock (gateMutex);
        gateCondition.wait (lock, [this] { return releaseGateOpen; });
    }

private:
    std::mutex gateMutex;
    std::condition_variable gateCondition;
    bool gateOpen = true;
    bool releaseGateOpen = true;
};

//==============================================================================
/** An engine that delays its input by its own latency and scales it by the log's gain; each
    output channel takes input channel min(channel, inputs - 1). It records what the holder
    hands it. */
class ProbeEngine : public QVRAbstractDSP
{
public:
    ProbeEngine (const HostConfig& config, uint32_t factor, std::shared_ptr<ProbeLog> sharedLog)
        : QVRAbstractDSP (config, factor, kDSPParameterSpecTable.data(), (uint32_t) kNumParameters, 1, 5),
          log (std::move (sharedLog)),
          delay (factor == 0 ? log->hostRateLatency : log->oversampledLatency),
          history (std::max (numInputs, 1u), std::vector<float> (std::max (delay, 1u), 0.0f))
    {
        ++log->started;
        log->waitAtGate();

        uint32_t latency = delay;
        if (factor > 1 && log->sanitizerDelay > 0)
        {
            latencySanitizer = std::make_unique<QVRLatencySanitizer<float>> (mainConfig, factor);
            latencySanitizer->extraDelay = log->sanitizerDelay;
            latencySanitizer->reset();
            latency += log->sanitizerDelay;
        }
        setLatencySamples (latency);

        {
            std::lock_guard lock (log->mutex);
            log->buildThreads.push_back (std::this_thread::get_id());
        }
        ++log->built;
        ++log->live;
    }

    ~ProbeEngine() override
    {
        log->waitAtReleaseGate();
        std::lock_guard lock (log->mutex);
        log->destroyThreads.push_back (std::this_thread::get_id());
        --log->live;
    }

    void process (const QVRChannelBuffer<float>& input, QVRChannelBuffer<float>& output,
                  const QVRChannelBuffer<float>* sidechain, uint32_t numSamples, bool) override
    {
        lastNumSamples = numSamples;
        totalSamples += numSamples;
        ++processCalls;
        sawSidechain = sidechain != nullptr;
        if (sidechain != nullptr && sidechain->getNumChannels() > 0 && numSamples > 0)
            lastSidechainSample = sidechain->getChannel (0)[numSamples - 1];
        csrDuringProcess = _mm_getcsr();
        if (numSamples > 0 && input.getNumChannels() > 0)
            lastInputSample = input.getChannel (0)[numSamples - 1];

        // Delay each input channel into scratch, then spread to the outputs.
        for (uint32_t ch = 0; ch < input.getNumChannels(); ++ch)
        {
            const float* in = input.getChannel (ch);
            float* out = scratchFor (ch);
            for (uint32_t i = 0; i < numSamples; ++i)
            {
                if (delay == 0)
                {
                    out[i] = in[i] * log->gain;
                    continue;
                }
                auto& line = history[ch];
                out[i] = line[position[ch]] * log->gain;
                line[position[ch]] = in[i];
                position[ch] = (position[ch] + 1) % delay;
            }
        }
        for (uint32_t ch = 0; ch < output.getNumChannels(); ++ch)
        {
            const float* from = scratchFor (std::min (ch, input.getNumChannels() - 1));
            std::copy (from, from + numSamples, output.getChannel (ch));
        }
    }

    void processAtHostRate (QVRChannelBuffer<float>&, uint32_t numSamples) override { lastHostRateSamples = numSamples; }
    void resetMeters() override { ++log->resetMetersCalls; }
    void beginBlock() override
    {
        ++beginBlocks;
        QVRAbstractDSP::beginBlock();
    }

    void reset() override
    {
        for (auto& line : history)
            std::fill (line.begin(), line.end(), 0.0f);
        std::fill (std::begin (position), std::end (position), 0u);
        ++resets;
        QVRAbstractDSP::reset();
    }

    std::shared_ptr<ProbeLog> log;
    uint32_t delay;
    uint32_t lastNumSamples = 0;
    uint32_t lastHostRateSamples = 0;
    uint64_t totalSamples = 0;
    int processCalls = 0;
    int beginBlocks = 0;
    int resets = 0;
    bool sawSidechain = false;
    float lastSidechainSample = 0.0f;
    float lastInputSample = 0.0f;
    unsigned csrDuringProcess = 0;

private:
    float* scratchFor (uint32_t ch) { return scratch[ch].data(); }

    std::vector<std::vector<float>> history;
    uint32_t position[8] {};
    std::vector<std::vector<float>> scratch = std::vector<std::vector<float>> (history.size(), std::vector<float> (internalBlockSize));
};

inline QVRPublicDSP::EngineFactory probeFactory (std::shared_ptr<ProbeLog> log)
{
    return [log] (const HostConfig& config, uint32_t factor) -> std::shared_ptr<QVRAbstractDSP>
    {
        return std::make_shared<ProbeEngine> (config, factor, log);
    };
}

inline ProbeEngine& probe (const QVRPublicDSP& holder)
{
    return static_cast<ProbeEngine&> (*holder.getActive());
}

inline HostConfig makeConfig (double rate = 48000.0, uint32_t maxBlock = 512, uint32_t inputs = 2, uint32_t outputs = 2,
                              uint32_t sidechain = 0)
{
    HostConfig config;
    config.maxBlockSize = maxBlock;
    config.sampleRate = rate;
    config.numInputs = inputs;
    config.numOutputs = outputs;
    config.numSidechainInputs = sidechain;
    return config;
}

/** Polls until done returns true or 10 s have passed; returns the last answer. */
inline bool waitFor (const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

//==============================================================================
inline Signal tone (size_t n, double cyclesPerSample, double amplitude = 0.5, double phase = 0.0)
{
    Signal x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = (float) (amplitude * std::sin (2.0 * std::numbers::pi * cyclesPerSample * (double) i + phase));
    return x;
}

inline Signal noise (size_t n, uint32_t seed, float amplitude = 0.5f)
{
    std::mt19937 engine (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    Signal x (n);
    std::generate (x.begin(), x.end(), [&] { return uniform (engine); });
    return x;
}

/** The smoother's ease from 0 to 1 (a cubic from rest): 3p^2 - 2p^3. */
inline double ease (double p)
{
    return p * p * (3.0 - 2.0 * p);
}

/** Feeds the holder from host buffers the way the processor does, block by block. */
class HostRunner
{
public:
    explicit HostRunner (QVRPublicDSP& holderToRun)
        : holder (holderToRun),
          config (holderToRun.getHostConfig()),
          input (std::max (config.numInputs + config.numSidechainInputs, 1u), config.maxBlockSize),
          output (std::max (config.numOutputs, 1u), config.maxBlockSize)
    {
    }

    /** One block of n samples from position start of every input channel (a channel past the
        signal's end reads 0); returns nothing, the block is in output(). */
    void block (const Channels& in, size_t start, uint32_t n)
    {
        for (uint32_t ch = 0; ch < input.getNumChannels(); ++ch)
            for (uint32_t i = 0; i < n; ++i)
            {
                const auto& source = in[std::min<size_t> (ch, in.size() - 1)];
                input.getChannel (ch)[i] = start + i < source.size() ? source[start + i] : 0.0f;
            }
        holder.process (input, output, n, false);
    }

    /** Runs the whole signal in blocks whose sizes cycle through blockSizes; beforeBlock (when
        given) runs before each block with the block's start. Returns every output channel. */
    Channels run (const Channels& in, const std::vector<uint32_t>& blockSizes,
                  const std::function<void (size_t)>& beforeBlock = {})
    {
        const size_t length = in[0].size();
        Channels out (output.getNumChannels(), Signal (length, 0.0f));
        size_t position = 0;
        for (size_t b = 0; position < length; ++b)
        {
            const auto n = (uint32_t) std::min<size_t> (blockSizes[b % blockSizes.size()], length - position);
            if (beforeBlock)
                beforeBlock (position);
            block (in, position, n);
            for (uint32_t ch = 0; ch < output.getNumChannels(); ++ch)
                std::copy_n (output.getChannel (ch), n, out[ch].begin() + (long) position);
            position += n;
        }
        return out;
    }

    QVRChannelBuffer<float>& getOutput() { return output; }

private:
    QVRPublicDSP& holder;
    HostConfig config;
    QVRChannelBuffer<float> input;
    QVRChannelBuffer<float> output;
};
} // namespace holder_test
