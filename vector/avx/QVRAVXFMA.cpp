// Stand-in AVX with FMA3 back-end: its own constants and control-register operations, kernels
// forwarded to the SSE4.1 reference (see QVRAVXFMA.h). Compiled with the AVX with FMA3 flags; everything
// this file defines besides the class's members is in namespace avxfma with internal linkage.

#include "vector/avx/QVRAVXFMA.h"

#include <cstdint>
#include <xmmintrin.h>

#include "vector/QVRSSE41.h"

namespace avxfma
{
namespace
{
const QVRSSE41& reference()
{
    static const QVRSSE41 object;
    return object;
}
} // namespace
} // namespace avxfma

using avxfma::reference;

void QVRAVXFMA::vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const
{
    reference().vBiquadProcess(x, n, coeff, delays, sections);
}

void QVRAVXFMA::vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const
{
    reference().vBiquadProcess(x, n, coeff, delays, sections);
}

uint32_t QVRAVXFMA::getAlignment() const
{
    return 32;
}

bool QVRAVXFMA::getIsAligned(const float* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0x1fu) == 0;
}

bool QVRAVXFMA::getIsAligned(const double* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0x1fu) == 0;
}

uint32_t QVRAVXFMA::getNumParallel(const float* p) const
{
    (void) p;
    return 8;
}

uint32_t QVRAVXFMA::getNumParallel(const double* p) const
{
    (void) p;
    return 4;
}

void QVRAVXFMA::mean(const float* a, float* out, uint32_t n) const
{
    reference().mean(a, out, n);
}

void QVRAVXFMA::mean(const double* a, double* out, uint32_t n) const
{
    reference().mean(a, out, n);
}

void QVRAVXFMA::meanSq(const float* a, float* out, uint32_t n) const
{
    reference().meanSq(a, out, n);
}

void QVRAVXFMA::meanSq(const double* a, double* out, uint32_t n) const
{
    reference().meanSq(a, out, n);
}

void QVRAVXFMA::sumSq(const float* a, float* out, uint32_t n) const
{
    reference().sumSq(a, out, n);
}

void QVRAVXFMA::sumSq(const double* a, double* out, uint32_t n) const
{
    reference().sumSq(a, out, n);
}

void QVRAVXFMA::svDiv(float s, const float* a, float* out, uint32_t n) const
{
    reference().svDiv(s, a, out, n);
}

void QVRAVXFMA::svDiv(double s, const double* a, double* out, uint32_t n) const
{
    reference().svDiv(s, a, out, n);
}

void QVRAVXFMA::vAbs(const float* a, float* out, uint32_t n) const
{
    reference().vAbs(a, out, n);
}

void QVRAVXFMA::vAbs(const double* a, double* out, uint32_t n) const
{
    reference().vAbs(a, out, n);
}

void QVRAVXFMA::vAdd(const float* a, float* b, uint32_t n) const
{
    reference().vAdd(a, b, n);
}

void QVRAVXFMA::vAdd(const double* a, double* b, uint32_t n) const
{
    reference().vAdd(a, b, n);
}

void QVRAVXFMA::vAdd(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vAdd(a, b, out, n);
}

void QVRAVXFMA::vAdd(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vAdd(a, b, out, n);
}

void QVRAVXFMA::vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vAddMul(a, b, c, out, n);
}

void QVRAVXFMA::vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vAddMul(a, b, c, out, n);
}

void QVRAVXFMA::vComplexToReal(const float* z, float* re, float* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVXFMA::vComplexToReal(const double* z, double* re, double* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVXFMA::vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVXFMA::vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const
{
    reference().vComplexToReal(z, re, im, n);
}

void QVRAVXFMA::vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    reference().vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVRAVXFMA::vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    reference().vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVRAVXFMA::vCopySign(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vCopySign(a, b, out, n);
}

void QVRAVXFMA::vCopySign(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vCopySign(a, b, out, n);
}

void QVRAVXFMA::vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const
{
    reference().vCrossfade(a, b, g, out, n);
}

void QVRAVXFMA::vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const
{
    reference().vCrossfade(a, b, g, out, n);
}

void QVRAVXFMA::vDiv(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vDiv(a, b, out, n);
}

void QVRAVXFMA::vDiv(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vDiv(a, b, out, n);
}

void QVRAVXFMA::dotProduct(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().dotProduct(a, b, out, n);
}

void QVRAVXFMA::dotProduct(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().dotProduct(a, b, out, n);
}

void QVRAVXFMA::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const
{
    reference().dotProduct2(a, b, c, out1, out2, n);
}

void QVRAVXFMA::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const
{
    reference().dotProduct2(a, b, c, out1, out2, n);
}

int64_t QVRAVXFMA::getDAZFTZMask() const
{
    return 0x8040;
}

int64_t QVRAVXFMA::getCSR() const
{
    return static_cast<std::int64_t>(_mm_getcsr());
}

void QVRAVXFMA::setCSR(int64_t v) const
{
    _mm_setcsr(static_cast<unsigned>(v));
}

void QVRAVXFMA::setDAZFTZ(bool on) const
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

void QVRAVXFMA::vClip(const float* a, float lo, float hi, float* out, uint32_t n) const
{
    reference().vClip(a, lo, hi, out, n);
}

void QVRAVXFMA::vClip(const double* a, double lo, double hi, double* out, uint32_t n) const
{
    reference().vClip(a, lo, hi, out, n);
}

void QVRAVXFMA::vClr(float* out, uint32_t n) const
{
    reference().vClr(out, n);
}

void QVRAVXFMA::vClr(double* out, uint32_t n) const
{
    reference().vClr(out, n);
}

void QVRAVXFMA::vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const
{
    reference().vDownsample(x, step, taps, m, out, n);
}

void QVRAVXFMA::vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const
{
    reference().vDownsample(x, step, taps, m, out, n);
}

void QVRAVXFMA::vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    reference().vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVXFMA::vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    reference().vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVRAVXFMA::vFill(float* out, float v, uint32_t n) const
{
    reference().vFill(out, v, n);
}

void QVRAVXFMA::vFill(double* out, double v, uint32_t n) const
{
    reference().vFill(out, v, n);
}

void QVRAVXFMA::vFloor(const float* a, float* out, uint32_t n) const
{
    reference().vFloor(a, out, n);
}

void QVRAVXFMA::vFloor(const double* a, double* out, uint32_t n) const
{
    reference().vFloor(a, out, n);
}

void QVRAVXFMA::vFrac(const float* a, float* out, uint32_t n) const
{
    reference().vFrac(a, out, n);
}

void QVRAVXFMA::vFrac(const double* a, double* out, uint32_t n) const
{
    reference().vFrac(a, out, n);
}

void QVRAVXFMA::vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const
{
    reference().vInterpQuad(y, pos, out, n);
}

void QVRAVXFMA::vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const
{
    reference().vInterpQuad(y, pos, out, n);
}

void QVRAVXFMA::vMax(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMax(a, b, out, n);
}

void QVRAVXFMA::vMax(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMax(a, b, out, n);
}

void QVRAVXFMA::vMaxMag(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMaxMag(a, b, out, n);
}

void QVRAVXFMA::vMaxMag(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMaxMag(a, b, out, n);
}

void QVRAVXFMA::vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const
{
    reference().vMidSide(a, b, out1, out2, n, halve);
}

void QVRAVXFMA::vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const
{
    reference().vMidSide(a, b, out1, out2, n, halve);
}

void QVRAVXFMA::vMul(const float* a, float* b, uint32_t n) const
{
    reference().vMul(a, b, n);
}

void QVRAVXFMA::vMul(const double* a, double* b, uint32_t n) const
{
    reference().vMul(a, b, n);
}

void QVRAVXFMA::vMul(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVXFMA::vMul(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVXFMA::vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVXFMA::vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const
{
    reference().vMul(a, b, out, n);
}

void QVRAVXFMA::vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulAdd(a, b, c, out, n);
}

void QVRAVXFMA::vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulAdd(a, b, c, out, n);
}

void QVRAVXFMA::vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulMul(a, b, c, out, n);
}

void QVRAVXFMA::vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulMul(a, b, c, out, n);
}

void QVRAVXFMA::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    reference().vMulMulAdd(a, b, c, d, out, n);
}

void QVRAVXFMA::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    reference().vMulMulAdd(a, b, c, d, out, n);
}

void QVRAVXFMA::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    reference().vMulMulSub(a, b, c, d, out, n);
}

void QVRAVXFMA::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    reference().vMulMulSub(a, b, c, d, out, n);
}

void QVRAVXFMA::vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vMulSub(a, b, c, out, n);
}

void QVRAVXFMA::vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vMulSub(a, b, c, out, n);
}

void QVRAVXFMA::vNeg(const float* a, float* out, uint32_t n) const
{
    reference().vNeg(a, out, n);
}

void QVRAVXFMA::vNeg(const double* a, double* out, uint32_t n) const
{
    reference().vNeg(a, out, n);
}

void QVRAVXFMA::vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const
{
    reference().vPoly(x, coeff, m, out, n);
}

void QVRAVXFMA::vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const
{
    reference().vPoly(x, coeff, m, out, n);
}

void QVRAVXFMA::vRec(const float* a, float* out, uint32_t n) const
{
    reference().vRec(a, out, n);
}

void QVRAVXFMA::vRec(const double* a, double* out, uint32_t n) const
{
    reference().vRec(a, out, n);
}

void QVRAVXFMA::vsDiv(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsDiv(a, s, out, n);
}

void QVRAVXFMA::vsDiv(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsDiv(a, s, out, n);
}

void QVRAVXFMA::vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const
{
    reference().vSignSplit(a, pos, neg, n, negate);
}

void QVRAVXFMA::vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const
{
    reference().vSignSplit(a, pos, neg, n, negate);
}

void QVRAVXFMA::vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const
{
    reference().vSortIndex(values, indices, n, ascending);
}

void QVRAVXFMA::vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const
{
    reference().vSortIndex(values, indices, n, ascending);
}

void QVRAVXFMA::vSub(const float* a, const float* b, float* out, uint32_t n) const
{
    reference().vSub(a, b, out, n);
}

void QVRAVXFMA::vSub(const double* a, const double* b, double* out, uint32_t n) const
{
    reference().vSub(a, b, out, n);
}

void QVRAVXFMA::vsAdd(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVXFMA::vsAdd(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVXFMA::vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    reference().vsAdd(a, s, out, n);
}

void QVRAVXFMA::vsMul(const float* a, float s, float* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVXFMA::vsMul(const double* a, double s, double* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVXFMA::vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    reference().vsMul(a, s, out, n);
}

void QVRAVXFMA::vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const
{
    reference().vsMulAdd(a, s, b, out, n);
}

void QVRAVXFMA::vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const
{
    reference().vsMulAdd(a, s, b, out, n);
}

void QVRAVXFMA::vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const
{
    reference().vsMulsAdd(a, s1, s2, out, n);
}

void QVRAVXFMA::vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const
{
    reference().vsMulsAdd(a, s1, s2, out, n);
}

void QVRAVXFMA::vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const
{
    reference().vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVRAVXFMA::vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const
{
    reference().vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVRAVXFMA::vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    reference().vSubMul(a, b, c, out, n);
}

void QVRAVXFMA::vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    reference().vSubMul(a, b, c, out, n);
}

void QVRAVXFMA::vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const
{
    reference().vSubsMul(a, b, s, out, n);
}

void QVRAVXFMA::vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const
{
    reference().vSubsMul(a, b, s, out, n);
}

void QVRAVXFMA::vSq(float* a, uint32_t n) const
{
    reference().vSq(a, n);
}

void QVRAVXFMA::vSq(double* a, uint32_t n) const
{
    reference().vSq(a, n);
}

void QVRAVXFMA::vSq(const float* a, float* out, uint32_t n) const
{
    reference().vSq(a, out, n);
}

void QVRAVXFMA::vSq(const double* a, double* out, uint32_t n) const
{
    reference().vSq(a, out, n);
}

void QVRAVXFMA::vSwap(float* a, float* b, uint32_t n) const
{
    reference().vSwap(a, b, n);
}

void QVRAVXFMA::vSwap(double* a, double* b, uint32_t n) const
{
    reference().vSwap(a, b, n);
}

void QVRAVXFMA::vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    reference().vTabi(a, scale, offset, table, m, out, n);
}

void QVRAVXFMA::vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    reference().vTabi(a, scale, offset, table, m, out, n);
}

void QVRAVXFMA::vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    reference().vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVRAVXFMA::vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    reference().vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVRAVXFMA::vThreshold(const float* a, float t, float* out, uint32_t n) const
{
    reference().vThreshold(a, t, out, n);
}

void QVRAVXFMA::vThreshold(const double* a, double t, double* out, uint32_t n) const
{
    reference().vThreshold(a, t, out, n);
}

void QVRAVXFMA::vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const
{
    reference().vThreshSignedConst(a, t, c, out, n);
}

void QVRAVXFMA::vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const
{
    reference().vThreshSignedConst(a, t, c, out, n);
}

void QVRAVXFMA::vSignedThreshold(const float* a, float t, float* out, uint32_t n) const
{
    reference().vSignedThreshold(a, t, out, n);
}

void QVRAVXFMA::vSignedThreshold(const double* a, double t, double* out, uint32_t n) const
{
    reference().vSignedThreshold(a, t, out, n);
}

void QVRAVXFMA::vTri(const float* a, float peak, float rate, float* out, uint32_t n) const
{
    reference().vTri(a, peak, rate, out, n);
}

void QVRAVXFMA::vTri(const double* a, double peak, double rate, double* out, uint32_t n) const
{
    reference().vTri(a, peak, rate, out, n);
}

void QVRAVXFMA::vTriNorm(const float* a, float* out, uint32_t n) const
{
    reference().vTriNorm(a, out, n);
}

void QVRAVXFMA::vTriNorm(const double* a, double* out, uint32_t n) const
{
    reference().vTriNorm(a, out, n);
}

void QVRAVXFMA::zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const
{
    reference().zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVRAVXFMA::zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const
{
    reference().zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVRAVXFMA::zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVXFMA::zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVXFMA::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVXFMA::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const
{
    reference().zvMul(a, b, out, n);
}

void QVRAVXFMA::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const
{
    reference().zvMul(a, b, n);
}

void QVRAVXFMA::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const
{
    reference().zvMul(a, b, n);
}

void QVRAVXFMA::zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const
{
    reference().zvMulAdd(a, b, c, n);
}

void QVRAVXFMA::zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const
{
    reference().zvMulAdd(a, b, c, n);
}

void QVRAVXFMA::zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const
{
    reference().zvMulAdd(ar, ai, br, bi, cr, ci, n);
}

void QVRAVXFMA::zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const
{
    reference().zvMulAdd(ar, ai, br, bi, cr, ci, n);
}

void QVRAVXFMA::zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const
{
    reference().zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

void QVRAVXFMA::zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const
{
    reference().zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}
