// The SSE4.1 back-end's kernels and the class's members.
//
// This is the only translation unit compiled with -msse4.1. Every kernel sits in namespace sse41
// inside an anonymous namespace, so nothing compiled here for SSE4.1 can be merged by the linker
// with code built for another instruction set.
//
// Every block kernel has the common construction: w = n rounded down to the block
// size B; one alignment test on the OR of the addresses; a block loop of aligned or unaligned
// moves over [0, w) that loads all of a block's inputs before it stores; a scalar tail over
// [w, n) in ascending order whose formula copies the instructions' semantics (maxps operand
// order, ordered compares, bit operations for signs).

#include "vector/QVRSSE41.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <smmintrin.h>
#include <type_traits>

namespace sse41
{
namespace
{
//==============================================================================
// Scalar forms of the instructions' semantics, used by the tails.

template <typename T> struct Bits;
// Pairs each element type with the unsigned integer of its width and a mask holding just its sign
// bit. The primary template is declared without a body, so using the helpers with an element type
// other than float or double fails to compile.
template <> struct Bits<float> { using U = uint32_t; static constexpr U sign = 0x80000000u; };
template <> struct Bits<double> { using U = uint64_t; static constexpr U sign = 0x8000000000000000ull; };

// Copies the bytes with memcpy rather than casting the pointer, which would break the aliasing
// rules. The pattern arrives unchanged, NaN payloads and the sign of zero included, and fromBits
// is the exact inverse.
template <typename T> typename Bits<T>::U toBits(T x) { typename Bits<T>::U u; std::memcpy(&u, &x, sizeof u); return u; }
template <typename T> T fromBits(typename Bits<T>::U u) { T x; std::memcpy(&x, &u, sizeof x); return x; }

/** maxps/maxpd: the first operand when strictly greater, else the second (NaN, equal zeros). */
template <typename T> T maxRule(T x, T y) { return x > y ? x : y; }
/** minps/minpd: the first operand when strictly less, else the second. */
template <typename T> T minRule(T x, T y) { return x < y ? x : y; }
// Clears the sign bit whatever the value is, so -0 becomes +0 and a negative NaN becomes a
// positive one. This is the scalar twin of absV; a compare-and-negate version would leave -0 as it
// is and part from the block loop.
template <typename T> T absBits(T x) { return fromBits<T>(toBits(x) & ~Bits<T>::sign); }
// Flips the sign bit instead of computing 0 - x: for x = +0 the subtraction gives +0, while this
// gives -0, as negV does in the block loop.
template <typename T> T negBits(T x) { return fromBits<T>(toBits(x) ^ Bits<T>::sign); }
// The two masks are complementary, so the OR cannot mix bits: mag gives exponent and mantissa, sgn
// gives the top bit alone. With mag = 3 and sgn = -0 the result is -3, because the sign of a zero
// counts too.
template <typename T> T copySignBits(T mag, T sgn)
{
    return fromBits<T>((toBits(mag) & ~Bits<T>::sign) | (toBits(sgn) & Bits<T>::sign));
}

//==============================================================================
// 128-bit vectors: one overload set for 4 floats and 2 doubles, so kernels are written once.

template <typename T> struct VecOf;
// Lane counts are tied to the 16-byte register: 4 floats or 2 doubles. Block sizes, strides
// between vectors and the rounding down of n are all derived from lanes, so the count has to match
// the vector type beside it.
template <> struct VecOf<float> { using type = __m128; static constexpr uint32_t lanes = 4; };
template <> struct VecOf<double> { using type = __m128d; static constexpr uint32_t lanes = 2; };
template <typename T> using Vec = typename VecOf<T>::type;
// Short name for the lane count of T; the kernels use it as the step from one vector to the next,
// counted in elements and not in bytes.
template <typename T> constexpr uint32_t kLanes = VecOf<T>::lanes;
/** A block size given per element type. */
template <typename T> constexpr uint32_t blockOf(uint32_t forFloat, uint32_t forDouble)
{
    // Settled at compile time, so the result can size arrays and serve as a template argument.
    // blockOf<float>(16, 8) is 16, four vectors; blockOf<double>(16, 8) is 8, also four vectors.
    return std::is_same_v<T, float> ? forFloat : forDouble;
}

// With A true this is the aligned move, which faults on an address that is not a multiple of 16. A
// may therefore be true only where aligned16 has passed for the array, or where the buffer is
// declared alignas(16).
template <bool A> inline __m128 load(const float* p) { if constexpr (A) return _mm_load_ps(p); else return _mm_loadu_ps(p); }
template <bool A> inline __m128d load(const double* p) { if constexpr (A) return _mm_load_pd(p); else return _mm_loadu_pd(p); }
// The same contract as load: the aligned store faults on a misaligned address, so the flag must
// come from the test that covered the output array.
template <bool A> inline void store(float* p, __m128 v) { if constexpr (A) _mm_store_ps(p, v); else _mm_storeu_ps(p, v); }
template <bool A> inline void store(double* p, __m128d v) { if constexpr (A) _mm_store_pd(p, v); else _mm_storeu_pd(p, v); }

// Declared without a general body; the two specialisations below supply it. T has to be named by
// the caller because the return type depends on it, which is why calls read splat<T>(x).
template <typename T> inline Vec<T> splat(T x);
template <> inline __m128 splat<float>(float x) { return _mm_set1_ps(x); }
template <> inline __m128d splat<double>(double x) { return _mm_set1_pd(x); }
template <typename T> inline Vec<T> zero() { return splat<T>(T(0)); }
// Negative zero has the sign bit set and every other bit clear, so broadcasting it gives a
// per-lane mask for flipping or isolating signs.
template <typename T> inline Vec<T> signMask() { return splat<T>(T(-0.0)); }

inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128d sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128d mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
inline __m128 div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
inline __m128d div(__m128d a, __m128d b) { return _mm_div_pd(a, b); }
/** maxps/minps: the second operand on NaN or equality. */
inline __m128 vmax(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
// The operand order carries meaning here: vmax(x, lo) turns a NaN x into lo, while vmax(lo, x)
// would let the NaN through. Swapping arguments in a kernel changes its NaN rule and parts it from
// the tail's maxRule.
inline __m128d vmax(__m128d a, __m128d b) { return _mm_max_pd(a, b); }
inline __m128 vmin(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128d vmin(__m128d a, __m128d b) { return _mm_min_pd(a, b); }
inline __m128 vand(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
inline __m128d vand(__m128d a, __m128d b) { return _mm_and_pd(a, b); }
inline __m128 vor(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
inline __m128d vor(__m128d a, __m128d b) { return _mm_or_pd(a, b); }
inline __m128 vxor(__m128 a, __m128 b) { return _mm_xor_ps(a, b); }
inline __m128d vxor(__m128d a, __m128d b) { return _mm_xor_pd(a, b); }
/** (~a) & b */
inline __m128 vandnot(__m128 a, __m128 b) { return _mm_andnot_ps(a, b); }
// It is the first argument that gets inverted. With a compare mask first, lanes where the compare
// held become +0 and the other lanes keep b.
inline __m128d vandnot(__m128d a, __m128d b) { return _mm_andnot_pd(a, b); }
/** Ordered compares: false where either operand is NaN. */
inline __m128 cmpge(__m128 a, __m128 b) { return _mm_cmpge_ps(a, b); }
// A true lane is all ones and a false lane all zeros, so the result works both as an AND mask and
// as a selector for select.
inline __m128d cmpge(__m128d a, __m128d b) { return _mm_cmpge_pd(a, b); }
inline __m128 cmple(__m128 a, __m128 b) { return _mm_cmple_ps(a, b); }
inline __m128d cmple(__m128d a, __m128d b) { return _mm_cmple_pd(a, b); }
/** mask ? b : a, lane by lane. */
inline __m128 select(__m128 a, __m128 b, __m128 mask) { return _mm_blendv_ps(a, b, mask); }
// The blend looks at nothing but the top bit of each mask lane. Compare results suit it because
// their lanes are all ones or all zeros; an ordinary number used as a mask would select by its
// sign.
inline __m128d select(__m128d a, __m128d b, __m128d mask) { return _mm_blendv_pd(a, b, mask); }
// The rounding mode is given in the instruction, so the result does not depend on the mode
// currently set in the control register, and the inexact flag is not raised. Negative values go
// down: -1.25 gives -2.
inline __m128 floorV(__m128 a) { return _mm_round_ps(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
inline __m128d floorV(__m128d a) { return _mm_round_pd(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
// Rounds toward zero, so it differs from floorV below zero: -1.25 gives -1 here.
inline __m128 truncV(__m128 a) { return _mm_round_ps(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
inline __m128d truncV(__m128d a) { return _mm_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
// Halfway cases go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. std::round in
// the scalar tails goes away from zero instead, so a kernel that uses both must not depend on
// which neighbour was picked.
inline __m128 nearestV(__m128 a) { return _mm_round_ps(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
inline __m128d nearestV(__m128d a) { return _mm_round_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
// andnot inverts its first operand, so the sign mask becomes a mask of all the other bits and the
// AND drops the sign alone.
inline __m128 absV(__m128 a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
inline __m128d absV(__m128d a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
inline __m128 negV(__m128 a) { return _mm_xor_ps(_mm_set1_ps(-0.0f), a); }
inline __m128d negV(__m128d a) { return _mm_xor_pd(_mm_set1_pd(-0.0), a); }
/** The bits of mag with the sign bit of sgn. */
inline __m128 copySignV(__m128 mag, __m128 sgn) { const __m128 s = _mm_set1_ps(-0.0f); return _mm_or_ps(_mm_andnot_ps(s, mag), _mm_and_ps(s, sgn)); }
// Splits the two inputs with one mask and joins them; lane by lane this gives the same bits as
// copySignBits.
inline __m128d copySignV(__m128d mag, __m128d sgn) { const __m128d s = _mm_set1_pd(-0.0); return _mm_or_pd(_mm_andnot_pd(s, mag), _mm_and_pd(s, sgn)); }

/** Horizontal sums: float (l0 + l1) + (l2 + l3), double l0 + l1. */
inline float hsum(__m128 v)
{
    // The shuffle swaps neighbours. For v = (1, 2, 3, 4) it gives (2, 1, 4, 3) and the sum is (3,
    // 3, 7, 7); movehl then brings the upper 7 down to lane 0 and the last addition gives 10.
    const __m128 pairs = _mm_add_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))); // l0+l1, -, l2+l3, -
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
}
// unpackhi copies the upper lane into lane 0, so one scalar addition finishes the sum.
inline double hsum(__m128d v) { return _mm_cvtsd_f64(_mm_add_sd(v, _mm_unpackhi_pd(v, v))); }

/** The one alignment test of a kernel: the OR of its arrays' addresses is a multiple of 16. */
inline bool aligned16(std::initializer_list<const void*> pointers)
{
    // ORing keeps any low bit that is set in any address, so a single misaligned array is enough
    // to fail the test. For 0x1000 and 0x1008 the OR ends in 8, and the kernel takes the unaligned
    // path.
    uintptr_t bits = 0;
    for (const void* p : pointers) bits |= reinterpret_cast<uintptr_t>(p);
    return (bits & 15u) == 0;
}

/** Runs body with std::true_type for the aligned path, std::false_type for the unaligned one. */
template <typename Body> inline void alignedOrNot(bool aligned, Body&& body)
{
    // The tag is a type, so body is compiled twice and the choice between move instructions costs
    // one branch per call, not one per vector. The body must be a generic lambda that reads the
    // flag with decltype(tag)::value.
    if (aligned) body(std::true_type{});
    else body(std::false_type{});
}

/** The element-wise block kernel: out[i] = f(in[i]...), vf on vectors over the whole part, sf on
    scalars in the tail. The alignment test covers every input and the output. */
template <uint32_t B, typename T, typename VF, typename SF, typename... In>
inline void elementwise(T* out, uint32_t n, VF vf, SF sf, const In*... in)
{
    // K is the number of vectors in a block; the assertion below rejects a block size that is not
    // a whole number of vectors, which would leave elements of the block unprocessed.
    constexpr uint32_t L = kLanes<T>, K = B / L;
    static_assert(K * L == B, "a block is whole vectors");
    // With n = 10 and B = 4, w is 8 and the tail handles elements 8 and 9. When n is below B, w is
    // 0 and the tail does everything; when n is 0 neither loop runs.
    const uint32_t w = n - n % B;
    alignedOrNot(aligned16({static_cast<const void*>(in)..., static_cast<const void*>(out)}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            // Results wait here until the whole block has been computed, so out may be one of the
            // input arrays. With an output shifted against an input, what a later block reads
            // depends on B, so changing a kernel's block size can change such results.
            Vec<T> r[K];
            for (uint32_t k = 0; k < K; ++k)
                r[k] = vf(load<A>(in + i + k * L)...);
            // Kept apart from the compute loop on purpose: merging the two would store vector k
            // before vector k + 1 has been loaded.
            for (uint32_t k = 0; k < K; ++k)
                store<A>(out + i + k * L, r[k]);
        }
    });
    // sf has to reproduce vf for one lane, special values included; otherwise an element's result
    // would depend on whether it falls before or after w. Kernels whose two formulas round
    // differently say so where they are defined.
    for (uint32_t i = w; i < n; ++i)
        out[i] = sf(in[i]...);
}

/** A reduction with K accumulators of one vector each (block B = K lanes-wide vectors), the
    accumulators added ((A0 + A1) + A2) + A3, then the horizontal sum; the tail either added
    element by element (separateTail false) or summed from +0 by itself and added last. */
template <uint32_t K, typename T, typename TV, typename TS>
inline T blockReduce(uint32_t n, bool aligned, TV termV, TS termS, bool separateTail)
{
    // The block grows with the number of accumulators: K = 4 gives 16 floats or 8 doubles per
    // round.
    constexpr uint32_t L = kLanes<T>, B = K * L;
    const uint32_t w = n - n % B;
    Vec<T> acc[K];
    for (uint32_t k = 0; k < K; ++k) acc[k] = zero<T>();
    // termV receives the tag as well as the index, since it does the loading itself and has to
    // pick the matching move. The caller must have tested every array that termV reads.
    alignedOrNot(aligned, [&](auto tag) {
        for (uint32_t i = 0; i < w; i += B)
            for (uint32_t k = 0; k < K; ++k)
                acc[k] = add(acc[k], termV(tag, i + k * L));
    });
    // Floating-point addition is not associative, so this order is part of the result. Adding the
    // accumulators pairwise, or changing K, would alter the last bits.
    Vec<T> s = acc[0];
    for (uint32_t k = 1; k < K; ++k) s = add(s, acc[k]);
    T h = hsum(s);
    // Joined mode goes on from the vector sum and rounds after each tail element; separate mode
    // rounds the tail among its own values first. The two can differ in the last bit, so the flag
    // is part of each kernel's definition and not a tuning knob.
    if (! separateTail)
    {
        for (uint32_t i = w; i < n; ++i) h = h + termS(i);
        return h;
    }
    // When there is no tail this stays +0 and the final addition leaves a non-zero h unchanged.
    // With n = 0 both parts are +0 and so is the result.
    T tail = T(0);
    for (uint32_t i = w; i < n; ++i) tail = tail + termS(i);
    return h + tail;
}

//==============================================================================
// Slots 0-58

/** One cascade of S sections over n samples, coefficients and state in locals (registers for
    the small counts the engine uses); the same operations in the same order as the loop. */
template <uint32_t S, typename T>
void biquadFixed(T* x, uint32_t n, const T* coeff, T* delays, uint32_t sections)
{
    // S = 0 stands for a count known only at run time. The arrays then hold 16 sections, so a
    // caller using S = 0 must keep sections at 16 or below.
    const uint32_t count = S ? S : sections;
    T b0[S ? S : 16], b1[S ? S : 16], b2[S ? S : 16], a1[S ? S : 16], a2[S ? S : 16], s0[S ? S : 16], s1[S ? S : 16];
    for (uint32_t k = 0; k < count; ++k)
    {
        // Each section takes six consecutive coefficients, feed-forward first. Since the fourth is
        // skipped, the set must already be normalised to a leading denominator coefficient of 1.
        b0[k] = coeff[6 * k]; b1[k] = coeff[6 * k + 1]; b2[k] = coeff[6 * k + 2]; // coeff[6k + 3] is a0: not read
        a1[k] = coeff[6 * k + 4]; a2[k] = coeff[6 * k + 5];
        // Two state values per section, taken from where the previous block left them. Zeroed
        // delays start the filter from silence.
        s0[k] = delays[2 * k]; s1[k] = delays[2 * k + 1];
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // v is the signal passing down the cascade: the input sample on entry, and after section k
        // the input of section k + 1.
        T v = x[i];
        for (uint32_t k = 0; k < count; ++k)
        {
            // The order of these three lines matters. y needs the old s0, the new s0 needs the old
            // s1, and s1 is overwritten last. With b0 = b1 = 0.5, the rest 0 and input 1, 0, the
            // first y is 0.5 and leaves s0 = 0.5, so the second y is 0.5 as well.
            const T y = b0[k] * v + s0[k];
            s0[k] = (b1[k] * v + s1[k]) - a1[k] * y;
            s1[k] = b2[k] * v - a2[k] * y;
            v = y;
        }
        // The output replaces the input sample, which is not needed again because the history
        // lives in s0 and s1.
        x[i] = v;
    }
    // Without this the next call would restart from the old state and a step would be heard or
    // seen at each block boundary.
    for (uint32_t k = 0; k < count; ++k) { delays[2 * k] = s0[k]; delays[2 * k + 1] = s1[k]; }
}

/** biquadFixed of two channels with the same coefficients: the same operations per channel, the
    two recursions interleaved sample by sample so that they overlap. */
template <uint32_t S, typename T>
void biquadFixed2(T* x, T* xb, uint32_t n, const T* coeff, T* delays, T* delaysB, uint32_t sections)
{
    const uint32_t count = S ? S : sections;
    // One set of coefficients serves both channels; just the state is doubled, with s0 and s1 for
    // x and t0 and t1 for xb.
    T b0[S ? S : 16], b1[S ? S : 16], b2[S ? S : 16], a1[S ? S : 16], a2[S ? S : 16];
    T s0[S ? S : 16], s1[S ? S : 16], t0[S ? S : 16], t1[S ? S : 16];
    for (uint32_t k = 0; k < count; ++k)
    {
        b0[k] = coeff[6 * k]; b1[k] = coeff[6 * k + 1]; b2[k] = coeff[6 * k + 2];
        a1[k] = coeff[6 * k + 4]; a2[k] = coeff[6 * k + 5];
        s0[k] = delays[2 * k]; s1[k] = delays[2 * k + 1];
        // Both states are copied out here and written back separately at the end, so the two
        // channels need delay arrays of their own; with a shared one the second write-back would
        // replace the first.
        t0[k] = delaysB[2 * k]; t1[k] = delaysB[2 * k + 1];
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        T v = x[i], w = xb[i];
        for (uint32_t k = 0; k < count; ++k)
        {
            // The first three steps touch only v and s, the next group only w and t. Neither
            // channel waits for the other's result, which is what lets the processor run the two
            // dependency chains side by side.
            const T y = b0[k] * v + s0[k];
            s0[k] = (b1[k] * v + s1[k]) - a1[k] * y;
            s1[k] = b2[k] * v - a2[k] * y;
            v = y;
            const T z = b0[k] * w + t0[k];
            t0[k] = (b1[k] * w + t1[k]) - a1[k] * z;
            t1[k] = b2[k] * w - a2[k] * z;
            w = z;
        }
        x[i] = v;
        xb[i] = w;
    }
    for (uint32_t k = 0; k < count; ++k)
    {
        delays[2 * k] = s0[k]; delays[2 * k + 1] = s1[k];
        delaysB[2 * k] = t0[k]; delaysB[2 * k + 1] = t1[k];
    }
}

/** Transposed direct form II, one sample at a time through every section; not vectorised. */
template <typename T>
void vBiquadProcess(T* x, uint32_t n, const T* coeff, T* delays, uint32_t sections)
{
    // With no sections the signal passes through untouched, as x is processed in place; with no
    // samples the delays stay as they were.
    if (n == 0 || sections == 0) return;
    // A section count fixed at compile time lets the inner loop be unrolled and the state stay in
    // registers. The arithmetic is the same in every case, so the choice affects speed and not the
    // output.
    switch (sections)
    {
        case 1: return biquadFixed<1>(x, n, coeff, delays, sections);
        case 2: return biquadFixed<2>(x, n, coeff, delays, sections);
        case 3: return biquadFixed<3>(x, n, coeff, delays, sections);
        case 4: return biquadFixed<4>(x, n, coeff, delays, sections);
        case 5: return biquadFixed<5>(x, n, coeff, delays, sections);
        case 6: return biquadFixed<6>(x, n, coeff, delays, sections);
        case 7: return biquadFixed<7>(x, n, coeff, delays, sections);
        case 8: return biquadFixed<8>(x, n, coeff, delays, sections);
        default: break;
    }
    // Counts from 9 to 16 share one instance that loops to the run-time count, which is the limit
    // of its local arrays.
    if (sections <= 16) return biquadFixed<0>(x, n, coeff, delays, sections);
    // Beyond 16 sections the state is worked on directly in delays, as the fixed-size locals
    // cannot hold it. The recursion is the same one as in biquadFixed.
    for (uint32_t i = 0; i < n; ++i)
    {
        T v = x[i];
        for (uint32_t k = 0; k < sections; ++k)
        {
            // Widened before use as an offset, so 6 times k is computed in size_t and cannot wrap
            // at 32 bits.
            const T* c = coeff + 6 * static_cast<size_t>(k);
            T* s = delays + 2 * static_cast<size_t>(k);
            const T y = c[0] * v + s[0];
            // s[0] is updated while s[1] still holds the previous sample's value; exchanging these
            // two lines would feed the current sample in one step too early.
            s[0] = (c[1] * v + s[1]) - c[4] * y;
            s[1] = c[2] * v - c[5] * y;
            v = y;
        }
        x[i] = v;
    }
}

// Uses a single accumulator and lets the tail carry on from the vector sum. For n = 0 the division
// is 0 / 0, so the result is NaN and not 0.
template <typename T> void mean(const T* a, T* out, uint32_t n)
{
    const T sum = blockReduce<1, T>(
        n, aligned16({a}), [a](auto tag, uint32_t i) { return load<decltype(tag)::value>(a + i); },
        [a](uint32_t i) { return a[i]; }, false);
    out[0] = sum / static_cast<T>(n);
}

// Squares are summed in four accumulators, and the tail gets a sum of its own that is added last.
// The result is a sum and not a mean; the member meanSq divides it afterwards.
template <typename T> void sumSq(const T* a, T* out, uint32_t n)
{
    out[0] = blockReduce<4, T>(
        n, aligned16({a}),
        [a](auto tag, uint32_t i) {
            const auto x = load<decltype(tag)::value>(a + i);
            return mul(x, x);
        },
        [a](uint32_t i) { return a[i] * a[i]; }, true);
}

// The scalar is the numerator here, the reverse of vsDiv. A zero element gives an infinity, or NaN
// when s is 0 too, following the usual IEEE rules.
template <typename T> void svDiv(T s, const T* a, T* out, uint32_t n)
{
    const auto vs = splat<T>(s);
    elementwise<blockOf<T>(4, 2)>(out, n, [vs](auto x) { return div(vs, x); }, [s](T x) { return s / x; }, a);
}
template <typename T> void vAbs(const T* a, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x) { return absV(x); }, [](T x) { return absBits(x); }, a);
}
// The second array is both input and output: b becomes a + b. elementwise loads a block of both
// before storing, so the overlap is exact and harmless.
template <typename T> void vAdd(const T* a, T* b, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(b, n, [](auto x, auto y) { return add(x, y); }, [](T x, T y) { return x + y; }, a,
                                  static_cast<const T*>(b));
}
template <typename T> void vAdd(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x, auto y) { return add(x, y); }, [](T x, T y) { return x + y; }, a, b);
}
// The sum is rounded before the product, in both the block and the tail, which keeps an element's
// result independent of its position.
template <typename T> void vAddMul(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(
        out, n, [](auto x, auto y, auto z) { return mul(add(x, y), z); }, [](T x, T y, T z) { return (x + y) * z; }, a, b, c);
}
/** Element loops without an alignment test. */
template <typename T> void vComplexToReal(const T* z, T* re, T* im, uint32_t n)
{
    // The index is widened before doubling, so it does not wrap for n of 2^31 or more. z must hold
    // 2n values, real part first in each pair.
    for (uint32_t i = 0; i < n; ++i) { re[i] = z[2 * size_t(i)]; im[i] = z[2 * size_t(i) + 1]; }
}
template <typename T> void vComplexToReal(const QVRComplex<T>* z, T* re, T* im, uint32_t n)
{
    // Same split from an array of structs; the fields are read by name, so this form does not
    // depend on how they are laid out.
    for (uint32_t i = 0; i < n; ++i) { re[i] = z[i].real; im[i] = z[i].imag; }
}

/** The filter values p..p+L-1 as one vector: forward for stride 1 (and, for other strides,
    for any stride other than -1), reversed from just below f for stride -1, lane j = f[-(p+j)]. */
inline __m128 filterVector(const float* f, int32_t sf, uint32_t p)
{
    if (sf == -1)
    {
        // For stride -1, f points at the element used first and the filter runs downward in
        // memory. At p = 0 the load covers f[-3] to f[0], and the shuffle reverses it to f[0],
        // f[-1], f[-2], f[-3].
        const __m128 v = _mm_loadu_ps(f - static_cast<std::ptrdiff_t>(p) - 3);
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
    }
    return _mm_loadu_ps(f + p);
}
inline __m128d filterVector(const double* f, int32_t sf, uint32_t p)
{
    if (sf == -1)
    {
        // The two-lane case of the same reversal: f[-p-1] and f[-p] are loaded and then swapped.
        const __m128d v = _mm_loadu_pd(f - static_cast<std::ptrdiff_t>(p) - 1);
        return _mm_shuffle_pd(v, v, 1);
    }
    return _mm_loadu_pd(f + p);
}

// Each out[k] is the sum over p of a[k + p] times filter value p, so a must hold n + m - 1 values.
// The input and output strides are unnamed and unused: both arrays are walked one element at a
// time. Stride 1 for the filter gives a correlation, -1 a convolution.
template <typename T>
void vConv(const T* a, int32_t, const T* f, int32_t sf, T* out, int32_t, uint32_t n, uint32_t m)
{
    constexpr uint32_t G = kLanes<T>; // outputs per group, filter values per vector
    // Taps below mw are handled as whole vectors and the rest one by one. With 6 taps and 4 lanes,
    // mw is 4 and taps 4 and 5 are left over.
    const uint32_t mw = m - m % G;
    const uint32_t groupsEnd = n - n % G;
    // The index is made signed before the multiplication. In 32-bit unsigned arithmetic a stride
    // of -1 would turn into a huge positive offset.
    auto filterAt = [f, sf](uint32_t p) { return f[static_cast<std::ptrdiff_t>(p) * sf]; };
    for (uint32_t k = 0; k < groupsEnd; k += G)
    {
        // One accumulator per output of the group, so each filter vector is loaded once and used
        // for G neighbouring outputs.
        Vec<T> acc[G];
        for (uint32_t o = 0; o < G; ++o) acc[o] = zero<T>();
        for (uint32_t p = 0; p < mw; p += G)
        {
            const Vec<T> fv = filterVector(f, sf, p);
            for (uint32_t o = 0; o < G; ++o) acc[o] = add(acc[o], mul(load<false>(a + k + o + p), fv));
        }
        // The partial sums go to out before the leftover taps have read their part of a. With
        // fewer than G taps that means the whole group is written before a is read, so out must
        // not be the input array.
        for (uint32_t o = 0; o < G; ++o) out[k + o] = hsum(acc[o]);
        for (uint32_t o = 0; o < G; ++o)
            for (uint32_t p = mw; p < m; ++p) out[k + o] = out[k + o] + a[k + o + p] * filterAt(p);
    }
    // The last n % G outputs are summed strictly one tap after another. The additions come in a
    // different order than in the groups, so the last bits can differ from what a group would have
    // given.
    for (uint32_t k = groupsEnd; k < n; ++k)
    {
        T sum = T(0);
        for (uint32_t p = 0; p < m; ++p) sum = sum + a[k + p] * filterAt(p);
        out[k] = sum;
    }
}

// Magnitude from a, sign from b, taken from the bits; a zero or NaN in b passes on its sign like
// any other value.
template <typename T> void vCopySign(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(
        out, n, [](auto x, auto y) { return copySignV(x, y); }, [](T x, T y) { return copySignBits(x, y); }, a, b);
}
// Fades from b to a as g goes from 0 to 1. With a = 8, b = 4 and g = 0.25 the block computes (2 +
// 4) - 1 = 5 and the tail (2 - 1) + 4 = 5. g is not clamped, so values outside that range
// extrapolate.
template <typename T> void vCrossfade(const T* a, const T* b, const T* g, T* out, uint32_t n)
{
    // Block (a*g + b) - b*g; tail (a*g - b*g) + b: they can differ in the last bit.
    elementwise<blockOf<T>(8, 4)>(
        out, n, [](auto x, auto y, auto z) { return sub(add(mul(x, z), y), mul(y, z)); },
        [](T x, T y, T z) { return (x * z - y * z) + y; }, a, b, g);
}
template <typename T> void vDiv(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x, auto y) { return div(x, y); }, [](T x, T y) { return x / y; }, a, b);
}

template <typename T> void dotProduct(const T* a, const T* b, T* out, uint32_t n)
{
    // Two vectors of floats or four of doubles: the block is 8 elements either way. The
    // accumulator count is part of the rounding, so dotProduct2 uses the same one.
    constexpr uint32_t K = blockOf<T>(2, 4);
    out[0] = blockReduce<K, T>(
        n, aligned16({a, b}),
        [a, b](auto tag, uint32_t i) { return mul(load<decltype(tag)::value>(a + i), load<decltype(tag)::value>(b + i)); },
        [a, b](uint32_t i) { return a[i] * b[i]; }, true);
}
// Two dot products against the shared array c in one pass. Each goes through the same operations
// in the same order as a separate dotProduct call, so the results agree bit for bit while c is
// loaded just once.
template <typename T> void dotProduct2(const T* a, const T* b, const T* c, T* out1, T* out2, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, K = blockOf<T>(2, 4), B = K * L;
    const uint32_t w = n - n % B;
    Vec<T> acc1[K], acc2[K];
    for (uint32_t k = 0; k < K; ++k) acc1[k] = acc2[k] = zero<T>();
    alignedOrNot(aligned16({a, b, c}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
            for (uint32_t k = 0; k < K; ++k)
            {
                // Held in a register for both products; this saved load is the gain over two
                // separate calls.
                const Vec<T> vc = load<A>(c + i + k * L);
                acc1[k] = add(acc1[k], mul(load<A>(a + i + k * L), vc));
                acc2[k] = add(acc2[k], mul(load<A>(b + i + k * L), vc));
            }
    });
    Vec<T> s1 = acc1[0], s2 = acc2[0];
    for (uint32_t k = 1; k < K; ++k) { s1 = add(s1, acc1[k]); s2 = add(s2, acc2[k]); }
    // Separate tail sums, matching the separateTail mode that dotProduct asks of blockReduce.
    T t1 = T(0), t2 = T(0);
    for (uint32_t i = w; i < n; ++i) { t1 = t1 + a[i] * c[i]; t2 = t2 + b[i] * c[i]; }
    // Both totals are complete in locals before this first write, apart from the final additions,
    // so neither output plays a part in the loops above.
    out1[0] = hsum(s1) + t1;
    out2[0] = hsum(s2) + t2;
}

// The lower bound is applied first and the upper one last, so if lo is above hi every result is
// hi. A NaN input fails the first compare and becomes lo, and with lo = -1 and hi = 1 it leaves as
// -1.
template <typename T> void vClip(const T* a, T lo, T hi, T* out, uint32_t n)
{
    const auto vlo = splat<T>(lo), vhi = splat<T>(hi);
    elementwise<blockOf<T>(16, 8)>(
        out, n, [vlo, vhi](auto x) { return vmin(vmax(x, vlo), vhi); },
        [lo, hi](T x) { return minRule(maxRule(x, lo), hi); }, a);
}
template <typename T> void vClr(T* out, uint32_t n)
{
    // All-zero bytes are +0 in both formats. The guard matters because memset must not be given a
    // null pointer, even for a length of 0.
    if (n != 0) std::memset(out, 0, sizeof(T) * size_t(n));
}

/** vDownsample's whole groups: per output one accumulator over the taps below m rounded down to
    the lane count, its horizontal sum stored, then the remaining taps added in ascending order. */
template <typename T> void downsampleGroups(const T* x, int32_t step, const T* taps, uint32_t m, T* out, uint32_t groupsEnd)
{
    // Output i is the sum over j of x[i * step + j] times taps[j]. G outputs are computed together
    // so that one vector of taps serves all of them.
    constexpr uint32_t G = kLanes<T>;
    const uint32_t mw = m - m % G;
    for (uint32_t i = 0; i < groupsEnd; i += G)
    {
        // Each output has its own accumulator because each reads from its own place in x, step
        // elements after the previous one.
        Vec<T> acc[G];
        for (uint32_t o = 0; o < G; ++o) acc[o] = zero<T>();
        for (uint32_t j = 0; j < mw; j += G)
        {
            const Vec<T> tv = load<false>(taps + j);
            for (uint32_t o = 0; o < G; ++o)
                acc[o] = add(acc[o], mul(load<false>(x + static_cast<std::ptrdiff_t>(i + o) * step + j), tv));
        }
        // out holds just the sum of the whole tap vectors at this point; the loop below completes
        // it in place, so out must not overlap the part of x still to be read.
        for (uint32_t o = 0; o < G; ++o) out[i + o] = hsum(acc[o]);
        for (uint32_t o = 0; o < G; ++o)
        {
            // The start of this output's window, worked out in signed pointer-sized arithmetic so
            // that a large i times step does not overflow 32 bits.
            const T* xo = x + static_cast<std::ptrdiff_t>(i + o) * step;
            for (uint32_t j = mw; j < m; ++j) out[i + o] = out[i + o] + xo[j] * taps[j];
        }
    }
}
template <typename T> void downsampleTail(const T* x, int32_t step, const T* taps, uint32_t m, T* out, uint32_t from, uint32_t n)
{
    // Finishes the outputs that do not fill a group, one plain sum each. The taps are added in
    // ascending order instead of per lane, so the rounding can differ from the grouped outputs.
    for (uint32_t i = from; i < n; ++i)
    {
        const T* xi = x + static_cast<std::ptrdiff_t>(i) * step;
        T sum = T(0);
        for (uint32_t j = 0; j < m; ++j) sum = sum + xi[j] * taps[j];
        out[i] = sum;
    }
}
template <typename T> void vDownsample(const T* x, int32_t step, const T* taps, uint32_t m, T* out, uint32_t n)
{
    // With n = 10 floats, outputs 0 to 7 go through the groups and 8 and 9 through the tail. The
    // two ranges meet at groupsEnd, so each output is written by exactly one of them.
    const uint32_t groupsEnd = n - n % kLanes<T>;
    downsampleGroups(x, step, taps, m, out, groupsEnd);
    downsampleTail(x, step, taps, m, out, groupsEnd, n);
}
template <typename T>
void vDownsample2(const T* x1, const T* x2, int32_t step, const T* taps, uint32_t m, T* out1, T* out2, uint32_t n)
{
    // Per output the same operations in the same order as vDownsample, both arrays in one pass.
    constexpr uint32_t G = kLanes<T>;
    // The same split of taps as in downsampleGroups. It has to stay the same, or the two-array
    // form would no longer match two single calls.
    const uint32_t mw = m - m % G;
    const uint32_t groupsEnd = n - n % G;
    for (uint32_t i = 0; i < groupsEnd; i += G)
    {
        Vec<T> acc1[G], acc2[G];
        for (uint32_t o = 0; o < G; ++o) acc1[o] = acc2[o] = zero<T>();
        for (uint32_t j = 0; j < mw; j += G)
        {
            const Vec<T> tv = load<false>(taps + j);
            for (uint32_t o = 0; o < G; ++o)
            {
                // One offset serves both inputs, as they are read in step; so is the tap vector,
                // which is loaded once for both.
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i + o) * step + j;
                acc1[o] = add(acc1[o], mul(load<false>(x1 + at), tv));
                acc2[o] = add(acc2[o], mul(load<false>(x2 + at), tv));
            }
        }
        // Both horizontal sums are stored before the leftover taps are added directly to the
        // outputs, as in the single form.
        for (uint32_t o = 0; o < G; ++o) { out1[i + o] = hsum(acc1[o]); out2[i + o] = hsum(acc2[o]); }
        for (uint32_t o = 0; o < G; ++o)
        {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i + o) * step;
            for (uint32_t j = mw; j < m; ++j)
            {
                out1[i + o] = out1[i + o] + x1[at + j] * taps[j];
                out2[i + o] = out2[i + o] + x2[at + j] * taps[j];
            }
        }
    }
    // The leftover outputs gain nothing from being interleaved, so each array runs the shared tail
    // on its own.
    downsampleTail(x1, step, taps, m, out1, groupsEnd, n);
    downsampleTail(x2, step, taps, m, out2, groupsEnd, n);
}

/** Two channels through one cascade: the engine's section counts interleaved, anything longer
    one channel after the other (the same results either way). */
template <typename T>
void vBiquadProcess2(T* x1, T* x2, uint32_t n, const T* coeff, T* d1, T* d2, uint32_t sections)
{
    // The same early exit as the single-channel form: with no samples or no sections, both signals
    // and both states are left alone.
    if (n == 0 || sections == 0) return;
    // Interleaving is used for up to four sections. Each additional case adds an instance that has
    // to hold two complete states at once.
    switch (sections)
    {
        case 1: return biquadFixed2<1>(x1, x2, n, coeff, d1, d2, sections);
        case 2: return biquadFixed2<2>(x1, x2, n, coeff, d1, d2, sections);
        case 3: return biquadFixed2<3>(x1, x2, n, coeff, d1, d2, sections);
        case 4: return biquadFixed2<4>(x1, x2, n, coeff, d1, d2, sections);
        default: break;
    }
    // Longer cascades take the single-channel path twice. The channels share nothing but the
    // coefficients, so running them in turn changes no result.
    vBiquadProcess(x1, n, coeff, d1, sections);
    vBiquadProcess(x2, n, coeff, d2, sections);
}

/** vCorrelate2: blocks of 4 vectors of consecutive outputs per input, every output summed from
    +0 in ascending tap order as acc + x·tap (product rounded, then the sum). */
template <typename T>
void vCorrelate2(const T* x1, const T* x2, const T* taps, uint32_t m, T* out1, T* out2, uint32_t n)
{
    // Works across outputs instead of across taps: a vector holds L neighbouring outputs, and no
    // horizontal sum is needed. Four vectors at a time make 16 floats or 8 doubles per round.
    constexpr uint32_t L = kLanes<T>, U = 4;
    uint32_t i = 0;
    // The bound is written as an addition to i, so the loop runs only while a full round of
    // outputs is left. With 22 floats it runs once and leaves outputs 16 to 21 for the loops
    // below.
    for (; i + U * L <= n; i += U * L)
    {
        Vec<T> a1[U], a2[U];
        for (uint32_t u = 0; u < U; ++u) a1[u] = a2[u] = zero<T>();
        for (uint32_t j = 0; j < m; ++j)
        {
            // One tap multiplies a window of inputs that slides by one element as j grows, so lane
            // l of vector u collects x[i + u * L + l + j] times taps[j].
            const Vec<T> t = splat<T>(taps[j]);
            for (uint32_t u = 0; u < U; ++u)
            {
                a1[u] = add(a1[u], mul(load<false>(x1 + i + u * L + j), t));
                a2[u] = add(a2[u], mul(load<false>(x2 + i + u * L + j), t));
            }
        }
        // Stored once all taps are in, so nothing is written during the accumulation. With m = 0
        // the outputs are zeros.
        for (uint32_t u = 0; u < U; ++u) { store<false>(out1 + i + u * L, a1[u]); store<false>(out2 + i + u * L, a2[u]); }
    }
    // The middle stage takes one vector of outputs at a time. In the example of 22 floats it
    // covers outputs 16 to 19.
    for (; i + L <= n; i += L)
    {
        Vec<T> a1 = zero<T>(), a2 = zero<T>();
        for (uint32_t j = 0; j < m; ++j)
        {
            const Vec<T> t = splat<T>(taps[j]);
            a1 = add(a1, mul(load<false>(x1 + i + j), t));
            a2 = add(a2, mul(load<false>(x2 + i + j), t));
        }
        store<false>(out1 + i, a1);
        store<false>(out2 + i, a2);
    }
    // The last outputs, 20 and 21 in that example. As every stage adds the taps in the same order
    // from zero, the width that handled an output does not show in its value.
    for (; i < n; ++i)
    {
        T s1 = T(0), s2 = T(0);
        for (uint32_t j = 0; j < m; ++j)
        {
            s1 = s1 + x1[i + j] * taps[j];
            s2 = s2 + x2[i + j] * taps[j];
        }
        out1[i] = s1;
        out2[i] = s2;
    }
}

/** The operations vCorrelateRows is written over: 128-bit vectors, multiply then add. */
template <typename E> struct CorrelateRowsOps
{
    using T = E;
    using V = Vec<E>;
    // Lanes per vector, exposed so that code written over this type can step through arrays
    // without knowing the register width.
    static constexpr uint32_t L = kLanes<E>;
    // Unaligned moves throughout, so code written over these operations makes no demand on the
    // alignment of its arrays.
    static V vLoad(const T* p) { return sse41::load<false>(p); }
    static void vStore(T* p, V v) { sse41::store<false>(p, v); }
    static V vSet1(T x) { return splat<T>(x); }
    static V vZero() { return zero<T>(); }
    static V vAdd(V a, V b) { return add(a, b); }
    // Two separately rounded operations, not a fused one. sMadd below rounds at the same two
    // points, so vector and scalar elements agree.
    static V vMadd(V x, V t, V acc) { return add(mul(x, t), acc); }
    static T sMadd(T x, T t, T acc) { return x * t + acc; }
    static T sAdd(T a, T b) { return a + b; }
};

#include "vector/QVRCorrelateRows.inl"

template <typename T> void vFill(T* out, T v, uint32_t n)
{
    // One vector per block, and nothing is loaded, so there is no overlap to consider. The output
    // is the only array in the alignment test.
    constexpr uint32_t B = blockOf<T>(4, 2);
    const uint32_t w = n - n % B;
    const Vec<T> vv = splat<T>(v);
    alignedOrNot(aligned16({out}), [&](auto tag) {
        for (uint32_t i = 0; i < w; i += B) store<decltype(tag)::value>(out + i, vv);
    });
    for (uint32_t i = w; i < n; ++i) out[i] = v;
}
template <typename T> void vFloor(const T* a, T* out, uint32_t n)
{
    // std::floor and the rounding instruction agree on every input, -0 and infinities included, so
    // it does not matter which side of w an element falls on.
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x) { return floorV(x); }, [](T x) { return std::floor(x); }, a);
}
// The fraction keeps the sign of the input because the whole part is truncated and not floored:
// -1.25 gives -0.25. An infinity gives NaN, being infinity minus infinity.
template <typename T> void vFrac(const T* a, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(
        out, n, [](auto x) { return sub(x, truncV(x)); }, [](T x) { return x - std::trunc(x); }, a);
}

// Puts a parabola through y[k - 1], y[k] and y[k + 1] and reads it at pos. For y = 0, 1, 4, 9 and
// pos = 2.5, k is 2 and f is 0.5, and the result is (0.75 * 9 - 0.25 * 1) * 0.5 + 3 = 6.25, the
// exact square.
template <typename T> void vInterpQuad(const T* y, const T* pos, T* out, uint32_t n)
{
    // Sixteen floats or eight doubles per block. There is no upper bound on the index: the caller
    // must keep pos low enough for element k + 1 to exist in y.
    constexpr uint32_t L = kLanes<T>, B = blockOf<T>(16, 8);
    const uint32_t w = n - n % B;
    const Vec<T> one = splat<T>(T(1)), half = splat<T>(T(0.5));
    // y is part of the test although its elements are read one at a time; a misaligned y therefore
    // selects the unaligned moves for pos and out, with the same results.
    alignedOrNot(aligned16({y, pos, out}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> r[B / L];
            for (uint32_t v = 0; v < B / L; ++v)
            {
                const Vec<T> q = load<A>(pos + i + v * L);
                const Vec<T> t = vmax(truncV(q), one); // a NaN position gives 1
                // For positions below 1 the index is held at 1 and f turns negative, so y[k - 1]
                // never falls before the array. At pos = 0.25, f is -0.75 and the weights of y[0],
                // y[1] and y[2] are 0.65625, 0.4375 and -0.09375, which add up to 1.
                const Vec<T> f = sub(q, t);
                const Vec<T> f2 = mul(f, f);
                // Small transfer buffers between the vector unit and the scalar table reads. The
                // alignas is required because store<true> and load<true> fault on anything less.
                alignas(16) T tl[L], ym[L], y0[L], yp[L];
                store<true>(tl, t);
                for (uint32_t j = 0; j < L; ++j)
                {
                    // t is already a whole number, so the cast just changes its type. Signed,
                    // because k - 1 and k + 1 are formed from it.
                    const auto k = static_cast<std::ptrdiff_t>(tl[j]);
                    ym[j] = y[k - 1];
                    y0[j] = y[k];
                    yp[j] = y[k + 1];
                }
                const Vec<T> vm = load<true>(ym), v0 = load<true>(y0), vp = load<true>(yp);
                // ((f + f2)·y[k+1] + (f2 − f)·y[k−1])·0.5 + (y[k] − f2·y[k])
                r[v] = add(mul(add(mul(add(f, f2), vp), mul(sub(f2, f), vm)), half), sub(v0, mul(f2, v0)));
            }
            // All positions of the block have been read by now, so out may be the pos array. It
            // must not be y, which later blocks still read.
            for (uint32_t v = 0; v < B / L; ++v) store<A>(out + i + v * L, r[v]);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T q = pos[i];
        // The clamp follows the same operand order as the vector code: a NaN position picks index
        // 1, and the NaN then returns through f.
        const T t = maxRule(std::trunc(q), T(1));
        const auto k = static_cast<std::ptrdiff_t>(t);
        const T f = q - t;
        const T f2 = f * f;
        // The same polynomial with its terms grouped differently from the block, so the last bits
        // may differ between the two.
        out[i] = ((f2 - f) * y[k - 1] + (f + f2) * y[k + 1]) * T(0.5) + (T(1) - f2) * y[k];
    }
}

//==============================================================================
// Slots 59-116

template <typename T> void vMax(const T* a, const T* b, T* out, uint32_t n)
{
    // Not symmetric for NaN: if either input is NaN the result is b, so a NaN in a is dropped and
    // a NaN in b is kept. Equal zeros of different sign also give b.
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x, auto y) { return vmax(x, y); }, [](T x, T y) { return maxRule(x, y); }, a, b);
}
template <typename T> void vMaxMag(const T* a, const T* b, T* out, uint32_t n)
{
    // Compares the magnitudes and returns the larger one without its sign: -5 and 3 give 5. A NaN
    // in either input gives the magnitude of b.
    elementwise<blockOf<T>(4, 2)>(
        out, n, [](auto x, auto y) { return vmax(absV(x), absV(y)); },
        [](T x, T y) { return maxRule(absBits(x), absBits(y)); }, a, b);
}
// out1 gets the sum and out2 the difference. Halving on one of two passes restores the inputs: 3
// and 1 give 2 and 1 when halved, and a second pass without halving gives 3 and 1 again.
template <typename T> void vMidSide(const T* a, const T* b, T* out1, T* out2, uint32_t n, bool halve)
{
    constexpr uint32_t L = kLanes<T>, B = blockOf<T>(8, 4), K = B / L;
    const uint32_t w = n - n % B;
    const Vec<T> vh = splat<T>(T(0.5));
    alignedOrNot(aligned16({a, b, out1, out2}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> s[K], d[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> x = load<A>(a + i + k * L), y = load<A>(b + i + k * L);
                s[k] = add(x, y);
                d[k] = sub(x, y);
                if (halve) { s[k] = mul(s[k], vh); d[k] = mul(d[k], vh); }
            }
            // The sums and differences of the whole block are finished before this point, so the
            // outputs may be the input arrays.
            for (uint32_t k = 0; k < K; ++k) { store<A>(out1 + i + k * L, s[k]); store<A>(out2 + i + k * L, d[k]); }
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        // Both results are computed before either is stored, as the in-place use needs: writing
        // the sum first would spoil the difference.
        T s = a[i] + b[i], d = a[i] - b[i];
        if (halve) { s = s * T(0.5); d = d * T(0.5); }
        out1[i] = s;
        out2[i] = d;
    }
}
template <typename T> void vMul(const T* a, T* b, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(b, n, [](auto x, auto y) { return mul(y, x); }, [](T x, T y) { return y * x; }, a,
                                  static_cast<const T*>(b));
}
template <typename T> void vMul(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x, auto y) { return mul(x, y); }, [](T x, T y) { return x * y; }, a, b);
}
/** Element loops: truncating conversion with INT_MIN for NaN and out-of-range products. */
void vMul(const int32_t* a, const float* b, int32_t* out, uint32_t n)
{
    // The integer is converted to float first, which rounds magnitudes above 2^24 to the nearest
    // float. The product is then cut toward zero: 7 times 0.5 gives 3, and -7 times 0.5 gives -3.
    for (uint32_t i = 0; i < n; ++i) out[i] = _mm_cvttss_si32(_mm_set_ss(static_cast<float>(a[i]) * b[i]));
}
void vMul(const int32_t* a, const double* b, int32_t* out, uint32_t n)
{
    // A double holds every 32-bit integer exactly, so unlike the float form no precision is lost
    // before the multiplication.
    for (uint32_t i = 0; i < n; ++i) out[i] = _mm_cvttsd_si32(_mm_set_sd(static_cast<double>(a[i]) * b[i]));
}
template <typename T> void vMulAdd(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    // The product is rounded before the addition. A fused multiply-add on one side alone would
    // make block and tail disagree.
    elementwise<blockOf<T>(4, 2)>(
        out, n, [](auto x, auto y, auto z) { return add(mul(x, y), z); }, [](T x, T y, T z) { return x * y + z; }, a, b, c);
}
template <typename T> void vMulMul(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    // The products are taken left to right. Grouping them otherwise could overflow or underflow in
    // between where this order does not.
    elementwise<blockOf<T>(8, 4)>(
        out, n, [](auto x, auto y, auto z) { return mul(mul(x, y), z); }, [](T x, T y, T z) { return (x * y) * z; }, a, b, c);
}
template <typename T> void vMulMulAdd(const T* a, const T* b, const T* c, const T* d, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(
        out, n, [](auto x, auto y, auto z, auto u) { return add(mul(x, y), mul(z, u)); },
        [](T x, T y, T z, T u) { return x * y + z * u; }, a, b, c, d);
}
/** Element loops: any overlap gives the one-element-at-a-time result. */
template <typename T> void vMulMulSub(const T* a, const T* b, const T* c, const T* d, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * b[i] - c[i] * d[i];
}
template <typename T> void vMulSub(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * b[i] - c[i];
}
template <typename T> void vNeg(const T* a, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x) { return negV(x); }, [](T x) { return negBits(x); }, a);
}

/** One element of vPoly: from the constant term upward, powers by repeated multiplication. */
template <typename T> T polyOne(T x, const T* coeff, uint32_t m)
{
    // The last coefficient is the constant term and the first belongs to the highest power; m must
    // be at least 1. For coefficients 2, 3, 1 and x = 2, acc goes 1, then 1 + 2 * 3 = 7, then 7 +
    // 4 * 2 = 15.
    T acc = coeff[m - 1];
    T p = x;
    for (uint32_t k = 1; k < m; ++k)
    {
        acc = acc + p * coeff[m - 1 - k];
        // Raised after its use, so in round k p holds x to the power k.
        p = p * x;
    }
    return acc;
}
template <typename T> void vPoly(const T* x, const T* coeff, uint32_t m, T* out, uint32_t n)
{
    // m = 0 has no constant term to read and m > 64 would overflow the 64-entry table: zeros, and a scalar path.
    if (m == 0) { for (uint32_t i = 0; i < n; ++i) out[i] = T(0); return; }
    // The long form computes each element with polyOne, the same steps the vector path takes per
    // lane, so crossing the limit of 64 changes the speed and not the values.
    if (m > 64) { for (uint32_t i = 0; i < n; ++i) out[i] = polyOne(x[i], coeff, m); return; }
    // Broadcast once per call, not once per block, since every block uses the same table. Only the
    // first m entries are filled and read.
    Vec<T> c[64]; // every coefficient across the lanes, on every call
    for (uint32_t k = 0; k < m; ++k) c[k] = splat<T>(coeff[k]);
    if (m == 1)
    {
        // A constant polynomial. Leaving here also means that x is not loaded, so its contents
        // have no influence.
        vFill(out, coeff[0], n); // x is not read
        return;
    }
    elementwise<blockOf<T>(4, 2)>(
        out, n,
        [&c, m](auto v) {
            // The same recurrence as polyOne on whole vectors, highest index first. The additions
            // come in the same order, which keeps tail and block identical.
            auto acc = c[m - 1];
            auto p = v;
            for (uint32_t k = 1; k < m; ++k)
            {
                acc = add(acc, mul(p, c[m - 1 - k]));
                p = mul(p, v);
            }
            return acc;
        },
        [coeff, m](T v) { return polyOne(v, coeff, m); }, x);
}
template <typename T> void vRec(const T* a, T* out, uint32_t n)
{
    // A true division, not the approximate reciprocal instruction, so the result is correctly
    // rounded and matches the scalar 1 / x of the tail.
    const Vec<T> one = splat<T>(T(1));
    elementwise<blockOf<T>(4, 2)>(out, n, [one](auto x) { return div(one, x); }, [](T x) { return T(1) / x; }, a);
}
template <typename T> void vsDiv(const T* a, T s, T* out, uint32_t n)
{
    // Divides by s for each element instead of multiplying by 1 / s, whose own rounding would show
    // in the last bit.
    const Vec<T> vs = splat<T>(s);
    elementwise<blockOf<T>(4, 2)>(out, n, [vs](auto x) { return div(x, vs); }, [s](T x) { return x / s; }, a);
}
// Sends each element to one output and +0 to the other. With negate, -3 gives pos = 0 and neg = 3;
// without it neg = -3. Since -0 >= 0 holds, -0 goes to pos with its sign, while a NaN goes to neg.
template <typename T> void vSignSplit(const T* a, T* pos, T* neg, uint32_t n, bool negate)
{
    constexpr uint32_t L = kLanes<T>, B = blockOf<T>(16, 8), K = B / L;
    const uint32_t w = n - n % B;
    // XOR with zero changes nothing, so choosing the mask here lets one loop serve both modes
    // without a test inside it.
    const Vec<T> z = zero<T>(), flip = negate ? signMask<T>() : zero<T>();
    alignedOrNot(aligned16({a, pos, neg}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> p[K], q[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> x = load<A>(a + i + k * L);
                const Vec<T> nonNegative = cmpge(x, z); // ordered: NaN is not
                p[k] = vand(nonNegative, x);
                // Inverting the mask selects just the lanes that pos left at zero, so no element
                // appears in both outputs.
                q[k] = vandnot(nonNegative, vxor(x, flip));
            }
            for (uint32_t k = 0; k < K; ++k) { store<A>(pos + i + k * L, p[k]); store<A>(neg + i + k * L, q[k]); }
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T x = a[i];
        // x has been copied first, so either output may be the input array.
        if (x >= T(0)) { pos[i] = x; neg[i] = T(0); }
        else { pos[i] = T(0); neg[i] = negate ? negBits(x) : x; }
    }
}
// Sorts positions and leaves the values alone: for 3, 1, 2 in ascending order the indices become
// 1, 2, 0. Positions are stored as int32_t, so n must fit that type. Equal values may come out in
// either order, since std::sort is not stable.
template <typename T> void vSortIndex(const T* values, int32_t* indices, uint32_t n, bool ascending)
{
    for (uint32_t i = 0; i < n; ++i) indices[i] = static_cast<int32_t>(i);
    // Mended: a strict weak order on every input, NaN values last in either direction, so the
    // standard sort can never run off the array (a bare < is no strict weak order once NaN appears).
    if (ascending)
        std::sort(indices, indices + n, [values](int32_t i, int32_t j) {
            const T x = values[i], y = values[j];
            // A number goes before any NaN, and two NaNs compare as equivalent because the first
            // condition fails both ways. The values must not change during the sort.
            return ! std::isnan(x) && (std::isnan(y) || x < y);
        });
    else
        std::sort(indices, indices + n, [values](int32_t i, int32_t j) {
            const T x = values[i], y = values[j];
            // Just the comparison of numbers is reversed; the NaN part stays as above, so a
            // descending order does not move the NaNs to the front.
            return ! std::isnan(x) && (std::isnan(y) || x > y);
        });
}
template <typename T> void vSub(const T* a, const T* b, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x, auto y) { return sub(x, y); }, [](T x, T y) { return x - y; }, a, b);
}
template <typename T> void vsAdd(const T* a, T s, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    // Eight elements per block for both types: two vectors of floats or four of doubles.
    elementwise<blockOf<T>(8, 8)>(out, n, [vs](auto x) { return add(x, vs); }, [s](T x) { return x + s; }, a);
}
template <typename T> void vsMul(const T* a, T s, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    elementwise<blockOf<T>(16, 8)>(out, n, [vs](auto x) { return mul(x, vs); }, [s](T x) { return x * s; }, a);
}
/** The int forms: two's-complement on 32 bits, blocks of 16 ints. */
template <typename VOp, typename SOp> void intScalarOp(const int32_t* a, int32_t* out, uint32_t n, VOp vop, SOp sop)
{
    // Sixteen integers are four vectors. The layout is that of elementwise, written out again
    // because its vector types cover floating point alone.
    constexpr uint32_t B = 16;
    const uint32_t w = n - n % B;
    alignedOrNot(aligned16({a, out}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            __m128i r[4];
            for (uint32_t k = 0; k < 4; ++k)
            {
                const auto* p = reinterpret_cast<const __m128i*>(a + i + 4 * k);
                // Four results are collected before the first store, so out may be a itself.
                r[k] = vop(A ? _mm_load_si128(p) : _mm_loadu_si128(p));
            }
            for (uint32_t k = 0; k < 4; ++k)
            {
                auto* p = reinterpret_cast<__m128i*>(out + i + 4 * k);
                if constexpr (A) _mm_store_si128(p, r[k]); else _mm_storeu_si128(p, r[k]);
            }
        }
    });
    // sop must wrap as the vector instruction does, or an overflowing element would depend on its
    // position.
    for (uint32_t i = w; i < n; ++i) out[i] = sop(a[i]);
}
void vsAdd(const int32_t* a, int32_t s, int32_t* out, uint32_t n)
{
    const __m128i vs = _mm_set1_epi32(s);
    // The scalar sum goes through unsigned because signed overflow is undefined in C++, while the
    // vector addition wraps. INT_MAX plus 1 gives INT_MIN on both paths.
    intScalarOp(a, out, n, [vs](__m128i x) { return _mm_add_epi32(x, vs); },
                [s](int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(s)); });
}
void vsMul(const int32_t* a, int32_t s, int32_t* out, uint32_t n)
{
    const __m128i vs = _mm_set1_epi32(s);
    // Keeps the low 32 bits of each product. These are the same for signed and unsigned factors,
    // so the unsigned product in the tail gives the identical pattern.
    intScalarOp(a, out, n, [vs](__m128i x) { return _mm_mullo_epi32(x, vs); },
                [s](int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(s)); });
}
template <typename T> void vsMulAdd(const T* a, T s, const T* b, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    // Two vectors of floats per block but one of doubles. This changes which loop handles an
    // element, not its value, as both use the same two rounded steps.
    elementwise<blockOf<T>(8, 2)>(
        out, n, [vs](auto x, auto y) { return add(mul(x, vs), y); }, [s](T x, T y) { return x * s + y; }, a, b);
}
template <typename T> void vsMulsAdd(const T* a, T s1, T s2, T* out, uint32_t n)
{
    const Vec<T> v1 = splat<T>(s1), v2 = splat<T>(s2);
    // Scale first, then offset: with s1 = 2 and s2 = 1 an element of 3 becomes 7.
    elementwise<blockOf<T>(4, 2)>(out, n, [v1, v2](auto x) { return add(mul(x, v1), v2); }, [s1, s2](T x) { return x * s1 + s2; }, a);
}
template <typename T> void vsMulsMulAdd(const T* a, T s1, const T* b, T s2, T* out, uint32_t n)
{
    const Vec<T> v1 = splat<T>(s1), v2 = splat<T>(s2);
    // A weighted sum of two arrays. Each product is rounded by itself before the addition, in
    // block and tail alike.
    elementwise<blockOf<T>(4, 2)>(
        out, n, [v1, v2](auto x, auto y) { return add(mul(x, v1), mul(y, v2)); },
        [s1, s2](T x, T y) { return x * s1 + y * s2; }, a, b);
}
template <typename T> void vSubMul(const T* a, const T* b, const T* c, T* out, uint32_t n)
{
    // The difference is rounded before it is scaled; multiplying out to x * z - y * z would lose
    // accuracy when x and y are close.
    elementwise<blockOf<T>(8, 4)>(
        out, n, [](auto x, auto y, auto z) { return mul(sub(x, y), z); }, [](T x, T y, T z) { return (x - y) * z; }, a, b, c);
}
template <typename T> void vSubsMul(const T* a, const T* b, T s, T* out, uint32_t n)
{
    const Vec<T> vs = splat<T>(s);
    elementwise<blockOf<T>(4, 2)>(out, n, [vs](auto x, auto y) { return mul(sub(x, y), vs); }, [s](T x, T y) { return (x - y) * s; }, a, b);
}
template <typename T> void vSq(T* a, uint32_t n)
{
    // Squares in place: each block is loaded in full before it is written back.
    elementwise<blockOf<T>(4, 2)>(a, n, [](auto x) { return mul(x, x); }, [](T x) { return x * x; }, static_cast<const T*>(a));
}
template <typename T> void vSq(const T* a, T* out, uint32_t n)
{
    elementwise<blockOf<T>(4, 2)>(out, n, [](auto x) { return mul(x, x); }, [](T x) { return x * x; }, a);
}
/** Element loop on the bit patterns, ascending. */
template <typename T> void vSwap(T* a, T* b, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        // Both patterns are taken before either store. Carrying them as integers means that no
        // floating-point operation touches the values, so NaN payloads survive the exchange.
        const auto x = toBits(a[i]);
        const auto y = toBits(b[i]);
        a[i] = fromBits<T>(y);
        b[i] = fromBits<T>(x);
    }
}

//==============================================================================
// Slots 117-144

/** vTabi's tail: the cases in order; an index at m - 1 is never reached (p < last). */
template <typename T> T tabiTail(T p, T last, const T* table, uint32_t m)
{
    // Everything left of the table takes the first entry. A NaN fails this compare and the next
    // one, and so reaches the last return.
    if (p < T(0)) return table[0];
    if (p < last)
    {
        // p lies in [0, last) here, so truncation gives its floor and j + 1 is at most m - 1. For
        // the table 10, 20, 40 and p = 1.25, j is 1, f is 0.25 and the result is 0.75 * 20 + 0.25
        // * 40 = 25.
        const auto j = static_cast<uint32_t>(static_cast<int64_t>(p));
        const T f = p - static_cast<T>(j);
        return (T(1) - f) * table[j] + f * table[j + 1];
    }
    return table[m - 1]; // also a NaN position
}

/** Indices of the lower and upper table entries of each lane, the upper one held at m - 1. */
inline __m128i upperIndex(__m128i lower, uint32_t m)
{
    // For a table of 3 entries, a lower index of 1 gives 2, while 2 gives 3 and is held at 2. This
    // allows lookups exactly at the last entry.
    return _mm_min_epu32(_mm_add_epi32(lower, _mm_set1_epi32(1)), _mm_set1_epi32(static_cast<int>(m - 1)));
}
/** Gathers by lane insertion (SSE4.1 has no gather instruction). */
inline __m128 gather(const float* table, __m128i idx)
{
    // Does no range check: every index must already lie inside the table. tableLookup sees to that
    // by clamping the position first.
    return _mm_setr_ps(table[_mm_cvtsi128_si32(idx)], table[_mm_extract_epi32(idx, 1)], table[_mm_extract_epi32(idx, 2)],
                       table[_mm_extract_epi32(idx, 3)]);
}
inline __m128d gather(const double* table, __m128i idx)
{
    // Uses the lower two of the four integers, where the conversion from two doubles puts its
    // results.
    return _mm_setr_pd(table[_mm_cvtsi128_si32(idx)], table[_mm_extract_epi32(idx, 1)]);
}
// The input is already a whole number within the table, so these conversions just change the type
// and lose nothing.
inline __m128i truncToIndex(__m128 j) { return _mm_cvttps_epi32(j); }
inline __m128i truncToIndex(__m128d j) { return _mm_cvttpd_epi32(j); }

/** One vector of table positions: q clamped to [0, last] (a NaN position goes to last, the
    tail's rule, so every element follows one rule), j the SSE4.1 truncation of q, then a
    truncating conversion to the index; the two entries of each lane gathered, the upper one
    taken from the lower when the index is m - 1, so no entry past table[m - 1] is read.
    Returns q - j in f. */
template <typename T>
inline void tableLookup(Vec<T> p, Vec<T> vlast, const T* table, uint32_t m, Vec<T>& lo, Vec<T>& hi, Vec<T>& f)
{
    const Vec<T> q = vmin(vmax(zero<T>(), p), vlast); // max(0, NaN) is NaN; min(NaN, last) is last
    const Vec<T> j = truncV(q);
    // Always in [0, 1), and 0 when the position was clamped to last, so the upper entry then has
    // no weight.
    f = sub(q, j);
    const __m128i k = truncToIndex(j);
    // Order of steps: the clamp above must come before this gather, since an unclamped position
    // would turn into an index outside the table.
    lo = gather(table, k);
    hi = gather(table, upperIndex(k, m));
}

// Looks up a * scale + offset with linear interpolation and holds the end values outside the
// table. m must be at least 1: with 0, m - 1 would wrap to the largest unsigned value.
template <typename T> void vTabi(const T* a, T scale, T offset, const T* table, uint32_t m, T* out, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, B = blockOf<T>(16, 8), K = B / L;
    const uint32_t w = n - n % B;
    const T last = static_cast<T>(m - 1);
    const Vec<T> vs = splat<T>(scale), vo = splat<T>(offset), vlast = splat<T>(last);
    // The table is left out of the test because its entries are fetched one by one and need no
    // 16-byte alignment.
    alignedOrNot(aligned16({a, out}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> r[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                Vec<T> lo, hi, f;
                tableLookup<T>(add(mul(load<A>(a + i + k * L), vs), vo), vlast, table, m, lo, hi, f);
                // This form needs one multiplication where the tail's (1 - f) and f weighting
                // needs two. The two can differ in the last bit.
                r[k] = add(lo, mul(sub(hi, lo), f)); // table[j] + (table[j+1] - table[j])·f
            }
            for (uint32_t k = 0; k < K; ++k) store<A>(out + i + k * L, r[k]);
        }
    });
    for (uint32_t i = w; i < n; ++i) out[i] = tabiTail(a[i] * scale + offset, last, table, m);
}

// Like vTabi inside the table, but continues the first and last segments as straight lines outside
// it. At least two entries are needed, since the slopes read table[1] and table[m - 2].
template <typename T> void vTabiExtrp(const T* a, T scale, T offset, const T* table, uint32_t m, T* out, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>, B = blockOf<T>(16, 8), K = B / L;
    const uint32_t w = n - n % B;
    const T last = static_cast<T>(m - 1);
    // Slope per table step at each end. For the table 10, 20, 40 these are 10 and 20.
    const T sLow = table[1] - table[0];
    const T sHigh = table[m - 1] - table[m - 2];
    const Vec<T> vs = splat<T>(scale), vo = splat<T>(offset), vlast = splat<T>(last);
    const Vec<T> vLow = splat<T>(sLow), vHigh = splat<T>(sHigh), z = zero<T>();
    alignedOrNot(aligned16({a, out}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> r[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                const Vec<T> p = add(mul(load<A>(a + i + k * L), vs), vo);
                Vec<T> lo, hi, f;
                // Still clamps to the table, so outside it lo is the end entry and f is 0. The two
                // distances below then add the extrapolated part.
                tableLookup<T>(p, vlast, table, m, lo, hi, f);
                // At most one of the two distances is non-zero for an ordinary number. With the
                // table 10, 20, 40, p = -0.5 gives -0.5 * 10 + 10 = 5 and p = 3 gives 1 * 20 + 40
                // = 60. A NaN makes both NaN, so it is kept here too.
                const Vec<T> below = sub(p, vmax(p, z));     // p under the table, else 0
                const Vec<T> above = sub(p, vmin(p, vlast)); // p - last over the table, else 0
                // ((below·sLow + above·sHigh) + table[j]) + (table[j+1] − table[j])·f
                r[k] = add(add(add(mul(below, vLow), mul(above, vHigh)), lo), mul(sub(hi, lo), f));
            }
            for (uint32_t k = 0; k < K; ++k) store<A>(out + i + k * L, r[k]);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T p = a[i] * scale + offset;
        // p is negative here, so the product with the slope is taken back from the first entry. At
        // p = 0 the next branch takes over with the same value, table[0].
        if (p < T(0)) out[i] = p * sLow + table[0];
        else if (p < last) out[i] = tabiTail(p, last, table, m);
        else out[i] = (p - last) * sHigh + table[m - 1]; // NaN stays NaN
    }
}

// Raises everything below t to t. A NaN fails the compare and becomes t, so the output is free of
// NaN when t is a number. On equality the element itself is kept.
template <typename T> void vThreshold(const T* a, T t, T* out, uint32_t n)
{
    const Vec<T> vt = splat<T>(t);
    elementwise<blockOf<T>(4, 2)>(
        out, n, [vt](auto x) { return select(vt, x, cmple(vt, x)); }, [t](T x) { return t <= x ? x : t; }, a);
}
template <typename T> void vThreshSignedConst(const T* a, T t, T c, T* out, uint32_t n)
{
    // One rule for every element, the tail's: c when a >= t (ordered), else -c; so NaN gives -c.
    const T negC = negBits(c);
    // Both candidates are broadcast and the compare merely picks one, so a contributes nothing but
    // the choice. With t = 0 an input of -0 gives c, since -0 >= 0 holds.
    const Vec<T> vt = splat<T>(t), vc = splat<T>(c), vn = splat<T>(negC);
    elementwise<blockOf<T>(16, 8)>(
        out, n, [vt, vc, vn](auto x) { return select(vn, vc, cmpge(x, vt)); }, [t, c, negC](T x) { return x >= t ? c : negC; }, a);
}
template <typename T> void vSignedThreshold(const T* a, T t, T* out, uint32_t n)
{
    // max(|a|, t) by the maxps rule with a's sign bit; for t >= 0 this is the block loop's result
    // exactly, and for negative t every element follows the tail's rule (sign set, not flipped).
    const Vec<T> vt = splat<T>(t);
    // Pushes small values out to t on their own side of zero. With t = 0.5, 0.2 becomes 0.5, -0.2
    // becomes -0.5 and -3 stays -3. A NaN fails the comparison and gives t with the sign bit of
    // the NaN.
    elementwise<blockOf<T>(4, 2)>(
        out, n, [vt](auto x) { return copySignV(vmax(absV(x), vt), x); },
        [t](T x) { return copySignBits(maxRule(absBits(x), t), x); }, a);
}
// A triangle wave over x * rate, with value 0 at whole numbers and peak halfway between. With peak
// = 1 and rate = 0.25, x = 1 gives 0.5, x = 2 gives 1 and x = 4 gives 0 again.
template <typename T> void vTri(const T* a, T peak, T rate, T* out, uint32_t n)
{
    // The distance to the nearest whole number is at most 0.5, so it takes twice the peak to reach
    // the peak.
    const T twoPeak = peak + peak;
    const Vec<T> vr = splat<T>(rate), vp = splat<T>(twoPeak);
    elementwise<blockOf<T>(4, 2)>(
        out, n,
        [vr, vp](auto x) {
            const auto u = mul(x, vr);
            return mul(absV(sub(nearestV(u), u)), vp); // ties to even; the distance is the same
        },
        [rate, twoPeak](T x) {
            const T u = x * rate;
            return absBits(std::round(u) - u) * twoPeak; // ties away from zero
        },
        a);
}
template <typename T> void vTriNorm(const T* a, T* out, uint32_t n)
{
    // The same wave with period 1 and height 1, without scaling. At x = 0.25 the block has
    // floor(0.75) = 0, so d = 0.25 and the result is 0.5.
    const Vec<T> half = splat<T>(T(0.5));
    elementwise<blockOf<T>(4, 2)>(
        out, n,
        [half](auto x) {
            const auto d = sub(x, floorV(add(x, half)));
            return absV(add(d, d));
        },
        [](T x) {
            // Takes the difference the other way round than the block does; absBits removes the
            // sign. At x = 0.5 the tail has d = 0.5 and the block d = -0.5, and both give 1.
            const T d = std::round(x) - x;
            return absBits(d + d);
        },
        a);
}
template <typename T> void zvAdd(const T* ar, const T* ai, const T* br, const T* bi, T* outr, T* outi, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = n - n % L;
    alignedOrNot(aligned16({ar, ai, br, bi, outr, outi}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += L)
        {
            // Real and imaginary sums are both ready before either store, one vector at a time, so
            // the outputs may be the arrays of either operand.
            const Vec<T> r = add(load<A>(ar + i), load<A>(br + i));
            const Vec<T> m = add(load<A>(ai + i), load<A>(bi + i));
            store<A>(outr + i, r);
            store<A>(outi + i, m);
        }
    });
    // Here outr[i] is written before the imaginary parts are read. Real output over a real input
    // is therefore fine, but outr must not share an array with ai or bi.
    for (uint32_t i = w; i < n; ++i) { outr[i] = ar[i] + br[i]; outi[i] = ai[i] + bi[i]; }
}

/** Interleaved complex product of the values in one vector (2 floats or 1 double complex):
    b·(ar, ar) and swapped b·(ai, ai), then the SSE3 add-subtract. */
inline __m128 complexMul(__m128 a, __m128 b)
{
    // For a = 1 + 2i and b = 3 + 4i, t1 is (3, 4) and t2, from the swapped b times the imaginary
    // part, is (8, 6). The last step subtracts in even lanes and adds in odd ones, giving (-5,
    // 10).
    const __m128 t1 = _mm_mul_ps(b, _mm_moveldup_ps(a));
    const __m128 t2 = _mm_mul_ps(_mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1)), _mm_movehdup_ps(a));
    return _mm_addsub_ps(t1, t2);
}
inline __m128d complexMul(__m128d a, __m128d b)
{
    // The same steps for one complex double: unpacklo and unpackhi duplicate the real and the
    // imaginary part of a.
    const __m128d t1 = _mm_mul_pd(b, _mm_unpacklo_pd(a, a));
    const __m128d t2 = _mm_mul_pd(_mm_shuffle_pd(b, b, 1), _mm_unpackhi_pd(a, a));
    return _mm_addsub_pd(t1, t2);
}

template <typename T> void zvMul(const QVRComplex<T>* a, const QVRComplex<T>* b, QVRComplex<T>* out, uint32_t n)
{
    constexpr uint32_t B = blockOf<T>(4, 2);           // complex values per block
    // A complex value fills two lanes, so a vector holds 2 float values or 1 double value, and K
    // is 2 in both cases.
    constexpr uint32_t perVec = kLanes<T> / 2, K = B / perVec;
    const uint32_t w = n - n % B;
    // Views the complex arrays as plain numbers. This relies on each QVRComplex being exactly two
    // adjacent values, real part first, without padding.
    const T* pa = reinterpret_cast<const T*>(a);
    const T* pb = reinterpret_cast<const T*>(b);
    T* po = reinterpret_cast<T*>(out);
    // Tests the arrays of structs themselves; the element pointers derived from them have the same
    // addresses.
    alignedOrNot(aligned16({a, b, out}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> r[K];
            for (uint32_t k = 0; k < K; ++k)
                r[k] = complexMul(load<A>(pa + 2 * (i + k * perVec)), load<A>(pb + 2 * (i + k * perVec)));
            for (uint32_t k = 0; k < K; ++k) store<A>(po + 2 * (i + k * perVec), r[k]);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        // Copied to locals because out may be a or b: writing the real part first would otherwise
        // spoil the imaginary one.
        const T ar = a[i].real, ai = a[i].imag, br = b[i].real, bi = b[i].imag;
        // Adding the sign-flipped product is the same as subtracting it for ordinary numbers, so
        // the real part is ar * br - ai * bi as in the block.
        out[i].real = ar * br + negBits(ai * bi);
        out[i].imag = ar * bi + ai * br;
    }
}

/** Split complex product: a and b read before out is written, so out may be a's or b's arrays. */
template <typename T> void zvMulSplit(const T* ar, const T* ai, const T* br, const T* bi, T* outr, T* outi, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = n - n % L;
    alignedOrNot(aligned16({ar, ai, br, bi, outr, outi}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += L)
        {
            // All four parts are in registers before the first store. The tail does the same with
            // locals, which is what the in-place form of zvMul depends on.
            const Vec<T> xr = load<A>(ar + i), xi = load<A>(ai + i), yr = load<A>(br + i), yi = load<A>(bi + i);
            const Vec<T> r = sub(mul(xr, yr), mul(xi, yi));
            const Vec<T> m = add(mul(xr, yi), mul(xi, yr));
            store<A>(outr + i, r);
            store<A>(outi + i, m);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        const T xr = ar[i], xi = ai[i], yr = br[i], yi = bi[i];
        outr[i] = xr * yr - xi * yi;
        outi[i] = xr * yi + xi * yr;
    }
}
template <typename T> void zvMul(const QVRSplitComplex<T>* a, const QVRSplitComplex<T>* b, const QVRSplitComplex<T>* out, uint32_t n)
{
    // The const on out protects the struct that holds the two pointers, not the samples they point
    // to, which are written here.
    zvMulSplit<T>(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
// The in-place form puts the product into a and leaves b unchanged.
template <typename T> void zvMul(const QVRSplitComplex<T>* a, const QVRSplitComplex<T>* b, uint32_t n)
{
    // The alignment test of the in-place form covers a's and b's four arrays: the same set.
    zvMulSplit<T>(a->realp, a->imagp, b->realp, b->imagp, a->realp, a->imagp, n);
}

template <typename T> void zvMulAdd(const QVRComplex<T>* a, const QVRComplex<T>* b, QVRComplex<T>* c, uint32_t n)
{
    // Four float or two double complex values per block, as in zvMul, with c as an additional
    // input.
    constexpr uint32_t B = blockOf<T>(4, 2);
    constexpr uint32_t perVec = kLanes<T> / 2, K = B / perVec;
    const uint32_t w = n - n % B;
    const T* pa = reinterpret_cast<const T*>(a);
    const T* pb = reinterpret_cast<const T*>(b);
    T* pc = reinterpret_cast<T*>(c);
    alignedOrNot(aligned16({a, b, c}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> r[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                // Doubled in size_t, because there are two numbers per complex value and a 32-bit
                // product could wrap for very long arrays.
                const size_t at = 2 * size_t(i + k * perVec);
                // The complete product is formed first and c added last. The tail adds c between
                // the two partial products, so the last bits may differ.
                r[k] = add(complexMul(load<A>(pa + at), load<A>(pb + at)), load<A>(pc + at));
            }
            for (uint32_t k = 0; k < K; ++k) store<A>(pc + 2 * size_t(i + k * perVec), r[k]);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        // c is read into locals with the operands, since it is both the running sum and the
        // output.
        const T ar = a[i].real, ai = a[i].imag, br = b[i].real, bi = b[i].imag, cr = c[i].real, ci = c[i].imag;
        c[i].real = (ar * br + cr) - ai * bi;
        c[i].imag = (ar * bi + ai * br) + ci;
    }
}
template <typename T> void zvMulAdd(const T* ar, const T* ai, const T* br, const T* bi, T* cr, T* ci, uint32_t n)
{
    // Four values per block for both types, so a float block is one vector and a double block two.
    constexpr uint32_t L = kLanes<T>, B = 4, K = B / L;
    const uint32_t w = n - n % B;
    alignedOrNot(aligned16({ar, ai, br, bi, cr, ci}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += B)
        {
            Vec<T> r[K], m[K];
            for (uint32_t k = 0; k < K; ++k)
            {
                const uint32_t at = i + k * L;
                const Vec<T> xr = load<A>(ar + at), xi = load<A>(ai + at), yr = load<A>(br + at), yi = load<A>(bi + at);
                // cr = ar·br + (cr − ai·bi), ci = ar·bi + (ai·br + ci)
                r[k] = add(mul(xr, yr), sub(load<A>(cr + at), mul(xi, yi)));
                // The accumulator goes in before the larger sum is closed, unlike in the
                // interleaved form. The grouping is part of the exact result and should not be
                // rearranged.
                m[k] = add(mul(xr, yi), add(mul(xi, yr), load<A>(ci + at)));
            }
            for (uint32_t k = 0; k < K; ++k) { store<A>(cr + i + k * L, r[k]); store<A>(ci + i + k * L, m[k]); }
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        // The old accumulator values are saved along with the operands, so neither store can
        // affect the other line.
        const T xr = ar[i], xi = ai[i], yr = br[i], yi = bi[i], zr = cr[i], zi = ci[i];
        cr[i] = (xr * yr + zr) - xi * yi;
        ci[i] = (xr * yi + xi * yr) + zi;
    }
}
// Adds a * f to d and b * f to e in a single pass. The shared factor f is loaded once per vector,
// which is the gain over two calls of the split zvMulAdd.
template <typename T>
void zvMulAdd2(const T* ar, const T* ai, const T* br, const T* bi, const T* fr, const T* fi, T* dr, T* di, T* er, T* ei, uint32_t n)
{
    constexpr uint32_t L = kLanes<T>;
    const uint32_t w = n - n % L;
    alignedOrNot(aligned16({ar, ai, br, bi, fr, fi, dr, di, er, ei}), [&](auto tag) {
        constexpr bool A = decltype(tag)::value;
        for (uint32_t i = 0; i < w; i += L)
        {
            const Vec<T> xr = load<A>(ar + i), xi = load<A>(ai + i), yr = load<A>(br + i), yi = load<A>(bi + i);
            const Vec<T> gr = load<A>(fr + i), gi = load<A>(fi + i);
            // Both accumulators are loaded before the four stores below, so nothing written in
            // this round is read back within it.
            const Vec<T> vdr = load<A>(dr + i), vdi = load<A>(di + i), ver = load<A>(er + i), vei = load<A>(ei + i);
            // Each of the four sums uses the grouping of the split zvMulAdd block, so the d and e
            // results are rounded in the same way.
            const Vec<T> ndr = add(mul(xr, gr), sub(vdr, mul(xi, gi)));
            const Vec<T> ndi = add(mul(xr, gi), add(mul(xi, gr), vdi));
            const Vec<T> ner = add(mul(yr, gr), sub(ver, mul(yi, gi)));
            const Vec<T> nei = add(mul(yr, gi), add(mul(yi, gr), vei));
            store<A>(dr + i, ndr);
            store<A>(di + i, ndi);
            store<A>(er + i, ner);
            store<A>(ei + i, nei);
        }
    });
    for (uint32_t i = w; i < n; ++i)
    {
        {
            const T xr = ar[i], xi = ai[i], gr = fr[i], gi = fi[i], zr = dr[i], zi = di[i];
            di[i] = (xr * gi + xi * gr) + zi;
            dr[i] = (xr * gr + zr) - xi * gi;
        }
        {
            const T yr = br[i], yi = bi[i], gr = fr[i], gi = fi[i], zr = er[i], zi = ei[i];
            ei[i] = (yr * gi + yi * gr) + zi;
            er[i] = (yr * gr + zr) - yi * gi;
        }
    }
}
} // namespace
} // namespace sse41

//==============================================================================
// QVRSSE41 members: constants and control register here, everything else forwards to sse41::.

void QVRSSE41::vBiquadProcess(double* x, uint32_t n, const double* coeff, double* delays, uint32_t sections) const
{
    // The sse41:: prefix is essential in these members: without it the name would resolve to the
    // member itself and the call would never end.
    sse41::vBiquadProcess(x, n, coeff, delays, sections);
}

void QVRSSE41::vBiquadProcess(float* x, uint32_t n, const float* coeff, float* delays, uint32_t sections) const
{
    sse41::vBiquadProcess(x, n, coeff, delays, sections);
}

uint32_t QVRSSE41::getAlignment() const
{
    // In bytes: the width of one 128-bit register, and the boundary that aligned16 tests for.
    return 16;
}

bool QVRSSE41::getIsAligned(const float* p) const
{
    // The low four address bits must be zero, the same test as aligned16 makes for one pointer.
    // Arrays that fail it can still be processed, by the unaligned moves.
    return (reinterpret_cast<std::uintptr_t>(p) & 0xfu) == 0;
}

bool QVRSSE41::getIsAligned(const double* p) const
{
    return (reinterpret_cast<std::uintptr_t>(p) & 0xfu) == 0;
}

uint32_t QVRSSE41::getNumParallel(const float* p) const
{
    (void) p;
    // The pointer just selects the overload and is not dereferenced. The answer is the number of
    // elements per register, not the size of a kernel's block.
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
    // The sum is parked in out[0] and divided in the next line, so out must not lie inside a.
    // Calling the member, not the sse41 function, lets an override of sumSq take effect here.
    sumSq(a, out, n); // through the table of virtual operations
    out[0] = out[0] / static_cast<float>(n);
}

void QVRSSE41::meanSq(const double* a, double* out, uint32_t n) const
{
    sumSq(a, out, n); // through the table of virtual operations
    // With n = 0 the sum is 0 and this is 0 / 0, so an empty input gives NaN.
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
    // The strides for a and out are passed along but have no effect in the kernel; strideF is the
    // one that chooses the filter's direction.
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
    // Two bits of the control register: 0x8000 flushes denormal results to zero and 0x40 treats
    // denormal inputs as zero. They are the same bits that setDAZFTZ switches.
    return 0x8040;
}

int64_t QVRSSE41::getCSR() const
{
    // Reads the SSE control and status register of the calling thread. Saving this value and
    // handing it to setCSR later restores the rounding mode, exception masks and sticky flags
    // together.
    return static_cast<std::int64_t>(_mm_getcsr());
}

void QVRSSE41::setCSR(int64_t v) const
{
    // Replaces the whole register, for the calling thread alone. Setting a reserved bit faults, so
    // v should be a value from getCSR, changed at most in known bits.
    _mm_setcsr(static_cast<unsigned>(v));
}

void QVRSSE41::setDAZFTZ(bool on) const
{
    if (on)
    {
        // Read, change, write back: rounding mode and exception masks keep their settings. The
        // effect is limited to the calling thread, so each processing thread has to make its own
        // call.
        _mm_setcsr(_mm_getcsr() | 0x40u);
        _mm_setcsr(_mm_getcsr() | 0x8000u);
    }
    else
    {
        // Clears the same two bits and does not restore an earlier state. A caller that must leave
        // the mode as it found it has to save getCSR first.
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
    // x has to reach index (n - 1) * step + m - 1 for a positive step. With n = 3, step = 2 and m
    // = 4 that is index 7, so 8 values.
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
    // The conversion of a to float takes place in the kernel; for integers beyond 2^24 the
    // overload with double factors is the exact one.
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
    // indices must have room for n entries. Its previous contents are ignored, as the kernel fills
    // it with 0 to n - 1 before sorting.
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
    // The position is a * scale + offset in units of table entries, so for inputs from 0 to 1 over
    // the full table scale is m - 1 and offset is 0.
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
    // a is passed as a pointer to const, yet the arrays behind its realp and imagp receive the
    // product.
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

void QVRSSE41::vCorrelate2(const float* x1, const float* x2, const float* taps, uint32_t m, float* out1, float* out2, uint32_t n) const
{
    // Both inputs must hold n + m - 1 values, since the last output still reads m elements ahead
    // of its own position.
    sse41::vCorrelate2(x1, x2, taps, m, out1, out2, n);
}

void QVRSSE41::vCorrelate2(const double* x1, const double* x2, const double* taps, uint32_t m, double* out1, double* out2, uint32_t n) const
{
    sse41::vCorrelate2(x1, x2, taps, m, out1, out2, n);
}

void QVRSSE41::vBiquadProcess2(double* x1, double* x2, uint32_t n, const double* coeff, double* delays1, double* delays2, uint32_t sections) const
{
    sse41::vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections);
}

void QVRSSE41::vBiquadProcess2(float* x1, float* x2, uint32_t n, const float* coeff, float* delays1, float* delays2, uint32_t sections) const
{
    // The two channels share coeff but need separate delay arrays, and these must be passed again
    // unchanged for the next block to follow on smoothly.
    sse41::vBiquadProcess2(x1, x2, n, coeff, delays1, delays2, sections);
}

void QVRSSE41::vCorrelateRows(const float* x, uint32_t stride, const float* taps, uint32_t m, uint32_t flags, float* out, uint32_t n) const
{
    // The algorithm is a template over the operations type, so this member just supplies the
    // 128-bit float operations. stride and flags are handed on without being looked at here.
    sse41::correlateRows<sse41::CorrelateRowsOps<float>>(x, stride, taps, m, flags, out, n);
}

void QVRSSE41::vCorrelateRows(const double* x, uint32_t stride, const double* taps, uint32_t m, uint32_t flags, double* out, uint32_t n) const
{
    sse41::correlateRows<sse41::CorrelateRowsOps<double>>(x, stride, taps, m, flags, out, n);
}
