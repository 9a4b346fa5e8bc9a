// QVRArray: storage aligned to the active back-end, the copy and assignment rules,
// fill per element type, checked access.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "BackendFixture.h"
#include "vector/QVRArray.h"

namespace
{
template <typename T> class QVRArrayTyped : public ::testing::Test
{
};
using ElementTypes = ::testing::Types<float, double, int, unsigned int, char, short>;
TYPED_TEST_SUITE(QVRArrayTyped, ElementTypes);

// Works out the remainder itself, so alignment is not judged by vQVR_isAligned() alone.
bool isMultipleOf(const void* p, uint32_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }

/** Restores the chooser's back-end after tests that switch it. */
class QVRArrayBackends : public ::testing::Test
{
protected:
    // gtest calls this even after a fatal failure in the test body, so a switched back-end does
    // not carry over into later tests.
    void TearDown() override { ASSERT_TRUE(vQVR_wrapperReset()); }
};
} // namespace

TYPED_TEST(QVRArrayTyped, EmptyArraysHoldNothing)
{
    QVRArray<TypeParam> a;
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    // The second argument's type tells the two forms apart: a bool asks for zeroed storage, an
    // element value for a fill.
    QVRArray<TypeParam> b(0u, true), c(0u, TypeParam(3));
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(c.size(), 0u);
    EXPECT_TRUE(b.begin() == b.end());
}

TYPED_TEST(QVRArrayTyped, StorageIsAlignedAndZeroedOnRequest)
{
    // 37 is no multiple of any lane count in the back-end table (for 16 floats, 2 * 16 + 5), so
    // zeroing has to reach a partial last block.
    QVRArray<TypeParam> a(37u, true);
    ASSERT_EQ(a.size(), 37u);
    EXPECT_TRUE(isMultipleOf(a.data(), vQVR_alignment()));
    EXPECT_TRUE(vQVR_isAligned(a.data()));
    for (uint32_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], TypeParam(0));
}

TYPED_TEST(QVRArrayTyped, ValueConstructorAndFill)
{
    // For unsigned int, -5 wraps to 4294967291; the expected value goes through the same
    // conversion, so the check holds for each element type.
    QVRArray<TypeParam> a(9u, TypeParam(-5));
    for (TypeParam v : a) EXPECT_EQ(v, TypeParam(-5));
    a.fill(TypeParam(7));
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(a.at(i), TypeParam(7));
    EXPECT_EQ(a.front(), TypeParam(7));
    EXPECT_EQ(a.back(), TypeParam(7));
    QVRArray<TypeParam> empty;
    empty.fill(TypeParam(1)); // writes nothing
    EXPECT_TRUE(empty.empty());
}

TYPED_TEST(QVRArrayTyped, CopiesOwnTheirStorage)
{
    QVRArray<TypeParam> a(5u, TypeParam(2));
    // One differing element lets the byte comparison notice a copy that merely repeats the fill
    // value.
    a[3] = TypeParam(9);
    QVRArray<TypeParam> b(a);
    EXPECT_NE(b.data(), a.data());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), 5 * sizeof(TypeParam)), 0);
    QVRArray<TypeParam> e;
    QVRArray<TypeParam> ec(e);
    EXPECT_EQ(ec.data(), nullptr);
}

TYPED_TEST(QVRArrayTyped, AssignmentReusesStorageOfEqualCount)
{
    QVRArray<TypeParam> a(5u, TypeParam(1)), b(5u, TypeParam(2)), c(6u, TypeParam(3));
    const TypeParam* before = a.data();
    a = b;
    EXPECT_EQ(a.data(), before);
    EXPECT_EQ(a[4], TypeParam(2));
    // The count goes from 5 to 6, so the old block cannot be kept. The address is not compared
    // with the earlier one, because a new block may land in the same place.
    a = c;
    EXPECT_EQ(a.size(), 6u);
    EXPECT_EQ(a[5], TypeParam(3));
    EXPECT_NE(a.data(), c.data());
    QVRArray<TypeParam> empty;
    a = empty;
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.data(), nullptr);
    b[0] = TypeParam(4);
    b = *&b; // self-assignment leaves the elements as they are
    EXPECT_EQ(b[0], TypeParam(4));
    EXPECT_EQ(b[1], TypeParam(2));
}

TYPED_TEST(QVRArrayTyped, CheckedAccess)
{
    QVRArray<TypeParam> a(4u, TypeParam(1));
    a[3] = TypeParam(8);
    EXPECT_EQ(a.at(3), TypeParam(8));
    // Written out instead of EXPECT_THROW because the message text is checked too; the failure
    // line is reached only if at(4) returns.
    try
    {
        (void) a.at(4);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "QVRArray::at() : index is out of range");
    }
    const QVRArray<TypeParam> empty;
    EXPECT_THROW((void) empty.at(0), std::out_of_range);
}

TYPED_TEST(QVRArrayTyped, ClearFreeAndAllocate)
{
    QVRArray<TypeParam> a(6u, TypeParam(3));
    // clear() zeroes the elements and keeps the count, while freeArray() drops both storage and
    // count.
    a.clear();
    EXPECT_EQ(a.size(), 6u);
    for (TypeParam v : a) EXPECT_EQ(v, TypeParam(0));
    a.freeArray();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.empty());
    // The result is a status, not a success flag: 1 for a count of zero, 0 when storage was
    // obtained.
    EXPECT_EQ(a.allocateArray(0), 1);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.allocateArray(8), 0);
    EXPECT_EQ(a.size(), 8u);
    EXPECT_TRUE(vQVR_isAligned(a.data()));
}

TYPED_TEST(QVRArrayTyped, PointerConversions)
{
    QVRArray<TypeParam> a(3u, TypeParam(1));
    TypeParam* p = a;
    const QVRArray<TypeParam>& ca = a;
    const TypeParam* cp = ca;
    EXPECT_EQ(p, a.data());
    EXPECT_EQ(cp, a.data());
    // Such a pointer would dangle as soon as the temporary was destroyed. The check happens at
    // compile time, so breaking it stops the build.
    static_assert(! std::is_convertible_v<QVRArray<TypeParam>&&, TypeParam*>, "a temporary hands out no writable pointer");
    EXPECT_EQ(a.end() - a.begin(), 3);
}

TEST(QVRArray, CharFillWritesTheByteOfANegativeValue)
{
    QVRArray<char> a(10u, true);
    // As a byte, -3 is 0xFD; comparing with char(-3) holds whether char is signed or not.
    a.fill(char(-3));
    for (char c : a) EXPECT_EQ(c, char(-3));
    EXPECT_EQ(a.back(), char(-3));
}

TEST(QVRArray, FloatClearReadsZero)
{
    QVRArray<float> a(5u, 2.5f);
    a.clear();
    for (float v : a) EXPECT_EQ(v, 0.0f);
}

TEST_F(QVRArrayBackends, AlignmentFollowsTheBackendAtAllocation)
{
    for (const QVRBackendSpec& s : qvrAllBackends())
    {
        if (! qvrMachineSupports(s)) continue;
        ASSERT_TRUE(vQVR_vSSETestInit(s.level, s.fma));
        // Both arrays are made after the switch and destroyed before the next one, so each is
        // allocated and released under the same back-end.
        QVRArray<double> a(3u, 1.0);
        EXPECT_TRUE(isMultipleOf(a.data(), s.alignment)) << s.name;
        QVRArray<float> b(a.size(), true);
        EXPECT_TRUE(isMultipleOf(b.data(), s.alignment)) << s.name;
    }
}
