#pragma once
// Our Linux stand-in for the platform's vForce array math: element-wise transcendental functions
// with the platform's argument order (outputs first, then inputs, then the count by address).
// Each result is within one or two ulp of the correctly rounded value (the standard library's
// functions, applied element by element). A count at or below 0 writes nothing. An output may be
// the very array of an input. No function allocates or locks: safe on the audio thread.

/** y = sin(x). */
void vvsinf(float* y, const float* x, const int* n) noexcept;
void vvsin(double* y, const double* x, const int* n) noexcept;

/** y = cos(x). */
void vvcosf(float* y, const float* x, const int* n) noexcept;
void vvcos(double* y, const double* x, const int* n) noexcept;

/** z = sin(x) and y = cos(x) in one pass. */
void vvsincosf(float* z, float* y, const float* x, const int* n) noexcept;
void vvsincos(double* z, double* y, const double* x, const int* n) noexcept;

/** y = e^x. */
void vvexpf(float* y, const float* x, const int* n) noexcept;
void vvexp(double* y, const double* x, const int* n) noexcept;

/** y = ln(x). */
void vvlogf(float* y, const float* x, const int* n) noexcept;
void vvlog(double* y, const double* x, const int* n) noexcept;

/** y = atan(x). */
void vvatanf(float* y, const float* x, const int* n) noexcept;
void vvatan(double* y, const double* x, const int* n) noexcept;

/** z = atan2(y, x): the first input is the ordinate. */
void vvatan2f(float* z, const float* y, const float* x, const int* n) noexcept;
void vvatan2(double* z, const double* y, const double* x, const int* n) noexcept;

/** z = x^y: note the order, the exponent y comes before the base x. */
void vvpowf(float* z, const float* y, const float* x, const int* n) noexcept;
void vvpow(double* z, const double* y, const double* x, const int* n) noexcept;

/** y = sqrt(x). */
void vvsqrtf(float* y, const float* x, const int* n) noexcept;
void vvsqrt(double* y, const double* x, const int* n) noexcept;

/** y = 1 / sqrt(x). */
void vvrsqrtf(float* y, const float* x, const int* n) noexcept;
void vvrsqrt(double* y, const double* x, const int* n) noexcept;

/** y = floor(x). */
void vvfloorf(float* y, const float* x, const int* n) noexcept;
void vvfloor(double* y, const double* x, const int* n) noexcept;

/** y = x rounded to the nearest integer, halves to even, whatever the rounding mode. */
void vvnintf(float* y, const float* x, const int* n) noexcept;
void vvnint(double* y, const double* x, const int* n) noexcept;

/** z = the magnitude of y with the sign of x: the magnitude comes first. */
void vvcopysignf(float* z, const float* y, const float* x, const int* n) noexcept;
void vvcopysign(double* z, const double* y, const double* x, const int* n) noexcept;
