// vCorrelateRows, written once over a small operations policy.
//
// This file is not a header: each back-end family includes it inside its own anonymous namespace
// (sse41, avx/avxfma, avx2fma/avx512f), after defining the policy its classes instantiate it
// with, so every instruction set gets its own copy with internal linkage. The policy supplies:
//
//   using T, V;                    element and vector type
//   static constexpr uint32_t L;   lanes per vector
//   static V vLoad(const T*);      unaligned load
//   static void vStore(T*, V);     unaligned store
//   static V vSet1(T), vZero(), vAdd(V, V);
//   static V vMadd(V x, V t, V acc);    x·t + acc with the class's own multiply-add
//   static T sMadd(T x, T t, T acc);    the same in one lane (the tails)
//   static T sAdd(T a, T b);
//
// (Prefixed names, so that the policy's members never hide the family's own load, add or madd.)
//
// The order of every operation is fixed by the definition in QVRSIMD.h (term values, two partial
// sums by the parity of the term, their sum, then the accumulated output), so the block paths and
// the scalar tail give the same bits for every output.

/** Calls f(integral_constant<uint32_t, I>) for I = First .. Last - 1, unrolled at compile time. */
template <uint32_t First, uint32_t Last, class F> inline void correlateRowsUnroll(F&& f)
{
    if constexpr (First < Last)
    {
        f(std::integral_constant<uint32_t, First>{});
        correlateRowsUnroll<First + 1, Last>(f);
    }
}

/** Output k of the definition, one lane at a time. */
template <class Ops, bool Sym>
inline typename Ops::T correlateRowsOne(const typename Ops::T* x, size_t s, const typename Ops::T* h, uint32_t m,
                                        uint32_t terms, uint32_t pairs)
{
    using T = typename Ops::T;
    T sums[2] = { T(0), T(0) };
    for (uint32_t j = 0; j < terms; ++j)
    {
        T v = x[j * s];
        if constexpr (Sym)
            if (j < pairs)
                v = Ops::sAdd(v, x[(m - 1 - j) * s]);
        sums[j & 1] = Ops::sMadd(v, h[j], sums[j & 1]);
    }
    return Ops::sAdd(sums[0], sums[1]);
}

/** One vector of outputs at x (stride s elements between the taps' rows), direct loads. */
template <class Ops, bool Sym>
inline typename Ops::V correlateRowsVector(const typename Ops::T* x, size_t s, const typename Ops::T* h, uint32_t m,
                                           uint32_t terms, uint32_t pairs)
{
    using V = typename Ops::V;
    V even = Ops::vZero(), odd = Ops::vZero();
    uint32_t j = 0;
    for (; j + 2 <= terms; j += 2)
    {
        V v0 = Ops::vLoad(x + j * s), v1 = Ops::vLoad(x + (j + 1) * s);
        if constexpr (Sym)
        {
            if (j < pairs)
                v0 = Ops::vAdd(v0, Ops::vLoad(x + (m - 1 - j) * s));
            if (j + 1 < pairs)
                v1 = Ops::vAdd(v1, Ops::vLoad(x + (m - 2 - j) * s));
        }
        even = Ops::vMadd(v0, Ops::vSet1(h[j]), even);
        odd = Ops::vMadd(v1, Ops::vSet1(h[j + 1]), odd);
    }
    if (j < terms)
    {
        V v = Ops::vLoad(x + j * s);
        if constexpr (Sym)
            if (j < pairs)
                v = Ops::vAdd(v, Ops::vLoad(x + (m - 1 - j) * s));
        even = Ops::vMadd(v, Ops::vSet1(h[j]), even);
    }
    return Ops::vAdd(even, odd);
}

/** U rows of L outputs each (stride == L), the rows held in registers as they slide past the
    taps: each step loads one new forward row (and one new backward row when folding) for U
    multiply-adds, and the two partial sums per row keep 2U independent chains in flight. */
template <class Ops, bool Sym, uint32_t U>
inline void correlateRowsBlock(const typename Ops::T* x, const typename Ops::T* h, uint32_t m, uint32_t terms,
                               uint32_t pairs, typename Ops::V* result)
{
    using T = typename Ops::T;
    using V = typename Ops::V;
    constexpr uint32_t L = Ops::L;
    constexpr uint32_t P = (U % 2 == 0) ? U : 2 * U; // steps per unrolled round: whole rotations, even
    // The rotation covers the terms that are pairs (folding) or all terms (plain); the rest, the
    // centre tap of an odd folded filter included, take direct loads below.
    const uint32_t rotated = Sym ? pairs : terms;

    V sums[2][U];
    correlateRowsUnroll<0, U>([&](auto u) { sums[0][u] = sums[1][u] = Ops::vZero(); });

    // At step j the forward row r + u + j sits in fwd[(u + j) % U] and, folding, the backward row
    // r + u + m - 1 - j in bwd[(u + U - j % U) % U].
    // Only rows the outputs read are loaded (none when there are no taps).
    V fwd[U], bwd[U];
    if (rotated >= P)
    {
        correlateRowsUnroll<0, U - 1>([&](auto u) { fwd[u] = Ops::vLoad(x + u * L); });
        if constexpr (Sym)
            correlateRowsUnroll<0, U>([&](auto u) { bwd[u] = Ops::vLoad(x + (size_t(m) - 1 + u) * L); });
    }

    // Pointers that walk with the taps keep the addressing to constant offsets.
    uint32_t j = 0;
    const T* nextFwd = x + size_t(U - 1) * L;
    const T* nextBwd = x + (size_t(m) - 2) * L;
    const T* tap = h;
    for (; j + P <= rotated; j += P, nextFwd += P * L, nextBwd -= P * L, tap += P)
    {
        correlateRowsUnroll<0, P>([&](auto p) {
            constexpr uint32_t jj = p; // j % P == 0, so (j + p) % U == p % U
            fwd[(jj + U - 1) % U] = Ops::vLoad(nextFwd + jj * L);
            const V t = Ops::vSet1(tap[jj]);
            correlateRowsUnroll<0, U>([&](auto u) {
                V v = fwd[(u + jj) % U];
                if constexpr (Sym)
                    v = Ops::vAdd(v, bwd[(u + U - jj % U) % U]);
                sums[jj & 1][u] = Ops::vMadd(v, t, sums[jj & 1][u]);
            });
            // The next step's backward row of output 0 replaces this step's row of output U - 1.
            if constexpr (Sym)
                bwd[(2 * U - 1 - jj % U) % U] = Ops::vLoad(nextBwd - ptrdiff_t(jj * L));
        });
    }
    // Whole pairs of steps short of a round continue the rotation (the rows are in place for them).
    if (rotated >= P && j + 2 <= rotated)
    {
        const uint32_t steps = (rotated - j) & ~1u;
        correlateRowsUnroll<0, P - 2>([&](auto p) {
            constexpr uint32_t jj = p;
            if (jj < steps)
            {
                fwd[(jj + U - 1) % U] = Ops::vLoad(nextFwd + jj * L);
                const V t = Ops::vSet1(tap[jj]);
                correlateRowsUnroll<0, U>([&](auto u) {
                    V v = fwd[(u + jj) % U];
                    if constexpr (Sym)
                        v = Ops::vAdd(v, bwd[(u + U - jj % U) % U]);
                    sums[jj & 1][u] = Ops::vMadd(v, t, sums[jj & 1][u]);
                });
                if constexpr (Sym)
                    bwd[(2 * U - 1 - jj % U) % U] = Ops::vLoad(nextBwd - ptrdiff_t(jj * L));
            }
        });
        j += steps;
    }
    // The rest with direct loads; j is even here, so the parities stay compile-time constants.
    const auto remaining = [&](uint32_t jj, auto parity) {
        const V t = Ops::vSet1(h[jj]);
        correlateRowsUnroll<0, U>([&](auto u) {
            V v = Ops::vLoad(x + (size_t(jj) + u) * L);
            if constexpr (Sym)
                if (jj < pairs)
                    v = Ops::vAdd(v, Ops::vLoad(x + (size_t(m) - 1 - jj + u) * L));
            sums[parity][u] = Ops::vMadd(v, t, sums[parity][u]);
        });
    };
    for (; j + 2 <= terms; j += 2)
    {
        remaining(j, std::integral_constant<uint32_t, 0>{});
        remaining(j + 1, std::integral_constant<uint32_t, 1>{});
    }
    if (j < terms)
        remaining(j, std::integral_constant<uint32_t, 0>{});
    correlateRowsUnroll<0, U>([&](auto u) { result[u] = Ops::vAdd(sums[0][u], sums[1][u]); });
}

template <class Ops, bool Sym, uint32_t U>
void correlateRowsImpl(const typename Ops::T* x, uint32_t stride, const typename Ops::T* h, uint32_t m, bool accumulate,
                       typename Ops::T* out, uint32_t n)
{
    using T = typename Ops::T;
    using V = typename Ops::V;
    constexpr uint32_t L = Ops::L;
    const uint32_t terms = Sym ? (m + 1) / 2 : m;
    const uint32_t pairs = Sym ? m / 2 : 0;
    const size_t s = stride;

    const auto emit = [&](T* o, V v) { Ops::vStore(o, accumulate ? Ops::vAdd(Ops::vLoad(o), v) : v); };

    uint32_t k = 0;
    if (stride == L)
    {
        // Whole rows of lanes: blocks of U rows with the rows kept in registers.
        for (; k + U * L <= n; k += U * L)
        {
            V result[U];
            correlateRowsBlock<Ops, Sym, U>(x + k, h, m, terms, pairs, result);
            correlateRowsUnroll<0, U>([&](auto u) { emit(out + k + u * L, result[u]); });
        }
    }
    for (; k + L <= n; k += L)
        emit(out + k, correlateRowsVector<Ops, Sym>(x + k, s, h, m, terms, pairs));
    for (; k < n; ++k)
    {
        const T r = correlateRowsOne<Ops, Sym>(x + k, s, h, m, terms, pairs);
        out[k] = accumulate ? Ops::sAdd(out[k], r) : r;
    }
}

/** The operation behind the vCorrelateRows slots; flags as QVRSIMD::CorrelateRowsFlags. */
template <class Ops, uint32_t U = 3>
void correlateRows(const typename Ops::T* x, uint32_t stride, const typename Ops::T* taps, uint32_t m, uint32_t flags,
                   typename Ops::T* out, uint32_t n)
{
    const bool accumulate = (flags & 2u) != 0;
    if ((flags & 1u) != 0)
        correlateRowsImpl<Ops, true, U>(x, stride, taps, m, accumulate, out, n);
    else
        correlateRowsImpl<Ops, false, U>(x, stride, taps, m, accumulate, out, n);
}
