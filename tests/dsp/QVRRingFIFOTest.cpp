/*
 * Exercises a multi-channel ring that stores each channel twice, so a frame at index i is also
 * found at capacity + i. Thanks to the copy, the held frames can be read as one contiguous run
 * from the read position even when they wrap. The tests trace a wrap by hand, check that a refused
 * write leaves no trace, compare the ring with a deque under random traffic, and cover the
 * keep-full mode, in which a write replaces the oldest frames.
 */
#include "dsp/QVRRingFIFO.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace
{
/** Frames first, first + 1, ... in every channel (channel c offset by c * 1000). */
struct Frames
{
    Frames (uint32_t channels, uint32_t count, float first)
        : data (channels, std::vector<float> (count))
    {
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < count; ++i)
                data[c][i] = first + float (i) + float (c) * 1000.0f;
        for (auto& d : data)
            pointers.push_back (d.data());
    }

    std::vector<std::vector<float>> data;
    // These point into data, so a copied Frames would still refer to the original's samples.
    std::vector<float*> pointers;
};

// A failed ASSERT leaves only this helper, not the test that called it.
void expectMirrored (QVRRingFIFO<float>& ring)
{
    const uint32_t L = ring.getCapacity();
    for (uint32_t c = 0; c < ring.getNumChannels(); ++c)
        for (uint32_t i = 0; i < L; ++i)
            ASSERT_EQ (ring.getChannelStorage (c)[i], ring.getChannelStorage (c)[L + i]) << "channel " << c << " index " << i;
}

TEST (QVRRingFIFO, WrapsAtCapacityIntoBothHalves)
{
    QVRRingFIFO<float> ring (1, 8, false);
    Frames first (1, 5, 1.0f);  // frames 1..5
    Frames second (1, 5, 6.0f); // frames 6..10
    ASSERT_TRUE (ring.write (first.pointers.data(), 0, 5));
    ring.consume (5);
    ASSERT_TRUE (ring.write (second.pointers.data(), 0, 5));

    const float* s = ring.getChannelStorage (0);
    // Frames 9 and 10 (the 4th and 5th of the second write) wrapped to 0..1 and 8..9.
    EXPECT_EQ (s[0], 9.0f);  EXPECT_EQ (s[1], 10.0f);
    EXPECT_EQ (s[8], 9.0f);  EXPECT_EQ (s[9], 10.0f);
    // Its first three at 5..7 and 13..15.
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (s[5 + i], 6.0f + float (i));
        EXPECT_EQ (s[13 + i], 6.0f + float (i));
    }
    // The second write began at 5, so the next one starts at (5 + 5) % 8 = 2.
    EXPECT_EQ (ring.getReadPosition(), 5u);
    EXPECT_EQ (ring.getLastWritePosition(), 5u);
    EXPECT_EQ (ring.getWritePosition(), 2u);
    EXPECT_EQ (ring.getFill(), 5u);

    // The held frames are one contiguous run from the read window.
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ (ring.readWindow (0)[i], 6.0f + float (i));
}

TEST (QVRRingFIFO, AWriteThatDoesNotFitChangesNothing)
{
    QVRRingFIFO<float> ring (2, 8, false);
    Frames frames (2, 8, 1.0f);
    ASSERT_TRUE (ring.write (frames.pointers.data(), 0, 6));
    const std::vector<float> before (ring.getChannelStorage (1), ring.getChannelStorage (1) + 16);

    // 6 held + 3 new = 9 exceeds the capacity of 8, so the whole write must be refused, not cut to
    // the 2 frames that fit.
    EXPECT_FALSE (ring.write (frames.pointers.data(), 0, 3));
    EXPECT_FALSE (ring.writeConstant (3, 7.0f));
    EXPECT_EQ (ring.getFill(), 6u);
    EXPECT_EQ (ring.getWritePosition(), 6u);
    EXPECT_EQ (std::vector<float> (ring.getChannelStorage (1), ring.getChannelStorage (1) + 16), before);
}

TEST (QVRRingFIFO, BehavesAsAQueueAndStaysMirroredUnderRandomTraffic)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937 random (7);
    QVRRingFIFO<float> ring (2, 13, false);
    // Models channel 0 only; channel 1 must hold the same values plus 1000.
    std::deque<float> model;
    float next = 0.0f;

    for (int step = 0; step < 2000; ++step)
    {
        // 0 to 8 frames, so empty writes and empty reads are covered too.
        const uint32_t n = random() % 9;
        if (random() % 2 == 0)
        {
            Frames frames (2, n, next);
            const bool fits = model.size() + n <= 13;
            ASSERT_EQ (ring.write (frames.pointers.data(), 0, n), fits);
            if (fits)
                for (uint32_t i = 0; i < n; ++i)
                    model.push_back (next++);
        }
        else
        {
            // n may exceed what is held; the model then stops at empty, and the ring's fill must
            // likewise end at 0.
            ring.consume (n);
            for (uint32_t i = 0; i < n && ! model.empty(); ++i)
                model.pop_front();
        }

        ASSERT_EQ (ring.getFill(), model.size());
        for (uint32_t i = 0; i < model.size(); ++i)
        {
            ASSERT_EQ (ring.readWindow (0)[i], model[i]);
            ASSERT_EQ (ring.readWindow (1)[i], model[i] + 1000.0f);
        }
        expectMirrored (ring);
    }
}

TEST (QVRRingFIFO, WriteReadsFromTheSourceOffset)
{
    QVRRingFIFO<double> ring (1, 8, false);
    std::vector<double> source { 0, 1, 2, 3, 4, 5 };
    double* channels[] = { source.data() };
    ASSERT_TRUE (ring.write (channels, 2, 3));
    EXPECT_EQ (ring.readWindow (0)[0], 2.0);
    EXPECT_EQ (ring.readWindow (0)[2], 4.0);
}

TEST (QVRRingFIFO, KeepFullRingAlwaysHoldsTheLastCapacityFrames)
{
    constexpr uint32_t L = 11;
    QVRRingFIFO<float> ring (1, L, true);
    EXPECT_EQ (ring.getFill(), L);

    std::deque<float> history (L, 0.0f); // starts full of zeros
    float next = 1.0f;
    // The first three blocks add up to exactly 11, and the sixth replaces the whole content at
    // once.
    for (uint32_t block : { 4u, 4u, 3u, 7u, 1u, 11u, 5u, 6u })
    {
        Frames frames (1, block, next);
        ASSERT_TRUE (ring.write (frames.pointers.data(), 0, block));
        for (uint32_t i = 0; i < block; ++i)
        {
            history.push_back (next++);
            history.pop_front();
        }
        EXPECT_EQ (ring.getFill(), L);

        // The span from the read position to the last write, then the write itself: the last
        // L frames in one contiguous run.
        const uint32_t read = ring.getReadPosition();
        const uint32_t last = ring.getLastWritePosition();
        // Adding L first keeps the unsigned difference from wrapping below zero: for last 0 and
        // read 4, (0 + 11 - 4) % 11 = 7, the 11 - 4 frames older than a block of 4. A block of 11
        // leaves 0.
        const uint32_t older = (last + L - read) % L;
        ASSERT_EQ (older, (L - block) % L);
        for (uint32_t i = 0; i < L; ++i)
            ASSERT_EQ (ring.readWindow (0)[i], history[i]) << "after a block of " << block;
        expectMirrored (ring);
    }

    // Resetting this mode clears both halves but keeps the ring full, now of zeros.
    ring.reset();
    EXPECT_EQ (ring.getFill(), L);
    for (uint32_t i = 0; i < 2 * L; ++i)
        EXPECT_EQ (ring.getChannelStorage (0)[i], 0.0f);
}
} // namespace
