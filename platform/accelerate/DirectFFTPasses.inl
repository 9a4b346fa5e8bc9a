// The real transforms' packing passes (see DirectFFT.cpp), written once over the width of the
// compiler's generic vectors.
//
// This file is not a header: DirectFFT.cpp includes it for 16-byte vectors (SSE2, the baseline)
// and DirectFFTWide.cpp for 32-byte vectors (compiled for AVX2), each inside an anonymous
// namespace, so every width gets its own copy with internal linkage and the linker never hands
// the baseline build code of the wider instruction set. The caller includes <cstdint>,
// <cstring> and <utility> first.
//
// Every lane and the scalar tail evaluate the same expressions in the same order (and the
// library is built without contraction into fused multiply-adds), so both widths give the same
// bits for every length.

/** Bytes / sizeof (T) lanes of T (declared in a class: an alias template drops the attribute). */
template <typename T, uint32_t Bytes>
struct PackOf
{
    typedef T type __attribute__ ((vector_size (Bytes)));
};
template <typename T, uint32_t Bytes>
using Pack = typename PackOf<T, Bytes>::type;

template <typename T, uint32_t Bytes>
constexpr uint32_t packLanes = Bytes / sizeof (T);

template <typename T, uint32_t Bytes>
Pack<T, Bytes> loadPack (const T* p)
{
    Pack<T, Bytes> v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename V, typename T>
void storePack (T* p, const V& v)
{
    std::memcpy (p, &v, sizeof v);
}

template <typename T, uint32_t Bytes>
Pack<T, Bytes> broadcastPack (T x)
{
    Pack<T, Bytes> v;
    for (uint32_t i = 0; i < packLanes<T, Bytes>; ++i)
        v[i] = x;
    return v;
}

/** Lanes of a generic vector. */
template <typename V>
constexpr uint32_t lanesOf = sizeof (V) / sizeof (std::declval<V>()[0]);

// On 32-byte vectors every shuffle below stays within the two 16-byte halves or moves whole
// halves: a lane-crossing permute of single elements costs AVX2 several cycles where these cost
// one, and reversing the partners' order comes with the same two steps. On 16-byte vectors the
// single shuffles are already that.

/** The real parts (first) and imaginary parts (second) of the complex values in a then b. */
template <typename V>
std::pair<V, V> deinterleavePacks (const V& a, const V& b)
{
    if constexpr (sizeof (V) == 32 && lanesOf<V> == 4)
    {
        const V low = __builtin_shufflevector (a, b, 0, 1, 4, 5), high = __builtin_shufflevector (a, b, 2, 3, 6, 7);
        return { __builtin_shufflevector (low, high, 0, 4, 2, 6), __builtin_shufflevector (low, high, 1, 5, 3, 7) };
    }
    else if constexpr (sizeof (V) == 32)
    {
        const V low = __builtin_shufflevector (a, b, 0, 1, 2, 3, 8, 9, 10, 11);
        const V high = __builtin_shufflevector (a, b, 4, 5, 6, 7, 12, 13, 14, 15);
        return { __builtin_shufflevector (low, high, 0, 2, 8, 10, 4, 6, 12, 14),
                 __builtin_shufflevector (low, high, 1, 3, 9, 11, 5, 7, 13, 15) };
    }
    else if constexpr (lanesOf<V> == 2)
        return { __builtin_shufflevector (a, b, 0, 2), __builtin_shufflevector (a, b, 1, 3) };
    else
        return { __builtin_shufflevector (a, b, 0, 2, 4, 6), __builtin_shufflevector (a, b, 1, 3, 5, 7) };
}

/** The complex values of real parts re and imaginary parts im: the first half, then the second. */
template <typename V>
std::pair<V, V> interleavePacks (const V& re, const V& im)
{
    if constexpr (sizeof (V) == 32 && lanesOf<V> == 4)
    {
        const V even = __builtin_shufflevector (re, im, 0, 4, 2, 6), odd = __builtin_shufflevector (re, im, 1, 5, 3, 7);
        return { __builtin_shufflevector (even, odd, 0, 1, 4, 5), __builtin_shufflevector (even, odd, 2, 3, 6, 7) };
    }
    else if constexpr (sizeof (V) == 32)
    {
        const V low = __builtin_shufflevector (re, im, 0, 8, 1, 9, 4, 12, 5, 13);
        const V high = __builtin_shufflevector (re, im, 2, 10, 3, 11, 6, 14, 7, 15);
        return { __builtin_shufflevector (low, high, 0, 1, 2, 3, 8, 9, 10, 11),
                 __builtin_shufflevector (low, high, 4, 5, 6, 7, 12, 13, 14, 15) };
    }
    else if constexpr (lanesOf<V> == 2)
        return { __builtin_shufflevector (re, im, 0, 2), __builtin_shufflevector (re, im, 1, 3) };
    else
        return { __builtin_shufflevector (re, im, 0, 4, 1, 5), __builtin_shufflevector (re, im, 2, 6, 3, 7) };
}

template <typename V>
V reversePack (const V& v)
{
    if constexpr (lanesOf<V> == 2)
        return __builtin_shufflevector (v, v, 1, 0);
    else if constexpr (lanesOf<V> == 4)
        return __builtin_shufflevector (v, v, 3, 2, 1, 0);
    else
        return __builtin_shufflevector (v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

/** deinterleavePacks with both results in reverse order (the partners of lanes that run
    forwards). */
template <typename V>
std::pair<V, V> deinterleaveReversedPacks (const V& a, const V& b)
{
    if constexpr (sizeof (V) == 32 && lanesOf<V> == 4)
    {
        const V high = __builtin_shufflevector (a, b, 6, 7, 2, 3), low = __builtin_shufflevector (a, b, 4, 5, 0, 1);
        return { __builtin_shufflevector (high, low, 0, 4, 2, 6), __builtin_shufflevector (high, low, 1, 5, 3, 7) };
    }
    else if constexpr (sizeof (V) == 32)
    {
        const V high = __builtin_shufflevector (a, b, 12, 13, 14, 15, 4, 5, 6, 7);
        const V low = __builtin_shufflevector (a, b, 8, 9, 10, 11, 0, 1, 2, 3);
        return { __builtin_shufflevector (high, low, 2, 0, 10, 8, 6, 4, 14, 12),
                 __builtin_shufflevector (high, low, 3, 1, 11, 9, 7, 5, 15, 13) };
    }
    else
    {
        const auto [re, im] = deinterleavePacks (a, b);
        return { reversePack (re), reversePack (im) };
    }
}

/** interleavePacks of re and im in reverse order. */
template <typename V>
std::pair<V, V> interleaveReversedPacks (const V& re, const V& im)
{
    if constexpr (sizeof (V) == 32 && lanesOf<V> == 4)
    {
        const V even = __builtin_shufflevector (re, im, 0, 4, 2, 6), odd = __builtin_shufflevector (re, im, 1, 5, 3, 7);
        return { __builtin_shufflevector (odd, even, 2, 3, 6, 7), __builtin_shufflevector (odd, even, 0, 1, 4, 5) };
    }
    else if constexpr (sizeof (V) == 32)
    {
        const V low = __builtin_shufflevector (re, im, 1, 9, 0, 8, 5, 13, 4, 12);
        const V high = __builtin_shufflevector (re, im, 3, 11, 2, 10, 7, 15, 6, 14);
        return { __builtin_shufflevector (high, low, 4, 5, 6, 7, 12, 13, 14, 15),
                 __builtin_shufflevector (high, low, 0, 1, 2, 3, 8, 9, 10, 11) };
    }
    else
        return interleavePacks (reversePack (re), reversePack (im));
}

/** Z = DFT(z) of N / 2 interleaved points to the packed half spectrum times scale. wr and wi hold
    W^k for k <= N / 4. Lanes take consecutive k; their partners N/2 - k run backwards. */
template <uint32_t Bytes, typename T>
void halfSpectrumToPacked (const T* z, const T* wr, const T* wi, T* outReal, T* outImag, uint32_t n, T scale)
{
    using P = Pack<T, Bytes>;
    constexpr uint32_t L = packLanes<T, Bytes>;
    const uint32_t half = n / 2;
    const uint32_t quarter = n / 4;
    const T h = scale * T (0.5);
    outReal[0] = scale * (z[0] + z[1]);
    outImag[0] = scale * (z[0] - z[1]);

    uint32_t k = 1;
    const P hv = broadcastPack<T, Bytes> (h);
    for (; k + L - 1 < quarter; k += L)
    {
        const uint32_t m = half - k - (L - 1); // the lowest partner
        const auto [a, b] = deinterleavePacks (loadPack<T, Bytes> (z + 2 * k), loadPack<T, Bytes> (z + 2 * k + L));
        const auto [c, d] = deinterleaveReversedPacks (loadPack<T, Bytes> (z + 2 * m), loadPack<T, Bytes> (z + 2 * m + L));
        const P wRe = loadPack<T, Bytes> (wr + k), wIm = loadPack<T, Bytes> (wi + k);
        const P er = a + c, ei = b - d, oRe = b + d, oIm = c - a;
        const P tr = wRe * oRe - wIm * oIm, ti = wRe * oIm + wIm * oRe;
        storePack (outReal + k, hv * (er + tr));
        storePack (outImag + k, hv * (ei + ti));
        storePack (outReal + m, reversePack (P (hv * (er - tr))));
        storePack (outImag + m, reversePack (P (hv * (ti - ei))));
    }
    for (; k <= quarter; ++k)
    {
        const uint32_t m = half - k;
        const T a = z[2 * k], b = z[2 * k + 1], c = z[2 * m], d = z[2 * m + 1];
        const T er = a + c, ei = b - d, oRe = b + d, oIm = c - a;
        const T tr = wr[k] * oRe - wi[k] * oIm, ti = wr[k] * oIm + wi[k] * oRe;
        outReal[k] = h * (er + tr);
        outImag[k] = h * (ei + ti);
        outReal[m] = h * (er - tr);
        outImag[m] = h * (ti - ei);
    }
}

/** The packed half spectrum times scale to 2 Z, the DFT of N / 2 interleaved points whose
    unnormalised inverse is N times the signal's z: 2 Z[k] = (X[k] + conj X[N/2 - k])
    + i (X[k] - conj X[N/2 - k]) W^-k. */
template <uint32_t Bytes, typename T>
void packedToHalfSpectrum (const T* inReal, const T* inImag, const T* wr, const T* wi, T* z, uint32_t n, T scale)
{
    using P = Pack<T, Bytes>;
    constexpr uint32_t L = packLanes<T, Bytes>;
    const uint32_t half = n / 2;
    const uint32_t quarter = n / 4;
    z[0] = scale * (inReal[0] + inImag[0]);
    z[1] = scale * (inReal[0] - inImag[0]);

    uint32_t k = 1;
    const P sv = broadcastPack<T, Bytes> (scale);
    for (; k + L - 1 < quarter; k += L)
    {
        const uint32_t m = half - k - (L - 1);
        const P p = loadPack<T, Bytes> (inReal + k), q = loadPack<T, Bytes> (inImag + k);
        const P u = reversePack (loadPack<T, Bytes> (inReal + m)), v = reversePack (loadPack<T, Bytes> (inImag + m));
        const P wRe = loadPack<T, Bytes> (wr + k), wIm = loadPack<T, Bytes> (wi + k);
        const P ar = p + u, ai = q - v, br = p - u, bi = q + v;
        const P cr = br * wRe + bi * wIm, ci = bi * wRe - br * wIm;
        const auto [k0, k1] = interleavePacks (P (sv * (ar - ci)), P (sv * (ai + cr)));
        const auto [m0, m1] = interleaveReversedPacks (P (sv * (ar + ci)), P (sv * (cr - ai)));
        storePack (z + 2 * k, k0);
        storePack (z + 2 * k + L, k1);
        storePack (z + 2 * m, m0);
        storePack (z + 2 * m + L, m1);
    }
    for (; k <= quarter; ++k)
    {
        const uint32_t m = half - k;
        const T p = inReal[k], q = inImag[k], u = inReal[m], v = inImag[m];
        const T ar = p + u, ai = q - v, br = p - u, bi = q + v;
        const T cr = br * wr[k] + bi * wi[k], ci = bi * wr[k] - br * wi[k];
        z[2 * k] = scale * (ar - ci);
        z[2 * k + 1] = scale * (ai + cr);
        z[2 * m] = scale * (ar + ci);
        z[2 * m + 1] = scale * (cr - ai);
    }
}
