#include "dsp/QVRBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "BiquadReference.h"

namespace
{
constexpr double kRate = 44100.0;
constexpr uint32_t kBlock = 64;
constexpr uint32_t kFade = 6615; // ceil(0.15 s x 44100)
constexpr double kTolerance = 1e-12;

QVRBlockConfig config()
{
    return { kBlock, kRate, nullptr, 1 };
}

/** Designs into the biquad's scratch and stages it. */
void stage (QVRBiquad<double>& biquad, uint32_t type, double frequency, double gain, double q, double order)
{
    const uint32_t n = designBiquadCascade<double> (biquad.getDesignScratch(), type, false, kRate, frequency, gain, q, order);
    biquad.setDesign (biquad.getDesignScratch(), n);
}

/** Runs `total` samples of noise through the biquad in blocks of the given sizes (cycled),
    calling beforeBlock (start sample) before each block. */
std::vector<double> run (QVRBiquad<double>& biquad, size_t total, const std::vector<uint32_t>& blocks,
                         const std::function<void (size_t)>& beforeBlock = {})
{
    const auto input = noise (total, 3);
    std::vector<double> output;
    std::vector<double> io (kBlock);
    size_t done = 0, k = 0;
    while (done < total)
    {
        const uint32_t n = (uint32_t) std::min<size_t> (blocks[k++ % blocks.size()], total - done);
        if (beforeBlock)
            beforeBlock (done);
        std::copy_n (input.data() + done, n, io.data());
        biquad.process (io.data(), n);
        output.insert (output.end(), io.begin(), io.begin() + n);
        done += n;
    }
    return output;
}

double smoothstep (double p)
{
    return 3 * p * p - 2 * p * p * p;
}

TEST (QVRBiquad, WithoutCrossfadeAStagedDesignAppliesAtTheNextBlockFromZeroState)
{
    QVRBiquad<double> biquad (config(), 2, false);
    const size_t change = 5 * kBlock;
    const auto output = run (biquad, 10 * kBlock, { kBlock }, [&] (size_t at)
    {
        if (at == 0)
            stage (biquad, 0, 2000, 0, 0, 1);
        if (at == change)
            stage (biquad, 1, 6, 0, 0, 3);
    });

    const auto input = noise (10 * kBlock, 3);
    ReferenceCascade first (0, kRate, 2000, 0, 0, 1), second (1, kRate, 6, 0, 0, 3);
    for (size_t i = 0; i < 10 * kBlock; ++i)
        ASSERT_NEAR (output[i], i < change ? first.process (input[i]) : second.process (input[i]), kTolerance) << "sample " << i;
}

TEST (QVRBiquad, PassesTheSignalUnchangedBeforeAnyDesign)
{
    for (bool crossfade : { false, true })
    {
        QVRBiquad<double> biquad (config(), 1, crossfade);
        const auto output = run (biquad, 3 * kBlock, { kBlock });
        EXPECT_EQ (output, noise (3 * kBlock, 3));
    }
}

TEST (QVRBiquad, TheFirstDesignAfterConstructionOrResetIsHeardFromTheFirstBlock)
{
    // The fade starts with its reset armed, so the first fade takes its target at once: the
    // design must become the cascade in use, not be dropped.
    QVRBiquad<double> biquad (config(), 1, true);
    stage (biquad, 4, 200, 12, 0.25, 0);
    const auto output = run (biquad, 20 * kBlock, { kBlock });
    const auto input = noise (20 * kBlock, 3);
    ReferenceCascade shelf (4, kRate, 200, 12, 0.25, 0);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (output[i], shelf.process (input[i]), kTolerance) << "sample " << i;
    EXPECT_FALSE (biquad.isFading());

    // The same after a reset.
    QVRBiquad<double> again (config(), 1, true);
    run (again, kBlock, { kBlock });
    again.reset();
    stage (again, 4, 200, 12, 0.25, 0);
    const auto afterReset = run (again, 4 * kBlock, { kBlock });
    ReferenceCascade fresh (4, kRate, 200, 12, 0.25, 0);
    for (size_t i = 0; i < afterReset.size(); ++i)
        ASSERT_NEAR (afterReset[i], fresh.process (input[i]), kTolerance) << "sample " << i;
}

/** First design A from the start, design B staged at sample `change`: the output fades from A
    (running on) to B (from zero state at the fade's start) along the smoothstep over 6615
    samples, then continues as B. */
void expectFadeFromTo (const std::vector<double>& output, size_t change, const ReferenceCascade& a0, const ReferenceCascade& b0)
{
    const auto input = noise (output.size(), 3);
    ReferenceCascade a = a0, b = b0;
    for (size_t i = 0; i < output.size(); ++i)
    {
        const double ya = a.process (input[i]);
        const double yb = i >= change ? b.process (input[i]) : 0.0;
        double expected = ya;
        if (i >= change)
        {
            const double p = std::min (1.0, double (i - change + 1) / kFade);
            const double g = smoothstep (p);
            expected = yb * g + ya * (1.0 - g);
        }
        ASSERT_NEAR (output[i], expected, 1e-9) << "sample " << i;
    }
}

TEST (QVRBiquad, ANewDesignCrossfadesOver6615SamplesAt44k1)
{
    for (const auto& split : std::vector<std::vector<uint32_t>> { { kBlock }, { 37, 27, 64 } })
    {
        QVRBiquad<double> biquad (config(), 2, true);
        size_t change = 0;
        bool fadingAtTheEnd = true;
        const auto output = run (biquad, 9000, split, [&] (size_t at)
        {
            if (at == 0)
                stage (biquad, 0, 2000, 0, 0, 2);
            if (change == 0 && at >= 300)
            {
                change = at;
                stage (biquad, 6, 1000, 9, 0.84, 0);
            }
            if (at > 0 && at + kBlock >= 9000)
                fadingAtTheEnd = biquad.isFading();
        });
        EXPECT_FALSE (fadingAtTheEnd);
        expectFadeFromTo (output, change, ReferenceCascade (0, kRate, 2000, 0, 0, 2), ReferenceCascade (6, kRate, 1000, 9, 0.84, 0));
        // After the fade the active cascade carries on with the new design and its state.
        EXPECT_EQ (biquad.getActive().numSections, 1u);
    }
}

TEST (QVRBiquad, DesignsStagedDuringAFadeWaitAndTheLatestFadesInNext)
{
    QVRBiquad<double> biquad (config(), 2, true);
    const size_t firstFade = 2 * kBlock;
    const auto output = run (biquad, 2 * kFade + 2000, { kBlock }, [&] (size_t at)
    {
        if (at == 0)
            stage (biquad, 0, 2000, 0, 0, 2);
        if (at == firstFade)
            stage (biquad, 1, 100, 0, 0, 2);
        if (at == firstFade + 10 * kBlock)
            stage (biquad, 6, 500, -6, 1.0, 0); // superseded, never heard
        if (at == firstFade + 20 * kBlock)
            stage (biquad, 6, 3000, 9, 0.84, 0);
    });

    // The second fade starts in the block after the first one ended: the first fade's ramp ends
    // in the block holding sample firstFade + 6614, its end is taken in the next block, and the
    // pending design starts in the block after that.
    const size_t rampEndBlock = (firstFade + kFade - 1) / kBlock * kBlock;
    const size_t expectedSecond = rampEndBlock + 2 * kBlock;

    const auto input = noise (output.size(), 3);
    ReferenceCascade a (0, kRate, 2000, 0, 0, 2), b (1, kRate, 100, 0, 0, 2), d (6, kRate, 3000, 9, 0.84, 0);
    for (size_t i = 0; i < output.size(); ++i)
    {
        const double ya = a.process (input[i]);
        const double yb = i >= firstFade ? b.process (input[i]) : 0.0;
        const double yd = i >= expectedSecond ? d.process (input[i]) : 0.0;
        double expected = ya;
        if (i >= firstFade)
        {
            const double g = smoothstep (std::min (1.0, double (i - firstFade + 1) / kFade));
            expected = yb * g + ya * (1.0 - g);
        }
        if (i >= expectedSecond)
        {
            const double g = smoothstep (std::min (1.0, double (i - expectedSecond + 1) / kFade));
            expected = yd * g + yb * (1.0 - g);
        }
        ASSERT_NEAR (output[i], expected, 1e-9) << "sample " << i;
    }
}

TEST (QVRBiquad, ResetDuringAFadeEndsItOnTheNewDesignFromZeroState)
{
    QVRBiquad<double> biquad (config(), 2, true);
    const size_t change = 2 * kBlock, resetAt = 20 * kBlock;
    const auto output = run (biquad, 8000, { kBlock }, [&] (size_t at)
    {
        if (at == 0)
            stage (biquad, 0, 2000, 0, 0, 2);
        if (at == change)
            stage (biquad, 6, 1000, 9, 0.84, 0);
        if (at == resetAt)
        {
            ASSERT_TRUE (biquad.isFading());
            biquad.reset();
        }
    });

    // Up to the reset the fade from a to b along the smoothstep; from it, b alone from zero
    // state, as a filter made with b's design and reset.
    const auto input = noise (output.size(), 3);
    ReferenceCascade a (0, kRate, 2000, 0, 0, 2), b (6, kRate, 1000, 9, 0.84, 0);
    for (size_t i = 0; i < output.size(); ++i)
    {
        if (i == resetAt)
            b.clear();
        const double ya = a.process (input[i]);
        const double yb = i >= change ? b.process (input[i]) : 0.0;
        const double g = i >= resetAt ? 1.0 : i >= change ? smoothstep (std::min (1.0, double (i - change + 1) / kFade)) : 0.0;
        ASSERT_NEAR (output[i], yb * g + ya * (1.0 - g), 1e-9) << "sample " << i;
    }
    EXPECT_FALSE (biquad.isFading());
}
} // namespace
