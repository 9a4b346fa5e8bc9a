// The cepstral minimum-phase transform: its transform length, closed-form cases where the
// minimum-phase filter is known exactly, and the defining property on the converter's filter
// (same magnitude, energy as early as any filter with that magnitude can have it).

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "dsp/QVRMinimumPhase.h"
#include "dsp/QVRSRC.h"

namespace
{
struct SizeCase
{
    uint32_t taps;
    uint32_t size;
};

class MinimumPhaseSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P (MinimumPhaseSize, IsEightTimesThePowerOfTwoAtOrAboveTheLength)
{
    EXPECT_EQ (QVRMinimumPhase (GetParam().taps).getSize(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P (Lengths, MinimumPhaseSize,
                          ::testing::Values (SizeCase { 2, 16 }, SizeCase { 3, 32 }, SizeCase { 256, 2048 },
                                             SizeCase { 257, 4096 }, SizeCase { 261, 4096 }, SizeCase { 285, 4096 }));

//==============================================================================
// Reflecting a zero z0 outside the unit circle to 1 / conj(z0), scaled by |z0|, keeps the
// magnitude; with every zero inside, the filter is minimum phase. The filters are padded with
// zeros to 64 taps: the transform approximates the Nyquist bin's log magnitude by its neighbour's,
// an error in one bin of 512 that shrinks with the square of the bin spacing (for the three-tap
// filter, ln(1 + (pi/256)^2 / 0.5) / 512, about 6e-7 per tap).

constexpr uint32_t paddedLength = 64;
constexpr double closedFormTolerance = 1e-5;

struct ClosedFormCase
{
    std::string name;
    std::vector<double> filter;
    std::vector<double> minimumPhase;
};

class MinimumPhaseClosedForm : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P (MinimumPhaseClosedForm, ReflectsZerosIntoTheUnitCircle)
{
    const auto& expected = GetParam();
    std::vector<double> h (paddedLength, 0.0);
    std::copy (expected.filter.begin(), expected.filter.end(), h.begin());

    QVRMinimumPhase (paddedLength).transform (h.data());

    for (uint32_t i = 0; i < paddedLength; ++i)
    {
        const double want = i < expected.minimumPhase.size() ? expected.minimumPhase[i] : 0.0;
        ASSERT_NEAR (h[i], want, closedFormTolerance) << "tap " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Filters, MinimumPhaseClosedForm,
    ::testing::Values (
        // (1 + 2/z)(1 + 0.5/z): the zero at -2 moves to -0.5, the gain doubles.
        ClosedFormCase { "LinearPhaseThreeTaps", { 1.0, 2.5, 1.0 }, { 2.0, 2.0, 0.5 } },
        // 0.5 + 1/z: maximum phase, becomes its own reversal.
        ClosedFormCase { "MaximumPhaseTwoTaps", { 0.5, 1.0 }, { 1.0, 0.5 } },
        // (1 - 0.4/z)(1 - 0.5/z): already minimum phase, unchanged.
        ClosedFormCase { "AlreadyMinimumPhase", { 1.0, -0.9, 0.2 }, { 1.0, -0.9, 0.2 } },
        // (1 + 3/z)(1 - 0.25/z) = 1 + 2.75/z - 0.75/z^2 becomes 3 (1 + 1/(3z))(1 - 0.25/z).
        ClosedFormCase { "MixedZeros", { 1.0, 2.75, -0.75 }, { 3.0, 0.25, -0.25 } }),
    [] (const auto& info) { return info.param.name; });

//==============================================================================
TEST (MinimumPhaseConverterFilter, KeepsTheMagnitudeAndMovesTheEnergyForward)
{
    QVRSRC<double> linear;
    QVRSRC<double> minimum;
    const uint32_t maxSource = 512;
    ASSERT_EQ (linear.setup (&maxSource, nullptr, 1, 0, QVRSRC<double>::linearPhase, 44100.0, 88200.0), 0);
    ASSERT_EQ (minimum.setup (&maxSource, nullptr, 1, 0, QVRSRC<double>::minimumPhase, 44100.0, 88200.0), 0);

    const auto h = converter_test::naturalFilter (minimum);
    const auto reference = converter_test::naturalFilter (linear);

    // The minimum-phase filter's pass band is that of a linear design: unity gain at every
    // pass-band frequency, within the truncation error of the cepstral method.
    auto magnitude = [] (const std::vector<double>& taps, double fraction)
    {
        std::complex<double> sum = 0;
        for (size_t n = 0; n < taps.size(); ++n)
            sum += taps[n] * std::polar (1.0, -std::numbers::pi * fraction * double (n));
        return std::abs (sum);
    };
    for (double fraction = 0.0; fraction <= 0.44; fraction += 0.01)
        EXPECT_NEAR (magnitude (h, fraction), magnitude (reference, fraction), 1e-4) << "at " << fraction;

    // Of all filters with one magnitude response, the minimum-phase one has the most energy in
    // every leading run of taps. Against the (shorter) linear design this holds with room to
    // spare: its energy is centred at tap 130, the minimum-phase filter's within the first few.
    double energyMinimum = 0.0;
    double energyLinear = 0.0;
    for (size_t n = 0; n < reference.size(); ++n)
    {
        energyMinimum += h[n] * h[n];
        energyLinear += reference[n] * reference[n];
        ASSERT_GE (energyMinimum, energyLinear - 1e-12) << "prefix " << n;
    }

    size_t peak = 0;
    for (size_t n = 0; n < h.size(); ++n)
        if (std::abs (h[n]) > std::abs (h[peak]))
            peak = n;
    EXPECT_LT (peak, h.size() / 16);
    EXPECT_EQ (minimum.getLatency(), 0.0);
}
}
