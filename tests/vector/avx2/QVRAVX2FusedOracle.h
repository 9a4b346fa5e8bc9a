#pragma once
// A scalar oracle for the operations that QVRAVX2FMA and QVRAVX512F define with fused
// multiply-adds or with their own block and tail rules. Each formula is written from the
// operation's definition, one step at a time: fma() is std::fma (the C library's correctly
// rounded fused multiply-add), every other product, sum and difference is a named T rounded
// when it is formed (the tests build with -ffp-contract=off). `block` says whether the element
// lies in the blocked part of its call, for the operations whose block and tail differ.

#include <cmath>
#include <cstdint>
#include <vector>

#include "../ScalarOracle.h"

namespace qvr_fused
{
using qvr_oracle::formula::clearSign;
using qvr_oracle::formula::flipSign;
using qvr_oracle::formula::signBitOf;

template <typename T> T fma(T a, T b, T c) { return std::fma(a, b, c); }
/** The instruction maximum and minimum: the first operand only when strictly greater (smaller). */
template <typename T> T maxps(T a, T b) { return a > b ? a : b; }
template <typename T> T minps(T a, T b) { return a < b ? a : b; }
template <typename T> T xorBits(T a, T b) { return qvr_oracle::fromBits<T>(qvr_oracle::bitsOf(a) ^ qvr_oracle::bitsOf(b)); }
template <typename T> T orBits(T a, T b) { return qvr_oracle::fromBits<T>(qvr_oracle::bitsOf(a) | qvr_oracle::bitsOf(b)); }

//==============================================================================
// Compound multiply-add

template <typename T> T crossfade(T a, T b, T g, bool block)
{
    if (block)
        return fma(-b, g, fma(a, g, b));
    const T p = g * b;
    const T q = fma(g, a, -p);
    return b + q;
}
template <typename T> T mulMulAdd(T a, T b, T c, T d) { const T q = c * d; return fma(a, b, q); }
template <typename T> T mulMulSub(T a, T b, T c, T d) { const T q = c * d; return fma(a, b, -q); }

//==============================================================================
// Thresholds

template <typename T> T threshSignedConst(T a, T s, T c, bool block)
{
    if (block)
        return a < s ? flipSign(c) : c;
    return a >= s ? c : flipSign(c);
}

template <typename T> T signedThreshold(T a, T s, bool block)
{
    const T mag = clearSign(a);
    if (block)
        return xorBits(maxps(mag, s), signBitOf(a));
    const T m = std::isnan(s) ? mag : maxps(mag, s);
    return orBits(clearSign(m), signBitOf(a));
}

//==============================================================================
// Polynomial: ascending powers, each term fused into the sum from the constant term up.

template <typename T> T poly(T x, const T* c, uint32_t m)
{
    if (m == 0) return T(0);
    T acc = c[m - 1];
    T p = x;
    for (uint32_t k = 1; k < m; ++k)
    {
        acc = fma(p, c[m - 1 - k], acc);
        p = p * x;
    }
    return acc;
}

//==============================================================================
// Biquad cascade, transposed direct form II with the fused steps of the kernel.

template <typename T> void biquad(T* x, uint32_t n, const T* c, T* d, uint32_t sections)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        T v = x[i];
        for (uint32_t k = 0; k < sections; ++k)
        {
            const T* s = c + 6 * k;
            const T y = fma(v, s[0], d[2 * k]);
            const T u = fma(v, s[1], d[2 * k + 1]);
            d[2 * k] = fma(-y, s[4], u);
            const T p = y * s[5];
            d[2 * k + 1] = fma(s[2], v, -p);
            v = y;
        }
        x[i] = v;
    }
}

//==============================================================================
// Complex products and accumulations on (real, imaginary) pairs.

template <typename T> struct Complex
{
    T re, im;
};

/** The fused complex product: real fma(xr, yr, −fl(xi·yi)), imaginary fma(xr, yi, fl(xi·yr)). */
template <typename T> Complex<T> product(Complex<T> x, Complex<T> y)
{
    const T p = x.im * y.im;
    const T q = x.im * y.re;
    return {fma(x.re, y.re, -p), fma(x.re, y.im, q)};
}

/** Interleaved blocks: the fused product, then one rounded addition per part. */
template <typename T> Complex<T> productThenAdd(Complex<T> o, Complex<T> x, Complex<T> y)
{
    const Complex<T> p = product(x, y);
    return {o.re + p.re, o.im + p.im};
}

/** Split blocks and zvMulAdd2: the cross term fused into the accumulator first. */
template <typename T> Complex<T> chained(Complex<T> o, Complex<T> x, Complex<T> y)
{
    return {fma(x.re, y.re, fma(-x.im, y.im, o.re)), fma(x.re, y.im, fma(x.im, y.re, o.im))};
}

/** Every tail: xr·yr fused first, then −xi·yi; the imaginary part as product-then-add. */
template <typename T> Complex<T> tailStep(Complex<T> o, Complex<T> x, Complex<T> y)
{
    const T q = x.im * y.re;
    const T im = fma(x.re, y.im, q);
    return {fma(-x.im, y.im, fma(x.re, y.re, o.re)), o.im + im};
}

//==============================================================================
// Table lookup and quadratic interpolation.

template <typename T> T lastIndex(uint32_t m) { return static_cast<T>(m - 1u); }

/** The held position of the blocks: the instruction max with 0 (NaN gives 0), then min with d. */
template <typename T> T heldPosition(T x, uint32_t m)
{
    return minps(maxps(x, T(0)), lastIndex<T>(m));
}

template <typename T> T tabiBlock(T x, const T* b, uint32_t m)
{
    const T c = heldPosition(x, m);
    const T r = std::trunc(c);
    const T f = c - r;
    const auto j = static_cast<uint32_t>(r);
    const T lo = b[j];
    const T hi = b[j + 1 < m ? j + 1 : m - 1];
    return fma(f, hi - lo, lo);
}

template <typename T> T tailInside(T x, const T* b)
{
    const auto j = static_cast<uint32_t>(std::trunc(x));
    const T f = x - static_cast<T>(j);
    return fma(T(1) - f, b[j], f * b[j + 1]);
}

template <typename T> T tabi(T a, T s, T t, const T* b, uint32_t m, bool block)
{
    const T x = fma(a, s, t);
    if (block) return tabiBlock(x, b, m);
    if (x < T(0)) return b[0];
    if (x < lastIndex<T>(m)) return tailInside(x, b);
    return b[m - 1];
}

template <typename T> T tabiExtrp(T a, T s, T t, const T* b, uint32_t m, bool block)
{
    const T x = fma(a, s, t);
    const T d = lastIndex<T>(m);
    const T slopeLo = b[1] - b[0];
    const T slopeHi = b[m - 1] - b[m - 2];
    if (block)
    {
        const T p = maxps(x, T(0));
        const T c = minps(p, d);
        const T r = std::trunc(c);
        const T f = c - r;
        const auto j = static_cast<uint32_t>(r);
        const T lo = b[j];
        const T hi = b[j + 1 < m ? j + 1 : m - 1];
        const T above = x - minps(x, d);
        const T below = x - p;
        const T lowEnd = slopeLo * below;
        const T ends = fma(slopeHi, above, lowEnd);
        const T diff = hi - lo;
        const T base = lo + ends;
        return fma(f, diff, base);
    }
    if (x < T(0)) return fma(x, slopeLo, b[0]);
    if (x < d) return tailInside(x, b);
    const T excess = x - d;
    return fma(excess, slopeHi, b[m - 1]);
}

template <typename T> T interpQuad(const T* a, T x, bool block)
{
    T k = std::trunc(x);
    if (! (k > T(1))) k = T(1); // the block's max(trunc(x), 1) and the tail's "below 2 gives 1" agree
    const auto c = static_cast<int64_t>(k);
    const T f = x - k;
    const T g = f * f;
    const T gf = g - f;
    const T fg = f + g;
    const T upper = fg * a[c + 1];
    const T outer = fma(gf, a[c - 1], upper);
    if (block)
        return fma(T(0.5), outer, fma(-g, a[c], a[c]));
    const T oneMinus = T(1) - g;
    const T centre = oneMinus * a[c];
    return fma(outer, T(0.5), centre);
}

//==============================================================================
// Reductions and the tap-vector filters.

/** Sum of term(0 .. n − 1) with K accumulators of L lanes fused per block (term is a pair x, y
    whose product enters one fma), combined left to right, folded and summed by the shape's
    horizontal sum; the tail is a fused running sum from +0 added to it once. */
template <typename T, typename Pair>
T fusedBlockedSum(uint32_t n, Pair pair, const QVRReductionShape& r)
{
    const uint32_t L = r.lanes, K = r.accumulators, B = L * K;
    const uint32_t m = n - n % B;
    std::vector<T> acc(size_t(L) * K, T(0));
    for (uint32_t base = 0; base < m; base += B)
        for (uint32_t k = 0; k < K; ++k)
            for (uint32_t j = 0; j < L; ++j)
            {
                const auto [x, y] = pair(base + k * L + j);
                acc[k * L + j] = fma(x, y, acc[k * L + j]);
            }
    std::vector<T> v(acc.begin(), acc.begin() + L);
    for (uint32_t k = 1; k < K; ++k)
        for (uint32_t j = 0; j < L; ++j) v[j] = v[j] + acc[k * L + j];
    const T h = qvr_oracle::horizontalSum<T>(r, v.data());
    if (m == n) return h;
    T t = T(0);
    for (uint32_t i = m; i < n; ++i)
    {
        const auto [x, y] = pair(i);
        t = fma(x, y, t);
    }
    return t + h;
}

/** One output of the tap-vector kernel. `inBlock`: the output lies in a whole block of L outputs;
    then lane k of its accumulator takes the fused terms j = k, k + L, ... below the last whole
    group of L taps, the lanes are summed by hsum, and the remaining taps follow one fma at a
    time. Outside the blocks the output is the fused running sum of all its terms from +0. */
template <typename T, typename Pair, typename HSum>
T tapOutput(uint32_t m, Pair pair, uint32_t L, bool inBlock, HSum hsum)
{
    T r = T(0);
    uint32_t from = 0;
    if (inBlock)
    {
        const uint32_t M = m - m % L;
        std::vector<T> acc(L, T(0));
        for (uint32_t j = 0; j < M; ++j)
        {
            const auto [x, y] = pair(j);
            acc[j % L] = fma(x, y, acc[j % L]);
        }
        r = hsum(acc.data(), L);
        from = M;
    }
    for (uint32_t j = from; j < m; ++j)
    {
        const auto [x, y] = pair(j);
        r = fma(x, y, r);
    }
    return r;
}

/** The horizontal sum of L lanes: 16 floats and 8 doubles are folded to half first. */
template <typename T> T laneSum(const T* v, uint32_t L)
{
    const bool wide = (sizeof(T) == 4 && L == 16) || (sizeof(T) == 8 && L == 8);
    if (! wide) return qvr_oracle::adjacentPairs(v, L);
    std::vector<T> q(L / 2);
    for (uint32_t k = 0; k < L / 2; ++k) q[k] = v[k] + v[k + L / 2];
    return qvr_oracle::adjacentPairs(q.data(), L / 2);
}
} // namespace qvr_fused
