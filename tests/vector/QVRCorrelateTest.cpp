// vCorrelate2 on every back-end against its definition computed one output at a time: each
// output summed from +0 in ascending tap order with the class's multiply-add (fused on the FMA
// classes), so the results must agree bit for bit, for counts around every block and lane size,
// tap counts from none to a converter's length, and without writing past the n outputs.

#include <cmath>
#include <random>
#include <vector>

#include "BackendFixture.h"

namespace
{
class QVRCorrelate : public QVRBackendTest
{
};
QVR_INSTANTIATE_BACKEND_SUITE(QVRCorrelate);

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

template <typename T>
T definition(const T* x, const T* taps, uint32_t m, bool fused)
{
    T sum = T(0);
    for (uint32_t j = 0; j < m; ++j)
        sum = fused ? std::fma(x[j], taps[j], sum) : sum + x[j] * taps[j];
    return sum;
}

template <typename T>
void checkCorrelate(const QVRSIMD& simd, bool fused)
{
    constexpr T guard = T(12345);
    for (uint32_t n : { 0u, 1u, 3u, 7u, 15u, 16u, 17u, 33u, 63u, 64u, 67u, 130u, 512u })
        for (uint32_t m : { 0u, 1u, 5u, 84u, 85u, 169u })
        {
            const auto x1 = randomValues<T>(n + m, 3 * n + m);
            const auto x2 = randomValues<T>(n + m, 5 * n + m + 1);
            const auto taps = randomValues<T>(m, m + 7);
            std::vector<T> out1(n + 4, guard), out2(n + 4, guard);
            simd.vCorrelate2(x1.data(), x2.data(), taps.data(), m, out1.data(), out2.data(), n);
            for (uint32_t i = 0; i < n; ++i)
            {
                ASSERT_EQ(out1[i], definition(x1.data() + i, taps.data(), m, fused)) << "n=" << n << " m=" << m << " output " << i;
                ASSERT_EQ(out2[i], definition(x2.data() + i, taps.data(), m, fused)) << "n=" << n << " m=" << m << " output " << i;
            }
            for (uint32_t i = n; i < n + 4; ++i)
                ASSERT_TRUE(out1[i] == guard && out2[i] == guard) << "written past n=" << n;
        }
}
} // namespace

TEST_P(QVRCorrelate, EqualsTheRunningSumOfEveryOutputFloat) { checkCorrelate<float>(simd(), spec().fma); }
TEST_P(QVRCorrelate, EqualsTheRunningSumOfEveryOutputDouble) { checkCorrelate<double>(simd(), spec().fma); }
