// Reductions, the tap-vector filters and the biquad cascade of QVRAVX2FMA and QVRAVX512F against
// the fused oracle, bit for bit: the accumulators, lanes and horizontal sums of each class, counts
// on every side of a block, aligned and offset arrays, and the relations between operations
// (meanSq is sumSq over n, dotProduct2 is two dotProducts, vDownsample2 is two vDownsamples).

#include "QVRAVX2FusedOracle.h"
#include "QVRAVX2Suite.h"

namespace
{
using namespace qvr_oracle;

// The checks are member templates because a TEST_P body cannot be one; the short tests at the end
// of the file pick float or double. Each check works out its counts, lanes and block limits from
// the class under test, so one body covers 256-bit and 512-bit kernels.
class QVRAVX2Sums : public QVRAVX2Test
{
protected:
    /** Outputs per block and taps per group of vDownsample and vDownsample2 (vConv is 256-bit on
        both classes). */
    template <typename T> uint32_t downsampleLanes() const { return (std::is_same_v<T, float> ? 8u : 4u) * (isAVX512() ? 2u : 1u); }
    template <typename T> uint32_t convLanes() const { return std::is_same_v<T, float> ? 8u : 4u; }

    template <typename T> void checkReductions();
    template <typename T> void checkFilters();
    template <typename T> void checkBiquad();
};
QVR_INSTANTIATE_AVX2_SUITE(QVRAVX2Sums);

// A fixed seed per array keeps the operands of one call different from each other, so a result
// built from the wrong operand does not match.
template <typename T> void fillRandom(Buffer<T>& b, uint32_t seed) { b.set(randomValues<T>(b.size(), seed)); }

// Runs each reduction over counts around its own block size and compares it with a sum the oracle
// builds from the same lanes and accumulators. The order of additions decides the last bits, so
// the comparison holds only while the shape table matches the kernels.
template <typename T> void QVRAVX2Sums::checkReductions()
{
    const QVRSIMD& s = simd();
    for (const char* op : {"mean", "sumSq", "dotProduct"})
    {
        // The shape differs per class and type: dotProduct in float has 8 lanes and 2 accumulators
        // on QVRAVX2FMA but 16 lanes and 2 accumulators on QVRAVX512F, so the counts tried differ
        // too.
        const QVRReductionShape& r = shape().reduction<T>(op);
        for (uint32_t n : countsFor(r.block()))
            for (uint32_t offset : {0u, 1u})
            {
                // c stays at offset 0 while a and b move, so at offset 1 the dot products read
                // operands of different alignment.
                Buffer<T> a(n, offset), b(n, offset), c(n, 0);
                fillRandom(a, 11 + n);
                fillRandom(b, 23 + n);
                fillRandom(c, 37 + n);
                const T *pa = a.data(), *pb = b.data(), *pc = c.data();
                const std::string what = std::string(op) + " n=" + std::to_string(n) + " offset=" + std::to_string(offset);
                // A sum of squares cannot be negative, so a -1 still in place after sumSq means
                // that no result was written.
                T out = T(-1), out2 = T(-1);
                if (std::string(op) == "mean")
                {
                    // Plain additions: the oracle's unfused blocked sum with the tail added one by one.
                    s.mean(pa, &out, n);
                    const T sum = blockedSum<T>(n, [pa](uint32_t i) { return pa[i]; }, r, Tail::addEach);
                    // The sum is divided by n in T. Multiplying by a rounded 1/n would round twice
                    // and could differ in the last bit.
                    EXPECT_TRUE(sameValue(T(sum / static_cast<T>(n)), out)) << what;
                }
                else if (std::string(op) == "sumSq")
                {
                    // Each pair holds the two factors of one product, which the oracle fuses into
                    // its accumulator instead of rounding it first.
                    const T expected = qvr_fused::fusedBlockedSum<T>(n, [pa](uint32_t i) { return std::pair{pa[i], pa[i]}; }, r);
                    s.sumSq(pa, &out, n);
                    EXPECT_TRUE(sameValue(expected, out)) << what;
                    s.meanSq(pa, &out2, n);
                    EXPECT_TRUE(sameValue(T(expected / static_cast<T>(n)), out2)) << "meanSq " << what;
                }
                else
                {
                    // Makes the index function for two arrays. It captures the pointers by value,
                    // so it stays valid after this lambda has returned.
                    auto pair = [](const T* x, const T* y) { return [x, y](uint32_t i) { return std::pair{x[i], y[i]}; }; };
                    const T ac = qvr_fused::fusedBlockedSum<T>(n, pair(pa, pc), r);
                    const T bc = qvr_fused::fusedBlockedSum<T>(n, pair(pb, pc), r);
                    s.dotProduct(pa, pc, &out, n);
                    EXPECT_TRUE(sameValue(ac, out)) << what;
                    s.dotProduct2(pa, pb, pc, &out, &out2, n);
                    EXPECT_TRUE(sameValue(ac, out)) << "dotProduct2 out1 " << what;
                    EXPECT_TRUE(sameValue(bc, out2)) << "dotProduct2 out2 " << what;
                }
                EXPECT_TRUE(a.guardsIntact() && b.guardsIntact() && c.guardsIntact()) << what;
            }
    }
}

// Recomputes every output on its own with tapOutput, which is told whether that output lies in a
// block or in the tail, since the two add their products in a different order. vDownsample2 is
// then held to the results of two single runs.
template <typename T> void QVRAVX2Sums::checkFilters()
{
    const QVRSIMD& s = simd();
    const uint32_t G = downsampleLanes<T>(), C = convLanes<T>();
    auto hsum = [](const T* v, uint32_t L) { return qvr_fused::laneSum(v, L); };
    // Both counts straddle the block sizes. For float on QVRAVX512F, G is 16 and C is 8, so n runs
    // through 0, 1, 15, 16, 17, 35 and m through 0, 1, 7, 8, 9, 19, 37.
    for (uint32_t n : {0u, 1u, G - 1, G, G + 1, 2 * G + 3})
        for (uint32_t m : {0u, 1u, C - 1, C, C + 1, G + 3, 2 * G + 5})
        {
            const std::string what = "n=" + std::to_string(n) + " m=" + std::to_string(m);
            // vConv: correlation (1), convolution (-1, f at the last value) and another stride (2).
            const uint32_t inputs = n + (m ? m - 1 : 0);
            // The last output reads a[n - 1 + m - 1], which is the last of the n + m - 1 inputs.
            // Stride 2 reads f up to index 2 * m - 2, so 2 * m + 1 values are enough.
            Buffer<T> a(inputs, 1), f(2 * m + 1, 0), out(n, 1);
            fillRandom(a, 3 + n);
            fillRandom(f, 5 + m);
            for (int sf : {1, -1, 2})
            {
                // For stride -1 the pointer starts at f[m - 1] and the last tap read is f[0]. With
                // m = 0 the unsigned m - 1 would wrap, hence the guard.
                const T* fp = sf == -1 ? f.data() + (m ? m - 1 : 0) : f.data();
                // The expected values step through a and out one by one, whatever the 7 and 9 say,
                // so this also pins down that those two arguments do not change the result.
                s.vConv(a.data(), 7, fp, sf, out.data(), 9, n, m);
                // Only strides 1 and -1 have a block loop. With n = 19 and C = 8 outputs 0 to 15
                // follow the block rule and 16 to 18 the tail rule; with stride 2 all of them
                // follow the tail rule.
                const uint32_t blocked = (sf == 1 || sf == -1) ? n - n % C : 0;
                for (uint32_t i = 0; i < n; ++i)
                {
                    // j is made signed before the multiplication; an unsigned j times -1 would
                    // wrap to a huge index.
                    auto pair = [&](uint32_t j) { return std::pair{a[i + j], fp[std::ptrdiff_t(j) * sf]}; };
                    const T e = qvr_fused::tapOutput<T>(m, pair, C, i < blocked, hsum);
                    ASSERT_TRUE(sameValue(e, out[i])) << "vConv sf=" << sf << " " << what << " output " << i;
                }
                EXPECT_TRUE(out.guardsIntact() && a.guardsIntact());
            }
            // vDownsample and vDownsample2 with steps 1, 3, 0 and -2 (the inputs run backwards).
            for (int32_t step : {1, 3, 0, -2})
            {
                // The distance between the first and the last window start. For n = 3 and step -2
                // it is 4: the run starts at x + 4 and output 2 reads from x + 0. Step 0 gives 0,
                // so all outputs read the same m inputs.
                const uint32_t span = n ? (n - 1) * uint32_t(std::abs(step)) : 0;
                Buffer<T> x1(span + m, 1), x2(span + m, 0), taps(m, 1), o1(n, 0), o2(n, 1);
                fillRandom(x1, 7 + n);
                fillRandom(x2, 9 + n);
                fillRandom(taps, 13 + m);
                const T* s1 = x1.data() + (step < 0 ? span : 0);
                const T* s2 = x2.data() + (step < 0 ? span : 0);
                auto expected = [&](const T* x, uint32_t i) {
                    auto pair = [&](uint32_t j) { return std::pair{x[std::ptrdiff_t(i) * step + j], taps[j]}; };
                    return qvr_fused::tapOutput<T>(m, pair, G, i < n - n % G, hsum);
                };
                s.vDownsample(s1, step, taps.data(), m, o1.data(), n);
                for (uint32_t i = 0; i < n; ++i)
                    ASSERT_TRUE(sameValue(expected(s1, i), o1[i])) << "vDownsample step " << step << " " << what << " output " << i;
                // Kept as a copy because vDownsample2 writes into the same o1 below.
                const std::vector<T> single = o1.values();
                s.vDownsample(s2, step, taps.data(), m, o2.data(), n);
                const std::vector<T> single2 = o2.values();
                s.vDownsample2(s1, s2, step, taps.data(), m, o1.data(), o2.data(), n);
                EXPECT_TRUE(sameArrays(single.data(), o1.data(), n)) << "vDownsample2 out1 " << what;
                EXPECT_TRUE(sameArrays(single2.data(), o2.data(), n)) << "vDownsample2 out2 " << what;
                EXPECT_TRUE(o1.guardsIntact() && o2.guardsIntact() && x1.guardsIntact());
            }
        }
}

// Compares samples and state with the fused oracle for many section counts, then checks a split
// block, the identity section and a response worked out by hand.
template <typename T> void QVRAVX2Sums::checkBiquad()
{
    const QVRSIMD& s = simd();
    // Sections with their own coefficients; the unread fourth value of each is NaN.
    std::vector<T> coeff(6 * 20), state(2 * 20);
    for (size_t k = 0; k < 20; ++k)
    {
        const double w = 0.05 * double(k + 1);
        // The order is b0, b1, b2, an unused slot, a1, a2. Any arithmetic on the NaN would spread
        // into the output. Every section is stable: at k = 19, w is 1, a1 is -1.6 and a2 is 0.7,
        // so the size of a1 stays below 1 + a2.
        const T c[6] = {T(0.2 + w), T(0.4 - w), T(0.2), std::numeric_limits<T>::quiet_NaN(), T(-0.6 - w), T(0.2 + 0.5 * w)};
        std::copy(c, c + 6, coeff.begin() + std::ptrdiff_t(6 * k));
        state[2 * k] = T(0.01 * double(k));
        state[2 * k + 1] = T(-0.02 * double(k));
    }
    for (uint32_t sections : {0u, 1u, 2u, 3u, 4u, 5u, 16u, 17u, 20u})
        for (uint32_t n : {0u, 1u, 7u, 64u})
        {
            auto x = randomValues<T>(n, 17 + n);
            auto expected = x;
            // Fresh copies for each combination; state itself is never changed, so no run depends
            // on an earlier one.
            auto d = state, de = state;
            s.vBiquadProcess(x.data(), n, coeff.data(), d.data(), sections);
            qvr_fused::biquad(expected.data(), n, coeff.data(), de.data(), sections);
            EXPECT_TRUE(sameArrays(expected.data(), x.data(), n)) << "sections " << sections << " n " << n;
            // All 40 values are compared, not just the 2 * sections in use, so a write to the
            // state of a later section shows up.
            EXPECT_TRUE(sameArrays(de.data(), d.data(), 40)) << "state, sections " << sections << " n " << n;
        }
    // A block split across two calls equals one call, samples and state.
    auto whole = randomValues<T>(64, 99);
    auto split = whole;
    std::vector<T> d1(state.begin(), state.begin() + 6), d2 = d1;
    s.vBiquadProcess(whole.data(), 64, coeff.data(), d1.data(), 3);
    s.vBiquadProcess(split.data(), 27, coeff.data(), d2.data(), 3);
    s.vBiquadProcess(split.data() + 27, 37, coeff.data(), d2.data(), 3);
    EXPECT_TRUE(sameArrays(whole.data(), split.data(), 64));
    EXPECT_TRUE(sameArrays(d1.data(), d2.data(), 6));
    // The identity section returns x unchanged and keeps zero delays.
    const T identity[6] = {T(1), T(0), T(0), T(1), T(0), T(0)};
    auto id = randomValues<T>(16, 5);
    const auto idCopy = id;
    T zs[2] = {};
    s.vBiquadProcess(id.data(), 16, identity, zs, 1);
    EXPECT_TRUE(sameArrays(idCopy.data(), id.data(), 16));
    EXPECT_TRUE(sameValue(T(0), zs[0]) && sameValue(T(0), zs[1]));
    // Impulse response of one section: b0, then b1 - a1*b0 (here 0.5 - (-0.25 * 2) = 1), and the
    // state it leaves: s1 = b2 - a1*y1 - a2*y0, s2 = -a2*y1.
    const T one[6] = {T(2), T(0.5), T(0.125), T(1), T(-0.25), T(0.5)};
    T imp[2] = {T(1), T(0)};
    T st[2] = {};
    s.vBiquadProcess(imp, 2, one, st, 1);
    EXPECT_EQ(imp[0], T(2));
    EXPECT_EQ(imp[1], T(1));
    // The outputs are y0 = 2 and y1 = 1, so this is 0.125 + 0.25 - 1 = -0.625. All values here are
    // short binary fractions, so the result is exact with or without fused steps.
    EXPECT_EQ(st[0], T(0.125) - T(-0.25) * T(1) - T(0.5) * T(2));
    EXPECT_EQ(st[1], -T(0.5) * T(1));
}
} // namespace

TEST_P(QVRAVX2Sums, ReductionsFloat) { checkReductions<float>(); }
TEST_P(QVRAVX2Sums, ReductionsDouble) { checkReductions<double>(); }
TEST_P(QVRAVX2Sums, FiltersFloat) { checkFilters<float>(); }
TEST_P(QVRAVX2Sums, FiltersDouble) { checkFilters<double>(); }
TEST_P(QVRAVX2Sums, BiquadFloat) { checkBiquad<float>(); }
TEST_P(QVRAVX2Sums, BiquadDouble) { checkBiquad<double>(); }

// The casts select the float or double overload, which a bare nullptr could not do. With a count
// of 0 no array may be read, yet each result must still be written.
TEST_P(QVRAVX2Sums, CountZeroGivesNaNMeansAndPositiveZeroSums)
{
    float f = 1, f2 = 1;
    double d = 1, d2 = 1;
    simd().mean(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_TRUE(std::isnan(f));
    simd().meanSq(static_cast<const double*>(nullptr), &d, 0);
    EXPECT_TRUE(std::isnan(d));
    simd().sumSq(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_TRUE(sameValue(0.0f, f));
    simd().dotProduct(static_cast<const double*>(nullptr), static_cast<const double*>(nullptr), &d, 0);
    EXPECT_TRUE(sameValue(0.0, d));
    simd().dotProduct2(static_cast<const float*>(nullptr), nullptr, nullptr, &f, &f2, 0);
    EXPECT_TRUE(sameValue(0.0f, f) && sameValue(0.0f, f2));
    simd().dotProduct2(static_cast<const double*>(nullptr), nullptr, nullptr, &d, &d2, 0);
    EXPECT_TRUE(sameValue(0.0, d) && sameValue(0.0, d2));
}

// Adding -0 to +0 gives +0, so a sum that starts at +0 ends there, while one that starts from the
// first element would keep -0. The count 5 is all tail, 64 is whole blocks only and 67 adds a tail
// of 3.
TEST_P(QVRAVX2Sums, SumsOfNegativeZerosArePositiveZero)
{
    for (uint32_t n : {5u, 64u, 67u})
    {
        std::vector<float> z(n, -0.0f), ones(n, 1.0f);
        float out = 1;
        simd().mean(z.data(), &out, n);
        EXPECT_TRUE(sameValue(0.0f, out)) << n;
        simd().sumSq(z.data(), &out, n);
        EXPECT_TRUE(sameValue(0.0f, out)) << n;
        simd().dotProduct(z.data(), ones.data(), &out, n);
        EXPECT_TRUE(sameValue(0.0f, out)) << n;
        simd().dotProduct2(z.data(), z.data(), ones.data(), &out, &out, n);
        EXPECT_TRUE(sameValue(0.0f, out)) << n;
    }
}
