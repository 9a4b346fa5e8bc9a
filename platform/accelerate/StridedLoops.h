#pragma once
// Internal to the vDSP stand-in: the element loops that every strided routine shares. Each loop
// has a unit-stride path the compiler can vectorise and a general path for any signed stride.
// The operation is applied to one element at a time in ascending order, so in-place calls
// (output equal to an input) behave as element-wise ones.

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/accelerate/vDSPTypes.h"

namespace qvr::accelerate
{
/** C[n * IC] = op(A[n * IA]) for n < N. */
template <typename In, typename Out, typename Op>
inline void mapUnary(const In* A, vDSP_Stride IA, Out* C, vDSP_Stride IC, vDSP_Length N, Op op) noexcept
{
    if (IA == 1 && IC == 1)
    {
        for (vDSP_Length n = 0; n < N; ++n)
            C[n] = op(A[n]);
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n)
        C[static_cast<vDSP_Stride>(n) * IC] = op(A[static_cast<vDSP_Stride>(n) * IA]);
}

/** C[n * IC] = op(A[n * IA], B[n * IB]) for n < N. */
template <typename T, typename Op>
inline void mapBinary(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N, Op op) noexcept
{
    if (IA == 1 && IB == 1 && IC == 1)
    {
        for (vDSP_Length n = 0; n < N; ++n)
            C[n] = op(A[n], B[n]);
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n)
    {
        const auto i = static_cast<vDSP_Stride>(n);
        C[i * IC] = op(A[i * IA], B[i * IB]);
    }
}

/** D[n * ID] = op(A[n * IA], B[n * IB], C[n * IC]) for n < N. */
template <typename T, typename Op>
inline void mapTernary(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, const T* C, vDSP_Stride IC, T* D,
                       vDSP_Stride ID, vDSP_Length N, Op op) noexcept
{
    if (IA == 1 && IB == 1 && IC == 1 && ID == 1)
    {
        for (vDSP_Length n = 0; n < N; ++n)
            D[n] = op(A[n], B[n], C[n]);
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n)
    {
        const auto i = static_cast<vDSP_Stride>(n);
        D[i * ID] = op(A[i * IA], B[i * IB], C[i * IC]);
    }
}

/** Rounds to the nearest integer with halves to even, independent of the thread's rounding mode
    (std::nearbyint would follow a mode some caller may have changed). */
template <typename T>
inline T roundHalfToEven(T x) noexcept
{
    const T r = std::round(x); // halves away from zero
    if (std::fabs(r - x) == T(0.5))
        return T(2) * std::round(x * T(0.5)); // the even neighbour; x / 2 is exact here
    return r;
}

/** x converted to the integer type I, saturating at its range; NaN gives 0. x must already be
    integral (truncated or rounded). */
template <typename I, typename T>
inline I saturatingCast(T x) noexcept
{
    static_assert(std::is_integral_v<I> && std::is_floating_point_v<T>);
    constexpr T lowest = static_cast<T>(std::numeric_limits<I>::min());  // a power of two: exact
    constexpr T highestPlusOne = -lowest;
    if (!(x == x))
        return 0;
    if (x < lowest)
        return std::numeric_limits<I>::min();
    if (x >= highestPlusOne)
        return std::numeric_limits<I>::max();
    return static_cast<I>(x);
}
} // namespace qvr::accelerate
