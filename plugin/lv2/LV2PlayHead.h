#pragma once

#include <cstdint>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

/** The host's transport as LV2 hosts send it: time:Position objects on the plug-in's event
    input, each with what changed (frame, speed, bar, beat in the bar, tempo, beats per bar,
    beat unit). Between two of them the position moves on by the frames run at the speed the
    host gave, so that every piece of a block reads the position of its own first frame.

    LV2 counts beats of the bar's unit (eighths in 6/8) in the position and in the tempo; JUCE's
    position and tempo count quarter notes, and both are converted, so that a position the
    processor moves on by a tempo moves at the host's rate.

    A host that sends no position leaves the processor without one, as a host without a play
    head does.

    Threads: the audio thread (read, advance, getPosition from the processor's block).
*/
class LV2PlayHead final : public juce::AudioPlayHead
{
public:
    /** Maps the URIs it reads. Instantiation. */
    explicit LV2PlayHead (const LV2_URID_Map& map);

    void setSampleRate (double rate) noexcept { sampleRate = rate; }

    /** Takes what a time:Position object says; other objects are passed over. */
    void read (const LV2_Atom_Object& object) noexcept;

    /** The position moves on by `frames` at the host's speed. */
    void advance (uint32_t frames) noexcept;

    /** Nothing until the host sent a position. */
    juce::Optional<PositionInfo> getPosition() const override;

    bool isPositionObject (const LV2_Atom& atom) const noexcept;

    /** The frames one beat (of the bar's unit) lasts at the host's tempo and speed; nothing
        while the transport stands or runs backwards, or before a tempo came. */
    std::optional<double> getFramesPerBeat() const noexcept;

private:
    LV2_URID atomBlank, atomObject, atomFloat, atomDouble, atomInt, atomLong;
    LV2_URID timePosition, timeFrame, timeSpeed, timeBar, timeBarBeat, timeBeatsPerMinute, timeBeatsPerBar, timeBeatUnit;

    double sampleRate = 48000.0;
    bool known = false;
    int64_t frame = 0;
    double speed = 0.0;
    double bar = 0.0;
    double barBeat = 0.0;
    double beatsPerMinute = 120.0;
    double beatsPerBar = 4.0;
    double beatUnit = 4.0;
    bool hasFrame = false, hasBeat = false, hasTempo = false;
};
