#pragma once

#include <cstdint>
#include <utility>

#include <juce_audio_processors/juce_audio_processors.h>

/** The framework's numbering of channel layouts, and the processor's bus-layout rule.

    A layout number (0 mono, 1 stereo, ... 24 for 9.1.6; -1 none) lets the host
    configuration, the per-layout parameter rules and the diagnostics name a bus layout
    without carrying a juce::AudioChannelSet. The numbering is stored in the parameter
    table's channel rules, so it must never be reordered.

    Everything here is static and stateless: any thread may call it.
    The processor exposes the first four as its own static members and uses
    `isBusesLayoutSupported` for its override of the JUCE function of that name.
*/
struct LMXChannelLayouts
{
    /** Number of layouts in the table (numbers 0 to 24). */
    static constexpr int kNumLayouts = 25;

    /** The channel set of a layout number; any number outside 0..24 gives the empty set. */
    static juce::AudioChannelSet getChannelSetForLayout (int layoutNumber);

    /** The first layout number whose set equals `set`, or -1 (ambisonic, discrete, 5.0.2,
        empty and every other set outside the table). */
    static int getLayoutForChannelSet (const juce::AudioChannelSet& set);

    /** (input, output) layout numbers of the two main buses when the host has not chosen any:
        the richest supported pair, which is stereo to stereo. */
    static std::pair<int, int> getDefaultLayout();

    /** Accepts mono to mono, mono to stereo and stereo to stereo on the main buses; rejects every
        other pair, including a missing or empty main bus. Further buses are not looked at. */
    static bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout);

    /** The speaker code of one channel type in the host configuration's per-channel list. */
    static int32_t speakerCodeForChannelType (juce::AudioChannelSet::ChannelType type) noexcept;
};
