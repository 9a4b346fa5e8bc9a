#include "dsp/QVRBiquadS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BiquadReference.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 64;
constexpr uint32_t kChannels = 2;
// Block (vector) and sample (scalar) cascades round differently from the reference; with
// sections of poles close to the unit circle the difference grows to a few 1e-11.
constexpr double kTolerance = 1e-9;

QVRBlockConfig config (uint32_t channels = kChannels)
{
    return { kBlock, kRate, nullptr, channels };
}

/** Runs the filter over two channels of noise in blocks of the given sizes (cycled); before each
    block `beforeBlock` (sample index of the block's start) may change the filter. */
std::vector<std::vector<double>> run (QVRBiquadS<double>& filter, size_t total, const std::vector<uint32_t>& blocks,
                                      const std::function<void (size_t)>& beforeBlock = {})
{
    std::vector<std::vector<double>> input { noise (total, 1), noise (total, 2) };
    std::vector<std::vector<double>> output (kChannels);
    QVRChannelBuffer<double> io (kChannels, kBlock);
    size_t done = 0, k = 0;
    while (done < total)
    {
        const uint32_t n = (uint32_t) std::min<size_t> (blocks[k++ % blocks.size()], total - done);
        if (beforeBlock)
            beforeBlock (done);
        for (uint32_t c = 0; c < kChannels; ++c)
            std::copy_n (input[c].data() + done, n, io.getChannel (c));
        filter.process (io, n);
        for (uint32_t c = 0; c < kChannels; ++c)
            output[c].insert (output[c].end(), io.getChannel (c), io.getChannel (c) + n);
        done += n;
    }
    return output;
}

/** The reference: w x (cascade of order a) + (1 - w) x (cascade of order b) on the same noise. */
std::vector<std::vector<double>> reference (size_t total, uint32_t type, double f, double g, double q,
                                            double orderA, double orderB, double w)
{
    std::vector<std::vector<double>> input { noise (total, 1), noise (total, 2) };
    std::vector<std::vector<double>> output (kChannels, std::vector<double> (total));
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        ReferenceCascade a (type, kRate, f, g, q, orderA), b (type, kRate, f, g, q, orderB);
        for (size_t i = 0; i < total; ++i)
            output[c][i] = w * a.process (input[c][i]) + (1.0 - w) * b.process (input[c][i]);
    }
    return output;
}

void expectClose (const std::vector<std::vector<double>>& actual, const std::vector<std::vector<double>>& expected,
                  size_t from = 0, double tolerance = kTolerance)
{
    for (uint32_t c = 0; c < kChannels; ++c)
        for (size_t i = from; i < expected[c].size(); ++i)
            ASSERT_NEAR (actual[c][i], expected[c][i], tolerance) << "channel " << c << " sample " << i;
}

//==============================================================================
struct DesignCase
{
    const char* name;
    uint32_t type;
    double frequency, gain, q, order;
    uint32_t maxSections;
    double orderA, orderB, weightA; ///< what the output must be made of
};

class BiquadSDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P (BiquadSDesign, RunsTheDesignedCascadesBlendedByTheFractionalOrder)
{
    const auto& c = GetParam();
    const auto expected = reference (1000, c.type, c.frequency, c.gain, c.q, c.orderA, c.orderB, c.weightA);
    for (const auto& split : std::vector<std::vector<uint32_t>> { { kBlock }, { 37, 27, 1 } })
    {
        QVRBiquadS<double> filter (config(), c.maxSections);
        filter.setParameters (c.type, c.frequency, c.gain, c.q, c.order);
        const auto output = run (filter, 1000, split);
        EXPECT_FALSE (filter.isDirty());
        expectClose (output, expected);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, BiquadSDesign, ::testing::Values (
    DesignCase { "LowPassOrder4", 0, 1000, 0, 0, 4, 8, 4, 5, 1.0 },
    DesignCase { "HighPassOrder5", 1, 500, 0, 0, 5, 8, 6, 5, 0.0 },
    DesignCase { "Order3Point3IsThreeTenthsOf4AndSevenTenthsOf3", 0, 2000, 0, 0, 3.3, 8, 4, 3, 0.3 },
    DesignCase { "Order4Point6IsFourTenthsOf4AndSixTenthsOf5", 1, 2000, 0, 0, 4.6, 8, 4, 5, 0.4 },
    DesignCase { "Order15Point5BlendsTheLastTwo", 0, 3000, 0, 0, 15.5, 8, 16, 15, 0.5 },
    DesignCase { "Order20RunsTheFullEightSections", 0, 3000, 0, 0, 20, 8, 16, 15, 1.0 },
    DesignCase { "OrderZeroPassesThrough", 0, 3000, 0, 0, 0, 8, 0, 1, 1.0 },
    DesignCase { "LinkwitzRileyOrder8", 2, 800, 0, 0, 8, 8, 8, 9, 1.0 },
    DesignCase { "ResonantLowPass", 0, 1000, 9, 0, 6, 8, 6, 7, 1.0 },
    DesignCase { "PeakIsOneBank", 6, 1200, 9, 0.84, 0, 1, 0, 0, 1.0 },
    DesignCase { "ShelfIsOneBank", 4, 300, -6, 0.7, 0, 1, 0, 0, 1.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (QVRBiquadS, ATypeChangeTakesEffectAtOnceFromCleanState)
{
    QVRBiquadS<double> filter (config(), 8);
    const size_t change = 3 * kBlock;
    const auto output = run (filter, 5 * kBlock, { kBlock }, [&] (size_t at)
    {
        if (at == 0)
            filter.setParameters (0, 1000, 0, 0, 4);
        if (at == change)
            filter.setParameters (6, 1000, 6, 1.0, 0);
    });
    EXPECT_FALSE (filter.isDirty()) << "no glide after a type change";

    std::vector<std::vector<double>> input { noise (5 * kBlock, 1), noise (5 * kBlock, 2) };
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        ReferenceCascade peak (6, kRate, 1000, 6, 1.0, 0);
        for (size_t i = change; i < 5 * kBlock; ++i)
            ASSERT_NEAR (output[c][i], peak.process (input[c][i]), kTolerance) << "sample " << i;
    }
}

TEST (QVRBiquadS, StateHandsOverBetweenBlockAndPerSampleModes)
{
    // Twin filters; the second is pushed into per-sample mode and back every other block without
    // any change of its coefficients: both must produce the same signal throughout.
    for (double order : { 3.5, 4.0 })
    {
        QVRBiquadS<double> steady (config(), 8), toggled (config(), 8);
        steady.setParameters (0, 1500, 0, 0, order);
        toggled.setParameters (0, 1500, 0, 0, order);
        const auto a = run (steady, 20 * kBlock, { kBlock });
        int switches = 0;
        const auto b = run (toggled, 20 * kBlock, { kBlock }, [&] (size_t at)
        {
            if (at > 0 && (at / kBlock) % 2 == 0)
            {
                ASSERT_FALSE (toggled.isDirty());
                toggled.setParameters (0, 1600, 0, 0, order);
                toggled.setParameters (0, 1500, 0, 0, order); // back before any sample: no glide
                ASSERT_TRUE (toggled.isDirty());
                ++switches;
            }
        });
        EXPECT_GT (switches, 5);
        expectClose (b, a, 0, 1e-12);
    }
}

TEST (QVRBiquadS, SameParametersTwiceLeaveASettledFilterInBlockMode)
{
    QVRBiquadS<double> filter (config(), 8);
    filter.setParameters (1, 700, 0, 0, 6);
    run (filter, kBlock, { kBlock });
    ASSERT_FALSE (filter.isDirty());
    filter.setParameters (1, 700, 0, 0, 6);
    filter.setParameters (1, 700, 0, 0, 6);
    EXPECT_FALSE (filter.isDirty());
}

/** The smoother's glide of ln f from `from` to `to` Hz, per sample, written from its definition:
    a smoothstep over max(ceil(0.25 ln 100 / step), ceil(|ln(to / from)| / step)) samples, with
    step = ln 10000 / rate. */
std::vector<double> frequencyGlide (double from, double to, size_t total)
{
    const double step = 9.210340371976184 / kRate;
    const double d = std::log (to) - std::log (from);
    const double length = std::max (std::ceil (4.605170185988092 / step * 0.25), std::ceil (std::abs (d) / step));
    std::vector<double> f (total);
    for (size_t i = 0; i < total; ++i)
    {
        const double p = std::min (1.0, double (i + 1) / length);
        f[i] = std::exp (std::log (from) + d * (3 * p * p - 2 * p * p * p));
    }
    return f;
}

TEST (QVRBiquadS, FrequencyGlideRedesignsEverySampleWhateverTheBlockSplit)
{
    constexpr size_t total = 8000; // the glide 1 kHz -> 4 kHz lasts 7225 samples at 48 kHz
    const auto f = frequencyGlide (1000, 4000, total);

    std::vector<std::vector<double>> input { noise (total, 1), noise (total, 2) };
    std::vector<std::vector<double>> expected (kChannels, std::vector<double> (total));
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        ReferenceCascade peak (6, kRate, 1000, 12, 2.0, 0);
        for (size_t i = 0; i < total; ++i)
        {
            if (i >= kBlock)
                peak.setDesign (6, kRate, f[i - kBlock], 12, 2.0, 0);
            expected[c][i] = peak.process (input[c][i]);
        }
    }

    for (const auto& split : std::vector<std::vector<uint32_t>> { { kBlock }, { kBlock, 37, 27 }, { kBlock, 1 } })
    {
        QVRBiquadS<double> filter (config(), 1);
        filter.setParameters (6, 1000, 12, 2.0, 0);
        const auto output = run (filter, total, split, [&] (size_t at)
        {
            if (at == kBlock)
                filter.setParameters (6, 4000, 12, 2.0, 0);
        });
        expectClose (output, expected, 0, 1e-8);
        EXPECT_FALSE (filter.isDirty());
    }
}

TEST (QVRBiquadS, CoefficientIntervalRedesignsEveryFourthSampleAndInterpolates)
{
    constexpr size_t total = 8000;
    const auto f = frequencyGlide (1000, 4000, total);

    // Interval 3: a design at each fourth sample of the glide, reached linearly over the next
    // four samples, one interval behind: coefficients at 4j + k are D(j-1) + k/4 (D(j) - D(j-1)).
    auto designAt = [] (double frequency) { return ReferenceCascade (6, kRate, frequency, 12, 2.0, 0).values(); };
    std::vector<std::vector<double>> input { noise (total, 1), noise (total, 2) };
    std::vector<std::vector<double>> expected (kChannels, std::vector<double> (total));
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        ReferenceCascade cascade;
        std::vector<double> previous = designAt (1000), next = previous;
        for (size_t i = 0; i < total; ++i)
        {
            if (i >= kBlock && (i - kBlock) % 4 == 0)
            {
                previous = next;
                next = designAt (f[i - kBlock]);
            }
            const double w = i >= kBlock ? double ((i - kBlock) % 4) / 4.0 : 0.0;
            std::vector<double> now (5);
            for (int v = 0; v < 5; ++v)
                now[v] = previous[v] + w * (next[v] - previous[v]);
            const BiquadSection<double> s { now[0], now[1], now[2], 1.0, now[3], now[4] };
            cascade.setSections (&s, 1); // keeps the state
            expected[c][i] = cascade.process (input[c][i]);
        }
    }

    QVRBiquadS<double> filter (config(), 1);
    filter.coefficientInterval = 3;
    filter.setParameters (6, 1000, 12, 2.0, 0);
    QVRChannelBuffer<double> silence (kChannels, kBlock);
    filter.process (silence, kBlock); // settles on the first design, state still zero
    ASSERT_FALSE (filter.isDirty());
    const auto output = run (filter, total, { kBlock }, [&] (size_t at)
    {
        if (at == kBlock)
            filter.setParameters (6, 4000, 12, 2.0, 0);
    });
    expectClose (output, expected, 0, 1e-8);
}

TEST (QVRBiquadS, FrequenciesAreClampedAboveAndDesignedAtOneHertzBelow)
{
    struct Case { uint32_t type; double asked; double designed; };
    for (const Case c : { Case { 6, 0.6 * kRate, 0.495 * kRate }, Case { 10, 0.5, 1.0 } })
    {
        QVRBiquadS<double> filter (config(), 1);
        filter.setParameters (c.type, c.asked, 6, 0.7, 0);
        const auto output = run (filter, 500, { kBlock });
        expectClose (output, reference (500, c.type, c.designed, 6, 0.7, 0, 0, 1.0), 0, 1e-8);
    }
}

TEST (QVRBiquadS, ResetStartsFromZeroStateAndTheNextChangeJumps)
{
    QVRBiquadS<double> filter (config(), 8);
    const size_t resetAt = 4 * kBlock;
    const auto output = run (filter, 8 * kBlock, { kBlock }, [&] (size_t at)
    {
        if (at == 0)
            filter.setParameters (0, 1000, 0, 0, 4);
        if (at == resetAt)
        {
            filter.reset();
            filter.setParameters (0, 3000, 0, 0, 4);
        }
    });

    std::vector<std::vector<double>> input { noise (8 * kBlock, 1), noise (8 * kBlock, 2) };
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        ReferenceCascade fresh (0, kRate, 3000, 0, 0, 4);
        for (size_t i = resetAt; i < 8 * kBlock; ++i)
            ASSERT_NEAR (output[c][i], fresh.process (input[c][i]), kTolerance) << "sample " << i;
    }
    EXPECT_FALSE (filter.isDirty());
}

TEST (QVRBiquadS, AResetEndsAGlideUnderWayAtItsTarget)
{
    // Settled at 1 kHz, a glide to 4 kHz (7225 samples) and a reset three blocks into it with no
    // new parameters (an engine sets them only when they change): from the reset the filter is
    // a 4 kHz one from zero state, as if made there.
    constexpr size_t glideAt = 2 * kBlock;
    constexpr size_t resetAt = glideAt + 3 * kBlock;
    constexpr size_t total = resetAt + 2000;
    QVRBiquadS<double> filter (config(), 1);
    const auto output = run (filter, total, { kBlock }, [&] (size_t at)
    {
        if (at == 0)
            filter.setParameters (6, 1000, 12, 2.0, 0);
        if (at == glideAt)
            filter.setParameters (6, 4000, 12, 2.0, 0);
        if (at == resetAt)
        {
            ASSERT_TRUE (filter.getFrequencySmoother().isEasing());
            filter.reset();
        }
    });

    std::vector<std::vector<double>> input { noise (total, 1), noise (total, 2) };
    std::vector<std::vector<double>> expected (kChannels, std::vector<double> (total));
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        ReferenceCascade fresh (6, kRate, 4000, 12, 2.0, 0);
        for (size_t i = resetAt; i < total; ++i)
            expected[c][i] = fresh.process (input[c][i]);
    }
    expectClose (output, expected, resetAt, 1e-8);
    EXPECT_FALSE (filter.isDirty());
}

TEST (QVRBiquadS, AResetJumpsOnlyToTargetsSetBeforeTheNextBlock)
{
    // A settled filter reset, then a change some blocks later (an automation step after a
    // host's flush): the change glides as it would have without the reset. A target set with
    // the reset, before the next block, is taken at once.
    constexpr size_t resetAt = 2 * kBlock;
    constexpr size_t changeAt = 6 * kBlock;
    constexpr size_t total = changeAt + 8000; // the glide 1 kHz -> 4 kHz lasts 7225 samples
    const auto glide = frequencyGlide (1000, 4000, total - changeAt);

    std::vector<std::vector<double>> input { noise (total, 1), noise (total, 2) };
    std::vector<std::vector<double>> expected (kChannels, std::vector<double> (total));
    for (uint32_t c = 0; c < kChannels; ++c)
    {
        // From zero state at the reset, at 1 kHz; the glide to 4 kHz from the change on.
        ReferenceCascade fresh (6, kRate, 1000, 12, 2.0, 0);
        for (size_t i = resetAt; i < total; ++i)
        {
            if (i >= changeAt)
                fresh.setDesign (6, kRate, glide[i - changeAt], 12, 2.0, 0);
            expected[c][i] = fresh.process (input[c][i]);
        }
    }

    struct Case { const char* name; double before; };
    for (const Case k : { Case { "settled at the value", 1000 }, Case { "the value set with the reset", 3000 } })
    {
        SCOPED_TRACE (k.name);
        QVRBiquadS<double> filter (config(), 1);
        filter.setParameters (6, k.before, 12, 2.0, 0);
        const auto output = run (filter, total, { kBlock }, [&] (size_t at)
        {
            if (at == resetAt)
            {
                filter.reset();
                filter.setParameters (6, 1000, 12, 2.0, 0);
            }
            if (at == changeAt)
                filter.setParameters (6, 4000, 12, 2.0, 0);
        });
        expectClose (output, expected, resetAt, 1e-8);
        EXPECT_FALSE (filter.isDirty());
    }
}

TEST (QVRBiquadS, OrderGlideMovesThroughTheBlendsAndSettlesOnTheNewOrder)
{
    // Order 2 to 6 glides over at least 0.25 s (ln 17 per second); it ends as order 6 alone.
    QVRBiquadS<double> filter (config(), 8);
    filter.setParameters (0, 1000, 0, 0, 2);
    run (filter, kBlock, { kBlock });
    filter.setParameters (0, 1000, 0, 0, 6);
    EXPECT_TRUE (filter.isDirty());

    size_t samples = 0;
    QVRChannelBuffer<double> io (kChannels, kBlock);
    bool sawBlend = false;
    while (filter.isDirty() && samples < 100000)
    {
        filter.process (io, kBlock);
        samples += kBlock;
        sawBlend = sawBlend || (filter.getWeight() > 0.05 && filter.getWeight() < 0.95);
    }
    EXPECT_TRUE (sawBlend);
    // The ramp of ln(1 + order): max(0.25 s, ln(7 / 3) / ln 17 s); per-sample mode ends with the
    // block after the ramp's last sample.
    const double length = std::max (std::ceil (0.25 * kRate), std::ceil (std::log (7.0 / 3.0) / 2.833213344056216 * kRate));
    EXPECT_GE (samples, (size_t) length);
    EXPECT_LE (samples, (size_t) length + 2 * kBlock);
    EXPECT_NEAR (filter.getWeight(), 1.0, 1e-9);
}

TEST (QVRBiquadS, ASettledWholeOrderRunsOneBankAndGlidesAwayCleanly)
{
    // At a whole order the blend leaves one bank no share, and a settled filter runs the other
    // alone; the idle bank restarts from silence when a glide brings it back. Against a twin
    // settled a hair away from the whole order (both banks running throughout), the output
    // agrees while settled (the nudge alone) and through glides both ways, where the restarted
    // bank's transient enters with a share that grows from 0.
    for (const auto& [settled, glideTo] : { std::pair { 4.0, 4.6 }, std::pair { 3.0, 2.5 }, std::pair { 4.0, 3.4 } })
    {
        const double nudged = settled + (glideTo > settled ? -1e-7 : 1e-7);
        QVRBiquadS<double> filter (config(), 8), twin (config(), 8);
        const auto change = [&] (QVRBiquadS<double>& f, double start)
        {
            return [&f, start, glideTo] (size_t at)
            {
                if (at == 0)
                    f.setParameters (0, 1500, 0, 0, start);
                if (at == 40 * kBlock)
                    f.setParameters (0, 1500, 0, 0, glideTo);
            };
        };
        const auto a = run (filter, 400 * kBlock, { kBlock }, change (filter, settled));
        const auto b = run (twin, 400 * kBlock, { kBlock }, change (twin, nudged));
        for (uint32_t c = 0; c < kChannels; ++c)
        {
            double settledDifference = 0.0, glideDifference = 0.0;
            for (size_t i = 4 * kBlock; i < 40 * kBlock; ++i)
                settledDifference = std::max (settledDifference, std::abs (a[c][i] - b[c][i]));
            for (size_t i = 40 * kBlock; i < a[c].size(); ++i)
                glideDifference = std::max (glideDifference, std::abs (a[c][i] - b[c][i]));
            EXPECT_LT (settledDifference, 1e-6) << settled << " to " << glideTo;
            EXPECT_LT (glideDifference, 1e-5) << settled << " to " << glideTo; // the noise spans +-1
        }
    }
}
} // namespace
