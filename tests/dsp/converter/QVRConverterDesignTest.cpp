// The converter's filter design: the quality table, Kaiser's length estimate with the figures
// the converter is known by, and the designed filter against an independent windowed-sinc
// reference and against the attenuation and ripple its quality row promises.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <string>

#include "ConverterTestSupport.h"
#include "dsp/QVRConverterDesign.h"
#include "dsp/QVRSRC.h"

namespace
{
using converter_test::naturalFilter;
using converter_test::toDecibels;

constexpr double edgeTolerance = 1e-12;
// Kaiser's length estimate is empirical: the attenuation a design reaches lies within about 2 dB
// of the A it was sized for (either side), and the pass-band deviation with it.
constexpr double kaiserEstimateMarginDb = 2.0;
// Truncating the minimum-phase filter to the linear-phase length leaves a pass-band deviation
// near 1e-5 (0.0001 dB) at these lengths; 1e-4 is still far below anything audible.
constexpr double minimumPhasePassbandDeviation = 1e-4;

//==============================================================================
struct QualityCase
{
    uint32_t quality;
    double lowerRate;
    double attenuation;
    double passEdge;
    double stopEdge;
};

class ConverterQualityTable : public ::testing::TestWithParam<QualityCase> {};

TEST_P (ConverterQualityTable, GivesTheRowsAttenuationAndEdges)
{
    const auto& expected = GetParam();
    const auto row = getConverterQuality (expected.quality, expected.lowerRate);
    EXPECT_EQ (row.stopbandAttenuation, expected.attenuation);
    EXPECT_NEAR (row.passEdge, expected.passEdge, edgeTolerance);
    EXPECT_NEAR (row.stopEdge, expected.stopEdge, edgeTolerance);
}

INSTANTIATE_TEST_SUITE_P (
    Rows, ConverterQualityTable,
    ::testing::Values (
        // Rows 0 and 1: a fixed 40 (38) kHz pass band, held between 0.75 and 0.9 of Nyquist.
        QualityCase { 0, 44100.0, 132.0, 40000.0 / 44100.0 * 0.9771, 1.02 },
        QualityCase { 0, 48000.0, 132.0, 40000.0 / 48000.0 * 0.9771, 1.02 },
        QualityCase { 0, 32000.0, 132.0, 0.9, 1.02 },
        QualityCase { 0, 43426.0, 132.0, 0.9, 1.02 },
        QualityCase { 0, 52112.0, 132.0, 0.75, 1.02 },
        QualityCase { 0, 192000.0, 132.0, 0.75, 1.02 },
        QualityCase { 1, 41255.0, 120.0, 0.9, 1.02 },
        QualityCase { 1, 44100.0, 120.0, 38000.0 / 44100.0 * 0.9771, 1.02 },
        QualityCase { 1, 49507.0, 120.0, 0.75, 1.02 },
        QualityCase { 2, 44100.0, 162.0, 0.93, 1.02 },
        QualityCase { 3, 44100.0, 168.0, 0.93, 1.01 },
        QualityCase { 4, 44100.0, 186.0, 0.93, 1.01 },
        QualityCase { 5, 44100.0, 192.0, 0.93, 0.997 },
        QualityCase { 6, 96000.0, 120.0, 20000.0 / 22050.0, 24100.0 / 22050.0 },
        QualityCase { 7, 44100.0, 100.0, 0.4985, 1.02 },
        QualityCase { 8, 44100.0, 100.0, 10000.0 / 22050.0, 1.02 },
        // Anything above 8 is row 2.
        QualityCase { 9, 44100.0, 162.0, 0.93, 1.02 },
        QualityCase { 4000000000u, 48000.0, 162.0, 0.93, 1.02 }));

TEST (ConverterQualityTable, RowEightBelowItsLowestRateLeavesNoFilter)
{
    // The pass edge of 10 kHz climbs above the stop edge once the lower rate is at or below
    // 19,607.84 Hz: there is no transition band to design for.
    const auto row = getConverterQuality (8, 16000.0);
    EXPECT_GT (row.passEdge, row.stopEdge);
    EXPECT_FALSE (estimateConverterDesign (row, 2.0, 2, false).has_value());

    QVRSRC<double> src;
    const uint32_t maxSource = 256;
    EXPECT_EQ (src.setup (&maxSource, nullptr, 1, 8, 0, 16000.0, 32000.0), 1);
    EXPECT_FALSE (src.getSetupSuccess());
}

//==============================================================================
struct DesignCase
{
    std::string name;
    double sourceRate;
    double destRate;
    uint32_t quality;
    uint32_t phaseMode;
    uint32_t taps;
    double attenuation;
};

class ConverterLength : public ::testing::TestWithParam<DesignCase> {};

TEST_P (ConverterLength, FollowsKaisersEstimate)
{
    const auto& expected = GetParam();
    QVRSRC<double> src;
    const uint32_t maxSource = 512;
    ASSERT_EQ (src.setup (&maxSource, nullptr, 2, expected.quality, expected.phaseMode, expected.sourceRate, expected.destRate), 0);

    EXPECT_EQ (src.getNumTaps(), expected.taps);
    EXPECT_EQ (src.getStopbandAttenuation(), expected.attenuation);
    EXPECT_NEAR (src.getKaiserBeta(), (expected.attenuation - 8.7) * 0.1102, 1e-12);
    EXPECT_EQ (src.getFilter().size(), expected.taps);
}

INSTANTIATE_TEST_SUITE_P (
    Figures, ConverterLength,
    ::testing::Values (
        DesignCase { "Up44k1", 44100.0, 88200.0, 0, 0, 261, 132.0 },
        DesignCase { "Up48k", 48000.0, 96000.0, 0, 0, 169, 132.0 },
        DesignCase { "Down48k", 96000.0, 48000.0, 0, 0, 169, 132.0 },
        DesignCase { "Up52k112", 52112.0, 104224.0, 0, 0, 133, 132.0 },
        DesignCase { "Up96k", 96000.0, 192000.0, 0, 0, 133, 132.0 },
        DesignCase { "Down96k", 192000.0, 96000.0, 0, 0, 133, 132.0 },
        DesignCase { "Quality2", 44100.0, 88200.0, 2, 0, 481, 162.0 },
        DesignCase { "Quality9IsRow2", 44100.0, 88200.0, 9, 0, 481, 162.0 },
        DesignCase { "MinimumPhaseAdds12dB", 44100.0, 88200.0, 0, 1, 285, 144.0 },
        DesignCase { "Fractional44k1To48k", 44100.0, 48000.0, 0, 0, 20875, 132.0 }),
    [] (const auto& info) { return info.param.name; });

TEST (ConverterLength, FirstExampleInDetail)
{
    // 44.1 to 88.2 kHz, quality 0: a = 40000 / 44100 x 0.9771, b = 1.02, Rc = D = 2.
    const auto row = getConverterQuality (0, 44100.0);
    const auto design = estimateConverterDesign (row, 2.0, 2, false);
    ASSERT_TRUE (design.has_value());
    EXPECT_NEAR (design->cutoff, 0.476565, 5e-7);
    EXPECT_NEAR (design->kaiserBeta, 13.58766, 5e-6);
    EXPECT_EQ ((design->numTaps - 1) / 4, 65u); // K
    EXPECT_EQ (design->numTaps, 261u);
}

TEST (ConverterLength, FractionalRatioUsesTheLargerFactorAndDecimatesByM)
{
    QVRSRC<double> src;
    const uint32_t maxSource = 512;
    ASSERT_EQ (src.setup (&maxSource, nullptr, 1, 0, 0, 44100.0, 48000.0), 0);
    EXPECT_TRUE (src.isFractional());
    EXPECT_EQ (src.getUpFactor(), 160u);
    EXPECT_EQ (src.getDownFactor(), 147u);
    EXPECT_NEAR (src.getCutoff(), (40000.0 / 44100.0 * 0.9771 + 1.02) / 160.0 * 0.5, 1e-15);
    EXPECT_EQ ((src.getNumTaps() - 1) % (2 * 147), 0u); // 2 K M + 1 with K = 71
    EXPECT_EQ ((src.getNumTaps() - 1) / (2 * 147), 71u);
}

//==============================================================================
// The filter itself.

/** The windowed sinc written out from its definition, with the Kaiser window from the standard
    library's modified Bessel function: an independent reference for the designed taps. */
std::vector<double> referenceFilter (double cutoff, double beta, uint32_t taps)
{
    std::vector<double> h (taps);
    const double centre = (taps - 1) / 2.0;
    for (uint32_t i = 0; i < taps; ++i)
    {
        const double n = double (i) - centre;
        const double x = std::numbers::pi * cutoff * n;
        const double sinc = n == 0.0 ? 1.0 : std::sin (x) / x;
        const double r = 2.0 * i / (taps - 1) - 1.0;
        const double window = std::cyl_bessel_i (0.0, beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / std::cyl_bessel_i (0.0, beta);
        h[i] = cutoff * sinc * window;
    }
    return h;
}

/** |H(e^jw)| of h at w = pi * fraction (fraction of the filter rate's Nyquist frequency). */
double magnitudeAt (const std::vector<double>& h, double fraction)
{
    std::complex<long double> sum = 0;
    const long double w = std::numbers::pi_v<long double> * fraction;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (long double) h[n] * std::polar (1.0L, -w * (long double) n);
    return static_cast<double> (std::abs (sum));
}

struct Band
{
    double passband;       ///< largest |H/H(0) - 1| over the pass band
    double stopband;       ///< largest |H/H(0)| over the stop band
};

/** Measures the filter on a dense grid: the pass band up to a / Rc, the stop band from b / Rc. */
Band measureBands (const std::vector<double>& h, double passEdge, double stopEdge)
{
    const double dc = std::accumulate (h.begin(), h.end(), 0.0);
    Band band { 0.0, 0.0 };
    constexpr int points = 1500;
    for (int i = 0; i <= points; ++i)
    {
        const double inPass = passEdge * i / points;
        band.passband = std::max (band.passband, std::abs (magnitudeAt (h, inPass) / dc - 1.0));
        const double inStop = stopEdge + (1.0 - stopEdge) * i / points;
        band.stopband = std::max (band.stopband, magnitudeAt (h, inStop) / std::abs (dc));
    }
    return band;
}

struct FilterCase
{
    std::string name;
    double sourceRate;
    double destRate;
    double gain;
};

class ConverterFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P (ConverterFilter, IsTheWindowedSincScaledToTheRatio)
{
    const auto& expected = GetParam();
    QVRSRC<double> src;
    const uint32_t maxSource = 512;
    ASSERT_EQ (src.setup (&maxSource, nullptr, 1, 0, 0, expected.sourceRate, expected.destRate), 0);

    const auto h = naturalFilter (src);
    const double sum = std::accumulate (h.begin(), h.end(), 0.0);
    EXPECT_NEAR (sum, expected.gain, 1e-12 * expected.gain);

    // Linear phase: symmetric about its centre.
    for (size_t i = 0; i < h.size() / 2; ++i)
        ASSERT_DOUBLE_EQ (h[i], h[h.size() - 1 - i]) << "tap " << i;

    auto reference = referenceFilter (src.getCutoff(), src.getKaiserBeta(), src.getNumTaps());
    const double referenceSum = std::accumulate (reference.begin(), reference.end(), 0.0);
    for (size_t i = 0; i < h.size(); ++i)
        ASSERT_NEAR (h[i], reference[i] * expected.gain / referenceSum, 1e-12 * expected.gain) << "tap " << i;
}

TEST_P (ConverterFilter, MeetsItsStopBandAttenuationAndPassBandRipple)
{
    const auto& expected = GetParam();
    QVRSRC<double> src;
    const uint32_t maxSource = 512;
    ASSERT_EQ (src.setup (&maxSource, nullptr, 1, 0, 0, expected.sourceRate, expected.destRate), 0);

    const double lowerRate = std::min (expected.sourceRate, expected.destRate);
    const auto row = getConverterQuality (0, lowerRate);
    const double rateFactor = src.isFractional() ? std::max (src.getUpFactor(), src.getDownFactor()) : src.getRatio();
    const auto band = measureBands (naturalFilter (src), row.passEdge / rateFactor, row.stopEdge / rateFactor);

    // A window design has (about) the same deviation d = 10^(-A/20) in both bands.
    const double deviation = std::pow (10.0, -row.stopbandAttenuation / 20.0);
    EXPECT_LE (toDecibels (band.stopband), -row.stopbandAttenuation + kaiserEstimateMarginDb);
    EXPECT_LE (band.passband, deviation * std::pow (10.0, kaiserEstimateMarginDb / 20.0));
}

INSTANTIATE_TEST_SUITE_P (
    Ratios, ConverterFilter,
    ::testing::Values (FilterCase { "Up44k1", 44100.0, 88200.0, 2.0 },
                       FilterCase { "Up48k", 48000.0, 96000.0, 2.0 },
                       FilterCase { "Down48k", 96000.0, 48000.0, 1.0 },
                       FilterCase { "Up96k", 96000.0, 192000.0, 2.0 },
                       FilterCase { "UpBy4", 44100.0, 176400.0, 4.0 },
                       FilterCase { "DownBy3", 144000.0, 48000.0, 1.0 }),
    [] (const auto& info) { return info.param.name; });

TEST (ConverterFilter, FractionalFilterSumsToTheUpFactor)
{
    QVRSRC<double> src;
    const uint32_t maxSource = 512;
    ASSERT_EQ (src.setup (&maxSource, nullptr, 1, 0, 0, 44100.0, 48000.0), 0);
    const auto h = naturalFilter (src);
    EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 160.0, 1e-10);
}

TEST (ConverterFilter, FloatVariantRoundsTheDoubleDesign)
{
    QVRSRC<double> precise;
    QVRSRC<float> rounded;
    const uint32_t maxSource = 512;
    ASSERT_EQ (precise.setup (&maxSource, nullptr, 1, 0, 0, 48000.0, 96000.0), 0);
    ASSERT_EQ (rounded.setup (&maxSource, nullptr, 1, 0, 0, 48000.0, 96000.0), 0);
    ASSERT_EQ (rounded.getNumTaps(), precise.getNumTaps());
    for (uint32_t i = 0; i < precise.getNumTaps(); ++i)
        ASSERT_EQ (rounded.getFilter()[i], static_cast<float> (precise.getFilter()[i])) << "tap " << i;
}

TEST (ConverterFilter, MinimumPhaseKeepsTheQualityRowsAttenuation)
{
    // The 12 dB the minimum-phase design asks for on top of the row are what the cepstral method
    // may cost; the filter must still meet the row's own 132 dB.
    QVRSRC<double> src;
    const uint32_t maxSource = 512;
    ASSERT_EQ (src.setup (&maxSource, nullptr, 1, 0, 1, 44100.0, 88200.0), 0);
    const auto row = getConverterQuality (0, 44100.0);
    const auto h = naturalFilter (src);
    const auto band = measureBands (h, row.passEdge / 2.0, row.stopEdge / 2.0);
    EXPECT_LE (toDecibels (band.stopband), -row.stopbandAttenuation);
    EXPECT_LE (band.passband, minimumPhasePassbandDeviation);
    EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 2.0, 1e-12);
}
}
