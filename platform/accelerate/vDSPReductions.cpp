// Reductions of the vDSP stand-in: extremes with and without their index, sums, means and rms.
// Sums accumulate in the element type in ascending order, as one scalar accumulator would.

#include <cmath>
#include <limits>

#include "platform/accelerate/vDSP.h"

namespace
{
// A is the element taken first, not the lowest address, so with a negative stride the vector
// extends downwards from A.
template <typename T>
T elementAt(const T* A, vDSP_Stride IA, vDSP_Length n) noexcept
{
    // The cast comes before the multiplication because vDSP_Length is unsigned and would turn a
    // negative stride into a huge positive product. With n = 3 and IA = -2 this reads A[-6].
    return A[static_cast<vDSP_Stride>(n) * IA];
}

/** The first element that wins `better` against all others, and its offset n * IA. An empty
    vector gives `empty` at offset 0. */
template <typename T, typename Key, typename Better>
void extremeWithIndex(const T* A, vDSP_Stride IA, T* C, vDSP_Length* I, vDSP_Length N, T empty, Key key,
                      Better better) noexcept
{
    T best = empty;
    vDSP_Length bestAt = 0;
    if (N > 0)
    {
        // Starting from the first element keeps `empty` out of the comparison for a non-empty
        // vector. A NaN here stays the result, since no comparison with it is true; a later NaN is
        // passed over for the same reason.
        best = key(A[0]);
        for (vDSP_Length n = 1; n < N; ++n)
        {
            const T value = key(elementAt(A, IA, n));
            // `better` has to be strict for ties to keep the earlier element: 1, 3, 3 ends with
            // bestAt = 1.
            if (better(value, best))
            {
                best = value;
                bestAt = n;
            }
        }
    }
    *C = best;
    // The multiplication is signed, as in elementAt. For bestAt = 2 and IA = 3 the offset is 6,
    // which indexes A directly; a negative offset wraps in the unsigned type and comes back when
    // cast to vDSP_Stride.
    if (I != nullptr)
        *I = static_cast<vDSP_Length>(static_cast<vDSP_Stride>(bestAt) * IA);
}

template <typename T>
T identity(T x) noexcept
{
    return x;
}

template <typename T>
T magnitude(T x) noexcept
{
    return std::fabs(x);
}

template <typename T>
bool greater(T a, T b) noexcept
{
    return a > b;
}

template <typename T>
bool less(T a, T b) noexcept
{
    return a < b;
}

template <typename T>
T sumOf(const T* A, vDSP_Stride IA, vDSP_Length N) noexcept
{
    T sum = 0;
    // Floating-point addition is not associative, so splitting or reordering this loop can change
    // the last bits of the result.
    for (vDSP_Length n = 0; n < N; ++n)
        sum += elementAt(A, IA, n);
    return sum;
}

template <typename T>
T sumOfSquares(const T* A, vDSP_Stride IA, vDSP_Length N) noexcept
{
    T sum = 0;
    for (vDSP_Length n = 0; n < N; ++n)
    {
        const T x = elementAt(A, IA, n);
        // The square is formed in T: a float beyond about 1.8e19 in magnitude overflows to
        // infinity, and the rms with it.
        sum += x * x;
    }
    return sum;
}

// The argument only selects the type. `empty` must have exactly the element type, because T is
// deduced from it as well as from A.
constexpr auto inf = [](auto t) { return std::numeric_limits<decltype(t)>::infinity(); };
} // namespace

void vDSP_maxv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept
{
    // Negative infinity is neutral for a maximum, so the result of an empty block can be merged
    // with others without effect.
    extremeWithIndex(A, IA, C, nullptr, N, -inf(0.0f), identity<float>, greater<float>);
}
void vDSP_maxvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, nullptr, N, -inf(0.0), identity<double>, greater<double>);
}
void vDSP_minv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, nullptr, N, inf(0.0f), identity<float>, less<float>);
}
void vDSP_minvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, nullptr, N, inf(0.0), identity<double>, less<double>);
}
void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept
{
    // No magnitude is below 0, which makes 0 the neutral value here. The result carries no sign:
    // -5, 3 gives 5.
    extremeWithIndex(A, IA, C, nullptr, N, 0.0f, magnitude<float>, greater<float>);
}
void vDSP_maxmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, nullptr, N, 0.0, magnitude<double>, greater<double>);
}
void vDSP_maxvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, I, N, -inf(0.0f), identity<float>, greater<float>);
}
void vDSP_maxviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, I, N, -inf(0.0), identity<double>, greater<double>);
}
void vDSP_maxmgvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N) noexcept
{
    // C receives the magnitude while the offset leads to the signed element: 1, -4, 4 at stride 1
    // gives 4 and offset 1, where A holds -4.
    extremeWithIndex(A, IA, C, I, N, 0.0f, magnitude<float>, greater<float>);
}
void vDSP_maxmgviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, I, N, 0.0, magnitude<double>, greater<double>);
}
void vDSP_minvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, I, N, inf(0.0f), identity<float>, less<float>);
}
void vDSP_minviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N) noexcept
{
    extremeWithIndex(A, IA, C, I, N, inf(0.0), identity<double>, less<double>);
}

// The sum is written only after the last read, so C may point into A. An empty vector gives 0.
void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept
{
    *C = sumOf(A, IA, N);
}
void vDSP_sveD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept
{
    *C = sumOf(A, IA, N);
}

// Empty vectors give 0 rather than 0/0: a meter fed an empty block must not turn NaN.
void vDSP_meanv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept
{
    *C = N == 0 ? 0.0f : sumOf(A, IA, N) / static_cast<float>(N);
}
void vDSP_meanvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept
{
    *C = N == 0 ? 0.0 : sumOf(A, IA, N) / static_cast<double>(N);
}
// For 3, 4 the squares sum to 25, the mean square is 12.5 and the result about 3.54.
void vDSP_rmsqv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept
{
    *C = N == 0 ? 0.0f : std::sqrt(sumOfSquares(A, IA, N) / static_cast<float>(N));
}
void vDSP_rmsqvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept
{
    *C = N == 0 ? 0.0 : std::sqrt(sumOfSquares(A, IA, N) / static_cast<double>(N));
}
