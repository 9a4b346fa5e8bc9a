// Correlation, sliding and running sums, gathers, reversal and table interpolation of the vDSP
// stand-in.

#include <algorithm>
#include <cmath>

#include "platform/accelerate/vDSP.h"

namespace
{
// Element n of a strided vector. The index is made signed before it is multiplied, so a negative
// stride counts back from A: with stride -2, n = 3 is A[-6].
template <typename T>
T& at(T* A, vDSP_Stride stride, vDSP_Length n) noexcept
{
    return A[static_cast<vDSP_Stride>(n) * stride];
}

template <typename T>
const T& at(const T* A, vDSP_Stride stride, vDSP_Length n) noexcept
{
    return A[static_cast<vDSP_Stride>(n) * stride];
}

// Computes C[n] as the sum of A[n + p] * F[p] over P taps, so A must hold N + P - 1 elements at
// its stride. For A = {1, 2, 3}, F = {10, 1} and N = 2 the results are 12 and 23.
template <typename T>
void correlate(const T* A, vDSP_Stride IA, const T* F, vDSP_Stride IF, T* C, vDSP_Stride IC, vDSP_Length N,
               vDSP_Length P) noexcept
{
    // P must be positive here because F[0] is read unconditionally; with no taps the general loop
    // writes zeros. IF may be anything, since taps are fetched one at a time outside the inner
    // loops.
    if (IA == 1 && IC == 1 && P > 0)
    {
        // Tap-outer order over blocks of outputs: the inner loop runs over consecutive outputs and
        // vectorises, while every output still sums its products in tap order from the first.
        constexpr vDSP_Length block = 256;
        for (vDSP_Length start = 0; start < N; start += block)
        {
            // The last block may be short: N = 600 runs as 256, 256 and 88 outputs.
            const vDSP_Length count = std::min(block, N - start);
            T* out = C + start;
            const T* in = A + start;
            const T f0 = F[0];
            // The first tap assigns instead of adding, so C needs no clearing. Later taps still
            // read A after this write, so A and C must not overlap on this path.
            for (vDSP_Length n = 0; n < count; ++n)
                out[n] = in[n] * f0;
            for (vDSP_Length p = 1; p < P; ++p)
            {
                const T f = at(F, IF, p);
                const T* shifted = in + p;
                for (vDSP_Length n = 0; n < count; ++n)
                    out[n] += shifted[n] * f;
            }
        }
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n)
    {
        T sum = 0;
        for (vDSP_Length p = 0; p < P; ++p)
            sum += at(A, IA, n + p) * at(F, IF, p);
        at(C, IC, n) = sum;
    }
}

template <typename T>
void slidingSum(const T* A, vDSP_Stride IA, T* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept
{
    // The first window is written outside the loop, so an empty output has to leave before it.
    if (N == 0)
        return;
    T sum = 0;
    for (vDSP_Length p = 0; p < P; ++p)
        sum += at(A, IA, p);
    at(C, IC, 0) = sum;
    for (vDSP_Length n = 1; n < N; ++n)
    {
        // Moves the window by one: the entering element is added and the leaving one subtracted,
        // so the cost per output does not depend on P. For A = {1, 2, 3, 4} and P = 2 the sums are
        // 3, 5, 7. A[n - 1] is read after C[n - 1] was written, so this cannot run in place.
        sum += at(A, IA, n + P - 1) - at(A, IA, n - 1);
        at(C, IC, n) = sum;
    }
}

// The first output is 0 and A[0] never contributes. For A = {5, 1, 2} and a scale of 2 the results
// are 0, 2, 6. The scale is copied before any write, so S may point into C.
template <typename T>
void runningSum(const T* A, vDSP_Stride IA, const T* S, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    const T scale = *S;
    T sum = 0;
    for (vDSP_Length n = 0; n < N; ++n)
    {
        if (n > 0)
            sum += scale * at(A, IA, n); // read before the write below: A may be C
        at(C, IC, n) = sum;
    }
}

template <typename T>
void gather(const T* A, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    for (vDSP_Length n = 0; n < N; ++n)
    {
        const T position = at(B, IB, n);
        // Positions are truncated, so 2.9 reads A[2]; negative ones and NaN fail the comparison
        // and read A[0]. The table length is not passed in, so positions must stay below it.
        const auto index = position > T(0) ? static_cast<vDSP_Length>(position) : vDSP_Length(0);
        at(C, IC, n) = A[index];
    }
}

template <typename T>
void reverse(T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // `back` is one past the element to swap, which keeps the unsigned arithmetic from wrapping
    // when N is 0. With N = 5, elements 0 and 4, then 1 and 3, are swapped and the middle one
    // stays.
    for (vDSP_Length front = 0, back = N; front + 1 < back; ++front, --back)
        std::swap(at(C, IC, front), at(C, IC, back - 1));
}

/** trunc(position) kept in [low, high]; NaN gives low. */
template <typename T>
vDSP_Length clampedIndex(T position, vDSP_Length low, vDSP_Length high) noexcept
{
    // Written as a negation so that NaN, which fails every ordered comparison, also takes this
    // exit. Both limits are tested before the cast, which is undefined for values outside the
    // integer's range.
    if (!(position > static_cast<T>(low)))
        return low;
    if (position >= static_cast<T>(high))
        return high;
    return static_cast<vDSP_Length>(position);
}

template <typename T>
void linearInterpolate(const T* A, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N,
                       vDSP_Length M) noexcept
{
    for (vDSP_Length n = 0; n < N; ++n)
    {
        // A segment needs two entries. A single entry acts as a constant, and an empty table gives
        // zeros without reading A.
        if (M < 2)
        {
            at(C, IC, n) = M == 1 ? A[0] : T(0);
            continue;
        }
        const T position = at(B, IB, n);
        // Stopping at M - 2 keeps A[k + 1] inside the table. Only k is limited, not f, so
        // positions outside the table extend the end segment: for A = {0, 10, 30}, position 2.5
        // gives k = 1, f = 1.5 and the value 40.
        const vDSP_Length k = clampedIndex(position, 0, M - 2);
        const T f = position - static_cast<T>(k);
        at(C, IC, n) = A[k] + f * (A[k + 1] - A[k]);
    }
}

template <typename T>
void quadraticInterpolate(const T* A, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N,
                          vDSP_Length M) noexcept
{
    if (M < 3)
    {
        linearInterpolate(A, B, IB, C, IC, N, M);
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n)
    {
        // The parabola through the entries k - 1, k and k + 1, in Lagrange form about k.
        const T position = at(B, IB, n);
        // k keeps a neighbour on both sides, so f can be negative near the start. For A = {0, 1,
        // 4}, position 0.5 gives k = 1, f = -0.5 and the value 0.25, exactly the square.
        const vDSP_Length k = clampedIndex(position, 1, M - 2);
        const T f = position - static_cast<T>(k);
        const T below = A[k - 1];
        const T centre = A[k];
        const T above = A[k + 1];
        at(C, IC, n) = centre + T(0.5) * f * ((above - below) + f * (above - T(2) * centre + below));
    }
}

template <typename T>
void tableLookup(const T* A, vDSP_Stride IA, const T* S1, const T* S2, const T* table, vDSP_Length M, T* D,
                 vDSP_Stride ID, vDSP_Length N) noexcept
{
    const T scale = *S1;
    const T offset = *S2;
    for (vDSP_Length n = 0; n < N; ++n)
    {
        if (M == 0)
        {
            at(D, ID, n) = T(0);
            continue;
        }
        const T position = at(A, IA, n) * scale + offset;
        // Unlike the two interpolators above, this one holds the end values outside the table.
        // With M = 1, `last` is 0 and every position ends at the single entry.
        const T last = static_cast<T>(M - 1);
        T value;
        if (position <= T(0))
            value = table[0];
        else if (!(position < last)) // NaN included
            value = table[M - 1];
        else
        {
            // The position lies strictly between 0 and `last` here, so table[j + 1] exists. With
            // scale 2 and offset 1, an input of 0.25 lands at 1.5, halfway between entries 1 and
            // 2.
            const auto j = static_cast<vDSP_Length>(position);
            const T f = position - static_cast<T>(j);
            value = table[j] + (table[j + 1] - table[j]) * f;
        }
        at(D, ID, n) = value;
    }
}
} // namespace

void vDSP_conv(const float* A, vDSP_Stride IA, const float* F, vDSP_Stride IF, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept
{
    // The taps are applied in the order F and IF give them. For a true convolution the caller
    // points F at the last tap and passes IF = -1.
    correlate(A, IA, F, IF, C, IC, N, P);
}
void vDSP_convD(const double* A, vDSP_Stride IA, const double* F, vDSP_Stride IF, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept
{
    correlate(A, IA, F, IF, C, IC, N, P);
}

void vDSP_vswsum(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept
{
    slidingSum(A, IA, C, IC, N, P);
}
void vDSP_vswsumD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept
{
    slidingSum(A, IA, C, IC, N, P);
}

void vDSP_vrsum(const float* A, vDSP_Stride IA, const float* S, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    runningSum(A, IA, S, C, IC, N);
}
void vDSP_vrsumD(const double* A, vDSP_Stride IA, const double* S, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    runningSum(A, IA, S, C, IC, N);
}

void vDSP_vindex(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    gather(A, B, IB, C, IC, N);
}
void vDSP_vindexD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    gather(A, B, IB, C, IC, N);
}

void vDSP_vrvrs(float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    reverse(C, IC, N);
}
void vDSP_vrvrsD(double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    reverse(C, IC, N);
}

void vDSP_vlint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length M) noexcept
{
    linearInterpolate(A, B, IB, C, IC, N, M);
}
void vDSP_vlintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length M) noexcept
{
    linearInterpolate(A, B, IB, C, IC, N, M);
}

void vDSP_vqint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length M) noexcept
{
    quadraticInterpolate(A, B, IB, C, IC, N, M);
}
void vDSP_vqintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length M) noexcept
{
    quadraticInterpolate(A, B, IB, C, IC, N, M);
}

void vDSP_vtabi(const float* A, vDSP_Stride IA, const float* S1, const float* S2, const float* C, vDSP_Length M, float* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    // C is the lookup table here and D receives the output, unlike the other routines of this
    // group, which write to C.
    tableLookup(A, IA, S1, S2, C, M, D, ID, N);
}
