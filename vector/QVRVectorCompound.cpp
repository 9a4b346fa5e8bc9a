// The compound free vector functions: predicates, extremes with a location, running sums and
// maxima, denormal clean-up, wrapping and folding, packed-spectrum multiply-accumulate, circular
// shift and table interpolation. Multi-step functions use their output array as their only
// working storage.
//
// At their edges these functions choose the safe reading:
//  - extremes with a location, vQVR_vrsumMod and the running maxima return at once for counts
//    that would have read or written outside the arrays (0, and 1 for vQVR_vrsumMod);
//  - vQVR_vWrapGreaterThan keeps the negated wrap value in a local instead of storing it through
//    the caller's pointer, so repeated calls with the same wrap value give the same result;
//  - vQVR_vCircShift takes the shift modulo the count instead of leaving dst stale;
//  - the packed corrections of vQVR_zvMulAdd and vQVR_zvMulAdd2 touch element 0 only when there
//    is one.

#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <stdexcept>

#include "platform/accelerate/Accelerate.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
//==============================================================================
// Predicates

template <typename T>
bool allZero(const T* in, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (!(in[i] == T(0)))
            return false;
    return true;
}

template <typename T>
bool allEqual(const T* a, const T* b, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

template <typename T>
bool anyNaN(const T* in, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (in[i] != in[i])
            return true;
    return false;
}

//==============================================================================
// Extremes with a location

/** The last occurrence comes from a backward scan: the platform then counts its index in strides
    of -1 from the last element. */
template <typename T, typename Extreme>
void extremeWithLocation(Extreme extreme, const T* in, T* result, int* index, vQVR_Index_Location location, uint32_t n)
{
    if (n == 0)
        return;
    vDSP_Length offset = 0;
    if (location == vQVR_Index_First)
    {
        extreme(in, 1, result, &offset, n);
        *index = static_cast<int>(offset);
        return;
    }
    const uint32_t last = n - 1;
    extreme(in + last, -1, result, &offset, n);
    *index = static_cast<int>(last) + static_cast<int32_t>(static_cast<uint32_t>(offset));
}

//==============================================================================
// Running sums and maxima

template <typename T, typename RunningSum>
void runningSumInPlace(RunningSum runningSum, T* inout, uint32_t n)
{
    // The platform's running sum leaves out its first element; adding it into the second and
    // restoring it afterwards makes every element the sum up to and including itself.
    if (n < 2)
        return;
    const T first = inout[0];
    inout[1] = inout[1] + first;
    const T one = 1;
    runningSum(inout, 1, &one, inout, 1, n);
    inout[0] = first;
}

template <typename T, typename Key>
void runningMax(const T* in, T* out, uint32_t n, bool backward, Key key)
{
    if (n == 0)
        return;
    if (!backward)
    {
        out[0] = key(in[0]);
        for (uint32_t i = 1; i < n; ++i)
        {
            const T value = key(in[i]);
            out[i] = value > out[i - 1] ? value : out[i - 1];
        }
        return;
    }
    out[n - 1] = key(in[n - 1]);
    for (uint32_t i = n - 1; i-- > 0;)
    {
        const T value = key(in[i]);
        out[i] = value > out[i + 1] ? value : out[i + 1];
    }
}

template <typename T>
T same(T x)
{
    return x;
}

template <typename T>
T magnitude(T x)
{
    return std::fabs(x);
}

//==============================================================================
// Element loops

template <typename T>
void undenormalize(const T* in, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T x = in[i];
        const bool zeroOrSubnormal = x == T(0) || (std::isfinite(x) && std::fabs(x) < std::numeric_limits<T>::min());
        out[i] = zeroOrSubnormal ? T(0) : x;
    }
}

template <typename T>
void scalarMin(const T* in, T s, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] = in[i] < s ? in[i] : s;
}

//==============================================================================
// Packed-spectrum multiply-accumulate

template <typename T>
void multiplyAccumulate(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* outRe, T* outIm, uint32_t n, bool packed)
{
    if (!packed || n == 0)
    {
        vQVR_activeSIMD->zvMulAdd(aRe, aIm, bRe, bIm, outRe, outIm, n);
        return;
    }
    // Element 0 holds two real values: the complex product would mix them, so its parts are
    // multiplied separately. The slot's real part already holds aRe*bRe - aIm*bIm.
    const T t = aIm[0] * bIm[0];
    const T u = outIm[0] + t;
    vQVR_activeSIMD->zvMulAdd(aRe, aIm, bRe, bIm, outRe, outIm, n);
    outRe[0] = outRe[0] + t;
    outIm[0] = u;
}

template <typename T>
void multiplyAccumulateTwo(const T* aRe, const T* aIm, const T* bRe, const T* bIm, const T* cRe, const T* cIm, T* out1Re,
                           T* out1Im, T* out2Re, T* out2Im, uint32_t n, bool packed)
{
    if (!packed || n == 0)
    {
        vQVR_activeSIMD->zvMulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
        return;
    }
    const T t1 = aIm[0] * cIm[0];
    const T t2 = bIm[0] * cIm[0];
    const T u1 = out1Im[0] + t1;
    const T u2 = out2Im[0] + t2;
    vQVR_activeSIMD->zvMulAdd2(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n);
    out1Re[0] = out1Re[0] + t1;
    out1Im[0] = u1;
    out2Re[0] = out2Re[0] + t2;
    out2Im[0] = u2;
}

constexpr vDSP_Length unlimitedTable = 2147483647;
} // namespace

//==============================================================================

bool vQVR_isZero(const float* in, uint32_t n) { return allZero(in, n); }
bool vQVR_isZero(const double* in, uint32_t n) { return allZero(in, n); }
bool vQVR_equals(const float* a, const float* b, uint32_t n) { return allEqual(a, b, n); }
bool vQVR_equals(const double* a, const double* b, uint32_t n) { return allEqual(a, b, n); }
bool vQVR_containsNaN(const float* in, uint32_t n) { return anyNaN(in, n); }
bool vQVR_containsNaN(const double* in, uint32_t n) { return anyNaN(in, n); }

void vQVR_maxIndex(const float* in, float* result, int* index, vQVR_Index_Location location, uint32_t n)
{
    extremeWithLocation<float>(vDSP_maxvi, in, result, index, location, n);
}
void vQVR_maxIndex(const double* in, double* result, int* index, vQVR_Index_Location location, uint32_t n)
{
    extremeWithLocation<double>(vDSP_maxviD, in, result, index, location, n);
}
void vQVR_maxMagIndex(const float* in, float* result, int* index, vQVR_Index_Location location, uint32_t n)
{
    extremeWithLocation<float>(vDSP_maxmgvi, in, result, index, location, n);
}
void vQVR_maxMagIndex(const double* in, double* result, int* index, vQVR_Index_Location location, uint32_t n)
{
    extremeWithLocation<double>(vDSP_maxmgviD, in, result, index, location, n);
}

void vQVR_vrsumMod(float* inout, uint32_t n) { runningSumInPlace(vDSP_vrsum, inout, n); }
void vQVR_vrsumMod(double* inout, uint32_t n) { runningSumInPlace(vDSP_vrsumD, inout, n); }
void vQVR_vRunningMax(const float* in, float* out, uint32_t n, bool backward) { runningMax(in, out, n, backward, same<float>); }
void vQVR_vRunningMax(const double* in, double* out, uint32_t n, bool backward) { runningMax(in, out, n, backward, same<double>); }
void vQVR_vRunningMaxMag(const float* in, float* out, uint32_t n, bool backward) { runningMax(in, out, n, backward, magnitude<float>); }
void vQVR_vRunningMaxMag(const double* in, double* out, uint32_t n, bool backward) { runningMax(in, out, n, backward, magnitude<double>); }

void vQVR_vUndenormalize(const float* in, float* out, uint32_t n) { undenormalize(in, out, n); }
void vQVR_vUndenormalize(const double* in, double* out, uint32_t n) { undenormalize(in, out, n); }
void vQVR_vsMin(const float* in, float s, float* out, uint32_t n) { scalarMin(in, s, out, n); }
void vQVR_vsMin(const double* in, double s, double* out, uint32_t n) { scalarMin(in, s, out, n); }

//==============================================================================
// Wrapping and folding

namespace
{
template <typename T>
void wrapGreaterThan(T* x, const T* threshold, const T* wrap, T* out, uint32_t n)
{
    const T wrapValue = *wrap;
    const T negatedWrap = -wrapValue;
    vQVR_vsMax(x, *threshold, out, n);         // out = max(x, T)
    vQVR_vNeg(out, out, n);                    // out = -max(x, T)
    vQVR_vsAdd(out, wrapValue, out, n);        // out = W - max(x, T)
    vQVR_vAdd(x, out, x, n);                   // x = x + W - max(x, T)
    vQVR_vsAdd(x, negatedWrap, x, n);          // x = x - max(x, T)
    vQVR_vAdd(x, out, out, n);                 // out = x + W - 2 max(x, T)
}

template <typename T>
void clipMirror(const T* in, T* out, uint32_t n)
{
    vQVR_vsMul(in, T(0.5), out, n);
    vQVR_vRound(out, out, n);                  // the nearest even integer, halved
    vQVR_vsMul(out, T(2), out, n);
    vQVR_vSub(out, in, out, n);
    vQVR_vAbs(out, out, n);
    vQVR_vCopySign(out, in, out, n);
}

template <typename T>
void clipWrapII(const T* in, T* out, uint32_t n)
{
    vQVR_vsMul(in, T(0.5), out, n);
    vQVR_vRound(out, out, n);
    vQVR_vsMul(out, T(-2), out, n);
    vQVR_vAdd(in, out, out, n);
}

template <typename T>
void phaseWrap(const T* in, T m, T* out, uint32_t n)
{
    const T reciprocal = T(1) / m;
    vQVR_vsMul(in, reciprocal, out, n);
    vQVR_vFrac(out, out, n);
    vQVR_vsMul(out, m, out, n);
}
} // namespace

void vQVR_vWrapGreaterThan(float* x, const float* threshold, const float* wrap, float* out, uint32_t n) { wrapGreaterThan(x, threshold, wrap, out, n); }
void vQVR_vWrapGreaterThan(double* x, const double* threshold, const double* wrap, double* out, uint32_t n) { wrapGreaterThan(x, threshold, wrap, out, n); }
void vQVR_vClipMirror(const float* in, float* out, uint32_t n) { clipMirror(in, out, n); }
void vQVR_vClipMirror(const double* in, double* out, uint32_t n) { clipMirror(in, out, n); }
void vQVR_vClipWrapII(const float* in, float* out, uint32_t n) { clipWrapII(in, out, n); }
void vQVR_vClipWrapII(const double* in, double* out, uint32_t n) { clipWrapII(in, out, n); }
void vQVR_vPhaseWrap(const float* in, float m, float* out, uint32_t n) { phaseWrap(in, m, out, n); }
void vQVR_vPhaseWrap(const double* in, double m, double* out, uint32_t n) { phaseWrap(in, m, out, n); }
void vQVR_vConstantMod(const float* in, float m, float* out, uint32_t n) { phaseWrap(in, m, out, n); }
void vQVR_vConstantMod(const double* in, double m, double* out, uint32_t n) { phaseWrap(in, m, out, n); }

void vQVR_vMulOneMinus(const float* a, const float* b, float* out, uint32_t n)
{
    vDSP_vmsb(a, 1, b, 1, a, 1, out, 1, n); // a*b - a
    vDSP_vneg(out, 1, out, 1, n);
}
void vQVR_vMulOneMinus(const double* a, const double* b, double* out, uint32_t n)
{
    vDSP_vmsbD(a, 1, b, 1, a, 1, out, 1, n);
    vDSP_vnegD(out, 1, out, 1, n);
}

//==============================================================================
// Complex multiply-accumulate

void vQVR_zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm, uint32_t n, bool packed)
{
    multiplyAccumulate(aRe, aIm, bRe, bIm, outRe, outIm, n, packed);
}
void vQVR_zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe, double* outIm, uint32_t n, bool packed)
{
    multiplyAccumulate(aRe, aIm, bRe, bIm, outRe, outIm, n, packed);
}
void vQVR_zvMulAdd(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, QVRSplitComplex<float>* inout, uint32_t n, bool packed)
{
    multiplyAccumulate<float>(a->realp, a->imagp, b->realp, b->imagp, inout->realp, inout->imagp, n, packed);
}
void vQVR_zvMulAdd(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, QVRSplitComplex<double>* inout, uint32_t n, bool packed)
{
    multiplyAccumulate<double>(a->realp, a->imagp, b->realp, b->imagp, inout->realp, inout->imagp, n, packed);
}

void vQVR_zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* cRe, const float* cIm,
                    float* out1Re, float* out1Im, float* out2Re, float* out2Im, uint32_t n, bool packed)
{
    multiplyAccumulateTwo(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n, packed);
}
void vQVR_zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm, const double* cRe, const double* cIm,
                    double* out1Re, double* out1Im, double* out2Re, double* out2Im, uint32_t n, bool packed)
{
    multiplyAccumulateTwo(aRe, aIm, bRe, bIm, cRe, cIm, out1Re, out1Im, out2Re, out2Im, n, packed);
}

//==============================================================================
// Circular shift and interpolation

template <typename T>
void vQVR_vCircShift(const T* src, uint32_t shift, T* dst, uint32_t n)
{
    if (src == dst)
        throw std::runtime_error("Overlapping arrays in vQVR_vCircShift");
    if (n == 0)
        return;
    // A rotation by a whole number of turns is no rotation: reduce it so every element of dst is
    // written.
    const uint32_t places = shift % n;
    std::memcpy(dst + places, src, sizeof(T) * (n - places));
    if (places != 0)
        std::memcpy(dst, src + (n - places), sizeof(T) * places);
}
template void vQVR_vCircShift<float>(const float*, uint32_t, float*, uint32_t);
template void vQVR_vCircShift<double>(const double*, uint32_t, double*, uint32_t);

void vQVR_vInterp(const float* table, const float* positions, float* out, uint32_t n, int type)
{
    if (type == 0)
        vDSP_vlint(table, positions, 1, out, 1, n, unlimitedTable);
    else if (type == 1)
        vDSP_vqint(table, positions, 1, out, 1, n, unlimitedTable);
    else
        throw std::runtime_error("vQVR_vInterp: Unsupported Type");
}
void vQVR_vInterp(const double* table, const double* positions, double* out, uint32_t n, int type)
{
    if (type == 0)
        vDSP_vlintD(table, positions, 1, out, 1, n, unlimitedTable);
    else if (type == 1)
        vDSP_vqintD(table, positions, 1, out, 1, n, unlimitedTable);
    else
        throw std::runtime_error("vQVR_vInterp: Unsupported Type");
}

void vQVR_pause()
{
    _mm_pause();
}
