#pragma once
// The AVX2 with FMA3 back-end: the QVRSIMD implementation the library chooses on processors with
// AVX2 and FMA3 but without AVX-512F. Its kernels use 256-bit registers (8 floats, 4 doubles),
// arrays aligned to 32 bytes take the aligned path, and its DAZ/FTZ mask is 0x8040.
//
// Every result is fixed bit for bit: each kernel fuses a multiply and an add into one FMA
// instruction exactly where its operation is defined with a fused step and rounds every other
// step on its own; the scalar tails repeat the block's steps (except in the crossfade, the complex
// multiply-accumulate and the table operations, whose tails round differently by definition).
//
// The kernels live in QVRAVX2Kernels.inc, compiled here with -mavx2 -mfma inside namespace
// avx2fma with internal linkage. The class has no data and no constructor of its own; GetSIMDFor
// makes one with plain new, deleted through QVRSIMD's virtual destructor, and the library keeps
// one in static storage for the active back-end, never deleted. Stateless: any number of
// threads may call one object at once.

#include "vector/QVRSIMD.h"

class QVRAVX2FMA : public QVRSIMD
{
public:
#include "vector/QVRSIMDOverrides.inc"
};
