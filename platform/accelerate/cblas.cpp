// The BLAS strided copies of our stand-in, with the BLAS rule for negative increments.

#include "platform/accelerate/cblas.h"

namespace
{
template <typename T>
void stridedCopy(int N, const T* X, int incX, T* Y, int incY) noexcept
{
    if (N <= 0)
        return;
    // A negative increment starts at the far end, so element i is always X[start + i * inc].
    const long startX = incX < 0 ? static_cast<long>(1 - N) * incX : 0;
    const long startY = incY < 0 ? static_cast<long>(1 - N) * incY : 0;
    for (long i = 0; i < N; ++i)
        Y[startY + i * incY] = X[startX + i * incX];
}
} // namespace

void cblas_scopy(int N, const float* X, int incX, float* Y, int incY) noexcept
{
    stridedCopy(N, X, incX, Y, incY);
}
void cblas_dcopy(int N, const double* X, int incX, double* Y, int incY) noexcept
{
    stridedCopy(N, X, incX, Y, incY);
}
