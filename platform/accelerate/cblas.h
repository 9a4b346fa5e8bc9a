#pragma once
// Our Linux stand-in for the two BLAS strided copies the plug-in uses. BLAS increment rules apply:
// a negative increment walks the vector from its far end, so element i of a vector x with a
// negative increment is x[(N - 1 - i) * |inc|]. A count at or below 0 copies nothing. No
// allocation or lock: safe on the audio thread.

/** Y[i] = X[i] for N elements, with the increments incX and incY. */
void cblas_scopy(int N, const float* X, int incX, float* Y, int incY) noexcept;
void cblas_dcopy(int N, const double* X, int incX, double* Y, int incY) noexcept;
