// The MIDI map hand-over under concurrency: the message thread publishes maps as fast as it can
// while the audio thread takes them and reads them. Run it under ThreadSanitizer and
// AddressSanitizer as well: a map freed while the audio thread reads it, or a race on a slot,
// shows there.

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "processor/LMXMidiMapHandOver.h"

TEST (MidiMapHandOverStress, MapsArriveWholeAndTheLatestWins)
{
    LMXMidiMapHandOver handOver;
    constexpr int kMaps = 20000;
    constexpr std::size_t kLastSize = (kMaps - 1) % 8 + 1;
    constexpr int kLastTarget = (kMaps - 1) % 18;
    std::atomic<bool> done { false };
    std::atomic<long> taken { 0 };
    std::atomic<bool> torn { false };
    std::atomic<bool> allPublished { false };
    std::atomic<bool> holdsTheLast { false };

    std::thread audio ([&]
    {
        while (! done.load())
        {
            const bool publishedBefore = allPublished.load();
            if (handOver.takeLatest())
                ++taken;

            // Every published map i holds keys 0..(i % 8) all pointing at i % 18.
            const auto& map = handOver.current();
            if (! map.empty())
            {
                const auto target = map.begin()->second;
                for (const auto& [key, index] : map)
                    if (index != target)
                        torn = true;
                if (map.size() != static_cast<std::size_t> (map.rbegin()->first.second + 1))
                    torn = true;

                // Once every map is out, nothing newer can replace the last one.
                if (publishedBefore && map.size() == kLastSize && target == kLastTarget)
                    holdsTheLast = true;
            }
        }
    });

    for (int i = 0; i < kMaps; ++i)
    {
        LMXMidiMap map;
        for (int key = 0; key <= i % 8; ++key)
            map[{ kMidiController, key }] = i % 18;
        handOver.publish (map);
    }
    allPublished = true;

    // The audio thread may not have run at all yet on a loaded machine: it goes on until it has
    // taken the last map, however late it starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (! holdsTheLast.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    done = true;
    audio.join();

    ASSERT_TRUE (holdsTheLast.load()) << "the audio thread took no map within 30 s";
    EXPECT_FALSE (torn.load());
    EXPECT_GT (taken.load(), 0);
    const auto& last = handOver.current();
    ASSERT_EQ (last.size(), kLastSize);
    EXPECT_EQ (last.begin()->second, kLastTarget);
}
