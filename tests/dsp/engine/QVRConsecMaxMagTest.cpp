// The running maximum magnitude against the brute-force definition, for windows shorter and
// longer than the count, windows that divide the input into whole blocks and ones that leave a
// partial last block, and block-by-block reuse of one object; the streaming form against the
// same definition over a stream cut into blocks of every size.

#include "dsp/QVRConsecMaxMag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<double> randomSignal (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> x (n);
    for (auto& v : x)
        v = uniform (random) * uniform (random) * 4.0; // both signs, many small values
    return x;
}

double bruteMaxMag (const std::vector<double>& x, size_t start, uint32_t window)
{
    double m = 0.0;
    for (size_t k = start; k < start + window; ++k)
        m = std::max (m, std::abs (x[k]));
    return m;
}

struct WindowCase
{
    uint32_t window;
    uint32_t count;
};
} // namespace

class ConsecMaxMagWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P (ConsecMaxMagWindows, EqualsTheLargestMagnitudeOfEveryWindow)
{
    const auto [window, count] = GetParam();
    QVRConsecMaxMag<double> peaks (1024, 300);
    const auto x = randomSignal (count + window - 1, window * 7919u + count);

    peaks.process (x.data(), window, count);
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_EQ (peaks.getResults()[i], bruteMaxMag (x, i, window)) << "i = " << i;
}

INSTANTIATE_TEST_SUITE_P (Windows, ConsecMaxMagWindows, ::testing::Values (
    WindowCase { 1, 17 },      // every sample its own window
    WindowCase { 2, 1 },
    WindowCase { 7, 7 },       // count + w - 1 = 13: one whole block and a partial one
    WindowCase { 128, 512 },   // the look-ahead at 44.1 kHz over a host block
    WindowCase { 139, 1 },
    WindowCase { 139, 137 },
    WindowCase { 279, 1024 },  // 96 kHz look-ahead over a full block
    WindowCase { 300, 5 }));   // a window much longer than the count

TEST (ConsecMaxMag, FindsASinglePeakAtEveryPositionItCanReach)
{
    // One spike at k: every window that contains it reports it, the others report the floor.
    constexpr uint32_t window = 16, count = 64;
    std::vector<double> x (count + window - 1, 0.25);
    constexpr size_t spike = 40;
    x[spike] = -3.0;

    QVRConsecMaxMag<double> peaks (count, window);
    peaks.process (x.data(), window, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const bool covers = i <= spike && spike < i + window;
        EXPECT_EQ (peaks.getResults()[i], covers ? 3.0 : 0.25) << "i = " << i;
    }
}

TEST (ConsecMaxMag, ReusedOverBlocksOfVaryingSizesKeepsNothingFromThePreviousBlock)
{
    QVRConsecMaxMag<double> peaks (512, 139);
    unsigned seed = 1;
    for (uint32_t count : { 512u, 1u, 333u, 64u, 512u })
    {
        const auto x = randomSignal (count + 138, seed++);
        peaks.process (x.data(), 139, count);
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_EQ (peaks.getResults()[i], bruteMaxMag (x, i, 139)) << "count " << count << ", i = " << i;
    }
}

//==============================================================================
// The streaming form: one stream fed in blocks of many sizes must give, for every block sample,
// the largest magnitude of the w stream samples before it, whatever the block boundaries, the
// window (including 1 and windows longer than the blocks) and the second, linked input.
namespace
{
struct StreamCase
{
    uint32_t window;
    bool linked;
};
} // namespace

class RunningMaxMagStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P (RunningMaxMagStreams, EveryBlockSampleSeesTheWindowBeforeIt)
{
    const auto [window, linked] = GetParam();
    constexpr uint32_t maxBlock = 64;
    const uint32_t blocks[] = { 16, 1, 64, 3, 64, 64, 17, 2, 64, 40, 1, 1, 64, 64, 64 };
    uint32_t total = window;
    for (uint32_t b : blocks)
        total += b;

    const auto a = randomSignal (total, window * 31u + 7u);
    const auto b = randomSignal (total, window * 37u + 11u);
    std::vector<double> stream (total);
    for (uint32_t k = 0; k < total; ++k)
        stream[k] = linked ? std::max (std::abs (a[k]), std::abs (b[k])) : a[k];

    QVRRunningMaxMag<double> peaks (window, maxBlock);
    peaks.prime (a.data(), linked ? b.data() : nullptr);
    uint32_t start = window;
    for (uint32_t n : blocks)
    {
        peaks.process (a.data() + start, linked ? b.data() + start : nullptr, n);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ (peaks.getResults()[i], bruteMaxMag (stream, start + i - window, window))
                << "block at " << start << ", i = " << i;
        start += n;
    }
}

INSTANTIATE_TEST_SUITE_P (Streams, RunningMaxMagStreams, ::testing::Values (
    StreamCase { 1, false },
    StreamCase { 2, true },
    StreamCase { 16, false },   // blocks both shorter and longer than the window
    StreamCase { 139, false },  // the look-ahead at 48 kHz, longer than every block
    StreamCase { 139, true },
    StreamCase { 279, false })); // longer than the block limit: priming runs in pieces

TEST (RunningMaxMag, PrimingForgetsTheEarlierStream)
{
    // A loud stream, then a prime from quiet history: the next block sees only the history.
    constexpr uint32_t window = 8;
    QVRRunningMaxMag<double> peaks (window, 32);
    const std::vector<double> loud (window + 32, 5.0), quiet (window, 0.5), next (4, 0.25);
    peaks.prime (loud.data(), nullptr);
    peaks.process (loud.data(), nullptr, 32);

    peaks.prime (quiet.data(), nullptr);
    peaks.process (next.data(), nullptr, 4);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ (peaks.getResults()[i], 0.5) << "i = " << i;
}
