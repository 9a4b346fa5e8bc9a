#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

/** The one session that the out-of-process host plays with a loaded plug-in and that the test
    plays with the processor itself, so that the two can be compared sample by sample: prepare
    at 48 kHz with blocks of 512, set some parameters by name, run a fixed stereo signal through
    and move "Filter Freq" halfway. Parameters are found by name: the formats order them
    differently and add a host bypass parameter of their own. Values are given in the
    parameters' own units and set through the host's reading of the number
    (getValueForText): each format normalises in its own way (VST3 as the product does, LV2
    hosts linearly over the control port's range). */
namespace host_scenario
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kNumBlocks = 40;
constexpr int kAutomationBlock = 20;

struct Setting
{
    const char* name;
    /** In the parameter's unit (Hz, dB, %, the index of a choice). */
    float plain;
};

inline const std::vector<Setting> kSettings = {
    { "Filter Type", 0.0f },   { "Filter Freq", 448.0f }, { "Filter Resonance", 7.2f },
    { "Lim/Sat Threshold", -14.4f }, { "Lim/Sat Color", 100.0f }, { "Output Gain", 1.2f },
};

/** Set before block kAutomationBlock. */
inline const Setting kAutomation { "Filter Freq", 5020.0f };

/** The settings in effect after the automation. */
inline std::vector<Setting> finalSettings()
{
    auto settings = kSettings;
    settings.push_back (kAutomation);
    return settings;
}

inline juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;
    return nullptr;
}

/** Sets a parameter to a value in its own unit, as a host's text entry does. */
inline void set (juce::AudioProcessorParameter& parameter, float plain)
{
    parameter.setValue (parameter.getValueForText (juce::String (plain)));
}

/** Two channels: tones at 220 and 3300 Hz with a burst every 0.1 s, loud enough to reach the
    limiter, plus a little deterministic noise. */
inline juce::AudioBuffer<float> makeInput()
{
    const int length = kBlockSize * kNumBlocks;
    juce::AudioBuffer<float> input (2, length);
    uint32_t seed = 12345;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / kSampleRate;
        const double burst = std::fmod (t, 0.1) < 0.02 ? 1.6 : 0.5;
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double> (seed >> 8) / 16777216.0 - 0.5) * 0.02;
        input.setSample (0, i, static_cast<float> (burst * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t) + noise));
        input.setSample (1, i, static_cast<float> (burst * 0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * 3300.0 * t) - noise));
    }
    return input;
}

/** Prepares the processor, applies the settings, runs the input block by block (applying the
    automation when given) and returns the output. `afterBlock` runs after every block (a host
    pumps its message loop there). */
inline juce::AudioBuffer<float> run (juce::AudioProcessor& processor, const std::vector<Setting>& settings,
                                     std::optional<Setting> automation, const std::function<void()>& afterBlock)
{
    processor.enableAllBuses();
    processor.prepareToPlay (kSampleRate, kBlockSize);

    for (const auto& setting : settings)
        if (auto* parameter = findParameter (processor, setting.name))
            set (*parameter, setting.plain);

    const auto input = makeInput();
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::AudioBuffer<float> block (juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), kBlockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < kNumBlocks; ++b)
    {
        if (automation.has_value() && b == kAutomationBlock)
            if (auto* parameter = findParameter (processor, automation->name))
                set (*parameter, automation->plain);

        block.clear();
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, b * kBlockSize, kBlockSize);
        midi.clear();
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, b * kBlockSize, block, ch, 0, kBlockSize);

        if (afterBlock)
            afterBlock();
    }

    return output;
}

/** The output as the host writes it: channel 0, then channel 1, 32-bit floats. */
inline juce::MemoryBlock toBytes (const juce::AudioBuffer<float>& buffer)
{
    juce::MemoryBlock bytes;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        bytes.append (buffer.getReadPointer (ch), sizeof (float) * static_cast<size_t> (buffer.getNumSamples()));
    return bytes;
}

inline juce::AudioBuffer<float> fromBytes (const juce::MemoryBlock& bytes, int channels)
{
    const int samples = static_cast<int> (bytes.getSize() / sizeof (float)) / channels;
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        buffer.copyFrom (ch, 0, static_cast<const float*> (bytes.getData()) + ch * samples, samples);
    return buffer;
}
} // namespace host_scenario
