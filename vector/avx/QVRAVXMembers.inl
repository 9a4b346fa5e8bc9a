// The member functions of QVRAVX and QVRAVXFMA: each slot forwards to its kernel in the
// including file's namespace. The including file defines QVR_AVX_CLASS (the class) and the
// namespace alias K (its kernels) before including this, after QVRAVXKernels.inl.

void QVR_AVX_CLASS::vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const
{
    K::vBiquadProcess(x, n, coeff, delays, sections);
}

void QVR_AVX_CLASS::vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const
{
    K::vBiquadProcess(x, n, coeff, delays, sections);
}

uint32_t QVR_AVX_CLASS::getAlignment() const
{
    return 32;
}

bool QVR_AVX_CLASS::getIsAligned(const float* p) const
{
    return (reinterpret_cast<uintptr_t>(p) & 0x1fu) == 0;
}

bool QVR_AVX_CLASS::getIsAligned(const double* p) const
{
    return (reinterpret_cast<uintptr_t>(p) & 0x1fu) == 0;
}

uint32_t QVR_AVX_CLASS::getNumParallel(const float* p) const
{
    static_cast<void>(p);
    return 8;
}

uint32_t QVR_AVX_CLASS::getNumParallel(const double* p) const
{
    static_cast<void>(p);
    return 4;
}

void QVR_AVX_CLASS::mean(const float* a, float* out, uint32_t n) const
{
    K::mean(a, out, n);
}

void QVR_AVX_CLASS::mean(const double* a, double* out, uint32_t n) const
{
    K::mean(a, out, n);
}

void QVR_AVX_CLASS::meanSq(const float* a, float* out, uint32_t n) const
{
    sumSq(a, out, n); // through the table, so this is the class's own sum of squares
    out[0] = out[0] / static_cast<float>(n);
}

void QVR_AVX_CLASS::meanSq(const double* a, double* out, uint32_t n) const
{
    sumSq(a, out, n); // through the table, so this is the class's own sum of squares
    out[0] = out[0] / static_cast<double>(n);
}

void QVR_AVX_CLASS::sumSq(const float* a, float* out, uint32_t n) const
{
    K::sumSq(a, out, n);
}

void QVR_AVX_CLASS::sumSq(const double* a, double* out, uint32_t n) const
{
    K::sumSq(a, out, n);
}

void QVR_AVX_CLASS::svDiv(float s, const float* a, float* out, uint32_t n) const
{
    K::svDiv(s, a, out, n);
}

void QVR_AVX_CLASS::svDiv(double s, const double* a, double* out, uint32_t n) const
{
    K::svDiv(s, a, out, n);
}

void QVR_AVX_CLASS::vAbs(const float* a, float* out, uint32_t n) const
{
    K::vAbs(a, out, n);
}

void QVR_AVX_CLASS::vAbs(const double* a, double* out, uint32_t n) const
{
    K::vAbs(a, out, n);
}

void QVR_AVX_CLASS::vAdd(const float* a, float* b, uint32_t n) const
{
    K::vAddInPlace(a, b, n);
}

void QVR_AVX_CLASS::vAdd(const double* a, double* b, uint32_t n) const
{
    K::vAddInPlace(a, b, n);
}

void QVR_AVX_CLASS::vAdd(const float* a, const float* b, float* out, uint32_t n) const
{
    K::vAdd(a, b, out, n);
}

void QVR_AVX_CLASS::vAdd(const double* a, const double* b, double* out, uint32_t n) const
{
    K::vAdd(a, b, out, n);
}

void QVR_AVX_CLASS::vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    K::vAddMul(a, b, c, out, n);
}

void QVR_AVX_CLASS::vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    K::vAddMul(a, b, c, out, n);
}

void QVR_AVX_CLASS::vComplexToReal(const float* z, float* re, float* im, uint32_t n) const
{
    K::complexToReal(z, re, im, n, 20);
}

void QVR_AVX_CLASS::vComplexToReal(const double* z, double* re, double* im, uint32_t n) const
{
    K::complexToReal(z, re, im, n, 20);
}

void QVR_AVX_CLASS::vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const
{
    K::complexToReal(reinterpret_cast<const float*>(z), re, im, n, 24);
}

void QVR_AVX_CLASS::vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const
{
    K::complexToReal(reinterpret_cast<const double*>(z), re, im, n, 22);
}

void QVR_AVX_CLASS::vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    K::vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVR_AVX_CLASS::vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    K::vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVR_AVX_CLASS::vCopySign(const float* a, const float* b, float* out, uint32_t n) const
{
    K::vCopySign(a, b, out, n);
}

void QVR_AVX_CLASS::vCopySign(const double* a, const double* b, double* out, uint32_t n) const
{
    K::vCopySign(a, b, out, n);
}

void QVR_AVX_CLASS::vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const
{
    K::vCrossfade(a, b, g, out, n);
}

void QVR_AVX_CLASS::vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const
{
    K::vCrossfade(a, b, g, out, n);
}

void QVR_AVX_CLASS::vDiv(const float* a, const float* b, float* out, uint32_t n) const
{
    K::vDiv(a, b, out, n);
}

void QVR_AVX_CLASS::vDiv(const double* a, const double* b, double* out, uint32_t n) const
{
    K::vDiv(a, b, out, n);
}

void QVR_AVX_CLASS::dotProduct(const float* a, const float* b, float* out, uint32_t n) const
{
    K::dotProduct(a, b, out, n);
}

void QVR_AVX_CLASS::dotProduct(const double* a, const double* b, double* out, uint32_t n) const
{
    K::dotProduct(a, b, out, n);
}

void QVR_AVX_CLASS::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const
{
    K::dotProduct2(a, b, c, out1, out2, n);
}

void QVR_AVX_CLASS::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const
{
    K::dotProduct2(a, b, c, out1, out2, n);
}

int64_t QVR_AVX_CLASS::getDAZFTZMask() const
{
    return 0x8040;
}

int64_t QVR_AVX_CLASS::getCSR() const
{
    return K::getCSR();
}

void QVR_AVX_CLASS::setCSR(int64_t v) const
{
    K::setCSR(v);
}

void QVR_AVX_CLASS::setDAZFTZ(bool on) const
{
    K::setDAZFTZ(on);
}

void QVR_AVX_CLASS::vClip(const float* a, float lo, float hi, float* out, uint32_t n) const
{
    K::vClip(a, lo, hi, out, n);
}

void QVR_AVX_CLASS::vClip(const double* a, double lo, double hi, double* out, uint32_t n) const
{
    K::vClip(a, lo, hi, out, n);
}

void QVR_AVX_CLASS::vClr(float* out, uint32_t n) const
{
    K::vClr(out, n);
}

void QVR_AVX_CLASS::vClr(double* out, uint32_t n) const
{
    K::vClr(out, n);
}

void QVR_AVX_CLASS::vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const
{
    K::vDownsample(x, step, taps, m, out, n);
}

void QVR_AVX_CLASS::vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const
{
    K::vDownsample(x, step, taps, m, out, n);
}

void QVR_AVX_CLASS::vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    K::vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVR_AVX_CLASS::vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    K::vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVR_AVX_CLASS::vFill(float* out, float v, uint32_t n) const
{
    K::vFill(out, v, n);
}

void QVR_AVX_CLASS::vFill(double* out, double v, uint32_t n) const
{
    K::vFill(out, v, n);
}

void QVR_AVX_CLASS::vFloor(const float* a, float* out, uint32_t n) const
{
    K::vFloor(a, out, n);
}

void QVR_AVX_CLASS::vFloor(const double* a, double* out, uint32_t n) const
{
    K::vFloor(a, out, n);
}

void QVR_AVX_CLASS::vFrac(const float* a, float* out, uint32_t n) const
{
    K::vFrac(a, out, n);
}

void QVR_AVX_CLASS::vFrac(const double* a, double* out, uint32_t n) const
{
    K::vFrac(a, out, n);
}

void QVR_AVX_CLASS::vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const
{
    K::vInterpQuad(y, pos, out, n);
}

void QVR_AVX_CLASS::vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const
{
    K::vInterpQuad(y, pos, out, n);
}

void QVR_AVX_CLASS::vMax(const float* a, const float* b, float* out, uint32_t n) const
{
    K::vMax(a, b, out, n);
}

void QVR_AVX_CLASS::vMax(const double* a, const double* b, double* out, uint32_t n) const
{
    K::vMax(a, b, out, n);
}

void QVR_AVX_CLASS::vMaxMag(const float* a, const float* b, float* out, uint32_t n) const
{
    K::vMaxMag(a, b, out, n);
}

void QVR_AVX_CLASS::vMaxMag(const double* a, const double* b, double* out, uint32_t n) const
{
    K::vMaxMag(a, b, out, n);
}

void QVR_AVX_CLASS::vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const
{
    K::vMidSide(a, b, out1, out2, n, halve);
}

void QVR_AVX_CLASS::vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const
{
    K::vMidSide(a, b, out1, out2, n, halve);
}

void QVR_AVX_CLASS::vMul(const float* a, float* b, uint32_t n) const
{
    K::vMulInPlace(a, b, n);
}

void QVR_AVX_CLASS::vMul(const double* a, double* b, uint32_t n) const
{
    K::vMulInPlace(a, b, n);
}

void QVR_AVX_CLASS::vMul(const float* a, const float* b, float* out, uint32_t n) const
{
    K::vMul(a, b, out, n);
}

void QVR_AVX_CLASS::vMul(const double* a, const double* b, double* out, uint32_t n) const
{
    K::vMul(a, b, out, n);
}

void QVR_AVX_CLASS::vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const
{
    K::vMulToInt(a, b, out, n);
}

void QVR_AVX_CLASS::vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const
{
    K::vMulToInt(a, b, out, n);
}

void QVR_AVX_CLASS::vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    K::vMulAdd(a, b, c, out, n);
}

void QVR_AVX_CLASS::vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    K::vMulAdd(a, b, c, out, n);
}

void QVR_AVX_CLASS::vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    K::vMulMul(a, b, c, out, n);
}

void QVR_AVX_CLASS::vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    K::vMulMul(a, b, c, out, n);
}

void QVR_AVX_CLASS::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    K::vMulMulAdd(a, b, c, d, out, n);
}

void QVR_AVX_CLASS::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    K::vMulMulAdd(a, b, c, d, out, n);
}

void QVR_AVX_CLASS::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    K::vMulMulSub(a, b, c, d, out, n);
}

void QVR_AVX_CLASS::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    K::vMulMulSub(a, b, c, d, out, n);
}

void QVR_AVX_CLASS::vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    K::vMulSub(a, b, c, out, n);
}

void QVR_AVX_CLASS::vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    K::vMulSub(a, b, c, out, n);
}

void QVR_AVX_CLASS::vNeg(const float* a, float* out, uint32_t n) const
{
    K::vNeg(a, out, n);
}

void QVR_AVX_CLASS::vNeg(const double* a, double* out, uint32_t n) const
{
    K::vNeg(a, out, n);
}

void QVR_AVX_CLASS::vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const
{
    K::vPoly(x, coeff, m, out, n);
}

void QVR_AVX_CLASS::vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const
{
    K::vPoly(x, coeff, m, out, n);
}

void QVR_AVX_CLASS::vRec(const float* a, float* out, uint32_t n) const
{
    K::vRec(a, out, n);
}

void QVR_AVX_CLASS::vRec(const double* a, double* out, uint32_t n) const
{
    K::vRec(a, out, n);
}

void QVR_AVX_CLASS::vsDiv(const float* a, float s, float* out, uint32_t n) const
{
    K::vsDiv(a, s, out, n);
}

void QVR_AVX_CLASS::vsDiv(const double* a, double s, double* out, uint32_t n) const
{
    K::vsDiv(a, s, out, n);
}

void QVR_AVX_CLASS::vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const
{
    K::vSignSplit(a, pos, neg, n, negate);
}

void QVR_AVX_CLASS::vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const
{
    K::vSignSplit(a, pos, neg, n, negate);
}

void QVR_AVX_CLASS::vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const
{
    K::vSortIndex(values, indices, n, ascending);
}

void QVR_AVX_CLASS::vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const
{
    K::vSortIndex(values, indices, n, ascending);
}

void QVR_AVX_CLASS::vSub(const float* a, const float* b, float* out, uint32_t n) const
{
    K::vSub(a, b, out, n);
}

void QVR_AVX_CLASS::vSub(const double* a, const double* b, double* out, uint32_t n) const
{
    K::vSub(a, b, out, n);
}

void QVR_AVX_CLASS::vsAdd(const float* a, float s, float* out, uint32_t n) const
{
    K::vsAdd(a, s, out, n);
}

void QVR_AVX_CLASS::vsAdd(const double* a, double s, double* out, uint32_t n) const
{
    K::vsAdd(a, s, out, n);
}

void QVR_AVX_CLASS::vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    K::vsAddInt(a, s, out, n);
}

void QVR_AVX_CLASS::vsMul(const float* a, float s, float* out, uint32_t n) const
{
    K::vsMul(a, s, out, n);
}

void QVR_AVX_CLASS::vsMul(const double* a, double s, double* out, uint32_t n) const
{
    K::vsMul(a, s, out, n);
}

void QVR_AVX_CLASS::vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    K::vsMulInt(a, s, out, n);
}

void QVR_AVX_CLASS::vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const
{
    K::vsMulAdd(a, s, b, out, n);
}

void QVR_AVX_CLASS::vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const
{
    K::vsMulAdd(a, s, b, out, n);
}

void QVR_AVX_CLASS::vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const
{
    K::vsMulsAdd(a, s1, s2, out, n);
}

void QVR_AVX_CLASS::vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const
{
    K::vsMulsAdd(a, s1, s2, out, n);
}

void QVR_AVX_CLASS::vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const
{
    K::vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVR_AVX_CLASS::vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const
{
    K::vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVR_AVX_CLASS::vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    K::vSubMul(a, b, c, out, n);
}

void QVR_AVX_CLASS::vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    K::vSubMul(a, b, c, out, n);
}

void QVR_AVX_CLASS::vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const
{
    K::vSubsMul(a, b, s, out, n);
}

void QVR_AVX_CLASS::vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const
{
    K::vSubsMul(a, b, s, out, n);
}

void QVR_AVX_CLASS::vSq(float* a, uint32_t n) const
{
    K::vSq(static_cast<const float*>(a), a, n);
}

void QVR_AVX_CLASS::vSq(double* a, uint32_t n) const
{
    K::vSq(static_cast<const double*>(a), a, n);
}

void QVR_AVX_CLASS::vSq(const float* a, float* out, uint32_t n) const
{
    K::vSq(a, out, n);
}

void QVR_AVX_CLASS::vSq(const double* a, double* out, uint32_t n) const
{
    K::vSq(a, out, n);
}

void QVR_AVX_CLASS::vSwap(float* a, float* b, uint32_t n) const
{
    K::vSwap(a, b, n);
}

void QVR_AVX_CLASS::vSwap(double* a, double* b, uint32_t n) const
{
    K::vSwap(a, b, n);
}

void QVR_AVX_CLASS::vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    K::vTabi(a, scale, offset, table, m, out, n);
}

void QVR_AVX_CLASS::vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    K::vTabi(a, scale, offset, table, m, out, n);
}

void QVR_AVX_CLASS::vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    K::vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVR_AVX_CLASS::vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    K::vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVR_AVX_CLASS::vThreshold(const float* a, float t, float* out, uint32_t n) const
{
    K::vThreshold(a, t, out, n);
}

void QVR_AVX_CLASS::vThreshold(const double* a, double t, double* out, uint32_t n) const
{
    K::vThreshold(a, t, out, n);
}

void QVR_AVX_CLASS::vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const
{
    K::vThreshSignedConst(a, t, c, out, n);
}

void QVR_AVX_CLASS::vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const
{
    K::vThreshSignedConst(a, t, c, out, n);
}

void QVR_AVX_CLASS::vSignedThreshold(const float* a, float t, float* out, uint32_t n) const
{
    K::vSignedThreshold(a, t, out, n);
}

void QVR_AVX_CLASS::vSignedThreshold(const double* a, double t, double* out, uint32_t n) const
{
    K::vSignedThreshold(a, t, out, n);
}

void QVR_AVX_CLASS::vTri(const float* a, float peak, float rate, float* out, uint32_t n) const
{
    K::vTri(a, peak, rate, out, n);
}

void QVR_AVX_CLASS::vTri(const double* a, double peak, double rate, double* out, uint32_t n) const
{
    K::vTri(a, peak, rate, out, n);
}

void QVR_AVX_CLASS::vTriNorm(const float* a, float* out, uint32_t n) const
{
    K::vTriNorm(a, out, n);
}

void QVR_AVX_CLASS::vTriNorm(const double* a, double* out, uint32_t n) const
{
    K::vTriNorm(a, out, n);
}

void QVR_AVX_CLASS::zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const
{
    K::zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVR_AVX_CLASS::zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const
{
    K::zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVR_AVX_CLASS::zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const
{
    K::zvMulInterleaved(reinterpret_cast<const float*>(a), reinterpret_cast<const float*>(b), reinterpret_cast<float*>(out), n);
}

void QVR_AVX_CLASS::zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const
{
    K::zvMulInterleaved(reinterpret_cast<const double*>(a), reinterpret_cast<const double*>(b), reinterpret_cast<double*>(out), n);
}

void QVR_AVX_CLASS::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const
{
    K::zvMulSplit(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n,
                  K::aligned32(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp));
}

void QVR_AVX_CLASS::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const
{
    K::zvMulSplit(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n,
                  K::aligned32(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp));
}

void QVR_AVX_CLASS::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const
{
    K::zvMulSplit(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n,
                  K::aligned32(a->realp, a->imagp, b->realp, b->imagp));
}

void QVR_AVX_CLASS::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const
{
    K::zvMulSplit(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n,
                  K::aligned32(a->realp, a->imagp, b->realp, b->imagp));
}

void QVR_AVX_CLASS::zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const
{
    K::zvMulAddInterleaved(reinterpret_cast<const float*>(a), reinterpret_cast<const float*>(b), reinterpret_cast<float*>(c), n);
}

void QVR_AVX_CLASS::zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const
{
    K::zvMulAddInterleaved(reinterpret_cast<const double*>(a), reinterpret_cast<const double*>(b), reinterpret_cast<double*>(c), n);
}

void QVR_AVX_CLASS::zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const
{
    K::zvMulAddSplit(ar, ai, br, bi, cr, ci, n);
}

void QVR_AVX_CLASS::zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const
{
    K::zvMulAddSplit(ar, ai, br, bi, cr, ci, n);
}

void QVR_AVX_CLASS::zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const
{
    K::zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

void QVR_AVX_CLASS::zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const
{
    K::zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

void QVR_AVX_CLASS::vCorrelate2(const float* x1, const float* x2, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    K::vCorrelate2(x1, x2, taps, m, out1, out2, n);
}

void QVR_AVX_CLASS::vCorrelate2(const double* x1, const double* x2, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    K::vCorrelate2(x1, x2, taps, m, out1, out2, n);
}

void QVR_AVX_CLASS::vBiquadProcess2(double* x1, double* x2, uint32_t n, const double* coeff, double* delays1, double* delays2, uint32_t sections) const
{
    K::vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections);
}

void QVR_AVX_CLASS::vBiquadProcess2(float* x1, float* x2, uint32_t n, const float* coeff, float* delays1, float* delays2, uint32_t sections) const
{
    K::vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections);
}

void QVR_AVX_CLASS::vCorrelateRows(const float* x, uint32_t stride, const float* taps, uint32_t m, uint32_t flags, float* out, uint32_t n) const
{
    K::correlateRows<K::CorrelateRowsOps<float>>(x, stride, taps, m, flags, out, n);
}

void QVR_AVX_CLASS::vCorrelateRows(const double* x, uint32_t stride, const double* taps, uint32_t m, uint32_t flags, double* out, uint32_t n) const
{
    K::correlateRows<K::CorrelateRowsOps<double>>(x, stride, taps, m, flags, out, n);
}
