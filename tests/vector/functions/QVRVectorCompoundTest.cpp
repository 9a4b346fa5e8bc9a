// Compound vector functions: the worked examples, oracles written from their definitions, and
// the edges where a careless version would read or write outside the arrays or go stale (counts
// of 0 and 1, a wrap value that drifts between calls, rotations by whole turns), on every
// back-end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "ActiveBackendTest.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
// The fixture adds nothing to its base. It gives these tests a suite name of their own, and TEST_P
// runs each body once per parameter of the instantiation below.
class VectorCompound : public ActiveBackendTest
{
};
QVR_INSTANTIATE_ACTIVE_BACKEND_SUITE(VectorCompound);

constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
constexpr double nanD = std::numeric_limits<double>::quiet_NaN();

TEST_P(VectorCompound, PredicatesStopAtTheFirstDecisiveElement)
{
    // The cast gives the null pointer a type so that an overload can be chosen. A count of 0 must
    // be answered before any read, and counts as all zero.
    EXPECT_TRUE(vQVR_isZero(static_cast<const float*>(nullptr), 0));
    const float zeros[] = { 0.0f, -0.0f };
    EXPECT_TRUE(vQVR_isZero(zeros, 2));
    // NaN compares unequal to 0, so an array holding one is not zero even though its other element
    // is.
    const float withNaN[] = { 0.0f, nanF };
    EXPECT_FALSE(vQVR_isZero(withNaN, 2));

    const double plus[] = { 0.0, 1.5 };
    const double minus[] = { -0.0, 1.5 };
    EXPECT_TRUE(vQVR_equals(plus, minus, 2));
    // The same array is passed twice on purpose: NaN differs from itself, so a shortcut that
    // reports equality for identical pointers would give the wrong answer. With count 0 there is
    // no element to differ and the result is true.
    const double nans[] = { nanD };
    EXPECT_FALSE(vQVR_equals(nans, nans, 1));
    EXPECT_TRUE(vQVR_equals(nans, nans, 0));

    EXPECT_FALSE(vQVR_containsNaN(static_cast<const double*>(nullptr), 0));
    EXPECT_TRUE(vQVR_containsNaN(withNaN, 2));
    EXPECT_FALSE(vQVR_containsNaN(zeros, 2));
}

TEST_P(VectorCompound, ExtremesReportTheFirstOrLastOccurrence)
{
    // The maximum 3 occurs at indices 1 and 3, so First and Last must disagree about the index
    // while agreeing on the value.
    const float values[] = { 1, 3, 2, 3 };
    float result = 0;
    int index = -1;
    vQVR_maxIndex(values, &result, &index, vQVR_Index_First, 4);
    EXPECT_EQ(result, 3.0f);
    EXPECT_EQ(index, 1);
    vQVR_maxIndex(values, &result, &index, vQVR_Index_Last, 4);
    EXPECT_EQ(index, 3);
    // A location that is neither First nor Last behaves like Last. The index already holds 3 from
    // the previous call, so this line rules out a switch to First.
    vQVR_maxIndex(values, &result, &index, static_cast<vQVR_Index_Location>(5), 4);
    EXPECT_EQ(index, 3);

    // -4 and 4 tie in magnitude, so both indices are possible. The reported value is the magnitude
    // 4, not the signed element.
    const double magnitudes[] = { -4, 4 };
    double magnitude = 0;
    vQVR_maxMagIndex(magnitudes, &magnitude, &index, vQVR_Index_First, 2);
    EXPECT_EQ(magnitude, 4.0);
    EXPECT_EQ(index, 0);
    vQVR_maxMagIndex(magnitudes, &magnitude, &index, vQVR_Index_Last, 2);
    EXPECT_EQ(index, 1);

    // An empty array has no extreme: nothing is read and nothing written.
    result = 99;
    index = 99;
    // values + 4 points one past the end: legal to form, but not to read. The 99 markers show
    // whether result or index was written.
    vQVR_maxIndex(values + 4, &result, &index, vQVR_Index_Last, 0);
    vQVR_maxMagIndex(magnitudes + 2, &magnitude, &index, vQVR_Index_Last, 0);
    EXPECT_EQ(result, 99.0f);
    EXPECT_EQ(index, 99);
}

TEST_P(VectorCompound, RunningSumIncludesTheFirstElement)
{
    // The sum is built in place, each element adding the total before it: 1, 1 + 2 = 3, 3 + 3 = 6,
    // 6 + 4 = 10.
    double values[] = { 1, 2, 3, 4 };
    vQVR_vrsumMod(values, 4);
    EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double> { 1, 3, 6, 10 }));

    // Counts below 2 have nothing to add up and must not touch a second element.
    std::vector<float> single = { 5, 77 };
    // The 77 lies just beyond the count, so a loop that starts at the second element without
    // checking would change it.
    vQVR_vrsumMod(single.data(), 1);
    EXPECT_EQ(single[0], 5.0f);
    EXPECT_EQ(single[1], 77.0f);
    vQVR_vrsumMod(single.data(), 0);
    EXPECT_EQ(single[0], 5.0f);
}

// The counter j is the step and i the element visited, so one loop serves both directions. For {
// 1, 3, 2, 5, 4 } backward it visits 4, 5, 2, 3, 1 and stores { 5, 5, 5, 5, 4 }. The first value
// is taken as it is, and std::max keeps best when a later value is NaN, because the comparison is
// then false.
template <typename T, typename Key>
std::vector<T> runningMaxOracle(const std::vector<T>& in, bool backward, Key key)
{
    std::vector<T> out(in.size());
    T best = std::numeric_limits<T>::lowest();
    for (size_t j = 0; j < in.size(); ++j)
    {
        const size_t i = backward ? in.size() - 1 - j : j;
        const T value = key(in[i]);
        best = j == 0 ? value : std::max(best, value);
        out[i] = best;
    }
    return out;
}

TEST_P(VectorCompound, RunningMaximaForwardAndBackward)
{
    const std::vector<float> values = { 1, 3, 2, 5, 4 };
    std::vector<float> out(5);
    vQVR_vRunningMax(values.data(), out.data(), 5, false);
    EXPECT_EQ(out, (std::vector<float> { 1, 3, 3, 5, 5 }));
    vQVR_vRunningMax(values.data(), out.data(), 5, true);
    EXPECT_EQ(out, (std::vector<float> { 5, 5, 5, 5, 4 }));

    const std::vector<double> signed_ = { -2, 1, -3 };
    std::vector<double> mags(3);
    vQVR_vRunningMaxMag(signed_.data(), mags.data(), 3, false);
    EXPECT_EQ(mags, (std::vector<double> { 2, 2, 3 }));

    // 97 is odd, so the length is no multiple of a vector width and leaves a remainder to handle.
    // The factor i % 7 varies the peaks and returns to 0 every seventh element.
    std::vector<double> spread(97);
    for (size_t i = 0; i < spread.size(); ++i)
        spread[i] = std::sin(0.37 * i) * (i % 7);
    std::vector<double> got(spread.size());
    for (bool backward : { false, true })
    {
        // Exact equality holds because a running maximum selects existing values, and taking a
        // magnitude merely drops the sign.
        vQVR_vRunningMaxMag(spread.data(), got.data(), 97, backward);
        EXPECT_EQ(got, runningMaxOracle(spread, backward, [](double x) { return std::fabs(x); }));
        vQVR_vRunningMax(spread.data(), got.data(), 97, backward);
        EXPECT_EQ(got, runningMaxOracle(spread, backward, [](double x) { return x; }));
    }

    // A NaN is passed over, unless it is the first element taken.
    const float withNaN[] = { 1, nanF, 0.5f };
    vQVR_vRunningMax(withNaN, out.data(), 3, false);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 1.0f);

    // n = 0 writes nothing, in either direction.
    std::vector<float> untouched = { 8 };
    vQVR_vRunningMax(values.data(), untouched.data(), 0, false);
    vQVR_vRunningMaxMag(values.data(), untouched.data(), 0, true);
    EXPECT_EQ(untouched[0], 8.0f);
}

TEST_P(VectorCompound, UndenormalizeFlushesZerosAndSubnormalsToPlusZero)
{
    // 1e-40f is subnormal and must become 0, while 1.1754943508222875e-38f is the smallest normal
    // float and must pass unchanged. Together they fix the threshold from both sides.
    const float floats[] = { -0.0f, 1e-40f, nanF, -std::numeric_limits<float>::infinity(), 1.1754943508222875e-38f, -2.0f };
    float outF[6];
    vQVR_vUndenormalize(floats, outF, 6);
    // The sign needs its own check, since -0.0f == 0.0f would hide a zero that kept its minus.
    EXPECT_EQ(std::signbit(outF[0]), false);
    EXPECT_EQ(outF[0], 0.0f);
    EXPECT_EQ(outF[1], 0.0f);
    EXPECT_TRUE(std::isnan(outF[2]));
    EXPECT_EQ(outF[3], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(outF[4], 1.1754943508222875e-38f);
    EXPECT_EQ(outF[5], -2.0f);

    double doubles[] = { -1e-310, 2.2250738585072014e-308 };
    vQVR_vUndenormalize(doubles, doubles, 2); // in place
    EXPECT_EQ(doubles[0], 0.0);
    EXPECT_FALSE(std::signbit(doubles[0]));
    EXPECT_EQ(doubles[1], 2.2250738585072014e-308);
}

TEST_P(VectorCompound, ScalarMinimumGivesTheScalarForNaN)
{
    const float in[] = { 0.5f, 2.0f, nanF };
    float out[3];
    // Which operand a minimum returns for NaN depends on how the comparison is written. Here NaN
    // must give the scalar, so the last output is 1 and not NaN.
    vQVR_vsMin(in, 1.0f, out, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float> { 0.5f, 1.0f, 1.0f }));
}

TEST_P(VectorCompound, WrapGreaterThanReflectsAboveTheThresholdAndLeavesTheWrapValue)
{
    const float threshold = 1.0f;
    float wrap = 2.0f;
    float x[] = { 0.5f, 1.5f };
    float out[2];
    // The call writes two arrays, out and x itself. With T = 1 and W = 2, x = 1.5 gives out = 1.5
    // + 2 - 3 = 0.5 and leaves x = 0; x = 0.5 gives out = 0.5 + 2 - 2 = 0.5 and leaves x = -0.5.
    vQVR_vWrapGreaterThan(x, &threshold, &wrap, out, 2);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(x[0], -0.5f);
    EXPECT_EQ(x[1], 0.0f);
    EXPECT_EQ(wrap, 2.0f) << "the caller's wrap value is not negated";

    // A second call with the same wrap value gives the same reflection.
    float again[] = { 0.5f, 1.5f };
    vQVR_vWrapGreaterThan(again, &threshold, &wrap, out, 2);
    EXPECT_EQ(out[1], 0.5f);

    // out = x + W - 2 max(x, T), x = x - max(x, T), over a spread of values.
    const double t = 0.25;
    const double w = 0.8;
    std::vector<double> xs(41), outs(41);
    for (size_t i = 0; i < xs.size(); ++i)
        xs[i] = -1.0 + 0.05 * static_cast<double>(i);
    // The input is copied first because the call overwrites xs, and both expected values are
    // computed from the original. The values run from -1 to 1, so they fall on both sides of the
    // threshold 0.25.
    const auto original = xs;
    vQVR_vWrapGreaterThan(xs.data(), &t, &w, outs.data(), 41);
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const double m = std::max(original[i], t);
        EXPECT_NEAR(outs[i], original[i] + w - 2 * m, 1e-15) << original[i];
        EXPECT_NEAR(xs[i], original[i] - m, 1e-15) << original[i];
    }
}

TEST_P(VectorCompound, FoldingAndWrapping)
{
    // For these inputs the result is the distance to the nearest even integer with the input's
    // sign: 2.5 is 0.5 from 2, -1.5 gives -0.5, and 3 reaches the full 1.
    const float mirrorIn[] = { 1.5f, 2.5f, -1.5f, 3.0f, 0.25f };
    float mirrored[5];
    vQVR_vClipMirror(mirrorIn, mirrored, 5);
    EXPECT_EQ(std::vector<float>(mirrored, mirrored + 5), (std::vector<float> { 0.5f, 0.5f, -0.5f, 1.0f, 0.25f }));

    // Whole periods of 2 are removed, so values jump to the other side instead of folding back:
    // 1.5 - 2 nint(0.75) = -0.5, where the mirror above gives 0.5.
    const double wrapIn[] = { 1.5, 0.75, -2.5 };
    double wrapped[3];
    vQVR_vClipWrapII(wrapIn, wrapped, 3);
    EXPECT_EQ(wrapped[0], -0.5);
    EXPECT_EQ(wrapped[1], 0.75);
    EXPECT_EQ(wrapped[2], -0.5); // -2.5 - 2 nint(-1.25)

    const double phases[] = { 1.2, -1.2 };
    double phase[2];
    vQVR_vPhaseWrap(phases, 0.5, phase, 2);
    EXPECT_NEAR(phase[0], 0.2, 1e-15);
    EXPECT_NEAR(phase[1], -0.2, 1e-15);
    // The remainder keeps the sign of its input: -2.25 gives -0.25, not 0.75. These values are
    // exact in binary, so equality can be used, unlike for 1.2 above.
    const float cycles[] = { 2.25f, -2.25f };
    float mod[2];
    vQVR_vConstantMod(cycles, 1.0f, mod, 2);
    EXPECT_EQ(mod[0], 0.25f);
    EXPECT_EQ(mod[1], -0.25f);

    const float a[] = { 2.0f };
    const float b[] = { 0.25f };
    float product[1];
    vQVR_vMulOneMinus(a, b, product, 1);
    EXPECT_EQ(product[0], 1.5f);
}

TEST_P(VectorCompound, PackedMultiplyAccumulateTreatsElementZeroAsTwoReals)
{
    // With the flag true, element 0 is two separate products, 2 * 5 = 10 and 3 * 7 = 21. An
    // ordinary complex product would give -11 and 29 from the same operands.
    double aRe[] = { 2, 1 }, aIm[] = { 3, 1 }, bRe[] = { 5, 2 }, bIm[] = { 7, -1 };
    double outRe[] = { 0, 0 }, outIm[] = { 0, 0 };
    vQVR_zvMulAdd(aRe, aIm, bRe, bIm, outRe, outIm, 2, true);
    EXPECT_EQ(outRe[0], 10.0);
    EXPECT_EQ(outIm[0], 21.0);
    EXPECT_EQ(outRe[1], 3.0); // (1 + i)(2 - i) = 3 + i
    EXPECT_EQ(outIm[1], 1.0);

    // The same numbers with the flag false take the complex product: 10 - 21 = -11 and 14 + 15 =
    // 29. The accumulators start at 1 to show that the result is added and not stored.
    float fRe[] = { 2 }, fIm[] = { 3 }, gRe[] = { 5 }, gIm[] = { 7 };
    float accRe[] = { 1 }, accIm[] = { 1 };
    QVRSplitComplex<float> a { fRe, fIm }, b { gRe, gIm }, acc { accRe, accIm };
    vQVR_zvMulAdd(&a, &b, &acc, 1, false);
    EXPECT_EQ(accRe[0], 1.0f - 11.0f);
    EXPECT_EQ(accIm[0], 1.0f + 29.0f);

    // Two accumulations sharing c.
    double cRe[] = { 5, 2 }, cIm[] = { 7, -1 };
    double o1Re[] = { 1, 0 }, o1Im[] = { 1, 0 }, o2Re[] = { 0, 0 }, o2Im[] = { 0, 0 };
    double pRe[] = { 2, 1 }, pIm[] = { 3, 1 }, qRe[] = { -1, 0 }, qIm[] = { 0.5, 2 };
    // Element 0 of each sum is packed: 1 + 2 * 5 = 11 and 1 + 3 * 7 = 22 for the first, -1 * 5 =
    // -5 and 0.5 * 7 = 3.5 for the second.
    vQVR_zvMulAdd2(pRe, pIm, qRe, qIm, cRe, cIm, o1Re, o1Im, o2Re, o2Im, 2, true);
    EXPECT_EQ(o1Re[0], 11.0);
    EXPECT_EQ(o1Im[0], 22.0);
    EXPECT_EQ(o2Re[0], -5.0);
    EXPECT_EQ(o2Im[0], 3.5);
    EXPECT_EQ(o2Re[1], 2.0); // (2i)(2 - i) = 2 + 4i
    EXPECT_EQ(o2Im[1], 4.0);

    // An empty spectrum has no element 0 to correct.
    double untouched[] = { 42 };
    vQVR_zvMulAdd(aRe, aIm, bRe, bIm, untouched, untouched, 0, true);
    EXPECT_EQ(untouched[0], 42.0);
}

TEST_P(VectorCompound, CircularShiftRotatesRightModuloTheCount)
{
    const std::vector<float> src = { 1, 2, 3, 4, 5 };
    struct Case
    {
        uint32_t shift;
        std::vector<float> expected;
    };
    // Element i moves to (i + shift) mod 5, so a shift of 2 puts the value 1 at index 2. A shift
    // of 7 must match 2, and 5 must match 0; using the shift unreduced would reach outside the
    // array.
    const Case cases[] = { { 2, { 4, 5, 1, 2, 3 } },
                           { 0, { 1, 2, 3, 4, 5 } },
                           { 5, { 1, 2, 3, 4, 5 } },
                           { 7, { 4, 5, 1, 2, 3 } },
                           { 4, { 2, 3, 4, 5, 1 } } };
    for (const Case& c : cases)
    {
        // The -1 fill does not occur in the source, so a position that was never written is
        // visible.
        std::vector<float> dst(5, -1.0f);
        vQVR_vCircShift(src.data(), c.shift, dst.data(), 5);
        EXPECT_EQ(dst, c.expected) << "shift " << c.shift;
    }

    std::vector<double> same = { 1, 2 };
    try
    {
        vQVR_vCircShift(same.data(), 1, same.data(), 2);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Overlapping arrays in vQVR_vCircShift");
    }
    std::vector<double> empty;
    double other[1] = { 3 };
    // Reducing the shift modulo a count of 0 would divide by zero, so the empty case has to be
    // settled before that.
    vQVR_vCircShift(empty.data(), 3, other, 0);
    EXPECT_EQ(other[0], 3.0);
}

TEST_P(VectorCompound, InterpolationByType)
{
    const float table[] = { 0, 10, 20 };
    const float positions[] = { 1.5f };
    float out[1] = { -1 };
    // Type 0 is linear: position 1.5 lies halfway between 10 and 20, giving 15.
    vQVR_vInterp(table, positions, out, 1, 0);
    EXPECT_EQ(out[0], 15.0f);

    // A quadratic through samples of x squared reproduces the function, so 2.5 gives 6.25.
    // Position 0.5 tests the start of the table, where no sample exists before index 0.
    const double squares[] = { 0, 1, 4, 9, 16 };
    const double at[] = { 2.5, 0.5 };
    double quadratic[2];
    vQVR_vInterp(squares, at, quadratic, 2, 1);
    EXPECT_DOUBLE_EQ(quadratic[0], 6.25);
    EXPECT_DOUBLE_EQ(quadratic[1], 0.25);

    try
    {
        vQVR_vInterp(table, positions, out, 1, 2);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "vQVR_vInterp: Unsupported Type");
    }
    EXPECT_EQ(out[0], 15.0f) << "refused before touching out";

    vQVR_pause();
}
} // namespace
