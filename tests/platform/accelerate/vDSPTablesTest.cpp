// Filtering, sums, tables, generators, complex packing and the BLAS copies of the Accelerate
// stand-in, against their definitions and the worked values the callers rely on.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "StridedVector.h"
#include "platform/accelerate/Accelerate.h"

namespace
{
//==============================================================================
// Correlation and sums

template <typename T>
std::vector<T> correlationOracle(const std::vector<T>& a, const std::vector<T>& f, size_t outputs)
{
    // The reference slides the filter over the signal without reversing it, so a must hold at
    // least outputs + f.size() - 1 elements. With a = {1, 2, 3} and f = {1, 10}, out[0] = 1 * 1 +
    // 2 * 10 = 21.
    std::vector<T> out(outputs);
    for (size_t n = 0; n < outputs; ++n)
    {
        T sum = 0;
        for (size_t p = 0; p < f.size(); ++p)
            sum += a[n + p] * f[p];
        out[n] = sum;
    }
    return out;
}

TEST(vDSPFiltering, ConvIsACorrelationOnEveryPath)
{
    // 300 outputs cross the internal block of outputs; 1 tap and 0 outputs are the edges.
    for (size_t taps : { size_t(1), size_t(7), size_t(64) })
        for (size_t outputs : { size_t(0), size_t(5), size_t(300) })
        {
            SCOPED_TRACE(::testing::Message() << taps << " taps, " << outputs << " outputs");
            // The last output reads up to index outputs + taps - 2, and one more element is kept
            // beyond that. Five outputs with 7 taps use 11 of the 12 values.
            const auto a = testValues<double>(outputs + taps - 1 + 1);
            const auto f = testValues<double>(taps + 3);
            const std::vector<double> filter(f.begin() + 3, f.end());
            const auto expected = correlationOracle(a, filter, outputs);

            // The extra element holds -1 as a marker for writes beyond the requested outputs. It
            // also keeps the vector from being empty when outputs is 0.
            std::vector<double> out(outputs + 1, -1.0);
            vDSP_convD(a.data(), 1, filter.data(), 1, out.data(), 1, outputs, taps);
            // Exact equality on doubles means the block path and the strided path must both round
            // as the reference does, which adds the taps from first to last.
            for (size_t n = 0; n < outputs; ++n)
                EXPECT_EQ(out[n], expected[n]) << n;
            EXPECT_EQ(out[outputs], -1.0); // nothing past the outputs

            // The input is cut to exactly the samples the correlation needs. Input and output get
            // different strides, 2 and 3, so mixing up the two would give wrong values.
            StridedVector<double> stridedIn(std::vector<double>(a.begin(), a.begin() + outputs + taps - 1), 2);
            StridedVector<double> stridedOut(std::vector<double>(outputs, 0.0), 3);
            vDSP_convD(stridedIn.origin(), 2, filter.data(), 1, stridedOut.origin(), 3, outputs, taps);
            for (size_t n = 0; n < outputs; ++n)
                EXPECT_EQ(stridedOut.at(n), expected[n]) << n;
        }
}

TEST(vDSPFiltering, ConvWithTheFilterReversedConvolves)
{
    // Three outputs from three taps use 3 + 3 - 1 = 5 inputs. Powers of ten as taps let each digit
    // of a result show which sample met which tap.
    const float a[] = { 1, 2, 3, 4, 5 };
    const float f[] = { 1, 10, 100 };
    float out[3];
    // The filter pointer addresses the last tap and the stride of -1 walks back to the first,
    // which turns the correlation into a convolution.
    vDSP_conv(a, 1, f + 2, -1, out, 1, 3, 3); // out[n] = a[n]*100 + a[n+1]*10 + a[n+2]*1
    EXPECT_EQ(out[0], 123.0f);
    EXPECT_EQ(out[1], 234.0f);
    EXPECT_EQ(out[2], 345.0f);
}

TEST(vDSPFiltering, SlidingAndRunningSums)
{
    const double in[] = { 1, 2, 3, 4, 5, 6 };
    double sliding[4];
    // Four windows of three need 4 + 3 - 1 = 6 inputs; the first sums 1 + 2 + 3 = 6 and the last 4
    // + 5 + 6 = 15.
    vDSP_vswsumD(in, 1, sliding, 1, 4, 3);
    const double expectSliding[] = { 6, 9, 12, 15 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sliding[i], expectSliding[i]);

    // The first input is not added: (5, 1, 2) with scale 1 gives (0, 1, 3).
    float running[] = { 5, 1, 2 };
    const float one = 1.0f;
    // Input and output are the same array, so each input has to be read before its place is
    // overwritten by the running sum.
    vDSP_vrsum(running, 1, &one, running, 1, 3);
    EXPECT_EQ(running[0], 0.0f);
    EXPECT_EQ(running[1], 1.0f);
    EXPECT_EQ(running[2], 3.0f);

    const double scaled[] = { 9, 1, 2, 3 };
    double scaledOut[4];
    const double half = 0.5;
    vDSP_vrsumD(scaled, 1, &half, scaledOut, 1, 4);
    // The leading 9 is skipped and the sum is scaled by a half: (1 + 2 + 3) * 0.5 = 3.
    EXPECT_EQ(scaledOut[3], 3.0);
}

//==============================================================================
// Tables

TEST(vDSPTables, GatherReverseAndLinearInterpolation)
{
    const double table[] = { 0, 10, 20 };
    // A gather drops the fraction, so 2.9 reads entry 2 and gives 20 rather than rounding up past
    // the end of the table.
    const double positions[] = { 1.5, 0.0, 2.9, -3.0 };
    double gathered[4];
    vDSP_vindexD(table, positions, 1, gathered, 1, 4);
    EXPECT_EQ(gathered[0], 10.0);
    EXPECT_EQ(gathered[1], 0.0);
    EXPECT_EQ(gathered[2], 20.0);
    EXPECT_EQ(gathered[3], 0.0); // negative positions read the first entry

    double linear[2];
    // Position 1.5 lies halfway between 10 and 20, giving 10 + 0.5 * 10 = 15. The length passed is
    // far larger than the real table, so only the positions keep these reads inside it.
    vDSP_vlintD(table, positions, 1, linear, 1, 2, 0x7fffffff);
    EXPECT_EQ(linear[0], 15.0);
    EXPECT_EQ(linear[1], 0.0);

    // Positions past the last pair extend the last segment instead of reading beyond the table.
    const float shortTable[] = { 1, 3 };
    const float far[] = { 2.0f };
    float extended[1];
    // With two entries the only pair is (1, 3), and position 2 continues its line: 1 + 2 * (3 - 1)
    // = 5.
    vDSP_vlint(shortTable, far, 1, extended, 1, 1, 2);
    EXPECT_EQ(extended[0], 5.0f);

    // The lengths cover nothing to swap, a lone element, an even count, and an odd count whose
    // middle element stays in place.
    for (size_t n : { size_t(0), size_t(1), size_t(4), size_t(5) })
    {
        std::vector<float> values(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = static_cast<float>(i);
        vDSP_vrvrs(values.data(), 1, n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(values[i], static_cast<float>(n - 1 - i));
    }
}

TEST(vDSPTables, QuadraticInterpolationFollowsTheParabolaThroughThreeEntries)
{
    // Squares: every parabola through three of them is x^2 itself.
    const float squares[] = { 0, 1, 4, 9, 16 };
    // The expected results are the squares of the positions, such as 1.25 * 1.25 = 1.5625. They
    // include whole positions and ones close to the start, where no entry lies to the left.
    const float positions[] = { 2.5f, 0.5f, 0.0f, 3.0f, 1.25f };
    float out[5];
    vDSP_vqint(squares, positions, 1, out, 1, 5, 0x7fffffff);
    const float expect[] = { 6.25f, 0.25f, 0.0f, 9.0f, 1.5625f };
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(out[i], expect[i]) << i;

    const double squaresD[] = { 0, 1, 4, 9, 16 };
    // Position 3.5 falls in the last interval of a five-entry table, so the three entries used
    // have to be chosen without reading past index 4.
    const double at[] = { 3.5 };
    double outD[1];
    vDSP_vqintD(squaresD, at, 1, outD, 1, 1, 5);
    EXPECT_DOUBLE_EQ(outD[0], 12.25);
}

TEST(vDSPTables, TableLookupHoldsTheEnds)
{
    const float table[] = { 10, 20, 40, 80 };
    // Inputs below the table hold the first entry, and those above it hold the last. NaN also
    // yields the last entry, 80, so it must never be turned into an index. 1.25 interpolates to 20
    // + 0.25 * 20 = 25.
    const float in[] = { -0.5f, 0.0f, 1.25f, 3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN() };
    const float scale = 1.0f;
    const float offset = 0.0f;
    float out[6];
    vDSP_vtabi(in, 1, &scale, &offset, table, 4, out, 1, 6);
    const float expect[] = { 10, 10, 25, 80, 80, 80 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expect[i]) << i;

    // Scale and offset map the input onto positions: 0.5 * 2 + 1 = position 2.
    const float two = 2.0f;
    const float one = 1.0f;
    const float half[] = { 0.5f };
    vDSP_vtabi(half, 1, &two, &one, table, 4, out, 1, 1);
    EXPECT_EQ(out[0], 40.0f);

    // A table of one entry has no pair to interpolate between, so every input must return that
    // entry without a second one being read.
    const float single[] = { 5 };
    vDSP_vtabi(in, 1, &scale, &offset, single, 1, out, 1, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], 5.0f);
}

//==============================================================================
// Generators

TEST(vDSPGenerators, RampStartsExactlyAtItsStartWhateverTheStep)
{
    const double start = 2.0;
    const double infiniteStep = std::numeric_limits<double>::infinity();
    double out[2] = {};
    // Computing the first value as start + 0 * step would give NaN for an infinite step, so it has
    // to be the start itself.
    vDSP_vrampD(&start, &infiniteStep, out, 1, 1);
    EXPECT_EQ(out[0], 2.0);
}

TEST(vDSPGenerators, ClearFillRampAndHann)
{
    // A negative stride checks that clearing walks backwards from the origin; the gap check
    // afterwards shows that the elements between were not written.
    StridedVector<double> cleared(std::vector<double>(4, 3.0), -2);
    vDSP_vclrD(cleared.origin(), -2, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cleared.at(i), 0.0);
    EXPECT_TRUE(cleared.gapsUntouched());

    int ints[3] = {};
    const int seven = -7;
    vDSP_vfilli(&seven, ints, 1, 3);
    EXPECT_EQ(ints[2], -7);

    const float start = 1.0f;
    const float step = 0.1f;
    std::vector<float> ramp(1000);
    // Adding the step 999 times would gather a rounding error at each addition, and the exact
    // comparison of the last element would be likely to fail.
    vDSP_vramp(&start, &step, ramp.data(), 1, ramp.size());
    EXPECT_EQ(ramp[0], 1.0f);
    EXPECT_EQ(ramp[999], 1.0f + 999.0f * 0.1f); // from the start, not accumulated

    double window[4];
    vDSP_hann_windowD(window, 4, vDSP_HANN_DENORM);
    // The window divides by n and not n - 1, so for n = 4 it peaks at index 2 and does not return
    // to 0 at its last sample.
    const double expect[] = { 0.0, 0.5, 1.0, 0.5 };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(window[i], expect[i], 1e-15);

    std::vector<float> windowF(64);
    vDSP_hann_window(windowF.data(), 64, vDSP_HANN_DENORM);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(windowF[i], static_cast<float>(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / 64.0))));
}

//==============================================================================
// Complex data

TEST(vDSPComplex, PackingRoundTripsWithTheValueStride)
{
    const DSPDoubleComplex pairs[] = { { 1, -1 }, { 2, -2 }, { 3, -3 } };
    double re[3];
    double im[3];
    const DSPDoubleSplitComplex split { re, im };
    // The stride of the interleaved side counts single values, not pairs, so 2 means adjacent
    // pairs; the split side uses 1 for adjacent elements.
    vDSP_ctozD(pairs, 2, &split, 1, 3);
    EXPECT_EQ(re[2], 3.0);
    EXPECT_EQ(im[1], -2.0);

    DSPDoubleComplex back[3] = {};
    vDSP_ztocD(&split, 1, back, 2, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back[i].real, pairs[i].real);
        EXPECT_EQ(back[i].imag, pairs[i].imag);
    }

    // A value stride of 4 takes every other pair.
    float everyOther[2][2];
    // The {9, 9} pair sits in the gap and must not appear in the output.
    const DSPComplex source[] = { { 1, 2 }, { 9, 9 }, { 3, 4 } };
    const DSPSplitComplex target { everyOther[0], everyOther[1] };
    vDSP_ctoz(source, 4, &target, 1, 2);
    EXPECT_EQ(everyOther[0][1], 3.0f);
    EXPECT_EQ(everyOther[1][1], 4.0f);
}

TEST(vDSPComplex, MagnitudesAndProducts)
{
    float aRe[] = { 3, 1, -2 };
    float aIm[] = { 4, 2, 0.5f };
    float bRe[] = { 5, -1, 2 };
    float bIm[] = { 7, 3, -1 };
    const DSPSplitComplex a { aRe, aIm };
    const DSPSplitComplex b { bRe, bIm };

    float magnitude[3];
    vDSP_zvabs(&a, 1, magnitude, 1, 3);
    EXPECT_EQ(magnitude[0], 5.0f);

    // Only -1 conjugates the first operand; 1 and 0 are both expected to give the plain product.
    // For the first pair, (3 + 4i)(5 + 7i) = -13 + 41i, and with the conjugate (3 - 4i)(5 + 7i) =
    // 43 + i.
    for (int conjugate : { 1, 0, -1 })
    {
        SCOPED_TRACE(conjugate);
        float outRe[3];
        float outIm[3];
        const DSPSplitComplex out { outRe, outIm };
        vDSP_zvmul(&a, 1, &b, 1, &out, 1, 3, conjugate);
        for (int i = 0; i < 3; ++i)
        {
            const std::complex<double> x(aRe[i], conjugate == -1 ? -aIm[i] : aIm[i]);
            const std::complex<double> product = x * std::complex<double>(bRe[i], bIm[i]);
            EXPECT_FLOAT_EQ(outRe[i], static_cast<float>(product.real()));
            EXPECT_FLOAT_EQ(outIm[i], static_cast<float>(product.imag()));
        }
    }

    // In place on the first operand.
    vDSP_zvmul(&a, 1, &b, 1, &a, 1, 3, 1);
    // The expectation is spelled out in numbers because aRe and aIm no longer hold the operands.
    EXPECT_EQ(aRe[0], 3.0f * 5.0f - 4.0f * 7.0f);
    EXPECT_EQ(aIm[0], 3.0f * 7.0f + 4.0f * 5.0f);
}

//==============================================================================
// BLAS copies

TEST(cblasCopy, IncrementsFollowTheBLASRule)
{
    const double x[] = { 1, 2, 3, 4, 5, 6 };
    double y[6] = {};
    cblas_dcopy(3, x, 2, y, 1); // 1, 3, 5
    EXPECT_EQ(y[0], 1.0);
    EXPECT_EQ(y[2], 5.0);

    double reversed[3] = {};
    // With a negative increment BLAS starts (n - 1) * |increment| elements in, so the caller
    // passes the beginning of the array. The vDSP calls above differ: there a negative stride goes
    // with a pointer to the last element.
    cblas_dcopy(3, x, 1, reversed, -1); // element i of y is y[2 - i]
    EXPECT_EQ(reversed[0], 3.0);
    EXPECT_EQ(reversed[2], 1.0);

    float fromEnd[3] = {};
    const float xf[] = { 1, 2, 3, 4, 5, 6 };
    // The read starts at offset (3 - 1) * 2 = 4, which holds 5, and steps back by two each time.
    cblas_scopy(3, xf, -2, fromEnd, 1); // x read from its far end: 5, 3, 1
    EXPECT_EQ(fromEnd[0], 5.0f);
    EXPECT_EQ(fromEnd[2], 1.0f);

    // A count of zero or less copies nothing, so the 8 must survive both calls.
    float untouched[1] = { 8 };
    cblas_scopy(0, xf, 1, untouched, 1);
    cblas_scopy(-3, xf, 1, untouched, 1);
    EXPECT_EQ(untouched[0], 8.0f);
}
} // namespace
