// The real transforms' packing passes give the same bits at every vector width: the baseline's
// 16-byte vectors and the 32-byte vectors of processors with AVX2 (only one of which a given
// processor runs inside the FFT wrappers, whose own tests check the result against a direct DFT).
// Lengths reach from all-scalar passes to several vector blocks with a scalar tail.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace
{
// Both widths are compiled here for the baseline, where GCC warns (where the templates are
// instantiated, at the end of the file) that a 32-byte vector returned by value has another ABI
// than under AVX; these functions never leave this file.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "platform/accelerate/DirectFFTPasses.inl"

template <typename T>
struct Case
{
    explicit Case(uint32_t n) : n(n), twiddles(2 * (n / 4 + 1)), z(n), packedRe(n / 2), packedIm(n / 2)
    {
        const uint32_t quarter = n / 4;
        for (uint32_t k = 0; k <= quarter; ++k)
        {
            const double angle = 2.0 * std::numbers::pi * double(k) / double(n);
            twiddles[k] = static_cast<T>(std::cos(angle));
            twiddles[quarter + 1 + k] = static_cast<T>(-std::sin(angle));
        }
        std::mt19937 random(n);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        for (T& v : z)
            v = static_cast<T>(uniform(random));
        for (uint32_t k = 0; k < n / 2; ++k)
        {
            packedRe[k] = static_cast<T>(uniform(random));
            packedIm[k] = static_cast<T>(uniform(random));
        }
    }
    const T* wr() const { return twiddles.data(); }
    const T* wi() const { return twiddles.data() + n / 4 + 1; }

    uint32_t n;
    std::vector<T> twiddles, z, packedRe, packedIm;
};

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

template <typename T>
class DirectFFTPasses : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(DirectFFTPasses, SampleTypes);

TYPED_TEST(DirectFFTPasses, BothWidthsGiveTheSameBits)
{
    using T = TypeParam;
    for (uint32_t n : { 4u, 8u, 16u, 32u, 64u, 128u, 1024u, 4096u })
    {
        SCOPED_TRACE(n);
        const Case<T> c(n);
        const T scale = T(0.25);

        std::vector<T> re16(n / 2), im16(n / 2), re32(n / 2), im32(n / 2);
        halfSpectrumToPacked<16>(c.z.data(), c.wr(), c.wi(), re16.data(), im16.data(), n, scale);
        halfSpectrumToPacked<32>(c.z.data(), c.wr(), c.wi(), re32.data(), im32.data(), n, scale);
        EXPECT_TRUE(sameBits(re16, re32) && sameBits(im16, im32)) << "to the packed half spectrum";

        std::vector<T> z16(n), z32(n);
        packedToHalfSpectrum<16>(c.packedRe.data(), c.packedIm.data(), c.wr(), c.wi(), z16.data(), n, scale);
        packedToHalfSpectrum<32>(c.packedRe.data(), c.packedIm.data(), c.wr(), c.wi(), z32.data(), n, scale);
        EXPECT_TRUE(sameBits(z16, z32)) << "from the packed half spectrum";
    }
}

TYPED_TEST(DirectFFTPasses, PackingUndoesItselfAtEveryWidth)
{
    // packedToHalfSpectrum gives 2 Z from the spectrum toPacked made of Z: at a scale of 1/2
    // back, every value returns to rounding.
    using T = TypeParam;
    const double tolerance = std::is_same_v<T, float> ? 1e-6 : 1e-15;
    for (uint32_t n : { 8u, 64u, 1024u })
    {
        SCOPED_TRACE(n);
        const Case<T> c(n);
        std::vector<T> re(n / 2), im(n / 2), back16(n), back32(n);
        halfSpectrumToPacked<32>(c.z.data(), c.wr(), c.wi(), re.data(), im.data(), n, T(1));
        packedToHalfSpectrum<16>(re.data(), im.data(), c.wr(), c.wi(), back16.data(), n, T(0.5));
        packedToHalfSpectrum<32>(re.data(), im.data(), c.wr(), c.wi(), back32.data(), n, T(0.5));
        for (uint32_t i = 0; i < n; ++i)
        {
            ASSERT_NEAR(back16[i], c.z[i], tolerance * 4) << i;
            ASSERT_EQ(back16[i], back32[i]) << i;
        }
    }
}
} // namespace
