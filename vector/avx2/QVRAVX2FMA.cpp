// Stand-in AVX2 with FMA3 back-end: its own constants and control-register operations, kernels
// forwarded to the SSE4.1 reference (see QVRAVX2FMA.h). Compiled with the AVX2 with FMA3 flags; everything
// this file defines besides the class's members is in namespace avx2fma with internal linkage.

#include "vector/avx2/QVRAVX2FMA.h"

#include <cstdint>
#include <xmmintrin.h>

#include "vector/QVRSSE41.h"

namespace avx2fma
{
namespace
{
const QVRSSE41& reference()
{
    static const QVRSSE41 object;
    return object;
}
} // namespace
} // namespace avx2fma

using avx2fma::reference;

void QVRAVX2FMA::vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const
{
    reference().vBiquadProcess(x, n, coeff, delays, sections);
}

void QVRAVX2FMA::vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const
{
    reference().vBiquadProcess(x, n, coeff, delays, sections);
}

uint32_t QVRAVX2FMA::getAlignment() const
{
    return 32;
}

bool QVRAVX2FMA::getIsAligned(const float* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0x1fu) == 0;
}

bool QVRAVX2FMA::getIsAligned(const double* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0x1fu) == 0;
}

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
    reference().mean(a, out, n);
}

void QVRAVX2FMA::mean(const double* a, double* out, uint32_t n) const
{
    reference().mean(a, out, n);
}

void QVRAVX2FMA::meanSq(const float* a, float* out, uint32_t n) const
{
    reference().meanSq(a, out, n);
}

void QVRAVX2FMA::meanSq(const double* a, double* out, uint32_t n) const
{
    reference().meanSq(a, out, n);
}

void QVRAVX2FMA::sumSq(const float* a, float* out, uint32_t n) const
{
    reference().sumSq(a, out, n);
}

void QVRAVX2FMA::sumSq(const double* a, double* out, uint32_t n) const
{
    reference().sumSq(a, out, n);
}

void QVRAVX2FMA::svDiv(float s, const float* a, float* out, uint32_t n) const
{
    reference().svDiv(s, a, out, n);
}

void QVRAVX2FMA::svDiv(double s, const double* a, double* out, uint32_t n) const
{
    reference().svDiv(s, a, out, n);
}

void QVRAVX2FMA::vAbs(const float* a, float* out, uint32_t n) const
{
    reference().vAbs(a, out, n);
}

void QVRAVX2FMA::vAbs(const double* a, double* out, uint32_t n) const
{
    reference().vAbs(a, out, n);
}

void QVRAVX2FMA::vAdd(const float* a, float* b, uint32_t n) const
{
    reference().vAdd(a, b, n);
}

void QVRAVX2FMA::vAdd(const double* a, double* b, uint32_t n) const
{
    reference().vAdd(a, b, n);
}

void QVRAVX2FMA::vAdd(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vAdd(a, b, out, n);
}

void QVRAVX2FMA::vAdd(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vAdd(a, b, out, n);
}

void QVRAVX2FMA::vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vAddMul(a, b, c, out, n);
}

void QVRAVX2FMA::vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vAddMul(a, b, c, out, n);
}

void QVRAVX2FMA::vComplexToReal(const float* z, float* re, float* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVX2FMA::vComplexToReal(const double* z, double* re, double* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVX2FMA::vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVX2FMA::vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVX2FMA::vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    reference().vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVRAVX2FMA::vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    reference().vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVRAVX2FMA::vCopySign(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vCopySign(a, b, out, n);
}

void QVRAVX2FMA::vCopySign(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vCopySign(a, b, out, n);
}

void QVRAVX2FMA::vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const
{
    reference().vCrossfade(a, b, g, out, n);
}

void QVRAVX2FMA::vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const
{
    reference().vCrossfade(a, b, g, out, n);
}

void QVRAVX2FMA::vDiv(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vDiv(a, b, out, n);
}

void QVRAVX2FMA::vDiv(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vDiv(a, b, out, n);
}

void QVRAVX2FMA::dotProduct(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().dotProduct(a, b, out, n);
}

void QVRAVX2FMA::dotProduct(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().dotProduct(a, b, out, n);
}

void QVRAVX2FMA::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const
{
    reference().dotProduct2(a, b, c, out1, out2, n);
}

void QVRAVX2FMA::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const
{
    reference().dotProduct2(a, b, c, out1, out2, n);
}

int64_t QVRAVX2FMA::getDAZFTZMask() const
{
    return 0x8040;
}

int64_t QVRAVX2FMA::getCSR() const
{
    return static_cast<std::int64_t>(_mm_getcsr());
}

void QVRAVX2FMA::setCSR(int64_t v) const
{
    _mm_setcsr(static_cast<unsigned>(v));
}

void QVRAVX2FMA::setDAZFTZ(bool on) const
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

void QVRAVX2FMA::vClip(const float* a, float lo, float hi, float* out, uint32_t n) const
{
    reference().vClip(a, lo, hi, out, n);
}

void QVRAVX2FMA::vClip(const double* a, double lo, double hi, double* out, uint32_t n) const
{
    reference().vClip(a, lo, hi, out, n);
}

void QVRAVX2FMA::vClr(float* out, uint32_t n) const
{
    reference().vClr(out, n);
}

void QVRAVX2FMA::vClr(double* out, uint32_t n) const
{
    reference().vClr(out, n);
}

void QVRAVX2FMA::vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const
{
    reference().vDownsample(x, step, taps, m, out, n);
}

void QVRAVX2FMA::vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const
{
    reference().vDownsample(x, step, taps, m, out, n);
}

void QVRAVX2FMA::vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    reference().vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVX2FMA::vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    reference().vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVX2FMA::vFill(float* out, float v, uint32_t n) const
{
    reference().vFill(out, v, n);
}

void QVRAVX2FMA::vFill(double* out, double v, uint32_t n) const
{
    reference().vFill(out, v, n);
}

void QVRAVX2FMA::vFloor(const float* a, float* out, uint32_t n) const
{
    reference().vFloor(a, out, n);
}

void QVRAVX2FMA::vFloor(const double* a, double* out, uint32_t n) const
{
    reference().vFloor(a, out, n);
}

void QVRAVX2FMA::vFrac(const float* a, float* out, uint32_t n) const
{
    reference().vFrac(a, out, n);
}

void QVRAVX2FMA::vFrac(const double* a, double* out, uint32_t n) const
{
    reference().vFrac(a, out, n);
}

void QVRAVX2FMA::vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const
{
    reference().vInterpQuad(y, pos, out, n);
}

void QVRAVX2FMA::vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const
{
    reference().vInterpQuad(y, pos, out, n);
}

void QVRAVX2FMA::vMax(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMax(a, b, out, n);
}

void QVRAVX2FMA::vMax(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMax(a, b, out, n);
}

void QVRAVX2FMA::vMaxMag(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMaxMag(a, b, out, n);
}

void QVRAVX2FMA::vMaxMag(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMaxMag(a, b, out, n);
}

void QVRAVX2FMA::vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const
{
    reference().vMidSide(a, b, out1, out2, n, halve);
}

void QVRAVX2FMA::vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const
{
    reference().vMidSide(a, b, out1, out2, n, halve);
}

void QVRAVX2FMA::vMul(const float* a, float* b, uint32_t n) const
{
    reference().vMul(a, b, n);
}

void QVRAVX2FMA::vMul(const double* a, double* b, uint32_t n) const
{
    reference().vMul(a, b, n);
}

void QVRAVX2FMA::vMul(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVX2FMA::vMul(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVX2FMA::vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVX2FMA::vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVX2FMA::vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulAdd(a, b, c, out, n);
}

void QVRAVX2FMA::vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulAdd(a, b, c, out, n);
}

void QVRAVX2FMA::vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulMul(a, b, c, out, n);
}

void QVRAVX2FMA::vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulMul(a, b, c, out, n);
}

void QVRAVX2FMA::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    reference().vMulMulAdd(a, b, c, d, out, n);
}

void QVRAVX2FMA::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    reference().vMulMulAdd(a, b, c, d, out, n);
}

void QVRAVX2FMA::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    reference().vMulMulSub(a, b, c, d, out, n);
}

void QVRAVX2FMA::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    reference().vMulMulSub(a, b, c, d, out, n);
}

void QVRAVX2FMA::vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulSub(a, b, c, out, n);
}

void QVRAVX2FMA::vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulSub(a, b, c, out, n);
}

void QVRAVX2FMA::vNeg(const float* a, float* out, uint32_t n) const
{
    reference().vNeg(a, out, n);
}

void QVRAVX2FMA::vNeg(const double* a, double* out, uint32_t n) const
{
    reference().vNeg(a, out, n);
}

void QVRAVX2FMA::vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const
{
    reference().vPoly(x, coeff, m, out, n);
}

void QVRAVX2FMA::vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const
{
    reference().vPoly(x, coeff, m, out, n);
}

void QVRAVX2FMA::vRec(const float* a, float* out, uint32_t n) const
{
    reference().vRec(a, out, n);
}

void QVRAVX2FMA::vRec(const double* a, double* out, uint32_t n) const
{
    reference().vRec(a, out, n);
}

void QVRAVX2FMA::vsDiv(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsDiv(a, s, out, n);
}

void QVRAVX2FMA::vsDiv(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsDiv(a, s, out, n);
}

void QVRAVX2FMA::vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const
{
    reference().vSignSplit(a, pos, neg, n, negate);
}

void QVRAVX2FMA::vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const
{
    reference().vSignSplit(a, pos, neg, n, negate);
}

void QVRAVX2FMA::vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const
{
    reference().vSortIndex(values, indices, n, ascending);
}

void QVRAVX2FMA::vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const
{
    reference().vSortIndex(values, indices, n, ascending);
}

void QVRAVX2FMA::vSub(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vSub(a, b, out, n);
}

void QVRAVX2FMA::vSub(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vSub(a, b, out, n);
}

void QVRAVX2FMA::vsAdd(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVX2FMA::vsAdd(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVX2FMA::vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVX2FMA::vsMul(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVX2FMA::vsMul(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVX2FMA::vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVX2FMA::vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const
{
    reference().vsMulAdd(a, s, b, out, n);
}

void QVRAVX2FMA::vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const
{
    reference().vsMulAdd(a, s, b, out, n);
}

void QVRAVX2FMA::vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const
{
    reference().vsMulsAdd(a, s1, s2, out, n);
}

void QVRAVX2FMA::vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const
{
    reference().vsMulsAdd(a, s1, s2, out, n);
}

void QVRAVX2FMA::vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const
{
    reference().vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVRAVX2FMA::vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const
{
    reference().vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVRAVX2FMA::vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vSubMul(a, b, c, out, n);
}

void QVRAVX2FMA::vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vSubMul(a, b, c, out, n);
}

void QVRAVX2FMA::vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const
{
    reference().vSubsMul(a, b, s, out, n);
}

void QVRAVX2FMA::vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const
{
    reference().vSubsMul(a, b, s, out, n);
}

void QVRAVX2FMA::vSq(float* a, uint32_t n) const
{
    reference().vSq(a, n);
}

void QVRAVX2FMA::vSq(double* a, uint32_t n) const
{
    reference().vSq(a, n);
}

void QVRAVX2FMA::vSq(const float* a, float* out, uint32_t n) const
{
    reference().vSq(a, out, n);
}

void QVRAVX2FMA::vSq(const double* a, double* out, uint32_t n) const
{
    reference().vSq(a, out, n);
}

void QVRAVX2FMA::vSwap(float* a, float* b, uint32_t n) const
{
    reference().vSwap(a, b, n);
}

void QVRAVX2FMA::vSwap(double* a, double* b, uint32_t n) const
{
    reference().vSwap(a, b, n);
}

void QVRAVX2FMA::vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    reference().vTabi(a, scale, offset, table, m, out, n);
}

void QVRAVX2FMA::vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    reference().vTabi(a, scale, offset, table, m, out, n);
}

void QVRAVX2FMA::vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    reference().vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVRAVX2FMA::vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    reference().vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVRAVX2FMA::vThreshold(const float* a, float t, float* out, uint32_t n) const
{
    reference().vThreshold(a, t, out, n);
}

void QVRAVX2FMA::vThreshold(const double* a, double t, double* out, uint32_t n) const
{
    reference().vThreshold(a, t, out, n);
}

void QVRAVX2FMA::vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const
{
    reference().vThreshSignedConst(a, t, c, out, n);
}

void QVRAVX2FMA::vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const
{
    reference().vThreshSignedConst(a, t, c, out, n);
}

void QVRAVX2FMA::vSignedThreshold(const float* a, float t, float* out, uint32_t n) const
{
    reference().vSignedThreshold(a, t, out, n);
}

void QVRAVX2FMA::vSignedThreshold(const double* a, double t, double* out, uint32_t n) const
{
    reference().vSignedThreshold(a, t, out, n);
}

void QVRAVX2FMA::vTri(const float* a, float peak, float rate, float* out, uint32_t n) const
{
    reference().vTri(a, peak, rate, out, n);
}

void QVRAVX2FMA::vTri(const double* a, double peak, double rate, double* out, uint32_t n) const
{
    reference().vTri(a, peak, rate, out, n);
}

void QVRAVX2FMA::vTriNorm(const float* a, float* out, uint32_t n) const
{
    reference().vTriNorm(a, out, n);
}

void QVRAVX2FMA::vTriNorm(const double* a, double* out, uint32_t n) const
{
    reference().vTriNorm(a, out, n);
}

void QVRAVX2FMA::zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const
{
    reference().zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVRAVX2FMA::zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const
{
    reference().zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVRAVX2FMA::zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVX2FMA::zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVX2FMA::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVX2FMA::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVX2FMA::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const
{
    reference().zvMul(a, b, n);
}

void QVRAVX2FMA::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const
{
    reference().zvMul(a, b, n);
}

void QVRAVX2FMA::zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const
{
    reference().zvMulAdd(a, b, c, n);
}

void QVRAVX2FMA::zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const
{
    reference().zvMulAdd(a, b, c, n);
}

void QVRAVX2FMA::zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const
{
    reference().zvMulAdd(ar, ai, br, bi, cr, ci, n);
}

void QVRAVX2FMA::zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const
{
    reference().zvMulAdd(ar, ai, br, bi, cr, ci, n);
}

void QVRAVX2FMA::zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const
{
    reference().zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

void QVRAVX2FMA::zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const
{
    reference().zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}
