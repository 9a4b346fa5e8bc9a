// Conversions of the vDSP stand-in between integers, float and double. Conversions to integers
// saturate and map NaN to 0, so no out-of-range value reaches an undefined float-to-int cast.

#include <cmath>

#include "platform/accelerate/StridedLoops.h"
#include "platform/accelerate/vDSP.h"

using qvr::accelerate::mapUnary;
using qvr::accelerate::roundHalfToEven;
using qvr::accelerate::saturatingCast;

namespace
{
template <typename I, typename T>
void truncateToInteger(const T* A, vDSP_Stride IA, I* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapUnary(A, IA, C, IC, N, [](T a) { return saturatingCast<I>(std::trunc(a)); });
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding comes before saturation
// because it can itself leave the range: 32767.5 rounds to 32768, which a short then holds as
// 32767.
template <typename I, typename T>
void roundToInteger(const T* A, vDSP_Stride IA, I* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapUnary(A, IA, C, IC, N, [](T a) { return saturatingCast<I>(roundHalfToEven(a)); });
}
} // namespace

void vDSP_vflt32(const int* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // A float has 24 significant bits, so integers above 2^24 in magnitude may be rounded:
    // 16777217 becomes 16777216.
    mapUnary(A, IA, C, IC, N, [](int a) { return static_cast<float>(a); });
}
void vDSP_vflt32D(const int* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Exact for every 32-bit int, since a double has 53 significant bits.
    mapUnary(A, IA, C, IC, N, [](int a) { return static_cast<double>(a); });
}

void vDSP_vfix32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    truncateToInteger(A, IA, C, IC, N);
}
void vDSP_vfix32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    truncateToInteger(A, IA, C, IC, N);
}
void vDSP_vfixr32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    roundToInteger(A, IA, C, IC, N);
}
void vDSP_vfixr32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    roundToInteger(A, IA, C, IC, N);
}

void vDSP_vfix16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    truncateToInteger(A, IA, C, IC, N);
}
void vDSP_vfix16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    truncateToInteger(A, IA, C, IC, N);
}
void vDSP_vfixr16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    roundToInteger(A, IA, C, IC, N);
}
void vDSP_vfixr16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    roundToInteger(A, IA, C, IC, N);
}

void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // A plain narrowing cast, without the integer conversions' special cases: extra precision is
    // rounded away and NaN stays NaN.
    mapUnary(A, IA, C, IC, N, [](double a) { return static_cast<float>(a); });
}
void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Widening is exact, so passing the result through vDSP_vdpsp restores the same float values.
    mapUnary(A, IA, C, IC, N, [](float a) { return static_cast<double>(a); });
}
