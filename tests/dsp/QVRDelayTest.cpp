/*
 * Checks that QVRDelay returns what was written a given number of samples earlier, with zeros for
 * times before the start. A delay is prepared with its channel count, largest block and longest
 * delay, then used in pairs of calls: write a block, then read one of the same length. Delays
 * count back from the block just written, so delay 0 returns that block. The signals avoid zero
 * and depend on time, so a read that is off by one sample shows up. The modulated read is tested
 * apart, on a history array supplied by the caller.
 */
#include "dsp/QVRDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A two-channel signal: channel c at time t is (t + 1) * (c == 0 ? 1 : -1). */
float signalAt (uint32_t channel, int64_t t)
{
    // Adding 1 keeps the first sample distinct from the zeros before the start, and the sign
    // exposes swapped channels.
    return t < 0 ? 0.0f : float (t + 1) * (channel == 0 ? 1.0f : -1.0f);
}

/** Writes the signal in blocks of the given sizes and checks each read against the signal
    delays[c] samples earlier (zeros before the start). */
void runDelay (QVRDelay<float>& delay, const std::vector<uint32_t>& blocks, const std::vector<uint32_t>& delays)
{
    // The buffers hold 64 samples, so no entry in blocks may be larger.
    QVRChannelBuffer<float> in (2, 64), out (2, 64);
    int64_t t = 0;
    for (uint32_t n : blocks)
    {
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < n; ++i)
                in.getChannel (c)[i] = signalAt (c, t + i);

        // The write must come first, since the read counts back from the newest block.
        delay.write (in, n);
        // Equal delays go through the overload with one delay for all channels, unequal ones
        // through the overload that takes an array.
        if (delays[0] == delays[1])
            delay.read (delays[0], out, n);
        else
            delay.read (delays.data(), out, n);

        // The time is a signed 64-bit value, so subtracting the delay can go below zero: at t = 0,
        // i = 3 and delay 10 it gives -7, for which zero is expected.
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < n; ++i)
                ASSERT_EQ (out.getChannel (c)[i], signalAt (c, t + i - delays[c]))
                    << "channel " << c << " time " << t + i << " delay " << delays[c];
        t += n;
    }
}

struct DelayCase
{
    const char* name;
    uint32_t maxDelay;
    std::vector<uint32_t> blocks;
    std::vector<uint32_t> delays;
};

class DelayReads : public ::testing::TestWithParam<DelayCase> {};

TEST_P (DelayReads, ReturnTheSignalDelaySamplesLateWithZerosFirst)
{
    const auto& c = GetParam();
    QVRDelay<float> delay;
    ASSERT_TRUE (delay.prepare (2, 64, c.maxDelay));
    runDelay (delay, c.blocks, c.delays);
}

// A delay of 100 reaches back past a whole 64-sample block, and the uneven block sizes move the
// read and write positions to irregular places.
INSTANTIATE_TEST_SUITE_P (Cases, DelayReads, ::testing::Values (
    DelayCase { "ZeroDelayIsTheBlockJustWritten", 100, { 64, 64, 17, 64 }, { 0, 0 } },
    DelayCase { "DelayShorterThanABlock", 100, { 64, 64, 64 }, { 10, 10 } },
    DelayCase { "MaximumDelay", 100, { 64, 64, 64, 64, 64 }, { 100, 100 } },
    DelayCase { "SplitAndSingleSampleBlocks", 37, { 1, 1, 5, 64, 3, 1, 64, 64, 2 }, { 37, 37 } },
    DelayCase { "PerChannelDelays", 50, { 64, 7, 64, 64 }, { 3, 50 } },
    DelayCase { "NoDelayRoomAtAll", 0, { 64, 64, 10 }, { 0, 0 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVRDelay, ClearReturnsToZeros)
{
    QVRDelay<float> delay;
    delay.prepare (2, 64, 20);
    QVRChannelBuffer<float> in (2, 64), out (2, 64);
    for (uint32_t i = 0; i < 64; ++i)
        in.getChannel (0)[i] = in.getChannel (1)[i] = 1.0f;
    delay.write (in, 64);

    delay.clear();
    QVRChannelBuffer<float> silence (2, 64);
    delay.write (silence, 8);
    // Only 8 samples were written since the clear, so a delay of 20 reads times -20 to -13, which
    // held ones before it.
    delay.read (20, out, 8);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ (out.getChannel (0)[i], 0.0f);
}

TEST (QVRDelay, PrimeFillsWithZeros)
{
    QVRDelay<float> delay;
    delay.prepare (1, 8, 8);
    QVRArray<float> ones (8, 1.0f), zeros (8, true), out (8, true);
    delay.write (ones, 8);
    delay.prime();
    delay.write (zeros, 8);
    // With 8 zeros written after prime, a delay of 8 lands exactly where the ones had been.
    delay.readChannel (8, out, 8);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ (out[i], 0.0f);
}

TEST (QVRDelay, SingleChannelWritesAndReads)
{
    QVRDelay<float> delay;
    delay.prepare (1, 16, 5);
    QVRArray<float> in (16, true);
    std::vector<float> out (16);
    for (uint32_t block = 0; block < 3; ++block)
    {
        for (uint32_t i = 0; i < 16; ++i)
            in[i] = float (block * 16 + i + 1);
        delay.write (in, 16);
        delay.readChannel (5, out.data(), 16);
        for (uint32_t i = 0; i < 16; ++i)
        {
            // The cast comes before the subtraction because an unsigned 2 - 5 would wrap; here it
            // gives -3 and so a zero.
            const int64_t t = int64_t (block * 16 + i) - 5;
            ASSERT_EQ (out[i], t < 0 ? 0.0f : float (t + 1));
        }
    }
}

TEST (QVRDelay, ModulatedReadIndexesBySampleDelays)
{
    QVRDelay<float> delay;
    delay.prepare (1, 8, 4);
    // Neighbouring entries differ by 10, so an output value reveals which index was read.
    std::vector<float> history (32);
    for (size_t i = 0; i < history.size(); ++i)
        history[i] = float (i) * 10.0f;
    const std::vector<float> delays { 0.0f, 1.0f, 2.5f, 3.0f, 0.25f, 4.0f, 1.0f, 0.0f };
    std::vector<float> out (8);

    // The offset moves sample 0 to index 10 of the history, leaving room to look back; the indices
    // used here run from 9 to 17.
    const float offset = 10.0f;
    delay.readModulated (history.data(), delays.data(), out.data(), 8, offset);
    // The position is truncated, not interpolated. For i = 2 and delay 2.5 it is 9.5, so entry 9
    // is expected, which is 90 and not 95.
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ (out[i], history[(size_t) (float (i) - delays[i] + offset)]);
}
} // namespace
