// vCorrelateRows on every back-end. Each output must equal, bit for bit, its definition computed
// here one output at a time (the folded terms, the two partial sums by parity with the class's
// multiply-add, then the accumulated output), whatever the stride: the class's own lanes, where
// whole blocks of rows stay in registers, one, and strides that fit no vector. Counts and tap
// counts reach around every block and rotation size, the outputs past n stay untouched, and the
// folded form of symmetric taps must agree with the plain correlation to rounding.

#include <cmath>
#include <random>
#include <vector>

#include "BackendFixture.h"

namespace
{
class QVRCorrelateRows : public QVRBackendTest
{
};
QVR_INSTANTIATE_BACKEND_SUITE(QVRCorrelateRows);

template <typename T>
std::vector<T> randomValues(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<T> v(n);
    for (auto& x : v)
        x = static_cast<T>(uniform(random));
    return v;
}

/** m random taps, mirrored when symmetric. */
template <typename T>
std::vector<T> makeTaps(uint32_t m, bool symmetric, unsigned seed)
{
    auto taps = randomValues<T>(m, seed);
    if (symmetric)
        for (uint32_t j = 0; j < m / 2; ++j)
            taps[m - 1 - j] = taps[j];
    return taps;
}

/** The documented order for output k: terms, two parity sums, their sum, the accumulation. */
template <typename T>
T definition(const T* x, size_t stride, const T* taps, uint32_t m, uint32_t flags, T previous, bool fused)
{
    const bool symmetric = (flags & QVRSIMD::correlateRowsSymmetric) != 0;
    const uint32_t terms = symmetric ? (m + 1) / 2 : m;
    T sums[2] = { T(0), T(0) };
    for (uint32_t j = 0; j < terms; ++j)
    {
        T v = x[j * stride];
        if (symmetric && j < m / 2)
            v = v + x[(m - 1 - j) * stride];
        const T product = v * taps[j];
        sums[j % 2] = fused ? std::fma(v, taps[j], sums[j % 2]) : product + sums[j % 2];
    }
    const T sum = sums[0] + sums[1];
    return (flags & QVRSIMD::correlateRowsAccumulate) != 0 ? previous + sum : sum;
}

template <typename T>
void checkAgainstDefinition(const QVRSIMD& simd, bool fused)
{
    constexpr T guard = T(12345);
    const uint32_t lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    for (uint32_t stride : { lanes, 1u, 3u, 2 * lanes })
        for (uint32_t rows : { 0u, 1u, 2u, 3u, 5u, 6u, 7u, 13u, 40u })
            for (uint32_t extra : { 0u, 1u, stride > 1 ? stride - 1 : 0u })
                for (uint32_t m : { 0u, 1u, 2u, 3u, 6u, 7u, 12u, 13u, 17u, 20u, 83u, 84u, 85u })
                    for (uint32_t flags : { 0u, 1u, 2u, 3u })
                    {
                        const uint32_t n = rows * stride + extra;
                        const bool symmetric = (flags & QVRSIMD::correlateRowsSymmetric) != 0;
                        const auto x = randomValues<T>(size_t(n) + size_t(m) * stride + stride, n + 7 * m + flags);
                        const auto taps = makeTaps<T>(m, symmetric, m + 3 * flags + 1);
                        const auto before = randomValues<T>(n, n + 11);
                        std::vector<T> out(n + 8, guard);
                        std::copy(before.begin(), before.end(), out.begin());

                        simd.vCorrelateRows(x.data(), stride, taps.data(), m, flags, out.data(), n);

                        for (uint32_t k = 0; k < n; ++k)
                            ASSERT_EQ(out[k], definition(x.data() + k, stride, taps.data(), m, flags, before[k], fused))
                                << "stride " << stride << " n " << n << " m " << m << " flags " << flags << " output " << k;
                        for (uint32_t k = n; k < n + 8; ++k)
                            ASSERT_EQ(out[k], guard) << "written past n = " << n << " (stride " << stride << ", m " << m << ")";
                    }
}

template <typename T>
void checkFoldingIsTheCorrelation(const QVRSIMD& simd)
{
    // A converter's lengths: the folded sum of symmetric taps is the plain correlation, reordered.
    const double tolerance = std::is_same_v<T, float> ? 2e-5 : 1e-13;
    const uint32_t lanes = simd.getNumParallel(static_cast<const T*>(nullptr));
    for (uint32_t m : { 83u, 84u, 85u, 169u })
    {
        const uint32_t n = 37 * lanes;
        const auto x = randomValues<T>(size_t(n) + size_t(m) * lanes, m);
        const auto taps = makeTaps<T>(m, true, m + 1);
        std::vector<T> folded(n), plain(n);
        simd.vCorrelateRows(x.data(), lanes, taps.data(), m, QVRSIMD::correlateRowsSymmetric, folded.data(), n);
        simd.vCorrelateRows(x.data(), lanes, taps.data(), m, QVRSIMD::correlateRowsPlain, plain.data(), n);
        for (uint32_t k = 0; k < n; ++k)
        {
            long double exact = 0;
            for (uint32_t j = 0; j < m; ++j)
                exact += (long double) x[k + size_t(j) * lanes] * taps[j];
            ASSERT_NEAR(folded[k], (double) exact, tolerance) << "m " << m << " output " << k;
            ASSERT_NEAR(plain[k], (double) exact, tolerance) << "m " << m << " output " << k;
        }
    }
}
} // namespace

TEST_P(QVRCorrelateRows, EqualsItsDefinitionForEveryStrideFloat) { checkAgainstDefinition<float>(simd(), spec().fma); }
TEST_P(QVRCorrelateRows, EqualsItsDefinitionForEveryStrideDouble) { checkAgainstDefinition<double>(simd(), spec().fma); }
TEST_P(QVRCorrelateRows, FoldedSymmetricTapsGiveTheCorrelationFloat) { checkFoldingIsTheCorrelation<float>(simd()); }
TEST_P(QVRCorrelateRows, FoldedSymmetricTapsGiveTheCorrelationDouble) { checkFoldingIsTheCorrelation<double>(simd()); }
