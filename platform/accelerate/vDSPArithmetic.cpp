// Element-wise arithmetic, clips, thresholds and extremes of the vDSP stand-in. Each product and
// sum is rounded when formed, in the order of the formula (the target is built without
// floating-point contraction), so results match a scalar evaluation of the definition.

#include <cmath>

#include "platform/accelerate/StridedLoops.h"
#include "platform/accelerate/vDSP.h"

using qvr::accelerate::mapBinary;
using qvr::accelerate::mapTernary;
using qvr::accelerate::mapUnary;

namespace
{
// Serves the float and double entry points, with T deduced from the pointers. The int version does
// not come through here, because signed addition would be undefined on overflow.
template <typename T>
void add(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapBinary(A, IA, B, IB, C, IC, N, [](T a, T b) { return a + b; });
}

// The parameters keep the divisor-first order of the public call, and mapBinary is then given A
// first, so the lambda's a is the dividend. With B[0] = 2 and A[0] = 6 the result is 3. A zero
// divisor follows IEEE rules: infinity, or NaN for 0 / 0.
template <typename T>
void divide(const T* B, vDSP_Stride IB, const T* A, vDSP_Stride IA, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapBinary(A, IA, B, IB, C, IC, N, [](T a, T b) { return a / b; });
}

template <typename T>
void scalarDivide(const T* A, vDSP_Stride IA, const T* B, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Reading the scalar once keeps the divisor fixed even if B points into the output. With A =
    // {2, 4} divided in place by its own first element, the result is {1, 2}; rereading *B after
    // the first write would divide 4 by 1.
    const T b = *B;
    // A true division per element. Multiplying by a precomputed 1 / b would round twice and could
    // change the last bit.
    mapUnary(A, IA, C, IC, N, [b](T a) { return a / b; });
}

// B and C are single values read before the loop, so writes to D cannot alter them part-way. With
// *B = 2 and *C = 1, an element of 3 gives 3 * 2 + 1 = 7.
template <typename T>
void scalarMultiplyScalarAdd(const T* A, vDSP_Stride IA, const T* B, const T* C, T* D, vDSP_Stride ID,
                             vDSP_Length N) noexcept
{
    const T b = *B;
    const T c = *C;
    mapUnary(A, IA, D, ID, N, [b, c](T a) { return a * b + c; });
}

template <typename T>
void addScalarMultiply(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, const T* C, T* D, vDSP_Stride ID,
                       vDSP_Length N) noexcept
{
    const T c = *C;
    // The sum is formed first and then scaled: a = 1, b = 2, c = 4 gives 12. Distributing the
    // factor would round differently, and a sum that overflows stays infinite even when c is
    // small.
    mapBinary(A, IA, B, IB, D, ID, N, [c](T a, T b) { return (a + b) * c; });
}

template <typename T>
void multiplySubtract(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, const T* C, vDSP_Stride IC, T* D,
                      vDSP_Stride ID, vDSP_Length N) noexcept
{
    // All three operands are vectors here, each with its own stride, unlike the scalar C of
    // addScalarMultiply. For a = 3, b = 4, c = 5 the result is 7.
    mapTernary(A, IA, B, IB, C, IC, D, ID, N, [](T a, T b, T c) { return a * b - c; });
}

template <typename T>
void interpolate(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, const T* C, T* D, vDSP_Stride ID,
                 vDSP_Length N) noexcept
{
    const T c = *C;
    // The weight is not limited to [0, 1], so values outside it extrapolate: a = 2, b = 6, c = 1.5
    // gives 8. For finite inputs whose difference does not overflow, weight 0 returns a exactly,
    // while weight 1 returns a + (b - a), which matches b only up to rounding.
    mapBinary(A, IA, B, IB, D, ID, N, [c](T a, T b) { return a + c * (b - a); });
}

template <typename T>
void clip(const T* A, vDSP_Stride IA, const T* B, const T* C, T* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    const T low = *B;
    const T high = *C;
    // With limits -1 and 1, -3 becomes -1, 0.5 is kept and 4 becomes 1. NaN fails both comparisons
    // and passes through unchanged. The lower limit is tested first, which decides the result if
    // the limits are ever reversed.
    mapUnary(A, IA, D, ID, N, [low, high](T a) { return a < low ? low : (a > high ? high : a); });
}

template <typename T>
void threshold(const T* A, vDSP_Stride IA, const T* B, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    const T t = *B;
    // The direction of the test matters: NaN fails a >= t and so yields t, whereas the form a < t
    // ? t : a would let NaN through.
    mapUnary(A, IA, C, IC, N, [t](T a) { return a >= t ? a : t; });
}

template <typename T>
void thresholdToZero(const T* A, vDSP_Stride IA, const T* B, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    const T t = *B;
    // An element equal to the threshold is kept. With t = 0.5, 0.5 stays and 0.4 becomes 0; NaN
    // also becomes 0, since it fails the comparison.
    mapUnary(A, IA, C, IC, N, [t](T a) { return a >= t ? a : T(0); });
}
} // namespace

void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    add(A, IA, B, IB, C, IC, N);
}
void vDSP_vaddD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    add(A, IA, B, IB, C, IC, N);
}
// Wraps at the ends of the range: 2147483647 + 1 gives -2147483648.
void vDSP_vaddi(const int* A, vDSP_Stride IA, const int* B, vDSP_Stride IB, int* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Two's-complement wrap-around rather than signed-overflow undefined behaviour.
    mapBinary(A, IA, B, IB, C, IC, N,
              [](int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); });
}

void vDSP_vmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapBinary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a * b; });
}
void vDSP_vmulD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapBinary(A, IA, B, IB, C, IC, N, [](double a, double b) { return a * b; });
}

// Both inputs have the same pointer type, so swapping B and A in this call would still compile and
// silently return the reciprocal of the quotient.
void vDSP_vdiv(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    divide(B, IB, A, IA, C, IC, N);
}
void vDSP_vdivD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    divide(B, IB, A, IA, C, IC, N);
}

void vDSP_vsdiv(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    scalarDivide(A, IA, B, C, IC, N);
}
void vDSP_vsdivD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    scalarDivide(A, IA, B, C, IC, N);
}

void vDSP_vsmsa(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    scalarMultiplyScalarAdd(A, IA, B, C, D, ID, N);
}
void vDSP_vsmsaD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    scalarMultiplyScalarAdd(A, IA, B, C, D, ID, N);
}

void vDSP_vasm(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    addScalarMultiply(A, IA, B, IB, C, D, ID, N);
}
void vDSP_vasmD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C, double* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    addScalarMultiply(A, IA, B, IB, C, D, ID, N);
}

void vDSP_vmsb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC, float* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    multiplySubtract(A, IA, B, IB, C, IC, D, ID, N);
}
void vDSP_vmsbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C, vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    multiplySubtract(A, IA, B, IB, C, IC, D, ID, N);
}

void vDSP_vintb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    interpolate(A, IA, B, IB, C, D, ID, N);
}
void vDSP_vintbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C, double* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    interpolate(A, IA, B, IB, C, D, ID, N);
}

void vDSP_vneg(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Unary minus also flips the sign of zero, turning +0 into -0; writing 0 - a would give +0
    // there.
    mapUnary(A, IA, C, IC, N, [](float a) { return -a; });
}
void vDSP_vnegD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapUnary(A, IA, C, IC, N, [](double a) { return -a; });
}

void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapUnary(A, IA, C, IC, N, [](float a) { return std::fabs(a); });
}
void vDSP_vabsD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapUnary(A, IA, C, IC, N, [](double a) { return std::fabs(a); });
}

void vDSP_vfrac(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Truncation goes toward zero, so -2.75 gives -2.75 - (-2) = -0.75, where floor would give
    // 0.25. An infinite input gives NaN, being infinity minus infinity.
    mapUnary(A, IA, C, IC, N, [](float a) { return a - std::trunc(a); });
}
void vDSP_vfracD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapUnary(A, IA, C, IC, N, [](double a) { return a - std::trunc(a); });
}

void vDSP_vclip(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    clip(A, IA, B, C, D, ID, N);
}
void vDSP_vclipD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    clip(A, IA, B, C, D, ID, N);
}

void vDSP_vdist(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Inputs 3 and 4 give 5. The squares are formed directly, so a float magnitude above about
    // 1.8e19 overflows to infinity even where the distance itself would fit.
    mapBinary(A, IA, B, IB, C, IC, N, [](float a, float b) { return std::sqrt(a * a + b * b); });
}
void vDSP_vdistD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Same formula in double, where the squares overflow only above about 1.3e154.
    mapBinary(A, IA, B, IB, C, IC, N, [](double a, double b) { return std::sqrt(a * a + b * b); });
}

void vDSP_vthr(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    threshold(A, IA, B, C, IC, N);
}
void vDSP_vthrD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    threshold(A, IA, B, C, IC, N);
}

void vDSP_vthres(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    thresholdToZero(A, IA, B, C, IC, N);
}
void vDSP_vthresD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    thresholdToZero(A, IA, B, C, IC, N);
}

void vDSP_vthrsc(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept
{
    const float t = *B;
    const float c = *C;
    // The output takes just two values. With t = 0 and c = 1, 0 gives 1 and -0.2 gives -1; NaN
    // fails the test and gives -c.
    mapUnary(A, IA, D, ID, N, [t, c](float a) { return a >= t ? c : -c; });
}

void vDSP_vmax(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // When the comparison is false b is returned, so ties and NaN both select B: (NaN, 1) gives 1
    // but (1, NaN) gives NaN. Swapping the operands therefore changes NaN results.
    mapBinary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a > b ? a : b; });
}
void vDSP_vmaxD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapBinary(A, IA, B, IB, C, IC, N, [](double a, double b) { return a > b ? a : b; });
}

void vDSP_vmin(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    // Mirrors vDSP_vmax, including the choice of B on ties and whenever either operand is NaN.
    mapBinary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a < b ? a : b; });
}
void vDSP_vminD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapBinary(A, IA, B, IB, C, IC, N, [](double a, double b) { return a < b ? a : b; });
}

void vDSP_vmaxmg(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapBinary(A, IA, B, IB, C, IC, N, [](float a, float b) {
        const float ma = std::fabs(a);
        const float mb = std::fabs(b);
        // Returns the magnitude rather than the signed element, so -5 and 3 give 5. If either
        // input is NaN the result is |b|.
        return ma > mb ? ma : mb;
    });
}
void vDSP_vmaxmgD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    mapBinary(A, IA, B, IB, C, IC, N, [](double a, double b) {
        const double ma = std::fabs(a);
        const double mb = std::fabs(b);
        return ma > mb ? ma : mb;
    });
}
