// Element-wise vDSP routines against scalar oracles written from each routine's definition, in
// both precisions, with unit, mixed and negative strides and in place. The oracles evaluate the
// formula in the element type in the order it is written, so results must match exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "StridedVector.h"
#include "platform/accelerate/vDSP.h"

namespace
{
//==============================================================================
// Row types: the routine under test and its oracle, with arguments in the routine's own order.

template <typename T>
using UnaryFn = void (*)(const T*, vDSP_Stride, T*, vDSP_Stride, vDSP_Length) noexcept;
template <typename T>
using BinaryFn = void (*)(const T*, vDSP_Stride, const T*, vDSP_Stride, T*, vDSP_Stride, vDSP_Length) noexcept;
// The scalar comes by pointer and has no stride, so it sits between the input's stride and the
// output pointer.
template <typename T>
using VectorScalarFn = void (*)(const T*, vDSP_Stride, const T*, T*, vDSP_Stride, vDSP_Length) noexcept;
template <typename T>
using VectorTwoScalarsFn = void (*)(const T*, vDSP_Stride, const T*, const T*, T*, vDSP_Stride, vDSP_Length) noexcept;
template <typename T>
using TwoVectorsScalarFn = void (*)(const T*, vDSP_Stride, const T*, vDSP_Stride, const T*, T*, vDSP_Stride, vDSP_Length) noexcept;

// A row ties a routine to the function that predicts one element of its output. The pointer types
// include noexcept, which is part of the type since C++17, so a routine declared without it would
// not fit the table.
template <typename T>
struct UnaryCase
{
    const char* name;
    UnaryFn<T> run;
    T (*oracle)(T a);
};

template <typename T>
struct BinaryCase
{
    const char* name;
    BinaryFn<T> run;
    T (*oracle)(T first, T second); // the routine's first and second vector arguments
};

template <typename T>
struct VectorScalarCase
{
    const char* name;
    VectorScalarFn<T> run;
    // The oracle takes by value the scalar that the routine reads through a pointer.
    T (*oracle)(T a, T s);
};

template <typename T>
struct VectorTwoScalarsCase
{
    const char* name;
    VectorTwoScalarsFn<T> run;
    // s1 and s2 keep the order of the routine's two scalar pointers: scale and offset, low and
    // high, or threshold and constant.
    T (*oracle)(T a, T s1, T s2);
};

template <typename T>
struct TwoVectorsScalarCase
{
    const char* name;
    TwoVectorsScalarFn<T> run;
    T (*oracle)(T first, T second, T s);
};

//==============================================================================
// Oracles, from the definitions.

template <typename T> T negative(T a) { return -a; }
// Zero has its own branch because -0.0 < 0 is false: without it -0.0 would come back unchanged,
// and sameValue tells it from +0.
template <typename T> T absolute(T a) { return a < 0 ? -a : (a == 0 ? T(0) : a); }
// Truncation goes toward zero, so the fraction keeps the sign of its input: -2.25 gives -0.25,
// where floor would give 0.75.
template <typename T> T fractionalPart(T a) { return a - std::trunc(a); }

template <typename T> T sum(T a, T b) { return a + b; }
template <typename T> T product(T a, T b) { return a * b; }
template <typename T> T secondOverFirst(T divisor, T dividend) { return dividend / divisor; }
// On a tie, or when either value is NaN, the comparison fails and b is returned; smaller follows
// the same rule.
template <typename T> T larger(T a, T b) { return b < a ? a : b; }
template <typename T> T smaller(T a, T b) { return a < b ? a : b; }
// Returns the magnitude and drops the sign: 1 and -2.25 give 2.25.
template <typename T> T largerMagnitude(T a, T b) { return larger(absolute(a), absolute(b)); }
template <typename T> T distance(T a, T b) { return std::sqrt(a * a + b * b); }

template <typename T> T quotient(T a, T s) { return a / s; }
// A NaN fails a >= t and so becomes the threshold here, and zero in zeroBelow. A value equal to
// the threshold is kept by both.
template <typename T> T atLeast(T a, T t) { return a >= t ? a : t; }
template <typename T> T zeroBelow(T a, T t) { return a >= t ? a : T(0); }

template <typename T> T scaledPlusOffset(T a, T scale, T offset) { return a * scale + offset; }
// Needs low <= high. With the bounds -2.25 and 3 used below, 3.75 becomes 3 and -7.5 becomes
// -2.25.
template <typename T> T clipped(T a, T low, T high) { return std::min(std::max(a, low), high); }
template <typename T> T signedConstant(T a, T t, T c) { return a >= t ? c : -c; }

template <typename T> T sumTimes(T a, T b, T s) { return (a + b) * s; }
// A weight of 0 gives a, and a weight of 1 moves the full difference to b.
template <typename T> T fromFirstTowardSecond(T a, T b, T weight) { return a + weight * (b - a); }

//==============================================================================
// The tables, one per precision.

template <typename T> std::vector<UnaryCase<T>> unaryCases();
// The primary template has no definition, so adding a precision to the typed tests also needs a
// specialization of each table. The oracles are named without arguments: the row's pointer type
// selects their precision.
template <> std::vector<UnaryCase<float>> unaryCases()
{
    return { { "vneg", vDSP_vneg, negative }, { "vabs", vDSP_vabs, absolute }, { "vfrac", vDSP_vfrac, fractionalPart } };
}
template <> std::vector<UnaryCase<double>> unaryCases()
{
    return { { "vnegD", vDSP_vnegD, negative }, { "vabsD", vDSP_vabsD, absolute }, { "vfracD", vDSP_vfracD, fractionalPart } };
}

template <typename T> std::vector<BinaryCase<T>> binaryCases();
template <> std::vector<BinaryCase<float>> binaryCases()
{
    return { { "vadd", vDSP_vadd, sum },       { "vmul", vDSP_vmul, product },  { "vdiv", vDSP_vdiv, secondOverFirst },
             { "vmax", vDSP_vmax, larger },    { "vmin", vDSP_vmin, smaller },
             { "vmaxmg", vDSP_vmaxmg, largerMagnitude }, { "vdist", vDSP_vdist, distance } };
}
template <> std::vector<BinaryCase<double>> binaryCases()
{
    return { { "vaddD", vDSP_vaddD, sum },       { "vmulD", vDSP_vmulD, product },  { "vdivD", vDSP_vdivD, secondOverFirst },
             { "vmaxD", vDSP_vmaxD, larger },    { "vminD", vDSP_vminD, smaller },
             { "vmaxmgD", vDSP_vmaxmgD, largerMagnitude }, { "vdistD", vDSP_vdistD, distance } };
}

template <typename T> std::vector<VectorScalarCase<T>> vectorScalarCases();
template <> std::vector<VectorScalarCase<float>> vectorScalarCases()
{
    return { { "vsdiv", vDSP_vsdiv, quotient }, { "vthr", vDSP_vthr, atLeast }, { "vthres", vDSP_vthres, zeroBelow } };
}
template <> std::vector<VectorScalarCase<double>> vectorScalarCases()
{
    return { { "vsdivD", vDSP_vsdivD, quotient }, { "vthrD", vDSP_vthrD, atLeast }, { "vthresD", vDSP_vthresD, zeroBelow } };
}

template <typename T> std::vector<VectorTwoScalarsCase<T>> vectorTwoScalarsCases();
template <> std::vector<VectorTwoScalarsCase<float>> vectorTwoScalarsCases()
{
    return { { "vsmsa", vDSP_vsmsa, scaledPlusOffset }, { "vclip", vDSP_vclip, clipped }, { "vthrsc", vDSP_vthrsc, signedConstant } };
}
// vthrsc has a row in the float table alone, so the double run covers two routines here.
template <> std::vector<VectorTwoScalarsCase<double>> vectorTwoScalarsCases()
{
    return { { "vsmsaD", vDSP_vsmsaD, scaledPlusOffset }, { "vclipD", vDSP_vclipD, clipped } };
}

template <typename T> std::vector<TwoVectorsScalarCase<T>> twoVectorsScalarCases();
template <> std::vector<TwoVectorsScalarCase<float>> twoVectorsScalarCases()
{
    return { { "vasm", vDSP_vasm, sumTimes }, { "vintb", vDSP_vintb, fromFirstTowardSecond } };
}
template <> std::vector<TwoVectorsScalarCase<double>> twoVectorsScalarCases()
{
    return { { "vasmD", vDSP_vasmD, sumTimes }, { "vintbD", vDSP_vintbD, fromFirstTowardSecond } };
}

//==============================================================================

struct StridePattern
{
    // Unary and vector-scalar rows use first and out and ignore second.
    vDSP_Stride first, second, out;
};

// Unit strides take the vectorised path; the others the general one, backwards included.
const StridePattern stridePatterns[] = { { 1, 1, 1 }, { 2, -1, 3 }, { -3, 2, -1 } };

// Blocks of eight leave 37 - 4 x 8 = 5 elements for the tail. An output at stride 3 spans 36 x 3 +
// 1 = 109 slots.
constexpr size_t elementCount = 37; // not a multiple of any vector width

// Holds no state; it exists so that the suite can be instantiated per precision. GoogleTest lists
// the typed tests under vDSPElementwise/0 and /1, and the plain TESTs below under the bare name,
// which matters when filtering.
template <typename T>
class vDSPElementwise : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(vDSPElementwise, Precisions);

TYPED_TEST(vDSPElementwise, UnaryRoutinesMatchTheirDefinitions)
{
    using T = TypeParam;
    const auto a = testValues<T>(elementCount);
    for (const auto& row : unaryCases<T>())
        for (const auto& strides : stridePatterns)
        {
            SCOPED_TRACE(std::string(row.name) + " strides " + std::to_string(strides.first) + "," + std::to_string(strides.out));
            StridedVector<T> in(a, strides.first);
            // The output starts at 99 so that an element the routine skips fails its comparison;
            // gapsUntouched looks at the slots between elements alone.
            StridedVector<T> out(std::vector<T>(elementCount, T(99)), strides.out);
            row.run(in.origin(), in.step(), out.origin(), out.step(), elementCount);
            // The expected value comes from a, not from the strided copy, so a routine that wrote
            // over its input could not alter the expectation.
            for (size_t n = 0; n < elementCount; ++n)
                EXPECT_PRED2(sameValue<T>, out.at(n), row.oracle(a[n])) << "element " << n;
            // Has gaps to inspect just for the output stride 3; at 1 and -1 the elements fill the
            // storage.
            EXPECT_TRUE(out.gapsUntouched());
        }
}

TYPED_TEST(vDSPElementwise, BinaryRoutinesMatchTheirDefinitionsInTheirOwnArgumentOrder)
{
    using T = TypeParam;
    const auto a = testValues<T>(elementCount);
    // Dropping five values pairs a[0] = 0 with -2.25 and a[1] = -0.0 with 3.75. As vdiv divides by
    // the first vector, both quotients are minus infinity, which sameValue compares by value and
    // sign.
    auto b = testValues<T>(elementCount + 5);
    b.erase(b.begin(), b.begin() + 5); // a different pairing of the same values
    for (const auto& row : binaryCases<T>())
        for (const auto& strides : stridePatterns)
        {
            SCOPED_TRACE(row.name);
            StridedVector<T> first(a, strides.first);
            StridedVector<T> second(b, strides.second);
            StridedVector<T> out(std::vector<T>(elementCount, T(99)), strides.out);
            row.run(first.origin(), first.step(), second.origin(), second.step(), out.origin(), out.step(), elementCount);
            for (size_t n = 0; n < elementCount; ++n)
                EXPECT_PRED2(sameValue<T>, out.at(n), row.oracle(a[n], b[n])) << "element " << n;
            EXPECT_TRUE(out.gapsUntouched());
        }
}

TYPED_TEST(vDSPElementwise, ScalarOperandRoutinesMatchTheirDefinitions)
{
    using T = TypeParam;
    const auto a = testValues<T>(elementCount);
    // 0.5 is the divisor, the threshold, the factor and the blend weight in turn. It also occurs
    // in a, so the thresholds meet an equal element.
    const T s1 = T(0.5);
    // Scale, lower bound or threshold, depending on the row. It occurs in a as well, and lies
    // below s3 so that the clip range is valid.
    const T s2 = T(-2.25);
    const T s3 = T(3);
    auto b = testValues<T>(elementCount + 3);
    b.erase(b.begin(), b.begin() + 3);
    for (const auto& strides : stridePatterns)
    {
        // Both inputs serve the three row loops of a pattern, while each row gets a fresh output.
        StridedVector<T> in(a, strides.first);
        StridedVector<T> second(b, strides.second);
        for (const auto& row : vectorScalarCases<T>())
        {
            SCOPED_TRACE(row.name);
            StridedVector<T> out(std::vector<T>(elementCount, T(99)), strides.out);
            row.run(in.origin(), in.step(), &s1, out.origin(), out.step(), elementCount);
            for (size_t n = 0; n < elementCount; ++n)
                EXPECT_PRED2(sameValue<T>, out.at(n), row.oracle(a[n], s1)) << "element " << n;
        }
        for (const auto& row : vectorTwoScalarsCases<T>())
        {
            SCOPED_TRACE(row.name);
            StridedVector<T> out(std::vector<T>(elementCount, T(99)), strides.out);
            row.run(in.origin(), in.step(), &s2, &s3, out.origin(), out.step(), elementCount);
            for (size_t n = 0; n < elementCount; ++n)
                EXPECT_PRED2(sameValue<T>, out.at(n), row.oracle(a[n], s2, s3)) << "element " << n;
        }
        for (const auto& row : twoVectorsScalarCases<T>())
        {
            SCOPED_TRACE(row.name);
            StridedVector<T> out(std::vector<T>(elementCount, T(99)), strides.out);
            // At weight 0.5 vintb yields the midpoint, the same from either end; the 0.25 used for
            // vintbD further down tells the ends apart.
            row.run(in.origin(), in.step(), second.origin(), second.step(), &s1, out.origin(), out.step(), elementCount);
            for (size_t n = 0; n < elementCount; ++n)
                EXPECT_PRED2(sameValue<T>, out.at(n), row.oracle(a[n], b[n], s1)) << "element " << n;
        }
    }
}

// The output shares its memory with the second input, at unit stride. The routine must read an
// element before it overwrites it, in vector blocks too.
TYPED_TEST(vDSPElementwise, InPlaceCallsGiveTheOutOfPlaceResult)
{
    using T = TypeParam;
    const auto a = testValues<T>(elementCount);
    for (const auto& row : binaryCases<T>())
    {
        SCOPED_TRACE(row.name);
        // Copied anew for each row, since the call replaces the values; the oracle therefore reads
        // the originals from a.
        std::vector<T> inout = a;
        const std::vector<T> other(elementCount, T(1.5));
        row.run(other.data(), 1, inout.data(), 1, inout.data(), 1, elementCount);
        for (size_t n = 0; n < elementCount; ++n)
            EXPECT_PRED2(sameValue<T>, inout[n], row.oracle(T(1.5), a[n]));
    }
}

TEST(vDSPElementwise, SwappedArgumentOrdersAreThePlatforms)
{
    // vdiv takes the divisor first; vintb weights its second vector; vmsb subtracts its third.
    const float divisor[] = { 4.0f };
    const float dividend[] = { 1.0f };
    float quotientOut[1];
    // 1 / 4 = 0.25; with the arguments taken the other way round the result would be 4.
    vDSP_vdiv(divisor, 1, dividend, 1, quotientOut, 1, 1);
    EXPECT_EQ(quotientOut[0], 0.25f);

    const double from[] = { 10.0 };
    const double to[] = { 20.0 };
    const double weight = 0.25;
    double blended[1];
    // 10 + 0.25 x (20 - 10) = 12.5; weighting the first vector instead would give 17.5. These
    // values are exact in binary, so EXPECT_EQ fits.
    vDSP_vintbD(from, 1, to, 1, &weight, blended, 1, 1);
    EXPECT_EQ(blended[0], 12.5);

    const float a[] = { 2.0f };
    const float b[] = { 0.25f };
    float product[1];
    vDSP_vmsb(a, 1, b, 1, a, 1, product, 1, 1); // 2 * 0.25 - 2
    EXPECT_EQ(product[0], -1.5f);
}

TEST(vDSPElementwise, ThresholdsTreatTheThresholdAndNaNAsDocumented)
{
    // 0.25 is exact in float, so in[1] equals the threshold and tests the >= side.
    const float t = 0.25f;
    const float in[] = { 0.1f, 0.25f, 0.3f, -1.0f, std::numeric_limits<float>::quiet_NaN() };
    float kept[5];
    float zeroed[5];
    vDSP_vthr(in, 1, &t, kept, 1, 5);
    vDSP_vthres(in, 1, &t, zeroed, 1, 5);
    const float expectKept[] = { 0.25f, 0.25f, 0.3f, 0.25f, 0.25f };
    const float expectZeroed[] = { 0.0f, 0.25f, 0.3f, 0.0f, 0.0f };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(kept[i], expectKept[i]) << i;
        EXPECT_EQ(zeroed[i], expectZeroed[i]) << i;
    }
}

// The largest int plus 1 must give the smallest. Signed overflow is undefined in C++, so a plain
// int addition in the routine would not guarantee this.
TEST(vDSPElementwise, IntegerAddWrapsAround)
{
    const int a[] = { 1, std::numeric_limits<int>::max(), -5 };
    const int b[] = { 2, 1, -7 };
    int out[3];
    vDSP_vaddi(a, 1, b, 1, out, 1, 3);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], std::numeric_limits<int>::min());
    EXPECT_EQ(out[2], -12);
}

// With a count of zero the pointers are still valid, so a routine that handled one element before
// testing the count would show: vadd would store 2 and vneg -1 over the first 7.
TEST(vDSPElementwise, ZeroCountTouchesNothing)
{
    float out[2] = { 7.0f, 7.0f };
    const float in[2] = { 1.0f, 2.0f };
    vDSP_vadd(in, 1, in, 1, out, 1, 0);
    vDSP_vneg(in, 1, out, 1, 0);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[1], 7.0f);
}
} // namespace
