// The two AVX classes as objects: which processors get them, their constants and the
// floating-point control register slots.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <xmmintrin.h>

#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"
#include "vector/QVRSIMD.h"

namespace
{
bool machineHasAVXAndFMA() { return QVRCPUDetect::instrset_detect() >= 7 && QVRCPUDetect::hasFMA3(); }

/** Restores the calling thread's MXCSR however a test leaves it. */
class CSRGuard
{
public:
    CSRGuard() : saved(_mm_getcsr()) {}
    ~CSRGuard() { _mm_setcsr(saved); }
    CSRGuard(const CSRGuard&) = delete;
    CSRGuard& operator=(const CSRGuard&) = delete;

private:
    unsigned int saved;
};

TEST(QVRAVXClasses, SelectionTable)
{
    struct Case
    {
        int level;
        bool fma;
        const char* name;
    };
    // AVX with FMA3 but no AVX2 gets the FMA class; AVX (or AVX2, or AVX-512 state) without FMA3
    // gets the plain AVX class.
    for (Case c : {Case{7, true, "QVRAVXFMA"}, Case{7, false, "QVRAVX"}, Case{8, false, "QVRAVX"}, Case{9, false, "QVRAVX"}})
    {
        std::unique_ptr<QVRSIMD> object(GetSIMDFor(c.level, c.fma));
        EXPECT_STREQ(vQVR_backendName(object.get()), c.name) << "level " << c.level << " fma " << c.fma;
    }
}

TEST(QVRAVXClasses, InstalledAsTheActiveBackEnd)
{
    if (! machineHasAVXAndFMA()) GTEST_SKIP() << "needs AVX and FMA3";
    for (bool fma : {false, true})
    {
        ASSERT_TRUE(vQVR_vSSETestInit(7, fma));
        EXPECT_STREQ(vQVR_backendName(vQVR_activeSIMD), fma ? "QVRAVXFMA" : "QVRAVX");
        EXPECT_EQ(vQVR_alignment(), 32u);
        // The library's calls reach the class's kernels: only the FMA class keeps the low bits.
        const float a[] = {1.0f + 0x1p-23f}, b[] = {1.0f - 0x1p-23f}, c[] = {-1.0f};
        float out = 1.0f;
        vQVR_activeSIMD->vMulAdd(a, b, c, &out, 1);
        EXPECT_EQ(out, fma ? -0x1p-46f : 0.0f);
    }
    EXPECT_TRUE(vQVR_wrapperReset());
}

class QVRAVXObject : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (QVRCPUDetect::instrset_detect() < 7 || (GetParam() && ! QVRCPUDetect::hasFMA3()))
            GTEST_SKIP() << "this processor cannot run the class";
        object.reset(GetSIMDFor(7, GetParam()));
    }
    const QVRSIMD& simd() const { return *object; }

private:
    std::unique_ptr<QVRSIMD> object;
};

INSTANTIATE_TEST_SUITE_P(Classes, QVRAVXObject, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "QVRAVXFMA" : "QVRAVX"); });

TEST_P(QVRAVXObject, Constants)
{
    EXPECT_EQ(simd().getAlignment(), 32u);
    EXPECT_EQ(simd().getNumParallel(static_cast<const float*>(nullptr)), 8u);
    EXPECT_EQ(simd().getNumParallel(static_cast<const double*>(nullptr)), 4u);
    EXPECT_EQ(simd().getDAZFTZMask(), 0x8040);
    alignas(64) double storage[16];
    EXPECT_TRUE(simd().getIsAligned(storage));
    EXPECT_TRUE(simd().getIsAligned(reinterpret_cast<const float*>(storage + 4)));
    EXPECT_FALSE(simd().getIsAligned(storage + 2)); // 16 bytes past a 32-byte boundary
    EXPECT_FALSE(simd().getIsAligned(reinterpret_cast<const float*>(storage) + 1));
}

TEST_P(QVRAVXObject, ControlRegister)
{
    const CSRGuard guard;
    // Start from round-toward-zero with DAZ and FTZ clear, so unrelated bits are visible.
    _mm_setcsr((_mm_getcsr() & ~0x8040u & ~0x6000u) | 0x6000u);
    const int64_t before = simd().getCSR();
    EXPECT_EQ(before, static_cast<int64_t>(_mm_getcsr()));
    simd().setDAZFTZ(true);
    EXPECT_EQ(simd().getCSR(), before | 0x8040);
    simd().setDAZFTZ(false);
    EXPECT_EQ(simd().getCSR(), before & ~int64_t(0x8040));
    simd().setCSR(simd().getCSR());
    EXPECT_EQ(simd().getCSR(), before);
    simd().setCSR(before | 0x8040);
    EXPECT_EQ(_mm_getcsr(), static_cast<unsigned int>(before | 0x8040));
    // Only the low 32 bits are loaded.
    simd().setCSR(before | (int64_t(1) << 40));
    EXPECT_EQ(simd().getCSR(), before);
}
} // namespace
