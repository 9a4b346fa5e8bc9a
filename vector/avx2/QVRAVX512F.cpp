// Stand-in AVX-512F with FMA3 back-end: its own constants and control-register operations, kernels
// forwarded to the SSE4.1 reference (see QVRAVX512F.h). Compiled with the AVX-512F with FMA3 flags; everything
// this file defines besides the class's members is in namespace avx512f with internal linkage.

#include "vector/avx2/QVRAVX512F.h"

#include <cstdint>
#include <xmmintrin.h>

#include "vector/QVRSSE41.h"

namespace avx512f
{
namespace
{
const QVRSSE41& reference()
{
    static const QVRSSE41 object;
    return object;
}
} // namespace
} // namespace avx512f

using avx512f::reference;

void QVRAVX512F::vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const
{
    reference().vBiquadProcess(x, n, coeff, delays, sections);
}

void QVRAVX512F::vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const
{
    reference().vBiquadProcess(x, n, coeff, delays, sections);
}

uint32_t QVRAVX512F::getAlignment() const
{
    return 64;
}

bool QVRAVX512F::getIsAligned(const float* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0x3fu) == 0;
}

bool QVRAVX512F::getIsAligned(const double* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0x3fu) == 0;
}

uint32_t QVRAVX512F::getNumParallel(const float* p) const
{
    (void) p;
    return 16;
}

uint32_t QVRAVX512F::getNumParallel(const double* p) const
{
    (void) p;
    return 8;
}

void QVRAVX512F::mean(const float* a, float* out, uint32_t n) const
{
    reference().mean(a, out, n);
}

void QVRAVX512F::mean(const double* a, double* out, uint32_t n) const
{
    reference().mean(a, out, n);
}

void QVRAVX512F::meanSq(const float* a, float* out, uint32_t n) const
{
    reference().meanSq(a, out, n);
}

void QVRAVX512F::meanSq(const double* a, double* out, uint32_t n) const
{
    reference().meanSq(a, out, n);
}

void QVRAVX512F::sumSq(const float* a, float* out, uint32_t n) const
{
    reference().sumSq(a, out, n);
}

void QVRAVX512F::sumSq(const double* a, double* out, uint32_t n) const
{
    reference().sumSq(a, out, n);
}

void QVRAVX512F::svDiv(float s, const float* a, float* out, uint32_t n) const
{
    reference().svDiv(s, a, out, n);
}

void QVRAVX512F::svDiv(double s, const double* a, double* out, uint32_t n) const
{
    reference().svDiv(s, a, out, n);
}

void QVRAVX512F::vAbs(const float* a, float* out, uint32_t n) const
{
    reference().vAbs(a, out, n);
}

void QVRAVX512F::vAbs(const double* a, double* out, uint32_t n) const
{
    reference().vAbs(a, out, n);
}

void QVRAVX512F::vAdd(const float* a, float* b, uint32_t n) const
{
    reference().vAdd(a, b, n);
}

void QVRAVX512F::vAdd(const double* a, double* b, uint32_t n) const
{
    reference().vAdd(a, b, n);
}

void QVRAVX512F::vAdd(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vAdd(a, b, out, n);
}

void QVRAVX512F::vAdd(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vAdd(a, b, out, n);
}

void QVRAVX512F::vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vAddMul(a, b, c, out, n);
}

void QVRAVX512F::vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vAddMul(a, b, c, out, n);
}

void QVRAVX512F::vComplexToReal(const float* z, float* re, float* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVX512F::vComplexToReal(const double* z, double* re, double* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVX512F::vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVX512F::vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVX512F::vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    reference().vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVRAVX512F::vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    reference().vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVRAVX512F::vCopySign(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vCopySign(a, b, out, n);
}

void QVRAVX512F::vCopySign(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vCopySign(a, b, out, n);
}

void QVRAVX512F::vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const
{
    reference().vCrossfade(a, b, g, out, n);
}

void QVRAVX512F::vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const
{
    reference().vCrossfade(a, b, g, out, n);
}

void QVRAVX512F::vDiv(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vDiv(a, b, out, n);
}

void QVRAVX512F::vDiv(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vDiv(a, b, out, n);
}

void QVRAVX512F::dotProduct(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().dotProduct(a, b, out, n);
}

void QVRAVX512F::dotProduct(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().dotProduct(a, b, out, n);
}

void QVRAVX512F::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const
{
    reference().dotProduct2(a, b, c, out1, out2, n);
}

void QVRAVX512F::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const
{
    reference().dotProduct2(a, b, c, out1, out2, n);
}

int64_t QVRAVX512F::getDAZFTZMask() const
{
    return 0x8040;
}

int64_t QVRAVX512F::getCSR() const
{
    return static_cast<std::int64_t>(_mm_getcsr());
}

void QVRAVX512F::setCSR(int64_t v) const
{
    _mm_setcsr(static_cast<unsigned>(v));
}

void QVRAVX512F::setDAZFTZ(bool on) const
{
    if (on)
    {
        _mm_setcsr(_mm_getcsr() | 0x40u);
        _mm_setcsr(_mm_getcsr() | 0x8000u);
    }
    else
    {
        _mm_setcsr(_mm_getcsr() & ~0x40u);
        _mm_setcsr(_mm_getcsr() & ~0x8000u);
    }
}

void QVRAVX512F::vClip(const float* a, float lo, float hi, float* out, uint32_t n) const
{
    reference().vClip(a, lo, hi, out, n);
}

void QVRAVX512F::vClip(const double* a, double lo, double hi, double* out, uint32_t n) const
{
    reference().vClip(a, lo, hi, out, n);
}

void QVRAVX512F::vClr(float* out, uint32_t n) const
{
    reference().vClr(out, n);
}

void QVRAVX512F::vClr(double* out, uint32_t n) const
{
    reference().vClr(out, n);
}

void QVRAVX512F::vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const
{
    reference().vDownsample(x, step, taps, m, out, n);
}

void QVRAVX512F::vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const
{
    reference().vDownsample(x, step, taps, m, out, n);
}

void QVRAVX512F::vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    reference().vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVX512F::vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    reference().vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVX512F::vFill(float* out, float v, uint32_t n) const
{
    reference().vFill(out, v, n);
}

void QVRAVX512F::vFill(double* out, double v, uint32_t n) const
{
    reference().vFill(out, v, n);
}

void QVRAVX512F::vFloor(const float* a, float* out, uint32_t n) const
{
    reference().vFloor(a, out, n);
}

void QVRAVX512F::vFloor(const double* a, double* out, uint32_t n) const
{
    reference().vFloor(a, out, n);
}

void QVRAVX512F::vFrac(const float* a, float* out, uint32_t n) const
{
    reference().vFrac(a, out, n);
}

void QVRAVX512F::vFrac(const double* a, double* out, uint32_t n) const
{
    reference().vFrac(a, out, n);
}

void QVRAVX512F::vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const
{
    reference().vInterpQuad(y, pos, out, n);
}

void QVRAVX512F::vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const
{
    reference().vInterpQuad(y, pos, out, n);
}

void QVRAVX512F::vMax(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMax(a, b, out, n);
}

void QVRAVX512F::vMax(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMax(a, b, out, n);
}

void QVRAVX512F::vMaxMag(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMaxMag(a, b, out, n);
}

void QVRAVX512F::vMaxMag(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMaxMag(a, b, out, n);
}

void QVRAVX512F::vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const
{
    reference().vMidSide(a, b, out1, out2, n, halve);
}

void QVRAVX512F::vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const
{
    reference().vMidSide(a, b, out1, out2, n, halve);
}

void QVRAVX512F::vMul(const float* a, float* b, uint32_t n) const
{
    reference().vMul(a, b, n);
}

void QVRAVX512F::vMul(const double* a, double* b, uint32_t n) const
{
    reference().vMul(a, b, n);
}

void QVRAVX512F::vMul(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVX512F::vMul(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVX512F::vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVX512F::vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVX512F::vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulAdd(a, b, c, out, n);
}

void QVRAVX512F::vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulAdd(a, b, c, out, n);
}

void QVRAVX512F::vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulMul(a, b, c, out, n);
}

void QVRAVX512F::vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulMul(a, b, c, out, n);
}

void QVRAVX512F::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    reference().vMulMulAdd(a, b, c, d, out, n);
}

void QVRAVX512F::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    reference().vMulMulAdd(a, b, c, d, out, n);
}

void QVRAVX512F::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    reference().vMulMulSub(a, b, c, d, out, n);
}

void QVRAVX512F::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    reference().vMulMulSub(a, b, c, d, out, n);
}

void QVRAVX512F::vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulSub(a, b, c, out, n);
}

void QVRAVX512F::vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulSub(a, b, c, out, n);
}

void QVRAVX512F::vNeg(const float* a, float* out, uint32_t n) const
{
    reference().vNeg(a, out, n);
}

void QVRAVX512F::vNeg(const double* a, double* out, uint32_t n) const
{
    reference().vNeg(a, out, n);
}

void QVRAVX512F::vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const
{
    reference().vPoly(x, coeff, m, out, n);
}

void QVRAVX512F::vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const
{
    reference().vPoly(x, coeff, m, out, n);
}

void QVRAVX512F::vRec(const float* a, float* out, uint32_t n) const
{
    reference().vRec(a, out, n);
}

void QVRAVX512F::vRec(const double* a, double* out, uint32_t n) const
{
    reference().vRec(a, out, n);
}

void QVRAVX512F::vsDiv(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsDiv(a, s, out, n);
}

void QVRAVX512F::vsDiv(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsDiv(a, s, out, n);
}

void QVRAVX512F::vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const
{
    reference().vSignSplit(a, pos, neg, n, negate);
}

void QVRAVX512F::vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const
{
    reference().vSignSplit(a, pos, neg, n, negate);
}

void QVRAVX512F::vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const
{
    reference().vSortIndex(values, indices, n, ascending);
}

void QVRAVX512F::vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const
{
    reference().vSortIndex(values, indices, n, ascending);
}

void QVRAVX512F::vSub(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vSub(a, b, out, n);
}

void QVRAVX512F::vSub(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vSub(a, b, out, n);
}

void QVRAVX512F::vsAdd(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVX512F::vsAdd(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVX512F::vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVX512F::vsMul(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVX512F::vsMul(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVX512F::vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVX512F::vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const
{
    reference().vsMulAdd(a, s, b, out, n);
}

void QVRAVX512F::vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const
{
    reference().vsMulAdd(a, s, b, out, n);
}

void QVRAVX512F::vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const
{
    reference().vsMulsAdd(a, s1, s2, out, n);
}

void QVRAVX512F::vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const
{
    reference().vsMulsAdd(a, s1, s2, out, n);
}

void QVRAVX512F::vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const
{
    reference().vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVRAVX512F::vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const
{
    reference().vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVRAVX512F::vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vSubMul(a, b, c, out, n);
}

void QVRAVX512F::vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vSubMul(a, b, c, out, n);
}

void QVRAVX512F::vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const
{
    reference().vSubsMul(a, b, s, out, n);
}

void QVRAVX512F::vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const
{
    reference().vSubsMul(a, b, s, out, n);
}

void QVRAVX512F::vSq(float* a, uint32_t n) const
{
    reference().vSq(a, n);
}

void QVRAVX512F::vSq(double* a, uint32_t n) const
{
    reference().vSq(a, n);
}

void QVRAVX512F::vSq(const float* a, float* out, uint32_t n) const
{
    reference().vSq(a, out, n);
}

void QVRAVX512F::vSq(const double* a, double* out, uint32_t n) const
{
    reference().vSq(a, out, n);
}

void QVRAVX512F::vSwap(float* a, float* b, uint32_t n) const
{
    reference().vSwap(a, b, n);
}

void QVRAVX512F::vSwap(double* a, double* b, uint32_t n) const
{
    reference().vSwap(a, b, n);
}

void QVRAVX512F::vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    reference().vTabi(a, scale, offset, table, m, out, n);
}

void QVRAVX512F::vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    reference().vTabi(a, scale, offset, table, m, out, n);
}

void QVRAVX512F::vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    reference().vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVRAVX512F::vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    reference().vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVRAVX512F::vThreshold(const float* a, float t, float* out, uint32_t n) const
{
    reference().vThreshold(a, t, out, n);
}

void QVRAVX512F::vThreshold(const double* a, double t, double* out, uint32_t n) const
{
    reference().vThreshold(a, t, out, n);
}

void QVRAVX512F::vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const
{
    reference().vThreshSignedConst(a, t, c, out, n);
}

void QVRAVX512F::vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const
{
    reference().vThreshSignedConst(a, t, c, out, n);
}

void QVRAVX512F::vSignedThreshold(const float* a, float t, float* out, uint32_t n) const
{
    reference().vSignedThreshold(a, t, out, n);
}

void QVRAVX512F::vSignedThreshold(const double* a, double t, double* out, uint32_t n) const
{
    reference().vSignedThreshold(a, t, out, n);
}

void QVRAVX512F::vTri(const float* a, float peak, float rate, float* out, uint32_t n) const
{
    reference().vTri(a, peak, rate, out, n);
}

void QVRAVX512F::vTri(const double* a, double peak, double rate, double* out, uint32_t n) const
{
    reference().vTri(a, peak, rate, out, n);
}

void QVRAVX512F::vTriNorm(const float* a, float* out, uint32_t n) const
{
    reference().vTriNorm(a, out, n);
}

void QVRAVX512F::vTriNorm(const double* a, double* out, uint32_t n) const
{
    reference().vTriNorm(a, out, n);
}

void QVRAVX512F::zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const
{
    reference().zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVRAVX512F::zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const
{
    reference().zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVRAVX512F::zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVX512F::zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVX512F::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVX512F::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVX512F::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const
{
    reference().zvMul(a, b, n);
}

void QVRAVX512F::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const
{
    reference().zvMul(a, b, n);
}

void QVRAVX512F::zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const
{
    reference().zvMulAdd(a, b, c, n);
}

void QVRAVX512F::zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const
{
    reference().zvMulAdd(a, b, c, n);
}

void QVRAVX512F::zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const
{
    reference().zvMulAdd(ar, ai, br, bi, cr, ci, n);
}

void QVRAVX512F::zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const
{
    reference().zvMulAdd(ar, ai, br, bi, cr, ci, n);
}

void QVRAVX512F::zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const
{
    reference().zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

void QVRAVX512F::zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const
{
    reference().zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}
