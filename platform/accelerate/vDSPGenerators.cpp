// Fills, ramps and the Hann window of the vDSP stand-in.

#include <cmath>
#include <numbers>

#include "platform/accelerate/vDSP.h"

namespace
{
template <typename T>
void clear(T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    for (vDSP_Length n = 0; n < N; ++n)
        C[static_cast<vDSP_Stride>(n) * IC] = T(0);
}

template <typename T>
void ramp(const T* A, const T* B, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Each element from the start value rather than by accumulating the step, so a long ramp does
    // not drift.
    // The first element is the start itself, also when the step is infinite or NaN.
    const T start = *A;
    const T step = *B;
    if (N > 0)
        C[0] = start;
    for (vDSP_Length n = 1; n < N; ++n)
        C[static_cast<vDSP_Stride>(n) * IC] = start + static_cast<T>(n) * step;
}

template <typename T>
void hannWindow(T* C, vDSP_Length N) noexcept
{
    // Evaluated in double and rounded once, so the float window is as exact as the double one.
    const double radiansPerPoint = 2.0 * std::numbers::pi / static_cast<double>(N);
    for (vDSP_Length n = 0; n < N; ++n)
        C[n] = static_cast<T>(0.5 * (1.0 - std::cos(radiansPerPoint * static_cast<double>(n))));
}
} // namespace

void vDSP_vclr(float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    clear(C, IC, N);
}
void vDSP_vclrD(double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    clear(C, IC, N);
}

void vDSP_vfilli(const int* A, int* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    const int value = *A;
    for (vDSP_Length n = 0; n < N; ++n)
        C[static_cast<vDSP_Stride>(n) * IC] = value;
}

void vDSP_vramp(const float* A, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    ramp(A, B, C, IC, N);
}
void vDSP_vrampD(const double* A, const double* B, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    ramp(A, B, C, IC, N);
}

void vDSP_hann_window(float* C, vDSP_Length N, int) noexcept
{
    hannWindow(C, N);
}
void vDSP_hann_windowD(double* C, vDSP_Length N, int) noexcept
{
    hannWindow(C, N);
}
