#pragma once
// The AVX with FMA3 back-end: 256-bit vectors of 8 floats or 4 doubles, alignment 32, DAZ/FTZ
// mask 0x8040. The vector library makes it the active back-end on processors with usable AVX
// state and FMA3 but no AVX2.
//
// It runs the same kernels as QVRAVX (QVRAVXKernels.inl), compiled in QVRAVXFMA.cpp with
// -mavx -mfma inside namespace avxfma with internal linkage. Where a kernel multiplies and then
// adds or subtracts (the biquad, the sums of products, the multiply-add family, crossfade,
// interpolation, table lookup, convolution, downsampling, polynomials and the complex products)
// this class fuses the pair into one rounding with an explicit FMA instruction; everything else
// is instruction for instruction the AVX code and gives bit-identical results.

#include "vector/QVRSIMD.h"

class QVRAVXFMA : public QVRSIMD
{
public:
#include "vector/QVRSIMDOverrides.inc"
};
