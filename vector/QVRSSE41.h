#pragma once
// The SSE4.1 back-end: 128-bit vectors of 4 floats or 2 doubles, alignment 16,
// DAZ/FTZ mask 0x8040, and the reference implementation of every operation of QVRSIMD.
// Its kernels live in QVRSSE41.cpp, the only file compiled with -msse4.1, inside namespace
// sse41 with internal linkage. The class has no data and no constructor of its own; it is
// made with plain new and deleted through QVRSIMD's virtual destructor.

#include "vector/QVRSIMD.h"

class QVRSSE41 : public QVRSIMD
{
public:
    //==============================================================================
    // Slots 0-58
    void vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const override;
    void vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const override;
    uint32_t getAlignment() const override;
    bool getIsAligned(const float* p) const override;
    bool getIsAligned(const double* p) const override;
    uint32_t getNumParallel(const float* p) const override;
    uint32_t getNumParallel(const double* p) const override;
    void mean(const float* a, float* out, uint32_t n) const override;
    void mean(const double* a, double* out, uint32_t n) const override;
    void meanSq(const float* a, float* out, uint32_t n) const override;
    void meanSq(const double* a, double* out, uint32_t n) const override;
    void sumSq(const float* a, float* out, uint32_t n) const override;
    void sumSq(const double* a, double* out, uint32_t n) const override;
    void svDiv(float s, const float* a, float* out, uint32_t n) const override;
    void svDiv(double s, const double* a, double* out, uint32_t n) const override;
    void vAbs(const float* a, float* out, uint32_t n) const override;
    void vAbs(const double* a, double* out, uint32_t n) const override;
    void vAdd(const float* a, float* b, uint32_t n) const override;
    void vAdd(const double* a, double* b, uint32_t n) const override;
    void vAdd(const float* a, const float* b, float* out, uint32_t n) const override;
    void vAdd(const double* a, const double* b, double* out, uint32_t n) const override;
    void vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const override;
    void vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const override;
    void vComplexToReal(const float* z, float* re, float* im, uint32_t n) const override;
    void vComplexToReal(const double* z, double* re, double* im, uint32_t n) const override;
    void vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const override;
    void vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const override;
    void vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const override;
    void vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const override;
    void vCopySign(const float* a, const float* b, float* out, uint32_t n) const override;
    void vCopySign(const double* a, const double* b, double* out, uint32_t n) const override;
    void vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const override;
    void vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const override;
    void vDiv(const float* a, const float* b, float* out, uint32_t n) const override;
    void vDiv(const double* a, const double* b, double* out, uint32_t n) const override;
    void dotProduct(const float* a, const float* b, float* out, uint32_t n) const override;
    void dotProduct(const double* a, const double* b, double* out, uint32_t n) const override;
    void dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const override;
    void dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const override;
    int64_t getDAZFTZMask() const override;
    int64_t getCSR() const override;
    void setCSR(int64_t v) const override;
    void setDAZFTZ(bool on) const override;
    void vClip(const float* a, float lo, float hi, float* out, uint32_t n) const override;
    void vClip(const double* a, double lo, double hi, double* out, uint32_t n) const override;
    void vClr(float* out, uint32_t n) const override;
    void vClr(double* out, uint32_t n) const override;
    void vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const override;
    void vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const override;
    void vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const override;
    void vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const override;
    void vFill(float* out, float v, uint32_t n) const override;
    void vFill(double* out, double v, uint32_t n) const override;
    void vFloor(const float* a, float* out, uint32_t n) const override;
    void vFloor(const double* a, double* out, uint32_t n) const override;
    void vFrac(const float* a, float* out, uint32_t n) const override;
    void vFrac(const double* a, double* out, uint32_t n) const override;
    void vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const override;
    void vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const override;
    //==============================================================================
    // Slots 59-116
    void vMax(const float* a, const float* b, float* out, uint32_t n) const override;
    void vMax(const double* a, const double* b, double* out, uint32_t n) const override;
    void vMaxMag(const float* a, const float* b, float* out, uint32_t n) const override;
    void vMaxMag(const double* a, const double* b, double* out, uint32_t n) const override;
    void vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const override;
    void vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const override;
    void vMul(const float* a, float* b, uint32_t n) const override;
    void vMul(const double* a, double* b, uint32_t n) const override;
    void vMul(const float* a, const float* b, float* out, uint32_t n) const override;
    void vMul(const double* a, const double* b, double* out, uint32_t n) const override;
    void vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const override;
    void vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const override;
    void vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const override;
    void vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const override;
    void vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const override;
    void vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const override;
    void vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const override;
    void vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const override;
    void vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const override;
    void vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const override;
    void vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const override;
    void vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const override;
    void vNeg(const float* a, float* out, uint32_t n) const override;
    void vNeg(const double* a, double* out, uint32_t n) const override;
    void vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const override;
    void vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const override;
    void vRec(const float* a, float* out, uint32_t n) const override;
    void vRec(const double* a, double* out, uint32_t n) const override;
    void vsDiv(const float* a, float s, float* out, uint32_t n) const override;
    void vsDiv(const double* a, double s, double* out, uint32_t n) const override;
    void vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const override;
    void vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const override;
    void vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const override;
    void vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const override;
    void vSub(const float* a, const float* b, float* out, uint32_t n) const override;
    void vSub(const double* a, const double* b, double* out, uint32_t n) const override;
    void vsAdd(const float* a, float s, float* out, uint32_t n) const override;
    void vsAdd(const double* a, double s, double* out, uint32_t n) const override;
    void vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const override;
    void vsMul(const float* a, float s, float* out, uint32_t n) const override;
    void vsMul(const double* a, double s, double* out, uint32_t n) const override;
    void vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const override;
    void vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const override;
    void vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const override;
    void vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const override;
    void vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const override;
    void vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const override;
    void vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const override;
    void vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const override;
    void vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const override;
    void vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const override;
    void vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const override;
    void vSq(float* a, uint32_t n) const override;
    void vSq(double* a, uint32_t n) const override;
    void vSq(const float* a, float* out, uint32_t n) const override;
    void vSq(const double* a, double* out, uint32_t n) const override;
    void vSwap(float* a, float* b, uint32_t n) const override;
    void vSwap(double* a, double* b, uint32_t n) const override;
    //==============================================================================
    // Slots 117-144
    void vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const override;
    void vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const override;
    void vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const override;
    void vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const override;
    void vThreshold(const float* a, float t, float* out, uint32_t n) const override;
    void vThreshold(const double* a, double t, double* out, uint32_t n) const override;
    void vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const override;
    void vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const override;
    void vSignedThreshold(const float* a, float t, float* out, uint32_t n) const override;
    void vSignedThreshold(const double* a, double t, double* out, uint32_t n) const override;
    void vTri(const float* a, float peak, float rate, float* out, uint32_t n) const override;
    void vTri(const double* a, double peak, double rate, double* out, uint32_t n) const override;
    void vTriNorm(const float* a, float* out, uint32_t n) const override;
    void vTriNorm(const double* a, double* out, uint32_t n) const override;
    void zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const override;
    void zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const override;
    void zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const override;
    void zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const override;
    void zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const override;
    void zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const override;
    void zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const override;
    void zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const override;
    void zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const override;
    void zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const override;
    void zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const override;
    void zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const override;
    void zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const override;
    void zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const override;

    /** Empty, like the interface's. Declared so that its code is emitted once, at the baseline
        ISA in QVRDispatch.cpp, and never as a weak copy in another instruction set's file. */
    ~QVRSSE41() override;
};
