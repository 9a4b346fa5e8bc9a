#pragma once
// The SSE4.1 back-end: 128-bit vectors of 4 floats or 2 doubles, alignment 16,
// DAZ/FTZ mask 0x8040, and the reference implementation of every operation of QVRSIMD.
// Its kernels live in QVRSSE41.cpp, the only file compiled with -msse4.1, inside namespace
// sse41 with internal linkage. The class has no data and no constructor of its own; GetSIMDFor
// makes one with plain new, deleted through QVRSIMD's virtual destructor, and the library keeps
// one in static storage for the active back-end, never deleted.

#include "vector/QVRSIMD.h"

class QVRSSE41 : public QVRSIMD
{
public:
#include "vector/QVRSIMDOverrides.inc"

    /** Empty, like the interface's. Declared so that its code is emitted once, at the baseline
        ISA in QVRDispatch.cpp, and never as a weak copy in another instruction set's file. */
    ~QVRSSE41() override;
};
