// The convolver: its sizes and direct/overlap-add threshold from their formulas, and its output
// against direct convolution in long double, on both sides of the threshold and at the block
// boundaries of the overlap-add.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ConverterTestSupport.h"
#include "dsp/QVRConvolver.h"

namespace
{
/** The crossover count as written in its formula, for the double variant. */
int64_t thresholdFormulaDouble (uint32_t B, uint32_t P)
{
    const double lnB = std::log (double (B));
    return std::llround (16.0 * (1.0 - 2.0 * B) * lnB / (8.0 * lnB - 0.6931471824645996 * P));
}

TEST (ConvolverSizes, FirstExample)
{
    QVRConvolver<double> convolver (261);
    std::vector<double> taps (261, 0.0);
    convolver.load (taps.data(), 261);
    EXPECT_EQ (convolver.getFFTSize(), 1024u);
    EXPECT_EQ (convolver.getBlockSize(), 512u);
    EXPECT_EQ (convolver.getPad(), 251u);
    EXPECT_EQ (convolver.getThreshold(), 779u);

    QVRConvolver<float> single (261);
    std::vector<float> singleTaps (261, 0.0f);
    single.load (singleTaps.data(), 261);
    EXPECT_EQ (single.getThreshold(), 518u);
}

struct SizeCase
{
    uint32_t taps;
    uint32_t fftSize;
};

class ConvolverSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P (ConvolverSize, IsTheSmallestPowerOfTwoAboveTwicePMinusOne)
{
    const auto [P, N] = GetParam();
    QVRConvolver<double> convolver (P);
    std::vector<double> taps (P, 1.0);
    convolver.load (taps.data(), P);
    EXPECT_EQ (convolver.getFFTSize(), N);
    EXPECT_EQ (convolver.getBlockSize(), N / 2);
    EXPECT_EQ (convolver.getPad(), N / 2 - P);

    const int64_t formula = thresholdFormulaDouble (N / 2, P);
    if (formula >= std::numeric_limits<int32_t>::min() && formula <= std::numeric_limits<int32_t>::max())
    {
        EXPECT_EQ (convolver.getThreshold(), static_cast<uint32_t> (static_cast<int32_t> (formula)));
    }
}

INSTANTIATE_TEST_SUITE_P (Taps, ConvolverSize,
                          ::testing::Values (SizeCase { 1, 2 }, SizeCase { 3, 8 }, SizeCase { 7, 16 }, SizeCase { 40, 128 },
                                             SizeCase { 133, 512 }, SizeCase { 169, 512 }, SizeCase { 256, 512 },
                                             SizeCase { 257, 1024 }, SizeCase { 481, 1024 }, SizeCase { 512, 1024 }));

TEST (ConvolverSizes, CountsBeyondThirtyTwoBitsMeanAlwaysDirect)
{
    // For P = 48 (B = 64) the formula's denominator, 8 ln 64 - 48 x 0.69314718246, is about
    // -9e-8: the count is some 9e10, which no 32-bit integer holds (and in single precision the
    // denominator can round to exactly zero). Such a short filter is convolved directly.
    QVRConvolver<double> convolver (48);
    QVRConvolver<float> single (48);
    std::vector<double> taps (48, 0.5);
    std::vector<float> singleTaps (48, 0.5f);
    convolver.load (taps.data(), 48);
    single.load (singleTaps.data(), 48);
    EXPECT_EQ (convolver.getThreshold(), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ (single.getThreshold(), std::numeric_limits<uint32_t>::max());
}

TEST (ConvolverSizes, NegativeCountsCompareAboveEveryLength)
{
    // P = 40, B = 64: the denominator is positive, the count negative; as an unsigned number it
    // exceeds every run length, so every run is convolved directly.
    QVRConvolver<double> convolver (40);
    std::vector<double> taps (40, 0.5);
    convolver.load (taps.data(), 40);
    EXPECT_LT (thresholdFormulaDouble (64, 40), 0);
    EXPECT_EQ (convolver.getThreshold(), static_cast<uint32_t> (static_cast<int32_t> (thresholdFormulaDouble (64, 40))));
}

//==============================================================================
template <typename T>
class ConvolverOutput : public ::testing::Test
{
protected:
    /** Double: rounding of a few N-point transforms; float: the same in single precision. */
    static constexpr double tolerance = std::is_same_v<T, double> ? 1e-12 : 2e-5;

    static std::vector<T> randomTaps (uint32_t count, uint32_t seed)
    {
        const auto noise = converter_test::noise (count, seed);
        std::vector<T> taps (count);
        for (uint32_t i = 0; i < count; ++i)
            taps[i] = T (noise[i]) / T (std::sqrt (double (count)));
        return taps;
    }

    /** y[i] = sum over p of x[i + p] taps[p], in long double. */
    static std::vector<long double> direct (const std::vector<T>& x, const std::vector<T>& taps, uint32_t n)
    {
        std::vector<long double> y (n, 0.0L);
        for (uint32_t i = 0; i < n; ++i)
            for (size_t p = 0; p < taps.size(); ++p)
                y[i] += (long double) x[i + p] * (long double) taps[p];
        return y;
    }

    static void expectMatchesDirect (uint32_t P, uint32_t n, uint32_t seed)
    {
        QVRConvolver<T> convolver (P);
        const auto taps = randomTaps (P, seed);
        convolver.load (taps.data(), P);

        const auto noise = converter_test::noise (n + P - 1, seed + 1);
        const std::vector<T> x (noise.begin(), noise.end());
        std::vector<T> y (n, T (-99));
        convolver.process (x.data(), y.data(), n);

        const auto expected = direct (x, taps, n);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_NEAR ((double) y[i], (double) expected[i], tolerance) << "P " << P << " n " << n << " output " << i;
    }
};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (ConvolverOutput, SampleTypes);

TYPED_TEST (ConvolverOutput, EqualsDirectConvolutionOnBothSidesOfTheThreshold)
{
    // P = 261: B = 512, threshold 779 (518 in float). Counts around the threshold and at the
    // overlap-add's block boundaries (B - 1 + kB outputs fill k + 1 blocks exactly).
    for (uint32_t n : { 1u, 2u, 37u, 511u, 512u, 517u, 518u, 519u, 778u, 779u, 780u, 1023u, 1024u, 1025u, 1535u, 1536u, 2047u, 4097u })
        this->expectMatchesDirect (261, n, n);
}

TYPED_TEST (ConvolverOutput, EqualsDirectConvolutionForOtherLengths)
{
    // P = B (no pad) reaches the two-block case; P = 169 and 133 are the converter's other
    // lengths; a short filter stays direct.
    for (uint32_t P : { 512u, 169u, 133u, 7u })
        for (uint32_t n : { 1u, 100u, 340u, 512u, 513u, 514u, 1024u, 3000u })
            this->expectMatchesDirect (P, n, P + n);
}

TYPED_TEST (ConvolverOutput, EachCallStandsAlone)
{
    using T = TypeParam;
    constexpr uint32_t P = 261;
    QVRConvolver<T> convolver (P);
    const auto taps = this->randomTaps (P, 5);
    convolver.load (taps.data(), P);

    auto run = [&] (uint32_t n, uint32_t seed)
    {
        const auto noise = converter_test::noise (n + P - 1, seed);
        const std::vector<T> x (noise.begin(), noise.end());
        std::vector<T> y (n);
        convolver.process (x.data(), y.data(), n);
        return y;
    };

    const auto first = run (1024, 11);
    run (2048, 12);
    run (300, 13);
    EXPECT_EQ (run (1024, 11), first);
}

TYPED_TEST (ConvolverOutput, LoadsAShorterFilterThanItWasBuiltFor)
{
    using T = TypeParam;
    QVRConvolver<T> convolver (261);
    const auto taps = this->randomTaps (100, 21);
    convolver.load (taps.data(), 100);
    EXPECT_EQ (convolver.getNumTaps(), 100u);
    EXPECT_EQ (convolver.getPad(), 412u);

    constexpr uint32_t n = 2000;
    const auto noise = converter_test::noise (n + 99, 22);
    const std::vector<T> x (noise.begin(), noise.end());
    std::vector<T> y (n);
    convolver.process (x.data(), y.data(), n);
    const auto expected = this->direct (x, taps, n);
    for (uint32_t i = 0; i < n; ++i)
        ASSERT_NEAR ((double) y[i], (double) expected[i], this->tolerance) << "output " << i;
}
}
