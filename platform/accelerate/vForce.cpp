// vForce stand-in: each function applies the standard library's correctly rounded or near-correctly
// rounded function element by element (glibc's are within one ulp), in ascending order so that an
// output may be the input array. exp and log in double use glibc's vector versions on AVX2
// processors (vForceWide.cpp), within two ulp like the rest.

#include <cmath>

#include "platform/accelerate/StridedLoops.h"
#include "platform/accelerate/vForce.h"
#include "platform/accelerate/vForceWide.h"

using qvr::accelerate::roundHalfToEven;

namespace
{
template <typename T, typename Op>
void applyUnary(T* y, const T* x, const int* n, Op op) noexcept
{
    for (int i = 0; i < *n; ++i)
        y[i] = op(x[i]);
}

template <typename T, typename Op>
void applyBinary(T* z, const T* y, const T* x, const int* n, Op op) noexcept
{
    for (int i = 0; i < *n; ++i)
        z[i] = op(y[i], x[i]);
}

template <typename T>
void sineAndCosine(T* z, T* y, const T* x, const int* n) noexcept
{
    for (int i = 0; i < *n; ++i)
    {
        const T angle = x[i]; // read first: either output may be the input
        z[i] = std::sin(angle);
        y[i] = std::cos(angle);
    }
}
/** exp and log in double run four lanes at a time where the processor has AVX2 and FMA: the engine
    turns every gain from dB to linear and every peak to dB with them. */
const bool hasWideLanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
} // namespace

void vvsinf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return std::sin(v); }); }
void vvsin(double* y, const double* x, const int* n) noexcept { applyUnary(y, x, n, [](double v) { return std::sin(v); }); }

void vvcosf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return std::cos(v); }); }
void vvcos(double* y, const double* x, const int* n) noexcept { applyUnary(y, x, n, [](double v) { return std::cos(v); }); }

void vvsincosf(float* z, float* y, const float* x, const int* n) noexcept { sineAndCosine(z, y, x, n); }
void vvsincos(double* z, double* y, const double* x, const int* n) noexcept { sineAndCosine(z, y, x, n); }

void vvexpf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return std::exp(v); }); }
void vvexp(double* y, const double* x, const int* n) noexcept
{
    if (hasWideLanes && *n >= 4)
        qvr::accelerate::wideExp(y, x, *n);
    else
        applyUnary(y, x, n, [](double v) { return std::exp(v); });
}

void vvlogf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return std::log(v); }); }
void vvlog(double* y, const double* x, const int* n) noexcept
{
    if (hasWideLanes && *n >= 4)
        qvr::accelerate::wideLog(y, x, *n);
    else
        applyUnary(y, x, n, [](double v) { return std::log(v); });
}

void vvatanf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return std::atan(v); }); }
void vvatan(double* y, const double* x, const int* n) noexcept { applyUnary(y, x, n, [](double v) { return std::atan(v); }); }

void vvatan2f(float* z, const float* y, const float* x, const int* n) noexcept
{
    applyBinary(z, y, x, n, [](float ordinate, float abscissa) { return std::atan2(ordinate, abscissa); });
}
void vvatan2(double* z, const double* y, const double* x, const int* n) noexcept
{
    applyBinary(z, y, x, n, [](double ordinate, double abscissa) { return std::atan2(ordinate, abscissa); });
}

void vvpowf(float* z, const float* y, const float* x, const int* n) noexcept
{
    applyBinary(z, y, x, n, [](float exponent, float base) { return std::pow(base, exponent); });
}
void vvpow(double* z, const double* y, const double* x, const int* n) noexcept
{
    applyBinary(z, y, x, n, [](double exponent, double base) { return std::pow(base, exponent); });
}

void vvsqrtf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return std::sqrt(v); }); }
void vvsqrt(double* y, const double* x, const int* n) noexcept { applyUnary(y, x, n, [](double v) { return std::sqrt(v); }); }

// Two correctly rounded steps: within one ulp of 1/sqrt(x).
void vvrsqrtf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return 1.0f / std::sqrt(v); }); }
void vvrsqrt(double* y, const double* x, const int* n) noexcept { applyUnary(y, x, n, [](double v) { return 1.0 / std::sqrt(v); }); }

void vvfloorf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return std::floor(v); }); }
void vvfloor(double* y, const double* x, const int* n) noexcept { applyUnary(y, x, n, [](double v) { return std::floor(v); }); }

void vvnintf(float* y, const float* x, const int* n) noexcept { applyUnary(y, x, n, [](float v) { return roundHalfToEven(v); }); }
void vvnint(double* y, const double* x, const int* n) noexcept { applyUnary(y, x, n, [](double v) { return roundHalfToEven(v); }); }

void vvcopysignf(float* z, const float* y, const float* x, const int* n) noexcept
{
    applyBinary(z, y, x, n, [](float magnitude, float sign) { return std::copysign(magnitude, sign); });
}
void vvcopysign(double* z, const double* y, const double* x, const int* n) noexcept
{
    applyBinary(z, y, x, n, [](double magnitude, double sign) { return std::copysign(magnitude, sign); });
}
