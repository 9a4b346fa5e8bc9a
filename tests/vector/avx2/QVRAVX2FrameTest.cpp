// The frame of QVRAVX2FMA and QVRAVX512F: the constants they report, the alignment test of each
// class (a 32-byte address is aligned for the AVX2 class and not for the AVX-512 one, whose wide
// kernels must then take unaligned moves), and the control-register operations, which change
// exactly the bits they name.

#include <cstring>

#include "QVRAVX2Suite.h"

namespace
{
using namespace qvr_oracle;

class QVRAVX2Frame : public QVRAVX2Test
{
};
QVR_INSTANTIATE_AVX2_SUITE(QVRAVX2Frame);

constexpr int64_t kDAZ = 0x40, kFTZ = 0x8000;

/** Restores the calling thread's MXCSR on leaving. */
class CSRGuard
{
public:
    explicit CSRGuard(const QVRSIMD& s) : simd(s), saved(s.getCSR()) {}
    ~CSRGuard() { simd.setCSR(saved); }

private:
    const QVRSIMD& simd;
    int64_t saved;
};
} // namespace

TEST_P(QVRAVX2Frame, ReportsItsWidthsAndMask)
{
    EXPECT_EQ(simd().getAlignment(), spec().alignment);
    EXPECT_EQ(simd().getNumParallel(static_cast<const float*>(nullptr)), spec().floatLanes);
    EXPECT_EQ(simd().getNumParallel(static_cast<const double*>(nullptr)), spec().doubleLanes);
    EXPECT_EQ(simd().getDAZFTZMask(), 0x8040);
}

TEST_P(QVRAVX2Frame, AlignmentIsTheClassWidth)
{
    alignas(64) static float storage[64];
    const auto* base = reinterpret_cast<const char*>(storage);
    struct Case { size_t offset; bool avx2, avx512; };
    const Case cases[] = {{0, true, true}, {32, true, false}, {16, false, false}, {4, false, false}, {96, true, false}, {128, true, true}};
    for (const Case& c : cases)
    {
        const bool expected = isAVX512() ? c.avx512 : c.avx2;
        EXPECT_EQ(simd().getIsAligned(reinterpret_cast<const float*>(base + c.offset)), expected) << c.offset;
        EXPECT_EQ(simd().getIsAligned(reinterpret_cast<const double*>(base + c.offset)), expected) << c.offset;
    }
}

TEST_P(QVRAVX2Frame, WideKernelsTakeUnalignedMovesOnThirtyTwoByteArrays)
{
    // Every array 32 bytes past a 64-byte boundary: aligned 512-bit moves would fault. The results
    // equal those of the same call on 64-byte aligned arrays.
    const uint32_t n = 77;
    Buffer<float> a(n, 8), b(n, 8), c(n, 8), o(n, 8), o2(n, 8);
    Buffer<float> a0(n), b0(n), c0(n), r(n), r2(n);
    const auto va = randomValues<float>(n, 1, 0.5f, 4.0f), vb = randomValues<float>(n, 2, 0.5f, 4.0f), vc = randomValues<float>(n, 3);
    a.set(va); b.set(vb); c.set(vc); a0.set(va); b0.set(vb); c0.set(vc);
    EXPECT_EQ(simd().getIsAligned(a.data()), ! isAVX512());
    auto same = [&](const char* what) {
        EXPECT_TRUE(sameArrays(r.data(), o.data(), n)) << what;
        EXPECT_TRUE(o.guardsIntact()) << what;
    };
    simd().vAdd(a.data(), b.data(), o.data(), n);
    simd().vAdd(a0.data(), b0.data(), r.data(), n);
    same("vAdd");
    simd().vSub(a.data(), b.data(), o.data(), n);
    simd().vSub(a0.data(), b0.data(), r.data(), n);
    same("vSub");
    simd().vMul(a.data(), b.data(), o.data(), n);
    simd().vMul(a0.data(), b0.data(), r.data(), n);
    same("vMul");
    simd().vAddMul(a.data(), b.data(), c.data(), o.data(), n);
    simd().vAddMul(a0.data(), b0.data(), c0.data(), r.data(), n);
    same("vAddMul");
    simd().svDiv(3.0f, a.data(), o.data(), n);
    simd().svDiv(3.0f, a0.data(), r.data(), n);
    same("svDiv");
    simd().vsMul(a.data(), 1.5f, o.data(), n);
    simd().vsMul(a0.data(), 1.5f, r.data(), n);
    same("vsMul");
    simd().vFill(o.data(), 2.5f, n);
    simd().vFill(r.data(), 2.5f, n);
    same("vFill");
    const float coeff[] = {0.5f, -1.0f, 2.0f};
    simd().vPoly(a.data(), coeff, 3, o.data(), n);
    simd().vPoly(a0.data(), coeff, 3, r.data(), n);
    same("vPoly");
    simd().vMidSide(a.data(), b.data(), o.data(), o2.data(), n, true);
    simd().vMidSide(a0.data(), b0.data(), r.data(), r2.data(), n, true);
    same("vMidSide");
    EXPECT_TRUE(sameArrays(r2.data(), o2.data(), n));
    const float table[] = {0, 1, 4, 9, 16};
    simd().vTabi(a.data(), 1.0f, 0.0f, table, 5, o.data(), n);
    simd().vTabi(a0.data(), 1.0f, 0.0f, table, 5, r.data(), n);
    same("vTabi");
    simd().zvMulAdd(a.data(), b.data(), c.data(), a.data(), o.data(), o2.data(), n);
    simd().zvMulAdd(a0.data(), b0.data(), c0.data(), a0.data(), r.data(), r2.data(), n);
    same("zvMulAdd");
    float d1 = 0, d2 = 0;
    simd().dotProduct(a.data(), b.data(), &d1, n);
    simd().dotProduct(a0.data(), b0.data(), &d2, n);
    EXPECT_TRUE(sameValue(d2, d1)) << "dotProduct";
}

TEST_P(QVRAVX2Frame, SetDAZFTZChangesOnlyItsTwoBits)
{
    CSRGuard guard(simd());
    // Starting words: default, round toward zero with a sticky inexact flag, DAZ alone, FTZ alone,
    // both, and round down.
    const int64_t starts[] = {0x1f80, 0x7fa0, 0x1fc0, 0x9f80, 0x9fc0, 0x3f80};
    for (int64_t start : starts)
    {
        simd().setCSR(start);
        ASSERT_EQ(simd().getCSR(), start);
        simd().setDAZFTZ(true);
        EXPECT_EQ(simd().getCSR(), start | kDAZ | kFTZ) << std::hex << start;
        simd().setDAZFTZ(false);
        EXPECT_EQ(simd().getCSR(), start & ~(kDAZ | kFTZ)) << std::hex << start;
    }
}

TEST_P(QVRAVX2Frame, CSRMovesTheRegisterUnchanged)
{
    CSRGuard guard(simd());
    const int64_t now = simd().getCSR();
    EXPECT_EQ(now >> 32, 0);
    simd().setCSR(now);
    EXPECT_EQ(simd().getCSR(), now);
    // The high half of the argument is ignored.
    simd().setCSR((int64_t(0x12345678) << 32) | 0x1f80);
    EXPECT_EQ(simd().getCSR(), 0x1f80);
}

TEST_P(QVRAVX2Frame, BitOperationsKeepSubnormalsUnderDAZAndFTZ)
{
    CSRGuard guard(simd());
    simd().setDAZFTZ(true);
    const float sub = fromBits<float>(0x00000005u), negSub = fromBits<float>(0x80000005u);
    const float a[] = {sub, negSub, sub, negSub, sub, sub, sub, sub, sub};
    float o[9];
    simd().vAbs(a, o, 9);
    for (float v : o) EXPECT_EQ(bitsOf(v), 0x00000005u);
    simd().vNeg(a, o, 9);
    EXPECT_EQ(bitsOf(o[0]), 0x80000005u);
    EXPECT_EQ(bitsOf(o[8]), 0x80000005u);
    simd().vCopySign(a, a + 1, o, 8);
    EXPECT_EQ(bitsOf(o[0]), 0x80000005u);
    simd().vFill(o, sub, 9);
    for (float v : o) EXPECT_EQ(bitsOf(v), 0x00000005u);
    // Arithmetic reads them as zero: sub + sub is a zero, not 2 * sub.
    simd().vAdd(a, a, o, 9);
    for (float v : o) EXPECT_EQ(bitsOf(v) & 0x7fffffffu, 0u);
    simd().vMul(a, a, o, 9);
    for (float v : o) EXPECT_EQ(bitsOf(v), 0u);
}
