// Reductions and conversions of the vDSP stand-in against their definitions: extremes with the
// platform's index convention (an element offset, negative for a backward scan), sums, means and
// rms, and the integer and precision conversions with their rounding and saturation.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StridedVector.h"
#include "platform/accelerate/vDSP.h"

namespace
{
TEST(vDSPReductions, ExtremesReportTheFirstOccurrence)
{
    // The largest magnitude occurs twice, as -4 at index 2 and 4 at index 4, so the magnitude
    // search has a tie to resolve.
    const float values[] = { 1.0f, 3.0f, -4.0f, 3.0f, 4.0f, -1.0f };
    float result = 0;
    // No valid index for six elements is 99, so a call that failed to write the index would be
    // noticed.
    vDSP_Length index = 99;

    vDSP_maxvi(values, 1, &result, &index, 6);
    EXPECT_EQ(result, 4.0f);
    EXPECT_EQ(index, 4u);

    vDSP_minvi(values, 1, &result, &index, 6);
    EXPECT_EQ(result, -4.0f);
    EXPECT_EQ(index, 2u);

    vDSP_maxmgvi(values, 1, &result, &index, 6); // |-4| comes before 4
    EXPECT_EQ(result, 4.0f);
    EXPECT_EQ(index, 2u);

    vDSP_maxv(values, 1, &result, 6);
    EXPECT_EQ(result, 4.0f);
    vDSP_minv(values, 1, &result, 6);
    EXPECT_EQ(result, -4.0f);
    vDSP_maxmgv(values, 1, &result, 6);
    EXPECT_EQ(result, 4.0f);
}

TEST(vDSPReductions, BackwardScanReportsANegativeOffset)
{
    // Handed the last element and stride -1, the scan runs backwards and reports the first hit in
    // its own order as an offset from the pointer given: 0 for the last element, -k k places back.
    const double values[] = { 1.0, 3.0, 2.0, 3.0 };
    double result = 0;
    vDSP_Length index = 99;
    // The order of the scan is 3, 2, 3, 1. The maximum is met at once, so the offset is 0 even
    // though an equal value sits at the lower address values + 1.
    vDSP_maxviD(values + 3, -1, &result, &index, 4);
    EXPECT_EQ(result, 3.0);
    EXPECT_EQ(static_cast<int>(index), 0);

    const double other[] = { 1.0, 3.0, 2.0, 2.5 };
    // The scan sees 2.5, 2, 3, 1 and finds the maximum after two backward steps.
    vDSP_maxviD(other + 3, -1, &result, &index, 4);
    EXPECT_EQ(result, 3.0);
    // vDSP_Length is unsigned, so a negative offset arrives wrapped around; the cast to int turns
    // it back into -2.
    EXPECT_EQ(static_cast<int>(index), -2);

    // A forward tie between indices 1 and 2 must go to the earlier one.
    const double mins[] = { 2.0, -1.0, -1.0 };
    vDSP_minviD(mins, 1, &result, &index, 3);
    EXPECT_EQ(result, -1.0);
    EXPECT_EQ(index, 1u);
}

TEST(vDSPReductions, StridedIndexIsAnElementOffset)
{
    // The 100s lie in the gaps of a stride of 2; reading one of them by mistake would win the
    // maximum.
    const float values[] = { 0.0f, 100.0f, 5.0f, 100.0f, 9.0f, 100.0f };
    float result = 0;
    vDSP_Length index = 0;
    vDSP_maxvi(values, 2, &result, &index, 3); // 0, 5, 9
    EXPECT_EQ(result, 9.0f);
    // The hit is the third element visited, and its index is 2 * 2 = 4, counted in array elements
    // rather than in steps.
    EXPECT_EQ(index, 4u);
}

TEST(vDSPReductions, SumsMeansAndRmsMatchTheirDefinitions)
{
    const auto values = testValues<double>(41);
    double sum = 0;
    double squares = 0;
    for (double v : values)
    {
        // The sum is accumulated from the first value to the last and compared exactly below, so a
        // change in the order of addition inside vDSP_sveD could show up as a failure. Mean and
        // rms are given a few ulp instead.
        sum += v;
        squares += v * v;
    }
    double result = 0;
    vDSP_sveD(values.data(), 1, &result, values.size());
    EXPECT_EQ(result, sum);
    vDSP_meanvD(values.data(), 1, &result, values.size());
    EXPECT_DOUBLE_EQ(result, sum / 41.0);
    vDSP_rmsqvD(values.data(), 1, &result, values.size());
    EXPECT_DOUBLE_EQ(result, std::sqrt(squares / 41.0));

    // The mean of the squares is (9 + 16) / 2 = 12.5, and the mean of the values is (3 - 4) / 2 =
    // -0.5.
    const float ones[] = { 3.0f, -4.0f };
    float rms = 0;
    vDSP_rmsqv(ones, 1, &rms, 2);
    EXPECT_FLOAT_EQ(rms, std::sqrt(12.5f));
    float mean = 0;
    vDSP_meanv(ones, 1, &mean, 2);
    EXPECT_EQ(mean, -0.5f);
}

TEST(vDSPReductions, EmptyVectorsGiveNeutralValues)
{
    // With a length of 0 the null pointer must not be read, yet the result must still be written,
    // which the starting values 123 and 7 make visible.
    const float* none = nullptr;
    float result = 123;
    vDSP_Length index = 7;
    vDSP_maxvi(none, 1, &result, &index, 0);
    // Negative infinity is the identity of max, just as positive infinity is that of min.
    // Magnitudes cannot be negative, so their neutral value is 0.
    EXPECT_EQ(result, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(index, 0u);
    vDSP_minv(none, 1, &result, 0);
    EXPECT_EQ(result, std::numeric_limits<float>::infinity());
    vDSP_maxmgv(none, 1, &result, 0);
    EXPECT_EQ(result, 0.0f);
    // Dividing by a length of 0 would give NaN, so the mean and the rms need this case handled on
    // its own.
    vDSP_meanv(none, 1, &result, 0);
    EXPECT_EQ(result, 0.0f);
    vDSP_rmsqv(none, 1, &result, 0);
    EXPECT_EQ(result, 0.0f);
    vDSP_sve(none, 1, &result, 0);
    EXPECT_EQ(result, 0.0f);
}

//==============================================================================

struct ToIntegerCase
{
    double in;
    // Rounded toward zero, so -1.7 gives -1 and not -2.
    int truncated;
    // Rounded to nearest with halves going to the even neighbour: 2.5 gives 2, while 3.5 gives 4.
    int rounded;
};

// Values beyond the range of int stop at its limits and NaN becomes 0. A plain C++ cast would be
// undefined behaviour for these rows.
const ToIntegerCase toIntegerCases[] = {
    { 1.7, 1, 2 },   { -1.7, -1, -2 }, { 2.5, 2, 2 },  { 3.5, 3, 4 }, { -2.5, -2, -2 },
    { 0.49, 0, 0 },  { -0.0, 0, 0 },   { 1e12, std::numeric_limits<int>::max(), std::numeric_limits<int>::max() },
    { -1e12, std::numeric_limits<int>::min(), std::numeric_limits<int>::min() },
    { std::numeric_limits<double>::quiet_NaN(), 0, 0 },
};

TEST(vDSPConversions, FloatingToIntegerTruncatesOrRoundsHalvesToEvenAndSaturates)
{
    for (const auto& row : toIntegerCases)
    {
        SCOPED_TRACE(row.in);
        int out = -99;
        vDSP_vfix32D(&row.in, 1, &out, 1, 1);
        EXPECT_EQ(out, row.truncated);
        vDSP_vfixr32D(&row.in, 1, &out, 1, 1);
        EXPECT_EQ(out, row.rounded);

        // Narrowing changes inputs such as 1.7 and 0.49 slightly, but not enough to change either
        // integer, so both precisions share the expected columns.
        const float inFloat = static_cast<float>(row.in);
        vDSP_vfix32(&inFloat, 1, &out, 1, 1);
        EXPECT_EQ(out, row.truncated);
        vDSP_vfixr32(&inFloat, 1, &out, 1, 1);
        EXPECT_EQ(out, row.rounded);
    }
}

TEST(vDSPConversions, ShortConversionsDoNotScaleAndSaturate)
{
    // 32767.4 needs only its fraction dropped, whereas 40000 is out of range and must saturate at
    // 32767 instead of wrapping to a negative short.
    const float in[] = { -32768.0f, 32767.4f, 40000.0f, -1.5f, 1.5f };
    short truncated[5];
    short rounded[5];
    vDSP_vfix16(in, 1, truncated, 1, 5);
    vDSP_vfixr16(in, 1, rounded, 1, 5);
    const short expectTruncated[] = { -32768, 32767, 32767, -1, 1 };
    const short expectRounded[] = { -32768, 32767, 32767, -2, 2 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(truncated[i], expectTruncated[i]) << i;
        EXPECT_EQ(rounded[i], expectRounded[i]) << i;
    }
    const double inD[] = { -7.9 };
    short outD[1];
    vDSP_vfix16D(inD, 1, outD, 1, 1);
    EXPECT_EQ(outD[0], -7);
    vDSP_vfixr16D(inD, 1, outD, 1, 1);
    EXPECT_EQ(outD[0], -8);
}

TEST(vDSPConversions, IntegerAndPrecisionConversionsWithStrides)
{
    // The lowest int is written as a subtraction because 2147483648 on its own does not fit an
    // int. 16777217 is 2^24 + 1, the first positive integer a float cannot represent.
    const int ints[] = { -2147483647 - 1, 16777217, 3 };
    double wide[3];
    float narrow[3];
    vDSP_vflt32D(ints, 1, wide, 1, 3);
    vDSP_vflt32(ints, 1, narrow, 1, 3);
    EXPECT_EQ(wide[0], -2147483648.0);
    EXPECT_EQ(wide[1], 16777217.0);
    EXPECT_EQ(narrow[1], 16777216.0f); // rounded to nearest even float

    const double precise[] = { 0.1, 1.0 / 3.0, -2.5 };
    // The nines mark the gaps left by an output stride of 2, so a stray write at index 1 is
    // caught.
    float single[6] = { 9, 9, 9, 9, 9, 9 };
    vDSP_vdpsp(precise, 1, single, 2, 3);
    EXPECT_EQ(single[0], 0.1f);
    EXPECT_EQ(single[1], 9.0f);
    EXPECT_EQ(single[2], static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(single[4], -2.5f);

    double back[3];
    vDSP_vspdp(single + 4, -2, back, 1, 3); // walks single[4], single[2], single[0]
    EXPECT_EQ(back[0], -2.5);
    // Widening is exact but does not bring back lost digits: the result is the double equal to
    // 0.1f, not 0.1.
    EXPECT_EQ(back[2], static_cast<double>(0.1f));
}
} // namespace
