#pragma once

#include <cstdint>
#include <memory>

#include "dsp/QVRChannelBuffer.h"
#include "dsp/QVRCrossfaded.h"
#include "dsp/QVRDelay.h"

/** Switches the effect on and off without clicks and without a jump in timing.

    Every block it captures the dry input and delays it by the active engine's latency, so that
    the dry and the processed signal line up; the fader (true = processed, false = dry) then
    crossfades between them when "Master On/Off" changes, or passes one of them through.

    Channels follow the channel rule: equal counts channel to channel, a one-channel source into
    every channel, otherwise the common channels.

    Audio thread, except construction. Nothing allocates after construction.
*/
class QVRBypassMixer
{
public:
    /** numChannels: the holder's output channels; maxLatency: the longest delay the dry signal
        will need, in samples (no delay line at all for 0). Throws std::bad_alloc. Message
        thread. */
    QVRBypassMixer (uint32_t numChannels, uint32_t blockSize, double sampleRate, uint32_t maxLatency);

    QVRBypassMixer (const QVRBypassMixer&) = delete;
    QVRBypassMixer& operator= (const QVRBypassMixer&) = delete;

    /** Takes the block's dry input (before any processing). Every block, audio thread. */
    void captureDry (const QVRChannelBuffer<float>& input, uint32_t numSamples);

    /** Mixes the dry signal, delayed by delay samples (<= maxLatency), into the processed output
        as the fader says. Every block after the fader's step, audio thread. */
    void mixWithDry (QVRChannelBuffer<float>& output, uint32_t numSamples, uint32_t delay);

    /** The on/off switch: true = processed. */
    QVRCrossfaded<float, bool>& getFader() noexcept { return fader; }
    const QVRCrossfaded<float, bool>& getFader() const noexcept { return fader; }
    /** The dry delay line, or null when the mixer was built with a maximum latency of 0. */
    QVRDelay<float>* getDryDelay() noexcept { return dryDelay.get(); }
    const QVRDelay<float>* getDryDelay() const noexcept { return dryDelay.get(); }
    uint32_t getMaxLatency() const noexcept { return maxLatency; }

private:
    void crossfade (QVRChannelBuffer<float>& output, uint32_t numSamples);

    uint32_t numChannels;
    uint32_t maxLatency;
    QVRChannelBuffer<float> dryBuffer;
    QVRCrossfaded<float, bool> fader;
    std::unique_ptr<QVRDelay<float>> dryDelay;
};
