// The slot order of QVRSIMD: every operation's place in the table of
// virtual operations, read from its pointer to member (Itanium C++ ABI: a virtual member pointer
// holds 1 + the byte offset of its slot in the table).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "vector/QVRSIMD.h"

namespace
{
// Turns a pointer to a virtual member into its index in the table by undoing the encoding: strip
// the 1, then divide the byte offset by the size of one table entry. With 8-byte pointers, slot 2
// lies at offset 16 and is stored as 17, so (17 - 1) / 8 gives 2. Nothing is called and no object
// is needed, so this also works for pure virtual operations. PMF is deduced from the argument,
// which must therefore already name one exact overload.
template <typename PMF> unsigned slotOf(PMF pmf)
{
    // Under this ABI a member pointer is two words, the encoded function followed by the
    // adjustment to apply to this. A compiler that uses another layout, such as a single-word
    // member pointer, stops here at build time instead of yielding meaningless slot numbers at run
    // time.
    static_assert(sizeof(PMF) == 2 * sizeof(void*), "Itanium ABI member pointer");
    // Only the first word is used afterwards. The second, the this adjustment, is copied so that
    // the buffer covers the whole member pointer.
    std::ptrdiff_t raw[2];
    // A member pointer cannot be cast to an integer, and reading it through a pointer of another
    // type would break the aliasing rules, so its bytes are copied out. The size of raw equals the
    // size asserted above as long as ptrdiff_t is as wide as a pointer.
    std::memcpy(raw, &pmf, sizeof raw);
    // In the generic form of the ABI the low bit of the first word tells the two cases apart: it
    // is set for a virtual member and clear for the plain address of a non-virtual one. An
    // operation that loses its virtual keyword is thus reported by this check. It has to be an
    // EXPECT, because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns unsigned.
    EXPECT_EQ(raw[0] & 1, 1) << "not a virtual member";
    // The size is cast to ptrdiff_t to keep the division signed on both sides. After a failed
    // check above, execution still reaches this line and the result is then just a number derived
    // from a code address, so the slot comparison in the caller carries no meaning for that entry.
    return static_cast<unsigned>((raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}
} // namespace

// Pins the table layout entry by entry. Slots are handed out in declaration order, and compiled
// callers reach an operation by its slot number alone, so moving, inserting or removing a virtual
// function in the header makes callers built against the old header land on a different operation.
// Inserting one shifts each later slot by one and produces a run of failures; the first failing
// entry marks the place of the change. New operations belong after the last slot checked here,
// with an entry added for them.
TEST(QVRSIMDSlots, EveryOperationSitsInItsSlot)
{
    // The cast picks one overload by its full type, including return type and const; without it
    // the name alone is ambiguous and PMF cannot be deduced. It also checks the signature, since a
    // changed parameter type leaves no overload to match and the build fails. The commas inside
    // the type do not split the macro argument because the parentheses of slotOf enclose them. The
    // u suffix keeps both sides of the comparison unsigned.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(double*, uint32_t, const double*, double*, uint32_t) const>(&QVRSIMD::vBiquadProcess)), 0u) << "vBiquadProcess";
    // The double overload comes before the float one here, the reverse of the order in most later
    // pairs. Swapping the two to make them uniform would change slots 0 and 1.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(float*, uint32_t, const float*, float*, uint32_t) const>(&QVRSIMD::vBiquadProcess)), 1u) << "vBiquadProcess";
    // A single operation without a float and double pair. Together with the two slots before it,
    // it puts the following float overloads on odd slots and their double partners on even ones,
    // starting with 3 and 4.
    EXPECT_EQ(slotOf(static_cast<uint32_t (QVRSIMD::*)() const>(&QVRSIMD::getAlignment)), 2u) << "getAlignment";
    EXPECT_EQ(slotOf(static_cast<bool (QVRSIMD::*)(const float*) const>(&QVRSIMD::getIsAligned)), 3u) << "getIsAligned";
    EXPECT_EQ(slotOf(static_cast<bool (QVRSIMD::*)(const double*) const>(&QVRSIMD::getIsAligned)), 4u) << "getIsAligned";
    // This overload and its partner differ only in the pointer type they accept, so the argument
    // type alone decides whether a call goes through slot 5 or slot 6.
    EXPECT_EQ(slotOf(static_cast<uint32_t (QVRSIMD::*)(const float*) const>(&QVRSIMD::getNumParallel)), 5u) << "getNumParallel";
    EXPECT_EQ(slotOf(static_cast<uint32_t (QVRSIMD::*)(const double*) const>(&QVRSIMD::getNumParallel)), 6u) << "getNumParallel";
    // Many operations share this exact signature, among them meanSq, sumSq, vAbs and vNeg. If two
    // of them traded places, the casts would still compile and so would the callers; only the
    // expected number shows the difference.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::mean)), 7u) << "mean";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::mean)), 8u) << "mean";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::meanSq)), 9u) << "meanSq";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::meanSq)), 10u) << "meanSq";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::sumSq)), 11u) << "sumSq";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::sumSq)), 12u) << "sumSq";
    // The scalar comes first in this signature, whereas vsDiv at slots 87 and 88 takes it after
    // the input pointer. The two are separate operations with separate slots, not overloads of one
    // name.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(float, const float*, float*, uint32_t) const>(&QVRSIMD::svDiv)), 13u) << "svDiv";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(double, const double*, double*, uint32_t) const>(&QVRSIMD::svDiv)), 14u) << "svDiv";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vAbs)), 15u) << "vAbs";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vAbs)), 16u) << "vAbs";
    // Slots 43 and 44 resume the float and double pairs after four single operations, 39 to 42. As
    // four is even, float overloads stay on odd slots.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vAdd)), 17u) << "vAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vAdd)), 18u) << "vAdd";
    // The in-place style signature with one pointer and a count is shared with the first vSq pair
    // at slots 111 and 112, so here too the slot number is what tells the operations apart.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vAdd)), 19u) << "vAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vAdd)), 20u) << "vAdd";
    // The second parameter is signed while the other counts are unsigned. The cast needs exactly
    // that mix, so changing int32_t to uint32_t in the header breaks the build here.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vAddMul)), 21u) << "vAddMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vAddMul)), 22u) << "vAddMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, float*, uint32_t) const>(&QVRSIMD::vComplexToReal)), 23u) << "vComplexToReal";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, double*, uint32_t) const>(&QVRSIMD::vComplexToReal)), 24u) << "vComplexToReal";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRComplex<float>*, float*, float*, uint32_t) const>(&QVRSIMD::vComplexToReal)), 25u) << "vComplexToReal";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRComplex<double>*, double*, double*, uint32_t) const>(&QVRSIMD::vComplexToReal)), 26u) << "vComplexToReal";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, int32_t, const float*, int32_t, float*, int32_t, uint32_t, uint32_t) const>(&QVRSIMD::vConv)), 27u) << "vConv";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, int32_t, const double*, int32_t, double*, int32_t, uint32_t, uint32_t) const>(&QVRSIMD::vConv)), 28u) << "vConv";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vCopySign)), 29u) << "vCopySign";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vCopySign)), 30u) << "vCopySign";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vCrossfade)), 31u) << "vCrossfade";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vCrossfade)), 32u) << "vCrossfade";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vDiv)), 33u) << "vDiv";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vDiv)), 34u) << "vDiv";
    // The table is not sorted by name: dotProduct follows vDiv, and getDAZFTZMask comes after both
    // dotProduct pairs. Sorting the declarations in the header would renumber much of the table.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::dotProduct)), 35u) << "dotProduct";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::dotProduct)), 36u) << "dotProduct";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, float*, float*, uint32_t) const>(&QVRSIMD::dotProduct2)), 37u) << "dotProduct2";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, double*, double*, uint32_t) const>(&QVRSIMD::dotProduct2)), 38u) << "dotProduct2";
    EXPECT_EQ(slotOf(static_cast<int64_t (QVRSIMD::*)() const>(&QVRSIMD::getDAZFTZMask)), 39u) << "getDAZFTZMask";
    EXPECT_EQ(slotOf(static_cast<int64_t (QVRSIMD::*)() const>(&QVRSIMD::getCSR)), 40u) << "getCSR";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(int64_t) const>(&QVRSIMD::setCSR)), 41u) << "setCSR";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(bool) const>(&QVRSIMD::setDAZFTZ)), 42u) << "setDAZFTZ";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float, float*, uint32_t) const>(&QVRSIMD::vClip)), 43u) << "vClip";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double, double*, uint32_t) const>(&QVRSIMD::vClip)), 44u) << "vClip";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(float*, uint32_t) const>(&QVRSIMD::vClr)), 45u) << "vClr";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(double*, uint32_t) const>(&QVRSIMD::vClr)), 46u) << "vClr";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, int32_t, const float*, uint32_t, float*, uint32_t) const>(&QVRSIMD::vDownsample)), 47u) << "vDownsample";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, int32_t, const double*, uint32_t, double*, uint32_t) const>(&QVRSIMD::vDownsample)), 48u) << "vDownsample";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, int32_t, const float*, uint32_t, float*, float*, uint32_t) const>(&QVRSIMD::vDownsample2)), 49u) << "vDownsample2";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, int32_t, const double*, uint32_t, double*, double*, uint32_t) const>(&QVRSIMD::vDownsample2)), 50u) << "vDownsample2";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(float*, float, uint32_t) const>(&QVRSIMD::vFill)), 51u) << "vFill";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(double*, double, uint32_t) const>(&QVRSIMD::vFill)), 52u) << "vFill";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vFloor)), 53u) << "vFloor";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vFloor)), 54u) << "vFloor";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vFrac)), 55u) << "vFrac";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vFrac)), 56u) << "vFrac";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vInterpQuad)), 57u) << "vInterpQuad";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vInterpQuad)), 58u) << "vInterpQuad";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vMax)), 59u) << "vMax";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vMax)), 60u) << "vMax";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vMaxMag)), 61u) << "vMaxMag";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vMaxMag)), 62u) << "vMaxMag";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, float*, uint32_t, bool) const>(&QVRSIMD::vMidSide)), 63u) << "vMidSide";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, double*, uint32_t, bool) const>(&QVRSIMD::vMidSide)), 64u) << "vMidSide";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vMul)), 65u) << "vMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vMul)), 66u) << "vMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vMul)), 67u) << "vMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vMul)), 68u) << "vMul";
    // Unlike the neighbouring vMul overloads, slots 69 and 70 both take int32_t input and output,
    // and differ only in whether the second operand is float or double.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const int32_t*, const float*, int32_t*, uint32_t) const>(&QVRSIMD::vMul)), 69u) << "vMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const int32_t*, const double*, int32_t*, uint32_t) const>(&QVRSIMD::vMul)), 70u) << "vMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vMulAdd)), 71u) << "vMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vMulAdd)), 72u) << "vMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vMulMul)), 73u) << "vMulMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vMulMul)), 74u) << "vMulMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vMulMulAdd)), 75u) << "vMulMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vMulMulAdd)), 76u) << "vMulMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vMulMulSub)), 77u) << "vMulMulSub";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vMulMulSub)), 78u) << "vMulMulSub";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vMulSub)), 79u) << "vMulSub";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vMulSub)), 80u) << "vMulSub";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vNeg)), 81u) << "vNeg";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vNeg)), 82u) << "vNeg";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, uint32_t, float*, uint32_t) const>(&QVRSIMD::vPoly)), 83u) << "vPoly";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, uint32_t, double*, uint32_t) const>(&QVRSIMD::vPoly)), 84u) << "vPoly";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vRec)), 85u) << "vRec";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vRec)), 86u) << "vRec";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float*, uint32_t) const>(&QVRSIMD::vsDiv)), 87u) << "vsDiv";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double*, uint32_t) const>(&QVRSIMD::vsDiv)), 88u) << "vsDiv";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, float*, uint32_t, bool) const>(&QVRSIMD::vSignSplit)), 89u) << "vSignSplit";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, double*, uint32_t, bool) const>(&QVRSIMD::vSignSplit)), 90u) << "vSignSplit";
    // Both vSortIndex overloads write int32_t output, so the input pointer is the only thing that
    // separates slot 91 from slot 92.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, int32_t*, uint32_t, bool) const>(&QVRSIMD::vSortIndex)), 91u) << "vSortIndex";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, int32_t*, uint32_t, bool) const>(&QVRSIMD::vSortIndex)), 92u) << "vSortIndex";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vSub)), 93u) << "vSub";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vSub)), 94u) << "vSub";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float*, uint32_t) const>(&QVRSIMD::vsAdd)), 95u) << "vsAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double*, uint32_t) const>(&QVRSIMD::vsAdd)), 96u) << "vsAdd";
    // A third, integer overload makes this group odd in size, so the float overload of vsMul falls
    // on even slot 98. The integer vsMul at slot 100 evens it out, and float is back on odd slots
    // from 101.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const int32_t*, int32_t, int32_t*, uint32_t) const>(&QVRSIMD::vsAdd)), 97u) << "vsAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float*, uint32_t) const>(&QVRSIMD::vsMul)), 98u) << "vsMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double*, uint32_t) const>(&QVRSIMD::vsMul)), 99u) << "vsMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const int32_t*, int32_t, int32_t*, uint32_t) const>(&QVRSIMD::vsMul)), 100u) << "vsMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, const float*, float*, uint32_t) const>(&QVRSIMD::vsMulAdd)), 101u) << "vsMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, const double*, double*, uint32_t) const>(&QVRSIMD::vsMulAdd)), 102u) << "vsMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float, float*, uint32_t) const>(&QVRSIMD::vsMulsAdd)), 103u) << "vsMulsAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double, double*, uint32_t) const>(&QVRSIMD::vsMulsAdd)), 104u) << "vsMulsAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, const float*, float, float*, uint32_t) const>(&QVRSIMD::vsMulsMulAdd)), 105u) << "vsMulsMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, const double*, double, double*, uint32_t) const>(&QVRSIMD::vsMulsMulAdd)), 106u) << "vsMulsMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, float*, uint32_t) const>(&QVRSIMD::vSubMul)), 107u) << "vSubMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, double*, uint32_t) const>(&QVRSIMD::vSubMul)), 108u) << "vSubMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, float, float*, uint32_t) const>(&QVRSIMD::vSubsMul)), 109u) << "vSubsMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, double, double*, uint32_t) const>(&QVRSIMD::vSubsMul)), 110u) << "vSubsMul";
    // vSq has four overloads. The first two take a single writable pointer, and the pair at 113
    // and 114 takes a separate const input, so the parameter count selects the form.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(float*, uint32_t) const>(&QVRSIMD::vSq)), 111u) << "vSq";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(double*, uint32_t) const>(&QVRSIMD::vSq)), 112u) << "vSq";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vSq)), 113u) << "vSq";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vSq)), 114u) << "vSq";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(float*, float*, uint32_t) const>(&QVRSIMD::vSwap)), 115u) << "vSwap";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(double*, double*, uint32_t) const>(&QVRSIMD::vSwap)), 116u) << "vSwap";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float, const float*, uint32_t, float*, uint32_t) const>(&QVRSIMD::vTabi)), 117u) << "vTabi";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double, const double*, uint32_t, double*, uint32_t) const>(&QVRSIMD::vTabi)), 118u) << "vTabi";
    // vTabiExtrp has the same parameter list as vTabi, so exchanging the two names in the header
    // would be caught only by the slot numbers.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float, const float*, uint32_t, float*, uint32_t) const>(&QVRSIMD::vTabiExtrp)), 119u) << "vTabiExtrp";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double, const double*, uint32_t, double*, uint32_t) const>(&QVRSIMD::vTabiExtrp)), 120u) << "vTabiExtrp";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float*, uint32_t) const>(&QVRSIMD::vThreshold)), 121u) << "vThreshold";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double*, uint32_t) const>(&QVRSIMD::vThreshold)), 122u) << "vThreshold";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float, float*, uint32_t) const>(&QVRSIMD::vThreshSignedConst)), 123u) << "vThreshSignedConst";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double, double*, uint32_t) const>(&QVRSIMD::vThreshSignedConst)), 124u) << "vThreshSignedConst";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float*, uint32_t) const>(&QVRSIMD::vSignedThreshold)), 125u) << "vSignedThreshold";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double*, uint32_t) const>(&QVRSIMD::vSignedThreshold)), 126u) << "vSignedThreshold";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float, float, float*, uint32_t) const>(&QVRSIMD::vTri)), 127u) << "vTri";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double, double, double*, uint32_t) const>(&QVRSIMD::vTri)), 128u) << "vTri";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, float*, uint32_t) const>(&QVRSIMD::vTriNorm)), 129u) << "vTriNorm";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, double*, uint32_t) const>(&QVRSIMD::vTriNorm)), 130u) << "vTriNorm";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, const float*, float*, float*, uint32_t) const>(&QVRSIMD::zvAdd)), 131u) << "zvAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, const double*, double*, double*, uint32_t) const>(&QVRSIMD::zvAdd)), 132u) << "zvAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRComplex<float>*, const QVRComplex<float>*, QVRComplex<float>*, uint32_t) const>(&QVRSIMD::zvMul)), 133u) << "zvMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRComplex<double>*, const QVRComplex<double>*, QVRComplex<double>*, uint32_t) const>(&QVRSIMD::zvMul)), 134u) << "zvMul";
    // In the split form the third pointer is const as well, unlike the QVRComplex form at slot
    // 133. The const is part of the type the cast must match.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRSplitComplex<float>*, const QVRSplitComplex<float>*, const QVRSplitComplex<float>*, uint32_t) const>(&QVRSIMD::zvMul)), 135u) << "zvMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRSplitComplex<double>*, const QVRSplitComplex<double>*, const QVRSplitComplex<double>*, uint32_t) const>(&QVRSIMD::zvMul)), 136u) << "zvMul";
    // The two-pointer form shares its name with the three-pointer form above and is told apart by
    // the number of parameters alone.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRSplitComplex<float>*, const QVRSplitComplex<float>*, uint32_t) const>(&QVRSIMD::zvMul)), 137u) << "zvMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRSplitComplex<double>*, const QVRSplitComplex<double>*, uint32_t) const>(&QVRSIMD::zvMul)), 138u) << "zvMul";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRComplex<float>*, const QVRComplex<float>*, QVRComplex<float>*, uint32_t) const>(&QVRSIMD::zvMulAdd)), 139u) << "zvMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const QVRComplex<double>*, const QVRComplex<double>*, QVRComplex<double>*, uint32_t) const>(&QVRSIMD::zvMulAdd)), 140u) << "zvMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, const float*, float*, float*, uint32_t) const>(&QVRSIMD::zvMulAdd)), 141u) << "zvMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, const double*, double*, double*, uint32_t) const>(&QVRSIMD::zvMulAdd)), 142u) << "zvMulAdd";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, const float*, const float*, const float*, float*, float*, float*, float*, uint32_t) const>(&QVRSIMD::zvMulAdd2)), 143u) << "zvMulAdd2";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, const double*, const double*, const double*, double*, double*, double*, double*, uint32_t) const>(&QVRSIMD::zvMulAdd2)), 144u) << "zvMulAdd2";
    // Slots 145 and 146 are the destructor's; later operations follow it.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, const float*, const float*, uint32_t, float*, float*, uint32_t) const>(&QVRSIMD::vCorrelate2)), 147u) << "vCorrelate2";
    // C++ does not allow taking the address of a destructor, so its two entries, the complete and
    // the deleting destructor, are checked only through the gap between 144 and 147. If the
    // destructor moved to the top of the class, slots 0 to 144 would each read two higher while
    // this one stayed at 148.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, const double*, const double*, uint32_t, double*, double*, uint32_t) const>(&QVRSIMD::vCorrelate2)), 148u) << "vCorrelate2";
    // As with vBiquadProcess, the double overload comes first.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(double*, double*, uint32_t, const double*, double*, double*, uint32_t) const>(&QVRSIMD::vBiquadProcess2)), 149u) << "vBiquadProcess2";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(float*, float*, uint32_t, const float*, float*, float*, uint32_t) const>(&QVRSIMD::vBiquadProcess2)), 150u) << "vBiquadProcess2";
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const float*, uint32_t, const float*, uint32_t, uint32_t, float*, uint32_t) const>(&QVRSIMD::vCorrelateRows)), 151u) << "vCorrelateRows";
    // The last slot checked: 152 * 8 = 1216, stored as 1217. An operation appended after it would
    // not fail this test, so its slot stays unpinned until an entry is added.
    EXPECT_EQ(slotOf(static_cast<void (QVRSIMD::*)(const double*, uint32_t, const double*, uint32_t, uint32_t, double*, uint32_t) const>(&QVRSIMD::vCorrelateRows)), 152u) << "vCorrelateRows";
}

// Complements the slot test by checking the object itself: the class holds its table pointer and
// nothing else.
TEST(QVRSIMDSlots, InterfaceHasNoData)
{
    // A data member, or a second base with its own table pointer, would make the object larger
    // than one pointer and fail here.
    EXPECT_EQ(sizeof(QVRSIMD), sizeof(void*));
    // Deleting an implementation through a QVRSIMD pointer is well defined only with a virtual
    // destructor. Without one, the two destructor entries would also vanish and vCorrelate2 would
    // move from 147 to 145.
    EXPECT_TRUE(std::has_virtual_destructor_v<QVRSIMD>);
}
