// The AVX back-ends' own expectations, on QVRAVX and QVRAVXFMA each: the operations whose
// values the shared suites leave to this suite (QVRAVXShapes.h) against the oracle of
// QVRAVXOracle.h, split into blocks and tails where these classes split them and rounded or
// fused as each class does; and the worked examples of the back-ends' definitions as fixed values.
// Every other operation runs on both classes in the shared suites of tests/vector.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../ElementwiseDriver.h"
#include "QVRAVXOracle.h"
#include "QVRAVXShapes.h"
#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"

namespace
{
using namespace qvr_oracle;
namespace avxo = qvr_avx_oracle;

template <typename T> constexpr T kNaN = std::numeric_limits<T>::quiet_NaN();
template <typename T> constexpr T kInf = std::numeric_limits<T>::infinity();

/** One of the two classes: made with GetSIMDFor(7, fma), skipped where the processor lacks it. */
class QVRAVXKernels : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (QVRCPUDetect::instrset_detect() < 7 || (fused() && ! QVRCPUDetect::hasFMA3()))
            GTEST_SKIP() << "this processor cannot run " << (fused() ? "QVRAVXFMA" : "QVRAVX");
        object.reset(GetSIMDFor(7, fused()));
        ASSERT_STREQ(vQVR_backendName(object.get()), fused() ? "QVRAVXFMA" : "QVRAVX");
        exact = qvrAVXShape(fused());
        exact.ownOracle.clear(); // here every value is compared
    }

    const QVRSIMD& simd() const { return *object; }
    bool fused() const { return GetParam(); }
    const QVRKernelShape& shape() const { return exact; }
    template <typename T> uint32_t block(const char* op) const { return exact.block<T>(op); }

private:
    std::unique_ptr<QVRSIMD> object;
    QVRKernelShape exact;
};

INSTANTIATE_TEST_SUITE_P(Classes, QVRAVXKernels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "QVRAVXFMA" : "QVRAVX"); });

template <typename T> using Arrays = std::vector<T*>;
#define QVR_CALL(...) [=](const QVRSIMD& s, const Arrays<T>& in, const Arrays<T>& out, uint32_t n) { (void) in; __VA_ARGS__; }
#define QVR_EXPECT(...) [=](const T* x, bool block, T* y) { (void) block; (void) x; __VA_ARGS__; }

/** Table inputs that land below, inside and above a table under the scales used below, with
    NaN, infinities, signed zeros and exact integer positions. */
template <typename T> T lookupInput(uint32_t, uint32_t i, std::mt19937& gen)
{
    static const T specials[] = {kNaN<T>, T(0), T(-0.0), kInf<T>, -kInf<T>, T(1), T(2.5), T(-1), T(30)};
    if (i % 4 == 1) return specials[(i / 4) % 9];
    std::uniform_real_distribution<double> d(-8.0, 40.0);
    return static_cast<T>(d(gen));
}

/** Positions for vInterpQuad within its contract: below the table length minus one. */
template <typename T> T quadPosition(uint32_t, uint32_t i, std::mt19937& gen)
{
    if (i % 9 == 4) return kNaN<T>;
    if (i % 7 == 2) return static_cast<T>(i % 37);
    std::uniform_real_distribution<double> d(-1.5, 37.9);
    return static_cast<T>(d(gen));
}

template <typename T> T polyInput(uint32_t, uint32_t i, std::mt19937& gen)
{
    if (i % 13 == 6) return kNaN<T>;
    std::uniform_real_distribution<double> d(-1.3, 1.3);
    return static_cast<T>(d(gen));
}

/** Thresholds' inputs: zeros of both signs, NaN of both signs and infinities among values that
    cross the thresholds used below. */
template <typename T> T thresholdInput(uint32_t, uint32_t i, std::mt19937& gen)
{
    static const T specials[] = {T(0), T(-0.0), kNaN<T>, -kNaN<T>, kInf<T>, -kInf<T>, T(1), T(-1), T(0.5)};
    if (i % 3 == 0) return specials[(i / 3) % 9];
    std::uniform_real_distribution<double> d(-3.0, 3.0);
    return static_cast<T>(d(gen));
}

template <typename T> const std::vector<T>& interpolationTable()
{
    static const std::vector<T> table = [] {
        std::vector<T> t(40);
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<T>(std::sin(0.37 * double(i)) * 3.0 + 0.1 * double(i));
        return t;
    }();
    return table;
}

template <typename T> const std::vector<T>& lookupTable(uint32_t m)
{
    static std::map<uint32_t, std::vector<T>> tables;
    auto& t = tables[m];
    if (t.size() != m)
    {
        t.resize(m);
        for (uint32_t i = 0; i < m; ++i) t[i] = static_cast<T>(std::cos(0.21 * double(i)) * 5.0 - 0.3 * double(i));
    }
    return t;
}

/** The element-wise operations whose values only this suite checks, with each class's rounding. */
template <typename T> std::vector<QVRElementwiseCase<T>> ownCases(bool fused)
{
    std::vector<QVRElementwiseCase<T>> c;
    auto add = [&c](QVRElementwiseCase<T> e) { c.push_back(std::move(e)); };
    const bool F = fused;

    // Multiply-add family: one rounding where the FMA class fuses, the second product rounded first.
    add({"vMulAdd", 3, 1, 1, QVR_CALL(s.vMulAdd(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(y[0] = avxo::mulAdd(F, x[0], x[1], x[2])),
         {{{0, 0}}, {{0, 2}}}, {}, {}});
    add({"vMulSub", 3, 1, 1, QVR_CALL(s.vMulSub(in[0], in[1], in[2], out[0], n)), QVR_EXPECT(y[0] = avxo::mulAdd(F, x[0], x[1], avxo::flipSign(x[2]))),
         {{{0, 2}}}, {}, {}});
    add({"vMulMulAdd", 4, 1, 1, QVR_CALL(s.vMulMulAdd(in[0], in[1], in[2], in[3], out[0], n)),
         QVR_EXPECT(const T cd = x[2] * x[3]; y[0] = avxo::mulAdd(F, x[0], x[1], cd)), {{{0, 2}}, {{0, 3}}}, {}, {}});
    add({"vMulMulSub", 4, 1, 1, QVR_CALL(s.vMulMulSub(in[0], in[1], in[2], in[3], out[0], n)),
         QVR_EXPECT(const T cd = x[2] * x[3]; y[0] = avxo::mulAdd(F, x[0], x[1], avxo::flipSign(cd))), {{{0, 0}}}, {}, {}});
    add({"vsMulAdd", 2, 1, 1, QVR_CALL(s.vsMulAdd(in[0], T(0.3), in[1], out[0], n)), QVR_EXPECT(y[0] = avxo::mulAdd(F, x[0], T(0.3), x[1])),
         {{{0, 0}}, {{0, 1}}}, {}, {}});
    add({"vsMulsAdd", 1, 1, 1, QVR_CALL(s.vsMulsAdd(in[0], T(0.7), T(-1.1), out[0], n)),
         QVR_EXPECT(y[0] = avxo::mulAdd(F, x[0], T(0.7), T(-1.1))), {{{0, 0}}}, {}, {}});
    add({"vsMulsMulAdd", 2, 1, 1, QVR_CALL(s.vsMulsMulAdd(in[0], T(0.7), in[1], T(-1.3), out[0], n)),
         QVR_EXPECT(const T bs = x[1] * T(-1.3); y[0] = avxo::mulAdd(F, x[0], T(0.7), bs)), {{{0, 0}}, {{0, 1}}}, {}, {}});
    // The crossfade's block and tail formulas; the output may be any input (the engine fades into b).
    add({"vCrossfade", 3, 1, 1, QVR_CALL(s.vCrossfade(in[0], in[1], in[2], out[0], n)),
         QVR_EXPECT(y[0] = avxo::crossfade(F, x[0], x[1], x[2], block)), {{{0, 1}}, {{0, 0}}, {{0, 2}}}, {}, finiteValue<T>});
    add({"vCrossfade", 3, 1, 1, QVR_CALL(s.vCrossfade(in[0], in[1], in[2], out[0], n)),
         QVR_EXPECT(y[0] = avxo::crossfade(F, x[0], x[1], x[2], block)), {}, {}, {}});
    {
        const T* table = interpolationTable<T>().data();
        add({"vInterpQuad", 1, 1, 1, QVR_CALL(s.vInterpQuad(table, in[0], out[0], n)),
             QVR_EXPECT(y[0] = avxo::interpQuad(F, table, x[0], block)), {{{0, 0}}}, {}, quadPosition<T>});
    }
    {
        static const T coeffs[70] = {T(0.5), T(-1.25), T(2), T(0.75), T(-3), T(1.5), T(0.125), T(-0.5), T(4), T(1), T(0.25)};
        for (uint32_t m : {0u, 1u, 2u, 4u, 5u, 11u, 64u, 65u})
            add({"vPoly", 1, 1, 1, QVR_CALL(s.vPoly(in[0], coeffs, m, out[0], n)), QVR_EXPECT(y[0] = avxo::poly(F, x[0], coeffs, m)),
                 {{{0, 0}}}, {}, polyInput<T>});
    }
    // Table lookups: tables of 1, 2, 5 and 33 entries, positions below, inside and above them.
    for (uint32_t m : {1u, 2u, 5u, 33u})
    {
        const T* table = lookupTable<T>(m).data();
        const T a = T(m) / T(24), b = T(-0.25);
        add({"vTabi", 1, 1, 1, QVR_CALL(s.vTabi(in[0], a, b, table, m, out[0], n)), QVR_EXPECT(y[0] = avxo::tabi(F, x[0], a, b, table, m, block)),
             {{{0, 0}}}, {}, lookupInput<T>});
        if (m >= 2)
            add({"vTabiExtrp", 1, 1, 1, QVR_CALL(s.vTabiExtrp(in[0], a, b, table, m, out[0], n)),
                 QVR_EXPECT(y[0] = avxo::tabiExtrp(F, x[0], a, b, table, m, block)), {{{0, 0}}}, {}, lookupInput<T>});
    }
    // Thresholds with their own tail rules, also with negative, −0 and NaN thresholds.
    for (T t : {T(0.5), T(0), T(-0.0), T(-1), kNaN<T>})
        add({"vSignedThreshold", 1, 1, 1, QVR_CALL(s.vSignedThreshold(in[0], t, out[0], n)),
             QVR_EXPECT(y[0] = avxo::signedThreshold(x[0], t, block)), {{{0, 0}}}, {}, thresholdInput<T>});
    for (auto [t, k] : {std::pair<T, T>{T(0), T(1)}, {T(0.5), T(0)}, {T(-1), T(-2.5)}, {kNaN<T>, T(3)}})
        add({"vThreshSignedConst", 1, 1, 1, QVR_CALL(s.vThreshSignedConst(in[0], t, k, out[0], n)),
             QVR_EXPECT(y[0] = avxo::threshSignedConst(x[0], t, k, block)), {{{0, 0}}}, {}, thresholdInput<T>});
    for (bool flip : {false, true})
        add({"vSignSplit", 1, 2, 1, QVR_CALL(s.vSignSplit(in[0], out[0], out[1], n, flip)),
             QVR_EXPECT(avxo::signSplit(x[0], flip, block, y[0], y[1])), {{{1, 0}}}, {}, thresholdInput<T>});
    // Complex products and multiply-accumulates.
    add({"zvMul", 2, 1, 2,
         QVR_CALL(s.zvMul(reinterpret_cast<const QVRComplex<T>*>(in[0]), reinterpret_cast<const QVRComplex<T>*>(in[1]),
                          reinterpret_cast<QVRComplex<T>*>(out[0]), n)),
         QVR_EXPECT(avxo::cmul(F, x[0], x[1], x[2], x[3], y[0], y[1])), {{{0, 0}}, {{0, 1}}}, {}, {}});
    add({"zvMulSplit", 4, 2, 1,
         QVR_CALL(const QVRSplitComplex<T> a{in[0], in[1]}; const QVRSplitComplex<T> b{in[2], in[3]};
                  const QVRSplitComplex<T> o{out[0], out[1]}; s.zvMul(&a, &b, &o, n)),
         QVR_EXPECT(avxo::cmul(F, x[0], x[1], x[2], x[3], y[0], y[1])), {{{0, 0}, {1, 1}}, {{0, 2}, {1, 3}}}, {}, {}});
    add({"zvMulInPlace", 4, 2, 1,
         QVR_CALL(const QVRSplitComplex<T> a{out[0], out[1]}; const QVRSplitComplex<T> b{in[2], in[3]}; s.zvMul(&a, &b, n)),
         QVR_EXPECT(avxo::cmul(F, x[0], x[1], x[2], x[3], y[0], y[1])), {}, {{0, 0}, {1, 1}}, {}});
    add({"zvMulAdd", 3, 1, 2,
         QVR_CALL(s.zvMulAdd(reinterpret_cast<const QVRComplex<T>*>(in[0]), reinterpret_cast<const QVRComplex<T>*>(in[1]),
                             reinterpret_cast<QVRComplex<T>*>(out[0]), n)),
         QVR_EXPECT(T zr = x[4]; T zi = x[5]; avxo::cmulAddInterleaved(F, x[0], x[1], x[2], x[3], zr, zi, block); y[0] = zr; y[1] = zi),
         {}, {{0, 2}}, finiteValue<T>});
    add({"zvMulAddSplit", 6, 2, 1, QVR_CALL(s.zvMulAdd(in[0], in[1], in[2], in[3], out[0], out[1], n)),
         QVR_EXPECT(T zr = x[4]; T zi = x[5]; avxo::cmulAddSplit(F, x[0], x[1], x[2], x[3], zr, zi, block); y[0] = zr; y[1] = zi),
         {}, {{0, 4}, {1, 5}}, finiteValue<T>});
    add({"zvMulAdd2", 10, 4, 1,
         QVR_CALL(s.zvMulAdd2(in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1], out[2], out[3], n)),
         QVR_EXPECT(T dr = x[6]; T di = x[7]; T er = x[8]; T ei = x[9];
                    avxo::cmulAddSplit(F, x[0], x[1], x[4], x[5], dr, di, block); avxo::cmulAddSplit(F, x[2], x[3], x[4], x[5], er, ei, block);
                    y[0] = dr; y[1] = di; y[2] = er; y[3] = ei),
         {}, {{0, 6}, {1, 7}, {2, 8}, {3, 9}}, finiteValue<T>});
    return c;
}
#undef QVR_CALL
#undef QVR_EXPECT

template <typename T> void fillRandom(Buffer<T>& b, uint32_t seed) { b.set(randomValues<T>(b.size(), seed)); }

//==============================================================================
// Element-wise operations, reductions, filters and the biquad against the oracle

TEST_P(QVRAVXKernels, ElementwiseFloat)
{
    for (const auto& c : ownCases<float>(fused())) runElementwise(simd(), shape(), c);
}

TEST_P(QVRAVXKernels, ElementwiseDouble)
{
    for (const auto& c : ownCases<double>(fused())) runElementwise(simd(), shape(), c);
}

template <typename T> void checkReductions(const QVRSIMD& s, bool F, const QVRKernelShape& shape)
{
    constexpr uint32_t L = std::is_same_v<T, float> ? 8 : 4;
    const uint32_t dotK = std::is_same_v<T, float> ? 2 : 4;
    for (const char* op : {"sumSq", "dotProduct", "dotProduct2"})
        for (uint32_t n : countsFor(shape.block<T>(op)))
            for (uint32_t offset : {0u, 1u})
            {
                Buffer<T> a(n, offset), b(n, 0), c(n, offset);
                fillRandom(a, 11 + n);
                fillRandom(b, 23 + n);
                fillRandom(c, 37 + n);
                auto at = [](const Buffer<T>& x) { return [p = x.data()](uint32_t i) { return p[i]; }; };
                const std::string what = std::string(op) + " n=" + std::to_string(n) + " offset=" + std::to_string(offset);
                T r1 = T(-7), r2 = T(-7);
                if (std::string(op) == "sumSq")
                {
                    s.sumSq(a.data(), &r1, n);
                    const T e = avxo::productSum<T>(F, n, at(a), at(a), L, 4);
                    EXPECT_TRUE(sameValue(e, r1)) << what;
                    s.meanSq(a.data(), &r2, n); // the class's own (fused) sum of squares, divided
                    EXPECT_TRUE(sameValue(T(e / static_cast<T>(n)), r2)) << "meanSq " << what;
                }
                else if (std::string(op) == "dotProduct")
                {
                    s.dotProduct(a.data(), b.data(), &r1, n);
                    EXPECT_TRUE(sameValue(avxo::productSum<T>(F, n, at(a), at(b), L, dotK), r1)) << what;
                }
                else
                {
                    s.dotProduct2(a.data(), b.data(), c.data(), &r1, &r2, n);
                    EXPECT_TRUE(sameValue(avxo::productSum<T>(F, n, at(c), at(a), L, dotK), r1)) << what;
                    EXPECT_TRUE(sameValue(avxo::productSum<T>(F, n, at(c), at(b), L, dotK), r2)) << what;
                }
                EXPECT_TRUE(a.guardsIntact() && b.guardsIntact() && c.guardsIntact()) << what;
            }
}

TEST_P(QVRAVXKernels, ReductionsFloat) { checkReductions<float>(simd(), fused(), shape()); }
TEST_P(QVRAVXKernels, ReductionsDouble) { checkReductions<double>(simd(), fused(), shape()); }

template <typename T> void checkFilters(const QVRSIMD& s, bool F)
{
    constexpr uint32_t L = std::is_same_v<T, float> ? 8 : 4;
    for (uint32_t n : countsFor(L))
        for (uint32_t m : countsFor(L))
        {
            const std::string what = "n=" + std::to_string(n) + " m=" + std::to_string(m);
            Buffer<T> a(n + (m ? m - 1 : 0), 1), f(m, 0), out(n, 1);
            fillRandom(a, 3 + n);
            fillRandom(f, 5 + m);
            for (int sf : {1, -1})
            {
                const T* fp = sf == 1 ? f.data() : f.data() + (m ? m - 1 : 0);
                s.vConv(a.data(), 1, fp, sf, out.data(), 1, n, m);
                for (uint32_t k = 0; k < n; ++k)
                {
                    auto xAt = [&](uint32_t j) { return a[k + j]; };
                    auto hAt = [&](uint32_t j) { return fp[std::ptrdiff_t(j) * sf]; };
                    const T e = k < n - n % L ? avxo::blockDot<T>(F, m, L, xAt, hAt) : avxo::plainDot<T>(F, m, xAt, hAt);
                    ASSERT_TRUE(sameValue(e, out[k])) << "vConv sf=" << sf << " " << what << " output " << k;
                }
                EXPECT_TRUE(out.guardsIntact() && a.guardsIntact());
            }
            for (int32_t d : {1, 3})
            {
                const uint32_t len = n ? (n - 1) * uint32_t(d) + m : 0;
                Buffer<T> x1(len, 1), x2(len, 0), h(m, 1), y1(n, 0), y2(n, 1), single(n, 0);
                fillRandom(x1, 7 + n);
                fillRandom(x2, 9 + n);
                fillRandom(h, 13 + m);
                auto expected = [&](const Buffer<T>& x, uint32_t i) {
                    auto xAt = [&](uint32_t j) { return x.data()[size_t(i) * uint32_t(d) + j]; };
                    auto hAt = [&](uint32_t j) { return h[j]; };
                    return i < n - n % L ? avxo::blockDot<T>(F, m, L, xAt, hAt) : avxo::plainDot<T>(F, m, xAt, hAt);
                };
                s.vDownsample2(x1.data(), x2.data(), d, h.data(), m, y1.data(), y2.data(), n);
                for (uint32_t i = 0; i < n; ++i)
                {
                    ASSERT_TRUE(sameValue(expected(x1, i), y1[i])) << "vDownsample2 first " << what << " d=" << d << " output " << i;
                    ASSERT_TRUE(sameValue(expected(x2, i), y2[i])) << "vDownsample2 second " << what << " d=" << d << " output " << i;
                }
                // Each channel of the pair is bit for bit a vDownsample call on that channel.
                s.vDownsample(x1.data(), d, h.data(), m, single.data(), n);
                EXPECT_TRUE(sameArrays(y1.data(), single.data(), n)) << "vDownsample " << what;
                s.vDownsample(x2.data(), d, h.data(), m, single.data(), n);
                EXPECT_TRUE(sameArrays(y2.data(), single.data(), n)) << "vDownsample " << what;
                EXPECT_TRUE(y1.guardsIntact() && y2.guardsIntact() && single.guardsIntact());
            }
        }
}

TEST_P(QVRAVXKernels, FiltersFloat) { checkFilters<float>(simd(), fused()); }
TEST_P(QVRAVXKernels, FiltersDouble) { checkFilters<double>(simd(), fused()); }

template <typename T> void checkBiquad(const QVRSIMD& s, bool F)
{
    // Three sections; the a0 slots hold values that must never be read.
    const T coeff[18] = {T(0.2), T(0.4), T(0.2), T(99), T(-0.6), T(0.2),  T(0.9), T(-1.7), T(0.85), T(-5), T(-1.7), T(0.75),
                         T(1.1), T(0.3), T(-0.2), T(kNaN<T>), T(0.1), T(-0.3)};
    for (uint32_t sections : {1u, 3u})
        for (uint32_t n : {1u, 7u, 64u})
        {
            auto x = randomValues<T>(n, 17 + n);
            auto expected = x;
            T state[6] = {T(0.1), T(-0.2), T(0.05), T(0), T(0.3), T(-0.1)};
            T expectedState[6];
            std::copy(state, state + 6, expectedState);
            s.vBiquadProcess(x.data(), n, coeff, state, sections);
            avxo::biquad(F, expected.data(), n, coeff, expectedState, sections);
            EXPECT_TRUE(sameArrays(expected.data(), x.data(), n)) << "sections " << sections << " n " << n;
            EXPECT_TRUE(sameArrays(expectedState, state, 6)) << "state, sections " << sections << " n " << n;
        }
}

TEST_P(QVRAVXKernels, BiquadFloat) { checkBiquad<float>(simd(), fused()); }
TEST_P(QVRAVXKernels, BiquadDouble) { checkBiquad<double>(simd(), fused()); }

//==============================================================================
// Worked examples

TEST_P(QVRAVXKernels, FusedMultiplyAddKeepsTheProductsLowBits)
{
    // (1 + 2^-23)(1 − 2^-23) − 1 = −2^-46 exactly; rounding the product first gives 1 − 1 = 0.
    const float a[] = {1.0f + 0x1p-23f}, b[] = {1.0f - 0x1p-23f}, c[] = {-1.0f};
    float out = 1.0f;
    simd().vMulAdd(a, b, c, &out, 1);
    EXPECT_TRUE(sameValue(fused() ? -0x1p-46f : 0.0f, out));
}

TEST_P(QVRAVXKernels, IntegerMultiplyRoundsTheIntToFloatFirst)
{
    const int32_t a[] = {3, -3, 16777217, 1000000};
    const float b[] = {0.5f, 0.5f, 1.0f, 3000.0f};
    int32_t out[4];
    simd().vMul(a, b, out, 4);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], 16777216);
    EXPECT_EQ(out[3], INT32_MIN); // 3.0e9 is outside the int range
}

TEST_P(QVRAVXKernels, FractionOfNegativeZeroIsPositiveZero)
{
    std::vector<float> in(11, -0.0f), out(11, 1.0f);
    in[3] = -2.5f;
    simd().vFrac(in.data(), out.data(), 11); // 8 in the block, 3 in the tail
    for (uint32_t i = 0; i < 11; ++i)
        EXPECT_TRUE(sameValue(i == 3 ? -0.5f : 0.0f, out[i])) << "element " << i;
}

template <typename T> void checkBiquadExamples(const QVRSIMD& s)
{
    struct Case
    {
        const char* what;
        T coeff[6];
        std::vector<T> in, out;
    };
    const Case cases[] = {
        {"pass-through", {T(1), T(0), T(0), T(1), T(0), T(0)}, {T(0.25), T(-3), T(7.5), T(0)}, {T(0.25), T(-3), T(7.5), T(0)}},
        {"two-tap average", {T(0.5), T(0.5), T(0), T(1), T(0), T(0)}, {T(1), T(0), T(0)}, {T(0.5), T(0.5), T(0)}},
        {"one pole", {T(1), T(0), T(0), T(1), T(-0.5), T(0)}, {T(1), T(0), T(0), T(0)}, {T(1), T(0.5), T(0.25), T(0.125)}},
    };
    for (const Case& c : cases)
    {
        std::vector<T> x = c.in;
        T state[2] = {};
        s.vBiquadProcess(x.data(), uint32_t(x.size()), c.coeff, state, 1);
        EXPECT_EQ(x, c.out) << c.what;
        if (std::string(c.what) != "one pole")
        {
            EXPECT_TRUE(sameValue(T(0), state[0])) << c.what;
            EXPECT_TRUE(sameValue(T(0), state[1])) << c.what;
        }
    }
    // Nothing is touched with no samples or no sections.
    T data[3] = {T(1), T(2), T(3)}, state[2] = {T(4), T(5)};
    s.vBiquadProcess(data, 0, cases[2].coeff, state, 1);
    s.vBiquadProcess(data, 3, cases[2].coeff, state, 0);
    EXPECT_EQ(std::vector<T>(data, data + 3), (std::vector<T>{T(1), T(2), T(3)}));
    EXPECT_EQ(std::vector<T>(state, state + 2), (std::vector<T>{T(4), T(5)}));
    // Two calls carry the state over: they equal one call on both halves.
    const T coeff[12] = {T(0.2), T(0.4), T(0.2), T(1), T(-0.6), T(0.2), T(0.9), T(-1.7), T(0.85), T(1), T(-1.7), T(0.75)};
    auto whole = randomValues<T>(90, 99);
    auto split = whole;
    T s1[4] = {}, s2[4] = {};
    s.vBiquadProcess(whole.data(), 90, coeff, s1, 2);
    s.vBiquadProcess(split.data(), 37, coeff, s2, 2);
    s.vBiquadProcess(split.data() + 37, 53, coeff, s2, 2);
    EXPECT_TRUE(sameArrays(whole.data(), split.data(), 90));
    EXPECT_TRUE(sameArrays(s1, s2, 4));
}

TEST_P(QVRAVXKernels, BiquadExamples)
{
    checkBiquadExamples<float>(simd());
    checkBiquadExamples<double>(simd());
}

TEST_P(QVRAVXKernels, TriangleWaves)
{
    const float in[] = {0, 0.25f, 0.5f, 0.75f, 1.0f, 0, 0.25f, 0.5f, 0.75f, 1.0f};
    float out[10];
    simd().vTri(in, 1.0f, 1.0f, out, 10); // five in the block, five in the tail
    EXPECT_EQ(std::vector<float>(out, out + 10), (std::vector<float>{0, 0.5f, 1, 0.5f, 0, 0, 0.5f, 1, 0.5f, 0}));
    simd().vTri(in, 3.0f, 2.0f, out, 10); // period halved, peak 3
    EXPECT_EQ(std::vector<float>(out, out + 10), (std::vector<float>{0, 3, 0, 3, 0, 0, 3, 0, 3, 0}));
    // The largest float below one half: 1 through floor(x + 0.5) in a block, 0.99999994 through
    // rounding half away from zero in the tail.
    std::vector<float> nearHalf(9, 0.49999997f), tri(9);
    simd().vTriNorm(nearHalf.data(), tri.data(), 9);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(tri[i], 1.0f) << i;
    EXPECT_EQ(tri[8], 0.99999994f);
    const double norm[] = {-0.5, 0.5, 1.5, 2.0, 0.25};
    double normOut[5];
    simd().vTriNorm(norm, normOut, 5);
    EXPECT_EQ(std::vector<double>(normOut, normOut + 5), (std::vector<double>{1, 1, 1, 0, 0.5}));
}

TEST_P(QVRAVXKernels, CrossfadeAtFullGainRoundsThroughB)
{
    // g = 1 gives (a + b) − b in a block and b + (a − b) in the tail: both 0 for a = 1e-8, b = 1.
    std::vector<float> a(17, 1.0e-8f), b(17, 1.0f), g(17, 1.0f), out(17, 5.0f);
    simd().vCrossfade(a.data(), b.data(), g.data(), out.data(), 17);
    for (float v : out) EXPECT_TRUE(sameValue(0.0f, v));
    std::fill(g.begin(), g.end(), 0.0f);
    simd().vCrossfade(a.data(), b.data(), g.data(), b.data(), 17); // g = 0 keeps b, in place
    for (float v : b) EXPECT_EQ(v, 1.0f);
}

TEST_P(QVRAVXKernels, MidSide)
{
    double l[] = {3, 3, 3, 3, 3, 3, 3, 3, 3}, r[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    simd().vMidSide(l, r, l, r, 9, true); // in place, 8 in the block and one in the tail
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(l[i], 2.0);
        EXPECT_EQ(r[i], 1.0);
    }
    simd().vMidSide(l, r, r, l, 9, false); // outputs crossed over the inputs
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(r[i], 3.0);
        EXPECT_EQ(l[i], 1.0);
    }
}

template <typename T> void checkSquares(const QVRSIMD& s)
{
    // The parabola through three squares is the square itself, so integer and half positions
    // come out exact in the block formula and in the tail formula alike.
    const uint32_t L = std::is_same_v<T, float> ? 32 : 16;
    std::vector<T> table(12);
    for (size_t k = 0; k < table.size(); ++k) table[k] = T(k * k);
    std::vector<T> pos(L + 4);
    for (size_t i = 0; i < pos.size(); ++i) pos[i] = std::vector<T>{T(1.5), T(2.5), T(0), T(3), T(7.5), T(0.5)}[i % 6];
    std::vector<T> out(pos.size());
    s.vInterpQuad(table.data(), pos.data(), out.data(), uint32_t(pos.size()));
    for (size_t i = 0; i < pos.size(); ++i) EXPECT_EQ(out[i], pos[i] * pos[i]) << "position " << pos[i] << " at " << i;
    const T nan[] = {kNaN<T>};
    T o;
    s.vInterpQuad(table.data(), nan, &o, 1);
    EXPECT_TRUE(std::isnan(o));
}

TEST_P(QVRAVXKernels, QuadraticInterpolationOfSquares)
{
    checkSquares<float>(simd());
    checkSquares<double>(simd());
}

TEST_P(QVRAVXKernels, ReductionEdges)
{
    float f = 1, f2 = 1;
    simd().sumSq(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_TRUE(sameValue(0.0f, f));
    simd().meanSq(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_TRUE(std::isnan(f));
    simd().mean(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_TRUE(std::isnan(f));
    simd().dotProduct2(static_cast<const float*>(nullptr), nullptr, nullptr, &f, &f2, 0);
    EXPECT_TRUE(sameValue(0.0f, f) && sameValue(0.0f, f2));
    // A lone −0: the mean adds it onto +0.
    const float negZero[] = {-0.0f};
    simd().mean(negZero, &f, 1);
    EXPECT_TRUE(sameValue(0.0f, f));
    // mean of 9 floats: the ninth joins after the horizontal sum of the first block.
    const float odd[] = {1e8f, 1, -1e8f, 1, 0, 0, 0, 0, 3};
    simd().mean(odd, &f, 9);
    EXPECT_EQ(f, ((((1e8f + 1.0f) + (-1e8f + 1.0f)) + 0.0f) + 3.0f) / 9.0f);
    // Results may be stored into an input: they are written after the last read.
    std::vector<double> v = randomValues<double>(37, 4), w = randomValues<double>(37, 5);
    double expected;
    simd().dotProduct(v.data(), w.data(), &expected, 37);
    simd().dotProduct(v.data(), w.data(), &v[36], 37);
    EXPECT_TRUE(sameValue(expected, v[36]));
    // Both results of dotProduct2 in one place leave the second sum there.
    auto a = randomValues<double>(21, 6), b = randomValues<double>(21, 7), c = randomValues<double>(21, 8);
    double second, both;
    simd().dotProduct(b.data(), c.data(), &second, 21);
    simd().dotProduct2(a.data(), b.data(), c.data(), &both, &both, 21);
    EXPECT_TRUE(sameValue(second, both));
    // Opposite infinities in one sum give NaN.
    const double inf[] = {kInf<double>, -kInf<double>};
    double r;
    simd().sumSq(inf, &r, 2);
    EXPECT_EQ(r, kInf<double>);
    const double ones[] = {1, 1};
    simd().dotProduct(inf, ones, &r, 2);
    EXPECT_TRUE(std::isnan(r));
}

TEST_P(QVRAVXKernels, ThresholdEdges)
{
    // t = 0.5: −0.1 → −0.5, 0.7 stays, +0 → 0.5, −0 → −0.5 (in the block and in the tail).
    const float st[] = {-0.1f, 0.7f, 0.0f, -0.0f, -0.1f, 0.7f, 0.0f, -0.0f, -0.1f, 0.7f, 0.0f, -0.0f};
    float o[12];
    simd().vSignedThreshold(st, 0.5f, o, 12);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(sameValue(std::vector<float>{-0.5f, 0.7f, 0.5f, -0.5f}[size_t(i % 4)], o[i])) << i;
    // t = −1 on NaN inputs with a clear sign bit: −1 in the block, +1 in the tail.
    std::vector<float> nans(9, kNaN<float>), no(9);
    simd().vSignedThreshold(nans.data(), -1.0f, no.data(), 9);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(no[size_t(i)], -1.0f) << i;
    EXPECT_EQ(no[8], 1.0f);
    // vThreshSignedConst at x = t: −c in the 32 of the block, +c in the tail.
    std::vector<float> zeros(33, 0.0f), z(33);
    simd().vThreshSignedConst(zeros.data(), 0.0f, 1.0f, z.data(), 33);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(z[size_t(i)], -1.0f) << i;
    EXPECT_EQ(z[32], 1.0f);
    // vSignSplit of +∞: neg = ∞ − ∞ in a block, +0 in the tail; −2 and 3 alike in both.
    std::vector<double> x(18, kInf<double>), pos(18), neg(18);
    x[0] = x[16] = -2.0;
    x[1] = 3.0;
    simd().vSignSplit(x.data(), pos.data(), neg.data(), 18, true);
    EXPECT_TRUE(sameValue(0.0, pos[0]) && sameValue(2.0, neg[0]) && sameValue(0.0, pos[16]) && sameValue(2.0, neg[16]));
    EXPECT_TRUE(sameValue(3.0, pos[1]) && sameValue(0.0, neg[1]));
    for (int i = 2; i < 16; ++i) EXPECT_TRUE(std::isnan(neg[size_t(i)])) << i;
    EXPECT_TRUE(sameValue(kInf<double>, pos[17]) && sameValue(0.0, neg[17]));
    // vClip with the bounds crossed gives the upper bound everywhere.
    const float cl[] = {-5, 0, 5, kNaN<float>};
    simd().vClip(cl, 1.0f, -1.0f, o, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o[i], -1.0f);
}

TEST_P(QVRAVXKernels, ComplexBlockAndTailRoundDifferently)
{
    // ar = ai = br = bi = 1, zr = 2^-24: zr + (1 − 1) keeps 2^-24 in the vector part, (1 + 2^-24) − 1
    // loses it in the tail; in both classes. 13 values: 8 in the block, 5 in the tail.
    std::vector<float> one(13, 1.0f), zr(13, 0x1p-24f), zi(13, 0.0f);
    simd().zvMulAdd(one.data(), one.data(), one.data(), one.data(), zr.data(), zi.data(), 13);
    for (uint32_t i = 0; i < 13; ++i)
    {
        EXPECT_TRUE(sameValue(i < 8 ? 0x1p-24f : 0.0f, zr[i])) << i;
        EXPECT_EQ(zi[i], 2.0f) << i;
    }
    std::vector<double> dOne(13, 1.0), dzr(13, 0x1p-53), dzi(13, 0.0);
    simd().zvMulAdd(dOne.data(), dOne.data(), dOne.data(), dOne.data(), dzr.data(), dzi.data(), 13); // block of 8 doubles
    for (uint32_t i = 0; i < 13; ++i) EXPECT_TRUE(sameValue(i < 8 ? 0x1p-53 : 0.0, dzr[i])) << i;
    // The interleaved form: the product 1 − 1 = 0 is formed first in the vector part.
    std::vector<QVRComplex<float>> c1(13, {1.0f, 1.0f}), cz(13, {0x1p-24f, 0.0f});
    simd().zvMulAdd(c1.data(), c1.data(), cz.data(), 13);
    for (uint32_t i = 0; i < 13; ++i) EXPECT_TRUE(sameValue(i < 8 ? 0x1p-24f : 0.0f, cz[i].real)) << i;
    // zvMulAdd2 with the double block of 4: d from a and f, e from b and f.
    std::vector<double> o6(6, 1.0), dr(6, 0x1p-53), di(6, 0.0), er(6, 0x1p-53), ei(6, 0.0);
    simd().zvMulAdd2(o6.data(), o6.data(), o6.data(), o6.data(), o6.data(), o6.data(), dr.data(), di.data(), er.data(), ei.data(), 6);
    for (uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(sameValue(i < 4 ? 0x1p-53 : 0.0, dr[i])) << i;
        EXPECT_TRUE(sameValue(i < 4 ? 0x1p-53 : 0.0, er[i])) << i;
    }
    // No special handling of infinities: (∞ + 0i)·(0 + 0i) is NaN in both parts.
    const QVRComplex<double> inf[] = {{kInf<double>, 0}}, zero[] = {{0, 0}};
    QVRComplex<double> p[1];
    simd().zvMul(inf, zero, p, 1);
    EXPECT_TRUE(std::isnan(p[0].real) && std::isnan(p[0].imag));
}

TEST_P(QVRAVXKernels, ComplexToRealCopiesAnyLayout)
{
    // Long enough for the vector copy, and with the real output on the source (element loop).
    for (uint32_t n : {19u, 20u, 24u, 43u})
    {
        std::vector<float> z(2 * n), re(n), im(n);
        for (uint32_t i = 0; i < 2 * n; ++i) z[i] = float(i) + 0.5f;
        simd().vComplexToReal(z.data(), re.data(), im.data(), n);
        for (uint32_t i = 0; i < n; ++i) ASSERT_TRUE(re[i] == z[2 * i] && im[i] == z[2 * i + 1]) << "n " << n << " element " << i;
        std::vector<QVRComplex<double>> zc(n);
        for (uint32_t i = 0; i < n; ++i) zc[i] = {double(i), -double(i)};
        std::vector<double> dre(n), dim(n);
        simd().vComplexToReal(zc.data(), dre.data(), dim.data(), n);
        for (uint32_t i = 0; i < n; ++i) ASSERT_TRUE(dre[i] == double(i) && dim[i] == -double(i));
        simd().vComplexToReal(z.data(), z.data(), im.data(), n); // real parts packed at the front
        for (uint32_t i = 0; i < n; ++i) ASSERT_TRUE(z[i] == float(2 * i) + 0.5f && im[i] == float(2 * i + 1) + 0.5f);
    }
}

TEST_P(QVRAVXKernels, ConvolutionReadsTheFilterBackwards)
{
    // With stride −1 and the filter pointer on its last value the result is the correlation
    // with the filter reversed, bit for bit, at every count around the blocks.
    for (uint32_t n : {3u, 8u, 21u})
        for (uint32_t m : {3u, 8u, 13u})
        {
            auto a = randomValues<double>(n + m - 1, 40 + n), f = randomValues<double>(m, 41 + m);
            std::vector<double> reversed(f.rbegin(), f.rend()), backwards(n), forwards(n);
            simd().vConv(a.data(), 1, f.data() + m - 1, -1, backwards.data(), 1, n, m);
            simd().vConv(a.data(), 1, reversed.data(), 1, forwards.data(), 1, n, m);
            EXPECT_TRUE(sameArrays(forwards.data(), backwards.data(), n)) << "n " << n << " m " << m;
        }
    // No taps: every output is +0.
    std::vector<float> a(20, 1.0f), out(12, 7.0f);
    simd().vConv(a.data(), 1, a.data(), 1, out.data(), 1, 12, 0);
    for (float v : out) EXPECT_TRUE(sameValue(0.0f, v));
}

TEST_P(QVRAVXKernels, ConvolutionHonoursEveryStride)
{
    // Mended: a signal stride of 2 reads every other signal value, an output stride of 3 writes
    // every third output and a filter stride of 2 every other filter value, exactly as the
    // strided definition c[i·so] = Σ a[(i+j)·sa]·f[j·sf] says; before, they were ignored.
    const bool F = fused();
    struct Strides
    {
        int32_t sa, sf, so;
    };
    for (Strides st : {Strides{2, 1, 1}, Strides{1, 1, 3}, Strides{1, 2, 1}, Strides{3, -2, 2}})
    {
        const uint32_t n = 11, m = 6;
        auto a = randomValues<float>((n + m) * 3, 50), f = randomValues<float>(m * 2 + 1, 51);
        const float* fp = st.sf < 0 ? f.data() + 2 * (m - 1) : f.data();
        std::vector<float> out(n * 3, kNaN<float>);
        simd().vConv(a.data(), st.sa, fp, st.sf, out.data(), st.so, n, m);
        for (uint32_t i = 0; i < n; ++i)
        {
            auto xAt = [&](uint32_t j) { return a[(i + j) * uint32_t(st.sa)]; };
            auto hAt = [&](uint32_t j) { return fp[std::ptrdiff_t(j) * st.sf]; };
            EXPECT_TRUE(sameValue(avxo::plainDot<float>(F, m, xAt, hAt), out[i * uint32_t(st.so)]))
                << "strides " << st.sa << "/" << st.sf << "/" << st.so << " output " << i;
        }
        for (uint32_t k = 0; k < out.size(); ++k)
        {
            const bool output = k % uint32_t(st.so) == 0 && k / uint32_t(st.so) < n;
            EXPECT_TRUE(output || std::isnan(out[k])) << "wrote between outputs at " << k;
        }
    }
}

TEST_P(QVRAVXKernels, DownsampleByOneWithOneTapCopies)
{
    std::vector<float> x = randomValues<float>(19, 60), y(19);
    x[2] = -0.0f;
    x[12] = -0.0f;
    const float h[] = {1.0f};
    simd().vDownsample(x.data(), 1, h, 1, y.data(), 19);
    for (uint32_t i = 0; i < 19; ++i) EXPECT_TRUE(sameValue(x[i] == 0 ? 0.0f : x[i], y[i])) << i; // −0 becomes +0
    std::vector<double> x1(30, 1.0), x2(30, 2.0), y1(9, 5.0), y2(9, 5.0);
    simd().vDownsample2(x1.data(), x2.data(), 3, nullptr, 0, y1.data(), y2.data(), 9); // no taps: zeros
    for (uint32_t i = 0; i < 9; ++i) EXPECT_TRUE(sameValue(0.0, y1[i]) && sameValue(0.0, y2[i]));
}

TEST_P(QVRAVXKernels, PolynomialExamples)
{
    // Not Horner: x² overflows to infinity and infinity times the zero coefficient is NaN.
    const float cf[] = {0, 0, 0, 1};
    std::vector<float> x(11, 1e20f), y(11);
    simd().vPoly(x.data(), cf, 4, y.data(), 11);
    for (float v : y) EXPECT_TRUE(std::isnan(v));
    // One coefficient: every output is cf[0], also where x is NaN.
    std::vector<double> xn(9, kNaN<double>), yn(9);
    const double c1[] = {2.5};
    simd().vPoly(xn.data(), c1, 1, yn.data(), 9);
    for (double v : yn) EXPECT_EQ(v, 2.5);
    // In place, and an element gives the same value in a block, in the tail and alone.
    const double c4[] = {0.3, -1.7, 2.25, 0.125};
    auto v = randomValues<double>(7, 61);
    std::vector<double> blocked(v), alone(7);
    simd().vPoly(blocked.data(), c4, 4, blocked.data(), 7);
    for (uint32_t i = 0; i < 7; ++i) simd().vPoly(&v[i], c4, 4, &alone[i], 1);
    EXPECT_TRUE(sameArrays(alone.data(), blocked.data(), 7));
    // Mended: no coefficients writes zeros; more than 64 runs the same sequence element by element.
    std::vector<float> z(9, 3.0f);
    simd().vPoly(x.data(), cf, 0, z.data(), 9);
    for (float e : z) EXPECT_TRUE(sameValue(0.0f, e));
    std::vector<double> many(80, 0.01), big = randomValues<double>(9, 62), out(9);
    many[79] = 1.5;
    simd().vPoly(big.data(), many.data(), 80, out.data(), 9);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_TRUE(sameValue(avxo::poly(fused(), big[i], many.data(), 80), out[i])) << i;
}

TEST_P(QVRAVXKernels, TableLookupExamples)
{
    // Linear continuation of the end segments: t = {0, 1, 4}, a = 1, b = 0.
    const float t[] = {0, 1, 4};
    const float x[] = {-1, 0.5f, 3};
    float y[3];
    simd().vTabiExtrp(x, 1.0f, 0.0f, t, 3, y, 3);
    EXPECT_EQ(std::vector<float>(y, y + 3), (std::vector<float>{-1, 0.5f, 7}));
    // A NaN position: t[0] in a block, t[M − 1] in the tail for vTabi; NaN in both for vTabiExtrp.
    std::vector<double> nans(17, kNaN<double>), out(17);
    const double dt[] = {10, 20, 40};
    simd().vTabi(nans.data(), 1.0, 0.0, dt, 3, out.data(), 17);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[size_t(i)], 10.0) << i;
    EXPECT_EQ(out[16], 40.0);
    simd().vTabiExtrp(nans.data(), 1.0, 0.0, dt, 3, out.data(), 17);
    for (double v : out) EXPECT_TRUE(std::isnan(v));
    // One entry: every position gives it.
    const double one[] = {42};
    const double anywhere[] = {-3, 0, 0.5, 9, kNaN<double>};
    double o[5];
    simd().vTabi(anywhere, 2.0, 1.0, one, 1, o, 5);
    for (double v : o) EXPECT_EQ(v, 42.0);
}

/** The engine's two lookups, in place: scale 255.75 and offset 1023 on 2047 entries (inputs −4 to
    4 span the table), scale 127.9375 and offset 2047 on 4095 (−16 to 16). The table sits at the
    end of a guarded buffer, so a read past its last entry would show as a NaN. */
TEST_P(QVRAVXKernels, TheEnginesTableLookups)
{
    struct Lookup
    {
        double scale, offset;
        uint32_t m;
        double range;
    };
    for (Lookup l : {Lookup{255.75, 1023, 2047, 4}, Lookup{127.9375, 2047, 4095, 16}})
    {
        Buffer<double> table(l.m, 0);
        for (uint32_t k = 0; k < l.m; ++k) table[k] = std::tanh((double(k) - double(l.m / 2)) / 300.0);
        const uint32_t n = 77;
        std::vector<double> x(n);
        for (uint32_t i = 0; i < n; ++i) x[i] = -1.25 * l.range + 2.5 * l.range * double(i) / double(n - 1);
        x[5] = l.range;   // exactly the last entry
        x[6] = -l.range;  // exactly the first
        x[70] = l.range;  // the last entry in the tail
        std::vector<double> y = x;
        simd().vTabi(y.data(), l.scale, l.offset, table.data(), l.m, y.data(), n);
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_TRUE(sameValue(avxo::tabi(fused(), x[i], l.scale, l.offset, table.data(), l.m, i < n - n % 16), y[i]))
                << "m " << l.m << " element " << i;
        EXPECT_EQ(y[5], table[l.m - 1]);
        EXPECT_EQ(y[6], table[0]);
        EXPECT_EQ(y[70], table[l.m - 1]);
        EXPECT_TRUE(table.guardsIntact());
    }
}

//==============================================================================
// The two classes against each other

/** Every operation without a multiply-add to fuse gives the same bits in both classes. */
template <typename T> void checkUnfusedIdentical(const QVRSIMD& avx, const QVRSIMD& fma)
{
    const uint32_t n = 77; // whole blocks and a tail for every block size
    std::mt19937 gen(5);
    auto fill = [&](std::vector<T>& v) {
        for (uint32_t i = 0; i < v.size(); ++i) v[i] = mixedValue<T>(0, i, gen);
    };
    std::vector<T> a(2 * n), b(2 * n), c(2 * n);
    fill(a);
    fill(b);
    fill(c);
    const QVRSplitComplex<T> sa{a.data(), a.data() + n}, sb{b.data(), b.data() + n};
    using Call = std::function<void(const QVRSIMD&, T*, T*)>;
    const std::vector<std::pair<const char*, Call>> calls = {
        {"svDiv", [&](const QVRSIMD& s, T* o, T*) { s.svDiv(T(3), a.data(), o, n); }},
        {"vAbs", [&](const QVRSIMD& s, T* o, T*) { s.vAbs(a.data(), o, n); }},
        {"vAdd", [&](const QVRSIMD& s, T* o, T*) { s.vAdd(a.data(), b.data(), o, n); }},
        {"vAddInPlace", [&](const QVRSIMD& s, T* o, T*) { std::copy(b.begin(), b.end(), o); s.vAdd(a.data(), o, n); }},
        {"vAddMul", [&](const QVRSIMD& s, T* o, T*) { s.vAddMul(a.data(), b.data(), c.data(), o, n); }},
        {"vComplexToReal", [&](const QVRSIMD& s, T* o, T* p) { s.vComplexToReal(a.data(), o, p, n); }},
        {"vCopySign", [&](const QVRSIMD& s, T* o, T*) { s.vCopySign(a.data(), b.data(), o, n); }},
        {"vDiv", [&](const QVRSIMD& s, T* o, T*) { s.vDiv(a.data(), b.data(), o, n); }},
        {"mean", [&](const QVRSIMD& s, T* o, T*) { s.mean(a.data(), o, n); }},
        {"vClip", [&](const QVRSIMD& s, T* o, T*) { s.vClip(a.data(), T(-1), T(2), o, n); }},
        {"vClr", [&](const QVRSIMD& s, T* o, T*) { s.vClr(o, n); }},
        {"vFill", [&](const QVRSIMD& s, T* o, T*) { s.vFill(o, T(-2.5), n); }},
        {"vFloor", [&](const QVRSIMD& s, T* o, T*) { s.vFloor(a.data(), o, n); }},
        {"vFrac", [&](const QVRSIMD& s, T* o, T*) { s.vFrac(a.data(), o, n); }},
        {"vMax", [&](const QVRSIMD& s, T* o, T*) { s.vMax(a.data(), b.data(), o, n); }},
        {"vMaxMag", [&](const QVRSIMD& s, T* o, T*) { s.vMaxMag(a.data(), b.data(), o, n); }},
        {"vMidSide", [&](const QVRSIMD& s, T* o, T* p) { s.vMidSide(a.data(), b.data(), o, p, n, true); }},
        {"vMul", [&](const QVRSIMD& s, T* o, T*) { s.vMul(a.data(), b.data(), o, n); }},
        {"vMulInPlace", [&](const QVRSIMD& s, T* o, T*) { std::copy(b.begin(), b.end(), o); s.vMul(a.data(), o, n); }},
        {"vMulMul", [&](const QVRSIMD& s, T* o, T*) { s.vMulMul(a.data(), b.data(), c.data(), o, n); }},
        {"vNeg", [&](const QVRSIMD& s, T* o, T*) { s.vNeg(a.data(), o, n); }},
        {"vRec", [&](const QVRSIMD& s, T* o, T*) { s.vRec(a.data(), o, n); }},
        {"vsDiv", [&](const QVRSIMD& s, T* o, T*) { s.vsDiv(a.data(), T(0.7), o, n); }},
        {"vSignSplit", [&](const QVRSIMD& s, T* o, T* p) { s.vSignSplit(a.data(), o, p, n, true); }},
        {"vSub", [&](const QVRSIMD& s, T* o, T*) { s.vSub(a.data(), b.data(), o, n); }},
        {"vsAdd", [&](const QVRSIMD& s, T* o, T*) { s.vsAdd(a.data(), T(1.5), o, n); }},
        {"vsMul", [&](const QVRSIMD& s, T* o, T*) { s.vsMul(a.data(), T(-0.3), o, n); }},
        {"vSubMul", [&](const QVRSIMD& s, T* o, T*) { s.vSubMul(a.data(), b.data(), c.data(), o, n); }},
        {"vSubsMul", [&](const QVRSIMD& s, T* o, T*) { s.vSubsMul(a.data(), b.data(), T(0.9), o, n); }},
        {"vSq", [&](const QVRSIMD& s, T* o, T*) { s.vSq(a.data(), o, n); }},
        {"vSqInPlace", [&](const QVRSIMD& s, T* o, T*) { std::copy(a.begin(), a.end(), o); s.vSq(o, n); }},
        {"vSwap", [&](const QVRSIMD& s, T* o, T* p) { std::copy(a.begin(), a.end(), o); std::copy(b.begin(), b.end(), p); s.vSwap(o, p, n); }},
        {"vThreshold", [&](const QVRSIMD& s, T* o, T*) { s.vThreshold(a.data(), T(0.25), o, n); }},
        {"vThreshSignedConst", [&](const QVRSIMD& s, T* o, T*) { s.vThreshSignedConst(a.data(), T(0), T(2), o, n); }},
        {"vSignedThreshold", [&](const QVRSIMD& s, T* o, T*) { s.vSignedThreshold(a.data(), T(-0.5), o, n); }},
        {"vTri", [&](const QVRSIMD& s, T* o, T*) { s.vTri(a.data(), T(1.5), T(0.3), o, n); }},
        {"vTriNorm", [&](const QVRSIMD& s, T* o, T*) { s.vTriNorm(a.data(), o, n); }},
        {"zvAdd", [&](const QVRSIMD& s, T* o, T* p) { s.zvAdd(sa.realp, sa.imagp, sb.realp, sb.imagp, o, p, n); }},
    };
    for (const auto& [name, call] : calls)
    {
        std::vector<T> o1(2 * n, T(0)), p1(2 * n, T(0)), o2(2 * n, T(0)), p2(2 * n, T(0));
        call(avx, o1.data(), p1.data());
        call(fma, o2.data(), p2.data());
        for (uint32_t i = 0; i < 2 * n; ++i)
        {
            ASSERT_EQ(bitsOf(o1[i]), bitsOf(o2[i])) << name << " element " << i;
            ASSERT_EQ(bitsOf(p1[i]), bitsOf(p2[i])) << name << " second output, element " << i;
        }
    }
    std::vector<int32_t> i1(n), i2(n), ia(n);
    for (uint32_t i = 0; i < n; ++i) ia[i] = int32_t(i * 2654435761u);
    avx.vMul(ia.data(), a.data(), i1.data(), n);
    fma.vMul(ia.data(), a.data(), i2.data(), n);
    EXPECT_EQ(i1, i2) << "vMul into int";
    avx.vSortIndex(a.data(), i1.data(), n, true);
    fma.vSortIndex(a.data(), i2.data(), n, true);
    EXPECT_EQ(i1, i2) << "vSortIndex";
}

TEST(QVRAVXClasses, UnfusedOperationsAreBitIdentical)
{
    if (QVRCPUDetect::instrset_detect() < 7 || ! QVRCPUDetect::hasFMA3()) GTEST_SKIP() << "needs AVX and FMA3";
    std::unique_ptr<QVRSIMD> avx(GetSIMDFor(7, false)), fma(GetSIMDFor(7, true));
    checkUnfusedIdentical<float>(*avx, *fma);
    checkUnfusedIdentical<double>(*avx, *fma);
}
} // namespace
