/*
 * Turns one raw MIDI message into a MidiEvent by switching on its status byte; a message with no
 * bytes or an unlisted status keeps the struct's defaults and only gets its offset.
 */
#include "processor/LMXMidiEvent.h"

#include <algorithm>

MidiEvent MidiEvent::decode (const uint8_t* bytes, int numBytes, int samplePosition, int blockLength) noexcept
{
    MidiEvent event;
    event.sampleOffset = std::clamp (samplePosition, 0, std::max (blockLength - 1, 0));

    if (bytes == nullptr || numBytes < 1)
        return event;

    const int status = bytes[0];
    // The mask keeps a data byte within 0..127, also when its top bit is set.
    const int d1 = numBytes > 1 ? (bytes[1] & 0x7f) : 0;
    const int d2 = numBytes > 2 ? (bytes[2] & 0x7f) : 0;
    const auto scaled7 = [] (int d) { return std::clamp (static_cast<float> (d) / 127.0f, 0.0f, 1.0f); };

    switch (status & 0xf0)
    {
        case 0xb0:
            event.type = kMidiController;
            event.number = d1;
            event.value = scaled7 (d2);
            break;

        case 0xe0:
            event.type = kMidiPitchBend;
            event.number = -1;
            // The second data byte is the high half: 127 * 128 + 127 = 16383 gives 1.0.
            event.value = std::clamp (static_cast<float> (d2 * 128 + d1) / 16383.0f, 0.0f, 1.0f);
            break;

        case 0x80:
        case 0x90:
            event.type = kMidiNote;
            event.number = d1;
            event.value = scaled7 (d2);
            event.isNote = true;
            // A note-on with velocity 0 counts as a release: 0x90, 60, 0 sets isNote but leaves
            // isNoteOn false.
            event.isNoteOn = (status & 0xf0) == 0x90 && d2 != 0;
            break;

        // Key pressure shares the note's map key; only isNote, left false, tells them apart.
        case 0xa0:
            event.type = kMidiNote;
            event.number = d1;
            event.value = scaled7 (d2);
            break;

        default:
            break;
    }

    return event;
}
