#pragma once
// Scalar oracle of the AVX back-ends, written from their definitions one element at a time.
// `fused` selects QVRAVXFMA's rounding: where that class fuses a product with the addition or
// subtraction that follows it, the oracle uses std::fma (one rounding, computed by the C
// library, not by the code under test); otherwise every product and sum is rounded when it is
// formed (the tests build with -ffp-contract=off). `block` is true for an element that lies in a
// whole block of its operation, for the operations whose blocks and tails use other formulas.

#include <cmath>
#include <cstdint>
#include <vector>

#include "../ScalarOracle.h"

namespace qvr_avx_oracle
{
using qvr_oracle::formula::clearSign;
using qvr_oracle::formula::flipSign;
using qvr_oracle::formula::maxOf;
using qvr_oracle::formula::minOf;
using qvr_oracle::formula::withSignOf;

/** x·y + z, rounded once when fused. */
template <typename T> T mulAdd(bool fused, T x, T y, T z)
{
    if (fused) return std::fma(x, y, z);
    const T p = x * y;
    return p + z;
}

/** One biquad cascade over data in place (transposed direct form II, a1 and a2 subtracted):
    y = x·b0 + z1, z1' = (x·b1 + z2) − y·a1, z2' = b2·x − y·a2, where the FMA class fuses the
    first two products with their additions and b2·x with the subtraction of the rounded y·a2. */
template <typename T> void biquad(bool fused, T* data, uint32_t n, const T* coef, T* state, uint32_t sections)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        T x = data[i];
        for (uint32_t j = 0; j < sections; ++j)
        {
            const T b0 = coef[6 * j], b1 = coef[6 * j + 1], b2 = coef[6 * j + 2], a1 = coef[6 * j + 4], a2 = coef[6 * j + 5];
            T& z1 = state[2 * j];
            T& z2 = state[2 * j + 1];
            const T y = mulAdd(fused, x, b0, z1);
            const T t = mulAdd(fused, x, b1, z2);
            const T ya1 = y * a1;
            const T newZ1 = fused ? std::fma(-y, a1, t) : t - ya1;
            const T ya2 = y * a2;
            const T newZ2 = fused ? std::fma(b2, x, -ya2) : T(b2 * x) - ya2;
            z1 = newZ1;
            z2 = newZ2;
            x = y;
        }
        data[i] = x;
    }
}

/** g weights a: blocks ((a·g) + b) − (b·g), tail b + ((a·g) − (b·g)); the FMA class computes the
    block as fma(−b, g, fma(a, g, b)) and the tail as b + fma(a, g, −(b·g)). */
template <typename T> T crossfade(bool fused, T a, T b, T g, bool block)
{
    const T bg = b * g;
    if (block)
    {
        if (fused) return std::fma(-b, g, std::fma(a, g, b));
        const T ag = a * g;
        const T s = ag + b;
        return s - bg;
    }
    if (fused) return b + std::fma(a, g, -bg);
    const T ag = a * g;
    const T d = ag - bg;
    return b + d;
}

/** Three-point quadratic interpolation at x: k = max(trunc(x), 1) (1 for NaN), f = x − k, q = f²,
    S = (q − f)·t[k−1] + (f + q)·t[k+1]; blocks (t[k] − t[k]·q) + S·0.5, tail S·0.5 + (1 − q)·t[k]. */
template <typename T> T interpQuad(bool fused, const T* t, T x, bool block)
{
    T kt = std::trunc(x);
    if (! (kt > T(1))) kt = T(1);
    const auto k = static_cast<int64_t>(kt);
    const T f = x - kt;
    const T q = f * f;
    const T qmf = q - f, fpq = f + q;
    const T above = fpq * t[k + 1];
    const T s = fused ? std::fma(qmf, t[k - 1], above) : T(qmf * t[k - 1]) + above;
    if (block)
    {
        if (fused) return std::fma(T(0.5), s, std::fma(-q, t[k], t[k]));
        const T tq = t[k] * q;
        return T(t[k] - tq) + T(s * T(0.5));
    }
    const T omq = T(1) - q;
    const T mid = omq * t[k];
    return fused ? std::fma(s, T(0.5), mid) : T(s * T(0.5)) + mid;
}

/** Not Horner: acc = cf[m−1], pw = x; for k = m−2 .. 0: acc = pw·cf[k] + acc, pw = x·pw.
    m = 0 has no constant term and gives +0. */
template <typename T> T poly(bool fused, T x, const T* cf, uint32_t m)
{
    if (m == 0) return T(0);
    T acc = cf[m - 1];
    T pw = x;
    for (int64_t k = int64_t(m) - 2; k >= 0; --k)
    {
        acc = mulAdd(fused, pw, cf[k], acc);
        pw = x * pw;
    }
    return acc;
}

/** Linear table lookup at p = a·x + b. Blocks clamp p to [0, M−1] (NaN to 0) and return
    lo + (c − r)·(hi − lo), hi = lo at the last entry; the tail branches: below 0 t[0], inside
    (1 − f)·t[k] + f·t[k+1], otherwise (also NaN) t[M−1]. */
template <typename T> T tabi(bool fused, T x, T a, T b, const T* t, uint32_t m, bool block)
{
    const T p = mulAdd(fused, a, x, b);
    const T top = static_cast<T>(m - 1);
    if (block)
    {
        const T c = minOf(maxOf(p, T(0)), top);
        const T r = std::trunc(c);
        const auto k = static_cast<uint32_t>(r);
        const T lo = t[k], hi = k + 1 < m ? t[k + 1] : lo;
        return mulAdd(fused, T(c - r), T(hi - lo), lo);
    }
    if (T(0) > p) return t[0];
    if (top > p)
    {
        const T r = std::trunc(p);
        const auto k = static_cast<uint32_t>(r);
        const T f = p - r;
        const T upper = f * t[k + 1];
        return mulAdd(fused, T(T(1) - f), t[k], upper);
    }
    return t[m - 1];
}

/** As tabi, the end segments continued as lines. Blocks add e = below·low slope + above·high
    slope to the lower entry; the tail extrapolates from the end entries. */
template <typename T> T tabiExtrp(bool fused, T x, T a, T b, const T* t, uint32_t m, bool block)
{
    const T p = mulAdd(fused, a, x, b);
    const T top = static_cast<T>(m - 1);
    const T low = t[1] - t[0], high = t[m - 1] - t[m - 2];
    if (block)
    {
        const T c = minOf(maxOf(p, T(0)), top);
        const T r = std::trunc(c);
        const auto k = static_cast<uint32_t>(r);
        const T lo = t[k], hi = k + 1 < m ? t[k + 1] : lo;
        const T below = p - maxOf(p, T(0));
        const T above = p - minOf(p, top);
        const T belowTerm = below * low;
        const T e = fused ? std::fma(above, high, belowTerm) : belowTerm + T(above * high);
        const T base = lo + e;
        return mulAdd(fused, T(c - r), T(hi - lo), base);
    }
    if (T(0) > p) return mulAdd(fused, p, low, t[0]);
    if (top > p) return tabi(fused, x, a, b, t, m, false);
    return mulAdd(fused, high, T(p - top), t[m - 1]);
}

/** Blocks MAX(|x|, t) with its sign bit XORed with x's; tail: the larger of |x| and t (t for a
    NaN |x|) with x's sign bit in its place. */
template <typename T> T signedThreshold(T x, T t, bool block)
{
    const T ax = clearSign(x);
    if (block)
    {
        const T mx = maxOf(ax, t);
        return std::signbit(x) ? flipSign(mx) : mx;
    }
    const T larger = std::isnan(ax) ? t : (t > ax ? t : ax);
    return withSignOf(larger, x);
}

/** Blocks −c where x ≤ t, else +c; tail +c where t ≤ x, else −c (ordered comparisons). */
template <typename T> T threshSignedConst(T x, T t, T c, bool block)
{
    if (block) return x <= t ? flipSign(c) : c;
    return t <= x ? c : flipSign(c);
}

/** Blocks: pos = x where 0 ≤ x else +0, neg = pos − x (flip) or x − pos; tail: x ≥ 0 gives
    (x, +0), anything else (+0, −x or x). */
template <typename T> void signSplit(T x, bool flip, bool block, T& pos, T& neg)
{
    if (block)
    {
        pos = T(0) <= x ? x : T(0);
        neg = flip ? T(pos - x) : T(x - pos);
        return;
    }
    if (x >= T(0))
    {
        pos = x;
        neg = T(0);
        return;
    }
    pos = T(0);
    neg = flip ? flipSign(x) : x;
}

/** Complex product: real ar·br − ai·bi, imaginary ar·bi + ai·br; the FMA class fuses the
    products with a's real part, those with a's imaginary part are rounded first. */
template <typename T> void cmul(bool fused, T ar, T ai, T br, T bi, T& re, T& im)
{
    const T aibi = ai * bi, aibr = ai * br;
    re = fused ? std::fma(ar, br, -aibi) : T(ar * br) - aibi;
    im = fused ? std::fma(ar, bi, aibr) : T(ar * bi) + aibr;
}

/** z + a·b with split arrays. Vector order: ar·br + (zr − ai·bi) and ar·bi + (ai·br + zi);
    tail order: (ar·br + zr) − ai·bi and (ar·bi + ai·br) + zi. */
template <typename T> void cmulAddSplit(bool fused, T ar, T ai, T br, T bi, T& zr, T& zi, bool block)
{
    T re, im;
    if (block)
    {
        if (fused)
        {
            re = std::fma(ar, br, std::fma(-ai, bi, zr));
            im = std::fma(ar, bi, std::fma(ai, br, zi));
        }
        else
        {
            re = T(ar * br) + T(zr - T(ai * bi));
            im = T(ar * bi) + T(T(ai * br) + zi);
        }
    }
    else
    {
        if (fused)
        {
            re = std::fma(-ai, bi, std::fma(ar, br, zr));
            im = std::fma(ar, bi, T(ai * br)) + zi;
        }
        else
        {
            re = T(T(ar * br) + zr) - T(ai * bi);
            im = T(T(ar * bi) + T(ai * br)) + zi;
        }
    }
    zr = re;
    zi = im;
}

/** z + a·b with interleaved values: the vector part adds z to the product of cmul, the tail
    takes the split tail order. */
template <typename T> void cmulAddInterleaved(bool fused, T ar, T ai, T br, T bi, T& zr, T& zi, bool block)
{
    if (! block)
    {
        cmulAddSplit(fused, ar, ai, br, bi, zr, zi, false);
        return;
    }
    T re, im;
    cmul(fused, ar, ai, br, bi, re, im);
    zr = re + zr;
    zi = im + zi;
}

/** Adjacent-pairs horizontal sum: ((l0+l1)+(l2+l3))+((l4+l5)+(l6+l7)), or (l0+l1)+(l2+l3). */
template <typename T> T lanesSum(const std::vector<T>& v) { return qvr_oracle::adjacentPairs(v.data(), uint32_t(v.size())); }

/** Σ x(i)·y(i) as the AVX reductions form it: K accumulators of L lanes over blocks of K·L (lane j
    of accumulator k takes the elements at k·L + j of every block), added ((A0 + A1) + A2) + A3,
    reduced across the lanes; the tail summed apart from +0 and added last, if there is one. */
template <typename T, typename X, typename Y> T productSum(bool fused, uint32_t n, X x, Y y, uint32_t L, uint32_t K)
{
    const uint32_t B = L * K, w = n - n % B;
    std::vector<T> acc(size_t(L) * K, T(0));
    for (uint32_t i = 0; i < w; ++i)
    {
        T& a = acc[i % B];
        a = mulAdd(fused, x(i), y(i), a);
    }
    std::vector<T> lanes(L);
    for (uint32_t j = 0; j < L; ++j)
    {
        T s = acc[j];
        for (uint32_t k = 1; k < K; ++k) s = s + acc[k * L + j];
        lanes[j] = s;
    }
    const T h = lanesSum(lanes);
    if (w == n) return h;
    T t = T(0);
    for (uint32_t i = w; i < n; ++i) t = mulAdd(fused, x(i), y(i), t);
    return t + h;
}

/** One output of a whole block of vConv / vDownsample: the taps below m rounded down to L go
    through the lanes (lane j takes taps j, j + L, ...), the lanes are reduced, then the
    remaining taps are added one at a time. */
template <typename T, typename XAt, typename HAt> T blockDot(bool fused, uint32_t m, uint32_t L, XAt xAt, HAt hAt)
{
    const uint32_t mw = m - m % L;
    std::vector<T> lanes(L, T(0));
    for (uint32_t j = 0; j < mw; ++j) lanes[j % L] = mulAdd(fused, xAt(j), hAt(j), lanes[j % L]);
    T s = lanesSum(lanes);
    for (uint32_t j = mw; j < m; ++j) s = mulAdd(fused, xAt(j), hAt(j), s);
    return s;
}

/** An output after the last whole block: a plain sum from +0, taps in ascending order. */
template <typename T, typename XAt, typename HAt> T plainDot(bool fused, uint32_t m, XAt xAt, HAt hAt)
{
    T s = T(0);
    for (uint32_t j = 0; j < m; ++j) s = mulAdd(fused, xAt(j), hAt(j), s);
    return s;
}
} // namespace qvr_avx_oracle
