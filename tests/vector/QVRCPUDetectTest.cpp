// Instruction-set detection driven by injected CPUID/XGETBV register values, and the
// selection table of GetSIMDFor.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"

namespace
{
// Bits 0, 15, 23, 24 and 25 of CPUID leaf 1 EDX. The cases below clear bit 25 and then bit 0 and
// expect level 0 both times, so level 1 needs more than the SSE bit.
constexpr uint32_t kEDXLevel1 = 0x03808001u; // x87, CMOV, MMX, FXSR, SSE
constexpr uint32_t kSSE2 = 1u << 26;
constexpr uint32_t kSSE3 = 1u << 0, kSSSE3 = 1u << 9, kSSE41 = 1u << 19, kSSE42 = 1u << 20, kPOPCNT = 1u << 23;
constexpr uint32_t kFMA3 = 1u << 12, kOSXSAVE = 1u << 27, kAVX = 1u << 28;
constexpr uint32_t kAVX2 = 1u << 5, kAVX512F = 1u << 16;
// Bits 0 to 2 of XCR0 stand for the x87, XMM and YMM state; 0xE7 adds bits 5 to 7 for the opmask
// registers, the upper ZMM halves and ZMM16-31.
constexpr uint64_t kXCR0AVX = 0x7, kXCR0AVX512 = 0xE7;

/** A processor that has every feature up to the given level, with its OS enabling the state. */
QVRCPURegisters processorAt(int level)
{
    // The |= steps below rely on the fields of a fresh QVRCPURegisters being zero. FMA3 and the
    // extended feature flags are set at no level, so a test that wants them adds them itself.
    QVRCPURegisters r;
    // High enough for leaves 7 and 0xD to count; the table below lowers it to 6 and 7 to hide them
    // one after the other.
    r.maxBasicLeaf = 0xD;
    r.maxExtendedLeaf = 0x80000008u;
    // The steps add up, with no else between them: level 5 gives the level-1 bits and SSE2 in EDX,
    // SSE3, SSSE3 and SSE4.1 in ECX, and leaves xcr0 alone.
    if (level >= 1) r.leaf1EDX |= kEDXLevel1;
    if (level >= 2) r.leaf1EDX |= kSSE2;
    if (level >= 3) r.leaf1ECX |= kSSE3;
    if (level >= 4) r.leaf1ECX |= kSSSE3;
    if (level >= 5) r.leaf1ECX |= kSSE41;
    if (level >= 6) r.leaf1ECX |= kSSE42 | kPOPCNT;
    if (level >= 7) { r.leaf1ECX |= kOSXSAVE | kAVX; r.xcr0 = kXCR0AVX; }
    if (level >= 8) r.leaf7EBX |= kAVX2;
    // xcr0 is replaced here, not ORed, which loses nothing because 0xE7 contains the 0x7 of level
    // 7. leafDEAX gives the state components the processor itself has, apart from those the OS
    // enabled.
    if (level >= 9) { r.leaf7EBX |= kAVX512F; r.xcr0 = kXCR0AVX512; r.leafDEAX = 0xE7; }
    return r;
}
} // namespace

TEST(QVRCPUDetectTable, EachLevelFromItsRegisters)
{
    for (int level = 0; level <= 9; ++level)
        EXPECT_EQ(QVRCPUDetect::levelFor(processorAt(level)), level) << "level " << level;
}

TEST(QVRCPUDetectTable, NoBasicLeavesIsLevelZero)
{
    QVRCPURegisters r = processorAt(9);
    // Every feature bit of level 9 is still set, so level 0 can only come from the leaf limit.
    r.maxBasicLeaf = 0;
    EXPECT_EQ(QVRCPUDetect::levelFor(r), 0);
}

// Each case takes one thing away from a level 9 processor and expects the level just below the
// step that needed it, although higher feature bits stay set. Without SSE3 the answer is 2, even
// with the AVX2 and AVX-512F flags present.
TEST(QVRCPUDetectTable, EachMissingBitStopsTheWalk)
{
    struct Case { const char* what; int expected; void (*edit)(QVRCPURegisters&); };
    // The xcr0 values for level 6 each lack one half of the AVX state: 0x3 has no bit 2 (YMM), and
    // 0x4 | 0xE0 = 0xE4 has no bit 1 (XMM).
    const Case cases[] = {
        {"no SSE", 0, [](QVRCPURegisters& r) { r.leaf1EDX &= ~(1u << 25); }},
        {"no x87", 0, [](QVRCPURegisters& r) { r.leaf1EDX &= ~1u; }},
        {"no SSE2", 1, [](QVRCPURegisters& r) { r.leaf1EDX &= ~kSSE2; }},
        {"no SSE3", 2, [](QVRCPURegisters& r) { r.leaf1ECX &= ~kSSE3; }},
        {"no SSSE3", 3, [](QVRCPURegisters& r) { r.leaf1ECX &= ~kSSSE3; }},
        {"no SSE4.1", 4, [](QVRCPURegisters& r) { r.leaf1ECX &= ~kSSE41; }},
        {"SSE4.1 without POPCNT", 5, [](QVRCPURegisters& r) { r.leaf1ECX &= ~kPOPCNT; }},
        {"SSE4.1 without SSE4.2", 5, [](QVRCPURegisters& r) { r.leaf1ECX &= ~kSSE42; }},
        {"no OSXSAVE", 6, [](QVRCPURegisters& r) { r.leaf1ECX &= ~kOSXSAVE; }},
        {"OS does not save YMM", 6, [](QVRCPURegisters& r) { r.xcr0 = 0x3; }},
        {"OS does not save XMM", 6, [](QVRCPURegisters& r) { r.xcr0 = 0x4 | 0xE0; }},
        {"no AVX flag", 6, [](QVRCPURegisters& r) { r.leaf1ECX &= ~kAVX; }},
        {"no AVX2", 7, [](QVRCPURegisters& r) { r.leaf7EBX &= ~kAVX2; }},
        {"highest basic leaf 6 hides AVX2", 7, [](QVRCPURegisters& r) { r.maxBasicLeaf = 6; }},
        {"state bits but no AVX-512F flag", 8, [](QVRCPURegisters& r) { r.leaf7EBX &= ~kAVX512F; }},
        {"OS does not save opmask", 8, [](QVRCPURegisters& r) { r.xcr0 &= ~0x20ull; }},
        {"OS does not save ZMM upper halves", 8, [](QVRCPURegisters& r) { r.xcr0 &= ~0x40ull; }},
        {"OS does not save ZMM16-31", 8, [](QVRCPURegisters& r) { r.xcr0 &= ~0x80ull; }},
        {"processor lacks the state components", 8, [](QVRCPURegisters& r) { r.leafDEAX = 0x7; }},
        {"highest basic leaf 7 hides leaf 0xD", 8, [](QVRCPURegisters& r) { r.maxBasicLeaf = 7; }},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps one edit from leaking into the next.
        QVRCPURegisters r = processorAt(9);
        c.edit(r);
        EXPECT_EQ(QVRCPUDetect::levelFor(r), c.expected) << c.what;
    }
}

TEST(QVRCPUDetectTable, AVXWithoutOSSupportIsLevelSixAndGetsSSE41)
{
    QVRCPURegisters r = processorAt(7);
    r.xcr0 = 0x3;
    const int level = QVRCPUDetect::levelFor(r);
    EXPECT_EQ(level, 6);
    // GetSIMDFor hands over an object that the caller deletes, unlike vQVR_chooseSIMDFor, which
    // gives out the library's shared ones.
    std::unique_ptr<QVRSIMD> simd(GetSIMDFor(level, QVRCPUDetect::fma3For(r)));
    EXPECT_STREQ(vQVR_backendName(simd.get()), "QVRSSE41");
}

TEST(QVRCPUDetectTable, FMAFlagsNeedLevelSeven)
{
    QVRCPURegisters r = processorAt(7);
    r.leaf1ECX |= kFMA3;
    // Bit 16 is FMA4 and bit 11 is XOP in ECX of leaf 0x80000001.
    r.ext1ECX = (1u << 16) | (1u << 11);
    EXPECT_TRUE(QVRCPUDetect::fma3For(r));
    EXPECT_TRUE(QVRCPUDetect::fma4For(r));
    EXPECT_TRUE(QVRCPUDetect::xopFor(r));

    r.xcr0 = 0x3; // level 6 now: the flags do not count
    EXPECT_FALSE(QVRCPUDetect::fma3For(r));
    EXPECT_FALSE(QVRCPUDetect::fma4For(r));
    EXPECT_FALSE(QVRCPUDetect::xopFor(r));

    QVRCPURegisters noExt = processorAt(9);
    noExt.ext1ECX = (1u << 16) | (1u << 11);
    noExt.maxExtendedLeaf = 0x80000000u; // leaf 0x80000001 not available
    EXPECT_FALSE(QVRCPUDetect::fma4For(noExt));
    EXPECT_FALSE(QVRCPUDetect::xopFor(noExt));
    // False for another reason than the two above: processorAt(9) does not set the FMA3 bit, and
    // the extended leaves play no part.
    EXPECT_FALSE(QVRCPUDetect::fma3For(noExt));
}

TEST(QVRCPUDetectTable, AVX512StateWithoutFMAGetsAVX)
{
    // The classes above QVRAVX in the selection table need FMA, so a level 9 processor without
    // that flag falls back to QVRAVX, not to an AVX2 class.
    QVRCPURegisters r = processorAt(9);
    const int level = QVRCPUDetect::levelFor(r);
    ASSERT_EQ(level, 9);
    std::unique_ptr<QVRSIMD> simd(GetSIMDFor(level, QVRCPUDetect::fma3For(r)));
    EXPECT_STREQ(vQVR_backendName(simd.get()), "QVRAVX");
}

TEST(QVRCPUDetectThisMachine, CachedAfterTheFirstQuery)
{
    const int first = QVRCPUDetect::instrset_detect(); // the library's load already asked
    EXPECT_EQ(QVRCPUDetect::queryCount(), 1);
    EXPECT_EQ(QVRCPUDetect::instrset_detect(), first);
    EXPECT_EQ(QVRCPUDetect::hasFMA3(), QVRCPUDetect::fma3For(QVRCPUDetect::registers()));
    EXPECT_EQ(QVRCPUDetect::queryCount(), 1);
    // Placed after the last queryCount check, so that check does not depend on whether
    // readRegisters counts as a query.
    EXPECT_EQ(first, QVRCPUDetect::levelFor(QVRCPUDetect::readRegisters()));
    EXPECT_GE(first, 2); // every x86-64 processor has SSE2
}

TEST(QVRSelectionTable, GetSIMDForEveryLevelAndFlag)
{
    struct Row { int level; bool fma; const char* name; };
    // Below level 5 the flag cannot help, at 5 and 6 it changes nothing, and from 7 up it decides
    // between QVRAVX and an FMA class. Level 10 is treated as 9.
    const Row rows[] = {
        {-1, false, "none"}, {-1, true, "none"}, {0, true, "none"}, {3, true, "none"}, {4, true, "none"},
        {5, false, "QVRSSE41"}, {5, true, "QVRSSE41"}, {6, false, "QVRSSE41"}, {6, true, "QVRSSE41"},
        {7, false, "QVRAVX"}, {7, true, "QVRAVXFMA"},
        {8, false, "QVRAVX"}, {8, true, "QVRAVX2FMA"},
        {9, false, "QVRAVX"}, {9, true, "QVRAVX512F"},
        {10, false, "QVRAVX"}, {10, true, "QVRAVX512F"},
    };
    for (const Row& row : rows)
    {
        // Even QVRAVX512F is built on whatever processor runs the test, so constructing a back-end
        // and asking for its name must not execute its wide instructions.
        std::unique_ptr<QVRSIMD> simd(GetSIMDFor(row.level, row.fma));
        EXPECT_STREQ(vQVR_backendName(simd.get()), row.name) << row.level << (row.fma ? " with FMA" : "");
    }
}

TEST(QVRSelectionTable, ConstantsOfEachClass)
{
    struct Row { int level; bool fma; uint32_t align, lf, ld; };
    // The lane counts follow from the alignment in bytes: 64 / 4 = 16 floats and 64 / 8 = 8
    // doubles.
    const Row rows[] = {{5, false, 16, 4, 2}, {7, false, 32, 8, 4}, {7, true, 32, 8, 4}, {8, true, 32, 8, 4}, {9, true, 64, 16, 8}};
    for (const Row& row : rows)
    {
        std::unique_ptr<QVRSIMD> simd(GetSIMDFor(row.level, row.fma));
        ASSERT_NE(simd, nullptr);
        EXPECT_EQ(simd->getAlignment(), row.align);
        EXPECT_EQ(simd->getNumParallel(static_cast<const float*>(nullptr)), row.lf);
        EXPECT_EQ(simd->getNumParallel(static_cast<const double*>(nullptr)), row.ld);
        EXPECT_EQ(simd->getDAZFTZMask(), 0x8040);
        // Aligned for the widest class, so the offsets decide: buffer + 4 is 16 bytes in, which
        // suits a 16-byte class alone, and buffer + 8 is 32 bytes in, which fails for 64.
        alignas(64) float buffer[32];
        EXPECT_TRUE(simd->getIsAligned(buffer));
        EXPECT_FALSE(simd->getIsAligned(buffer + 1));
        EXPECT_EQ(simd->getIsAligned(buffer + 4), row.align == 16);
        EXPECT_EQ(simd->getIsAligned(buffer + 8), row.align <= 32);
        alignas(64) double dbuf[16];
        EXPECT_TRUE(simd->getIsAligned(dbuf));
        EXPECT_EQ(simd->getIsAligned(dbuf + 2), row.align == 16);
    }
}
