// The kernels of the two AVX back-ends, written once and compiled twice: QVRAVX.cpp includes
// this file inside namespace avx (flags -mavx) and QVRAVXFMA.cpp inside namespace avxfma
// (flags -mavx -mfma), each time within an anonymous namespace, so every function here has
// internal linkage and the linker can never hand one class's code to the other.
//
// The including file first defines the four multiply-add steps that the classes do differently,
// for __m256, __m256d, float and double:
//   madd(x, y, z)    = x*y + z
//   msub(x, y, z)    = x*y - z
//   nmadd(x, y, z)   = z - x*y
//   maddsub(x, y, z) = x*y - z in the even lanes, x*y + z in the odd lanes
// QVRAVX rounds the product and then the sum; QVRAVXFMA rounds once, with FMA3 intrinsics for
// vectors and the always-fused builtin for scalars. Nothing is left to the compiler's
// contraction (the library builds with -ffp-contract=off), so every other step below is the
// same instruction in both classes.
//
// Shape of a block kernel: w = n rounded down to the block B; one alignment test on the OR of
// the addresses of the arrays it streams through (32 bytes); a main loop of aligned or unaligned
// 256-bit moves over [0, w) that reads all of a block's inputs before storing; a scalar tail over
// [w, n) in ascending order whose formula copies the instructions' semantics (maxps operand
// order, ordered compares, truncating conversions, sign-bit operations).
//
// No headers are included here: the including file brings <immintrin.h>, <algorithm>,
// <cstring>, <cstdint> and <type_traits> before opening its namespace.

//==============================================================================
// Scalar forms of the instructions' semantics

template <typename T> struct ScalarBits;
template <> struct ScalarBits<float> { using U = uint32_t; static constexpr U sign = 0x80000000u; };
template <> struct ScalarBits<double> { using U = uint64_t; static constexpr U sign = 0x8000000000000000ull; };

template <typename T> inline typename ScalarBits<T>::U toBits(T x)
{
    typename ScalarBits<T>::U u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
template <typename T> inline T fromBits(typename ScalarBits<T>::U u)
{
    T x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}
/** maxps: the first operand when it is strictly greater, else the second (NaN, equal zeros). */
template <typename T> inline T maxRule(T x, T y) { return x > y ? x : y; }
/** minps: the first operand when it is strictly less, else the second. */
template <typename T> inline T minRule(T x, T y) { return x < y ? x : y; }
template <typename T> inline T absBits(T x) { return fromBits<T>(toBits(x) & ~ScalarBits<T>::sign); }
template <typename T> inline T negBits(T x) { return fromBits<T>(toBits(x) ^ ScalarBits<T>::sign); }
/** Every bit of mag but the sign, with the sign bit of sgn. */
template <typename T> inline T copySignBits(T mag, T sgn)
{
    return fromBits<T>((toBits(mag) & ~ScalarBits<T>::sign) | (toBits(sgn) & ScalarBits<T>::sign));
}
/** The scalar roundings of the tails, as the rounding instructions do them (no exceptions, the
    rounding mode untouched), and half-away-from-zero rounding through the compiler's builtin.
    None of them is an inline library function: a debug build would emit such a function once
    per file as a mergeable copy, and the linker could hand this file one compiled for a wider
    instruction set. */
inline float floorScalar(float x) { return _mm_cvtss_f32(_mm_round_ss(_mm_set_ss(x), _mm_set_ss(x), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)); }
inline double floorScalar(double x) { return _mm_cvtsd_f64(_mm_round_sd(_mm_set_sd(x), _mm_set_sd(x), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)); }
inline float truncScalar(float x) { return _mm_cvtss_f32(_mm_round_ss(_mm_set_ss(x), _mm_set_ss(x), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)); }
inline double truncScalar(double x) { return _mm_cvtsd_f64(_mm_round_sd(_mm_set_sd(x), _mm_set_sd(x), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)); }
inline float roundHalfAway(float x) { return __builtin_roundf(x); }
inline double roundHalfAway(double x) { return __builtin_round(x); }
template <typename T> inline bool isNaN(T x) { return x != x; }

/** cvttss2si / cvttsd2si: truncation toward zero; NaN and out-of-range values give INT_MIN
    (a C++ cast would be undefined there). */
inline int32_t truncToInt(float x) { return _mm_cvttss_si32(_mm_set_ss(x)); }
inline int32_t truncToInt(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }

//==============================================================================
// 256-bit vectors: one overload set for 8 floats and 4 doubles, so each kernel is written once.

template <typename T> struct VecOf;
template <> struct VecOf<float> { using type = __m256; static constexpr uint32_t lanes = 8; };
template <> struct VecOf<double> { using type = __m256d; static constexpr uint32_t lanes = 4; };
template <typename T> using Vec = typename VecOf<T>::type;
template <typename T> constexpr uint32_t kLanes = VecOf<T>::lanes;
/** A block size given per element type. */
template <typename T> constexpr uint32_t blockOf(uint32_t forFloat, uint32_t forDouble)
{
    return std::is_same_v<T, float> ? forFloat : forDouble;
}

template <bool A> inline __m256 load(const float* p) { if constexpr (A) return _mm256_load_ps(p); else return _mm256_loadu_ps(p); }
template <bool A> inline __m256d load(const double* p) { if constexpr (A) return _mm256_load_pd(p); else return _mm256_loadu_pd(p); }
template <bool A> inline void store(float* p, __m256 v) { if constexpr (A) _mm256_store_ps(p, v); else _mm256_storeu_ps(p, v); }
template <bool A> inline void store(double* p, __m256d v) { if constexpr (A) _mm256_store_pd(p, v); else _mm256_storeu_pd(p, v); }

template <typename T> inline Vec<T> splat(T x);
template <> inline __m256 splat<float>(float x) { return _mm256_set1_ps(x); }
template <> inline __m256d splat<double>(double x) { return _mm256_set1_pd(x); }
template <typename T> inline Vec<T> zero() { return splat<T>(T(0)); }
template <typename T> inline Vec<T> signMask() { return splat<T>(T(-0.0)); }

inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
inline __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
inline __m256d sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
inline __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
inline __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
inline __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
inline __m256d div(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
/** maxps/minps: the second operand on NaN or equality. */
inline __m256 vmax(__m256 a, __m256 b) { return _mm256_max_ps(a, b); }
inline __m256d vmax(__m256d a, __m256d b) { return _mm256_max_pd(a, b); }
inline __m256 vmin(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
inline __m256d vmin(__m256d a, __m256d b) { return _mm256_min_pd(a, b); }
inline __m256 vand(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
inline __m256d vand(__m256d a, __m256d b) { return _mm256_and_pd(a, b); }
inline __m256 vor(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
inline __m256d vor(__m256d a, __m256d b) { return _mm256_or_pd(a, b); }
inline __m256 vxor(__m256 a, __m256 b) { return _mm256_xor_ps(a, b); }
inline __m256d vxor(__m256d a, __m256d b) { return _mm256_xor_pd(a, b); }
/** (~a) & b */
inline __m256 vandnot(__m256 a, __m256 b) { return _mm256_andnot_ps(a, b); }
inline __m256d vandnot(__m256d a, __m256d b) { return _mm256_andnot_pd(a, b); }
/** Ordered, quiet compares: false where either operand is NaN. */
inline __m256 cmple(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
inline __m256d cmple(__m256d a, __m256d b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
/** mask ? b : a, lane by lane. */
inline __m256 select(__m256 a, __m256 b, __m256 mask) { return _mm256_blendv_ps(a, b, mask); }
inline __m256d select(__m256d a, __m256d b, __m256d mask) { return _mm256_blendv_pd(a, b, mask); }
inline __m256 floorV(__m256 a) { return _mm256_round_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
inline __m256d floorV(__m256d a) { return _mm256_round_pd(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
inline __m256 truncV(__m256 a) { return _mm256_round_ps(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
inline __m256d truncV(__m256d a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
inline __m256 nearestV(__m256 a) { return _mm256_round_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
inline __m256d nearestV(__m256d a) { return _mm256_round_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
inline __m256 absV(__m256 a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
inline __m256d absV(__m256d a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }

/** Horizontal sum of one accumulator: float ((l0 + l1) + (l2 + l3)) + ((l4 + l5) + (l6 + l7)),
    double (l0 + l1) + (l2 + l3). */
inline float hsum(__m256 v)
{
    const __m256 pairs = _mm256_hadd_ps(v, v);         // l0+l1, l2+l3, -, - | l4+l5, l6+l7, -, -
    const __m256 quads = _mm256_hadd_ps(pairs, pairs); // (l0+l1)+(l2+l3) ... | (l4+l5)+(l6+l7) ...
    return _mm_cvtss_f32(_mm_add_ss(_mm256_castps256_ps128(quads), _mm256_extractf128_ps(quads, 1)));
}
inline double hsum(__m256d v)
{
    const __m256d pairs = _mm256_hadd_pd(v, v); // l0+l1, - | l2+l3, -
    return _mm_cvtsd_f64(_mm_add_sd(_mm256_castpd256_pd128(pairs), _mm256_extractf128_pd(pairs, 1)));
}

/** The horizontal sums of L accumulators at once, lane k holding the sum of accumulator k, each
    added in exactly the order of hsum: pairs of lanes, then pairs of pairs within each 128-bit
    half, then the two halves. */
inline __m256 hsumEach(const __m256 (&acc)[8])
{
    const __m256 ab = _mm256_hadd_ps(acc[0], acc[1]), cd = _mm256_hadd_ps(acc[2], acc[3]);
    const __m256 ef = _mm256_hadd_ps(acc[4], acc[5]), gh = _mm256_hadd_ps(acc[6], acc[7]);
    const __m256 abcd = _mm256_hadd_ps(ab, cd), efgh = _mm256_hadd_ps(ef, gh); // lower | upper halves' sums
    return _mm256_add_ps(_mm256_permute2f128_ps(abcd, efgh, 0x20), _mm256_permute2f128_ps(abcd, efgh, 0x31));
}
inline __m256d hsumEach(const __m256d (&acc)[4])
{
    const __m256d ab = _mm256_hadd_pd(acc[0], acc[1]), cd = _mm256_hadd_pd(acc[2], acc[3]);
    return _mm256_add_pd(_mm256_permute2f128_pd(ab, cd, 0x20), _mm256_permute2f128_pd(ab, cd, 0x31));
}

/** The one alignment test of a kernel: the OR of its arrays' addresses is a multiple of 32. */
template <typename... P> inline bool aligned32(const P*... pointers)
{
    const uintptr_t bits = (uintptr_t(0) | ... | reinterpret_cast<uintptr_t>(pointers));
    return (bits & 0x1fu) == 0;
}

/** Runs body with std::true_type for the aligned path, std::false_type for the unaligned one. */
template <typename Body> inline void alignedOrNot(bool aligned, Body&& body)
{
    if (aligned) body(std::true_type{});
    else body(std::false_type{});
}

/** Whole-block count: the part of n that the main loop covers. */
inline uint32_t wholeBlocks(uint32_t n, uint32_t block) { return n - n % block; }

/** The element-wise block kernel: out[i] = f(in[i]...), vf on B / L vectors per pass, sf on
    scalars in the tail. The alignment test covers every input and the output. */
template <uint32_t B, typename T, typename VF, typename SF, typename... In>
inline void elementwise(T* out, uint32_t n, VF vf, SF sf, const In*... in)
{
    constexpr uint32_t L = kLanes<T>, K = B / L;
    static_assert(K * L == B, "a block is whole vectors");
    const uint32_t w = wholeBlocks(n, B);
    alignedOrNot(aligned32(in..., out), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> r[K];
            for (uint32_t k = 0; k < K; ++k)
                r[k] = vf(load<A>(in + i + k * L)...);
            for (uint32_t k = 0; k < K; ++k)
                store<A>(out + i + k * L, r[k]);
        }
    });
    for (uint32_t i = w; i < n; ++i)
        out[i] = sf(in[i]...);
}

//==============================================================================
// Control register

inline int64_t getCSR() { return static_cast<int64_t>(_mm_getcsr()); }
inline void setCSR(int64_t v) { _mm_setcsr(static_cast<unsigned int>(v)); }
/** Two read-modify-write steps, DAZ (bit 6) first, then FTZ (bit 15); other bits untouched. */
inline void setDAZFTZ(bool on)
{
    constexpr unsigned int daz = 0x40u, ftz = 0x8000u;
    if (on)
    {
        _mm_setcsr(_mm_getcsr() | daz);
        _mm_setcsr(_mm_getcsr() | ftz);
    }
    else
    {
        _mm_setcsr(_mm_getcsr() & ~daz);
        _mm_setcsr(_mm_getcsr() & ~ftz);
    }
}

//==============================================================================
// Biquad cascade, sort index, triangle waves

/** One section of the transposed direct form II for one sample (a0 is not read):
      y = x·b0 + z1;  z1' = (x·b1 + z2) − y·a1;  z2' = b2·x − y·a2
    QVRAVXFMA fuses x·b0 and x·b1 with their additions, y·a1 with its subtraction, and b2·x
    with the subtraction of the rounded y·a2. */
template <typename T> inline T biquadSection(T x, T b0, T b1, T b2, T a1, T a2, T& z1, T& z2)
{
    const T y = madd(x, b0, z1);
    const T newZ1 = nmadd(y, a1, madd(x, b1, z2));
    const T ya2 = y * a2;
    z2 = madd(b2, x, -ya2); // unary minus: an exact sign flip, kept in the vector unit
    z1 = newZ1;
    return y;
}

/** S sections with their coefficients and state in locals for the whole block (registers for
    the engine's short cascades), the state written back at the end: the same operations in the
    same order as one section after another through memory. */
template <uint32_t S, typename T> void biquadCascade(T* data, uint32_t n, const T* coeff, T* state)
{
    T b0[S], b1[S], b2[S], a1[S], a2[S], z1[S], z2[S];
    for (uint32_t j = 0; j < S; ++j)
    {
        b0[j] = coeff[6 * j];
        b1[j] = coeff[6 * j + 1];
        b2[j] = coeff[6 * j + 2];
        a1[j] = coeff[6 * j + 4];
        a2[j] = coeff[6 * j + 5];
        z1[j] = state[2 * j];
        z2[j] = state[2 * j + 1];
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        T x = data[i];
        for (uint32_t j = 0; j < S; ++j) x = biquadSection(x, b0[j], b1[j], b2[j], a1[j], a2[j], z1[j], z2[j]);
        data[i] = x;
    }
    for (uint32_t j = 0; j < S; ++j)
    {
        state[2 * j] = z1[j];
        state[2 * j + 1] = z2[j];
    }
}

/** biquadCascade of two channels with the same coefficients, the two recursions interleaved
    sample by sample so that they overlap; each channel sees exactly biquadCascade's operations. */
template <uint32_t S, typename T> void biquadCascade2(T* data, T* dataB, uint32_t n, const T* coeff, T* state, T* stateB)
{
    T b0[S], b1[S], b2[S], a1[S], a2[S], z1[S], z2[S], w1[S], w2[S];
    for (uint32_t j = 0; j < S; ++j)
    {
        b0[j] = coeff[6 * j];
        b1[j] = coeff[6 * j + 1];
        b2[j] = coeff[6 * j + 2];
        a1[j] = coeff[6 * j + 4];
        a2[j] = coeff[6 * j + 5];
        z1[j] = state[2 * j];
        z2[j] = state[2 * j + 1];
        w1[j] = stateB[2 * j];
        w2[j] = stateB[2 * j + 1];
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        T x = data[i], y = dataB[i];
        for (uint32_t j = 0; j < S; ++j)
        {
            x = biquadSection(x, b0[j], b1[j], b2[j], a1[j], a2[j], z1[j], z2[j]);
            y = biquadSection(y, b0[j], b1[j], b2[j], a1[j], a2[j], w1[j], w2[j]);
        }
        data[i] = x;
        dataB[i] = y;
    }
    for (uint32_t j = 0; j < S; ++j)
    {
        state[2 * j] = z1[j];
        state[2 * j + 1] = z2[j];
        stateB[2 * j] = w1[j];
        stateB[2 * j + 1] = w2[j];
    }
}

/** A cascade over data in place, one sample at a time through every section, sections in
    order, the state carried from call to call; scalar, because the recursion is sequential in
    both samples and sections. */
template <typename T> void vBiquadProcess(T* data, uint32_t n, const T* coeff, T* state, uint32_t sections)
{
    if (n == 0 || sections == 0) return;
    switch (sections)
    {
        case 1: return biquadCascade<1>(data, n, coeff, state);
        case 2: return biquadCascade<2>(data, n, coeff, state);
        case 3: return biquadCascade<3>(data, n, coeff, state);
        case 4: return biquadCascade<4>(data, n, coeff, state);
        case 5: return biquadCascade<5>(data, n, coeff, state);
        case 6: return biquadCascade<6>(data, n, coeff, state);
        case 7: return biquadCascade<7>(data, n, coeff, state);
        case 8: return biquadCascade<8>(data, n, coeff, state);
        default: break;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        T x = data[i];
        for (uint32_t j = 0; j < sections; ++j)
        {
            const T* c = coeff + 6 * size_t(j);
            T* z = state + 2 * size_t(j);
            x = biquadSection(x, c[0], c[1], c[2], c[4], c[5], z[0], z[1]);
        }
        data[i] = x;
    }
}

template <typename T> void vSortIndex(const T* values, int32_t* indices, uint32_t n, bool ascending)
{
    for (uint32_t i = 0; i < n; ++i) indices[i] = static_cast<int32_t>(i);
    // A strict weak order on every input, NaN values last in either direction: a bare < on
    // NaN breaks the ordering std::sort relies on and lets it run off the array.
    if (ascending)
        std::sort(indices, indices + n, [values](int32_t p, int32_t q) {
            const T x = values[p], y = values[q];
            return ! isNaN(x) && (isNaN(y) || x < y);
        });
    else
        std::sort(indices, indices + n, [values](int32_t p, int32_t q) {
            const T x = values[p], y = values[q];
            return ! isNaN(x) && (isNaN(y) || x > y);
        });
}

/** out = (a + a)·|N(b·in) − b·in|: the main loop rounds ties to even, the tail half away from
    zero; the distance to the nearest integer is the same under both. */
template <typename T> void vTri(const T* in, T a, T b, T* out, uint32_t n)
{
    const T h = a + a;
    const Vec<T> vh = splat<T>(h), vb = splat<T>(b);
    elementwise<kLanes<T>>(
        out, n,
        [vh, vb](auto x) {
            const auto t = mul(vb, x);
            return mul(vh, absV(sub(nearestV(t), t)));
        },
        [h, b](T x) {
            const T t = b * x;
            return h * absBits(roundHalfAway(t) - t);
        },
        in);
}

/** Main loop |2·(in − floor(in + 0.5))|, tail |2·(N(in) − in)| with N rounding half away from
    zero: they differ only where in + 0.5 rounds up to the next integer. */
template <typename T> void vTriNorm(const T* in, T* out, uint32_t n)
{
    const Vec<T> half = splat<T>(T(0.5));
    elementwise<kLanes<T>>(
        out, n,
        [half](auto x) {
            const auto d = sub(x, floorV(add(x, half)));
            return absV(add(d, d));
        },
        [](T x) {
            const T r = roundHalfAway(x);
            const T d = r - x;
            return absBits(d + d);
        },
        in);
}

//==============================================================================
// Reductions

/** Sum over K accumulators of one vector each (block K·L): lane j of accumulator k sums the
    terms at k·L + j modulo the block; then ((A0 + A1) + A2) + A3 and the horizontal sum. */
template <typename T, uint32_t K, typename Term> inline T blockSum(uint32_t w, Term term)
{
    constexpr uint32_t L = kLanes<T>;
    Vec<T> acc[K];
    for (uint32_t k = 0; k < K; ++k) acc[k] = zero<T>();
    for (uint32_t i = 0; i < w; i += K * L)
        for (uint32_t k = 0; k < K; ++k)
            acc[k] = term(i + k * L, acc[k]);
    Vec<T> s = acc[0];
    for (uint32_t k = 1; k < K; ++k) s = add(s, acc[k]);
    return hsum(s);
}

/** One accumulator; the tail is added onto the reduced sum one element at a time, the running
    sum kept in the result location (so the result must not point into the input). */
template <typename T> void mean(const T* x, T* out, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = wholeBlocks(n, L);
    T s = T(0);
    alignedOrNot(aligned32(x), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        s = blockSum<T, 1>(w, [x](uint32_t i, Vec<T> acc) { return add(acc, load<A>(x + i)); });
    });
    if (w < n)
    {
        out[0] = s;
        for (uint32_t i = w; i < n; ++i) out[0] = out[0] + x[i];
        s = out[0];
    }
    out[0] = s / static_cast<T>(n);
}

/** Four accumulators of squares; the tail summed apart from +0 and added at the end. */
template <typename T> void sumSq(const T* x, T* out, uint32_t n)
{
    constexpr uint32_t B = 4 * kLanes<T>;
    const uint32_t w = wholeBlocks(n, B);
    T h = T(0);
    alignedOrNot(aligned32(x), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        h = blockSum<T, 4>(w, [x](uint32_t i, Vec<T> acc) {
            const Vec<T> v = load<A>(x + i);
            return madd(v, v, acc);
        });
    });
    if (w == n)
    {
        out[0] = h;
        return;
    }
    T t = T(0);
    for (uint32_t i = w; i < n; ++i) t = madd(x[i], x[i], t);
    out[0] = t + h;
}

/** Blocks of 16: two accumulators of 8 floats, or four of 4 doubles. */
template <typename T> constexpr uint32_t kDotAccumulators = blockOf<T>(2, 4);

template <typename T> void dotProduct(const T* a, const T* b, T* out, uint32_t n)
{
    constexpr uint32_t B = 16;
    const uint32_t w = wholeBlocks(n, B);
    T h = T(0);
    alignedOrNot(aligned32(a, b), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        h = blockSum<T, kDotAccumulators<T>>(
            w, [a, b](uint32_t i, Vec<T> acc) { return madd(load<A>(a + i), load<A>(b + i), acc); });
    });
    if (w == n)
    {
        out[0] = h;
        return;
    }
    T t = T(0);
    for (uint32_t i = w; i < n; ++i) t = madd(a[i], b[i], t);
    out[0] = t + h;
}

/** Two dot products against the shared array c in one pass, each with its own accumulators and
    tail sum; the first result is stored before the second. */
template <typename T> void dotProduct2(const T* a, const T* b, const T* c, T* out1, T* out2, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, K = kDotAccumulators<T>, B = 16;
    const uint32_t w = wholeBlocks(n, B);
    Vec<T> p[K], q[K];
    for (uint32_t k = 0; k < K; ++k) p[k] = q[k] = zero<T>();
    alignedOrNot(aligned32(a, b, c), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> vc = load<A>(c + i + k * L);
                p[k] = madd(vc, load<A>(a + i + k * L), p[k]);
                q[k] = madd(vc, load<A>(b + i + k * L), q[k]);
            }
    });
    Vec<T> sp = p[0], sq = q[0];
    for (uint32_t k = 1; k < K; ++k)
    {
        sp = add(sp, p[k]);
        sq = add(sq, q[k]);
    }
    const T hp = hsum(sp), hq = hsum(sq);
    if (w == n)
    {
        out1[0] = hp;
        out2[0] = hq;
        return;
    }
    T tp = T(0), tq = T(0);
    for (uint32_t i = w; i < n; ++i)
    {
        tp = madd(c[i], a[i], tp);
        tq = madd(c[i], b[i], tq);
    }
    out1[0] = tp + hp;
    out2[0] = tq + hq;
}

//==============================================================================
// Element-wise arithmetic

template <typename T> void vAbs(const T* in, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x) { return absV(x); }, [](T x) { return absBits(x); }, in);
}
template <typename T> void vNeg(const T* in, T* out, uint32_t n)
{
    const Vec<T> s = signMask<T>();
    elementwise<kLanes<T>>(out, n, [s](auto x) { return vxor(x, s); }, [](T x) { return negBits(x); }, in);
}
template <typename T> void vCopySign(const T* a, const T* b, T* out, uint32_t n)
{
    const Vec<T> s = signMask<T>();
    elementwise<kLanes<T>>(
        out, n, [s](auto x, auto y) { return vor(vand(y, s), vandnot(s, x)); }, [](T x, T y) { return copySignBits(x, y); }, a, b);
}
/** Zero bits over the whole blocks, then over the tail: at most two calls, none for n = 0. */
template <typename T> void vClr(T* out, uint32_t n)
{
    const uint32_t w = wholeBlocks(n, kLanes<T>);
    if (w != 0) std::memset(out, 0, sizeof(T) * size_t(w));
    if (w != n) std::memset(out + w, 0, sizeof(T) * size_t(n - w));
}
template <typename T> void vFill(T* out, T value, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = wholeBlocks(n, L);
    const Vec<T> v = splat<T>(value);
    alignedOrNot(aligned32(out), [&](auto tag) {
        for (uint32_t i = 0; i < w; i += L) store<decltype(tag)::value>(out + i, v);
    });
    for (uint32_t i = w; i < n; ++i) out[i] = value;
}
template <typename T> void vAddInPlace(const T* a, T* io, uint32_t n)
{
    elementwise<kLanes<T>>(io, n, [](auto x, auto y) { return add(x, y); }, [](T x, T y) { return x + y; }, a, static_cast<const T*>(io));
}
template <typename T> void vAdd(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x, auto y) { return add(x, y); }, [](T x, T y) { return x + y; }, a, b);
}
template <typename T> void vSub(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x, auto y) { return sub(x, y); }, [](T x, T y) { return x - y; }, a, b);
}
template <typename T> void vMulInPlace(const T* a, T* io, uint32_t n)
{
    elementwise<kLanes<T>>(io, n, [](auto x, auto y) { return mul(x, y); }, [](T x, T y) { return x * y; }, a, static_cast<const T*>(io));
}
template <typename T> void vMul(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x, auto y) { return mul(x, y); }, [](T x, T y) { return x * y; }, a, b);
}
template <typename T> void vDiv(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x, auto y) { return div(x, y); }, [](T x, T y) { return x / y; }, a, b);
}
/** Blocks of 16 for both types: two vectors of floats, four of doubles. */
template <typename T> void vsAdd(const T* in, T s, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    elementwise<16>(out, n, [vs](auto x) { return add(vs, x); }, [s](T x) { return s + x; }, in);
}
/** Four vectors a pass: blocks of 32 floats or 16 doubles. */
template <typename T> void vsMul(const T* in, T s, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    elementwise<4 * kLanes<T>>(out, n, [vs](auto x) { return mul(vs, x); }, [s](T x) { return s * x; }, in);
}
/** True divisions: no reciprocal of s, no estimate. */
template <typename T> void vsDiv(const T* in, T s, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    elementwise<kLanes<T>>(out, n, [vs](auto x) { return div(x, vs); }, [s](T x) { return x / s; }, in);
}
template <typename T> void svDiv(T s, const T* in, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    elementwise<kLanes<T>>(out, n, [vs](auto x) { return div(vs, x); }, [s](T x) { return s / x; }, in);
}
template <typename T> void vRec(const T* in, T* out, uint32_t n)
{
    const Vec<T> one = splat<T>(T(1));
    elementwise<kLanes<T>>(out, n, [one](auto x) { return div(one, x); }, [](T x) { return T(1) / x; }, in);
}
template <typename T> void vSq(const T* in, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x) { return mul(x, x); }, [](T x) { return x * x; }, in);
}
template <typename T> void vFloor(const T* in, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x) { return floorV(x); }, [](T x) { return floorScalar(x); }, in);
}
/** in − trunc(in): the sign of the input or +0 (in − in is +0), NaN for infinities. */
template <typename T> void vFrac(const T* in, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x) { return sub(x, truncV(x)); }, [](T x) { return x - truncScalar(x); }, in);
}

/** Element loop with the conversions of cvtsi2ss/cvtsi2sd and cvttss2si/cvttsd2si: a product
    that is NaN or outside the int range gives INT_MIN. Element by element in ascending order, so
    any overlap of out with a gives the loop's result. */
template <typename T> void vMulToInt(const int32_t* a, const T* b, int32_t* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const T p = static_cast<T>(a[i]) * b[i];
        out[i] = truncToInt(p);
    }
}

/** The int forms: 128-bit integer instructions (AVX has no 256-bit integer arithmetic), four
    of 4 lanes a block of 16; the 32-byte alignment test selects aligned 128-bit moves. */
template <typename VOp, typename SOp> void intScalarOp(const int32_t* in, int32_t* out, uint32_t n, VOp vop, SOp sop)
{
    constexpr uint32_t B = 16;
    const uint32_t w = wholeBlocks(n, B);
    alignedOrNot(aligned32(in, out), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            __m128i r[4];
            for (uint32_t k = 0; k < 4; ++k)
            {
                const auto* p = reinterpret_cast<const __m128i*>(in + i + 4 * k);
                r[k] = vop(A ? _mm_load_si128(p) : _mm_loadu_si128(p));
            }
            for (uint32_t k = 0; k < 4; ++k)
            {
                auto* p = reinterpret_cast<__m128i*>(out + i + 4 * k);
                if constexpr (A) _mm_store_si128(p, r[k]);
                else _mm_storeu_si128(p, r[k]);
            }
        }
    });
    for (uint32_t i = w; i < n; ++i) out[i] = sop(in[i]);
}
inline void vsAddInt(const int32_t* in, int32_t s, int32_t* out, uint32_t n)
{
    const __m128i vs = _mm_set1_epi32(s);
    intScalarOp(in, out, n, [vs](__m128i x) { return _mm_add_epi32(vs, x); },
                [s](int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(s) + static_cast<uint32_t>(x)); });
}
inline void vsMulInt(const int32_t* in, int32_t s, int32_t* out, uint32_t n)
{
    const __m128i vs = _mm_set1_epi32(s);
    intScalarOp(in, out, n, [vs](__m128i x) { return _mm_mullo_epi32(vs, x); },
                [s](int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(s) * static_cast<uint32_t>(x)); });
}

/** Element loop on the bit patterns, ascending, so any overlap gives the loop's result. */
template <typename T> void vSwap(T* a, T* b, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        const auto x = toBits(a[i]);
        a[i] = b[i];
        b[i] = fromBits<T>(x);
    }
}

//==============================================================================
// Compound arithmetic

template <typename T> void vMulAdd(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(
        out, n, [](auto x, auto y, auto z) { return madd(x, y, z); }, [](T x, T y, T z) { return madd(x, y, z); }, a, b, c);
}
/** Element loop: every element a·b − c (fused in QVRAVXFMA), stored before the next is read. */
template <typename T> void vMulSub(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = msub(a[i], b[i], c[i]);
}
template <typename T> void vAddMul(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(
        out, n, [](auto x, auto y, auto z) { return mul(add(x, y), z); }, [](T x, T y, T z) { return (x + y) * z; }, a, b, c);
}
template <typename T> void vSubMul(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    elementwise<2 * kLanes<T>>(
        out, n, [](auto x, auto y, auto z) { return mul(sub(x, y), z); }, [](T x, T y, T z) { return (x - y) * z; }, a, b, c);
}
template <typename T> void vSubsMul(const T* a, const T* b, T s, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    elementwise<kLanes<T>>(
        out, n, [vs](auto x, auto y) { return mul(sub(x, y), vs); }, [s](T x, T y) { return (x - y) * s; }, a, b);
}
template <typename T> void vMulMul(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    elementwise<2 * kLanes<T>>(
        out, n, [](auto x, auto y, auto z) { return mul(mul(x, y), z); }, [](T x, T y, T z) { return (x * y) * z; }, a, b, c);
}
/** a·b + (c·d): the second product is rounded and enters as the addend. */
template <typename T> void vMulMulAdd(const T* a, const T* b, const T* c, const T* d, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(
        out, n, [](auto x, auto y, auto z, auto v) { return madd(x, y, mul(z, v)); },
        [](T x, T y, T z, T v) { return madd(x, y, z * v); }, a, b, c, d);
}
/** Element loop: a·b − (c·d). */
template <typename T> void vMulMulSub(const T* a, const T* b, const T* c, const T* d, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = msub(a[i], b[i], c[i] * d[i]);
}
/** Blocks of 16 floats (two vectors) or 4 doubles. */
template <typename T> void vsMulAdd(const T* a, T s, const T* b, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    elementwise<blockOf<T>(16, 4)>(
        out, n, [vs](auto x, auto y) { return madd(x, vs, y); }, [s](T x, T y) { return madd(x, s, y); }, a, b);
}
template <typename T> void vsMulsAdd(const T* a, T s1, T s2, T* out, uint32_t n)
{
    const Vec<T> v1 = splat<T>(s1), v2 = splat<T>(s2);
    elementwise<kLanes<T>>(
        out, n, [v1, v2](auto x) { return madd(x, v1, v2); }, [s1, s2](T x) { return madd(x, s1, s2); }, a);
}
template <typename T> void vsMulsMulAdd(const T* a, T s1, const T* b, T s2, T* out, uint32_t n)
{
    const Vec<T> v1 = splat<T>(s1), v2 = splat<T>(s2);
    elementwise<kLanes<T>>(
        out, n, [v1, v2](auto x, auto y) { return madd(x, v1, mul(y, v2)); },
        [s1, s2](T x, T y) { return madd(x, s1, y * s2); }, a, b);
}
/** g weights a and 1 − g weights b. Blocks ((a·g) + b) − (b·g), tail b + ((a·g) − (b·g)): they
    round differently, so which elements fall in the tail is part of the result. */
template <typename T> void vCrossfade(const T* a, const T* b, const T* g, T* out, uint32_t n)
{
    elementwise<2 * kLanes<T>>(
        out, n, [](auto x, auto y, auto z) { return nmadd(y, z, madd(x, z, y)); },
        [](T x, T y, T z) {
            const T bg = y * z;
            return y + madd(x, z, -bg);
        },
        a, b, g);
}
/** halve: out1 = (a + b)·0.5, out2 = (a − b)·0.5; otherwise the sum and the difference. Each
    pass reads both inputs before it stores, so the outputs may be the inputs, either way round. */
template <typename T> void vMidSide(const T* a, const T* b, T* out1, T* out2, uint32_t n, bool halve)
{
    constexpr uint32_t L = kLanes<T>, B = 2 * L;
    const uint32_t w = wholeBlocks(n, B);
    const Vec<T> vh = splat<T>(T(0.5));
    alignedOrNot(aligned32(a, b, out1, out2), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            const Vec<T> a0 = load<A>(a + i), a1 = load<A>(a + i + L);
            const Vec<T> b0 = load<A>(b + i), b1 = load<A>(b + i + L);
            Vec<T> s0 = add(a0, b0), s1 = add(a1, b1), d0 = sub(a0, b0), d1 = sub(a1, b1);
            if (halve)
            {
                s0 = mul(s0, vh);
                s1 = mul(s1, vh);
                d0 = mul(d0, vh);
                d1 = mul(d1, vh);
            }
            store<A>(out1 + i, s0);
            store<A>(out1 + i + L, s1);
            store<A>(out2 + i, d0);
            store<A>(out2 + i + L, d1);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T x = a[i], y = b[i];
        T s = x + y, d = x - y;
        if (halve)
        {
            s = s * T(0.5);
            d = d * T(0.5);
        }
        out1[i] = s;
        out2[i] = d;
    }
}

//==============================================================================
// Extrema, clipping and thresholds

template <typename T> void vMax(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(out, n, [](auto x, auto y) { return vmax(x, y); }, [](T x, T y) { return maxRule(x, y); }, a, b);
}
template <typename T> void vMaxMag(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<kLanes<T>>(
        out, n, [](auto x, auto y) { return vmax(absV(x), absV(y)); }, [](T x, T y) { return maxRule(absBits(x), absBits(y)); }, a, b);
}
/** Lower bound first, upper bound second, four vectors a pass. */
template <typename T> void vClip(const T* in, T lower, T upper, T* out, uint32_t n)
{
    const Vec<T> lo = splat<T>(lower), hi = splat<T>(upper);
    elementwise<4 * kLanes<T>>(
        out, n, [lo, hi](auto x) { return vmin(vmax(x, lo), hi); }, [lower, upper](T x) { return minRule(maxRule(x, lower), upper); }, in);
}
/** x where t ≤ x (ordered), else t: a NaN input gives t. */
template <typename T> void vThreshold(const T* in, T t, T* out, uint32_t n)
{
    const Vec<T> vt = splat<T>(t);
    elementwise<kLanes<T>>(out, n, [vt](auto x) { return select(vt, x, cmple(vt, x)); }, [t](T x) { return t <= x ? x : t; }, in);
}
/** Blocks: MAX(|x|, t) with its sign bit XORed with x's. Tail: the larger of |x| and t (t for a
    NaN |x|) with x's sign bit put in its place. The two agree for every t ≥ +0. */
template <typename T> void vSignedThreshold(const T* in, T t, T* out, uint32_t n)
{
    const Vec<T> vt = splat<T>(t), s = signMask<T>();
    elementwise<kLanes<T>>(
        out, n, [vt, s](auto x) { return vxor(vmax(absV(x), vt), vand(x, s)); },
        [t](T x) {
            const T m = absBits(x);
            const T larger = isNaN(m) ? t : (t > m ? t : m);
            return copySignBits(larger, x);
        },
        in);
}
/** Blocks: −c where x ≤ t (ordered), else +c. Tail: +c where t ≤ x, else −c. They disagree
    where x equals t and where x or t is NaN. −c is c with its sign bit flipped. */
template <typename T> void vThreshSignedConst(const T* in, T t, T c, T* out, uint32_t n)
{
    const T negC = negBits(c);
    const Vec<T> vt = splat<T>(t), vc = splat<T>(c), vn = splat<T>(negC);
    elementwise<4 * kLanes<T>>(
        out, n, [vt, vc, vn](auto x) { return select(vc, vn, cmple(x, vt)); }, [t, c, negC](T x) { return t <= x ? c : negC; }, in);
}
/** Blocks: pos = x AND (0 ≤ x), neg = pos − x (flip) or x − pos; per vector the negative part is
    stored first. Tail: x ≥ 0 gives pos = x and neg = +0; otherwise pos = +0 is stored, x is read
    again and neg = −x (flip) or x. The negative part may be the input; the positive part not. */
template <typename T> void vSignSplit(const T* in, T* pos, T* neg, uint32_t n, bool flip)
{
    constexpr uint32_t L = kLanes<T>, K = 4, B = K * L;
    const uint32_t w = wholeBlocks(n, B);
    const Vec<T> z = zero<T>();
    alignedOrNot(aligned32(in, pos, neg), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> p[K], q[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> x = load<A>(in + i + k * L);
                p[k] = vand(x, cmple(z, x));
                q[k] = flip ? sub(p[k], x) : sub(x, p[k]);
            }
            for (uint32_t k = 0; k < K; ++k)
            {
                store<A>(neg + i + k * L, q[k]);
                store<A>(pos + i + k * L, p[k]);
            }
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T x = in[i];
        if (x >= T(0))
        {
            pos[i] = x;
            neg[i] = T(0);
        }
        else
        {
            pos[i] = T(0);
            const T again = in[i];
            neg[i] = flip ? negBits(again) : again;
        }
    }
}

//==============================================================================
// Quadratic interpolation

/** Part of a table fetched lane by lane (AVX has no gather): the entries at k − 1, k and k + 1
    for the L middle indices in idx. */
template <typename T> inline void fetchNeighbours(const T* table, const int32_t* idx, Vec<T>& below, Vec<T>& middle, Vec<T>& above)
{
    constexpr uint32_t L = kLanes<T>;
    alignas(32) T m1[L], m0[L], p1[L];
    for (uint32_t l = 0; l < L; ++l)
    {
        const T* t = table + idx[l];
        m1[l] = t[-1];
        m0[l] = t[0];
        p1[l] = t[1];
    }
    below = load<true>(m1);
    middle = load<true>(m0);
    above = load<true>(p1);
}
inline void storeIndices(int32_t* idx, __m256 k) { _mm256_store_si256(reinterpret_cast<__m256i*>(idx), _mm256_cvttps_epi32(k)); }
inline void storeIndices(int32_t* idx, __m256d k) { _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm256_cvttpd_epi32(k)); }

/** The parabola through table[k − 1], table[k], table[k + 1] evaluated at x, k = max(trunc(x), 1)
    (1 for NaN): f = x − k, q = f², S = (q − f)·T[k−1] + (f + q)·T[k+1]; blocks of four vectors
    give (T[k] − T[k]·q) + S·0.5, the tail S·0.5 + (1 − q)·T[k]. */
template <typename T> void vInterpQuad(const T* table, const T* pos, T* out, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, K = 4, B = K * L;
    const uint32_t w = wholeBlocks(n, B);
    const Vec<T> one = splat<T>(T(1)), half = splat<T>(T(0.5));
    alignedOrNot(aligned32(table, pos, out), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> r[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> x = load<A>(pos + i + k * L);
                const Vec<T> mid = vmax(truncV(x), one); // maxps gives 1 for a NaN lane
                const Vec<T> f = sub(x, mid);
                const Vec<T> q = mul(f, f);
                alignas(32) int32_t idx[8];
                storeIndices(idx, mid);
                Vec<T> tm, t0, tp;
                fetchNeighbours<T>(table, idx, tm, t0, tp);
                const Vec<T> s = madd(sub(q, f), tm, mul(add(f, q), tp));
                r[k] = madd(half, s, nmadd(q, t0, t0));
            }
            for (uint32_t k = 0; k < K; ++k) store<A>(out + i + k * L, r[k]);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T x = pos[i];
        int32_t k = truncToInt(x);
        if (k < 2) k = 1;
        const T f = x - static_cast<T>(k);
        const T q = f * f;
        const T* t = table + k;
        const T s = madd(q - f, t[-1], (f + q) * t[1]);
        out[i] = madd(s, T(0.5), (T(1) - q) * t[0]);
    }
}

//==============================================================================
// Table lookup

/** Per-call constants of the table lookups, broadcast once. */
template <typename T> struct LookupConstants
{
    Vec<T> scale, offset, zero, top, lowSlope, highSlope;
};

/** The two entries around each clamped position of a block (AVX has no gather): the truncated
    positions are written to the lower buffer, which then receives table[k]; the upper buffer
    receives table[k + 1]. At k = M − 1 (the clamp reached the top) the upper entry is table[k]
    itself: its weight is 0, and nothing beyond table[M − 1] may be read. */
template <typename T, uint32_t B> inline void lookupPairs(const T* table, uint32_t m, T* lower, T* upper)
{
    for (uint32_t l = 0; l < B; ++l)
    {
        const auto k = static_cast<uint32_t>(lower[l]);
        lower[l] = table[k];
        upper[l] = table[k + 1 < m ? k + 1 : k];
    }
}

/** Tail interpolation inside the table, 0 ≤ p < M − 1: (1 − f)·t[k] + f·t[k + 1]. */
template <typename T> inline T interpolateTail(T p, const T* table)
{
    const int32_t k = truncToInt(p);
    const T f = p - static_cast<T>(k);
    return madd(T(1) - f, table[k], f * table[k + 1]);
}

/** Linear interpolation at p = a·x + b, held at table[0] below and table[M − 1] above.
    Blocks clamp (a NaN position becomes 0) and give lo + (c − r)·(hi − lo); the tail branches
    (a NaN position gives table[M − 1]) and gives (1 − f)·t[k] + f·t[k + 1]. */
template <typename T> void vTabi(const T* x, T a, T b, const T* table, uint32_t m, T* y, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, K = 4, B = K * L;
    const uint32_t w = wholeBlocks(n, B);
    const T top = static_cast<T>(m - 1);
    LookupConstants<T> c{splat<T>(a), splat<T>(b), zero<T>(), splat<T>(top), zero<T>(), zero<T>()};
    alignas(32) T lower[B], upper[B];
    alignedOrNot(aligned32(x, y), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> weight[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> p = madd(load<A>(x + i + k * L), c.scale, c.offset);
                const Vec<T> clamped = vmin(vmax(p, c.zero), c.top);
                const Vec<T> r = truncV(clamped);
                store<true>(lower + k * L, r);
                weight[k] = sub(clamped, r);
            }
            lookupPairs<T, B>(table, m, lower, upper);
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> lo = load<true>(lower + k * L), hi = load<true>(upper + k * L);
                store<A>(y + i + k * L, madd(weight[k], sub(hi, lo), lo));
            }
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T p = madd(x[i], a, b);
        if (T(0) > p) y[i] = table[0];
        else if (top > p) y[i] = interpolateTail(p, table);
        else y[i] = table[m - 1];
    }
}

/** As vTabi inside the table; outside, the first and last segments continue as lines with the
    slopes t[1] − t[0] and t[M−1] − t[M−2]. Blocks add e = below·low slope + above·high slope to
    the lower entry (a NaN position gives NaN); the tail extrapolates from the end entry. */
template <typename T> void vTabiExtrp(const T* x, T a, T b, const T* table, uint32_t m, T* y, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, K = 4, B = K * L;
    const uint32_t w = wholeBlocks(n, B);
    const T top = static_cast<T>(m - 1);
    const T lowSlope = table[1] - table[0];
    const T highSlope = table[m - 1] - table[m - 2];
    LookupConstants<T> c{splat<T>(a), splat<T>(b), zero<T>(), splat<T>(top), splat<T>(lowSlope), splat<T>(highSlope)};
    alignas(32) T lower[B], upper[B];
    alignedOrNot(aligned32(x, y), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> weight[K], ends[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> p = madd(load<A>(x + i + k * L), c.scale, c.offset);
                const Vec<T> clamped = vmin(vmax(p, c.zero), c.top);
                const Vec<T> r = truncV(clamped);
                store<true>(lower + k * L, r);
                weight[k] = sub(clamped, r);
                const Vec<T> below = sub(p, vmax(p, c.zero)); // p under the table, else 0
                const Vec<T> above = sub(p, vmin(p, c.top));  // the excess over top, else 0
                ends[k] = madd(above, c.highSlope, mul(below, c.lowSlope));
            }
            lookupPairs<T, B>(table, m, lower, upper);
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> lo = load<true>(lower + k * L), hi = load<true>(upper + k * L);
                store<A>(y + i + k * L, madd(weight[k], sub(hi, lo), add(lo, ends[k])));
            }
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T p = madd(x[i], a, b);
        if (T(0) > p) y[i] = madd(p, lowSlope, table[0]);
        else if (top > p) y[i] = interpolateTail(p, table);
        else y[i] = madd(highSlope, p - top, table[m - 1]);
    }
}

//==============================================================================
// Complex

/** Split or interleaved copies never overlap? Only then may the vector copy run. */
inline bool disjoint(const void* a, size_t aBytes, const void* b, size_t bBytes)
{
    const auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
    return pa + aBytes <= pb || pb + bBytes <= pa;
}

/** Whole passes of 8 float or 4 double complex values with 128-bit shuffles. */
inline void deinterleavePass(const float* z, float* re, float* im)
{
    const __m128 v0 = _mm_loadu_ps(z), v1 = _mm_loadu_ps(z + 4), v2 = _mm_loadu_ps(z + 8), v3 = _mm_loadu_ps(z + 12);
    _mm_storeu_ps(re, _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(re + 4, _mm_shuffle_ps(v2, v3, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(im, _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1)));
    _mm_storeu_ps(im + 4, _mm_shuffle_ps(v2, v3, _MM_SHUFFLE(3, 1, 3, 1)));
}
inline void deinterleavePass(const double* z, double* re, double* im)
{
    const __m128d v0 = _mm_loadu_pd(z), v1 = _mm_loadu_pd(z + 2), v2 = _mm_loadu_pd(z + 4), v3 = _mm_loadu_pd(z + 6);
    _mm_storeu_pd(re, _mm_unpacklo_pd(v0, v1));
    _mm_storeu_pd(re + 2, _mm_unpacklo_pd(v2, v3));
    _mm_storeu_pd(im, _mm_unpackhi_pd(v0, v1));
    _mm_storeu_pd(im + 2, _mm_unpackhi_pd(v2, v3));
}

/** A copy without arithmetic: element by element in ascending order (real part first), the
    vector passes only when the count reaches minVector and no two arrays overlap; so the real
    output may be the source itself. */
template <typename T> void complexToReal(const T* z, T* re, T* im, uint32_t n, uint32_t minVector)
{
    constexpr uint32_t P = blockOf<T>(8, 4);
    uint32_t i = 0;
    const size_t bytes = sizeof(T) * size_t(n);
    if (n >= minVector && disjoint(z, 2 * bytes, re, bytes) && disjoint(z, 2 * bytes, im, bytes) && disjoint(re, bytes, im, bytes))
        for (const uint32_t w = wholeBlocks(n, P); i < w; i += P) deinterleavePass(z + 2 * size_t(i), re + i, im + i);
    for (; i < n; ++i)
    {
        re[i] = z[2 * size_t(i)];
        im[i] = z[2 * size_t(i) + 1];
    }
}

/** zr = ar + br, zi = ai + bi; blocks taken in pairs, then a single one when their number is odd. */
template <typename T> void zvAdd(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = wholeBlocks(n, L);
    const uint32_t pairs = wholeBlocks(w, 2 * L);
    alignedOrNot(aligned32(ar, ai, br, bi, zr, zi), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < pairs; i += 2 * L)
        {
            const Vec<T> r0 = add(load<A>(ar + i), load<A>(br + i)), r1 = add(load<A>(ar + i + L), load<A>(br + i + L));
            const Vec<T> m0 = add(load<A>(ai + i), load<A>(bi + i)), m1 = add(load<A>(ai + i + L), load<A>(bi + i + L));
            store<A>(zr + i, r0);
            store<A>(zr + i + L, r1);
            store<A>(zi + i, m0);
            store<A>(zi + i + L, m1);
        }
        if (pairs != w)
        {
            const Vec<T> r = add(load<A>(ar + pairs), load<A>(br + pairs));
            const Vec<T> m = add(load<A>(ai + pairs), load<A>(bi + pairs));
            store<A>(zr + pairs, r);
            store<A>(zi + pairs, m);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T r = ar[i] + br[i], m = ai[i] + bi[i];
        zr[i] = r;
        zi[i] = m;
    }
}

/** Interleaved complex product of one register (4 float or 2 double complex values) without
    de-interleaving: P = (ar, ar)·B and Q = (ai, ai)·swapped B, then P − Q in the real positions
    and P + Q in the imaginary ones; QVRAVXFMA fuses the product P into that subtract-add.
    Every shuffle stays within its 128-bit half. */
inline __m256 complexMul(__m256 a, __m256 b)
{
    const __m256 q = _mm256_mul_ps(_mm256_movehdup_ps(a), _mm256_permute_ps(b, _MM_SHUFFLE(2, 3, 0, 1)));
    return maddsub(_mm256_moveldup_ps(a), b, q);
}
inline __m256d complexMul(__m256d a, __m256d b)
{
    const __m256d q = _mm256_mul_pd(_mm256_permute_pd(a, 0xf), _mm256_permute_pd(b, 0x5));
    return maddsub(_mm256_movedup_pd(a), b, q);
}

/** Scalar complex product: real ar·br − ai·bi, imaginary ar·bi + ai·br; the products with a's
    real part are the fused ones, those with a's imaginary part are rounded first. */
template <typename T> inline void complexMulScalar(T ar, T ai, T br, T bi, T& re, T& im)
{
    re = msub(ar, br, ai * bi);
    im = madd(ar, bi, ai * br);
}

/** Interleaved form: 8 float or 4 double complex values a block (two registers). The tail forms
    the real part as ar·br + (−ai)·bi, the same value. */
template <typename T> void zvMulInterleaved(const T* pa, const T* pb, T* pz, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, B = L; // L complex values are two registers of L / 2
    const uint32_t w = wholeBlocks(n, B);
    alignedOrNot(aligned32(pa, pb, pz), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            const size_t o = 2 * size_t(i);
            const Vec<T> r0 = complexMul(load<A>(pa + o), load<A>(pb + o));
            const Vec<T> r1 = complexMul(load<A>(pa + o + L), load<A>(pb + o + L));
            store<A>(pz + o, r0);
            store<A>(pz + o + L, r1);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T ar = pa[2 * size_t(i)], ai = pa[2 * size_t(i) + 1], br = pb[2 * size_t(i)], bi = pb[2 * size_t(i) + 1];
        const T re = madd(ar, br, -ai * bi);
        const T im = madd(ar, bi, ai * br);
        pz[2 * size_t(i)] = re;
        pz[2 * size_t(i) + 1] = im;
    }
}

/** Split arrays, 8 float or 4 double values a block; the output arrays may be a's or b's. */
template <typename T> void zvMulSplit(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, uint32_t n, bool aligned)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = wholeBlocks(n, L);
    alignedOrNot(aligned, [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += L)
        {
            const Vec<T> xr = load<A>(ar + i), xi = load<A>(ai + i), yr = load<A>(br + i), yi = load<A>(bi + i);
            const Vec<T> re = msub(xr, yr, mul(xi, yi));
            const Vec<T> im = madd(xr, yi, mul(xi, yr));
            store<A>(zr + i, re);
            store<A>(zi + i, im);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        T re, im;
        complexMulScalar(ar[i], ai[i], br[i], bi[i], re, im);
        zr[i] = re;
        zi[i] = im;
    }
}

/** Split multiply-accumulate, vector order: zr = ar·br + (zr − ai·bi), zi = ar·bi + (ai·br + zi). */
template <typename V> inline void complexMulAddVector(V ar, V ai, V br, V bi, V& zr, V& zi)
{
    const V re = madd(ar, br, nmadd(ai, bi, zr));
    const V im = madd(ar, bi, madd(ai, br, zi));
    zr = re;
    zi = im;
}
/** Tail order: zr = (ar·br + zr) − ai·bi, zi = (ar·bi + ai·br) + zi. */
template <typename T> inline void complexMulAddScalar(T ar, T ai, T br, T bi, T& zr, T& zi)
{
    const T re = nmadd(ai, bi, madd(ar, br, zr));
    const T im = madd(ar, bi, ai * br) + zi;
    zr = re;
    zi = im;
}

/** Interleaved z = z + a·b: the vector part forms the product as zvMul does and adds z once;
    the tail uses the split tail order. */
template <typename T> void zvMulAddInterleaved(const T* pa, const T* pb, T* pz, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, B = L;
    const uint32_t w = wholeBlocks(n, B);
    alignedOrNot(aligned32(pa, pb, pz), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            const size_t o = 2 * size_t(i);
            const Vec<T> r0 = add(complexMul(load<A>(pa + o), load<A>(pb + o)), load<A>(pz + o));
            const Vec<T> r1 = add(complexMul(load<A>(pa + o + L), load<A>(pb + o + L)), load<A>(pz + o + L));
            store<A>(pz + o, r0);
            store<A>(pz + o + L, r1);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        T zr = pz[2 * size_t(i)], zi = pz[2 * size_t(i) + 1];
        complexMulAddScalar(pa[2 * size_t(i)], pa[2 * size_t(i) + 1], pb[2 * size_t(i)], pb[2 * size_t(i) + 1], zr, zi);
        pz[2 * size_t(i)] = zr;
        pz[2 * size_t(i) + 1] = zi;
    }
}

/** Split z = z + a·b: blocks of 8 values for both types (one float or two double registers). */
template <typename T> void zvMulAddSplit(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, B = 8;
    const uint32_t w = wholeBlocks(n, B);
    alignedOrNot(aligned32(ar, ai, br, bi, zr, zi), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> re[B / L], im[B / L];
            for (uint32_t k = 0; k < B / L; ++k)
            {
                const uint32_t j = i + k * L;
                re[k] = load<A>(zr + j);
                im[k] = load<A>(zi + j);
                complexMulAddVector(load<A>(ar + j), load<A>(ai + j), load<A>(br + j), load<A>(bi + j), re[k], im[k]);
            }
            for (uint32_t k = 0; k < B / L; ++k)
            {
                store<A>(zr + i + k * L, re[k]);
                store<A>(zi + i + k * L, im[k]);
            }
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        T r = zr[i], m = zi[i];
        complexMulAddScalar(ar[i], ai[i], br[i], bi[i], r, m);
        zr[i] = r;
        zi[i] = m;
    }
}

/** d = d + a·f and e = e + b·f with the split formulas. A block reads all ten arrays before it
    writes; the tail writes element i of d before it reads b and f again for e, which is why d
    must not be b's or f's arrays. */
template <typename T>
void zvMulAdd2(const T* ar, const T* ai, const T* br, const T* bi, const T* fr, const T* fi, T* dr, T* di, T* er, T* ei, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = wholeBlocks(n, L);
    alignedOrNot(aligned32(ar, ai, br, bi, fr, fi, dr, di, er, ei), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += L)
        {
            const Vec<T> xr = load<A>(ar + i), xi = load<A>(ai + i), yr = load<A>(br + i), yi = load<A>(bi + i);
            const Vec<T> gr = load<A>(fr + i), gi = load<A>(fi + i);
            Vec<T> d0 = load<A>(dr + i), d1 = load<A>(di + i), e0 = load<A>(er + i), e1 = load<A>(ei + i);
            complexMulAddVector(xr, xi, gr, gi, d0, d1);
            complexMulAddVector(yr, yi, gr, gi, e0, e1);
            store<A>(dr + i, d0);
            store<A>(di + i, d1);
            store<A>(er + i, e0);
            store<A>(ei + i, e1);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        T r = dr[i], m = di[i];
        complexMulAddScalar(ar[i], ai[i], fr[i], fi[i], r, m);
        di[i] = m;
        dr[i] = r;
        r = er[i];
        m = ei[i];
        complexMulAddScalar(br[i], bi[i], fr[i], fi[i], r, m);
        ei[i] = m;
        er[i] = r;
    }
}

//==============================================================================
// Convolution, downsampling, polynomials

/** L filter values as one vector: f[j .. j+L−1] forwards, or for the backwards read
    f[−j], f[−j−1], ..., f[−j−L+1] (one unaligned load of the L values ending at f[−j], its lanes
    reversed across the whole register). */
inline __m256 filterVector(const float* f, bool backwards, uint32_t j)
{
    if (! backwards) return _mm256_loadu_ps(f + j);
    const __m256 v = _mm256_loadu_ps(f - static_cast<std::ptrdiff_t>(j) - 7);
    const __m256 inHalves = _mm256_permute_ps(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm256_permute2f128_ps(inHalves, inHalves, 0x01);
}
inline __m256d filterVector(const double* f, bool backwards, uint32_t j)
{
    if (! backwards) return _mm256_loadu_pd(f + j);
    const __m256d v = _mm256_loadu_pd(f - static_cast<std::ptrdiff_t>(j) - 3);
    const __m256d inHalves = _mm256_permute_pd(v, 0x5);
    return _mm256_permute2f128_pd(inHalves, inHalves, 0x01);
}

/** Correlation with every stride honoured, one output at a time from +0. */
template <typename T> void convStrided(const T* a, int32_t sa, const T* f, int32_t sf, T* c, int32_t sc, uint32_t n, uint32_t p)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        T sum = T(0);
        for (uint32_t j = 0; j < p; ++j)
            sum = madd(a[(std::ptrdiff_t(i) + j) * sa], f[std::ptrdiff_t(j) * sf], sum);
        c[std::ptrdiff_t(i) * sc] = sum;
    }
}

/** c[i] = Σ a[i+j]·f[j·s]: blocks of L outputs with one accumulator each over the whole filter
    vectors, reduced, then the remaining taps one at a time; later outputs are plain sums.
    Signal and output must be contiguous and the filter read with stride 1 or −1 for that;
    any other stride takes the strided loop, which honours it instead of misreading it. */
template <typename T> void vConv(const T* a, int32_t sa, const T* f, int32_t sf, T* c, int32_t sc, uint32_t n, uint32_t p)
{
    if (sa != 1 || sc != 1 || (sf != 1 && sf != -1))
    {
        convStrided(a, sa, f, sf, c, sc, n, p);
        return;
    }
    constexpr uint32_t L = kLanes<T>;
    const bool backwards = sf == -1;
    const uint32_t nb = wholeBlocks(n, L), pw = wholeBlocks(p, L);
    auto tap = [f, sf](uint32_t j) { return f[std::ptrdiff_t(j) * sf]; };
    for (uint32_t i = 0; i < nb; i += L)
    {
        Vec<T> acc[L];
        for (uint32_t k = 0; k < L; ++k) acc[k] = zero<T>();
        for (uint32_t j = 0; j < pw; j += L)
        {
            const Vec<T> fv = filterVector(f, backwards, j);
            for (uint32_t k = 0; k < L; ++k) acc[k] = madd(load<false>(a + i + k + j), fv, acc[k]);
        }
        T sums[L];
        store<false>(sums, hsumEach(acc));
        for (uint32_t j = pw; j < p; ++j)
        {
            const T fj = tap(j);
            for (uint32_t k = 0; k < L; ++k) sums[k] = madd(a[i + k + j], fj, sums[k]);
        }
        for (uint32_t k = 0; k < L; ++k) c[i + k] = sums[k];
    }
    if (nb == n) return;
    if (p == 0)
    {
        std::memset(c + nb, 0, sizeof(T) * size_t(n - nb));
        return;
    }
    for (uint32_t i = nb; i < n; ++i)
    {
        T sum = T(0);
        for (uint32_t j = 0; j < p; ++j) sum = madd(a[i + j], tap(j), sum);
        c[i] = sum;
    }
}

/** Accumulators of the channels [first, first + G) for one block: one per output over the whole
    tap vectors, each tap vector loaded once for the group, then reduced into sums. */
template <uint32_t G, uint32_t C, typename T>
inline void downsampleGroup(const T* const (&x)[C], uint32_t first, int32_t d, const T* h, uint32_t mw, uint32_t i,
                            T (&sums)[C][kLanes<T>])
{
    constexpr uint32_t L = kLanes<T>;
    Vec<T> acc[G][L];
    for (uint32_t g = 0; g < G; ++g)
        for (uint32_t k = 0; k < L; ++k) acc[g][k] = zero<T>();
    for (uint32_t j = 0; j < mw; j += L)
    {
        const Vec<T> hv = load<false>(h + j);
        for (uint32_t g = 0; g < G; ++g)
            for (uint32_t k = 0; k < L; ++k)
                acc[g][k] = madd(load<false>(x[first + g] + (std::ptrdiff_t(i) + k) * d + j), hv, acc[g][k]);
    }
    for (uint32_t g = 0; g < G; ++g) store<false>(sums[first + g], hsumEach(acc[g]));
}

/** One block of L outputs of each of C channels: per channel one accumulator per output over
    the whole tap vectors, reduced, then the remaining taps one at a time. With fewer than L
    taps the reduction of the untouched accumulators is +0 and every tap is added one at a time.
    The channels share their tap loads when their accumulators fit the sixteen AVX registers
    together (4 doubles a block), and take turns when they would not (8 floats a block). */
template <uint32_t C, typename T>
inline void downsampleBlock(const T* const (&x)[C], int32_t d, const T* h, uint32_t m, uint32_t i, T (&sums)[C][kLanes<T>])
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t mw = wholeBlocks(m, L);
    if constexpr (C * L <= 8)
        downsampleGroup<C>(x, 0, d, h, mw, i, sums);
    else
        for (uint32_t ch = 0; ch < C; ++ch) downsampleGroup<1>(x, ch, d, h, mw, i, sums);
    for (uint32_t j = mw; j < m; ++j)
        for (uint32_t k = 0; k < L; ++k)
            for (uint32_t ch = 0; ch < C; ++ch)
                sums[ch][k] = madd(x[ch][(std::ptrdiff_t(i) + k) * d + j], h[j], sums[ch][k]);
}

/** An output after the last block: a plain sum from +0 over the taps in ascending order. */
template <typename T> inline T downsampleOne(const T* x, int32_t d, const T* h, uint32_t m, uint32_t i)
{
    const T* xi = x + std::ptrdiff_t(i) * d;
    T sum = T(0);
    for (uint32_t j = 0; j < m; ++j) sum = madd(xi[j], h[j], sum);
    return sum;
}

/** y[i] = Σ x[i·d + j]·h[j]; m = 0 gives +0 everywhere. */
template <typename T> void vDownsample(const T* x, int32_t d, const T* h, uint32_t m, T* y, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t nb = wholeBlocks(n, L);
    const T* const channels[1] = {x};
    for (uint32_t i = 0; i < nb; i += L)
    {
        T sums[1][L];
        downsampleBlock<1>(channels, d, h, m, i, sums);
        for (uint32_t k = 0; k < L; ++k) y[i + k] = sums[0][k];
    }
    if (m == 0)
    {
        if (nb != n) std::memset(y + nb, 0, sizeof(T) * size_t(n - nb));
        return;
    }
    for (uint32_t i = nb; i < n; ++i) y[i] = downsampleOne(x, d, h, m, i);
}

/** Two channels with one tap array in one pass; each channel's result is bit for bit the
    vDownsample of that channel. */
template <typename T> void vDownsample2(const T* x1, const T* x2, int32_t d, const T* h, uint32_t m, T* y1, T* y2, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t nb = wholeBlocks(n, L);
    const T* const channels[2] = {x1, x2};
    for (uint32_t i = 0; i < nb; i += L)
    {
        T sums[2][L];
        downsampleBlock<2>(channels, d, h, m, i, sums);
        for (uint32_t k = 0; k < L; ++k)
        {
            y1[i + k] = sums[0][k];
            y2[i + k] = sums[1][k];
        }
    }
    for (uint32_t i = nb; i < n; ++i)
    {
        const T s1 = downsampleOne(x1, d, h, m, i), s2 = downsampleOne(x2, d, h, m, i);
        y1[i] = s1;
        y2[i] = s2;
    }
}

/** Two channels through one cascade: the engine's section counts interleaved, anything longer
    one channel after the other (the same results either way). */
template <typename T> void vBiquadProcess2(T* x1, T* x2, uint32_t n, const T* coeff, T* d1, T* d2, uint32_t sections)
{
    if (n == 0 || sections == 0) return;
    switch (sections)
    {
        case 1: return biquadCascade2<1>(x1, x2, n, coeff, d1, d2);
        case 2: return biquadCascade2<2>(x1, x2, n, coeff, d1, d2);
        case 3: return biquadCascade2<3>(x1, x2, n, coeff, d1, d2);
        case 4: return biquadCascade2<4>(x1, x2, n, coeff, d1, d2);
        default: break;
    }
    vBiquadProcess(x1, n, coeff, d1, sections);
    vBiquadProcess(x2, n, coeff, d2, sections);
}

/** vCorrelate2: blocks of 4 vectors of consecutive outputs per input; every output summed from
    +0 in ascending tap order with madd. */
template <typename T> void vCorrelate2(const T* x1, const T* x2, const T* h, uint32_t m, T* y1, T* y2, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, U = 4;
    uint32_t i = 0;
    for (; i + U * L <= n; i += U * L)
    {
        Vec<T> a1[U], a2[U];
        for (uint32_t u = 0; u < U; ++u) a1[u] = a2[u] = zero<T>();
        for (uint32_t j = 0; j < m; ++j)
        {
            const Vec<T> t = splat<T>(h[j]);
            for (uint32_t u = 0; u < U; ++u)
            {
                a1[u] = madd(load<false>(x1 + i + u * L + j), t, a1[u]);
                a2[u] = madd(load<false>(x2 + i + u * L + j), t, a2[u]);
            }
        }
        for (uint32_t u = 0; u < U; ++u)
        {
            store<false>(y1 + i + u * L, a1[u]);
            store<false>(y2 + i + u * L, a2[u]);
        }
    }
    for (; i + L <= n; i += L)
    {
        Vec<T> a1 = zero<T>(), a2 = zero<T>();
        for (uint32_t j = 0; j < m; ++j)
        {
            const Vec<T> t = splat<T>(h[j]);
            a1 = madd(load<false>(x1 + i + j), t, a1);
            a2 = madd(load<false>(x2 + i + j), t, a2);
        }
        store<false>(y1 + i, a1);
        store<false>(y2 + i, a2);
    }
    for (; i < n; ++i)
    {
        T s1 = T(0), s2 = T(0);
        for (uint32_t j = 0; j < m; ++j)
        {
            s1 = madd(x1[i + j], h[j], s1);
            s2 = madd(x2[i + j], h[j], s2);
        }
        y1[i] = s1;
        y2[i] = s2;
    }
}

/** The operations vCorrelateRows is written over: 256-bit vectors and the class's madd. */
template <typename E> struct CorrelateRowsOps
{
    using T = E;
    using V = Vec<E>;
    static constexpr uint32_t L = kLanes<E>;
    static V vLoad(const T* p) { return load<false>(p); }
    static void vStore(T* p, V v) { store<false>(p, v); }
    static V vSet1(T x) { return splat<T>(x); }
    static V vZero() { return zero<T>(); }
    static V vAdd(V a, V b) { return add(a, b); }
    static V vMadd(V x, V t, V acc) { return madd(x, t, acc); }
    static T sMadd(T x, T t, T acc) { return madd(x, t, acc); }
    static T sAdd(T a, T b) { return a + b; }
};

#include "vector/QVRCorrelateRows.inl"

/** One element of the polynomial: not Horner's rule. The powers grow by repeated
    multiplication and the terms are added from the constant term upwards:
    acc = cf[m−1]; pw = x; for k = m−2 .. 0: acc = pw·cf[k] + acc, pw = x·pw. */
template <typename T> inline T polyOne(T x, const T* cf, uint32_t m)
{
    T acc = cf[m - 1];
    T pw = x;
    for (uint32_t k = m - 1; k-- > 0;)
    {
        acc = madd(pw, cf[k], acc);
        pw = x * pw;
    }
    return acc;
}

/** The per-call table holds one broadcast coefficient per entry, for up to 64 coefficients. */
constexpr uint32_t kPolyTableEntries = 64;

/** y[i] = Σ cf[k]·x[i]^(m−1−k), cf[0] the highest power. An element gets the same value in a
    block, in the tail and alone. m = 0 (no constant term) writes +0 and m above the table's 64
    entries runs the scalar sequence for every element, so no count reads or writes outside the
    arrays or the table. */
template <typename T> void vPoly(const T* x, const T* cf, uint32_t m, T* y, uint32_t n)
{
    if (m == 0)
    {
        for (uint32_t i = 0; i < n; ++i) y[i] = T(0);
        return;
    }
    if (m > kPolyTableEntries)
    {
        for (uint32_t i = 0; i < n; ++i) y[i] = polyOne(x[i], cf, m);
        return;
    }
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = wholeBlocks(n, L);
    Vec<T> table[kPolyTableEntries];
    for (uint32_t k = 0; k < m; ++k) table[k] = splat<T>(cf[k]);
    if (m == 1) // a constant: x is not read
    {
        alignedOrNot(aligned32(y), [&](auto tag) {
            for (uint32_t i = 0; i < w; i += L) store<decltype(tag)::value>(y + i, table[0]);
        });
        for (uint32_t i = w; i < n; ++i) y[i] = cf[0];
        return;
    }
    alignedOrNot(aligned32(x, y), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += L)
        {
            const Vec<T> v = load<A>(x + i);
            Vec<T> acc = table[m - 1];
            Vec<T> pw = v;
            for (uint32_t k = m - 1; k-- > 0;)
            {
                acc = madd(pw, table[k], acc);
                pw = mul(v, pw);
            }
            store<A>(y + i, acc);
        }
    });
    for (uint32_t i = w; i < n; ++i) y[i] = polyOne(x[i], cf, m);
}
