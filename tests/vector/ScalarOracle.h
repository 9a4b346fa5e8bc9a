#pragma once
// The scalar oracle of the vector suites: expected values written from each operation's defining
// formula, one IEEE operation per step in the element type (the tests build with
// -ffp-contract=off, so every product, sum and quotient below is rounded when it is formed).
//
// Where a result depends on the back-end's structure (which elements fall into the
// block loop, how reductions split into accumulators and lanes and add them up), that structure is
// a parameter: QVRKernelShape. QVRKernelShape::sse41() is the reference back-end's; a wider
// back-end describes its own (see BackendFixture.h) and the same oracle gives its expectations.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

//==============================================================================
// Kernel structure

/** How a reduction is split: `accumulators` vectors of `lanes` lanes; a block is
    accumulators * lanes elements, element k*lanes + j of a block going to lane j of accumulator k. */
struct QVRReductionShape
{
    enum class Combine { sequential, pairwise }; ///< ((A0+A1)+A2)+A3, or (A0+A1)+(A2+A3)
    uint32_t lanes = 4;
    uint32_t accumulators = 1;
    Combine combine = Combine::sequential;
    /** Horizontal sum of one vector's lanes; empty means the adjacent-pairs tree
        ((l0+l1)+(l2+l3))+((l4+l5)+(l6+l7))..., which is (l0+l1)+(l2+l3) for 4 lanes. */
    std::function<float(const float*, uint32_t)> hsumFloat;
    std::function<double(const double*, uint32_t)> hsumDouble;

    uint32_t block() const { return lanes * accumulators; }
};

/** Block sizes of one operation, in elements (complex values for the interleaved forms). */
struct QVRBlockSize
{
    uint32_t f = 1;
    uint32_t d = 1;
};

struct QVRKernelShape
{
    std::map<std::string, QVRBlockSize> blocks;
    std::map<std::string, std::pair<QVRReductionShape, QVRReductionShape>> reductions; // float, double
    /** vConv, vDownsample, vDownsample2: outputs in groups of `lanes`, filter values through the lanes. */
    QVRReductionShape filterFloat, filterDouble;
    /** Allowed distance in units in the last place per operation (0, exact, when absent). */
    std::map<std::string, int> ulps;
    /** Operations whose values this oracle cannot give for the class (its fused multiply-adds, its
        own whole-block and tail rules): the shared suites still run them (counts, alignments,
        aliasing, guards) and leave the values to the class's own suite. */
    std::set<std::string> ownOracle;

    template <typename T> uint32_t block(const std::string& op) const
    {
        const auto it = blocks.find(op);
        if (it == blocks.end())
            throw std::logic_error("QVRKernelShape: no block size for " + op);
        return std::is_same_v<T, float> ? it->second.f : it->second.d;
    }
    template <typename T> const QVRReductionShape& reduction(const std::string& op) const
    {
        const auto it = reductions.find(op);
        if (it == reductions.end())
            throw std::logic_error("QVRKernelShape: no reduction shape for " + op);
        return std::is_same_v<T, float> ? it->second.first : it->second.second;
    }
    template <typename T> const QVRReductionShape& filter() const
    {
        if constexpr (std::is_same_v<T, float>) return filterFloat; else return filterDouble;
    }
    bool comparesValues(const std::string& op) const { return ownOracle.count(op) == 0; }
    int ulpsFor(const std::string& op) const
    {
        const auto it = ulps.find(op);
        return it == ulps.end() ? 0 : it->second;
    }

    /** The SSE4.1 reference back-end. */
    static QVRKernelShape sse41()
    {
        QVRKernelShape s;
        auto both = [&s](std::initializer_list<const char*> ops, uint32_t f, uint32_t d) {
            for (const char* op : ops) s.blocks[op] = {f, d};
        };
        // Slots 0-58
        both({"mean"}, 4, 2);
        both({"sumSq", "meanSq"}, 16, 8);
        both({"dotProduct", "dotProduct2"}, 8, 8);
        both({"svDiv", "vAbs", "vFloor", "vFrac", "vAddInPlace", "vAdd", "vCopySign", "vDiv", "vAddMul", "vFill"}, 4, 2);
        both({"vCrossfade"}, 8, 4);
        both({"vClip", "vInterpQuad"}, 16, 8);
        // Slots 59-116
        both({"vMax", "vMaxMag", "vMul", "vSub", "vMulInPlace", "vMulAdd", "vMulMulAdd", "vNeg", "vRec", "vsDiv",
              "vsMulsAdd", "vSq", "vSqInPlace", "vPoly", "vsMulsMulAdd", "vSubsMul"}, 4, 2);
        both({"vMidSide", "vMulMul", "vSubMul"}, 8, 4);
        both({"vSignSplit"}, 16, 8);
        both({"vsAdd"}, 8, 8);
        both({"vsMul"}, 16, 8);
        both({"vsAddInt", "vsMulInt"}, 16, 16);
        both({"vsMulAdd"}, 8, 2);
        both({"vMulInt", "vMulMulSub", "vMulSub", "vSwap"}, 1, 1); // element loops
        // Slots 117-146
        both({"vTabi", "vTabiExtrp", "vThreshSignedConst"}, 16, 8);
        both({"vThreshold", "vSignedThreshold", "vTri", "vTriNorm", "zvAdd", "zvMul", "zvMulSplit", "zvMulInPlace",
              "zvMulAdd", "zvMulAdd2"}, 4, 2);
        both({"zvMulAddSplit"}, 4, 4);

        auto red = [](uint32_t lanes, uint32_t acc) {
            QVRReductionShape r;
            r.lanes = lanes;
            r.accumulators = acc;
            return r;
        };
        s.reductions["mean"] = {red(4, 1), red(2, 1)};
        s.reductions["sumSq"] = {red(4, 4), red(2, 4)};
        s.reductions["dotProduct"] = {red(4, 2), red(2, 4)};
        s.reductions["dotProduct2"] = {red(4, 2), red(2, 4)};
        s.filterFloat = red(4, 1);
        s.filterDouble = red(2, 1);
        return s;
    }
};

//==============================================================================
// Reductions

namespace qvr_oracle
{
template <typename T> T adjacentPairs(const T* v, uint32_t n)
{
    if (n == 1) return v[0];
    const uint32_t h = n / 2;
    return adjacentPairs(v, h) + adjacentPairs(v + h, n - h);
}

template <typename T> T horizontalSum(const QVRReductionShape& r, const T* lanes)
{
    if constexpr (std::is_same_v<T, float>) { if (r.hsumFloat) return r.hsumFloat(lanes, r.lanes); }
    else { if (r.hsumDouble) return r.hsumDouble(lanes, r.lanes); }
    return adjacentPairs(lanes, r.lanes);
}

/** How the elements after the block loop join a reduction. */
enum class Tail { addEach, separateSum };

/** Sum of term(0..n-1) as a back-end with reduction shape r computes it. */
template <typename T, typename Term>
T blockedSum(uint32_t n, Term term, const QVRReductionShape& r, Tail tail)
{
    const uint32_t L = r.lanes, K = r.accumulators, B = r.block();
    const uint32_t w = n - n % B;
    std::vector<T> acc(size_t(K) * L, T(0));
    for (uint32_t base = 0; base < w; base += B)
        for (uint32_t k = 0; k < K; ++k)
            for (uint32_t j = 0; j < L; ++j)
                acc[k * L + j] = acc[k * L + j] + term(base + k * L + j);
    std::vector<T> v(L);
    for (uint32_t j = 0; j < L; ++j)
    {
        if (r.combine == QVRReductionShape::Combine::pairwise && K == 4)
            v[j] = (acc[j] + acc[L + j]) + (acc[2 * L + j] + acc[3 * L + j]);
        else
        {
            v[j] = acc[j];
            for (uint32_t k = 1; k < K; ++k) v[j] = v[j] + acc[k * L + j];
        }
    }
    T h = horizontalSum<T>(r, v.data());
    if (tail == Tail::addEach)
    {
        for (uint32_t i = w; i < n; ++i) h = h + term(i);
        return h;
    }
    T t = T(0);
    for (uint32_t i = w; i < n; ++i) t = t + term(i);
    return h + t;
}

/** One output of vConv / vDownsample inside a whole group: m products through the lanes, the
    horizontal sum, then the remaining products one at a time. */
template <typename T, typename Term>
T laneDot(uint32_t m, Term term, const QVRReductionShape& r)
{
    const uint32_t L = r.lanes;
    const uint32_t mw = m - m % L;
    std::vector<T> acc(L, T(0));
    for (uint32_t p = 0; p < mw; ++p) acc[p % L] = acc[p % L] + term(p);
    T h = horizontalSum<T>(r, acc.data());
    for (uint32_t p = mw; p < m; ++p) h = h + term(p);
    return h;
}

/** An output after the last whole group: summed from +0 one product at a time. */
template <typename T, typename Term> T plainDot(uint32_t m, Term term)
{
    T s = T(0);
    for (uint32_t p = 0; p < m; ++p) s = s + term(p);
    return s;
}
} // namespace qvr_oracle

//==============================================================================
// Comparison and test data

namespace qvr_oracle
{
template <typename T> auto bitsOf(T x)
{
    if constexpr (std::is_same_v<T, float>) { uint32_t u; std::memcpy(&u, &x, 4); return u; }
    else if constexpr (std::is_same_v<T, double>) { uint64_t u; std::memcpy(&u, &x, 8); return u; }
    else return x;
}
template <typename T> T fromBits(decltype(bitsOf(T())) u) { T x; std::memcpy(&x, &u, sizeof x); return x; }

/** Distance in units in the last place between two finite values of the same sign class. */
template <typename T> int64_t ulpDistance(T a, T b)
{
    auto key = [](T x) -> int64_t {
        const auto u = static_cast<int64_t>(bitsOf(x));
        const int64_t signBit = int64_t(1) << (sizeof(T) * 8 - 1);
        return (u & signBit) ? -(u & ~signBit) : u;
    };
    const int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

/** Same value: both NaN (any payload or sign), or the same bits (so +0 and -0 differ); with a
    tolerance, within that many units in the last place. */
template <typename T> ::testing::AssertionResult sameValue(T expected, T actual, int ulps = 0)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
        if (bitsOf(expected) == bitsOf(actual)) return ::testing::AssertionSuccess();
        if (ulps > 0 && ! std::isnan(expected) && ! std::isnan(actual) && ulpDistance(expected, actual) <= ulps)
            return ::testing::AssertionSuccess();
    }
    else if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << ::testing::PrintToString(expected) << " got "
                                         << ::testing::PrintToString(actual);
}

/** Element-by-element comparison with the index of the first mismatch. */
template <typename T>
::testing::AssertionResult sameArrays(const T* expected, const T* actual, uint32_t n, int ulps = 0)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        auto r = sameValue(expected[i], actual[i], ulps);
        if (! r) return ::testing::AssertionFailure() << "element " << i << " of " << n << ": " << r.message();
    }
    return ::testing::AssertionSuccess();
}

/** Storage for test arrays: 64-byte aligned, then shifted by `offset` elements, with guard
    elements on both sides that must stay untouched. */
template <typename T> class Buffer
{
public:
    static constexpr uint32_t guard = 16;

    Buffer(uint32_t n, uint32_t offset = 0) : count(n)
    {
        const size_t total = size_t(n) + offset + 2 * guard + 64;
        void* p = nullptr;
        if (posix_memalign(&p, 64, total * sizeof(T)) != 0) throw std::bad_alloc();
        base = static_cast<T*>(p);
        for (size_t i = 0; i < total; ++i) base[i] = sentinel();
        totalCount = total;
        // 64-byte aligned start after the front guard, then the offset.
        first = base + 64 / sizeof(T) * ((guard * sizeof(T) + 63) / 64) + offset;
    }
    ~Buffer() { std::free(base); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    T* data() { return first; }
    const T* data() const { return first; }
    T& operator[](size_t i) { return first[i]; }
    uint32_t size() const { return count; }

    void set(const std::vector<T>& v) { for (uint32_t i = 0; i < count && i < v.size(); ++i) first[i] = v[i]; }
    std::vector<T> values() const { return std::vector<T>(first, first + count); }

    /** True when nothing outside [0, count) was written. */
    bool guardsIntact() const
    {
        for (T* p = base; p < first; ++p) if (bitsOf(*p) != bitsOf(sentinel())) return false;
        for (T* p = first + count; p < base + totalCount; ++p) if (bitsOf(*p) != bitsOf(sentinel())) return false;
        return true;
    }

    static T sentinel()
    {
        if constexpr (std::is_same_v<T, float>) return fromBits<float>(0x7fc0beefu);
        else if constexpr (std::is_same_v<T, double>) return fromBits<double>(0x7ff8deadbeef0000ull);
        else return T(0x5a5a5a5a);
    }

private:
    T* base = nullptr;
    T* first = nullptr;
    uint32_t count = 0;
    size_t totalCount = 0;
};

/** Counts that put elements on every side of the block boundary: 0, 1, B-1, B, B+1, 2B+3. */
inline std::vector<uint32_t> countsFor(uint32_t B)
{
    std::vector<uint32_t> c = {0, 1};
    if (B > 2) c.push_back(B - 1);
    if (B > 1) c.push_back(B);
    c.push_back(B + 1);
    c.push_back(2 * B + 3);
    return c;
}

/** Deterministic pseudo-random values in [lo, hi). */
template <typename T> std::vector<T> randomValues(uint32_t n, uint32_t seed, T lo = T(-4), T hi = T(4))
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist{static_cast<double>(lo), static_cast<double>(hi)};
    std::vector<T> v(n);
    for (auto& x : v) x = static_cast<T>(dist(gen));
    return v;
}
} // namespace qvr_oracle

//==============================================================================
// The operations' defining formulas, one element at a time. `block` is true when the element's index lies in
// the whole part (below n rounded down to the operation's block size), for the operations whose
// block loop and tail group their terms differently. Every intermediate is a named T, so each
// operation is rounded where its defining formula forms it.

namespace qvr_oracle::formula
{
template <typename T> T signBitOf(T x) { return fromBits<T>(bitsOf(x) & bitsOf(T(-0.0))); }
/** Clears the sign bit (bit operation, NaN payload kept). */
template <typename T> T clearSign(T x) { return fromBits<T>(bitsOf(x) & ~bitsOf(T(-0.0))); }
/** Inverts the sign bit. */
template <typename T> T flipSign(T x) { return fromBits<T>(bitsOf(x) ^ bitsOf(T(-0.0))); }
/** The sign bit of s with every other bit of m. */
template <typename T> T withSignOf(T m, T s) { return fromBits<T>(bitsOf(clearSign(m)) | bitsOf(signBitOf(s))); }
/** The SSE compare-and-select rule: max(x, y) = x when x > y, otherwise y; min likewise with <. */
template <typename T> T maxOf(T x, T y) { if (x > y) return x; return y; }
template <typename T> T minOf(T x, T y) { if (x < y) return x; return y; }

// Slots 0-58
template <typename T> T crossfade(T a, T b, T g, bool block)
{
    const T ag = a * g;
    const T bg = b * g;
    if (block) { const T s = ag + b; return s - bg; }
    const T d = ag - bg;
    return d + b;
}
template <typename T> T clip(T a, T lo, T hi) { const T t = maxOf(a, lo); return minOf(t, hi); }
template <typename T> T frac(T a) { const T t = std::trunc(a); return a - t; }
template <typename T> T interpQuad(const T* y, T q, bool block)
{
    T t = std::trunc(q);
    if (! (t > T(1))) t = T(1); // raised to 1 below 1; a NaN position gives 1
    const auto k = static_cast<int64_t>(t);
    const T f = q - t;
    const T f2 = f * f;
    const T ym = y[k - 1], y0 = y[k], yp = y[k + 1];
    if (block)
    {
        const T u = (f + f2) * yp;
        const T v = (f2 - f) * ym;
        const T w = (u + v) * T(0.5);
        const T c = y0 - f2 * y0;
        return w + c;
    }
    const T u = (f2 - f) * ym;
    const T v = (f + f2) * yp;
    const T w = (u + v) * T(0.5);
    const T c = (T(1) - f2) * y0;
    return w + c;
}
template <typename T> void biquad(T* x, uint32_t n, const T* coeff, T* delays, uint32_t sections)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        T v = x[i];
        for (uint32_t k = 0; k < sections; ++k)
        {
            const T b0 = coeff[6 * k], b1 = coeff[6 * k + 1], b2 = coeff[6 * k + 2];
            const T a1 = coeff[6 * k + 4], a2 = coeff[6 * k + 5];
            T& s0 = delays[2 * k];
            T& s1 = delays[2 * k + 1];
            const T y = b0 * v + s0;
            const T n0 = b1 * v + s1;
            s0 = n0 - a1 * y;
            s1 = b2 * v - a2 * y;
            v = y;
        }
        x[i] = v;
    }
}

// Slots 59-116
template <typename T> T poly(T x, const T* c, uint32_t m)
{
    if (m == 0) return T(0);
    T acc = c[m - 1];
    T p = x;
    for (uint32_t k = 1; k < m; ++k)
    {
        const T term = p * c[m - 1 - k];
        acc = acc + term;
        p = p * x;
    }
    return acc;
}
/** The int vMul: product in T, truncated toward zero; NaN or outside the int range gives INT_MIN. */
template <typename T> int32_t mulToInt(int32_t a, T b)
{
    const T p = static_cast<T>(a) * b;
    if (std::isnan(p) || p >= T(2147483648.0) || p <= T(-2147483649.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(p));
}

// Slots 117-146
template <typename T> T tabi(T p, const T* table, uint32_t m, bool block)
{
    const T last = static_cast<T>(m - 1);
    if (std::isnan(p)) return table[m - 1]; // one rule for every element (the tail's)
    if (block)
    {
        T q = p > T(0) ? p : T(0);
        if (! (q < last)) q = last;
        const T j = std::trunc(q);
        const auto k = static_cast<uint32_t>(j);
        const T f = q - j;
        const T lo = table[k];
        const T hi = k + 1 < m ? table[k + 1] : lo;
        return lo + (hi - lo) * f;
    }
    if (p < T(0)) return table[0];
    if (p < last)
    {
        const T j = std::trunc(p);
        const auto k = static_cast<uint32_t>(j);
        const T f = p - j;
        return (T(1) - f) * table[k] + f * table[k + 1];
    }
    return table[m - 1];
}
template <typename T> T tabiExtrp(T p, const T* table, uint32_t m, bool block)
{
    const T last = static_cast<T>(m - 1);
    const T sLow = table[1] - table[0];
    const T sHigh = table[m - 1] - table[m - 2];
    if (std::isnan(p)) return p;
    if (block)
    {
        T q = p > T(0) ? p : T(0);
        if (! (q < last)) q = last;
        const T j = std::trunc(q);
        const auto k = static_cast<uint32_t>(j);
        const T f = q - j;
        const T lo = table[k];
        const T hi = k + 1 < m ? table[k + 1] : lo;
        const T below = p - maxOf(p, T(0));
        const T above = p - minOf(p, last);
        const T ends = below * sLow + above * sHigh;
        return (ends + lo) + (hi - lo) * f;
    }
    if (p < T(0)) return p * sLow + table[0];
    if (p < last) return tabi(p, table, m, false);
    return (p - last) * sHigh + table[m - 1];
}
template <typename T> T signedThreshold(T a, T t) { return withSignOf(maxOf(clearSign(a), t), a); }
/** Round half away from zero, the tail's N. */
template <typename T> T nearestAway(T x) { return std::round(x); }
template <typename T> T tri(T a, T twoPeak, T rate)
{
    const T u = a * rate;
    return clearSign(std::nearbyint(u) - u) * twoPeak; // ties to even and away give the same distance
}
template <typename T> T triNorm(T a, bool block)
{
    if (block)
    {
        const T d = a - std::floor(a + T(0.5));
        return clearSign(d + d);
    }
    const T d = nearestAway(a) - a;
    return clearSign(d + d);
}
/** Complex product, real part ar·br − ai·bi, imaginary ar·bi + ai·br. */
template <typename T> void cmul(T ar, T ai, T br, T bi, T& re, T& im)
{
    re = ar * br - ai * bi;
    im = ar * bi + ai * br;
}
/** Interleaved zvMulAdd: block (product) + c, tail (ar·br + cr) − ai·bi and (ar·bi + ai·br) + ci. */
template <typename T> void cmulAddInterleaved(T ar, T ai, T br, T bi, T& cr, T& ci, bool block)
{
    if (block)
    {
        T re, im;
        cmul(ar, ai, br, bi, re, im);
        cr = re + cr;
        ci = im + ci;
        return;
    }
    const T r = (ar * br + cr) - ai * bi;
    const T i = (ar * bi + ai * br) + ci;
    cr = r;
    ci = i;
}
/** Six-array zvMulAdd and zvMulAdd2: block ar·br + (cr − ai·bi) and ar·bi + (ai·br + ci). */
template <typename T> void cmulAddSplit(T ar, T ai, T br, T bi, T& cr, T& ci, bool block)
{
    if (block)
    {
        const T r = ar * br + (cr - ai * bi);
        const T i = ar * bi + (ai * br + ci);
        cr = r;
        ci = i;
        return;
    }
    cmulAddInterleaved(ar, ai, br, bi, cr, ci, false);
}
} // namespace qvr_oracle::formula
