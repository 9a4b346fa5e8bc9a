// The MIDI map hand-over under concurrency: the message thread publishes maps as fast as it can
// while the audio thread takes them and reads them. Run it under ThreadSanitizer and
// AddressSanitizer as well: a map freed while the audio thread reads it, or a race on a slot,
// shows there.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "processor/LMXMidiMapHandOver.h"

TEST (MidiMapHandOverStress, MapsArriveWholeAndTheLatestWins)
{
    LMXMidiMapHandOver handOver;
    constexpr int kMaps = 20000;
    std::atomic<bool> done { false };
    std::atomic<long> taken { 0 };
    std::atomic<bool> torn { false };

    std::thread audio ([&]
    {
        while (! done.load())
        {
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
            }
        }
        handOver.takeLatest();
    });

    for (int i = 0; i < kMaps; ++i)
    {
        LMXMidiMap map;
        for (int key = 0; key <= i % 8; ++key)
            map[{ kMidiController, key }] = i % 18;
        handOver.publish (map);
    }

    // The last map must arrive: keep the audio thread running until it has been taken.
    for (int spins = 0; spins < 1000; ++spins)
        std::this_thread::yield();
    done = true;
    audio.join();

    EXPECT_FALSE (torn.load());
    EXPECT_GT (taken.load(), 0);
    const auto& last = handOver.current();
    ASSERT_EQ (last.size(), static_cast<std::size_t> ((kMaps - 1) % 8 + 1));
    EXPECT_EQ (last.begin()->second, (kMaps - 1) % 18);
}
