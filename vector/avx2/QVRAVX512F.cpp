// The AVX-512F back-end's members: each forwards to its kernel, 512-bit where the class runs the
// wide form and the 256-bit kernel of the AVX2 class otherwise. This translation unit is compiled
// with -mavx512f -mavx2 -mfma and never with VL, DQ or BW; the kernels are included inside
// namespace avx512f's anonymous namespace, so nothing built here can be shared with code compiled
// for another instruction set.

#include "vector/avx2/QVRAVX512F.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <type_traits>

namespace avx512f
{
namespace
{
#include "vector/avx2/QVRAVX2Kernels.inc"

#include "vector/avx2/QVRAVX512Vectors.inc"

constexpr uint32_t kDAZ = 0x0040u; ///< denormal inputs are read as zero
constexpr uint32_t kFTZ = 0x8000u; ///< denormal results are written as zero
// Both constants are uint32_t, so the OR is done in 32 bits and then widened: 0x0040 | 0x8000 =
// 0x8040, a positive int64_t with its upper half zero. getDAZFTZMask hands this value out, and
// setDAZFTZ uses the two single bits.
constexpr int64_t kDAZFTZMask = kDAZ | kFTZ;

} // namespace
} // namespace avx512f

namespace k = avx512f;

// There is no separate output array: x is both input and result. The member is const and takes the
// filter's memory through delays, which the caller owns, so a signal cut into blocks needs the
// same delays array passed to each call, in signal order.
void QVRAVX512F::vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const
{
    // The k:: qualifier is essential. An unqualified vBiquadProcess with these arguments would
    // find this member itself and recurse without end. The kernels sit in an unnamed namespace
    // inside avx512f, whose names are still reachable through the alias.
    k::vBiquadProcess(x, n, coeff, delays, sections);
}

// No register type is named in this call, so the element type of the pointers alone selects the
// float kernel. The state in delays is float here and cannot be handed over to the double overload
// halfway through a signal.
void QVRAVX512F::vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const
{
    k::vBiquadProcess(x, n, coeff, delays, sections);
}

// The size in bytes of one 512-bit register, twice the 32 bytes of the AVX2 class. It must stay in
// step with the mask in getIsAligned, which is this value minus one: 64 - 1 = 0x3f.
uint32_t QVRAVX512F::getAlignment() const
{
    return 64;
}

// An address is a multiple of 64 exactly when its low six bits are zero. Address 0x1040 passes,
// since 0x1040 & 0x3f is 0; address 0x1020 gives 0x20 and fails, although it is aligned to 32
// bytes. Only the address is examined, and the memory behind it is not read.
bool QVRAVX512F::getIsAligned(const float* p) const
{
    return (reinterpret_cast<uintptr_t>(p) & 0x3fu) == 0;
}

// The mask is the same as for float because alignment counts bytes, not elements. From an aligned
// address the next aligned element is 8 doubles further on, where a float array needs 16 elements.
bool QVRAVX512F::getIsAligned(const double* p) const
{
    return (reinterpret_cast<uintptr_t>(p) & 0x3fu) == 0;
}

// The pointer only selects the overload and is never read, so a typed null pointer will do; a bare
// nullptr would be ambiguous between the two overloads. The result is 64 bytes / 4 bytes per float
// = 16.
uint32_t QVRAVX512F::getNumParallel(const float* p) const
{
    (void) p;
    return 16;
}

// 64 bytes / 8 bytes per double = 8. This is one fixed answer for the whole class: members that
// forward to a 256-bit kernel, such as mean, handle 4 doubles per register, so a member's own
// width cannot be read from it.
uint32_t QVRAVX512F::getNumParallel(const double* p) const
{
    (void) p;
    return 8;
}

void QVRAVX512F::mean(const float* a, float* out, uint32_t n) const
{
    k::mean<k::F256>(a, out, n);
}

void QVRAVX512F::mean(const double* a, double* out, uint32_t n) const
{
    k::mean<k::D256>(a, out, n);
}

// The output location doubles as the intermediate: sumSq must first store the sum in *out, which
// is then read back and divided. The result is therefore rounded once more after the sum. For a =
// {1, 2, 3} the sum is 14 and the quotient about 4.6667.
void QVRAVX512F::meanSq(const float* a, float* out, uint32_t n) const
{
    // Through the interface, so the quotient is exactly this object's sum of squares over n.
    static_cast<const QVRSIMD*>(this)->sumSq(a, out, n);
    *out = *out / k::countAsValue<float>(n);
}

// Calling the kernel directly with another register width or second template argument could group
// the additions differently, and the quotient would then stop matching what a caller gets by
// dividing the result of sumSq. Any change to sumSq carries over to this member by itself.
void QVRAVX512F::meanSq(const double* a, double* out, uint32_t n) const
{
    // Through the interface, so the quotient is exactly this object's sum of squares over n.
    static_cast<const QVRSIMD*>(this)->sumSq(a, out, n);
    *out = *out / k::countAsValue<double>(n);
}

// The kernel is 256-bit although dotProduct uses 512-bit registers. Floating-point addition is not
// associative, so a different grouping of partial sums can round differently: sumSq(a) and
// dotProduct(a, a) need not agree in their last bits.
void QVRAVX512F::sumSq(const float* a, float* out, uint32_t n) const
{
    k::sumSq<k::F256, 4>(a, out, n);
}

void QVRAVX512F::sumSq(const double* a, double* out, uint32_t n) const
{
    k::sumSq<k::D256, 4>(a, out, n);
}

// The two precisions differ in width: float divides 16 values per register, double only 4. A
// change made to one overload is not automatically right for the other.
void QVRAVX512F::svDiv(float s, const float* a, float* out, uint32_t n) const
{
    k::svDiv<k::F512>(s, a, out, n);
}

void QVRAVX512F::svDiv(double s, const double* a, double* out, uint32_t n) const
{
    k::svDiv<k::D256>(s, a, out, n);
}

// Clearing a sign bit is a bitwise operation, and the 512-bit floating-point forms of those, such
// as _mm512_and_ps, belong to AVX-512DQ, which this translation unit must not enable. A 512-bit
// version would have to go through the integer forms in AVX-512F.
void QVRAVX512F::vAbs(const float* a, float* out, uint32_t n) const
{
    k::vAbs<k::F256>(a, out, n);
}

void QVRAVX512F::vAbs(const double* a, double* out, uint32_t n) const
{
    k::vAbs<k::D256>(a, out, n);
}

// b is passed as both the second input and the destination, so a = {1, 2} and b = {10, 20} leave
// {11, 22} in b. The in-place and three-array forms share one kernel, which keeps their arithmetic
// defined in one place.
void QVRAVX512F::vAdd(const float* a, float* b, uint32_t n) const
{
    k::vAdd<k::F512>(a, b, b, n);
}

void QVRAVX512F::vAdd(const double* a, double* b, uint32_t n) const
{
    k::vAdd<k::D512>(a, b, b, n);
}

void QVRAVX512F::vAdd(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vAdd<k::F512>(a, b, out, n);
}

void QVRAVX512F::vAdd(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vAdd<k::D512>(a, b, out, n);
}

// This runs on 512-bit registers in both precisions, while vMulAdd, vSubMul and vMulMulAdd stay at
// 256 bits. The width is chosen for each operation, not for a family of similar names.
void QVRAVX512F::vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vAddMul<k::F512>(a, b, c, out, n);
}

void QVRAVX512F::vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vAddMul<k::D512>(a, b, c, out, n);
}

void QVRAVX512F::vComplexToReal(const float* z, float* re, float* im, uint32_t n) const
{
    k::vComplexToReal(z, re, im, n);
}

void QVRAVX512F::vComplexToReal(const double* z, double* re, double* im, uint32_t n) const
{
    k::vComplexToReal(z, re, im, n);
}

// The cast views the array as plain scalars, so it depends on QVRComplex holding exactly two
// adjacent floats with no padding or extra member. n still counts complex values: n = 4 covers 8
// floats of z and 4 each of re and im.
void QVRAVX512F::vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const
{
    k::vComplexToReal(reinterpret_cast<const float*>(z), re, im, n);
}

void QVRAVX512F::vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const
{
    k::vComplexToReal(reinterpret_cast<const double*>(z), re, im, n);
}

// The stride parameters for the signal and the output are accepted because the interface has them,
// but passing 2 gives the same result as passing 1. Only strideF reaches the kernel, with its sign
// intact.
void QVRAVX512F::vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    // Signal and output are always read and written with unit stride.
    (void) strideA;
    (void) strideOut;
    k::vConv(a, f, strideF, out, n, m);
}

void QVRAVX512F::vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    // Signal and output are always read and written with unit stride.
    (void) strideA;
    (void) strideOut;
    k::vConv(a, f, strideF, out, n, m);
}

// Like vAbs and vNeg, this works on sign bits with a 256-bit register type in both precisions. The
// limit on 512-bit floating-point bitwise instructions applies here as well.
void QVRAVX512F::vCopySign(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vCopySign<k::F256>(a, b, out, n);
}

void QVRAVX512F::vCopySign(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vCopySign<k::D256>(a, b, out, n);
}

// The register width is part of the result here, because the crossfade's tail rounds differently
// from its blocks. With n = 12, an 8-float register leaves 4 elements for the tail, while a
// 16-float register could not be filled even once, so widening the kernel would change output
// bits.
void QVRAVX512F::vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const
{
    k::vCrossfade<k::F256>(a, b, g, out, n);
}

void QVRAVX512F::vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const
{
    k::vCrossfade<k::D256>(a, b, g, out, n);
}

void QVRAVX512F::vDiv(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vDiv<k::F256>(a, b, out, n);
}

void QVRAVX512F::vDiv(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vDiv<k::D256>(a, b, out, n);
}

// The register type and the second template argument are chosen separately for each precision. In
// a sum they can affect which products are added together first, and so the last bits of the
// result; changing them is more than a matter of speed.
void QVRAVX512F::dotProduct(const float* a, const float* b, float* out, uint32_t n) const
{
    k::dotProduct<k::F512, 2>(a, b, out, n);
}

void QVRAVX512F::dotProduct(const double* a, const double* b, double* out, uint32_t n) const
{
    k::dotProduct<k::D512, 4>(a, b, out, n);
}

// Both precisions use the same register type and second argument as dotProduct. Changing only one
// of the two members could make sums over the same data round differently between them.
void QVRAVX512F::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const
{
    k::dotProduct2<k::F512, 2>(a, b, c, out1, out2, n);
}

void QVRAVX512F::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const
{
    k::dotProduct2<k::D512, 4>(a, b, c, out1, out2, n);
}

// The mask is meant to be combined with the word from getCSR: both modes are on when the AND of
// the two equals the mask. For example, 0x9fc0 & 0x8040 = 0x8040. Reading the mask does not touch
// the register.
int64_t QVRAVX512F::getDAZFTZMask() const
{
    return k::kDAZFTZMask;
}

// MXCSR is an unsigned 32-bit word, so widening it never yields a negative value. Besides the
// modes it holds sticky exception flags that arithmetic sets, so two readings can differ although
// no mode has changed; compare them under getDAZFTZMask.
int64_t QVRAVX512F::getCSR() const
{
    return static_cast<int64_t>(_mm_getcsr());
}

// This replaces the whole register, including rounding mode and exception masks, not just the two
// denormal bits. The upper 32 bits of v are dropped, and a set reserved bit makes the processor
// fault, so pass a word that came from getCSR, changed only in known bits. The register belongs to
// the calling thread; other threads keep their own settings.
void QVRAVX512F::setCSR(int64_t v) const
{
    _mm_setcsr(static_cast<uint32_t>(v));
}

// Turning the modes off clears both bits even if one was already on before the matching call that
// turned them on. To restore the earlier state exactly, save getCSR first and hand that word to
// setCSR afterwards. Only the calling thread is affected.
void QVRAVX512F::setDAZFTZ(bool on) const
{
    // Two read-modify-write steps, DAZ first, then FTZ; no other bit changes.
    if (on)
    {
        // Starting from the processor's default 0x1f80, this step gives 0x1fc0 and the next
        // 0x9fc0. The register is read again for the second step, so the DAZ bit just written is
        // kept.
        _mm_setcsr(_mm_getcsr() | k::kDAZ);
        _mm_setcsr(_mm_getcsr() | k::kFTZ);
    }
    else
    {
        // The complement is taken in 32 bits, ~0x0040 = 0xffffffbf, so the AND removes just this
        // one bit: 0x9fc0 becomes 0x9f80, and the next step brings it to 0x1f80.
        _mm_setcsr(_mm_getcsr() & ~k::kDAZ);
        _mm_setcsr(_mm_getcsr() & ~k::kFTZ);
    }
}

void QVRAVX512F::vClip(const float* a, float lo, float hi, float* out, uint32_t n) const
{
    k::vClip<k::F256>(a, lo, hi, out, n);
}

void QVRAVX512F::vClip(const double* a, double lo, double hi, double* out, uint32_t n) const
{
    k::vClip<k::D256>(a, lo, hi, out, n);
}

void QVRAVX512F::vClr(float* out, uint32_t n) const
{
    // This kernel takes an element count instead of a register type. The 16 here and the 8 in the
    // double overload equal what getNumParallel returns for the same element type, so the values
    // have to change together.
    k::vClr(out, n, 16);
}

void QVRAVX512F::vClr(double* out, uint32_t n) const
{
    k::vClr(out, n, 8);
}

void QVRAVX512F::vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const
{
    k::vDownsample<k::F512>(x, step, taps, m, out, n);
}

void QVRAVX512F::vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const
{
    k::vDownsample<k::D512>(x, step, taps, m, out, n);
}

// Both signals go through one call with the same step, taps and output count. Signals that need
// different taps or a different step have to use vDownsample separately.
void QVRAVX512F::vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    k::vDownsample2<k::F512>(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVX512F::vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    k::vDownsample2<k::D512>(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVX512F::vFill(float* out, float v, uint32_t n) const
{
    k::vFill<k::F512>(out, v, n);
}

void QVRAVX512F::vFill(double* out, double v, uint32_t n) const
{
    k::vFill<k::D512>(out, v, n);
}

void QVRAVX512F::vFloor(const float* a, float* out, uint32_t n) const
{
    k::vFloor<k::F256>(a, out, n);
}

void QVRAVX512F::vFloor(const double* a, double* out, uint32_t n) const
{
    k::vFloor<k::D256>(a, out, n);
}

void QVRAVX512F::vFrac(const float* a, float* out, uint32_t n) const
{
    k::vFrac<k::F256>(a, out, n);
}

void QVRAVX512F::vFrac(const double* a, double* out, uint32_t n) const
{
    k::vFrac<k::D256>(a, out, n);
}

void QVRAVX512F::vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const
{
    k::vInterpQuad(y, pos, out, n);
}

void QVRAVX512F::vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const
{
    k::vInterpQuad(y, pos, out, n);
}

// Keep a and b in this order. The x86 maximum instructions return their second operand when either
// input is NaN or both are zeros, so swapping the arguments could change such results even though
// the maximum of ordinary numbers is symmetric.
void QVRAVX512F::vMax(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vMax<k::F256>(a, b, out, n);
}

void QVRAVX512F::vMax(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vMax<k::D256>(a, b, out, n);
}

void QVRAVX512F::vMaxMag(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vMaxMag<k::F256>(a, b, out, n);
}

void QVRAVX512F::vMaxMag(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vMaxMag<k::D256>(a, b, out, n);
}

void QVRAVX512F::vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const
{
    k::vMidSide<k::F512>(a, b, out1, out2, n, halve);
}

void QVRAVX512F::vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const
{
    k::vMidSide<k::D512>(a, b, out1, out2, n, halve);
}

// As in the in-place vAdd, b is the second input and the destination, and a is only read. Callers
// that still need the old contents of b must use the four-argument overload.
void QVRAVX512F::vMul(const float* a, float* b, uint32_t n) const
{
    k::vMul<k::F512>(a, b, b, n);
}

void QVRAVX512F::vMul(const double* a, double* b, uint32_t n) const
{
    k::vMul<k::D512>(a, b, b, n);
}

void QVRAVX512F::vMul(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vMul<k::F512>(a, b, out, n);
}

void QVRAVX512F::vMul(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vMul<k::D512>(a, b, out, n);
}

// Integer samples are scaled by floating-point factors and written back as integers. The type of b
// alone separates this overload from the double one, and both reach a kernel of their own instead
// of the vMul template.
void QVRAVX512F::vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const
{
    k::vMulInt(a, b, out, n);
}

void QVRAVX512F::vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const
{
    k::vMulInt(a, b, out, n);
}

void QVRAVX512F::vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vMulAdd<k::F256>(a, b, c, out, n);
}

void QVRAVX512F::vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vMulAdd<k::D256>(a, b, c, out, n);
}

void QVRAVX512F::vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vMulMul<k::F256>(a, b, c, out, n);
}

void QVRAVX512F::vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vMulMul<k::D256>(a, b, c, out, n);
}

void QVRAVX512F::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    k::vMulMulAdd<k::F256>(a, b, c, d, out, n);
}

void QVRAVX512F::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    k::vMulMulAdd<k::D256>(a, b, c, d, out, n);
}

void QVRAVX512F::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    k::vMulMulSub<k::SF>(a, b, c, d, out, n);
}

void QVRAVX512F::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    k::vMulMulSub<k::SD>(a, b, c, d, out, n);
}

void QVRAVX512F::vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vMulSub<k::SF>(a, b, c, out, n);
}

void QVRAVX512F::vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vMulSub<k::SD>(a, b, c, out, n);
}

void QVRAVX512F::vNeg(const float* a, float* out, uint32_t n) const
{
    k::vNeg<k::F256>(a, out, n);
}

void QVRAVX512F::vNeg(const double* a, double* out, uint32_t n) const
{
    k::vNeg<k::D256>(a, out, n);
}

void QVRAVX512F::vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const
{
    k::vPoly<k::F512>(x, coeff, m, out, n);
}

void QVRAVX512F::vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const
{
    k::vPoly<k::D512>(x, coeff, m, out, n);
}

// The widths follow svDiv, 512-bit for float and 256-bit for double, and not vsDiv, which is
// 512-bit in both precisions.
void QVRAVX512F::vRec(const float* a, float* out, uint32_t n) const
{
    k::vRec<k::F512>(a, out, n);
}

void QVRAVX512F::vRec(const double* a, double* out, uint32_t n) const
{
    k::vRec<k::D256>(a, out, n);
}

void QVRAVX512F::vsDiv(const float* a, float s, float* out, uint32_t n) const
{
    k::vsDiv<k::F512>(a, s, out, n);
}

void QVRAVX512F::vsDiv(const double* a, double s, double* out, uint32_t n) const
{
    k::vsDiv<k::D512>(a, s, out, n);
}

void QVRAVX512F::vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const
{
    k::vSignSplit<k::F256>(a, pos, neg, n, negate);
}

void QVRAVX512F::vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const
{
    k::vSignSplit<k::D256>(a, pos, neg, n, negate);
}

// values is const and stays in place; the order is expressed through indices alone. The indices
// are signed 32-bit numbers, so positions above 2147483647 cannot be represented although n could
// count that far.
void QVRAVX512F::vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const
{
    k::vSortIndex(values, indices, n, ascending);
}

void QVRAVX512F::vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const
{
    k::vSortIndex(values, indices, n, ascending);
}

void QVRAVX512F::vSub(const float* a, const float* b, float* out, uint32_t n) const
{
    k::vSub<k::F512>(a, b, out, n);
}

void QVRAVX512F::vSub(const double* a, const double* b, double* out, uint32_t n) const
{
    k::vSub<k::D512>(a, b, out, n);
}

// Float runs at 512 bits and double at 256, unlike vsMul, where both precisions are 512-bit. The
// second template argument differs between the precisions too, so the calls cannot be copied from
// one overload to the other unchanged.
void QVRAVX512F::vsAdd(const float* a, float s, float* out, uint32_t n) const
{
    k::vsAdd<k::F512, 2>(a, s, out, n);
}

void QVRAVX512F::vsAdd(const double* a, double s, double* out, uint32_t n) const
{
    k::vsAdd<k::D256, 4>(a, s, out, n);
}

void QVRAVX512F::vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    k::vsAddInt(a, s, out, n);
}

void QVRAVX512F::vsMul(const float* a, float s, float* out, uint32_t n) const
{
    k::vsMul<k::F512, 2>(a, s, out, n);
}

void QVRAVX512F::vsMul(const double* a, double s, double* out, uint32_t n) const
{
    k::vsMul<k::D512, 4>(a, s, out, n);
}

void QVRAVX512F::vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    k::vsMulInt(a, s, out, n);
}

void QVRAVX512F::vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const
{
    k::vsMulAdd<k::F256, 2>(a, s, b, out, n);
}

void QVRAVX512F::vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const
{
    k::vsMulAdd<k::D256, 1>(a, s, b, out, n);
}

void QVRAVX512F::vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const
{
    k::vsMulsAdd<k::F256>(a, s1, s2, out, n);
}

void QVRAVX512F::vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const
{
    k::vsMulsAdd<k::D256>(a, s1, s2, out, n);
}

void QVRAVX512F::vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const
{
    k::vsMulsMulAdd<k::F256>(a, s1, b, s2, out, n);
}

void QVRAVX512F::vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const
{
    k::vsMulsMulAdd<k::D256>(a, s1, b, s2, out, n);
}

void QVRAVX512F::vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    k::vSubMul<k::F256>(a, b, c, out, n);
}

void QVRAVX512F::vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    k::vSubMul<k::D256>(a, b, c, out, n);
}

void QVRAVX512F::vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const
{
    k::vSubsMul<k::F256>(a, b, s, out, n);
}

void QVRAVX512F::vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const
{
    k::vSubsMul<k::D256>(a, b, s, out, n);
}

// The array is both source and destination, so {3, -4} becomes {9, 16} and the signs are lost. It
// shares the kernel of the two-array form, which therefore has to keep working when its input and
// output pointers are equal.
void QVRAVX512F::vSq(float* a, uint32_t n) const
{
    k::vSq<k::F512>(a, a, n);
}

void QVRAVX512F::vSq(double* a, uint32_t n) const
{
    k::vSq<k::D512>(a, a, n);
}

void QVRAVX512F::vSq(const float* a, float* out, uint32_t n) const
{
    k::vSq<k::F512>(a, out, n);
}

void QVRAVX512F::vSq(const double* a, double* out, uint32_t n) const
{
    k::vSq<k::D512>(a, out, n);
}

void QVRAVX512F::vSwap(float* a, float* b, uint32_t n) const
{
    k::vSwap(a, b, n);
}

void QVRAVX512F::vSwap(double* a, double* b, uint32_t n) const
{
    k::vSwap(a, b, n);
}

// Table operations round differently in the tail than in the blocks, so the template arguments,
// which can decide where the tail begins, belong to the definition of the result. Changing the
// register type may alter output bits for the same input.
void QVRAVX512F::vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    k::vTabi<k::F512, 2>(a, scale, offset, table, m, out, n);
}

void QVRAVX512F::vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    k::vTabi<k::D512, 4>(a, scale, offset, table, m, out, n);
}

void QVRAVX512F::vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    k::vTabiExtrp<k::F512, 2>(a, scale, offset, table, m, out, n);
}

void QVRAVX512F::vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    k::vTabiExtrp<k::D512, 4>(a, scale, offset, table, m, out, n);
}

void QVRAVX512F::vThreshold(const float* a, float t, float* out, uint32_t n) const
{
    k::vThreshold<k::F256>(a, t, out, n);
}

void QVRAVX512F::vThreshold(const double* a, double t, double* out, uint32_t n) const
{
    k::vThreshold<k::D256>(a, t, out, n);
}

void QVRAVX512F::vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const
{
    k::vThreshSignedConst<k::F256>(a, t, c, out, n);
}

void QVRAVX512F::vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const
{
    k::vThreshSignedConst<k::D256>(a, t, c, out, n);
}

void QVRAVX512F::vSignedThreshold(const float* a, float t, float* out, uint32_t n) const
{
    k::vSignedThreshold<k::F256>(a, t, out, n);
}

void QVRAVX512F::vSignedThreshold(const double* a, double t, double* out, uint32_t n) const
{
    k::vSignedThreshold<k::D256>(a, t, out, n);
}

void QVRAVX512F::vTri(const float* a, float peak, float rate, float* out, uint32_t n) const
{
    k::vTri<k::F256>(a, peak, rate, out, n);
}

void QVRAVX512F::vTri(const double* a, double peak, double rate, double* out, uint32_t n) const
{
    k::vTri<k::D256>(a, peak, rate, out, n);
}

void QVRAVX512F::vTriNorm(const float* a, float* out, uint32_t n) const
{
    k::vTriNorm<k::F256>(a, out, n);
}

void QVRAVX512F::vTriNorm(const double* a, double* out, uint32_t n) const
{
    k::vTriNorm<k::D256>(a, out, n);
}

void QVRAVX512F::zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const
{
    k::zvAdd<k::F512>(ar, ai, br, bi, outr, outi, n);
}

void QVRAVX512F::zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const
{
    k::zvAdd<k::D512>(ar, ai, br, bi, outr, outi, n);
}

void QVRAVX512F::zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const
{
    k::zvMulInterleaved(a, b, out, n);
}

void QVRAVX512F::zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const
{
    k::zvMulInterleaved(a, b, out, n);
}

// The output structure is passed by pointer to const: its member pointers are not changed, but the
// arrays they lead to are written. All three structures must therefore already refer to storage
// for n values when the call is made.
void QVRAVX512F::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const
{
    k::zvMulSplit<k::F256>(a, b, out, n);
}

void QVRAVX512F::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const
{
    k::zvMulSplit<k::D256>(a, b, out, n);
}

// This form uses 512-bit registers, while the split form with a separate output uses 256-bit ones.
// They are two distinct kernels, so a change to one does not reach the other.
void QVRAVX512F::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const
{
    k::zvMulInPlace<k::F512>(a, b, n);
}

void QVRAVX512F::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const
{
    k::zvMulInPlace<k::D512>(a, b, n);
}

// c has no separate output beside it: the products are accumulated into the values it already
// holds, so it must be initialised before the first call. The tail of this operation rounds
// differently from its blocks, which makes the block size part of the result.
void QVRAVX512F::zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const
{
    k::zvMulAddInterleaved(a, b, c, n);
}

void QVRAVX512F::zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const
{
    k::zvMulAddInterleaved(a, b, c, n);
}

// The split form takes the real and imaginary parts as separate arrays and adds into cr and ci.
// Its template arguments influence how many elements fall into the tail, which rounds differently,
// so they should not be adjusted for speed alone.
void QVRAVX512F::zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const
{
    k::zvMulAddSplit<k::F512, 1>(ar, ai, br, bi, cr, ci, n);
}

void QVRAVX512F::zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const
{
    k::zvMulAddSplit<k::D512, 2>(ar, ai, br, bi, cr, ci, n);
}

void QVRAVX512F::zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const
{
    k::zvMulAdd2<k::F512>(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

void QVRAVX512F::zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const
{
    k::zvMulAdd2<k::D512>(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

// Two signals are correlated against one set of taps, with x1 and x2 passed alongside out1 and
// out2 in the same order. The length m and the output count n apply to both signals.
void QVRAVX512F::vCorrelate2(const float* x1, const float* x2, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    k::vCorrelate2<k::F512>(x1, x2, taps, m, out1, out2, n);
}

void QVRAVX512F::vCorrelate2(const double* x1, const double* x2, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    k::vCorrelate2<k::D512>(x1, x2, taps, m, out1, out2, n);
}

// Two signals run through the same coefficients and number of sections, but each has its own
// state: delays1 goes with x1 and delays2 with x2. Passing one array for both would mix the
// histories of the two signals.
void QVRAVX512F::vBiquadProcess2(double* x1, double* x2, uint32_t n, const double* coeff, double* delays1, double* delays2, uint32_t sections) const
{
    k::vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections);
}

void QVRAVX512F::vBiquadProcess2(float* x1, float* x2, uint32_t n, const float* coeff, float* delays1, float* delays2, uint32_t sections) const
{
    k::vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections);
}

// Thirty-two registers hold six rows of outputs, their two partial sums and the rows that slide.
void QVRAVX512F::vCorrelateRows(const float* x, uint32_t stride, const float* taps, uint32_t m, uint32_t flags, float* out, uint32_t n) const
{
    k::correlateRows<k::CorrelateRowsOps<k::F512>, 6>(x, stride, taps, m, flags, out, n);
}

// The same six rows fit for double, because the number of registers does not depend on the element
// type; each register just holds 8 values instead of 16. The limit comes from the 32 registers of
// AVX-512F in 64-bit mode, where AVX2 code has only 16.
void QVRAVX512F::vCorrelateRows(const double* x, uint32_t stride, const double* taps, uint32_t m, uint32_t flags, double* out, uint32_t n) const
{
    k::correlateRows<k::CorrelateRowsOps<k::D512>, 6>(x, stride, taps, m, flags, out, n);
}
