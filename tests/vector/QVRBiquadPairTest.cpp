// vBiquadProcess2 on every back-end against the class's own vBiquadProcess run on each channel
// alone: samples and state bit for bit, for the section counts the engine uses and longer ones,
// across block boundaries (the state carries over) and for an empty block.

#include <random>
#include <vector>

#include "BackendFixture.h"

namespace
{
class QVRBiquadPair : public QVRBackendTest
{
};
QVR_INSTANTIATE_BACKEND_SUITE(QVRBiquadPair);

/** Stable sections: poles of radius 0.5 .. 0.95 (a1 = -2 r cos w, a2 = r^2), any zeros. */
template <typename T>
std::vector<T> sections(uint32_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<T> c(6 * count);
    for (uint32_t k = 0; k < count; ++k)
    {
        const double r = 0.5 + 0.45 * uniform(random), w = 3.1 * uniform(random);
        c[6 * k] = T(uniform(random));
        c[6 * k + 1] = T(uniform(random) - 0.5);
        c[6 * k + 2] = T(uniform(random) - 0.5);
        c[6 * k + 3] = T(1);
        c[6 * k + 4] = T(-2.0 * r * std::cos(w));
        c[6 * k + 5] = T(r * r);
    }
    return c;
}

template <typename T>
void checkPair(const QVRSIMD& simd)
{
    for (uint32_t count : { 1u, 2u, 3u, 4u, 5u, 9u, 17u })
    {
        const auto coeff = sections<T>(count, count);
        std::mt19937 random(count + 100);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        std::vector<T> a(300), b(300);
        for (size_t i = 0; i < a.size(); ++i)
        {
            a[i] = T(uniform(random));
            b[i] = T(uniform(random));
        }
        std::vector<T> aAlone = a, bAlone = b, dA(2 * count, T(0)), dB(2 * count, T(0)), dAAlone = dA, dBAlone = dB;
        // Blocks of 0, 1, 64 and the rest: the state must carry across them alike.
        uint32_t done = 0;
        for (uint32_t n : { 0u, 1u, 64u, 235u })
        {
            simd.vBiquadProcess2(a.data() + done, b.data() + done, n, coeff.data(), dA.data(), dB.data(), count);
            simd.vBiquadProcess(aAlone.data() + done, n, coeff.data(), dAAlone.data(), count);
            simd.vBiquadProcess(bAlone.data() + done, n, coeff.data(), dBAlone.data(), count);
            done += n;
        }
        EXPECT_EQ(a, aAlone) << count << " sections";
        EXPECT_EQ(b, bAlone) << count << " sections";
        EXPECT_EQ(dA, dAAlone) << count << " sections";
        EXPECT_EQ(dB, dBAlone) << count << " sections";
    }
}
} // namespace

TEST_P(QVRBiquadPair, EachChannelAsItsOwnCascadeDouble) { checkPair<double>(simd()); }
TEST_P(QVRBiquadPair, EachChannelAsItsOwnCascadeFloat) { checkPair<float>(simd()); }
