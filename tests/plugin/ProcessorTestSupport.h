#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "dsp/QVRAbstractDSP.h"
#include "dsp/QVRPublicDSP.h"
#include "processor/LMXAudioProcessor.h"
#include "product/QVRProduct.h"

/** What the processor suites share: JUCE's message thread, a private home folder (the user
    presets file lives there), an engine that records what the holder hands it, a processor
    that builds its holder with that engine, a play head and small buffer helpers. */
namespace plugin_test
{
//==============================================================================
/** JUCE's message manager on the test's main thread, for the whole program. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

inline ::testing::Environment* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

/** Runs the message loop for a moment, so that queued updates (the asynchronous queue's
    callables, the parameter manager's parked values) can be delivered. It waits for nothing:
    a test that needs an update to have arrived uses pumpMessagesUntil. */
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until the condition holds or a deadline of seconds has passed, and
    returns whether it holds. A loaded machine only makes the wait longer. */
template <typename Condition>
bool pumpMessagesUntil (Condition condition, std::chrono::seconds deadline = std::chrono::seconds (20))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

/** Points HOME at an empty temporary folder for its lifetime: no test reads or writes the
    user's own presets file. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
    {
        if (const char* old = std::getenv ("HOME"))
            savedHome = old;
        // The process id keeps test programs that run at the same time apart.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("qvr-plugin-home-" + juce::String (static_cast<int> (::getpid())), "");
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (savedHome.has_value())
            ::setenv ("HOME", savedHome->c_str(), 1);
        else
            ::unsetenv ("HOME");
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const { return folder; }
    juce::File userPresetsFile() const { return folder.getChildFile ("Music/Quaverly/QvrUserPresets.json"); }

private:
    juce::File folder;
    std::optional<std::string> savedHome;
};

//==============================================================================
/** One call of the engine's process, as the engine saw its state then. */
struct ProcessCall
{
    uint32_t numSamples = 0;
    bool oversampled = false;
    double timeInSeconds = 0.0;
    double ppq = 0.0;
    double bpm = 0.0;
    uint32_t frameRate = 0;
    bool playing = false;
    bool nonRealtime = false;
    std::array<QVRAbstractDSP::ParameterState, kNumParameters> parameters {};
};

/** Shared by every engine of one processor. Written on the thread that runs the engine. */
struct EngineLog
{
    std::vector<ProcessCall> calls;
    int resetMetersCalls = 0;
    int resets = 0;
    /** Every engine multiplies its input by this. */
    float gain = 1.0f;
    /** Latency of the engines, in samples at their own rate. */
    uint32_t hostRateLatency = 0;
    uint32_t oversampledLatency = 0;
    /** When set, process throws (an engine failing inside a block). */
    bool throwInProcess = false;
    std::atomic<int> built { 0 };

    /** The calls made by the engine at the host rate only. */
    std::vector<ProcessCall> hostRateCalls() const
    {
        std::vector<ProcessCall> result;
        std::copy_if (calls.begin(), calls.end(), std::back_inserter (result), [] (const auto& c) { return ! c.oversampled; });
        return result;
    }
};

/** An engine without latency that scales its input by the log's gain (output channel c takes
    input channel min(c, inputs - 1)) and records what it is handed. */
class RecordingEngine : public QVRAbstractDSP
{
public:
    RecordingEngine (const HostConfig& config, uint32_t factor, std::shared_ptr<EngineLog> sharedLog)
        : QVRAbstractDSP (config, factor, kDSPParameterSpecTable.data(), static_cast<uint32_t> (kNumParameters), 1, 5),
          log (std::move (sharedLog))
    {
        setLatencySamples (factor == 0 ? log->hostRateLatency : log->oversampledLatency);
        ++log->built;
    }

    void process (const QVRChannelBuffer<float>& input, QVRChannelBuffer<float>& output,
                  const QVRChannelBuffer<float>*, uint32_t numSamples, bool) override
    {
        ProcessCall call;
        call.numSamples = numSamples;
        call.oversampled = isOversampled;
        call.timeInSeconds = timeInSeconds;
        call.ppq = ppq;
        call.bpm = bpm;
        call.frameRate = frameRate;
        call.playing = playing.value;
        call.nonRealtime = nonRealtime;
        std::copy_n (parameters.begin(), kNumParameters, call.parameters.begin());
        log->calls.push_back (call);

        if (log->throwInProcess)
            throw std::runtime_error ("engine failure");

        for (uint32_t ch = 0; ch < output.getNumChannels(); ++ch)
        {
            const auto* in = input.getChannel (std::min (ch, input.getNumChannels() - 1));
            auto* out = output.getChannel (ch);
            for (uint32_t i = 0; i < numSamples; ++i)
                out[i] = in[i] * log->gain;
        }
    }

    void resetMeters() override { ++log->resetMetersCalls; }

    void reset() override
    {
        ++log->resets;
        QVRAbstractDSP::reset();
    }

    std::shared_ptr<EngineLog> log;
};

/** The processor with its engine holder built around recording engines. */
class RecordingProcessor : public juce::LMXAudioProcessor
{
public:
    std::shared_ptr<EngineLog> log = std::make_shared<EngineLog>();
    /** When set, building the engine holder throws. */
    bool failToBuild = false;
    int holdersBuilt = 0;

    RecordingEngine& engine() { return static_cast<RecordingEngine&> (*getEngineHolder()->getActive()); }

protected:
    std::shared_ptr<QVRPublicDSP> createEngineHolder (const HostConfig& config, bool hq) override
    {
        if (failToBuild)
            throw std::bad_alloc();

        ++holdersBuilt;
        auto engineLog = log;
        return std::make_shared<QVRPublicDSP> (config, hq, [engineLog] (const HostConfig& c, uint32_t factor) -> std::shared_ptr<QVRAbstractDSP>
        {
            return std::make_shared<RecordingEngine> (c, factor, engineLog);
        });
    }
};

//==============================================================================
/** A play head that reports what the test sets. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reporting)
            return {};
        return position;
    }

    bool reporting = true;
    PositionInfo position;
};

/** Listens to a processor: gestures, value changes, latency changes and the reports of a
    change of state that is not a parameter (what makes a host count its project unsaved). */
class ProcessorListenerLog : public juce::AudioProcessorListener
{
public:
    struct Event
    {
        char kind;   // 'b' gesture begin, 'e' gesture end, 'v' value
        int index;
        float value;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { events.push_back ({ 'v', index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyChanges;
        if (details.nonParameterStateChanged)
        {
            ++stateChanges;
            if (! juce::MessageManager::existsAndIsCurrentThread())
                stateChangeOffMessageThread = true;
        }
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }

    std::vector<Event> eventsFor (int index) const
    {
        std::vector<Event> result;
        std::copy_if (events.begin(), events.end(), std::back_inserter (result), [index] (const auto& e) { return e.index == index; });
        return result;
    }

    std::vector<Event> events;
    int latencyChanges = 0;
    /** Atomic: a report from the wrong thread shows as a failed expectation, not a race. */
    std::atomic<int> stateChanges { 0 };
    std::atomic<bool> stateChangeOffMessageThread { false };
};

//==============================================================================
/** A buffer of the given channels and samples, channel c holding (c + 1) * 0.01 * (i + 1). */
inline juce::AudioBuffer<float> makeRampBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, static_cast<float> (c + 1) * 0.01f * static_cast<float> ((i % 97) + 1));
    return buffer;
}

inline void addController (juce::MidiBuffer& midi, int offset, int controller, int value, int channel = 1)
{
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), offset);
}

/** Sets a stereo or mono bus layout on both main buses. */
inline bool setLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return processor.setBusesLayout (layout);
}

/** The legal plain value of a parameter for a normalised value, as the parameters compute it. */
inline float legalPlain (uint32_t index, float normalised)
{
    return legaliseParameterValue (index, denormaliseParameterValue (index, normalised));
}

} // namespace plugin_test
