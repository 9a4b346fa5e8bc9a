#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "processor/LMXPluginState.h"

/** Gives the audio thread the MIDI map to look messages up in, built on the message thread.

    The message thread publishes a complete map; the audio thread takes the newest one at the
    start of its next block with a single atomic exchange, so it never copies, allocates or
    frees a map, and no map can be lost: a newer map replaces one that the audio thread has
    not taken yet (the latest always wins). The map the audio thread drops goes into a small
    set of return slots, and the message thread frees it the next time it publishes (or when
    the hand-over is destroyed). Should every return slot still be occupied, the audio thread
    simply keeps its map for another block.

    Threads: `publish` and `freeRetiredMaps` on the message thread; `takeLatest` and `current`
    on the audio thread (or on the message thread while no audio runs, as in prepare).
*/
class LMXMidiMapHandOver
{
public:
    /** The audio thread starts with an empty map. */
    LMXMidiMapHandOver();
    /** Frees every map: the one in use, one not yet taken and the returned ones. */
    ~LMXMidiMapHandOver();

    LMXMidiMapHandOver (const LMXMidiMapHandOver&) = delete;
    LMXMidiMapHandOver& operator= (const LMXMidiMapHandOver&) = delete;

    //==============================================================================
    /** Hands over a copy of the map; it replaces one published earlier and not yet taken.
        Frees the maps the audio thread returned. Message thread; allocates. */
    void publish (const LMXMidiMap& map);

    /** Frees the maps the audio thread returned. Message thread. */
    void freeRetiredMaps() noexcept;

    //==============================================================================
    /** Switches to the newest published map, if there is one. Returns whether the map changed.
        Audio thread; no allocation, no lock, no wait. */
    bool takeLatest() noexcept;

    /** The map in use. Audio thread. */
    const LMXMidiMap& current() const noexcept { return *inUse; }

private:
    static constexpr std::size_t kReturnSlots = 4;

    /** Owned by the audio thread: only it reads or replaces the pointer. */
    LMXMidiMap* inUse;
    /** The newest map published and not yet taken, or null. */
    std::atomic<LMXMidiMap*> pending { nullptr };
    /** Maps the audio thread gave back: only it fills an empty slot, only the message thread
        empties a full one. */
    std::array<std::atomic<LMXMidiMap*>, kReturnSlots> returned {};
};
