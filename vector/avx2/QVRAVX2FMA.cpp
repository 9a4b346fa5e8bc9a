// The AVX2 with FMA3 back-end's members: each forwards to its kernel, instantiated here for
// 256-bit registers. This translation unit is the only one compiled with -mavx2 -mfma for it; the
// kernels are included inside namespace avx2fma's anonymous namespace, so nothing built here can
// be shared with code compiled for another instruction set.

#include "vector/avx2/QVRAVX2FMA.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

namespace avx2fma
{
namespace
{
#include "vector/avx2/QVRAVX2Kernels.inc"

constexpr uint32_t kDAZ = 0x0040u; ///< denormal inputs are read as zero
constexpr uint32_t kFTZ = 0x8000u; ///< denormal results are written as zero
// Both terms are unsigned, so the widening to int64_t cannot sign-extend: 0x0040 | 0x8000 gives
// 0x8040, which is 32832 and positive.
constexpr int64_t kDAZFTZMask = kDAZ | kFTZ;

} // namespace
} // namespace avx2fma

namespace k = avx2fma;

// Works in place: x carries the samples in and the results out, and delays is the other writable
// argument, so it must stay with the same signal from one block to the next. coeff is only read
// and may serve several signals.
void QVRAVX2FMA::vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const
{
    // The k:: prefix is essential here and in the other members whose kernel has the same name.
    // Inside the class an unqualified vBiquadProcess finds the member first, so the call would
    // recurse without end instead of reaching the kernel.
    k::vBiquadProcess(x, n, coeff, delays, sections);
}

void QVRAVX2FMA::vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const
{
    k::vBiquadProcess(x, n, coeff, delays, sections);
}

// In bytes, not elements: 32 is one 256-bit register, or 8 floats or 4 doubles. It has to agree
// with the 0x1f mask in getIsAligned and with the counts from getNumParallel.
uint32_t QVRAVX2FMA::getAlignment() const
{
    return 32;
}

bool QVRAVX2FMA::getIsAligned(const float* p) const
{
    // A multiple of 32 has its five low bits clear. Address 0x1040 gives 0 and is aligned; 0x1050
    // leaves 0x10 and is not, although it would do for a 16-byte register. A null pointer is
    // reported as aligned, so this is no test for a usable buffer.
    return (reinterpret_cast<uintptr_t>(p) & 0x1fu) == 0;
}

bool QVRAVX2FMA::getIsAligned(const double* p) const
{
    return (reinterpret_cast<uintptr_t>(p) & 0x1fu) == 0;
}

// The pointer only selects the float or double overload and is never read, so any value will do,
// null included. The result is 32 bytes divided by the element size: 32 / 4 = 8 here and 32 / 8 =
// 4 for double.
uint32_t QVRAVX2FMA::getNumParallel(const float* p) const
{
    (void) p;
    return 8;
}

uint32_t QVRAVX2FMA::getNumParallel(const double* p) const
{
    (void) p;
    return 4;
}

void QVRAVX2FMA::mean(const float* a, float* out, uint32_t n) const
{
    // The template argument names the register type, so it must match the element type of the
    // pointers: F256 for float arrays and D256 for double arrays. This pairing recurs through the
    // rest of the members.
    k::mean<k::F256>(a, out, n);
}

void QVRAVX2FMA::mean(const double* a, double* out, uint32_t n) const
{
    k::mean<k::D256>(a, out, n);
}

// Uses *out as working storage: sumSq leaves the sum there, and the division then reads it back
// and overwrites it. For a = {1, 2, 3} out holds 14 first and 14 / 3, about 4.667, at the end.
// There is no branch for n == 0, so the division is carried out for an empty input too.
void QVRAVX2FMA::meanSq(const float* a, float* out, uint32_t n) const
{
    // Through the interface, so the quotient is exactly this object's sum of squares over n.
    static_cast<const QVRSIMD*>(this)->sumSq(a, out, n);
    *out = *out / k::countAsValue<float>(n);
}

// Same two steps as the float form, with the count converted to double so that the division is
// done in the precision of the sum.
void QVRAVX2FMA::meanSq(const double* a, double* out, uint32_t n) const
{
    // Through the interface, so the quotient is exactly this object's sum of squares over n.
    static_cast<const QVRSIMD*>(this)->sumSq(a, out, n);
    *out = *out / k::countAsValue<double>(n);
}

void QVRAVX2FMA::sumSq(const float* a, float* out, uint32_t n) const
{
    k::sumSq<k::F256, 4>(a, out, n);
}

void QVRAVX2FMA::sumSq(const double* a, double* out, uint32_t n) const
{
    k::sumSq<k::D256, 4>(a, out, n);
}

// The scalar comes before the array here and after it in vsDiv. They are two separate kernels, and
// division does not commute, so one cannot stand in for the other.
void QVRAVX2FMA::svDiv(float s, const float* a, float* out, uint32_t n) const
{
    k::svDiv<k::F256>(s, a, out, n);
}

void QVRAVX2FMA::svDiv(double s, const double* a, double* out, uint32_t n) const
{
    k::svDiv<k::D256>(s, a, out, n);
}

void QVRAVX2FMA::vAbs(const float* a, float* out, uint32_t n) const
{
    k::vAbs<k::F256>(a, out, n);
}

void QVRAVX2FMA::vAbs(const double* a, double* out, uint32_t n) const
{
    k::vAbs<k::D256>(a, out, n);
}

// The two-array form has no kernel of its own: b is passed both as second source and as
// destination. The vAdd kernel must therefore keep working when out equals b exactly, each element
// being read before it is overwritten. With a = {1, 2} and b = {10, 20}, b ends as {11, 22}.
void QVRAVX2FMA::vAdd(const float* a, float* b, uint32_t n) const
{
    k::vAdd<k::F256>(a, b, b, n);
}

void QVRAVX2FMA::vAdd(const double* a, double* b, uint32_t n) const
{
    k::vAdd<k::D256>(a, b, b, n);
}

void QVRAVX2FMA::vAdd(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vAdd<k::F256>(a, b, out, n);
}

void QVRAVX2FMA::vAdd(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vAdd<k::D256>(a, b, out, n);
}

void QVRAVX2FMA::vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vAddMul<k::F256>(a, b, c, out, n);
}

void QVRAVX2FMA::vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vAddMul<k::D256>(a, b, c, out, n);
}

// n counts complex numbers, not floats: z supplies 2n values while re and im take n each.
void QVRAVX2FMA::vComplexToReal(const float* z, float* re, float* im, uint32_t n) const
{
    k::vComplexToReal(z, re, im, n);
}

void QVRAVX2FMA::vComplexToReal(const double* z, double* re, double* im, uint32_t n) const
{
    k::vComplexToReal(z, re, im, n);
}

// Viewing the records as a flat float array relies on QVRComplex being two packed values with the
// real part first, which the static_assert on its size helps to guarantee. n needs no doubling
// because the kernel counts complex values: {1, 2}, {3, 4} with n = 2 is read as 1, 2, 3, 4 and
// splits into re = {1, 3} and im = {2, 4}.
void QVRAVX2FMA::vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const
{
    k::vComplexToReal(reinterpret_cast<const float*>(z), re, im, n);
}

void QVRAVX2FMA::vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const
{
    k::vComplexToReal(reinterpret_cast<const double*>(z), re, im, n);
}

// Of the three strides only strideF reaches the kernel, with its sign kept. A call with strideA =
// 2 gives the same result as one with strideA = 1, so data spaced wider has to be packed by the
// caller first.
void QVRAVX2FMA::vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    // Signal and output are always read and written with unit stride.
    (void) strideA;
    (void) strideOut;
    // n comes before m here, while vDownsample, vPoly and vTabi take m before out and n last. Both
    // are uint32_t, so exchanging them would compile without a word.
    k::vConv(a, f, strideF, out, n, m);
}

void QVRAVX2FMA::vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    // Signal and output are always read and written with unit stride.
    (void) strideA;
    (void) strideOut;
    k::vConv(a, f, strideF, out, n, m);
}

void QVRAVX2FMA::vCopySign(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vCopySign<k::F256>(a, b, out, n);
}

void QVRAVX2FMA::vCopySign(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vCopySign<k::D256>(a, b, out, n);
}

void QVRAVX2FMA::vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const
{
    k::vCrossfade<k::F256>(a, b, g, out, n);
}

void QVRAVX2FMA::vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const
{
    k::vCrossfade<k::D256>(a, b, g, out, n);
}

void QVRAVX2FMA::vDiv(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vDiv<k::F256>(a, b, out, n);
}

void QVRAVX2FMA::vDiv(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vDiv<k::D256>(a, b, out, n);
}

// The second template argument is 2 for float but 4 for double, so neither overload can be derived
// from the other by changing the register type alone. vsAdd, vsMulAdd and the split zvMulAdd also
// differ between their two precisions.
void QVRAVX2FMA::dotProduct(const float* a, const float* b, float* out, uint32_t n) const
{
    k::dotProduct<k::F256, 2>(a, b, out, n);
}

void QVRAVX2FMA::dotProduct(const double* a, const double* b, double* out, uint32_t n) const
{
    k::dotProduct<k::D256, 4>(a, b, out, n);
}

// Fills two results from three inputs in one pass through a kernel of its own rather than by
// calling dotProduct twice. The second template arguments are the same 2 and 4 as there.
void QVRAVX2FMA::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const
{
    k::dotProduct2<k::F256, 2>(a, b, c, out1, out2, n);
}

void QVRAVX2FMA::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const
{
    k::dotProduct2<k::D256, 4>(a, b, c, out1, out2, n);
}

// Made to be combined with getCSR, which returns the same type: (getCSR() & getDAZFTZMask())
// equals the mask only when both modes are on. With just one of them on the result is nonzero but
// different, so a test for nonzero is not enough.
int64_t QVRAVX2FMA::getDAZFTZMask() const
{
    return k::kDAZFTZMask;
}

// Reads the MXCSR register, which belongs to the calling thread, so the value says nothing about
// other threads using the same object. The intrinsic returns an unsigned 32-bit value, so the
// upper half of the result is zero.
int64_t QVRAVX2FMA::getCSR() const
{
    return static_cast<int64_t>(_mm_getcsr());
}

// Replaces the whole register, including rounding mode, exception masks and sticky exception
// flags, not just the denormal bits. Pass a value obtained from getCSR on this thread, or one
// derived from it, since the processor faults when reserved bits are set. The upper 32 bits of v
// are dropped.
void QVRAVX2FMA::setCSR(int64_t v) const
{
    _mm_setcsr(static_cast<uint32_t>(v));
}

// Changes the calling thread only, despite being const on an object that may be shared. Passing
// false clears both bits whatever they were before, so it does not undo an earlier call: code that
// must leave the mode as it found it saves getCSR first and hands that value to setCSR afterwards.
void QVRAVX2FMA::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first, then FTZ; no other bit changes.
    if (on)
    {
        // From the usual power-on value 0x1F80 this step gives 0x1FC0 and the next one 0x9FC0. The
        // second has to read the register again, or it would write back a value without the DAZ
        // bit.
        _mm_setcsr(_mm_getcsr() | k::kDAZ);
        _mm_setcsr(_mm_getcsr() | k::kFTZ);
    }
    else
    {
        // The constants are unsigned 32-bit, so ~kDAZ is 0xFFFFFFBF and keeps all other bits.
        // Starting at 0x9FC0 the two steps give 0x9F80 and then 0x1F80.
        _mm_setcsr(_mm_getcsr() & ~k::kDAZ);
        _mm_setcsr(_mm_getcsr() & ~k::kFTZ);
    }
}

// lo and hi are handed on as given, with no check here that lo is below hi. Being of the same type
// they can be exchanged by mistake without a compile error.
void QVRAVX2FMA::vClip(const float* a, float lo, float hi, float* out, uint32_t n) const
{
    k::vClip<k::F256>(a, lo, hi, out, n);
}

void QVRAVX2FMA::vClip(const double* a, double lo, double hi, double* out, uint32_t n) const
{
    k::vClip<k::D256>(a, lo, hi, out, n);
}

void QVRAVX2FMA::vClr(float* out, uint32_t n) const
{
    // No register type is named, so the element type is deduced from out and the lane count is
    // passed as a number. It is the same 8 that getNumParallel returns for float, and 4 in the
    // double form.
    k::vClr(out, n, 8);
}

void QVRAVX2FMA::vClr(double* out, uint32_t n) const
{
    k::vClr(out, n, 4);
}

// m is given next to taps and n at the end after out; both are uint32_t, so their order is the
// only thing keeping them apart. step is signed and is passed on unchecked.
void QVRAVX2FMA::vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const
{
    k::vDownsample<k::F256>(x, step, taps, m, out, n);
}

void QVRAVX2FMA::vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const
{
    k::vDownsample<k::D256>(x, step, taps, m, out, n);
}

// Two signals share one step, one set of taps and both counts, so only the inputs and outputs come
// in pairs: x1 belongs with out1 and x2 with out2.
void QVRAVX2FMA::vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    k::vDownsample2<k::F256>(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVX2FMA::vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    k::vDownsample2<k::D256>(x1, x2, step, taps, m, out1, out2, n);
}

// The destination comes first here, unlike in the other operations that have an out argument, and
// the kernel keeps that order.
void QVRAVX2FMA::vFill(float* out, float v, uint32_t n) const
{
    k::vFill<k::F256>(out, v, n);
}

void QVRAVX2FMA::vFill(double* out, double v, uint32_t n) const
{
    k::vFill<k::D256>(out, v, n);
}

void QVRAVX2FMA::vFloor(const float* a, float* out, uint32_t n) const
{
    k::vFloor<k::F256>(a, out, n);
}

void QVRAVX2FMA::vFloor(const double* a, double* out, uint32_t n) const
{
    k::vFloor<k::D256>(a, out, n);
}

void QVRAVX2FMA::vFrac(const float* a, float* out, uint32_t n) const
{
    k::vFrac<k::F256>(a, out, n);
}

void QVRAVX2FMA::vFrac(const double* a, double* out, uint32_t n) const
{
    k::vFrac<k::D256>(a, out, n);
}

void QVRAVX2FMA::vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const
{
    // This kernel is called without a register type: the pointer types alone decide between the
    // float and double code. The interleaved complex, biquad, convolution, sort, swap and integer
    // kernels are called the same way.
    k::vInterpQuad(y, pos, out, n);
}

void QVRAVX2FMA::vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const
{
    k::vInterpQuad(y, pos, out, n);
}

void QVRAVX2FMA::vMax(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vMax<k::F256>(a, b, out, n);
}

void QVRAVX2FMA::vMax(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vMax<k::D256>(a, b, out, n);
}

void QVRAVX2FMA::vMaxMag(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vMaxMag<k::F256>(a, b, out, n);
}

void QVRAVX2FMA::vMaxMag(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vMaxMag<k::D256>(a, b, out, n);
}

// halve is a run-time choice left to the kernel. It follows n, and bool and uint32_t convert to
// each other silently, so exchanging the two would still compile and process at most one element.
// vSignSplit and vSortIndex have the same trailing pair.
void QVRAVX2FMA::vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const
{
    k::vMidSide<k::F256>(a, b, out1, out2, n, halve);
}

void QVRAVX2FMA::vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const
{
    k::vMidSide<k::D256>(a, b, out1, out2, n, halve);
}

// In place on b, like the two-array vAdd: the three-array kernel runs with b as source and
// destination, so it must tolerate that exact overlap.
void QVRAVX2FMA::vMul(const float* a, float* b, uint32_t n) const
{
    k::vMul<k::F256>(a, b, b, n);
}

void QVRAVX2FMA::vMul(const double* a, double* b, uint32_t n) const
{
    k::vMul<k::D256>(a, b, b, n);
}

void QVRAVX2FMA::vMul(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vMul<k::F256>(a, b, out, n);
}

void QVRAVX2FMA::vMul(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vMul<k::D256>(a, b, out, n);
}

// Integers go in and come out, with a floating-point factor for each element. The type of b is
// what separates this overload from the next one; both call vMulInt, which has to convert in both
// directions.
void QVRAVX2FMA::vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const
{
    k::vMulInt(a, b, out, n);
}

void QVRAVX2FMA::vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const
{
    k::vMulInt(a, b, out, n);
}

void QVRAVX2FMA::vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vMulAdd<k::F256>(a, b, c, out, n);
}

void QVRAVX2FMA::vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vMulAdd<k::D256>(a, b, c, out, n);
}

void QVRAVX2FMA::vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vMulMul<k::F256>(a, b, c, out, n);
}

void QVRAVX2FMA::vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vMulMul<k::D256>(a, b, c, out, n);
}

void QVRAVX2FMA::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    k::vMulMulAdd<k::F256>(a, b, c, d, out, n);
}

void QVRAVX2FMA::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    k::vMulMulAdd<k::D256>(a, b, c, d, out, n);
}

void QVRAVX2FMA::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    // The type argument is SF here and SD in the double form, not the F256 and D256 given to
    // vMulMulAdd. vMulSub does the same, so an edit that looks for F256 or D256 passes these four
    // members by.
    k::vMulMulSub<k::SF>(a, b, c, d, out, n);
}

void QVRAVX2FMA::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    k::vMulMulSub<k::SD>(a, b, c, d, out, n);
}

void QVRAVX2FMA::vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vMulSub<k::SF>(a, b, c, out, n);
}

void QVRAVX2FMA::vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vMulSub<k::SD>(a, b, c, out, n);
}

void QVRAVX2FMA::vNeg(const float* a, float* out, uint32_t n) const
{
    k::vNeg<k::F256>(a, out, n);
}

void QVRAVX2FMA::vNeg(const double* a, double* out, uint32_t n) const
{
    k::vNeg<k::D256>(a, out, n);
}

// m goes with coeff and n with x and out. They share a type, so a mix-up would compile and could
// read past the end of coeff.
void QVRAVX2FMA::vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const
{
    k::vPoly<k::F256>(x, coeff, m, out, n);
}

void QVRAVX2FMA::vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const
{
    k::vPoly<k::D256>(x, coeff, m, out, n);
}

void QVRAVX2FMA::vRec(const float* a, float* out, uint32_t n) const
{
    k::vRec<k::F256>(a, out, n);
}

void QVRAVX2FMA::vRec(const double* a, double* out, uint32_t n) const
{
    k::vRec<k::D256>(a, out, n);
}

void QVRAVX2FMA::vsDiv(const float* a, float s, float* out, uint32_t n) const
{
    k::vsDiv<k::F256>(a, s, out, n);
}

void QVRAVX2FMA::vsDiv(const double* a, double s, double* out, uint32_t n) const
{
    k::vsDiv<k::D256>(a, s, out, n);
}

void QVRAVX2FMA::vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const
{
    k::vSignSplit<k::F256>(a, pos, neg, n, negate);
}

void QVRAVX2FMA::vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const
{
    k::vSignSplit<k::D256>(a, pos, neg, n, negate);
}

// values is const, so the order comes back through indices alone and the data stays where it is.
// The entries are int32_t, so positions above 2147483647 cannot be expressed even though n is
// unsigned.
void QVRAVX2FMA::vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const
{
    k::vSortIndex(values, indices, n, ascending);
}

void QVRAVX2FMA::vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const
{
    k::vSortIndex(values, indices, n, ascending);
}

void QVRAVX2FMA::vSub(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vSub<k::F256>(a, b, out, n);
}

void QVRAVX2FMA::vSub(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vSub<k::D256>(a, b, out, n);
}

void QVRAVX2FMA::vsAdd(const float* a, float s, float* out, uint32_t n) const
{
    k::vsAdd<k::F256, 2>(a, s, out, n);
}

void QVRAVX2FMA::vsAdd(const double* a, double s, double* out, uint32_t n) const
{
    k::vsAdd<k::D256, 4>(a, s, out, n);
}

// The integer overload has a kernel of its own and takes no template arguments. Since s is
// int32_t, a fractional amount is truncated before it gets here when the caller passes an integer
// array.
void QVRAVX2FMA::vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    k::vsAddInt(a, s, out, n);
}

void QVRAVX2FMA::vsMul(const float* a, float s, float* out, uint32_t n) const
{
    k::vsMul<k::F256, 4>(a, s, out, n);
}

void QVRAVX2FMA::vsMul(const double* a, double s, double* out, uint32_t n) const
{
    k::vsMul<k::D256, 4>(a, s, out, n);
}

void QVRAVX2FMA::vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    k::vsMulInt(a, s, out, n);
}

// The scalar belongs to a and sits between the two arrays. The second template argument is 2 here
// and 1 in the double form.
void QVRAVX2FMA::vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const
{
    k::vsMulAdd<k::F256, 2>(a, s, b, out, n);
}

void QVRAVX2FMA::vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const
{
    k::vsMulAdd<k::D256, 1>(a, s, b, out, n);
}

// Both scalars have the same type and adjacent positions, so their order is the whole contract
// between caller and kernel; nothing would flag an exchange.
void QVRAVX2FMA::vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const
{
    k::vsMulsAdd<k::F256>(a, s1, s2, out, n);
}

void QVRAVX2FMA::vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const
{
    k::vsMulsAdd<k::D256>(a, s1, s2, out, n);
}

// Each scalar directly follows the array it belongs to: s1 after a, s2 after b.
void QVRAVX2FMA::vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const
{
    k::vsMulsMulAdd<k::F256>(a, s1, b, s2, out, n);
}

void QVRAVX2FMA::vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const
{
    k::vsMulsMulAdd<k::D256>(a, s1, b, s2, out, n);
}

void QVRAVX2FMA::vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vSubMul<k::F256>(a, b, c, out, n);
}

void QVRAVX2FMA::vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vSubMul<k::D256>(a, b, c, out, n);
}

// Differs from vSubMul in its third operand, which is one scalar for the whole run rather than an
// array of n values.
void QVRAVX2FMA::vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const
{
    k::vSubsMul<k::F256>(a, b, s, out, n);
}

void QVRAVX2FMA::vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const
{
    k::vSubsMul<k::D256>(a, b, s, out, n);
}

// Passes a as both source and destination of the two-array kernel, so {3, -4} becomes {9, 16} and
// the original values are lost.
void QVRAVX2FMA::vSq(float* a, uint32_t n) const
{
    k::vSq<k::F256>(a, a, n);
}

void QVRAVX2FMA::vSq(double* a, uint32_t n) const
{
    k::vSq<k::D256>(a, a, n);
}

void QVRAVX2FMA::vSq(const float* a, float* out, uint32_t n) const
{
    k::vSq<k::F256>(a, out, n);
}

void QVRAVX2FMA::vSq(const double* a, double* out, uint32_t n) const
{
    k::vSq<k::D256>(a, out, n);
}

// Both arrays are written and neither is const, so they have to be separate buffers of at least n
// elements each.
void QVRAVX2FMA::vSwap(float* a, float* b, uint32_t n) const
{
    k::vSwap(a, b, n);
}

void QVRAVX2FMA::vSwap(double* a, double* b, uint32_t n) const
{
    k::vSwap(a, b, n);
}

// scale and offset apply to the whole run, while m describes table and n describes a and out. The
// second template argument is 4 in both precisions.
void QVRAVX2FMA::vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    k::vTabi<k::F256, 4>(a, scale, offset, table, m, out, n);
}

void QVRAVX2FMA::vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    k::vTabi<k::D256, 4>(a, scale, offset, table, m, out, n);
}

// Takes exactly the same arguments as vTabi, so the two differ only in the kernel they name.
// Calling one for the other compiles and shows up only in the results.
void QVRAVX2FMA::vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    k::vTabiExtrp<k::F256, 4>(a, scale, offset, table, m, out, n);
}

void QVRAVX2FMA::vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    k::vTabiExtrp<k::D256, 4>(a, scale, offset, table, m, out, n);
}

void QVRAVX2FMA::vThreshold(const float* a, float t, float* out, uint32_t n) const
{
    k::vThreshold<k::F256>(a, t, out, n);
}

void QVRAVX2FMA::vThreshold(const double* a, double t, double* out, uint32_t n) const
{
    k::vThreshold<k::D256>(a, t, out, n);
}

// t and c are both plain scalars of the element type, in that order; the plain vThreshold and
// vSignedThreshold take t alone.
void QVRAVX2FMA::vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const
{
    k::vThreshSignedConst<k::F256>(a, t, c, out, n);
}

void QVRAVX2FMA::vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const
{
    k::vThreshSignedConst<k::D256>(a, t, c, out, n);
}

void QVRAVX2FMA::vSignedThreshold(const float* a, float t, float* out, uint32_t n) const
{
    k::vSignedThreshold<k::F256>(a, t, out, n);
}

void QVRAVX2FMA::vSignedThreshold(const double* a, double t, double* out, uint32_t n) const
{
    k::vSignedThreshold<k::D256>(a, t, out, n);
}

void QVRAVX2FMA::vTri(const float* a, float peak, float rate, float* out, uint32_t n) const
{
    k::vTri<k::F256>(a, peak, rate, out, n);
}

void QVRAVX2FMA::vTri(const double* a, double peak, double rate, double* out, uint32_t n) const
{
    k::vTri<k::D256>(a, peak, rate, out, n);
}

void QVRAVX2FMA::vTriNorm(const float* a, float* out, uint32_t n) const
{
    k::vTriNorm<k::F256>(a, out, n);
}

void QVRAVX2FMA::vTriNorm(const double* a, double* out, uint32_t n) const
{
    k::vTriNorm<k::D256>(a, out, n);
}

// Split form: each complex operand arrives as a real and an imaginary array of n values, always in
// that order, and the result leaves the same way.
void QVRAVX2FMA::zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const
{
    k::zvAdd<k::F256>(ar, ai, br, bi, outr, outi, n);
}

void QVRAVX2FMA::zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const
{
    k::zvAdd<k::D256>(ar, ai, br, bi, outr, outi, n);
}

void QVRAVX2FMA::zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const
{
    k::zvMulInterleaved(a, b, out, n);
}

void QVRAVX2FMA::zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const
{
    k::zvMulInterleaved(a, b, out, n);
}

// out is const because only the record is: its realp and imagp still point to writable values, and
// the results go through them. The caller therefore sets both pointers to buffers of n values
// before the call.
void QVRAVX2FMA::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const
{
    k::zvMulSplit<k::F256>(a, b, out, n);
}

void QVRAVX2FMA::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const
{
    k::zvMulSplit<k::D256>(a, b, out, n);
}

// Unlike the in-place vAdd and vMul, this does not reuse the three-operand kernel with a repeated
// argument; it has zvMulInPlace. Both records are const, so the signature does not show which
// operand is overwritten, and the kernel has to be consulted before a and b are exchanged.
void QVRAVX2FMA::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const
{
    k::zvMulInPlace<k::F256>(a, b, n);
}

void QVRAVX2FMA::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const
{
    k::zvMulInPlace<k::D256>(a, b, n);
}

// There is no separate output: c is the only writable argument, so the result replaces what it
// held. Callers that still need the old values copy them first.
void QVRAVX2FMA::zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const
{
    k::zvMulAddInterleaved(a, b, c, n);
}

void QVRAVX2FMA::zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const
{
    k::zvMulAddInterleaved(a, b, c, n);
}

void QVRAVX2FMA::zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const
{
    k::zvMulAddSplit<k::F256, 1>(ar, ai, br, bi, cr, ci, n);
}

void QVRAVX2FMA::zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const
{
    k::zvMulAddSplit<k::D256, 2>(ar, ai, br, bi, cr, ci, n);
}

// Three complex inputs, a, b and f, are read and two complex results, d and e, are written, each
// as a real and an imaginary array. Ten pointers of one element type follow each other, so only
// their order tells them apart.
void QVRAVX2FMA::zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const
{
    k::zvMulAdd2<k::F256>(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

void QVRAVX2FMA::zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const
{
    k::zvMulAdd2<k::D256>(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

// The two-signal pattern of vDownsample2 without a step: one set of taps serves x1 and x2, and the
// results go to out1 and out2.
void QVRAVX2FMA::vCorrelate2(const float* x1, const float* x2, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    k::vCorrelate2<k::F256>(x1, x2, taps, m, out1, out2, n);
}

void QVRAVX2FMA::vCorrelate2(const double* x1, const double* x2, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    k::vCorrelate2<k::D256>(x1, x2, taps, m, out1, out2, n);
}

// Runs two signals through one set of coefficients with the same n and sections, while each keeps
// its own state. delays1 must stay with x1 and delays2 with x2 across calls, or each signal
// continues from the other's history.
void QVRAVX2FMA::vBiquadProcess2(double* x1, double* x2, uint32_t n, const double* coeff, double* delays1, double* delays2, uint32_t sections) const
{
    k::vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections);
}

void QVRAVX2FMA::vBiquadProcess2(float* x1, float* x2, uint32_t n, const float* coeff, float* delays1, float* delays2, uint32_t sections) const
{
    k::vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections);
}

// stride, m, flags and n are all uint32_t, so a wrong order compiles. flags is forwarded without
// being looked at here, and stride is unsigned, so it cannot express a step backwards.
void QVRAVX2FMA::vCorrelateRows(const float* x, uint32_t stride, const float* taps, uint32_t m, uint32_t flags, float* out, uint32_t n) const
{
    // This kernel is parameterised by a bundle of operations wrapped around the register type, not
    // by the register type itself, so F256 appears one level deeper than in the other calls.
    k::correlateRows<k::CorrelateRowsOps<k::F256>>(x, stride, taps, m, flags, out, n);
}

void QVRAVX2FMA::vCorrelateRows(const double* x, uint32_t stride, const double* taps, uint32_t m, uint32_t flags, double* out, uint32_t n) const
{
    k::correlateRows<k::CorrelateRowsOps<k::D256>>(x, stride, taps, m, flags, out, n);
}
