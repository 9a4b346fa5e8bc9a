#pragma once
// The value types of our vDSP stand-in: counts and strides, interleaved and split complex records,
// and the FFT setup handles with their direction and radix selectors. The complex records have the
// layout the vector library's QVRComplex and QVRSplitComplex rely on (real part or real pointer
// first), so arrays of those can be handed over without conversion.

/** An element count. */
using vDSP_Length = unsigned long;

/** A signed distance in elements between two consecutive elements of a vector. */
using vDSP_Stride = long;

/** One interleaved single-precision complex number. */
struct DSPComplex
{
    float real;
    float imag;
};

/** One interleaved double-precision complex number. */
struct DSPDoubleComplex
{
    double real;
    double imag;
};

/** A single-precision complex vector held as separate arrays of real and imaginary parts. */
struct DSPSplitComplex
{
    float* realp;
    float* imagp;
};

/** A double-precision complex vector held as separate arrays of real and imaginary parts. */
struct DSPDoubleSplitComplex
{
    double* realp;
    double* imagp;
};

/** Opaque FFT setups (plans and twiddle factors for one maximum length), one per precision. */
struct OpaqueFFTSetup;
struct OpaqueFFTSetupD;
using FFTSetup = OpaqueFFTSetup*;
using FFTSetupD = OpaqueFFTSetupD*;

/** Transform direction: forward uses e^(-i...), inverse e^(+i...). */
using FFTDirection = int;
inline constexpr FFTDirection FFT_FORWARD = +1;
inline constexpr FFTDirection FFT_INVERSE = -1;

/** Transform radix; only radix 2 is provided. */
using FFTRadix = int;
inline constexpr FFTRadix kFFTRadix2 = 0;

/** The Hann window flag of the full, unnormalised window. */
inline constexpr int vDSP_HANN_DENORM = 0;
