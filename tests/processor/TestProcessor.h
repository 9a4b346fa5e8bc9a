/*
 * Gives tests a stereo processor that owns the real parameter objects and a listener that writes
 * down what reaches it. A change or gesture on a parameter travels through the processor to its
 * listeners, so a test adds a ListenerLog to the processor, acts on a parameter and then reads the
 * events or their count. The audio, program and state callbacks do nothing.
 */
#pragma once

#include <array>
#include <utility>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/LMXAudioParameter.h"
#include "product/QVRProduct.h"

namespace qvrtest
{

/** A bare processor that owns the product's 18 parameters at their table defaults, so that
    the parameter objects and the parameter manager meet JUCE's listener machinery as they
    do in the plug-in. */
class TestProcessor : public juce::AudioProcessor
{
public:
    // JUCE numbers parameters in the order they are added, so adding them in table order makes the
    // host's index equal the table index.
    TestProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                           .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
        for (uint32_t i = 0; i < kNumParameters; ++i)
        {
            // addParameter takes ownership of the object, so nothing here deletes it.
            auto* parameter = new juce::LMXAudioParameter (i, kParameterInfoTable[i].defaultValue);
            addParameter (parameter);
            parameters[i] = parameter;
        }
    }

    // The index is not checked and must be below kNumParameters.
    juce::LMXAudioParameter& parameter (uint32_t index) { return *parameters[index]; }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    // The using declaration above keeps the double-precision overload visible, which this override
    // would otherwise hide.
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

    // Borrowed pointers, valid as long as the processor lives.
    std::array<juce::LMXAudioParameter*, kNumParameters> parameters {};
};

/** Records what the processor's listeners hear: gesture begins and ends, and value changes. */
class ListenerLog : public juce::AudioProcessorListener
{
public:
    struct Event
    {
        char kind;   // 'b' gesture begin, 'e' gesture end, 'v' value
        int index;
        // Carries information for 'v' only; gesture events store 0.
        float value;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { events.push_back ({ 'v', index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }

    int count (char kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    // Kept in order of arrival, so a test can check that a value change falls between its begin
    // and end.
    std::vector<Event> events;
};

} // namespace qvrtest
