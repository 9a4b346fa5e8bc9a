// Worked examples with fixed expectations, on QVRAVX2FMA and QVRAVX512F: the values that show
// which step is fused, how block and tail differ, how the horizontal sums associate, and the
// edge cases of the selections, thresholds, tables and complex operations. Where a value depends
// on the position of the element (block or tail) or on the class, the example says which.

#include <cfenv>

#include "QVRAVX2Suite.h"

namespace
{
using namespace qvr_oracle;

class QVRAVX2Examples : public QVRAVX2Test
{
};
QVR_INSTANTIATE_AVX2_SUITE(QVRAVX2Examples);

template <typename T> constexpr T kNaN = std::numeric_limits<T>::quiet_NaN();
template <typename T> constexpr T kInf = std::numeric_limits<T>::infinity();

/** The MXCSR value on entry, restored on leaving, whatever a test sets. */
class CSRGuard
{
public:
    explicit CSRGuard(const QVRSIMD& s) : simd(s), saved(s.getCSR()) {}
    ~CSRGuard() { simd.setCSR(saved); }

private:
    const QVRSIMD& simd;
    int64_t saved;
};

//==============================================================================
// Element-wise arithmetic and compound multiply-add

TEST_P(QVRAVX2Examples, QuotientsAreTrueDivisions)
{
    // 5/3 rounds to the float one unit below 5 times the float nearest to 1/3.
    const float five[] = {5.0f};
    float q = 0;
    simd().vsDiv(five, 3.0f, &q, 1);
    EXPECT_EQ(bitsOf(q), 0x3fd55555u);
    EXPECT_EQ(bitsOf(5.0f * (1.0f / 3.0f)), 0x3fd55556u);

    const float zeros[] = {0.0f, -0.0f, kInf<float>, -kInf<float>};
    float r[4];
    simd().vRec(zeros, r, 4);
    EXPECT_EQ(r[0], kInf<float>);
    EXPECT_EQ(r[1], -kInf<float>);
    EXPECT_TRUE(sameValue(0.0f, r[2]));
    EXPECT_TRUE(sameValue(-0.0f, r[3]));
    simd().svDiv(-1.0f, zeros, r, 1);
    EXPECT_EQ(r[0], -kInf<float>);
}

TEST_P(QVRAVX2Examples, IntegerTimesFloatTruncatesAndSaturatesToIntMin)
{
    struct Case { int32_t a; double b; int32_t viaFloat; int32_t viaDouble; };
    const Case cases[] = {
        {16777217, 1.0, 16777216, 16777217}, // the integer is rounded on its way to float
        {5, 0.5, 2, 2},
        {-5, 0.5, -2, -2},                   // truncation toward zero
        {1000000, 3000.0, INT32_MIN, INT32_MIN}, // 3e9 is out of range
        {7, std::numeric_limits<double>::quiet_NaN(), INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        const float bf = static_cast<float>(c.b);
        int32_t out = 0;
        simd().vMul(&c.a, &bf, &out, 1);
        EXPECT_EQ(out, c.viaFloat) << c.a << " x " << c.b;
        simd().vMul(&c.a, &c.b, &out, 1);
        EXPECT_EQ(out, c.viaDouble) << c.a << " x " << c.b << " (double)";
    }
    const int32_t big[] = {INT32_MAX, 65536};
    int32_t o[2];
    simd().vsAdd(big, 1, o, 1);
    EXPECT_EQ(o[0], INT32_MIN);
    simd().vsMul(big + 1, 65536, o, 1);
    EXPECT_EQ(o[0], 0);
}

template <typename T> void crossfadeBlockAndTail(const QVRSIMD& s)
{
    // Elements 0 .. B-1 of n = 20 floats (10 doubles) lie in a block (B = 16 or 8), the rest in
    // the tail, on both classes.
    const uint32_t n = std::is_same_v<T, float> ? 20 : 10, B = std::is_same_v<T, float> ? 16 : 8;
    const T tenth = T(0.1);
    std::vector<T> a(n, tenth), b(n, tenth), g(n, T(0.5)), out(n);
    s.vCrossfade(a.data(), b.data(), g.data(), out.data(), n);
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(bitsOf(out[i]), bitsOf(tenth) + (i < B ? 1u : 0u)) << "element " << i;

    // 1 faded fully in over 2^24 (2^53): x + y is inexact, so the block loses x and the tail keeps it.
    const T big = std::is_same_v<T, float> ? T(16777216.0) : T(9007199254740992.0);
    std::fill(a.begin(), a.end(), T(1));
    std::fill(b.begin(), b.end(), big);
    std::fill(g.begin(), g.end(), T(1));
    s.vCrossfade(a.data(), b.data(), g.data(), out.data(), n);
    for (uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(out[i], i < B ? T(0) : T(1)) << "element " << i;

    // n = B: every element in the block; n = B - 1: every element in the tail.
    std::fill(a.begin(), a.end(), tenth);
    std::fill(b.begin(), b.end(), tenth);
    std::fill(g.begin(), g.end(), T(0.5));
    for (uint32_t count : {B, B - 1})
    {
        std::fill(out.begin(), out.end(), T(0));
        s.vCrossfade(a.data(), b.data(), g.data(), out.data(), count);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(bitsOf(out[i]), bitsOf(tenth) + (count == B ? 1u : 0u)) << "count " << count << " element " << i;
        EXPECT_EQ(out[count], T(0)) << "count " << count;
    }
}

TEST_P(QVRAVX2Examples, CrossfadeRoundsDifferentlyInBlockAndTail)
{
    crossfadeBlockAndTail<float>(simd());
    crossfadeBlockAndTail<double>(simd());
}

TEST_P(QVRAVX2Examples, CrossfadeEndsAndInfinities)
{
    // Position 3 and 19 of n = 20: one in a block, one in the tail.
    for (uint32_t i : {3u, 19u})
    {
        struct Case { float a, b, g; float expected; };
        const Case cases[] = {
            {5.5f, -0.0f, 0.0f, 0.0f},  // g = 0 gives b, a zero b as +0
            {5.5f, 2.25f, 0.0f, 2.25f},
            {kInf<float>, 1.0f, 0.0f, kNaN<float>},
            {1.0f, kInf<float>, 0.0f, kNaN<float>},
            {1.0f, kInf<float>, 0.5f, kNaN<float>},
            {1.0f, kInf<float>, 1.0f, kNaN<float>},
            {kInf<float>, 3.0f, 0.5f, kInf<float>},
        };
        for (const Case& c : cases)
        {
            std::vector<float> a(20, 0.25f), b(20, 0.75f), g(20, 0.5f), out(20);
            a[i] = c.a;
            b[i] = c.b;
            g[i] = c.g;
            simd().vCrossfade(a.data(), b.data(), g.data(), out.data(), 20);
            EXPECT_TRUE(sameValue(c.expected, out[i])) << "element " << i << " a " << c.a << " b " << c.b << " g " << c.g;
            // Written over either signal, the same value.
            simd().vCrossfade(a.data(), b.data(), g.data(), b.data(), 20);
            EXPECT_TRUE(sameValue(c.expected, b[i])) << "over b, element " << i;
        }
    }
}

template <typename T> void fusedProducts(const QVRSIMD& s)
{
    // e = 1 + 2^-12 (float) or 1 + 2^-27 (double): e*e - 1 = 2^-11 + 2^-24 exactly when fused,
    // 2^-11 when the product is rounded first.
    const bool isFloat = std::is_same_v<T, float>;
    const T e = isFloat ? T(1) + std::ldexp(T(1), -12) : T(1) + std::ldexp(T(1), -27);
    const T fused = isFloat ? std::ldexp(T(1), -11) + std::ldexp(T(1), -24) : std::ldexp(T(1), -26) + std::ldexp(T(1), -54);
    const T rounded = isFloat ? std::ldexp(T(1), -11) : std::ldexp(T(1), -26);
    const T one = T(1), minusOne = T(-1);
    // 9 elements: 8 (or 4 and 8) in blocks and the last in the tail; every element the same.
    const uint32_t n = 9;
    auto all = [n](T v) { return std::vector<T>(n, v); };
    auto expectAll = [n](const std::vector<T>& out, T expected, const char* what) {
        for (uint32_t i = 0; i < n; ++i) EXPECT_TRUE(sameValue(expected, out[i])) << what << " element " << i;
    };
    std::vector<T> out(n);
    const auto E = all(e), One = all(one), MinusOne = all(minusOne);
    s.vMulAdd(E.data(), E.data(), MinusOne.data(), out.data(), n);
    expectAll(out, fused, "vMulAdd");
    s.vMulSub(E.data(), E.data(), One.data(), out.data(), n);
    expectAll(out, fused, "vMulSub");
    s.vsMulAdd(E.data(), e, MinusOne.data(), out.data(), n);
    expectAll(out, fused, "vsMulAdd");
    s.vsMulsAdd(E.data(), e, minusOne, out.data(), n);
    expectAll(out, fused, "vsMulsAdd");
    // The first product is the fused one.
    s.vMulMulAdd(E.data(), E.data(), MinusOne.data(), One.data(), out.data(), n);
    expectAll(out, fused, "vMulMulAdd (e, e, -1, 1)");
    s.vMulMulAdd(MinusOne.data(), One.data(), E.data(), E.data(), out.data(), n);
    expectAll(out, rounded, "vMulMulAdd (-1, 1, e, e)");
    s.vMulMulSub(E.data(), E.data(), One.data(), One.data(), out.data(), n);
    expectAll(out, fused, "vMulMulSub (e, e, 1, 1)");
    s.vMulMulSub(One.data(), One.data(), E.data(), E.data(), out.data(), n);
    expectAll(out, -rounded, "vMulMulSub (1, 1, e, e)");
    s.vsMulsMulAdd(E.data(), e, MinusOne.data(), one, out.data(), n);
    expectAll(out, fused, "vsMulsMulAdd (e, e, -1, 1)");
    s.vsMulsMulAdd(MinusOne.data(), one, E.data(), e, out.data(), n);
    expectAll(out, rounded, "vsMulsMulAdd (-1, 1, e, e)");
}

TEST_P(QVRAVX2Examples, FusedStepsAreExactlyWhereDefined)
{
    fusedProducts<float>(simd());
    fusedProducts<double>(simd());

    // No fused step in the products of three and the sums times a factor.
    const float big[] = {std::ldexp(1.0f, 100)}, small[] = {std::ldexp(1.0f, -100)};
    float out = 0;
    simd().vMulMul(big, big, small, &out, 1);
    EXPECT_EQ(out, kInf<float>);
    const float one[] = {1.0f}, tiny[] = {std::ldexp(1.0f, -24)}, three[] = {3.0f};
    simd().vAddMul(one, tiny, three, &out, 1);
    EXPECT_EQ(out, 3.0f);
}

TEST_P(QVRAVX2Examples, FlushToZeroMeetsOnlyTheSeparatelyRoundedProduct)
{
    CSRGuard guard(simd());
    const float p63 = std::ldexp(1.0f, -63), p64 = std::ldexp(1.0f, -64);
    const float oneAndHalf = std::ldexp(1.5f, -126), minNormal = std::ldexp(1.0f, -126);
    const float a1[] = {p63}, b1[] = {p63}, c1[] = {p63}, d1[] = {p64};
    float out = 0;
    simd().setCSR(simd().getCSR() & ~int64_t(0x8040));
    simd().vMulMulAdd(a1, b1, c1, d1, &out, 1);
    EXPECT_EQ(out, oneAndHalf);
    simd().setCSR(simd().getCSR() | 0x8000); // FTZ alone
    simd().vMulMulAdd(a1, b1, c1, d1, &out, 1);
    EXPECT_EQ(out, minNormal); // the rounded product 2^-127 was flushed first
    simd().vMulMulAdd(a1, d1, c1, b1, &out, 1);
    EXPECT_EQ(out, oneAndHalf); // the fused product 2^-127 is never flushed by itself
}

//==============================================================================
// Reductions

TEST_P(QVRAVX2Examples, MeanShowsItsPairwiseHorizontalSumAndItsRunningTail)
{
    const float p24 = 16777216.0f;
    const float eight[] = {p24, 1, 1, 1, 0, 0, 0, 0};
    float out = 0;
    simd().mean(eight, &out, 8);
    EXPECT_EQ(out, 2097152.25f); // (2^24 + 1) + (1 + 1): the first pair rounds to 2^24

    const float abc[] = {1, 2, 3};
    simd().mean(abc, &out, 3);
    EXPECT_EQ(out, 2.0f);
    // The running sum is written to out before the next element is read: with out on the last
    // element, that element is read as the sum so far, 1 + 2 = 3, and the mean is (3 + 3)/3.
    float ab7[] = {1, 2, 7};
    simd().mean(ab7, &ab7[2], 3);
    EXPECT_EQ(ab7[2], 2.0f);
}

TEST_P(QVRAVX2Examples, TailsAreSummedApartAndAddedOnce)
{
    // n = B + 1: the block sums to H = 1, the last product is 2^-24 (1 + 2^-24 - 2^-47), which
    // rounds to 2^-24 on its own. The tail is fma(x, y, +0) + H = 1 + 2^-24, a tie that rounds
    // to 1; fma(x, y, H) would round up to 1 + 2^-23.
    const float x = 1.0f + std::ldexp(1.0f, -23), y = std::ldexp(1.0f, -24) - std::ldexp(1.0f, -48);
    const uint32_t B = shape().block<float>("dotProduct");
    std::vector<float> a(B + 1, 0.0f), b(B + 1, 0.0f);
    a[0] = b[0] = 1.0f;
    a[B] = x;
    b[B] = y;
    ASSERT_EQ(std::fma(x, y, 1.0f), 1.0f + std::ldexp(1.0f, -23));
    float out = 0, out2 = 0;
    simd().dotProduct(a.data(), b.data(), &out, B + 1);
    EXPECT_EQ(out, 1.0f);
    simd().dotProduct2(a.data(), b.data(), b.data(), &out, &out2, B + 1);
    EXPECT_EQ(out, 1.0f);
}

//==============================================================================
// Clipping, maxima, rounding, mid-side

TEST_P(QVRAVX2Examples, ClipTakesTheBoundOnNaNAndWhenTheBoundsAreReversed)
{
    const float a[] = {2.5f, -7.0f, 0.25f, kNaN<float>, -0.0f, 1.0f};
    float o[6];
    simd().vClip(a, -1.0f, 1.0f, o, 6);
    EXPECT_EQ(std::vector<float>(o, o + 4), (std::vector<float>{1.0f, -1.0f, 0.25f, -1.0f}));
    simd().vClip(a, 1.0f, -1.0f, o, 6); // reversed: t everywhere, NaN included
    for (float v : o) EXPECT_EQ(v, -1.0f);
    simd().vClip(a, -1.0f, kNaN<float>, o, 6);
    for (float v : o) EXPECT_TRUE(std::isnan(v));
    simd().vClip(a, kNaN<float>, 0.5f, o, 6);
    for (float v : o) EXPECT_EQ(v, 0.5f);
    simd().vClip(a + 4, 0.0f, 1.0f, o, 1); // equal to a bound: the bound's zero
    EXPECT_TRUE(sameValue(0.0f, o[0]));
}

TEST_P(QVRAVX2Examples, MaximaFollowTheInstructionOperandOrder)
{
    const float a[] = {-0.0f, 0.0f, kNaN<float>, 1.0f}, b[] = {0.0f, -0.0f, 1.0f, kNaN<float>};
    float o[4];
    simd().vMax(a, b, o, 4);
    EXPECT_TRUE(sameValue(0.0f, o[0]));
    EXPECT_TRUE(sameValue(-0.0f, o[1]));
    EXPECT_EQ(o[2], 1.0f);
    EXPECT_TRUE(std::isnan(o[3]));
    const double ma[] = {-3, -2, kNaN<double>, 1}, mb[] = {2, 2, -5, -kNaN<double>};
    double m[4];
    simd().vMaxMag(ma, mb, m, 4);
    EXPECT_EQ(m[0], 3.0);
    EXPECT_EQ(m[1], 2.0);
    EXPECT_EQ(m[2], 5.0);
    EXPECT_TRUE(std::isnan(m[3]));
    EXPECT_FALSE(std::signbit(m[3]));
}

TEST_P(QVRAVX2Examples, FloorAndFraction)
{
    const double x[] = {-0.5, -0.0, 2.0, -1.25, -3.0, kInf<double>, 3.75};
    double f[7], r[7];
    simd().vFloor(x, f, 7);
    EXPECT_EQ(f[0], -1.0);
    EXPECT_TRUE(sameValue(-0.0, f[1]));
    EXPECT_EQ(f[2], 2.0);
    simd().vFrac(x, r, 7);
    EXPECT_EQ(r[3], -0.25);
    EXPECT_TRUE(sameValue(0.0, r[4])); // -3 - (-3) = +0
    EXPECT_TRUE(std::isnan(r[5]));
    EXPECT_EQ(r[6], 0.75);
}

TEST_P(QVRAVX2Examples, MidSideForwardAndBack)
{
    // 40 pairs so that both the blocks and the tail of either class see (1, 3).
    std::vector<float> a(40, 1.0f), b(40, 3.0f), m(40), s(40);
    simd().vMidSide(a.data(), b.data(), m.data(), s.data(), 40, true);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(m[size_t(i)] == 2.0f && s[size_t(i)] == -1.0f) << i;
    simd().vMidSide(m.data(), s.data(), m.data(), s.data(), 40, false); // in place, back
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(m[size_t(i)] == 1.0f && s[size_t(i)] == 3.0f) << i;
    simd().vMidSide(a.data(), b.data(), m.data(), s.data(), 40, false);
    EXPECT_TRUE(m[39] == 4.0f && s[39] == -2.0f);
}

//==============================================================================
// Thresholds, sign split, triangle shaping

TEST_P(QVRAVX2Examples, ThresholdsSelectAndNeverCompute)
{
    const float t1[] = {0.5f, 1.0f, 2.0f, kNaN<float>};
    float o[6];
    simd().vThreshold(t1, 1.0f, o, 4);
    EXPECT_EQ(std::vector<float>(o, o + 4), (std::vector<float>{1, 1, 2, 1}));
    const float t0[] = {-0.0f, -1.0f};
    simd().vThreshold(t0, 0.0f, o, 2);
    EXPECT_TRUE(sameValue(-0.0f, o[0]));
    EXPECT_TRUE(sameValue(0.0f, o[1]));

    const float c[] = {0.0f, -0.0f, 0.1f, -0.1f};
    simd().vThreshSignedConst(c, 0.0f, 2.0f, o, 4);
    EXPECT_EQ(std::vector<float>(o, o + 4), (std::vector<float>{2, 2, 2, -2}));
    simd().vThreshSignedConst(c + 3, 0.0f, 0.0f, o, 1);
    EXPECT_TRUE(sameValue(-0.0f, o[0]));

    const float st[] = {0.2f, -0.2f, 0.0f, -0.0f, 3.0f, -kInf<float>};
    simd().vSignedThreshold(st, 0.5f, o, 6);
    EXPECT_EQ(std::vector<float>(o, o + 6), (std::vector<float>{0.5f, -0.5f, 0.5f, -0.5f, 3.0f, -kInf<float>}));
    EXPECT_TRUE(sameValue(-0.5f, o[3]));
    const float negNaN = fromBits<float>(0xffc00000u);
    simd().vSignedThreshold(&negNaN, 0.5f, o, 1);
    EXPECT_TRUE(sameValue(-0.5f, o[0]));
    simd().vSignedThreshold(st, -1.0f, o, 6); // a negative threshold leaves every number alone
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(sameValue(st[i], o[i])) << i;
}

TEST_P(QVRAVX2Examples, ThresholdsOwnNaNRulesInBlockAndTail)
{
    // A NaN element gets t in a block of vThreshSignedConst and -t in its tail (B = 32 floats).
    std::vector<float> a(33, 1.0f), o(33);
    a[0] = a[32] = kNaN<float>;
    simd().vThreshSignedConst(a.data(), 0.0f, 2.0f, o.data(), 33);
    EXPECT_EQ(o[0], 2.0f);
    EXPECT_EQ(o[32], -2.0f);
    // vSignedThreshold with a NaN threshold: the block's maximum returns the NaN threshold, the
    // tail's ignores it and keeps the element (B = 8 floats).
    std::vector<float> b(9, -3.0f), p(9);
    simd().vSignedThreshold(b.data(), kNaN<float>, p.data(), 9);
    EXPECT_TRUE(std::isnan(p[0]));
    EXPECT_EQ(p[8], -3.0f);
}

TEST_P(QVRAVX2Examples, SignSplit)
{
    const float a[] = {-2.0f, 3.0f, -0.0f, kInf<float>};
    for (bool negate : {false, true})
    {
        float pos[4], neg[4];
        simd().vSignSplit(a, pos, neg, 4, negate);
        EXPECT_TRUE(sameValue(0.0f, pos[0]) && pos[1] == 3.0f && sameValue(-0.0f, pos[2]) && pos[3] == kInf<float>);
        EXPECT_EQ(neg[0], negate ? 2.0f : -2.0f);
        for (int i = 1; i < 4; ++i) EXPECT_TRUE(sameValue(0.0f, neg[i])) << i;
    }
}

TEST_P(QVRAVX2Examples, TriangleWaves)
{
    const float belowHalf = std::nextafter(0.5f, 0.0f);
    // 9 values: the first 8 in a block (ties to even), the last in the tail (halves away).
    for (uint32_t at : {0u, 8u})
    {
        struct Case { float a, expected; };
        const Case norm[] = {{0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 0.5f}, {-0.5f, 1.0f}, {3.0f, 0.0f},
                             {belowHalf, 0.99999994f}, {12582913.0f, 0.0f}, {kInf<float>, kNaN<float>}};
        for (const Case& c : norm)
        {
            std::vector<float> x(9, 0.0f), o(9);
            x[at] = c.a;
            simd().vTriNorm(x.data(), o.data(), 9);
            EXPECT_TRUE(sameValue(c.expected, o[at])) << "vTriNorm " << c.a << " at " << at;
        }
        const Case tri[] = {{0.25f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.0f}, {-0.25f, 0.5f}, {1.75f, 0.5f}};
        for (const Case& c : tri)
        {
            std::vector<float> x(9, 0.0f), o(9);
            x[at] = c.a;
            simd().vTri(x.data(), 1.0f, 1.0f, o.data(), 9);
            EXPECT_TRUE(sameValue(c.expected, o[at])) << "vTri " << c.a << " at " << at;
        }
        std::vector<float> x(9, 0.0f), o(9);
        x[at] = 0.25f;
        simd().vTri(x.data(), 1.0f, 2.0f, o.data(), 9); // twice the frequency: the peak at 0.25
        EXPECT_EQ(o[at], 1.0f) << "at " << at;
    }
}

//==============================================================================
// Polynomial, biquad and sort

TEST_P(QVRAVX2Examples, PolynomialEdges)
{
    const float c[] = {2.0f, 3.0f, 0.0f}, nan[] = {kNaN<float>, kInf<float>, 0.0f};
    float o[3];
    simd().vPoly(nan, c, 1, o, 3); // m = 1: c[0], x never read
    for (float v : o) EXPECT_EQ(v, 2.0f);
    const float e = 1.0f + std::ldexp(1.0f, -12), ce[] = {e, -1.0f}, xe[] = {e};
    simd().vPoly(xe, ce, 2, o, 1); // m = 2: fma(x, c0, c1)
    EXPECT_EQ(o[0], std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
    const float zero[] = {0.0f};
    const float negZeroConst[] = {1.0f, -0.0f};
    simd().vPoly(zero, negZeroConst, 2, o, 1); // -0 + (+0 * 1) = +0
    EXPECT_TRUE(sameValue(0.0f, o[0]));
    const float huge[] = {1e20f}, zeroSquare[] = {0.0f, 1.0f, 1.0f};
    simd().vPoly(huge, zeroSquare, 3, o, 1); // 0 * inf: the overflowing power poisons the sum
    EXPECT_TRUE(std::isnan(o[0]));
    simd().vPoly(nan, c, 2, o, 1);
    EXPECT_TRUE(std::isnan(o[0]));
}

TEST_P(QVRAVX2Examples, SortIndex)
{
    const float v[] = {3, 1, 2};
    int32_t idx[3] = {9, 9, 9};
    simd().vSortIndex(v, idx, 3, true);
    EXPECT_EQ(std::vector<int32_t>(idx, idx + 3), (std::vector<int32_t>{1, 2, 0}));
    simd().vSortIndex(v, idx, 3, false);
    EXPECT_EQ(std::vector<int32_t>(idx, idx + 3), (std::vector<int32_t>{0, 2, 1}));
    idx[0] = 9;
    simd().vSortIndex(v, idx, 0, true);
    EXPECT_EQ(idx[0], 9);
    simd().vSortIndex(v, idx, 1, false);
    EXPECT_EQ(idx[0], 0);

    // NaN values sort last in either direction (a total order, so the sort stays defined), the
    // infinities to the ends of the numbers.
    std::vector<double> w(301);
    for (size_t i = 0; i < w.size(); ++i) w[i] = i % 3 == 0 ? kNaN<double> : double((i * 37) % 101) - 50.0;
    w[1] = -kInf<double>;
    w[2] = kInf<double>;
    for (bool ascending : {true, false})
    {
        std::vector<int32_t> order(w.size());
        simd().vSortIndex(w.data(), order.data(), uint32_t(w.size()), ascending);
        std::vector<int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], int32_t(i));
        for (size_t i = 0; i < 200; ++i) EXPECT_FALSE(std::isnan(w[size_t(order[i])])) << i;
        for (size_t i = 200; i < 301; ++i) EXPECT_TRUE(std::isnan(w[size_t(order[i])])) << i;
        for (size_t i = 1; i < 200; ++i)
            EXPECT_TRUE(ascending ? w[size_t(order[i - 1])] <= w[size_t(order[i])] : w[size_t(order[i - 1])] >= w[size_t(order[i])]);
        EXPECT_EQ(w[size_t(order[0])], ascending ? -kInf<double> : kInf<double>);
        EXPECT_EQ(w[size_t(order[199])], ascending ? kInf<double> : -kInf<double>);
    }
}

//==============================================================================
// Complex products and accumulations

template <typename T> void complexFusedParts(const QVRSIMD& s)
{
    const bool isFloat = std::is_same_v<T, float>;
    const T eps = isFloat ? std::ldexp(T(1), -12) : std::ldexp(T(1), -27);
    const T e = T(1) + eps;
    const T small = T(2) * eps + eps * eps; // 2^-11 + 2^-24, the exact e^2 - 1
    const T two = T(2) + T(2) * eps;
    // 17 values: blocks and a tail on every form of both classes.
    const uint32_t n = 17;
    struct Case { T ar, ai, br, bi, re, im; };
    const Case cases[] = {{e, 1, e, 1, small, two},    // the real part is the fused one
                          {e, -1, 1, e, two, small}};  // the imaginary part is the fused one
    for (const Case& c : cases)
    {
        std::vector<QVRComplex<T>> a(n, {c.ar, c.ai}), b(n, {c.br, c.bi}), o(n);
        s.zvMul(a.data(), b.data(), o.data(), n);
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_TRUE(sameValue(c.re, o[i].real) && sameValue(c.im, o[i].imag)) << "interleaved " << i;
        std::vector<T> ar(n, c.ar), ai(n, c.ai), br(n, c.br), bi(n, c.bi), orr(n), oi(n);
        const QVRSplitComplex<T> sa{ar.data(), ai.data()}, sb{br.data(), bi.data()}, so{orr.data(), oi.data()};
        s.zvMul(&sa, &sb, &so, n);
        for (uint32_t i = 0; i < n; ++i) EXPECT_TRUE(sameValue(c.re, orr[i]) && sameValue(c.im, oi[i])) << "split " << i;
        s.zvMul(&sa, &sb, n);
        for (uint32_t i = 0; i < n; ++i) EXPECT_TRUE(sameValue(c.re, ar[i]) && sameValue(c.im, ai[i])) << "in place " << i;
    }
    // No recovery of infinities: (inf + 0i)(1 + 0i) = (inf, NaN).
    std::vector<QVRComplex<T>> a(n, {kInf<T>, 0}), b(n, {1, 0}), o(n);
    s.zvMul(a.data(), b.data(), o.data(), n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_TRUE(o[i].real == kInf<T> && std::isnan(o[i].imag)) << i;
}

TEST_P(QVRAVX2Examples, ComplexProductsFuseOneCrossTerm)
{
    complexFusedParts<float>(simd());
    complexFusedParts<double>(simd());
}

/** One accumulation through all three forms: (real, imaginary) of the accumulator after adding
    x*y at element `at` of a call over n values. */
struct MaccResult { float interleaved[2], split[2], pair[2]; };
MaccResult accumulate(const QVRSIMD& s, uint32_t n, uint32_t at, float xr, float xi, float yr, float yi, float or_, float oi)
{
    std::vector<QVRComplex<float>> a(n, {0, 0}), b(n, {0, 0}), o(n, {0, 0});
    a[at] = {xr, xi};
    b[at] = {yr, yi};
    o[at] = {or_, oi};
    s.zvMulAdd(a.data(), b.data(), o.data(), n);
    std::vector<float> ar(n, 0), ai(n, 0), br(n, 0), bi(n, 0), cr(n, 0), ci(n, 0), dr(n, 0), di(n, 0);
    ar[at] = xr; ai[at] = xi; br[at] = yr; bi[at] = yi; cr[at] = or_; ci[at] = oi;
    s.zvMulAdd(ar.data(), ai.data(), br.data(), bi.data(), cr.data(), ci.data(), n);
    std::vector<float> er(n, 0), ei(n, 0);
    dr[at] = or_; di[at] = oi;
    s.zvMulAdd2(ar.data(), ai.data(), ar.data(), ai.data(), br.data(), bi.data(), dr.data(), di.data(), er.data(), ei.data(), n);
    return {{o[at].real, o[at].imag}, {cr[at], ci[at]}, {dr[at], di[at]}};
}

TEST_P(QVRAVX2Examples, MultiplyAccumulateStepsPerFormAndPosition)
{
    const float e = 1.0f + std::ldexp(1.0f, -12);
    const float p11 = std::ldexp(1.0f, -11), p23 = std::ldexp(1.0f, -23), p24 = std::ldexp(1.0f, -24), p30 = std::ldexp(1.0f, -30);
    // n = 16: element 3 lies in a block of every form on both classes; n = 7: in every tail.
    struct Case { float xr, xi, yr, yi, or_, oi; bool realPart; float interleavedBlock, splitBlock, tail, other; };
    const Case cases[] = {
        {e, 1, e, 1, p30, 0, true, p11 + p24 + p30, p11 + p24, p11 + p23, 2 + p11},
        {e, 1, e, 1, 0, 0, true, p11 + p24, p11 + p24, p11, 2 + p11},
        {1, e, e, -1, 0, p30, false, p11 + p30, p11 + p23, p11 + p30, 2 + p11},
    };
    for (const Case& c : cases)
    {
        const int part = c.realPart ? 0 : 1;
        const MaccResult block = accumulate(simd(), 16, 3, c.xr, c.xi, c.yr, c.yi, c.or_, c.oi);
        EXPECT_EQ(block.interleaved[part], c.interleavedBlock);
        EXPECT_EQ(block.split[part], c.splitBlock);
        EXPECT_EQ(block.pair[part], c.splitBlock);
        const MaccResult tail = accumulate(simd(), 7, 3, c.xr, c.xi, c.yr, c.yi, c.or_, c.oi);
        EXPECT_EQ(tail.interleaved[part], c.tail);
        EXPECT_EQ(tail.split[part], c.tail);
        EXPECT_EQ(tail.pair[part], c.tail);
        for (const MaccResult& r : {block, tail})
            for (const float* v : {r.interleaved, r.split, r.pair}) EXPECT_EQ(v[1 - part], c.other);
    }
    // Overflow: (2^64, 2^64)^2 has the exact real part 0, stored as -inf by every block and +inf
    // by every tail; the imaginary part is +inf everywhere.
    const float p64 = std::ldexp(1.0f, 64);
    const MaccResult block = accumulate(simd(), 16, 3, p64, p64, p64, p64, 0, 0);
    const MaccResult tail = accumulate(simd(), 7, 3, p64, p64, p64, p64, 0, 0);
    for (const float* v : {block.interleaved, block.split, block.pair}) EXPECT_TRUE(v[0] == -kInf<float> && v[1] == kInf<float>);
    for (const float* v : {tail.interleaved, tail.split, tail.pair}) EXPECT_TRUE(v[0] == kInf<float> && v[1] == kInf<float>);
    // (inf, 0)(1, 0) onto 0: (inf, NaN).
    const MaccResult inf = accumulate(simd(), 16, 3, kInf<float>, 0, 1, 0, 0, 0);
    EXPECT_TRUE(inf.split[0] == kInf<float> && std::isnan(inf.split[1]));
}

TEST_P(QVRAVX2Examples, SplitMultiplyAccumulateBlockDependsOnTheClass)
{
    // n = 9 floats: element 0 in a block on QVRAVX2FMA (B = 8), in the tail on QVRAVX512F (B = 16);
    // the interleaved form has element 0 in a block on both (B = 8).
    const float e = 1.0f + std::ldexp(1.0f, -12);
    const float p11 = std::ldexp(1.0f, -11), p23 = std::ldexp(1.0f, -23), p24 = std::ldexp(1.0f, -24), p30 = std::ldexp(1.0f, -30);
    const MaccResult r = accumulate(simd(), 9, 0, e, 1, e, 1, p30, 0);
    EXPECT_EQ(r.split[0], isAVX512() ? p11 + p23 : p11 + p24);
    EXPECT_EQ(r.pair[0], isAVX512() ? p11 + p23 : p11 + p24);
    EXPECT_EQ(r.interleaved[0], p11 + p24 + p30);
}

TEST_P(QVRAVX2Examples, ComplexToRealMovesBitsInOrder)
{
    // Signalling NaN and subnormal copied as they are, even with DAZ and FTZ set.
    CSRGuard guard(simd());
    simd().setDAZFTZ(true);
    const float sNaN = fromBits<float>(0x7fa00001u), sub = fromBits<float>(0x00000003u);
    const float z[] = {sNaN, sub, 1.0f, -0.0f};
    float re[2], im[2];
    simd().vComplexToReal(z, re, im, 2);
    EXPECT_EQ(bitsOf(re[0]), 0x7fa00001u);
    EXPECT_EQ(bitsOf(im[0]), 0x00000003u);
    EXPECT_TRUE(sameValue(-0.0f, im[1]));
    // Over its own input: the real parts end up in the first n values.
    float w[] = {1, 2, 3, 4, 5, 6};
    float wi[3];
    simd().vComplexToReal(w, w, wi, 3);
    EXPECT_EQ(std::vector<float>(w, w + 3), (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(std::vector<float>(wi, wi + 3), (std::vector<float>{2, 4, 6}));
}

//==============================================================================
// Table lookup, quadratic interpolation, convolution and downsampling

template <typename T> void tableExamples(const QVRSIMD& s)
{
    const T table[] = {0, 10, 20, 30};
    // Every source at element 1 (a block of 32 or more elements) and at element n - 1 (the tail).
    struct Case { T a, held, extrapolated; };
    const Case cases[] = {{T(1.25), T(12.5), T(12.5)}, {T(-1), T(0), T(-10)}, {T(3), T(30), T(30)},
                          {T(7), T(30), T(70)}, {T(5), T(30), T(50)}, {T(0), T(0), T(0)}};
    for (uint32_t n : {40u, 70u})
        for (uint32_t at : {1u, n - 1})
            for (const Case& c : cases)
            {
                std::vector<T> a(n, T(0)), o(n);
                a[at] = c.a;
                s.vTabi(a.data(), T(1), T(0), table, 4, o.data(), n);
                EXPECT_EQ(o[at], c.held) << "vTabi " << c.a << " n " << n << " at " << at;
                s.vTabiExtrp(a.data(), T(1), T(0), table, 4, o.data(), n);
                EXPECT_EQ(o[at], c.extrapolated) << "vTabiExtrp " << c.a << " n " << n << " at " << at;
                s.vTabi(a.data(), T(1), T(0), table, 4, a.data(), n); // in place
                EXPECT_EQ(a[at], c.held) << "vTabi in place";
            }
    // A table of one entry gives it everywhere.
    const T one[] = {T(42)};
    std::vector<T> a = {T(-3), T(0), T(0.5), T(9), kNaN<T>}, o(5);
    s.vTabi(a.data(), T(2), T(1), one, 1, o.data(), 5);
    for (T v : o) EXPECT_EQ(v, T(42));
}

TEST_P(QVRAVX2Examples, TableLookups)
{
    tableExamples<float>(simd());
    tableExamples<double>(simd());
    // A NaN position gives b[0] in the block loop and b[m - 1] in the tail: float count 40 puts
    // element 0 into a block and element 35 into the tail on both classes (B = 32).
    const float table[] = {0, 10, 20, 30};
    std::vector<float> a(40, 1.0f), o(40);
    a[0] = a[35] = kNaN<float>;
    simd().vTabi(a.data(), 1.0f, 0.0f, table, 4, o.data(), 40);
    EXPECT_EQ(o[0], 0.0f);
    EXPECT_EQ(o[35], 30.0f);
    // The extrapolating lookup turns NaN and, in the block, infinities into NaN.
    a[1] = kInf<float>;
    simd().vTabiExtrp(a.data(), 1.0f, 0.0f, table, 4, o.data(), 40);
    EXPECT_TRUE(std::isnan(o[0]) && std::isnan(o[1]) && std::isnan(o[35]));
    // Double, count 24: elements 16 to 23 in the tail on QVRAVX2FMA (B = 16), all 24 on QVRAVX512F
    // (B = 32); a NaN at 20 and 3 tells which.
    const double dt[] = {0, 10, 20, 30};
    std::vector<double> d(24, 1.0), od(24);
    d[3] = d[20] = kNaN<double>;
    simd().vTabi(d.data(), 1.0, 0.0, dt, 4, od.data(), 24);
    EXPECT_EQ(od[3], isAVX512() ? 30.0 : 0.0);
    EXPECT_EQ(od[20], 30.0);
}

TEST_P(QVRAVX2Examples, QuadraticInterpolation)
{
    const float sq[] = {0, 1, 4, 9, 16};
    struct Case { float x, expected; };
    const Case cases[] = {{2.5f, 6.25f}, {0.5f, 0.25f}, {1.0f, 1.0f}, {-1.0f, 1.0f}, {0.0f, 0.0f}, {3.0f, 9.0f}};
    for (uint32_t at : {1u, 39u}) // a block of 32 and the tail
        for (const Case& c : cases)
        {
            std::vector<float> x(40, 1.5f), o(40);
            x[at] = c.x;
            simd().vInterpQuad(sq, x.data(), o.data(), 40);
            EXPECT_EQ(o[at], c.expected) << c.x << " at " << at;
            x[at] = kNaN<float>;
            simd().vInterpQuad(sq, x.data(), x.data(), 40);
            EXPECT_TRUE(std::isnan(x[at]));
        }
}

TEST_P(QVRAVX2Examples, ConvolutionIsCorrelationWithTheReversedFilter)
{
    for (uint32_t m : {3u, 8u, 13u, 21u})
    {
        const uint32_t n = 19;
        auto a = randomValues<float>(n + m - 1, 3 + m), f = randomValues<float>(m, 5 + m);
        std::vector<float> reversed(f.rbegin(), f.rend()), conv(n), corr(n);
        simd().vConv(a.data(), 1, f.data() + (m - 1), -1, conv.data(), 1, n, m);
        simd().vConv(a.data(), 1, reversed.data(), 1, corr.data(), 1, n, m);
        EXPECT_TRUE(sameArrays(corr.data(), conv.data(), n)) << "m " << m;
    }
}

TEST_P(QVRAVX2Examples, DownsampleLanesAreObservable)
{
    // Taps all 1, inputs 2^24, 1, 1, 1, 0, 0, 0, 0 and seven more: output 0 is the 256-bit lane
    // tree ((2^24 + 1) + (1 + 1)) + 0 = 2^24 + 2 on QVRAVX2FMA, and on QVRAVX512F (m and n below
    // 16) the running sum from the left, which loses every 1.
    const std::vector<float> taps(8, 1.0f);
    std::vector<float> x = {16777216.0f, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<float> out(8);
    simd().vDownsample(x.data(), 1, taps.data(), 8, out.data(), 8);
    EXPECT_EQ(out[0], isAVX512() ? 16777216.0f : 16777218.0f);
    // m = 0: every output +0, in blocks and after them.
    std::vector<float> y(37, 5.0f);
    simd().vDownsample(x.data(), 2, taps.data(), 0, y.data(), 37);
    for (float v : y) EXPECT_TRUE(sameValue(0.0f, v));
    std::fill(y.begin(), y.end(), 5.0f);
    std::vector<float> y2(37, 5.0f);
    simd().vDownsample2(x.data(), x.data(), 2, taps.data(), 0, y.data(), y2.data(), 37);
    for (size_t i = 0; i < y.size(); ++i) EXPECT_TRUE(sameValue(0.0f, y[i]) && sameValue(0.0f, y2[i])) << i;
    std::fill(y.begin(), y.end(), 5.0f);
    simd().vConv(x.data(), 1, taps.data(), 1, y.data(), 1, 37, 0);
    for (float v : y) EXPECT_TRUE(sameValue(0.0f, v));
}
} // namespace
