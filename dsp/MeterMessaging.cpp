#include "dsp/MeterMessaging.h"

#include <stdexcept>
#include <utility>

MeterMessaging::MeterMessaging (uint32_t numTypes)
    : numMeterTypes (numTypes),
      slots (std::make_unique<KeySlot[]> ((size_t) numTypes * numIndices))
{
}

MeterMessaging::~MeterMessaging()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        registered.store (false);
        disabled.store (true);
    }

    for (uint32_t i = 0; i < numMeterTypes * numIndices; ++i)
        slots[i].enabled.store (0);

    consumers.clear();
    // The stores (owned, set aside) go with the members: the engine that wrote into them is gone.
}

MeterMessaging::KeySlot* MeterMessaging::findSlot (MeterKey key) const noexcept
{
    if (key.type >= numMeterTypes || key.index >= numIndices)
        return nullptr;
    return &slots[(size_t) key.type * numIndices + key.index];
}

bool MeterMessaging::isEnabled (MeterKey key) const noexcept
{
    const KeySlot* slot = findSlot (key);
    return slot != nullptr && slot->enabled.load() != 0;
}

//==============================================================================
void MeterMessaging::registerConsumer (MeterKey key, Consumer consumer, std::unique_ptr<DataStore> store)
{
    KeySlot* slot = findSlot (key);
    if (slot == nullptr)
        throw std::out_of_range ("MeterMessaging: meter key out of range");
    if (store == nullptr)
        throw std::invalid_argument ("MeterMessaging: no store to register");

    const std::lock_guard<std::mutex> lock (mutex);

    consumers.emplace (key, std::move (consumer));

    // Publish the new queue, then decide about the old one. A writer that counted itself in
    // after the exchange loads the new queue; one that counted itself in before it is still
    // counted when we look (both steps are sequentially consistent), so a count of zero means
    // nobody holds the old queue any more.
    slot->published.exchange (store.get(), std::memory_order_seq_cst);
    std::unique_ptr<DataStore> replaced = std::exchange (slot->owned, std::move (store));
    if (replaced != nullptr && writersInside.load (std::memory_order_seq_cst) != 0)
        retired.push_back (std::move (replaced));
    replaced.reset();
    freeRetiredStores();

    slot->enabled.store (1, std::memory_order_release);
    registered.exchange (true);
}

void MeterMessaging::freeRetiredStores()
{
    if (! retired.empty() && writersInside.load (std::memory_order_seq_cst) == 0)
        retired.clear();
}

void MeterMessaging::dispatchToConsumers()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (! registered.load())
        return;

    freeRetiredStores();

    const bool overflowed = overflow.load();

    for (uint32_t i = 0; i < numMeterTypes * numIndices; ++i)
    {
        DataStore* store = slots[i].owned.get();
        if (store == nullptr)
            continue;

        const MeterKey key { i / numIndices, i % numIndices };
        const auto [first, last] = consumers.equal_range (key);

        // Only the entries present when this queue's turn began; later ones wait a frame.
        const uint32_t queued = store->available();
        for (uint32_t taken = 0; taken < queued && ! store->isEmpty(); ++taken)
        {
            // After an overflow the display skips ahead: only the newest entry is delivered.
            if (! overflowed || store->available() == 1)
                for (auto it = first; it != last; ++it)
                    it->second (store->front());
            store->pop();
        }
    }

    if (overflowed)
        overflow.exchange (false);
}

void MeterMessaging::release()
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Writers stop at the enable bytes first; the consumers go after.
    for (uint32_t i = 0; i < numMeterTypes * numIndices; ++i)
        slots[i].enabled.store (0);

    consumers.clear();
    registered.store (false);
    disabled.store (true);

    // The queues go too, as a replaced one goes (see registerConsumer): an editor that closed
    // leaves its meters' payloads (megabytes of audio blocks) to no one, for as long as the
    // engine lives, and the next editor registers queues of its own.
    for (uint32_t i = 0; i < numMeterTypes * numIndices; ++i)
        slots[i].published.exchange (nullptr, std::memory_order_seq_cst);
    const bool writerInside = writersInside.load (std::memory_order_seq_cst) != 0;
    for (uint32_t i = 0; i < numMeterTypes * numIndices; ++i)
    {
        if (slots[i].owned == nullptr)
            continue;
        if (! writerInside)
        {
            slots[i].owned.reset();
            continue;
        }
        try
        {
            retired.push_back (std::move (slots[i].owned));
        }
        catch (...)
        {
            // Kept by its slot, unpublished, until a registration replaces it.
        }
    }
    freeRetiredStores();
}

void MeterMessaging::setDisabled (bool shouldBeDisabled)
{
    disabled.store (shouldBeDisabled);
}
