// The running maximum magnitude against the brute-force definition, for windows shorter and
// longer than the count, windows that divide the input into whole blocks and ones that leave a
// partial last block, and block-by-block reuse of one object.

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
