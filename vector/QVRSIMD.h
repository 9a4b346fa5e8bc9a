#pragma once
// The vector back-end interface: 153 virtual slots in one fixed
// order, the slots. Every vector call of the plug-in loads vQVR_activeSIMD and calls through it.
//
// Conventions shared by every operation:
//  - float and double pairs, float first (slots 0 and 1 are double, then float); int forms of
//    vsAdd and vsMul follow their pairs; the virtual destructor (slot 145) and its deleting form
//    (slot 146) close the table;
//  - arrays are raw pointers, inputs first, then outputs, then the unsigned 32-bit count n < 2^31;
//  - nothing checks, throws, allocates or keeps state; an output may be the very array of an
//    input (in place), but arrays overlapping at an offset are outside the contract;
//  - IEEE arithmetic in the element type, every product/sum/quotient rounded when formed, in the
//    order of the operation's formula: no fused multiply-add, no estimates. The low bits of a
//    reduction depend on the back-end's block structure.
//  - Every operation is const and the objects are stateless: one object serves all threads.
//
// This header holds no intrinsics: it is included by code compiled for the baseline ISA.

#include <cstdint>

#include "vector/QVRVectorTypes.h"

class QVRSIMD
{
public:
    //==============================================================================
    // Slots 0-58: biquad kernel, queries, reductions, element-wise arithmetic,
    // control register, complex splitting, filtering, clearing and filling, quadratic interpolation.

    /** Slot 0. Filters x in place through the first `sections` biquad sections (transposed direct form II;
        coeff holds b0 b1 b2 a0 a1 a2 per section, a0 not read; delays holds s0 s1 per section and
        carries over between calls). One sample at a time through all sections; nothing vectorised. */
    virtual void vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const = 0;

    /** Slot 1. Filters x in place through the first `sections` biquad sections (transposed direct form II;
        coeff holds b0 b1 b2 a0 a1 a2 per section, a0 not read; delays holds s0 s1 per section and
        carries over between calls). One sample at a time through all sections; nothing vectorised. */
    virtual void vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const = 0;

    /** Slot 2. Byte alignment of the aligned paths (16, 32 or 64); QVRArray allocates with it. */
    virtual uint32_t getAlignment() const = 0;

    /** Slot 3. True when the address p is a multiple of getAlignment(). */
    virtual bool getIsAligned(const float* p) const = 0;

    /** Slot 4. As above, for a double pointer. */
    virtual bool getIsAligned(const double* p) const = 0;

    /** Slot 5. Float lanes per vector register; p is not read. */
    virtual uint32_t getNumParallel(const float* p) const = 0;

    /** Slot 6. Double lanes per vector register; p is not read. */
    virtual uint32_t getNumParallel(const double* p) const = 0;

    /** Slot 7. out[0] = (sum of a[i]) / n; one accumulator, tail added after the horizontal sum; n = 0 gives NaN. */
    virtual void mean(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 8. out[0] = (sum of a[i]) / n; one accumulator, tail added after the horizontal sum; n = 0 gives NaN. */
    virtual void mean(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 9. out[0] = sumSq(a) / n, through this object's sumSq slot; n = 0 gives NaN. */
    virtual void meanSq(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 10. out[0] = sumSq(a) / n, through this object's sumSq slot; n = 0 gives NaN. */
    virtual void meanSq(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 11. out[0] = sum of a[i]*a[i]; four accumulators, tail summed from +0 and added last; n = 0 gives +0. */
    virtual void sumSq(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 12. out[0] = sum of a[i]*a[i]; four accumulators, tail summed from +0 and added last; n = 0 gives +0. */
    virtual void sumSq(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 13. out[i] = s / a[i] (true division). */
    virtual void svDiv(float s, const float* a, float* out, uint32_t n) const = 0;

    /** Slot 14. out[i] = s / a[i] (true division). */
    virtual void svDiv(double s, const double* a, double* out, uint32_t n) const = 0;

    /** Slot 15. out[i] = a[i] with its sign bit cleared (bitwise; NaN payload kept). */
    virtual void vAbs(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 16. out[i] = a[i] with its sign bit cleared (bitwise; NaN payload kept). */
    virtual void vAbs(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 17. In place: b[i] = a[i] + b[i]. */
    virtual void vAdd(const float* a, float* b, uint32_t n) const = 0;

    /** Slot 18. In place: b[i] = a[i] + b[i]. */
    virtual void vAdd(const double* a, double* b, uint32_t n) const = 0;

    /** Slot 19. out[i] = a[i] + b[i]. */
    virtual void vAdd(const float* a, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 20. out[i] = a[i] + b[i]. */
    virtual void vAdd(const double* a, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 21. out[i] = (a[i] + b[i]) * c[i]. */
    virtual void vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const = 0;

    /** Slot 22. out[i] = (a[i] + b[i]) * c[i]. */
    virtual void vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const = 0;

    /** Slot 23. re[i] = z[2i], im[i] = z[2i+1]; outputs must not overlap the input or each other. */
    virtual void vComplexToReal(const float* z, float* re, float* im, uint32_t n) const = 0;

    /** Slot 24. re[i] = z[2i], im[i] = z[2i+1]; outputs must not overlap the input or each other. */
    virtual void vComplexToReal(const double* z, double* re, double* im, uint32_t n) const = 0;

    /** Slot 25. re[i] = z[i].real, im[i] = z[i].imag. */
    virtual void vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const = 0;

    /** Slot 26. re[i] = z[i].real, im[i] = z[i].imag. */
    virtual void vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const = 0;

    /** Slot 27. out[k] = sum over p < m of a[k+p] * f[p*strideF]; strideF 1 correlates, -1 convolves (f points at the
        last filter value); strides of a and out are not read; m = 0 gives zeros. Outputs in groups of one vector's lanes. */
    virtual void vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const = 0;

    /** Slot 28. out[k] = sum over p < m of a[k+p] * f[p*strideF]; strideF 1 correlates, -1 convolves (f points at the
        last filter value); strides of a and out are not read; m = 0 gives zeros. Outputs in groups of one vector's lanes. */
    virtual void vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const = 0;

    /** Slot 29. out[i] = sign bit of b[i] with every other bit of a[i]. */
    virtual void vCopySign(const float* a, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 30. out[i] = sign bit of b[i] with every other bit of a[i]. */
    virtual void vCopySign(const double* a, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 31. out[i] = a*g + b - b*g: block loop (a*g + b) - b*g, tail (a*g - b*g) + b; out may be b. */
    virtual void vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const = 0;

    /** Slot 32. out[i] = a*g + b - b*g: block loop (a*g + b) - b*g, tail (a*g - b*g) + b; out may be b. */
    virtual void vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const = 0;

    /** Slot 33. out[i] = a[i] / b[i] (true division). */
    virtual void vDiv(const float* a, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 34. out[i] = a[i] / b[i] (true division). */
    virtual void vDiv(const double* a, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 35. out[0] = sum of a[i]*b[i]; tail summed from +0 and added last; n = 0 gives +0. */
    virtual void dotProduct(const float* a, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 36. out[0] = sum of a[i]*b[i]; tail summed from +0 and added last; n = 0 gives +0. */
    virtual void dotProduct(const double* a, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 37. out1[0] = a.c and out2[0] = b.c in one pass, each as dotProduct. */
    virtual void dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const = 0;

    /** Slot 38. out1[0] = a.c and out2[0] = b.c in one pass, each as dotProduct. */
    virtual void dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const = 0;

    /** Slot 39. The MXCSR bits that vQVR_dazftzSentry sets: 0x8040 (FTZ bit 15, DAZ bit 6). */
    virtual int64_t getDAZFTZMask() const = 0;

    /** Slot 40. The calling thread's MXCSR, zero-extended. */
    virtual int64_t getCSR() const = 0;

    /** Slot 41. Loads the low 32 bits of v into the calling thread's MXCSR. */
    virtual void setCSR(int64_t v) const = 0;

    /** Slot 42. on: sets DAZ then FTZ; off: clears DAZ then FTZ; other MXCSR bits unchanged. */
    virtual void setDAZFTZ(bool on) const = 0;

    /** Slot 43. out[i] = min(max(a[i], lo), hi) with the packed max/min rule (second operand on NaN or equality). */
    virtual void vClip(const float* a, float lo, float hi, float* out, uint32_t n) const = 0;

    /** Slot 44. out[i] = min(max(a[i], lo), hi) with the packed max/min rule (second operand on NaN or equality). */
    virtual void vClip(const double* a, double lo, double hi, double* out, uint32_t n) const = 0;

    /** Slot 45. out[i] = +0 (all bits zero). */
    virtual void vClr(float* out, uint32_t n) const = 0;

    /** Slot 46. out[i] = +0 (all bits zero). */
    virtual void vClr(double* out, uint32_t n) const = 0;

    /** Slot 47. out[i] = sum over j < m of x[i*step + j] * taps[j]; m = 0 gives zeros. */
    virtual void vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const = 0;

    /** Slot 48. out[i] = sum over j < m of x[i*step + j] * taps[j]; m = 0 gives zeros. */
    virtual void vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const = 0;

    /** Slot 49. vDownsample of x1 into out1 and of x2 into out2 with the same taps. */
    virtual void vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const = 0;

    /** Slot 50. vDownsample of x1 into out1 and of x2 into out2 with the same taps. */
    virtual void vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const = 0;

    /** Slot 51. out[i] = v. */
    virtual void vFill(float* out, float v, uint32_t n) const = 0;

    /** Slot 52. out[i] = v. */
    virtual void vFill(double* out, double v, uint32_t n) const = 0;

    /** Slot 53. out[i] = floor(a[i]) (toward minus infinity; -0 stays -0). */
    virtual void vFloor(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 54. out[i] = floor(a[i]) (toward minus infinity; -0 stays -0). */
    virtual void vFloor(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 55. out[i] = a[i] - trunc(a[i]); integers give +0, infinities NaN. */
    virtual void vFrac(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 56. out[i] = a[i] - trunc(a[i]); integers give +0, infinities NaN. */
    virtual void vFrac(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 57. out[i] = y read at pos[i] by three-point quadratic interpolation (block and tail group differently). */
    virtual void vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const = 0;

    /** Slot 58. out[i] = y read at pos[i] by three-point quadratic interpolation (block and tail group differently). */
    virtual void vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const = 0;

    //==============================================================================
    // Slots 59-116: maxima, mid/side, multiplications and multiply-adds, negation,
    // polynomials, reciprocals, sign splitting, index sorting, scalar forms, squares, swaps.

    /** Slot 59. out[i] = a[i] if a[i] > b[i] (ordered), else b[i]. */
    virtual void vMax(const float* a, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 60. out[i] = a[i] if a[i] > b[i] (ordered), else b[i]. */
    virtual void vMax(const double* a, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 61. out[i] = |a[i]| if |a[i]| > |b[i]|, else |b[i]| (sign bits cleared first). */
    virtual void vMaxMag(const float* a, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 62. out[i] = |a[i]| if |a[i]| > |b[i]|, else |b[i]| (sign bits cleared first). */
    virtual void vMaxMag(const double* a, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 63. out1[i] = a+b, out2[i] = a-b, each then times 0.5 when halve; outputs may be the inputs (either way round). */
    virtual void vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const = 0;

    /** Slot 64. out1[i] = a+b, out2[i] = a-b, each then times 0.5 when halve; outputs may be the inputs (either way round). */
    virtual void vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const = 0;

    /** Slot 65. In place: b[i] = b[i] * a[i]. */
    virtual void vMul(const float* a, float* b, uint32_t n) const = 0;

    /** Slot 66. In place: b[i] = b[i] * a[i]. */
    virtual void vMul(const double* a, double* b, uint32_t n) const = 0;

    /** Slot 67. out[i] = a[i] * b[i]. */
    virtual void vMul(const float* a, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 68. out[i] = a[i] * b[i]. */
    virtual void vMul(const double* a, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 69. out[i] = (int) trunc(float(a[i]) * b[i]); NaN or out of range gives INT_MIN. Element loop. */
    virtual void vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const = 0;

    /** Slot 70. As above with the conversion and product in double. */
    virtual void vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const = 0;

    /** Slot 71. out[i] = a[i]*b[i] + c[i] (product rounded first). */
    virtual void vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const = 0;

    /** Slot 72. out[i] = a[i]*b[i] + c[i] (product rounded first). */
    virtual void vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const = 0;

    /** Slot 73. out[i] = (a[i]*b[i]) * c[i]. */
    virtual void vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const = 0;

    /** Slot 74. out[i] = (a[i]*b[i]) * c[i]. */
    virtual void vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const = 0;

    /** Slot 75. out[i] = a[i]*b[i] + c[i]*d[i]. */
    virtual void vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const = 0;

    /** Slot 76. out[i] = a[i]*b[i] + c[i]*d[i]. */
    virtual void vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const = 0;

    /** Slot 77. out[i] = a[i]*b[i] - c[i]*d[i]. Element loop. */
    virtual void vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const = 0;

    /** Slot 78. out[i] = a[i]*b[i] - c[i]*d[i]. Element loop. */
    virtual void vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const = 0;

    /** Slot 79. out[i] = a[i]*b[i] - c[i]. Element loop. */
    virtual void vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const = 0;

    /** Slot 80. out[i] = a[i]*b[i] - c[i]. Element loop. */
    virtual void vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const = 0;

    /** Slot 81. out[i] = a[i] with its sign bit inverted (not 0 - a). */
    virtual void vNeg(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 82. out[i] = a[i] with its sign bit inverted (not 0 - a). */
    virtual void vNeg(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 83. out[i] = coeff[0]*x^(m-1) + ... + coeff[m-1], summed from the constant term upward with powers by
        repeated multiplication (not Horner). m = 0 writes zeros; m > 64 takes a scalar path. */
    virtual void vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const = 0;

    /** Slot 84. out[i] = coeff[0]*x^(m-1) + ... + coeff[m-1], summed from the constant term upward with powers by
        repeated multiplication (not Horner). m = 0 writes zeros; m > 64 takes a scalar path. */
    virtual void vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const = 0;

    /** Slot 85. out[i] = 1 / a[i] (true division, no estimate). */
    virtual void vRec(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 86. out[i] = 1 / a[i] (true division, no estimate). */
    virtual void vRec(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 87. out[i] = a[i] / s (true division). */
    virtual void vsDiv(const float* a, float s, float* out, uint32_t n) const = 0;

    /** Slot 88. out[i] = a[i] / s (true division). */
    virtual void vsDiv(const double* a, double s, double* out, uint32_t n) const = 0;

    /** Slot 89. a[i] >= 0: pos = a, neg = +0; else pos = +0, neg = a (or -a when negate). a may be neg, not pos. */
    virtual void vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const = 0;

    /** Slot 90. a[i] >= 0: pos = a, neg = +0; else pos = +0, neg = a (or -a when negate). a may be neg, not pos. */
    virtual void vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const = 0;

    /** Slot 91. indices = 0..n-1 sorted by the values they select (unstable); NaN values sort last. */
    virtual void vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const = 0;

    /** Slot 92. indices = 0..n-1 sorted by the values they select (unstable); NaN values sort last. */
    virtual void vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const = 0;

    /** Slot 93. out[i] = a[i] - b[i]. */
    virtual void vSub(const float* a, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 94. out[i] = a[i] - b[i]. */
    virtual void vSub(const double* a, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 95. out[i] = a[i] + s. */
    virtual void vsAdd(const float* a, float s, float* out, uint32_t n) const = 0;

    /** Slot 96. out[i] = a[i] + s. */
    virtual void vsAdd(const double* a, double s, double* out, uint32_t n) const = 0;

    /** Slot 97. out[i] = a[i] + s, wrapping modulo 2^32. */
    virtual void vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const = 0;

    /** Slot 98. out[i] = a[i] * s. */
    virtual void vsMul(const float* a, float s, float* out, uint32_t n) const = 0;

    /** Slot 99. out[i] = a[i] * s. */
    virtual void vsMul(const double* a, double s, double* out, uint32_t n) const = 0;

    /** Slot 100. out[i] = low 32 bits of a[i] * s. */
    virtual void vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const = 0;

    /** Slot 101. out[i] = a[i]*s + b[i]. */
    virtual void vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const = 0;

    /** Slot 102. out[i] = a[i]*s + b[i]. */
    virtual void vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const = 0;

    /** Slot 103. out[i] = a[i]*s1 + s2. */
    virtual void vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const = 0;

    /** Slot 104. out[i] = a[i]*s1 + s2. */
    virtual void vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const = 0;

    /** Slot 105. out[i] = a[i]*s1 + b[i]*s2. */
    virtual void vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const = 0;

    /** Slot 106. out[i] = a[i]*s1 + b[i]*s2. */
    virtual void vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const = 0;

    /** Slot 107. out[i] = (a[i] - b[i]) * c[i]. */
    virtual void vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const = 0;

    /** Slot 108. out[i] = (a[i] - b[i]) * c[i]. */
    virtual void vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const = 0;

    /** Slot 109. out[i] = (a[i] - b[i]) * s. */
    virtual void vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const = 0;

    /** Slot 110. out[i] = (a[i] - b[i]) * s. */
    virtual void vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const = 0;

    /** Slot 111. In place: a[i] = a[i] * a[i]. */
    virtual void vSq(float* a, uint32_t n) const = 0;

    /** Slot 112. In place: a[i] = a[i] * a[i]. */
    virtual void vSq(double* a, uint32_t n) const = 0;

    /** Slot 113. out[i] = a[i] * a[i]. */
    virtual void vSq(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 114. out[i] = a[i] * a[i]. */
    virtual void vSq(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 115. Exchanges the bit patterns of a[i] and b[i], one element at a time ascending. */
    virtual void vSwap(float* a, float* b, uint32_t n) const = 0;

    /** Slot 116. Exchanges the bit patterns of a[i] and b[i], one element at a time ascending. */
    virtual void vSwap(double* a, double* b, uint32_t n) const = 0;

    //==============================================================================
    // Slots 117-144: table lookup, thresholds, triangle waves, complex arithmetic.

    /** Slot 117. out[i] = table read at a[i]*scale + offset with linear interpolation, held at table[0] below and
        table[m-1] above; never reads past table[m-1]; m >= 1. A NaN position gives table[m-1] in
        the block loop as in the tail (one rule for every element). */
    virtual void vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const = 0;

    /** Slot 118. out[i] = table read at a[i]*scale + offset with linear interpolation, held at table[0] below and
        table[m-1] above; never reads past table[m-1]; m >= 1. A NaN position gives table[m-1] in
        the block loop as in the tail (one rule for every element). */
    virtual void vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const = 0;

    /** Slot 119. As vTabi inside the table (block and tail group the interpolation differently); outside, the
        first and last segments continued as lines; a NaN position gives NaN; m >= 2. */
    virtual void vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const = 0;

    /** Slot 120. As vTabi inside the table (block and tail group the interpolation differently); outside, the
        first and last segments continued as lines; a NaN position gives NaN; m >= 2. */
    virtual void vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const = 0;

    /** Slot 121. out[i] = a[i] if t <= a[i], else t (NaN gives t). */
    virtual void vThreshold(const float* a, float t, float* out, uint32_t n) const = 0;

    /** Slot 122. out[i] = a[i] if t <= a[i], else t (NaN gives t). */
    virtual void vThreshold(const double* a, double t, double* out, uint32_t n) const = 0;

    /** Slot 123. out[i] = c if a[i] >= t (ordered), else -c (sign bit of c inverted): a NaN input gives -c
        in the block loop as in the tail. */
    virtual void vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const = 0;

    /** Slot 124. out[i] = c if a[i] >= t (ordered), else -c (sign bit of c inverted): a NaN input gives -c
        in the block loop as in the tail. */
    virtual void vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const = 0;

    /** Slot 125. out[i] = sign bit of a[i] with the bits of max(|a[i]|, t) by the maxps rule (a NaN
        magnitude gives t); the sign is set, never inverted, so negative t follows one rule too. */
    virtual void vSignedThreshold(const float* a, float t, float* out, uint32_t n) const = 0;

    /** Slot 126. out[i] = sign bit of a[i] with the bits of max(|a[i]|, t) by the maxps rule (a NaN
        magnitude gives t); the sign is set, never inverted, so negative t follows one rule too. */
    virtual void vSignedThreshold(const double* a, double t, double* out, uint32_t n) const = 0;

    /** Slot 127. out[i] = |N(u) - u| * (peak + peak), u = a[i]*rate, N nearest integer. */
    virtual void vTri(const float* a, float peak, float rate, float* out, uint32_t n) const = 0;

    /** Slot 128. out[i] = |N(u) - u| * (peak + peak), u = a[i]*rate, N nearest integer. */
    virtual void vTri(const double* a, double peak, double rate, double* out, uint32_t n) const = 0;

    /** Slot 129. out[i] = |2 (a[i] - N(a[i]))|, in [0, 1]. */
    virtual void vTriNorm(const float* a, float* out, uint32_t n) const = 0;

    /** Slot 130. out[i] = |2 (a[i] - N(a[i]))|, in [0, 1]. */
    virtual void vTriNorm(const double* a, double* out, uint32_t n) const = 0;

    /** Slot 131. Split complex out = a + b. */
    virtual void zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const = 0;

    /** Slot 132. Split complex out = a + b. */
    virtual void zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const = 0;

    /** Slot 133. Interleaved out[i] = a[i]*b[i] (no conjugate). */
    virtual void zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const = 0;

    /** Slot 134. Interleaved out[i] = a[i]*b[i] (no conjugate). */
    virtual void zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const = 0;

    /** Slot 135. Split out = a*b; out's arrays are written (the record is const, its arrays are not); may be a's or b's. */
    virtual void zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const = 0;

    /** Slot 136. Split out = a*b; out's arrays are written (the record is const, its arrays are not); may be a's or b's. */
    virtual void zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const = 0;

    /** Slot 137. Split in place: a = a*b. */
    virtual void zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const = 0;

    /** Slot 138. Split in place: a = a*b. */
    virtual void zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const = 0;

    /** Slot 139. Interleaved c[i] = c[i] + a[i]*b[i]. */
    virtual void zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const = 0;

    /** Slot 140. Interleaved c[i] = c[i] + a[i]*b[i]. */
    virtual void zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const = 0;

    /** Slot 141. Split c = c + a*b (block and tail group differently). */
    virtual void zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const = 0;

    /** Slot 142. Split c = c + a*b (block and tail group differently). */
    virtual void zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const = 0;

    /** Slot 143. d = d + a*f and e = e + b*f in one pass; d's arrays must not be b's, f's or e's. */
    virtual void zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const = 0;

    /** Slot 144. d = d + a*f and e = e + b*f in one pass; d's arrays must not be b's, f's or e's. */
    virtual void zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const = 0;
    //==============================================================================
    /** Slots 145 and 146: the empty virtual destructor and its deleting form. Defined out of
        line in QVRDispatch.cpp (baseline ISA), so its code exists once and no instruction-set
        translation unit carries a copy the linker could pick. */
    virtual ~QVRSIMD();

    //==============================================================================
    // Operations added after the destructor keep every earlier slot where it was.

    /** Slot 147. out1[i] = Σ_j x1[i + j]·taps[j] and out2[i] = Σ_j x2[i + j]·taps[j] for i < n,
        j < m: each output summed from +0 in ascending tap order with the class's multiply-add
        (fused on the FMA classes), the outputs computed side by side in the lanes, so a long
        filter costs one multiply-add per tap and output with no horizontal sums. The outputs
        must not overlap the inputs. */
    virtual void vCorrelate2(const float* x1, const float* x2, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const = 0;

    /** Slot 148. vCorrelate2 in double. */
    virtual void vCorrelate2(const double* x1, const double* x2, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const = 0;

    /** Slot 149. vBiquadProcess of two channels with the same coefficients and their own state
        (delays1, delays2) in one pass: each channel's samples and state come out bit for bit as
        vBiquadProcess leaves them, while the two independent recursions overlap in time. */
    virtual void vBiquadProcess2(double* x1, double* x2, uint32_t n, const double* coeff, double* delays1, double* delays2, uint32_t sections) const = 0;

    /** Slot 150. vBiquadProcess2 in float. */
    virtual void vBiquadProcess2(float* x1, float* x2, uint32_t n, const float* coeff, float* delays1, float* delays2, uint32_t sections) const = 0;

    /** Flags of vCorrelateRows; combine with |. */
    enum CorrelateRowsFlags : uint32_t
    {
        correlateRowsPlain = 0,
        /** taps[j] == taps[m - 1 - j] for every j: only taps[0 .. (m + 1) / 2) are read, and each
            pair of inputs that share a tap is added before the one multiply. */
        correlateRowsSymmetric = 1,
        /** Adds the sums to out instead of writing them. */
        correlateRowsAccumulate = 2
    };

    /** Slot 151. Correlation along rows of `stride` elements: for k < n,
            out[k] = Σ_{j < m} taps[j]·x[k + j·stride]   (correlateRowsAccumulate: out[k] + that sum).
        Every output is formed in this order, on every class: the terms v_j for j < q, where
        q = m without correlateRowsSymmetric, and with it q = (m + 1) / 2, v_j = x[k + j·stride] +
        x[k + (m − 1 − j)·stride] for j < m / 2 and the centre term v_{m/2} = x[k + (m/2)·stride]
        when m is odd; two sums from +0, one over the even j and one over the odd j, each in
        ascending j with the class's multiply-add (v_j·taps[j] + sum, fused on the FMA classes);
        then even + odd; then out[k] + that when accumulating.
        Laid out as rows of independent lanes (stride equal to the class's lanes,
        getNumParallel's slot 5 or 6, and n a multiple of it), a block of rows slides past the
        taps in registers: one new row per tap for several rows of outputs, and with the
        symmetric flag half the multiplies. Any stride gives the same results, only slower. The
        output must not overlap the input. */
    virtual void vCorrelateRows(const float* x, uint32_t stride, const float* taps, uint32_t m, uint32_t flags, float* out, uint32_t n) const = 0;

    /** Slot 152. vCorrelateRows in double. */
    virtual void vCorrelateRows(const double* x, uint32_t stride, const double* taps, uint32_t m, uint32_t flags, double* out, uint32_t n) const = 0;
};
