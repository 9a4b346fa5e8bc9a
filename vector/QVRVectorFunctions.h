#pragma once
// The free vector functions: the vector library's public surface for all signal processing.
// Each is overloaded by element type (float and double, and the integer types named below) and
// follows one convention: inputs first, then outputs, then the unsigned 32-bit element count
// (below 2^31); a mode, type or flag after the count. Scalars are passed by value where they enter
// the formula. An output may be the very array of an input wherever the underlying operation
// allows it; arrays overlapping at an offset are not supported (only vQVR_vMove allows that).
//
// Three kinds of function:
//  - forwarders to one operation of the active back-end (vQVR_activeSIMD), defined inline here;
//  - forwarders to one function of our Accelerate stand-in (vDSP, vForce, BLAS copy), or to a
//    system memory routine;
//  - compound functions of a few vector steps (predicates, extremes with a location, running
//    sums and maxima, wrapping and folding, packed-spectrum multiply-accumulate, circular shift,
//    interpolation, level and logarithm conversions, periodic shapes, windows, polar conversion,
//    filter responses and range mappings).
//
// Threads: no function keeps state, allocates, locks or waits: all are safe on the audio thread
// and may run on any thread at once, given arrays not shared between concurrent calls. The
// exceptions are the two throwing paths (vQVR_vCircShift on one array, vQVR_vInterp with an
// unknown type), whose exception allocates.

#include <cstdint>

#include "vector/QVRDispatch.h"
#include "vector/QVRSIMD.h"
#include "vector/QVRVectorTypes.h"

//==============================================================================
// Enumerations: every nonzero value behaves like 1.

/** vQVR_vMidSide: to mid/side halves the sum and difference; to left/right does not. */
enum vQVR_vMidSide_Mode
{
    vQVR_vMidSide_ToMidSide = 0,
    vQVR_vMidSide_ToLeftRight = 1
};

/** vQVR_vSortIndex: order of the indices by value. */
enum vQVR_vSortIndex_Type
{
    vQVR_vSortIndex_Ascending = 0,
    vQVR_vSortIndex_Descending = 1
};

/** Conversions from floating point to integers. */
enum vQVR_RoundingMode
{
    vQVR_RoundTowardZero = 0,
    vQVR_RoundToNearest = 1
};

/** vQVR_maxIndex and vQVR_maxMagIndex: report the first or the last occurrence of the extreme. */
enum vQVR_Index_Location
{
    vQVR_Index_First = 0,
    vQVR_Index_Last = 1
};

/** vQVR_vHann: unity mean (the window doubled) or unity peak (the plain window). */
enum vQVR_vHann_Type
{
    vQVR_vHann_UnityMean = 0,
    vQVR_vHann_UnityPeak = 1
};

//==============================================================================
// Forwarders to the active back-end. Arguments pass unchanged, in the same order.

inline void vQVR_vBiquadProcess(float* inout, uint32_t n, const float* coefficients, float* delays, uint32_t sections)
{
    if (sections != 0)
        vQVR_activeSIMD->vBiquadProcess(inout, n, coefficients, delays, sections);
}
inline void vQVR_vBiquadProcess(double* inout, uint32_t n, const double* coefficients, double* delays, uint32_t sections)
{
    if (sections != 0)
        vQVR_activeSIMD->vBiquadProcess(inout, n, coefficients, delays, sections);
}

/** *result = mean of in[i]^2. */
inline void vQVR_meanSq(const float* in, float* result, uint32_t n) { vQVR_activeSIMD->meanSq(in, result, n); }
inline void vQVR_meanSq(const double* in, double* result, uint32_t n) { vQVR_activeSIMD->meanSq(in, result, n); }
/** *result = sum of in[i]^2. */
inline void vQVR_sumSq(const float* in, float* result, uint32_t n) { vQVR_activeSIMD->sumSq(in, result, n); }
inline void vQVR_sumSq(const double* in, double* result, uint32_t n) { vQVR_activeSIMD->sumSq(in, result, n); }
/** out = s / in. */
inline void vQVR_svDiv(float s, const float* in, float* out, uint32_t n) { vQVR_activeSIMD->svDiv(s, in, out, n); }
inline void vQVR_svDiv(double s, const double* in, double* out, uint32_t n) { vQVR_activeSIMD->svDiv(s, in, out, n); }

/** inout = inout + a (in place). */
inline void vQVR_vAdd(const float* a, float* inout, uint32_t n) { vQVR_activeSIMD->vAdd(a, inout, n); }
inline void vQVR_vAdd(const double* a, double* inout, uint32_t n) { vQVR_activeSIMD->vAdd(a, inout, n); }
/** out = a + b. */
inline void vQVR_vAdd(const float* a, const float* b, float* out, uint32_t n) { vQVR_activeSIMD->vAdd(a, b, out, n); }
inline void vQVR_vAdd(const double* a, const double* b, double* out, uint32_t n) { vQVR_activeSIMD->vAdd(a, b, out, n); }
/** out = (a + b) * c. */
inline void vQVR_vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) { vQVR_activeSIMD->vAddMul(a, b, c, out, n); }
inline void vQVR_vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) { vQVR_activeSIMD->vAddMul(a, b, c, out, n); }

/** Splits n interleaved pairs (a plain array of 2n values) into re and im. */
inline void vQVR_vComplexToReal(const float* in, float* re, float* im, uint32_t n) { vQVR_activeSIMD->vComplexToReal(in, re, im, n); }
inline void vQVR_vComplexToReal(const double* in, double* re, double* im, uint32_t n) { vQVR_activeSIMD->vComplexToReal(in, re, im, n); }
inline void vQVR_vComplexToReal(const QVRComplex<float>* in, float* re, float* im, uint32_t n) { vQVR_activeSIMD->vComplexToReal(in, re, im, n); }
inline void vQVR_vComplexToReal(const QVRComplex<double>* in, double* re, double* im, uint32_t n) { vQVR_activeSIMD->vComplexToReal(in, re, im, n); }
/** Splits into the record's real and imaginary arrays. */
inline void vQVR_vComplexToReal(const QVRComplex<float>* in, QVRSplitComplex<float>* out, uint32_t n) { vQVR_activeSIMD->vComplexToReal(in, out->realp, out->imagp, n); }
inline void vQVR_vComplexToReal(const QVRComplex<double>* in, QVRSplitComplex<double>* out, uint32_t n) { vQVR_activeSIMD->vComplexToReal(in, out->realp, out->imagp, n); }

/** out = a*g + b - b*g, with g an array of weights of a. */
inline void vQVR_vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) { vQVR_activeSIMD->vCrossfade(a, b, g, out, n); }
inline void vQVR_vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) { vQVR_activeSIMD->vCrossfade(a, b, g, out, n); }
/** *result = sum of a[i] * b[i]. */
inline void vQVR_dotProduct(const float* a, const float* b, float* result, uint32_t n) { vQVR_activeSIMD->dotProduct(a, b, result, n); }
inline void vQVR_dotProduct(const double* a, const double* b, double* result, uint32_t n) { vQVR_activeSIMD->dotProduct(a, b, result, n); }
/** *result1 = a . c and *result2 = b . c in one pass. */
inline void vQVR_dotProduct2(const float* a, const float* b, const float* c, float* result1, float* result2, uint32_t n) { vQVR_activeSIMD->dotProduct2(a, b, c, result1, result2, n); }
inline void vQVR_dotProduct2(const double* a, const double* b, const double* c, double* result1, double* result2, uint32_t n) { vQVR_activeSIMD->dotProduct2(a, b, c, result1, result2, n); }

/** out[i] = taps . in[i*step .. i*step + tapCount). */
inline void vQVR_vDownsample(const float* in, int step, const float* taps, uint32_t tapCount, float* out, uint32_t n) { vQVR_activeSIMD->vDownsample(in, step, taps, tapCount, out, n); }
inline void vQVR_vDownsample(const double* in, int step, const double* taps, uint32_t tapCount, double* out, uint32_t n) { vQVR_activeSIMD->vDownsample(in, step, taps, tapCount, out, n); }
/** out1[i] = Σ_j x1[i + j]·taps[j] and likewise for x2 (j < m, i < n), vectorised across the
    outputs: the fast form of vQVR_vDownsample2 with step 1 for long filters. */
inline void vQVR_vCorrelate2(const float* x1, const float* x2, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) { vQVR_activeSIMD->vCorrelate2(x1, x2, taps, m, out1, out2, n); }
inline void vQVR_vCorrelate2(const double* x1, const double* x2, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) { vQVR_activeSIMD->vCorrelate2(x1, x2, taps, m, out1, out2, n); }
/** vQVR_vBiquadProcess on two channels with one set of coefficients, their states apart. */
inline void vQVR_vBiquadProcess2(double* x1, double* x2, uint32_t n, const double* coeff, double* delays1, double* delays2, uint32_t sections) { vQVR_activeSIMD->vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections); }
inline void vQVR_vBiquadProcess2(float* x1, float* x2, uint32_t n, const float* coeff, float* delays1, float* delays2, uint32_t sections) { vQVR_activeSIMD->vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections); }
/** out[k] (+)= Σ_j taps[j]·x[k + j·stride] (j < m, k < n) in independent lanes laid out as rows
    of `stride`; flags from QVRSIMD::CorrelateRowsFlags (symmetric taps fold, accumulate). Fastest
    with stride equal to the active back-end's lanes (vQVR_activeSIMD->getNumParallel). */
inline void vQVR_vCorrelateRows(const float* x, uint32_t stride, const float* taps, uint32_t m, uint32_t flags, float* out, uint32_t n) { vQVR_activeSIMD->vCorrelateRows(x, stride, taps, m, flags, out, n); }
inline void vQVR_vCorrelateRows(const double* x, uint32_t stride, const double* taps, uint32_t m, uint32_t flags, double* out, uint32_t n) { vQVR_activeSIMD->vCorrelateRows(x, stride, taps, m, flags, out, n); }
/** vQVR_vDownsample on two inputs with the same taps. */
inline void vQVR_vDownsample2(const float* in1, const float* in2, int step, const float* taps, uint32_t tapCount, float* out1, float* out2, uint32_t n) { vQVR_activeSIMD->vDownsample2(in1, in2, step, taps, tapCount, out1, out2, n); }
inline void vQVR_vDownsample2(const double* in1, const double* in2, int step, const double* taps, uint32_t tapCount, double* out1, double* out2, uint32_t n) { vQVR_activeSIMD->vDownsample2(in1, in2, step, taps, tapCount, out1, out2, n); }

/** out[i] = value. */
inline void vQVR_vFill(float* out, float value, uint32_t n) { vQVR_activeSIMD->vFill(out, value, n); }
inline void vQVR_vFill(double* out, double value, uint32_t n) { vQVR_activeSIMD->vFill(out, value, n); }

/** Mode 0: out1 = (a+b)/2, out2 = (a-b)/2; any other mode: out1 = a+b, out2 = a-b. */
inline void vQVR_vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, vQVR_vMidSide_Mode mode) { vQVR_activeSIMD->vMidSide(a, b, out1, out2, n, mode == 0); }
inline void vQVR_vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, vQVR_vMidSide_Mode mode) { vQVR_activeSIMD->vMidSide(a, b, out1, out2, n, mode == 0); }

/** inout = inout * a (in place). */
inline void vQVR_vMul(const float* a, float* inout, uint32_t n) { vQVR_activeSIMD->vMul(a, inout, n); }
inline void vQVR_vMul(const double* a, double* inout, uint32_t n) { vQVR_activeSIMD->vMul(a, inout, n); }
/** out = a * b. */
inline void vQVR_vMul(const float* a, const float* b, float* out, uint32_t n) { vQVR_activeSIMD->vMul(a, b, out, n); }
inline void vQVR_vMul(const double* a, const double* b, double* out, uint32_t n) { vQVR_activeSIMD->vMul(a, b, out, n); }
/** Integers times floating-point factors, back to integers (the back-end's rule). */
inline void vQVR_vMul(const int* a, const float* b, int* out, uint32_t n) { vQVR_activeSIMD->vMul(a, b, out, n); }
inline void vQVR_vMul(const int* a, const double* b, int* out, uint32_t n) { vQVR_activeSIMD->vMul(a, b, out, n); }

/** out = a*b + c. */
inline void vQVR_vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) { vQVR_activeSIMD->vMulAdd(a, b, c, out, n); }
inline void vQVR_vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) { vQVR_activeSIMD->vMulAdd(a, b, c, out, n); }
/** out = a*b*c. */
inline void vQVR_vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) { vQVR_activeSIMD->vMulMul(a, b, c, out, n); }
inline void vQVR_vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) { vQVR_activeSIMD->vMulMul(a, b, c, out, n); }
/** out = a*b + c*d. */
inline void vQVR_vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) { vQVR_activeSIMD->vMulMulAdd(a, b, c, d, out, n); }
inline void vQVR_vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) { vQVR_activeSIMD->vMulMulAdd(a, b, c, d, out, n); }
/** out = a*b - c*d. */
inline void vQVR_vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) { vQVR_activeSIMD->vMulMulSub(a, b, c, d, out, n); }
inline void vQVR_vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) { vQVR_activeSIMD->vMulMulSub(a, b, c, d, out, n); }
/** out = a*b - c. */
inline void vQVR_vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) { vQVR_activeSIMD->vMulSub(a, b, c, out, n); }
inline void vQVR_vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) { vQVR_activeSIMD->vMulSub(a, b, c, out, n); }

/** out = the polynomial with coefficientCount coefficients evaluated at x. */
inline void vQVR_vPoly(const float* x, const float* coefficients, uint32_t coefficientCount, float* out, uint32_t n) { vQVR_activeSIMD->vPoly(x, coefficients, coefficientCount, out, n); }
inline void vQVR_vPoly(const double* x, const double* coefficients, uint32_t coefficientCount, double* out, uint32_t n) { vQVR_activeSIMD->vPoly(x, coefficients, coefficientCount, out, n); }
/** out = 1 / in. */
inline void vQVR_vRec(const float* in, float* out, uint32_t n) { vQVR_activeSIMD->vRec(in, out, n); }
inline void vQVR_vRec(const double* in, double* out, uint32_t n) { vQVR_activeSIMD->vRec(in, out, n); }
/** Splits in into its positive and negative parts (the flag negates the negative part). */
inline void vQVR_vSignSplit(const float* in, float* out1, float* out2, uint32_t n, bool flag) { vQVR_activeSIMD->vSignSplit(in, out1, out2, n, flag); }
inline void vQVR_vSignSplit(const double* in, double* out1, double* out2, uint32_t n, bool flag) { vQVR_activeSIMD->vSignSplit(in, out1, out2, n, flag); }
/** indices = the positions of in sorted ascending (type 0) or descending (any other type). */
inline void vQVR_vSortIndex(const float* in, int* indices, uint32_t n, vQVR_vSortIndex_Type type) { vQVR_activeSIMD->vSortIndex(in, indices, n, type == 0); }
inline void vQVR_vSortIndex(const double* in, int* indices, uint32_t n, vQVR_vSortIndex_Type type) { vQVR_activeSIMD->vSortIndex(in, indices, n, type == 0); }
/** out = a - b. */
inline void vQVR_vSub(const float* a, const float* b, float* out, uint32_t n) { vQVR_activeSIMD->vSub(a, b, out, n); }
inline void vQVR_vSub(const double* a, const double* b, double* out, uint32_t n) { vQVR_activeSIMD->vSub(a, b, out, n); }

/** out = in + s. */
inline void vQVR_vsAdd(const float* in, float s, float* out, uint32_t n) { vQVR_activeSIMD->vsAdd(in, s, out, n); }
inline void vQVR_vsAdd(const double* in, double s, double* out, uint32_t n) { vQVR_activeSIMD->vsAdd(in, s, out, n); }
inline void vQVR_vsAdd(const int* in, int s, int* out, uint32_t n) { vQVR_activeSIMD->vsAdd(in, s, out, n); }
/** out = in * s. */
inline void vQVR_vsMul(const float* in, float s, float* out, uint32_t n) { vQVR_activeSIMD->vsMul(in, s, out, n); }
inline void vQVR_vsMul(const double* in, double s, double* out, uint32_t n) { vQVR_activeSIMD->vsMul(in, s, out, n); }
inline void vQVR_vsMul(const int* in, int s, int* out, uint32_t n) { vQVR_activeSIMD->vsMul(in, s, out, n); }
/** out = a*s + b. */
inline void vQVR_vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) { vQVR_activeSIMD->vsMulAdd(a, s, b, out, n); }
inline void vQVR_vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) { vQVR_activeSIMD->vsMulAdd(a, s, b, out, n); }
/** out = a*s1 + b*s2. */
inline void vQVR_vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) { vQVR_activeSIMD->vsMulsMulAdd(a, s1, b, s2, out, n); }
inline void vQVR_vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) { vQVR_activeSIMD->vsMulsMulAdd(a, s1, b, s2, out, n); }
/** True for the element types that have vQVR_vsMulsMulAdd. */
template <typename T>
bool vQVR_vsMulsMulAdd();
template <>
inline bool vQVR_vsMulsMulAdd<float>() { return true; }
template <>
inline bool vQVR_vsMulsMulAdd<double>() { return true; }
/** out = (a - b) * c. */
inline void vQVR_vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) { vQVR_activeSIMD->vSubMul(a, b, c, out, n); }
inline void vQVR_vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) { vQVR_activeSIMD->vSubMul(a, b, c, out, n); }
/** out = (a - b) * s. */
inline void vQVR_vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) { vQVR_activeSIMD->vSubsMul(a, b, s, out, n); }
inline void vQVR_vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) { vQVR_activeSIMD->vSubsMul(a, b, s, out, n); }
/** inout = inout^2 (in place). */
inline void vQVR_vSq(float* inout, uint32_t n) { vQVR_activeSIMD->vSq(inout, n); }
inline void vQVR_vSq(double* inout, uint32_t n) { vQVR_activeSIMD->vSq(inout, n); }
/** out = in^2. */
inline void vQVR_vSq(const float* in, float* out, uint32_t n) { vQVR_activeSIMD->vSq(in, out, n); }
inline void vQVR_vSq(const double* in, double* out, uint32_t n) { vQVR_activeSIMD->vSq(in, out, n); }
/** Exchanges the elements of a and b. */
inline void vQVR_vSwap(float* a, float* b, uint32_t n) { vQVR_activeSIMD->vSwap(a, b, n); }
inline void vQVR_vSwap(double* a, double* b, uint32_t n) { vQVR_activeSIMD->vSwap(a, b, n); }

/** Table lookup at in*scale + offset with linear interpolation, held at the table's ends. */
void vQVR_vTabi(const float* in, float scale, float offset, const float* table, uint32_t tableLength, float* out, uint32_t n);
inline void vQVR_vTabi(const double* in, double scale, double offset, const double* table, uint32_t tableLength, double* out, uint32_t n) { vQVR_activeSIMD->vTabi(in, scale, offset, table, tableLength, out, n); }
/** out = +c where in >= t, else -c. */
void vQVR_vThreshSignedConst(const float* in, float threshold, float constant, float* out, uint32_t n);
inline void vQVR_vThreshSignedConst(const double* in, double threshold, double constant, double* out, uint32_t n) { vQVR_activeSIMD->vThreshSignedConst(in, threshold, constant, out, n); }
/** out = the sign of in with the magnitude max(|in|, threshold). */
inline void vQVR_vSignedThreshold(const float* in, float threshold, float* out, uint32_t n) { vQVR_activeSIMD->vSignedThreshold(in, threshold, out, n); }
inline void vQVR_vSignedThreshold(const double* in, double threshold, double* out, uint32_t n) { vQVR_activeSIMD->vSignedThreshold(in, threshold, out, n); }
/** Triangle wave of the phase in*s2 with peak s1 (the back-end's vTri). */
inline void vQVR_vTri(const float* in, float s1, float s2, float* out, uint32_t n) { vQVR_activeSIMD->vTri(in, s1, s2, out, n); }
inline void vQVR_vTri(const double* in, double s1, double s2, double* out, uint32_t n) { vQVR_activeSIMD->vTri(in, s1, s2, out, n); }
/** out = twice the distance of in to the nearest integer, in [0, 1]. */
inline void vQVR_vTriNorm(const float* in, float* out, uint32_t n) { vQVR_activeSIMD->vTriNorm(in, out, n); }
inline void vQVR_vTriNorm(const double* in, double* out, uint32_t n) { vQVR_activeSIMD->vTriNorm(in, out, n); }

/** out = a + b as complex numbers on split arrays. */
inline void vQVR_zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm, uint32_t n) { vQVR_activeSIMD->zvAdd(aRe, aIm, bRe, bIm, outRe, outIm, n); }
inline void vQVR_zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe, double* outIm, uint32_t n) { vQVR_activeSIMD->zvAdd(aRe, aIm, bRe, bIm, outRe, outIm, n); }
/** out = a * b as complex numbers, interleaved. */
inline void vQVR_zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) { vQVR_activeSIMD->zvMul(a, b, out, n); }
inline void vQVR_zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) { vQVR_activeSIMD->zvMul(a, b, out, n); }
/** out = a * b on split records (the arrays of out are written). */
void vQVR_zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n);
inline void vQVR_zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) { vQVR_activeSIMD->zvMul(a, b, out, n); }
/** out = a * b on six split arrays. */
void vQVR_zvMul(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm, uint32_t n);
void vQVR_zvMul(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe, double* outIm, uint32_t n);
/** inout = inout * b on split records (in place). */
inline void vQVR_zvMul(QVRSplitComplex<float>* inout, const QVRSplitComplex<float>* b, uint32_t n) { vQVR_activeSIMD->zvMul(inout, b, n); }
inline void vQVR_zvMul(QVRSplitComplex<double>* inout, const QVRSplitComplex<double>* b, uint32_t n) { vQVR_activeSIMD->zvMul(inout, b, n); }
/** inout = inout + a * b as complex numbers, interleaved. */
inline void vQVR_zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* inout, uint32_t n) { vQVR_activeSIMD->zvMulAdd(a, b, inout, n); }
inline void vQVR_zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* inout, uint32_t n) { vQVR_activeSIMD->zvMulAdd(a, b, inout, n); }

//==============================================================================
// Forwarders to the Accelerate stand-in and to memory routines.

/** *result = the largest element; the smallest; the largest magnitude. */
void vQVR_max(const float* in, float* result, uint32_t n);
void vQVR_max(const double* in, double* result, uint32_t n);
void vQVR_min(const float* in, float* result, uint32_t n);
void vQVR_min(const double* in, double* result, uint32_t n);
void vQVR_maxMag(const float* in, float* result, uint32_t n);
void vQVR_maxMag(const double* in, double* result, uint32_t n);
/** *result = the mean; the root mean square; the sum. */
void vQVR_mean(const float* in, float* result, uint32_t n);
void vQVR_mean(const double* in, double* result, uint32_t n);
void vQVR_rms(const float* in, float* result, uint32_t n);
void vQVR_rms(const double* in, double* result, uint32_t n);
void vQVR_sum(const float* in, float* result, uint32_t n);
void vQVR_sum(const double* in, double* result, uint32_t n);
/** *result = the smallest element, *index = its first position. */
void vQVR_minIndex(const float* in, float* result, int* index, uint32_t n);
void vQVR_minIndex(const double* in, double* result, int* index, uint32_t n);

/** out = in / s. */
void vQVR_vsDiv(const float* in, float s, float* out, uint32_t n);
void vQVR_vsDiv(const double* in, double s, double* out, uint32_t n);
/** out = in*m + a. */
void vQVR_vsMulsAdd(const float* in, float m, float a, float* out, uint32_t n);
void vQVR_vsMulsAdd(const double* in, double m, double a, double* out, uint32_t n);
/** out = 1 - in. */
void vQVR_vOneMinus(const float* in, float* out, uint32_t n);
void vQVR_vOneMinus(const double* in, double* out, uint32_t n);
/** out = (a + b) * s. */
void vQVR_vAddsMul(const float* a, const float* b, float s, float* out, uint32_t n);
void vQVR_vAddsMul(const double* a, const double* b, double s, double* out, uint32_t n);
/** out = b + g*(a - b): the scalar g weights the first input (g = 1 gives a, g = 0 gives b). */
void vQVR_vsCrossfade(const float* a, const float* b, float g, float* out, uint32_t n);
void vQVR_vsCrossfade(const double* a, const double* b, double g, double* out, uint32_t n);
/** out = in where in >= s, else s. */
void vQVR_vsMax(const float* in, float s, float* out, uint32_t n);
void vQVR_vsMax(const double* in, double s, double* out, uint32_t n);
/** Elements below t become 0 (zeroBelow) or t; the others are copied. */
void vQVR_vThreshold(const float* in, float t, float* out, uint32_t n, bool zeroBelow);
void vQVR_vThreshold(const double* in, double t, double* out, uint32_t n, bool zeroBelow);
/** out = a / b. */
void vQVR_vDiv(const float* a, const float* b, float* out, uint32_t n);
void vQVR_vDiv(const double* a, const double* b, double* out, uint32_t n);
/** out = -in; |in|; in - trunc(in) with the sign of in (vQVR_vClipWrapI is the same). */
void vQVR_vNeg(const float* in, float* out, uint32_t n);
void vQVR_vNeg(const double* in, double* out, uint32_t n);
void vQVR_vAbs(const float* in, float* out, uint32_t n);
void vQVR_vAbs(const double* in, double* out, uint32_t n);
void vQVR_vFrac(const float* in, float* out, uint32_t n);
void vQVR_vFrac(const double* in, double* out, uint32_t n);
void vQVR_vClipWrapI(const float* in, float* out, uint32_t n);
void vQVR_vClipWrapI(const double* in, double* out, uint32_t n);
/** out = in clipped to [-1, 1], or to [lo, hi]. */
void vQVR_vClip(const float* in, float* out, uint32_t n);
void vQVR_vClip(const double* in, double* out, uint32_t n);
void vQVR_vClip(const float* in, float lo, float hi, float* out, uint32_t n);
void vQVR_vClip(const double* in, double lo, double hi, double* out, uint32_t n);
/** out = sqrt(a^2 + b^2). */
void vQVR_vDist(const float* a, const float* b, float* out, uint32_t n);
void vQVR_vDist(const double* a, const double* b, double* out, uint32_t n);
/** Element-wise maximum, minimum and maximum magnitude. */
void vQVR_vMax(const float* a, const float* b, float* out, uint32_t n);
void vQVR_vMax(const double* a, const double* b, double* out, uint32_t n);
void vQVR_vMin(const float* a, const float* b, float* out, uint32_t n);
void vQVR_vMin(const double* a, const double* b, double* out, uint32_t n);
void vQVR_vMaxMag(const float* a, const float* b, float* out, uint32_t n);
void vQVR_vMaxMag(const double* a, const double* b, double* out, uint32_t n);
/** out = a + b on integers. */
void vQVR_vAdd(const int* a, const int* b, int* out, uint32_t n);
/** out = a + b over strided elements (signed strides). */
void vQVR_vAdd(const float* a, int sa, const float* b, int sb, float* out, int so, uint32_t n);
void vQVR_vAdd(const double* a, int sa, const double* b, int sb, double* out, int so, uint32_t n);
/** n outputs of the p-tap correlation of a with f (a convolution when f is passed at its last
    element with a negative stride). */
void vQVR_vConv(const float* a, int sa, const float* f, int sf, float* out, int so, uint32_t n, uint32_t p);
void vQVR_vConv(const double* a, int sa, const double* f, int sf, double* out, int so, uint32_t n, uint32_t p);

/** Copies n elements (the arrays must not overlap). */
void vQVR_vCopy(const float* in, float* out, uint32_t n);
void vQVR_vCopy(const double* in, double* out, uint32_t n);
void vQVR_vCopy(const int* in, int* out, uint32_t n);
void vQVR_vCopy(const unsigned int* in, unsigned int* out, uint32_t n);
void vQVR_vCopy(const unsigned long* in, unsigned long* out, uint32_t n);
void vQVR_vCopy(const short* in, short* out, uint32_t n);
void vQVR_vCopy(const char* in, char* out, uint32_t n);
void vQVR_vCopy(const bool* in, bool* out, uint32_t n);
/** Strided copy between equal floating types. */
void vQVR_vCopy(const float* in, uint32_t sIn, float* out, uint32_t sOut, uint32_t n);
void vQVR_vCopy(const double* in, uint32_t sIn, double* out, uint32_t sOut, uint32_t n);
/** Integers to floating point (exact for double). */
void vQVR_vCopy(const int* in, float* out, uint32_t n);
void vQVR_vCopy(const int* in, double* out, uint32_t n);
void vQVR_vCopy(const int* in, int sIn, float* out, int sOut, uint32_t n);
void vQVR_vCopy(const int* in, int sIn, double* out, int sOut, uint32_t n);
/** Floating point to integers, truncating toward zero. */
void vQVR_vCopy(const float* in, int sIn, int* out, int sOut, uint32_t n);
void vQVR_vCopy(const double* in, int sIn, int* out, int sOut, uint32_t n);
/** Floating point to integers, truncating (mode 0) or rounding to nearest (any other mode). */
void vQVR_vCopy(const float* in, int* out, uint32_t n, vQVR_RoundingMode mode);
void vQVR_vCopy(const double* in, int* out, uint32_t n, vQVR_RoundingMode mode);
/** Floating point to 16-bit integers, no scaling. */
void vQVR_vCopy(const float* in, short* out, uint32_t n, vQVR_RoundingMode mode);
void vQVR_vCopy(const double* in, short* out, uint32_t n, vQVR_RoundingMode mode);
/** Between the floating types. */
void vQVR_vCopy(const double* in, float* out, uint32_t n);
void vQVR_vCopy(const float* in, double* out, uint32_t n);
/** 16-bit integers to floating point, exactly (-32768 becomes -32768.0). */
void vQVR_vCopy(const short* in, float* out, uint32_t n);
void vQVR_vCopy(const short* in, double* out, uint32_t n);
/** Copies n elements; the arrays may overlap. */
void vQVR_vMove(const float* in, float* out, uint32_t n);
void vQVR_vMove(const double* in, double* out, uint32_t n);

/** Sets n elements to zero. */
void vQVR_vClr(float* out, uint32_t n);
void vQVR_vClr(double* out, uint32_t n);
void vQVR_vClr(int* out, uint32_t n);
void vQVR_vClr(unsigned int* out, uint32_t n);
void vQVR_vClr(short* out, uint32_t n);
void vQVR_vClr(char* out, uint32_t n);
/** Zeroes every stride-th element, n elements. */
void vQVR_vClr(float* out, int stride, uint32_t n);
void vQVR_vClr(double* out, int stride, uint32_t n);
/** out[i] = value for the integer types. */
void vQVR_vFill(int* out, int value, uint32_t n);
void vQVR_vFill(unsigned int* out, unsigned int value, uint32_t n);
void vQVR_vFill(short* out, short value, uint32_t n);
void vQVR_vFill(char* out, char value, uint32_t n);

/** out[i] = start + i*step. */
void vQVR_vRamp(float start, float step, float* out, uint32_t n);
void vQVR_vRamp(double start, double step, double* out, uint32_t n);
/** out[i] = sum of in[i .. i + window); in holds n + window - 1 elements. */
void vQVR_vSlideWinSum(const float* in, float* out, uint32_t n, uint32_t window);
void vQVR_vSlideWinSum(const double* in, double* out, uint32_t n, uint32_t window);
/** out[0] = 0 and out[i] = out[i-1] + s*in[i]: the first input is not added. */
void vQVR_vRunningSum(const float* in, float s, float* out, uint32_t n);
void vQVR_vRunningSum(const double* in, double s, double* out, uint32_t n);
/** out[i] = table[trunc(positions[i])]. */
void vQVR_vIndex(const float* table, const float* positions, float* out, uint32_t n);
void vQVR_vIndex(const double* table, const double* positions, double* out, uint32_t n);
/** Reverses inout in place. */
void vQVR_vReverse(float* inout, uint32_t n);
void vQVR_vReverse(double* inout, uint32_t n);
/** Interleaves re and im into n complex values. */
void vQVR_vRealToComplex(const float* re, const float* im, QVRComplex<float>* out, uint32_t n);
void vQVR_vRealToComplex(const double* re, const double* im, QVRComplex<double>* out, uint32_t n);
/** out = |re + i im|. */
void vQVR_zvAbs(const float* re, const float* im, float* out, uint32_t n);
void vQVR_zvAbs(const double* re, const double* im, double* out, uint32_t n);

/** Element-wise transcendental functions. */
void vQVR_vSin(const float* in, float* out, uint32_t n);
void vQVR_vSin(const double* in, double* out, uint32_t n);
void vQVR_vCos(const float* in, float* out, uint32_t n);
void vQVR_vCos(const double* in, double* out, uint32_t n);
void vQVR_vExp(const float* in, float* out, uint32_t n);
void vQVR_vExp(const double* in, double* out, uint32_t n);
void vQVR_vLog(const float* in, float* out, uint32_t n);
void vQVR_vLog(const double* in, double* out, uint32_t n);
void vQVR_vAtan(const float* in, float* out, uint32_t n);
void vQVR_vAtan(const double* in, double* out, uint32_t n);
void vQVR_vSqrt(const float* in, float* out, uint32_t n);
void vQVR_vSqrt(const double* in, double* out, uint32_t n);
void vQVR_vInvSqrt(const float* in, float* out, uint32_t n);
void vQVR_vInvSqrt(const double* in, double* out, uint32_t n);
void vQVR_vFloor(const float* in, float* out, uint32_t n);
void vQVR_vFloor(const double* in, double* out, uint32_t n);
/** Nearest integer, halves to even. */
void vQVR_vRound(const float* in, float* out, uint32_t n);
void vQVR_vRound(const double* in, double* out, uint32_t n);
/** sinOut = sin(in), cosOut = cos(in). */
void vQVR_vSinCos(const float* in, float* sinOut, float* cosOut, uint32_t n);
void vQVR_vSinCos(const double* in, double* sinOut, double* cosOut, uint32_t n);
/** out = atan2(y, x): the ordinate first. */
void vQVR_vAtan2(const float* y, const float* x, float* out, uint32_t n);
void vQVR_vAtan2(const double* y, const double* x, double* out, uint32_t n);
/** out = base^exponent: the base first. */
void vQVR_vPow(const float* base, const float* exponent, float* out, uint32_t n);
void vQVR_vPow(const double* base, const double* exponent, double* out, uint32_t n);
/** out = the magnitude of the first input with the sign of the second. */
void vQVR_vCopySign(const float* magnitude, const float* sign, float* out, uint32_t n);
void vQVR_vCopySign(const double* magnitude, const double* sign, double* out, uint32_t n);

//==============================================================================
// Compound operations

/** True when n is 0 or every element compares equal to 0 (NaN is not zero, -0 is). */
bool vQVR_isZero(const float* in, uint32_t n);
bool vQVR_isZero(const double* in, uint32_t n);
/** True when n is 0 or every a[i] compares equal to b[i] (+0 equals -0, NaN equals nothing). */
bool vQVR_equals(const float* a, const float* b, uint32_t n);
bool vQVR_equals(const double* a, const double* b, uint32_t n);
/** True when some element is NaN. */
bool vQVR_containsNaN(const float* in, uint32_t n);
bool vQVR_containsNaN(const double* in, uint32_t n);

/** *result = the largest element (or magnitude) and *index its first or last position. With
    n = 0 nothing is written. */
void vQVR_maxIndex(const float* in, float* result, int* index, vQVR_Index_Location location, uint32_t n);
void vQVR_maxIndex(const double* in, double* result, int* index, vQVR_Index_Location location, uint32_t n);
void vQVR_maxMagIndex(const float* in, float* result, int* index, vQVR_Index_Location location, uint32_t n);
void vQVR_maxMagIndex(const double* in, double* result, int* index, vQVR_Index_Location location, uint32_t n);

/** inout[i] = the sum of inout[0..i], in place. Counts below 2 leave the array as it is. */
void vQVR_vrsumMod(float* inout, uint32_t n);
void vQVR_vrsumMod(double* inout, uint32_t n);
/** Running maximum (of magnitudes) from the start, or from the end when backward; a NaN is passed
    over unless it is the first element taken. n = 0 writes nothing. */
void vQVR_vRunningMax(const float* in, float* out, uint32_t n, bool backward);
void vQVR_vRunningMax(const double* in, double* out, uint32_t n, bool backward);
void vQVR_vRunningMaxMag(const float* in, float* out, uint32_t n, bool backward);
void vQVR_vRunningMaxMag(const double* in, double* out, uint32_t n, bool backward);

/** Zeros and subnormals become +0; everything else is copied bit for bit. */
void vQVR_vUndenormalize(const float* in, float* out, uint32_t n);
void vQVR_vUndenormalize(const double* in, double* out, uint32_t n);
/** out = in where in < s, else s (NaN gives s). */
void vQVR_vsMin(const float* in, float s, float* out, uint32_t n);
void vQVR_vsMin(const double* in, double s, double* out, uint32_t n);

/** With T = *threshold and W = *wrap: out = x + W - 2 max(x, T) (values above T reflected about
    T when W = 2T) and x becomes x - max(x, T). The wrap value is read, never written. */
void vQVR_vWrapGreaterThan(float* x, const float* threshold, const float* wrap, float* out, uint32_t n);
void vQVR_vWrapGreaterThan(double* x, const double* threshold, const double* wrap, double* out, uint32_t n);
/** The distance from in to the nearest even integer, in [0, 1], with the sign of in. */
void vQVR_vClipMirror(const float* in, float* out, uint32_t n);
void vQVR_vClipMirror(const double* in, double* out, uint32_t n);
/** in - 2 nint(in / 2): wrapped with period 2 into [-1, 1]. */
void vQVR_vClipWrapII(const float* in, float* out, uint32_t n);
void vQVR_vClipWrapII(const double* in, double* out, uint32_t n);
/** The remainder of in divided by m, with the sign of in. */
void vQVR_vPhaseWrap(const float* in, float m, float* out, uint32_t n);
void vQVR_vPhaseWrap(const double* in, double m, double* out, uint32_t n);
void vQVR_vConstantMod(const float* in, float m, float* out, uint32_t n);
void vQVR_vConstantMod(const double* in, double m, double* out, uint32_t n);
/** out = a * (1 - b). */
void vQVR_vMulOneMinus(const float* a, const float* b, float* out, uint32_t n);
void vQVR_vMulOneMinus(const double* a, const double* b, double* out, uint32_t n);

/** out += a * b as complex numbers; with packed, element 0 holds two real values (DC in the real
    part, Nyquist in the imaginary part) and is multiplied part by part. */
void vQVR_zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm, uint32_t n, bool packed);
void vQVR_zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe, double* outIm, uint32_t n, bool packed);
void vQVR_zvMulAdd(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, QVRSplitComplex<float>* inout, uint32_t n, bool packed);
void vQVR_zvMulAdd(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, QVRSplitComplex<double>* inout, uint32_t n, bool packed);
/** out1 += a * c and out2 += b * c, element 0 as in vQVR_zvMulAdd when packed. */
void vQVR_zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe, const float* cIm,
                    float* out1Re, float* out1Im, float* out2Re, float* out2Im, uint32_t n, bool packed);
void vQVR_zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm, const double* cRe, const double* cIm,
                    double* out1Re, double* out1Im, double* out2Re, double* out2Im, uint32_t n, bool packed);

/** dst = src rotated right by shift places (shift taken modulo n). Throws std::runtime_error
    "Overlapping arrays in vQVR_vCircShift" when src and dst are the same array. */
template <typename T>
void vQVR_vCircShift(const T* src, uint32_t shift, T* dst, uint32_t n);
extern template void vQVR_vCircShift<float>(const float*, uint32_t, float*, uint32_t);
extern template void vQVR_vCircShift<double>(const double*, uint32_t, double*, uint32_t);

/** Interpolates table at the fractional positions: type 0 linearly, type 1 quadratically; any
    other type throws std::runtime_error "vQVR_vInterp: Unsupported Type". The positions must keep
    the interpolation inside the table: no length limits them. */
void vQVR_vInterp(const float* table, const float* positions, float* out, uint32_t n, int type);
void vQVR_vInterp(const double* table, const double* positions, double* out, uint32_t n, int type);

/** The processor's spin-wait hint. */
void vQVR_pause();

//==============================================================================
// Transcendental, window, response and range compounds. Every intermediate lives in the output.

/** out = 20 log10(in): 0 gives -infinity, negative inputs NaN. */
void vQVR_vAmpToDecibels(const float* in, float* out, uint32_t n);
void vQVR_vAmpToDecibels(const double* in, double* out, uint32_t n);
/** out = 10^(in / 20). */
void vQVR_vDecibelsToAmp(const float* in, float* out, uint32_t n);
void vQVR_vDecibelsToAmp(const double* in, double* out, uint32_t n);
/** out = log2(in). */
void vQVR_vLog2(const float* in, float* out, uint32_t n);
void vQVR_vLog2(const double* in, double* out, uint32_t n);
/** out = 2^in. */
void vQVR_vExp2(const float* in, float* out, uint32_t n);
void vQVR_vExp2(const double* in, double* out, uint32_t n);
/** out = base^in. */
void vQVR_vExpConstBase(float base, const float* in, float* out, uint32_t n);
void vQVR_vExpConstBase(double base, const double* in, double* out, uint32_t n);
/** out = in^p: 1 for p = 0, a copy for p = 1, exp(p ln in) otherwise (NaN for negative in). */
void vQVR_vConstantPow(const float* in, float p, float* out, uint32_t n);
void vQVR_vConstantPow(const double* in, double p, double* out, uint32_t n);
/** out = in * 180 / pi. */
void vQVR_vRad2Deg(const float* in, float* out, uint32_t n);
void vQVR_vRad2Deg(const double* in, double* out, uint32_t n);
/** out = (2k / pi) atan(in pi / (2k)): slope 1 at 0, approaching +-k. */
void vQVR_vWaveshapeAtan(const double* in, double k, double* out, uint32_t n);
/** out = sin(pi x) / (pi x), 1 at x = 0. Overwrites x with pi x (1 in place of each zero). */
void vQVR_vSincD(float* x, float* out, uint32_t n);
void vQVR_vSincD(double* x, double* out, uint32_t n);
/** out = 0.5 - 0.5 cos(2 pi in). */
void vQVR_vSineNorm(const float* in, float* out, uint32_t n);
void vQVR_vSineNorm(const double* in, double* out, uint32_t n);
/** out = nint(frac(in + 0.25)): 1 on (0.25, 0.75) modulo 1, else 0, for in >= -0.25. */
void vQVR_vSquareNorm(const float* in, float* out, uint32_t n);
void vQVR_vSquareNorm(const double* in, double* out, uint32_t n);
/** out = nint(triNorm(in)^exponents). */
void vQVR_vSquareNormBiased(const float* in, float* out, const float* exponents, uint32_t n);
void vQVR_vSquareNormBiased(const double* in, double* out, const double* exponents, uint32_t n);
/** The periodic Hann window of length n: 0.5 (1 - cos(2 pi i / n)), doubled for type 0. */
void vQVR_vHann(float* out, uint32_t n, vQVR_vHann_Type type);
void vQVR_vHann(double* out, uint32_t n, vQVR_vHann_Type type);
/** outRe + i outIm = e^(re + i im); magnitude receives e^re. */
void vQVR_vExpComplex(const float* re, const float* im, float* magnitude, float* outRe, float* outIm, uint32_t n);
void vQVR_vExpComplex(const double* re, const double* im, double* magnitude, double* outRe, double* outIm, uint32_t n);
/** re = magnitude cos(phase), im = magnitude sin(phase); re and im must not be magnitude. */
void vQVR_vPolarToCart(const float* magnitude, const float* phase, float* re, float* im, uint32_t n);
void vQVR_vPolarToCart(const double* magnitude, const double* phase, double* re, double* im, uint32_t n);
void vQVR_vRect(const float* magnitude, const float* phase, float* re, float* im, uint32_t n);
void vQVR_vRect(const double* magnitude, const double* phase, double* re, double* im, uint32_t n);
void vQVR_vRectFast(const float* magnitude, const float* phase, float* re, float* im, uint32_t n);
void vQVR_vRectFast(const double* magnitude, const double* phase, double* re, double* im, uint32_t n);
/** magnitude = |re + i im|, phase = atan2(im, re); magnitude may be written over re or im. */
void vQVR_vCartToPolar(const float* re, const float* im, float* magnitude, float* phase, uint32_t n);
void vQVR_vCartToPolar(const double* re, const double* im, double* magnitude, double* phase, uint32_t n);
void vQVR_vCartToPolarFast(const float* re, const float* im, float* magnitude, float* phase, uint32_t n);
void vQVR_vCartToPolarFast(const double* re, const double* im, double* magnitude, double* phase, uint32_t n);
/** Butterworth magnitude 1/sqrt(1 + r^(2 order)), r = f/cutoff (low-pass) or cutoff/f (high-pass). */
void vQVR_vButterworthResp(float cutoff, float order, bool highPass, const float* frequencies, float* out, uint32_t n);
void vQVR_vButterworthResp(double cutoff, double order, bool highPass, const double* frequencies, double* out, uint32_t n);
/** Linkwitz-Riley magnitude 1/(1 + r^order). */
void vQVR_vLinkwitzRileyResp(float cutoff, float order, bool highPass, const float* frequencies, float* out, uint32_t n);
void vQVR_vLinkwitzRileyResp(double cutoff, double order, bool highPass, const double* frequencies, double* out, uint32_t n);
/** Maps inRange linearly onto outRange. */
void vQVR_vScale(const float* in, QVRRange<float> inRange, float* out, QVRRange<float> outRange, uint32_t n);
void vQVR_vScale(const double* in, QVRRange<double> inRange, double* out, QVRRange<double> outRange, uint32_t n);
/** n values from range.min to range.max. */
void vQVR_vLinSpace(float* out, QVRRange<float> range, uint32_t n);
void vQVR_vLinSpace(double* out, QVRRange<double> range, uint32_t n);
/** Table lookup with inRange mapped onto the table positions tableRange, held at the table's ends
    (vQVR_vTabi) or extrapolated from its end segments (vQVR_vTabiExtrp). */
void vQVR_vTabi(const float* in, QVRRange<float> inRange, QVRRange<float> tableRange, const float* table, uint32_t tableLength, float* out, uint32_t n);
void vQVR_vTabi(const double* in, QVRRange<double> inRange, QVRRange<double> tableRange, const double* table, uint32_t tableLength, double* out, uint32_t n);
void vQVR_vTabiExtrp(const float* in, QVRRange<float> inRange, QVRRange<float> tableRange, const float* table, uint32_t tableLength, float* out, uint32_t n);
void vQVR_vTabiExtrp(const double* in, QVRRange<double> inRange, QVRRange<double> tableRange, const double* table, uint32_t tableLength, double* out, uint32_t n);
