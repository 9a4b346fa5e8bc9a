#pragma once

#include <cstdint>

#include "processor/LMXPluginState.h"

/** One incoming MIDI message as the MIDI map sees it: which kind of message, its controller or
    key number, its value scaled to 0..1 and where in the block it arrived.

    The MIDI channel plays no part: a mapped controller drives its parameter from every channel.
    Pitch bend spans its full 14 bits (centre 8192 reads 8192/16383, a little above one half);
    controllers, notes and key pressure divide their data byte by 127. Messages the map cannot
    use (program change, channel pressure, system messages) decode as kind 3, which is never
    learned.

    Thread: any; decoding reads only the bytes it is given and allocates nothing (the audio
    thread decodes every message of every block).
*/
struct MidiEvent
{
    /** Position in the block, clamped to 0 .. max(block length - 1, 0). */
    int32_t sampleOffset = 0;
    MidiMessageType type = kMidiOther;
    /** Controller or key number; -1 for pitch bend; 0 for kind 3. */
    int32_t number = 0;
    /** 0..1. */
    float value = 0.0f;
    /** A note-on with a velocity above 0. */
    bool isNoteOn = false;
    /** A note-on or note-off (not key pressure). */
    bool isNote = false;

    /** Decodes one message of a block of `blockLength` samples from its raw bytes; missing data
        bytes read as 0, so a truncated message never reads past its end. */
    static MidiEvent decode (const uint8_t* bytes, int numBytes, int samplePosition, int blockLength) noexcept;

    /** The MIDI map key of the event. */
    std::pair<MidiMessageType, int> key() const noexcept { return { type, number }; }
};
