// The SSE4.1 back-end's kernels (Part 1.106) and the class's members.
//
// This is the only translation unit compiled with -msse4.1. Every kernel sits in namespace sse41
// inside an anonymous namespace, so nothing compiled here for SSE4.1 can be merged by the linker
// with code built for another instruction set.

#include "vector/QVRSSE41.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <smmintrin.h>

namespace sse41
{
namespace
{
//==============================================================================
// Scalar forms of the instructions' semantics, used by the tails.

template <typename T> struct Bits;
template <> struct Bits<float> { using U = uint32_t; static constexpr U sign = 0x80000000u; };
template <> struct Bits<double> { using U = uint64_t; static constexpr U sign = 0x8000000000000000ull; };

template <typename T> typename Bits<T>::U toBits(T x) { typename Bits<T>::U u; std::memcpy(&u, &x, sizeof u); return u; }
template <typename T> T fromBits(typename Bits<T>::U u) { T x; std::memcpy(&x, &u, sizeof x); return x; }

/** maxps/maxpd: the first operand when strictly greater, else the second (NaN, equal zeros). */
template <typename T> T maxRule(T x, T y) { return x > y ? x : y; }
/** minps/minpd: the first operand when strictly less, else the second. */
template <typename T> T minRule(T x, T y) { return x < y ? x : y; }
template <typename T> T absBits(T x) { return fromBits<T>(toBits(x) & ~Bits<T>::sign); }
template <typename T> T negBits(T x) { return fromBits<T>(toBits(x) ^ Bits<T>::sign); }
template <typename T> T copySignBits(T mag, T sgn)
{
    return fromBits<T>((toBits(mag) & ~Bits<T>::sign) | (toBits(sgn) & Bits<T>::sign));
}

//==============================================================================
// Slots 0-58

template <typename T>
void vBiquadProcess(T* x, uint32_t n, const T* coeff, T* delays, uint32_t sections)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        T v = x[i];
        for (uint32_t k = 0; k < sections; ++k)
        {
            const T* c = coeff + 6 * static_cast<size_t>(k);
            T* s = delays + 2 * static_cast<size_t>(k);
            const T y = c[0] * v + s[0];
            s[0] = (c[1] * v + s[1]) - c[4] * y;
            s[1] = c[2] * v - c[5] * y;
            v = y;
        }
        x[i] = v;
    }
}

template <typename T> void mean(const T* a, T* out, uint32_t n)
{
    T sum = T(0);
    for (uint32_t i = 0; i < n; ++i) sum = sum + a[i];
    out[0] = sum / static_cast<T>(n);
}

template <typename T> void sumSq(const T* a, T* out, uint32_t n)
{
    T tail = T(0);
    for (uint32_t i = 0; i < n; ++i) tail = tail + a[i] * a[i];
    out[0] = T(0) + tail;
}

template <typename T> void svDiv(T s, const T* a, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = s / a[i]; }
template <typename T> void vAbs(const T* a, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = absBits(a[i]); }
template <typename T> void vAdd(const T* a, T* b, uint32_t n) { for (uint32_t i = 0; i < n; ++i) b[i] = a[i] + b[i]; }
template <typename T> void vAdd(const T* a, const T* b, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] + b[i]; }
template <typename T> void vAddMul(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = (a[i] + b[i]) * c[i];
}
template <typename T> void vComplexToReal(const T* z, T* re, T* im, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) { re[i] = z[2 * size_t(i)]; im[i] = z[2 * size_t(i) + 1]; }
}
template <typename T> void vComplexToReal(const QVRComplex<T>* z, T* re, T* im, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) { re[i] = z[i].real; im[i] = z[i].imag; }
}

template <typename T>
void vConv(const T* a, int32_t, const T* f, int32_t sf, T* out, int32_t, uint32_t n, uint32_t m)
{
    for (uint32_t k = 0; k < n; ++k)
    {
        T sum = T(0);
        for (uint32_t p = 0; p < m; ++p) sum = sum + a[k + p] * f[static_cast<std::ptrdiff_t>(p) * sf];
        out[k] = sum;
    }
}

template <typename T> void vCopySign(const T* a, const T* b, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = copySignBits(a[i], b[i]);
}
template <typename T> void vCrossfade(const T* a, const T* b, const T* g, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = (a[i] * g[i] - b[i] * g[i]) + b[i];
}
template <typename T> void vDiv(const T* a, const T* b, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] / b[i]; }

template <typename T> void dotProduct(const T* a, const T* b, T* out, uint32_t n)
{
    T tail = T(0);
    for (uint32_t i = 0; i < n; ++i) tail = tail + a[i] * b[i];
    out[0] = T(0) + tail;
}
template <typename T> void dotProduct2(const T* a, const T* b, const T* c, T* out1, T* out2, uint32_t n)
{
    T t1 = T(0), t2 = T(0);
    for (uint32_t i = 0; i < n; ++i) { t1 = t1 + a[i] * c[i]; t2 = t2 + b[i] * c[i]; }
    out1[0] = T(0) + t1;
    out2[0] = T(0) + t2;
}

template <typename T> void vClip(const T* a, T lo, T hi, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = minRule(maxRule(a[i], lo), hi);
}
template <typename T> void vClr(T* out, uint32_t n) { if (n) std::memset(out, 0, sizeof(T) * size_t(n)); }

template <typename T> T downsampleOne(const T* x, const T* taps, uint32_t m)
{
    T sum = T(0);
    for (uint32_t j = 0; j < m; ++j) sum = sum + x[j] * taps[j];
    return sum;
}
template <typename T> void vDownsample(const T* x, int32_t step, const T* taps, uint32_t m, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = downsampleOne(x + static_cast<std::ptrdiff_t>(i) * step, taps, m);
}
template <typename T>
void vDownsample2(const T* x1, const T* x2, int32_t step, const T* taps, uint32_t m, T* out1, T* out2, uint32_t n)
{
    vDownsample(x1, step, taps, m, out1, n);
    vDownsample(x2, step, taps, m, out2, n);
}
template <typename T> void vFill(T* out, T v, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = v; }
template <typename T> void vFloor(const T* a, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = std::floor(a[i]); }
template <typename T> void vFrac(const T* a, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] - std::trunc(a[i]); }

template <typename T> void vInterpQuad(const T* y, const T* pos, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T q = pos[i];
        const T t = maxRule(std::trunc(q), T(1));
        const auto k = static_cast<int64_t>(t);
        const T f = q - t;
        const T f2 = f * f;
        out[i] = ((f2 - f) * y[k - 1] + (f + f2) * y[k + 1]) * T(0.5) + (T(1) - f2) * y[k];
    }
}

//==============================================================================
// Slots 59-116

template <typename T> void vMax(const T* a, const T* b, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = maxRule(a[i], b[i]); }
template <typename T> void vMaxMag(const T* a, const T* b, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = maxRule(absBits(a[i]), absBits(b[i]));
}
template <typename T> void vMidSide(const T* a, const T* b, T* out1, T* out2, uint32_t n, bool halve)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        T s = a[i] + b[i], d = a[i] - b[i];
        if (halve) { s = s * T(0.5); d = d * T(0.5); }
        out1[i] = s;
        out2[i] = d;
    }
}
template <typename T> void vMul(const T* a, T* b, uint32_t n) { for (uint32_t i = 0; i < n; ++i) b[i] = b[i] * a[i]; }
template <typename T> void vMul(const T* a, const T* b, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * b[i]; }
void vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = _mm_cvttss_si32(_mm_set_ss(static_cast<float>(a[i]) * b[i]));
}
void vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = _mm_cvttsd_si32(_mm_set_sd(static_cast<double>(a[i]) * b[i]));
}
template <typename T> void vMulAdd(const T* a, const T* b, const T* c, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * b[i] + c[i]; }
template <typename T> void vMulMul(const T* a, const T* b, const T* c, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = (a[i] * b[i]) * c[i]; }
template <typename T> void vMulMulAdd(const T* a, const T* b, const T* c, const T* d, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * b[i] + c[i] * d[i];
}
template <typename T> void vMulMulSub(const T* a, const T* b, const T* c, const T* d, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * b[i] - c[i] * d[i];
}
template <typename T> void vMulSub(const T* a, const T* b, const T* c, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * b[i] - c[i]; }
template <typename T> void vNeg(const T* a, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = negBits(a[i]); }

template <typename T> T polyOne(T x, const T* coeff, uint32_t m)
{
    T acc = coeff[m - 1];
    T p = x;
    for (uint32_t k = 1; k < m; ++k)
    {
        acc = acc + p * coeff[m - 1 - k];
        p = p * x;
    }
    return acc;
}
template <typename T> void vPoly(const T* x, const T* coeff, uint32_t m, T* out, uint32_t n)
{
    if (m == 0) { for (uint32_t i = 0; i < n; ++i) out[i] = T(0); return; }
    if (m == 1) { const T c0 = coeff[0]; for (uint32_t i = 0; i < n; ++i) out[i] = c0; return; }
    for (uint32_t i = 0; i < n; ++i) out[i] = polyOne(x[i], coeff, m);
}
template <typename T> void vRec(const T* a, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = T(1) / a[i]; }
template <typename T> void vsDiv(const T* a, T s, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] / s; }
template <typename T> void vSignSplit(const T* a, T* pos, T* neg, uint32_t n, bool negate)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T x = a[i];
        if (x >= T(0)) { pos[i] = x; neg[i] = T(0); }
        else { pos[i] = T(0); neg[i] = negate ? negBits(x) : x; }
    }
}
template <typename T> void vSortIndex(const T* values, int32_t* indices, uint32_t n, bool ascending)
{
    for (uint32_t i = 0; i < n; ++i) indices[i] = static_cast<int32_t>(i);
    // A strict weak order on every input: NaN values sort last in either direction, so the
    // standard sort can never run off the array (Part 1.104 sorted with a bare < here).
    if (ascending)
        std::sort(indices, indices + n, [values](int32_t i, int32_t j) {
            const T a = values[i], b = values[j];
            return ! std::isnan(a) && (std::isnan(b) || a < b);
        });
    else
        std::sort(indices, indices + n, [values](int32_t i, int32_t j) {
            const T a = values[i], b = values[j];
            return ! std::isnan(a) && (std::isnan(b) || a > b);
        });
}
template <typename T> void vSub(const T* a, const T* b, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] - b[i]; }
template <typename T> void vsAdd(const T* a, T s, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] + s; }
void vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<int32_t>(static_cast<uint32_t>(a[i]) + static_cast<uint32_t>(s));
}
template <typename T> void vsMul(const T* a, T s, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * s; }
void vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<int32_t>(static_cast<uint32_t>(a[i]) * static_cast<uint32_t>(s));
}
template <typename T> void vsMulAdd(const T* a, T s, const T* b, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * s + b[i]; }
template <typename T> void vsMulsAdd(const T* a, T s1, T s2, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * s1 + s2; }
template <typename T> void vsMulsMulAdd(const T* a, T s1, const T* b, T s2, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * s1 + b[i] * s2;
}
template <typename T> void vSubMul(const T* a, const T* b, const T* c, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = (a[i] - b[i]) * c[i]; }
template <typename T> void vSubsMul(const T* a, const T* b, T s, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = (a[i] - b[i]) * s; }
template <typename T> void vSq(T* a, uint32_t n) { for (uint32_t i = 0; i < n; ++i) a[i] = a[i] * a[i]; }
template <typename T> void vSq(const T* a, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * a[i]; }
template <typename T> void vSwap(T* a, T* b, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const auto x = toBits(a[i]);
        const auto y = toBits(b[i]);
        a[i] = fromBits<T>(y);
        b[i] = fromBits<T>(x);
    }
}

//==============================================================================
// Slots 117-144

template <typename T> T tabiTail(T p, T last, const T* table, uint32_t m)
{
    if (p < T(0)) return table[0];
    if (p < last)
    {
        const auto j = static_cast<uint32_t>(static_cast<int64_t>(p));
        const T f = p - static_cast<T>(j);
        return (T(1) - f) * table[j] + f * table[j + 1];
    }
    return table[m - 1];
}
template <typename T> void vTabi(const T* a, T scale, T offset, const T* table, uint32_t m, T* out, uint32_t n)
{
    const T last = static_cast<T>(m - 1);
    for (uint32_t i = 0; i < n; ++i) out[i] = tabiTail(a[i] * scale + offset, last, table, m);
}
template <typename T> void vTabiExtrp(const T* a, T scale, T offset, const T* table, uint32_t m, T* out, uint32_t n)
{
    const T last = static_cast<T>(m - 1);
    const T sLow = table[1] - table[0];
    const T sHigh = table[m - 1] - table[m - 2];
    for (uint32_t i = 0; i < n; ++i)
    {
        const T p = a[i] * scale + offset;
        if (p < T(0)) out[i] = p * sLow + table[0];
        else if (p < last) out[i] = tabiTail(p, last, table, m);
        else out[i] = (p - last) * sHigh + table[m - 1];
    }
}
template <typename T> void vThreshold(const T* a, T t, T* out, uint32_t n) { for (uint32_t i = 0; i < n; ++i) out[i] = t <= a[i] ? a[i] : t; }
template <typename T> void vThreshSignedConst(const T* a, T t, T c, T* out, uint32_t n)
{
    const T negC = negBits(c);
    for (uint32_t i = 0; i < n; ++i) out[i] = a[i] >= t ? c : negC;
}
template <typename T> void vSignedThreshold(const T* a, T t, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T mag = maxRule(absBits(a[i]), t);
        out[i] = copySignBits(mag, a[i]);
    }
}
template <typename T> void vTri(const T* a, T peak, T rate, T* out, uint32_t n)
{
    const T twoPeak = peak + peak;
    for (uint32_t i = 0; i < n; ++i)
    {
        const T u = a[i] * rate;
        out[i] = absBits(std::round(u) - u) * twoPeak;
    }
}
template <typename T> void vTriNorm(const T* a, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T d = std::round(a[i]) - a[i];
        out[i] = absBits(d + d);
    }
}
template <typename T> void zvAdd(const T* ar, const T* ai, const T* br, const T* bi, T* outr, T* outi, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) { outr[i] = ar[i] + br[i]; outi[i] = ai[i] + bi[i]; }
}
template <typename T> void zvMul(const QVRComplex<T>* a, const QVRComplex<T>* b, QVRComplex<T>* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T ar = a[i].real, ai = a[i].imag, br = b[i].real, bi = b[i].imag;
        out[i].real = ar * br + negBits(ai * bi);
        out[i].imag = ar * bi + ai * br;
    }
}
template <typename T> void zvMulSplit(const T* ar, const T* ai, const T* br, const T* bi, T* outr, T* outi, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T xr = ar[i], xi = ai[i], yr = br[i], yi = bi[i];
        outr[i] = xr * yr - xi * yi;
        outi[i] = xr * yi + xi * yr;
    }
}
template <typename T> void zvMul(const QVRSplitComplex<T>* a, const QVRSplitComplex<T>* b, const QVRSplitComplex<T>* out, uint32_t n)
{
    zvMulSplit(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
template <typename T> void zvMul(const QVRSplitComplex<T>* a, const QVRSplitComplex<T>* b, uint32_t n)
{
    zvMulSplit(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}
template <typename T> void zvMulAdd(const QVRComplex<T>* a, const QVRComplex<T>* b, QVRComplex<T>* c, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T ar = a[i].real, ai = a[i].imag, br = b[i].real, bi = b[i].imag, cr = c[i].real, ci = c[i].imag;
        c[i].real = (ar * br + cr) - ai * bi;
        c[i].imag = (ar * bi + ai * br) + ci;
    }
}
template <typename T> void zvMulAdd(const T* ar, const T* ai, const T* br, const T* bi, T* cr, T* ci, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T xr = ar[i], xi = ai[i], yr = br[i], yi = bi[i], zr = cr[i], zi = ci[i];
        cr[i] = (xr * yr + zr) - xi * yi;
        ci[i] = (xr * yi + xi * yr) + zi;
    }
}
template <typename T>
void zvMulAdd2(const T* ar, const T* ai, const T* br, const T* bi, const T* fr, const T* fi, T* dr, T* di, T* er, T* ei, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        {
            const T xr = ar[i], xi = ai[i], yr = fr[i], yi = fi[i], zr = dr[i], zi = di[i];
            di[i] = (xr * yi + xi * yr) + zi;
            dr[i] = (xr * yr + zr) - xi * yi;
        }
        {
            const T xr = br[i], xi = bi[i], yr = fr[i], yi = fi[i], zr = er[i], zi = ei[i];
            ei[i] = (xr * yi + xi * yr) + zi;
            er[i] = (xr * yr + zr) - xi * yi;
        }
    }
}
} // namespace
} // namespace sse41

//==============================================================================
// QVRSSE41 members: constants and control register here, everything else forwards to sse41::.

void QVRSSE41::vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const
{
    sse41::vBiquadProcess(x, n, coeff, delays, sections);
}

void QVRSSE41::vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const
{
    sse41::vBiquadProcess(x, n, coeff, delays, sections);
}

uint32_t QVRSSE41::getAlignment() const
{
    return 16;
}

bool QVRSSE41::getIsAligned(const float* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0xfu) == 0;
}

bool QVRSSE41::getIsAligned(const double* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0xfu) == 0;
}

uint32_t QVRSSE41::getNumParallel(const float* p) const
{
    (void) p;
    return 4;
}

uint32_t QVRSSE41::getNumParallel(const double* p) const
{
    (void) p;
    return 2;
}

void QVRSSE41::mean(const float* a, float* out, uint32_t n) const
{
    sse41::mean(a, out, n);
}

void QVRSSE41::mean(const double* a, double* out, uint32_t n) const
{
    sse41::mean(a, out, n);
}

void QVRSSE41::meanSq(const float* a, float* out, uint32_t n) const
{
    sumSq(a, out, n); // through the table of virtual operations
    out[0] = out[0] / static_cast<float>(n);
}

void QVRSSE41::meanSq(const double* a, double* out, uint32_t n) const
{
    sumSq(a, out, n); // through the table of virtual operations
    out[0] = out[0] / static_cast<double>(n);
}

void QVRSSE41::sumSq(const float* a, float* out, uint32_t n) const
{
    sse41::sumSq(a, out, n);
}

void QVRSSE41::sumSq(const double* a, double* out, uint32_t n) const
{
    sse41::sumSq(a, out, n);
}

void QVRSSE41::svDiv(float s, const float* a, float* out, uint32_t n) const
{
    sse41::svDiv(s, a, out, n);
}

void QVRSSE41::svDiv(double s, const double* a, double* out, uint32_t n) const
{
    sse41::svDiv(s, a, out, n);
}

void QVRSSE41::vAbs(const float* a, float* out, uint32_t n) const
{
    sse41::vAbs(a, out, n);
}

void QVRSSE41::vAbs(const double* a, double* out, uint32_t n) const
{
    sse41::vAbs(a, out, n);
}

void QVRSSE41::vAdd(const float* a, float* b, uint32_t n) const
{
    sse41::vAdd(a, b, n);
}

void QVRSSE41::vAdd(const double* a, double* b, uint32_t n) const
{
    sse41::vAdd(a, b, n);
}

void QVRSSE41::vAdd(const float* a, const float* b, float* out, uint32_t n) const
{
    sse41::vAdd(a, b, out, n);
}

void QVRSSE41::vAdd(const double* a, const double* b, double* out, uint32_t n) const
{
    sse41::vAdd(a, b, out, n);
}

void QVRSSE41::vAddMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    sse41::vAddMul(a, b, c, out, n);
}

void QVRSSE41::vAddMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    sse41::vAddMul(a, b, c, out, n);
}

void QVRSSE41::vComplexToReal(const float* z, float* re, float* im, uint32_t n) const
{
    sse41::vComplexToReal(z, re, im, n);
}

void QVRSSE41::vComplexToReal(const double* z, double* re, double* im, uint32_t n) const
{
    sse41::vComplexToReal(z, re, im, n);
}

void QVRSSE41::vComplexToReal(const QVRComplex<float>* z, float* re, float* im, uint32_t n) const
{
    sse41::vComplexToReal(z, re, im, n);
}

void QVRSSE41::vComplexToReal(const QVRComplex<double>* z, double* re, double* im, uint32_t n) const
{
    sse41::vComplexToReal(z, re, im, n);
}

void QVRSSE41::vConv(const float* a, int32_t strideA, const float* f, int32_t strideF, float* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    sse41::vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVRSSE41::vConv(const double* a, int32_t strideA, const double* f, int32_t strideF, double* out, int32_t strideOut, uint32_t n, uint32_t m) const
{
    sse41::vConv(a, strideA, f, strideF, out, strideOut, n, m);
}

void QVRSSE41::vCopySign(const float* a, const float* b, float* out, uint32_t n) const
{
    sse41::vCopySign(a, b, out, n);
}

void QVRSSE41::vCopySign(const double* a, const double* b, double* out, uint32_t n) const
{
    sse41::vCopySign(a, b, out, n);
}

void QVRSSE41::vCrossfade(const float* a, const float* b, const float* g, float* out, uint32_t n) const
{
    sse41::vCrossfade(a, b, g, out, n);
}

void QVRSSE41::vCrossfade(const double* a, const double* b, const double* g, double* out, uint32_t n) const
{
    sse41::vCrossfade(a, b, g, out, n);
}

void QVRSSE41::vDiv(const float* a, const float* b, float* out, uint32_t n) const
{
    sse41::vDiv(a, b, out, n);
}

void QVRSSE41::vDiv(const double* a, const double* b, double* out, uint32_t n) const
{
    sse41::vDiv(a, b, out, n);
}

void QVRSSE41::dotProduct(const float* a, const float* b, float* out, uint32_t n) const
{
    sse41::dotProduct(a, b, out, n);
}

void QVRSSE41::dotProduct(const double* a, const double* b, double* out, uint32_t n) const
{
    sse41::dotProduct(a, b, out, n);
}

void QVRSSE41::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, uint32_t n) const
{
    sse41::dotProduct2(a, b, c, out1, out2, n);
}

void QVRSSE41::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, uint32_t n) const
{
    sse41::dotProduct2(a, b, c, out1, out2, n);
}

int64_t QVRSSE41::getDAZFTZMask() const
{
    return 0x8040;
}

int64_t QVRSSE41::getCSR() const
{
    return static_cast<std::int64_t>(_mm_getcsr());
}

void QVRSSE41::setCSR(int64_t v) const
{
    _mm_setcsr(static_cast<unsigned>(v));
}

void QVRSSE41::setDAZFTZ(bool on) const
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

void QVRSSE41::vClip(const float* a, float lo, float hi, float* out, uint32_t n) const
{
    sse41::vClip(a, lo, hi, out, n);
}

void QVRSSE41::vClip(const double* a, double lo, double hi, double* out, uint32_t n) const
{
    sse41::vClip(a, lo, hi, out, n);
}

void QVRSSE41::vClr(float* out, uint32_t n) const
{
    sse41::vClr(out, n);
}

void QVRSSE41::vClr(double* out, uint32_t n) const
{
    sse41::vClr(out, n);
}

void QVRSSE41::vDownsample(const float* x, int32_t step, const float* taps, uint32_t m, float* out, uint32_t n) const
{
    sse41::vDownsample(x, step, taps, m, out, n);
}

void QVRSSE41::vDownsample(const double* x, int32_t step, const double* taps, uint32_t m, double* out, uint32_t n) const
{
    sse41::vDownsample(x, step, taps, m, out, n);
}

void QVRSSE41::vDownsample2(const float* x1, const float* x2, int32_t step, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    sse41::vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVRSSE41::vDownsample2(const double* x1, const double* x2, int32_t step, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    sse41::vDownsample2(x1, x2, step, taps, m, out1, out2, n);
}

void QVRSSE41::vFill(float* out, float v, uint32_t n) const
{
    sse41::vFill(out, v, n);
}

void QVRSSE41::vFill(double* out, double v, uint32_t n) const
{
    sse41::vFill(out, v, n);
}

void QVRSSE41::vFloor(const float* a, float* out, uint32_t n) const
{
    sse41::vFloor(a, out, n);
}

void QVRSSE41::vFloor(const double* a, double* out, uint32_t n) const
{
    sse41::vFloor(a, out, n);
}

void QVRSSE41::vFrac(const float* a, float* out, uint32_t n) const
{
    sse41::vFrac(a, out, n);
}

void QVRSSE41::vFrac(const double* a, double* out, uint32_t n) const
{
    sse41::vFrac(a, out, n);
}

void QVRSSE41::vInterpQuad(const float* y, const float* pos, float* out, uint32_t n) const
{
    sse41::vInterpQuad(y, pos, out, n);
}

void QVRSSE41::vInterpQuad(const double* y, const double* pos, double* out, uint32_t n) const
{
    sse41::vInterpQuad(y, pos, out, n);
}

void QVRSSE41::vMax(const float* a, const float* b, float* out, uint32_t n) const
{
    sse41::vMax(a, b, out, n);
}

void QVRSSE41::vMax(const double* a, const double* b, double* out, uint32_t n) const
{
    sse41::vMax(a, b, out, n);
}

void QVRSSE41::vMaxMag(const float* a, const float* b, float* out, uint32_t n) const
{
    sse41::vMaxMag(a, b, out, n);
}

void QVRSSE41::vMaxMag(const double* a, const double* b, double* out, uint32_t n) const
{
    sse41::vMaxMag(a, b, out, n);
}

void QVRSSE41::vMidSide(const float* a, const float* b, float* out1, float* out2, uint32_t n, bool halve) const
{
    sse41::vMidSide(a, b, out1, out2, n, halve);
}

void QVRSSE41::vMidSide(const double* a, const double* b, double* out1, double* out2, uint32_t n, bool halve) const
{
    sse41::vMidSide(a, b, out1, out2, n, halve);
}

void QVRSSE41::vMul(const float* a, float* b, uint32_t n) const
{
    sse41::vMul(a, b, n);
}

void QVRSSE41::vMul(const double* a, double* b, uint32_t n) const
{
    sse41::vMul(a, b, n);
}

void QVRSSE41::vMul(const float* a, const float* b, float* out, uint32_t n) const
{
    sse41::vMul(a, b, out, n);
}

void QVRSSE41::vMul(const double* a, const double* b, double* out, uint32_t n) const
{
    sse41::vMul(a, b, out, n);
}

void QVRSSE41::vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n) const
{
    sse41::vMul(a, b, out, n);
}

void QVRSSE41::vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n) const
{
    sse41::vMul(a, b, out, n);
}

void QVRSSE41::vMulAdd(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    sse41::vMulAdd(a, b, c, out, n);
}

void QVRSSE41::vMulAdd(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    sse41::vMulAdd(a, b, c, out, n);
}

void QVRSSE41::vMulMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    sse41::vMulMul(a, b, c, out, n);
}

void QVRSSE41::vMulMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    sse41::vMulMul(a, b, c, out, n);
}

void QVRSSE41::vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    sse41::vMulMulAdd(a, b, c, d, out, n);
}

void QVRSSE41::vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    sse41::vMulMulAdd(a, b, c, d, out, n);
}

void QVRSSE41::vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* out, uint32_t n) const
{
    sse41::vMulMulSub(a, b, c, d, out, n);
}

void QVRSSE41::vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* out, uint32_t n) const
{
    sse41::vMulMulSub(a, b, c, d, out, n);
}

void QVRSSE41::vMulSub(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    sse41::vMulSub(a, b, c, out, n);
}

void QVRSSE41::vMulSub(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    sse41::vMulSub(a, b, c, out, n);
}

void QVRSSE41::vNeg(const float* a, float* out, uint32_t n) const
{
    sse41::vNeg(a, out, n);
}

void QVRSSE41::vNeg(const double* a, double* out, uint32_t n) const
{
    sse41::vNeg(a, out, n);
}

void QVRSSE41::vPoly(const float* x, const float* coeff, uint32_t m, float* out, uint32_t n) const
{
    sse41::vPoly(x, coeff, m, out, n);
}

void QVRSSE41::vPoly(const double* x, const double* coeff, uint32_t m, double* out, uint32_t n) const
{
    sse41::vPoly(x, coeff, m, out, n);
}

void QVRSSE41::vRec(const float* a, float* out, uint32_t n) const
{
    sse41::vRec(a, out, n);
}

void QVRSSE41::vRec(const double* a, double* out, uint32_t n) const
{
    sse41::vRec(a, out, n);
}

void QVRSSE41::vsDiv(const float* a, float s, float* out, uint32_t n) const
{
    sse41::vsDiv(a, s, out, n);
}

void QVRSSE41::vsDiv(const double* a, double s, double* out, uint32_t n) const
{
    sse41::vsDiv(a, s, out, n);
}

void QVRSSE41::vSignSplit(const float* a, float* pos, float* neg, uint32_t n, bool negate) const
{
    sse41::vSignSplit(a, pos, neg, n, negate);
}

void QVRSSE41::vSignSplit(const double* a, double* pos, double* neg, uint32_t n, bool negate) const
{
    sse41::vSignSplit(a, pos, neg, n, negate);
}

void QVRSSE41::vSortIndex(const float* values, int32_t* indices, uint32_t n, bool ascending) const
{
    sse41::vSortIndex(values, indices, n, ascending);
}

void QVRSSE41::vSortIndex(const double* values, int32_t* indices, uint32_t n, bool ascending) const
{
    sse41::vSortIndex(values, indices, n, ascending);
}

void QVRSSE41::vSub(const float* a, const float* b, float* out, uint32_t n) const
{
    sse41::vSub(a, b, out, n);
}

void QVRSSE41::vSub(const double* a, const double* b, double* out, uint32_t n) const
{
    sse41::vSub(a, b, out, n);
}

void QVRSSE41::vsAdd(const float* a, float s, float* out, uint32_t n) const
{
    sse41::vsAdd(a, s, out, n);
}

void QVRSSE41::vsAdd(const double* a, double s, double* out, uint32_t n) const
{
    sse41::vsAdd(a, s, out, n);
}

void QVRSSE41::vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    sse41::vsAdd(a, s, out, n);
}

void QVRSSE41::vsMul(const float* a, float s, float* out, uint32_t n) const
{
    sse41::vsMul(a, s, out, n);
}

void QVRSSE41::vsMul(const double* a, double s, double* out, uint32_t n) const
{
    sse41::vsMul(a, s, out, n);
}

void QVRSSE41::vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n) const
{
    sse41::vsMul(a, s, out, n);
}

void QVRSSE41::vsMulAdd(const float* a, float s, const float* b, float* out, uint32_t n) const
{
    sse41::vsMulAdd(a, s, b, out, n);
}

void QVRSSE41::vsMulAdd(const double* a, double s, const double* b, double* out, uint32_t n) const
{
    sse41::vsMulAdd(a, s, b, out, n);
}

void QVRSSE41::vsMulsAdd(const float* a, float s1, float s2, float* out, uint32_t n) const
{
    sse41::vsMulsAdd(a, s1, s2, out, n);
}

void QVRSSE41::vsMulsAdd(const double* a, double s1, double s2, double* out, uint32_t n) const
{
    sse41::vsMulsAdd(a, s1, s2, out, n);
}

void QVRSSE41::vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* out, uint32_t n) const
{
    sse41::vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVRSSE41::vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* out, uint32_t n) const
{
    sse41::vsMulsMulAdd(a, s1, b, s2, out, n);
}

void QVRSSE41::vSubMul(const float* a, const float* b, const float* c, float* out, uint32_t n) const
{
    sse41::vSubMul(a, b, c, out, n);
}

void QVRSSE41::vSubMul(const double* a, const double* b, const double* c, double* out, uint32_t n) const
{
    sse41::vSubMul(a, b, c, out, n);
}

void QVRSSE41::vSubsMul(const float* a, const float* b, float s, float* out, uint32_t n) const
{
    sse41::vSubsMul(a, b, s, out, n);
}

void QVRSSE41::vSubsMul(const double* a, const double* b, double s, double* out, uint32_t n) const
{
    sse41::vSubsMul(a, b, s, out, n);
}

void QVRSSE41::vSq(float* a, uint32_t n) const
{
    sse41::vSq(a, n);
}

void QVRSSE41::vSq(double* a, uint32_t n) const
{
    sse41::vSq(a, n);
}

void QVRSSE41::vSq(const float* a, float* out, uint32_t n) const
{
    sse41::vSq(a, out, n);
}

void QVRSSE41::vSq(const double* a, double* out, uint32_t n) const
{
    sse41::vSq(a, out, n);
}

void QVRSSE41::vSwap(float* a, float* b, uint32_t n) const
{
    sse41::vSwap(a, b, n);
}

void QVRSSE41::vSwap(double* a, double* b, uint32_t n) const
{
    sse41::vSwap(a, b, n);
}

void QVRSSE41::vTabi(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    sse41::vTabi(a, scale, offset, table, m, out, n);
}

void QVRSSE41::vTabi(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    sse41::vTabi(a, scale, offset, table, m, out, n);
}

void QVRSSE41::vTabiExtrp(const float* a, float scale, float offset, const float* table, uint32_t m, float* out, uint32_t n) const
{
    sse41::vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVRSSE41::vTabiExtrp(const double* a, double scale, double offset, const double* table, uint32_t m, double* out, uint32_t n) const
{
    sse41::vTabiExtrp(a, scale, offset, table, m, out, n);
}

void QVRSSE41::vThreshold(const float* a, float t, float* out, uint32_t n) const
{
    sse41::vThreshold(a, t, out, n);
}

void QVRSSE41::vThreshold(const double* a, double t, double* out, uint32_t n) const
{
    sse41::vThreshold(a, t, out, n);
}

void QVRSSE41::vThreshSignedConst(const float* a, float t, float c, float* out, uint32_t n) const
{
    sse41::vThreshSignedConst(a, t, c, out, n);
}

void QVRSSE41::vThreshSignedConst(const double* a, double t, double c, double* out, uint32_t n) const
{
    sse41::vThreshSignedConst(a, t, c, out, n);
}

void QVRSSE41::vSignedThreshold(const float* a, float t, float* out, uint32_t n) const
{
    sse41::vSignedThreshold(a, t, out, n);
}

void QVRSSE41::vSignedThreshold(const double* a, double t, double* out, uint32_t n) const
{
    sse41::vSignedThreshold(a, t, out, n);
}

void QVRSSE41::vTri(const float* a, float peak, float rate, float* out, uint32_t n) const
{
    sse41::vTri(a, peak, rate, out, n);
}

void QVRSSE41::vTri(const double* a, double peak, double rate, double* out, uint32_t n) const
{
    sse41::vTri(a, peak, rate, out, n);
}

void QVRSSE41::vTriNorm(const float* a, float* out, uint32_t n) const
{
    sse41::vTriNorm(a, out, n);
}

void QVRSSE41::vTriNorm(const double* a, double* out, uint32_t n) const
{
    sse41::vTriNorm(a, out, n);
}

void QVRSSE41::zvAdd(const float* ar, const float* ai, const float* br, const float* bi, float* outr, float* outi, uint32_t n) const
{
    sse41::zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVRSSE41::zvAdd(const double* ar, const double* ai, const double* br, const double* bi, double* outr, double* outi, uint32_t n) const
{
    sse41::zvAdd(ar, ai, br, bi, outr, outi, n);
}

void QVRSSE41::zvMul(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* out, uint32_t n) const
{
    sse41::zvMul(a, b, out, n);
}

void QVRSSE41::zvMul(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* out, uint32_t n) const
{
    sse41::zvMul(a, b, out, n);
}

void QVRSSE41::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n) const
{
    sse41::zvMul(a, b, out, n);
}

void QVRSSE41::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, const QVRSplitComplex<double>* out, uint32_t n) const
{
    sse41::zvMul(a, b, out, n);
}

void QVRSSE41::zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, uint32_t n) const
{
    sse41::zvMul(a, b, n);
}

void QVRSSE41::zvMul(const QVRSplitComplex<double>* a, const QVRSplitComplex<double>* b, uint32_t n) const
{
    sse41::zvMul(a, b, n);
}

void QVRSSE41::zvMulAdd(const QVRComplex<float>* a, const QVRComplex<float>* b, QVRComplex<float>* c, uint32_t n) const
{
    sse41::zvMulAdd(a, b, c, n);
}

void QVRSSE41::zvMulAdd(const QVRComplex<double>* a, const QVRComplex<double>* b, QVRComplex<double>* c, uint32_t n) const
{
    sse41::zvMulAdd(a, b, c, n);
}

void QVRSSE41::zvMulAdd(const float* ar, const float* ai, const float* br, const float* bi, float* cr, float* ci, uint32_t n) const
{
    sse41::zvMulAdd(ar, ai, br, bi, cr, ci, n);
}

void QVRSSE41::zvMulAdd(const double* ar, const double* ai, const double* br, const double* bi, double* cr, double* ci, uint32_t n) const
{
    sse41::zvMulAdd(ar, ai, br, bi, cr, ci, n);
}

void QVRSSE41::zvMulAdd2(const float* ar, const float* ai, const float* br, const float* bi, const float* fr, const float* fi, float* dr, float* di, float* er, float* ei, uint32_t n) const
{
    sse41::zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}

void QVRSSE41::zvMulAdd2(const double* ar, const double* ai, const double* br, const double* bi, const double* fr, const double* fi, double* dr, double* di, double* er, double* ei, uint32_t n) const
{
    sse41::zvMulAdd2(ar, ai, br, bi, fr, fi, dr, di, er, ei, n);
}
