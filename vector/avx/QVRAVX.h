#pragma once
// The AVX back-end: 256-bit vectors of 8 floats or 4 doubles, alignment 32, DAZ/FTZ mask 0x8040.
// The vector library makes it the active back-end on processors with usable AVX state but no
// FMA3 (also those that report AVX2 or AVX-512 state without FMA3).
//
// Every operation is const and the object holds nothing but its virtual-table pointer, so one
// object serves all threads. The kernels live in QVRAVX.cpp, the only file compiled with -mavx
// for this class, inside namespace avx with internal linkage; they are the same source as those
// of QVRAVXFMA (QVRAVXKernels.inl), built without fused multiply-add, so the two classes give
// bit-identical results in every operation that has no multiply-add to fuse.

#include "vector/QVRSIMD.h"

class QVRAVX : public QVRSIMD
{
public:
#include "vector/QVRSIMDOverrides.inc"
};
