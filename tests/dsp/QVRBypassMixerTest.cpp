/*
 * Checks that a stereo mixer replaces or blends a processed block with the captured dry input,
 * delayed by a latency given in samples. Each block follows the same order: captureDry takes the
 * input, the fader steps by the block's length, and mixWithDry then writes the result over the
 * processed buffer. The dry signal is a ramp whose value encodes its time and channel, so a sample
 * that is late or from the wrong channel fails an exact comparison. The last test follows the
 * fader's ease sample by sample in both directions.
 */
#include "dsp/QVRBypassMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 64;

/** The dry input: channel c at time t is t + 1 + 0.5 c. */
float dryAt (uint32_t channel, int64_t t)
{
    // Times before 0 read as the silence a delay gives before its first input. The + 1 keeps
    // sample 0 apart from that silence, and the values are whole or half numbers small enough for
    // float to hold exactly, so ASSERT_EQ works.
    return t < 0 ? 0.0f : float (t + 1) + 0.5f * float (channel);
}

void fillDry (QVRChannelBuffer<float>& in, int64_t t, uint32_t n)
{
    for (uint32_t c = 0; c < in.getNumChannels(); ++c)
        for (uint32_t i = 0; i < n; ++i)
            in.getChannel (c)[i] = dryAt (c, t + i);
}

void fillConstant (QVRChannelBuffer<float>& out, float value, uint32_t n)
{
    for (uint32_t c = 0; c < out.getNumChannels(); ++c)
        for (uint32_t i = 0; i < n; ++i)
            out.getChannel (c)[i] = value;
}

TEST (QVRBypassMixer, WithoutLatencyTheBypassedOutputIsTheInputBlock)
{
    QVRBypassMixer mixer (2, kBlock, kRate, 0);
    EXPECT_EQ (mixer.getDryDelay(), nullptr);
    mixer.getFader().setCrossfadeTime (50.0f);
    // A jump rather than a request: the first block must already be fully dry, with no ease in it.
    mixer.getFader().jumpTo (false);

    QVRChannelBuffer<float> in (2, kBlock), out (2, kBlock);
    for (int64_t t = 0; t < 3 * kBlock; t += kBlock)
    {
        fillDry (in, t, kBlock);
        fillConstant (out, 99.0f, kBlock); // the engine's output, to be replaced
        mixer.captureDry (in, kBlock);
        mixer.getFader().step (kBlock);
        mixer.mixWithDry (out, kBlock, 0);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < kBlock; ++i)
                ASSERT_EQ (out.getChannel (c)[i], dryAt (c, t + i));
    }
}

TEST (QVRBypassMixer, BypassedOutputIsTheInputDelayedByTheLatency)
{
    constexpr uint32_t latency = 37;
    QVRBypassMixer mixer (2, kBlock, kRate, 100);
    mixer.getFader().jumpTo (false);

    QVRChannelBuffer<float> in (2, kBlock), out (2, kBlock);
    int64_t t = 0;
    // The 1 and 30 sample blocks are shorter than the latency of 37, so their output comes wholly
    // from earlier blocks. In the first block samples 0 to 36 are silent and sample 37 is dryAt
    // (c, 0).
    for (uint32_t n : { 64u, 1u, 30u, 64u, 64u })
    {
        fillDry (in, t, n);
        mixer.captureDry (in, n);
        mixer.getFader().step (n);
        mixer.mixWithDry (out, n, latency);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < n; ++i)
                ASSERT_EQ (out.getChannel (c)[i], dryAt (c, t + i - latency)) << "time " << t + i;
        t += n;
    }
}

TEST (QVRBypassMixer, MonoInputFillsBothDryChannels)
{
    for (uint32_t maxLatency : { 0u, 16u })
    {
        QVRBypassMixer mixer (2, kBlock, kRate, maxLatency);
        mixer.getFader().jumpTo (false);
        QVRChannelBuffer<float> in (1, kBlock), out (2, kBlock);
        fillDry (in, 0, kBlock);
        mixer.captureDry (in, kBlock);
        mixer.getFader().step (kBlock);
        mixer.mixWithDry (out, kBlock, maxLatency);
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            // The cast makes the subtraction signed; in uint32_t, 0 - 16 would wrap to a huge time
            // instead of reading as silence.
            const float expected = dryAt (0, int64_t (i) - maxLatency);
            ASSERT_EQ (out.getChannel (0)[i], expected);
            ASSERT_EQ (out.getChannel (1)[i], expected);
        }
    }
}

TEST (QVRBypassMixer, SwitchingOffCrossfadesToDryOver50msAndBack)
{
    // Processed = 1 everywhere, dry = 0 (silence captured): the output is 1 - g with g the
    // fader's ease over 2400 samples at 48 kHz.
    constexpr uint32_t fade = 2400;
    QVRBypassMixer mixer (2, kBlock, kRate, 8);
    mixer.getFader().setCrossfadeTime (50.0f);
    mixer.getFader().jumpTo (true);

    QVRChannelBuffer<float> silence (2, kBlock), out (2, kBlock);
    std::vector<float> left, right;
    auto runBlock = [&] (uint32_t n)
    {
        // Refilled for each block because mixWithDry overwrites out, and the previous mix would
        // otherwise pass for processed signal.
        fillConstant (out, 1.0f, n);
        mixer.captureDry (silence, n);
        mixer.getFader().step (n);
        mixer.mixWithDry (out, n, 8);
        left.insert (left.end(), out.getChannel (0), out.getChannel (0) + n);
        right.insert (right.end(), out.getChannel (1), out.getChannel (1) + n);
    };

    runBlock (kBlock); // steady, processed
    for (uint32_t i = 0; i < kBlock; ++i)
        ASSERT_EQ (left[i], 1.0f);

    mixer.getFader().requestState (false);
    const size_t fadeStart = left.size();
    for (uint32_t n = 0; n < fade + 3 * kBlock; n += 50)
        runBlock (50); // blocks that do not divide the fade

    for (uint32_t i = 0; i < fade; ++i)
    {
        // The ease has already moved at its first sample and reaches 1 at i = 2399. At i = 599, p
        // = 0.25 and g = 0.15625, so the output is 0.84375.
        const double p = double (i + 1) / fade;
        const double g = 3 * p * p - 2 * p * p * p;
        ASSERT_NEAR (left[fadeStart + i], 1.0 - g, 2e-6) << "sample " << i;
        ASSERT_EQ (left[fadeStart + i], right[fadeStart + i]);
    }
    // One sample before the end 1 - g is about 5e-7, below the tolerance above, so only this line
    // shows that the fade doesn't end early.
    EXPECT_GT (left[fadeStart + fade - 2], 0.0f);
    for (size_t i = fadeStart + fade - 1; i < left.size(); ++i)
        ASSERT_EQ (left[i], 0.0f) << "dry from the crossfade's last sample on";
    EXPECT_FALSE (mixer.getFader().getCurrent());

    // And back on: processed again after another 2400 samples.
    mixer.getFader().requestState (true);
    const size_t backStart = left.size();
    // 2400 is 37.5 blocks of 64, so this fade ends in the middle of a block.
    for (uint32_t n = 0; n < fade + 2 * kBlock; n += kBlock)
        runBlock (kBlock);
    // The 1200th sample has p = 0.5, where the ease is also 0.5.
    EXPECT_NEAR (left[backStart + fade / 2 - 1], 0.5, 1e-6);
    EXPECT_EQ (left[backStart + fade - 1], 1.0f);
    EXPECT_EQ (left.back(), 1.0f);
}
} // namespace
