#pragma once
// Library-internal pieces of the load-time choice, declared here for the tests only:
// they are not part of the exported interface.

#include "vector/QVRSIMD.h"

/** Stores through slot the library's object of the class that (level, fma) gives, or null below
    level 5. Each class has one such object, made the first time it is chosen and never
    destroyed: the caller does not own it and must not delete it. Allocates nothing, never throws. */
void vQVR_chooseSIMDFor(QVRSIMD** slot, int level, bool fma) noexcept;
/** vQVR_chooseSIMDFor with the detected level and FMA3 flag (what the static initialiser runs). */
void vQVR_chooseSIMD(QVRSIMD** slot) noexcept;
