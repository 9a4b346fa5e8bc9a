// The slots that are not plain element-wise maps, on every supported back-end: reductions,
// filtering and decimation, the biquad kernel, complex splitting, the int forms, index sorting;
// and the documented worked examples as fixed expectations.

#include "BackendFixture.h"

namespace
{
using namespace qvr_oracle;
using namespace qvr_oracle::formula;

// Runs parameterised checks of the vector slots against the back-end that simd() returns, with
// shape() saying how that back-end groups its work. The templated helpers below hold the
// comparisons: they build inputs in guarded buffers, call a slot, recompute the result with the
// oracle formulas in the same grouping, and compare within the allowed ulps. Grouping matters
// because floating-point addition is not associative, so a sum taken in another order can differ
// in its last bits. The ExamplesOf tests need little of this and compare against literal results
// worked out by hand. Tests share no data, so they can run in any order.
class QVRKernels : public QVRBackendTest
{
};
QVR_INSTANTIATE_BACKEND_SUITE(QVRKernels);

template <typename T> constexpr T kNaN = std::numeric_limits<T>::quiet_NaN();
template <typename T> constexpr T kInf = std::numeric_limits<T>::infinity();

// Takes the count from the buffer, so b must already have its final size. The callers pass seeds
// that depend on the length and differ per buffer, which keeps swapped operands from giving the
// same answer.
template <typename T> void fillRandom(Buffer<T>& b, uint32_t seed)
{
    const auto v = randomValues<T>(b.size(), seed);
    b.set(v);
}

//==============================================================================
// Reductions

template <typename T> void checkReductions(const QVRSIMD& simd, const QVRKernelShape& shape)
{
    // The slots are picked by name because shape is queried by name too: the same string selects
    // the grouping, the tolerance and the branch below.
    for (const char* op : {"mean", "sumSq", "dotProduct", "dotProduct2"})
    {
        if (! shape.comparesValues(op)) continue; // the class's own suite checks these values
        const QVRReductionShape& r = shape.reduction<T>(op);
        const int ulps = shape.ulpsFor(op);
        // The lengths derive from the block size of this back-end's own loop, so the split between
        // block part and tail is exercised where this back-end really has it.
        for (uint32_t n : countsFor(r.block()))
            for (uint32_t offset : {0u, 1u})
            {
                // Only a and b take the offset while c stays at 0, so with offset 1 the operands
                // of a dot product are not placed alike relative to each other.
                Buffer<T> a(n, offset), b(n, offset), c(n, 0);
                fillRandom(a, 11 + n);
                fillRandom(b, 23 + n);
                fillRandom(c, 37 + n);
                const T* pa = a.data();
                const T* pb = b.data();
                const T* pc = c.data();
                // Starts at -1, which no sum of squares can equal, so a sumSq or meanSq that never
                // writes its result cannot pass by luck.
                T out = T(-1), out2 = T(-1);
                const std::string what = std::string(op) + " n=" + std::to_string(n) + " offset=" + std::to_string(offset);
                if (std::string(op) == "mean")
                {
                    simd.mean(pa, &out, n);
                    // The mean uses Tail::addEach where the other reductions use
                    // Tail::separateSum. The two add the leftover elements in a different order,
                    // so swapping them can change the last bits of the expected value.
                    const T sum = blockedSum<T>(n, [pa](uint32_t i) { return pa[i]; }, r, Tail::addEach);
                    // The division comes last, on the finished sum and in type T. Dividing each
                    // element first would round n times instead of once.
                    EXPECT_TRUE(sameValue(T(sum / static_cast<T>(n)), out, ulps)) << what;
                }
                else if (std::string(op) == "sumSq")
                {
                    simd.sumSq(pa, &out, n);
                    const T s = blockedSum<T>(n, [pa](uint32_t i) { return T(pa[i] * pa[i]); }, r, Tail::separateSum);
                    EXPECT_TRUE(sameValue(s, out, ulps)) << what;
                    // meanSq goes through sumSq and divides.
                    const QVRReductionShape& rm = shape.reduction<T>("sumSq");
                    simd.meanSq(pa, &out2, n);
                    const T sm = blockedSum<T>(n, [pa](uint32_t i) { return T(pa[i] * pa[i]); }, rm, Tail::separateSum);
                    // The tolerance is looked up under meanSq, not sumSq, since the division adds
                    // a rounding of its own.
                    EXPECT_TRUE(sameValue(T(sm / static_cast<T>(n)), out2, shape.ulpsFor("meanSq"))) << "meanSq " << what;
                }
                else if (std::string(op) == "dotProduct")
                {
                    simd.dotProduct(pa, pb, &out, n);
                    const T s = blockedSum<T>(n, [pa, pb](uint32_t i) { return T(pa[i] * pb[i]); }, r, Tail::separateSum);
                    EXPECT_TRUE(sameValue(s, out, ulps)) << what;
                }
                else
                {
                    // One pass yields two results with c as the shared operand: a·c goes to out
                    // and b·c to out2. The expected values below follow that pairing, and the
                    // different seeds of a and b would expose an exchange.
                    simd.dotProduct2(pa, pb, pc, &out, &out2, n);
                    const T s1 = blockedSum<T>(n, [pa, pc](uint32_t i) { return T(pa[i] * pc[i]); }, r, Tail::separateSum);
                    const T s2 = blockedSum<T>(n, [pb, pc](uint32_t i) { return T(pb[i] * pc[i]); }, r, Tail::separateSum);
                    EXPECT_TRUE(sameValue(s1, out, ulps)) << what;
                    EXPECT_TRUE(sameValue(s2, out2, ulps)) << what;
                }
                EXPECT_TRUE(a.guardsIntact() && b.guardsIntact() && c.guardsIntact()) << what;
            }
    }
}

//==============================================================================
// vConv, vDownsample, vDownsample2

template <typename T> void checkFilters(const QVRSIMD& simd, const QVRKernelShape& shape)
{
    if (! shape.comparesValues("vConv")) return; // the class's own suite checks these values
    const QVRReductionShape& r = shape.filter<T>();
    // Outputs are computed in groups as wide as the vector: the first n - n % G take the lane-wise
    // sum, the rest the plain one. With G = 4 and n = 7, outputs 0 to 3 use laneDot and 4 to 6 use
    // plainDot.
    const uint32_t G = r.lanes;
    const int ulps = shape.ulpsFor("vConv");
    for (uint32_t n : countsFor(G))
        for (uint32_t m : countsFor(r.lanes))
        {
            const std::string what = "n=" + std::to_string(n) + " m=" + std::to_string(m);
            // vConv, correlation (sf = 1) and convolution (sf = -1, f at the last value).
            const uint32_t inputs = n + (m ? m - 1 : 0);
            // Output k reads a[k] to a[k + m - 1], so n outputs need n + m - 1 inputs: n = 4 and m
            // = 3 need 6. For m = 0 the subtraction is skipped, as m - 1 would wrap round in
            // unsigned arithmetic.
            Buffer<T> a(inputs, 1), f(m, 0), out(n, 1);
            fillRandom(a, 3 + n);
            fillRandom(f, 5 + m);
            for (int sf : {1, -1})
            {
                // With sf = -1 the filter is walked backwards, so the pointer handed over must be
                // the last tap. For m = 3 the terms read f[2], f[1], f[0]. An empty filter keeps
                // the pointer at the start rather than before it.
                const T* fp = sf == 1 ? f.data() : f.data() + (m ? m - 1 : 0);
                simd.vConv(a.data(), 1, fp, sf, out.data(), 1, n, m);
                for (uint32_t k = 0; k < n; ++k)
                {
                    // The index is converted to a signed type before it is multiplied by sf; in
                    // unsigned arithmetic p * -1 would become a huge positive offset.
                    auto term = [&](uint32_t p) { return T(a[k + p] * fp[std::ptrdiff_t(p) * sf]); };
                    // k < n - n % G picks the summing order the kernel uses for that output,
                    // grouped or leftover. Using one order for both could report rounding
                    // differences as errors.
                    const T e = k < n - n % G ? laneDot<T>(m, term, r) : plainDot<T>(m, term);
                    ASSERT_TRUE(sameValue(e, out[k], ulps)) << "vConv sf=" << sf << " " << what << " output " << k;
                }
                EXPECT_TRUE(out.guardsIntact());
            }
            // vDownsample and vDownsample2 with steps 1 and 3.
            for (int32_t step : {1, 3})
            {
                // The last window starts at (n - 1) * step and spans m inputs, so the buffer ends
                // exactly where the last read may. For n = 4, step = 3 and m = 2 that is 11
                // elements. The n = 0 case is separate because n - 1 would wrap round.
                const uint32_t len = n ? (n - 1) * uint32_t(step) + m : 0;
                Buffer<T> x1(len, 1), x2(len, 0), taps(m, 1), o1(n, 0), o2(n, 1);
                fillRandom(x1, 7 + n);
                fillRandom(x2, 9 + n);
                fillRandom(taps, 13 + m);
                // Expected output i is the dot product of the taps with the window at i * step,
                // grouped by the same rule as in vConv above. It takes the input as a parameter so
                // that it serves both channels of vDownsample2.
                auto expected = [&](Buffer<T>& x, uint32_t i) {
                    auto term = [&](uint32_t j) { return T(x[size_t(i) * step + j] * taps[j]); };
                    return i < n - n % G ? laneDot<T>(m, term, r) : plainDot<T>(m, term);
                };
                simd.vDownsample(x1.data(), step, taps.data(), m, o1.data(), n);
                for (uint32_t i = 0; i < n; ++i)
                    ASSERT_TRUE(sameValue(expected(x1, i), o1[i], ulps)) << "vDownsample step " << step << " " << what << " output " << i;
                // Both inputs share the taps and the step. o1 is overwritten here and checked
                // again, so the paired form must give for x1 what the single form gave.
                simd.vDownsample2(x1.data(), x2.data(), step, taps.data(), m, o1.data(), o2.data(), n);
                for (uint32_t i = 0; i < n; ++i)
                {
                    ASSERT_TRUE(sameValue(expected(x1, i), o1[i], ulps)) << "vDownsample2 out1 " << what << " output " << i;
                    ASSERT_TRUE(sameValue(expected(x2, i), o2[i], ulps)) << "vDownsample2 out2 " << what << " output " << i;
                }
                EXPECT_TRUE(o1.guardsIntact() && o2.guardsIntact());
            }
        }
}

//==============================================================================
// vBiquadProcess

template <typename T> void checkBiquad(const QVRSIMD& simd)
{
    // Three sections of a low-pass-ish cascade; a0 slots hold 1 (never read).
    const T coeff[18] = {T(0.2), T(0.4), T(0.2), T(1), T(-0.6), T(0.2),  T(0.9), T(-1.7), T(0.85), T(1), T(-1.7), T(0.75),
                         T(1.1), T(0.3), T(-0.2), T(99), T(0.1), T(-0.3)};
    // Every section count the kernel treats differently: 1 to 8, up to 16, and beyond.
    std::vector<T> many(6 * 20), state(2 * 20);
    // Repeats the three sections to fill 20, scaling the first coefficient by 1 + 0.01k so that
    // sections built from the same row still differ. Section 3 reuses row 0 with 0.2 * 1.03. The
    // state starts non-zero and different per section, so a kernel that mixes up sections gives a
    // wrong result.
    for (size_t k = 0; k < 20; ++k)
    {
        const T* src = coeff + 6 * (k % 3);
        std::copy(src, src + 6, many.begin() + std::ptrdiff_t(6 * k));
        many[6 * k] = many[6 * k] * T(1 + 0.01 * double(k));
        state[2 * k] = T(0.01 * double(k));
        state[2 * k + 1] = T(-0.02 * double(k));
    }
    for (uint32_t sections : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 16u, 17u, 20u})
        for (uint32_t n : {0u, 1u, 7u, 64u})
        {
            auto x = randomValues<T>(n, 17 + n);
            auto expected = x;
            // The slot and the oracle each get their own copy of the state, since both update it
            // in place. The shared original stays unchanged for the next combination of section
            // count and length.
            auto d = state, de = state;
            simd.vBiquadProcess(x.data(), n, many.data(), d.data(), sections);
            biquad(expected.data(), n, many.data(), de.data(), sections);
            EXPECT_TRUE(sameArrays(expected.data(), x.data(), n)) << "sections " << sections << " n " << n;
            // Compares the full 40 state values, not just the 2 * sections in use, so a write into
            // the state of a section that was not asked for shows up too.
            EXPECT_TRUE(sameArrays(de.data(), d.data(), 40)) << "state, sections " << sections << " n " << n;
        }
    // Two calls of 32 equal one call of 64.
    auto whole = randomValues<T>(64, 99);
    auto split = whole;
    // Two state arrays, both from zero, one for each way of cutting the signal. The second call of
    // 32 must continue from what the first left in d2; a kernel that kept part of its state to
    // itself would break the match at sample 32.
    T d1[6] = {}, d2[6] = {};
    simd.vBiquadProcess(whole.data(), 64, coeff, d1, 3);
    simd.vBiquadProcess(split.data(), 32, coeff, d2, 3);
    simd.vBiquadProcess(split.data() + 32, 32, coeff, d2, 3);
    EXPECT_TRUE(sameArrays(whole.data(), split.data(), 64));
    // Identity section from zero state.
    const T identity[6] = {T(1), T(0), T(0), T(1), T(0), T(0)};
    // With the first coefficient 1 and the other used ones 0, the output is the input and nothing
    // is fed into the state. The copy is needed because the slot works in place.
    auto id = randomValues<T>(16, 5);
    auto idCopy = id;
    T zs[2] = {};
    simd.vBiquadProcess(id.data(), 16, identity, zs, 1);
    EXPECT_TRUE(sameArrays(idCopy.data(), id.data(), 16));
    EXPECT_EQ(zs[0], T(0));
    EXPECT_EQ(zs[1], T(0));
}
} // namespace

TEST_P(QVRKernels, ReductionsFloat) { checkReductions<float>(simd(), shape()); }
TEST_P(QVRKernels, ReductionsDouble) { checkReductions<double>(simd(), shape()); }
TEST_P(QVRKernels, FiltersFloat) { checkFilters<float>(simd(), shape()); }
TEST_P(QVRKernels, FiltersDouble) { checkFilters<double>(simd(), shape()); }
// Where the shape says the values of this slot are not comparable, the test body does nothing and
// passes.
TEST_P(QVRKernels, BiquadFloat) { if (shape().comparesValues("vBiquadProcess")) checkBiquad<float>(simd()); }
TEST_P(QVRKernels, BiquadDouble) { if (shape().comparesValues("vBiquadProcess")) checkBiquad<double>(simd()); }

TEST_P(QVRKernels, ReductionsOfNothing)
{
    // The results start at 1 so that the first write to each is visible. mean and meanSq then
    // leave NaN in f and d, which in turn makes the zeros written by sumSq and dotProduct visible.
    float f = 1, f2 = 1;
    double d = 1, d2 = 1;
    // The cast on the null pointer chooses the float or double overload, which a bare nullptr
    // could not do. With n = 0 the mean is 0 / 0, hence NaN, whereas the plain sums below give
    // zero.
    simd().mean(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_TRUE(std::isnan(f));
    simd().meanSq(static_cast<const double*>(nullptr), &d, 0);
    EXPECT_TRUE(std::isnan(d));
    simd().sumSq(static_cast<const float*>(nullptr), &f, 0);
    EXPECT_TRUE(sameValue(0.0f, f));
    simd().dotProduct(static_cast<const double*>(nullptr), static_cast<const double*>(nullptr), &d, 0);
    EXPECT_TRUE(sameValue(0.0, d));
    simd().dotProduct2(static_cast<const float*>(nullptr), nullptr, nullptr, &f, &f2, 0);
    EXPECT_TRUE(sameValue(0.0f, f));
    EXPECT_TRUE(sameValue(0.0f, f2));
    simd().dotProduct2(static_cast<const double*>(nullptr), nullptr, nullptr, &d, &d2, 0);
    EXPECT_TRUE(sameValue(0.0, d2));
}

TEST_P(QVRKernels, ComplexToReal)
{
    Buffer<float> z(10, 1), re(5, 0), im(5, 1);
    z.set({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    simd().vComplexToReal(z.data(), re.data(), im.data(), 5);
    EXPECT_EQ(re.values(), (std::vector<float>{1, 3, 5, 7, 9}));
    EXPECT_EQ(im.values(), (std::vector<float>{2, 4, 6, 8, 10}));
    // The overload for complex structs, in double. The third element carries a negative zero and a
    // NaN to show that both parts are moved over unchanged.
    std::vector<QVRComplex<double>> zc = {{1, 2}, {3, 4}, {-0.0, kNaN<double>}};
    double r[3], i[3];
    simd().vComplexToReal(zc.data(), r, i, 3);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 3);
    // Tested through signbit because -0.0 == 0.0 holds, so an ordinary comparison would miss a
    // lost sign.
    EXPECT_TRUE(std::signbit(r[2]));
    EXPECT_EQ(i[1], 4);
    EXPECT_TRUE(std::isnan(i[2]));
    EXPECT_TRUE(re.guardsIntact() && im.guardsIntact());
}

TEST_P(QVRKernels, IntForms)
{
    // Seventeen elements, one more than sixteen, so loops of 4, 8 or 16 leave a remainder. The
    // smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const int32_t a[] = {7, -7, 1 << 30, 16777217, 3, -3, 0, 5, 1000, -1000, 2147483647, -2147483647 - 1, 9, 11, 13, 15, 17};
    const uint32_t n = sizeof a / sizeof a[0];
    float bf[n];
    double bd[n];
    for (uint32_t i = 0; i < n; ++i) { bf[i] = i % 3 == 0 ? 0.5f : (i % 3 == 1 ? -2.75f : 1.0f); bd[i] = bf[i]; }
    // Index 2 pairs 2^30 with 4, a product of 2^32 that no int32 can hold. Index 3 pairs 2^24 + 1
    // with 1, which a float cannot represent but a double can. Index 13 gets a NaN factor.
    bf[2] = bd[2] = 4.0;
    bf[3] = bd[3] = 1.0;
    bf[13] = kNaN<float>;
    bd[13] = kNaN<double>;
    int32_t out[n];
    simd().vMul(a, bf, out, n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(out[i], mulToInt(a[i], bf[i])) << "float form, element " << i;
    simd().vMul(a, bd, out, n);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(out[i], mulToInt(a[i], bd[i])) << "double form, element " << i;

    for (uint32_t count : countsFor(16))
        for (uint32_t offset : {0u, 1u})
        {
            Buffer<int32_t> x(count, offset), y(count, offset);
            // The unsigned product wraps modulo 2^32 and scatters the values over the full int
            // range, negative ones included: i = 1 gives 2654435761, which reads as -1640531535.
            for (uint32_t i = 0; i < count; ++i) x[i] = int32_t(i * 2654435761u);
            simd().vsAdd(x.data(), 2147483647, y.data(), count);
            // The expected sum is formed in uint32_t, where wrapping is defined; the same sum in
            // int32_t would be undefined behaviour on overflow.
            for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(uint32_t(y[i]), uint32_t(x[i]) + 2147483647u);
            simd().vsMul(x.data(), -65537, y.data(), count);
            for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(uint32_t(y[i]), uint32_t(x[i]) * uint32_t(-65537));
            simd().vsMul(x.data(), 3, x.data(), count); // in place
            EXPECT_TRUE(x.guardsIntact() && y.guardsIntact());
        }
}

TEST_P(QVRKernels, SortIndex)
{
    for (uint32_t n : {0u, 1u, 2u, 17u, 100u})
        for (bool ascending : {true, false})
        {
            auto v = randomValues<double>(n, 3 + n);
            // Filled with -5, which is no valid index, so an entry the slot leaves unwritten fails
            // the range check.
            std::vector<int32_t> idx(n, -5);
            simd().vSortIndex(v.data(), idx.data(), n, ascending);
            std::vector<int32_t> seen(n, 0);
            // The range is asserted before idx[i] is used to index seen, so a bad index ends the
            // test instead of writing outside the vector. A count of exactly 1 for each index then
            // proves a permutation.
            for (uint32_t i = 0; i < n; ++i) { ASSERT_GE(idx[i], 0); ASSERT_LT(idx[i], int32_t(n)); ++seen[size_t(idx[i])]; }
            for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(seen[i], 1);
            // Neighbours are compared with <= or >=, so equal values may come out in either order.
            for (uint32_t i = 1; i < n; ++i)
                EXPECT_TRUE(ascending ? v[size_t(idx[i - 1])] <= v[size_t(idx[i])] : v[size_t(idx[i - 1])] >= v[size_t(idx[i])]);
        }
    // NaN values (the mended total order): a permutation, NaNs last, the rest ordered.
    std::vector<float> v(300);
    // Every third value is NaN, which makes 100 NaNs and 200 numbers from -50 to 50, with repeats.
    // Index 1, for example, holds 37 - 50 = -13.
    for (size_t i = 0; i < v.size(); ++i) v[i] = i % 3 == 0 ? kNaN<float> : float((i * 37) % 101) - 50.0f;
    for (bool ascending : {true, false})
    {
        std::vector<int32_t> idx(v.size());
        simd().vSortIndex(v.data(), idx.data(), uint32_t(v.size()), ascending);
        std::vector<int32_t> sorted = idx;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], int32_t(i));
        // The bounds 200 and 300 hold for both directions: descending order does not move the NaNs
        // to the front. Comparing neighbours is then limited to the first 200, as a comparison
        // with NaN would be false.
        for (size_t i = 0; i < 200; ++i) EXPECT_FALSE(std::isnan(v[size_t(idx[i])]));
        for (size_t i = 200; i < 300; ++i) EXPECT_TRUE(std::isnan(v[size_t(idx[i])]));
        for (size_t i = 1; i < 200; ++i)
            EXPECT_TRUE(ascending ? v[size_t(idx[i - 1])] <= v[size_t(idx[i])] : v[size_t(idx[i - 1])] >= v[size_t(idx[i])]);
    }
}

//==============================================================================
// The documented worked examples (fixed expectations).

TEST_P(QVRKernels, ExamplesOfPart1103)
{
    const QVRSIMD& s = simd();
    float r = 0;
    const float five[] = {1, 2, 3, 4, 5};
    s.mean(five, &r, 5);
    EXPECT_EQ(r, 3.0f);
    // mean of 5 floats is (((x0 + x1) + (x2 + x3)) + x4) / 5 on the SSE4.1 structure.
    const float odd[] = {1e8f, 1.0f, -1e8f, 1.0f, 3.0f};
    s.mean(odd, &r, 5);
    if (shape().reduction<float>("mean").lanes == 4)
    {
        EXPECT_EQ(r, (((odd[0] + odd[1]) + (odd[2] + odd[3])) + odd[4]) / 5.0f);
    }

    // NaN becomes the lower bound, and -0 inside the range keeps its sign.
    float clip[5] = {kNaN<float>, -2, 0.5f, 2, -0.0f}, clipped[5];
    s.vClip(clip, -1.0f, 1.0f, clipped, 5);
    EXPECT_EQ(clipped[0], -1.0f);
    EXPECT_EQ(clipped[1], -1.0f);
    EXPECT_EQ(clipped[2], 0.5f);
    EXPECT_EQ(clipped[3], 1.0f);
    EXPECT_TRUE(sameValue(-0.0f, clipped[4]));
    // With the bounds crossed the upper one wins, so the results are 1 whatever the input: the
    // lower bound is applied first, then the upper.
    s.vClip(clip, 2.0f, 1.0f, clipped, 5);
    for (float v : clipped) EXPECT_EQ(v, 1.0f);
    const float zs[] = {-0.0f};
    // When the lower bound is +0, an input of -0 comes out as +0, though the two compare equal.
    s.vClip(zs, 0.0f, 1.0f, clipped, 1);
    EXPECT_TRUE(sameValue(0.0f, clipped[0]));

    const double fl[] = {-0.5, -0.0, -1.5, 2.0};
    double flo[4];
    s.vFloor(fl, flo, 4);
    EXPECT_EQ(flo[0], -1.0);
    EXPECT_TRUE(sameValue(-0.0, flo[1]));
    EXPECT_EQ(flo[2], -2.0);
    // The fraction is taken towards zero and keeps the sign of the input: -1.25 gives -0.25, not
    // 0.75. Whole numbers and -0 give +0, and infinity gives NaN.
    const float fr[] = {-1.25f, 3.0f, kInf<float>, 1.25f, -0.0f};
    float fro[5];
    s.vFrac(fr, fro, 5);
    EXPECT_EQ(fro[0], -0.25f);
    EXPECT_TRUE(sameValue(0.0f, fro[1]));
    EXPECT_TRUE(std::isnan(fro[2]));
    EXPECT_EQ(fro[3], 0.25f);
    EXPECT_TRUE(sameValue(0.0f, fro[4]));

    const float two[] = {2.0f}, negZero[] = {-0.0f};
    s.vCopySign(two, negZero, &r, 1);
    EXPECT_EQ(r, -2.0f);
    s.vAbs(negZero, &r, 1);
    EXPECT_TRUE(sameValue(0.0f, r));
    // A negative NaN with payload bits. Only the sign bit may be cleared, 0xffc01234 becoming
    // 0x7fc01234; the check compares bits because a NaN never equals itself.
    const float payload = fromBits<float>(0xffc01234u);
    s.vAbs(&payload, &r, 1);
    EXPECT_EQ(bitsOf(r), 0x7fc01234u);

    // Crossfade with g = 0 gives b, also in place with out = b.
    std::vector<float> a = randomValues<float>(19, 1), b = randomValues<float>(19, 2), g(19, 0.0f), o(19);
    s.vCrossfade(a.data(), b.data(), g.data(), o.data(), 19);
    EXPECT_EQ(o, b);
    auto bCopy = b;
    s.vCrossfade(a.data(), b.data(), g.data(), b.data(), 19);
    EXPECT_EQ(b, bCopy);

    // vConv: f0, f1, f2 and a = 0, 0, 1, 0, 0, 0 (n = 4).
    const float f[] = {2.0f, 3.0f, 5.0f};
    const float conva[] = {0, 0, 1, 0, 0, 0};
    float co[4];
    // Starting at f + 2 with stride -1, output k is 5·a[k] + 3·a[k+1] + 2·a[k+2]. The single 1 at
    // a[2] thus reads the filter out in order: 2, 3, 5, then 0. The forward call below gives it
    // reversed.
    s.vConv(conva, 1, f + 2, -1, co, 1, 4, 3);
    EXPECT_EQ(std::vector<float>(co, co + 4), (std::vector<float>{2, 3, 5, 0}));
    s.vConv(conva, 1, f, 1, co, 1, 4, 3);
    EXPECT_EQ(std::vector<float>(co, co + 4), (std::vector<float>{5, 3, 2, 0}));
    const double dconva[] = {0, 0, 1, 0, 0, 0}, df[] = {2, 3, 5};
    double dco[4];
    s.vConv(dconva, 1, df + 2, -1, dco, 1, 4, 3);
    EXPECT_EQ(std::vector<double>(dco, dco + 4), (std::vector<double>{2, 3, 5, 0}));
    // A filter of length 0 still writes its n outputs, as zeros; co holds 5, 3, 2, 0 from before,
    // so skipping the write would show.
    s.vConv(conva, 1, f, 1, co, 1, 4, 0);
    EXPECT_EQ(std::vector<float>(co, co + 4), (std::vector<float>{0, 0, 0, 0}));

    const float ds[] = {1, 3, 5, 7, 9, 11}, taps[] = {0.5f, 0.5f};
    float dso[3];
    // Each output is the average of two neighbours, moving on by two: (1 + 3) / 2 = 2, (5 + 7) / 2
    // = 6, (9 + 11) / 2 = 10.
    s.vDownsample(ds, 2, taps, 2, dso, 3);
    EXPECT_EQ(std::vector<float>(dso, dso + 3), (std::vector<float>{2, 6, 10}));

    // The table holds squares, which a quadratic through three points reproduces exactly, so
    // position 2.5 must give 6.25; linear interpolation would give 6.5.
    const float table[] = {0, 1, 4, 9, 16}, posq[] = {2.5f, 0.5f, 0.0f, 3.0f};
    float q[4];
    s.vInterpQuad(table, posq, q, 4);
    EXPECT_EQ(std::vector<float>(q, q + 4), (std::vector<float>{6.25f, 0.25f, 0.0f, 9.0f}));
}

TEST_P(QVRKernels, ExamplesOfPart1104)
{
    const QVRSIMD& s = simd();
    const float a[] = {0.0f, -0.0f, kNaN<float>, 1.0f}, b[] = {-0.0f, 0.0f, 1.0f, kNaN<float>};
    float o[4];
    // The second operand is returned unless the first is greater. Equal zeros therefore take the
    // sign of b, and a NaN in either place leaves b: 1 for (NaN, 1) but NaN for (1, NaN).
    s.vMax(a, b, o, 4);
    EXPECT_TRUE(sameValue(-0.0f, o[0]));
    EXPECT_TRUE(sameValue(0.0f, o[1]));
    EXPECT_EQ(o[2], 1.0f);
    EXPECT_TRUE(std::isnan(o[3]));
    const float ma[] = {-3.0f, kNaN<float>, 2.0f}, mb[] = {2.0f, -2.0f, -kNaN<float>};
    // The same rule applied to the magnitudes, so -3 against 2 gives 3, and a NaN taken from b
    // comes out with its sign cleared.
    s.vMaxMag(ma, mb, o, 3);
    EXPECT_EQ(o[0], 3.0f);
    EXPECT_EQ(o[1], 2.0f);
    EXPECT_TRUE(std::isnan(o[2]));
    EXPECT_FALSE(std::signbit(o[2]));

    float l[] = {1.0f}, r[] = {3.0f};
    // Runs in place, so both inputs must be read before either output is written. With true the
    // results are halved, (1 + 3) / 2 = 2 and (1 - 3) / 2 = -1; with false they are the plain sum
    // 4 and difference -2.
    s.vMidSide(l, r, l, r, 1, true);
    EXPECT_EQ(l[0], 2.0f);
    EXPECT_EQ(r[0], -1.0f);
    double dl[] = {1.0}, dr[] = {3.0}, d1, d2;
    s.vMidSide(dl, dr, &d1, &d2, 1, false);
    EXPECT_EQ(d1, 4.0);
    EXPECT_EQ(d2, -2.0);

    const int32_t ia[] = {7, -7, 1 << 30, 16777217};
    const float fb[] = {0.5f, 0.5f, 4.0f, 1.0f};
    const double db[] = {0.5, 0.5, 4.0, 1.0};
    int32_t io[4];
    // The product is cut towards zero, so ±3.5 gives ±3, and 2^32 yields INT32_MIN. 16777217
    // becomes 16777216 here because the int is first rounded to float; the double form below keeps
    // it.
    s.vMul(ia, fb, io, 4);
    EXPECT_EQ(std::vector<int32_t>(io, io + 4), (std::vector<int32_t>{3, -3, INT32_MIN, 16777216}));
    s.vMul(ia, db, io, 4);
    EXPECT_EQ(std::vector<int32_t>(io, io + 4), (std::vector<int32_t>{3, -3, INT32_MIN, 16777217}));

    const float pz[] = {0.0f};
    // The sign must be flipped, not the value subtracted from zero: 0 - 0 would give +0.
    s.vNeg(pz, o, 1);
    EXPECT_TRUE(sameValue(-0.0f, o[0]));

    const float coeff[] = {2, 3, 5}, xs[] = {2, 0};
    // Coefficients run from the highest power down: 2·4 + 3·2 + 5 = 19 at x = 2, and just the last
    // one, 5, at x = 0.
    s.vPoly(xs, coeff, 3, o, 2);
    EXPECT_EQ(o[0], 19.0f);
    EXPECT_EQ(o[1], 5.0f);
    s.vPoly(static_cast<const float*>(nullptr), coeff, 1, o, 3); // m = 1 reads no x
    EXPECT_EQ(std::vector<float>(o, o + 3), (std::vector<float>{2, 2, 2}));
    o[0] = 7;
    s.vPoly(xs, coeff, 0, o, 1); // mended: m = 0 writes zeros
    EXPECT_TRUE(sameValue(0.0f, o[0]));

    const double zeros[] = {0.0, -0.0};
    double dout[2];
    s.vRec(zeros, dout, 2);
    EXPECT_EQ(dout[0], kInf<double>);
    EXPECT_EQ(dout[1], -kInf<double>);
    const float divs[] = {1.0f, -1.0f, 0.0f};
    s.vsDiv(divs, 0.0f, o, 3);
    EXPECT_EQ(o[0], kInf<float>);
    EXPECT_EQ(o[1], -kInf<float>);
    EXPECT_TRUE(std::isnan(o[2]));

    const float ss[] = {-2.0f, -0.0f, kInf<float>, kNaN<float>};
    float pos[4], neg[4];
    // Values that are >= 0 go to pos, -0 included, and the others go to neg, which is why NaN
    // lands there. The side not chosen gets +0. With the last argument true, neg holds the
    // magnitude, so -2 is stored as 2.
    s.vSignSplit(ss, pos, neg, 4, false);
    EXPECT_TRUE(sameValue(0.0f, pos[0]));
    EXPECT_EQ(neg[0], -2.0f);
    EXPECT_TRUE(sameValue(-0.0f, pos[1]));
    EXPECT_TRUE(sameValue(0.0f, neg[1]));
    EXPECT_EQ(pos[2], kInf<float>);
    EXPECT_TRUE(sameValue(0.0f, neg[2]));
    EXPECT_TRUE(sameValue(0.0f, pos[3]));
    EXPECT_TRUE(std::isnan(neg[3]));
    s.vSignSplit(ss, pos, neg, 1, true);
    EXPECT_EQ(neg[0], 2.0f);

    const float sv[] = {3, 1, 2};
    int32_t idx[3];
    // The result lists positions, not ranks: the smallest value of 3, 1, 2 sits at index 1, the
    // next at 2, the largest at 0.
    s.vSortIndex(sv, idx, 3, true);
    EXPECT_EQ(std::vector<int32_t>(idx, idx + 3), (std::vector<int32_t>{1, 2, 0}));
    s.vSortIndex(sv, idx, 3, false);
    EXPECT_EQ(std::vector<int32_t>(idx, idx + 3), (std::vector<int32_t>{0, 2, 1}));
    s.vSortIndex(sv, idx, 1, false);
    EXPECT_EQ(idx[0], 0);

    const int32_t big[] = {INT32_MAX, 65536};
    int32_t bo[2];
    s.vsAdd(big, 1, bo, 1);
    EXPECT_EQ(bo[0], INT32_MIN);
    // 65536 · 65536 is 2^32, whose low 32 bits are 0.
    s.vsMul(big + 1, 65536, bo, 1);
    EXPECT_EQ(bo[0], 0);

    // The quiet bit of this NaN is clear. Passing it through floating-point arithmetic would set
    // the bit and give 0x7fe00001, so the swap has to move raw bits.
    float sw[2] = {fromBits<float>(0x7fa00001u), 1.0f};
    s.vSwap(sw, sw, 2); // with itself: unchanged
    EXPECT_EQ(bitsOf(sw[0]), 0x7fa00001u);
    float other[2] = {5.0f, -0.0f};
    s.vSwap(sw, other, 2);
    EXPECT_EQ(bitsOf(other[0]), 0x7fa00001u); // a signalling NaN's payload moved bit for bit
    EXPECT_TRUE(sameValue(-0.0f, sw[1]));
}

TEST_P(QVRKernels, ExamplesOfPart1105)
{
    const QVRSIMD& s = simd();
    const float table[] = {10, 20, 40, 80};
    // 17 values so that 16 run in the block loop and one in the tail, each example in both.
    const float in[] = {-0.5f, 0.0f, 1.25f, 3.0f, 7.0f};
    const float want[] = {10, 10, 25, 80, 80};
    // Shift 0 puts the five examples at elements 0 to 4; shift 12 puts them at 12 to 16, so the
    // last one falls on the leftover element.
    for (uint32_t shift : {0u, 12u})
    {
        float a[17], o[17];
        std::fill(a, a + 17, 0.0f);
        for (int i = 0; i < 5; ++i) a[shift + uint32_t(i)] = in[i];
        // Position 1.25 lies a quarter of the way from 20 to 40 and gives 25. Positions below 0 or
        // beyond the last entry are held at the end values 10 and 80.
        s.vTabi(a, 1.0f, 0.0f, table, 4, o, 17);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(o[shift + uint32_t(i)], want[i]) << "vTabi input " << in[i] << " at " << shift + uint32_t(i);
    }
    const float one[] = {42.0f}, anyPos[] = {-3, 0, 0.5f, 9, kNaN<float>};
    float o5[5];
    // With a single entry there is nothing to interpolate, so any position, NaN included, returns
    // it.
    s.vTabi(anyPos, 2.0f, 1.0f, one, 1, o5, 5);
    for (float v : o5) EXPECT_EQ(v, 42.0f);
    double dt[] = {10, 20, 40, 80}, da[] = {-0.5, 0.0, 1.25, 3.0, 7.0};
    s.vTabi(da, 1.0, 0.0, dt, 4, da, 5); // double, in place
    EXPECT_EQ(std::vector<double>(da, da + 5), (std::vector<double>{10, 10, 25, 80, 80}));

    const float ex[] = {-2.0f, 1.25f, 5.0f};
    float exo[3];
    // Outside the table the end segments are extended: -2 gives 10 - 2·10 = -10, and 5 gives 80 +
    // 2·40 = 160.
    s.vTabiExtrp(ex, 1.0f, 0.0f, table, 4, exo, 3);
    EXPECT_EQ(std::vector<float>(exo, exo + 3), (std::vector<float>{-10, 25, 160}));

    const float th[] = {-1, 0, -0.0f, 2, kNaN<float>};
    float tho[5];
    s.vThreshold(th, 0.0f, tho, 5);
    EXPECT_EQ(tho[0], 0.0f);
    EXPECT_EQ(tho[1], 0.0f);
    EXPECT_TRUE(sameValue(-0.0f, tho[2]));
    EXPECT_EQ(tho[3], 2.0f);
    EXPECT_TRUE(sameValue(0.0f, tho[4]));

    float tsc[20], tsco[20];
    for (int i = 0; i < 20; ++i) tsc[i] = float(i % 4 == 0 ? -1 : i % 4 == 1 ? 0 : i % 4 == 2 ? -0.0f : 2);
    s.vThreshSignedConst(tsc, 0.0f, 1.0f, tsco, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(tsco[i], i % 4 == 0 ? -1.0f : 1.0f) << i;
    // With a constant of zero the sign is still applied, so inputs below the threshold give -0.
    s.vThreshSignedConst(tsc, 0.0f, 0.0f, tsco, 20);
    EXPECT_TRUE(sameValue(-0.0f, tsco[0]));
    EXPECT_TRUE(sameValue(-0.0f, tsco[16]));

    const float st[] = {0.5f, -0.5f, 3, -3, 0, -0.0f};
    float sto[6];
    // Raises the magnitude to at least 1 and keeps the sign. The sign comes from the sign bit, so
    // 0 gives 1 and -0 gives -1.
    s.vSignedThreshold(st, 1.0f, sto, 6);
    EXPECT_EQ(std::vector<float>(sto, sto + 6), (std::vector<float>{1, -1, 3, -3, 1, -1}));

    const float tri[] = {0, 0.25f, 0.5f, 0.75f, 1, -0.25f};
    float trio[6];
    s.vTri(tri, 1.0f, 1.0f, trio, 6);
    EXPECT_EQ(std::vector<float>(trio, trio + 6), (std::vector<float>{0, 0.5f, 1, 0.5f, 0, 0.5f}));
    // Input 1 times the factor 0.5 lands on the peak at 0.5, and the amplitude 2 scales it to 2.
    s.vTri(tri + 4, 2.0f, 0.5f, trio, 1);
    EXPECT_EQ(trio[0], 2.0f);
    const float tn[] = {0, 0.25f, 0.5f, 1.75f, -0.25f, 3};
    s.vTriNorm(tn, trio, 6);
    EXPECT_EQ(std::vector<float>(trio, trio + 6), (std::vector<float>{0, 0.5f, 1, 0.5f, 0.5f, 0}));
    // Block (floor(a + 0.5)) and tail (round half away) differ where a + 0.5 rounds up.
    const float nearHalf = 0.49999997f;
    // Adding 0.5 to nearHalf rounds up to exactly 1 in float, so the floor gives 1, while rounding
    // the value itself gives 0.
    float tn8[8], tn8o[8];
    std::fill(tn8, tn8 + 8, nearHalf);
    s.vTriNorm(tn8, tn8o, 5);
    const uint32_t B = shape().block<float>("vTriNorm");
    // i < 5 - 5 % B tells block from tail: with B = 4 elements 0 to 3 are block and 4 is tail;
    // with B = 8 the five are tail.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_TRUE(sameValue(triNorm(nearHalf, i < 5 - 5 % B), tn8o[i])) << i;

    // (1 + 2i)·(3 + 4i) = −5 + 10i in every form; onto c = 1 + 1i gives −4 + 11i.
    QVRComplex<float> ca[] = {{1, 2}}, cb[] = {{3, 4}}, cc[] = {{0, 0}};
    s.zvMul(ca, cb, cc, 1);
    EXPECT_EQ(cc[0].real, -5.0f);
    EXPECT_EQ(cc[0].imag, 10.0f);
    double ar[] = {1}, ai[] = {2}, br[] = {3}, bi[] = {4}, orr[1], oi[1];
    QVRSplitComplex<double> sa{ar, ai}, sb{br, bi}, so{orr, oi};
    s.zvMul(&sa, &sb, &so, 1);
    EXPECT_EQ(orr[0], -5.0);
    EXPECT_EQ(oi[0], 10.0);
    // The form without an output overwrites its first operand. It must come after the call above,
    // which still needs sa as 1 + 2i.
    s.zvMul(&sa, &sb, 1);
    EXPECT_EQ(ar[0], -5.0);
    EXPECT_EQ(ai[0], 10.0);
    QVRComplex<double> za[] = {{1, 2}}, zb[] = {{3, 4}}, zc[] = {{1, 1}};
    s.zvMulAdd(za, zb, zc, 1);
    EXPECT_EQ(zc[0].real, -4.0);
    EXPECT_EQ(zc[0].imag, 11.0);
    float xr[] = {1}, xi[] = {2}, yr[] = {3}, yi[] = {4}, cr[] = {1}, ci[] = {1};
    s.zvMulAdd(xr, xi, yr, yi, cr, ci, 1);
    EXPECT_EQ(cr[0], -4.0f);
    EXPECT_EQ(ci[0], 11.0f);
    float ar2[] = {1}, ai2[] = {2}, br2[] = {2}, bi2[] = {0}, fr[] = {3}, fi[] = {4}, dr[] = {0}, di[] = {0}, er[] = {0}, ei[] = {0};
    // One factor, 3 + 4i, serves two products: (1 + 2i)·(3 + 4i) = -5 + 10i goes to d and 2·(3 +
    // 4i) = 6 + 8i to e.
    s.zvMulAdd2(ar2, ai2, br2, bi2, fr, fi, dr, di, er, ei, 1);
    EXPECT_EQ(dr[0], -5.0f);
    EXPECT_EQ(di[0], 10.0f);
    EXPECT_EQ(er[0], 6.0f);
    EXPECT_EQ(ei[0], 8.0f);
}

TEST_P(QVRKernels, TableLookupsNeverReadPastTheEnd)
{
    // The table sits at the very end of a guarded buffer whose next element is a NaN sentinel:
    // any read past table[m - 1] would poison the result.
    for (uint32_t m : {1u, 2u, 5u})
    {
        Buffer<float> t(m, 0);
        for (uint32_t i = 0; i < m; ++i) t[i] = float(i * 10);
        std::vector<float> a(40);
        // Positions cycle through m - 1, m - 0.5 and m. For m = 5 these are 4, 4.5 and 5, and the
        // result must stay at the last entry, 40.
        for (size_t i = 0; i < a.size(); ++i) a[i] = float(m - 1) + float(i % 3) * 0.5f; // at and beyond the end
        std::vector<float> o(40);
        simd().vTabi(a.data(), 1.0f, 0.0f, t.data(), m, o.data(), 40);
        for (float v : o) EXPECT_EQ(v, float((m - 1) * 10)) << "m " << m;
        Buffer<double> td(m, 0);
        for (uint32_t i = 0; i < m; ++i) td[i] = double(i * 10);
        std::vector<double> ad(a.begin(), a.end()), od(40);
        simd().vTabi(ad.data(), 1.0, 0.0, td.data(), m, od.data(), 40);
        for (double v : od) EXPECT_EQ(v, double((m - 1) * 10)) << "m " << m;
        // Extending a line needs two entries for its slope, so m = 1 is left out. The results now
        // go past the last entry, so only the absence of NaN is checked.
        if (m >= 2)
        {
            simd().vTabiExtrp(ad.data(), 1.0, 0.0, td.data(), m, od.data(), 40);
            for (size_t i = 0; i < 40; ++i) EXPECT_FALSE(std::isnan(od[i])) << "m " << m;
        }
    }
}
