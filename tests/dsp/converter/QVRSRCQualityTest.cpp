// What the converters sound like, measured with sine tones: the images an up-conversion leaves,
// the aliases a down-conversion lets through, and the pass band of the round trip (level and
// delay), against the quality row's stated figures. Every tone has a whole number of cycles in
// its analysis span, so a single DFT bin measures it free of leakage; the float output's
// rounding noise spread over 4096 bins lies near -180 dB per bin, far below what is measured.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "ConverterTestSupport.h"
#include "dsp/QVRConverterDesign.h"
#include "dsp/QVRSRC.h"

namespace
{
using namespace converter_test;

// Kaiser's length estimate lands within about 2 dB of the attenuation it was sized for.
constexpr double kaiserEstimateMarginDb = 2.0;
// Quality 0's stop-band attenuation.
constexpr double statedAttenuationDb = 132.0;
// The float variant rounds its taps and sums in single precision: its floor is the taps'
// relative rounding (2^-24) times the square root of their count, about -120 dB.
constexpr double floatFloorDb = -110.0;

constexpr size_t hostSpan = 4096; // analysis span at the host rate; 8192 at twice the rate
constexpr size_t settle = 600;    // output frames skipped while the filters fill

template <typename T>
Signal convertMono (QVRSRC<T>& src, const Signal& x, uint32_t blockSize)
{
    return convert (src, Channels { x }, { blockSize })[0];
}

//==============================================================================
class UpConversionImages : public ::testing::TestWithParam<size_t> {};

TEST_P (UpConversionImages, StayBelowTheStopBandAttenuation)
{
    // A tone at bin k of 4096 at 48 kHz comes out at bin k of 8192 at 96 kHz, its image at
    // 48 kHz - f, bin 4096 - k: above the stop edge (1.02 x 24 kHz) for every pass-band tone.
    const size_t k = GetParam();
    QVRSRC<double> precise;
    QVRSRC<float> single;
    const uint32_t block = 512;
    ASSERT_EQ (precise.setup (&block, nullptr, 1, 0, 0, 48000.0, 96000.0), 0);
    ASSERT_EQ (single.setup (&block, nullptr, 1, 0, 0, 48000.0, 96000.0), 0);

    const Signal x = tone (hostSpan + settle, double (k) / hostSpan);
    for (const auto& [output, floorDb] : { std::pair { convertMono (precise, x, block), -statedAttenuationDb + kaiserEstimateMarginDb },
                                           std::pair { convertMono (single, x, block), floatFloorDb } })
    {
        const double level = std::abs (binAmplitude (output, 2 * settle, 2 * hostSpan, k));
        const double image = std::abs (binAmplitude (output, 2 * settle, 2 * hostSpan, hostSpan - k));
        EXPECT_NEAR (level, 1.0, 1e-5) << "bin " << k;
        EXPECT_LE (toDecibels (image / level), floorDb) << "bin " << k;
    }
}

// From 23 Hz to the pass edge of 19.5 kHz (bin 1667); bin 4096 - k is the image.
INSTANTIATE_TEST_SUITE_P (PassBandTones, UpConversionImages, ::testing::Values (2, 101, 500, 997, 1400, 1600, 1660));

//==============================================================================
class DownConversionAliases : public ::testing::TestWithParam<size_t> {};

TEST_P (DownConversionAliases, StayBelowTheStopBandAttenuation)
{
    // A tone at bin k of 8192 at 96 kHz, above the stop edge of 24.48 kHz (bin 2089), folds to
    // bin 4096 - k of 4096 at 48 kHz. Bin 2100 is 24.6 kHz, just above the host's Nyquist
    // frequency: the alias it would leave at 23.4 kHz is the hardest to filter.
    const size_t k = GetParam();
    QVRSRC<double> src;
    const uint32_t block = 1024;
    ASSERT_EQ (src.setup (&block, nullptr, 1, 0, 0, 96000.0, 48000.0), 0);

    const Signal x = tone (2 * (hostSpan + settle), double (k) / (2 * hostSpan));
    const auto output = convertMono (src, x, block);
    const double alias = std::abs (binAmplitude (output, settle, hostSpan, hostSpan - k));
    EXPECT_LE (toDecibels (alias), -statedAttenuationDb + kaiserEstimateMarginDb) << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P (StopBandTones, DownConversionAliases, ::testing::Values (2100, 2300, 2700, 3100, 3600, 4000, 4095));

TEST (DownConversionAliases, PassBandTonesKeepTheirLevel)
{
    QVRSRC<double> src;
    const uint32_t block = 1024;
    ASSERT_EQ (src.setup (&block, nullptr, 1, 0, 0, 96000.0, 48000.0), 0);
    for (size_t k : { 3u, 800u, 1660u })
    {
        const auto output = convertMono (src, tone (2 * (hostSpan + settle), double (k) / (2 * hostSpan)), block);
        EXPECT_NEAR (std::abs (binAmplitude (output, settle, hostSpan, k)), 1.0, 1e-5) << "bin " << k;
        src.reset();
    }
}

//==============================================================================
struct SweepCase
{
    double rate;
    double latency;
};

class RoundTripSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P (RoundTripSweep, PassBandIsFlatAndPurelyDelayed)
{
    // Up and back down, as the holder runs them. Every pass-band tone returns with the level it
    // went in with, within the two filters' ripple (at most 2 d, d = 10^(-A/20), widened by
    // Kaiser's margin), and with the phase of a pure delay of the reported latency.
    const auto [rate, latency] = GetParam();
    const double passEdgeHz = getConverterQuality (0, rate).passEdge * rate / 2.0;
    const double ripple = 2.0 * std::pow (10.0, (-statedAttenuationDb + kaiserEstimateMarginDb) / 20.0);

    for (size_t k = 2; double (k) * rate / hostSpan <= passEdgeHz; k += 97)
    {
        QVRSRC<double> up, down;
        const uint32_t block = 512, doubled = 1024;
        ASSERT_EQ (up.setup (&block, nullptr, 1, 0, 0, rate, 2 * rate), 0);
        ASSERT_EQ (down.setup (&doubled, nullptr, 1, 0, 0, 2 * rate, rate), 0);
        ASSERT_EQ (up.getLatency() / 2 + down.getLatency(), latency);

        const double phase = 0.3;
        const Signal x = tone (hostSpan + settle, double (k) / hostSpan, 1.0, phase);
        const auto output = convertMono (down, convertMono (up, x, block), doubled);

        // sin(w n + phase) delayed by `latency` and read from frame `settle` on has bin amplitude
        // -i e^(i (phase + w (settle - latency))).
        const auto measured = binAmplitude (output, settle, hostSpan, k);
        const long double w = 2.0L * std::numbers::pi_v<long double> * (long double) k / hostSpan;
        const auto expected = std::complex<long double> (0.0L, -1.0L)
                              * std::polar (1.0L, (long double) phase + w * ((long double) settle - (long double) latency));
        EXPECT_LE (std::abs ((double) std::abs (measured) - 1.0), ripple) << "bin " << k;
        EXPECT_LE ((double) std::abs (measured - expected), 2e-6) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, RoundTripSweep, ::testing::Values (SweepCase { 48000.0, 84.0 }, SweepCase { 44100.0, 130.0 }));
}
