// The two saturation tables against the rows and properties they are defined by: every stated
// row as the engine's lookup returns it, the end values, the shape (monotone, single maximum,
// zero crossings), the slope and curvature at 0, and smoothness.

#include "dsp/QVRSaturationCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vector/QVRVectorFunctions.h"

namespace
{
struct Row
{
    double x;
    double y;
    double tolerance; ///< half a unit in the row's last stated digit
};

double preShaper (double x)
{
    double y = 0.0;
    vQVR_vTabi (&x, kPreShaperCurveScale, kPreShaperCurveOffset, kPreShaperCurve.data(), kPreShaperCurveLookupLength, &y, 1);
    return y;
}

double harmonic (double x)
{
    double y = 0.0;
    vQVR_vTabi (&x, kHarmonicCurveScale, kHarmonicCurveOffset, kHarmonicCurve.data(), kHarmonicCurveLookupLength, &y, 1);
    return y;
}

double preShaperX (size_t i) { return (double (i) - kPreShaperCurveOffset) / kPreShaperCurveScale; }
double harmonicX (size_t i) { return (double (i) - kHarmonicCurveOffset) / kHarmonicCurveScale; }

/** The largest |second difference| / h^2 over entries [first, last]: a bound on |f''| that a
    kink or a step in the table would break. */
template <size_t N>
double largestCurvature (const std::array<double, N>& table, size_t first, size_t last, double scale)
{
    double largest = 0.0;
    for (size_t i = first + 1; i < last; ++i)
        largest = std::max (largest, std::abs (table[i + 1] - 2.0 * table[i] + table[i - 1]) * scale * scale);
    return largest;
}
} // namespace

//==============================================================================
TEST (PreShaperCurve, LookupReturnsEveryStatedRow)
{
    const Row rows[] = {
        { -4, -1.22816, 5e-6 },    { -3, -1.20836, 5e-6 },     { -2, -1.15144, 5e-6 },    { -1.5, -1.07358, 5e-6 },
        { -1, -0.886226, 5e-7 },   { -0.75, -0.715813, 5e-7 }, { -0.5, -0.494953, 5e-7 }, { -0.25, -0.249838, 5e-7 },
        { 0, 0.0, 1e-12 },         { 0.25, 0.25, 5e-7 },       { 0.5, 0.499838, 5e-7 },   { 0.75, 0.744022, 5e-7 },
        { 1, 0.941394, 5e-7 },     { 1.25, 1.0427, 5e-5 },     { 1.5, 1.08302, 5e-6 },    { 2, 1.10822, 5e-6 },
        { 3, 1.11731, 5e-6 },      { 4, 1.11882, 5e-6 },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (preShaper (row.x), row.y, row.tolerance) << "x = " << row.x;
}

TEST (PreShaperCurve, HoldsItsEndValuesBeyondPlusMinusFourAndEndsWithAZeroNeighbour)
{
    EXPECT_EQ (kPreShaperCurve.size(), 2048u);
    EXPECT_EQ (kPreShaperCurve[2047], 0.0);
    EXPECT_DOUBLE_EQ (kPreShaperCurve[0], -1.22816);
    EXPECT_DOUBLE_EQ (kPreShaperCurve[2046], 1.11882);
    for (double x : { 4.0, 4.5, 100.0, 1e30 })
        EXPECT_DOUBLE_EQ (preShaper (x), 1.11882) << x;
    for (double x : { -4.0, -4.5, -100.0, -1e30 })
        EXPECT_DOUBLE_EQ (preShaper (x), -1.22816) << x;
}

TEST (PreShaperCurve, RisesMonotonicallyThroughZeroWithSlopeOne)
{
    for (size_t i = 1; i < 2047; ++i)
        ASSERT_GT (kPreShaperCurve[i], kPreShaperCurve[i - 1]) << "x = " << preShaperX (i);

    EXPECT_EQ (kPreShaperCurve[1023], 0.0);
    const double slope = (kPreShaperCurve[1024] - kPreShaperCurve[1022]) * kPreShaperCurveScale * 0.5;
    EXPECT_NEAR (slope, 1.0, 1e-4);
}

TEST (PreShaperCurve, StaysWithinOnePercentOfXFromMinusHalfToPointSevenSeven)
{
    // The stated edges are rounded: the row at -0.5 itself lies 1.009 % off. Inside, every entry
    // is within 1 %; a little beyond either edge the curve has left that band.
    for (size_t i = 0; i < 2047; ++i)
    {
        const double x = preShaperX (i);
        if (x >= -0.49 && x <= 0.76 && x != 0.0)
        {
            ASSERT_LE (std::abs (kPreShaperCurve[i] - x), 0.01 * std::abs (x)) << "x = " << x;
        }
    }
    EXPECT_GT (std::abs (preShaper (-0.52) + 0.52), 0.01 * 0.52);
    EXPECT_GT (std::abs (preShaper (0.79) - 0.79), 0.01 * 0.79);
}

TEST (PreShaperCurve, IsAsymmetricAndFlattensTowardsItsEnds)
{
    // Uneven below and above: for the same magnitude the negative side bends earlier and
    // reaches further.
    for (double x : { 0.5, 0.75, 1.0, 1.5 })
        EXPECT_LT (-preShaper (-x), preShaper (x)) << x;
    for (double x : { 2.0, 3.0, 4.0 })
        EXPECT_GT (-preShaper (-x), preShaper (x)) << x;

    // Near the ends the slope has fallen to almost nothing, and no entry passes the end values.
    const double leftSlope = (kPreShaperCurve[1] - kPreShaperCurve[0]) * kPreShaperCurveScale;
    const double rightSlope = (kPreShaperCurve[2046] - kPreShaperCurve[2045]) * kPreShaperCurveScale;
    EXPECT_LT (leftSlope, 0.02);
    EXPECT_LT (rightSlope, 0.002);
    for (size_t i = 0; i < 2047; ++i)
    {
        ASSERT_GE (kPreShaperCurve[i], -1.22816);
        ASSERT_LE (kPreShaperCurve[i], 1.11882);
    }
}

TEST (PreShaperCurve, IsSmooth)
{
    // |f''| stays below 3 (the knee near x = 1 bends hardest); a corner of the size of one row's
    // rounding would already show as hundreds.
    EXPECT_LT (largestCurvature (kPreShaperCurve, 0, 2046, kPreShaperCurveScale), 3.0);
}

//==============================================================================
TEST (HarmonicCurve, LookupReturnsEveryStatedRow)
{
    const Row rows[] = {
        { -16, -2.18092, 5e-6 },     { -12, -1.38219, 5e-6 },      { -8, -0.725167, 5e-7 },   { -6, -0.463339, 5e-7 },
        { -4, -0.253146, 5e-7 },     { -3, -0.168847, 5e-7 },      { -2, -0.0989158, 5e-8 },  { -1, -0.0432778, 5e-8 },
        { -0.5, -0.0204713, 5e-8 },  { 0, 0.0, 1e-12 },            { 0.5, 0.0147981, 5e-8 },  { 1, 0.0209743, 5e-8 },
        { 2, 0.0118717, 5e-8 },      { 3, -0.0232877, 5e-8 },      { 4, -0.0828558, 5e-8 },   { 6, -0.271394, 5e-7 },
        { 8, -0.548265, 5e-7 },      { 12, -1.35255, 5e-6 },       { 16, -2.46973, 5e-6 },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (harmonic (row.x), row.y, row.tolerance) << "x = " << row.x;
}

TEST (HarmonicCurve, HoldsItsEndValuesBeyondPlusMinusSixteenAndEndsWithAZeroNeighbour)
{
    EXPECT_EQ (kHarmonicCurve.size(), 4096u);
    EXPECT_EQ (kHarmonicCurve[4095], 0.0);
    EXPECT_DOUBLE_EQ (kHarmonicCurve[0], -2.18092);
    EXPECT_DOUBLE_EQ (kHarmonicCurve[4094], -2.46973);
    for (double x : { 16.0, 17.0, 1e30 })
        EXPECT_DOUBLE_EQ (harmonic (x), -2.46973) << x;
    for (double x : { -16.0, -17.0, -1e30 })
        EXPECT_DOUBLE_EQ (harmonic (x), -2.18092) << x;
}

TEST (HarmonicCurve, PassesZeroWithTheStatedSlopeAndCurvature)
{
    const double h = 1.0 / kHarmonicCurveScale;
    EXPECT_EQ (kHarmonicCurve[2047], 0.0);
    const double slope = (kHarmonicCurve[2048] - kHarmonicCurve[2046]) / (2.0 * h);
    const double curvature = (kHarmonicCurve[2048] - 2.0 * kHarmonicCurve[2047] + kHarmonicCurve[2046]) / (h * h);
    EXPECT_NEAR (slope, 0.042, 5e-4);
    EXPECT_NEAR (curvature, -0.0235, 5e-4);
}

TEST (HarmonicCurve, HasOneMaximumNearOnePointOneSixFive)
{
    const auto crest = (size_t) (std::max_element (kHarmonicCurve.begin(), kHarmonicCurve.begin() + 4095) - kHarmonicCurve.begin());
    EXPECT_NEAR (harmonicX (crest), 1.165, 0.01);
    EXPECT_NEAR (kHarmonicCurve[crest], 0.0213741, 1e-6);

    // Rising all the way up to the crest, falling all the way after it.
    for (size_t i = 1; i <= crest; ++i)
        ASSERT_GT (kHarmonicCurve[i], kHarmonicCurve[i - 1]) << "x = " << harmonicX (i);
    for (size_t i = crest + 1; i < 4095; ++i)
        ASSERT_LT (kHarmonicCurve[i], kHarmonicCurve[i - 1]) << "x = " << harmonicX (i);
}

TEST (HarmonicCurve, IsNegativeBelowZeroAndAboveAboutTwoPointFourTwoFive)
{
    for (size_t i = 0; i < 2047; ++i)
        ASSERT_LT (kHarmonicCurve[i], 0.0) << "x = " << harmonicX (i);
    EXPECT_GT (harmonic (0.01), 0.0);
    EXPECT_GT (harmonic (2.415), 0.0);
    EXPECT_LT (harmonic (2.435), 0.0);
    for (size_t i = 2047 + 1; i < 4095; ++i)
        if (harmonicX (i) >= 2.435)
        {
            ASSERT_LT (kHarmonicCurve[i], 0.0) << "x = " << harmonicX (i);
        }
}

TEST (HarmonicCurve, IsMostlyEvenOrderAtLargeMagnitudes)
{
    // Close to -0.0095 x^2 on both sides once |x| is large.
    for (double x : { -16.0, -12.0, 12.0, 16.0 })
        EXPECT_NEAR (harmonic (x) / (x * x), -0.0095, 0.001) << x;
}

TEST (HarmonicCurve, IsSmooth)
{
    EXPECT_LT (largestCurvature (kHarmonicCurve, 0, 4094, kHarmonicCurveScale), 0.1);
}
