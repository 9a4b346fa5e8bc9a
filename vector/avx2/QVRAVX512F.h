#pragma once
// The AVX-512F back-end: the QVRSIMD implementation the library chooses on processors with
// AVX-512 Foundation and FMA3. It reports 64-byte alignment and 16 float / 8 double lanes, and
// runs 512-bit kernels (with the 64-byte alignment test) for the operations that profit most
// from the width: the float svDiv and vRec, vAdd, vMul on arrays, vSub, vFill, vsDiv, the float
// vsAdd, vsMul, vSq, vAddMul, the dot products, vMidSide, vPoly, zvAdd, the in-place split zvMul,
// the split zvMulAdd, zvMulAdd2, the table lookups and the downsamplers. Every other operation
// runs the very kernel of QVRAVX2FMA (256-bit, 32-byte test), so element-wise results are the same
// bits on both classes; reductions and block-dependent operations follow their own block sizes.
//
// It uses AVX-512 Foundation only (no VL, DQ or BW instruction) with AVX2 and FMA3. The kernels
// are compiled in QVRAVX512F.cpp inside namespace avx512f with internal linkage. No data, no
// constructor of its own, stateless.

#include "vector/QVRSIMD.h"

class QVRAVX512F : public QVRSIMD
{
public:
#include "vector/QVRSIMDOverrides.inc"
};
