// Dispatch and load-time choice: the active back-end, vQVR_vSSETestInit's refusals
// and replacements, the chooser that never throws, the dispatch queries, and the denormal guard.

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include "BackendFixture.h"
#include "vector/QVRDispatchInternal.h"
#include "vector/QVRSSE41.h"

namespace
{
/** Puts the chooser's back-end back after each test. */
class QVRDispatchTest : public ::testing::Test
{
protected:
    // The active back-end is a process-wide pointer, so a test that left its own choice behind
    // would change what later tests see. GoogleTest runs this even when an ASSERT has ended the
    // test body early.
    void TearDown() override { ASSERT_TRUE(vQVR_wrapperReset()); }
};

/** A back-end that counts its control-register traffic (a test double; no back-end derives). */
class CountingBackend : public QVRSSE41
{
public:
    // The qualified call forwards to the real register access, so the guard under test still
    // changes MXCSR while the traffic is counted.
    int64_t getCSR() const override { ++reads; return QVRSSE41::getCSR(); }
    void setCSR(int64_t v) const override { ++writes; QVRSSE41::setCSR(v); }
    // Mutable because getCSR and setCSR are const in the interface.
    mutable int reads = 0;
    mutable int writes = 0;
};

/** Installs a counting back-end for the test's scope and restores the MXCSR. */
class QVRSentryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read with the intrinsic, not through the back-end, so the fixture's own accesses do not
        // show up in the counters.
        originalCSR = _mm_getcsr();
        previous = vQVR_activeSIMD;
        // The pointer is swapped directly because vQVR_vSSETestInit installs the library's own
        // objects and could not install this one.
        vQVR_activeSIMD = &counting;
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed: counting is a member, and the global
        // pointer would otherwise dangle.
        vQVR_activeSIMD = previous;
        _mm_setcsr(originalCSR);
    }
    CountingBackend counting;
    QVRSIMD* previous = nullptr;
    unsigned originalCSR = 0;
};

// MXCSR fields: DAZ is bit 6, FTZ bit 15, rounding control bits 13 and 14 (01 rounds down), and
// the low six bits are the sticky exception flags.
constexpr unsigned kDAZ = 0x40, kFTZ = 0x8000, kRoundingMask = 0x6000, kRoundDown = 0x2000, kFlags = 0x3f;
} // namespace

TEST_F(QVRDispatchTest, LoadInstalledTheChoiceForThisProcessor)
{
    ASSERT_TRUE(vQVR_hasBackend());
    std::unique_ptr<QVRSIMD> expected(GetSIMDFor(QVRCPUDetect::instrset_detect(), QVRCPUDetect::hasFMA3()));
    // Compared by name, since GetSIMDFor made a separate object and the pointers differ.
    EXPECT_STREQ(vQVR_backendName(vQVR_activeSIMD), vQVR_backendName(expected.get()));
    EXPECT_EQ(vQVR_alignment(), expected->getAlignment());
}

TEST_F(QVRDispatchTest, RefusesALevelAboveTheProcessorsAndChangesNothing)
{
    QVRSIMD* before = vQVR_activeSIMD;
    const uint32_t alignment = vQVR_alignment();
    EXPECT_FALSE(vQVR_vSSETestInit(QVRCPUDetect::instrset_detect() + 1, false));
    // GetSIMDFor would accept level 10 and return QVRAVX512F, so this refusal comes from
    // vQVR_vSSETestInit's comparison with the processor.
    EXPECT_FALSE(vQVR_vSSETestInit(10, true));
    EXPECT_EQ(vQVR_activeSIMD, before);
    EXPECT_EQ(vQVR_alignment(), alignment);
}

TEST_F(QVRDispatchTest, RefusesFMAWhenTheProcessorLacksIt)
{
    if (QVRCPUDetect::hasFMA3())
        GTEST_SKIP() << "this processor has FMA3";
    QVRSIMD* before = vQVR_activeSIMD;
    // Level 5 without the flag is accepted by the other tests, which leaves the FMA request as the
    // reason for the refusal.
    EXPECT_FALSE(vQVR_vSSETestInit(5, true));
    EXPECT_EQ(vQVR_activeSIMD, before);
}

TEST_F(QVRDispatchTest, InstallsTheRequestedLevelNotTheDetectedOne)
{
    ASSERT_TRUE(vQVR_vSSETestInit(5, false));
    EXPECT_STREQ(vQVR_backendName(vQVR_activeSIMD), "QVRSSE41");
    EXPECT_EQ(vQVR_alignment(), 16u);
    // Each pass installs over the back-end of the pass before, with no reset in between, so
    // replacement is covered too.
    for (const QVRBackendSpec& s : qvrAllBackends())
    {
        if (! qvrMachineSupports(s)) continue;
        ASSERT_TRUE(vQVR_vSSETestInit(s.level, s.fma)) << s.name;
        EXPECT_STREQ(vQVR_backendName(vQVR_activeSIMD), s.name);
        EXPECT_EQ(vQVR_alignment(), s.alignment);
    }
}

TEST_F(QVRDispatchTest, ARequestBelowLevelFiveLeavesNoBackend)
{
    // False means something else here than in the refusals above: the request is carried out and
    // empties the active pointer, where a refusal leaves the old back-end in place.
    EXPECT_FALSE(vQVR_vSSETestInit(4, false));
    EXPECT_FALSE(vQVR_hasBackend());
    EXPECT_EQ(vQVR_activeSIMD, nullptr);
    EXPECT_NE(std::string(vQVR_unsupportedMessage()).find("requires SSE4.1"), std::string::npos);
    // The reset is called inside the test, ahead of TearDown, to show that the library recovers
    // from having no back-end.
    EXPECT_TRUE(vQVR_wrapperReset());
    EXPECT_TRUE(vQVR_hasBackend());
}

TEST_F(QVRDispatchTest, ReplacingAndResettingSwitchBetweenTheLibrarysOwnObjects)
{
    // Each class has one object for the life of the image: a reset installs the very object the
    // load chose, and a back-end chosen again is the one chosen before (nothing made anew, so
    // nothing to release).
    QVRSIMD* const chosenAtLoad = vQVR_activeSIMD;
    ASSERT_TRUE(vQVR_vSSETestInit(5, false));
    QVRSIMD* const sse41 = vQVR_activeSIMD;
    EXPECT_TRUE(vQVR_wrapperReset());
    // Pointers are compared, not names, because a new object of the same class would pass a name
    // check. chosenAtLoad is the load's choice only because TearDown resets after every test of
    // this fixture.
    EXPECT_EQ(vQVR_activeSIMD, chosenAtLoad);
    ASSERT_TRUE(vQVR_vSSETestInit(5, false));
    EXPECT_EQ(vQVR_activeSIMD, sse41);
}

TEST(QVRChooser, HandsOutTheLibrarysObjectsAndNullBelowSSE41)
{
    // A non-null marker that is not dereferenced: the slot can only read as null afterwards if the
    // chooser wrote to it.
    QVRSIMD* slot = reinterpret_cast<QVRSIMD*>(0x1);
    EXPECT_NO_THROW(vQVR_chooseSIMDFor(&slot, 4, true));
    EXPECT_EQ(slot, nullptr);
    EXPECT_NO_THROW(vQVR_chooseSIMDFor(&slot, 3, false));
    EXPECT_EQ(slot, nullptr);
    vQVR_chooseSIMDFor(&slot, 5, false);
    EXPECT_STREQ(vQVR_backendName(slot), "QVRSSE41");
    QVRSIMD* again = nullptr;
    vQVR_chooseSIMDFor(&again, 6, true); // the same class by another row of the table
    EXPECT_EQ(again, slot);
    vQVR_chooseSIMD(&slot);
    // This test has no fixture, so it relies on the earlier ones having put the load's choice back
    // into vQVR_activeSIMD.
    EXPECT_EQ(slot, vQVR_activeSIMD);
}

TEST_F(QVRDispatchTest, NumParallelIsAtLeastSixteenAndEight)
{
    for (const QVRBackendSpec& s : qvrAllBackends())
    {
        if (! qvrMachineSupports(s)) continue;
        ASSERT_TRUE(vQVR_vSSETestInit(s.level, s.fma));
        // The dispatch-level count does not follow the class: QVRSSE41 has 4 float and 2 double
        // lanes, yet 16 and 8 are reported, a whole multiple of every class's lanes.
        EXPECT_EQ(vQVR_getNumParallel(static_cast<const float*>(nullptr)), 16u) << s.name;
        EXPECT_EQ(vQVR_getNumParallel(static_cast<const double*>(nullptr)), 8u) << s.name;
    }
}

TEST_F(QVRDispatchTest, IsAlignedFollowsTheActiveBackend)
{
    alignas(64) static char block[256];
    const void* at32 = block + 32; // a multiple of 32, not of 64
    for (const QVRBackendSpec& s : qvrAllBackends())
    {
        if (! qvrMachineSupports(s)) continue;
        ASSERT_TRUE(vQVR_vSSETestInit(s.level, s.fma));
        EXPECT_TRUE(vQVR_isAligned(block)) << s.name;
        EXPECT_EQ(vQVR_isAligned(at32), s.alignment <= 32) << s.name;
        EXPECT_EQ(vQVR_isAligned(block + 16), s.alignment == 16) << s.name;
        EXPECT_FALSE(vQVR_isAligned(block + 4)) << s.name;
    }
}

TEST_F(QVRDispatchTest, SetDAZFTZGoesToTheActiveBackend)
{
    // QVRDispatchTest restores the back-end but not MXCSR, so the test saves and restores the
    // register itself.
    const unsigned saved = _mm_getcsr();
    vQVR_setDAZFTZ(true);
    EXPECT_EQ(_mm_getcsr() & (kDAZ | kFTZ), kDAZ | kFTZ);
    vQVR_setDAZFTZ(false);
    // Passing false clears both bits; it does not bring back whatever was set before the call with
    // true.
    EXPECT_EQ(_mm_getcsr() & (kDAZ | kFTZ), 0u);
    _mm_setcsr(saved);
}

TEST_F(QVRSentryTest, WritesNothingWhenBothBitsAreSetAndLetsChangesSurvive)
{
    _mm_setcsr((originalCSR | kDAZ | kFTZ) & ~kFlags);
    {
        vQVR_dazftzSentry guard;
        EXPECT_EQ(counting.writes, 0);
        EXPECT_EQ(guard.newCSR, guard.savedCSR);
        // The new rounding mode outlives the scope because a guard that wrote nothing on entry
        // writes nothing on exit. The next test shows the opposite, where the exit write undoes
        // such a change.
        _mm_setcsr((_mm_getcsr() & ~kRoundingMask) | kRoundDown);
    }
    EXPECT_EQ(counting.writes, 0);
    EXPECT_EQ(_mm_getcsr() & kRoundingMask, kRoundDown);
}

TEST_F(QVRSentryTest, SetsBothBitsForItsScopeAndRestoresTheExactValue)
{
    // The sticky flags start clear so that the divide-by-zero flag raised inside the scope would
    // be visible if the exit failed to undo it.
    const unsigned entry = (originalCSR & ~(kDAZ | kFTZ | kFlags));
    _mm_setcsr(entry);
    {
        vQVR_dazftzSentry guard;
        EXPECT_EQ(counting.writes, 1);
        EXPECT_EQ(guard.savedCSR, static_cast<int64_t>(entry));
        EXPECT_EQ(guard.newCSR, static_cast<int64_t>(entry | kDAZ | kFTZ));
        EXPECT_EQ(_mm_getcsr(), entry | kDAZ | kFTZ);
        // Inside the scope: a rounding-mode change and a sticky flag, both undone on leaving.
        _mm_setcsr(_mm_getcsr() | kRoundDown | 0x4 /* divide-by-zero flag */);
    }
    EXPECT_EQ(counting.writes, 2);
    EXPECT_EQ(_mm_getcsr(), entry);
}

TEST_F(QVRSentryTest, OnlyTheOutermostOfNestedGuardsWrites)
{
    _mm_setcsr(originalCSR & ~(kDAZ | kFTZ));
    {
        vQVR_dazftzSentry outer;
        {
            vQVR_dazftzSentry inner;
            // The inner guard finds both bits already set by the outer one and stays passive at
            // both ends, so the bits still hold after it has gone.
            EXPECT_EQ(counting.writes, 1);
        }
        EXPECT_EQ(counting.writes, 1);
        EXPECT_EQ(_mm_getcsr() & (kDAZ | kFTZ), kDAZ | kFTZ);
    }
    EXPECT_EQ(counting.writes, 2);
    EXPECT_EQ(_mm_getcsr() & (kDAZ | kFTZ), 0u);
}

TEST_F(QVRSentryTest, OneBitSetStillWritesOnBothEnds)
{
    // FTZ alone is not enough to skip the write: the guard needs both bits, so it adds DAZ on
    // entry and takes it away again on exit.
    _mm_setcsr((originalCSR & ~(kDAZ | kFTZ)) | kFTZ);
    const unsigned entry = _mm_getcsr();
    {
        vQVR_dazftzSentry guard;
        EXPECT_EQ(counting.writes, 1);
    }
    EXPECT_EQ(counting.writes, 2);
    EXPECT_EQ(_mm_getcsr(), entry);
}

//==============================================================================
// The frame of every back-end class (edge cases and each class's constants).

class QVRBackendFrame : public QVRBackendTest
{
protected:
    void SetUp() override
    {
        // The override hides the base fixture's SetUp, which must therefore be called by name.
        QVRBackendTest::SetUp();
        saved = _mm_getcsr();
    }
    void TearDown() override { _mm_setcsr(saved); }
    unsigned saved = 0;
};
QVR_INSTANTIATE_BACKEND_SUITE(QVRBackendFrame);

TEST_P(QVRBackendFrame, ConstantsOfTheClass)
{
    EXPECT_EQ(simd().getAlignment(), spec().alignment);
    EXPECT_EQ(simd().getNumParallel(static_cast<const float*>(nullptr)), spec().floatLanes);
    // A non-null, misaligned address: the argument picks the float or double overload by its type,
    // and its value must not be used.
    EXPECT_EQ(simd().getNumParallel(reinterpret_cast<const double*>(0x3)), spec().doubleLanes);
    EXPECT_EQ(simd().getDAZFTZMask(), 32832);
    alignas(64) float f[32];
    EXPECT_TRUE(simd().getIsAligned(f));
    EXPECT_FALSE(simd().getIsAligned(f + 1));
    // alignment / 4 floats are exactly one alignment in bytes, and alignment / 8 floats are half
    // of it. For 64 that is f + 16, at 64 bytes, and f + 8, at 32 bytes.
    EXPECT_TRUE(simd().getIsAligned(f + spec().alignment / 4));
    EXPECT_FALSE(simd().getIsAligned(f + spec().alignment / 8));
    EXPECT_EQ(simd().getIsAligned(f + 4), spec().alignment == 16);
    alignas(64) double d[16];
    EXPECT_TRUE(simd().getIsAligned(d));
    EXPECT_FALSE(simd().getIsAligned(d + 1));
}

TEST_P(QVRBackendFrame, ControlRegister)
{
    const int64_t before = simd().getCSR();
    EXPECT_EQ(before, static_cast<int64_t>(_mm_getcsr()));
    simd().setDAZFTZ(true);
    EXPECT_EQ(simd().getCSR(), before | 0x8040);
    simd().setDAZFTZ(false);
    // The mask is widened to 64 bits before it is inverted, to match the type getCSR returns.
    EXPECT_EQ(simd().getCSR(), before & ~int64_t(0x8040));
    simd().setCSR(before);
    EXPECT_EQ(simd().getCSR(), before);
    simd().setCSR(simd().getCSR());
    EXPECT_EQ(simd().getCSR(), before);
    simd().setCSR(before | (int64_t(0x7fffffff) << 32)); // only the low 32 bits are loaded
    EXPECT_EQ(simd().getCSR(), before);
}
