#include "processor/LMXMidiMapHandOver.h"

LMXMidiMapHandOver::LMXMidiMapHandOver() : inUse (new LMXMidiMap())
{
}

LMXMidiMapHandOver::~LMXMidiMapHandOver()
{
    freeRetiredMaps();
    delete pending.exchange (nullptr);
    delete inUse;
}

void LMXMidiMapHandOver::publish (const LMXMidiMap& map)
{
    auto copy = std::make_unique<LMXMidiMap> (map);
    freeRetiredMaps();

    // A map that the audio thread did not take in time is never used: only this thread can
    // get it back from the slot, so freeing it here is safe.
    delete pending.exchange (copy.release(), std::memory_order_acq_rel);
}

void LMXMidiMapHandOver::freeRetiredMaps() noexcept
{
    for (auto& slot : returned)
        delete slot.exchange (nullptr, std::memory_order_acq_rel);
}

bool LMXMidiMapHandOver::takeLatest() noexcept
{
    if (pending.load (std::memory_order_acquire) == nullptr)
        return false;

    // Only this thread fills an empty return slot, so one found empty stays empty until it
    // is filled below.
    for (auto& slot : returned)
    {
        if (slot.load (std::memory_order_acquire) != nullptr)
            continue;

        auto* newest = pending.exchange (nullptr, std::memory_order_acq_rel);
        if (newest == nullptr)
            return false;

        slot.store (inUse, std::memory_order_release);
        inUse = newest;
        return true;
    }

    return false;
}
