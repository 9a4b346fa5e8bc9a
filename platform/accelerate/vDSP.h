#pragma once
// Our Linux stand-in for the platform's vDSP vector routines: the types and the functions that the
// vector library and the DSP engine call, with the platform's names, argument orders and strides,
// written from what each caller relies on. Only the functions the plug-in uses exist here.
//
// Conventions shared by every function:
//  - Strides are signed element counts (vDSP_Stride); a negative stride walks backwards from the
//    pointer given. Counts are vDSP_Length. Scalars are passed by address.
//  - An output may be the very array of an input (in place) unless a function says otherwise;
//    arrays overlapping at an offset are not supported.
//  - Nothing throws. Nothing allocates or locks except creating and destroying an FFT setup,
//    which plans the transforms and must happen off the audio thread. Every other function is
//    safe on the audio thread and re-entrant.
//  - Reductions of an empty array give: max -infinity, min +infinity, magnitude maximum, sum, mean
//    and rms 0; the index outputs then read 0.
//  - Conversions to integers saturate at the target type's range and turn NaN into 0.

#include <cstdint>

#include "platform/accelerate/vDSPTypes.h"

//==============================================================================
// Reductions

/** *C = the largest of the N elements of A. */
void vDSP_maxv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept;
void vDSP_maxvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept;

/** *C = the smallest of the N elements of A. */
void vDSP_minv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept;
void vDSP_minvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept;

/** *C = the largest magnitude |A[n]|. */
void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept;
void vDSP_maxmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept;

/** *C = the largest element and *I its first occurrence as an element offset n * IA (so a negative
    stride reports a negative offset, wrapped into the unsigned type). */
void vDSP_maxvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N) noexcept;
void vDSP_maxviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N) noexcept;

/** *C = the largest magnitude and *I its first occurrence, as vDSP_maxvi. */
void vDSP_maxmgvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N) noexcept;
void vDSP_maxmgviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N) noexcept;

/** *C = the smallest element and *I its first occurrence, as vDSP_maxvi. */
void vDSP_minvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N) noexcept;
void vDSP_minviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N) noexcept;

/** *C = the arithmetic mean of the N elements. */
void vDSP_meanv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept;
void vDSP_meanvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept;

/** *C = sqrt(mean of A[n]^2). */
void vDSP_rmsqv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept;
void vDSP_rmsqvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept;

/** *C = the sum of the N elements. */
void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) noexcept;
void vDSP_sveD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) noexcept;

//==============================================================================
// Element-wise arithmetic

/** C = A + B. */
void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vaddD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;
/** C = A + B on 32-bit integers (wrapping). */
void vDSP_vaddi(const int* A, vDSP_Stride IA, const int* B, vDSP_Stride IB, int* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A * B. */
void vDSP_vmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vmulD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A / B. Note the order: the divisor B comes first. */
void vDSP_vdiv(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vdivD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A / *B. */
void vDSP_vsdiv(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vsdivD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** D = A * *B + *C (a product, then a sum). */
void vDSP_vsmsa(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept;
void vDSP_vsmsaD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID, vDSP_Length N) noexcept;

/** D = (A + B) * *C. */
void vDSP_vasm(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept;
void vDSP_vasmD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C, double* D, vDSP_Stride ID, vDSP_Length N) noexcept;

/** D = A * B - C. */
void vDSP_vmsb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC, float* D, vDSP_Stride ID, vDSP_Length N) noexcept;
void vDSP_vmsbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C, vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N) noexcept;

/** D = A + *C * (B - A): interpolation from A (weight 0) to B (weight 1). */
void vDSP_vintb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept;
void vDSP_vintbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C, double* D, vDSP_Stride ID, vDSP_Length N) noexcept;

/** C = -A. */
void vDSP_vneg(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vnegD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = |A|. */
void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vabsD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A - trunc(A): the fractional part, carrying the sign of A. */
void vDSP_vfrac(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vfracD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** D = A clipped to [*B, *C]. */
void vDSP_vclip(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept;
void vDSP_vclipD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID, vDSP_Length N) noexcept;

/** C = sqrt(A^2 + B^2). */
void vDSP_vdist(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vdistD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A where A >= *B, else *B (a NaN input gives *B). */
void vDSP_vthr(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vthrD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A where A >= *B, else 0. */
void vDSP_vthres(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vthresD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** D = +*C where A >= *B, else -*C. */
void vDSP_vthrsc(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID, vDSP_Length N) noexcept;

/** C = the larger of A and B. */
void vDSP_vmax(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vmaxD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = the smaller of A and B. */
void vDSP_vmin(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vminD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = the larger of |A| and |B|. */
void vDSP_vmaxmg(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vmaxmgD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

//==============================================================================
// Filtering, sums and tables

/** Correlation: C[n] = sum over p < P of A[n + p] * F[p] (strides applied), for N outputs; A must
    hold N + P - 1 elements. Passing F at its last element with a negative stride convolves. The
    output must not overlap A or F. */
void vDSP_conv(const float* A, vDSP_Stride IA, const float* F, vDSP_Stride IF, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept;
void vDSP_convD(const double* A, vDSP_Stride IA, const double* F, vDSP_Stride IF, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept;

/** Sliding sums: C[n] = sum over p < P of A[n + p]; A must hold N + P - 1 elements. */
void vDSP_vswsum(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept;
void vDSP_vswsumD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P) noexcept;

/** Running sum: C[0] = 0 and C[n] = C[n - 1] + *S * A[n] for n >= 1 (A[0] is not added). */
void vDSP_vrsum(const float* A, vDSP_Stride IA, const float* S, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vrsumD(const double* A, vDSP_Stride IA, const double* S, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** Gather: C[n] = A[trunc(B[n])]; negative or NaN positions read A[0]. */
void vDSP_vindex(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vindexD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** Reverses the N elements of C in place. */
void vDSP_vrvrs(float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vrvrsD(double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** Linear interpolation of the table A (M entries) at the positions B: with k = trunc(B[n]) kept in
    [0, M - 2] and f = B[n] - k, C[n] = A[k] + f * (A[k + 1] - A[k]). A one-entry table gives A[0]. */
void vDSP_vlint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length M) noexcept;
void vDSP_vlintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length M) noexcept;

/** Quadratic interpolation of the table A (M entries): with k = trunc(B[n]) kept in [1, M - 2] and
    f = B[n] - k, C[n] is the parabola through (k - 1, A[k - 1]), (k, A[k]), (k + 1, A[k + 1])
    evaluated at B[n]. Tables of fewer than three entries interpolate linearly. */
void vDSP_vqint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length M) noexcept;
void vDSP_vqintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length M) noexcept;

/** Table lookup at the position p = A[n] * *S1 + *S2 in the M-entry table C, with linear
    interpolation; held at C[0] below the table and at C[M - 1] above it (and for a NaN position,
    as the vector back-ends' table lookup does). An empty table gives zeros. */
void vDSP_vtabi(const float* A, vDSP_Stride IA, const float* S1, const float* S2, const float* C, vDSP_Length M, float* D, vDSP_Stride ID, vDSP_Length N) noexcept;

//==============================================================================
// Conversions

/** C = A converted from 32-bit integers (exact for double, rounded to nearest for float). */
void vDSP_vflt32(const int* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vflt32D(const int* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A truncated toward zero to 32-bit integers. */
void vDSP_vfix32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vfix32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A rounded to the nearest 32-bit integer (halves to even). */
void vDSP_vfixr32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vfixr32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A truncated toward zero to 16-bit integers, no scaling. */
void vDSP_vfix16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vfix16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A rounded to the nearest 16-bit integer (halves to even), no scaling. */
void vDSP_vfixr16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vfixr16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A rounded from double to float. */
void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A widened from float to double (exact). */
void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

//==============================================================================
// Fills and generators

/** Sets every IC-th element of C to +0, N elements. */
void vDSP_vclr(float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vclrD(double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** Fills N integers of C with *A. */
void vDSP_vfilli(const int* A, int* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C[0] = *A exactly and C[n] = *A + n * *B (each element computed from the start, not
    accumulated, so long ramps do not drift). */
void vDSP_vramp(const float* A, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_vrampD(const double* A, const double* B, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** Writes the full periodic Hann window C[n] = 0.5 * (1 - cos(2 pi n / N)), n < N. Flag must be
    vDSP_HANN_DENORM, the one form the plug-in uses. */
void vDSP_hann_window(float* C, vDSP_Length N, int Flag) noexcept;
void vDSP_hann_windowD(double* C, vDSP_Length N, int Flag) noexcept;

//==============================================================================
// Complex data

/** Interleaved to split: Z.realp[n * IZ] = C[n * IC], Z.imagp[n * IZ] = C[n * IC + 1], where IC
    counts values of the element type (2 for contiguous complex numbers). */
void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N) noexcept;
void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N) noexcept;

/** Split to interleaved, the inverse of vDSP_ctoz (IC again counts values, 2 for contiguous). */
void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = |A| of the split complex vector A. */
void vDSP_zvabs(const DSPSplitComplex* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept;
void vDSP_zvabsD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept;

/** C = A * B as complex numbers; Conjugate -1 multiplies by the conjugate of A instead, any other
    value (1 or 0) multiplies plainly. C may be A or B. The double form is the vector back-end's. */
void vDSP_zvmul(const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* B, vDSP_Stride IB, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate) noexcept;

//==============================================================================
// Radix-2 FFTs on split complex data (see vDSPFFT.cpp for the packing).
//
// A setup created for Log2n serves every transform of up to 2^Log2n points. Creating and
// destroying a setup plans with the FFT library under a process-wide lock and allocates: message
// thread or worker only. The transforms allocate nothing and take no lock. A setup owns the work
// array its transforms run in, so it serves one thread at a time; separate setups run
// concurrently. Only unit strides are supported; the Buffer argument is accepted for the
// platform's calling convention and may be null. A null setup, a length beyond the setup or a
// stride other than 1 leaves the output untouched.

/** A setup for radix-2 transforms of up to 2^Log2n points, or null when Radix is not kFFTRadix2,
    Log2n is above 30, or memory or planning fails. */
FFTSetup vDSP_create_fftsetup(vDSP_Length Log2n, FFTRadix Radix) noexcept;
FFTSetupD vDSP_create_fftsetupD(vDSP_Length Log2n, FFTRadix Radix) noexcept;

/** Releases a setup; null is ignored. */
void vDSP_destroy_fftsetup(FFTSetup Setup) noexcept;
void vDSP_destroy_fftsetupD(FFTSetupD Setup) noexcept;

/** Real transform of N = 2^Log2N points in place on C (N/2 split values).
    FFT_FORWARD: C holds the signal deinterleaved (even samples in realp, odd in imagp) and receives
    twice the packed half spectrum: realp[0] = 2 X[0], imagp[0] = 2 X[N/2], and element k of both
    arrays = 2 X[k] for 0 < k < N/2, where X[k] = sum of x[n] e^(-2 pi i k n / N).
    FFT_INVERSE: C holds a packed half spectrum and receives sum over all k of X[k] e^(+2 pi i k n / N)
    deinterleaved: N times the signal for a unit-scaled spectrum. A transform of 1 point does nothing. */
void vDSP_fft_zript(FFTSetup Setup, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex* Buffer, vDSP_Length Log2N, FFTDirection Direction) noexcept;
void vDSP_fft_zriptD(FFTSetupD Setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Buffer, vDSP_Length Log2N, FFTDirection Direction) noexcept;

/** The real transform of vDSP_fft_zript from A into C (C may be A). */
void vDSP_fft_zropt(FFTSetup Setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex* Buffer, vDSP_Length Log2N, FFTDirection Direction) noexcept;
void vDSP_fft_zroptD(FFTSetupD Setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Buffer, vDSP_Length Log2N, FFTDirection Direction) noexcept;

/** Complex transform of N = 2^Log2N points from A into C (C may be A), unscaled in both directions:
    forward sum of a[n] e^(-2 pi i k n / N), inverse sum of a[n] e^(+2 pi i k n / N). */
void vDSP_fft_zopt(FFTSetup Setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex* Buffer, vDSP_Length Log2N, FFTDirection Direction) noexcept;
void vDSP_fft_zoptD(FFTSetupD Setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Buffer, vDSP_Length Log2N, FFTDirection Direction) noexcept;
